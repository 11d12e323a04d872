// A program started by a test, its standard output and error collected as
// they come. The destructor kills it if it still runs, so a test never
// leaves one behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts argv[0] with the arguments, in dir when given, with the extra
    // environment entries ("NAME=value", replacing the test's own of that
    // name). False when it cannot be started.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& dir = "");
    pid_t pid() const { return pid_; }
    // What the program wrote so far.
    std::string out() const;
    std::string err() const;
    // Waits until the output (standard error when fromErr) holds text, at
    // least times times; false when the limit passed or the program ended
    // first. The limit is a last guard: a test waits for what the program
    // prints, not for a time.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit, bool fromErr = true,
                       std::size_t times = 1);
    // How often text is in the output so far.
    std::size_t count(const std::string& text, bool fromErr = true) const;
    // Whether the program has closed its output (it ended).
    bool closed() const;
    void signal(int sig);
    // Waits for the end: the exit status, or -1 when it ended on a signal
    // or was killed after the limit.
    int wait(std::chrono::milliseconds limit);

private:
    void read(int outFd, int errFd);

    pid_t pid_ = -1;
    int status_ = -1;
    bool ended_ = false;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_, err_;
    bool closed_ = false;
};

}  // namespace testsupport
