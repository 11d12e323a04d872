// The shedding-game rules table: card decoding, the process-wide card
// functions, recognition of combinations and the comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/SkCard.h"
#include "framework/SkTable.h"

namespace {

// The table the shedding scenes build for their hints: 216 cards (four decks).
CSkTable* NewDeckTable() {
    return new CSkTable(-1, -1, 1, 8, 0, 0, 3, 216, 4, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0, 100, SK_GetCardIndex,
                        SK_GetCardShape, SK_GetCardValue, SK_GetCardScore, SK_GetCardPRI, SK_GetIndexPRI);
}

int FaceTwenty(int, unsigned int) { return 20; }
int NoFace(int, unsigned int) { return -1; }

class SkTableTest : public ::testing::Test {
protected:
    void SetUp() override { table.reset(NewDeckTable()); }
    void TearDown() override { SK_InstallCardFunctions(SK_DefaultCardFunctions()); }

    _tagCARD_UNITE Recognise(std::vector<int> ids, unsigned int types = SK_MASK_ALL) {
        _tagCARD_UNITE unites{};
        table->GetUniteDetails(0, ids.data(), static_cast<int>(ids.size()), unites, types);
        return unites;
    }
    static _tagUNITE_TYPE Unite(int type, int mask, int value) {
        _tagUNITE_TYPE u{};
        u.nCardType = type;
        u.nMask = mask;
        u.nValue = value;
        return u;
    }

