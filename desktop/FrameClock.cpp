/*
 * Turns frame start times into step lengths by remembering the previous call's time.
 */
#include "desktop/FrameClock.h"

#include <algorithm>

namespace desktop {

double FrameClock::step(Clock::time_point now, double fixed) {
    if (!followsWallClock_) return fixed;
    const bool first = !started_;
    const Clock::time_point last = last_;
    started_ = true;
    last_ = now;
    // last holds no real frame time yet.
    if (first) return fixed;
    const double real = std::chrono::duration<double>(now - last).count();
    // A 3 s gap gives 0.1.
    return std::clamp(real, 0.0, kLongestStep);
}

}  // namespace desktop
