/*
 * Runs a program as a child process, gathers its stdout and stderr as text, and lets a test wait
 * for output, send signals and collect the exit status. start forks and hands the read ends of two
 * pipes to a reader thread, which appends to out_ and err_ under mutex_ and wakes waiters through
 * changed_. pid_, ended_ and status_ are used outside that lock.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess::~ChildProcess() {
    // Once wait has reaped the child, the system may give its pid to another process, so ended_
    // bars any further kill.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (reader_.joinable()) reader_.join();
}

// True means only that the fork worked: a failed chdir or execve shows up later as exit status
// 127. args[0] must be a path, since execve does not search PATH.
bool ChildProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& dir) {
    if (args.empty() || pid_ > 0) return false;
    int outPipe[2], errPipe[2];
    // The flag closes the original pipe ends at exec, while the dup2 copies on 1 and 2 stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return false;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The extra entries replace those of the same name.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an extra "A=1" replaces "A=2" but not "AB=2".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : env) replaced = replaced || extra.compare(0, name.size(), name) == 0;
        if (!replaced) envText.push_back(entry);
    }
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid_ < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return false;
    }
    reader_ = std::thread([this, o = outPipe[0], e = errPipe[0]] { read(o, e); });
    return true;
}

// Ends when both pipes reach end of file, which needs every write end closed, the parent's copies
// included.
void ChildProcess::read(int outFd, int errFd) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                (i == 0 ? out_ : err_).append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll ignores negative descriptors, so the other stream is still read.
                fds[i].fd = -1;
                --open;
            }
            changed_.notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::string ChildProcess::out() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
}

std::string ChildProcess::err() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
}

namespace {

std::size_t occurrences(const std::string& in, const std::string& text) {
    std::size_t n = 0;
    // Matches do not overlap: "aa" occurs twice in "aaaa". An empty text counts as 0.
    for (std::size_t at = in.find(text); at != std::string::npos && !text.empty(); at = in.find(text, at + text.size()))
        ++n;
    return n;
}

}  // namespace

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds limit, bool fromErr,
                                 std::size_t times) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = [&] { return occurrences(fromErr ? err_ : out_, text) >= times; };
    // Closed pipes end the wait early, as no more text can come.
    changed_.wait_for(lock, limit, [&] { return found() || closed_; });
    return found();
}

std::size_t ChildProcess::count(const std::string& text, bool fromErr) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return occurrences(fromErr ? err_ : out_, text);
}

bool ChildProcess::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

// Returns the exit code, or -1 if nothing was started, a signal ended the child, or the limit ran
// out and it was killed. Later calls return the stored status.
int ChildProcess::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    if (!ended_) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            status_ = -1;
        } else {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ended_ = true;
    }
    // After the join, out and err hold the complete output.
    if (reader_.joinable()) reader_.join();
    return status_;
}

}  // namespace testsupport
