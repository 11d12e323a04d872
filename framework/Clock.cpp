/*
 * Runs a countdown on a sprite and, separately, a small panel with the local time. The init
 * overloads set the background first, then place the digit labels and, in one overload, two arrows
 * on it. start stores the target with its callbacks and schedules step, which lowers the digit
 * once a second, redraws it and calls the tick handler. At zero step ends the timer, calls the
 * zero handler and then the target's handleClockStop. moveClockDir is independent of the count and
 * only changes the arrows.
 */
#include "framework/Clock.h"

#include <ctime>

#include "core/NumberLabel.h"
#include "core/TwoPhase.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "framework/SkGame.h"

namespace {

const eng::Color3B kTimeColour(136, 185, 69);

// Coordinates of the arrows are whole numbers, cut toward zero.
eng::Point whole(float x, float y) {
    // The cast drops the fraction on both sides of zero: 50.5 becomes 50 and -2.5 becomes -2,
    // where rounding down would give -3.
    return eng::Point(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)));
}

}  // namespace

// ---- Clock ----

Clock::~Clock() = default;

Clock* Clock::create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix) {
    return createInited<Clock>(background, plist, texture, prefix);
}

Clock* Clock::create(const char* backgroundFile, const char* plist, const char* texture, const char* prefix) {
    return createInited<Clock>(backgroundFile, plist, texture, prefix);
}

Clock* Clock::create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                     const char* warnPrefix) {
    return createInited<Clock>(background, plist, texture, prefix, warnPrefix);
}

Clock* Clock::create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                     const char* warnPrefix, const char* verticalArrowFrame, const char* horizontalArrowFrame) {
    return createInited<Clock>(background, plist, texture, prefix, warnPrefix, verticalArrowFrame,
                               horizontalArrowFrame);
}

bool Clock::init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix) {
    return initBackground(background && initWithSpriteFrame(background), plist, texture, prefix, nullptr);
}

bool Clock::init(const char* backgroundFile, const char* plist, const char* texture, const char* prefix) {
    return initBackground(backgroundFile && initWithFile(backgroundFile), plist, texture, prefix, nullptr);
}

bool Clock::init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                 const char* warnPrefix) {
    return initBackground(background && initWithSpriteFrame(background), plist, texture, prefix, warnPrefix);
}

bool Clock::init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                 const char* warnPrefix, const char* verticalArrowFrame, const char* horizontalArrowFrame) {
    if (!init(background, plist, texture, prefix, warnPrefix)) return false;
    eng::Sprite* vertical = eng::Sprite::createWithSpriteFrameName(verticalArrowFrame ? verticalArrowFrame : "");
    eng::Sprite* horizontal = eng::Sprite::createWithSpriteFrameName(horizontalArrowFrame ? horizontalArrowFrame : "");
    if (!vertical || !horizontal) return false;
    const eng::Size s = getContentSize();
    // The vertical arrow's height sets the distance for both arrows. With a 100 by 100 face and an
    // arrow 40 high the offset is 48, so they start at (50, 2) and (2, 50).
    const float offset = vertical->getContentSize().height + 8;
    vertical->setPosition(s.width / 2, s.height / 2 - offset);
    horizontal->setPosition(s.width / 2 - offset, s.height / 2);
    vertical->setVisible(false);
    horizontal->setVisible(false);
    addChild(vertical);
    addChild(horizontal);
    m_pVerticalArrow = vertical;
    m_pHorizontalArrow = horizontal;
    m_bHorizontalMirrored = false;
    m_bVerticalMirrored = false;
    return true;
}

// The caller sets up the background while working out ok, so the content size is known before
// addDigits centres a label on it. Both digit sets share that centre, which is why the warning set
// starts hidden.
bool Clock::initBackground(bool ok, const char* plist, const char* texture, const char* prefix,
                           const char* warnPrefix) {
    if (!ok) return false;
    NumberLabel* digits = addDigits(plist, texture, prefix);
    if (!digits) return false;
    setNumberLabel(digits);
    if (warnPrefix) {
        NumberLabel* warn = addDigits(plist, texture, warnPrefix);
        if (!warn) return false;
        warn->setVisible(false);
        setWarnNumberLabel(warn);
    }
    return true;
}

NumberLabel* Clock::addDigits(const char* plist, const char* texture, const char* prefix) {
    NumberLabel* label = NumberLabel::create(plist, texture, prefix);
    if (!label) return nullptr;
    const eng::Size s = getContentSize();
    label->setPosition(s.width / 2, s.height / 2);
    addChild(label);
    return label;
}

// Only the reference changes here. addDigits has already made its label a child; a label from
// elsewhere must be added to the clock by the caller, and the old one removed.
void Clock::setNumberLabel(NumberLabel* label) { m_pNumberLabel = label; }

void Clock::setWarnNumberLabel(NumberLabel* label) { m_pWarnNumberLabel = label; }

void Clock::showDigits(NumberLabel* label, int value) {
    if (!label) return;
    label->setNumber(value);
    label->setVisible(true);
}

// start(3) shows 3, ticks at 2 and 1, and calls zero at 0. The target is a plain pointer, so it
// must outlive the count or the clock must be stopped first.
void Clock::start(int seconds, SkGame* target, SEL_ClockHandler zero, SEL_ClockHandler tick) {
    m_pTarget = target;
    m_pfnZero = zero;
    m_pfnTick = tick;
    m_nDigit = seconds;
    showDigits(m_pNumberLabel.get(), seconds);
    if (m_pWarnNumberLabel) m_pWarnNumberLabel->setVisible(false);
    // Dropping the old timer gives a restarted count a full first second instead of the rest of
    // the running one.
    unschedule(schedule_selector(Clock::step));
    schedule(schedule_selector(Clock::step), 1.0f);
    m_bCounting = true;
}

