/*
 * Converts text between character sets by pairing a decoder (bytes to one code point) with an
 * encoder (code point to bytes) through one shared loop, runConversion. Templates turn each
 * pairing into a plain function, and kTable lists these functions by source and target number. A
 * caller creates a handle, looks a function up through it, and calls that function with its
 * buffers and lengths. Bytes that form no character travel from decoder to encoder as kInvalid,
 * and each encoder decides what to write for them. The conversions keep no state between calls.
 */
#include "core/WeCsc.h"

#include <cstring>
#include <new>

#include "core/CharsetTables.h"

namespace {

using namespace charset_tables;

// Lies above every Unicode code point, so it cannot collide with a decoded character. It also
// fails the range checks in encodeAscii, encodeLatin1 and encodeGbk, which therefore write '?' for
// it without a separate test.
constexpr uint32_t kInvalid = 0xFFFFFFFFu;  // the source bytes are no character
constexpr uint32_t kReplacement = 0xFFFD;

// ---- decoders: bytes -> one code point --------------------------------------
// Each returns the bytes consumed (0 = the character is cut off by the end of
// the input) and sets cp (kInvalid when the bytes are no character).

int decodeAscii(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 1) return 0;
    // A byte from 0x80 up is bad but still consumed, so the conversion goes on with the next byte.
    cp = p[0] < 0x80 ? p[0] : kInvalid;
    return 1;
}

int decodeLatin1(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 1) return 0;
    cp = p[0];
    return 1;
}

// The table is a template argument, so each character set gets its own function with the plain
// Decoder signature. High holds the code points for bytes 0x80 to 0xFF, and a zero entry marks an
// undefined byte.
template <const uint16_t* High>
int decodeHighTable(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 1) return 0;
    if (p[0] < 0x80) {
        cp = p[0];
    } else {
        uint16_t u = High[p[0] - 0x80];
        cp = u ? u : kInvalid;
    }
    return 1;
}

// Gathers the payload bits of the lead byte, then six bits per continuation byte. For E4 B8 AD, v
// goes from 4 to 0x138 to 0x4E2D, and 3 is returned.
int decodeUtf8(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 1) return 0;
    uint8_t b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int need;
    uint32_t v;
    // Only the second byte ever has a narrower range, and checking it there rejects a bad form
    // before the rest is read. ED A0 80 fails at A0, so ED alone is consumed; A0 and 80 then fail
    // as lead bytes, giving three bad characters.
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        v = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        v = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;  // no overlong forms
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        v = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        cp = kInvalid;
        return 1;
    }
    for (int i = 1; i <= need; ++i) {
        // The end is tested before p[i] is read, one byte at a time, so a wrong byte that is
        // present counts as bad rather than cut off: E4 41 returns 1 with kInvalid, while E4 B8 at
        // the end returns 0.
        if (i >= n) return 0;  // cut off by the end of the input
        uint8_t c = p[i];
        uint8_t l = (i == 1) ? lo : 0x80;
        uint8_t h = (i == 1) ? hi : 0xBF;
        if (c < l || c > h) {
            // The valid prefix is one bad character; what follows is kept.
            cp = kInvalid;
            return i;
        }
        v = (v << 6) | (c & 0x3F);
    }
    cp = v;
    return need + 1;
}

// Reads ASCII and 0x80 as single bytes and everything else as a lead and trail pair looked up in
// kGbkToUcs. The table is a flat grid with one row of kGbkTrailCount entries per lead byte.
int decodeGbk(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 1) return 0;
    uint8_t b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b == 0x80) {
        cp = kGbkSingle80 ? kGbkSingle80 : kInvalid;
        return 1;
    }
    if (n < 2) return 0;  // a lone lead byte at the end ends the conversion
    uint8_t t = p[1];
    if (t < kGbkTrailFirst || t == 0x7F || t == 0xFF) {
        // Not a trail byte: the lead alone is bad, the next byte is read anew.
        cp = kInvalid;
        return 1;
    }
    uint16_t u = 0;
    // Lead 0xFF has no row in the table, so it skips the lookup; u stays 0 and the whole pair
    // becomes one bad character.
    if (b <= 0xFE) u = kGbkToUcs[(b - kGbkLeadFirst) * kGbkTrailCount + (t - kGbkTrailFirst)];
    cp = u ? u : kInvalid;
    return 2;
}

template <bool BigEndian>
inline uint16_t unit16(const uint8_t* p) {
    // Building the unit from single bytes gives the same result on any host byte order and needs
    // no alignment of the input.
    return BigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
}

