/*
 * Caches each GBK conversion under its UTF-8 source in a static map, whose nodes never move,
 * keeping returned references valid.
 */
#include "framework/GbText.h"

#include <cstring>
#include <map>

#include "core/Charset.h"

const std::string& GbText(const char* utf8) {
    static std::map<std::string, std::string> cache;
    std::string key = utf8 ? utf8 : "";
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, Charset::convertToString(Charset::kUtf8ToGbk, key)).first;
    return it->second;
}
