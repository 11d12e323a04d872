/*
 * Works out which combination a set of card ids forms and which of two combinations wins.
 * GetUniteDetails tries the wanted types in a fixed order; the recogniser of a type checks the
 * number of cards, then Recognise tallies them by face and runs a search that fills the next free
 * record of the caller's list. A search reads the record it is about to fill as the value to beat,
 * so running it again climbs to a stronger reading of the same cards. GetBestUnitType then cuts
 * the list down to one record, and CompareCards sets two records against each other by mask, type
 * and value.
 */
#include "framework/SkTable.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/Zorb.h"

namespace {

// How many wild cards must be added to bring a face up to k: a face held twice lacks 1 for k = 3,
// and one held four times lacks 0, not a negative number.
int Shortage(const int* counts, int face, int k) { return counts[face] >= k ? 0 : k - counts[face]; }

// The value to beat in a search record: its value when it holds the type, else 0.
int ValueToBeat(const _tagUNITE_TYPE& unite, int nType) { return unite.nCardType == nType ? unite.nValue : 0; }

// GetUniteDetails appends records in this order, and GetBestUnitType scans them in the order they
// were appended, so moving an entry can change which record survives.
const unsigned int kTypeOrder[] = {SK_CT_SINGLE,     SK_CT_COUPLE,      SK_CT_THREE,      SK_CT_THREE_COUPLE,
                                   SK_CT_ABT_SINGLE, SK_CT_ABT_COUPLE,  SK_CT_ABT_THREE,  SK_CT_ABT_THREE_COUPLE,
                                   SK_CT_BOMB,       SK_CT_TONGHUASHUN, SK_CT_SUPER_BOMB, SK_CT_4KING,
                                   SK_CT_BUG};

}  // namespace

// nArg21 is stored as the working reset word and again as its initial value, from which
// ResetMembers restores the first. The unnamed parameters are accepted and ignored.
CSkTable::CSkTable(int, int, int, int, unsigned int dwFlags, unsigned int dwFlags2, int, int nTotalCards,
                   int nDeckCount, int nArg10, int nArg11, int nArg12, int nArg13, int nArg14, const int* pArray,
                   int nArg16, int nArg17, int nArg18, int nArg19, int nArg20, int nArg21, SK_CARD_FUNC pfnGetCardIndex,
                   SK_CARD_FUNC pfnGetCardShape, SK_CARD_FUNC pfnGetCardValue, SK_CARD_FUNC pfnGetCardScore,
                   SK_CARD_RANK_FUNC pfnGetCardPRI, SK_CARD_RANK_FUNC pfnGetIndexPRI)
    : m_nTotalCards(nTotalCards),
      m_nDeckCount(nDeckCount),
      m_nParams{nArg10, nArg11, nArg12, nArg13, nArg14},
      m_nArray{},
      m_nExtra{nArg16, nArg18, nArg17, nArg19, nArg20, nArg21},
      m_nWork(0),
      m_work{},
      m_nResetWord(nArg21),
      m_nChairCounts{},
      m_pBuffer(nullptr),
      m_work2{},
      m_nWork2(0),
      m_dwFlags(dwFlags),
      m_dwFlags2(dwFlags2),
      m_cardFunctions(SK_CompleteCardFunctions(
          {pfnGetCardIndex, pfnGetCardShape, pfnGetCardValue, pfnGetCardScore, pfnGetCardPRI, pfnGetIndexPRI})),
      m_nInitResetWord(nArg21) {
    // The array must hold at least as many ints as m_nArray, since the whole member is copied.
    // With a null pointer m_nArray keeps the zeros of its initialiser.
    if (pArray) {
        std::memcpy(m_nArray, pArray, sizeof(m_nArray));
    }
    InstallCardFunctions();
}

CSkTable::~CSkTable() {
    // The derived part of the object is already gone at this point, so the call names this class's
    // own version.
    CSkTable::ResetMembers(0);
    // Released with free, so whatever is stored in m_pBuffer has to come from the malloc family.
    // Null, as set by the constructor, is fine.
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
}

// Puts the per-game state back to what the constructor set up. The parameters, flags, deck count
// and card functions stay, so the table can be used again at once; the argument has no effect.
void CSkTable::ResetMembers(int) {
    m_nWork = 0;
    std::memset(m_work, 0, sizeof(m_work));
    m_nResetWord = m_nInitResetWord;
    std::memset(m_nChairCounts, 0, sizeof(m_nChairCounts));
    std::memset(m_work2, 0, sizeof(m_work2));
    m_nWork2 = 0;
}

