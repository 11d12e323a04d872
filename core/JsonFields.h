// Type-safe readers of JSON documents from files and servers: a member that
// is missing or of the wrong type reads as null, 0, false or "", never
// throws.
#pragma once

#include <string>

#include <json/value.h>

namespace jsonf {

// The member of an object, or a null value.
const Json::Value& member(const Json::Value& v, const char* key);
bool has(const Json::Value& v, const char* key);
// Integers (clamped to int), doubles and booleans read as int.
int intOf(const Json::Value& v);
bool boolOf(const Json::Value& v);
// Texts as they are; with scalars, numbers and booleans as their text too.
std::string textOf(const Json::Value& v, bool scalars = false);

inline int intAt(const Json::Value& v, const char* key) { return intOf(member(v, key)); }
inline bool boolAt(const Json::Value& v, const char* key) { return boolOf(member(v, key)); }
inline std::string textAt(const Json::Value& v, const char* key, bool scalars = false) {
    return textOf(member(v, key), scalars);
}

}  // namespace jsonf
