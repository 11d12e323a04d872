/*
 * Tests the countdown clock of a table and the small panel with the local time. A clock is started
 * with a number of seconds, a target and two callbacks; as time is advanced it lowers its digit,
 * calls the tick or zero callback on the target, and tells the target when it has stopped. The
 * target writes these calls into one list, so the tests can compare their order as well as their
 * number. Further tests cover the arrows that point to a seat and the area in which the time panel
 * takes touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NumberLabel.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "framework/Clock.h"
#include "framework/SkGame.h"
#include "framework/tests/WidgetTest.h"

namespace {

using eng::Point;

// A table scene that records what its clock calls.
class ClockTarget : public SkGame {
public:
    CGameWinApp* GetGameWinApp() override { return nullptr; }
    // The digit is read inside the callback, which shows that the clock lowers it first: a clock
    // started at 7 reports 6 on its first tick.
    void onTick(Clock* clock) { calls.push_back("tick " + std::to_string(clock->getDigit())); }
    void onZero(Clock* clock) { calls.push_back("zero " + std::to_string(clock->getDigit())); }
    // This is not passed to start as a callback; the clock calls it on its target by itself, after
    // the zero callback.
    void handleClockStop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

class ClockTest : public fwtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        frames({{"game_clock.png", 90, 99}, {"arrow_v.png", 21, 30}, {"arrow_h.png", 30, 21}});
        // The target is made with new, so the fixture holds its reference until TearDown releases
        // it.
        target = new ClockTarget();
    }
    void TearDown() override {
        target->release();
        WidgetTest::TearDown();
    }
    static eng::SpriteFrame* face() {
        return eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_clock.png");
    }
    Clock* running(Clock* clock) {
        runWith(clock);
        return clock;
    }
    // With withTick false the tick callback is null, and the clock must count on without it.
    void start(Clock* clock, int seconds, bool withTick = true) {
        clock->start(seconds, target, clock_selector(ClockTarget::onZero),
                     withTick ? clock_selector(ClockTarget::onTick) : nullptr);
    }
    ClockTarget* target = nullptr;
};

TEST_F(ClockTest, TicksEverySecondSwitchesToWarningDigitsAtFiveAndStopsAtZero) {
    // The second digit prefix is what gives the clock its warning digits; the tests that leave it
    // out get a clock without them.
    Clock* clock = running(Clock::create(face(), "digits.plist", "digits.png", "num_", "num_"));
    ASSERT_NE(clock, nullptr);
    start(clock, 7);
    EXPECT_EQ(clock->getNumberLabel()->getDigits(), "7");
    EXPECT_TRUE(clock->getNumberLabel()->isVisible());
    EXPECT_FALSE(clock->getWarnNumberLabel()->isVisible());
    EXPECT_EQ(clock->getNumberLabel()->getPosition(), Point(45, clock->getContentSize().height / 2));

    advance(1.0);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"tick 6"}));
    EXPECT_TRUE(clock->getNumberLabel()->isVisible());
    EXPECT_FALSE(clock->getWarnNumberLabel()->isVisible());
    advance(1.0);  // 5: the warning digits take over
    EXPECT_FALSE(clock->getNumberLabel()->isVisible());
    EXPECT_TRUE(clock->getWarnNumberLabel()->isVisible());
    EXPECT_EQ(clock->getWarnNumberLabel()->getDigits(), "5");
    EXPECT_TRUE(testsupport::saveGalleryShot("clock_warning"));

    advance(5.0);
    // Reaching 0 brings the zero callback in place of a tick, then the stop, so seven seconds make
    // six ticks and eight calls in all.
    EXPECT_EQ(target->calls,
              (std::vector<std::string>{"tick 6", "tick 5", "tick 4", "tick 3", "tick 2", "tick 1", "zero 0", "stop"}));
    EXPECT_FALSE(clock->isRunning());
    // More time after the stop must add no calls.
    advance(3.0);
    EXPECT_EQ(target->calls.size(), 8u);
}

TEST_F(ClockTest, StartFromOneGoesStraightToZeroWithoutATick) {
    Clock* clock = running(Clock::create(face(), "digits.plist", "digits.png", "num_"));
    start(clock, 1);
    EXPECT_TRUE(testsupport::saveGalleryShot("clock_counting"));
    advance(1.0);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"zero 0", "stop"}));
    // Without warning digits the last seconds show none.
    EXPECT_FALSE(clock->getNumberLabel()->isVisible());
}

TEST_F(ClockTest, RestartTakesTheNewCountAndCallbacks) {
    Clock* clock = running(Clock::create(face(), "digits.plist", "digits.png", "num_"));
    start(clock, 10);
    advance(2.0);
    // The restart replaces the running count at 8 and drops the tick callback too, which is why
    // the list below ends at "tick 8".
    start(clock, 3, false);
    advance(0.5);
    // 1.5 seconds have passed since the restart, and one whole second counts: 3 - 1 = 2.
    advance(1.0);
    EXPECT_EQ(clock->getDigit(), 2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"tick 9", "tick 8"}));
    // Stopping by hand freezes the digit where it is; five more seconds leave it at 2.
    clock->stop(true);
    advance(5.0);
    EXPECT_EQ(clock->getDigit(), 2);
}

TEST_F(ClockTest, ArrowsPointAtTheSeatAndMirrorOnce) {
    Clock* clock = Clock::create(face(), "digits.plist", "digits.png", "num_", "num_", "arrow_v.png", "arrow_h.png");
    ASSERT_NE(clock, nullptr);
    eng::Sprite* v = clock->getVerticalArrow();
    eng::Sprite* h = clock->getHorizontalArrow();
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
    // Offset from the centre (45, 49.5): the vertical arrow's height + 8 = 38.
    clock->moveClockDir(2);
    // The repeated call shows that the flip is set from the direction and not toggled, as a toggle
    // would turn the arrow back.
    clock->moveClockDir(2);
    EXPECT_TRUE(v->isFlipY());
    // 49.5 + 38 = 87.5 is cut to 87, and for direction 0 below, 49.5 - 38 = 11.5 is cut to 11.
    EXPECT_EQ(v->getPosition(), Point(45, 87));
    clock->moveClockDir(0);
    EXPECT_FALSE(v->isFlipY());
    EXPECT_EQ(v->getPosition(), Point(45, 11));
    clock->moveClockDir(3);
    EXPECT_FALSE(v->isVisible());
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(h->isFlipX());
    // The horizontal arrow uses its width, 30 + 8 = 38, so it stands at 45 + 38 = 83 or 45 - 38 =
    // 7.
    EXPECT_EQ(h->getPosition(), Point(83, 49));
    clock->moveClockDir(1);
    EXPECT_FALSE(h->isFlipX());
    EXPECT_EQ(h->getPosition(), Point(7, 49));
    // A direction outside 0 to 3 changes nothing: the arrow keeps the place and visibility of the
    // last valid call.
    clock->moveClockDir(7);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getPosition(), Point(7, 49));

    // One missing arrow frame, or a null face below, makes create return null instead of a clock
    // that lacks a part.
    EXPECT_EQ(Clock::create(face(), "digits.plist", "digits.png", "num_", "num_", "arrow_v.png", "missing.png"),
              nullptr);
    EXPECT_EQ(Clock::create(static_cast<eng::SpriteFrame*>(nullptr), "digits.plist", "digits.png", "num_"), nullptr);
}

TEST_F(ClockTest, TimePlaneShowsTheTimeAboveTheTextAndClaimsItsOwnArea) {
    TimePlane* plane = TimePlane::create("room one");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getTextLabel()->getString(), "room one");
    EXPECT_EQ(plane->getTimeLabel()->getString(), TimePlane::localTimeText());
    const float h = plane->getTextLabel()->getContentSize().height;
    // The panel is two text rows high and 260 wide. The text is centred in the lower row at h / 2
    // and the time in the upper one at 1.5 h.
    EXPECT_EQ(plane->getTextLabel()->getPosition(), Point(130, h / 2));
    EXPECT_EQ(plane->getTimeLabel()->getPosition(), Point(130, h * 1.5f));
    EXPECT_EQ(plane->getContentSize(), eng::Size(260, 2 * h));
    plane->setPosition(1000, 600);
    runWith(plane);
    // Placed at x = 1000, the panel reaches to 1260: 1100 is inside and claimed, 900 is left of it
    // and passes through.
    eng::Touch in(1, Point(1100, 610)), out(2, Point(900, 610));
    EXPECT_TRUE(plane->onTouchBegan(&in, nullptr));
    EXPECT_FALSE(plane->onTouchBegan(&out, nullptr));
    EXPECT_TRUE(testsupport::saveGalleryShot("time_plane"));
}

}  // namespace
