/*
 * Decides which card groups a player may lay, builds them from real card ids, picks a card to
 * throw, and finds and scores a winning hand for both variants. Free functions hold the shared
 * tests and formulas, and the class template takes its chair count, minimum points and multiplier
 * places from a traits type. Most moves turn ids into faces, validate a local copy of the counts,
 * let the face-level searches choose groups and then map those back to ids. A win runs from CalcHu
 * through CalcCommHu, which splits the hand, to CalcHuGains, which scores it; that order matters
 * because scoring reads the groups the split has recorded. Apart from the lazily created table
 * record and a per-thread search cache, state is passed in by the caller.
 */
#include "game/rules/HuziTable.h"

#include <cstdio>
#include <cstring>

#include "framework/Zorb.h"

using huzi::Counts;

namespace {

// Taken from the record type itself, so the bound follows the array when its size differs between
// the two variants.
template <class D>
constexpr int Capacity() {
    return static_cast<int>(sizeof(D::huUnits) / sizeof(D::huUnits[0]));
}

// The unit count of a record, kept within the record.
template <class D>
int UnitCount(const D& details) {
    // A negative count reads as empty and one past the array is cut to its length, so loops over
    // huUnits stay inside the record whatever the caller passes in.
    if (details.nUnitCount < 0) {
        return 0;
    }
    return details.nUnitCount > Capacity<D>() ? Capacity<D>() : details.nUnitCount;
}

// Appends one group and answers 1. When the count is negative or the record is full it answers 0
// and writes nothing.
template <class D>
int AddUniteTo(D& details, int nKind, int f1, int f2, int f3, int f4) {
    if (details.nUnitCount < 0 || details.nUnitCount >= Capacity<D>()) {
        return 0;
    }
    details.huUnits[details.nUnitCount++] = huzi::MakeUnit(nKind, f1, f2, f3, f4);
    return 1;
}

// Bytes 16..143 of a hu record: totals, flags and multipliers.
template <class D>
void ClearScore(D& details) {
    // Clears by byte range, so it depends on the field order: all that lies from nTotalPoints up
    // to nUnitCount is zeroed, while the unit count and the units after it survive. CalcHuGains
    // needs that, since it sums those units right after the call.
    unsigned char* p = reinterpret_cast<unsigned char*>(&details);
    std::memset(p + offsetof(D, nTotalPoints), 0, offsetof(D, nUnitCount) - offsetof(D, nTotalPoints));
}

// A hand with the card added may hold one card more than a hand.
constexpr int kHandWithCard = HUZI_MAX_HAND_CARDS + 1;

}  // namespace

int HUZI_AddUnite(_tagHU_DETAILS& details, int nKind, int nFace1, int nFace2, int nFace3, int nFace4) {
    return AddUniteTo(details, nKind, nFace1, nFace2, nFace3, nFace4);
}

int ZELT_AddUnite(_tagZELT_HU_DETAILS& details, int nKind, int nFace1, int nFace2, int nFace3, int nFace4) {
    return AddUniteTo(details, nKind, nFace1, nFace2, nFace3, nFace4);
}

// Multipliers are added together, then applied once to the base. The last card adds 2 to a sum
// that is already positive, but on its own makes the sum 1: base 3 with a black multiplier of 5
// and the last card gives 3 * 7 = 21, while the last card alone gives 3. With no multiplier the
// result is the base, not 0.
int HUZI_GetTotalHuPoint(const _tagHU_DETAILS& details) {
    int n = details.nRedMultiple + details.nBlackMultiple + details.nOneRedMultiple + details.nBigMultiple +
            details.nSmallMultiple + details.nAllTripletsMultiple + details.nTenRedMultiple + details.nManyRedMultiple +
            details.nShuaHouMultiple;
    if (details.nLastCard) {
        n = n > 0 ? n + 2 : 1;
    }
    return n > 0 ? details.nBase * n : details.nBase;
}

// Here the last card adds a flat 4, even when nothing else applies, so base 3 with only the last
// card gives 12. The red multiplier has no term of its own because this variant stores it in
// nBlackMultiple.
int ZELT_GetTotalHuPoint(const _tagZELT_HU_DETAILS& details) {
    int n = details.nBlackMultiple + details.nOneRedMultiple + details.nBigMultiple + details.nSmallMultiple +
            details.nAllTripletsMultiple + details.nTenRedMultiple + details.nManyRedMultiple +
            details.nShuaHouMultiple;
    if (details.nLastCard) {
        n += 4;
    }
    return n > 0 ? details.nBase * n : details.nBase;
}

namespace {

// Where a variant writes each multiplier.
template <class D>
struct MultiplierPlaces {
    // Pointers to members let one Place serve both variants. Two of them may name the same field,
    // and then the order of writes in Place decides which value stays.
    int D::*black;
    int D::*red;
    int D::*oneRed;
    int D::*big;
};

// Writes just the multipliers that apply and leaves the others alone, so the record must have been
// cleared first.
template <class D>
void Place(D& details, const HuziHuCounts& h, const MultiplierPlaces<D>& at) {
    // The red counts form one exclusive chain. Counts 2, 3, 5, 6, 8 and 9 match no branch and earn
    // nothing; from 13 upward the multiplier grows with the count, so 13 gives 4 and 15 gives 6.
    if (h.nRed == 0) {
        details.*at.black = 5;
    } else if (h.nRed == 1) {
        details.*at.oneRed = 4;
    } else if (h.nRed == 10) {
        details.nTenRedMultiple = 3;
    } else if (h.nRed == 4 || h.nRed == 7 || h.nRed == 11 || h.nRed == 12) {
        details.*at.red = 2;
    } else if (h.nRed >= 13) {
        details.nManyRedMultiple = h.nRed - 9;
    }
    // The bonus starts at 18 big cards with a multiplier of 6 and rises by one per card. With one
    // red card and 18 big ones, the Zelt places first receive 4 and then 6 in the same field, so 6
    // remains.
    if (h.nBig > 17) {
        details.*at.big = h.nBig - 12;  // after the red rule: it wins a shared place
    }
    // Starts at 16 small cards with a multiplier of 8.
    if (h.nSmall > 15) {
        details.nSmallMultiple = h.nSmall - 8;
    }
    if (h.bAllTriplets) {
        details.nAllTripletsMultiple = 5;
    }
    if (h.bShuaHou) {
        details.nShuaHouMultiple = 4;
    }
}

}  // namespace

void HuziPlainTraits::PlaceMultipliers(Details& details, const HuziHuCounts& h) {
    Place(details, h,
          {&Details::nBlackMultiple, &Details::nRedMultiple, &Details::nOneRedMultiple, &Details::nBigMultiple});
}

