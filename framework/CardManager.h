// The card views of a shedding-card table: the face-down deck and its deal
// to the seats, the own hand with its layout, touch selection, automatic
// picks and hints, the cards each seat has just thrown and the count of
// cards left in the other players' hands. It works on the 54-card deck and
// the combinations of the rule table; the Huzi card managers derive from it
// and replace most of its operations.
#pragma once

#include <map>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "framework/SkTable.h"

namespace eng {
class Array;
class Node;
class ScrollView;
class Sprite;
class Touch;
}  // namespace eng

class BaseGame;
class CCard;
class CSKGameWinApp;

class CCardManager : public eng::Ref {
public:
    // Scene children the manager adds.
    static constexpr int kTagCardBatch = 47;
    static constexpr int kTagLeftPile = 37;
    static constexpr int kTagRightPile = 38;
    static constexpr int kTagRightCount = 39;
    static constexpr int kTagLeftCount = 40;
    // Action tags of the hand's moves: after a throw, and by the selection.
    static constexpr int kActionLayout = 1024;
    static constexpr int kActionSelect = 1025;
    // A selected hand card stands this much above the base line.
    static constexpr float kSelectRise = 15;
    // The type mask of the hints.
    static constexpr unsigned int kHintMask = SK_MASK_ALL;
    static constexpr const char* kCardAtlas = "game_card_all_new.pvr.ccz";
    static constexpr const char* kCardSheet = "game_card_all_new.plist";

    // nMaxCards: most cards one seat holds; nDeckSize: cards of the deck;
    // nSeats; nDecks: copies of each card; nCardsLeft: cards left when the
    // deal ends; hand and thrown card sizes, the step between thrown cards,
    // and the starting hand size.
    CCardManager(BaseGame* scene, int nMaxCards, int nDeckSize, int nSeats, int nDecks, int nCardsLeft, int nCardWidth,
                 int nCardHeight, int nThrowWidth, int nThrowHeight, int nThrowStep, int nHandSize);
    ~CCardManager() override;
    CCardManager(const CCardManager&) = delete;
    CCardManager& operator=(const CCardManager&) = delete;

    // ---- virtual operations, in slot order ----
    virtual void createCards();
    // Shows a seat's throw (drawing index); a negative index does nothing.
    virtual void createThrowCards(int nDrawIndex, _tagUNITE_TYPE& unite);
    // For each id the first hand card with that id leaves the hand.
    virtual void removeThrowCards(int* ids, int n);
    // Removes a seat's thrown cards; -1 every seat's.
    virtual void clearThrowCards(int nDrawIndex);
    virtual void adjustPostionAfterThrow();
    virtual void init();
    // Back into a running game: the deal stops, the table's throw is shown.
    virtual void opeGameDXXW(int nDrawIndex);
    // Shows another seat's cards for 2 s; a negative index does nothing.
    virtual void createOtherCards(int nDrawIndex, _tagUNITE_TYPE& unite);
    virtual CSKGameWinApp* getGameWinApp();
    virtual CSkTable* getTable();
    virtual void beginDeal(float dt);
    // One deal step; true when it started the last move of the deal.
    virtual bool dealCards(float dt);
    // Ends of the deal moves to the right seat, the left seat and the own
    // seat; data is the deal round of the move.
    virtual void callback1(eng::Node* card, void* data);
    virtual void callback2(eng::Node* card, void* data);
    virtual void callback3(eng::Node* card, void* data);
    virtual bool testClickCard(eng::Touch* touch, const _tagUNITE_TYPE& toBeat);
    virtual void testBeganMask(eng::Touch* touch);
    // Plain selection by tap or drag; true when the selection changed.
    virtual bool testTouchEnd(eng::Touch* touch, const _tagUNITE_TYPE& toBeat);
    virtual void testTouchMoved(eng::Touch* touch, bool bIgnore);
    // The first unit that beats toBeat, whole face groups first; neither
    // hint record changes. A new array of hand cards, or null.
    virtual eng::Array* OnReMind2(const _tagUNITE_TYPE& toBeat);
    // The first unit in the hand ids that beats toBeat (left in found, its
    // cards copied to out); false when none.
    virtual bool OPE_BulidCard(int* hand, int n, int* out, int nOut, _tagUNITE_TYPE toBeat, _tagUNITE_TYPE& found,
                               unsigned int dwMask, int nFlag);
    // The hint button: whole-group units from the smallest up, then every
    // unit, then again from the start. A new array of hand cards, or null.
    virtual eng::Array* OnReMind(const _tagUNITE_TYPE& toBeat);
    // The next unit that uses whole face groups, or null.
    virtual eng::Array* OnBestReMind(const _tagUNITE_TYPE& toBeat);
    // True when the hand holds nothing that beats toBeat.
    virtual bool havenoBigger(const _tagUNITE_TYPE& toBeat);
    // Rebuilds the own hand face up at once.
    virtual void showSelfCards(int* ids, int n);
    virtual void dealDone(int* ids, int n);
    // Clears the table for a new round.
    virtual void reset();
    // Automatic pick when following.
    virtual eng::Array* opeTouchEnded(const _tagUNITE_TYPE& toBeat, eng::Touch* touch);
    virtual eng::Array* opeSelectCouple(int nCardID, int nFaceCount, const _tagUNITE_TYPE& toBeat);
    virtual eng::Array* opeSelectThree(int nCardID, int nFaceCount, const _tagUNITE_TYPE& toBeat);
    // Automatic picks on a free lead.
    virtual eng::Array* opeSelectFirstCards(eng::Touch* touch);
    virtual eng::Array* opeSelectFirstCardsWithMove(eng::Touch* touch);
    virtual eng::Array* opeSelectFirstCardsWithoutMove(eng::Touch* touch, CCard* tapped);
    // Makes exactly these hand cards selected.
    virtual void selectCards(eng::Array* cards);

