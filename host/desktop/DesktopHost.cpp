/*
 * Runs the program on a desktop. parseOptions() turns the command line into Options, and
 * runDesktop() carries them through set-up, the frame loop and shutdown. Set-up has a fixed order:
 * the writable folder must be known before the hall server list is saved in it, and the host
 * methods are installed before the application starts. The loop ends by frame count, script,
 * signal or the host's terminateProcess; the last two only raise a flag that is tested between
 * frames.
 */
#include "host/desktop/DesktopHost.h"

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

#include <json/reader.h>

#include "core/AppDelegate.h"
#include "core/ServerLists.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "hall/ICore.h"
#include "host/HostBridge.h"
#include "host/HostCatalogue.h"
#include "host/HostClasses.h"
#include "host/HostPush.h"
#include "host/desktop/DesktopScript.h"
#include "network/Rijndael.h"
#include "network/ZQAsyncNobTask.h"
#include "network/ZQClientImpl.h"

namespace desktop {

namespace {

std::atomic<bool> g_stop{false};

// Sets the flag and nothing else, since very little is allowed inside a signal handler; the frame
// loop does the actual stopping.
void onSignal(int) { g_stop = true; }

// Accepts a decimal number that fills the whole text. "12x" fails because the scan stops at the x,
// and a number too large for long fails through errno. out keeps its old value on failure.
bool parseLong(const std::string& text, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a failure here.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: the scan ends at once on the terminator, which would pass
    // as a complete number.
    if (text.empty() || *end != '\0' || errno != 0) return false;
    out = v;
    return true;
}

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
    // The kind comes from the method's signature, not from the JSON, so the same number can fit
    // one method and not another. 3000000000 is refused for Int, being beyond 32 bits, but
    // accepted for Long. out is written only when the value fits.
    switch (kind) {
        case Kind::Bool:
            // Whole numbers count too, so 0 and 1 can stand for false and true.
            if (!v.isBool() && !v.isIntegral()) return false;
            out = eng::HostValue::ofBool(v.asBool());
            return true;
        case Kind::Int:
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
            std::map<std::string, int64_t> fields;
            // Members that are not 64-bit integers are left out without an error; the object is
            // still accepted with the rest.
            for (const std::string& name : v.getMemberNames())
                if (v[name].isInt64()) fields[name] = v[name].asInt64();
            out = eng::HostValue::ofObject(std::move(fields));
            return true;
        }
        // The remaining kinds, such as the result of a void method, cannot be configured.
        default:
            return false;
    }
}

}  // namespace

const char* usage() {
    // The defaults in this text are written by hand and have to be changed together with those in
    // Options and defaultWritableFolder().
    return "usage: huzi [options]\n"
           "  --assets DIR        packed resources (default: assets)\n"
           "  --writable DIR      folder for the program's own files\n"
           "                      (default: $XDG_DATA_HOME/huzi or ~/.local/share/huzi)\n"
           "  --host-config FILE  desktop answers of the host (default: host/desktop/desktop.json)\n"
           "  --hall HOST:PORT    use this hall server (written to the server list kept in the\n"
           "                      writable folder, so later runs use it too)\n"
           "  --frames N          run N frames, then exit\n"
           "  --script FILE       input commands, one a line (tap, drag, key, type, wait, shot, tree, quit)\n"
           "  --log LEVEL         none, error, info (default) or debug\n"
           "  --fps N             real frames per second (default 60; 0: as fast as possible)\n"
           "  --size WxH          window size in pixels (default 1280x720)\n"
           "  --help              this text\n";
}