void HuziZeltTraits::PlaceMultipliers(Details& details, const HuziHuCounts& h) {
    // The variant's own places: black and red share offset 40, one-red and
    // big share offset 48; 36 and 44 stay 0.
    Place(details, h,
          {&Details::nBlackMultiple, &Details::nBlackMultiple, &Details::nBigMultiple, &Details::nBigMultiple});
}

namespace {

// Counts of a card list or a unit's card ids by the Huzi encoding.
Counts CountIds(const int* ids, int n) {
    // Ids without a face are skipped, so empty slots marked -1 may stand anywhere in the list.
    Counts c{};
    for (int i = 0; i < n; ++i) {
        const int f = HUZI_CardFace(ids[i]);
        if (f > 0) {
            ++c[f];
        }
    }
    return c;
}

// Rejects a null array before reading it, and holds the hand to the normal limit, without room for
// an added card.
bool ReadHand(const int* counts, Counts& c) { return counts && huzi::ReadCounts(counts, c); }

// 1 when the hand's counts are valid and the test holds for them.
template <class Test>
int OnHand(const int* counts, Test test) {
    // The test runs only after ReadHand has succeeded, because c is uninitialised until then. The
    // caller's array is never changed, since the test works on the copy.
    Counts c;
    return ReadHand(counts, c) && test(c) ? 1 : 0;
}

}  // namespace

// The counts may already include the card, which is why the limit is one card above a normal hand.
// bAddCard tells the function to count the card itself; a caller whose counts hold it must pass 0
// or it is counted twice.
int HUZI_CanChi(int nCardID, const int* counts, int bAddCard) {
    const int face = HUZI_CardFace(nCardID);
    Counts c;
    if (face < 0 || !huzi::ReadCounts(counts, c, kHandWithCard)) {
        return 0;
    }
    if (bAddCard) {
        ++c[face];
    }
    return huzi::CanChiQuick(face, c) ? 1 : 0;
}

// Works from card ids instead of counts and adds the card on every call, so ids should be the hand
// without it. A list longer than the hand slots is refused before anything is read.
int HUZI_CanChiEx(int nCardID, const int* ids, int n) {
    const int face = HUZI_CardFace(nCardID);
    if (face < 0 || n < 0 || n > HUZI_HAND_SLOTS) {
        return 0;
    }
    Counts c = CountIds(ids, n);
    ++c[face];
    return huzi::CanChiQuick(face, c) ? 1 : 0;
}

// The card is not added here: the test sees the hand as it stands, and the normal hand limit
// applies.
int HUZI_CanChi_Advent(int nCardID, const int* counts) {
    const int face = HUZI_CardFace(nCardID);
    Counts c;
    if (face < 0 || !huzi::ReadCounts(counts, c)) {
        return 0;
    }
    return huzi::CanChiAdvent(face, c) ? 1 : 0;
}

int HUZI_CanBi(int nCardID, int* counts) {
    const int face = HUZI_CardFace(nCardID);
    Counts c;
    if (face < 0 || !huzi::ReadCounts(counts, c, kHandWithCard)) {
        return 0;
    }
    return huzi::CanBi(face, c) ? 1 : 0;
}

// Checks a finished group rather than a hand: answers 1 when its cards form a run, a 2-7-10 or a
// twist. Exactly three places must hold a card, in any order; a fourth card or a missing one gives
// 0.
int HUZI_CanChi(const _tagCARDS_UNIT& unit) {
    int faces[3];
    int n = 0;
    for (int id : unit.nCardIDs) {
        const int f = HUZI_CardFace(id);
        if (f > 0) {
            if (n == 3) {
                return 0;
            }
            faces[n++] = f;
        }
    }
    if (n != 3) {
        return 0;
    }
    // Ascending faces.
    for (int i = 0; i < 2; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (faces[j] < faces[i]) {
                const int t = faces[i];
                faces[i] = faces[j];
                faces[j] = t;
            }
        }
    }
    // Sorting puts the small shape before the big one, so comparing the shapes of the lowest and
    // highest face settles the middle one too. It also keeps a run from crossing shapes: 9, 10, 11
    // are consecutive faces, but 11 is the big 1, so they are refused.
    const int a = faces[0], b = faces[1], d = faces[2];
    const bool sameShape = huzi::ShapeOf(a) == huzi::ShapeOf(d);
    const bool run = sameShape && b == a + 1 && d == b + 1;
    const bool twoSevenTen = sameShape && huzi::ValueOf(a) == 2 && huzi::ValueOf(b) == 7 && huzi::ValueOf(d) == 10;
    // Equal values with both shapes present. Faces 3, 13, 13 pass because the ends differ in
    // shape, while 3, 3, 3 has a single shape and is not a twist.
    const bool twist = huzi::ValueOf(a) == huzi::ValueOf(d) && huzi::ValueOf(b) == huzi::ValueOf(a) &&
                       huzi::ShapeOf(a) != huzi::ShapeOf(d);
    return run || twoSevenTen || twist ? 1 : 0;
}

int HUZI_GetUnitPoints(const _tagCARDS_UNIT& unit) { return huzi::UnitPoints(unit, HUZI_CardFunctions()); }

int HUZI_GetUnitPoints(const _tagHU_UNIT& unit) { return huzi::UnitPoints(unit); }

// The chi and bi tests are shared, so these calls read card ids through the Huzi encoding. Only
// the points of a group given by card ids go through the variant's own card functions.
int ZELT_CanChi(int nCardID, const int* counts, int bAddCard) { return HUZI_CanChi(nCardID, counts, bAddCard); }
int ZELT_CanChiEx(int nCardID, const int* ids, int n) { return HUZI_CanChiEx(nCardID, ids, n); }
int ZELT_CanChi_Advent(int nCardID, const int* counts) { return HUZI_CanChi_Advent(nCardID, counts); }
int ZELT_CanBi(int nCardID, int* counts) { return HUZI_CanBi(nCardID, counts); }
int ZELT_CanChi(const _tagCARDS_UNIT& unit) { return HUZI_CanChi(unit); }
int ZELT_GetUnitPoints(const _tagCARDS_UNIT& unit) { return huzi::UnitPoints(unit, ZELT_CardFunctions()); }
int ZELT_GetUnitPoints(const _tagHU_UNIT& unit) { return huzi::UnitPoints(unit); }

// ---------------------------------------------------------------------------

