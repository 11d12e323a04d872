// Type-safe readers of JSON documents from files and servers: a member that
// is missing or of the wrong type reads as null, 0, false or "", never
// throws. The checked readers (read*) instead say whether the member is
// there with the type asked, so a reply can be refused as a whole before
// any of it is used.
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

// Checked readers: true, with *out set, only when v is an object whose
// member key has the type asked; otherwise false and *out unchanged.
// An int is a whole number that fits; a bool a JSON boolean; a text a JSON
// string.
bool readInt(const Json::Value& v, const char* key, int* out);
bool readInt64(const Json::Value& v, const char* key, long long* out);
bool readBool(const Json::Value& v, const char* key, bool* out);
bool readText(const Json::Value& v, const char* key, std::string* out);
// A whole number given as a text of decimal digits (an optional leading
// minus) that fits an int, or as a JSON int.
bool readIntText(const Json::Value& v, const char* key, int* out);

}  // namespace jsonf
