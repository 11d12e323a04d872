// The player runs of the desktop program: each script of tests/e2e runs
// headless with a frame limit from a fresh writable folder, against
// huzi-servers on 127.0.0.1 or with no server, and its end state is checked
// from the printed trees. Screenshots go to the build tree's gallery.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileEnv.h"
#include "tests/support/RefusedPort.h"

namespace {

const std::string kE2eDir = std::string(HUZI_SOURCE_DIR) + "/tests/e2e/";

// How long a run may take in real time: a last guard against a hang. The
// scripts wait in engine time for what the screens show, and a sanitizer
// build on a busy machine draws its frames slowly.
constexpr std::chrono::seconds kGuard(300);

// The game servers of every scenario listen on the same two ports: runs
// against servers take turns, across test programs and build trees.
class GamePortsLock {
public:
    GamePortsLock() {
        fd_ = ::open("/tmp/huzi-e2e-game-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~GamePortsLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    GamePortsLock(const GamePortsLock&) = delete;
    GamePortsLock& operator=(const GamePortsLock&) = delete;

private:
    int fd_ = -1;
};

struct Servers {
    testsupport::ChildProcess process;
    std::string hall;  // HOST:PORT
    std::string keys;  // the key file it wrote

    // Started again into the same folder, the servers take their ports again.
    bool start(const std::string& scenario, const std::string& outDir) {
        if (!process.start({HUZI_SERVERS_PROGRAM, kE2eDir + scenario, outDir})) return false;
        if (!process.waitForOutput("ready", kGuard, false)) return false;
        hall = testsupport::FileEnv::read(outDir + "/hall.txt");
        while (!hall.empty() && hall.back() == '\n') hall.pop_back();
        keys = outDir + "/keys.txt";
        return !hall.empty();
    }
    // Ends them with SIGTERM; what they printed.
    std::string stop() {
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(kGuard), 0) << process.err();
        return process.out();
    }
};

// The build's asset tree with the lobby in area mode: links to every file but
// the configuration, which says so.
std::string areaModeAssets(const testsupport::FileEnv& files) {
    namespace fs = std::filesystem;
    const fs::path from(HUZI_ART_DIR), to = fs::path(files.dir()) / "assets";
    for (const fs::directory_entry& top : fs::directory_iterator(from)) {
        if (top.path().filename() != "norle") {
            fs::create_directory_symlink(top.path(), to / top.path().filename());
            continue;
        }
        fs::create_directories(to / "norle");
        for (const fs::directory_entry& e : fs::directory_iterator(top.path()))
            if (e.path().filename() != "mconfig.json") fs::create_symlink(e.path(), to / "norle" / e.path().filename());
        std::string config = testsupport::FileEnv::read((top.path() / "mconfig.json").string());
        const std::string roomMode = "\"roomPanelType\": {\"type\": 0}";
        const std::size_t at = config.find(roomMode);
        if (at == std::string::npos) return "";
        config.replace(at, roomMode.size(), "\"roomPanelType\": {\"type\": 1}");
        files.file("assets/norle/mconfig.json", config);
    }
    return to.string();
}

// Starts a script of tests/e2e with the build's asset tree (or another);
// shots land in the gallery.
bool startScript(testsupport::ChildProcess& program, const testsupport::FileEnv& files, const std::string& script,
                 const std::string& hall, const std::string& keys, const std::string& assets, const char* seed) {
    const std::string gallery = std::string(HUZI_BINARY_DIR) + "/gallery";
    std::filesystem::create_directories(gallery);
    std::vector<std::string> args{HUZI_DESKTOP_PROGRAM,
                                  "--assets",
                                  assets,
                                  "--writable",
                                  files.dir() + "/writable",
                                  "--host-config",
                                  std::string(HUZI_SOURCE_DIR) + "/desktop/desktop.json",
                                  "--hall",
                                  hall,
                                  "--fps",
                                  "600",
                                  "--frames",
                                  "60000",
                                  "--log",
                                  "info",
                                  "--headless",
                                  "--script",
                                  kE2eDir + script};
    if (seed) {
        args.push_back("--seed");
        args.push_back(seed);
    }
    std::vector<std::string> env;
    if (!keys.empty()) env.push_back("HUZI_KEYS_FILE=" + keys);
    return program.start(args, env, gallery);
}

// The last tree the script printed (from its last scene line).
std::string lastTree(const std::string& out) {
    const std::size_t at = out.rfind("eng::Scene tag=");
    return at == std::string::npos ? std::string() : out.substr(at);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Case {
    const char* script;
    const char* scenario;  // of huzi-servers; null: no server
    // Node names the script must have met on its way (in any tree), and the
    // one its last tree must show.
    std::vector<const char*> metOnTheWay;
    const char* endsIn;
    // Lines huzi-servers prints by its end.
    std::vector<const char*> serversSay;
    // The screen the run must reach on its way, and what it means when it
    // does not.
    const char* needs;
    const char* why;
    // When set, the servers are killed once they print killAt and started
    // again with this scenario; the run must go on and finish.
    const char* restartWith = nullptr;
    const char* killAt = nullptr;
    // The lobby lists areas first (only there are the 3-seat rooms listed).
    bool areaMode = false;
    // Texts a tree must show (the error texts of a run against bad servers).
    std::vector<const char*> textsShown = {};
    // The program's --seed, so that random deals and picks repeat.
    const char* seed = nullptr;
};

// Keeps the test names free of the case's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

class EndToEndRun : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEndRun, ReachesItsEndState) {
    const Case& c = GetParam();
    std::unique_ptr<GamePortsLock> ports;
    if (c.scenario) ports = std::make_unique<GamePortsLock>();
    testsupport::FileEnv files;
    Servers servers, restarted;
    testsupport::RefusedPort refused;
    std::string hall = "127.0.0.1:" + std::to_string(refused.port()), keys;
    if (c.scenario) {
        ASSERT_TRUE(servers.start(c.scenario, files.dir())) << servers.process.err();
        hall = servers.hall;
        keys = servers.keys;
    }
    testsupport::ChildProcess program;
    const std::string assets = c.areaMode ? areaModeAssets(files) : HUZI_ART_DIR;
    ASSERT_FALSE(assets.empty()) << "the configuration names no room mode";
    ASSERT_TRUE(startScript(program, files, c.script, hall, keys, assets, c.seed));
    std::string serversOut;
    if (c.restartWith) {
        // Mid-game, while the program stands still, the servers die at once
        // and come back on their ports: the program finds them gone and back
        // in its next frames, however long the start took in real time (its
        // reconnection tries are timed in engine time, which runs fast here).
        const auto deadline = std::chrono::steady_clock::now() + kGuard;
        while (!servers.process.waitForOutput(c.killAt, std::chrono::seconds(1), false) && !program.closed() &&
               !servers.process.closed() && std::chrono::steady_clock::now() < deadline) {}
        if (servers.process.count(c.killAt, false) > 0) {
            program.signal(SIGSTOP);
            servers.process.signal(SIGKILL);
            servers.process.wait(kGuard);
            serversOut = servers.process.out();
            const bool back = restarted.start(c.restartWith, files.dir());
            program.signal(SIGCONT);
            ASSERT_TRUE(back) << restarted.process.err();
        }
    }
    // Scripts wait in engine time; the real-time bound is only a guard.
    const int status = program.wait(kGuard);
    const std::string out = program.out(), err = program.err();
    ASSERT_NE(status, -1) << "killed or crashed\n" << err;
    // Every run gets past the loading picture to the lobby first.
    ASSERT_TRUE(has(out, "RoomScene tag=-1")) << out;
    if (c.scenario) serversOut += c.restartWith && restarted.process.pid() > 0 ? restarted.stop() : servers.stop();
    EXPECT_TRUE(has(err, "main thread per frame: p50")) << err;
    ASSERT_TRUE(has(out, " " + std::string(c.needs) + " tag=")) << c.why << "\n" << err;
    EXPECT_EQ(status, 0) << err;

