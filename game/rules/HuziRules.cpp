/*
 * Works out how counted cards combine into runs, 2-7-10s and twists, and from that answers the
 * chi, bi, throw and split questions. A face is shape * 10 + value, so faces 1 to 10 are shape 0
 * and 11 to 20 shape 1. Small helpers write a group into g with the asked face first and test it
 * against the counts. The searches take a group, recurse and give it back, so every Take on a
 * dropped path needs its Give. Split alone leaves its groups taken when it succeeds, and can use a
 * SplitMemo to skip states that already failed.
 */
#include "game/rules/HuziRules.h"

namespace huzi {

// Checks the counts while copying them: each face 0 to 4 times and at most maxCards together.
// Index 0 of the input is not read. After a false answer out may be only half filled.
bool ReadCounts(const int* counts, Counts& out, int maxCards) {
    out[0] = 0;
    int total = 0;
    for (int f = 1; f <= kMaxFace; ++f) {
        const int v = counts[f];
        if (v < 0 || v > 4) {
            return false;
        }
        out[f] = v;
        total += v;
    }
    return total <= maxCards;
}

// Drops whole threes of a face and returns how many cards stay: counts 4, 3 and 2 become 1, 0 and
// 2. Index 0 is neither changed nor counted.
int ToLoose(Counts& c) {
    int total = 0;
    for (int f = 1; f <= kMaxFace; ++f) {
        c[f] %= 3;
        total += c[f];
    }
    return total;
}

int Total(const Counts& c) {
    int total = 0;
    for (int f = 1; f <= kMaxFace; ++f) {
        total += c[f];
    }
    return total;
}

_tagHU_UNIT MakeUnit(int kind, int f1, int f2, int f3, int f4) { return {kind, {f1, f2, f3, f4}}; }

namespace {

// Does not check the counts, so the caller must know the cards are there. A twist names one face
// twice and lowers it twice.
void Take(Counts& c, const int* g) {
    --c[g[0]];
    --c[g[1]];
    --c[g[2]];
}

void Give(Counts& c, const int* g) {
    ++c[g[0]];
    ++c[g[1]];
    ++c[g[2]];
}

// A null out lets XunGroups and TwistGroups count without collecting.
void Put(std::vector<_tagHU_UNIT>* out, int f1, int f2, int f3) {
    if (out) {
        out->push_back(MakeUnit(HUZI_UNIT_CHI, f1, f2, f3));
    }
}

// The 2-7-10 of the face's shape written from the face: (2, 7, 10),
// (7, 2, 10) or (10, 7, 2).
void TwoSevenTen(int face, int* g) {
    const int s = ShapeOf(face) * 10;
    switch (ValueOf(face)) {
    case 2:
        g[0] = s + 2;
        g[1] = s + 7;
        g[2] = s + 10;
        break;
    case 7:
        g[0] = s + 7;
        g[1] = s + 2;
        g[2] = s + 10;
        break;
    // The 10 lands here, and so would a value that is in no 2-7-10, so callers ask HasTwoSevenTen
    // first.
    default:
        g[0] = s + 10;
        g[1] = s + 7;
        g[2] = s + 2;
        break;
    }
}

bool HasTwoSevenTen(int face, const Counts& c) {
    const int s = ShapeOf(face) * 10;
    return IsRedValue(ValueOf(face)) && c[s + 2] > 0 && c[s + 7] > 0 && c[s + 10] > 0;
}

bool HasOneTwoThree(int shape, const Counts& c) {
    const int s = shape * 10;
    return c[s + 1] > 0 && c[s + 2] > 0 && c[s + 3] > 0;
}

// The three runs containing a face, each written from the face: ending at
// it, around it, starting at it. Answers whether the run is within the shape.
bool RunEndingAt(int face, int* g) {
    if (ValueOf(face) < 3) {
        return false;
    }
    g[0] = face;
    g[1] = face - 1;
    g[2] = face - 2;
    return true;
}

bool RunAround(int face, int* g) {
    const int v = ValueOf(face);
    if (v < 2 || v > 9) {
        return false;
    }
    g[0] = face;
    g[1] = face - 1;
    g[2] = face + 1;
    return true;
}

bool RunFrom(int face, int* g) {
    if (ValueOf(face) > 8) {
        return false;
    }
    g[0] = face;
    g[1] = face + 1;
    g[2] = face + 2;
    return true;
}

bool Present(const Counts& c, const int* g) { return c[g[0]] > 0 && c[g[1]] > 0 && c[g[2]] > 0; }

// A run that is a 1-2-3.
bool IsOneTwoThree(const int* g) {
    // Works on a set of value bits, so the order of g does not matter. The shape is not looked at,
    // because the run builders never leave the face's shape.
    int mask = 0;
    for (int i = 0; i < 3; ++i) {
        mask |= 1 << ValueOf(g[i]);
    }
    return mask == ((1 << 1) | (1 << 2) | (1 << 3));
}

// The first present of the runs from, around and to the face (the order the
// hand split and the throw choice try them).
bool FirstPresentRun(int face, const Counts& c, int* g) {
    // Stops at the first hit, so g then holds that run. After a false answer g may hold a run that
    // is not present.
    return (RunFrom(face, g) && Present(c, g)) || (RunAround(face, g) && Present(c, g)) ||
           (RunEndingAt(face, g) && Present(c, g));
}

// A twist of the face: (face, face, twin) when the face is held twice and
// the twin once, else (face, twin, twin).
bool TwistOf(int face, const Counts& c, int* g) {
    const int t = TwinOf(face);
    // With two of each this form wins: for face 5, the cards 5, 5, 15, 15 give (5, 5, 15).
    if (c[face] >= 2 && c[t] >= 1) {
        g[0] = face;
        g[1] = face;
        g[2] = t;
        return true;
    }
    if (c[t] >= 2 && c[face] >= 1) {
        g[0] = face;
        g[1] = t;
        g[2] = t;
        return true;
    }
    return false;
}

// A twist of a face held exactly twice is not taken when the face could
// instead complete a 1-2-3 or a 2-7-10 of either shape.
bool TwistRejected(int face, const Counts& c) {
    // Indexed by value. A row names the other two values of the 1-2-3 or 2-7-10 that the value
    // belongs to; a zero pair is an unused place.
    static const int kPairs[11][2][2] = {
        {},
        {{2, 3}, {0, 0}},   // 1
        {{1, 3}, {7, 10}},  // 2
        {{1, 2}, {0, 0}},   // 3
        {},
        {},
        {},
        {{2, 10}, {0, 0}},  // 7
        {},
        {},
        {{2, 7}, {0, 0}},  // 10
    };
    const int v = ValueOf(face);
    for (const auto& pair : kPairs[v]) {
        if (pair[0] == 0) {
            continue;
        }
        // The twist uses cards of both shapes, so a pair in either shape rejects it: face 1 twice
        // with 11 once is refused when 12 and 13 are held.
        for (int s = 0; s <= 10; s += 10) {
            if (c[s + pair[0]] > 0 && c[s + pair[1]] > 0) {
                return true;
            }
        }
    }
    return false;
}

// The five chi patterns in their order of trying, with their rejection
// rules; g receives the group, bonus whether it is a point group.
bool ChiPattern(int pattern, int face, const Counts& c, int* g, bool& bonus) {
    const int s = ShapeOf(face) * 10;
    const int v = ValueOf(face);
    auto P = [&](int value) { return c[s + value] > 0; };
    auto Many = [&](int value) { return c[s + value] > 1; };
    bonus = false;
    switch (pattern) {
    case 0:  // 2-7-10, never rejected
        if (!HasTwoSevenTen(face, c)) {
            return false;
        }
        TwoSevenTen(face, g);
        bonus = true;
        return true;
    case 1:  // (v, v+1, v+2)
        if (!RunFrom(face, g) || !Present(c, g)) {
            return false;
        }
        // Started from 1 the run is a 1-2-3, which scores and skips the rejections below.
        if (v == 1) {
            bonus = true;
            return true;
        }
        // A plain run is refused when it would break up a pair or use a card that a point group
        // wants. For v 4, (4, 5, 6) is refused when 5 or 6 is held twice; for v 2, (2, 3, 4) is
        // refused when 1 is held, or both 7 and 10.
        if (Many(v + 1) || Many(v + 2) || (v == 2 && (P(1) || (P(7) && P(10)))) || (v == 3 && P(1) && P(2)) ||
            ((v == 5 || v == 6) && P(2) && P(10)) || (v == 8 && P(2) && P(7))) {
            return false;
        }
        return true;
    case 2:  // (v, v-1, v+1)
        if (!RunAround(face, g) || !Present(c, g)) {
            return false;
        }
        if (v == 2) {
            bonus = true;
            return true;
        }
        // The same idea for the run around v. At v 3 it would be 2-3-4 and is refused outright; at
        // v 9 it holds the 10, so a 2 and a 7 in hand refuse it.
        if (Many(v - 1) || Many(v + 1) || v == 3 || (v == 4 && P(1) && P(2)) || (v == 6 && P(2) && P(10)) ||
            (v == 8 && P(2) && P(10)) || (v == 9 && P(2) && P(7))) {
            return false;
        }
        return true;
    case 3:  // (v, v-1, v-2)
        if (!RunEndingAt(face, g) || !Present(c, g)) {
            return false;
        }
        if (v == 3) {
            bonus = true;
            return true;
        }
        if (Many(v - 2) || Many(v - 1) || (v == 4 && (P(1) || (P(7) && P(10)))) || (v == 5 && P(1) && P(2)) ||
            (v == 8 && P(2) && P(10)) || (v == 9 && P(2) && P(10))) {
            return false;
        }
        return true;
    default: {  // (face, face, twin)
        const int t = TwinOf(face);
        // The counts are exact: two of the face and one twin. With one and two, or two and two,
        // this pattern gives nothing.
        if (c[face] != 2 || c[t] != 1 || TwistRejected(face, c)) {
            return false;
        }
        g[0] = face;
        g[1] = face;
        g[2] = t;
        return true;
    }
    }
}

// Finds the chi plan for one face by stacking up to four groups that each hold the face. The plan
// with the most points wins, then the one with the most groups.
struct ChiSearch {
    int face;
    Counts c;
    ChiPlan path;
    ChiPlan best;

