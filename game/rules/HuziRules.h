// The face-level searches of the Huzi rules, shared by the rule tables of
// both variants: chi options and the bi that must follow, the chi a chair
// lays, the groups kept when choosing a throw, the hand split of a hu and the
// waiting faces. Everything works on count arrays of SK_FACE_SLOTS entries
// indexed by face (entry 0 unused).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

#include "game/rules/HuziTypes.h"

namespace huzi {

constexpr int kSlots = SK_FACE_SLOTS;
constexpr int kMaxFace = SK_MAX_FACE;

inline bool IsFace(int f) { return f >= 1 && f <= kMaxFace; }
inline int ShapeOf(int f) { return f > 10 ? 1 : 0; }
inline int ValueOf(int f) { return (f - 1) % 10 + 1; }
inline int FaceOf(int shape, int value) { return shape * 10 + value; }
inline int TwinOf(int f) { return f > 10 ? f - 10 : f + 10; }
inline bool IsRedValue(int v) { return v == 2 || v == 7 || v == 10; }
inline bool IsRedFace(int f) { return IsFace(f) && IsRedValue(ValueOf(f)); }
// Points of a 1-2-3 or a 2-7-10 of the face's shape.
inline int SequenceBonus(int f) { return ShapeOf(f) ? 6 : 3; }

// Counts by face of a hand.
struct Counts {
    int c[kSlots];
    int& operator[](int f) { return c[f]; }
    int operator[](int f) const { return c[f]; }
};

// Copies counts (entry 0 left 0). False when an entry of faces 1..20 is
// outside 0..4 or the faces hold more than maxCards cards.
bool ReadCounts(const int* counts, Counts& out, int maxCards = HUZI_MAX_HAND_CARDS);
// Loose counts (count % 3) of faces 1..20; answers their sum.
int ToLoose(Counts& c);
int Total(const Counts& c);

_tagHU_UNIT MakeUnit(int kind, int f1, int f2, int f3, int f4 = -1);

// Chi groups of a face on the counts (the face first in each), appended to
// out when not null; answers how many. Runs, then 2-7-10.
int XunGroups(int face, const Counts& c, std::vector<_tagHU_UNIT>* out);
// Twists (face, face, twin), then (face, twin, twin).
int TwistGroups(int face, const Counts& c, std::vector<_tagHU_UNIT>* out);
inline int FaceGroups(int face, const Counts& c) { return XunGroups(face, c, nullptr) + TwistGroups(face, c, nullptr); }
// Whether the remaining copies of the face can be laid as bi (total: the
// loose total of the counts).
bool CanLayBi(int face, const Counts& c, int total);

// The groups a chi of the face lays: every way of laying all copies of the
// face (the taken card included in c), the best by points, then by groups.
struct ChiPlan {
    _tagHU_UNIT groups[4];
    int nGroups = 0;
    int points = 0;
};
ChiPlan BestChi(int face, const Counts& loose);

// The longest list of groups that lays copies of the face (bi of all groups).
ChiPlan LongestBi(int face, const Counts& loose);

// Throw choice: removes from the loose counts the groups the point search and
// then the general search keep.
void RemoveKeptGroups(Counts& loose);
// Whether a lone face has a partner for a sequence.
bool HasPartner(int face, const Counts& c);
// Whether the face is part of a complete 1-2-3 or 2-7-10 of its shape.
bool InPointGroup(int face, const Counts& c);

// Units of a hu split.
struct Units {
    _tagHU_UNIT u[16];
    int n = 0;
    bool Add(const _tagHU_UNIT& unit) {
        if (n >= 16) {
            return false;
        }
        u[n++] = unit;
        return true;
    }
};
// Split states that found no split, for searches that split many similar
// hands (the waiting search tries every face on one hand): a state that
// failed with some points fails with any fewer. A cache: entries may be
// dropped, and Clear() forgets them all in O(1).
class SplitMemo {
public:
    void Clear();
    // Whether the state is known to fail with these points.
    bool Failed(uint64_t counts, uint32_t state, int points) const;
    void Fail(uint64_t counts, uint32_t state, int points);

private:
    struct Slot {
        uint64_t counts = 0;
        uint32_t state = 0;
        uint32_t stamp = 0;
        int points = 0;
    };
    static constexpr std::size_t kSize = 1u << 12;
    static constexpr std::size_t kProbes = 8;
    std::size_t Home(uint64_t counts, uint32_t state) const;
    Slot slots_[kSize];
    uint32_t stamp_ = 1;
};

// The split of a hand from face f: groups of three, with a pair when needed;
// it fails at the end when more than 2 cards remain or the points are below
// minPoints. points, remaining and units change only on success. A memo
// lets later splits skip states an earlier one found hopeless.
bool Split(int f, Counts& c, int& points, int& remaining, Units& units, bool pairNeeded, int minPoints,
           SplitMemo* memo = nullptr);

// Points of a group (small shape / big shape).
int UnitPoints(const _tagHU_UNIT& unit);
int UnitPoints(const _tagCARDS_UNIT& unit, const SK_CARD_FUNCTIONS& fns);
inline bool IsFourCardKind(int kind) {
    return kind == HUZI_UNIT_TI || kind == HUZI_UNIT_PAO_LAYOUT || kind == HUZI_UNIT_PAO_HAND;
}

// Quick predicates over plain counts.
bool CanChiQuick(int face, Counts c);
bool CanBi(int face, Counts c);
bool CanChiAdvent(int face, Counts c);

}  // namespace huzi
