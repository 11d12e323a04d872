// Hu search and scoring of the plain variant: worked hands whose expected
// values follow from the rules by hand (the comment of each case names the
// rule it shows).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rules/GameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// Rows are filled by position, so the order of these members is part of each table row below. When
// result is 0 the members after it are placeholders: WorkedHands moves on to the next row before
// it reads them.
struct HuCase {
    const char* rule;
    std::vector<LaidGroup> laid;
    const char* held;
    const char* card;  // nullptr: no card (-1)
    int cardChair;     // the chair is 0
    // 61 doubles the points of the chair's own card and 80 adds 2 to an existing multiplier sum;
    // the rows use 60 or 70 where neither rule should show.
    int dealPos;
    // With 1, five kans in the hand are a hu even if the other cards do not split; with 0 the same
    // hand fails.
    int checkStart;
    int result;
    // On success:
    int flags, total, base, score;
    // Compared index by index, so the order counts: laid groups first, then a ti or pao made in
    // the hand, kans, chis and the pair last.
    std::vector<_tagHU_UNIT> units;
};

// A laid group as the details carry it: a place without a card has face 0.
_tagHU_UNIT L(int kind, const char* faces) {
    _tagHU_UNIT unit = Unit(kind, faces);
    for (int& f : unit.nFaces) {
        // Hand groups keep the negative face that marks an empty place, laid ones do not. The laid
        // peng A3 A3 A3 is therefore expected as 13 13 13 0, while a ti fills all four places and
        // stays as it is.
        f = f < 0 ? 0 : f;
    }
    return unit;
}

// Runs CalcHu for a case; details start from a pattern to show they are
// untouched when there is no hu.
int RunHu(CGameTable& table, const HuCase& c, _tagHU_DETAILS& details) {
    // Laid groups, hand and card are all taken from this one deck, so a row has to describe cards
    // that one deck can supply together.
    Deck deck;
    const std::vector<_tagCARDS_UNIT> laid = MakeLaidList(deck, c.laid);
    const Hand hand = MakeHand(deck, c.held);
    const int card = c.card ? deck.Take(ParseFace(c.card)) : -1;
    // Without a card the chair is passed as -1 too, so the cardChair of the start-hand rows has no
    // effect; they still expect the SELF flag. The arguments do not follow the order of the row:
    // the hand and laid groups stand between dealPos and checkStart.
    return table.CalcHu(0, card, c.card ? c.cardChair : -1, c.dealPos, hand.counts, laid, details, c.checkStart);
}