// Walks the arguments in pairs of name and value. A repeated option takes its last value. On
// failure out may already hold the options read before the bad one, so it should not be used then.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Handled before the value check because it is the one option that stands alone. Parsing
        // goes on afterwards, so a later bad option still fails.
        if (name == "--help" || name == "-h") {
            out.help = true;
            continue;
        }
        // A last word with no follower: "--fps" is reported as needing a value, "foo" as an
        // unknown argument.
        if (i + 1 >= args.size()) {
            error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return false;
        }
        // Takes the next word whatever it looks like: "--assets --fps" makes "--fps" the assets
        // folder.
        const std::string& value = args[++i];
        if (name == "--assets") {
            out.assets = value;
        } else if (name == "--writable") {
            out.writable = value;
        } else if (name == "--host-config") {
            out.hostConfig = value;
        } else if (name == "--hall") {
            out.hall = value;
        } else if (name == "--script") {
            out.script = value;
        } else if (name == "--frames") {
            // A negative count is refused although Options uses it for "no limit"; leaving the
            // option out is the way to get that.
            if (!parseLong(value, out.frames) || out.frames < 0) {
                error = "--frames takes a count";
                return false;
            }
        } else if (name == "--fps") {
            if (!parseNumber(value, out.fps) || out.fps < 0 || out.fps > 10000) {
                error = "--fps takes 0 to 10000";
                return false;
            }
        } else if (name == "--log") {
            static const std::pair<const char*, LogLevel> kLevels[] = {
                {"none", LogLevel::None},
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
            const auto x = value.find('x');
            // For "1280x720" the x is at 4, giving "1280" and "720". Only the first x splits, so
            // "1280x720x2" fails on "720x2". The bounds of 1 to 8192 also make the casts to int
            // below lossless.
            if (x == std::string::npos || !parseLong(value.substr(0, x), w) || !parseLong(value.substr(x + 1), h) ||
                w < 1 || h < 1 || w > 8192 || h > 8192) {
                error = "--size takes WxH";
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
    // A variable that is set but empty counts as unset, here and for HOME. With neither, the
    // folder is .local/share/huzi under the current directory.
    if (data && *data) return std::string(data) + "/huzi";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/huzi";
}

// config must be a JSON object or null, as the "methods" lookup needs. Fixed answers for the whole
// catalogue go in first, then the handlers that need to compute or remember something.
void installHostMethods(const Json::Value& config, bool* terminateFlag) {
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    const Json::Value& methods = config["methods"];
    for (const eng::HostMethodInfo& m : eng::hostCatalogue()) {
        const eng::HostSignature sig = eng::HostSignature::parse(m.sig);
        eng::HostValue value = m.missing;
        // Matched by method name alone, so a configured value is offered to every catalogue entry
        // of that name, whatever its class or signature. Each entry checks it against its own
        // result kind and keeps its fallback when it does not fit.
        if (methods.isObject() && methods.isMember(m.method)) {
            eng::HostValue configured;
            if (toHostValue(methods[m.method], sig.result, configured)) value = configured;
            else eng::log("host configuration: %s does not fit %s", m.method, m.sig);
        } else if (sig.result == eng::HostValue::Kind::String && value.kind == eng::HostValue::Kind::Null) {
            // A string method without a fallback answers "" rather than null.
            value = eng::HostValue::ofString("");
        }
        bridge->setResult(m.cls, m.method, m.sig, value);
    }

    // The brightness is what was last set.
    auto brightness = std::make_shared<std::atomic<int>>(
        methods.isObject() && methods["getScreenBrightness"].isInt() ? methods["getScreenBrightness"].asInt() : 127);
    // The getter and the setter share one atomic through the shared_ptr, which keeps it alive
    // after this function returns. It starts at the configured whole number, or at 127.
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
                          // hex has room for exactly the 32 digits and no terminator, so the
                          // string is built from len and not by looking for a zero.
                          const std::string text = a.empty() ? "" : a[0].s;
                          char hex[32];
                          unsigned len = sizeof hex;
                          CEncrypter::EncodePassword(nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                                                     static_cast<unsigned>(text.size()), hex, &len);
                          return eng::HostValue::ofString(std::string(hex, len));
                      });
    // The flag is held by pointer and has to outlive every call of this method. With a null
    // pointer the request is ignored.
    bridge->setMethod(eng::kHostCommonActivity, "terminateProcess", "()V", [terminateFlag](const eng::HostArgs&) {
        if (terminateFlag) *terminateFlag = true;
        return eng::HostValue::null();
    });
    eng::HostPush::getInstance()->install(bridge);
}

bool writeHallServer(const std::string& hostPort, std::string& error) {
    // Splits at the last colon, so a host that contains colons stays whole: "::1:9000" gives "::1"
    // and 9000.
    const auto colon = hostPort.rfind(':');
    long port = 0;
    const std::string host = colon == std::string::npos ? "" : hostPort.substr(0, colon);
    // Without a colon the host is empty, and the test stops there. Ports up to 1000 are refused
    // because the stored number would be zero or negative: 1001 is stored as 1, 9000 as 8000.
    if (host.empty() || !parseLong(hostPort.substr(colon + 1), port) || port <= 1000 || port > 65535) {
        error = "--hall takes HOST:PORT with a port above 1000";
        return false;
    }
    _tagSERVER server{};
    // A name as long as the field is refused as well: one byte must remain for the terminating
    // zero, which the zeroed struct supplies after the copy.
    if (host.size() >= sizeof server.szServerIP) {
        error = "--hall host name is too long";
        return false;
    }
    std::memcpy(server.szServerIP, host.data(), host.size());
    // The list holds the TCP port less 1000.
    server.nPort = static_cast<int32_t>(port - 1000);
    server.nAgentGroup = ServerLists::kDefaultAgentGroup;
    if (!ServerLists::saveHallSvr(1, &server)) {
        error = "cannot write the hall server list";
        return false;
    }
    return true;
}

