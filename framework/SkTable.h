// The card-rules table of the shedding games (combinations of cards are
// thrown to beat the previous throw): it finds the combinations a set of
// cards forms, compares combinations and picks the best one. It is also the
// base of the Huzi rule tables, which use its construction, its reset and the
// card functions it installs.
#pragma once

#include <cstddef>

#include "framework/SkCard.h"

// Combination types (bit values); a combination's mask lists the types it beats.
enum {
    SK_CT_SINGLE = 0x1,
    SK_CT_COUPLE = 0x2,
    SK_CT_THREE = 0x4,
    SK_CT_THREE_COUPLE = 0x20,
    SK_CT_ABT_SINGLE = 0x40,         // run of singles
    SK_CT_ABT_COUPLE = 0x100,        // run of couples
    SK_CT_ABT_THREE = 0x200,         // run of threes
    SK_CT_ABT_THREE_COUPLE = 0x400,  // run of threes with couples
    SK_CT_BOMB = 0x1000,
    SK_CT_TONGHUASHUN = 0x4000,  // run of one suit
    SK_CT_SUPER_BOMB = 0x8000,
    SK_CT_4KING = 0x80000,   // both jokers twice
    SK_CT_BUG = 0x10000000,  // any cards
};
constexpr int SK_MASK_BOMB = 5991;   // 0x1767: every type above the bomb, and bombs
constexpr int SK_MASK_ALL = 530279;  // 0x81767: the bomb's mask and four jokers

constexpr int SK_MAX_UNITE_CARDS = 64;
constexpr int SK_MAX_UNITES = 5;
constexpr int SK_MAX_CHAIRS = 8;

// One combination (272 bytes).
struct _tagUNITE_TYPE {
    int nCardType;
    int nMask;
    int nValue;  // larger beats smaller within a type
    int nCardCount;
    int nCardIDs[SK_MAX_UNITE_CARDS];  // -1 for empty places
};
static_assert(sizeof(_tagUNITE_TYPE) == 272, "combination record");
static_assert(offsetof(_tagUNITE_TYPE, nValue) == 8, "combination record");
static_assert(offsetof(_tagUNITE_TYPE, nCardCount) == 12, "combination record");
static_assert(offsetof(_tagUNITE_TYPE, nCardIDs) == 16, "combination record");

// Candidate combinations of one set of cards.
struct _tagCARD_UNITE {
    _tagUNITE_TYPE uniteType[SK_MAX_UNITES];
    int nUniteCount;  // 0..5
};
static_assert(sizeof(_tagCARD_UNITE) == 5 * 272 + 4, "candidate set");
static_assert(offsetof(_tagCARD_UNITE, nUniteCount) == 1360, "candidate set");

// What a concrete game keeps about one card (the base keeps none).
struct SK_CARD_INFO {
    int nCardID;
    int nChairNO;
    int nStatus;
};

class CSkTable {
public:
    // 27 arguments: four numbers (not stored), two flag words (bit 0 of the
    // first makes jokers wild), one number (not stored), the number of cards
    // in the game, the deck count, five numbers, an optional 16-int array,
    // six numbers, and the six card functions, which become the process-wide
    // ones (null entries: the default scheme's).
    CSkTable(int nArg1, int nArg2, int nArg3, int nArg4, unsigned int dwFlags, unsigned int dwFlags2, int nArg7,
             int nTotalCards, int nDeckCount, int nArg10, int nArg11, int nArg12, int nArg13, int nArg14,
             const int* pArray, int nArg16, int nArg17, int nArg18, int nArg19, int nArg20, int nArg21,
             SK_CARD_FUNC pfnGetCardIndex, SK_CARD_FUNC pfnGetCardShape, SK_CARD_FUNC pfnGetCardValue,
             SK_CARD_FUNC pfnGetCardScore, SK_CARD_RANK_FUNC pfnGetCardPRI, SK_CARD_RANK_FUNC pfnGetIndexPRI);
    virtual ~CSkTable();
    CSkTable(const CSkTable&) = delete;
    CSkTable& operator=(const CSkTable&) = delete;

    virtual void ResetMembers(int bInit = 1);