void CSkTable::AddScoreCard(int, const int*, int) {}
int CSkTable::WinScoreCard(int) { return 0; }
int CSkTable::SetCardStatus(int, int) { return 0; }
void CSkTable::PutThrowCardsToCost(int, const int*, int) {}
void CSkTable::PutAllCardsToCost() {}
int CSkTable::GetTributeCard(int) { return 0; }
// Null here, and with this version IsCardInHand refuses a list holding any id other than -1.
SK_CARD_INFO* CSkTable::GetCard(int) { return nullptr; }
int CSkTable::GetInHandCard(int, int*, int) { return 0; }
void CSkTable::CalcBombInThrow(int, const _tagUNITE_TYPE&) {}
void CSkTable::CalcBombInHand(int) {}
int CSkTable::CalcWinOnThrow(int) { return 1; }
int CSkTable::CalcWinOnPass(int) { return 1; }
void CSkTable::SetCurrentRank(int) {}
// IndexPRI hands this rank to the priority function, so it takes part in the value of every search
// that ranks by face.
int CSkTable::GetCurrentRank() { return 1; }
int CSkTable::SetGroupsOnAuctionFinished(int) { return 1; }
// With this answer PreDealCards finds no wild cards and every valid card is tallied under its own
// face.
int CSkTable::IsJoker(int) { return 0; }
int CSkTable::IsJokerEx(int) { return 0; }

// Strength of a face at the current rank. Values already stored in records were made with the rank
// of their time, so compare only records made under the same rank.
int CSkTable::IndexPRI(int nIndex) { return m_cardFunctions.pfnGetIndexPRI(nIndex, GetCurrentRank(), 0); }

// Slots holding -1 are blanks and are passed over, so an empty or fully blank list counts as being
// in hand. One unknown card or one of another chair fails the whole list.
int CSkTable::IsCardInHand(int nChairNO, const int* ids, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] == -1) {
            continue;
        }
        const SK_CARD_INFO* card = GetCard(ids[i]);
        if (!card || card->nChairNO != nChairNO) {
            return 0;
        }
    }
    return 1;
}

// The recognisers take their card number from here and not from n, because an id list may contain
// blank slots.
int CSkTable::GetCardCount(const int* ids, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (IsValidCard(ids[i])) {
            ++count;
        }
    }
    return count;
}

// Sums the chair's tallies in m_nChairCounts, which ResetMembers clears. A chair outside the table
// has 0 cards.
int CSkTable::HaveCards(int nChairNO) {
    if (nChairNO < 0 || nChairNO >= SK_MAX_CHAIRS) {
        return 0;
    }
    int sum = 0;
    for (int count : m_nChairCounts[nChairNO]) {
        sum += count;
    }
    return sum;
}

// Splits the cards into a tally per face and a number of wild cards, and returns how many were
// counted. Three cards of face 5 and one wild joker give counts[5] = 3, nWild = 1 and a result of
// 4. Two jokers alone give nWild = 0 and are tallied under their own faces, because a group needs
// a natural card to take its face from.
int CSkTable::PreDealCards(const int* ids, int n, int* counts, int nSize, int& nWild) {
    for (int i = 0; i < nSize; ++i) {
        counts[i] = 0;
    }
    nWild = 0;
    int counted = 0;
    int jokers = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsValidCard(ids[i])) {
            continue;
        }
        if (JokersWild() && IsJoker(ids[i])) {
            ++jokers;
            continue;
        }
        const int face = CardIndex(ids[i]);
        // A face outside the tally is left out of both the counts and the result, which keeps the
        // write inside the caller's array.
        if (face >= 0 && face < nSize) {
            ++counts[face];
            ++counted;
        }
    }
    if (jokers == 0) {
        return counted;
    }
    if (counted > 0) {
        nWild = jokers;
        return counted + jokers;
    }
    // Nothing but jokers: they stand for themselves.
    for (int i = 0; i < n; ++i) {
        if (IsValidCard(ids[i])) {
            const int face = CardIndex(ids[i]);
            if (face >= 0 && face < nSize) {
                ++counts[face];
                ++counted;
            }
        }
    }
    return counted;
}

// Works on a tally and not on ids, so jokers are told by face through IsJokerEx. The face nSkip is
// left out of the sum; -1 leaves out none.
int CSkTable::GetJokerCount(const int* counts, int n, int nSkip) {
    int count = 0;
    for (int f = 0; f < n; ++f) {
        if (f != nSkip && IsJokerEx(f)) {
            count += counts[f];
        }
    }
    return count;
}

// The strongest face that reaches k cards with the help of wild ones, or -1. At least one natural
// card is required, so wild cards alone never form a group. Slot 0 is not searched, and of two
// equally strong faces the lower index stays.
int CSkTable::GetSameCount(const int* counts, int n, int k, int nWild) {
    int best = -1;
    int bestPri = 0;
    for (int f = 1; f < n; ++f) {
        if (counts[f] <= 0 || counts[f] + nWild < k) {
            continue;
        }
        const int pri = IndexPRI(f);
        if (best < 0 || pri > bestPri) {
            best = f;
            bestPri = pri;
        }
    }
    return best;
}

