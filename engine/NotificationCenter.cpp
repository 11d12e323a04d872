/*
 * Keeps a list of observers and calls those whose name and filter match a posted notification.
 * Adding, removing and posting share one mutex, but callbacks run after the post has let go of its
 * lock, on a copied list of shared pointers. A removed flag on the observer tells a post already
 * under way to skip it.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::add(std::shared_ptr<Observer> o) {
    // The mutex must be recursive: isObserving locks it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // One entry is kept per target and name. The filter is not compared, so a second registration
    // differing only in filter or callback is dropped.
    if (isObserving(o->target, o->name)) return;
    observers_.push_back(std::move(o));
}

void NotificationCenter::addObserver(Ref* target, SEL_Notification selector, const std::string& name, void* filter) {
    if (!target || !selector) return;
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->selector = selector;
    o->name = name;
    o->filter = filter;
    add(std::move(o));
}

void NotificationCenter::addObserver(Ref* target, std::function<void(void*)> fn, const std::string& name,
                                     void* filter) {
    if (!target || !fn) return;
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->selector = nullptr;
    o->fn = std::move(fn);
    o->name = name;
    o->filter = filter;
    add(std::move(o));
}

// Stopping at the first match is enough, since add() keeps target and name pairs unique.
void NotificationCenter::removeObserver(const Ref* target, const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            (*it)->removed = true;
            observers_.erase(it);
            return;
        }
    }
}

int NotificationCenter::removeAllObservers(const Ref* target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int n = 0;
    for (auto& o : observers_) {
        if (o->target == target) {
            // Erasing alone would not reach a post that already copied this pointer, so the flag
            // is set first.
            o->removed = true;
            ++n;
        }
    }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](auto& o) { return o->removed.load(); }),
                     observers_.end());
    return n;
}

bool NotificationCenter::isObserving(const Ref* target, const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& o : observers_)
        if (o->target == target && o->name == name) return true;
    return false;
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return observers_.size();
}

void NotificationCenter::postNotification(const std::string& name, void* object) {
    // Copying the matches lets callbacks add or remove observers without upsetting the loop;
    // observers added meanwhile first hear the next post.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A null filter accepts any object; otherwise the posted pointer must be the same one.
        for (auto& o : observers_)
            if (o->name == name && (!o->filter || o->filter == object)) matching.push_back(o);
    }
    for (auto& o : matching) {
        if (o->removed) continue;  // removed by an earlier observer of this post
        if (o->fn) o->fn(object);
        else (o->target->*(o->selector))(object);
    }
}

}  // namespace eng