template <class T>
THuziTable<T>::THuziTable(int nArg1, int nArg2, int nArg3, int nArg4, unsigned int dwFlags, unsigned int dwFlags2,
                          int nArg7, int nTotalCards, int nDeckCount, int nArg10, int nArg11, int nArg12, int nArg13,
                          int nArg14, const int* pArray, int nArg16, int nArg17, int nArg18, int nArg19, int nArg20,
                          int nArg21, SK_CARD_FUNC pfnGetCardIndex, SK_CARD_FUNC pfnGetCardShape,
                          SK_CARD_FUNC pfnGetCardValue, SK_CARD_FUNC pfnGetCardScore, SK_CARD_RANK_FUNC pfnGetCardPRI,
                          SK_CARD_RANK_FUNC pfnGetIndexPRI)
    : CSkTable(nArg1, nArg2, nArg3, nArg4, dwFlags, dwFlags2, nArg7, nTotalCards, nDeckCount, nArg10, nArg11, nArg12,
               nArg13, nArg14, pArray, nArg16, nArg17, nArg18, nArg19, nArg20, nArg21, pfnGetCardIndex, pfnGetCardShape,
               pfnGetCardValue, pfnGetCardScore, pfnGetCardPRI, pfnGetIndexPRI) {
    // The qualified call runs this class's own reset. The record pointer must be null before first
    // use, because GetGameTableInfo takes any other value for an existing record.
    THuziTable::ResetMembers(1);
    m_pTableInfo = nullptr;
}

template <class T>
THuziTable<T>::~THuziTable() {
    // The table owns the record, so pointers handed out by GetPublicInfo, GetStartInfo and
    // GetPlayerInfo end with it. Deleting null is harmless when the record was never asked for.
    delete m_pTableInfo;
}

// The table record is not touched here, so a reset neither frees it nor restores its defaults.
template <class T>
void THuziTable<T>::ResetMembers(int bInit) {
    CSkTable::ResetMembers(bInit);
}

template <class T>
int THuziTable<T>::GetCurrentRank() {
    return 0;
}

// Answers 1..20, or -1 for an id that is no card. The unsigned comparison rejects negative ids
// such as the empty slot -1 together with ids past the deck, before the index lookup sees them.
template <class T>
int THuziTable<T>::Face(int nCardID) const {
    if (static_cast<unsigned int>(nCardID) >= static_cast<unsigned int>(HUZI_CARD_COUNT)) {
        return -1;
    }
    const int f = CardIndex(nCardID);
    return huzi::IsFace(f) ? f : -1;
}

template <class T>
int THuziTable<T>::LaidPoints(const _tagCARDS_UNIT& unit) const {
    return huzi::UnitPoints(unit, GetCardFunctions());
}

template <class T>
int THuziTable<T>::LaidPoints(const Laid& laid) const {
    int points = 0;
    for (const _tagCARDS_UNIT& unit : laid) {
        points += LaidPoints(unit);
    }
    return points;
}

// Collects k different cards of one face into out, in slot order. taken carries over between calls
// so that no card serves two groups, and nSkipID keeps out a card the caller places itself, which
// may also be in the hand. On failure some slots are already marked and out is partly filled, so
// both must then be discarded.
template <class T>
bool THuziTable<T>::TakeIds(const int* ids, int nFace, int k, int nSkipID, bool* taken, int* out) const {
    int found = 0;
    for (int i = 0; i < HUZI_HAND_SLOTS && found < k; ++i) {
        if (taken[i] || ids[i] < 0 || ids[i] == nSkipID || Face(ids[i]) != nFace) {
            continue;
        }
        taken[i] = true;
        out[found++] = ids[i];
    }
    return found == k;
}

// Turns groups of faces into groups of card ids, keeping each card at the place of its face. A
// negative nCardID means that all the cards come from the hand. On failure out may be half
// written, so callers append it to the laid groups only after success.
template <class T>
bool THuziTable<T>::BuildUnits(int nChairNO, int nCardID, const int* ids, const _tagHU_UNIT* groups, int nGroups,
                               _tagCARDS_UNIT* out) const {
    bool taken[HUZI_HAND_SLOTS] = {};
    bool cardPlaced = nCardID < 0;
    const int cardFace = nCardID < 0 ? -1 : Face(nCardID);
    for (int g = 0; g < nGroups; ++g) {
        _tagCARDS_UNIT& unit = out[g];
        unit = {{-1, -1, -1, -1}, nChairNO, groups[g].nKind};
        for (int i = 0; i < 4; ++i) {
            const int f = groups[g].nFaces[i];
            if (f < 0) {
                continue;
            }
            // The taken card fills the first place of its face and no other. For groups 3-1-2 and
            // 3-4-5 with a taken 3, the first group gets that card and the second needs another 3
            // from the hand.
            if (!cardPlaced && f == cardFace) {
                unit.nCardIDs[i] = nCardID;
                cardPlaced = true;
            } else if (!TakeIds(ids, f, 1, nCardID, taken, &unit.nCardIDs[i])) {
                return false;
            }
        }
    }
    return true;
}

template <class T>
int THuziTable<T>::CalFirstCatchChair() {
    return ZorbGetRandomBetween(T::kChairs);
}

template <class T>
int THuziTable<T>::CalFirstThrowChair() {
    return ZorbGetRandomBetween(T::kChairs);
}

template <class T>
int THuziTable<T>::GetLongCount(int, const int* counts) {
    int n = 0;
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        n += counts[f] == 4;
    }
    return n;
}

// Faces held four times count here as well, so a hand with one triplet and one four answers 2.
template <class T>
int THuziTable<T>::GetKanCount(int, const int* counts) {
    int n = 0;
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        n += counts[f] >= 3;
    }
    return n;
}

template <class T>
int THuziTable<T>::GetGangCount(int, const Laid& laid) {
    int n = 0;
    for (const _tagCARDS_UNIT& unit : laid) {
        n += huzi::IsFourCardKind(unit.nKind);
    }
    return n;
}

template <class T>
int THuziTable<T>::GetGangCount(const Details& details) {
    int n = 0;
    for (int i = 0; i < UnitCount(details); ++i) {
        n += huzi::IsFourCardKind(details.huUnits[i].nKind);
    }
    return n;
}

// Loose counts are taken modulo 3, so 2 means exactly two copies: three become 0 and four become
// 1. A chair cannot claim its own card. With only two loose cards left the claim is refused,
// because laying that pair would use up the last of them.
template <class T>
int THuziTable<T>::CalcPeng(int nChairNO, int nCardID, int nCardChair, const int* counts) {
    const int face = Face(nCardID);
    Counts c;
    if (face < 0 || nChairNO == nCardChair || !ReadHand(counts, c)) {
        return 0;
    }
    if (huzi::ToLoose(c) <= 2) {
        return 0;
    }
    return c[face] == 2 ? 1 : 0;
}

