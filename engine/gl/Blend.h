// Straight-alpha "over" blending of the software canvas, for one pixel and
// for rows of pixels: rows skip clear source pixels, copy opaque ones and
// blend the rest several at a time where the target is opaque, always with
// the one-pixel results.
#pragma once

#include "engine/gl/Image.h"

namespace eng {

// src drawn over dst.
void blendOver(Pixel& dst, Pixel src);

// src[i] drawn over dst[i] for n pixels (the two rows do not overlap).
void blendRowOver(Pixel* dst, const Pixel* src, int n);

// a * b / 255, rounded to the nearest.
inline uint8_t mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

}  // namespace eng
