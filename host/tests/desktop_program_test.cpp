// The desktop program end to end: started with a frame count and a script
// against the fake hall server on 127.0.0.1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "hall/HallMessages.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/RefusedPort.h"

namespace {

// Starts the real program as a child process and judges it by its exit status, its output and what
// a fake hall server received. runProgram() does the process work and returns a ProgramRun;
// baseArgs() supplies the common options, and each test adds its own script or arguments. Files
// the program writes go to a folder from the test's FileEnv, which must therefore live until the
// run is over.
struct ProgramRun {
    int status = -1;  // exit status, -1 when killed or not started
    std::string out;
    std::string err;
};

// Runs the program with the arguments; killed when it runs over the limit.
ProgramRun runProgram(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(30)) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
    std::vector<std::string> all{HUZI_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    // execv needs a null-terminated array of pointers. They point into the strings of all, which
    // must not change after this.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // The relative paths "assets" and "host/desktop/desktop.json" are meant from the source
        // folder. 127 marks a child that never became the program, and _exit keeps it from running
        // the test process's exit handlers.
        if (chdir(HUZI_SOURCE_DIR) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent has to give up its write ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both pipes are watched together: reading one to its end first could leave the child stuck on
    // the other once that pipe is full.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // The 100 ms timeout brings the loop back to the deadline check while the child is silent.
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up without data is read too, because the read returning 0 is what closes the
            // pipe. Its fd then becomes -1, which poll skips.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // A pipe still open here means that the time ran out. The child is waited for in either case
    // so that no zombie stays, but status remains -1 after a kill.
    if (open > 0) kill(pid, SIGKILL);
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    waitpid(pid, &status, 0);
    if (open == 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Options added behind these win, as the parser keeps the last value; the second test raises --fps
// from 120 to 600 that way.
std::vector<std::string> baseArgs(const testsupport::FileEnv& files, int hallPort) {
    return {"--assets",      "assets",
            "--writable",    files.dir() + "/writable",
            "--host-config", "host/desktop/desktop.json",
            "--hall",        "127.0.0.1:" + std::to_string(hallPort),
            "--fps",         "120",
            "--log",         "error"};
}

TEST(DesktopProgramTest, ReachesTheFirstSceneAgainstTheHallServer) {
    testsupport::FileEnv files;
    testsupport::FakeHallServer hall;
    ASSERT_TRUE(hall.start());
    const std::string shot = files.dir() + "/shot.png";
    const std::string script = files.file("script.txt", "# the first screen\nwait 1\ntree\nshot " + shot + "\nquit\n");
    std::vector<std::string> args = baseArgs(files, hall.port());
    // The script's quit normally ends the run; 1200 frames at 120 fps, about 10 s, is the fallback
    // and stays below the 30 s limit of runProgram().
    args.insert(args.end(), {"--frames", "1200", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("eng::Scene tag=-1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  LoadingScene tag=-1 z=0 pos=(0, 0) size=1280x720"), std::string::npos) << run.out;

    // The hall client connected to the listed server and checked the version
    // of the shipped configuration (1.0.3, game 516).
    const testsupport::WireMessage check = hall.lastRequest(hallmsg::kCheckVersion);
    // Checked first because the copy below reads a whole struct from the body.
    ASSERT_GE(check.body.size(), sizeof(_tagCHECK_VERSION));
    _tagCHECK_VERSION version{};
    std::memcpy(&version, check.body.data(), sizeof version);
    EXPECT_EQ(version.hallMajor, 1);
    EXPECT_EQ(version.hallMinor, 0);
    EXPECT_EQ(version.hallBuild, 3);
    EXPECT_EQ(version.gameId, 516);

    const std::string png = testsupport::FileEnv::read(shot);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    hall.stop();
}

TEST(DesktopProgramTest, KeepsRunningWithoutAHallServerUntilItsFrames) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    // The program refuses a hall port of 1000 or less, and the test would then fail for the wrong
    // reason.
    ASSERT_GT(refused.port(), 1000);
    // 4 s of engine time: the loading scene hands over to the lobby at 3 s.
    const std::string script = files.file("script.txt", "wait 3.5\ntree\n");
    std::vector<std::string> args = baseArgs(files, refused.port());
    // There is no quit in this script, so the frame count ends the run. Engine time moves 1/60 s a
    // frame here: 3.5 s is reached after about 210 of the 240 frames, while at 600 fps the pacing
    // adds up to only 0.4 s of real time.
    args.insert(args.end(), {"--frames", "240", "--fps", "600", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n  RoomScene tag=-1"), std::string::npos) << run.out;
}

TEST(DesktopProgramTest, RefusesBadOptionsAndScripts) {
    testsupport::FileEnv files;
    // The line gives tap a single number, which parseScript() has to reject.
    const std::string bad = files.file("bad.txt", "tap 1\n");
    // "--bogus" gets a value because alone it would be reported as lacking one. The port case
    // passes the folder checks before it fails, so it needs a writable folder of its own.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames", "many"}, "--frames"},
        {{"--bogus", "1"}, "unknown option"},
        {{"--hall", "127.0.0.1:80", "--writable", files.dir() + "/w"}, "--hall"},
        {{"--script", bad, "--writable", files.dir() + "/w"}, "script line 1"},
        {{"--assets", files.dir() + "/none", "--writable", files.dir() + "/w"}, "no assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        const ProgramRun run = runProgram(c.first);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.second), std::string::npos) << run.err;
    }
    // Help is a success: status 0, with the text on standard output and not among the errors.
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
}

}  // namespace
