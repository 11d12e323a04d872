/*
 * Drives timers, per-frame updates and queued functions from a single update(dt) call.
 * Unscheduling only marks an entry dead; purgeDead() erases it at the end of a frame, so callbacks
 * may schedule and unschedule freely while entries are being walked. Each target has one shared
 * record counting its live entries: the first entry retains the target and the last one to go
 * gives that reference back. Functions posted from other threads pass through a queue with its own
 * mutex, the only state here that is locked.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Tolerance for accumulated frame times, so that 180 frames of 1/60 s reach 3 s.
constexpr double kEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
    purgeDead();
}

// The paused argument counts only for a target's first entry. Later entries join the existing
// record and take on its current pause state.
void Scheduler::addUse(Ref* target, bool paused) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        target->retain();
        TargetState st;
        st.uses = 1;
        st.paused = paused;
        targets_.emplace(target, st);
    } else {
        ++it->second.uses;
    }
}

// Must be called once for each entry marked dead. A second call for the same entry would drop the
// target while other entries still point to it.
void Scheduler::dropUse(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (--it->second.uses <= 0) {
        targets_.erase(it);
        // Released once the frame's iteration is over, so a target that
        // unschedules itself from its own callback stays alive until it returns.
        if (inUpdate_) pendingRelease_.push_back(target);
        else target->release();
    }
}

void Scheduler::schedule(SEL_SCHEDULE sel, Ref* target, float interval, unsigned repeat, float delay, bool paused) {
    if (!target || !sel) return;
    for (auto& t : timers_) {
        // Dead timers are passed over, so a selector that was just unscheduled gets a new timer
        // with fresh counters.
        if (!t->dead && t->target == target && t->sel == sel) {
            t->interval = interval;
            return;
        }
    }
    auto t = std::make_unique<Timer>();
    t->sel = sel;
    t->target = target;
    t->interval = interval;
    t->delay = delay;
    t->repeat = repeat;
    t->useDelay = delay > 0.0f;
    addUse(target, paused);
    timers_.push_back(std::move(t));
}

void Scheduler::schedule(SEL_SCHEDULE sel, Ref* target, float interval, bool paused) {
    schedule(sel, target, interval, kRepeatForever, 0.0f, paused);
}

// Repeat 0 means a single call. With a delay of 0 the timer falls back to its interval, also 0,
// and is due at once.
void Scheduler::scheduleOnce(SEL_SCHEDULE sel, Ref* target, float delay) {
    schedule(sel, target, 0.0f, 0, delay, false);
}

void Scheduler::unschedule(SEL_SCHEDULE sel, Ref* target) {
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->sel == sel) {
            t->dead = true;
            dropUse(target);
            return;
        }
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE sel, const Ref* target) const {
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->sel == sel) return true;
    return false;
}

// Asking again with the same priority leaves the entry and its pause state alone. updates_ stays
// sorted, dead entries included, as the binary search needs: adding priority 5 to 0, 5, 5, 8 puts
// it just before the 8.
void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused) {
    if (!target) return;
    for (auto& u : updates_) {
        if (!u->dead && u->target == target) {
            if (u->priority == priority) return;
            u->dead = true;  // replaced below with the new priority
            dropUse(target);
            break;
        }
    }
    auto u = std::make_unique<UpdateEntry>();
    u->target = target;
    u->priority = priority;
    addUse(target, paused);
    // Stable insert: equal priorities keep the order they were scheduled in.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_) {
        if (!u->dead && u->target == target) {
            u->dead = true;
            dropUse(target);
            return;
        }
    }
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (auto& u : updates_)
        if (!u->dead && u->target == target) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    // Most nodes of a scene being torn down have nothing scheduled.
    if (targets_.find(target) == targets_.end()) return;
    unscheduleUpdate(target);
    for (auto& t : timers_) {
        if (!t->dead && t->target == target) {
            t->dead = true;
            dropUse(target);
        }
    }
}

void Scheduler::unscheduleAll() {
    std::vector<Ref*> all;
    // The targets are copied out first because unscheduling erases from targets_, which would
    // break this loop.
    for (auto& kv : targets_) all.push_back(const_cast<Ref*>(kv.first));
    for (Ref* r : all) unscheduleAllForTarget(r);
}

// One flag covers the target's timers and its per-frame update. A target with nothing scheduled
// has no record, so the call has no effect on it.
void Scheduler::pauseTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    // The lock covers only the queue; the function itself runs later, inside update().
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.push_back(std::move(fn));
}

// Deletes the entries, so it must not run while update() still holds raw pointers to them.
void Scheduler::purgeDead() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }), timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](auto& u) { return u->dead; }), updates_.end());
    std::vector<Ref*> rel;
    rel.swap(pendingRelease_);
    for (Ref* r : rel) r->release();
}

void Scheduler::update(float rawDt) {
    const double dt = static_cast<double>(rawDt) * timeScale_;
    elapsed_ += dt;
    // From here until it is cleared, dropUse() postpones its releases, also for the queued
    // functions below.
    inUpdate_ = true;

    // Entries added during this frame are not run until the next one.
    const std::size_t nUpdates = updates_.size();
    // Callbacks may insert into updates_ and move its elements, so the loop walks raw pointers.
    // These stay valid because each entry has its own allocation, and dead ones are not freed
    // until purgeDead().
    std::vector<UpdateEntry*> ups;
    ups.reserve(nUpdates);
    for (auto& u : updates_) ups.push_back(u.get());
    for (UpdateEntry* u : ups) {
        // Checked right before each call, since an earlier callback in this frame may have
        // unscheduled or paused this target.
        if (u->dead || isTargetPaused(u->target)) continue;
        u->target->update(static_cast<float>(dt));
    }

    std::vector<Timer*> ts;
    ts.reserve(timers_.size());
    for (auto& t : timers_) ts.push_back(t.get());
    for (Timer* t : ts) {
        // A paused timer skips the addition below, so it gains no time and resumes where it
        // stopped.
        if (t->dead || isTargetPaused(t->target)) continue;
        t->accumulated += dt;
        // Fire as many times as the elapsed time covers (at least the
        // schedule's own cadence), stopping when the timer dies.
        while (!t->dead) {
            // The delay applies to the first call only. With delay 1, interval 0.5 and a frame of
            // 2.2, the timer fires three times (2.2 to 1.2 to 0.7 to 0.2) and carries 0.2 over.
            double due = t->useDelay ? t->delay : t->interval;
            if (t->accumulated + kEpsilon < due) break;
            t->accumulated -= due;
            // The tolerance lets a timer fire slightly early, which would leave a tiny negative
            // remainder.
            if (t->accumulated < 0) t->accumulated = 0;
            t->useDelay = false;
            // Tested before the increment, giving repeat + 1 calls: with repeat 2 the third call
            // sees timesFired at 2 and is the last.
            const bool last = t->repeat != kRepeatForever && t->timesFired >= t->repeat;
            ++t->timesFired;
            if (last) {
                // Marked dead before the call, so the callback can schedule the same selector
                // anew, and unscheduling it there does not drop the use twice. The use itself is
                // dropped afterwards, which keeps the target retained during the call.
                t->dead = true;
                Ref* target = t->target;
                (target->*(t->sel))(static_cast<float>(due));
                dropUse(target);
                break;
            }
            (t->target->*(t->sel))(static_cast<float>(due));
            // Subtracting 0 never uses up the accumulated time, so without this the loop would not
            // end.
            if (due <= 0) break;  // an every-frame timer fires once a frame
        }
    }

    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole queue under the lock and running it outside lets a function post
        // another one without deadlock; that one waits for the next update().
        fns.swap(queued_);
    }
    for (auto& fn : fns) fn();

    // Cleared before the purge, so uses dropped by destructors during the purge release their
    // targets directly.
    inUpdate_ = false;
    purgeDead();
}

}  // namespace eng
