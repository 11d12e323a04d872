/*
 * Runs the phone program as a desktop process: options become the state the engine expects, and a
 * loop then steps, draws and paces the frames. runDesktop depends on its order: keys, resource
 * paths, the writable folder, the host's answers and the hall server must be in place before
 * appNativeInit starts the application. Host calls that the phone's Java side would answer are
 * served from a JSON configuration or from fallbacks. A signal, the host's terminate call, the
 * window, the script or a frame limit ends the loop; then scenes, connections and the network
 * library are shut down in that order.
 */
#include "desktop/DesktopHost.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <json/reader.h>
#include <sys/resource.h>

#include "core/AppDelegate.h"
#include "core/GameConfig.h"
#include "core/ServerLists.h"
#include "core/StringUtils.h"
#include "desktop/DesktopInput.h"
#include "desktop/DesktopScript.h"
#include "desktop/DesktopWindow.h"
#include "desktop/FrameClock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/gl/RenderTexture.h"
#include "framework/Random.h"
#include "hall/ICore.h"
#include "host/HostBridge.h"
#include "host/HostCatalogue.h"
#include "host/HostClasses.h"
#include "host/HostPush.h"
#include "network/DeploymentKeys.h"
#include "network/Rijndael.h"
#include "network/ZQAsyncNobTask.h"
#include "network/ZQClientImpl.h"

namespace desktop {

namespace {

std::atomic<bool> g_stop{false};

// Storing a lock-free flag is about all a signal handler may do, so the loop in runDesktop looks
// at it between frames and the shutdown runs on the main thread.
void onSignal(int) { g_stop = true; }

// Reads the whole file as bytes. out keeps its old value when the file cannot be opened; an empty
// file counts as read and gives an empty text.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream data;
    data << in.rdbuf();
    out = data.str();
    return true;
}

// The configuration's value for a result of that kind; false when it does not fit.
bool toHostValue(const Json::Value& v, eng::HostValue::Kind kind, eng::HostValue& out) {
    using Kind = eng::HostValue::Kind;
    switch (kind) {
    case Kind::Bool:
        if (!v.isBool() && !v.isIntegral()) return false;
        out = eng::HostValue::ofBool(v.asBool());
        return true;
    case Kind::Int:
        // isInt checks the range too: 3000000000 does not fit here but is accepted for a Long.
        if (!v.isInt()) return false;
        out = eng::HostValue::ofInt(v.asInt());
        return true;
    case Kind::Long:
        if (!v.isInt64()) return false;
        out = eng::HostValue::ofLong(v.asInt64());
        return true;
    case Kind::Float:
        if (!v.isNumeric()) return false;
        out = eng::HostValue::ofFloat(v.asFloat());
        return true;
    case Kind::Double:
        if (!v.isNumeric()) return false;
        out = eng::HostValue::ofDouble(v.asDouble());
        return true;
    case Kind::String:
        if (!v.isString()) return false;
        out = eng::HostValue::ofString(v.asString());
        return true;
    case Kind::Object: {
        if (!v.isObject()) return false;
        // A host object carries integers only, so members of another kind are left out without
        // making the whole value unfit.
        std::map<std::string, int64_t> fields;
        for (const std::string& name : v.getMemberNames())
            if (v[name].isInt64()) fields[name] = v[name].asInt64();
        out = eng::HostValue::ofObject(std::move(fields));
        return true;
    }
    default: return false;
    }
}

}  // namespace

