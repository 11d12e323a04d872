// Chi options with the bi that must follow, the chi a chair lays, and bi.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/GameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// Runs the table's chi and bi calls on small hands and compares the groups they give as lists of
// faces. CalcChi fills a list of options, OnChi picks groups for a played card and appends them to
// what is already laid, and OnBi lays groups from hand cards alone. The card is drawn from the
// same deck after the hand, so its id differs from the held ones. The order of groups, and of
// faces inside a group, is part of what is compared.
std::vector<std::vector<int>> OptionFaces(const std::vector<_tagHU_UNIT>& options) {
    std::vector<std::vector<int>> out;
    for (const _tagHU_UNIT& o : options) {
        EXPECT_EQ(o.nKind, HUZI_UNIT_CHI);
        out.push_back(UnitFaces(o));
    }
    return out;
}

// Laid groups carry card ids, so they are decoded here; the -1 in an unused slot is left out.
std::vector<std::vector<int>> LaidFaces(const std::vector<_tagCARDS_UNIT>& laid) {
    std::vector<std::vector<int>> out;
    for (const _tagCARDS_UNIT& u : laid) {
        std::vector<int> faces;
        for (int id : u.nCardIDs) {
            if (id >= 0) {
                faces.push_back(SK_GetCardIndex_Vrq(id, 0));
            }
        }
        out.push_back(faces);
    }
    return out;
}

// The options are listed as faces in the order CalcChi gives them, the played card's face first;
// big cards are 11 to 20.
struct ChiCase {
    const char* rule;
    const char* held;
    const char* card;
    int add;
    std::vector<std::vector<int>> options;
};

// An option survives if the copies of the face still held can form groups and a loose card
// remains. Take 3 4 5 1 2 A9 with a played 3: (3, 2, 1) leaves 3 4 5 and the A9, but (3, 2, 4)
// leaves a 3 with 1 and 5, which is no group. Without the A9 nothing would be left over, so no
// option is offered.
TEST(HuziChiTest, CalcChiOffersOptionsThatLeaveAValidBi) {
    const ChiCase cases[] = {
        {"a loose total of 2 offers nothing even with a group", "1 3", "2", 1, {}},
        {"a loose total of 3 offers a one-group chi", "1 3 A9", "2", 1, {{2, 1, 3}}},
        {"the run around a 3 is offered", "2 4 A6 A8 9", "3", 1, {{3, 2, 4}}},
        {"held face: every option leaves no bi, or no loose card after it", "3 4 5 1 2", "3", 1, {}},
        {"held face: only options with a bi and a card left", "3 4 5 1 2 A9", "3", 1, {{3, 2, 1}, {3, 4, 5}}},
        {"a small 5 with two big 5: only (5, 5, big 5) leaves nothing to bi", "5 A5 A5 1 A9", "5", 1, {{5, 5, 15}}},
        {"runs in order ending, around, from; (4,3,5) leaves no bi",
         "4 5 6 2 3 A9 A10",
         "4",
         1,
         {{4, 3, 2}, {4, 5, 6}}},
        {"a kan is not split by a chi", "4 4 4 6 A9 A2", "5", 1, {}},
        {"without the add flag the held copy is the face", "4 3 2 A9 A10", "4", 0, {{4, 3, 2}}},
        {"held big 2: the 2-7-10 leaves a 2 without bi, the twist is offered",
         "A2 A7 A10 2 A9 8",
         "A2",
         1,
         {{12, 12, 2}}},
    };
    for (const ChiCase& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, c.held);
        const int card = deck.Take(ParseFace(c.card));
        std::vector<_tagHU_UNIT> options(3);  // emptied first
        const int result = table.CalcChi(0, card, 1, hand.counts, options, c.add);
        // The result has to agree with the list: 1 with options, 0 when it is empty.
        EXPECT_EQ(result, c.options.empty() ? 0 : 1) << c.rule;
        EXPECT_EQ(OptionFaces(options), c.options) << c.rule;
    }
}

struct OnChiCase {
    const char* rule;
    const char* held;
    const char* card;
    std::vector<std::vector<int>> laid;  // faces of the laid groups, in order
};