    void Step() {
        if (c[face] > 0 && path.nGroups < 4) {
            for (int pattern = 0; pattern < 5; ++pattern) {
                int g[3];
                bool bonus = false;
                if (!ChiPattern(pattern, face, c, g, bonus)) {
                    continue;
                }
                Take(c, g);
                const int points = bonus ? SequenceBonus(face) : 0;
                path.groups[path.nGroups++] = MakeUnit(HUZI_UNIT_CHI, g[0], g[1], g[2]);
                path.points += points;
                // Copies of the face that stay behind must still fit some group. Otherwise the
                // path is dropped unrecorded, since only Step compares it with best.
                if (c[face] == 0 || FaceGroups(face, c) > 0) {
                    Step();
                }
                path.points -= points;
                --path.nGroups;
                Give(c, g);
            }
        }
        // Runs for each path that Step reaches, also when copies of the face remain. On a full tie
        // the earlier path stays.
        if (path.points > best.points || (path.points == best.points && path.nGroups > best.nGroups)) {
            best = path;
        }
    }
};

// Finds the plan with the most groups holding the face and ignores points. Unlike ChiSearch it
// records a path even when the copies left over fit nowhere.
struct BiSearch {
    int face;
    Counts c;
    ChiPlan path;
    ChiPlan best;