// Returns 2 when set-up fails, 1 when the script failed and 0 otherwise.
int runDesktop(const Options& options, std::ostream& out, std::ostream& err) {
    const LogLevel level = options.log;
    // Below the info level the engine's log lines go to a sink that drops them.
    eng::setLogSink(level >= LogLevel::Info ? eng::LogSink() : eng::LogSink([](const std::string&) {}));
    auto say = [&](const std::string& text) {
        if (level >= LogLevel::Info) err << "huzi: " << text << "\n";
    };
    // The level decides only whether the message is printed; the status is 2 even with --log none.
    auto fail = [&](const std::string& text) {
        if (level >= LogLevel::Error) err << "huzi: " << text << "\n";
        return 2;
    };

    // The script is parsed before any folder is made, so a faulty one ends the run without
    // touching the disk.
    std::vector<ScriptCommand> commands;
    if (!options.script.empty()) {
        std::string text, error;
        if (!readFile(options.script, text)) return fail("cannot read " + options.script);
        if (!parseScript(text, commands, error)) return fail(error);
    }

    std::error_code ec;
    const std::string assets = std::filesystem::absolute(options.assets, ec).string();
    if (ec || !std::filesystem::is_directory(assets)) return fail("no assets folder " + options.assets);
    const std::string writable = options.writable.empty() ? defaultWritableFolder() : options.writable;
    // The error code is not looked at; the directory test that follows decides, and it covers a
    // folder that was already there.
    std::filesystem::create_directories(writable, ec);
    if (!std::filesystem::is_directory(writable)) return fail("cannot make the writable folder " + writable);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(assets);
    files->setWritablePath(std::filesystem::absolute(writable).string());

    // Starts as an empty object so that installHostMethods() can look into it when there is no
    // file. A missing file is tolerated, while one that does not parse to an object ends the run.
    Json::Value config(Json::objectValue);
    std::string configText;
    if (readFile(options.hostConfig, configText)) {
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(configText.data(), configText.data() + configText.size(), &config, &errors) ||
            !config.isObject())
            return fail("bad host configuration " + options.hostConfig + ": " + errors);
    } else {
        say("no host configuration " + options.hostConfig + "; the host answers with its fallbacks");
    }
    bool terminate = false;
    installHostMethods(config, &terminate);

    // Must follow setWritablePath(), since the list is saved in the writable folder.
    if (!options.hall.empty()) {
        std::string error;
        if (!writeHallServer(options.hall, error)) return fail(error);
    }

    // From here Ctrl-C leaves the frame loop and goes through the shutdown below instead of ending
    // the process at once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    say("starting with assets " + assets + " and writable folder " + files->getWritablePath());

    eng::Application* app = appNativeInit(options.width, options.height);
    if (!app || !app->isLaunched()) return fail("the application did not start");

    ScriptRunner script(std::move(commands), out, err, level >= LogLevel::Debug);
    eng::Director* director = eng::Director::getInstance();
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    std::size_t callsShown = 0;
    const auto frameTime = options.fps > 0 ? std::chrono::duration<double>(1.0 / options.fps)
                                           : std::chrono::duration<double>(0);
    auto next = std::chrono::steady_clock::now();
    long frame = 0;
    // A count of 0 runs no frame. When the script ends the run, the loop is left before the frame
    // is stepped, so that frame is not counted.
    while (!g_stop && !terminate && (options.frames < 0 || frame < options.frames)) {
        if (!script.beforeFrame()) break;
        director->mainLoop();
        ++frame;
        if (level >= LogLevel::Debug) {
            // callsShown remembers how many entries have been printed, so each pass prints just
            // the new ones.
            const std::vector<eng::HostCall> calls = bridge->calls();
            for (; callsShown < calls.size(); ++callsShown)
                err << "huzi: host " << calls[callsShown].method << " " << calls[callsShown].sig << "\n";
        }
        if (frameTime.count() > 0) {
            // The due time advances by a fixed step, 16.7 ms at 60 fps, so small sleep errors do
            // not add up. After a slow frame the schedule restarts from now; otherwise the missed
            // frames would be run in a burst.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            const auto now = std::chrono::steady_clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now;
        }
    }
    say("stopped after " + std::to_string(frame) + " frames");

    // The phone's process simply ends; here the connections and the network
    // thread are stopped so that the program exits cleanly.
    ICore::sharedCore()->destroyClients();
    // Frames go on being stepped while the clients disappear. The cap of 250 rounds of 2 ms bounds
    // the sleeping to half a second if one never does.
    for (int i = 0; i < 250 && ZQClientImpl::liveCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        director->mainLoop();
    }
    director->mainLoop();
    zq::ZQLibaray::pugeZqLibaray();
    delete app;
    director->reset();
    return script.failed() ? 1 : 0;
}

}  // namespace desktop
