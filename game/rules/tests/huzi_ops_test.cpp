// Peng, ti, pao, sao and the start-hand ti, and the input checks every
// operation makes.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/GameTable.h"
#include "game/rules/ZeltGameTable.h"
#include "game/rules/tests/HuziTestHand.h"

using namespace huzitest;

namespace {

// Each row asks for chair 0 and a card of face 5, and differs from the accepted first row in one
// respect. For "5 5 9" the counts are 2 of face 5 and 3 cards in total, which gives 1. Taking the
// 9 away leaves the total at 2 and gives 0, so a matching pair alone does not settle the answer.
TEST(HuziPengTest, CalcPeng) {
    struct Case {
        const char* rule;
        const char* held;
        // The chair the card came from. The asking chair is 0 in every row, so a 0 here means its
        // own card.
        int cardChair;
        int expect;
    } cases[] = {
        {"a pair and loose cards", "5 5 9", 1, 1}, {"the chair's own card is no peng", "5 5 9", 0, 0},
        {"a loose total of 2", "5 5", 1, 0},       {"a kan is not split", "5 5 5 9 A9 A8", 1, 0},
        {"one copy held", "5 9 A9", 1, 0},
    };
    for (const Case& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, c.held);
        EXPECT_EQ(table.CalcPeng(0, deck.Take(5), c.cardChair, hand.counts), c.expect) << c.rule;
    }
}

// The unit is filled in place and also appended to the laid groups. Its order is fixed: the taken
// card first, then the two held copies in the order they lie in the hand.
TEST(HuziPengTest, OnPengLaysTheCardThenTheHeldCopies) {
    CGameTable table;
    Deck deck;
    const Hand hand = MakeHand(deck, "9 A5 5 3 5");
    const int card = deck.Take(5);
    // The chair starts as 2 and the kind as 0, both different from what is expected afterwards, so
    // the checks below show that OnPeng writes them. The 55 shows that it leaves the fourth place
    // alone.
    _tagCARDS_UNIT unit = {{-1, -1, -1, 55}, 2, 0};  // the fourth place is the caller's
    std::vector<_tagCARDS_UNIT> laid;
    ASSERT_EQ(table.OnPeng(1, card, hand.ids, hand.counts, unit, laid), 1);
    EXPECT_EQ(unit.nCardIDs[0], card);
    // In "9 A5 5 3 5" the two fives lie at positions 2 and 4, with another card between them, so
    // the ids must be found by searching and not by taking neighbours.
    EXPECT_EQ(unit.nCardIDs[1], hand.ids[2]);
    EXPECT_EQ(unit.nCardIDs[2], hand.ids[4]);
    EXPECT_EQ(unit.nCardIDs[3], 55);
    EXPECT_EQ(unit.nChairNO, 1);
    EXPECT_EQ(unit.nKind, HUZI_UNIT_PENG);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0].nCardIDs[2], hand.ids[4]);

    // Three held copies are refused, as CalcPeng refuses to split a kan. The size check after the
    // call shows that a refusal appends nothing to the list that already holds the first peng.
    const Hand three = MakeHand(deck, "A7 A7 A7 1");
    EXPECT_EQ(table.OnPeng(1, deck.Take(17), three.ids, three.counts, unit, laid), 0);
    EXPECT_EQ(laid.size(), 1u);
}