    void Try(const int* g) {
        Take(c, g);
        path.groups[path.nGroups++] = MakeUnit(HUZI_UNIT_CHI, g[0], g[1], g[2]);
        Step();
        --path.nGroups;
        Give(c, g);
    }

    void Step() {
        // Only a longer path replaces best, so among equals the first found stays: runs are tried
        // before 2-7-10s, and those before twists.
        if (path.nGroups > best.nGroups) {
            best = path;
        }
        if (c[face] <= 0 || path.nGroups >= 4) {
            return;
        }
        int g[3];
        if (FirstPresentRun(face, c, g)) {
            Try(g);
        }
        if (HasTwoSevenTen(face, c)) {
            TwoSevenTen(face, g);
            Try(g);
        }
        if (TwistOf(face, c, g)) {
            Try(g);
        }
    }
};

// The throw choice's searches. Both keep one best list; the point search
// prefers more groups, then more points; the general search more groups.
struct ThrowSearch {
    Counts c;
    int groups[8][3];
    int nGroups = 0;
    int points = 0;
    int best[8][3];
    int nBest = 0;
    int bestPoints = 0;

    void Push(const int* g, int bonus) {
        Take(c, g);
        groups[nGroups][0] = g[0];
        groups[nGroups][1] = g[1];
        groups[nGroups][2] = g[2];
        ++nGroups;
        points += bonus;
    }

    // Must get the same bonus as the matching Push. The cards come from the stack entry, but the
    // points are taken off as told.
    void Pop(int bonus) {
        --nGroups;
        Give(c, groups[nGroups]);
        points -= bonus;
    }

