// The throw choice of automatic play and the computer players.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/GameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// The texts in held and thrown name faces; a leading A marks the big shape, so A9 is face 19 and 9
// is face 9.
struct ThrowCase {
    const char* rule;
    const char* held;
    const char* thrown;  // face of the card thrown; nullptr: none
};

// In the first case 1-2-3 stays together while 5 and A9 are both alone, and the 5 is the one
// thrown. With just A7 and A9 the A9 goes, although the A7 stands first in the hand.
TEST(HuziThrowTest, CalcCommThrow) {
    const ThrowCase cases[] = {
        {"a lone black card is thrown at once", "1 2 3 5 A9", "5"},
        {"cards with a partner stay; the lone one goes", "5 6 A9", "A9"},
        {"a twist is kept", "5 5 A5 9", "9"},
        {"a kan stays whole", "8 8 8 3", "3"},
        {"the point search keeps the 2-7-10; 3 and 4 are partners", "2 3 4 7 10 A9", "A9"},
        {"only red lone cards: the last red one found", "4 5 6 A4 A5 A6 10 A7", "A7"},
        {"a black lone card goes even after a red one", "A7 A9", "A9"},
    };
    for (const ThrowCase& c : cases) {
        CGameTable table;
        Deck deck;
        // Each case gets its own deck and hand, because CalcCommThrow changes the counts it is
        // given.
        Hand hand = MakeHand(deck, c.held);
        const int id = table.CalcCommThrow(0, hand.ids, hand.counts);
        ASSERT_GE(id, 0) << c.rule;
        // The id depends on which copy of the face the deck handed out, so the comparison is made
        // on faces.
        EXPECT_EQ(SK_GetCardIndex_Vrq(id, 0), ParseFace(c.thrown)) << c.rule;
    }
}

// 4-5-6 and A4-A5-A6 use up all six cards, so no lone card is left and the choice falls back on
// the first filled slot.
TEST(HuziThrowTest, WhenEverythingFormsGroupsTheFirstCardHeldGoes) {
    CGameTable table;
    Deck deck;
    Hand hand = MakeHand(deck, "A4 4 5 6 A5 A6");
    // Leave the first slot empty: the first card held is in slot 1.
    for (int i = HUZI_HAND_SLOTS - 1; i > 0; --i) {
        hand.ids[i] = hand.ids[i - 1];
    }
    hand.ids[0] = -1;
    EXPECT_EQ(table.CalcCommThrow(0, hand.ids, hand.counts), hand.ids[1]);
    // The counts were reduced in place: every group taken out.
    for (int f = 1; f <= 20; ++f) {
        EXPECT_EQ(hand.counts[f], 0) << f;
    }
}

// With 8 8 8 3 the kan leaves the counts, but the 3 stays at 1: the call names the card to throw
// and does not take it out itself.
TEST(HuziThrowTest, ReducesCountsInPlaceAndAnswersNothingForAnEmptyHand) {
    CGameTable table;
    Deck deck;
    Hand hand = MakeHand(deck, "8 8 8 3");
    table.CalcCommThrow(0, hand.ids, hand.counts);
    EXPECT_EQ(hand.counts[8], 0);
    EXPECT_EQ(hand.counts[3], 1);
    Hand empty = MakeHand(deck, "");
    EXPECT_EQ(table.CalcCommThrow(0, empty.ids, empty.counts), -1);
}

// The first query asks for partners, the second for a complete 1-2-3 or 2-7-10 of one shape. A
// face can have partners without being held: 5 has them beside 3 and 4, but not beside 4 alone.
TEST(HuziThrowTest, PartnerAndPointGroupTests) {
    struct Case {
        const char* rule;
        int face;
        const char* counts;
        int partner;
        int point;
    } cases[] = {
        {"a 10 beside a 9 only: the lower-neighbour rule covers 2..9", 10, "9 10", 0, 0},
        {"a 10 with its two lower neighbours", 10, "8 9 10", 1, 0},
        {"two of a shape's 2, 7, 10", 7, "2 7", 1, 0},
        {"an upper neighbour", 1, "1 2", 1, 0},
        {"two lower neighbours need no face", 5, "3 4", 1, 0},
        {"a lower neighbour needs the face", 5, "4", 0, 0},
        {"a complete 1-2-3", 2, "1 2 3", 1, 1},
        {"a complete 2-7-10", 10, "2 7 10", 1, 1},
        {"a big 1-2-3", 13, "A1 A2 A3", 1, 1},
        {"1-2-3 of mixed shapes", 3, "1 A2 3", 0, 0},
        {"a plain run is no point group", 5, "4 5 6", 1, 0},
        {"no face 21", 21, "1 2 3", 0, 0},
    };
    for (const Case& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, c.counts);
        EXPECT_EQ(table.CalcCommThrowChildXunColumn(c.face, hand.counts), c.partner) << c.rule;
        EXPECT_EQ(table.CalcCommChildHuPointXun(c.face, hand.counts), c.point) << c.rule;
    }
}

}  // namespace