// The ranges and defaults written here repeat what parseOptions, parseHallAddress and the Options
// fields hold, and the exit codes those of runDesktop, so a change there needs one here.
const char* usage() {
    return "usage: huzi [options]\n"
           "Runs the hall and the game as the phone would, in a window when a display is present\n"
           "(DISPLAY or WAYLAND_DISPLAY), until it is quit: by the script's quit, the window's close\n"
           "button, Ctrl-C or SIGTERM, or after --frames. In the window the left mouse button is a\n"
           "finger, Esc the back key, and typed keys (Backspace, Return) go to the text box being edited.\n"
           "\n"
           "  --assets DIR        packed resources: mconfig.json and the text tables (default: assets)\n"
           "  --writable DIR      folder for the program's own files\n"
           "                      (default: $XDG_DATA_HOME/huzi or ~/.local/share/huzi)\n"
           "  --host-config FILE  desktop answers of the host (default: desktop/desktop.json)\n"
           "  --hall HOST:PORT    use this hall server: a host name or IPv4 address and its TCP port\n"
           "                      (1001-65535). It is written to GameHall.hsl in the writable folder,\n"
           "                      so later runs use it too; delete that file to go back to the packed list\n"
           "  --frames N          run N frames, then exit (default: run until quit)\n"
           "  --script FILE       input commands, one a line, run between frames (see below)\n"
           "  --log LEVEL         none, error, info (default) or debug (also every input and host call)\n"
           "  --fps N             real frames per second, 1 to 10000 (default 60)\n"
           "  --size WxH          the screen in pixels (default 1280x720): the window, and what a shot\n"
           "                      shows; the 1280x720 design area fills it, cropped to keep its shape\n"
           "  --headless          no window, even when a display is present\n"
           "  --seed N            random deals and picks repeat: time-based seeds use N (0 or more)\n"
           "                      in place of the clock's seconds\n"
           "  --help              this text\n"
           "\n"
           "Script commands (after the first frame; '#' starts a comment line). Points are design\n"
           "units, 1280 x 720 with the origin at the bottom left, as tree prints them:\n"
           "  tap X Y                    a touch down and up at the point\n"
           "  drag X1 Y1 X2 Y2 [FRAMES]  a touch moved from one point to the other over FRAMES\n"
           "                             frames (1-10000, default 10)\n"
           "  key back | key menu        the phone's back or menu key\n"
           "  type TEXT                  TEXT for the text box being edited, then the return key\n"
           "  wait SECONDS               lets that much time pass (0 to 86400)\n"
           "  until NAME [SECONDS]       lets time pass until a shown node of class NAME (as tree\n"
           "                             prints it) or a shown label of text NAME is on the screen,\n"
           "                             at most SECONDS (default 60); the script fails if it does not\n"
           "                             come\n"
           "  shot FILE.png              a picture of the screen (--size); an existing FILE that is\n"
           "                             not a regular file is not replaced\n"
           "  tree                       prints the running scene's nodes\n"
           "  quit                       ends the program\n"
           "\n"
           "Environment: HUZI_KEYS_FILE names a file of deployment keys and settings (\"name value\"\n"
           "lines) that replace the built-in defaults.\n"
           "\n"
           "Exit status: 0 when quit, after --frames, when the window is closed or on SIGINT or\n"
           "SIGTERM; 1 when a script command failed; 2 for a bad option, script, assets folder or\n"
           "key file, or when the program cannot start.\n";
}