    // Copies the path, because groups is overwritten as the search backs out and tries other
    // choices.
    void Keep() {
        for (int i = 0; i < nGroups; ++i) {
            best[i][0] = groups[i][0];
            best[i][1] = groups[i][1];
            best[i][2] = groups[i][2];
        }
        nBest = nGroups;
        bestPoints = points;
    }

    // The 1-2-3 of the face's shape with the face at its own place.
    bool PointRun(int f, int* g) const {
        const int s = ShapeOf(f) * 10;
        if (ValueOf(f) > 3 || !HasOneTwoThree(ShapeOf(f), c)) {
            return false;
        }
        switch (ValueOf(f)) {
        case 1:
            g[0] = f;
            g[1] = s + 2;
            g[2] = s + 3;
            break;
        case 2:
            g[0] = f;
            g[1] = s + 1;
            g[2] = s + 3;
            break;
        default:
            g[0] = f;
            g[1] = s + 2;
            g[2] = s + 1;
            break;
        }
        return true;
    }

    void PointStep(int f) {
        int g[3];
        // Faces where neither point group can start only pass the path on.
        while (f <= kMaxFace && !PointRun(f, g) && !HasTwoSevenTen(f, c)) {
            ++f;
        }
        // Eight is the size of groups. With the stack full nothing more is pushed and the path is
        // only compared.
        if (f <= kMaxFace && nGroups < 8) {
            if (PointRun(f, g)) {
                const int bonus = SequenceBonus(f);
                Push(g, bonus);
                // Stays on f, since further copies may form the same group again; the call with f
                // + 1 below covers moving on.
                PointStep(f);
                Pop(bonus);
            }
            if (HasTwoSevenTen(f, c)) {
                TwoSevenTen(f, g);
                const int bonus = SequenceBonus(f);
                Push(g, bonus);
                // After a 2-7-10 the path goes on with plain runs and twists too, and GeneralStep
                // compares by the number of groups alone.
                GeneralStep(f);
                Pop(bonus);
            }
            PointStep(f + 1);
        }
        if (nGroups > nBest || (nGroups == nBest && points > bestPoints)) {
            Keep();
        }
    }

    void GeneralStep(int f) {
        int g[3];
        while (f <= kMaxFace && !FirstPresentRun(f, c, g) && !TwistOf(f, c, g)) {
            ++f;
        }
        if (f <= kMaxFace && nGroups < 8) {
            if (FirstPresentRun(f, c, g)) {
                const int bonus = IsOneTwoThree(g) ? SequenceBonus(f) : 0;
                Push(g, bonus);
                GeneralStep(f);
                Pop(bonus);
            }
            if (TwistOf(f, c, g)) {
                Push(g, 0);
                GeneralStep(f);
                Pop(0);
            }
            // Also tries leaving the rest of f unused, because a group started from a later face
            // may need those cards.
            GeneralStep(f + 1);
        }
        if (nGroups > nBest) {
            Keep();
        }
    }

    // Relies on c being whole again after the search, each Push having had its Pop. Emptying the
    // best list lets the next search start from nothing.
    void RemoveBest() {
        for (int i = 0; i < nBest; ++i) {
            Take(c, best[i]);
        }
        nBest = 0;
        bestPoints = 0;
    }
};

// One hand split; on success the state holds the result, on failure it is
// as it was.
struct SplitSearch {
    // These refer to the caller's own state, so a successful split needs no copying out.
    Counts& c;
    int& points;
    int& remaining;
    Units& units;
    bool pairNeeded;
    int minPoints;
    SplitMemo* memo;

    // The counts of faces 1..20, 3 bits each, kept as groups are taken;
    // keyed is false when the memo cannot describe the state.
    uint64_t packed = 0;
    bool keyed = false;

    // Face 20 sits in the lowest three bits and face 1 in bits 57 to 59, the same layout that Pack
    // shifts together.
    static uint64_t Bit(int face) { return uint64_t{1} << (3 * (kMaxFace - face)); }

    void Pack() {
        // The key holds only faces 1 to 20. A card at index 0, or a remaining that is not their
        // sum, could make different states look equal, so the search then runs without the memo.
        keyed = memo != nullptr && c[0] == 0 && remaining == Total(c);
        for (int g = 1; keyed && g <= kMaxFace; ++g) {
            keyed = c[g] >= 0 && c[g] <= 7;
            packed = packed << 3 | static_cast<uint64_t>(keyed ? c[g] : 0);
        }
    }