// The weakest face that reaches k cards and still beats nValue, or -1. Picking the weakest lets a
// repeated search move up one step at a time.
int CSkTable::GetSameCountEx(const int* counts, int n, int k, int nWild, int nValue) {
    // Groups of five or more gain 10000 for each card above four: 10000 for five, 20000 for six.
    // SearchSame stores values built the same way, and both formulas must change together.
    const int extra = k >= 5 ? k * 10000 - 40000 : 0;
    int best = -1;
    int bestPri = 0;
    for (int f = 1; f < n; ++f) {
        if (counts[f] <= 0 || counts[f] + nWild < k) {
            continue;
        }
        const int pri = IndexPRI(f);
        if (pri + extra > nValue && (best < 0 || pri < bestPri)) {
            best = f;
            bestPri = pri;
        }
    }
    return best;
}

// Finds k1 cards of one face and k2 of another with the lowest value above nValue. Both groups
// draw on the same wild cards, so their shortages are added before the check. The first face
// weighs 10000 times the second: strengths 9 and 4 give 90004. nFace1 and nFace2 are written only
// on success.
int CSkTable::GetDoubleCount(const int* counts, int n, int k1, int k2, int nWild, int nValue, int& nFace1,
                             int& nFace2) {
    bool found = false;
    int bestValue = 0;
    for (int f1 = 1; f1 < n; ++f1) {
        if (counts[f1] <= 0) {
            continue;
        }
        const int need1 = Shortage(counts, f1, k1);
        for (int f2 = 1; f2 < n; ++f2) {
            if (f2 == f1 || counts[f2] <= 0 || need1 + Shortage(counts, f2, k2) > nWild) {
                continue;
            }
            const int value = IndexPRI(f1) * 10000 + IndexPRI(f2);
            if (value > nValue && (!found || value < bestValue)) {
                found = true;
                bestValue = value;
                nFace1 = f1;
                nFace2 = f2;
            }
        }
    }
    return found ? 1 : 0;
}

// Takes the strongest group of k out of the tally, so calling it again yields the next one.
// Natural cards go first and wild ones cover the rest: with k = 2, one natural card and nWild = 1,
// both end at 0. On -1 nothing has changed.
int CSkTable::ReMoveBigestPair(int* counts, int n, int k, int& nWild) {
    const int face = GetSameCount(counts, n, k, nWild);
    if (face < 0) {
        return -1;
    }
    const int own = counts[face] < k ? counts[face] : k;
    counts[face] -= own;
    nWild -= k - own;
    return face;
}

// The weakest face held at all whose strength is above nValue, or -1. Neither wild cards nor the
// number of copies matter here.
int CSkTable::GetMinFitValue(const int* counts, int n, int nValue) {
    int best = -1;
    int bestPri = 0;
    for (int f = 1; f < n; ++f) {
        if (counts[f] <= 0) {
            continue;
        }
        const int pri = IndexPRI(f);
        if (pri > nValue && (best < 0 || pri < bestPri)) {
            best = f;
            bestPri = pri;
        }
    }
    return best;
}

// Appends up to k cards of a face at the first -1 slot of dest and returns how many were placed,
// which can be fewer than k. Each id taken is blanked in src, so later calls for other faces
// cannot use the same card twice. An nShape of -1 accepts every shape.
int CSkTable::PutCardToArray(int* dest, int n, int* src, int m, int nFace, int k, int nShape) {
    int start = 0;
    while (start < n && dest[start] != -1) {
        ++start;
    }
    int pos = start;
    for (int j = 0; j < m && pos < n && pos - start < k; ++j) {
        const int id = src[j];
        if (!IsValidCard(id) || IsJoker(id) || CardIndex(id) != nFace) {
            continue;
        }
        if (nShape != -1 && CardShape(id) != nShape) {
            continue;
        }
        dest[pos++] = id;
        src[j] = -1;
    }
    // Jokers come after the natural cards, so they only fill what is still lacking. Their shape is
    // not checked, which lets one stand in a run of a single shape.
    if (JokersWild()) {
        for (int j = 0; j < m && pos < n && pos - start < k; ++j) {
            if (IsValidCard(src[j]) && IsJoker(src[j])) {
                dest[pos++] = src[j];
                src[j] = -1;
            }
        }
    }
    // Reorders only the slice placed by this call, so earlier groups keep their place in front.
    ReversalLessEx(dest + start, pos - start);
    return pos - start;
}

// Fills a whole record from the faces a search chose, takes[i] cards of faces[i] in that order.
// nCardCount is the number really placed, not the sum of the takes.
void CSkTable::WriteUnite(_tagUNITE_TYPE& unite, int nType, int nMask, int nValue, const int* ids, int n,
                          const int* faces, const int* takes, int nFaces, int nShape) {
    // PutCardToArray blanks the ids it uses, so it works on a copy and the caller's list stays
    // whole for the next search.
    std::vector<int> src(ids, ids + n);
    // Every slot has to be -1 first, because PutCardToArray looks for the first -1 to find the end
    // of the list.
    for (int& id : unite.nCardIDs) {
        id = -1;
    }
    int count = 0;
    for (int i = 0; i < nFaces; ++i) {
        count += PutCardToArray(unite.nCardIDs, SK_MAX_UNITE_CARDS, src.data(), n, faces[i], takes[i], nShape);
    }
    unite.nCardType = nType;
    unite.nMask = nMask;
    unite.nValue = nValue;
    unite.nCardCount = count;
}