    std::unique_ptr<CSkTable> table;
};

TEST(SkCardTest, DefaultSchemeDecodesTheFiftyFourCards) {
    struct Case {
        int id, face, shape, value, score;
    } cases[] = {
        {53, 15, 5, 2, 0},   // big joker
        {52, 14, 5, 1, 0},   // small joker
        {13, 1, 1, 1, 0},    // first card of the second suit
        {54, 1, 0, 1, 0},    // a second deck decodes like the first
        {3, 4, 0, 4, 5},     // face 4 scores 5
        {21, 9, 1, 9, 10},   // face 9 scores 10
        {11, 12, 0, 12, 10}  // face 12 scores 10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SK_GetCardIndex(c.id, 0), c.face) << c.id;
        EXPECT_EQ(SK_GetCardShape(c.id, 0), c.shape) << c.id;
        EXPECT_EQ(SK_GetCardValue(c.id, 0), c.value) << c.id;
        EXPECT_EQ(SK_GetCardScore(c.id, 0), c.score) << c.id;
    }
    // Jokers rank 21 and 22, the current rank's face 20, any other its face.
    EXPECT_EQ(SK_GetIndexPRI(14, 2, 0), 21);
    EXPECT_EQ(SK_GetIndexPRI(15, 2, 0), 22);
    EXPECT_EQ(SK_GetIndexPRI(2, 2, 0), 20);
    EXPECT_EQ(SK_GetIndexPRI(9, 2, 0), 9);
    EXPECT_EQ(SK_GetCardPRIEx(53, 2), 22);
}

TEST_F(SkTableTest, EveryTableInstallsItsFunctionsAndKeepsItsOwn) {
    SK_CARD_FUNCTIONS odd = SK_DefaultCardFunctions();
    odd.pfnGetCardIndex = FaceTwenty;
    CSkTable other(-1, -1, 1, 8, 0, 0, 3, 54, 1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, odd.pfnGetCardIndex, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
    // The last one built decides for the process...
    EXPECT_EQ(SK_GetCardIndexEx(5), 20);
    EXPECT_EQ(FP_SK_GetCardShape, &SK_GetCardShape);  // null arguments: the defaults
    // ...while each table still decodes with its own functions.
    EXPECT_EQ(table->GetCardFunctions().pfnGetCardIndex, &SK_GetCardIndex);
    table->InstallCardFunctions();
    EXPECT_EQ(SK_GetCardIndexEx(5), 6);
}

TEST_F(SkTableTest, LayCardsCountsOnlyFacesThatFit) {
    int counts[SK_FACE_SLOTS] = {};
    const int ids[5] = {0, 13, 52, -1, 4};
    EXPECT_EQ(SK_LayCards(ids, 5, counts), 3);  // stops at the first id below 0
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[14], 1);
    EXPECT_EQ(counts[5], 0);

    SK_CARD_FUNCTIONS none = SK_DefaultCardFunctions();
    none.pfnGetCardIndex = NoFace;
    SK_InstallCardFunctions(none);
    int guard[SK_FACE_SLOTS + 1] = {};
    EXPECT_EQ(SK_LayCards(ids, 3, guard + 1), 0);  // face -1 would write before the array
    EXPECT_EQ(guard[0], 0);
}

TEST_F(SkTableTest, PreDealCardsWritesOnlyWithinTheGivenSize) {
    // A face larger than the array (a Huzi face in a 16-entry array) is not counted.
    SK_CARD_FUNCTIONS wide = SK_DefaultCardFunctions();
    wide.pfnGetCardIndex = FaceTwenty;
    CSkTable huzi(-1, -1, 1, 3, 0, 0, 3, 80, 1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, wide.pfnGetCardIndex, nullptr,
                  nullptr, nullptr, nullptr, nullptr);
    int counts[17];
    counts[16] = 77;
    int wild = -1;
    const int ids[3] = {1, 2, 200};
    EXPECT_EQ(huzi.PreDealCards(ids, 3, counts, 16, wild), 0);
    EXPECT_EQ(counts[16], 77);
    EXPECT_EQ(wild, 0);

    int full[SK_FACE_SLOTS];
    const int cards[4] = {0, 13, 215, 216};  // 216 is not a card of the game
    EXPECT_EQ(table->PreDealCards(cards, 4, full, SK_FACE_SLOTS, wild), 3);
    EXPECT_EQ(full[1], 2);
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(table->GetCardCount(cards, 4), 3);
}

TEST_F(SkTableTest, CompareCards) {
    const _tagUNITE_TYPE couple5 = Unite(SK_CT_COUPLE, SK_CT_COUPLE, 5);
    const _tagUNITE_TYPE couple9 = Unite(SK_CT_COUPLE, SK_CT_COUPLE, 9);
    const _tagUNITE_TYPE bomb = Unite(SK_CT_BOMB, SK_MASK_BOMB, 3);
    EXPECT_EQ(table->CompareCards(couple5, bomb), 1);  // a bomb beats a couple
    EXPECT_EQ(table->CompareCards(bomb, couple5), 0);
    EXPECT_EQ(table->CompareCards(couple5, couple9), 1);
    EXPECT_EQ(table->CompareCards(couple9, couple5), 0);
    EXPECT_EQ(table->CompareCards(couple5, couple5), 0);
}

TEST_F(SkTableTest, RecognisesEachCombination) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        int type, mask, value, cards;
    } cases[] = {
        {"single of face 6", {5}, SK_CT_SINGLE, 1, 6, 1},
        {"couple of aces (the rank 1 ranks 20)", {0, 13}, SK_CT_COUPLE, 2, 20, 2},
        {"three of face 3", {2, 15, 28}, SK_CT_THREE, 4, 3, 3},
        {"three with couple", {4, 17, 30, 8, 21}, SK_CT_THREE_COUPLE, 0x20, 5 * 10000 + 9, 5},
        {"run of singles 3..7", {2, 3, 17, 31, 6}, SK_CT_ABT_SINGLE, 0x40, 103, 5},
        {"run of couples 4,5", {3, 16, 4, 17}, SK_CT_ABT_COUPLE, 0x100, 2 * 1000 + 4, 4},
        {"run of threes 8,9", {7, 20, 33, 8, 21, 34}, SK_CT_ABT_THREE, 0x200, 2 * 1000 + 8, 6},
        {"bomb of four 7s", {6, 19, 32, 45}, SK_CT_BOMB, SK_MASK_BOMB, 7, 4},
        {"bomb of five 7s", {6, 19, 32, 45, 60}, SK_CT_BOMB, SK_MASK_BOMB, 10007, 5},
        {"four jokers", {52, 53, 106, 107}, SK_CT_4KING, SK_MASK_ALL, 1, 4},
    };
    for (const Case& c : cases) {
        const _tagCARD_UNITE unites = Recognise(c.ids, SK_MASK_ALL & ~SK_CT_TONGHUASHUN);
        ASSERT_GE(unites.nUniteCount, 1) << c.what;
        _tagCARD_UNITE best = unites;
        ASSERT_EQ(table->GetBestUnitType(best), 1) << c.what;
        EXPECT_EQ(best.uniteType[0].nCardType, c.type) << c.what;
        EXPECT_EQ(best.uniteType[0].nMask, c.mask) << c.what;
        EXPECT_EQ(best.uniteType[0].nValue, c.value) << c.what;
        EXPECT_EQ(best.uniteType[0].nCardCount, c.cards) << c.what;
        std::vector<int> held(best.uniteType[0].nCardIDs, best.uniteType[0].nCardIDs + c.cards);
        std::vector<int> given = c.ids;
        std::sort(held.begin(), held.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(held, given) << c.what;  // every card once
        EXPECT_EQ(best.uniteType[0].nCardIDs[c.cards], -1) << c.what;
    }
    // Cards that form nothing.
    EXPECT_EQ(Recognise({2, 5, 9}).nUniteCount, 0);
    // A run of one suit (mask 0: beats nothing, but is found).
    const _tagCARD_UNITE suit = Recognise({1, 2, 3, 4, 5}, SK_CT_TONGHUASHUN);
    ASSERT_EQ(suit.nUniteCount, 1);
    EXPECT_EQ(suit.uniteType[0].nValue, 2);
    EXPECT_EQ(Recognise({1, 2, 3, 4, 18}, SK_CT_TONGHUASHUN).nUniteCount, 0);
}

