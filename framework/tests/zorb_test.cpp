// Card-id lists, count arrays, option words and the level tables.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Zorb.h"

namespace {

// Removal works face by face and is not rolled back. Faces 1 and 2 drop from 3 to 2 and from 2 to
// 1, then face 3 holds 1 where 2 are wanted, so the call returns 0 and face 4 is never reached. A
// caller that needs all or nothing has to check the counts first.
TEST(ZorbCountsTest, RemoveStopsAtTheFirstShortageLeavingEarlierFacesReduced) {
    int a[5] = {0, 3, 2, 1, 4};
    const int b[5] = {0, 1, 1, 2, 1};
    EXPECT_EQ(ZorbRemoveCards(a, b, 5), 0);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 1);
    EXPECT_EQ(a[3], 1);
    EXPECT_EQ(a[4], 4);

    int c[5] = {0, 3, 2, 2, 4};
    EXPECT_EQ(ZorbRemoveCards(c, b, 5), 1);
    EXPECT_EQ(std::vector<int>(c, c + 5), (std::vector<int>{0, 2, 1, 0, 3}));
}

TEST(ZorbCountsTest, ContainJoinMoveAndSums) {
    const int a[5] = {9, 2, 0, 1, 3};
    const int b[5] = {9, 2, 0, 1, 0};
    EXPECT_EQ(ZorbContainCards(a, b, 5), 1);
    const int more[5] = {0, 3, 0, 0, 0};
    // Face 1 holds 2 cards and 3 are asked for; equal counts, as in the check before, are enough.
    EXPECT_EQ(ZorbContainCards(a, more, 5), 0);
    // Index 0 is not a face.
    EXPECT_EQ(ZorbCardRemains(a, 5), 6);
    EXPECT_EQ(ZorbGetFirstCardIndex(a, 5), 1);
    const int none[3] = {4, 0, 0};
    // The 4 at index 0 is ignored, so a result of 0 means that no face has a card.
    EXPECT_EQ(ZorbGetFirstCardIndex(none, 3), 0);

    int x[5] = {0, 1, 1, 1, 1};
    const int y[5] = {5, 1, 2, 3, 4};
    // The 5 at y[0] is not added, so x[0] stays 0.
    EXPECT_EQ(ZorbJoinCards(x, y, 5), 1);
    EXPECT_EQ(std::vector<int>(x, x + 5), (std::vector<int>{0, 2, 3, 4, 5}));

    int from[5] = {0, 2, 0, 3, 1};
    int to[5] = {};
    // Faces 1 and 3 give one card each; face 2 is empty and is passed over, and face 4 keeps its
    // card because two have already moved.
    EXPECT_EQ(ZorbMoveCards(from, to, 2, 1, 5), 2);  // the first two nonzero faces
    EXPECT_EQ(std::vector<int>(from, from + 5), (std::vector<int>{0, 1, 0, 2, 1}));
    EXPECT_EQ(std::vector<int>(to, to + 5), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST(ZorbListsTest, CardIdLists) {
    int ids[5];
    // The array starts uninitialised, so this has to run before any other list call reads it.
    ZorbInitChairCards(ids, 5);
    EXPECT_EQ(ZorbGetCountOfCards(ids, 5), 0);
    EXPECT_EQ(ZorbGetFirstCardID(ids, 5), -1);
    EXPECT_EQ(ZorbJoinCard(ids, 5, 7), 1);
    EXPECT_EQ(ZorbJoinCard(ids, 5, 3), 1);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ZorbGetFirstCardID(ids, 5), 7);
    EXPECT_EQ(ZorbGetCountOfCards(ids, 5), 2);
    EXPECT_EQ(ZorbHaveCard(ids, 5, 3), 1);
    EXPECT_EQ(ZorbHaveCard(ids, 5, -1), 0);
    EXPECT_EQ(ZorbCardDistinct(ids, 5), 1);
    // Joining does not reject a duplicate; the second 7 takes a free slot and the list stops being
    // distinct.
    ZorbJoinCard(ids, 5, 7);
    EXPECT_EQ(ZorbCardDistinct(ids, 5), 0);
    int full[2] = {1, 2};
    // With no free slot the join reports 0.
    EXPECT_EQ(ZorbJoinCard(full, 2, 9), 0);

    const int a[3] = {1, 2, 3};
    const int b[3] = {3, -1, 1};
    const int c[3] = {3, 2, 1};
    // The second list is looked up in the first, and its -1 entry does not count as a missing
    // card.
    EXPECT_EQ(ZorbHaveCardsIn(a, 3, b, 3), 1);
    // Order does not matter, but both lists must hold the same cards.
    EXPECT_EQ(ZorbSameCards(a, 3, c, 3), 1);
    EXPECT_EQ(ZorbSameCards(a, 3, b, 3), 0);
    EXPECT_EQ(ZorbSameCards(a, 3, c, 2), 0);
}

TEST(ZorbListsTest, ReversalLessExSortsAscending) {
    int v[6] = {5, -1, 3, 3, 0, 9};
    ReversalLessEx(v, 6);
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{-1, 0, 3, 3, 5, 9}));
}

TEST(ZorbOptionsTest, ChairWords) {
    const int words[3] = {0x4006, 0x4002, 0x4006};
    EXPECT_EQ(ZorbTellAllBreak(words, 3), 1);
    EXPECT_EQ(ZorbGetStartCount(words, 3), 3);
    EXPECT_EQ(ZorbGetTableEqual(words, 3), 1);
    EXPECT_EQ(ZorbGetNeedDeposit(words, 3), 0);
    EXPECT_EQ(ZorbGetForbidDesert(words, 3), 1);
    // One word with bit 4 is enough here, while the all-true check on mask 6 fails because 0x4002
    // lacks that bit.
    EXPECT_EQ(ZorbGetOptionOneTrue(words, 3, 4), 1);
    EXPECT_EQ(ZorbGetOptionAllTrue(words, 3, 6), 0);
    const int some[2] = {1, 0};
    EXPECT_EQ(ZorbTellAllBreak(some, 2), 0);
    EXPECT_EQ(ZorbGetStartCount(some, 2), 0);
}

TEST(ZorbLevelsTest, LevelAndBaseScore) {
    struct Case {
        int score, factor, level;
    } cases[] = {
        {0, 1, 0},   {-5, 1, 0},  {9, 1, 0},   {10, 1, 1},     {99, 1, 3},
        {100, 1, 4}, {200, 2, 4}, {199, 2, 3}, {86640, 1, 19}, {2000000000, 1000, 19},
    };
    for (const Case& c : cases) {
        // The factor scales the thresholds: level 4 begins at 100 with factor 1 and at 200 with
        // factor 2, so 199 with factor 2 stays at level 3. Negative scores give level 0.
        EXPECT_EQ(ZorbCalcLevelOnScore(c.score, c.factor), c.level) << c.score << " x" << c.factor;
    }
    // The lowest score decides: 35 is level 2, base score 3.
    const int scores[3] = {500, 35, 10000};
    EXPECT_EQ(ZorbCalcBaseScore(scores, 0, 3, 1), 3);
    const int top[1] = {90000};
    // 90000 is beyond the 86640 that already gives level 19, whose base score is 190.
    EXPECT_EQ(ZorbCalcBaseScore(top, 0, 1, 1), 190);
}

}  // namespace
