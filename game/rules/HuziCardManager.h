// The card views of a Huzi table, shared by the 3-seat tables
// (MyCardManager) and the 4-seat product variant (ZeltCardManager): the deck
// and its deal, the own hand in columns with its grouping, sort modes,
// dragging and the throw gesture, the thrown and caught cards, the discard
// rows, the laid-down groups with their animations, the chi and bi choice
// strips, the settlement display and the rebuild of a running game. Seats
// are drawing indexes (0 own seat). The variants differ in their seat count,
// column limits and the places of the table cards, which they give through
// the layout hooks below.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "framework/CardManager.h"
#include "game/rules/HuziTableInfo.h"
#include "game/rules/HuziTypes.h"

namespace eng {
class Array;
class Event;
class Node;
class Sprite;
class Touch;
}  // namespace eng

class CMyCard;
class CSkTable;

class CHuziCardManager : public CCardManager {
public:
    // Scene nodes the manager reads or fills.
    static constexpr int kTagOperationBoard = 10098;
    static constexpr int kTagChiBackground = 10104;
    static constexpr int kTagBiBackground = 10105;
    static constexpr int kTagBiExBackground = 10106;
    static constexpr int kTagSurplusPicture = 10113;
    static constexpr int kTagSurplusNumber = 10114;
    static constexpr int kTagHuPointText = 10115;    // + seat
    static constexpr int kTagHuPointNumber = 10119;  // + seat
    static constexpr int kTagHuHintBackground = 10123;
    static constexpr int kTagHuHintText = 10124;
    static constexpr int kTagHuHintSmall = 10125;
    static constexpr int kTagHuHintBig = 10126;
    static constexpr int kTagCaught = 10135;
    static constexpr int kTagThrown = 10136;
    static constexpr int kTagSettlementStock = 10139;
    static constexpr int kTagSettlementHand = 10140;  // + seat
    // A throw: a card dropped above this line on the own turn.
    static constexpr float kThrowLine = 388;
    static constexpr int kStripOptions = 6;
    static constexpr int kHandZ = 160;

    enum Strip { kStripChi = 0, kStripBi = 1, kStripBiEx = 2 };

    // The rule table is owned by the manager.
    CHuziCardManager(BaseGame* scene, CSkTable* table, int nSeats, int nCardsLeft, int nHandSize);
    ~CHuziCardManager() override;

    // ---- replaced operations of the base ----
    void createCards() override;
    void removeThrowCards(int* ids, int n) override;
    void clearThrowCards(int nSeat) override;
    void init() override;
    void opeGameDXXW(int nSeat) override;
    CSkTable* getTable() override { return m_pTable; }
    void beginDeal(float dt) override;
    bool dealCards(float dt) override;
    void dealDone(int* ids, int n) override;
    void reset() override;
    // Ends of the deal steps of the right, left and own seat: each counts
    // one finished step, and the last posts "DealDone".
    void callback1(eng::Node* card, void* data) override;
    void callback2(eng::Node* card, void* data) override;
    void callback3(eng::Node* card, void* data) override;

    // ---- sizes (hand card, caught, laid-down and settlement cards) ----
    float getCardWidth() const;
    float getCardHeight() const;
    float getCautchCardWidth() const;
    float getCautchCardHeight() const;
    float getLayoutCardWidth() const;
    float getLayoutCardHeight() const;
    float getCaluCardWidth() const;
    float getCaluCardHeight() const;

