// Rank titles by a threshold: the first row, from the top, whose threshold a
// value reaches. Titles are kept as UTF-8 in the program and handed out GBK.
#pragma once

#include <cstddef>

struct RankTitle {
    int atLeast;
    const char* utf8;
};

// Copies the GBK title into text (at least 16 bytes, always terminated);
// lowest is the title below the last row.
void copyRankTitle(const RankTitle* rows, std::size_t count, const char* lowest, int value, char* text);

template <std::size_t N>
void copyRankTitle(const RankTitle (&rows)[N], const char* lowest, int value, char* text) {
    copyRankTitle(rows, N, lowest, value, text);
}