// Adds the card to a group already on the table and changes it in place, so the number of laid
// groups stays the same. A sao accepts the card from any source, a peng only when the card was
// turned. If no group matches, nothing is changed.
template <class T>
int THuziTable<T>::CalcPaoLayout(int, int nCardID, int, int nSource, Laid& laid) {
    const int face = Face(nCardID);
    if (face < 0) {
        return 0;
    }
    for (_tagCARDS_UNIT& unit : laid) {
        if (Face(unit.nCardIDs[0]) != face) {
            continue;
        }
        if (unit.nKind == HUZI_UNIT_SAO || (unit.nKind == HUZI_UNIT_PENG && nSource == HUZI_SOURCE_TURNED)) {
            unit.nCardIDs[3] = nCardID;
            unit.nKind = HUZI_UNIT_PAO_LAYOUT;
            return 1;
        }
    }
    return 0;
}

// Shared by CalcPaoHand and CalcTi, which differ in whose card it is and in the kind. The hand
// must hold exactly three copies without the card. ids and counts are read only, so taking the
// three cards out of the hand is left to the caller.
template <class T>
int THuziTable<T>::LayFour(int nChairNO, int nCardID, const int* ids, const int* counts, int nKind, Laid& laid) {
    const int face = Face(nCardID);
    Counts c;
    if (face < 0 || !ReadHand(counts, c) || c[face] != 3) {
        return 0;
    }
    bool taken[HUZI_HAND_SLOTS] = {};
    _tagCARDS_UNIT unit = {{-1, -1, -1, nCardID}, nChairNO, nKind};
    if (!TakeIds(ids, face, 3, nCardID, taken, unit.nCardIDs)) {
        return 0;
    }
    laid.push_back(unit);
    return 1;
}

// Needs a card from another chair; the same three copies with the chair's own card make a ti in
// CalcTi.
template <class T>
int THuziTable<T>::CalcPaoHand(int nChairNO, int nCardID, int nCardChair, int, const int* ids, const int* counts,
                               Laid& laid) {
    if (nChairNO == nCardChair) {
        return 0;
    }
    return LayFour(nChairNO, nCardID, ids, counts, HUZI_UNIT_PAO_HAND, laid);
}

template <class T>
int THuziTable<T>::CalcTi(int nChairNO, int nCardID, int nCardChair, int, const int* ids, const int* counts,
                          Laid& laid) {
    if (nChairNO != nCardChair) {
        return 0;
    }
    return LayFour(nChairNO, nCardID, ids, counts, HUZI_UNIT_TI, laid);
}

// Needs the chair's own card and exactly two copies in counts, so the card must not be counted
// yet. It takes the first place of the group; bSmelly changes the kind alone. The hand arrays are
// not updated.
template <class T>
int THuziTable<T>::CalcSao(int nChairNO, int nCardID, int nCardChair, const int* ids, const int* counts, Laid& laid,
                           int bSmelly) {
    const int face = Face(nCardID);
    Counts c;
    if (face < 0 || nChairNO != nCardChair || !ReadHand(counts, c) || c[face] != 2) {
        return 0;
    }
    bool taken[HUZI_HAND_SLOTS] = {};
    _tagCARDS_UNIT unit = {{nCardID, -1, -1, -1}, nChairNO, bSmelly ? HUZI_UNIT_SMELLY_SAO : HUZI_UNIT_SAO};
    if (!TakeIds(ids, face, 2, nCardID, taken, unit.nCardIDs + 1)) {
        return 0;
    }
    laid.push_back(unit);
    return 1;
}

// Builds the group in a copy, so unit and laid change only when both hand cards are found. The
// pair must be exact: with three copies in the hand this answers 0.
template <class T>
int THuziTable<T>::OnPeng(int nChairNO, int nCardID, const int* ids, const int* counts, _tagCARDS_UNIT& unit,
                          Laid& laid) {
    const int face = Face(nCardID);
    Counts c;
    if (face < 0 || !ReadHand(counts, c) || c[face] != 2) {
        return 0;
    }
    bool taken[HUZI_HAND_SLOTS] = {};
    _tagCARDS_UNIT peng = unit;  // the fourth place stays as the caller prepared it
    peng.nCardIDs[0] = nCardID;
    if (!TakeIds(ids, face, 2, nCardID, taken, peng.nCardIDs + 1)) {
        return 0;
    }
    peng.nChairNO = nChairNO;
    peng.nKind = HUZI_UNIT_PENG;
    unit = peng;
    laid.push_back(peng);
    return 1;
}

// Lays each face held four times and, unlike the single-card moves, also takes the cards out of
// the hand: their slots become -1 and the count 0. At most nUnits groups are made. The chair
// number of each unit stays as the caller set it.
template <class T>
int THuziTable<T>::OnLong(int, int* ids, int* counts, _tagCARDS_UNIT* units, int nUnits, Laid& laid, bool& bSeveral) {
    int made = 0;
    for (int f = 1; f <= huzi::kMaxFace && made < nUnits; ++f) {
        if (counts[f] != 4) {
            continue;
        }
        int slots[4];
        int found = 0;
        for (int i = 0; i < HUZI_HAND_SLOTS && found < 4; ++i) {
            if (Face(ids[i]) == f) {
                slots[found++] = i;
            }
        }
        // The counts claim four copies but the slots do not show them all, so the face is passed
        // over with the hand unchanged.
        if (found < 4) {
            continue;
        }
        _tagCARDS_UNIT& unit = units[made++];
        for (int k = 0; k < 4; ++k) {
            unit.nCardIDs[k] = ids[slots[k]];
            ids[slots[k]] = -1;
        }
        unit.nKind = HUZI_UNIT_TI;
        counts[f] = 0;
        laid.push_back(unit);
    }
    bSeveral = made > 1;
    return made;
}

// Lists the groups that can take the card, replacing what options held. Complete triplets count as
// 0 after ToLoose and so cannot be broken up for a chi. Answers 0 for an invalid hand or when two
// or fewer loose cards are held.
template <class T>
int THuziTable<T>::CalcChi(int, int nCardID, int, const int* counts, std::vector<_tagHU_UNIT>& options, int bAddCard) {
    options.clear();
    const int face = Face(nCardID);
    Counts loose;
    if (face < 0 || !ReadHand(counts, loose)) {
        return 0;
    }
    int total = huzi::ToLoose(loose);
    if (total <= 2) {
        return 0;
    }
    // Must be read before the card is added, since afterwards the face always has at least one
    // copy.
    const bool heldBefore = loose[face] > 0;
    if (bAddCard) {
        ++loose[face];
        ++total;
    }
    std::vector<_tagHU_UNIT> found;
    huzi::XunGroups(face, loose, &found);
    huzi::TwistGroups(face, loose, &found);
    // With no other copy held there is nothing more to lay, and without bAddCard no follow-up is
    // asked for, so the groups found stand as they are.
    if (!bAddCard || !heldBefore) {
        options = found;
        return options.empty() ? 0 : 1;
    }
    // The held copies of the face must be laid as bi with the chi.
    for (const _tagHU_UNIT& option : found) {
        // Each option is tried on its own copy of the counts. With seven loose cards and the taken
        // one the total is 8; the option uses three, so CanLayBi judges the remaining copies
        // against 5.
        Counts left = loose;
        for (int i = 0; i < 3; ++i) {
            --left[option.nFaces[i]];
        }
        if (left[face] == 0 || huzi::CanLayBi(face, left, total - 3)) {
            options.push_back(option);
        }
    }
    return options.empty() ? 0 : 1;
}