    // ---- the own hand ----
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event);
    void ccTouchMoved(eng::Touch* touch, eng::Event* event);
    void ccTouchEnded(eng::Touch* touch, eng::Event* event);
    // The sort button: the grouping and the order by face alternate.
    void OnSortHand();
    // Mode 1 groups the hand into columns; mode 0 then orders the columns by face.
    void sortCardParentHand(int nMode);
    void sortCardParentHandLevelShape();
    // Lays the hand out; with bSortColumns each column is ordered by face.
    void adjustPostionWhenDeal(bool bSortColumns);
    void adjustPostionWhenThrow();
    // Builds the hand at once from up to 21 ids (-1 skipped).
    void createSelfCards(const int* ids, int n, int nKind);
    void insertHandCard(int nSeat, int nCardID);
    void removeThrowCards(int nCardID);
    int getSelectedCard();
    // n ids (-1 first) and counts by face (0 first) of the hand.
    void getAllHandCards(int* ids, int* counts, int n);
    int getColumnCount();
    // The base cards of the columns, left to right.
    std::vector<CMyCard*> getColumns();
    void OPE_SubSurplusCount();
    void OPE_ShowSubSurplusNumLabel();
    int getSurplusCount() const { return m_nSurplus; }
    int getSortMode() const { return m_nSortMode; }
    int GetCardsNum(int nChair);
    // Rebuild on re-entry; pUnits receives one vector of groups per chair.
    void opeGameDXXW(int nSeat, std::vector<_tagCARDS_UNIT>* pUnits);

    // ---- thrown and caught cards, discard rows, groups ----
    void createThrowCard(int nSeat, int nCardID);
    void createCautchCard(int nSeat, int nCardID, bool bCovered);
    int getThrowCardID();
    int getThrowCardIndex();
    int getCautchCardID();
    int getCautchCardIndex();
    // Remove the holder only.
    void clearThrowCards();
    void clearCautchCards();
    // Remove the holder; a card whose flight to the discard row is pending
    // enters the row now.
    void clearCautchCards(int nSeat);
    void addCostCards(int nSeat, int nCardID);
    void addCostCards(int nSeat, int nCardID, int nSource);
    using CCardManager::createThrowCards;
    void createThrowCards(int nSeat, const int* ids, int nKind);
    void clearUnitCards();
    void createUnitCards(int nSeat, _tagCARDS_UNIT& unit);
    void createUnitSelfCards(int nSeat, int nKind, const int* ids, int n);
    void createUnitOtherCards(int nSeat, int nKind, const int* ids, int n);
    void createUnitCards(int nSeat, std::vector<_tagCARDS_UNIT> units);
    void createUnitSelfCards(int nSeat, std::vector<_tagCARDS_UNIT> units);
    void createUnitOtherCards(int nSeat, std::vector<_tagCARDS_UNIT> units);
    void createUnitCardsAni(int nSeat, _tagCARDS_UNIT& unit);
    void createUnitCardsAni(int nSeat, std::vector<_tagCARDS_UNIT> units);
    void createUnitCards(int nSeat);
    void createUnitCardsCallback(int nSeat);
    void createUnitLayoutCardsPaoAni(int nSeat, int nCardID, int nSource, _tagCARDS_UNIT& unit);
    void createUnitLayoutCardsPao(int nSeat);
    void adjustLaydownPostionWhenDeal(int nSeat);
    eng::Array* getDiscardRow(int nSeat) const;
    eng::Array* getLaidCards(int nSeat) const;
    eng::Node* getUnitAnimation() const { return m_pUnitNode; }
    // Groups of a seat: the base cards of its laid-down columns.
    std::vector<CMyCard*> getLaidColumns(int nSeat) const;

    // ---- settlement ----
    void createCaluSurplusCard(const int* ids, int n);
    void createCaluHandCard(int nSeat, const int* ids);
    void hideHandCard();
    void adjustLaydownPostionWhenOver(int nSeat);

    // ---- chi and bi choice strips ----
    void createChiCards(const std::vector<_tagCARDS_UNIT>& options);
    void createBiCards(const std::vector<_tagCARDS_UNIT>& options);
    void createBiExCards(const std::vector<_tagCARDS_UNIT>& options);
    bool ccTouchEndedChi(eng::Touch* touch, eng::Event* event);
    bool ccTouchEndedBi(eng::Touch* touch, eng::Event* event);
    bool ccTouchEndedBiEx(eng::Touch* touch, eng::Event* event);
    int getChiCardUnit(_tagCARDS_UNIT& unit);
    int getBiCardUnit(_tagCARDS_UNIT& unit);
    int getBiExCardUnit(_tagCARDS_UNIT& unit);
    void clearChiCards();
    void clearBiCards();
    void clearBiExCards();
    // The cards of one option of a strip.
    eng::Array* getStripCards(int nStrip, int nOption) const;