template <bool BigEndian>
int decodeUtf16(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 2) return 0;
    uint16_t u = unit16<BigEndian>(p);
    if (u < 0xD800 || u > 0xDFFF) {
        cp = u;
        return 2;
    }
    if (u >= 0xDC00) {  // a low surrogate without its high one
        cp = kInvalid;
        return 2;
    }
    // A high surrogate needs a second unit. With fewer than four bytes left the pair counts as cut
    // off, not as bad.
    if (n < 4) return 0;
    uint16_t u2 = unit16<BigEndian>(p + 2);
    // Only the lone high surrogate is consumed, so the unit after it is decoded on its own and not
    // lost.
    if (u2 < 0xDC00 || u2 > 0xDFFF) {
        cp = kInvalid;
        return 2;
    }
    // Each surrogate carries ten bits: D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, and adding
    // 0x10000 makes U+1F600.
    cp = 0x10000 + ((static_cast<uint32_t>(u - 0xD800) << 10) | (u2 - 0xDC00));
    return 4;
}

template <bool BigEndian>
int decodeUcs2(const uint8_t* p, long n, uint32_t& cp) {
    if (n < 2) return 0;
    uint16_t u = unit16<BigEndian>(p);
    // UCS-2 has no pairs, so each surrogate unit is a bad character by itself; a pair yields two.
    cp = (u >= 0xD800 && u <= 0xDFFF) ? kInvalid : u;
    return 2;
}

// ---- encoders: one code point -> bytes (out holds 4) ------------------------

int encodeAscii(uint32_t cp, uint8_t* out) {
    out[0] = cp < 0x80 ? static_cast<uint8_t>(cp) : '?';
    return 1;
}

int encodeLatin1(uint32_t cp, uint8_t* out) {
    out[0] = cp < 0x100 ? static_cast<uint8_t>(cp) : '?';
    return 1;
}

template <const uint16_t* High>
int encodeHighTable(uint32_t cp, uint8_t* out) {
    if (cp < 0x80) {
        out[0] = static_cast<uint8_t>(cp);
        return 1;
    }
    // Searches the decoding table backwards, up to 128 steps per character. Zero entries cannot
    // match, because cp is at least 0x80 here.
    if (cp != kInvalid) {
        for (int i = 0; i < 128; ++i) {
            if (High[i] == cp) {
                out[0] = static_cast<uint8_t>(0x80 + i);
                return 1;
            }
        }
    }
    out[0] = '?';
    return 1;
}