namespace {

// Decimal digits only (no sign, no spaces), at most 9 of them.
bool parseCount(const std::string& text, long& out) {
    // Nine digits at most keep the value below 1000000000, which fits a long of 32 bits, so the
    // sum needs no overflow check. out is set only on success.
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

// Splits and checks HOST:PORT for both parseOptions and writeHallServer. The outputs mean
// something only when it returns true, as host is filled before it has been checked.
bool parseHallAddress(const std::string& hostPort, std::string& host, long& port, std::string& error) {
    for (char c : hostPort) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Without the unsigned cast a byte above 0x7F could be negative and would be taken for a
        // control character; such bytes are left to isHostName.
        if (u <= 0x20 || u == 0x7F) {
            error = "--hall takes HOST:PORT without spaces or control characters";
            return false;
        }
    }
    // This has to precede the split below, which cuts at the first colon and would report an IPv6
    // address as a bad host name or port.
    if (!hostPort.empty() && (hostPort[0] == '[' || std::count(hostPort.begin(), hostPort.end(), ':') > 1)) {
        error =
            "--hall: IPv6 addresses are not supported (the connections speak IPv4); "
            "give an IPv4 address or a host name";
        return false;
    }
    const auto colon = hostPort.find(':');
    if (colon == std::string::npos) {
        error = "--hall takes HOST:PORT";
        return false;
    }
    host = hostPort.substr(0, colon);
    if (!ServerLists::isHostName(host)) {
        error = "--hall: \"" + host + "\" is not a host name or IPv4 address";
        return false;
    }
    // One byte of the field must remain for the terminating zero, so a name that fills it exactly
    // is refused.
    if (host.size() >= sizeof(_tagSERVER::szServerIP)) {
        error = "--hall host name is too long";
        return false;
    }
    // The port must be above the offset because writeHallServer stores the difference: 1001
    // becomes 1, while 1000 would become 0.
    if (!parseCount(hostPort.substr(colon + 1), port) || port <= ServerLists::kHallTcpPortOffset || port > 65535) {
        error = "--hall takes HOST:PORT with a port of 1001 to 65535";
        return false;
    }
    return true;
}

// Walks the arguments once and stops at the first error, when out may already hold earlier
// options. An option given twice keeps the last value.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            out.help = true;
            continue;
        }
        if (name == "--headless") {
            out.headless = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return false;
        }
        const std::string& value = args[++i];
        if (name == "--assets") {
            out.assets = value;
        } else if (name == "--writable") {
            out.writable = value;
        } else if (name == "--host-config") {
            out.hostConfig = value;
        } else if (name == "--hall") {
            // Parsed here just to refuse a bad address early. The text itself is kept, and
            // writeHallServer parses it again once the writable folder is known.
            std::string host;
            long port = 0;
            if (!parseHallAddress(value, host, port, error)) return false;
            out.hall = value;
        } else if (name == "--script") {
            out.script = value;
        } else if (name == "--frames") {
            if (!parseCount(value, out.frames)) {
                error = "--frames takes a count";
                return false;
            }
        } else if (name == "--seed") {
            if (!parseCount(value, out.seed)) {
                error = "--seed takes a count";
                return false;
            }
            // A flag of its own is needed because 0 is a valid seed.
            out.fixedSeed = true;
        } else if (name == "--fps") {
            // The negated comparison also refuses a NaN, which would slip through a plain test for
            // less than 1.
            if (!parseNumber(value, out.fps) || !(out.fps >= 1) || out.fps > 10000) {
                error = "--fps takes 1 to 10000 frames a second";
                return false;
            }
        } else if (name == "--log") {
            static const std::pair<const char*, LogLevel> kLevels[] = {{"none", LogLevel::None},
                                                                       {"error", LogLevel::Error},
                                                                       {"info", LogLevel::Info},
                                                                       {"debug", LogLevel::Debug}};
            bool known = false;
            for (const auto& level : kLevels)
                if (value == level.first) {
                    out.log = level.second;
                    known = true;
                }
            if (!known) {
                error = "--log takes none, error, info or debug";
                return false;
            }
        } else if (name == "--size") {
            long w = 0, h = 0;
            // Cuts at the first x: 1280x720 gives 1280 and 720, while a second x stays in the
            // height and makes parseCount fail.
            const auto x = value.find('x');
            if (x == std::string::npos || !parseCount(value.substr(0, x), w) || !parseCount(value.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size takes WxH, each 16 to 8192";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    return true;
}

std::string defaultWritableFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. Without a home folder the path starts at
    // the current one.
    if (data && *data) return std::string(data) + "/huzi";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/huzi";
}

// Gives every method of the catalogue an answer, then puts behaviour on a few of them. The loop
// has to run first, or its fixed answers would replace the methods set below it. terminateFlag may
// be null; otherwise it must live as long as the host can be called, since the callback keeps the
// pointer.
void installHostMethods(const Json::Value& config, bool* terminateFlag) {
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    const Json::Value& methods = config["methods"];
    for (const eng::HostMethodInfo& m : eng::hostCatalogue()) {
        const eng::HostSignature sig = eng::HostSignature::parse(m.sig);
        eng::HostValue value = m.missing;
        // The configuration names a method without its signature, so overloads share one entry,
        // which is converted to the result kind of each. isObject comes first because jsoncpp
        // refuses a member lookup on an array or a text.
        if (methods.isObject() && methods.isMember(m.method)) {
            eng::HostValue configured;
            if (toHostValue(methods[m.method], sig.result, configured)) value = configured;
            else eng::log("host configuration: %s does not fit %s", m.method, m.sig);
        } else if (sig.result == eng::HostValue::Kind::String && value.kind == eng::HostValue::Kind::Null) {
            value = eng::HostValue::ofString("");
        }
        bridge->setResult(m.cls, m.method, m.sig, value);
    }

    // The brightness is what was last set.
    auto brightness = std::make_shared<std::atomic<int>>(
        methods.isObject() && methods["getScreenBrightness"].isInt() ? methods["getScreenBrightness"].asInt() : 127);
    bridge->setMethod(eng::kHostCommonActivity, "getScreenBrightness", "()I",
                      [brightness](const eng::HostArgs&) { return eng::HostValue::ofInt(*brightness); });
    bridge->setMethod(eng::kHostCommonActivity, "setScreenBrightness", "(I)V", [brightness](const eng::HostArgs& a) {
        if (!a.empty()) *brightness = static_cast<int>(a[0].i);
        return eng::HostValue::null();
    });
    bridge->setMethod(eng::kHostCommonActivity, "openBrowser", "(Ljava/lang/String;)V", [](const eng::HostArgs& a) {
        if (!a.empty()) eng::log("host: open %s", a[0].s.c_str());
        return eng::HostValue::null();
    });
    // Pay signing: the canonical text of a query is the query itself here, and
    // MD5 is the digest as lower-case hex.
    bridge->setMethod(eng::kHostCommonActivity, "makePayParams", "(Ljava/lang/String;)Ljava/lang/String;",
                      [](const eng::HostArgs& a) { return eng::HostValue::ofString(a.empty() ? "" : a[0].s); });
    bridge->setMethod(eng::kHostCommonActivity, "MD5", "(Ljava/lang/String;)Ljava/lang/String;",
                      [](const eng::HostArgs& a) {
                          const std::string text = a.empty() ? "" : a[0].s;
                          char hex[32];
                          // len goes in as the room in hex and comes back as the length written;
                          // the string is built from that length, as hex has no space for a
                          // terminator after 32 digits.
                          unsigned len = sizeof hex;
                          CEncrypter::EncodePassword(nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                                                     static_cast<unsigned>(text.size()), hex, &len);
                          return eng::HostValue::ofString(std::string(hex, len));
                      });
    // The process is not ended from inside a host call; the flag lets runDesktop finish the frame
    // and shut down in order.
    bridge->setMethod(eng::kHostCommonActivity, "terminateProcess", "()V", [terminateFlag](const eng::HostArgs&) {
        if (terminateFlag) *terminateFlag = true;
        return eng::HostValue::null();
    });
    eng::HostPush::getInstance()->install(bridge);
}

// Must run after the writable path is set and before the application starts, because the list is
// saved in that folder for the hall to read.
bool writeHallServer(const std::string& hostPort, std::string& error) {
    std::string host;
    long port = 0;
    if (!parseHallAddress(hostPort, host, port, error)) return false;
    // Zeroing the record supplies the terminator that the copy of the bare host name leaves out;
    // parseHallAddress has made sure there is room for it.
    _tagSERVER server{};
    std::memcpy(server.szServerIP, host.data(), host.size());
    server.nPort = static_cast<int32_t>(port - ServerLists::kHallTcpPortOffset);
    server.nAgentGroup = ServerLists::kDefaultAgentGroup;
    if (!ServerLists::saveHallSvr(1, &server)) {
        error = "cannot write the hall server list";
        return false;
    }
    return true;
}

// Looks files up through the same FileUtils as the running program, so the resource root and
// search paths must be set first; assets serves just for the messages. A wrong folder is thereby
// reported before the application starts.
bool checkAssets(const std::string& assets, std::string& error) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string config = files->fullPathForFilename(GameConfig::kFileName);
    bool ok = false;
    const std::string text = config.empty() ? std::string() : files->getFileData(config, &ok);
    if (!ok) {
        error = assets + " holds no readable " + GameConfig::kFileName + " (is it the packed assets folder?)";
        return false;
    }
    GameConfig parsed;
    if (!parsed.loadFromText(text)) {
        error = config + " is not a valid configuration";
        return false;
    }
    for (const char* table : {StringUtils::kHallStringsFile, StringUtils::kGameStringsFile}) {
        const std::string path = files->fullPathForFilename(table);
        // The order matters: an empty path is not read, and ok is looked at after getFileData has
        // set it. An empty table is refused like a missing one.
        if (path.empty() || files->getFileData(path, &ok).empty() || !ok) {
            error = assets + " holds no readable text table " + table;
            return false;
        }
    }
    return true;
}