    // The rest of the state from face f on: f, the pair, the groups so far
    // and the least points.
    uint32_t State(int f) const {
        // Five bits hold f, one the pair, five the number of units and sixteen the least points: f
        // 3 with a pair, two units and no least gives 3 + 32 + 128 = 163. The points so far are
        // left out, because the memo compares them by size.
        return static_cast<uint32_t>(f) | (pairNeeded ? 1u : 0u) << 5 | static_cast<uint32_t>(units.n) << 6 |
               (static_cast<uint32_t>(minPoints) & 0xFFFFu) << 11;
    }

    bool TryGroup(int f, const int* g, int bonus) {
        if (units.n >= 16) {
            return false;
        }
        // Units list a group's faces in ascending order.
        int a = g[0], b = g[1], d = g[2];
        // Three swaps sort the faces: (10, 7, 2) becomes (7, 10, 2), then (7, 2, 10), then (2, 7,
        // 10).
        if (a > b) {
            const int t = a;
            a = b;
            b = t;
        }
        if (b > d) {
            const int t = b;
            b = d;
            d = t;
        }
        if (a > b) {
            const int t = a;
            a = b;
            b = t;
        }
        Take(c, g);
        // Summed card by card, so a twist takes two from one face's bits. The counts cover what is
        // taken, so no face borrows from the next.
        const uint64_t taken = Bit(g[0]) + Bit(g[1]) + Bit(g[2]);
        packed -= taken;
        points += bonus;
        remaining -= 3;
        units.Add(MakeUnit(HUZI_UNIT_CHI, a, b, d));
        // Tries the same face again, as it may have more copies. On true everything stays taken,
        // which is how the result reaches the caller; on false the lines below undo it.
        if (Step(f)) {
            return true;
        }
        --units.n;
        remaining += 3;
        points -= bonus;
        packed += taken;
        Give(c, g);
        return false;
    }

    bool Step(int f) {
        // Points only come from 1-2-3s and 2-7-10s, and each holds a 2 of
        // its shape: when even those 2s cannot reach the least points, no
        // split of what is left can.
        if (points + 3 * c[2] + 6 * c[12] < minPoints) {
            // With minPoints 6, no points yet, one face 2 and no face 12, the most to be had is 3,
            // so the branch ends here.
            return false;
        }
        // Skipping empty faces before the key is built also gives equal states the same f in the
        // memo.
        while (f <= kMaxFace && c[f] == 0) {
            ++f;
        }
        if (f > kMaxFace) {
            return Finish();
        }
        if (!keyed) {
            return Explore(f);
        }
        const uint32_t state = State(f);
        if (memo->Failed(packed, state, points)) {
            return false;
        }
        if (Explore(f)) {
            return true;
        }
        memo->Fail(packed, state, points);
        return false;
    }

    // The first split that works ends the search, so the result is one that reaches minPoints, not
    // necessarily the one with the most points.
    bool Explore(int f) {
        int g[3];
        if (FirstPresentRun(f, c, g) && TryGroup(f, g, IsOneTwoThree(g) ? SequenceBonus(f) : 0)) {
            return true;
        }
        if (HasTwoSevenTen(f, c)) {
            TwoSevenTen(f, g);
            if (TryGroup(f, g, SequenceBonus(f))) {
                return true;
            }
        }
        if (TwistOf(f, c, g) && TryGroup(f, g, 0)) {
            return true;
        }
        // Decides on the copies f keeps. With a pair wanted a single ends the branch, while two
        // may stay as the pair; without one, two end it. Other counts move on, as later faces can
        // still take f into their groups, and Finish refuses what is left over.
        if (pairNeeded ? c[f] == 1 : c[f] == 2) {
            return false;
        }
        return Step(f + 1);
    }