// A hu needs 15 points. The base is 1 at 15 and grows by 1 for each full 3 points above: 23 points
// give (23 - 15) / 3 + 1 = 3. The score is the base times the sum of the multipliers, not their
// product, so the row with six laid groups scores 3 x (5 + 4 + 5) = 42. Without a multiplier the
// factor is 1.
TEST(HuziHuTest, WorkedHands) {
    // Hand A: A1 A2 A2 A3 A7 5 5 5 6 7 8 waits for A10: kan 5 (3 points),
    // 6-7-8 (0), A1-A2-A3 (6), A2-A7-A10 (6) = 15 points, five red cards.
    const char* handA = "A1 A2 A2 A3 A7 5 5 5 6 7 8";
    // The red faces are 2, 7 and 10 in both sizes. Here they are the 7 of 6-7-8, both A2, A7 and
    // A10, which makes five, a number without a multiplier.
    const std::vector<_tagHU_UNIT> unitsA = {U(K, "5 5 5"), U(C, "6 7 8"), U(C, "A1 A2 A3"), U(C, "A2 A7 A10")};
    // Hand B: the same with kan 9 and 3-4-5: four red cards (red multiplier 2).
    const char* handB = "A1 A2 A2 A3 A7 9 9 9 3 4 5";
    // Swapping 6-7-8 for 3-4-5 removes the small 7 and leaves A2, A2, A7 and A10. The points do
    // not change, since kan 9 is also worth 3 and 3-4-5 nothing.
    const std::vector<_tagHU_UNIT> unitsB = {U(K, "9 9 9"), U(C, "3 4 5"), U(C, "A1 A2 A3"), U(C, "A2 A7 A10")};

    // Neighbouring rows often differ in one input, so that the rule in question alone changes the
    // result. In the five-kan row the leftover A2 and A7 are red, yet black x5 is expected: only
    // the recorded kans are scored. The row of six big kans gets no x5 for all triplets because
    // that needs seven groups, hence 9 x (5 + 6) = 99. A change to a hand needs its points, red
    // cards and big cards counted again.
    const HuCase cases[] = {
        {"15 points with another chair's card: base 1, no multiplier (5 red), score 1",
         {},
         handA,
         "A10",
         1,
         70,
         0,
         1,
         OTHER,
         15,
         1,
         1,
         unitsA},
        {"the chair's own card adds 3: 18 points, base 2", {}, handA, "A10", 0, 70, 0, 1, SELF, 18, 2, 2, unitsA},
        {"the 61st card doubles instead: 30 points, base 6, no self-draw bonus",
         {},
         handA,
         "A10",
         0,
         61,
         0,
         1,
         SELF,
         30,
         6,
         6,
         unitsA},
        {"the 80th card with no multiplier: the score is the base",
         {},
         handA,
         "A10",
         1,
         80,
         0,
         1,
         OTHER,
         15,
         1,
         1,
         unitsA},
        {"the 80th card with the red multiplier 2: base x (2 + 2)",
         {},
         handB,
         "A10",
         0,
         80,
         0,
         1,
         SELF,
         18,
         2,
         8,
         unitsB},
        {"another chair's 5 on two held 5s: the three 5s stay in the hand (5-6-7, 5-5-A5)",
         {},
         "5 5 6 7 A5 A9 A9 A9 A8 A8 A8 A1 A2 A3",
         "5",
         2,
         70,
         0,
         1,
         OTHER,
         18,
         2,
         2,
         {U(K, "A8 A8 A8"), U(K, "A9 A9 A9"), U(C, "5 6 7"), U(C, "5 5 A5"), U(C, "A1 A2 A3")}},
        {"the same hand with the own 5: kan 5 leaves 6 7 A5 unsplit",
         {},
         "5 5 6 7 A5 A9 A9 A9 A8 A8 A8 A1 A2 A3",
         "5",
         0,
         70,
         0,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"a fourth 5 from another chair is a hand pao (6); the pair 3 follows; black x5",
         {},
         "5 5 5 A9 A9 A9 A8 A8 A8 3 3",
         "5",
         1,
         70,
         0,
         1,
         OTHER,
         18,
         2,
         10,
         {U(HUZI_UNIT_PAO_HAND, "5 5 5 5"), U(K, "A8 A8 A8"), U(K, "A9 A9 A9"), U(P, "3 3")}},
        {"the own fourth 5 is a ti (9): 21 + 3 points, base 4, black x5",
         {},
         "5 5 5 A9 A9 A9 A8 A8 A8 3 3",
         "5",
         0,
         70,
         0,
         1,
         SELF,
         24,
         4,
         20,
         {U(HUZI_UNIT_TI, "5 5 5 5"), U(K, "A8 A8 A8"), U(K, "A9 A9 A9"), U(P, "3 3")}},
        {"a laid peng of the card's face becomes a layout pao (9) and a pair is needed",
         {{HUZI_UNIT_PENG, "A5 A5 A5"}},
         "A2 A7 A10 A8 A8 A8 3 3",
         "A5",
         1,
         70,
         0,
         1,
         OTHER,
         21,
         3,
         3,
         {L(HUZI_UNIT_PAO_LAYOUT, "A5 A5 A5 A5"), U(K, "A8 A8 A8"), U(C, "A2 A7 A10"), U(P, "3 3")}},
        {"the same without a pair cannot hu",
         {{HUZI_UNIT_PENG, "A5 A5 A5"}},
         "A2 A7 A10 A8 A8 A8",
         "A5",
         1,
         70,
         0,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"a laid ti and a hand that splits without a pair: no hu",
         {{HUZI_UNIT_TI, "A1 A1 A1 A1"}},
         "A2 A7",
         "A10",
         0,
         70,
         0,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"a laid ti and a pair left over: 12 + 6 + 3 points, base 3",
         {{HUZI_UNIT_TI, "A1 A1 A1 A1"}},
         "A2 A7 5 5",
         "A10",
         0,
         70,
         0,
         1,
         SELF,
         21,
         3,
         3,
         {L(HUZI_UNIT_TI, "A1 A1 A1 A1"), U(C, "A2 A7 A10"), U(P, "5 5")}},
        {"six laid groups with a ti and a pair: all triplets x5, ShuaHou x4, black x5",
         {{HUZI_UNIT_TI, "A1 A1 A1 A1"},
          {HUZI_UNIT_PENG, "A3 A3 A3"},
          {HUZI_UNIT_PENG, "4 4 4"},
          {HUZI_UNIT_SAO, "5 5 5"},
          {HUZI_UNIT_PENG, "A6 A6 A6"},
          {HUZI_UNIT_PENG, "8 8 8"}},
         "A9",
         "A9",
         1,
         70,
         0,
         1,
         OTHER,
         23,
         3,
         42,
         {L(HUZI_UNIT_TI, "A1 A1 A1 A1"), L(HUZI_UNIT_PENG, "A3 A3 A3"), L(HUZI_UNIT_PENG, "4 4 4"),
          L(HUZI_UNIT_SAO, "5 5 5"), L(HUZI_UNIT_PENG, "A6 A6 A6"), L(HUZI_UNIT_PENG, "8 8 8"), U(P, "A9 A9")}},
        {"start hand of five kans: scored from the kans alone (15), black x5",
         {},
         "1 1 1 3 3 3 4 4 4 5 5 5 6 6 6 8 9 A2 A4 A7",
         nullptr,
         0,
         60,
         1,
         1,
         SELF,
         15,
         1,
         5,
         {U(K, "1 1 1"), U(K, "3 3 3"), U(K, "4 4 4"), U(K, "5 5 5"), U(K, "6 6 6")}},
        {"the same hand without the start-hand check does not split",
         {},
         "1 1 1 3 3 3 4 4 4 5 5 5 6 6 6 8 9 A2 A4 A7",
         nullptr,
         0,
         60,
         0,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"four kans are not a start-hand hu",
         {},
         "1 1 1 3 3 3 4 4 4 5 5 5 8 9 A2 A4 A7",
         nullptr,
         0,
         60,
         1,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"six big kans: 36 + 3 points, base 9, black 5 + big (18 - 12)",
         {},
         "A1 A1 A1 A3 A3 A3 A4 A4 A4 A5 A5 A5 A6 A6 A6 A8 A8",
         "A8",
         0,
         70,
         0,
         1,
         SELF,
         39,
         9,
         99,
         {U(K, "A1 A1 A1"), U(K, "A3 A3 A3"), U(K, "A4 A4 A4"), U(K, "A5 A5 A5"), U(K, "A6 A6 A6"), U(K, "A8 A8 A8")}},
        {"a complete split of 3 points is no hu", {}, "1 2 4 5 6 7 8 9 A4 A5 A6", "3", 1, 70, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const HuCase& c : cases) {
        // A new table for each row keeps one case from influencing the next.
        CGameTable table;
        _tagHU_DETAILS details;
        std::memset(&details, 0, sizeof(details));
        if (!c.result) {
            // Starting from zeros, a failed search that wrote zeros into the record would go
            // unnoticed. With the pattern any changed byte shows in the memcmp below.
            std::memset(&details, 0x5A, sizeof(details));
        }
        _tagHU_DETAILS before = details;
        ASSERT_EQ(RunHu(table, c, details), c.result) << c.rule;
        if (!c.result) {
            EXPECT_EQ(std::memcmp(&details, &before, sizeof(details)), 0) << c.rule;
            continue;
        }
        EXPECT_EQ(details.nHuFlags, c.flags) << c.rule;
        EXPECT_EQ(details.nTotalPoints, c.total) << c.rule;
        EXPECT_EQ(details.nBase, c.base) << c.rule;
        EXPECT_EQ(table.GetTotalHuPoint(details), c.score) << c.rule;
        // This has to stop the test on a mismatch, because the loop below indexes huUnits by the
        // expected count.
        ASSERT_EQ(details.nUnitCount, static_cast<int>(c.units.size())) << c.rule;
        for (size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_TRUE(SameUnit(details.huUnits[i], c.units[i]))
                << c.rule << ": unit " << i << " is " << Describe(details.huUnits[i]) << ", want "
                << Describe(c.units[i]);
        }
    }
}

// Position and source work together: the own 61st card sets the first-card flag in place of
// self-draw, while the own 80th card sets last card and self-draw at once.
TEST(HuziHuTest, BonusFlags) {
    // Hand A of the worked hands: the flags each deal position and source set.
    struct Case {
        const char* rule;
        int cardChair, dealPos;
        int selfDraw, lastCard, firstCard;
    } cases[] = {
        {"another chair's card mid-game", 1, 70, 0, 0, 0},
        {"own card mid-game: self-draw", 0, 70, 1, 0, 0},
        {"own 61st card: first card only", 0, 61, 0, 0, 1},
        {"own 80th card: last card and self-draw", 0, 80, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, "A1 A2 A2 A3 A7 5 5 5 6 7 8");
        _tagHU_DETAILS details{};
        // Face 20 is A10, since the big cards follow the ten small ones. It completes A2-A7-A10,
        // so each row is a hu and only the flags differ.
        ASSERT_EQ(table.CalcHu(0, deck.Take(20), c.cardChair, c.dealPos, hand.counts, {}, details, 0), 1);
        EXPECT_EQ(details.nSelfDraw, c.selfDraw) << c.rule;
        EXPECT_EQ(details.nLastCard, c.lastCard) << c.rule;
        EXPECT_EQ(details.nFirstCard, c.firstCard) << c.rule;
    }
}

// Checks the scoring on given groups, without a search for them. A row lists the laid groups, the
// hand groups, deal position, flags, total, base, the separate multipliers and the score.
TEST(HuziHuTest, ScoringRules) {
    // The 2 for the 80th card is not among the listed multipliers: four red cards list 2 but score
    // 1 x (2 + 2) = 4, and with an empty list the score stays at the base. The last row shows that
    // the minimum is tested before the self-draw bonus: 6 + 6 + 1 + 1 = 14 would reach 17 with the
    // extra 3, yet total and base are 0.
    const GainsCase cases[] = {
        {"one red card: x4", {}, kOneRed, 70, OTHER, 15, 1, {0, 0, 4, 0, 0, 0, 0, 0, 0}, 4},
        {"own card: +3 points", {}, kOneRed, 70, SELF, 18, 2, {0, 0, 4, 0, 0, 0, 0, 0, 0}, 8},
        {"61st card: doubled, no self-draw", {}, kOneRed, 61, SELF, 30, 6, {0, 0, 4, 0, 0, 0, 0, 0, 0}, 24},
        {"80th card: the multiplier sum + 2", {}, kOneRed, 80, OTHER, 15, 1, {0, 0, 4, 0, 0, 0, 0, 0, 0}, 6},
        {"80th card alone counts 1", {}, kThreeRed, 80, OTHER, 15, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"three red cards: no multiplier", {}, kThreeRed, 70, OTHER, 15, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"four red cards: x2; with the 80th card x4", {}, kFourRed, 80, OTHER, 15, 1, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"no red card: black x5", {}, kBlack, 70, OTHER, 15, 1, {0, 5, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"seven red cards: x2",
         {},
         {U(K, "2 2 2"), U(K, "10 10 10"), U(C, "6 7 8"), U(K, "A5 A5 A5"), U(K, "A9 A9 A9")},
         70,
         OTHER,
         18,
         2,
         {2, 0, 0, 0, 0, 0, 0, 0, 0},
         4},
        {"ten red cards: x3", {}, kTenRed, 70, OTHER, 18, 2, {0, 0, 0, 0, 0, 0, 3, 0, 0}, 6},
        {"eleven red cards: x2",
         {},
         {U(K, "2 2 2"), U(K, "10 10 10"), U(K, "A7 A7 A7"), U(C, "A1 A2 A3"), U(C, "6 7 8")},
         70,
         OTHER,
         18,
         2,
         {2, 0, 0, 0, 0, 0, 0, 0, 0},
         4},
        {"thirteen red cards: red - 9", {}, kThirteenRed, 70, OTHER, 18, 2, {0, 0, 0, 0, 0, 0, 0, 4, 0}, 8},
        {"eighteen big cards: big - 12", {}, kBig, 70, OTHER, 36, 8, {0, 5, 0, 6, 0, 0, 0, 0, 0}, 88},
        {"eighteen small cards: small - 8", {}, kSmall, 70, OTHER, 18, 2, {0, 5, 0, 0, 10, 0, 0, 0, 0}, 30},
        {"seven groups and no chi: all triplets x5 (a laid peng counts)",
         {{HUZI_UNIT_PENG, "A9 A9 A9"}},
         kBig,
         70,
         OTHER,
         39,
         9,
         {0, 5, 0, 9, 0, 5, 0, 0, 0},
         171},
        {"14 points score nothing",
         {},
         {U(K, "A5 A5 A5"), U(K, "A6 A6 A6"), U(HUZI_UNIT_PENG, "8 8 8"), U(HUZI_UNIT_PENG, "9 9 9")},
         70,
         SELF,
         0,
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0},
    };
    for (const GainsCase& c : cases) {
        CheckGains<CGameTable, _tagHU_DETAILS>(c);
    }
}

// The first result is what the chair itself counts, the second what the other chairs may see of
// it. The laid sao A5 is worth 6 and the laid peng 4 is worth 1.
TEST(HuziHuTest, PointsShownForAChair) {
    CGameTable table;
    Deck deck;
    const std::vector<_tagCARDS_UNIT> laid = {MakeLaid(deck, HUZI_UNIT_SAO, "A5 A5 A5"),
                                              MakeLaid(deck, HUZI_UNIT_PENG, "4 4 4")};
    _tagHU_DETAILS details{};
    // Face 18 is A8, so this kan adds 6 points; -1 leaves the fourth place empty.
    HUZI_AddUnite(details, K, 18, 18, 18, -1);
    int points[2] = {-1, -1};
    table.CalcHuPoint(points, 1, 1, details, laid);
    EXPECT_EQ(points[0], 6 + 1 + 6);  // the hu chair's own units count for it
    EXPECT_EQ(points[1], 1);          // a sao is hidden from the others
    // With -1 as the hu chair the details are left out, giving 6 + 1 = 7. The array still holds
    // the earlier results, so this also shows that they are overwritten and not added to.
    table.CalcHuPoint(points, 1, -1, details, laid);
    EXPECT_EQ(points[0], 7);
    EXPECT_EQ(points[1], 1);
}

// The grouping takes the ti first, then 2-7-10 as often as it fits, and does not go back. Both 2s
// are gone by the time 1-2-3 is tried.
TEST(HuziHuTest, StartHandGroupingIsGreedy) {
    CGameTable table;
    Deck deck;
    Hand hand = MakeHand(deck, "2 2 7 7 10 10 1 3 A5 A5 A5 A5");
    _tagHU_DETAILS details{};
    // The counts are reduced in place, which is why the hand is not const here. The result is 1
    // although two cards remain.
    EXPECT_EQ(table.CalcRemainHuCards(0, hand.counts, details), 1);
    ASSERT_EQ(details.nUnitCount, 3);
    EXPECT_TRUE(SameUnit(details.huUnits[0], U(HUZI_UNIT_TI, "A5 A5 A5 A5")));
    EXPECT_TRUE(SameUnit(details.huUnits[1], U(C, "2 7 10")));
    EXPECT_TRUE(SameUnit(details.huUnits[2], U(C, "2 7 10")));
    // Leftovers are not recorded; 1-2-3 came after 2-7-10 and found no 2.
    EXPECT_EQ(hand.counts[1], 1);
    EXPECT_EQ(hand.counts[3], 1);
    // Of the three recorded groups the ti counts and the two chis do not.
    EXPECT_EQ(table.GetGangCount(details), 1);
}

// A full record refuses a further group with 0 and keeps its count, so a caller has to look at the
// result to know whether the group was stored.
TEST(HuziHuTest, AddUniteKeepsWithinTheRecord) {
    _tagHU_DETAILS details{};
    for (int i = 0; i < HUZI_HU_UNITS; ++i) {
        EXPECT_EQ(HUZI_AddUnite(details, K, 1, 1, 1, -1), 1);
    }
    EXPECT_EQ(HUZI_AddUnite(details, K, 2, 2, 2, -1), 0);
    EXPECT_EQ(details.nUnitCount, HUZI_HU_UNITS);
    details.nUnitCount = 1000;  // a record from elsewhere
    // The count is the index of the next free place, so a count beyond the record has to be
    // refused before anything is written.
    EXPECT_EQ(HUZI_AddUnite(details, K, 2, 2, 2, -1), 0);
    CGameTable table;
    EXPECT_EQ(table.GetGangCount(details), 0);
}

// The expected faces are numbers, with big cards 10 above the small ones: 15 is A5 and 20 is A10.
struct TingCase {
    const char* rule;
    std::vector<LaidGroup> laid;
    const char* held;
    std::vector<int> faces;
};

// A face is waited for when adding it gives a split worth at least 15 points. In the second row A5
// gives 9 + 6 = 15, just enough; a third 3 would also complete the groups, but with far fewer
// points.
TEST(HuziHuTest, WaitingFaces) {
    const TingCase cases[] = {
        {"a laid ti needs the pair 5 5; A10 completes A2-A7-A10 for 18 points",
         {{HUZI_UNIT_TI, "A1 A1 A1 A1"}},
         "A2 A7 5 5",
         {20}},
        {"A5 turns the laid peng into a pao (9) and needs the pair 3 3: 15 points",
         {{HUZI_UNIT_PENG, "A5 A5 A5"}},
         "A2 A7 A10 3 3",
         {15}},
        {"too few points for any face", {}, "1 5 9 A2 A7", {}},
        {"a face held four times is not waited for: there is no fifth copy",
         {{HUZI_UNIT_TI, "A1 A1 A1 A1"}, {HUZI_UNIT_PENG, "A3 A3 A3"}},
         "5 5 5 5 6 7 A5 A5 9 9",
         {}},
    };
    for (const TingCase& c : cases) {
        CGameTable table;
        Deck deck;
        const std::vector<_tagCARDS_UNIT> laid = MakeLaidList(deck, c.laid);
        const Hand hand = MakeHand(deck, c.held);
        // 99 is no card face. It has to survive at the front, which shows that CalcCommTing adds
        // to the caller's list without clearing it.
        std::vector<int> faces = {99};  // appended to
        EXPECT_EQ(table.CalcCommTing(0, hand.counts, laid, faces), c.faces.empty() ? 0 : 1) << c.rule;
        std::vector<int> expect = {99};
        expect.insert(expect.end(), c.faces.begin(), c.faces.end());
        EXPECT_EQ(faces, expect) << c.rule;
    }
}

}  // namespace
