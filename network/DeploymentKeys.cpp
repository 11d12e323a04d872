/*
 * Holds named binary keys in one process-wide map, filled from built-in defaults and open to
 * replacement by a key file or by setKey. The first getKey or setKey reads the file named by the
 * environment, unless loadKeyFile or resetKeys came earlier. Access to the map is under one mutex,
 * and helpers ending in Locked expect the caller to hold it. The defaults fix both the set of
 * names and each key's length.
 */
#include "network/DeploymentKeys.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace zq {
namespace keys {

namespace {

const unsigned char kDefaultFrameKeyTable[kFrameKeyTableSize] = {
    0xde, 0x59, 0x09, 0xae, 0x4c, 0x0e, 0xcd, 0x9f, 0x7a, 0x5d, 0xfd, 0xe9, 0x94, 0xb0, 0x11, 0x13,
    0xe8, 0xcc, 0x22, 0x2e, 0x03, 0xc0, 0xc9, 0x71, 0x52, 0x38, 0x2a, 0x1d, 0x73, 0x0f, 0xb2, 0xde,
    0xe1, 0x76, 0xee, 0x3d, 0x85, 0x77, 0x3b, 0x3c, 0x95, 0x7d, 0x64, 0xbf, 0x8f, 0x8b, 0xd6, 0xe0,
    0xc7, 0xd0, 0x1a, 0x4e, 0xf5, 0xac, 0x98, 0xd4, 0x77, 0x65, 0x61, 0x6e, 0x3a, 0xa1, 0x21, 0x68,
    0x9f, 0x1a, 0x0b, 0x3f, 0xf7, 0xd9, 0x6c, 0x2f, 0x5c, 0xd0, 0xc3, 0x94, 0xa3, 0x38, 0x99, 0xde,
    0xfd, 0x6e, 0xeb, 0xf5, 0x4e, 0x03, 0x3a, 0x7b, 0xe4, 0x5e, 0x49, 0xaa, 0x7b, 0x42, 0x96, 0xd1,
    0x56, 0xb3, 0xa7, 0x04, 0x91, 0xff, 0xeb, 0x3e, 0xc7, 0xf9, 0x78, 0x8d, 0x46, 0xaa, 0xe5, 0x4e,
    0xc2, 0x8c, 0xf0, 0xc2, 0xc5, 0x22, 0x7b, 0xa3, 0xe7, 0xb8, 0x53, 0xaf, 0x1d, 0x61, 0x43, 0x66,
};

// Points at static data and does not own it.
struct DefaultKey {
    const char* name;
    const unsigned char* value;
    std::size_t length;
};

// Every deployment key with its built-in default.
const DefaultKey kDefaults[] = {
    {kFrameKeyTable, kDefaultFrameKeyTable, kFrameKeyTableSize},
};

using KeyMap = std::map<std::string, std::vector<unsigned char>>;

KeyMap defaultMap() {
    KeyMap m;
    for (const DefaultKey& k : kDefaults) m[k.name].assign(k.value, k.value + k.length);
    return m;
}

// The mutex guards both other members.
struct Store {
    std::mutex mutex;
    KeyMap keys = defaultMap();
    bool fileChecked = false;
};

Store& store() {
    static Store* s = new Store();  // never destroyed: used until process exit
    return *s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns pairs of hex digits into bytes, high digit first: "3f" becomes 3 * 16 + 15 = 63. On a bad
// digit it returns false with out partly filled, so callers must check the result.
bool parseHex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]);
        int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// Each line holds a name and a hex value, and # starts a comment. If a name appears twice, the
// later line wins.
int loadFileLocked(Store& s, const std::string& path) {
    std::ifstream in(path);
    if (!in) return kBadFile;
    // Edits go to a copy that replaces the live keys only after the whole file has been accepted,
    // so an error on the last line leaves no earlier line applied.
    KeyMap updated = s.keys;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string name, value, extra;
        if (!(fields >> name)) continue;  // blank or comment line
        // Exactly two fields are allowed; a missing value or a third field rejects the file.
        if (!(fields >> value) || (fields >> extra)) return kBadFile;
        auto it = updated.find(name);
        if (it == updated.end()) return kUnknownKey;
        std::vector<unsigned char> bytes;
        if (!parseHex(value, bytes)) return kBadFile;
        if (bytes.size() != it->second.size()) return kBadLength;
        it->second = std::move(bytes);
    }
    s.keys = std::move(updated);
    return kOk;
}

// Reads the key file named by the environment once, before the first lookup.
void checkFileLocked(Store& s) {
    if (s.fileChecked) return;
    // Set before loading, so a file that fails is not tried again on later lookups.
    s.fileChecked = true;
    const char* path = std::getenv(kKeysFileVariable);
    if (path && *path) loadFileLocked(s, path);
}

}  // namespace

int getKey(const std::string& name, std::vector<unsigned char>& out) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    checkFileLocked(s);
    auto it = s.keys.find(name);
    if (it == s.keys.end()) return kUnknownKey;
    out = it->second;
    return kOk;
}

int setKey(const std::string& name, const unsigned char* data, std::size_t len) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The file has to be read before the new value is stored; otherwise the first getKey would
    // load it and overwrite that value.
    checkFileLocked(s);
    auto it = s.keys.find(name);
    if (it == s.keys.end()) return kUnknownKey;
    if (!data || len != it->second.size()) return kBadLength;
    it->second.assign(data, data + len);
    return kOk;
}

int loadKeyFile(const std::string& path) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An explicit load takes the place of the one from the environment, even if it fails.
    s.fileChecked = true;
    return loadFileLocked(s, path);
}

void resetKeys() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Marks the file as checked so that the next lookup sees the defaults and does not load it
    // over them.
    s.fileChecked = true;
    s.keys = defaultMap();
}

// Reads the constant defaults and so needs no lock. The answer also holds for replaced keys, whose
// length cannot change; 0 means an unknown name.
std::size_t keyLength(const std::string& name) {
    for (const DefaultKey& k : kDefaults)
        if (name == k.name) return k.length;
    return 0;
}

}  // namespace keys
}  // namespace zq
