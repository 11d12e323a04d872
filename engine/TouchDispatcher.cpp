#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace eng {

namespace {

template <typename H>
bool sameDelegate(const std::shared_ptr<H>& h, const void* d) {
    return !h->removed && h->delegate == d;
}

}  // namespace

TouchDispatcher::~TouchDispatcher() {
    removeAllDelegates();
    for (auto& kv : touches_) kv.second->release();
}

void TouchDispatcher::releaseHandler(const HandlerPtr& h) {
    if (h->ref) {
        Ref* r = h->ref;
        h->ref = nullptr;
        r->release();
    }
}

void TouchDispatcher::insertSorted(const HandlerPtr& h) {
    auto pos = std::find_if(handlers_.begin(), handlers_.end(),
                            [&](const HandlerPtr& o) { return o->priority >= h->priority; });
    handlers_.insert(pos, h);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate || isRegistered(delegate)) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->ref = dynamic_cast<Ref*>(delegate);
    if (h->ref) h->ref->retain();
    h->priority = priority;
    h->swallows = swallowsTouches;
    if (locked_ > 0) pendingAdd_.push_back(h);
    else insertSorted(h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    for (auto it = pendingAdd_.begin(); it != pendingAdd_.end(); ++it) {
        if ((*it)->delegate == delegate) {
            HandlerPtr h = *it;
            pendingAdd_.erase(it);
            releaseHandler(h);
            return;
        }
    }
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (!sameDelegate(*it, delegate)) continue;
        HandlerPtr h = *it;
        h->removed = true;
        if (locked_ > 0) {
            pendingRemove_.push_back(h);  // released once the dispatch is over
        } else {
            handlers_.erase(it);
            releaseHandler(h);
        }
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    std::vector<TouchDelegate*> all;
    for (auto& h : pendingAdd_) all.push_back(h->delegate);
    for (auto& h : handlers_)
        if (!h->removed) all.push_back(h->delegate);
    for (TouchDelegate* d : all) removeDelegate(d);
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (auto& h : pendingAdd_) {
        if (h->delegate == delegate) {
            h->priority = priority;
            return;
        }
    }
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (!sameDelegate(*it, delegate)) continue;
        HandlerPtr h = *it;
        handlers_.erase(it);
        h->priority = priority;
        insertSorted(h);  // a running dispatch works on its own copy of the list
        return;
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    for (auto& h : pendingAdd_)
        if (h->delegate == delegate) return true;
    for (auto& h : handlers_)
        if (sameDelegate(h, delegate)) return true;
    return false;
}

int TouchDispatcher::getPriority(const TouchDelegate* delegate, int fallback) const {
    for (auto& h : pendingAdd_)
        if (h->delegate == delegate) return h->priority;
    for (auto& h : handlers_)
        if (sameDelegate(h, delegate)) return h->priority;
    return fallback;
}

std::size_t TouchDispatcher::handlerCount() const {
    std::size_t n = pendingAdd_.size();
    for (auto& h : handlers_)
        if (!h->removed) ++n;
    return n;
}

void TouchDispatcher::applyPending() {
    std::vector<HandlerPtr> removed, added;
    removed.swap(pendingRemove_);
    added.swap(pendingAdd_);
    for (auto& h : removed) {
        auto it = std::find(handlers_.begin(), handlers_.end(), h);
        if (it != handlers_.end()) handlers_.erase(it);
        releaseHandler(h);
    }
    for (auto& h : added) insertSorted(h);
}

void TouchDispatcher::touchBegan(int id, const Point& location) {
    if (touches_.count(id)) touchCancelled(id, touches_[id]->getLocation());
    dispatch(Phase::Began, id, location);
}

void TouchDispatcher::touchMoved(int id, const Point& location) { dispatch(Phase::Moved, id, location); }
void TouchDispatcher::touchEnded(int id, const Point& location) { dispatch(Phase::Ended, id, location); }
void TouchDispatcher::touchCancelled(int id, const Point& location) { dispatch(Phase::Cancelled, id, location); }

