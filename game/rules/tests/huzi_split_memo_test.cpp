// The split search gives the same answers, units and points with a memo
// shared across many hands as without one, and the waiting search agrees
// with plain splits of every face.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/rules/GameTable.h"
#include "game/rules/HuziRules.h"

namespace {

struct Outcome {
    bool ok;
    int points;
    int remaining;
    std::vector<int> faces;  // of the units found, in order
};

Outcome split(huzi::Counts c, int points, bool pair, int minPoints, huzi::SplitMemo* memo) {
    int remaining = huzi::Total(c);
    huzi::Units units;
    Outcome o{huzi::Split(1, c, points, remaining, units, pair, minPoints, memo), points, remaining, {}};
    for (int i = 0; i < units.n; ++i)
        for (int f : units.u[i].nFaces) o.faces.push_back(f);
    return o;
}

// Counts of n random groups (runs, 2-7-10s, twists), at most three of a
// face; with noise, one card swapped for a random face.
huzi::Counts groupHand(std::mt19937& rng, int n, bool noise) {
    huzi::Counts c{};
    for (int made = 0; made < n;) {
        const int f = 1 + static_cast<int>(rng() % 20);
        const int sh = huzi::ShapeOf(f) * 10, v = huzi::ValueOf(f);
        int g[3] = {f, huzi::TwinOf(f), huzi::TwinOf(f)};
        switch (rng() % 3) {
        case 0:
            if (v > 8) continue;
            g[1] = f + 1, g[2] = f + 2;
            break;
        case 1: g[0] = sh + 2, g[1] = sh + 7, g[2] = sh + 10; break;
        default: break;
        }
        huzi::Counts next = c;
        bool ok = true;
        for (int x : g) ok = ok && ++next[x] <= 3;
        if (!ok) continue;
        c = next;
        ++made;
    }
    if (noise) {
        for (int f = 1; f <= huzi::kMaxFace; ++f)
            if (c[f] > 0) {
                --c[f];
                break;
            }
        const int f = 1 + static_cast<int>(rng() % 20);
        if (c[f] < 3) ++c[f];
    }
    return c;
}

// Hands of groups, one card taken out, each tried with every face added as
// the waiting search does; kans are taken out first, as it does.
TEST(SplitMemo, SharedAcrossHandsItChangesNoAnswer) {
    std::mt19937 rng(5);
    huzi::SplitMemo memo;
    int found = 0;
    for (int hand = 0; hand < 1500; ++hand) {
        huzi::Counts base = groupHand(rng, 2 + hand % 5, hand % 2 == 1);
        for (int f = 1; f <= huzi::kMaxFace; ++f)
            if (base[f] > 0) {
                --base[f];
                break;
            }
        const int minPoints = hand % 3 == 0 ? 0 : 10 + static_cast<int>(rng() % 6);
        memo.Clear();
        for (int f = 1; f <= huzi::kMaxFace; ++f) {
            // The searches of one hand start from different points (the
            // kans a face completes), so states meet again with more or fewer.
            const int startPoints = static_cast<int>(rng() % 12);
            huzi::Counts c = base;
            if (++c[f] == 3) c[f] = 0;
            for (bool pair : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "hand " << hand << " face " << f << " pair " << pair);
                const Outcome plain = split(c, startPoints, pair, minPoints, nullptr);
                const Outcome memoed = split(c, startPoints, pair, minPoints, &memo);
                ASSERT_EQ(memoed.ok, plain.ok);
                found += plain.ok;
                if (!plain.ok) continue;
                EXPECT_EQ(memoed.points, plain.points);
                EXPECT_EQ(memoed.remaining, plain.remaining);
                EXPECT_EQ(memoed.faces, plain.faces);
            }
        }
    }
    EXPECT_GT(found, 100);  // the corpus reaches the successes too
}

TEST(SplitMemo, WaitingFacesAreThoseWhoseAddedCardSplits) {
    CGameTable table;
    std::mt19937 rng(9);
    int waiting = 0;
    for (int hand = 0; hand < 1500; ++hand) {
        huzi::Counts held = groupHand(rng, 3 + hand % 5, hand % 2 == 1);
        for (int f = 20; f >= 1; --f)
            if (held[f] > 0) {
                --held[f];
                break;
            }
        int counts[SK_FACE_SLOTS] = {};
        for (int f = 1; f <= huzi::kMaxFace; ++f) counts[f] = held[f];
        std::vector<int> faces;
        table.CalcCommTing(0, counts, {}, faces);
        // Without laid groups: the face is waited for when the hand with it,
        // kans aside, splits with the least points of the variant.
        std::vector<int> expected;
        for (int f = 1; f <= huzi::kMaxFace; ++f) {
            huzi::Counts c{};
            for (int g = 1; g <= huzi::kMaxFace; ++g) c[g] = counts[g];
            ++c[f];
            int points = 0;
            if (c[f] > 4) continue;
            bool pair = false;
            for (int g = 1; g <= huzi::kMaxFace; ++g) {
                if (c[g] == 3) points += 3 * (huzi::ShapeOf(g) + 1), c[g] = 0;
                if (c[g] == 4) points += 3 * huzi::ShapeOf(g) + 9, c[g] = 0, pair = true;
            }
            const int minPoints = HuziPlainTraits::kMinSplitPoints;
            const Outcome o = split(c, points, pair, minPoints, nullptr);
            if (o.ok && o.points >= minPoints) expected.push_back(f);
        }
        EXPECT_EQ(faces, expected) << "hand " << hand;
        waiting += !expected.empty();
    }
    EXPECT_GT(waiting, 20);
}

}  // namespace