    bool Finish() {
        if (remaining > 2 || points < minPoints) {
            return false;
        }
        if (!pairNeeded) {
            return remaining == 0;
        }
        // The first face still held must be the pair, so two different single cards fail. Index 0
        // is looked at too.
        for (int f = 0; f <= kMaxFace; ++f) {
            if (c[f] > 0) {
                return c[f] == 2 && units.Add(MakeUnit(HUZI_UNIT_PAIR, f, f, -1, -1));
            }
        }
        return false;
    }
};

// Scores by the set of values: a 1-2-3 or 2-7-10 gives 3 for shape 0 and 6 for shape 1, while
// 4-5-6 or a twist gives 0.
int ChiPoints(int shape, int valueMask) {
    const int oneTwoThree = (1 << 1) | (1 << 2) | (1 << 3);
    const int twoSevenTen = (1 << 2) | (1 << 7) | (1 << 10);
    if ((valueMask & oneTwoThree) == oneTwoThree || (valueMask & twoSevenTen) == twoSevenTen) {
        return shape ? 6 : 3;
    }
    return 0;
}

// Points by kind for a shape; chi points come from ChiPoints.
int KindPoints(int kind, int shape, bool handUnit) {
    // Two kinds depend on where the unit is: a kan scores only as a hand unit and a sao only as a
    // laid one. In each pair of numbers the first is for shape 1.
    switch (kind) {
    case HUZI_UNIT_TI: return shape ? 12 : 9;
    case HUZI_UNIT_PAO_LAYOUT:
    case HUZI_UNIT_PAO_HAND: return shape ? 9 : 6;
    case HUZI_UNIT_SAO:
    case HUZI_UNIT_SMELLY_SAO: return handUnit ? 0 : (shape ? 6 : 3);
    case HUZI_UNIT_KAN: return handUnit ? (shape ? 6 : 3) : 0;
    case HUZI_UNIT_PENG: return shape ? 3 : 1;
    default: return 0;
    }
}

// Groups containing the face for the quick bi test, tried in order.
int QuickGroups(int face, const Counts& c, int groups[6][3]) {
    // One 2-7-10, two twists and three runs make six at most, the size of groups.
    int n = 0;
    const int small = FaceOf(0, ValueOf(face));
    const int big = FaceOf(1, ValueOf(face));
    if (HasTwoSevenTen(face, c)) {
        TwoSevenTen(face, groups[n++]);
    }
    if (c[small] >= 1 && c[big] >= 2) {
        groups[n][0] = small;
        groups[n][1] = big;
        groups[n][2] = big;
        ++n;
    }
    if (c[small] >= 2 && c[big] >= 1) {
        groups[n][0] = small;
        groups[n][1] = small;
        groups[n][2] = big;
        ++n;
    }
    int g[3];
    if (RunEndingAt(face, g) && Present(c, g)) {
        groups[n][0] = g[0];
        groups[n][1] = g[1];
        groups[n][2] = g[2];
        ++n;
    }
    if (RunAround(face, g) && Present(c, g)) {
        groups[n][0] = g[0];
        groups[n][1] = g[1];
        groups[n][2] = g[2];
        ++n;
    }
    if (RunFrom(face, g) && Present(c, g)) {
        groups[n][0] = g[0];
        groups[n][1] = g[1];
        groups[n][2] = g[2];
        ++n;
    }
    return n;
}

}  // namespace

// Counts the runs and the 2-7-10 that hold the face. They are appended to out without clearing it,
// so CanLayBi can collect twists in the same list.
int XunGroups(int face, const Counts& c, std::vector<_tagHU_UNIT>* out) {
    if (!IsFace(face) || c[face] <= 0) {
        return 0;
    }
    int n = 0;
    int g[3];
    if (RunEndingAt(face, g) && Present(c, g)) {
        Put(out, g[0], g[1], g[2]);
        ++n;
    }
    if (RunAround(face, g) && Present(c, g)) {
        Put(out, g[0], g[1], g[2]);
        ++n;
    }
    if (RunFrom(face, g) && Present(c, g)) {
        Put(out, g[0], g[1], g[2]);
        ++n;
    }
    if (HasTwoSevenTen(face, c)) {
        TwoSevenTen(face, g);
        Put(out, g[0], g[1], g[2]);
        ++n;
    }
    return n;
}

// Both forms can count at once: two of the face and two of its twin give 2.
int TwistGroups(int face, const Counts& c, std::vector<_tagHU_UNIT>* out) {
    if (!IsFace(face)) {
        return 0;
    }
    const int t = TwinOf(face);
    int n = 0;
    if (c[face] >= 2 && c[t] >= 1) {
        Put(out, face, face, t);
        ++n;
    }
    if (c[t] >= 2 && c[face] >= 1) {
        Put(out, face, t, t);
        ++n;
    }
    return n;
}

bool CanLayBi(int face, const Counts& c, int total) {
    std::vector<_tagHU_UNIT> groups;
    XunGroups(face, c, &groups);
    TwistGroups(face, c, &groups);
    for (const _tagHU_UNIT& group : groups) {
        Counts left = c;
        Take(left, group.nFaces);
        const int t = total - 3;
        // A group that uses up the last three cards does not count as a way to lay.
        if (t == 0) {
            continue;
        }
        if (left[face] > 0) {
            // Copies of the face that remain need a further group, and with three cards left that
            // group would use up everything: total 6 with a copy left over is refused.
            if (FaceGroups(face, left) > 0 && t != 3) {
                return true;
            }
        } else {
            return true;
        }
    }
    return false;
}

ChiPlan BestChi(int face, const Counts& loose) {
    ChiSearch search{face, loose, {}, {}};
    // The search indexes the counts by face, so a face that fails the test gets the empty plan.
    if (IsFace(face)) {
        search.Step();
    }
    return search.best;
}

ChiPlan LongestBi(int face, const Counts& loose) {
    BiSearch search{face, loose, {}, {}};
    if (IsFace(face)) {
        search.Step();
    }
    return search.best;
}

// Leaves in loose only the cards outside the kept groups. The point search must go first: the
// general pass could otherwise spend cards of a 1-2-3 or 2-7-10 on plain runs and twists.
void RemoveKeptGroups(Counts& loose) {
    ThrowSearch search;
    search.c = loose;
    search.PointStep(1);
    search.RemoveBest();
    search.GeneralStep(1);
    search.RemoveBest();
    loose = search.c;
}

// Asks for less than a full group: cards that could grow into a run or a 2-7-10 are enough. The
// first test passes even when the face itself is not held, while the two neighbour tests need it.
bool HasPartner(int face, const Counts& c) {
    if (!IsFace(face)) {
        return false;
    }
    const int v = ValueOf(face);
    if (v >= 3 && c[face - 1] > 0 && c[face - 2] > 0) {
        return true;
    }
    if (c[face] > 0 && v >= 2 && v <= 9 && c[face - 1] > 0) {
        return true;
    }
    if (c[face] > 0 && v <= 8 && c[face + 1] > 0) {
        return true;
    }
    // Two of the three are enough, and the face need not be one of them.
    if (IsRedValue(v)) {
        const int s = ShapeOf(face) * 10;
        const int present = (c[s + 2] > 0) + (c[s + 7] > 0) + (c[s + 10] > 0);
        if (present >= 2) {
            return true;
        }
    }
    return false;
}

// Stricter than HasPartner: the face must be held and its 1-2-3 or 2-7-10 complete.
bool InPointGroup(int face, const Counts& c) {
    if (!IsFace(face) || c[face] <= 0) {
        return false;
    }
    const int v = ValueOf(face);
    return (v <= 3 && HasOneTwoThree(ShapeOf(face), c)) || HasTwoSevenTen(face, c);
}

// Splits the cards from face f up into groups of three, plus one pair if pairNeeded. The points
// passed in count towards minPoints, and memo may be null.
bool Split(int f, Counts& c, int& points, int& remaining, Units& units, bool pairNeeded, int minPoints,
           SplitMemo* memo) {
    // Groups take three cards: what is left at the end (none, or the pair)
    // is fixed by the count now.
    if (remaining == Total(c) && remaining % 3 != (pairNeeded ? 2 : 0)) {
        // With a pair wanted, 10 cards leave 1 over and stop here, while 11 leave 2 and go on.
        return false;
    }
    SplitSearch search{c, points, remaining, units, pairNeeded, minPoints, memo};
    search.Pack();
    return search.Step(f);
}

// A slot counts only while its stamp equals stamp_, so raising stamp_ empties the whole table
// without touching it.
void SplitMemo::Clear() {
    if (++stamp_ == 0) {  // the stamps wrapped: forget them for real
        for (Slot& s : slots_) {
            s.stamp = 0;
        }
        stamp_ = 1;
    }
}

// Takes the place from the high bits, which the multiplications mix best. The mask needs kSize to
// be a power of two.
std::size_t SplitMemo::Home(uint64_t counts, uint32_t state) const {
    uint64_t h = counts * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(state) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>(h >> 40) & (kSize - 1);
}

bool SplitMemo::Failed(uint64_t counts, uint32_t state, int points) const {
    const std::size_t home = Home(counts, state);
    for (std::size_t i = 0; i < kProbes; ++i) {
        const Slot& s = slots_[(home + i) & (kSize - 1)];
        // Fail fills the first stale place it meets, so nothing for this key can lie beyond one.
        if (s.stamp != stamp_) {
            return false;
        }
        if (s.counts == counts && s.state == state) {
            // The same cards cannot do better with fewer points: a failure with 6 points also
            // covers 4, but not 7.
            return points <= s.points;
        }
    }
    return false;
}

void SplitMemo::Fail(uint64_t counts, uint32_t state, int points) {
    const std::size_t home = Home(counts, state);
    for (std::size_t i = 0; i < kProbes; ++i) {
        Slot& s = slots_[(home + i) & (kSize - 1)];
        if (s.stamp != stamp_) {
            s = Slot{counts, state, stamp_, points};
            return;
        }
        if (s.counts == counts && s.state == state) {
            if (points > s.points) {
                s.points = points;
            }
            return;
        }
    }
    slots_[home] = Slot{counts, state, stamp_, points};  // full: the oldest place goes
}

// Scores a unit given by faces, as a hand unit. Places without a valid face are skipped, and the
// first valid face sets the shape.
int UnitPoints(const _tagHU_UNIT& unit) {
    int shape = -1;
    int values = 0;
    for (int f : unit.nFaces) {
        if (!IsFace(f)) {
            continue;
        }
        if (shape < 0) {
            shape = ShapeOf(f);
        }
        values |= 1 << ValueOf(f);
    }
    if (shape < 0) {
        shape = 0;
    }
    if (unit.nKind == HUZI_UNIT_CHI) {
        return ChiPoints(shape, values);
    }
    return KindPoints(unit.nKind, shape, true);
}

int UnitPoints(const _tagCARDS_UNIT& unit, const SK_CARD_FUNCTIONS& fns) {
    int shape = -1;
    int values = 0;
    for (int id : unit.nCardIDs) {
        // An empty place is -1 and is tested first, so the lookup functions are not called with
        // it.
        if (id == -1 || !IsFace(fns.pfnGetCardIndex(id, 0))) {
            continue;
        }
        if (shape < 0) {
            shape = fns.pfnGetCardShape(id, 0);
        }
        values |= 1 << fns.pfnGetCardValue(id, 0);
    }
    if (shape < 0) {
        shape = 0;
    }
    if (unit.nKind == HUZI_UNIT_CHI) {
        return ChiPoints(shape, values);
    }
    // Scored as a laid unit: a sao of shape 1 gives 6 here and a kan gives 0.
    return KindPoints(unit.nKind, shape, false);
}

// Looks for a single group with the face, which must already be counted in c. Whether further
// copies of the face can be placed is left to CanBi.
bool CanChiQuick(int face, Counts c) {
    if (!IsFace(face)) {
        return false;
    }
    if (HasTwoSevenTen(face, c)) {
        return true;
    }
    const int t = TwinOf(face);
    // Holding both faces and three cards between them covers both twists, two and one or one and
    // two.
    if (c[face] > 0 && c[t] > 0 && c[face] + c[t] >= 3) {
        return true;
    }
    int g[3];
    return (RunEndingAt(face, g) && Present(c, g)) || (RunAround(face, g) && Present(c, g)) ||
           (RunFrom(face, g) && Present(c, g));
}

namespace {

// Whether one of the quick groups of the face leaves the rest of its copies
// placeable.
bool SomeGroupLeavesBi(int face, const Counts& c) {
    int groups[6][3];
    const int n = QuickGroups(face, c, groups);
    for (int i = 0; i < n; ++i) {
        Counts left = c;
        Take(left, groups[i]);
        // Each group takes at least one copy of the face, so the calls between here and CanBi come
        // to an end. With 5 twice, 15 twice, 4 and 6, the twist (5, 15, 15) leaves one 5, then
        // 4-5-6 leaves none and the answer is yes.
        if (CanBi(face, left)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CanBi(int face, Counts c) {
    if (!IsFace(face) || c[face] < 0) {
        return false;
    }
    // No copies left means that all of them found a place.
    return c[face] == 0 || SomeGroupLeavesBi(face, c);
}

bool CanChiAdvent(int face, Counts c) {
    if (!IsFace(face)) {
        return false;
    }
    // The counts are a copy, so the arriving card is added for this question only. It must then
    // join a group, whereas CanBi accepts a face with no copies.
    ++c[face];
    return SomeGroupLeavesBi(face, c);
}

}  // namespace huzi