    if (c.restartWith) {
        ASSERT_GT(restarted.process.pid(), 0) << "the servers were not stopped mid-game";
    }
    for (const char* node : c.metOnTheWay)
        EXPECT_TRUE(has(out, " " + std::string(node) + " tag=")) << node << "\n" << out;
    EXPECT_TRUE(has(lastTree(out), std::string("\n  ") + c.endsIn + " tag=")) << lastTree(out);
    for (const char* line : c.serversSay) EXPECT_TRUE(has(serversOut, line)) << line << "\n" << serversOut;
    for (const char* text : c.textsShown)
        EXPECT_TRUE(has(out, "text=\"" + std::string(text) + "\"")) << text << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EndToEndRun,
    ::testing::Values(
        // First start with a quick sign-up, a 3-seat room, a whole game to the
        // result dialog and back to the lobby.
        Case{"run1_three_seat.txt",
             "scenario.json",
             {"QuickSignupResultDialog", "Game", "ResultPlane"},
             "RoomScene",
             {"hall: the version was checked", "room 101: entered", "game 101: step 10", "game 101: left"},
             "Game",
             "the area and room cards did not lead to the table",
             nullptr,
             nullptr,
             true},
        // The same with the servers killed mid-game and started again: the
        // table reconnects, takes the running game up and finishes it.
        Case{"run1_servers_restarted.txt",
             "scenario.json",
             {"Game", "ResultPlane"},
             "RoomScene",
             {"game 101: step 5", "game 101: entered 1", "game 101: left"},
             "Game",
             "the area and room cards did not lead to the table",
             "scenario_resume.json",
             "game 101: step 5",
             true},
        Case{"run2_four_seat.txt",
             "scenario.json",
             {"QuickSignupResultDialog", "zeltGame", "ZeltResultPlane"},
             "RoomScene",
             {"room 201: entered", "game 201: step 8", "game 201: left"},
             "ZeltResultPlane",
             "the start button did not lead to the 4-seat table and its result"},
        // No server: the start button, a whole offline game by touches to its
        // result dialog, and the next game dealt.
        Case{"run3_offline.txt",
             nullptr,
             {"ConsoleScene", "ResultPlane"},
             "ConsoleScene",
             {},
             "ConsoleScene",
             "the start button did not lead to the offline table",
             nullptr,
             nullptr,
             false,
             {},
             "1000"},
        // Sign-up, the check-in after the logon, the safe box and a prepaid-card
        // purchase in the pay centre, back to the lobby.
        Case{"run4_safe_box_pay.txt",
             "scenario_lobby.json",
             {"QuickSignupResultDialog", "CheckInLayer", "CheckinSuccessLayer", "MoneyBoxPlane", "PayMain"},
             "RoomScene",
             {"hall: the version was checked", "web /activity_server/checkin/addcheckin: answered 1",
              "web /pay_proxy_server/gamecard/wapweb/charge.aspx: answered 1"},
             "MoneyBoxPlane",
             "the safe box did not open",
             nullptr,
             nullptr,
             false,
             {"充值成功，元宝稍后到账。"}},
        // Servers that answer every step with garbage: no crash, the lobby
        // stands, says it has no rooms and logs no one on.
        Case{"garbage_first_start.txt",
             "garbage.json",
             {},
             "RoomScene",
             {"hall: the version was checked"},
             "RoomScene",
             "",
             nullptr,
             nullptr,
             false,
             {"暂时没有可用的房间，请稍后再试。", "未登录"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.script;
        name = name.substr(0, name.find('.'));
        return name;
    });

}  // namespace
