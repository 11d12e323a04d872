/*
 * Steps a scheduler by hand with fixed frame times and counts how often its callbacks run, with no
 * window or real clock. Timers and queued functions run inside update, not in the call that
 * schedules them. The last test uses the shared director instead, to show that a frame drains the
 * autorelease pool.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"

namespace {

class Counter : public eng::Ref {
public:
    int ticks = 0;
    int updates = 0;
    void tick(float) { ++ticks; }
    void update(float) override { ++updates; }
};

TEST(Scheduler, OnceTimerOfZeroFiresOnNextFrame) {
    eng::Scheduler s;
    auto* c = new Counter;
    s.scheduleOnce(schedule_selector(Counter::tick), c, 0);
    EXPECT_EQ(c->ticks, 0);
    s.update(1.0f / 60);
    EXPECT_EQ(c->ticks, 1);
    s.update(1.0f / 60);
    EXPECT_EQ(c->ticks, 1);
    // Only the reference from new is left, so a timer that has fired keeps no hold on its target.
    EXPECT_EQ(c->getReferenceCount(), 1u);
    c->release();
}

TEST(Scheduler, OnceTimerOfThreeSecondsFiresOnTheFrameThatReachesIt) {
    eng::Scheduler s;
    auto* c = new Counter;
    s.scheduleOnce(schedule_selector(Counter::tick), c, 3.0f);
    // 179 frames make about 2.983 s. Frame 180 must fire although summed float steps may not reach
    // 3 exactly.
    for (int i = 0; i < 179; ++i) s.update(1.0f / 60);
    EXPECT_EQ(c->ticks, 0);
    s.update(1.0f / 60);
    EXPECT_EQ(c->ticks, 1);
    c->release();
}

TEST(Scheduler, RepeatingTimerIsNotDuplicatedByRescheduling) {
    eng::Scheduler s;
    auto* c = new Counter;
    s.schedule(schedule_selector(Counter::tick), c, 60.0f, false);
    s.schedule(schedule_selector(Counter::tick), c, 60.0f, false);
    // These frames make 180 s, so one 60 s timer ticks three times; a duplicate would double that.
    for (int i = 0; i < 60 * 180; ++i) s.update(1.0f / 60);
    EXPECT_EQ(c->ticks, 3);
    s.unscheduleAllForTarget(c);
    c->release();
}

TEST(Scheduler, MainThreadQueueRunsAtNextUpdate) {
    eng::Scheduler s;
    int ran = 0;
    s.performFunctionInMainThread([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    s.update(0.016f);
    EXPECT_EQ(ran, 1);
}

TEST(Director, AutoreleasePoolFreesUnretainedObjectAtFrameEnd) {
    struct Probe : eng::Ref {
        bool* gone;
        explicit Probe(bool* g) : gone(g) {}
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    (new Probe(&gone))->autorelease();
    EXPECT_FALSE(gone);
    eng::Director::getInstance()->mainLoop();
    EXPECT_TRUE(gone);
}

}  // namespace
