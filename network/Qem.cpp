/*
 * Copies and releases requests that own a body array, writes bytes as hex text, draws random
 * decimal digits and computes MD5 digests. An MD5 runs as QemMD5Init, any number of QemMD5Update
 * calls, then QemMD5Final; the context carries the chaining state, the bit count and the
 * unfinished block between them. QemMD5Hex does the whole sequence for one string and returns its
 * digest through the hex helper.
 */
#include "network/Qem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The body must come from new[]. Nulling the pointer makes a second call harmless; bodyLength
// keeps its value.
void QemClearRequest(REQUEST* request) {
    if (!request) return;
    delete[] request->body;
    request->body = nullptr;
}

void QemCopyRequest(REQUEST* dst, const REQUEST* src) {
    if (!dst || !src || dst == src) return;
    *dst = *src;
    // The struct assignment made both requests point at one array. Dropping the shared pointer at
    // once keeps dst from freeing src's body, also when there is nothing to copy.
    dst->body = nullptr;
    if (src->bodyLength > 0 && src->body) {
        dst->body = new char[src->bodyLength];
        std::memcpy(dst->body, src->body, static_cast<std::size_t>(src->bodyLength));
    }
}

namespace {
const char kHexDigits[] = "0123456789abcdef";
}

// Appends to text and keeps what is already there; the high half of a byte comes first, so 0x4F
// adds "4f".
void QemConvertHexToStr(const unsigned char* bytes, std::size_t n, std::string& text) {
    text.reserve(text.size() + 2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(kHexDigits[bytes[i] >> 4]);
        text.push_back(kHexDigits[bytes[i] & 0x0F]);
    }
}

std::string to_hex(const unsigned char* bytes, std::size_t n) {
    std::string s;
    QemConvertHexToStr(bytes, n, s);
    return s;
}

int QemCreateRandomNumbers(int* out, int digits) {
    if (!out || digits < 0 || digits > 8) return 0;
    srand48(static_cast<long>(std::time(nullptr)));
    int value = 0;
    // Digits 4, 0, 7 give 407, but 0, 0, 7 give 7, so the value may show fewer places than asked
    // for. Eight digits reach at most 99999999, which fits an int.
    for (int i = 0; i < digits; ++i) value = value * 10 + static_cast<int>(lrand48() % 10);
    *out = value;
    return 1;
}

int QemCreateRandomBytes(char* out, int n) {
    if (!out || n < 0 || n > 32) return 0;
    srand48(static_cast<long>(std::time(nullptr)));
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>('0' + lrand48() % 10);
    return 1;
}

int QemCreateUniqueID(char* out) {
    if (!out) return 0;
    char digits[32];
    QemCreateRandomBytes(digits, 32);
    std::string hex;
    QemConvertHexToStr(reinterpret_cast<const unsigned char*>(digits), sizeof digits, hex);
    std::memcpy(out, hex.data(), 31);
    return 1;
}

// MD5 as in RFC 1321.
namespace {

const uint32_t kInitialState[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// A single 1 bit followed by zeros. QemMD5Final takes up to all 64 bytes of it.
const unsigned char kPadding[64] = {0x80};

// T[i] = floor(2^32 * |sin(i + 1)|).
const uint32_t kTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// One row per round of 16 steps, used in turn by i % 4.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline void step(uint32_t& a, uint32_t f, uint32_t x, uint32_t t, int s, uint32_t b) { a = b + rotl(a + f + x + t, s); }

void transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    // Words are assembled low byte first by shifts, so the result does not depend on the host's
    // byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // The second round reads the words in the order 1, 6, 11, 0 and so on; the later
            // rounds use their own strides.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        step(a, f, x[g], kTable[i], kShift[i / 16][i % 4], b);
        // The variables change roles after each step: the value just computed in a becomes b, and
        // the old d becomes the next a.
        uint32_t tmp = d;
        d = c;
        c = b;
        b = a;
        a = tmp;
    }
    // Adding the block's result to the incoming state chains the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void encodeLe(unsigned char* out, const uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        out[4 * i] = static_cast<unsigned char>(in[i]);
        out[4 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

}  // namespace

// A non-null state must point to four words, which replace the standard start values; the rest of
// the context begins at zero.
void QemMD5Init(QemMD5Context* ctx, const uint32_t* state) {
    std::memset(ctx, 0, sizeof *ctx);
    std::memcpy(ctx->state, state ? state : kInitialState, sizeof ctx->state);
}

void QemMD5Update(QemMD5Context* ctx, const unsigned char* data, std::size_t len) {
    if (!data || len == 0) return;
    // count holds bits, so after 70 bytes it is 560 and index is 6, the number of bytes waiting in
    // buffer.
    std::size_t index = (ctx->count[0] >> 3) & 0x3F;
    // The 64-bit sum carries from the low count word into the high one.
    uint64_t bits = (static_cast<uint64_t>(ctx->count[1]) << 32 | ctx->count[0]) + static_cast<uint64_t>(len) * 8;
    ctx->count[0] = static_cast<uint32_t>(bits);
    ctx->count[1] = static_cast<uint32_t>(bits >> 32);
    std::size_t i = 0;
    std::size_t room = 64 - index;
    // With 60 bytes waiting and 70 new ones, 4 complete the buffer, 64 are hashed straight from
    // data and 2 stay for the next call.
    if (len >= room) {
        std::memcpy(ctx->buffer + index, data, room);
        transform(ctx->state, ctx->buffer);
        for (i = room; i + 64 <= len; i += 64) transform(ctx->state, data + i);
        index = 0;
    }
    if (len > i) std::memcpy(ctx->buffer + index, data + i, len - i);
}

void QemMD5Final(QemMD5Context* ctx) {
    unsigned char bits[8];
    // The length is saved before padding, because the padding updates also raise count.
    encodeLe(bits, ctx->count, 2);
    std::size_t index = (ctx->count[0] >> 3) & 0x3F;
    // Padding stops 8 bytes short of a block end, so the length fills the block exactly. Index 3
    // takes 53 bytes; index 60 has no room left for the length and takes 60, running into a second
    // block.
    std::size_t padLen = index < 56 ? 56 - index : 120 - index;
    QemMD5Update(ctx, kPadding, padLen);
    QemMD5Update(ctx, bits, 8);
    encodeLe(ctx->digest, ctx->state, 4);
}

std::string QemMD5Hex(const std::string& text) {
    QemMD5Context ctx;
    QemMD5Init(&ctx, nullptr);
    QemMD5Update(&ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    QemMD5Final(&ctx);
    return to_hex(ctx.digest, 16);
}

// Upper-case digits pass too, although to_hex writes lower case. The cast in the loop keeps
// negative char values out of isxdigit, where they would be undefined.
bool isMD5HexText(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