    // Hooks of a concrete game; the base does nothing or answers the fixed value.
    virtual void AddScoreCard(int nChairNO, const int* ids, int n);
    virtual int WinScoreCard(int nChairNO);               // 0
    virtual int SetCardStatus(int nCardID, int nStatus);  // 0
    virtual void PutThrowCardsToCost(int nChairNO, const int* ids, int n);
    virtual void PutAllCardsToCost();
    virtual int GetTributeCard(int nChairNO);                     // 0
    virtual SK_CARD_INFO* GetCard(int nCardID);                   // none
    virtual int GetInHandCard(int nChairNO, int* ids, int nMax);  // 0
    virtual int IsCardInHand(int nChairNO, const int* ids, int n);
    virtual void CalcBombInThrow(int nChairNO, const _tagUNITE_TYPE& unite);
    virtual void CalcBombInHand(int nChairNO);
    virtual int CalcWinOnThrow(int nChairNO);  // 1
    virtual int CalcWinOnPass(int nChairNO);   // 1
    virtual void SetCurrentRank(int nRank);
    virtual int GetCurrentRank();  // 1

    // Ids at or above 0 and below the number of cards.
    virtual int GetCardCount(const int* ids, int n);
    // Sum of the chair's counts in the per-chair work area.
    virtual int HaveCards(int nChairNO);
    virtual int SetGroupsOnAuctionFinished(int nBanker);  // 1
    // Counts the valid ids by face into counts[0..nSize-1] (cleared first;
    // faces outside it are not counted); wild jokers go to nWild. Answers the
    // number counted.
    virtual int PreDealCards(const int* ids, int n, int* counts, int nSize, int& nWild);
    virtual int IsJoker(int nCardID);   // 0
    virtual int IsJokerEx(int nIndex);  // 0
    virtual int GetJokerCount(const int* counts, int n, int nSkip);
    // Face searches over counts[1..n-1] (-1 when none).
    virtual int GetSameCount(const int* counts, int n, int k, int nWild);
    virtual int GetSameCountEx(const int* counts, int n, int k, int nWild, int nValue);
    virtual int GetDoubleCount(const int* counts, int n, int k1, int k2, int nWild, int nValue, int& nFace1,
                               int& nFace2);
    virtual int ReMoveBigestPair(int* counts, int n, int k, int& nWild);

    // Recognises what the cards form, for each type bit wanted, appending to
    // the candidates (at most five); 1 when this call found one.
    virtual int GetUniteDetails(int nChairNO, const int* ids, int n, _tagCARD_UNITE& unites, unsigned int dwTypes);
    // 1 when b beats a.
    virtual int CompareCards(const _tagUNITE_TYPE& a, const _tagUNITE_TYPE& b);
    // Reduces the candidates to the best one that beats toBeat; 0 when none does.
    virtual int GetBestUnitType(const _tagUNITE_TYPE& toBeat, _tagCARD_UNITE& unites);
    // Reduces the candidates to the best one.
    virtual int GetBestUnitType(_tagCARD_UNITE& unites);
    virtual int GetMinFitValue(const int* counts, int n, int nValue);
    // Appends from the first -1 place of dest (n places) up to k cards of the
    // face (of that shape unless -1; jokers excluded) taken out of src (m
    // ids, taken ones set to -1); wild jokers fill a shortage; the appended
    // cards are sorted ascending. Answers the number appended.
    virtual int PutCardToArray(int* dest, int n, int* src, int m, int nFace, int k, int nShape);