// The limits are the payload sizes of one to three bytes: 7, 11 and 16 bits. U+4E2D takes three
// bytes, E4 B8 AD. The function does not know kInvalid, so callers must replace or drop that value
// first.
int encodeUtf8Raw(uint32_t cp, uint8_t* out) {
    if (cp < 0x80) {
        out[0] = static_cast<uint8_t>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 4;
}

int encodeUtf8(uint32_t cp, uint8_t* out) { return encodeUtf8Raw(cp == kInvalid ? kReplacement : cp, out); }

// UTF-8 to UTF-8 keeps only the valid sequences.
int encodeUtf8Copy(uint32_t cp, uint8_t* out) { return cp == kInvalid ? 0 : encodeUtf8Raw(cp, out); }

int encodeGbk(uint32_t cp, uint8_t* out) {
    if (cp < 0x80) {
        out[0] = static_cast<uint8_t>(cp);
        return 1;
    }
    // The table is indexed directly by code point, so the range test must come first; it also
    // keeps kInvalid out.
    uint16_t g = cp <= 0xFFFF ? kUcsToGbk[cp] : 0;
    if (g == 0) {
        out[0] = '?';  // no GBK form (also every character above the basic plane)
        return 1;
    }
    // A value below 0x100 is a one-byte form, such as 0x80 for U+20AC. Writing it as two bytes
    // would put a stray NUL in front.
    if (g < 0x100) {
        out[0] = static_cast<uint8_t>(g);
        return 1;
    }
    out[0] = static_cast<uint8_t>(g >> 8);
    out[1] = static_cast<uint8_t>(g & 0xFF);
    return 2;
}

template <bool BigEndian>
inline void putUnit(uint16_t u, uint8_t* out) {
    if (BigEndian) {
        out[0] = static_cast<uint8_t>(u >> 8);
        out[1] = static_cast<uint8_t>(u);
    } else {
        out[0] = static_cast<uint8_t>(u);
        out[1] = static_cast<uint8_t>(u >> 8);
    }
}

template <bool BigEndian>
int encodeUtf16(uint32_t cp, uint8_t* out) {
    if (cp == kInvalid) cp = kReplacement;
    if (cp < 0x10000) {
        putUnit<BigEndian>(static_cast<uint16_t>(cp), out);
        return 2;
    }
    // The decoders stop at U+10FFFF, so v fits in 20 bits and each half fits beside its surrogate
    // base. U+1F600 gives v = 0xF600, hence D83D and DE00.
    uint32_t v = cp - 0x10000;
    putUnit<BigEndian>(static_cast<uint16_t>(0xD800 | (v >> 10)), out);
    putUnit<BigEndian>(static_cast<uint16_t>(0xDC00 | (v & 0x3FF)), out + 2);
    return 4;
}

template <bool BigEndian>
int encodeUcs2(uint32_t cp, uint8_t* out) {
    // Characters above the basic plane would need surrogates, so they become U+FFFD; the cast
    // below would otherwise cut off their high bits.
    if (cp == kInvalid || cp > 0xFFFF) cp = kReplacement;
    putUnit<BigEndian>(static_cast<uint16_t>(cp), out);
    return 2;
}

// ---- the conversion loop -----------------------------------------------------

using Decoder = int (*)(const uint8_t*, long, uint32_t&);
using Encoder = int (*)(uint32_t, uint8_t*);

// Decodes and encodes one character at a time, optionally after writing a byte-order mark. With a
// null out nothing is stored but produced still grows, so a first call can measure the buffer for
// a second. On a bad argument both lengths keep their values; otherwise they return the bytes
// consumed and produced.
int runConversion(Decoder dec, Encoder enc, const uint8_t* markOut, long markLen, const char* in, long* inLen,
                  char* out, long* outLen) {
    if (!inLen || !outLen || *inLen < 0 || (*inLen > 0 && !in) || (out && *outLen < 0)) {
        return WE_CSC_BAD_ARGUMENT;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(in);
    const long n = *inLen;
    const long cap = out ? *outLen : 0;
    long used = 0;
    long produced = 0;
    int status = WE_CSC_OK;
    if (markLen > 0) {
        // A mark that does not fit is not written in part, and no input is consumed.
        if (out && markLen > cap) {
            *inLen = 0;
            *outLen = 0;
            return WE_CSC_OUTPUT_FULL;
        }
        if (out) std::memcpy(out, markOut, static_cast<size_t>(markLen));
        produced = markLen;
    }
    while (used < n) {
        uint32_t cp = 0;
        int k = dec(p + used, n - used, cp);
        // The status stays WE_CSC_OK here; the caller recognises an unfinished last character by a
        // consumed length smaller than the one passed in.
        if (k <= 0) break;  // cut off by the end of the input
        uint8_t buf[4];
        int m = enc(cp, buf);
        if (out) {
            // The check comes before either counter moves, so both describe whole characters. With
            // room for 3 bytes, "a" followed by a three-byte character stops at 1 consumed and 1
            // produced. An encoder that returns 0 still lets the input advance.
            if (produced + m > cap) {
                status = WE_CSC_OUTPUT_FULL;
                break;
            }
            std::memcpy(out + produced, buf, static_cast<size_t>(m));
        }
        produced += m;
        used += k;
    }
    *inLen = used;
    *outLen = produced;
    return status;
}

template <Decoder D, Encoder E>
int convert(WE_HANDLE, const char* in, long* inLen, char* out, long* outLen) {
    return runConversion(D, E, nullptr, 0, in, inLen, out, outLen);
}

// Sources with a byte-order mark: the mark (FE FF or FF FE) is consumed and
// picks the byte order; without one the text is big-endian.
template <Decoder BE, Decoder LE, Encoder E>
int convertFromMarked(WE_HANDLE, const char* in, long* inLen, char* out, long* outLen) {
    // The arguments are checked here as well because the mark is read before runConversion gets to
    // check them.
    if (!inLen || !outLen || *inLen < 0 || (*inLen > 0 && !in)) return WE_CSC_BAD_ARGUMENT;
    long skip = 0;
    Decoder d = BE;
    if (*inLen >= 2) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(in);
        if (p[0] == 0xFE && p[1] == 0xFF) {
            skip = 2;
        } else if (p[0] == 0xFF && p[1] == 0xFE) {
            skip = 2;
            d = LE;
        }
    }
    // The loop sees only the text after the mark, so its consumed count is relative to that point
    // and skip is added back afterwards.
    long rest = *inLen - skip;
    int rc = runConversion(d, E, nullptr, 0, in + skip, &rest, out, outLen);
    *inLen = skip + rest;
    return rc;
}

// Targets with a byte-order mark: big-endian after the mark FE FF.
template <Decoder D, Encoder E>
int convertToMarked(WE_HANDLE, const char* in, long* inLen, char* out, long* outLen) {
    static const uint8_t kMark[2] = {0xFE, 0xFF};
    // The mark is written and counted even for empty input, so an empty text yields two bytes.
    return runConversion(D, E, kMark, 2, in, inLen, out, outLen);
}

// ---- the table (the lookup returns the first match) --------------------------

const WE_CSC_ENTRY kTable[] = {
    {WE_CSC_US_ASCII, WE_CSC_UTF_8, convert<decodeAscii, encodeUtf8>},
    {WE_CSC_ISO_8859_1, WE_CSC_UTF_8, convert<decodeLatin1, encodeUtf8>},
    {WE_CSC_UTF_16BE, WE_CSC_UTF_8, convert<decodeUtf16<true>, encodeUtf8>},
    {WE_CSC_UTF_16LE, WE_CSC_UTF_8, convert<decodeUtf16<false>, encodeUtf8>},
    {WE_CSC_UTF_16, WE_CSC_UTF_8, convertFromMarked<decodeUtf16<true>, decodeUtf16<false>, encodeUtf8>},
    {WE_CSC_UCS_2BE, WE_CSC_UTF_8, convert<decodeUcs2<true>, encodeUtf8>},
    {WE_CSC_UCS_2LE, WE_CSC_UTF_8, convert<decodeUcs2<false>, encodeUtf8>},
    {WE_CSC_ISO_10646_UCS_2, WE_CSC_UTF_8, convertFromMarked<decodeUcs2<true>, decodeUcs2<false>, encodeUtf8>},
    {WE_CSC_UTF_8, WE_CSC_US_ASCII, convert<decodeUtf8, encodeAscii>},
    {WE_CSC_UTF_8, WE_CSC_ISO_8859_1, convert<decodeUtf8, encodeLatin1>},
    {WE_CSC_UTF_8, WE_CSC_UTF_16BE, convert<decodeUtf8, encodeUtf16<true>>},
    {WE_CSC_UTF_8, WE_CSC_UTF_16LE, convert<decodeUtf8, encodeUtf16<false>>},
    {WE_CSC_UTF_8, WE_CSC_UTF_16, convertToMarked<decodeUtf8, encodeUtf16<true>>},
    {WE_CSC_UTF_8, WE_CSC_UCS_2BE, convert<decodeUtf8, encodeUcs2<true>>},
    {WE_CSC_UTF_8, WE_CSC_UCS_2LE, convert<decodeUtf8, encodeUcs2<false>>},
    {WE_CSC_UTF_8, WE_CSC_ISO_10646_UCS_2, convertToMarked<decodeUtf8, encodeUcs2<true>>},
    {WE_CSC_US_ASCII, WE_CSC_UTF_16BE, convert<decodeAscii, encodeUtf16<true>>},
    {WE_CSC_US_ASCII, WE_CSC_UTF_16LE, convert<decodeAscii, encodeUtf16<false>>},
    {WE_CSC_ISO_8859_1, WE_CSC_UTF_16BE, convert<decodeLatin1, encodeUtf16<true>>},
    {WE_CSC_ISO_8859_1, WE_CSC_UTF_16LE, convert<decodeLatin1, encodeUtf16<false>>},
    {WE_CSC_UTF_16BE, WE_CSC_UTF_16LE, convert<decodeUtf16<true>, encodeUtf16<false>>},
    {WE_CSC_ISO_8859_2, WE_CSC_UTF_8, convert<decodeHighTable<kLatin2High>, encodeUtf8>},
    {WE_CSC_UTF_8, WE_CSC_ISO_8859_2, convert<decodeUtf8, encodeHighTable<kLatin2High>>},
    {WE_CSC_ISO_8859_8, WE_CSC_UTF_8, convert<decodeHighTable<kHebrewHigh>, encodeUtf8>},
    {WE_CSC_UTF_8, WE_CSC_ISO_8859_8, convert<decodeUtf8, encodeHighTable<kHebrewHigh>>},
    {WE_CSC_UTF_8, WE_CSC_UTF_8, convert<decodeUtf8, encodeUtf8Copy>},
    {WE_CSC_GBK, WE_CSC_UTF_8, convert<decodeGbk, encodeUtf8>},
    {WE_CSC_UTF_8, WE_CSC_GBK, convert<decodeUtf8, encodeGbk>},
    {WE_CSC_UNICODE, WE_CSC_UTF_8, WE_CSC_UnicodeToUtf8},
    {WE_CSC_UTF_8, WE_CSC_UNICODE, WE_CSC_Utf8ToUnicode},
    {0, 0, nullptr},
};

// Holds only a pointer to the constant table, so deleting a handle leaves functions already looked
// up usable.
struct Handle {
    const WE_CSC_ENTRY* table;
};

}  // namespace

