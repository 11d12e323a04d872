// The director: owns the scheduler and steps frames. Headless and
// deterministic: time moves only when mainLoop() is called.
#pragma once

#include "engine/Scheduler.h"

namespace eng {

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() { return &scheduler_; }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // One frame of the animation interval.
    void mainLoop() { mainLoop(static_cast<float>(animationInterval_)); }
    // One frame of dt seconds: scheduler tick, then the autorelease pool drain.
    void mainLoop(float dt);
    // Steps frames of the animation interval until at least seconds have passed.
    void advance(double seconds);

    unsigned getTotalFrames() const { return totalFrames_; }

private:
    Director() = default;
    Scheduler scheduler_;
    double animationInterval_ = 1.0 / 60.0;
    unsigned totalFrames_ = 0;
};

}  // namespace eng