// Lays the chi together with the groups its other copies need, as one plan chosen by BestChi. laid
// grows only once every face of the plan has been matched to a card, so a failed call leaves it as
// it was.
template <class T>
int THuziTable<T>::OnChi(int nChairNO, int nCardID, int, const int* ids, const int* counts, Laid& laid) {
    const int face = Face(nCardID);
    Counts loose;
    if (face < 0 || !ReadHand(counts, loose)) {
        return 0;
    }
    const int total = huzi::ToLoose(loose);
    ++loose[face];
    const huzi::ChiPlan plan = huzi::BestChi(face, loose);
    if (plan.nGroups == 0 || 3 * plan.nGroups >= total) {
        return 0;
    }
    _tagCARDS_UNIT units[4];
    if (!BuildUnits(nChairNO, nCardID, ids, plan.groups, plan.nGroups, units)) {
        return 0;
    }
    laid.insert(laid.end(), units, units + plan.nGroups);
    return 1;
}

// Tests whether the remaining copies of the face can be laid as bi. The loose total comes from the
// caller and is used as given, not recomputed from the counts.
template <class T>
int THuziTable<T>::bIsCanChi(int, int nFace, const int* counts, int nLooseTotal) {
    return OnHand(counts, [&](const Counts& c) { return huzi::CanLayBi(nFace, c, nLooseTotal); });
}

// Groups are appended to options without clearing it, so this and the twist search can fill one
// list in turn.
template <class T>
int THuziTable<T>::CalcCommChiChildXunBase(int, int nFace, const int* counts, std::vector<_tagHU_UNIT>& options) {
    return OnHand(counts, [&](const Counts& c) { return huzi::XunGroups(nFace, c, &options) > 0; });
}

template <class T>
int THuziTable<T>::CalcCommChiChildTwistBase(int, int nFace, const int* counts, std::vector<_tagHU_UNIT>& options) {
    return OnHand(counts, [&](const Counts& c) { return huzi::TwistGroups(nFace, c, &options) > 0; });
}

// nCardID only names the face here. Passing -1 to BuildUnits makes every card, that one included,
// come from the hand.
template <class T>
int THuziTable<T>::OnBi(int nChairNO, int nCardID, int, const int* ids, const int* counts, Laid& laid) {
    const int face = Face(nCardID);
    Counts loose;
    if (face < 0 || !ReadHand(counts, loose)) {
        return 0;
    }
    huzi::ToLoose(loose);
    const huzi::ChiPlan plan = huzi::LongestBi(face, loose);
    _tagCARDS_UNIT units[4];
    if (plan.nGroups == 0 || !BuildUnits(nChairNO, -1, ids, plan.groups, plan.nGroups, units)) {
        return 0;
    }
    laid.insert(laid.end(), units, units + plan.nGroups);
    return 1;
}

// Chooses the card to throw: first a lone card without a partner, then any card at all. counts is
// also an output and is overwritten with the loose cards left after the kept groups are removed.
// Answers -1, with counts untouched, when the hand is invalid, and also -1 when no slot holds a
// card.
template <class T>
int THuziTable<T>::CalcCommThrow(int, const int* ids, int* counts) {
    Counts loose;
    if (!ReadHand(counts, loose)) {
        return -1;
    }
    huzi::ToLoose(loose);
    huzi::RemoveKeptGroups(loose);
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        counts[f] = loose[f];
    }
    int red = -1;
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        // Pairs and cards that could still grow into a sequence are spared; only single faces
        // without a partner are candidates.
        if (loose[f] != 1 || huzi::HasPartner(f, loose)) {
            continue;
        }
        const int id = GetCardIdByLayout(ids, f, HUZI_HAND_SLOTS);
        if (id < 0) {
            continue;
        }
        // The first lone card that is not red wins at once, while a red one is only remembered and
        // a later red replaces it. Lone 2, 5 and 12 give the 5; lone 2 and 17 give the 17.
        if (!huzi::IsRedFace(f)) {
            return id;
        }
        red = id;
        if (f == 20) {
            break;
        }
    }
    if (red >= 0) {
        return red;
    }
    // Every card is in a kept group, a pair or a possible sequence, so the first card in slot
    // order goes.
    for (int i = 0; i < HUZI_HAND_SLOTS; ++i) {
        if (Face(ids[i]) > 0) {
            return ids[i];
        }
    }
    return -1;
}

template <class T>
int THuziTable<T>::CalcCommChildHuPointXun(int nFace, const int* counts) {
    return OnHand(counts, [&](const Counts& c) { return huzi::InPointGroup(nFace, c); });
}

template <class T>
int THuziTable<T>::CalcCommThrowChildXunColumn(int nFace, const int* counts) {
    return OnHand(counts, [&](const Counts& c) { return huzi::HasPartner(nFace, c); });
}

template <class T>
int THuziTable<T>::GetCardIdByLayout(const int* ids, int nFace, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] >= 0 && Face(ids[i]) == nFace) {
            return ids[i];
        }
    }
    return -1;
}

template <class T>
void THuziTable<T>::AddUnit(int, const _tagCARDS_UNIT& unit, Laid& laid) {
    laid.push_back(unit);
}

// Small faces print as their value and big ones with an A before it, each followed by a comma:
// faces 3 and 13 give "3,A3,". Empty slots leave no trace.
template <class T>
void THuziTable<T>::CardIdToLog(const int* ids, int n, std::string& text) {
    text.clear();
    for (int i = 0; i < n; ++i) {
        const int f = Face(ids[i]);
        if (f < 0) {
            continue;
        }
        text += f <= 10 ? std::to_string(f) : "A" + std::to_string(f - 10);
        text += ",";
    }
}

template <class T>
void THuziTable<T>::CardLayIdToLog(const int* values, int n, std::string& text) {
    text.clear();
    for (int i = 0; i < n; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%d", values[i]);
        buf[2] = '\0';
        text += buf;
        text += ",";
    }
}

