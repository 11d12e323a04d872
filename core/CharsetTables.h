// Character-set tables generated at build time from iconv (tools/charset_tablegen).
#pragma once

#include <cstdint>

namespace charset_tables {

constexpr int kGbkLeadFirst = 0x81;
constexpr int kGbkLeadCount = 126;  // 0x81..0xFE
constexpr int kGbkTrailFirst = 0x40;
constexpr int kGbkTrailCount = 191;  // 0x40..0xFE

// The one single byte above ASCII that GBK maps (0x80); 0 when none.
extern const uint16_t kGbkSingle80;
// Code point of the pair (lead, trail) at
// (lead - kGbkLeadFirst) * kGbkTrailCount + (trail - kGbkTrailFirst); 0 = unmapped.
extern const uint16_t kGbkToUcs[kGbkLeadCount * kGbkTrailCount];
// GBK code of a basic-plane code point: 0 = unmapped, below 0x100 one byte,
// otherwise lead << 8 | trail. Entries below 0x80 are 0 (ASCII maps to itself).
extern const uint16_t kUcsToGbk[65536];
// Code points of the bytes 0x80..0xFF; 0 = undefined.
extern const uint16_t kLatin2High[128];
extern const uint16_t kHebrewHigh[128];

}  // namespace charset_tables