// Start face of the lowest run of nLength faces with k cards each whose value beats nValue, or -1.
// A face inside the run may be missing altogether if enough wild cards are left to cover it.
int CSkTable::FindRun(const int* counts, int nSize, int nWild, int k, int nLength, int nBase, int nValue) {
    int best = -1;
    int bestValue = 0;
    // Runs lie within faces 2 to 13: a length of 5 allows starts 2 to 9, as 9 + 5 - 1 = 13. The
    // bound on nSize keeps the tally from being read past its end.
    for (int s = 2; nLength > 0 && s + nLength - 1 <= 13 && s + nLength - 1 < nSize; ++s) {
        int need = 0;
        for (int f = s; f < s + nLength; ++f) {
            need += Shortage(counts, f, k);
        }
        if (need > nWild) {
            continue;
        }
        const int value = nBase + IndexPRI(s);
        if (value > nValue && (best < 0 || value < bestValue)) {
            best = s;
            bestValue = value;
        }
    }
    return best;
}

// Picks the weakest card above the value to beat. It ranks cards by CardPRI and not by face, so it
// needs no tally and gives wild cards no special role. The record is left alone when nothing
// qualifies.
int CSkTable::GetCardType_Single(const int* ids, int n, _tagUNITE_TYPE& unite) {
    const int toBeat = ValueToBeat(unite, SK_CT_SINGLE);
    int best = -1;
    int bestPri = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsValidCard(ids[i])) {
            continue;
        }
        const int pri = CardPRI(ids[i]);
        if (pri > toBeat && (best < 0 || pri < bestPri)) {
            best = ids[i];
            bestPri = pri;
        }
    }
    if (best < 0) {
        return 0;
    }
    for (int& id : unite.nCardIDs) {
        id = -1;
    }
    unite.nCardType = SK_CT_SINGLE;
    unite.nMask = SK_CT_SINGLE;
    unite.nValue = bestPri;
    unite.nCardCount = 1;
    unite.nCardIDs[0] = best;
    return 1;
}

// Tries group sizes from nFirst up and stops at the first that beats the record, so the smallest
// sufficient group wins. If the record holds five cards of strength 7, value 10007, a group of
// four cannot pass, five need a strength above 7, and six pass with 20000 plus their strength.
int CSkTable::SearchSame(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite,
                         int nType, int nMask, int nFirst, int nLast) {
    const int toBeat = ValueToBeat(unite, nType);
    for (int k = nFirst; k <= nLast && k <= SK_MAX_UNITE_CARDS; ++k) {
        const int face = GetSameCountEx(counts, nSize, k, nWild, toBeat);
        if (face >= 0) {
            // Must give the same number that GetSameCountEx compared, or a repeated search could
            // find the same group again and never end.
            const int value = IndexPRI(face) + (k > 4 ? 10000 * (k - 4) : 0);
            WriteUnite(unite, nType, nMask, value, ids, n, &face, &k, 1, -1);
            return 1;
        }
    }
    return 0;
}

int CSkTable::GetCardType_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                 _tagUNITE_TYPE& unite) {
    return SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_COUPLE, SK_CT_COUPLE, 2, 2);
}

int CSkTable::GetCardType_Three(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite) {
    return SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_THREE, SK_CT_THREE, 3, 3);
}

// A positive nCards fixes the size, as recognition needs; otherwise every size from 4 up to four
// per deck is tried, smallest first.
int CSkTable::GetCardType_Bomb(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite,
                               int nCards) {
    return nCards > 0 ? SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_BOMB, SK_MASK_BOMB, nCards, nCards)
                      : SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_BOMB, SK_MASK_BOMB, 4, 4 * m_nDeckCount);
}

int CSkTable::GetCardType_SuperBomb(const int* ids, int n, const int* counts, int nSize, int nWild,
                                    _tagUNITE_TYPE& unite, int nCards) {
    return nCards > 0 ? SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_SUPER_BOMB, 0, nCards, nCards)
                      : SearchSame(ids, n, counts, nSize, nWild, unite, SK_CT_SUPER_BOMB, 0, 6, 10);
}

// The value is the one GetDoubleCount ranks by, so the three decides and the couple only breaks
// ties. The three is also written first into the card list.
int CSkTable::GetCardType_Three_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                       _tagUNITE_TYPE& unite) {
    int faces[2];
    if (!GetDoubleCount(counts, nSize, 3, 2, nWild, ValueToBeat(unite, SK_CT_THREE_COUPLE), faces[0], faces[1])) {
        return 0;
    }
    const int takes[2] = {3, 2};
    WriteUnite(unite, SK_CT_THREE_COUPLE, SK_CT_THREE_COUPLE, IndexPRI(faces[0]) * 10000 + IndexPRI(faces[1]), ids, n,
               faces, takes, 2, -1);
    return 1;
}