// Three operations share one set of rules here: how many copies of face 6 are held, and whether
// the card is the chair's own. Ti and hand pao both need three copies and part on the card's
// chair. Sao needs two copies and the own card.
TEST(HuziPengTest, TiPaoAndSao) {
    struct Case {
        const char* rule;
        const char* held;
        int cardChair;  // the chair is 0
        int op;         // 0 ti, 1 hand pao, 2 sao, 3 smelly sao
        int kind;       // 0: refused
    } cases[] = {
        {"ti from the chair's own card", "6 6 A1 6", 0, 0, HUZI_UNIT_TI},
        {"no ti from another chair's card", "6 6 A1 6", 1, 0, 0},
        {"hand pao from another chair's card", "6 6 A1 6", 1, 1, HUZI_UNIT_PAO_HAND},
        {"no hand pao from the own card", "6 6 A1 6", 0, 1, 0},
        {"ti needs exactly three held", "6 6 A1", 0, 0, 0},
        {"sao from the own card", "A1 6 6", 0, 2, HUZI_UNIT_SAO},
        {"smelly sao when asked", "A1 6 6", 0, 3, HUZI_UNIT_SMELLY_SAO},
        {"no sao from another chair's card", "A1 6 6", 2, 2, 0},
        {"sao needs exactly two held", "A1 6 6 6", 0, 2, 0},
    };
    for (const Case& c : cases) {
        CGameTable table;
        Deck deck;
        const Hand hand = MakeHand(deck, c.held);
        const int card = deck.Take(6);
        std::vector<_tagCARDS_UNIT> laid;
        int result = 0;
        switch (c.op) {
        case 0: result = table.CalcTi(0, card, c.cardChair, 9, hand.ids, hand.counts, laid); break;
        case 1: result = table.CalcPaoHand(0, card, c.cardChair, 2, hand.ids, hand.counts, laid); break;
        // Both kinds of sao go through one call. The last argument is true for op 3 and turns
        // HUZI_UNIT_SAO into HUZI_UNIT_SMELLY_SAO; the card order stays the same.
        default: result = table.CalcSao(0, card, c.cardChair, hand.ids, hand.counts, laid, c.op == 3); break;
        }
        // These two stop the test on failure, because laid[0] is read below and would not exist if
        // an accepted row had laid nothing.
        ASSERT_EQ(result, c.kind ? 1 : 0) << c.rule;
        ASSERT_EQ(laid.size(), c.kind ? 1u : 0u) << c.rule;
        if (!c.kind) {
            continue;
        }
        const _tagCARDS_UNIT& u = laid[0];
        EXPECT_EQ(u.nKind, c.kind) << c.rule;
        EXPECT_EQ(u.nChairNO, 0) << c.rule;
        // The expected ids are collected again from the hand in its own order. For "6 6 A1 6"
        // these are the ids at positions 0, 1 and 3; the A1 between them must not end up in the
        // unit.
        std::vector<int> held;
        for (int id : hand.ids) {
            if (id >= 0 && SK_GetCardIndex_Vrq(id, 0) == 6) {
                held.push_back(id);
            }
        }
        if (c.op < 2) {  // the held copies in hand order, then the card
            EXPECT_EQ(std::vector<int>(u.nCardIDs, u.nCardIDs + 3), held) << c.rule;
            EXPECT_EQ(u.nCardIDs[3], card) << c.rule;
        } else {  // the card, then the held copies
            EXPECT_EQ(u.nCardIDs[0], card) << c.rule;
            EXPECT_EQ(std::vector<int>(u.nCardIDs + 1, u.nCardIDs + 3), held) << c.rule;
            // A sao has three cards, so the fourth place keeps the mark for an empty place, -1.
            // Code that walks a unit can rely on it to tell three cards from four.
            EXPECT_EQ(u.nCardIDs[3], -1) << c.rule;
        }
    }
}