// OnChi is stricter than CalcChi. Three hands from the cases above, 1 3 A9 with a 2, 2 4 A6 A8 9
// with a 3 and 5 A5 A5 1 A9 with a 5, have an option there but lay nothing here. Held copies of
// the face must be laid too: with a 2 played on 1 2 3 3 4, the two 3s allow both 2 1 3 and 2 3 4,
// while a single 3 cannot serve both and nothing is laid.
TEST(HuziChiTest, OnChiLaysTheBestWayOfLayingEveryCopy) {
    const OnChiCase cases[] = {
        {"one group against a loose total of 3 lays nothing", "1 3 A9", "2", {}},
        {"one group against a loose total of 4 is laid", "1 3 A9 A9", "2", {{2, 1, 3}}},
        {"the run around a 3 is always rejected", "2 4 A6 A8 9", "3", {}},
        {"2-7-10 is tried first; the 1-2-3 scores the same and does not replace it", "1 3 7 10", "2", {{2, 7, 10}}},
        {"the twist needs exactly one big 5", "5 A5 A5 1 A9", "5", {}},
        {"a twist of a 1 is taken when no 1-2-3 is near", "1 A1 A9 A7 5 8", "1", {{1, 1, 11}}},
        {"a twist of a 1 is rejected with 2 and 3 held; the 1-2-3 leaves a 1 unlaid", "1 A1 2 3 A9 A7", "1", {}},
        {"chi and bi: the run from the face, then the run to it", "4 5 6 2 3 A9 A10", "4", {{4, 5, 6}, {4, 3, 2}}},
        {"run from a 2 rejected beside a 1 and a second 3; the 1-2-3, then the run",
         "1 2 3 3 4 A9 A9 A8",
         "2",
         {{2, 1, 3}, {2, 3, 4}}},
        {"1-2-3 and run from 2 would need the same 3: nothing", "1 2 3 4 A9 A9 A8", "2", {}},
    };
    for (const OnChiCase& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, c.held);
        const int card = deck.Take(ParseFace(c.card));
        // A group of another chair is already in the list, which shows that OnChi appends and does
        // not clear.
        std::vector<_tagCARDS_UNIT> laid(1, _tagCARDS_UNIT{{70, 71, 72, -1}, 2, HUZI_UNIT_PENG});
        const Hand before = hand;
        const int result = table.OnChi(0, card, 1, hand.ids, hand.counts, laid);
        EXPECT_EQ(result, c.laid.empty() ? 0 : 1) << c.rule;
        // Stops the case on a wrong size, as the erase below needs an element to remove.
        ASSERT_EQ(laid.size(), 1 + c.laid.size()) << c.rule;
        laid.erase(laid.begin());
        EXPECT_EQ(LaidFaces(laid), c.laid) << c.rule;
        for (const _tagCARDS_UNIT& u : laid) {
            EXPECT_EQ(u.nChairNO, 0) << c.rule;
            EXPECT_EQ(u.nKind, HUZI_UNIT_CHI) << c.rule;
            EXPECT_EQ(u.nCardIDs[3], -1) << c.rule;
        }
        if (!laid.empty()) {
            EXPECT_EQ(laid[0].nCardIDs[0], card) << c.rule;  // the card takes its face's first place
        }
        // The hand ids come back unchanged, so laid cards are still in the hand after the call.
        EXPECT_EQ(std::vector<int>(hand.ids, hand.ids + HUZI_HAND_SLOTS),
                  std::vector<int>(before.ids, before.ids + HUZI_HAND_SLOTS));
    }
}

TEST(HuziChiTest, OnChiTakesEachHandCardOnce) {
    CGameTable table;
    Deck deck;
    // The hand keeps the order of the text: ids[0] is the 4, ids[1] the 5 and ids[3] the 2. The
    // checks below rely on these places.
    const Hand hand = MakeHand(deck, "4 5 6 2 3 A9 A10");
    const int card = deck.Take(4);
    std::vector<_tagCARDS_UNIT> laid;
    ASSERT_EQ(table.OnChi(0, card, 1, hand.ids, hand.counts, laid), 1);
    ASSERT_EQ(laid.size(), 2u);
    // The second group's 4 is the one held.
    EXPECT_EQ(laid[1].nCardIDs[0], hand.ids[0]);
    EXPECT_EQ(laid[0].nCardIDs[1], hand.ids[1]);
    EXPECT_EQ(laid[1].nCardIDs[2], hand.ids[3]);
}

// The 4 passed in is not laid again. Both groups start with a held 4, ids[0] and then ids[1], so
// the two copies are used up one after the other.
TEST(HuziChiTest, OnBiLaysTheLongestListOfGroupsWithHandCards) {
    CGameTable table;
    Deck deck;
    const Hand hand = MakeHand(deck, "4 4 5 6 3 2 A9");
    const int card = deck.Take(4);
    std::vector<_tagCARDS_UNIT> laid;
    ASSERT_EQ(table.OnBi(0, card, 1, hand.ids, hand.counts, laid), 1);
    EXPECT_EQ(LaidFaces(laid), (std::vector<std::vector<int>>{{4, 5, 6}, {4, 3, 2}}));
    EXPECT_EQ(laid[0].nCardIDs[0], hand.ids[0]);
    EXPECT_EQ(laid[1].nCardIDs[0], hand.ids[1]);

    const Hand none = MakeHand(deck, "A9 A7");
    laid.clear();
    // Without a held copy there is nothing to lay and the result is 0, whereas HUZI_CanBi answers
    // 1 for such a hand.
    EXPECT_EQ(table.OnBi(0, card, 1, none.ids, none.counts, laid), 0);
    EXPECT_TRUE(laid.empty());
}

}  // namespace
