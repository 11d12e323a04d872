// How far the engine steps each frame of the desktop program. In a window
// it follows the wall clock, as on a phone: each frame steps by the real
// time since the previous one, at most kLongestStep, so a slow frame never
// slows the game down and a long stall does not make it jump. Without a
// window every frame steps by the director's fixed frame, so that scripted
// runs repeat exactly.
#pragma once

#include <chrono>

namespace desktop {

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kLongestStep = 0.1;

    explicit FrameClock(bool followsWallClock) : followsWallClock_(followsWallClock) {}
    bool followsWallClock() const { return followsWallClock_; }

    // Seconds to step the frame that starts at now; fixed is the director's
    // own frame, which the first frame steps too.
    double step(Clock::time_point now, double fixed);

private:
    bool followsWallClock_;
    bool started_ = false;
    Clock::time_point last_;
};

}  // namespace desktop
