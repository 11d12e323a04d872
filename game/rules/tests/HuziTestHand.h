// Hands written as faces for the rule-table tests: "1".."10" are the small
// faces, "A1".."A10" the big ones (as the log text writes them). Each face
// is given its copies in order, so the ids of one test never repeat.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/HuziTypes.h"

namespace huzitest {

inline int ParseFace(const std::string& token) {
    if (token[0] == 'A') {
        return 10 + std::stoi(token.substr(1));
    }
    return std::stoi(token);
}

inline std::vector<int> Faces(const char* text) {
    std::vector<int> faces;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        faces.push_back(ParseFace(token));
    }
    return faces;
}

// Hands out the copies of each face: copy k of small value v is v-1+10k,
// of big value v the same plus 40.
struct Deck {
    int used[SK_FACE_SLOTS] = {};
    int Take(int face) {
        const int copy = used[face]++;
        const int value = (face - 1) % 10 + 1;
        return (face > 10 ? 40 : 0) + copy * 10 + value - 1;
    }
};

struct Hand {
    int ids[HUZI_HAND_SLOTS];
    int counts[SK_FACE_SLOTS] = {};
};

inline Hand MakeHand(Deck& deck, const char* text) {
    Hand hand;
    for (int& id : hand.ids) {
        id = -1;
    }
    int slot = 0;
    for (int face : Faces(text)) {
        hand.ids[slot++] = deck.Take(face);
        ++hand.counts[face];
    }
    return hand;
}

inline _tagCARDS_UNIT MakeLaid(Deck& deck, int kind, const char* text, int chair = 0) {
    _tagCARDS_UNIT unit = {{-1, -1, -1, -1}, chair, kind};
    int slot = 0;
    for (int face : Faces(text)) {
        unit.nCardIDs[slot++] = deck.Take(face);
    }
    return unit;
}

inline _tagHU_UNIT Unit(int kind, const char* text) {
    _tagHU_UNIT unit = {kind, {-1, -1, -1, -1}};
    int slot = 0;
    for (int face : Faces(text)) {
        unit.nFaces[slot++] = face;
    }
    return unit;
}

inline std::vector<int> UnitFaces(const _tagHU_UNIT& unit) {
    std::vector<int> faces;
    for (int f : unit.nFaces) {
        if (f >= 0) {
            faces.push_back(f);
        }
    }
    return faces;
}

inline bool SameUnit(const _tagHU_UNIT& a, const _tagHU_UNIT& b) {
    return a.nKind == b.nKind && a.nFaces[0] == b.nFaces[0] && a.nFaces[1] == b.nFaces[1] &&
           a.nFaces[2] == b.nFaces[2] && a.nFaces[3] == b.nFaces[3];
}

inline std::string Describe(const _tagHU_UNIT& unit) {
    std::string s = std::to_string(unit.nKind) + ":";
    for (int f : unit.nFaces) {
        s += " " + std::to_string(f);
    }
    return s;
}

inline _tagHU_UNIT U(int kind, const char* faces) { return Unit(kind, faces); }

const int K = HUZI_UNIT_KAN, C = HUZI_UNIT_CHI, P = HUZI_UNIT_PAIR;
const int OTHER = HUZI_HU_OTHER, SELF = HUZI_HU_SELF;

// Hu units with known points and card counts for the scoring tests.
// Units of 15 points with one red card (A2): kan 3, kan A5, A1-A2-A3.
inline const std::vector<_tagHU_UNIT> kOneRed = {U(K, "3 3 3"), U(K, "A5 A5 A5"), U(C, "A1 A2 A3")};
// 15 points, three red: no red multiplier.
inline const std::vector<_tagHU_UNIT> kThreeRed = {U(K, "A2 A2 A2"), U(K, "A5 A5 A5"), U(K, "3 3 3")};
// 15 points, four red.
inline const std::vector<_tagHU_UNIT> kFourRed = {U(K, "A2 A2 A2"), U(C, "6 7 8"), U(K, "A5 A5 A5"), U(K, "3 3 3")};
// 15 points, no red.
inline const std::vector<_tagHU_UNIT> kBlack = {U(K, "A9 A9 A9"), U(K, "A8 A8 A8"), U(K, "3 3 3")};
// 18 points, ten red.
inline const std::vector<_tagHU_UNIT> kTenRed = {U(K, "2 2 2"), U(K, "10 10 10"), U(K, "A7 A7 A7"), U(C, "6 7 8"),
                                                 U(K, "A5 A5 A5")};