int WE_CSC_Create(WE_HANDLE* out) {
    if (!out) return WE_CSC_CREATE_NULL_OUT;
    // The non-throwing form turns a failed allocation into a status code instead of an exception.
    Handle* h = new (std::nothrow) Handle{kTable};
    if (!h) return WE_CSC_CREATE_NO_MEMORY;
    *out = h;
    return WE_CSC_CREATE_OK;
}

// Accepts a null argument and a handle that is already null, so deleting twice through the same
// variable is harmless. Other copies of the handle are left dangling.
void WE_CSC_Delete(WE_HANDLE* handle) {
    if (!handle) return;
    delete static_cast<Handle*>(*handle);
    *handle = nullptr;
}

WE_CSC_CONVERT_FUNC WE_CSC_FindFunctionByVal(WE_HANDLE handle, int source, int target) {
    if (!handle) return nullptr;
    // The closing entry is recognised by its null function, not by its numbers, so every entry
    // before it must have a function.
    for (const WE_CSC_ENTRY* e = static_cast<Handle*>(handle)->table; e->convert; ++e) {
        if (e->source == source && e->target == target) return e->convert;
    }
    return nullptr;
}

// Resolves open byte orders to fixed ones, then uses the ordinary lookup. The function returned
// does not skip a mark, so the caller must start *length bytes into the text; otherwise the mark
// is converted as U+FEFF.
WE_CSC_CONVERT_FUNC WE_CSC_FindFunctionByROM(WE_HANDLE handle, int source, int target, const char* text, long* length) {
    const long textLength = length ? *length : 0;
    // The entry length is saved first because the same variable returns the mark length, which
    // stays 0 for sources with a fixed order.
    if (length) *length = 0;
    // The fixed-order targets write no mark, unlike the table's entries for 1000 and 1015.
    if (target == WE_CSC_ISO_10646_UCS_2) target = WE_CSC_UCS_2BE;
    if (target == WE_CSC_UTF_16) target = WE_CSC_UTF_16BE;
    if (source == WE_CSC_ISO_10646_UCS_2 || source == WE_CSC_UTF_16) {
        const bool ucs2 = source == WE_CSC_ISO_10646_UCS_2;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
        bool little = false;
        bool mark = false;
        if (!text || textLength < 2) {
            // Too short to tell: big-endian.
        } else if (p[0] == 0xFE && p[1] == 0xFF) {
            mark = true;
        } else if (p[0] == 0xFF && p[1] == 0xFE) {
            mark = true;
            little = true;
        } else if (p[0] != 0 && p[1] == 0) {
            little = true;  // "A\0": the low byte comes first
        }
        if (length) *length = mark ? 2 : 0;
        if (ucs2) {
            source = little ? WE_CSC_UCS_2LE : WE_CSC_UCS_2BE;
        } else {
            source = little ? WE_CSC_UTF_16LE : WE_CSC_UTF_16BE;
        }
    }
    return WE_CSC_FindFunctionByVal(handle, source, target);
}

