// The desktop program in a real window on a virtual X server: the window
// shows the same picture as the program's own shot of that frame, and
// mouse clicks and keys sent through the X server reach the program as a
// touch, the back key and typed text. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gl/Image.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/Gallery.h"

namespace {

using std::chrono::seconds;

// How long the test waits for the next line it needs from a program: a last
// guard against a hang, far above what a sanitizer build in a window takes on
// a busy machine. The steps themselves wait for what the program prints.
constexpr seconds kGuard(300);

// The first line of each tree the script prints.
const std::string kTree = "eng::Scene tag=";

// The trees in the program's output, each from its first line.
std::vector<std::string> treesOf(const std::string& out) {
    std::vector<std::string> trees;
    for (std::size_t at = out.find(kTree); at != std::string::npos;) {
        const std::size_t next = out.find(kTree, at + kTree.size());
        trees.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return trees;
}

// The program on PATH, or "".
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Runs a helper program to its end; false when it failed. Its standard
// output goes to out when given.
bool runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* out = nullptr) {
    testsupport::ChildProcess tool;
    if (!tool.start(args, env) || tool.wait(kGuard) != 0) return false;
    if (out) *out = tool.out();
    return true;
}

// A window dump of xwd: a 32-bit ZPixmap picture as RGB pixels, rows top to
// bottom; empty when the file is not of that kind.
eng::Image readXwd(const std::string& data) {
    auto word = [&](std::size_t i) -> uint32_t {
        const std::size_t at = i * 4;
        if (at + 4 > data.size()) return 0;
        return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
    };
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16), colours = word(19);
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192) return {};
    const std::size_t pixelsAt = headerSize + static_cast<std::size_t>(colours) * 12;
    if (data.size() < pixelsAt + static_cast<std::size_t>(bytesPerLine) * height) return {};
    auto channel = [](uint32_t pixel, uint32_t mask) {
        if (mask == 0) return uint8_t(0);
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return static_cast<uint8_t>((pixel & mask) >> shift);
    };
    eng::Image out(static_cast<int>(width), static_cast<int>(height));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(data.data()) + pixelsAt + y * bytesPerLine + x * 4;
            const uint32_t pixel = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                                                  : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            out.set(static_cast<int>(x), static_cast<int>(y),
                    eng::Pixel{channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask), 255});
        }
    }
    return out;
}

// "KEY=value" lines of xdotool --shell output.
int shellValue(const std::string& text, const std::string& key) {
    const auto at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
}

