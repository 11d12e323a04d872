// The desktop program end to end: started with a frame count and a script
// against the fake hall server on 127.0.0.1.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/gl/Image.h"
#include "hall/HallMessages.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/RefusedPort.h"

namespace {

struct ProgramRun {
    int status = -1;  // exit status, -1 when killed or not started
    std::string out;
    std::string err;
};

struct RunSettings {
    // A last guard against a hang: the runs end by their script or frame
    // count, and a sanitizer build on a busy machine starts slowly.
    std::chrono::seconds limit = std::chrono::seconds(180);
    // Set in the program's environment ("NAME=value").
    std::vector<std::string> env;
    // Called once the program has written this to its error output.
    std::string waitFor;
    std::function<void(pid_t)> then;
};

// Runs the program with the arguments from the source folder; killed when
// it runs over the limit.
ProgramRun runProgram(const std::vector<std::string>& args, const RunSettings& settings = RunSettings()) {
    std::vector<std::string> all{HUZI_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::ChildProcess program;
    ProgramRun run;
    if (!program.start(all, settings.env, HUZI_SOURCE_DIR)) return run;
    if (settings.then && program.waitForOutput(settings.waitFor, settings.limit)) settings.then(program.pid());
    run.status = program.wait(settings.limit);
    run.out = program.out();
    run.err = program.err();
    return run;
}

std::vector<std::string> baseArgs(const testsupport::FileEnv& files, int hallPort) {
    return {"--assets",      "assets",
            "--writable",    files.dir() + "/writable",
            "--host-config", "desktop/desktop.json",
            "--hall",        "127.0.0.1:" + std::to_string(hallPort),
            "--fps",         "120",
            "--log",         "error",
            "--headless"};
}

TEST(DesktopProgramTest, ReachesTheFirstSceneAgainstTheHallServer) {
    testsupport::FileEnv files;
    testsupport::FakeHallServer hall;
    ASSERT_TRUE(hall.start());
    const std::string shot = files.dir() + "/shot.png";
    const std::string script = files.file("script.txt", "# the first screen\nwait 1\ntree\nshot " + shot + "\nquit\n");
    std::vector<std::string> args = baseArgs(files, hall.port());
    args.insert(args.end(), {"--frames", "1200", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("eng::Scene tag=-1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  LoadingScene tag=-1 z=0 pos=(0, 0) size=1280x720"), std::string::npos) << run.out;

    // The hall client connected to the listed server and checked the version
    // of the shipped configuration (1.0.3, game 516).
    const testsupport::WireMessage check = hall.lastRequest(hallmsg::kCheckVersion);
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

// Started on the build's asset tree (packed assets and generated art), the
// first seconds show the loading picture, then the lobby, and no sheet,
// frame, texture or animation they ask for is missing.
TEST(DesktopProgramTest, TheFirstSecondsFindAllTheirArt) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string loading = files.dir() + "/loading.png", lobby = files.dir() + "/lobby.png";
    const std::string script =
        files.file("script.txt", "wait 1\nshot " + loading + "\nwait 3\nshot " + lobby + "\nquit\n");
    std::vector<std::string> args = baseArgs(files, refused.port());
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--assets") args[i + 1] = HUZI_ART_DIR;
        if (args[i] == "--log") args[i + 1] = "info";  // missing art is logged at info
    }
    args.insert(args.end(), {"--fps", "600", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* missing : {"not found", "cannot be read", "cannot be loaded", "is not a readable image"})
        EXPECT_EQ(run.err.find(missing), std::string::npos) << run.err;
    // The loading picture covers the screen: no black in its middle.
    eng::Image shot;
    ASSERT_TRUE(shot.loadPNG(loading));
    const eng::Pixel middle = shot.at(shot.width() / 2, shot.height() / 4);
    EXPECT_GT(middle.r + middle.g + middle.b, 60) << "the loading picture is shown";
    EXPECT_TRUE(eng::Image().loadPNG(lobby));
}

TEST(DesktopProgramTest, KeepsRunningWithoutAHallServerUntilItsFrames) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    ASSERT_GT(refused.port(), 1000);
    // 4 s of engine time: the loading scene hands over to the lobby at 3 s.
    const std::string script = files.file("script.txt", "wait 3.5\ntree\n");
    std::vector<std::string> args = baseArgs(files, refused.port());
    args.insert(args.end(), {"--frames", "240", "--fps", "600", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n  RoomScene tag=-1"), std::string::npos) << run.out;
}

// until waits for a node by class or label text, in engine time, and fails
// the script (exit status 1) when it does not come; the rest still runs.
TEST(DesktopProgramTest, UntilWaitsForANodeOrFailsTheScript) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string script = files.file("script.txt", "until RoomScene 10\ntree\nuntil NoSuchNode 0.5\ntree\nquit\n");
    std::vector<std::string> args = baseArgs(files, refused.port());
    args.insert(args.end(), {"--fps", "600", "--script", script});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 1) << run.err;
    // The lobby comes after the loading scene's 3 s, not before.
    const std::size_t first = run.out.find("eng::Scene tag=");
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n  LoadingScene tag="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  RoomScene tag=", first), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("script line 3: NoSuchNode did not come"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("eng::Scene tag=", first + 1), std::string::npos) << "the script went on";
}

TEST(DesktopProgramTest, RefusesBadOptionsAndScripts) {
    testsupport::FileEnv files;
    const std::string bad = files.file("bad.txt", "tap 1\n");
    const std::string w = files.dir() + "/w";
    files.file("folder/x", "");
    files.file("empty-assets/norle/readme.txt", "");
    files.file("config-only/norle/mconfig.json", "{\"mconfig\": {}}");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames", "many"}, "--frames"},
        {{"--frames", "+5"}, "--frames"},
        {{"--bogus", "1"}, "unknown option"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "0.5"}, "--fps"},
        {{"--fps", "nan"}, "--fps"},
        {{"--fps", "inf"}, "--fps"},
        {{"--fps", "-60"}, "--fps"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "soon"}, "--seed"},
        {{"--size", "0x0"}, "--size"},
        {{"--size", "+640x480"}, "--size"},
        {{"--hall", "127.0.0.1:80"}, "--hall"},
        {{"--hall", "[::1]:31626"}, "IPv6"},
        {{"--hall", "::1:31626"}, "IPv6"},
        {{"--hall", "127.0.0.1:+31626"}, "port of 1001 to 65535"},
        {{"--hall", "127.0.0.1:-31626"}, "port of 1001 to 65535"},
        {{"--hall", "127.0.0.1:65536"}, "port of 1001 to 65535"},
        {{"--hall", " 127.0.0.1:31626"}, "without spaces"},
        {{"--hall", "127.0.0.1: 31626"}, "without spaces"},
        {{"--hall", "127.0.0.1:31626\n"}, "without spaces"},
        {{"--hall", "hall\x01:31626"}, "control characters"},
        {{"--hall", "999.1.1.1:31626"}, "not a host name"},
        {{"--hall", "-hall:31626"}, "not a host name"},
        {{"--script", bad, "--writable", w}, "script line 1"},
        {{"--script", files.file("until.txt", "until\n"), "--writable", w}, "until takes NAME"},
        {{"--script", files.file("until2.txt", "until RoomScene soon\n"), "--writable", w}, "until takes NAME"},
        {{"--script", files.dir() + "/folder", "--writable", w}, "is a folder"},
        {{"--assets", files.dir() + "/none", "--writable", w}, "no assets"},
        {{"--assets", files.dir() + "/empty-assets", "--writable", w}, "no readable mconfig.json"},
        {{"--assets", files.dir() + "/config-only", "--writable", w}, "text table hall_strings.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.back());
        std::vector<std::string> args = c.first;
        args.push_back("--headless");
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.second), std::string::npos) << run.err;
    }
    // A key file that cannot be used is an error, not a run on the defaults.
    RunSettings keys;
    keys.env = {"HUZI_KEYS_FILE=" + files.file("keys.txt", "no_such_key 00\n")};
    const ProgramRun badKeys = runProgram({"--headless", "--writable", w, "--frames", "1"}, keys);
    EXPECT_EQ(badKeys.status, 2);
    EXPECT_NE(badKeys.err.find("HUZI_KEYS_FILE"), std::string::npos) << badKeys.err;

    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* told :
         {"--script FILE", "drag X1 Y1 X2 Y2 [FRAMES]", "key back | key menu", "bottom left", "Exit status",
          "until NAME [SECONDS]", "HUZI_KEYS_FILE", "GameHall.hsl", "--headless", "until it is quit"})
        EXPECT_NE(help.out.find(told), std::string::npos) << told;
}

