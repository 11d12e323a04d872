// The handlers of a dispatcher, safe to change while a dispatch runs:
// additions wait until the outermost dispatch is over, removals take the
// handler out of the dispatch at once and release it afterwards. Each
// handler keeps its delegate's Ref (when it has one) retained.
//
// H needs the fields `delegate` (pointer), `ref` (Ref*) and `removed` (bool);
// Insert(list, handler) puts a handler into the live list.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace eng {

template <typename H, typename Insert>
class HandlerList {
public:
    using Ptr = std::shared_ptr<H>;

    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList() {
        for (auto& h : live_) release(h);
        for (auto& h : pendingAdd_) release(h);
    }

    void add(const Ptr& h) {
        if (h->ref) h->ref->retain();
        if (locked_ > 0) pendingAdd_.push_back(h);
        else Insert()(live_, h);
    }

    // The registered (live or waiting) handler of a delegate, or null.
    Ptr find(const void* delegate) const {
        for (auto& h : pendingAdd_)
            if (h->delegate == delegate) return h;
        for (auto& h : live_)
            if (!h->removed && h->delegate == delegate) return h;
        return nullptr;
    }
    bool isPending(const Ptr& h) const {
        return std::find(pendingAdd_.begin(), pendingAdd_.end(), h) != pendingAdd_.end();
    }

    void remove(const void* delegate) {
        Ptr h = find(delegate);
        if (!h) return;
        h->removed = true;
        auto pending = std::find(pendingAdd_.begin(), pendingAdd_.end(), h);
        if (pending != pendingAdd_.end()) {
            pendingAdd_.erase(pending);
            release(h);
        } else if (locked_ > 0) {
            pendingRemove_.push_back(h);
        } else {
            live_.erase(std::find(live_.begin(), live_.end(), h));
            release(h);
        }
    }

    void removeAll() {
        std::vector<const void*> all;
        for (auto& h : pendingAdd_) all.push_back(h->delegate);
        for (auto& h : live_)
            if (!h->removed) all.push_back(h->delegate);
        for (const void* d : all) remove(d);
    }

    // Puts a live handler back through Insert (after its order key changed).
    void reinsert(const Ptr& h) {
        auto it = std::find(live_.begin(), live_.end(), h);
        if (it == live_.end()) return;
        live_.erase(it);
        Insert()(live_, h);
    }

    std::size_t size() const {
        std::size_t n = pendingAdd_.size();
        for (auto& h : live_)
            if (!h->removed) ++n;
        return n;
    }

    // A dispatch: works on a copy of the live list taken at its start.
    std::vector<Ptr> beginDispatch() {
        ++locked_;
        return live_;
    }
    void endDispatch() {
        if (--locked_ > 0) return;
        std::vector<Ptr> removed, added;
        removed.swap(pendingRemove_);
        added.swap(pendingAdd_);
        for (auto& h : removed) {
            auto it = std::find(live_.begin(), live_.end(), h);
            if (it != live_.end()) live_.erase(it);
            release(h);
        }
        for (auto& h : added) Insert()(live_, h);
    }

private:
    static void release(const Ptr& h) {
        if (!h->ref) return;
        Ref* r = h->ref;
        h->ref = nullptr;
        r->release();
    }

    std::vector<Ptr> live_;
    std::vector<Ptr> pendingAdd_;
    std::vector<Ptr> pendingRemove_;
    int locked_ = 0;
};

}  // namespace eng
