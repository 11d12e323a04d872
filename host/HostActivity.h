// The host application's side of its calls into the library: the events it
// raised (recorded), and deliver() for host work that must touch engine
// objects, which runs it on the engine's main thread at the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class HostActivity {
public:
    static HostActivity* getInstance();

    // Any thread: records an event the host raised.
    void raise(const std::string& event);
    // Any thread. call runs on the main thread during the next frame; the
    // event name is recorded when it is raised and again when it has run.
    void deliver(const std::string& event, std::function<void()> call);

    std::vector<std::string> raisedEvents() const;
    std::vector<std::string> deliveredEvents() const;
    void clearEvents();

private:
    HostActivity() = default;
    mutable std::mutex mutex_;
    std::vector<std::string> raised_;
    std::vector<std::string> delivered_;
};

}  // namespace eng