namespace {

// How long a part of the frames took, for the closing lines.
struct FrameTimes {
    double total = 0;
    double longest = 0;
    long frames = 0;
    std::vector<double> samples;
    void add(std::chrono::steady_clock::duration d) { add(std::chrono::duration<double, std::milli>(d).count()); }
    void add(double ms) {
        total += ms;
        if (ms > longest) longest = ms;
        ++frames;
        samples.push_back(ms);
    }
    // The sample below which that share of the frames lies.
    double quantile(double q) {
        // Sorting in place loses the frame order, which nothing here uses.
        std::sort(samples.begin(), samples.end());
        // The index is rounded down: five samples at 0.5 give 2, the middle one, and ten at 0.99
        // give 9, the longest. min holds a share of 1 inside the array. There must be at least one
        // sample, so callers test frames first.
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
    }
    // The median, the 99th percentile and the longest frame.
    std::string percentiles(const char* what) {
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(3);
        line << what << " per frame: p50 " << quantile(0.5) << " ms, p99 " << quantile(0.99) << " ms, max " << longest
             << " ms over " << frames << " frames";
        return line.str();
    }
    // The average, the 99th percentile and the longest frame against the budget.
    std::string summary(const char* what, double budget) {
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(2);
        line << what << " took " << total / static_cast<double>(frames) << " ms a frame on average, " << quantile(0.99)
             << " ms at the 99th percentile, " << longest << " ms at most, over " << frames << " frames of " << budget
             << " ms";
        return line.str();
    }
};

}  // namespace