namespace {

// Runs of k cards per face: the faces and takes of the run s..s+len-1.
int RunFaces(int s, int nLength, int k, int* faces, int* takes) {
    // Both arrays need room for nLength entries. The returned length is the next free index, where
    // GetCardType_ABT_Three_Couple goes on to add its couples.
    for (int i = 0; i < nLength; ++i) {
        faces[i] = s + i;
        takes[i] = k;
    }
    return nLength;
}

}  // namespace

// Shared by the runs of singles, couples and threes. The same nBase goes into the search and into
// the stored value; were they to differ, the record could not serve as the value to beat.
int CSkTable::SearchRun(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite,
                        int nType, int k, int nLength, int nBase) {
    const int s = FindRun(counts, nSize, nWild, k, nLength, nBase, ValueToBeat(unite, nType));
    if (s < 0) {
        return 0;
    }
    int faces[SK_FACE_SLOTS];
    int takes[SK_FACE_SLOTS];
    const int nFaces = RunFaces(s, nLength, k, faces, takes);
    WriteUnite(unite, nType, nType, nBase + IndexPRI(s), ids, n, faces, takes, nFaces, -1);
    return 1;
}

// The base of 100 does not depend on the length, so two such runs are ranked by their start face
// alone.
int CSkTable::GetCardType_ABT_Single(const int* ids, int n, const int* counts, int nSize, int nWild,
                                     _tagUNITE_TYPE& unite, int nLength) {
    return SearchRun(ids, n, counts, nSize, nWild, unite, SK_CT_ABT_SINGLE, 1, nLength, 100);
}

// The length counts in thousands, so a longer run outranks a shorter one: three couples from a
// face of strength 4 are worth 3004.
int CSkTable::GetCardType_ABT_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                     _tagUNITE_TYPE& unite, int nLength) {
    if (nLength < 2) {
        return 0;
    }
    return SearchRun(ids, n, counts, nSize, nWild, unite, SK_CT_ABT_COUPLE, 2, nLength, nLength * 1000);
}

// Valued like the run of couples: two threes from a face of strength 5 give 2005.
int CSkTable::GetCardType_ABT_Three(const int* ids, int n, const int* counts, int nSize, int nWild,
                                    _tagUNITE_TYPE& unite, int nLength) {
    if (nLength < 2) {
        return 0;
    }
    return SearchRun(ids, n, counts, nSize, nWild, unite, SK_CT_ABT_THREE, 3, nLength, nLength * 1000);
}

// Finds a run of threes with as many couples beside it. The value puts length before run before
// lowest couple: length 2, a run from strength 5 and a lowest couple of strength 3 give 200503.
// Start and lowest couple are tried in all pairings, and the lowest value above the record is
// kept.
int CSkTable::GetCardType_ABT_Three_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                           _tagUNITE_TYPE& unite, int nLength) {
    // Each step of the run takes five cards, three and two, and the whole set has to fit the card
    // list of one record.
    if (nLength < 2 || nLength * 5 > SK_MAX_UNITE_CARDS) {
        return 0;
    }
    // Value: length, then the lowest three, then the lowest couple.
    const int toBeat = ValueToBeat(unite, SK_CT_ABT_THREE_COUPLE);
    bool found = false;
    int bestValue = 0;
    int faces[SK_FACE_SLOTS];
    int takes[SK_FACE_SLOTS];
    int nFaces = 0;
    for (int s = 2; s + nLength - 1 <= 13 && s + nLength - 1 < nSize; ++s) {
        int runNeed = 0;
        for (int f = s; f < s + nLength; ++f) {
            runNeed += Shortage(counts, f, 3);
        }
        if (runNeed > nWild) {
            continue;
        }
        // c is the lowest couple and the only one that enters the value. It must lie outside the
        // run and have at least one natural card.
        for (int c = 1; c < nSize; ++c) {
            if ((c >= s && c < s + nLength) || counts[c] <= 0) {
                continue;
            }
            const int value = nLength * 100000 + IndexPRI(s) * 100 + IndexPRI(c);
            // The value is known before the other couples are chosen, so a candidate that cannot
            // win is dropped here.
            if (value <= toBeat || (found && value >= bestValue)) {
                continue;
            }
            // The other couples: faces outside the run, not below c, fewest wild first.
            int need = runNeed + Shortage(counts, c, 2);
            int chosen[SK_FACE_SLOTS];
            int nChosen = 0;
            // The first pass takes faces that already hold a couple, the second those one card
            // short. Faces without a card are skipped, so no shortage exceeds 1 and two passes are
            // enough.
            for (int want = 0; want <= 1 && nChosen < nLength - 1; ++want) {
                for (int f = 1; f < nSize && nChosen < nLength - 1; ++f) {
                    // A face weaker than c is refused, otherwise c would not be the lowest couple
                    // and the value would be wrong.
                    if (f == c || (f >= s && f < s + nLength) || counts[f] <= 0 || IndexPRI(f) < IndexPRI(c)) {
                        continue;
                    }
                    if (Shortage(counts, f, 2) == want) {
                        chosen[nChosen++] = f;
                        need += want;
                    }
                }
            }
            if (nChosen < nLength - 1 || need > nWild) {
                continue;
            }
            found = true;
            bestValue = value;
            nFaces = RunFaces(s, nLength, 3, faces, takes);
            faces[nFaces] = c;
            takes[nFaces++] = 2;
            for (int i = 0; i < nChosen; ++i) {
                faces[nFaces] = chosen[i];
                takes[nFaces++] = 2;
            }
        }
    }
    if (!found) {
        return 0;
    }
    WriteUnite(unite, SK_CT_ABT_THREE_COUPLE, SK_CT_ABT_THREE_COUPLE, bestValue, ids, n, faces, takes, nFaces, -1);
    return 1;
}

