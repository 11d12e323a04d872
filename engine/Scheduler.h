// Per-frame scheduler: selectors with interval, repeat and delay, per-frame
// updates by priority, and a thread-safe queue of functions to run on the
// main thread at the next frame. Time moves only through update(dt).
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Ref.h"

namespace eng {

using SEL_SCHEDULE = void (Ref::*)(float);

#define schedule_selector(_SEL) static_cast<eng::SEL_SCHEDULE>(&_SEL)

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();

    // Schedules sel on target: first call after delay (or after interval when
    // delay is 0 and repeat is forever), then every interval, repeat + 1 calls
    // in all (kRepeatForever: until unscheduled). Scheduling a selector that
    // is already scheduled for the target only changes its interval. The
    // target is retained while it has anything scheduled.
    void schedule(SEL_SCHEDULE sel, Ref* target, float interval, unsigned repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE sel, Ref* target, float interval, bool paused);
    // One call after delay; a delay of 0 fires on the next frame.
    void scheduleOnce(SEL_SCHEDULE sel, Ref* target, float delay);
    void unschedule(SEL_SCHEDULE sel, Ref* target);
    bool isScheduled(SEL_SCHEDULE sel, const Ref* target) const;

    // Calls target->update(dt) every frame; lower priority runs first.
    void scheduleUpdate(Ref* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread safe: fn runs on the main thread during the next update().
    void performFunctionInMainThread(std::function<void()> fn);

    // Time scale applied to dt (1 by default).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // One frame: updates by priority, then timers, then queued functions.
    void update(float dt);

    // Total time this scheduler has advanced, in seconds.
    double elapsed() const { return elapsed_; }

private:
    struct Timer {
        SEL_SCHEDULE sel;
        Ref* target;
        double interval;
        double delay;
        double accumulated = 0;
        unsigned repeat;
        unsigned timesFired = 0;
        bool useDelay;
        bool dead = false;
    };
    struct UpdateEntry {
        Ref* target;
        int priority;
        bool dead = false;
    };
    struct TargetState {
        int uses = 0;  // timers + update entries alive for this target
        bool paused = false;
    };

    void addUse(Ref* target, bool paused);
    void dropUse(Ref* target);
    void purgeDead();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::map<const Ref*, TargetState> targets_;
    std::vector<Ref*> pendingRelease_;
    bool inUpdate_ = false;
    float timeScale_ = 1.0f;
    double elapsed_ = 0;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queued_;
};

}  // namespace eng
