/*
 * Keeps two event logs and passes host work on to the main thread. Work goes through the installed
 * runner, or waits in a queue until setMainThreadRunner supplies one. One mutex guards the logs,
 * the runner and the queue.
 */
#include "host/HostActivity.h"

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
    std::function<void()> run = [this, event, call = std::move(call)] {
        if (call) call();
        std::lock_guard<std::mutex> lock(mutex_);
        delivered_.push_back(event);
    };
    MainThreadRunner runner;
    {
        // The lock covers just the choice between queueing and running. The runner is called on a
        // copy after release, because the wrapped call takes the same mutex to log its delivery
        // and would deadlock if run at once.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!runner_) {
            waiting_.push_back(std::move(run));
            return;
        }
        runner = runner_;
    }
    runner(std::move(run));
}

void HostActivity::setMainThreadRunner(MainThreadRunner runner) {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runner_ = runner;
        if (runner_) waiting.swap(waiting_);
    }
    for (auto& run : waiting) runner(std::move(run));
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