// Looks for a run of five single cards in one shape. The given tally mixes the shapes and is of no
// use here, so each shape gets its own; jokers stay out of it because nWild already counts them.
// The weakest run over the four shapes is kept, the earlier shape on a tie.
int CSkTable::GetCardType_TongHuaShun(const int* ids, int n, const int*, int nSize, int nWild, _tagUNITE_TYPE& unite) {
    const int toBeat = ValueToBeat(unite, SK_CT_TONGHUASHUN);
    int bestShape = -1;
    int bestStart = -1;
    int bestValue = 0;
    for (int shape = 0; shape < 4; ++shape) {
        int counts[SK_FACE_SLOTS] = {};
        for (int i = 0; i < n; ++i) {
            if (!IsValidCard(ids[i]) || IsJoker(ids[i]) || CardShape(ids[i]) != shape) {
                continue;
            }
            const int face = CardIndex(ids[i]);
            if (face >= 0 && face < SK_FACE_SLOTS) {
                ++counts[face];
            }
        }
        const int s = FindRun(counts, nSize < SK_FACE_SLOTS ? nSize : SK_FACE_SLOTS, nWild, 1, 5, 0, toBeat);
        if (s >= 0 && (bestStart < 0 || IndexPRI(s) < bestValue)) {
            bestShape = shape;
            bestStart = s;
            bestValue = IndexPRI(s);
        }
    }
    if (bestStart < 0) {
        return 0;
    }
    int faces[5];
    int takes[5];
    RunFaces(bestStart, 5, 1, faces, takes);
    // Passing the shape makes PutCardToArray skip cards of the same face in other shapes.
    WriteUnite(unite, SK_CT_TONGHUASHUN, 0, bestValue, ids, n, faces, takes, 5, bestShape);
    return 1;
}

// Needs two cards each of faces 14 and 15, and takes no help from wild cards. The value is fixed
// at 1, so a record that already holds this type is not beaten again. The size test comes first
// because it guards the reads of those two faces.
int CSkTable::GetCardType_4King(const int* ids, int n, const int* counts, int nSize, int, _tagUNITE_TYPE& unite) {
    if (nSize <= 15 || counts[14] < 2 || counts[15] < 2 || ValueToBeat(unite, SK_CT_4KING) >= 1) {
        return 0;
    }
    const int faces[2] = {14, 15};
    const int takes[2] = {2, 2};
    WriteUnite(unite, SK_CT_4KING, SK_MASK_ALL, 1, ids, n, faces, takes, 2, -1);
    return 1;
}

// Runs one search on the next free record and counts the record only if the search succeeds. A
// full list or a negative count is refused. Searches must leave the record untouched when they
// fail, since the last failed try of a repeat would otherwise spoil the good result before it.
template <class Search>
int CSkTable::Recognise(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, Search search) {
    if (unites.nUniteCount < 0 || unites.nUniteCount >= SK_MAX_UNITES) {
        return 0;
    }
    int counts[SK_FACE_SLOTS];
    int wild = 0;
    PreDealCards(ids, n, counts, SK_FACE_SLOTS, wild);
    _tagUNITE_TYPE& unite = unites.uniteType[unites.nUniteCount];
    // A cleared record holds no combination, so the first search has only 0 to beat.
    std::memset(&unite, 0, sizeof(unite));
    if (!search(counts, wild, unite)) {
        return 0;
    }
    // Each success raises the value to beat, so the loop ends on the strongest reading. Faces 5,
    // 6, 7 and two wild cards are first read as 3 to 7, then 4 to 8 and finally 5 to 9, if
    // strength rises with the face.
    while (repeat && search(counts, wild, unite)) {}
    ++unites.nUniteCount;
    return 1;
}

// Binds the ids and a search without a size to the form Recognise expects.
int CSkTable::RecogniseBy(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, FaceSearch search) {
    return Recognise(ids, n, unites, repeat, [&](const int* counts, int wild, _tagUNITE_TYPE& u) {
        return (this->*search)(ids, n, counts, SK_FACE_SLOTS, wild, u);
    });
}

// As RecogniseBy, for searches that also need a group size or a run length, which stays the same
// through a repeat.
int CSkTable::RecogniseSized(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, SizedSearch search, int size) {
    return Recognise(ids, n, unites, repeat, [&](const int* counts, int wild, _tagUNITE_TYPE& u) {
        return (this->*search)(ids, n, counts, SK_FACE_SLOTS, wild, u, size);
    });
}