// The same three groups are offered twice and the source alone changes. Thrown: the peng is passed
// over and the sao becomes the pao. Turned: the search stops at the peng, which comes first, and
// the sao behind it stays as it was.
TEST(HuziPengTest, PaoOntoALaidGroupDependsOnWhereTheCardLies) {
    struct Case {
        const char* rule;
        int source;
        int firstKind;   // kind of the peng of face 7 after the call
        int secondKind;  // kind of the sao of face 7 after the call
        int expect;
    } cases[] = {
        {"a thrown card leaves the peng alone and takes the sao", HUZI_SOURCE_THROWN, HUZI_UNIT_PENG,
         HUZI_UNIT_PAO_LAYOUT, 1},
        {"a turned card takes the first peng or sao", HUZI_SOURCE_TURNED, HUZI_UNIT_PAO_LAYOUT, HUZI_UNIT_SAO, 1},
    };
    for (const Case& c : cases) {
        CGameTable table;
        // Only the first card's face and the kind decide; the ids need not be distinct here.
        std::vector<_tagCARDS_UNIT> laid = {
            {{6, 7, 8, -1}, 0, HUZI_UNIT_CHI},
            {{16, 26, 36, -1}, 0, HUZI_UNIT_PENG},
            {{16, 26, 36, -1}, 0, HUZI_UNIT_SAO},
        };
        // The chi in front also starts with id 6, so its first card has the right face. It must
        // still be passed over, which shows that the kind is tested as well as the face.
        const int card = 6;  // a small 7
        EXPECT_EQ(table.CalcPaoLayout(0, card, 1, c.source, laid), c.expect) << c.rule;
        EXPECT_EQ(laid[0].nKind, HUZI_UNIT_CHI) << c.rule;
        EXPECT_EQ(laid[1].nKind, c.firstKind) << c.rule;
        EXPECT_EQ(laid[2].nKind, c.secondKind) << c.rule;
        // The card joins the group in its fourth place, so which group to look at depends on which
        // one the row expects to change.
        const _tagCARDS_UNIT& pao = c.firstKind == HUZI_UNIT_PAO_LAYOUT ? laid[1] : laid[2];
        EXPECT_EQ(pao.nCardIDs[3], card) << c.rule;
    }
    // With a peng as the one laid group, a thrown card of its face finds nothing to join. The call
    // returns 0 and the group keeps its kind.
    CGameTable table;
    Deck deck;
    std::vector<_tagCARDS_UNIT> pengOnly = {MakeLaid(deck, HUZI_UNIT_PENG, "A3 A3 A3")};
    EXPECT_EQ(table.CalcPaoLayout(0, deck.Take(13), 1, HUZI_SOURCE_THROWN, pengOnly), 0);
    EXPECT_EQ(pengOnly[0].nKind, HUZI_UNIT_PENG);
}

