// The desktop stand-in for the phone's activity: it points the engine at the
// packed assets and a writable folder, answers the host bridge with desktop
// values, starts the application through the engine's start-up glue and
// steps the director in real time.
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
    std::string hostConfig = "host/desktop/desktop.json";
    // HOST:PORT of the hall server's TCP port, written to the writable
    // server list before start-up.
    std::string hall;
    // Frames to run before exiting; negative: until quit or a signal.
    long frames = -1;
    std::string script;
    LogLevel log = LogLevel::Info;
    // Real frames per second; 0 steps as fast as possible.
    double fps = 60;
    int width = 1280;
    int height = 720;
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
// Writes the writable hall server list naming host:port (the TCP port; the
// list holds it less 1000). False for a bad address or port.
bool writeHallServer(const std::string& hostPort, std::string& error);

// The whole program; the exit status.
int runDesktop(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace desktop
