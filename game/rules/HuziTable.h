// The Huzi rule table, written once for both variants: it answers every rule
// question about one chair's cards (chi and the bi that follows, peng, ti,
// sao and pao, the chi a chair lays, the card auto-play throws) and decides
// and scores a hu and the waiting cards. It keeps almost no state: the
// operations take a chair's cards as arrays (hand ids of HUZI_HAND_SLOTS,
// counts of SK_FACE_SLOTS by face) and answer or append to lists passed by
// reference. Cards are decoded with the functions the table was built with.
//
// Inputs are checked before use: a card id outside 0..79 (or -1 where no
// card is allowed), a count outside 0..4 or a hand of more than 21 cards
// makes an operation answer 0 (or -1 where it answers a card) and change
// nothing.
#pragma once

#include <string>
#include <vector>

#include "framework/SkTable.h"
#include "game/rules/HuziRules.h"
#include "game/rules/HuziTableInfo.h"
#include "game/rules/HuziTypes.h"

// Free helpers of the plain variant.
int HUZI_CanChi(int nCardID, const int* counts, int bAddCard);
int HUZI_CanChiEx(int nCardID, const int* ids, int n);
int HUZI_CanChi_Advent(int nCardID, const int* counts);
int HUZI_CanBi(int nCardID, int* counts);
int HUZI_CanChi(const _tagCARDS_UNIT& unit);
int HUZI_GetUnitPoints(const _tagCARDS_UNIT& unit);
int HUZI_GetUnitPoints(const _tagHU_UNIT& unit);
// Appends one unit; 0 when the record is full.
int HUZI_AddUnite(_tagHU_DETAILS& details, int nKind, int nFace1, int nFace2, int nFace3, int nFace4);
int HUZI_GetTotalHuPoint(const _tagHU_DETAILS& details);

// The product variant's twins.
int ZELT_CanChi(int nCardID, const int* counts, int bAddCard);
int ZELT_CanChiEx(int nCardID, const int* ids, int n);
int ZELT_CanChi_Advent(int nCardID, const int* counts);
int ZELT_CanBi(int nCardID, int* counts);
int ZELT_CanChi(const _tagCARDS_UNIT& unit);
int ZELT_GetUnitPoints(const _tagCARDS_UNIT& unit);
int ZELT_GetUnitPoints(const _tagHU_UNIT& unit);
int ZELT_AddUnite(_tagZELT_HU_DETAILS& details, int nKind, int nFace1, int nFace2, int nFace3, int nFace4);
int ZELT_GetTotalHuPoint(const _tagZELT_HU_DETAILS& details);

// Bonus counts of a hu: red, big and small cards, and the group rules.
struct HuziHuCounts {
    int nRed;
    int nBig;
    int nSmall;
    bool bAllTriplets;
    bool bShuaHou;
};

// What differs between the variants.
struct HuziPlainTraits {
    using Details = _tagHU_DETAILS;
    using TableInfo = _tagGAME_TABLE_INFO;
    static constexpr int kChairs = 3;
    // The least points of a split and of a waiting face.
    static constexpr int kMinSplitPoints = 15;
    // Whether a laid smelly sao turns into a pao in the waiting search.
    static constexpr bool kTingSmellySao = false;
    static void PlaceMultipliers(Details& details, const HuziHuCounts& counts);
    static int TotalHuPoint(const Details& details) { return HUZI_GetTotalHuPoint(details); }
};

struct HuziZeltTraits {
    using Details = _tagZELT_HU_DETAILS;
    using TableInfo = _tagZELT_GAME_TABLE_INFO;
    static constexpr int kChairs = 4;
    static constexpr int kMinSplitPoints = 6;
    static constexpr bool kTingSmellySao = true;
    static void PlaceMultipliers(Details& details, const HuziHuCounts& counts);
    static int TotalHuPoint(const Details& details) { return ZELT_GetTotalHuPoint(details); }
};

template <class Traits>
class THuziTable : public CSkTable {
public:
    using Details = typename Traits::Details;
    using TableInfo = typename Traits::TableInfo;
    using Laid = std::vector<_tagCARDS_UNIT>;

    THuziTable(int nArg1, int nArg2, int nArg3, int nArg4, unsigned int dwFlags, unsigned int dwFlags2, int nArg7,
               int nTotalCards, int nDeckCount, int nArg10, int nArg11, int nArg12, int nArg13, int nArg14,
               const int* pArray, int nArg16, int nArg17, int nArg18, int nArg19, int nArg20, int nArg21,
               SK_CARD_FUNC pfnGetCardIndex, SK_CARD_FUNC pfnGetCardShape, SK_CARD_FUNC pfnGetCardValue,
               SK_CARD_FUNC pfnGetCardScore, SK_CARD_RANK_FUNC pfnGetCardPRI, SK_CARD_RANK_FUNC pfnGetIndexPRI);
    ~THuziTable() override;

    void ResetMembers(int bInit = 1) override;
    int GetCurrentRank() override;  // 0

    // A random chair.
    int CalFirstCatchChair();
    int CalFirstThrowChair();

    int GetLongCount(int nChairNO, const int* counts);  // faces held four times
    int GetKanCount(int nChairNO, const int* counts);   // faces held three or more times
    int GetGangCount(int nChairNO, const Laid& laid);   // laid ti and pao groups
    int GetGangCount(const Details& details);           // ti and pao units

