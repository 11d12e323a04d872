// The desktop stand-in for the phone's activity: it points the engine at the
// packed assets and a writable folder, answers the host bridge with desktop
// values, starts the application through the engine's start-up glue and
// steps the director in real time, in a window when a display is present
// (see FrameClock for how far each frame steps the engine).
//
// Exit status: 0 after quit, the last of --frames, a closed window, SIGINT
// or SIGTERM; 1 when a script command failed (a shot that could not be
// written); 2 for bad options, a bad script, a bad assets folder or a
// failed start.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <json/value.h>

namespace desktop {

enum class LogLevel { None = 0, Error = 1, Info = 2, Debug = 3 };

struct Options {
    std::string assets = "assets";
    // Default: $XDG_DATA_HOME/huzi, else ~/.local/share/huzi.
    std::string writable;
    std::string hostConfig = "desktop/desktop.json";
    // HOST:PORT of the hall server's TCP port, written to the writable
    // server list before start-up (checked by parseOptions).
    std::string hall;
    // Frames to run before exiting; negative: until quit or a signal.
    long frames = -1;
    std::string script;
    LogLevel log = LogLevel::Info;
    // Real frames per second, 1 to 10000.
    double fps = 60;
    // The frame (the phone's screen) in pixels; the design resolution and
    // its policy map the design area onto it.
    int width = 1280;
    int height = 720;
    // No window even when a display is present.
    bool headless = false;
    // When set, the clock behind every time-based random seed stands at this
    // second, so deals and computer players repeat run after run (scripted
    // runs); unset, they follow the real clock.
    bool fixedSeed = false;
    long seed = 0;
    bool help = false;
};

// false with a message for bad options.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage();

// The folder for the program's own files when none is given.
std::string defaultWritableFolder();

// Installs every host method of the catalogue: the configuration's value
// (by method name) when it has one, the method's own fallback otherwise;
// the screen brightness is remembered, terminateProcess ends the run.
void installHostMethods(const Json::Value& config, bool* terminateFlag);
// Splits HOST:PORT of a hall server: a host name or IPv4 address and a TCP
// port of 1001 to 65535 (the list holds it less 1000). False with a message
// for anything else: IPv6 addresses, spaces, signs, control characters.
bool parseHallAddress(const std::string& hostPort, std::string& host, long& port, std::string& error);
// Writes the writable hall server list naming host:port. False for a bad
// address or port, or when the list cannot be written.
bool writeHallServer(const std::string& hostPort, std::string& error);
// Whether the assets folder (with the resource search paths set) holds
// the configuration and the text tables; false with a message otherwise.
bool checkAssets(const std::string& assets, std::string& error);

// The whole program; the exit status.
int runDesktop(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace desktop
