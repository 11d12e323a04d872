// The desktop program: the library run by the desktop stand-in of the
// phone's activity.
#include <iostream>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    desktop::Options options;
    std::string error;
    if (!desktop::parseOptions(args, options, error)) {
        std::cerr << "huzi: " << error << "\n" << desktop::usage();
        return 2;
    }
    if (options.help) {
        std::cout << desktop::usage();
        return 0;
    }
    return desktop::runDesktop(options, std::cout, std::cerr);
}