    // Peng, ti, pao and sao (a card below 0 always gives 0).
    int CalcPeng(int nChairNO, int nCardID, int nCardChair, const int* counts);
    // nSource: HUZI_SOURCE_THROWN or HUZI_SOURCE_TURNED.
    int CalcPaoLayout(int nChairNO, int nCardID, int nArg3, int nSource, Laid& laid);
    int CalcPaoHand(int nChairNO, int nCardID, int nCardChair, int nArg4, const int* ids, const int* counts,
                    Laid& laid);
    int CalcTi(int nChairNO, int nCardID, int nCardChair, int nArg4, const int* ids, const int* counts, Laid& laid);
    int CalcSao(int nChairNO, int nCardID, int nCardChair, const int* ids, const int* counts, Laid& laid, int bSmelly);
    int OnPeng(int nChairNO, int nCardID, const int* ids, const int* counts, _tagCARDS_UNIT& unit, Laid& laid);
    // Takes every face held four times out of a start hand (ids and counts
    // change) into the units array (at most nUnits; further fours stay in
    // the hand) and laid; bSeveral: more than one. Answers the number made.
    int OnLong(int nChairNO, int* ids, int* counts, _tagCARDS_UNIT* units, int nUnits, Laid& laid, bool& bSeveral);

    // Chi.
    int CalcChi(int nChairNO, int nCardID, int nArg3, const int* counts, std::vector<_tagHU_UNIT>& options,
                int bAddCard);
    int OnChi(int nChairNO, int nCardID, int nArg3, const int* ids, const int* counts, Laid& laid);
    int bIsCanChi(int nChairNO, int nFace, const int* counts, int nLooseTotal);
    int CalcCommChiChildXunBase(int nChairNO, int nFace, const int* counts, std::vector<_tagHU_UNIT>& options);
    int CalcCommChiChildTwistBase(int nChairNO, int nFace, const int* counts, std::vector<_tagHU_UNIT>& options);
    int OnBi(int nChairNO, int nCardID, int nArg3, const int* ids, const int* counts, Laid& laid);

    // The card auto-play throws (counts are reduced in place); -1 when none.
    int CalcCommThrow(int nChairNO, const int* ids, int* counts);
    int CalcCommChildHuPointXun(int nFace, const int* counts);
    int CalcCommThrowChildXunColumn(int nFace, const int* counts);
    int GetCardIdByLayout(const int* ids, int nFace, int n);
    void AddUnit(int nChairNO, const _tagCARDS_UNIT& unit, Laid& laid);

    // Log text of card ids ("1".."10", "A1".."A10") and of numbers.
    void CardIdToLog(const int* ids, int n, std::string& text);
    void CardLayIdToLog(const int* values, int n, std::string& text);

    // The table-information record, made on first use.
    TableInfo* GetGameTableInfo();
    void* GetPublicInfo();
    _tagGAME_START_INFO* GetStartInfo();
    _tagHUZI_PLAYER_INFO* GetPlayerInfo(int nChairNO);  // null for a chair outside the table
    static void InitialGameTableInfo(TableInfo& info);

    // Hu; details are filled only on success.
    int CalcHu(int nChairNO, int nCardID, int nCardChair, int nDealPos, const int* counts, const Laid& laid,
               Details& details, int bCheckStartHand);
    int CalcCommHu(int nChairNO, int nCardID, int nCardChair, int* counts, const Laid& laid, Details& details,
                   int nDealPos);
    int CalcCommHuChild(int nChairNO, int nFace, int* counts, int& nPoints, int& nRemaining, huzi::Units& units,
                        bool bPairNeeded, int nArg);
    int CalcRemainHuCards(int nChairNO, int* counts, Details& details);
    int CalcHuGains(int nChairNO, int nCardID, int nDealPos, const Laid& laid, Details& details, unsigned int dwFlags);
    int GetRedPoint(int nChairNO, const Laid& laid, const Details& details);
    int GetBigPoint(int nChairNO, const Laid& laid, const Details& details);
    int GetSmallPoint(int nChairNO, const Laid& laid, const Details& details);
    int CalcPnPn(int nChairNO, const Laid& laid, const Details& details);
    int CalcShuaHou(int nChairNO, const Laid& laid);
    int GetTotalHuPoint(const Details& details);
    // points[0]: all laid groups, plus the hu units when nChairNO is the hu
    // chair; points[1]: the laid groups other than sao (what others see).
    void CalcHuPoint(int points[2], int nChairNO, int nHuChair, const Details& details, const Laid& laid);
    // Appends the faces that would complete a hu; 1 when there are any.
    int CalcCommTing(int nChairNO, const int* counts, const Laid& laid, std::vector<int>& faces);

protected:
    // Face of a card (1..20) through this table's functions; -1 when invalid.
    int Face(int nCardID) const;
    int LaidPoints(const _tagCARDS_UNIT& unit) const;
    int LaidPoints(const Laid& laid) const;
    HuziHuCounts CountBonuses(const Laid& laid, const Details& details) const;
    // The first k ids of the face in hand order that are not taken and not
    // the card itself; marks them taken. False when there are fewer.
    bool TakeIds(const int* ids, int nFace, int k, int nSkipID, bool* taken, int* out) const;
    // Builds laid groups from face groups: a place of the card's face takes
    // the card once when nCardID >= 0, every other place a hand id.
    bool BuildUnits(int nChairNO, int nCardID, const int* ids, const _tagHU_UNIT* groups, int nGroups,
                    _tagCARDS_UNIT* out) const;
    // Lays the three held ids of the card's face and the card (ti, hand pao).
    int LayFour(int nChairNO, int nCardID, const int* ids, const int* counts, int nKind, Laid& laid);

private:
    TableInfo* m_pTableInfo = nullptr;
};

extern template class THuziTable<HuziPlainTraits>;
extern template class THuziTable<HuziZeltTraits>;