    // Recognition steps (the ids must form exactly one combination of the
    // type) and search steps (the lowest combination of the type in the
    // cards that beats the one in unite; written into unite when found).
    virtual int CalcCardType_Single(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_Single(const int* ids, int n, _tagUNITE_TYPE& unite);
    virtual int CalcCardType_Couple(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                   _tagUNITE_TYPE& unite);
    virtual int CalcCardType_Three(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_Three(const int* ids, int n, const int* counts, int nSize, int nWild,
                                  _tagUNITE_TYPE& unite);
    virtual int CalcCardType_Bomb(const int* ids, int n, _tagCARD_UNITE& unites);
    // nCards 0: tries 4 cards, 5, ... up to 4 x the deck count.
    virtual int GetCardType_Bomb(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite,
                                 int nCards = 0);
    virtual int CaclCardType_SuperBomb(const int* ids, int n, _tagCARD_UNITE& unites);
    // nCards 0: tries 6 up to 10 cards.
    virtual int GetCardType_SuperBomb(const int* ids, int n, const int* counts, int nSize, int nWild,
                                      _tagUNITE_TYPE& unite, int nCards = 0);
    virtual int CaclCardType_Three_Couple(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_Three_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                         _tagUNITE_TYPE& unite);
    virtual int CaclCardType_ABT_Single(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_ABT_Single(const int* ids, int n, const int* counts, int nSize, int nWild,
                                       _tagUNITE_TYPE& unite, int nLength);
    virtual int CaclCardType_ABT_Couple(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_ABT_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                       _tagUNITE_TYPE& unite, int nLength);
    virtual int CaclCardType_ABT_Three(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_ABT_Three(const int* ids, int n, const int* counts, int nSize, int nWild,
                                      _tagUNITE_TYPE& unite, int nLength);
    virtual int CaclCardType_ABT_Three_Couple(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_ABT_Three_Couple(const int* ids, int n, const int* counts, int nSize, int nWild,
                                             _tagUNITE_TYPE& unite, int nLength);
    virtual int CaclCardType_TongHuaShun(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_TongHuaShun(const int* ids, int n, const int* counts, int nSize, int nWild,
                                        _tagUNITE_TYPE& unite);
    virtual int CaclCardType_4King(const int* ids, int n, _tagCARD_UNITE& unites);
    virtual int GetCardType_4King(const int* ids, int n, const int* counts, int nSize, int nWild,
                                  _tagUNITE_TYPE& unite);
    virtual int CalcCardType_Bug(const int* ids, int n, _tagCARD_UNITE& unites);

    // The card functions this table was built with, and installing them
    // again as the process-wide ones.
    const SK_CARD_FUNCTIONS& GetCardFunctions() const { return m_cardFunctions; }
    void InstallCardFunctions() const { SK_InstallCardFunctions(m_cardFunctions); }

    int GetTotalCards() const { return m_nTotalCards; }
    int GetDeckCount() const { return m_nDeckCount; }

protected:
    // Decoding through this table's own card functions.
    int CardIndex(int nCardID) const { return m_cardFunctions.pfnGetCardIndex(nCardID, 0); }
    int CardShape(int nCardID) const { return m_cardFunctions.pfnGetCardShape(nCardID, 0); }
    int CardValue(int nCardID) const { return m_cardFunctions.pfnGetCardValue(nCardID, 0); }
    int IndexPRI(int nIndex);
    int CardPRI(int nCardID) { return IndexPRI(CardIndex(nCardID)); }
    bool IsValidCard(int nCardID) const { return nCardID >= 0 && nCardID < m_nTotalCards; }
    bool JokersWild() const { return (m_dwFlags & 1) != 0; }

    int m_nTotalCards;
    int m_nDeckCount;
    int m_nParams[5];
    int m_nArray[16];
    int m_nExtra[6];  // the 16th, 18th, 17th, 19th, 20th and 21st arguments
    int m_nWork;
    unsigned char m_work[896];
    int m_nResetWord;  // reset to the 21st argument
    int m_nChairCounts[SK_MAX_CHAIRS][SK_FACE_SLOTS];
    void* m_pBuffer;
    unsigned char m_work2[128];
    int m_nWork2;
    unsigned int m_dwFlags;
    unsigned int m_dwFlags2;

private:
    // Recognition shared by the steps: count check, candidate slot, search.
    template <class Search>
    int Recognise(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, Search search);
    using FaceSearch = int (CSkTable::*)(const int*, int, const int*, int, int, _tagUNITE_TYPE&);
    int RecogniseBy(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, FaceSearch search);
    // The same for searches of a given size (cards of a bomb, length of a run).
    using SizedSearch = int (CSkTable::*)(const int*, int, const int*, int, int, _tagUNITE_TYPE&, int);
    int RecogniseSized(const int* ids, int n, _tagCARD_UNITE& unites, bool repeat, SizedSearch search, int size);
    // Writes a found combination: type, mask, value and the cards of the
    // faces listed (k cards each), taken from a copy of ids.
    void WriteUnite(_tagUNITE_TYPE& unite, int nType, int nMask, int nValue, const int* ids, int n, const int* faces,
                    const int* takes, int nFaces, int nShape);
    // Lowest run start s (faces s..s+len-1 with k cards each, wild filling)
    // whose value base + PRI(s) beats nValue; -1 when none.
    int FindRun(const int* counts, int nSize, int nWild, int k, int nLength, int nBase, int nValue);
    // The search step of k cards of one face (k from nFirst to nLast), valued
    // PRI(face) + 10000 x (k - 4) for k above 4.
    int SearchSame(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite, int nType,
                   int nMask, int nFirst, int nLast);
    // The search step of a run of k cards per face valued base + PRI(start).
    int SearchRun(const int* ids, int n, const int* counts, int nSize, int nWild, _tagUNITE_TYPE& unite, int nType,
                  int k, int nLength, int nBase);

    SK_CARD_FUNCTIONS m_cardFunctions;
    int m_nInitResetWord;
};
