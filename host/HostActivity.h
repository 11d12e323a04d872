// The host application's side of its calls into the library: the events it
// raised (recorded), and deliver() for host work that must touch engine
// objects, which runs it on the engine's main thread at the next frame. The
// host sits below the engine: the engine installs the way onto its main
// thread when it starts.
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

    // Hands a function to the main thread (thread safe). Calls delivered
    // before one is installed wait and are handed over when it is.
    using MainThreadRunner = std::function<void(std::function<void()>)>;
    void setMainThreadRunner(MainThreadRunner runner);

    std::vector<std::string> raisedEvents() const;
    std::vector<std::string> deliveredEvents() const;
    void clearEvents();

private:
    HostActivity() = default;
    mutable std::mutex mutex_;
    std::vector<std::string> raised_;
    std::vector<std::string> delivered_;
    MainThreadRunner runner_;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace eng
