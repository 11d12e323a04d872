#include "engine/gl/Blend.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

static_assert(sizeof(Pixel) == 4, "a pixel is four bytes");

// x / 255 rounded down, exact for 0 <= x <= 65534.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// The alpha bytes of two pixels read as one 64-bit word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr uint64_t kAlphaBytes = 0x000000FF000000FFull;
#else
constexpr uint64_t kAlphaBytes = 0xFF000000FF000000ull;
#endif

// Of eight pixels: whether every alpha is 255 (opaque) or every alpha is 0 (clear).
struct Alphas {
    bool opaque;
    bool clear;
};
inline Alphas alphasOfEight(const Pixel* p) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    const uint64_t all = w[0] & w[1] & w[2] & w[3];
    const uint64_t any = w[0] | w[1] | w[2] | w[3];
    return Alphas{(all & kAlphaBytes) == kAlphaBytes, (any & kAlphaBytes) == 0};
}

// Straight-alpha "over" onto a pixel that is neither empty nor opaque.
void overTranslucent(Pixel& dst, Pixel src) {
    const int sa = src.a;
    const int da = dst.a * (255 - sa) / 255;
    const int oa = sa + da;
    auto ch = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da + oa / 2) / oa); };
    dst = Pixel{ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), static_cast<uint8_t>(oa)};
}

// src over n opaque dst pixels. The formula of blendOver over an opaque
// pixel, (s * a + d * (255 - a) + 127) / 255, also gives s for a = 255 and
// d for a = 0, so one form serves every source pixel.
void overOpaque(Pixel* dst, const Pixel* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127), c128 = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Four pixels at a time, each channel in 16 bits.
    auto half = [&](__m128i s, __m128i d) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(c255, a)));
        // div255(x + 127) = (x + 128 + ((x + 127) >> 8)) >> 8, all below 65536.
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(x, c127), 8);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, c128), high), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = src[i].a, da = 255 - a;
        auto ch = [&](uint32_t s, uint32_t d) { return static_cast<uint8_t>(div255(s * a + d * da + 127)); };
        dst[i] = Pixel{ch(src[i].r, dst[i].r), ch(src[i].g, dst[i].g), ch(src[i].b, dst[i].b), 255};
    }
}

// src over n dst pixels: several at once where dst is opaque.
void overMixed(Pixel* dst, const Pixel* src, int n) {
    if (n == 8 && alphasOfEight(dst).opaque) {
        overOpaque(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i) blendOver(dst[i], src[i]);
}

}  // namespace

void blendOver(Pixel& dst, Pixel src) {
    if (src.a == 0) return;
    if (src.a == 255 || dst.a == 0) {
        dst = src;
        return;
    }
    if (dst.a != 255) {
        overTranslucent(dst, src);
        return;
    }
    overOpaque(&dst, &src, 1);
}

void blendRowOver(Pixel* dst, const Pixel* src, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const Alphas a = alphasOfEight(src + i);
        if (a.clear) continue;
        if (a.opaque) std::memcpy(dst + i, src + i, 8 * sizeof(Pixel));
        else overMixed(dst + i, src + i, 8);
    }
    if (i < n) overMixed(dst + i, src + i, n - i);
}

}  // namespace eng