// The script's first commands see the first scene, and the shot is the
// screen of --size.
TEST(DesktopProgramTest, TheScriptStartsAfterTheFirstFrameAndShotsHaveTheScreenSize) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string shot = files.dir() + "/first.png";
    const std::string script = files.file("script.txt", "tree\nshot " + shot + "\nquit\n");
    std::vector<std::string> args = baseArgs(files, refused.port());
    args.insert(args.end(), {"--script", script, "--size", "640x480"});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("eng::Scene tag=-1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("(no scene)"), std::string::npos) << run.out;
    const std::string png = testsupport::FileEnv::read(shot);
    ASSERT_GE(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 480u);
}

// A shot over a FIFO, a device or a symbolic link is refused, and what was
// there stays.
TEST(DesktopProgramTest, AShotDoesNotReplaceWhatIsNotARegularFile) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string fifo = files.dir() + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = files.file("target.txt", "keep me");
    const std::string link = files.dir() + "/link.png";
    std::filesystem::create_symlink(target, link);
    for (const std::string& name : {fifo, link, std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        const std::string script = files.file("script.txt", "shot " + name + "\nquit\n");
        std::vector<std::string> args = baseArgs(files, refused.port());
        args.insert(args.end(), {"--script", script});
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testsupport::FileEnv::read(target), "keep me");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(DesktopProgramTest, StartUpRemovesWhatInterruptedWritesLeft) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string orphan = files.file("writable/settings.dat.huzi-tmp-Ab12Cd", "#settings 1\nscreen_bri");
    const std::string kept = files.file("writable/notes.txt", "mine");
    std::vector<std::string> args = baseArgs(files, refused.port());
    args.insert(args.end(), {"--frames", "1"});
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// At one frame a second, SIGTERM ends the run within about a frame: the
// program's own count of its frames tells, however slowly it started.
TEST(DesktopProgramTest, SigtermEndsTheRunWithinAFrame) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    std::vector<std::string> args = baseArgs(files, refused.port());
    args.insert(args.end(), {"--fps", "1", "--log", "info"});
    RunSettings settings;
    settings.waitFor = "huzi: starting";
    settings.then = [&](pid_t pid) { kill(pid, SIGTERM); };
    const ProgramRun run = runProgram(args, settings);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string said = "huzi: stopped after ";
    const std::size_t at = run.err.find(said);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_LE(std::atol(run.err.c_str() + at + said.size()), 2) << run.err;
    EXPECT_NE(run.err.find("frames on a signal", at), std::string::npos) << run.err;
}

TEST(DesktopProgramTest, AnUnusableKeyFileStopsTheStart) {
    testsupport::FileEnv files;
    testsupport::RefusedPort refused;
    const std::string keys = files.file("keys.txt", "frame_key_table nothex\n");
    for (const std::string& path : {keys, files.dir() + "/missing"}) {
        SCOPED_TRACE(path);
        setenv("HUZI_KEYS_FILE", path.c_str(), 1);
        std::vector<std::string> args = baseArgs(files, refused.port());
        args.insert(args.end(), {"--frames", "10"});
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("cannot use the key file " + path), std::string::npos) << run.err;
    }
    unsetenv("HUZI_KEYS_FILE");
}

}  // namespace