void TouchDispatcher::cancelAllTouches() {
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
        touch->setLocation(location);
    }
    touch->retain();  // alive for this dispatch even if a handler starts a new touch with the id
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        auto it = touches_.find(id);
        if (it != touches_.end() && it->second == touch) {
            touches_.erase(it);
            touch->release();
        }
    }

    if (dispatchEvents_) {
        Event event;
        ++locked_;
        const std::vector<HandlerPtr> snapshot = handlers_;
        for (const HandlerPtr& h : snapshot) {
            if (h->removed) continue;
            bool claimed = false;
            switch (phase) {
            case Phase::Began:
                claimed = h->delegate->onTouchBegan(touch, &event);
                if (claimed && !h->removed) h->claimed.insert(id);
                break;
            case Phase::Moved:
                claimed = h->claimed.count(id) > 0;
                if (claimed) h->delegate->onTouchMoved(touch, &event);
                break;
            case Phase::Ended:
            case Phase::Cancelled:
                claimed = h->claimed.erase(id) > 0;
                if (claimed) {
                    if (phase == Phase::Ended) h->delegate->onTouchEnded(touch, &event);
                    else h->delegate->onTouchCancelled(touch, &event);
                }
                break;
            }
            if (claimed && h->swallows) break;
        }
        if (--locked_ == 0) applyPending();
    }
    touch->release();
}

// ---- KeypadDispatcher

KeypadDispatcher::~KeypadDispatcher() {
    for (auto& h : handlers_)
        if (h->ref) h->ref->release();
    for (auto& h : pendingAdd_)
        if (h->ref) h->ref->release();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->ref = dynamic_cast<Ref*>(delegate);
    if (h->ref) h->ref->retain();
    if (locked_ > 0) pendingAdd_.push_back(h);
    else handlers_.push_back(h);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto it = pendingAdd_.begin(); it != pendingAdd_.end(); ++it) {
        if ((*it)->delegate == delegate) {
            HandlerPtr h = *it;
            pendingAdd_.erase(it);
            if (h->ref) h->ref->release();
            return;
        }
    }
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (!sameDelegate(*it, delegate)) continue;
        HandlerPtr h = *it;
        h->removed = true;
        if (locked_ > 0) {
            pendingRemove_.push_back(h);
        } else {
            handlers_.erase(it);
            if (h->ref) h->ref->release();
        }
        return;
    }
}

void KeypadDispatcher::removeAllDelegates() {
    std::vector<KeypadDelegate*> all;
    for (auto& h : pendingAdd_) all.push_back(h->delegate);
    for (auto& h : handlers_)
        if (!h->removed) all.push_back(h->delegate);
    for (KeypadDelegate* d : all) removeDelegate(d);
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    for (auto& h : pendingAdd_)
        if (h->delegate == delegate) return true;
    for (auto& h : handlers_)
        if (sameDelegate(h, delegate)) return true;
    return false;
}

std::size_t KeypadDispatcher::handlerCount() const {
    std::size_t n = pendingAdd_.size();
    for (auto& h : handlers_)
        if (!h->removed) ++n;
    return n;
}

void KeypadDispatcher::applyPending() {
    std::vector<HandlerPtr> removed, added;
    removed.swap(pendingRemove_);
    added.swap(pendingAdd_);
    for (auto& h : removed) {
        auto it = std::find(handlers_.begin(), handlers_.end(), h);
        if (it != handlers_.end()) handlers_.erase(it);
        if (h->ref) h->ref->release();
    }
    for (auto& h : added) handlers_.push_back(h);
}

void KeypadDispatcher::dispatch(bool back) {
    ++locked_;
    const std::vector<HandlerPtr> snapshot = handlers_;
    for (const HandlerPtr& h : snapshot) {
        if (h->removed) continue;
        if (back) h->delegate->keyBackClicked();
        else h->delegate->keyMenuClicked();
    }
    if (--locked_ == 0) applyPending();
}

void KeypadDispatcher::dispatchBackClicked() { dispatch(true); }
void KeypadDispatcher::dispatchMenuClicked() { dispatch(false); }

}  // namespace eng
