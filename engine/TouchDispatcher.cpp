/*
 * Turns touch reports into calls on registered handlers, and passes back and menu keys to keypad
 * handlers. The four touch entry points meet in one dispatch(), which keeps a Touch per id in
 * touches_ from its began until it ends or is cancelled. Each handler's claimed set, filled at
 * began, decides which later phases reach it.
 */
#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace eng {

// The map holds the reference each Touch was created with. Handlers hear nothing here, so
// cancelAllTouches() has to run earlier if they should see a cancel.
TouchDispatcher::~TouchDispatcher() {
    for (auto& kv : touches_) kv.second->release();
}

void TouchDispatcher::ByPriority::operator()(std::vector<std::shared_ptr<Handler>>& list,
                                             const std::shared_ptr<Handler>& h) const {
    // With priorities 0, 5, 5 in the list, a new 5 goes to index 1, ahead of both; comparing with
    // > would put it last.
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<Handler>& o) { return o->priority >= h->priority; });
    list.insert(pos, h);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    // A repeated registration also leaves the old priority and swallow flag as they were.
    if (!delegate || handlers_.find(delegate)) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    // Gives null for a delegate that is not a Ref; its owner must then remove it before destroying
    // it.
    h->ref = dynamic_cast<Ref*>(delegate);
    h->priority = priority;
    h->swallows = swallowsTouches;
    handlers_.add(h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (delegate) handlers_.remove(delegate);
}

void TouchDispatcher::removeAllDelegates() { handlers_.removeAll(); }

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    auto h = handlers_.find(delegate);
    if (!h) return;
    // Set before reinserting, because ByPriority reads this field to find the new place.
    h->priority = priority;
    // A running dispatch works on its own copy of the list.
    if (!handlers_.isPending(h)) handlers_.reinsert(h);
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const { return handlers_.find(delegate) != nullptr; }

int TouchDispatcher::getPriority(const TouchDelegate* delegate, int fallback) const {
    auto h = handlers_.find(delegate);
    return h ? h->priority : fallback;
}

std::size_t TouchDispatcher::handlerCount() const { return handlers_.size(); }

void TouchDispatcher::touchBegan(int id, const Point& location) {
    auto it = touches_.find(id);
    // Without this, the new Touch would overwrite the map entry and the old one would never be
    // released.
    if (it != touches_.end()) touchCancelled(id, it->second->getLocation());
    dispatch(Phase::Began, id, location);
}

void TouchDispatcher::touchMoved(int id, const Point& location) { dispatch(Phase::Moved, id, location); }
void TouchDispatcher::touchEnded(int id, const Point& location) { dispatch(Phase::Ended, id, location); }
void TouchDispatcher::touchCancelled(int id, const Point& location) { dispatch(Phase::Cancelled, id, location); }

void TouchDispatcher::cancelAllTouches() {
    // Ids are collected first because touchCancelled() erases from touches_, which would
    // invalidate the iterator of a direct loop.
    std::vector<std::pair<int, Point>> down;
    for (auto& kv : touches_) down.emplace_back(kv.first, kv.second->getLocation());
    for (auto& d : down) touchCancelled(d.first, d.second);
}

void TouchDispatcher::dispatch(Phase phase, int id, const Point& location) {
    Touch* touch = nullptr;
    if (phase == Phase::Began) {
        touch = new Touch(id, location);
        touches_[id] = touch;
    } else {
        auto it = touches_.find(id);
        if (it == touches_.end()) return;
        touch = it->second;
        // Shifts the current location to the previous one: a touch at (10, 10) reported at (13,
        // 14) has a delta of (3, 4).
        touch->setLocation(location);
    }
    touch->retain();  // alive for this dispatch even if a handler starts a new touch with the id
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        auto it = touches_.find(id);
        if (it != touches_.end() && it->second == touch) {
            // The entry goes before the handlers run, so a callback may begin a new touch with the
            // same id.
            touches_.erase(it);
            touch->release();
        }
    }

    // Switched off, touches are still tracked above, but one that begins now gains no claimants.
    if (dispatchEvents_) {
        Event event;
        for (const auto& h : handlers_.beginDispatch()) {
            if (h->removed) continue;
            bool claimed = false;
            switch (phase) {
            case Phase::Began:
                claimed = h->delegate->onTouchBegan(touch, &event);
                // A handler may remove itself inside the callback; its claim is then not stored,
                // yet a swallowing one still stops the loop below.
                if (claimed && !h->removed) h->claimed.insert(id);
                break;
            case Phase::Moved:
                claimed = h->claimed.count(id) > 0;
                if (claimed) h->delegate->onTouchMoved(touch, &event);
                break;
            case Phase::Ended:
            case Phase::Cancelled:
                // Tests for the claim and drops it in one step, before the callback runs.
                claimed = h->claimed.erase(id) > 0;
                if (claimed) {
                    if (phase == Phase::Ended) h->delegate->onTouchEnded(touch, &event);
                    else h->delegate->onTouchCancelled(touch, &event);
                }
                break;
            }
            if (claimed && h->swallows) break;
        }
        handlers_.endDispatch();
    }
    // After an end or cancel this can destroy the Touch, so a handler that keeps the pointer must
    // retain it.
    touch->release();
}

// ---- KeypadDispatcher

KeypadDispatcher::~KeypadDispatcher() = default;

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || handlers_.find(delegate)) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->ref = dynamic_cast<Ref*>(delegate);
    handlers_.add(h);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    if (delegate) handlers_.remove(delegate);
}

void KeypadDispatcher::removeAllDelegates() { handlers_.removeAll(); }

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return handlers_.find(delegate) != nullptr;
}

std::size_t KeypadDispatcher::handlerCount() const { return handlers_.size(); }

// The key callbacks return nothing, so a handler cannot hold a key back from those after it.
void KeypadDispatcher::dispatch(bool back) {
    for (const auto& h : handlers_.beginDispatch()) {
        if (h->removed) continue;
        if (back) h->delegate->keyBackClicked();
        else h->delegate->keyMenuClicked();
    }
    handlers_.endDispatch();
}

void KeypadDispatcher::dispatchBackClicked() { dispatch(true); }
void KeypadDispatcher::dispatchMenuClicked() { dispatch(false); }

}  // namespace eng