// Zeroes the whole record first and then sets the fields whose starting value is not 0, so the
// order cannot be swapped.
template <class T>
void THuziTable<T>::InitialGameTableInfo(TableInfo& info) {
    std::memset(&info, 0, sizeof(info));
    info.nPublicChair = -1;
    info.nNewRecord = 1;
    for (int& id : info.startInfo.nCardIDs) {
        id = -1;
    }
    for (_tagHUZI_PLAYER_INFO& player : info.players) {
        player.nCardCount = 20;
    }
}

// Creates and fills the record on first use, then hands out the same one. The null test has no
// lock, so first use must not happen on two threads at once.
template <class T>
typename THuziTable<T>::TableInfo* THuziTable<T>::GetGameTableInfo() {
    if (!m_pTableInfo) {
        m_pTableInfo = new TableInfo;
        InitialGameTableInfo(*m_pTableInfo);
    }
    return m_pTableInfo;
}

// The address points inside the table record, so it must not be freed on its own.
template <class T>
void* THuziTable<T>::GetPublicInfo() {
    return &GetGameTableInfo()->nPublicChair;
}

template <class T>
_tagGAME_START_INFO* THuziTable<T>::GetStartInfo() {
    return &GetGameTableInfo()->startInfo;
}

// An invalid chair gets null, and the record is not created for it.
template <class T>
_tagHUZI_PLAYER_INFO* THuziTable<T>::GetPlayerInfo(int nChairNO) {
    if (nChairNO < 0 || nChairNO >= T::kChairs) {
        return nullptr;
    }
    return &GetGameTableInfo()->players[nChairNO];
}

// --- hu ---------------------------------------------------------------------

template <class T>
int THuziTable<T>::CalcHu(int nChairNO, int nCardID, int nCardChair, int nDealPos, const int* counts, const Laid& given,
                          Details& details, int bCheckStartHand) {
    // The laid groups are copied only when the card turns one into a pao.
    Laid paoLaid;
    const Laid* use = &given;
    // All work goes into this zeroed record, so a failed attempt leaves the caller's details
    // intact.
    Details work{};
    work.nHuFlags = (nCardID == -1 || nCardChair == nChairNO) ? HUZI_HU_SELF : HUZI_HU_OTHER;
    Counts c;
    if (!ReadHand(counts, c)) {
        return 0;
    }
    if (nCardID != -1) {
        const int face = Face(nCardID);
        if (face < 0) {
            return 0;
        }
        // A laid peng or sao of the card's face takes it as a pao.
        bool toPao = false;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const _tagCARDS_UNIT& unit = given[i];
            if (Face(unit.nCardIDs[0]) == face && (unit.nKind == HUZI_UNIT_PENG || unit.nKind == HUZI_UNIT_SAO)) {
                // The laid list is copied before the change because given belongs to the caller.
                // The card is then used up by the group and must not be counted in the hand too.
                paoLaid = given;
                paoLaid[i].nCardIDs[3] = nCardID;
                paoLaid[i].nKind = HUZI_UNIT_PAO_LAYOUT;
                use = &paoLaid;
                toPao = true;
                break;
            }
        }
        if (!toPao) {
            if (c[face] >= 4) {
                return 0;  // a fifth copy
            }
            ++c[face];
        }
    }
    const Laid& laid = *use;
    if (bCheckStartHand) {
        int kans = 0;
        int fours = 0;
        for (int f = 1; f <= huzi::kMaxFace; ++f) {
            kans += c[f] >= 3;
            fours += c[f] == 4;
        }
        // A face held four times counts in both sums. Five triplets, or three fours, take this
        // shorter way, which does not require the rest of the hand to split into groups.
        if (kans > 4 || fours > 2) {
            Details start = work;
            // CalcRemainHuCards uses up the counts it is given, so it gets a copy; if this way
            // fails, the normal split below still needs the full hand.
            Counts s = c;
            if (CalcRemainHuCards(nChairNO, s.c, start) &&
                CalcHuGains(nChairNO, nCardID, nDealPos, laid, start, details.nHuFlags) != 0) {
                start.nHuFlags |= HUZI_HU_SELF;
                details = start;
                return 1;
            }
        }
    }
    // The split must come first, since scoring sums the groups it stored in work. At this point
    // work holds hand groups only: the laid ones are passed separately and would count twice if
    // they were already merged.
    if (!CalcCommHu(nChairNO, nCardID, nCardChair, c.c, laid, work, nDealPos) ||
        CalcHuGains(nChairNO, nCardID, nDealPos, laid, work, work.nHuFlags) == 0) {
        return 0;
    }
    const int handUnits = UnitCount(work);
    if (static_cast<int>(laid.size()) + handUnits > Capacity<Details>()) {
        return 0;  // the record cannot hold every group
    }
    Details out{};
    // Copies the score and flags but stops before nUnitCount, which stays 0, so the laid groups
    // start at the first place and the hand groups follow.
    std::memcpy(&out, &work, offsetof(Details, nUnitCount));
    for (const _tagCARDS_UNIT& unit : laid) {
        int faces[4];
        for (int i = 0; i < 4; ++i) {
            const int f = Face(unit.nCardIDs[i]);
            // An empty place of a laid group is recorded as face 0, not -1.
            faces[i] = f < 0 ? 0 : f;
        }
        AddUniteTo(out, unit.nKind, faces[0], faces[1], faces[2], faces[3]);
    }
    for (int i = 0; i < handUnits; ++i) {
        out.huUnits[out.nUnitCount++] = work.huUnits[i];
    }
    details = out;
    return 1;
}

