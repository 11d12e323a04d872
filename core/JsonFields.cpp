/*
 * Reads JSON values whose type cannot be relied on. The Of functions convert what they are given
 * or fall back to a plain default, while the read functions fetch the key through member, check
 * the type and only then write the output. A missing key or a non-object becomes a null value,
 * which fails those type checks.
 */
#include "core/JsonFields.h"

#include <climits>

namespace jsonf {

const Json::Value& member(const Json::Value& v, const char* key) {
    // Static, because a reference to it is returned; otherwise the result points into v and lasts
    // only as long as v does.
    static const Json::Value kNull;
    if (!v.isObject() || !v.isMember(key)) return kNull;
    return v[key];
}

bool has(const Json::Value& v, const char* key) { return v.isObject() && v.isMember(key); }

int intOf(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    if (v.isUInt() || v.isInt64() || v.isUInt64() || v.isDouble()) {
        const double d = v.asDouble();
        // Casting a double outside int's range is undefined, so such values are clamped:
        // 3000000000 gives INT_MAX, while 7.9 is cut to 7.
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

bool readInt(const Json::Value& v, const char* key, int* out) {
    const Json::Value& m = member(v, key);
    if (!m.isInt()) return false;
    *out = m.asInt();
    return true;
}

bool readInt64(const Json::Value& v, const char* key, long long* out) {
    const Json::Value& m = member(v, key);
    if (!m.isInt64()) return false;
    *out = static_cast<long long>(m.asInt64());
    return true;
}

bool readBool(const Json::Value& v, const char* key, bool* out) {
    const Json::Value& m = member(v, key);
    if (!m.isBool()) return false;
    *out = m.asBool();
    return true;
}

bool readText(const Json::Value& v, const char* key, std::string* out) {
    const Json::Value& m = member(v, key);
    if (!m.isString()) return false;
    *out = m.asString();
    return true;
}

bool readIntText(const Json::Value& v, const char* key, int* out) {
    if (readInt(v, key, out)) return true;
    std::string text;
    if (!readText(v, key, &text)) return false;
    // A lone minus is not skipped, so the loop refuses it as a non-digit; an empty text is refused
    // just below.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Stops before value can overflow, but lets 2147483648 through, since with a minus it is
        // INT_MIN; without one the range check below refuses it.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (text[0] == '-') value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace jsonf