// Hand "3 A9 3 A9 1 3 A9 3 A9 2" holds four of face 3, four of face 19 and two single cards.
// OnLong must take both fours out of the ids and out of the counts, since later calls read the two
// together.
TEST(HuziPengTest, OnLongTakesEveryFourOutOfTheStartHand) {
    CGameTable table;
    Deck deck;
    Hand hand = MakeHand(deck, "3 A9 3 A9 1 3 A9 3 A9 2");
    // The caller sets the chair before the call. OnLong fills in the cards and the kind and keeps
    // this 2, which is checked on the laid copies below.
    _tagCARDS_UNIT slots[2] = {{{-1, -1, -1, -1}, 2, 0}, {{-1, -1, -1, -1}, 2, 0}};
    std::vector<_tagCARDS_UNIT> laid;
    bool several = false;
    EXPECT_EQ(table.OnLong(2, hand.ids, hand.counts, slots, 2, laid, several), 2);
    EXPECT_TRUE(several);
    EXPECT_EQ(hand.counts[3], 0);
    EXPECT_EQ(hand.counts[19], 0);
    EXPECT_EQ(hand.counts[1], 1);
    ASSERT_EQ(laid.size(), 2u);
    for (const _tagCARDS_UNIT& u : laid) {
        EXPECT_EQ(u.nKind, HUZI_UNIT_TI);
        EXPECT_EQ(u.nChairNO, 2);  // as the caller prepared it
    }
    // The slots are filled with the lower face first: face 3 goes into slot 0 and face 19 into
    // slot 1.
    EXPECT_EQ(SK_GetCardIndex_Vrq(slots[0].nCardIDs[0], 0), 3);
    EXPECT_EQ(SK_GetCardIndex_Vrq(slots[1].nCardIDs[3], 0), 19);
    // Ten cards less two fours leaves two ids that are not negative. This checks the ids, where
    // the lines above checked the counts.
    int left = 0;
    for (int id : hand.ids) {
        left += id >= 0;
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(table.GetLongCount(0, hand.counts), 0);
}

TEST(HuziPengTest, OnLongFillsNoMoreUnitsThanItIsGiven) {
    // Three fours, two slots: the third four stays in the hand.
    CGameTable table;
    Deck deck;
    Hand hand = MakeHand(deck, "1 1 1 1 2 2 2 2 A5 A5 A5 A5");
    _tagCARDS_UNIT slots[3] = {};
    // A mark behind the two slots the call is told about. If OnLong wrote a third unit, the 777
    // would be gone.
    slots[2].nKind = 777;
    std::vector<_tagCARDS_UNIT> laid;
    bool several = false;
    EXPECT_EQ(table.OnLong(0, hand.ids, hand.counts, slots, 2, laid, several), 2);
    EXPECT_EQ(slots[2].nKind, 777);
    EXPECT_EQ(hand.counts[15], 4);
    EXPECT_EQ(laid.size(), 2u);
}

TEST(HuziPengTest, Counters) {
    CGameTable table;
    Deck deck;
    // Face 1 is held four times, face 2 three times, A5 twice and A6 once. The four counts both as
    // a long and as a kan, so GetLongCount gives 1 and GetKanCount gives 2.
    const Hand hand = MakeHand(deck, "1 1 1 1 2 2 2 A5 A5 A6");
    EXPECT_EQ(table.GetLongCount(0, hand.counts), 1);
    EXPECT_EQ(table.GetKanCount(0, hand.counts), 2);
    std::vector<_tagCARDS_UNIT> laid = {
        MakeLaid(deck, HUZI_UNIT_TI, "3 3 3 3"), MakeLaid(deck, HUZI_UNIT_PENG, "4 4 4"),
        MakeLaid(deck, HUZI_UNIT_PAO_LAYOUT, "5 5 5 5"), MakeLaid(deck, HUZI_UNIT_PAO_HAND, "6 6 6 6")};
    // The ti and the two kinds of pao are counted, the peng is not, which makes 3 of the 4 groups.
    EXPECT_EQ(table.GetGangCount(0, laid), 3);
    EXPECT_EQ(table.CalcShuaHou(0, laid), 0);
}

TEST(HuziInputTest, BadCardsAndHandsAreRefusedWithoutTouchingAnything) {
    CGameTable table;
    Deck deck;
    const Hand good = MakeHand(deck, "5 5 6 7 9 A2 A7 A10");
    Hand fiveCopies = good;
    // The counts are spoiled and the ids are left as they were, so it is the counts that cause the
    // refusal. Each bad hand breaks a different rule: too many of one face, too many cards in
    // total, a negative count.
    fiveCopies.counts[5] = 5;
    Hand tooMany = good;
    for (int f = 1; f <= 20; ++f) {
        tooMany.counts[f] = 2;  // 40 cards
    }
    Hand negative = good;
    negative.counts[9] = -1;
    // Ids run from 0 to 79, so 80 is the first one past the end. The value -1 is not listed,
    // because CalcHu is called with it further down in the place of a card.
    const int badCards[] = {80, -2, 1000, -100000};
    std::vector<_tagCARDS_UNIT> laid = {MakeLaid(deck, HUZI_UNIT_PENG, "A3 A3 A3")};
    const std::vector<_tagCARDS_UNIT> before = laid;
    std::vector<_tagHU_UNIT> options;
    _tagCARDS_UNIT unit{};
    _tagHU_DETAILS details{};
    // A mark that a refused CalcHu must leave standing; it is checked after the loops and again
    // after the fifth copy.
    details.nTotalPoints = 99;
    std::vector<int> faces;

    for (int card : badCards) {
        EXPECT_EQ(table.CalcPeng(0, card, 1, good.counts), 0);
        EXPECT_EQ(table.CalcChi(0, card, 1, good.counts, options, 1), 0);
        EXPECT_EQ(table.OnChi(0, card, 1, good.ids, good.counts, laid), 0);
        EXPECT_EQ(table.OnBi(0, card, 1, good.ids, good.counts, laid), 0);
        EXPECT_EQ(table.OnPeng(0, card, good.ids, good.counts, unit, laid), 0);
        // Ti and sao get the card from chair 0 and the others from chair 1. Those are the chairs
        // these operations accept, so the bad id is left as the reason for the refusal.
        EXPECT_EQ(table.CalcTi(0, card, 0, 9, good.ids, good.counts, laid), 0);
        EXPECT_EQ(table.CalcSao(0, card, 0, good.ids, good.counts, laid, 0), 0);
        EXPECT_EQ(table.CalcPaoLayout(0, card, 1, HUZI_SOURCE_TURNED, laid), 0);
        EXPECT_EQ(table.CalcHu(0, card, 1, 70, good.counts, laid, details, 0), 0);
        EXPECT_EQ(HUZI_CanChi(card, good.counts, 1), 0);
    }
    for (const Hand* bad : {&fiveCopies, &tooMany, &negative}) {
        const int card = deck.Take(6);
        EXPECT_EQ(table.CalcPeng(0, card, 1, bad->counts), 0);
        EXPECT_EQ(table.CalcChi(0, card, 1, bad->counts, options, 1), 0);
        EXPECT_EQ(table.OnChi(0, card, 1, bad->ids, bad->counts, laid), 0);
        EXPECT_EQ(table.CalcHu(0, -1, -1, 70, bad->counts, laid, details, 1), 0);
        EXPECT_EQ(table.CalcCommTing(0, bad->counts, laid, faces), 0);
        int counts[SK_FACE_SLOTS];
        std::copy(bad->counts, bad->counts + SK_FACE_SLOTS, counts);
        // The answer for no card is -1 and not 0, since 0 is a valid card id. The counts are
        // passed as a copy because the hand is reached through a pointer to const.
        EXPECT_EQ(table.CalcCommThrow(0, bad->ids, counts), -1);
    }
    EXPECT_EQ(laid.size(), before.size());
    EXPECT_EQ(laid[0].nKind, HUZI_UNIT_PENG);
    EXPECT_TRUE(faces.empty());
    EXPECT_EQ(details.nTotalPoints, 99);

    // A fifth copy of a face held four times is no card.
    const Hand four = MakeHand(deck, "A9 A9 A9 A9 1 2 3");
    // The id comes from the hand itself, so it is a valid card in range. The refusal comes from
    // the sum: four held and one more would make five.
    EXPECT_EQ(table.CalcHu(0, four.ids[0], 1, 70, four.counts, {}, details, 0), 0);
    EXPECT_EQ(details.nTotalPoints, 99);

    // Ids in the hand that are no cards are passed over.
    Hand odd = MakeHand(deck, "A8 A8");
    // The counts still say two A8, but one of the ids no longer is one. A sao needs two real ids
    // to lay down, so it must refuse instead of building a unit with a gap.
    odd.ids[0] = 85;
    std::vector<_tagCARDS_UNIT> sao;
    EXPECT_EQ(table.CalcSao(0, deck.Take(18), 0, odd.ids, odd.counts, sao, 0), 0);
    EXPECT_TRUE(sao.empty());

    // Chairs outside the table have no player block.
    EXPECT_EQ(table.GetPlayerInfo(3), nullptr);
    EXPECT_EQ(table.GetPlayerInfo(-1), nullptr);
    CZeltGameTable zelt;
    EXPECT_NE(zelt.GetPlayerInfo(3), nullptr);
}

TEST(HuziTableInfoTest, ANewRecordHoldsTheStartValues) {
    CGameTable table;
    _tagGAME_TABLE_INFO* info = table.GetGameTableInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(table.GetGameTableInfo(), info);  // made once
    EXPECT_EQ(info->nPublicChair, -1);
    EXPECT_EQ(info->nNewRecord, 1);
    EXPECT_EQ(info->startInfo.nCardIDs[0], -1);
    EXPECT_EQ(info->startInfo.nCardIDs[31], -1);
    EXPECT_EQ(info->startInfo.nBoutCount, 0);
    // Offsets are measured in bytes because the record is exchanged as raw memory. The second
    // player block lies 40 bytes after the first, so chair 2 is at 4228 + 80 and, in the other
    // variant, chair 3 at 4268 + 120. A field added in front of them breaks these numbers.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(info);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(table.GetPublicInfo()) - base, 224);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(table.GetPlayerInfo(2)) - base, 4228 + 80);
    EXPECT_EQ(table.GetPlayerInfo(2)->nCardCount, 20);

    CZeltGameTable zelt;
    const unsigned char* zbase = reinterpret_cast<const unsigned char*>(zelt.GetGameTableInfo());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(zelt.GetPlayerInfo(3)) - zbase, 4268 + 120);
    EXPECT_EQ(zelt.GetPlayerInfo(3)->nCardCount, 20);
    EXPECT_EQ(zelt.GetCurrentRank(), 0);
}

}  // namespace