TEST(DesktopWindowTest, TheWindowShowsTheShotFrameAndTakesMouseAndKeysFromTheXServer) {
    const std::string xvfb = onPath("Xvfb"), xdotool = onPath("xdotool"), xwd = onPath("xwd");
    if (xvfb.empty() || xdotool.empty() || xwd.empty()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";

    testsupport::ChildProcess server;
    ASSERT_TRUE(server.start({xvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
    ASSERT_TRUE(server.waitForOutput("\n", kGuard, false)) << server.err();
    const std::string display = ":" + std::to_string(std::atoi(server.out().c_str()));
    const std::vector<std::string> env = {"DISPLAY=" + display};

    testsupport::FileEnv files;
    testsupport::FakeHallServer hall;
    ASSERT_TRUE(hall.start());
    const std::string shot = files.dir() + "/frame.png";
    // The lobby, then the message box of the lost hall connection: shot, its
    // tree, and the tree again after the input. Each step waits for what
    // the one before it brought on the screen, in the program's own time.
    const std::string script =
        files.file("script.txt", "until RoomScene 600\nwait 3.5\ntree\nuntil InfoDialog 600\nwait 2\nshot " + shot +
                                     "\ntree\nwait 4\ntree\nwait 600\n");
    const std::string generated = std::string(HUZI_BINARY_DIR) + "/assets";
    const std::string assets = std::filesystem::is_directory(generated) ? generated : "assets";
    testsupport::ChildProcess program;
    // Under the sanitizers the leak check is left to the headless runs: the
    // GL driver that the window's libraries load is unloaded before the
    // check, so what it keeps cannot be told from a leak of the program.
    std::vector<std::string> programEnv = env;
    programEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
    ASSERT_TRUE(program.start(
        {HUZI_DESKTOP_PROGRAM, "--assets", assets, "--writable", files.dir() + "/writable", "--hall",
         "127.0.0.1:" + std::to_string(hall.port()), "--size", "800x450", "--log", "debug", "--script", script},
        programEnv, HUZI_SOURCE_DIR));
    ASSERT_TRUE(program.waitForOutput("  RoomScene", kGuard, false)) << program.err();
    hall.closeConnections();

    // The second tree comes right after the shot was written.
    ASSERT_TRUE(program.waitForOutput(kTree, kGuard, false, 2)) << program.err();
    ASSERT_TRUE(std::filesystem::exists(shot)) << program.err();
    // The program stands still while its frame is grabbed (the message box
    // stands still by then too) and while the input is sent: the input
    // waits in the X server and reaches the program at its next frame,
    // before the third tree however slowly the tools run. The 4 s before
    // that tree are at least 4 s of real time for this test to stop it:
    // a window's engine time never runs ahead of the wall clock.
    program.signal(SIGSTOP);
    std::string found;
    runTool({xdotool, "search", "--name", "^huzi$"}, env, &found);
    const std::string id = found.substr(0, found.find('\n'));
    const std::string dump = files.dir() + "/window.xwd";
    const bool grabbed = !id.empty() && runTool({xwd, "-silent", "-id", id, "-out", dump}, env);
    // A click on the message box's button, 400 x 296 pixels into the window:
    // at 800 x 450 the design area is shown at 0.625, so the touch lands at
    // (640, 246.4), inside the button at (640, 247).
    std::string geometry;
    if (!id.empty()) runTool({xdotool, "getwindowgeometry", "--shell", id}, env, &geometry);
    const int left = shellValue(geometry, "X"), top = shellValue(geometry, "Y");
    if (left >= 0 && top >= 0) {
        runTool({xdotool, "windowfocus", "--sync", id}, env);
        runTool({xdotool, "mousemove", std::to_string(left + 400), std::to_string(top + 296), "click", "1"}, env);
        runTool({xdotool, "key", "Escape"}, env);
        runTool({xdotool, "type", "abc"}, env);
    }
    program.signal(SIGCONT);
    ASSERT_FALSE(id.empty()) << "no window named huzi\n" << program.err();
    ASSERT_TRUE(grabbed);
    ASSERT_GE(left, 0) << geometry;

    eng::Image own;
    ASSERT_TRUE(own.loadPNG(shot));
    const eng::Image seen = readXwd(testsupport::FileEnv::read(dump));
    ASSERT_EQ(seen.width(), 800);
    ASSERT_EQ(seen.height(), 450);
    ASSERT_EQ(own.width(), 800);
    ASSERT_EQ(own.height(), 450);
    long differ = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 800; ++x) {
            const eng::Pixel a = own.at(x, y), b = seen.at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differ;
        }
    EXPECT_EQ(differ, 0) << "pixels of the window unlike the shot";
    // What the window showed, to be looked at.
    EXPECT_TRUE(seen.savePNG(testsupport::galleryPath("desktop_window_message_box")));
    // The frame shows something: not one colour all over.
    long unlikeTheCorner = 0;
    for (int y = 0; y < 450; y += 5)
        for (int x = 0; x < 800; x += 5) unlikeTheCorner += own.at(x, y) != own.at(0, 0);
    EXPECT_GT(unlikeTheCorner, 100);

    EXPECT_TRUE(program.waitForOutput("huzi: input touch began at (640, 246.4)", kGuard)) << program.err();
    EXPECT_TRUE(program.waitForOutput("huzi: input touch ended at (640, 246.4)", kGuard)) << program.err();
    EXPECT_TRUE(program.waitForOutput("huzi: input back key", kGuard)) << program.err();
    EXPECT_TRUE(program.waitForOutput("huzi: input text of 1 bytes", kGuard)) << program.err();
    // The shot frame showed the message box; the click on its button closed it.
    ASSERT_TRUE(program.waitForOutput(kTree, kGuard, false, 3)) << program.err();
    const std::vector<std::string> trees = treesOf(program.out());
    ASSERT_GE(trees.size(), 3u);
    EXPECT_NE(trees[1].find("InfoDialog tag=2"), std::string::npos) << trees[1];
    EXPECT_EQ(trees[2].find("InfoDialog tag=2"), std::string::npos) << trees[2];

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(kGuard), 0) << program.err();
    server.signal(SIGTERM);
    server.wait(kGuard);
    hall.stop();
}

}  // namespace
