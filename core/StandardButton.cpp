/*
 * Builds a control button from sprite frames, hooks up its action and lays an optional title over
 * the backgrounds. The normal frame is required, while a missing pressed frame just leaves the
 * highlighted state without its own background.
 */
#include "core/StandardButton.h"

#include "engine/Label.h"
#include "engine/ui/Scale9Sprite.h"

eng::ControlButton* standardButtonWithTitle(const char* normalFrame, const char* pressedFrame, const char* title,
                                            eng::Ref* target, eng::SEL_ControlHandler action,
                                            unsigned int controlEvents, int touchPriority) {
    eng::Scale9Sprite* normal = eng::Scale9Sprite::createWithSpriteFrameName(normalFrame ? normalFrame : "");
    if (!normal) return nullptr;
    eng::Scale9Sprite* pressed = eng::Scale9Sprite::createWithSpriteFrameName(pressedFrame ? pressedFrame : "");
    eng::ControlButton* button = eng::ControlButton::create(normal);
    if (!button) return nullptr;
    button->setTouchPriority(touchPriority);
    if (pressed) button->setBackgroundSpriteForState(pressed, eng::kControlStateHighlighted);
    button->setAdjustBackgroundImage(false);
    button->addTargetWithActionForControlEvents(target, action, controlEvents);
    if (title) {
        const eng::Size size = button->getContentSize();
        eng::Label* label = eng::Label::create(title, "Arial", 32);
        label->setColor(eng::Color3B(230, 255, 192));
        label->setAnchorPoint(eng::Point(0.5f, 0.5f));
        // The title sits 3 units above the middle: a button 60 high puts it at 60 / 2 + 3 = 33.
        label->setPosition(size.width / 2, size.height / 2 + 3);
        button->addChild(label, 4);
        // The backgrounds go to order 1, below the title at 4, so they cannot cover it.
        button->reorderChild(normal, 1);
        // The pressed background may not be a child of the button at this moment, and reordering
        // applies to children.
        if (pressed && pressed->getParent() == button) button->reorderChild(pressed, 1);
    }
    return button;
}
