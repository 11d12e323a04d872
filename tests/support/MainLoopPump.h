// Steps engine frames until a condition holds, with short real waits between
// frames for work done by other threads (sockets, workers). Bounded: the
// limit is a last guard, far above what a sanitizer build takes on a busy
// machine; a test waits for the condition, not for a time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Director.h"

namespace testsupport {

constexpr std::chrono::milliseconds kPumpGuard{30000};

// True when done() became true within the time limit.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPumpGuard) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        eng::Director::getInstance()->mainLoop();
    }
    return true;
}

// As pumpUntil, but the frames it runs take no engine time, so a test that
// waits for another thread keeps its scene's timers where they were however
// slow the machine is.
inline bool pumpUntilStill(const std::function<bool()>& done, std::chrono::milliseconds limit = kPumpGuard) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        eng::Director::getInstance()->mainLoop(0.0f);
    }
    return true;
}

}  // namespace testsupport