// Splits the hand, card included, into groups and stores them in details. Triplets and fours are
// taken out first and never broken up; Split arranges the rest. details and counts are written
// only after every test has passed, and counts then holds what the split left over.
template <class T>
int THuziTable<T>::CalcCommHu(int nChairNO, int nCardID, int nCardChair, int* counts, const Laid& laid,
                              Details& details, int) {
    Counts c;
    if (!counts || !huzi::ReadCounts(counts, c, kHandWithCard)) {
        return 0;
    }
    int winFace = -1;
    if (nCardID != -1) {
        winFace = Face(nCardID);
        if (winFace < 0) {
            return 0;
        }
    }
    const bool fromOther = nCardID != -1 && nCardChair != nChairNO;
    int points = LaidPoints(laid);
    int fours = GetGangCount(nChairNO, laid);
    huzi::Units units;
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        const int big = huzi::ShapeOf(f);
        // Three copies completed by another chair's card are not a kan of the hand, so they stay
        // in the counts for Split to handle.
        if (c[f] == 3 && !(fromOther && f == winFace)) {
            units.Add(huzi::MakeUnit(HUZI_UNIT_KAN, f, f, f, -1));
            points += big ? 6 : 3;
            c[f] = 0;
        } else if (c[f] == 4) {
            // A four completed by the winning card from another chair is a pao worth 6, or 9 for a
            // big face. One that was held whole or self-drawn is a ti worth 9 or 12.
            if (f == winFace && details.nHuFlags != HUZI_HU_SELF) {
                units.Add(huzi::MakeUnit(HUZI_UNIT_PAO_HAND, f, f, f, f));
                points += big ? 9 : 6;
            } else {
                units.Add(huzi::MakeUnit(HUZI_UNIT_TI, f, f, f, f));
                points += big ? 12 : 9;
            }
            // Any four, laid or in the hand, makes the pair necessary: a four and a pair together
            // use six cards, the same as two groups of three.
            ++fours;
            c[f] = 0;
        }
    }
    // Counted after the triplets and fours have gone, so Split starts from just the cards it still
    // has to place. It also receives the points gathered so far, because its minimum applies to
    // the whole win.
    int remaining = huzi::Total(c);
    if (!huzi::Split(1, c, points, remaining, units, fours > 0, T::kMinSplitPoints) || units.n > Capacity<Details>()) {
        return 0;
    }
    details.nUnitCount = units.n;
    for (int i = 0; i < units.n; ++i) {
        details.huUnits[i] = units.u[i];
    }
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        counts[f] = c[f];
    }
    return 1;
}

// Runs one split from a given face; a face below 1 starts at 1. Split works on a local copy, so
// the caller's counts change only on success.
template <class T>
int THuziTable<T>::CalcCommHuChild(int, int nFace, int* counts, int& nPoints, int& nRemaining, huzi::Units& units,
                                   bool bPairNeeded, int) {
    Counts c;
    if (!counts || !huzi::ReadCounts(counts, c, kHandWithCard)) {
        return 0;
    }
    if (!huzi::Split(nFace < 1 ? 1 : nFace, c, nPoints, nRemaining, units, bPairNeeded, T::kMinSplitPoints)) {
        return 0;
    }
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        counts[f] = c[f];
    }
    return 1;
}

// Collects groups greedily and answers 1 even when cards are left over; 0 means the record was
// full. counts is used up along the way, and after a 0 both arguments may be half changed, so
// callers pass copies.
template <class T>
int THuziTable<T>::CalcRemainHuCards(int, int* counts, Details& details) {
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        if (counts[f] == 4) {
            if (!AddUniteTo(details, HUZI_UNIT_TI, f, f, f, f)) {
                return 0;
            }
            counts[f] = 0;
        } else if (counts[f] == 3) {
            if (!AddUniteTo(details, HUZI_UNIT_KAN, f, f, f, -1)) {
                return 0;
            }
            counts[f] = 0;
        }
    }
    // The order decides who gets a shared card. With one each of 1, 2, 3, 7 and 10, the 2 goes to
    // 2-7-10, and 1 and 3 stay behind ungrouped.
    static const int kGroups[4][3] = {{2, 7, 10}, {1, 2, 3}, {12, 17, 20}, {11, 12, 13}};
    for (const auto& g : kGroups) {
        while (counts[g[0]] > 0 && counts[g[1]] > 0 && counts[g[2]] > 0) {
            if (!AddUniteTo(details, HUZI_UNIT_CHI, g[0], g[1], g[2], -1)) {
                return 0;
            }
            --counts[g[0]];
            --counts[g[1]];
            --counts[g[2]];
        }
    }
    return 1;
}

// Counts red, big and small cards over laid groups, read by card id, and recorded groups, read by
// face. The two lists are simply added, so a group present in both counts twice. Empty places have
// no face and are skipped.
template <class T>
HuziHuCounts THuziTable<T>::CountBonuses(const Laid& laid, const Details& details) const {
    HuziHuCounts h{0, 0, 0, false, false};
    bool chi = false;
    for (const _tagCARDS_UNIT& unit : laid) {
        chi = chi || unit.nKind == HUZI_UNIT_CHI;
        for (int id : unit.nCardIDs) {
            const int f = Face(id);
            if (f < 0) {
                continue;
            }
            h.nRed += huzi::IsRedFace(f);
            if (CardShape(id) == 1) {
                ++h.nBig;
            } else {
                ++h.nSmall;
            }
        }
    }
    const int units = UnitCount(details);
    for (int i = 0; i < units; ++i) {
        chi = chi || details.huUnits[i].nKind == HUZI_UNIT_CHI;
        for (int f : details.huUnits[i].nFaces) {
            if (!huzi::IsFace(f)) {
                continue;
            }
            h.nRed += huzi::IsRedFace(f);
            if (f > 10) {
                ++h.nBig;
            } else {
                ++h.nSmall;
            }
        }
    }
    // No group may be a chi, and laid and recorded groups together must number exactly seven.
    h.bAllTriplets = !chi && static_cast<int>(laid.size()) + units == 7;
    int fours = 0;
    for (const _tagCARDS_UNIT& unit : laid) {
        fours += huzi::IsFourCardKind(unit.nKind);
    }
    // Looks at laid groups only: six of them, at least one with four cards.
    h.bShuaHou = laid.size() == 6 && fours > 0;
    return h;
}

// Scores the win from the laid groups and those in details, and answers 0 when it is worth too
// little. A success is never 0, because the base is then at least 1 and the formulas never go
// below the base.
template <class T>
int THuziTable<T>::CalcHuGains(int, int, int nDealPos, const Laid& laid, Details& details, unsigned int dwFlags) {
    ClearScore(details);
    int points = LaidPoints(laid);
    for (int i = 0; i < UnitCount(details); ++i) {
        points += huzi::UnitPoints(details.huUnits[i]);
    }
    // The minimum of 15 is tested before any bonus: 13 points with a self draw fail, although the
    // 3 extra would lift them to 16.
    if (points <= 14) {
        return 0;
    }
    if (nDealPos == HUZI_DEAL_FIRST_CARD) {
        details.nFirstCard = 1;
        // The first card doubles the points and takes the place of the self-draw bonus: 15 points
        // become 30, and a base of 6. The last card changes no points here but counts later among
        // the multipliers.
        points *= 2;
    } else {
        if (nDealPos == HUZI_DEAL_LAST_CARD) {
            details.nLastCard = 1;
        }
        if (dwFlags & HUZI_HU_SELF) {
            details.nSelfDraw = 1;
            points += 3;
        }
    }
    details.nTotalPoints = points;
    // Integer division gives one base point for each full three above 12: 15 to 17 give 1, and 18
    // gives 2. A self-drawn 15 therefore scores as 18, with base 2.
    details.nBase = (points - 12) / 3;
    T::PlaceMultipliers(details, CountBonuses(laid, details));
    return GetTotalHuPoint(details);
}

