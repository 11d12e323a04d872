/*
 * Converts text between GBK and UTF-8 through one cached converter per direction, and adds
 * byte-level helpers for measuring and cutting text, file and JSON access and Base64. A single
 * mutex covers both cached directions, in conversion as well as in purgeCharset, so conversions
 * run one at a time. The shorten functions rely on the prefix functions for a clean cut, and the
 * JSON functions go through the plain text ones.
 */
#include "core/Charset.h"

#include <openssl/evp.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>

#include "core/CharsetTables.h"
#include "core/WeCsc.h"
#include "engine/FileUtils.h"
#include "engine/Objects.h"

namespace {

// One cached handle and function per direction, made on first use.
struct Direction {
    WE_HANDLE handle = nullptr;
    WE_CSC_CONVERT_FUNC fn = nullptr;
};

std::mutex& charsetMutex() {
    static std::mutex m;
    return m;
}

Direction& direction(bool toUtf8) {
    static Direction toUtf8Dir;
    static Direction toGbkDir;
    return toUtf8 ? toUtf8Dir : toGbkDir;
}

// Call with charsetMutex held, because this fills the shared slot. If the lookup finds no
// function, the handle stays cached and later calls return null without looking again, until
// purgeCharset clears the slot.
WE_CSC_CONVERT_FUNC functionFor(bool toUtf8, WE_HANDLE& handle) {
    Direction& d = direction(toUtf8);
    if (!d.handle) {
        if (WE_CSC_Create(&d.handle) != WE_CSC_CREATE_OK) return nullptr;
        d.fn = toUtf8 ? WE_CSC_FindFunctionByVal(d.handle, WE_CSC_GBK, WE_CSC_UTF_8)
                      : WE_CSC_FindFunctionByVal(d.handle, WE_CSC_UTF_8, WE_CSC_GBK);
    }
    handle = d.handle;
    return d.fn;
}

}  // namespace

// Runs the converter twice: first without an output buffer to learn the size, then into a string
// of that size. A failure in either pass gives an empty string, the same result as empty input.
std::string Charset::convertToString(int mode, const char* text, long length) {
    if (!text || length <= 0) return std::string();
    const bool toUtf8 = mode == kGbkToUtf8;
    std::lock_guard<std::mutex> lock(charsetMutex());
    WE_HANDLE handle = nullptr;
    WE_CSC_CONVERT_FUNC fn = functionFor(toUtf8, handle);
    if (!fn) return std::string();
    // The converter takes the input length by address and may change it, so it is set back to the
    // full length before the second pass.
    long in = length;
    long need = 0;
    if (fn(handle, text, &in, nullptr, &need) != WE_CSC_OK) return std::string();
    std::string out(static_cast<size_t>(need), '\0');
    in = length;
    // Goes in as the room available and comes back as the bytes written, to which the string is
    // then trimmed.
    long produced = need;
    if (fn(handle, text, &in, need ? &out[0] : nullptr, &produced) != WE_CSC_OK) return std::string();
    out.resize(static_cast<size_t>(produced));
    return out;
}

eng::String* Charset::convert(int mode, const char* text, long length) {
    return eng::String::create(convertToString(mode, text, length));
}

void Charset::purgeCharset() {
    std::lock_guard<std::mutex> lock(charsetMutex());
    for (bool toUtf8 : {true, false}) {
        Direction& d = direction(toUtf8);
        WE_CSC_Delete(&d.handle);
        // The function was looked up from the handle, so it must not outlive it.
        d.fn = nullptr;
    }
}

int MyCharset::getUtf8StrLen(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Counts the bytes that start a character: of E4 B8 AD, only E4 counts, since B8 and AD
        // both give 0x80 under the mask.
        if ((*p & 0xC0) != 0x80) ++n;
    }
    return n;
}

int MyCharset::getANSIPartLenFromUtf8Str(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) ++n;
    }
    return n;
}

int MyCharset::getGBKStrlen(const char* text) {
    int n = 0;
    if (text) {
        while (text[n]) ++n;
    }
    return n;
}

std::size_t MyCharset::utf8CutLength(const char* text, std::size_t length, std::size_t maxBytes) {
    if (!text || length <= maxBytes) return text ? length : 0;
    // Here maxBytes is below length, so text[n], the first byte left out, can be read. For E4 B8
    // AD 41 and a limit of 2, n steps from AD to B8 to E4 and the result is 0.
    std::size_t n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// The dots come on top of the limit, so a shortened text can be up to maxBytes + 3 bytes long.
std::string MyCharset::shortenGbk(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    return text.substr(0, Charset::gbkPrefixLength(text.data(), text.size(), maxBytes)) + "...";
}

std::string MyCharset::shortenUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    return text.substr(0, utf8CutLength(text.data(), text.size(), maxBytes)) + "...";
}