// 18 points, thirteen red.
inline const std::vector<_tagHU_UNIT> kThirteenRed = {U(K, "2 2 2"), U(K, "10 10 10"), U(K, "A7 A7 A7"),
                                                      U(K, "A2 A2 A2"), U(C, "6 7 8")};
// 36 points, eighteen big cards, no red.
inline const std::vector<_tagHU_UNIT> kBig = {U(K, "A1 A1 A1"), U(K, "A3 A3 A3"), U(K, "A4 A4 A4"),
                                              U(K, "A5 A5 A5"), U(K, "A6 A6 A6"), U(K, "A8 A8 A8")};
// 18 points, eighteen small cards, no red.
inline const std::vector<_tagHU_UNIT> kSmall = {U(K, "1 1 1"), U(K, "3 3 3"), U(K, "4 4 4"),
                                                U(K, "5 5 5"), U(K, "6 6 6"), U(K, "8 8 8")};

// The nine multiplier fields in offset order (36 .. 68).
template <class Details>
std::vector<int> Multipliers(const Details& d) {
    return {d.nRedMultiple,         d.nBlackMultiple,  d.nOneRedMultiple,  d.nBigMultiple,    d.nSmallMultiple,
            d.nAllTripletsMultiple, d.nTenRedMultiple, d.nManyRedMultiple, d.nShuaHouMultiple};
}

struct LaidGroup {
    int kind;
    const char* faces;
};

inline std::vector<_tagCARDS_UNIT> MakeLaidList(Deck& deck, const std::vector<LaidGroup>& groups) {
    std::vector<_tagCARDS_UNIT> laid;
    for (const LaidGroup& l : groups) {
        laid.push_back(MakeLaid(deck, l.kind, l.faces));
    }
    return laid;
}

// One scoring run: laid groups and hu units scored at a deal position.
struct GainsCase {
    const char* rule;
    std::vector<LaidGroup> laid;
    std::vector<_tagHU_UNIT> units;
    int dealPos;
    unsigned int flags;
    int total, base;
    std::vector<int> multipliers;  // the nine fields at 36 .. 68
    int score;
};

template <class Table, class Details>
void CheckGains(const GainsCase& c) {
    Table table;
    Deck deck;
    const std::vector<_tagCARDS_UNIT> laid = MakeLaidList(deck, c.laid);
    Details details;
    std::memset(&details, 0x33, sizeof(details));  // bytes 16..143 are cleared by the scoring
    const size_t room = sizeof(details.huUnits) / sizeof(details.huUnits[0]);
    ASSERT_LE(c.units.size(), room) << c.rule;
    details.nUnitCount = static_cast<int>(c.units.size());
    for (size_t i = 0; i < c.units.size(); ++i) {
        details.huUnits[i] = c.units[i];
    }
    EXPECT_EQ(table.CalcHuGains(0, -1, c.dealPos, laid, details, c.flags), c.score) << c.rule;
    EXPECT_EQ(details.nTotalPoints, c.total) << c.rule;
    EXPECT_EQ(details.nBase, c.base) << c.rule;
    EXPECT_EQ(Multipliers(details), c.multipliers) << c.rule;
    EXPECT_EQ(details.nHuFlags, 0x33333333) << c.rule;  // outside the scored bytes
    EXPECT_EQ(details.nReserved2[17], 0) << c.rule;
}

}  // namespace huzitest