    // ---- sizes ----
    float getCardWidth() const { return static_cast<float>(m_nCardWidth); }
    float getCardHeight() const { return static_cast<float>(m_nCardHeight); }

    // ---- layout and deal ----
    // Start x and step of a hand of n cards across the visible width.
    void computeCardinterval(int n, float& fStart, float& fStep);
    void adjustPostionWhenDeal();
    void hideBottom();
    void stopAllactionsWhenDeal();
    void clearOtherCards();
    // Replaces the own ids the deal hands out.
    void setUserCards(int* ids, int n);
    void setUserCardsAfterSort(int* ids, int n);
    // Another seat's count drops by n; a count below 0 hides its label.
    void updateOtherCards(int nDrawIndex, int n);
    int getOtherCardsCount(int nDrawIndex) const;

    // ---- sorting (54-card deck) ----
    // Jokers (big first), aces, then kings down to twos; suits from spades
    // down. Writes as many entries as src holds ids.
    void sortCardByValue(const int* src, int* out, int n);
    // A three with a couple, ordered by shape; false (ids unchanged) for
    // anything else.
    bool sortCardByNum(int* ids, int n);
    void sortThrowCards(_tagUNITE_TYPE& unite, int* out);

    // ---- selection helpers ----
    eng::Array* getSelectedCards();
    bool hasSelected(eng::Array* cards);
    void selectAICards(eng::Array* cards);
    eng::Array* getArrayByIDs(const int* ids, int n);
    // Ids of the hand cards in hand order (at most nMax); their number.
    int RUL_GetInHandCards(int* ids, int nMax = SK_MAX_UNITE_CARDS);
    bool containsInAI(CCard* card, bool bRemove);
    bool containsArrayInAI(eng::Array* cards);
    bool includeAbtSingle(const int* counts, int lo, int hi);
    bool includeAbtCouple(int* counts, int lo, int hi);
    void swap(int& a, int& b);
    bool touchInvalidZone(eng::Touch* touch);
    eng::Array* opeSeclectMinUnite();
    void resetReMind();

    // ---- state for the table layer and tests ----
    eng::Array* getHandCards() const { return m_pHandCards; }
    eng::Array* getDeckCards() const { return m_pDeckCards; }
    eng::Array* getPreSelection() const { return m_pPreSelection; }
    eng::Sprite* getDealSource() const { return m_pDealSource; }
    eng::Node* getThrowNode(int nDrawIndex) const;
    bool isMoved() const { return m_bMoved; }
    void setMoved(bool bMoved) { m_bMoved = bMoved; }
    int getFirstHitIndex() const { return m_nFirstHit; }
    const _tagUNITE_TYPE& getLastHint() const { return m_lastHint; }
    const _tagUNITE_TYPE& getBestHint() const { return m_bestHint; }
    // The y of an unselected hand card.
    float baseLineY() const;
    BaseGame* getScene() const { return m_pScene; }

protected:
    // A sprite batch of the card atlas, or a plain node when the atlas
    // cannot be read (the cards then draw from their frames alone).
    static eng::Node* createCardBatch(unsigned int nCapacity);
    // Index of the last visible hand card containing the touch, or -1.
    int hitHandCard(eng::Touch* touch, bool bHideMasks);
    CCard* handCard(int i) const;
    // x of each hand card in a layout of the whole hand.
    std::vector<float> handXs();
    int handCount() const;
    void moveCard(CCard* card, float y);
    int currentRank();
    // The hand's face counts (54-card faces) over SK_FACE_SLOTS entries.
    void countHandFaces(int* counts, int nFrom = 0, int nTo = -1);
    // A pick that is already wholly selected gives null; otherwise it joins
    // the pre-selection.
    eng::Array* offerPick(eng::Array* pick);
    // First unit of the hand that beats toBeat and uses whole face groups,
    // starting from state; null when none (state is then unchanged).
    eng::Array* searchWholeGroups(_tagUNITE_TYPE& state);
    eng::Node* ensureSideView(int nDrawIndex, const eng::Size& viewSize);
    void finishDealMove();

    std::vector<eng::Node*> m_throwNodes;
    eng::Array* m_pHandCards = nullptr;
    eng::Array* m_pSpareCards = nullptr;
    eng::Array* m_pDeckCards = nullptr;
    eng::Sprite* m_pDealSource = nullptr;
    eng::ScrollView* m_pLeftView = nullptr;
    eng::ScrollView* m_pRightView = nullptr;
    eng::Array* m_pOtherCards = nullptr;
    eng::Array* m_pPreSelection = nullptr;
    std::map<int, int> m_cardsLeft;
    std::vector<int> m_handIDs;
    int m_nDealt = 0;
    int m_nFirstSeat = 0;
    int m_nRound = 0;
    int m_nCurrentSeat = 0;
    int m_nArrived = 0;
    int m_nFirstHit = -1;
    int m_nTapIndex = -1;
    bool m_bTouchBegan = false;
    bool m_bMoved = false;
    eng::Point m_touchStart;
    _tagUNITE_TYPE m_lastHint{};
    _tagUNITE_TYPE m_bestHint{};
    BaseGame* m_pScene;
    eng::Node* m_pBatch = nullptr;

    int m_nMaxCards;
    int m_nDeckSize;
    int m_nSeats;
    int m_nDecks;
    int m_nCardsLeft;
    int m_nCardWidth;
    int m_nCardHeight;
    int m_nThrowWidth;
    int m_nThrowHeight;
    int m_nThrowStep;
    int m_nHandSize;
};
