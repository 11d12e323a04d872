/*
 * Finds the title a value earns, converts it with GbText and copies it into the caller's buffer.
 */
#include "framework/RankTitle.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/GbText.h"

namespace {

constexpr std::size_t kTitleSize = 16;

}  // namespace

void copyRankTitle(const RankTitle* rows, std::size_t count, const char* lowest, int value, char* text) {
    if (!text) return;
    const char* title = lowest;
    // Rows must descend by threshold: with 100 above 50, value 120 stops at the 100 row.
    for (std::size_t i = 0; i < count; ++i) {
        if (value >= rows[i].atLeast) {
            title = rows[i].utf8;
            break;
        }
    }
    const std::string& gb = GbText(title);
    const std::size_t n = std::min(gb.size(), kTitleSize - 1);
    std::memcpy(text, gb.data(), n);
    text[n] = '\0';
}
