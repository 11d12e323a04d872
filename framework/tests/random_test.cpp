// The random seam: the srand48/lrand48 sequence, the injectable clock and the
// helpers that draw from it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "framework/Random.h"
#include "framework/Zorb.h"

namespace {

// The clock is set through static calls and outlives a test, so TearDown puts the default back.
// Otherwise a fixed time would carry over into the next test.
class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { CRandom::SetClock(nullptr); }
    static void FixClock(long t) {
        // The time is captured by value, because the clock is called long after FixClock has
        // returned.
        CRandom::SetClock([t] { return t; });
    }
};

TEST_F(RandomTest, FollowsThePosixSequenceForAnySeed) {
    // The seeds include zero, a negative one and one wider than 32 bits. srand48 uses only the low
    // 32 bits, so the last counts as 0x34567890.
    for (long seed : {0L, 1L, 1700000000L, -5L, 0x1234567890L}) {
        srand48(seed);
        CRandom::Seed(seed);
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(CRandom::Next(), lrand48()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST_F(RandomTest, OtherCallersOfSrand48DoNotDisturbTheSequence) {
    CRandom::Seed(42);
    const long first = CRandom::Next();
    CRandom::Seed(42);
    srand48(7);
    lrand48();
    EXPECT_EQ(CRandom::Next(), first);
}

TEST_F(RandomTest, TimeSeedsComeFromTheInjectedClock) {
    FixClock(1000);
    EXPECT_EQ(CRandom::Now(), 1000);
    srand48(1000);
    const long expect = lrand48() % 3;
    // Calls within one second give the same chair.
    EXPECT_EQ(ZorbGetRandomBetween(3), expect);
    EXPECT_EQ(ZorbGetRandomBetween(3), expect);
}

TEST_F(RandomTest, DiceReseedWithTheOffsetInThousands) {
    FixClock(5000);
    int d1 = 0, d2 = 0;
    EXPECT_EQ(ZorbInitializeDice(d1, d2, 3), 1);
    // The seed is 5000 + 3000 = 8000. The two checks below draw in turn, so the first die must be
    // compared before the second.
    srand48(5000 + 3 * 1000);
    EXPECT_EQ(d1, lrand48() % 6 + 1);
    EXPECT_EQ(d2, lrand48() % 6 + 1);
}

TEST_F(RandomTest, RangesWithoutNumbersAnswerTheirStart) {
    FixClock(1);
    EXPECT_EQ(ZorbGetRandomBetween(0), 0);  // would divide by zero
    EXPECT_EQ(ZorbGetRandomBetween(-4), 0);
    // An empty range and a reversed one both answer the first argument.
    EXPECT_EQ(ZorbGetRandomBetweenEx(5, 5), 5);
    EXPECT_EQ(ZorbGetRandomBetweenEx(7, 3), 7);
    for (int i = 0; i < 20; ++i) {
        // A new second gives a new seed, so the rounds do not repeat one draw.
        FixClock(i);
        const int r = ZorbGetRandomBetweenEx(2, 4);
        EXPECT_GE(r, 2);
        EXPECT_LE(r, 4);
    }
}

TEST_F(RandomTest, ShuffleOrdersByDescendingKeyAndRepeatsForASeed) {
    std::vector<int> deck(80);
    std::iota(deck.begin(), deck.end(), 0);
    std::vector<int> again = deck;
    SvrZorbRandomSort(deck.data(), 80, 1234);
    SvrZorbRandomSort(again.data(), 80, 1234);
    EXPECT_EQ(deck, again);

    // Keys drawn the POSIX way for cards 0..79 in order: the deck must list
    // the cards by non-increasing key.
    srand48(1234);
    std::vector<long> keys(80);
    for (long& k : keys) {
        k = lrand48() % 80000;
    }
    for (size_t i = 1; i < deck.size(); ++i) {
        // Two cards may draw the same key, so equal neighbours are allowed.
        EXPECT_GE(keys[deck[i - 1]], keys[deck[i]]);
    }
    // Sorted again, the deck must be 0 to 79, which shows that no card was lost or doubled.
    std::vector<int> sorted = deck;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(80);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);

    std::vector<int> other(80);
    std::iota(other.begin(), other.end(), 0);
    // Even the neighbouring seed has to give another order.
    SvrZorbRandomSort(other.data(), 80, 1235);
    EXPECT_NE(deck, other);
}

}  // namespace
