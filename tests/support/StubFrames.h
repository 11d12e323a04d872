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
inline std::string stubFrameName(const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    const eng::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture || texture->getKey().compare(0, 5, "stub:") != 0) return "";
    return texture->getKey().substr(5);
}

}  // namespace testsupport