// Besides there being one valid card in all, it has to stand in the first slot; a lone card behind
// a blank is refused.
int CSkTable::CalcCardType_Single(const int* ids, int n, _tagCARD_UNITE& unites) {
    if (n < 1 || !IsValidCard(ids[0]) || GetCardCount(ids, n) != 1) {
        return 0;
    }
    return Recognise(ids, n, unites, false,
                     [&](const int*, int, _tagUNITE_TYPE& u) { return GetCardType_Single(ids, n, u); });
}

// The exact count makes this a test of the whole set: a couple among more cards does not qualify.
int CSkTable::CalcCardType_Couple(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 2 ? RecogniseBy(ids, n, unites, true, &CSkTable::GetCardType_Couple) : 0;
}

int CSkTable::CalcCardType_Three(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 3 ? RecogniseBy(ids, n, unites, false, &CSkTable::GetCardType_Three) : 0;
}

// The count is passed on as the size, so all cards must share the one face, wild cards aside. One
// deck allows only 4 cards, two decks 4 to 8.
int CSkTable::CalcCardType_Bomb(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int cards = GetCardCount(ids, n);
    return cards >= 4 && cards <= 4 * m_nDeckCount
               ? RecogniseSized(ids, n, unites, false, &CSkTable::GetCardType_Bomb, cards)
               : 0;
}

int CSkTable::CaclCardType_SuperBomb(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int cards = GetCardCount(ids, n);
    return cards >= 6 && cards <= 8 ? RecogniseSized(ids, n, unites, false, &CSkTable::GetCardType_SuperBomb, cards)
                                    : 0;
}

// Repeats because wild cards allow several readings. Two cards of strength 9, two of strength 4
// and one wild card are first taken as three 4s with two 9s, 40009, then as three 9s with two 4s,
// 90004.
int CSkTable::CaclCardType_Three_Couple(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 5 ? RecogniseBy(ids, n, unites, true, &CSkTable::GetCardType_Three_Couple) : 0;
}

namespace {

// The run length of cards made of groups of per cards, at least least
// groups; 0 when the cards make no such run.
int RunLength(int cards, int per, int least) { return cards >= per * least && cards % per == 0 ? cards / per : 0; }

}  // namespace

// Recognised with exactly five cards, so the length handed to the search is fixed.
int CSkTable::CaclCardType_ABT_Single(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 5 ? RecogniseSized(ids, n, unites, true, &CSkTable::GetCardType_ABT_Single, 5) : 0;
}

// The length follows from the count: 6 cards make a run of 3, while 7 cards leave a remainder,
// give 0 and are refused.
int CSkTable::CaclCardType_ABT_Couple(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int length = RunLength(GetCardCount(ids, n), 2, 2);
    return length ? RecogniseSized(ids, n, unites, false, &CSkTable::GetCardType_ABT_Couple, length) : 0;
}

int CSkTable::CaclCardType_ABT_Three(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int length = RunLength(GetCardCount(ids, n), 3, 2);
    return length ? RecogniseSized(ids, n, unites, false, &CSkTable::GetCardType_ABT_Three, length) : 0;
}

// Needs at least 10 cards, two threes and two couples, and then a multiple of five.
int CSkTable::CaclCardType_ABT_Three_Couple(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int length = RunLength(GetCardCount(ids, n), 5, 2);
    return length ? RecogniseSized(ids, n, unites, false, &CSkTable::GetCardType_ABT_Three_Couple, length) : 0;
}

int CSkTable::CaclCardType_TongHuaShun(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 5 ? RecogniseBy(ids, n, unites, true, &CSkTable::GetCardType_TongHuaShun) : 0;
}

int CSkTable::CaclCardType_4King(const int* ids, int n, _tagCARD_UNITE& unites) {
    return GetCardCount(ids, n) == 4 ? RecogniseBy(ids, n, unites, false, &CSkTable::GetCardType_4King) : 0;
}

// Accepts any set that fits a record, whatever its faces. The valid ids are moved to the front and
// the rest is padded with -1. Recognise is used for its handling of the record; its tally is
// ignored.
int CSkTable::CalcCardType_Bug(const int* ids, int n, _tagCARD_UNITE& unites) {
    const int cards = GetCardCount(ids, n);
    // This limit also keeps k inside nCardIDs in the loop below.
    if (cards < 1 || cards > SK_MAX_UNITE_CARDS) {
        return 0;
    }
    return Recognise(ids, n, unites, false, [&](const int*, int, _tagUNITE_TYPE& u) {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            if (IsValidCard(ids[i])) {
                u.nCardIDs[k++] = ids[i];
            }
        }
        for (; k < SK_MAX_UNITE_CARDS; ++k) {
            u.nCardIDs[k] = -1;
        }
        u.nCardType = SK_CT_BUG;
        u.nMask = SK_MASK_ALL;
        u.nValue = 1;
        u.nCardCount = cards;
        return 1;
    });
}