protected:
    // ---- variant hooks ----
    virtual int columnLimit() const = 0;        // columns the grouping folds to
    virtual int leaveLimitStacked() const = 0;  // a stacked card may leave below this many columns
    virtual int leaveLimitAlone() const = 0;    // a card alone may move below this many
    virtual int dealRowLength() const = 0;
    virtual eng::Point dealStart() const = 0;
    virtual int surplusPicture(int nCount) const = 0;
    virtual void resetHuLabels() = 0;
    virtual eng::Point throwHolderAt(int nSeat) const = 0;
    virtual eng::Point ownThrowFlightEnd(float fCardHeight) const = 0;
    virtual eng::Point caughtTarget(int nSeat) const = 0;
    virtual eng::Point discardFlightEnd(int nSeat, int k) const = 0;
    virtual eng::Point discardPlace(int nSeat, int k) const = 0;
    // Origin and direction (+1 rightward, -1 leftward) of a seat's groups.
    virtual eng::Point groupOrigin(int nSeat) const = 0;
    virtual int groupDirection(int nSeat) const = 0;
    virtual eng::Point groupAnimationStart(int nSeat) const = 0;
    virtual eng::Point groupAnimationEnd(int nSeat, int nGroups) const = 0;
    virtual eng::Point groupFlyEnd(int nSeat, int nGroups) const = 0;
    virtual void layoutSettlementStock(eng::Node* batch, const int* ids, int n) = 0;
    virtual void layoutSettlementHand(int nSeat, const int* ids) = 0;
    virtual float hiddenHandHuLabelY() const = 0;
    virtual void layoutGroupsWhenHandHidden() = 0;
    // The table record's 80 cards and the kind of a chair's group; null /
    // -1 outside the record.
    virtual const _tagHUZI_CARD_INFO* tableCards() = 0;
    virtual int tableUnitKind(int nChair, int nGroup) = 0;
    virtual int firstCatchChair() = 0;

    // ---- shared pieces ----
    eng::Point seatPanelPosition(int nSeat) const;
    eng::Size seatPanelSize(int nSeat) const;
    eng::Node* seatPanel(int nSeat) const;
    int panelTagOf(int nSeat) const;
    int drawIndexOf(int nChair);
    int ownChair();
    bool isOwnTurnToThrow();
    CMyCard* huziCard(int i) const;
    // Takes a card out of its column (of the hand, or of the given cards).
    void unlinkCard(CMyCard* card, eng::Array* order = nullptr);
    void putOnTop(CMyCard* card, CMyCard* column);
    CMyCard* topOf(CMyCard* card) const;
    int columnSize(CMyCard* base) const;
    void layoutHand(bool bReadd);
    void layoutDiscardRow(int nSeat);
    void layDownGroups(int nSeat, const std::vector<_tagCARDS_UNIT>& units, bool bOwn);
    void coverByKind(CMyCard* card, int nKind, int nPlace, bool bOwn);
    eng::Node* buildUnitNode(int nSeat, const std::vector<_tagCARDS_UNIT>& units);
    void flyUnitNode(int nSeat, float fDelay, float fScaleY, const eng::Point& target);
    int laidGroupCount(int nSeat) const;
    // Groups a list of cards into columns (the hand's grouping); the number of columns.
    int groupIntoColumns(eng::Array* cards, int nLimit, bool bMask);
    void makeDeck();
    void removeSeatCards(std::vector<eng::Array*>& rows);
    void buildStrip(int nStrip, const std::vector<_tagCARDS_UNIT>& options);
    void clearStrip(int nStrip);
    bool touchStrip(int nStrip, eng::Touch* touch);
    int stripUnit(int nStrip, _tagCARDS_UNIT& unit);
    void throwHolderDone(int nSeat, int nCardID);
    void caughtHolderDone(int nSeat, int nCardID);
    void paoDone(int nSeat, int nSource);
    // Lays down at once the groups of an animation still under way, so a
    // newer animation does not take them off the table.
    void finishAnimatedUnits();
    eng::Node* makeHolder(CMyCard* card, const eng::Point& at);
    // Hides the hu-point texts, zeroes and hides the numbers and puts each
    // (tag, x offset from the centre) back; hides and lays out the hu hint
    // row with its left edge shifted by fShift.
    void resetHuNumbers(const std::vector<std::pair<int, float>>& numbers);
    void resetHuHintRow(float fShift);
    // A settlement hand: cards made by bLayoutCards (laid-down or settlement
    // cards) grouped as the hand to nLimit columns, added as node 10140 +
    // seat; the columns start at origin(c) for c columns, each card above
    // fStep x its height higher. Null when no card was made.
    eng::Node* buildSettlementHand(int nSeat, const int* ids, bool bLayoutCards, int nLimit, float fStep,
                                   const std::function<eng::Point(int)>& origin);
    // The own groups laid out from (x0, y) with an overlap of fOverlap.
    void layoutOwnGroupsAt(float x0, float y, float fOverlap);

    CSkTable* m_pTable;
    int m_nSortMode = 1;
    int m_nDropTarget = -1;
    int m_nOwnDealt = 0;
    int m_nSurplus = 0;
    bool m_bThrowCosted = true;
    bool m_bCautchCosted = true;
    eng::Node* m_pThrowHolder = nullptr;
    eng::Node* m_pCautchHolder = nullptr;
    eng::Node* m_pUnitNode = nullptr;
    std::vector<eng::Array*> m_discardRows;
    std::vector<eng::Array*> m_laidCards;
    std::vector<_tagCARDS_UNIT> m_options[3];
    int m_nPicked[3] = {-1, -1, -1};
    std::vector<eng::Array*> m_stripCards[3];
    eng::Node* m_pStripBatch[3] = {nullptr, nullptr, nullptr};
    std::vector<_tagCARDS_UNIT> m_animatedUnits;
    // The seat whose animated groups are not laid down yet (-1 none), the
    // card place of a pao in flight (0 for a group animation), and the
    // number of the latest animation, so a superseded one ends in nothing.
    int m_nAnimatedSeat = -1;
    int m_nAnimatedSource = 0;
    unsigned m_nAnimation = 0;
    eng::Sprite* m_pLayoutProto = nullptr;
    eng::Sprite* m_pCautchProto = nullptr;
    eng::Sprite* m_pCaluProto = nullptr;
    eng::Point m_dragStart;
    int m_nPickedCard = -1;
    bool m_bDragging = false;
};
