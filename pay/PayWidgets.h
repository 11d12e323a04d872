// Small helpers the pay centre's screens share: labels, captioned buttons,
// texts and the press sound.
#pragma once

#include <string>

#include "core/AudioEngine.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace paywidgets {

inline void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }
inline const char* text(const char* id) { return StringUtils::getStringById(id); }

inline eng::Label* label(const std::string& s, float size, const eng::Color3B& colour) {
    eng::Label* l = eng::Label::create(s, "Arial", size);
    l->setColor(colour);
    return l;
}

// A menu item of two frames with a caption centred on it (null when a frame
// is missing).
inline eng::MenuItemSprite* captioned(const char* normal, const char* selected, const std::string& caption, float size,
                                      const eng::Color3B& colour, eng::Ref* target, eng::SEL_MenuHandler action) {
    eng::MenuItemSprite* item = eng::MenuItemImage::createWithFrames(normal, selected, "", target, action);
    if (!item) return nullptr;
    eng::Label* title = label(caption, size, colour);
    const eng::Size s = item->getContentSize();
    title->setPosition(s.width / 2, s.height / 2);
    item->addChild(title, 1);
    return item;
}

}  // namespace paywidgets
