/*
 * Shows a short message on a parent node and takes it away after a time. The static show()
 * replaces the toast already there, places the new one and starts it; the member show() runs the
 * opening animation and sets the removal timer. A fixed tag links the steps, as dismiss() finds
 * the current toast by it.
 */
#include "core/Toast.h"

#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/Label.h"
#include "engine/ui/Scale9Sprite.h"

Toast* Toast::create(const char* text, int duration) { return createInited<Toast>(text, duration); }

Toast* Toast::create(int duration) { return create("", duration); }

bool Toast::init(const char* text, int duration) {
    if (!Sprite::init()) return false;
    eng::Label* label = eng::Label::create(text ? text : "", "Arial", 28, eng::Size(0, 45), eng::TextHAlignment::Center,
                                           eng::TextVAlignment::Center);
    label->setColor(eng::Color3B(255, 255, 255));
    // Leaves 50 units on both sides of the text: a label 200 wide gives a toast 300 wide with the
    // label centred at 150.
    const float width = label->getContentSize().width + 100;
    eng::Scale9Sprite* background = eng::Scale9Sprite::createWithSpriteFrameName("toast_bg.png");
    // Without the background frame the toast still works and shows the bare text.
    if (background) {
        background->setPreferredSize(eng::Size(width, 45));
        background->setAnchorPoint(eng::Point(0, 0));
        background->setPosition(0, 0);
    }
    label->setAnchorPoint(eng::Point(0.5f, 0.5f));
    label->setPosition(width / 2, 22);
    if (background) addChild(background);
    addChild(label);
    setContentSize(eng::Size(width, 45));
    m_nDuration = duration;
    // Starts hidden and with no width, so nothing is seen until show() makes it visible and
    // stretches it open sideways.
    setVisible(false);
    setScaleX(0);
    return true;
}

// The named durations have fixed lengths, and other values count as seconds, so a plain 8 gives 8
// if no constant has that value. Other negative values become 0, which keeps -1 free to mean "no
// timer".
float Toast::secondsOf(int duration) {
    switch (duration) {
    case kShort: return 3;
    case kLong: return 5;
    case kForever: return -1;
    default: return duration < 0 ? 0 : static_cast<float>(duration);
    }
}

void Toast::show() {
    setVisible(true);
    runAction(eng::EaseOut::create(eng::ScaleTo::create(0.3f, 1, 1), 2.5f));
    const float seconds = secondsOf(m_nDuration);
    // A negative time schedules nothing, so a kForever toast stays until it is dismissed or its
    // parent removes it.
    if (seconds >= 0) scheduleOnce(schedule_selector(Toast::remove), seconds);
}

void Toast::show(const char* text, int duration, eng::Node* parent) {
    show(text, duration, parent, visible_area::center());
}

void Toast::show(const char* text, int duration, eng::Node* parent, const eng::Point& position) {
    if (!parent) return;
    // The old toast goes first, so repeated calls do not stack toasts on one parent. It is gone
    // even when creating the new one fails.
    dismiss(parent);
    Toast* toast = create(text, duration);
    if (!toast) return;
    toast->setAnchorPoint(eng::Point(0.5f, 0.5f));
    toast->setPosition(position);
    parent->addChild(toast, kToastZOrder, kToastTag);
    toast->show();
}

void Toast::dismiss(eng::Node* parent) {
    if (parent && parent->getChildByTag(kToastTag)) parent->removeChildByTag(kToastTag);
}

void Toast::remove(float) { removeFromParent(); }
