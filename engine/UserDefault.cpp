/*
 * Keeps settings as text in a map, with typed getters and setters on top and a line-based file
 * below. Setters format a value and store it through put(); getters fetch it through lookup(),
 * parse it and fall back to the caller's default if it is missing or does not parse. Only flush()
 * writes the map out, and reload() rebuilds it from the file. mutex_ guards the map, while
 * g_instanceMutex guards creating and deleting the single instance.
 */
#include "engine/UserDefault.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

// File layout: a header line, then one "key<TAB>value" line per entry with
// backslash, tab, newline and carriage return escaped in keys and values.
const char kHeader[] = "#settings 1";

// Since tabs and newlines inside the text become two visible characters, the first raw tab of a
// written line is the separator and a raw newline is its end.
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Fails on a lone backslash at the end or an unknown letter after one; out then holds the part
// decoded so far.
bool unescape(const std::string& s, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out->push_back(s[i]);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case '\\': out->push_back('\\'); break;
        case 't': out->push_back('\t'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        default: return false;
        }
    }
    return true;
}

std::string formatNumber(const char* fmt, double v) {
    // The longest result of the formats used here has 24 characters, as in
    // -1.7976931348623157e+308.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

UserDefault* g_instance = nullptr;
std::mutex g_instanceMutex;

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::purge() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Pointers obtained earlier from getInstance() dangle after this.
    delete g_instance;
    g_instance = nullptr;
}

UserDefault::UserDefault() {
    // The path is fixed here, so a later change of the writable folder counts only for the next
    // instance.
    path_ = FileUtils::getInstance()->getWritablePath() + fileName();
    reload();
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before reading, so an unreadable file leaves an empty store and not the old values.
    values_.clear();
    bool ok = false;
    const std::string data = FileUtils::getInstance()->getFileData(path_, &ok);
    if (!ok) return;
    std::size_t pos = 0;
    bool first = true;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        // A last line without a newline is still read; pos then passes the size and ends the loop.
        if (end == std::string::npos) end = data.size();
        const std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            first = false;
            if (line != kHeader) return;  // not a settings file: start empty
            continue;
        }
        const auto tab = line.find('\t');
        std::string key, value;
        // The missing tab must be tested first: npos + 1 wraps to 0, and the whole line would be
        // taken as the value.
        if (tab == std::string::npos || !unescape(line.substr(0, tab), &key) || !unescape(line.substr(tab + 1), &value))
            continue;  // a damaged line loses only itself
        // If a key occurs twice, the later line wins.
        values_[key] = value;
    }
}

bool UserDefault::flush() {
    std::string data = kHeader;
    data.push_back('\n');
    {
        // The lock covers only building the text, so other threads can use the store during the
        // disk write. A change made meanwhile waits for the next flush.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& kv : values_) {
            data += escape(kv.first);
            data.push_back('\t');
            data += escape(kv.second);
            data.push_back('\n');
        }
    }
    auto* fu = FileUtils::getInstance();
    const std::string folder = path_.substr(0, path_.find_last_of('/'));
    const bool written = fu->createDirectory(folder) && fu->writeFileAtomically(path_, data);
    // Saved at once, because later calls such as locking or logging may change errno.
    const int error = errno;
    std::lock_guard<std::mutex> lock(mutex_);
    if (written) {
        failureLogged_ = false;
    } else if (!failureLogged_) {
        failureLogged_ = true;
        log("settings: cannot write %s: %s; changes are kept only until the program ends", path_.c_str(),
            std::strerror(error));
    }
    return written;
}

// Copies the value out under the lock, so getters parse without holding it. A missing key leaves
// out untouched.
bool UserDefault::lookup(const std::string& key, std::string* out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    *out = it->second;
    return true;
}

void UserDefault::put(const std::string& key, std::string value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = std::move(value);
}

bool UserDefault::hasKey(const std::string& key) const {
    std::string v;
    return lookup(key, &v);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
    std::string v;
    if (!lookup(key, &v)) return def;
    // Only these exact words count; a stored "1" gives the default.
    if (v == "true") return true;
    if (v == "false") return false;
    return def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) const {
    std::string v;
    // An empty text would otherwise parse as 0 and hide the default.
    if (!lookup(key, &v) || v.empty()) return def;
    // strtol signals overflow through errno but does not clear it on success, so an old error
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // "12px" stops at the p and gives the default, as does "3000000000", which fits a 64-bit long
    // but not an int.
    if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

double UserDefault::getDoubleForKey(const std::string& key, double def) const {
    std::string v;
    if (!lookup(key, &v) || v.empty()) return def;
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (*end != '\0') return def;
    return d;
}

float UserDefault::getFloatForKey(const std::string& key, float def) const {
    return static_cast<float>(getDoubleForKey(key, def));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    std::string v;
    return lookup(key, &v) ? v : def;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { put(key, value ? "true" : "false"); }

void UserDefault::setIntegerForKey(const std::string& key, int value) { put(key, std::to_string(value)); }

// Nine significant digits tell any two floats apart, and 17 do so for doubles; 0.1f is stored as
// 0.100000001.
void UserDefault::setFloatForKey(const std::string& key, float value) { put(key, formatNumber("%.9g", value)); }

void UserDefault::setDoubleForKey(const std::string& key, double value) { put(key, formatNumber("%.17g", value)); }

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { put(key, value); }

}  // namespace eng