// The digit, target and callbacks stay as they were, and neither the zero handler nor
// handleClockStop is called from here.
void Clock::stop(bool) {
    unschedule(schedule_selector(Clock::step));
    m_bCounting = false;
}

void Clock::step(float) {
    eng::KeepAlive keep(this);  // a callback may take the clock off the table
    // setDigit does not redraw, so its value first shows here, already one lower: after
    // setDigit(10) the next step shows 9.
    --m_nDigit;
    showDigits(m_pNumberLabel.get(), m_nDigit);
    if (m_pWarnNumberLabel) m_pWarnNumberLabel->setVisible(false);
    if (m_nDigit <= kWarnSeconds) {
        if (m_pNumberLabel) m_pNumberLabel->setVisible(false);
        showDigits(m_pWarnNumberLabel.get(), m_nDigit);
    }
    if (m_nDigit > 0) {
        if (m_pTarget && m_pfnTick) (m_pTarget->*m_pfnTick)(this);
    } else {
        // Stopped before the callbacks so that the zero handler may call start again; stopping
        // afterwards would cancel the new count.
        stop(false);
        // Copied because a start inside the handler may replace m_pTarget, while handleClockStop
        // is meant for the scene whose count has ended.
        SkGame* target = m_pTarget;
        if (target && m_pfnZero) (target->*m_pfnZero)(this);
        if (target) target->handleClockStop();
    }
}

// Places one arrow below, left of, above or right of the centre for 0 to 3 and hides the other;
// another index changes nothing. The mirrored flags must match the sprites' real flips, since a
// flip is set only when its flag differs. Flipping an arrow through its getter would break that.
void Clock::moveClockDir(int drawIndex) {
    if (!m_pVerticalArrow || !m_pHorizontalArrow) return;
    const eng::Size s = getContentSize();
    const float offset = m_pVerticalArrow->getContentSize().height + 8;
    const float cx = s.width / 2, cy = s.height / 2;
    switch (drawIndex) {
    case 0:
        m_pHorizontalArrow->setVisible(false);
        if (m_bVerticalMirrored) m_pVerticalArrow->setFlipY(false);
        m_bVerticalMirrored = false;
        m_pVerticalArrow->setPosition(whole(cx, cy - offset));
        m_pVerticalArrow->setVisible(true);
        break;
    case 1:
        m_pVerticalArrow->setVisible(false);
        if (m_bHorizontalMirrored) m_pHorizontalArrow->setFlipX(false);
        m_bHorizontalMirrored = false;
        m_pHorizontalArrow->setPosition(whole(cx - offset, cy));
        m_pHorizontalArrow->setVisible(true);
        break;
    case 2:
        m_pHorizontalArrow->setVisible(false);
        if (!m_bVerticalMirrored) m_pVerticalArrow->setFlipY(true);
        m_bVerticalMirrored = true;
        m_pVerticalArrow->setPosition(whole(cx, cy + offset));
        m_pVerticalArrow->setVisible(true);
        break;
    case 3:
        m_pVerticalArrow->setVisible(false);
        if (!m_bHorizontalMirrored) m_pHorizontalArrow->setFlipX(true);
        m_bHorizontalMirrored = true;
        m_pHorizontalArrow->setPosition(whole(cx + offset, cy));
        m_pHorizontalArrow->setVisible(true);
        break;
    default: break;
    }
}

// ---- TimePlane ----

TimePlane::~TimePlane() { unschedule(schedule_selector(TimePlane::updateTime)); }

TimePlane* TimePlane::create(const std::string& text) { return createInited<TimePlane>(text); }

std::string TimePlane::localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

bool TimePlane::init(const std::string& text) {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    m_strText = text;
    m_pTimeLabel = eng::Label::create(localTimeText(), "Arial", kFontSize, eng::Size(), eng::TextHAlignment::Center,
                                      eng::TextVAlignment::Center);
    if (!m_pTimeLabel) return false;
    m_pTimeLabel->setColor(kTimeColour);
    addChild(m_pTimeLabel, 0, 0);
    // The time label has no fixed size, so its natural height gives the row height for both lines.
    // With a height of 36 the text is centred at 18 and the time at 54, in a panel 72 high.
    const float h = m_pTimeLabel->getContentSize().height;
    m_pTextLabel = eng::Label::create(text, "Arial", kFontSize, eng::Size(kTextWidth, h), eng::TextHAlignment::Center,
                                      eng::TextVAlignment::Center);
    if (!m_pTextLabel) return false;
    m_pTextLabel->setColor(kTimeColour);
    const eng::Size textSize = m_pTextLabel->getContentSize();
    m_pTextLabel->setPosition(130, textSize.height / 2);
    addChild(m_pTextLabel);
    m_pTimeLabel->setPosition(130, textSize.height * 1.5f);
    setContentSize(eng::Size(textSize.width, 2 * textSize.height));
    // The minute is counted from here, not from the turn of the clock: a panel made at 09:05:50
    // refreshes at 09:06:50.
    schedule(schedule_selector(TimePlane::updateTime), 60.0f);
    return true;
}

void TimePlane::updateTime(float) {
    if (m_pTimeLabel) m_pTimeLabel->setString(localTimeText());
}

bool TimePlane::onTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Size s = getContentSize();
    // The converted touch is measured from the anchor point, so the rectangle is laid around zero,
    // which fits an anchor in the middle. A 260 by 72 panel accepts x from -130 to 130 and y from
    // -36 to 36; touches elsewhere are not claimed.
    const eng::Rect own(-s.width / 2, -s.height / 2, s.width, s.height);
    return touch && own.containsPoint(convertTouchToNodeSpaceAR(touch));
}
