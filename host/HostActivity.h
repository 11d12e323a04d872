// The host application's side of its calls into the library. The host raises
// events on threads of its own; each call into the library is handed to the
// engine's main-thread queue and runs there at the next frame, so engine
// objects are only ever touched on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class HostActivity {
public:
    static HostActivity* getInstance();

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
