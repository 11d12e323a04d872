// The product variant's differences: its hu threshold, its waiting search,
// the places of its multipliers and its score, its record of five units and
// its four chairs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <vector>

#include "framework/Random.h"
#include "game/rules/GameTable.h"
#include "game/rules/ZeltGameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// In each case the number before the list of nine is the base, which grows by one for every three
// points: 15 and 16 points give 1, 18 give 2, 33 give 7. The last number is the score, the base
// times the sum of the multipliers. The big case has 18 big cards, so 18 - 12 = 6 joins the 5 for
// no red, and 7 x (5 + 6) = 77.
TEST(ZeltRulesTest, ScoringPlacesTheMultipliersAtTheVariantsOffsets) {
    // Fields listed at 36 red, 40 black, 44 one red, 48 big, 52 small,
    // 56 all triplets, 60 ten red, 64 many red, 68 ShuaHou.
    const std::vector<_tagHU_UNIT> bigKans = {U(K, "A1 A1 A1"), U(K, "A3 A3 A3"), U(K, "A4 A4 A4"), U(K, "A5 A5 A5"),
                                              U(K, "A6 A6 A6")};
    // Five kans and the laid peng 8 make 18 small cards, none of them a 2, 7 or 10. The small
    // multiplier is 18 - 8 = 10 and the one for no red is 5, so base 1 scores 15.
    const std::vector<_tagHU_UNIT> smallKans = {U(K, "1 1 1"), U(K, "3 3 3"), U(K, "4 4 4"), U(K, "5 5 5"),
                                                U(K, "6 6 6")};
    const GainsCase cases[] = {
        {"no red: 5 at 40", {}, kBlack, 70, OTHER, 15, 1, {0, 5, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"four red: 2 at 40", {}, kFourRed, 70, OTHER, 15, 1, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 2},
        {"four red with the 80th card: the sum + 4", {}, kFourRed, 80, OTHER, 15, 1, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 6},
        {"one red: 4 at 48", {}, kOneRed, 70, OTHER, 15, 1, {0, 0, 0, 4, 0, 0, 0, 0, 0}, 4},
        {"80th card and no multiplier: base x 4", {}, kThreeRed, 80, OTHER, 15, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"eighteen big cards (a laid peng A8): big - 12 at 48",
         {{HUZI_UNIT_PENG, "A8 A8 A8"}},
         bigKans,
         70,
         OTHER,
         33,
         7,
         {0, 5, 0, 6, 0, 0, 0, 0, 0},
         77},
        {"eighteen small cards (a laid peng 8): small - 8 at 52",
         {{HUZI_UNIT_PENG, "8 8 8"}},
         smallKans,
         70,
         OTHER,
         16,
         1,
         {0, 5, 0, 0, 10, 0, 0, 0, 0},
         15},
        {"ten red: 3 at 60", {}, kTenRed, 70, OTHER, 18, 2, {0, 0, 0, 0, 0, 0, 3, 0, 0}, 6},
        {"thirteen red: red - 9 at 64", {}, kThirteenRed, 70, OTHER, 18, 2, {0, 0, 0, 0, 0, 0, 0, 4, 0}, 8},
        {"own card: +3 as in the plain scoring", {}, kOneRed, 70, SELF, 18, 2, {0, 0, 0, 4, 0, 0, 0, 0, 0}, 8},
    };
    for (const GainsCase& c : cases) {
        CheckGains<CZeltGameTable, _tagZELT_HU_DETAILS>(c);
    }
}

// The last card adds 4 to the sum, so base 3 with no counted multiplier gives 3 x 4 = 12. Without
// it the sum is empty and the base stands alone as 3; a red multiple of 3 would have made it 9 if
// it counted.
TEST(ZeltRulesTest, TheScoreCountsOffsets40To68AndTheLastCardAddsFour) {
    _tagZELT_HU_DETAILS zelt{};
    zelt.nBase = 3;
    zelt.nRedMultiple = 3;  // offset 36 is not the variant's
    zelt.nLastCard = 1;
    EXPECT_EQ(ZELT_GetTotalHuPoint(zelt), 12);
    _tagHU_DETAILS plain{};
    plain.nBase = 3;
    plain.nRedMultiple = 3;
    plain.nLastCard = 1;
    EXPECT_EQ(HUZI_GetTotalHuPoint(plain), 15);
    zelt.nLastCard = 0;
    EXPECT_EQ(ZELT_GetTotalHuPoint(zelt), 3);
    zelt.nShuaHouMultiple = 4;
    EXPECT_EQ(ZELT_GetTotalHuPoint(zelt), 12);
}

// A small peng brings 1 point, the kan of 3 brings 3 and the run 5-6-7 none. Two pengs thus give 5
// points and fail, three give 6 and pass; the plain table refuses both.
TEST(ZeltRulesTest, ASplitNeedsSixPoints) {
    struct Case {
        const char* rule;
        std::vector<LaidGroup> laid;
        int zelt, plain;
    } cases[] = {
        {"two small pengs and kan 3: 5 points", {{HUZI_UNIT_PENG, "4 4 4"}, {HUZI_UNIT_PENG, "8 8 8"}}, 0, 0},
        {"three small pengs and kan 3: 6 points",
         {{HUZI_UNIT_PENG, "4 4 4"}, {HUZI_UNIT_PENG, "8 8 8"}, {HUZI_UNIT_PENG, "9 9 9"}},
         1,
         0},
    };
    for (const Case& c : cases) {
        Deck deck;
        const std::vector<_tagCARDS_UNIT> laid = MakeLaidList(deck, c.laid);
        const Hand hand = MakeHand(deck, "3 3 3 5 6 7");
        CZeltGameTable zelt;
        _tagZELT_HU_DETAILS zd{};
        // The counts are copied before each call, so nothing the first table does to them can
        // reach the second.
        Hand h = hand;
        EXPECT_EQ(zelt.CalcCommHu(0, -1, -1, h.counts, laid, zd, 70), c.zelt) << c.rule;
        if (c.zelt) {
            // The record lists the two units split from the hand; the three laid pengs are not
            // among them, though their points count.
            ASSERT_EQ(zd.nUnitCount, 2) << c.rule;
            EXPECT_TRUE(SameUnit(zd.huUnits[0], U(K, "3 3 3"))) << c.rule;
            EXPECT_TRUE(SameUnit(zd.huUnits[1], U(C, "5 6 7"))) << c.rule;
        }
        CGameTable plain;
        _tagHU_DETAILS pd{};
        h = hand;
        EXPECT_EQ(plain.CalcCommHu(0, -1, -1, h.counts, laid, pd, 70), c.plain) << c.rule;
    }
}

TEST(ZeltRulesTest, ALaidSmellySaoWaitsForItsPao) {
    // Laid smelly sao A5 (6 points); hand 4 5 6 8 8.
    //  8: kan 8 (3) and 4-5-6: 9 points.
    //  A5: the smelly sao becomes a pao (9), 4-5-6 and the pair 8 8.
    //  A8: 4-5-6 and the twist 8 8 A8: 6 points.
    // The plain table neither turns a smelly sao into a pao nor accepts
    // fewer than 15 points.
    Deck deck;
    const std::vector<_tagCARDS_UNIT> laid = MakeLaidList(deck, {{HUZI_UNIT_SMELLY_SAO, "A5 A5 A5"}});
    const Hand hand = MakeHand(deck, "4 5 6 8 8");
    CZeltGameTable zelt;
    std::vector<int> faces;
    EXPECT_EQ(zelt.CalcCommTing(0, hand.counts, laid, faces), 1);
    // Faces come in rising order, and the big shape starts at 11: 15 is A5 and 18 is A8.
    EXPECT_EQ(faces, (std::vector<int>{8, 15, 18}));
    CGameTable plain;
    // The list still holds the variant's three faces and must be emptied, or the check below would
    // say nothing about the plain table.
    faces.clear();
    EXPECT_EQ(plain.CalcCommTing(0, hand.counts, laid, faces), 0);
    EXPECT_TRUE(faces.empty());
}

// Seventeen cards and the drawn A8 make six kans. The plain record holds all six, while the
// variant has to refuse the hand because its record ends at five.
TEST(ZeltRulesTest, HuDetailsHoldFiveUnits) {
    // Six big kans: the plain record takes them, the variant's cannot.
    Deck deck;
    const Hand six = MakeHand(deck, "A1 A1 A1 A3 A3 A3 A4 A4 A4 A5 A5 A5 A6 A6 A6 A8 A8");
    const int card = deck.Take(18);
    CZeltGameTable zelt;
    _tagZELT_HU_DETAILS zd;
    // A pattern other than zero is used so that even a write of zeros by the failing call would
    // show in the comparison.
    std::memset(&zd, 0x11, sizeof(zd));
    const _tagZELT_HU_DETAILS before = zd;
    EXPECT_EQ(zelt.CalcHu(0, card, 0, 70, six.counts, {}, zd, 0), 0);
    EXPECT_EQ(std::memcmp(&zd, &before, sizeof(zd)), 0);
    CGameTable plain;
    _tagHU_DETAILS pd{};
    EXPECT_EQ(plain.CalcHu(0, card, 0, 70, six.counts, {}, pd, 0), 1);
    EXPECT_EQ(pd.nUnitCount, 6);

    // Four big kans with the own card: 24 + 3 points, base 5, no red: 5 at 40.
    Deck d2;
    // Eleven cards and the drawn A5 make four big kans of 6 points each. With 3 for the own card
    // that is 27, so the base is 1 + (27 - 15) / 3 = 5 and the score 5 x 5 = 25.
    const Hand four = MakeHand(d2, "A1 A1 A1 A3 A3 A3 A4 A4 A4 A5 A5");
    _tagZELT_HU_DETAILS ok{};
    ASSERT_EQ(zelt.CalcHu(0, d2.Take(15), 0, 70, four.counts, {}, ok, 0), 1);
    EXPECT_EQ(ok.nHuFlags, SELF);
    EXPECT_EQ(ok.nTotalPoints, 27);
    EXPECT_EQ(ok.nBase, 5);
    EXPECT_EQ(ok.nBlackMultiple, 5);
    EXPECT_EQ(ok.nUnitCount, 4);
    EXPECT_EQ(zelt.GetTotalHuPoint(ok), 25);
    // Four units are in the record, so this one takes the fifth and last place.
    EXPECT_EQ(ZELT_AddUnite(ok, K, 1, 1, 1, -1), 1);
    EXPECT_EQ(ZELT_AddUnite(ok, K, 2, 2, 2, -1), 0);  // a sixth unit does not fit
}

// With the clock fixed at t, the chair is predicted from the first draw after seeding with t. Both
// chair calls must match that same first draw, so each has to start from the seed again and not
// continue the sequence.
TEST(ZeltRulesTest, FirstChairsComeFromFourChairs) {
    for (long t : {7L, 1000L, 123456L}) {
        CRandom::SetClock([t] { return t; });
        srand48(t);
        const long draw = lrand48();
        CZeltGameTable zelt;
        EXPECT_EQ(zelt.CalFirstThrowChair(), draw % 4);
        EXPECT_EQ(zelt.CalFirstCatchChair(), draw % 4);
        CGameTable plain;
        EXPECT_EQ(plain.CalFirstThrowChair(), draw % 3);
    }
    // The clock is shared by everything that uses CRandom, so the fixed one is taken out again for
    // later tests.
    CRandom::SetClock(nullptr);
}

}  // namespace