TEST_F(SkTableTest, FiveCandidatesAreTheMost) {
    _tagCARD_UNITE unites{};
    unites.nUniteCount = SK_MAX_UNITES;
    const int ids[2] = {0, 13};
    EXPECT_EQ(table->GetUniteDetails(0, ids, 2, unites, SK_MASK_ALL), 0);
    EXPECT_EQ(unites.nUniteCount, SK_MAX_UNITES);
}

TEST_F(SkTableTest, BestCandidateAgainstTheCardsToBeat) {
    _tagCARD_UNITE unites{};
    unites.uniteType[0] = Unite(SK_CT_COUPLE, SK_CT_COUPLE, 9);
    unites.uniteType[1] = Unite(SK_CT_BOMB, SK_MASK_BOMB, 3);
    unites.nUniteCount = 2;
    _tagCARD_UNITE copy = unites;
    // Over a couple of 5 the bomb is taken after the couple of 9.
    EXPECT_EQ(table->GetBestUnitType(Unite(SK_CT_COUPLE, SK_CT_COUPLE, 5), copy), 1);
    EXPECT_EQ(copy.nUniteCount, 1);
    EXPECT_EQ(copy.uniteType[0].nCardType, SK_CT_BOMB);
    // Nothing beats a bigger bomb; the candidates stay as they were.
    copy = unites;
    EXPECT_EQ(table->GetBestUnitType(Unite(SK_CT_BOMB, SK_MASK_BOMB, 40000), copy), 0);
    EXPECT_EQ(copy.nUniteCount, 2);
}

TEST_F(SkTableTest, SearchesFindTheLowestThatBeats) {
    // Hand: faces 3, 3, 8, 8, 11, 11 and a 7.
    const int hand[7] = {2, 15, 7, 20, 10, 23, 6};
    int counts[SK_FACE_SLOTS];
    int wild = 0;
    table->PreDealCards(hand, 7, counts, SK_FACE_SLOTS, wild);
    _tagUNITE_TYPE found = Unite(SK_CT_COUPLE, SK_CT_COUPLE, 3);
    ASSERT_EQ(table->GetCardType_Couple(hand, 7, counts, SK_FACE_SLOTS, wild, found), 1);
    EXPECT_EQ(found.nValue, 8);
    EXPECT_EQ(found.nCardIDs[0], 7);
    EXPECT_EQ(found.nCardIDs[1], 20);
    ASSERT_EQ(table->GetCardType_Couple(hand, 7, counts, SK_FACE_SLOTS, wild, found), 1);
    EXPECT_EQ(found.nValue, 11);
    EXPECT_EQ(table->GetCardType_Couple(hand, 7, counts, SK_FACE_SLOTS, wild, found), 0);
    // A record of another type is beaten from 0: the lowest single.
    _tagUNITE_TYPE single = Unite(SK_CT_COUPLE, SK_CT_COUPLE, 50);
    ASSERT_EQ(table->GetCardType_Single(hand, 7, single), 1);
    EXPECT_EQ(single.nValue, 3);

    EXPECT_EQ(table->GetSameCount(counts, SK_FACE_SLOTS, 2, 0), 11);
    EXPECT_EQ(table->GetSameCountEx(counts, SK_FACE_SLOTS, 2, 0, 3), 8);
    EXPECT_EQ(table->GetMinFitValue(counts, SK_FACE_SLOTS, 7), 8);
    int f1 = 0, f2 = 0;
    EXPECT_EQ(table->GetDoubleCount(counts, SK_FACE_SLOTS, 2, 1, 0, 30000, f1, f2), 1);
    EXPECT_EQ(f1, 3);
    EXPECT_EQ(f2, 7);
    int w = 0;
    EXPECT_EQ(table->ReMoveBigestPair(counts, SK_FACE_SLOTS, 2, w), 11);
    EXPECT_EQ(counts[11], 0);
}

}  // namespace