bool SimpleFileOperator::saveToFile(const char* name, const std::string& text) {
    if (!name || !*name) return false;
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    return fu->writeFileAtomically(fu->getWritablePath() + name, text);
}

bool SimpleFileOperator::saveToFile(const char* name, const Json::Value& value) {
    return saveToFile(name, value.toStyledString());
}

// A readable file on the search paths hides one of the same name in the writable folder. The
// second place is tried both when the name is not found and when reading it fails.
std::string SimpleFileOperator::loadFromFile(const char* name) {
    if (!name || !*name) return std::string();
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    bool ok = false;
    std::string full = fu->fullPathForFilename(name);
    if (!full.empty()) {
        std::string data = fu->getFileData(full, &ok);
        if (ok) return data;
    }
    std::string data = fu->getFileData(fu->getWritablePath() + name, &ok);
    return ok ? data : std::string();
}

Json::Value SimpleFileOperator::loadJsonFromString(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        return Json::Value();
    }
    // A lone value such as 5 also ends up as null, so callers that get a non-null result can treat
    // it as an object or array.
    if (!root.isObject() && !root.isArray()) return Json::Value();
    return root;
}

Json::Value SimpleFileOperator::loadJsonFromFile(const char* name) { return loadJsonFromString(loadFromFile(name)); }

std::string SimpleFileOperator::encryptString(const std::string& text, const std::string&) { return text; }

std::string SimpleFileOperator::decryptString(const std::string& text, const std::string&) { return text; }

bool base64Decode(const std::string& text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    // The decoder takes its length as an int; this limit keeps the cast below from overflowing.
    if (text.size() > 0x40000000u) return false;
    // Every 4 characters give at most 3 bytes; the codec may write one more
    // block than it reports before the final call.
    std::vector<unsigned char> bytes((text.size() + 3) / 4 * 3 + 3);
    std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> ctx(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!ctx) return false;
    EVP_DecodeInit(ctx.get());
    int written = 0;
    // Only a negative result is an error; 0 means that the end of the data was seen.
    if (EVP_DecodeUpdate(ctx.get(), bytes.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0)
        return false;
    int tail = 0;
    // Fails when an incomplete group of characters is left over. Since out is filled only after
    // this, it stays empty on failure.
    if (EVP_DecodeFinal(ctx.get(), bytes.data() + written, &tail) != 1) return false;
    out.assign(reinterpret_cast<char*>(bytes.data()), static_cast<std::size_t>(written + tail));
    return true;
}

std::string base64Encode(const unsigned char* data, long length) {
    if (!data || length <= 0) return std::string();
    // Whole groups of three bytes per block, so blocks join without padding.
    constexpr long kBlock = 3 * 256 * 1024;
    std::string result;
    // Four characters for each three bytes, plus one for the NUL that EVP_EncodeBlock appends.
    std::vector<unsigned char> out(4 * (kBlock / 3) + 1);
    for (long at = 0; at < length; at += kBlock) {
        // Only the last block can be shorter, so padding appears only at the end: 786433 bytes
        // give 1048576 characters, then 4 more for the single byte left.
        const long n = length - at < kBlock ? length - at : kBlock;
        int k = EVP_EncodeBlock(out.data(), data + at, static_cast<int>(n));
        if (k > 0) result.append(reinterpret_cast<char*>(out.data()), static_cast<size_t>(k));
    }
    return result;
}

// Walks from the start because a GBK trail byte can have the same value as a lead byte, so
// stepping back from the cut would not show where a character begins. For 41 D6 D0 and a limit of
// 2, 41 is taken, the pair would end at 3, and the result is 1.
std::size_t Charset::gbkPrefixLength(const char* text, std::size_t length, std::size_t maxBytes) {
    if (!text) return 0;
    const std::size_t limit = length < maxBytes ? length : maxBytes;
    std::size_t i = 0;
    while (i < limit) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool pair = lead >= charset_tables::kGbkLeadFirst &&
                          lead < charset_tables::kGbkLeadFirst + charset_tables::kGbkLeadCount;
        const std::size_t width = pair ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    return i;
}