// This and the next three methods each run the full count and return one part of it, so
// CountBonuses is cheaper when several are needed.
template <class T>
int THuziTable<T>::GetRedPoint(int, const Laid& laid, const Details& details) {
    return CountBonuses(laid, details).nRed;
}

template <class T>
int THuziTable<T>::GetBigPoint(int, const Laid& laid, const Details& details) {
    return CountBonuses(laid, details).nBig;
}

template <class T>
int THuziTable<T>::GetSmallPoint(int, const Laid& laid, const Details& details) {
    return CountBonuses(laid, details).nSmall;
}

template <class T>
int THuziTable<T>::CalcPnPn(int, const Laid& laid, const Details& details) {
    return CountBonuses(laid, details).bAllTriplets ? 1 : 0;
}

// The same rule as bShuaHou in CountBonuses, written out for laid groups alone; a change to one
// needs the same change in the other.
template <class T>
int THuziTable<T>::CalcShuaHou(int nChairNO, const Laid& laid) {
    return laid.size() == 6 && GetGangCount(nChairNO, laid) > 0 ? 1 : 0;
}

template <class T>
int THuziTable<T>::GetTotalHuPoint(const Details& details) {
    return T::TotalHuPoint(details);
}

// points[0] takes every laid group, points[1] all but the sao groups. The groups in details go
// into points[0] alone, and only for the chair that won.
template <class T>
void THuziTable<T>::CalcHuPoint(int points[2], int nChairNO, int nHuChair, const Details& details, const Laid& laid) {
    points[0] = 0;
    points[1] = 0;
    for (const _tagCARDS_UNIT& unit : laid) {
        const int p = LaidPoints(unit);
        points[0] += p;
        if (unit.nKind != HUZI_UNIT_SAO) {
            points[1] += p;
        }
    }
    if (nChairNO == nHuChair) {
        for (int i = 0; i < UnitCount(details); ++i) {
            points[0] += huzi::UnitPoints(details.huUnits[i]);
        }
    }
}

namespace {

// Whether a card of a face the hand lacks could join a group of the hand:
// a run, a 2-7-10 of its shape or a twist needs two other cards present.
bool Joinable(int f, const huzi::Counts& c) {
    const int v = huzi::ValueOf(f);
    // The value limits keep neighbours within one shape. Faces 10 and 11 are adjacent numbers but
    // belong to different shapes, so a 10 looks only downward and an 11 only upward.
    if ((v >= 3 && c[f - 1] > 0 && c[f - 2] > 0) || (v >= 2 && v <= 9 && c[f - 1] > 0 && c[f + 1] > 0) ||
        (v <= 8 && c[f + 1] > 0 && c[f + 2] > 0)) {
        return true;
    }
    if (huzi::IsRedValue(v)) {
        const int s = huzi::ShapeOf(f) * 10;
        // The face itself is absent, so a sum of two means both other cards of its 2-7-10 are
        // held.
        if ((c[s + 2] > 0) + (c[s + 7] > 0) + (c[s + 10] > 0) >= 2) {
            return true;
        }
    }
    // With no copy in the hand, the only possible twist is this card with two of its twin.
    return c[huzi::TwinOf(f)] >= 2;
}

}  // namespace

// Finds the waiting faces by adding each of the twenty in turn and trying to split the result.
// Hits are appended to faces in ascending order, without clearing it first. Only faces are tested,
// so no card id is needed.
template <class T>
int THuziTable<T>::CalcCommTing(int, const int* counts, const Laid& laid, std::vector<int>& faces) {
    Counts hand;
    if (!ReadHand(counts, hand)) {
        return 0;
    }
    const int laidPoints = LaidPoints(laid);
    bool laidFour = false;
    for (const _tagCARDS_UNIT& unit : laid) {
        laidFour = laidFour || huzi::IsFourCardKind(unit.nKind);
    }
    // The twenty searches differ by one card: what one finds hopeless, the
    // others skip.
    static thread_local huzi::SplitMemo memo;
    memo.Clear();
    bool found = false;
    for (int f = 1; f <= huzi::kMaxFace; ++f) {
        Counts c = hand;
        int points = laidPoints;
        bool pairNeeded = laidFour;
        const _tagCARDS_UNIT* pao = nullptr;
        // As in CalcHu, a laid peng or sao takes the card before the hand does. Whether a smelly
        // sao does so too depends on the variant.
        for (const _tagCARDS_UNIT& unit : laid) {
            if (Face(unit.nCardIDs[0]) == f && (unit.nKind == HUZI_UNIT_PENG || unit.nKind == HUZI_UNIT_SAO ||
                                                (T::kTingSmellySao && unit.nKind == HUZI_UNIT_SMELLY_SAO))) {
                pao = &unit;
                break;
            }
        }
        if (pao) {
            _tagCARDS_UNIT asPao = *pao;
            asPao.nKind = HUZI_UNIT_PAO_LAYOUT;
            // The group is already in laidPoints with its old kind, so only the gain from becoming
            // a pao is added. The hand stays as it was, and the new four makes a pair necessary.
            points += LaidPoints(asPao) - LaidPoints(*pao);
            pairNeeded = true;
        } else {
            if (c[f] >= 4) {
                continue;  // no fifth copy to wait for
            }
            // Saves a full search: a face the hand lacks can help only if two other cards are
            // ready for it. One copy already held is enough to go on, since the card may then form
            // the pair.
            if (c[f] == 0 && !Joinable(f, c)) {
                continue;  // a lone card: neither a group nor the pair
            }
            ++c[f];
        }
        // Triplets earn 3 or 6 and fours 9 or 12, the values of a kan and a ti. Unlike CalcCommHu,
        // a set completed by the awaited card is treated like one held from the start, so the wait
        // is judged as if the card were self-drawn.
        for (int g = 1; g <= huzi::kMaxFace; ++g) {
            const int shape = huzi::ShapeOf(g);
            if (c[g] == 3) {
                c[g] = 0;
                points += 3 * (shape + 1);
            } else if (c[g] == 4) {
                c[g] = 0;
                points += 3 * shape + 9;
                pairNeeded = true;
            }
        }
        int remaining = huzi::Total(c);
        huzi::Units units;
        if (huzi::Split(1, c, points, remaining, units, pairNeeded, T::kMinSplitPoints, &memo) &&
            points >= T::kMinSplitPoints) {
            faces.push_back(f);
            found = true;
        }
    }
    return found ? 1 : 0;
}

// The template's methods are defined in this source file, so other files can link only against the
// variants instantiated here. A further traits type needs its own line.
template class THuziTable<HuziPlainTraits>;
template class THuziTable<HuziZeltTraits>;
