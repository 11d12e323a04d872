// GBK <-> UTF-8 conversion for the whole program (protocol records are GBK,
// the engine, the text tables and the web services UTF-8), and small text
// and file helpers.
#pragma once

#include <cstddef>
#include <string>

#include <json/value.h>

namespace eng {
class String;
}

class Charset {
public:
    enum { kGbkToUtf8 = 1, kUtf8ToGbk = 2 };

    // Mode 1 converts GBK to UTF-8, any other mode UTF-8 to GBK. A GBK pair
    // without a mapping becomes U+FFFD; a character without a GBK form (also
    // any character beyond the basic plane) becomes "?"; a character cut off
    // by the end of the input ends the conversion. Returns an autoreleased
    // engine string.
    static eng::String* convert(int mode, const char* text, long length);
    // The same conversion as a plain string.
    static std::string convertToString(int mode, const char* text, long length);
    static std::string convertToString(int mode, const std::string& text) {
        return convertToString(mode, text.data(), static_cast<long>(text.size()));
    }
    // The longest prefix of a GBK text, at most maxBytes long, that ends on
    // a character boundary (a two-byte character is never split); length is
    // the text's byte count.
    static std::size_t gbkPrefixLength(const char* text, std::size_t length, std::size_t maxBytes);
    // Frees the cached converter handles (made again on the next use).
    static void purgeCharset();
};

class MyCharset {
public:
    // UTF-8 characters of a NUL-terminated text (bytes that are not 10xxxxxx).
    static int getUtf8StrLen(const char* text);
    // Bytes from 1 to 127.
    static int getANSIPartLenFromUtf8Str(const char* text);
    // Byte length.
    static int getGBKStrlen(const char* text);
    // The longest prefix of the first length bytes of a UTF-8 text that
    // holds at most maxBytes bytes and ends on a character boundary.
    static std::size_t utf8CutLength(const char* text, std::size_t length, std::size_t maxBytes);
    // The text cut to maxBytes on a character boundary (GBK: as
    // Charset::gbkPrefixLength), with "..." added when it was longer.
    static std::string shortenGbk(const std::string& text, std::size_t maxBytes);
    static std::string shortenUtf8(const std::string& text, std::size_t maxBytes);
};

class SimpleFileOperator {
public:
    // Replaces the file name under the writable folder with the text
    // (atomically: temporary file, then rename). False when it cannot be written.
    static bool saveToFile(const char* name, const std::string& text);
    static bool saveToFile(const char* name, const char* text) {
        return saveToFile(name, std::string(text ? text : ""));
    }
    // The value's styled JSON text, written the same way.
    static bool saveToFile(const char* name, const Json::Value& value);
    // Whole content: first through the resource search paths, then from the
    // writable folder; "" when neither can be read.
    static std::string loadFromFile(const char* name);
    // The parsed value when the text is a JSON object or array; null otherwise.
    static Json::Value loadJsonFromString(const std::string& text);
    static Json::Value loadJsonFromFile(const char* name);
    // Return the text unchanged (the key is not used).
    static std::string encryptString(const std::string& text, const std::string& key);
    static std::string decryptString(const std::string& text, const std::string& key);
};

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64Encode(const unsigned char* data, long length);
// The bytes of a Base64 text (white space ignored); false for a text that is
// not Base64, with out emptied.
bool base64Decode(const std::string& text, std::string& out);