// Appends a record for each type in dwTypes that the whole set can be read as, so the caller has
// to set nUniteCount before the call. The result only tells whether anything was found; the number
// is in unites. The first argument is ignored.
int CSkTable::GetUniteDetails(int, const int* ids, int n, _tagCARD_UNITE& unites, unsigned int dwTypes) {
    if (n < 0 || GetCardCount(ids, n) > SK_MAX_UNITE_CARDS) {
        return 0;
    }
    int found = 0;
    for (unsigned int type : kTypeOrder) {
        if (!(dwTypes & type)) {
            continue;
        }
        switch (type) {
        case SK_CT_SINGLE: found += CalcCardType_Single(ids, n, unites); break;
        case SK_CT_COUPLE: found += CalcCardType_Couple(ids, n, unites); break;
        case SK_CT_THREE: found += CalcCardType_Three(ids, n, unites); break;
        case SK_CT_THREE_COUPLE: found += CaclCardType_Three_Couple(ids, n, unites); break;
        case SK_CT_ABT_SINGLE: found += CaclCardType_ABT_Single(ids, n, unites); break;
        case SK_CT_ABT_COUPLE: found += CaclCardType_ABT_Couple(ids, n, unites); break;
        case SK_CT_ABT_THREE: found += CaclCardType_ABT_Three(ids, n, unites); break;
        case SK_CT_ABT_THREE_COUPLE: found += CaclCardType_ABT_Three_Couple(ids, n, unites); break;
        case SK_CT_BOMB: found += CalcCardType_Bomb(ids, n, unites); break;
        case SK_CT_TONGHUASHUN: found += CaclCardType_TongHuaShun(ids, n, unites); break;
        case SK_CT_SUPER_BOMB: found += CaclCardType_SuperBomb(ids, n, unites); break;
        case SK_CT_4KING: found += CaclCardType_4King(ids, n, unites); break;
        case SK_CT_BUG: found += CalcCardType_Bug(ids, n, unites); break;
        default: break;
        }
    }
    return found > 0 ? 1 : 0;
}

// Returns 1 when b beats a. The mask of b must contain the type of a; then another type wins
// whatever its value, while the same type needs a higher value. A single of value 9 beats one of
// value 5, an equal one does not.
int CSkTable::CompareCards(const _tagUNITE_TYPE& a, const _tagUNITE_TYPE& b) {
    if ((static_cast<unsigned int>(b.nMask) & static_cast<unsigned int>(a.nCardType)) == 0) {
        return 0;
    }
    return a.nCardType != b.nCardType || static_cast<unsigned int>(a.nValue) < static_cast<unsigned int>(b.nValue) ? 1
                                                                                                                   : 0;
}

namespace {

// A candidate replaces the current best when its mask holds the current type
// and it is of another type or of the same type with a higher value.
bool Takes(const _tagUNITE_TYPE& current, const _tagUNITE_TYPE& candidate) {
    if ((static_cast<unsigned int>(candidate.nMask) & static_cast<unsigned int>(current.nCardType)) == 0) {
        return false;
    }
    return candidate.nCardType != current.nCardType ||
           static_cast<unsigned int>(candidate.nValue) > static_cast<unsigned int>(current.nValue);
}

// Bounds the stored count, so the scans below stay inside uniteType even if the count is out of
// range.
int UniteCount(const _tagCARD_UNITE& unites) {
    if (unites.nUniteCount < 0) {
        return 0;
    }
    return unites.nUniteCount > SK_MAX_UNITES ? SK_MAX_UNITES : unites.nUniteCount;
}

}  // namespace

// Leaves in unites the one record that beats toBeat best. Each candidate is compared with the best
// so far, not with toBeat, so the order of the records matters. If none takes over, 0 is returned
// and the list is unchanged.
int CSkTable::GetBestUnitType(const _tagUNITE_TYPE& toBeat, _tagCARD_UNITE& unites) {
    _tagUNITE_TYPE best = toBeat;
    bool taken = false;
    const int count = UniteCount(unites);
    for (int i = 0; i < count; ++i) {
        if (Takes(best, unites.uniteType[i])) {
            best = unites.uniteType[i];
            taken = true;
        }
    }
    if (!taken) {
        return 0;
    }
    // best is a copy, so overwriting the first record is harmless; the records behind it are
    // dropped by setting the count to 1.
    unites.uniteType[0] = best;
    unites.nUniteCount = 1;
    return 1;
}

// The same scan with nothing to beat: it starts from the first record, so it fails only on an
// empty list.
int CSkTable::GetBestUnitType(_tagCARD_UNITE& unites) {
    const int count = UniteCount(unites);
    if (count < 1) {
        return 0;
    }
    _tagUNITE_TYPE best = unites.uniteType[0];
    for (int i = 1; i < count; ++i) {
        if (Takes(best, unites.uniteType[i])) {
            best = unites.uniteType[i];
        }
    }
    unites.uniteType[0] = best;
    unites.nUniteCount = 1;
    return 1;
}
