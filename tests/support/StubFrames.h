// Sprite frames of a given size under any name, for screen tests that need
// a frame without its art: each frame has a texture of its own that holds no
// picture, so a render draws it as a flat box in a colour of its name.
// Header only.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace testsupport {

struct StubFrame {
    const char* name;
    float width;
    float height;
};

// Adds (or replaces) one frame.
inline void addStubFrame(const std::string& name, float width, float height) {
    auto* texture = new eng::Texture2D("stub:" + name, static_cast<int>(width), static_cast<int>(height), false);
    texture->autorelease();
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, width, height)), name);
}

inline void addStubFrames(std::initializer_list<StubFrame> frames) {
    for (const StubFrame& f : frames) addStubFrame(f.name, f.width, f.height);
}

// The least frames the settings dialog cannot open without: its board and
// its slider parts.
inline void addSettingDialogStubFrames() {
    addStubFrames({{"settingboard.png", 820, 470},
                   {"set_titledialog_bg.png", 1050, 675},
                   {"h_titledialog_bg.png", 1050, 675},
                   {"sliderTrack.png", 300, 24},
                   {"sliderProcess.png", 300, 24},
                   {"sliderThumb.png", 36, 36}});
}

// The name of the stub frame a sprite shows; empty for anything else.
// The frames of the sizes the Huzi tables' card art has.
inline void addTableCardStubFrames() {
    addStubFrames({{"game_cardback.png", 90, 120},
                   {"game_handbase.png", 90, 120},
                   {"game_mask.png", 90, 120},
                   {"game_throwbase.png", 80, 110},
                   {"game_throwcardback.png", 80, 110},
                   {"game_smallback.png", 40, 56},
                   {"game_cardback_mask.png", 81, 105},
                   {"game_cardcautch.png", 54, 120},
                   {"game_cardcautch_light.png", 54, 120},
                   {"game_cardlayout.png", 26, 26},
                   {"game_cardcalu.png", 26, 60},
                   {"game_cardcalu_mask.png", 26, 60}});
    for (int shape = 0; shape < 2; ++shape) {
        for (int digit = 0; digit < 10; ++digit) {
            const std::string sd = std::to_string(shape) + std::to_string(digit) + ".png";
            addStubFrame("game_cardhand_" + sd, 81, 105);
            addStubFrame("game_cardcautch" + sd, 54, 120);
            addStubFrame("game_cardlayout" + sd, 26, 26);
            addStubFrame("game_cardcalu" + sd, 26, 60);
        }
    }
}

inline std::string stubFrameName(const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    const eng::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture || texture->getKey().compare(0, 5, "stub:") != 0) return "";
    return texture->getKey().substr(5);
}

}  // namespace testsupport
