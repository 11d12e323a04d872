#include "core/JsonFields.h"

#include <climits>

namespace jsonf {

const Json::Value& member(const Json::Value& v, const char* key) {
    static const Json::Value kNull;
    if (!v.isObject() || !v.isMember(key)) return kNull;
    return v[key];
}

bool has(const Json::Value& v, const char* key) { return v.isObject() && v.isMember(key); }

int intOf(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    if (v.isUInt() || v.isInt64() || v.isUInt64() || v.isDouble()) {
        const double d = v.asDouble();
        if (d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
        return d < 0 ? INT_MIN : INT_MAX;
    }
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

bool boolOf(const Json::Value& v) {
    if (v.isBool()) return v.asBool();
    if (v.isNumeric()) return v.asDouble() != 0;
    return false;
}

std::string textOf(const Json::Value& v, bool scalars) {
    if (v.isString()) return v.asString();
    if (scalars && (v.isNumeric() || v.isBool())) return v.asString();
    return std::string();
}

}  // namespace jsonf
