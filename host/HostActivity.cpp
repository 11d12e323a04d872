#include "host/HostActivity.h"

#include "engine/Director.h"

namespace eng {

HostActivity* HostActivity::getInstance() {
    static HostActivity* instance = new HostActivity();
    return instance;
}

void HostActivity::raise(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_.push_back(event);
}

void HostActivity::deliver(const std::string& event, std::function<void()> call) {
    raise(event);
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this, event, call = std::move(call)] {
        if (call) call();
        std::lock_guard<std::mutex> lock(mutex_);
        delivered_.push_back(event);
    });
}

std::vector<std::string> HostActivity::raisedEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return raised_;
}

std::vector<std::string> HostActivity::deliveredEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

void HostActivity::clearEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_.clear();
    delivered_.clear();
}

}  // namespace eng
