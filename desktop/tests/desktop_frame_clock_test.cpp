// The desktop program's engine time: in a window each frame steps by the
// real time it took (capped), without one by the director's fixed frame;
// script waits count the engine time that passes.
#include <gtest/gtest.h>

#include <sstream>

#include "desktop/DesktopScript.h"
#include "desktop/FrameClock.h"
#include "engine/Director.h"
#include "engine/Layer.h"

namespace {

using desktop::FrameClock;
using std::chrono::milliseconds;

TEST(FrameClockTest, AWindowStepsTheRealTimeOfEachFrameCappedAndHeadlessRunsTheFixedFrame) {
    const double fixed = 1.0 / 60;
    const FrameClock::Clock::time_point t0{};
    FrameClock window(true), headless(false);
    EXPECT_DOUBLE_EQ(window.step(t0, fixed), fixed) << "the first frame has no previous one";
    EXPECT_NEAR(window.step(t0 + milliseconds(50), fixed), 0.050, 1e-9) << "a frame that took 50 ms";
    EXPECT_NEAR(window.step(t0 + milliseconds(58), fixed), 0.008, 1e-9);
    EXPECT_DOUBLE_EQ(window.step(t0 + milliseconds(3058), fixed), FrameClock::kLongestStep) << "a stall of 3 s";
    EXPECT_DOUBLE_EQ(window.step(t0 + milliseconds(3058), fixed), 0.0);
    for (int ms : {0, 50, 3050}) EXPECT_DOUBLE_EQ(headless.step(t0 + milliseconds(ms), fixed), fixed);
}

// "wait 1" lets one second of engine time pass: 20 frames of 50 ms in a
// window, 60 fixed frames of 1/60 s without one.
TEST(FrameClockTest, ScriptWaitsCountEngineTimeInAWindowAndFixedFramesWithoutOne) {
    eng::Director* director = eng::Director::getInstance();
    for (const bool engineTime : {true, false}) {
        director->reset();
        director->runWithScene(eng::Scene::create());
        director->mainLoop();
        std::vector<desktop::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(desktop::parseScript("wait 1\ntree\n", commands, error)) << error;
        std::ostringstream out, log;
        desktop::ScriptRunner script(std::move(commands), out, log, false);
        script.setEngineTimeWaits(engineTime);
        const float step = engineTime ? 0.05f : static_cast<float>(director->getAnimationInterval());
        int frames = 0;
        script.beforeFrame();
        while (out.str().empty() && frames < 1000) {
            director->mainLoop(step);
            ++frames;
            script.beforeFrame();
        }
        EXPECT_EQ(frames, engineTime ? 20 : 60);
    }
    director->reset();
}

}  // namespace
