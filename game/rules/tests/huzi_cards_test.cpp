// The Huzi card model: decoding, the card functions a table installs, group
// points, log text and the quick chi and bi predicates.
#include <gtest/gtest.h>

#include <climits>

#include "framework/SkTable.h"
#include "game/rules/GameTable.h"
#include "game/rules/ZeltGameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// Checks how the Huzi rules read a card id, and the points, log text and predicates that rest on
// that reading. Building a table also installs its card functions in globals that free functions
// such as SK_GetCardIndexEx decode through, so the reading there depends on which table was built
// or installed last. TearDown puts the default set back after each test, so that one test's tables
// do not change what the next one reads.
class HuziCardsTest : public ::testing::Test {
protected:
    void TearDown() override { SK_InstallCardFunctions(SK_DefaultCardFunctions()); }
};

TEST_F(HuziCardsTest, DecodesIdsIntoShapeValueAndFace) {
    // A face is shape * 10 + value, and the ids run through the ten values four times per shape.
    // Card 45 lies past 39, so its shape is 1; 45 % 10 + 1 gives value 6, and the face is 16.
    struct Case {
        int id, face, shape, value;
    } cases[] = {
        {0, 1, 0, 1}, {9, 10, 0, 10}, {10, 1, 0, 1}, {39, 10, 0, 10}, {40, 11, 1, 1}, {45, 16, 1, 6}, {79, 20, 1, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SK_GetCardIndex_Vrq(c.id, 0), c.face) << c.id;
        EXPECT_EQ(SK_GetCardShape_Vrq(c.id, 0), c.shape) << c.id;
        EXPECT_EQ(SK_GetCardValue_Vrq(c.id, 0), c.value) << c.id;
        EXPECT_EQ(ZELT_GetCardIndex_Vrq(c.id, 0), c.face) << c.id;
    }
    // Anything outside 0..79 has no face.
    for (int id : {80, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(SK_GetCardIndex_Vrq(id, 0), -1) << id;
    }
}

TEST_F(HuziCardsTest, TablesDecodeWithTheirOwnFunctionsInAnyOrder) {
    // Builds a table with the SK_ functions, under which card 45 has index 7 where Huzi reads 16.
    // That one card is enough to tell which set is installed.
    auto shedding = [] {
        return std::make_unique<CSkTable>(-1, -1, 1, 8, 0, 0, 3, 216, 4, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0, 100,
                                          SK_GetCardIndex, SK_GetCardShape, SK_GetCardValue, SK_GetCardScore,
                                          SK_GetCardPRI, SK_GetIndexPRI);
    };
    auto first = shedding();
    EXPECT_EQ(SK_GetCardIndexEx(45), 7);
    CGameTable huzi;
    EXPECT_EQ(SK_GetCardIndexEx(45), 16);  // the Huzi table was built last
    auto later = shedding();
    EXPECT_EQ(SK_GetCardIndexEx(45), 7);
    // The Huzi table still reads card 45 as its big 6.
    const int ids[HUZI_HAND_SLOTS] = {45, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // At this point the globals read 45 as 7, so a search through them would find no 16 in the
    // hand. The table has to decode with the functions it was built with.
    EXPECT_EQ(huzi.GetCardIdByLayout(ids, 16, HUZI_HAND_SLOTS), 45);
    // An earlier table must install its functions again before code that decodes through the
    // globals gets its reading back.
    huzi.InstallCardFunctions();
    EXPECT_EQ(SK_GetCardIndexEx(45), 16);
    CZeltGameTable zelt;
    EXPECT_EQ(FP_SK_GetCardIndex, &ZELT_GetCardIndex_Vrq);
}

TEST_F(HuziCardsTest, GroupPoints) {
    Deck d;
    // Each row is scored through two overloads because the totals can differ: a small sao gives 3
    // when laid and 0 as a hu unit, a big kan 0 when laid and 6 as a hu unit.
    struct Case {
        const char* what;
        int kind;
        const char* faces;
        int cardsUnit;  // points of the laid group
        int huUnit;     // points of the same group as a hu unit
    } cases[] = {
        {"small ti", HUZI_UNIT_TI, "5 5 5 5", 9, 9},
        {"big ti", HUZI_UNIT_TI, "A5 A5 A5 A5", 12, 12},
        {"small layout pao", HUZI_UNIT_PAO_LAYOUT, "6 6 6 6", 6, 6},
        {"big hand pao", HUZI_UNIT_PAO_HAND, "A6 A6 A6 A6", 9, 9},
        {"small sao (no points as a hu unit)", HUZI_UNIT_SAO, "7 7 7", 3, 0},
        {"big smelly sao", HUZI_UNIT_SMELLY_SAO, "A7 A7 A7", 6, 0},
        {"kan (points only as a hu unit)", HUZI_UNIT_KAN, "A8 A8 A8", 0, 6},
        {"small peng", HUZI_UNIT_PENG, "8 8 8", 1, 1},
        {"big peng", HUZI_UNIT_PENG, "A9 A9 A9", 3, 3},
        {"small 1-2-3", HUZI_UNIT_CHI, "2 1 3", 3, 3},
        {"big 2-7-10", HUZI_UNIT_CHI, "A7 A2 A10", 6, 6},
        {"plain run", HUZI_UNIT_CHI, "4 5 6", 0, 0},
        {"twist", HUZI_UNIT_CHI, "2 2 A2", 0, 0},
        {"pair", HUZI_UNIT_PAIR, "A3 A3", 0, 0},
    };
    for (const Case& c : cases) {
        // One deck could not serve all rows: the small ti uses up the four small 5s, and the plain
        // run needs another.
        Deck fresh;
        const _tagCARDS_UNIT laid = MakeLaid(fresh, c.kind, c.faces);
        EXPECT_EQ(HUZI_GetUnitPoints(laid), c.cardsUnit) << c.what;
        EXPECT_EQ(ZELT_GetUnitPoints(laid), c.cardsUnit) << c.what;
        EXPECT_EQ(HUZI_GetUnitPoints(Unit(c.kind, c.faces)), c.huUnit) << c.what;
    }
    // The shape is that of the first card; an id that is no card is skipped.
    _tagCARDS_UNIT odd = {{-1, 85, 44, -1}, 0, HUZI_UNIT_PENG};
    // -1 and 85 are passed over, so the shape comes from 44, a big 5, and the group scores 3 as a
    // big peng.
    EXPECT_EQ(HUZI_GetUnitPoints(odd), 3);
    _tagCARDS_UNIT empty = {{-1, -1, -1, -1}, 0, HUZI_UNIT_TI};
    // With no card to give a shape, the small rate applies: 9 for a ti, not 12.
    EXPECT_EQ(HUZI_GetUnitPoints(empty), 9);
}

TEST_F(HuziCardsTest, LogText) {
    CGameTable table;
    std::string text = "old";
    // Only 0, 45 and 19 are cards, so the other three leave no entry, not even a comma. The old
    // text is replaced, not extended.
    const int ids[6] = {0, 45, -1, 80, 19, -7};
    table.CardIdToLog(ids, 6, text);
    EXPECT_EQ(text, "1,A6,10,");
    // Plain numbers are not checked as cards, but an entry keeps at most two characters: 123
    // becomes 12, while -7 fits whole.
    const int values[3] = {5, 123, -7};
    table.CardLayIdToLog(values, 3, text);
    EXPECT_EQ(text, "5,12,-7,");
}

TEST_F(HuziCardsTest, QuickPredicates) {
    Deck d;
    const int s5 = d.Take(5);
    struct ChiCase {
        const char* what;
        int card;
        const char* held;
        // With add set, the card counts along with the held ones. The run 4 5 6 fails without it
        // because the hand has no 5 of its own.
        int add;
        int expect;
    } chi[] = {
        {"2-7-10 with the card", Deck().Take(7), "2 10", 1, 1},
        {"both shapes, three cards", s5, "A5 A5", 1, 1},
        {"both shapes, two cards", s5, "A5", 1, 0},
        {"run needs the card added", s5, "4 6", 0, 0},
        {"run with the card", s5, "4 6", 1, 1},
    };
    for (const ChiCase& c : chi) {
        Deck fresh;
        fresh.Take(5);
        fresh.Take(7);
        const Hand h = MakeHand(fresh, c.held);
        EXPECT_EQ(HUZI_CanChi(c.card, h.counts, c.add), c.expect) << c.what;
    }
    {
        Deck fresh;
        fresh.Take(5);
        const Hand h = MakeHand(fresh, "4 6");
        EXPECT_EQ(HUZI_CanChiEx(s5, h.ids, HUZI_HAND_SLOTS), 1);
        // This variant takes ids and has no add flag; the card is counted in, and an id that is no
        // card gives 0.
        EXPECT_EQ(HUZI_CanChiEx(80, h.ids, HUZI_HAND_SLOTS), 0);
    }
    // The answer is 1 when every held copy of the card's face finds a group. With 5 5 6 7 one 5
    // takes the run and the other is stranded, while 5 5 A5 uses both in a single twist.
    struct BiCase {
        const char* what;
        const char* held;
        int expect;
    } bi[] = {
        {"no copy left", "6 7", 1},
        {"one copy in a run", "5 6 7", 1},
        {"two copies, one run", "5 5 6 7", 0},
        {"two small one big", "5 5 A5", 1},
    };
    for (const BiCase& c : bi) {
        Deck fresh;
        // Takes the tested card out first, so the 5s in the hand are other copies.
        fresh.Take(5);
        Hand h = MakeHand(fresh, c.held);
        EXPECT_EQ(HUZI_CanBi(s5, h.counts), c.expect) << c.what;
        EXPECT_EQ(ZELT_CanBi(s5, h.counts), c.expect) << c.what;
    }
    {
        // With the card: (3, 4, 5) leaves 5 6 7 for the held 5.
        Deck fresh;
        fresh.Take(5);
        const Hand h = MakeHand(fresh, "3 4 5 6 7");
        EXPECT_EQ(HUZI_CanChi_Advent(s5, h.counts), 1);
        const Hand lone = MakeHand(fresh, "9 A2");
        EXPECT_EQ(HUZI_CanChi_Advent(s5, lone.counts), 0);
    }
    // A twist needs both shapes, so 5 5 5 fails. 9 10 A1 has the consecutive faces 9, 10 and 11,
    // but a run may not cross from one shape to the other.
    struct UnitCase {
        const char* faces;
        int expect;
    } units[] = {
        {"4 5 6", 1}, {"2 7 10", 1},  {"5 5 A5", 1},    {"5 A5 A5", 1}, {"5 6 8", 0},
        {"5 5 5", 0}, {"4 5 6 7", 0}, {"A8 A9 A10", 1}, {"9 10 A1", 0},
    };
    for (const UnitCase& c : units) {
        Deck fresh;
        EXPECT_EQ(HUZI_CanChi(MakeLaid(fresh, HUZI_UNIT_CHI, c.faces)), c.expect) << c.faces;
    }
}

}  // namespace
