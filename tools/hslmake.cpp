// Writes a server-list file (GameHall.hsl, Download.hsl) for the given
// servers, scrambled with the server-list deployment key (the built-in
// default, or the key file named by HUZI_KEYS_FILE).
//
// Usage: hslmake <output.hsl> <host>:<port>[:<agent group>] ...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ServerLists.h"

namespace {

// Builds a server list from the command line and puts it in place by a rename. parseServer turns
// each argument into a record; main has the records packed and reads the result back before
// anything is written, then writes a temporary file, so a failure before the rename leaves the old
// list alone. "gs:8000:3" gives host gs, port 8000 and agent group 3; without the last part the
// default group stays.
bool parseServer(const std::string& spec, int id, _tagSERVER& out) {
    out = _tagSERVER{};
    out.nServerID = id;
    out.nAgentGroup = ServerLists::kDefaultAgentGroup;
    const std::size_t c1 = spec.find(':');
    // A host as long as the field is refused, which leaves at least one byte of the zeroed record
    // to end the string.
    if (c1 == std::string::npos || c1 == 0 || c1 >= sizeof out.szServerIP) return false;
    const std::string host = spec.substr(0, c1);
    const std::size_t c2 = spec.find(':', c1 + 1);
    char* end = nullptr;
    const std::string portText = spec.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    long port = std::strtol(portText.c_str(), &end, 10);
    // *end is the first character strtol did not take, so "80x" fails; a number too large for long
    // comes back as its maximum and fails the range test.
    if (portText.empty() || *end || port <= 0 || port > 65535) return false;
    out.nPort = static_cast<int32_t>(port);
    if (c2 != std::string::npos) {
        const std::string groupText = spec.substr(c2 + 1);
        long group = std::strtol(groupText.c_str(), &end, 10);
        if (groupText.empty() || *end) return false;
        out.nAgentGroup = static_cast<int32_t>(group);
    }
    std::memcpy(out.szServerIP, host.data(), host.size());
    std::snprintf(out.szServerName, sizeof out.szServerName, "server%d", id);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hslmake <output.hsl> <host>:<port>[:<agent group>] ...\n");
        return 2;
    }
    std::vector<_tagSERVER> servers;
    for (int i = 2; i < argc; ++i) {
        _tagSERVER s;
        // Ids follow the arguments: argv[2] becomes server 1.
        if (!parseServer(argv[i], i - 1, s)) {
            std::fprintf(stderr, "hslmake: bad server '%s'\n", argv[i]);
            return 2;
        }
        servers.push_back(s);
    }
    const std::string data = ServerLists::buildList(static_cast<int>(servers.size()), servers.data());
    if (ServerLists::parseList(data).size() != servers.size()) {
        std::fprintf(stderr, "hslmake: the list does not read back (no server-list key?)\n");
        return 1;
    }
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "hslmake: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "hslmake: cannot write %s\n", argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