int WE_CSC_Char_Utf8ToUnicode(WE_HANDLE, const char* text, long length, uint32_t* codePoint) {
    if (!text || !codePoint || length <= 0) return 0;
    uint32_t cp = 0;
    int k = decodeUtf8(reinterpret_cast<const uint8_t*>(text), length, cp);
    if (k == 0) return 0;
    // On this path, as on the 0 returns, *codePoint keeps its previous value.
    if (cp == kInvalid) return -1;
    *codePoint = cp;
    return k;
}

int WE_CSC_Char_UnicodeToUtf8(WE_HANDLE, uint32_t codePoint, char* out) {
    // The limit is the 21 bits that four bytes can carry; a larger value would spill into the
    // marker bits of the lead byte.
    if (!out || codePoint >= 0x200000) return 0;
    return encodeUtf8Raw(codePoint, reinterpret_cast<uint8_t*>(out));
}

int WE_CSC_UnicodeToUtf8(WE_HANDLE, const char* in, long* inLen, char* out, long* outLen) {
    // The byte order is fixed by the template argument, not taken from the host, and a leading
    // mark is not treated specially.
    return runConversion(decodeUtf16<false>, encodeUtf8, nullptr, 0, in, inLen, out, outLen);
}

int WE_CSC_Utf8ToUnicode(WE_HANDLE, const char* in, long* inLen, char* out, long* outLen) {
    return runConversion(decodeUtf8, encodeUtf16<false>, nullptr, 0, in, inLen, out, outLen);
}