// Returns 2 for whatever prevents a start, 1 when a script command failed and 0 otherwise. The log
// level governs messages alone, so a silent run still gives its status.
int runDesktop(const Options& options, std::ostream& out, std::ostream& err) {
    const LogLevel level = options.log;
    eng::setLogSink(level >= LogLevel::Info ? eng::LogSink() : eng::LogSink([](const std::string&) {}));
    // Connection attempts and their outcome, dropped frames and the like.
    eng::setDebugLogging(level >= LogLevel::Debug);
    auto say = [&](const std::string& text) {
        if (level >= LogLevel::Info) err << "huzi: " << text << "\n";
    };
    auto fail = [&](const std::string& text) {
        if (level >= LogLevel::Error) err << "huzi: " << text << "\n";
        return 2;
    };
    std::string keyError;
    if (zq::keys::loadEnvironmentKeyFile(&keyError) != zq::keys::kOk) return fail(keyError);

    std::vector<ScriptCommand> commands;
    if (!options.script.empty()) {
        std::string text, error;
        // On Linux a folder can be opened as a stream and then reads as empty, so it is refused
        // before readFile gets it.
        if (std::filesystem::is_directory(options.script)) return fail("--script: " + options.script + " is a folder");
        if (!readFile(options.script, text)) return fail("cannot read " + options.script);
        // The whole script is parsed before the application starts, so a bad line ends the run at
        // once and not halfway through.
        if (!parseScript(text, commands, error)) return fail(error);
    }

    if (const char* keys = std::getenv(zq::keys::kKeysFileVariable)) {
        if (*keys && zq::keys::loadKeyFile(keys) != zq::keys::kOk)
            return fail(std::string(zq::keys::kKeysFileVariable) + ": " + keys + " cannot be read or has a bad line");
    }

    if (options.fixedSeed) {
        const long seed = options.seed;
        // Time-based seeds are taken from this clock, and a constant makes the picks repeat. It is
        // set before the application starts so that the first seed is covered.
        CRandom::SetClock([seed] { return seed; });
    }

    std::error_code ec;
    const std::string assets = std::filesystem::absolute(options.assets, ec).string();
    if (ec || !std::filesystem::is_directory(assets)) return fail("no assets folder " + options.assets);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(assets);
    files->setSearchPaths(AppDelegate::resourceSearchPaths());
    {
        std::string error;
        if (!checkAssets(options.assets, error)) return fail(error);
    }
    const std::string writable = options.writable.empty() ? defaultWritableFolder() : options.writable;
    std::filesystem::create_directories(writable, ec);
    if (!std::filesystem::is_directory(writable)) return fail("cannot make the writable folder " + writable);
    files->setWritablePath(std::filesystem::absolute(writable).string());

    Json::Value config(Json::objectValue);
    std::string configText;
    if (readFile(options.hostConfig, configText)) {
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // A missing configuration is allowed, a broken one is not. The root must be an object
        // because installHostMethods looks up a member in it.
        if (!reader->parse(configText.data(), configText.data() + configText.size(), &config, &errors) ||
            !config.isObject())
            return fail("bad host configuration " + options.hostConfig + ": " + errors);
    } else {
        say("no host configuration " + options.hostConfig + "; the host answers with its fallbacks");
    }
    bool terminate = false;
    installHostMethods(config, &terminate);

    if (!options.hall.empty()) {
        std::string error;
        if (!writeHallServer(options.hall, error)) return fail(error);
    }

    // The window is optional: without a display, or when opening fails, the run goes on without
    // one and window stays null, which the code below tests.
    std::unique_ptr<DesktopWindow> window;
    if (!options.headless) {
        std::string error;
        if (!DesktopWindow::displayPresent()) say("no display: running without a window");
        else if (!(window = DesktopWindow::open(options.width, options.height, error)))
            say("no window (" + error + "): running without one");
    }

    // Cleared before the handlers are installed, so a stop left from an earlier run does not count
    // and one arriving from now on is kept.
    g_stop = false;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    say("starting with assets " + assets + " and writable folder " + files->getWritablePath());

    eng::Application* app = appNativeInit(options.width, options.height);
    if (!app || !app->isLaunched()) return fail("the application did not start");

    const bool verbose = level >= LogLevel::Debug;
    ScriptRunner script(std::move(commands), out, err, verbose);
    DesktopInput input(verbose ? &err : nullptr);
    eng::Director* director = eng::Director::getInstance();
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    eng::RenderTexture* screen = window ? eng::RenderTexture::createForScreen() : nullptr;
    if (screen) screen->retain();
    FrameTimes drawing, showing, both, mainThread;
    FrameClock clock(window != nullptr);
    script.setEngineTimeWaits(clock.followsWallClock());
    std::size_t callsShown = 0;
    const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / options.fps));
    auto next = std::chrono::steady_clock::now();
    const auto runStart = next;
    long frame = 0;
    bool closed = false;
    // A negative frame count means no limit. The conditions are looked at between frames, so a
    // signal or a terminate call does not cut a frame short.
    while (!g_stop && !terminate && (options.frames < 0 || frame < options.frames)) {
        const auto frameStart = std::chrono::steady_clock::now();
        // The clock works out the step from the start time and the engine's own interval; the fps
        // option instead governs the sleep at the end of the loop.
        director->mainLoop(static_cast<float>(clock.step(frameStart, director->getAnimationInterval())));
        mainThread.add(std::chrono::steady_clock::now() - frameStart);
        ++frame;
        if (screen) {
            const auto start = std::chrono::steady_clock::now();
            // The texture still holds the last picture, so it is cleared to opaque black first;
            // with no running scene that is what is shown.
            screen->beginWithClear(0, 0, 0, 1);
            if (eng::Scene* scene = director->getRunningScene()) screen->visitNode(scene);
            screen->end();
            const auto drawn = std::chrono::steady_clock::now();
            window->present(screen->getImage());
            const auto shown = std::chrono::steady_clock::now();
            drawing.add(drawn - start);
            showing.add(shown - drawn);
            both.add(shown - start);
        }
        if (verbose) {
            // The bridge gives its whole record of calls, and callsShown remembers how many have
            // been printed, so a frame adds just the new ones.
            const std::vector<eng::HostCall> calls = bridge->calls();
            for (; callsShown < calls.size(); ++callsShown)
                err << "huzi: host " << calls[callsShown].method << " " << calls[callsShown].sig << "\n";
        }
        // Input is read after the frame and so takes effect in the next one. A closed window
        // leaves before the script runs again.
        if (window && !window->pollEvents(input)) {
            closed = true;
            break;
        }
        // The script's commands run after the frame, so the first ones see
        // the first scene.
        if (!script.beforeFrame()) break;
        // Deadlines are added up, so small delays in waking do not accumulate. After a late frame
        // the schedule restarts from now: with 16.7 ms a frame and 40 ms spent, the next begins at
        // once and no burst follows to catch up.
        next += frameTime;
        const auto now = std::chrono::steady_clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    std::string why = "stopped after " + std::to_string(frame) + " frames";
    if (g_stop) why += " on a signal";
    else if (closed) why += ": the window was closed";
    say(why);
    if (mainThread.frames > 0) say(mainThread.percentiles("the engine's frame on the main thread"));
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) == 0) say("peak memory " + std::to_string(usage.ru_maxrss) + " KiB");
    if (drawing.frames > 0) {
        const double budget = 1000.0 / options.fps;
        say(drawing.summary("drawing the scene", budget));
        say(showing.summary("showing it in the window", budget));
        say(both.summary("drawing and showing", budget));
        std::ostringstream rate;
        rate.setf(std::ios::fixed);
        rate.precision(1);
        rate << frame << " frames in " << seconds << " s: " << (seconds > 0 ? frame / seconds : 0.0)
             << " frames a second of " << options.fps;
        say(rate.str());
    }
    if (screen) screen->release();

    // The phone's process simply ends; here the connections and the network
    // thread are stopped so that the program exits cleanly. The scenes go
    // first: a table owns its game connection, which must close while the
    // network library still runs.
    director->popToRootScene();
    // A scene change asked of the director takes effect in its next mainLoop, hence one after each
    // request.
    director->mainLoop();
    director->replaceScene(eng::Scene::create());
    director->mainLoop();
    ICore::sharedCore()->destroyClients();
    // Connections need time to close, so this waits up to about half a second, 250 rounds of 2 ms,
    // and keeps the main loop turning meanwhile. The shutdown goes on even if some remain.
    for (int i = 0; i < 250 && ZQClientImpl::liveCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        director->mainLoop();
    }
    director->mainLoop();
    zq::ZQLibaray::pugeZqLibaray();
    delete app;
    director->reset();
    window.reset();
    return script.failed() ? 1 : 0;
}

}  // namespace desktop
