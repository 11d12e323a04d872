/*
 * Runs one wait at a time, with the layer's own visibility as the flag that a wait is running.
 * init builds the children hidden and registers for touches at the idle priority; a start raises
 * the priority and sets two timers, one to reveal the children and one for the time-out. Stopping
 * undoes all of this, and the time-out goes through the same stop before it reports.
 */
#include "core/UnexpectionLayer.h"

#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

UnexpectionLayer* UnexpectionLayer::create(UnexpectionListener* listener) {
    return createInited<UnexpectionLayer>(listener);
}

bool UnexpectionLayer::init() {
    if (!Layer::init()) return false;
    // The flag is static and so not tied to one texture; it is set first to be in force when the
    // atlas is loaded.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("loading_animation.plist");

    const eng::Point center = visible_area::center();
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("loading_board.png");
    const float boardWidth = board ? board->getContentSize().width : 0;
    if (board) {
        board->setPosition(center);
        board->setVisible(false);
        addChild(board, 10000, kTagBoard);
    }
    eng::Label* label = eng::Label::create(StringUtils::getStringById("HLS_UNEXPECTION_TIP"), "Arial", 30);
    label->setColor(eng::Color3B(50, 30, 0));
    label->setAnchorPoint(eng::Point(0, 0.5f));
    // The text starts 70 units inside the board's left edge.
    label->setPosition(center.x + 70 - boardWidth / 2, center.y);
    label->setVisible(false);
    addChild(label, 10000, kTagLabel);
    if (eng::Sprite* spinner = eng::Sprite::createWithSpriteFrameName("loading_1.png")) {
        // Puts the spinner's left edge 139 units inside the board's right edge: with the centre at
        // 640 and a board 600 wide, that edge is at 940 and the spinner starts at 801.
        spinner->setPosition(center.x + boardWidth / 2 - 139 + spinner->getContentSize().width / 2,
                             board ? board->getPositionY() : center.y);
        spinner->setVisible(false);
        addChild(spinner, 10001, kTagSpinner);
    }

    setTouchPriority(kIdlePriority);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    setVisible(false);
    return true;
}

void UnexpectionLayer::startUnexpectionAni(float delay, float timeout) {
    if (isVisible()) return;
    // The children stay hidden until the delay has passed; the touches are
    // taken from now on, ahead of menus and ordinary layers.
    setVisible(true);
    setTouchPriority(kWaitingPriority);
    unschedule(schedule_selector(UnexpectionLayer::unexpectionAni));
    unschedule(schedule_selector(UnexpectionLayer::timeOver));
    // Both times count from this call: with a delay of 1 and a timeout of 10 the spinner turns for
    // 9 seconds. If the timeout is the shorter one, timeOver cancels the reveal.
    scheduleOnce(schedule_selector(UnexpectionLayer::unexpectionAni), delay);
    scheduleOnce(schedule_selector(UnexpectionLayer::timeOver), timeout);
}

void UnexpectionLayer::unexpectionAni(float) {
    if (eng::Node* label = getChildByTag(kTagLabel)) label->setVisible(true);
    if (eng::Node* board = getChildByTag(kTagBoard)) board->setVisible(true);
    if (eng::Node* spinner = getChildByTag(kTagSpinner)) {
        spinner->setVisible(true);
        // Twelve steps of 30 degrees make a full turn in 1.2 seconds.
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.1f, -30)));
    }
}

void UnexpectionLayer::stopUnexpectionAni() {
    if (!isVisible()) return;
    setVisible(false);
    // Back to the idle priority even when the handler is not registered now,
    // so a later registration does not block the screen while idle.
    setTouchPriority(kIdlePriority);
    unschedule(schedule_selector(UnexpectionLayer::unexpectionAni));
    unschedule(schedule_selector(UnexpectionLayer::timeOver));
    if (eng::Node* spinner = getChildByTag(kTagSpinner)) {
        spinner->setVisible(false);
        // Without this the next wait would add a second endless rotation to the first and the
        // spinner would turn faster each time.
        spinner->stopAllActions();
    }
    if (eng::Node* board = getChildByTag(kTagBoard)) board->setVisible(false);
    if (eng::Node* label = getChildByTag(kTagLabel)) label->setVisible(false);
}

void UnexpectionLayer::timeOver(float) {
    // Stopping first leaves the layer idle, so the listener can start a new wait from its
    // callback; a start during a running wait would be ignored.
    stopUnexpectionAni();
    if (m_pListener) m_pListener->onUnexpectionListener();
}

void UnexpectionLayer::setLabelString(const char* text) {
    if (auto* label = dynamic_cast<eng::Label*>(getChildByTag(kTagLabel))) label->setString(text ? text : "");
}

// The answer is the same with or without a wait; only the priority changes which handlers come
// before this one.
bool UnexpectionLayer::onTouchBegan(eng::Touch*, eng::Event*) { return true; }
