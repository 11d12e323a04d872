// Named notifications between components. Delivery is synchronous on the
// posting thread, in the order observers were added. Observers are not
// retained: remove them before they go away. An observer may remove itself
// (or others) while being notified; observers added during a post are not
// called by that post.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

// The object of a notification is an untyped pointer: an engine object or
// any value the poster and the observers agree on (it lives for the post).
using SEL_Notification = void (Ref::*)(void*);
#define notification_selector(_SEL) static_cast<eng::SEL_Notification>(&_SEL)

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // With a non-null filter the observer hears only posts of that object.
    // Adding the same (target, name) twice does nothing.
    void addObserver(Ref* target, SEL_Notification selector, const std::string& name, void* filter = nullptr);
    void addObserver(Ref* target, std::function<void(void*)> fn, const std::string& name, void* filter = nullptr);
    void removeObserver(const Ref* target, const std::string& name);
    // Returns how many observations were removed.
    int removeAllObservers(const Ref* target);
    bool isObserving(const Ref* target, const std::string& name) const;
    std::size_t observerCount() const;

    void postNotification(const std::string& name, void* object = nullptr);

private:
    NotificationCenter() = default;
    struct Observer {
        Ref* target;
        SEL_Notification selector;
        std::function<void(void*)> fn;
        std::string name;
        void* filter;
        std::atomic<bool> removed{false};
    };
    void add(std::shared_ptr<Observer> o);

    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace eng
