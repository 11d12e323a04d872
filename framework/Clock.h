// The turn clock of a card table: a clock face with the remaining seconds in
// digit pictures, a second digit set for the last five seconds, optional
// arrows pointing at the acting seat, and callbacks on the table scene on
// every tick and at zero. TimePlane is the table's corner panel with the
// local time above a line of text.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

class NumberLabel;
class SkGame;
class Clock;

namespace eng {
class Label;
class SpriteFrame;
}  // namespace eng

// A member of the table scene called with the clock.
using SEL_ClockHandler = void (SkGame::*)(Clock*);
#define clock_selector(_SEL) static_cast<SEL_ClockHandler>(&_SEL)

class Clock : public eng::Sprite {
public:
    // Seconds from which the warning digits are shown.
    static constexpr int kWarnSeconds = 5;

    ~Clock() override;

    static Clock* create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix);
    static Clock* create(const char* backgroundFile, const char* plist, const char* texture, const char* prefix);
    static Clock* create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                         const char* warnPrefix);
    static Clock* create(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                         const char* warnPrefix, const char* verticalArrowFrame, const char* horizontalArrowFrame);

    using Sprite::init;
    virtual bool init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix);
    virtual bool init(const char* backgroundFile, const char* plist, const char* texture, const char* prefix);
    virtual bool init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                      const char* warnPrefix);
    virtual bool init(eng::SpriteFrame* background, const char* plist, const char* texture, const char* prefix,
                      const char* warnPrefix, const char* verticalArrowFrame, const char* horizontalArrowFrame);
    virtual int getDigit() const { return m_nDigit; }
    virtual void setDigit(int digit) { m_nDigit = digit; }
    virtual NumberLabel* getNumberLabel() const { return m_pNumberLabel.get(); }
    virtual void setNumberLabel(NumberLabel* label);
    virtual NumberLabel* getWarnNumberLabel() const { return m_pWarnNumberLabel.get(); }
    virtual void setWarnNumberLabel(NumberLabel* label);

    // Counts down from seconds, one step a second; restarts a running count.
    void start(int seconds, SkGame* target, SEL_ClockHandler zero, SEL_ClockHandler tick);
    void stop(bool reset = false);
    // The tick callback only (auto play switches it on and off).
    void setTickCallback(SEL_ClockHandler tick) { m_pfnTick = tick; }
    SEL_ClockHandler getTickCallback() const { return m_pfnTick; }
    bool isRunning() const { return m_bCounting; }
    // Points the arrows at the seat of that drawing index (arrow clocks only).
    void moveClockDir(int drawIndex);
    eng::Sprite* getVerticalArrow() const { return m_pVerticalArrow; }
    eng::Sprite* getHorizontalArrow() const { return m_pHorizontalArrow; }

    void step(float dt);

private:
    bool initBackground(bool ok, const char* plist, const char* texture, const char* prefix, const char* warnPrefix);
    NumberLabel* addDigits(const char* plist, const char* texture, const char* prefix);
    void showDigits(NumberLabel* label, int value);

    int m_nDigit = 0;
    eng::RefPtr<NumberLabel> m_pNumberLabel;
    eng::RefPtr<NumberLabel> m_pWarnNumberLabel;
    SkGame* m_pTarget = nullptr;
    SEL_ClockHandler m_pfnZero = nullptr;
    SEL_ClockHandler m_pfnTick = nullptr;
    eng::Sprite* m_pVerticalArrow = nullptr;
    eng::Sprite* m_pHorizontalArrow = nullptr;
    bool m_bHorizontalMirrored = false;
    bool m_bVerticalMirrored = false;
    bool m_bCounting = false;
};

class TimePlane : public eng::Layer {
public:
    static constexpr int kFontSize = 30;
    static constexpr float kTextWidth = 260;

    ~TimePlane() override;
    static TimePlane* create(const std::string& text);
    using Layer::init;
    virtual bool init(const std::string& text);

    // Rewrites the time label with the current local time.
    void updateTime(float dt);
    eng::Label* getTimeLabel() const { return m_pTimeLabel; }
    eng::Label* getTextLabel() const { return m_pTextLabel; }
    // "%02d:%02d" of the local hours and minutes now.
    static std::string localTimeText();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch*, eng::Event*) override {}

private:
    std::string m_strText;
    eng::Label* m_pTimeLabel = nullptr;
    eng::Label* m_pTextLabel = nullptr;
};
