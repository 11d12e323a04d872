// The Huzi card manager: construction, the deck and its deal, the own hand
// in columns with its grouping, layout and dragging, the throw gesture, the
// remaining-deck counter and the rebuild of a running game.
#include "game/rules/HuziCardManager.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "framework/BaseGame.h"
#include "framework/GameInfo.h"
#include "framework/GameWinApp.h"
#include "game/rules/MyCard.h"

namespace {

constexpr int kDeckSize = HUZI_CARD_COUNT;
// Also the highest count that GetCardsNum accepts; a larger one comes back as -1.
constexpr int kMostCards = 32;
// The lower card of a column covers this much of the card above it.
constexpr float kColumnOverlap = 25;
constexpr float kDealFade = 0.25f;
constexpr float kDealMove = 0.3f;

// Grouping compares faces, not ids: cards with different ids can share a face and then belong
// together.
int faceOf(const CMyCard* card) { return HUZI_CardFace(card->getId()); }

}  // namespace

// The manager takes over `table` and deletes it in its destructor, so the caller must not free it.
// The surplus starts at the full deck and is counted down card by card.
CHuziCardManager::CHuziCardManager(BaseGame* scene, CSkTable* table, int nSeats, int nCardsLeft, int nHandSize)
    : CCardManager(scene, kMostCards, kDeckSize, nSeats, 1, nCardsLeft, 90, 120, 80, 110, 29, nHandSize),
      m_pTable(table),
      m_nSurplus(kDeckSize) {}

CHuziCardManager::~CHuziCardManager() {
    for (eng::Node* holder : {m_pThrowHolder, m_pCautchHolder, m_pUnitNode}) {
        if (holder) holder->removeFromParent();
    }
    // This release pairs with the retain that init takes for each row. Without it the arrays, and
    // the cards they hold, would stay in memory.
    for (auto* rows : {&m_discardRows, &m_laidCards}) {
        for (eng::Array* a : *rows) a->release();
    }
    for (auto& strip : m_stripCards) {
        for (eng::Array* a : strip) a->release();
    }
    delete m_pTable;
}

void CHuziCardManager::init() {
    CCardManager::init();
    m_pThrowHolder = m_pCautchHolder = m_pUnitNode = nullptr;
    m_bThrowCosted = m_bCautchCosted = true;
    // Old arrays are released before new ones are made, so a second init does not lose them. The
    // retain keeps a new array alive beyond this call, as the rows store bare pointers.
    auto makeRows = [](std::vector<eng::Array*>& rows, int n) {
        for (eng::Array* a : rows) a->release();
        rows.clear();
        for (int i = 0; i < n; ++i) {
            eng::Array* a = eng::Array::create();
            a->retain();
            rows.push_back(a);
        }
    };
    makeRows(m_discardRows, m_nSeats);
    makeRows(m_laidCards, m_nSeats);
    for (auto& strip : m_stripCards) makeRows(strip, kStripOptions);
    m_nPicked[kStripChi] = -1;
}

// ---- sizes ----

namespace {
// Sizes are measured on invisible sample pictures. If a picture is missing, the fallback keeps the
// layout arithmetic going, for instance with 81 by 105 for a hand card.
float widthOf(const eng::Node* proto, float fallback) { return proto ? proto->getContentSize().width : fallback; }
float heightOf(const eng::Node* proto, float fallback) { return proto ? proto->getContentSize().height : fallback; }
}  // namespace

float CHuziCardManager::getCardWidth() const { return widthOf(m_pDealSource, 81); }
float CHuziCardManager::getCardHeight() const { return heightOf(m_pDealSource, 105); }
float CHuziCardManager::getCautchCardWidth() const { return widthOf(m_pCautchProto, 54); }
float CHuziCardManager::getCautchCardHeight() const { return heightOf(m_pCautchProto, 120); }
float CHuziCardManager::getLayoutCardWidth() const { return widthOf(m_pLayoutProto, 26); }
float CHuziCardManager::getLayoutCardHeight() const { return heightOf(m_pLayoutProto, 26); }
float CHuziCardManager::getCaluCardWidth() const { return widthOf(m_pCaluProto, 26); }
float CHuziCardManager::getCaluCardHeight() const { return heightOf(m_pCaluProto, 60); }

// ---- scene helpers ----

int CHuziCardManager::panelTagOf(int nSeat) const {
    // With four seats the other seats map to 10047, 10048 and 10049. With three, 10048 is left
    // out: seat 2 uses 10049, the panel that belongs to seat 3 in a four-seat game.
    if (nSeat == 0) return 32;
    if (m_nSeats == 4) return nSeat == 1 ? 10047 : (nSeat == 2 ? 10048 : 10049);
    return nSeat == 1 ? 10047 : 10049;
}

eng::Node* CHuziCardManager::seatPanel(int nSeat) const {
    return m_pScene ? m_pScene->getChildByTag(panelTagOf(nSeat)) : nullptr;
}

eng::Point CHuziCardManager::seatPanelPosition(int nSeat) const {
    const eng::Node* panel = seatPanel(nSeat);
    return panel ? panel->getPosition() : eng::Point();
}

eng::Size CHuziCardManager::seatPanelSize(int nSeat) const {
    const eng::Node* panel = seatPanel(nSeat);
    return panel ? panel->getContentSize() : eng::Size();
}

int CHuziCardManager::ownChair() {
    CSKGameWinApp* app = getGameWinApp();
    return app ? app->GetChairNO() : 0;
}

// Turns a chair into a seat counted from the own chair, which becomes seat 0. The addition is
// needed because % keeps the sign in C++: with own chair 2 of 3, chair 0 gives -2, and -2 + 3 = 1.
int CHuziCardManager::drawIndexOf(int nChair) { return ((nChair - ownChair()) % m_nSeats + m_nSeats) % m_nSeats; }

CMyCard* CHuziCardManager::huziCard(int i) const { return static_cast<CMyCard*>(handCard(i)); }

// ---- the deck ----

void CHuziCardManager::makeDeck() {
    // m_pBatch must exist before this runs. The deal source is made first because getCardHeight
    // measures it for the card positions further down.
    const eng::Point centre = visible_area::center();
    const eng::Point top = visible_area::topLeft();
    m_pDealSource = eng::Sprite::createWithSpriteFrameName("game_cardback.png");
    if (m_pDealSource) {
        m_pDealSource->setPosition(centre.x, top.y - m_pDealSource->getContentSize().height / 2 + 5);
        m_pDealSource->setVisible(false);
        m_pBatch->addChild(m_pDealSource, 1000);
    }
    // Makes a sample picture that stays hidden; the size getters measure it.
    auto proto = [&](const char* frame) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        if (!s) return s;
        s->setPosition(centre);
        s->setVisible(false);
        m_pBatch->addChild(s, 1000);
        return s;
    };
    m_pLayoutProto = proto("game_cardlayout.png");
    m_pCautchProto = proto("game_cardcautch.png");
    m_pCaluProto = proto("game_cardcalu.png");
    // Hidden card backs for the whole deck. The own cards that fly in are separate objects, made
    // by dealCards from the real ids.
    for (int i = 0; i < m_nDeckSize; ++i) {
        CMyCard* card = CMyCard::createWithSpriteFrame(1, 0, 0, "game_cardback.png");
        if (!card) continue;
        card->setPosition(centre.x, top.y - getCardHeight());
        card->setVisible(false);
        m_pBatch->addChild(card, 80 + i);
        m_pDeckCards->addObject(card);
    }
}

void CHuziCardManager::createCards() {
    if (!m_pScene) return;
    m_pBatch = createCardBatch(120);
    makeDeck();
    m_pScene->addChild(m_pBatch, 2, kTagCardBatch);
}

// Takes the cards off the table and empties the rows but keeps the arrays, which the next game
// fills again.
void CHuziCardManager::removeSeatCards(std::vector<eng::Array*>& rows) {
    for (eng::Array* a : rows) {
        for (eng::Ref* r : *a) static_cast<eng::Node*>(r)->removeFromParent();
        a->removeAllObjects();
    }
}

// Brings the manager back to the state before a deal; opeGameDXXW also starts from here. Scene,
// lists and batch are checked one by one, so a partly built manager can be reset too.
void CHuziCardManager::reset() {
    m_nDealt = m_nRound = m_nCurrentSeat = m_nArrived = 0;
    m_bThrowCosted = m_bCautchCosted = true;
    if (m_pScene) {
        m_pScene->removeChildByTag(kTagSettlementStock);
        for (int seat = 0; seat < m_nSeats; ++seat) m_pScene->removeChildByTag(kTagSettlementHand + seat);
        resetHuLabels();
        if (auto* number = dynamic_cast<NumberLabel*>(m_pScene->getChildByTag(kTagSurplusNumber))) {
            number->setString("");
            number->setVisible(false);
        }
        if (eng::Node* picture = m_pScene->getChildByTag(kTagSurplusPicture)) picture->setVisible(false);
    }
    m_nFirstHit = m_nPickedCard = m_nDropTarget = -1;
    m_bDragging = false;
    m_nOwnDealt = 0;
    m_animatedUnits.clear();
    m_nAnimatedSeat = -1;
    ++m_nAnimation;
    m_nSortMode = 1;
    m_nSurplus = m_nDeckSize;
    removeSeatCards(m_discardRows);
    removeSeatCards(m_laidCards);
    // A manager whose init did not finish (its art missing) has no lists.
    if (m_pHandCards) m_pHandCards->removeAllObjects();
    if (m_pDeckCards) m_pDeckCards->removeAllObjects();
    if (m_pBatch) {
        // This also removes the sample pictures, so makeDeck has to follow at once: the size
        // getters read through those pointers.
        m_pBatch->removeAllChildrenWithCleanup(true);
        m_pDealSource = nullptr;
        makeDeck();
    }
    clearThrowCards();
    clearCautchCards();
    clearUnitCards();
}

// ---- the deal ----

void CHuziCardManager::beginDeal(float) {
    m_nArrived = 0;
    m_nDealt = 0;
    // Kept as a seat, not a chair, because dealCards walks round the seats with 0 as the own one.
    m_nFirstSeat = drawIndexOf(firstCatchChair());
    m_nCurrentSeat = m_nFirstSeat;
    if (m_pScene) {
        for (int seat = 0; seat < m_nSeats; ++seat) {
            for (int tag : {kTagHuPointText + seat, kTagHuPointNumber + seat}) {
                if (eng::Node* label = m_pScene->getChildByTag(tag)) label->setVisible(true);
            }
        }
    }
    // GetCardsNum looks this map up by chair. Seats can fill it here because the value is the same
    // throughout and both numberings run from 0 to m_nSeats - 1.
    for (int seat = 0; seat < m_nSeats; ++seat) m_cardsLeft[seat] = m_nHandSize;
}

bool CHuziCardManager::dealCards(float) {
    // One call deals one card and returns true once the deal is complete. For example, a deck of
    // 80 with 20 to be left over stops after 60 cards.
    const int last = m_nDeckSize - m_nCardsLeft;
    if (m_nDealt >= last) return true;
    if (m_pDealSource) m_pDealSource->setVisible(false);
    auto* deck = static_cast<CMyCard*>(m_pDeckCards->objectAtIndex(static_cast<std::size_t>(m_nDealt)));
    if (m_nCurrentSeat == 0) {
        const int k = m_nOwnDealt;
        CMyCard* card = nullptr;
        // A deal longer than the ids handed over deals no unknown card.
        if (k < static_cast<int>(m_handIDs.size()) && m_pBatch)
            card = CMyCard::createWithID(m_handIDs[static_cast<std::size_t>(k)], "game_cardback.png");
        if (card) {
            // With a row length of 10 and a card of 81 by 105, k = 11 gives row 1 and column 1: x
            // = 340 + 81 = 421, and y lies 105 - 25 = 80 above the first row. The higher row gets
            // the lower z, so the front row covers its edge.
            const int row = k / dealRowLength(), col = k % dealRowLength();
            const float x = 340 + col * getCardWidth();
            const float y =
                visible_area::origin().y + getCardHeight() / 2 + 20 + row * getCardHeight() - row * kColumnOverlap;
            card->setKind(CMyCard::kKindHand);
            card->setSeat(0);
            card->setPosition(dealStart());
            m_pBatch->addChild(card, kHandZ - row);
            m_pHandCards->addObject(card);
            // Fade and move run together and callback3 follows when both have ended, so an own
            // card counts as arrived after 0.3 seconds, the longer of the two.
            card->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::FadeOut::create(kDealFade), eng::MoveTo::create(kDealMove, eng::Point(x, y)),
                                   nullptr),
                eng::CallFuncND::create(this, callfuncND_selector(CCardManager::callback3), nullptr), nullptr));
        } else {
            // No card flies, yet the move is reported as finished, so this turn of the deal ends
            // like one with a card.
            callback3(nullptr, nullptr);
        }
        // Advances even when no card was made, so the next own turn takes the next id and not the
        // same one again.
        ++m_nOwnDealt;
    } else if (m_nCurrentSeat == 1) {
        // The other seats show no flight; their move is finished within this same call.
        callback2(deck, nullptr);
    } else {
        callback1(deck, nullptr);
    }
    OPE_SubSurplusCount();
    m_nCurrentSeat = (m_nCurrentSeat + 1) % m_nSeats;
    ++m_nDealt;
    return m_nDealt >= last;
}

void CHuziCardManager::callback1(eng::Node*, void*) { finishDealMove(); }
void CHuziCardManager::callback2(eng::Node*, void*) { finishDealMove(); }
void CHuziCardManager::callback3(eng::Node*, void*) { finishDealMove(); }

// Grouping has to come before the layout, which places the cards by their column links. Neither
// parameter is used.
void CHuziCardManager::dealDone(int*, int) {
    OPE_ShowSubSurplusNumLabel();
    sortCardParentHand(1);
    adjustPostionWhenDeal(false);
}

// ---- remaining deck ----

void CHuziCardManager::OPE_SubSurplusCount() {
    // The pile shows every card taken from it, in the deal and in play.
    m_nSurplus = std::max(0, m_nSurplus - 1);
    OPE_ShowSubSurplusNumLabel();
}

void CHuziCardManager::OPE_ShowSubSurplusNumLabel() {
    if (!m_pScene) return;
    // Number and picture are both optional. The picture gets a value only when it is a NumberLabel
    // too, and then the one surplusPicture derives from the count.
    if (auto* number = dynamic_cast<NumberLabel*>(m_pScene->getChildByTag(kTagSurplusNumber))) {
        number->setVisible(true);
        number->setNumber(m_nSurplus);
    }
    if (eng::Node* picture = m_pScene->getChildByTag(kTagSurplusPicture)) {
        picture->setVisible(true);
        if (auto* label = dynamic_cast<NumberLabel*>(picture)) label->setNumber(surplusPicture(m_nSurplus));
    }
}

// Returns -1 for an unknown chair, for fewer than one card and for more than 32, so an empty hand
// gives -1 and not 0.
int CHuziCardManager::GetCardsNum(int nChair) {
    auto it = m_cardsLeft.find(nChair);
    if (it == m_cardsLeft.end() || it->second < 1 || it->second > kMostCards) return -1;
    return it->second;
}

// ---- columns ----

CMyCard* CHuziCardManager::topOf(CMyCard* card) const {
    while (card && card->getUpper()) card = card->getUpper();
    return card;
}

// A column is a chain of cards: its base has no lower card, and getUpper leads from there to the
// top. A null base counts as 0 cards.
int CHuziCardManager::columnSize(CMyCard* base) const {
    int n = 0;
    for (CMyCard* c = base; c; c = c->getUpper()) ++n;
    return n;
}

// Joins the two neighbours first and clears the card's own links last. The card must still be in
// `order` at this point, because its index is needed for the exchange; a null `order` means the
// own hand.
void CHuziCardManager::unlinkCard(CMyCard* card, eng::Array* order) {
    if (!order) order = m_pHandCards;
    CMyCard* lower = card->getLower();
    CMyCard* upper = card->getUpper();
    if (lower) lower->setUpper(upper);
    if (upper) upper->setLower(lower);
    // A base that leaves hands its place in the column order to the card above.
    if (!lower && upper) {
        // With the base at index 4 and the card above it at 5, the upper card moves to 4, so the
        // column keeps its place in the row.
        const std::size_t a = order->indexOfObject(card);
        const std::size_t b = order->indexOfObject(upper);
        if (a != eng::Array::npos && b != eng::Array::npos) order->exchangeObjectAtIndex(a, b);
    }
    card->setLower(nullptr);
    card->setUpper(nullptr);
}

// The test against `card` stops a card from being linked to itself, which would make a chain
// without end. Only the new links are written, so a card that sits in another column has to go
// through unlinkCard first.
void CHuziCardManager::putOnTop(CMyCard* card, CMyCard* column) {
    CMyCard* top = topOf(column);
    if (!top || top == card) return;
    top->setUpper(card);
    card->setLower(top);
    card->setUpper(nullptr);
}

// The order of the columns is the order of their bases in the hand array; where the other cards of
// a column stand in the array makes no difference here.
std::vector<CMyCard*> CHuziCardManager::getColumns() {
    std::vector<CMyCard*> bases;
    for (int i = 0; i < handCount(); ++i) {
        if (!huziCard(i)->getLower()) bases.push_back(huziCard(i));
    }
    return bases;
}

int CHuziCardManager::getColumnCount() { return static_cast<int>(getColumns().size()); }

// Rebuilds links and order from nothing: equal faces are chained, singles join a twin, and lone
// singles are folded while there are more than nLimit columns. The array is rewritten and the
// number of columns returned, which can still exceed nLimit when no two-card column is free.
// Columns made by dragging are lost.
int CHuziCardManager::groupIntoColumns(eng::Array* cards, int nLimit, bool bMask) {
    const int n = static_cast<int>(cards->count());
    auto at = [cards](int i) { return static_cast<CMyCard*>(cards->objectAtIndex(static_cast<std::size_t>(i))); };
    int counts[SK_FACE_SLOTS] = {};
    for (int i = 0; i < n; ++i) {
        // Old links go before new ones are made, because the steps below use getLower() to tell
        // which cards are already taken.
        at(i)->setLower(nullptr);
        at(i)->setUpper(nullptr);
        const int face = faceOf(at(i));
        if (face > 0 && face < SK_FACE_SLOTS) ++counts[face];
    }
    auto count = [&](int face) { return face > 0 && face < SK_FACE_SLOTS ? counts[face] : 0; };
    // Same faces chained; three or four of a face are masked and stay together.
    for (int i = 0; i < n; ++i) {
        CMyCard* card = at(i);
        if (card->getLower()) continue;
        const int face = faceOf(card);
        CMyCard* top = card;
        for (int j = i + 1; j < n; ++j) {
            if (faceOf(at(j)) != face || at(j)->getLower()) continue;
            top->setUpper(at(j));
            at(j)->setLower(top);
            top = at(j);
        }
        const bool masked = count(face) >= 3;
        for (CMyCard* c = card; c; c = c->getUpper()) {
            // The lock is set whatever bMask says; bMask only decides whether the picture is
            // changed as well.
            c->setClickable(!masked);
            if (bMask) c->showMask(masked);
        }
    }
    // Column bases ordered: larger groups first, then by face.
    std::vector<CMyCard*> bases;
    for (int i = 0; i < n; ++i) {
        if (!at(i)->getLower()) bases.push_back(at(i));
    }
    // Faces 4, 4, 2, 9, 9, 9 give the bases in the order 9, 4, 2. Among singles the small faces
    // come before the big ones.
    for (std::size_t i = 0; i < bases.size(); ++i) {
        for (std::size_t j = i + 1; j < bases.size(); ++j) {
            const int ci = count(faceOf(bases[i])), cj = count(faceOf(bases[j]));
            if (cj > ci || (cj == ci && faceOf(bases[j]) < faceOf(bases[i]))) std::swap(bases[i], bases[j]);
        }
    }
    // Single cards join their twin of the other shape (face 10 apart).
    std::vector<CMyCard*> lone;
    std::map<int, CMyCard*> baseOfFace;
    for (CMyCard* b : bases) baseOfFace[faceOf(b)] = b;
    int columns = 0;
    std::vector<CMyCard*> kept;
    for (CMyCard* b : bases) {
        const int face = faceOf(b);
        if (count(face) >= 2) {
            ++columns;
            kept.push_back(b);
            continue;
        }
        // A single 3 beside a pair of 13 goes on top of that pair. A single 3 and a single 13
        // share a column with the 3 as base, counted when the 13 arrives. Beside three or four of
        // its twin a single keeps its own column, since that group is locked.
        const bool small = face <= 10;
        const int twin = small ? face + 10 : face - 10;
        const int twinCount = count(twin);
        CMyCard* twinBase = baseOfFace.count(twin) ? baseOfFace[twin] : nullptr;
        if (small && twinCount == 2 && twinBase) {
            putOnTop(b, twinBase);
        } else if (small && twinCount == 1) {
            kept.push_back(b);  // the big single comes on top of it
        } else if (!small && (twinCount == 1 || twinCount == 2) && twinBase) {
            putOnTop(b, twinBase);
            if (twinCount == 1) ++columns;
        } else {
            ++columns;
            kept.push_back(b);
            lone.push_back(b);
        }
    }
    // Folded to the limit: the last lone singles go onto two-card columns.
    for (int extra = columns - nLimit; extra > 0 && !lone.empty(); --extra) {
        // The singles are in ascending order, so the last one has the highest face. It goes onto
        // the first column of exactly two cards, making it three; if there is none, it keeps its
        // own column.
        CMyCard* single = lone.back();
        lone.pop_back();
        for (CMyCard* b : kept) {
            if (b != single && !b->getLower() && columnSize(b) == 2) {
                putOnTop(single, b);
                break;
            }
        }
    }
    // The array holds each column from its base up, in column order.
    std::vector<CMyCard*> order;
    for (CMyCard* b : kept) {
        // A single that was folded above is reached through its new base, so it must not be
        // entered a second time.
        if (b->getLower()) continue;
        for (CMyCard* c = b; c; c = c->getUpper()) order.push_back(c);
    }
    // Emptying the array gives up its references, and a card with no other owner would be
    // destroyed before it is added again. `held` keeps the cards alive in between.
    const std::vector<eng::RefPtr<CMyCard>> held(order.begin(), order.end());
    cards->removeAllObjects();
    for (CMyCard* c : order) cards->addObject(c);
    // Counted again from the links, because folding has changed the number since `columns` was
    // added up.
    int made = 0;
    for (CMyCard* c : order) made += c->getLower() ? 0 : 1;
    return made;
}

void CHuziCardManager::sortCardParentHandLevelShape() { groupIntoColumns(m_pHandCards, columnLimit(), true); }

void CHuziCardManager::sortCardParentHand(int nMode) {
    sortCardParentHandLevelShape();
    if (nMode != 0) return;
    // Columns by face only.
    std::vector<CMyCard*> bases = getColumns();
    // Mode 0 moves whole columns by the face of their base; which cards share a column stays as
    // the grouping left it. The stable sort keeps columns with equal base faces in their order.
    std::stable_sort(bases.begin(), bases.end(), [](CMyCard* a, CMyCard* b) { return faceOf(a) < faceOf(b); });
    std::vector<CMyCard*> order;
    for (CMyCard* b : bases) {
        for (CMyCard* c = b; c; c = c->getUpper()) order.push_back(c);
    }
    const std::vector<eng::RefPtr<CMyCard>> held(order.begin(), order.end());
    m_pHandCards->removeAllObjects();
    for (CMyCard* c : order) m_pHandCards->addObject(c);
}

void CHuziCardManager::OnSortHand() {
    // reset leaves the mode at 1, so the presses run through 1, 0, 1, 0: the grouped order and the
    // face order take turns.
    if (m_nSortMode > 1) m_nSortMode = 0;
    sortCardParentHand(m_nSortMode);
    adjustPostionWhenDeal(false);
    ++m_nSortMode;
}

// Places the hand from its column links. Cards are first hidden and marked unplaced, then shown
// column by column, so a card that no base leads to would stay hidden. With bReadd they move into
// the batch again; otherwise they are only reordered in the parent they have.
void CHuziCardManager::layoutHand(bool bReadd) {
    const float backH = getCardHeight();
    const std::vector<CMyCard*> bases = getColumns();
    const int n = static_cast<int>(bases.size());
    for (int i = 0; i < handCount(); ++i) {
        CMyCard* card = huziCard(i);
        card->setPlaced(false);
        if (bReadd) {
            // Leaving the parent gives up the parent's reference; the guard holds the card until
            // it has been added again.
            eng::KeepAlive keep(card);
            card->removeFromParentAndCleanup(false);
            card->setZOrder(80);
            if (m_pBatch) m_pBatch->addChild(card, 80);
        } else if (card->getParent()) {
            card->getParent()->reorderChild(card, 80);
        }
        card->setVisible(false);
        card->setPosition(visible_area::center().x, visible_area::origin().y + backH / 2);
    }
    const float w = getCardWidth();
    for (int i = 0; i < n; ++i) {
        CMyCard* base = bases[static_cast<std::size_t>(i)];
        // Fewer columns than the limit are centred. With a limit of 10, 8 columns and a width of
        // 81, the first stands at 340 + 2 * 81 / 2 = 421 and the second at 502.
        const float x = 340 + (columnLimit() - n) * w / 2 + i * std::trunc(base->getContentSize().width);
        if (base->getParent()) base->getParent()->reorderChild(base, kHandZ);
        base->setPosition(x, base->getPositionY());
        base->setOrigin(x, base->getPositionY());
        base->setVisible(true);
        base->setPlaced(true);
        int z = kHandZ;
        for (CMyCard *c = base->getUpper(), *below = base; c; below = c, c = c->getUpper()) {
            // The drawing order falls on the way up, so a lower card covers the bottom edge of the
            // one above it. With a height of 105 a step is 105 - 25 = 80.
            --z;
            if (c->getParent()) c->getParent()->reorderChild(c, z);
            const float y = below->getPositionY() + std::trunc(c->getContentSize().height - kColumnOverlap);
            c->setPosition(below->getPositionX(), y);
            c->setOrigin(below->getPositionX(), y);
            c->setVisible(true);
            c->setPlaced(true);
        }
    }
}

void CHuziCardManager::adjustPostionWhenDeal(bool bSortColumns) {
    m_nDropTarget = -1;
    if (bSortColumns) {
        // Keys descend from the base upward: the ids change places.
        for (CMyCard* base : getColumns()) {
            std::vector<CMyCard*> column;
            for (CMyCard* c = base; c; c = c->getUpper()) column.push_back(c);
            std::vector<int> ids;
            for (CMyCard* c : column) ids.push_back(c->getId());
            std::stable_sort(ids.begin(), ids.end(), [](int a, int b) { return HUZI_CardFace(a) > HUZI_CardFace(b); });
            // Exchanging ids and not cards leaves links and places as they are: a 3 as base under
            // a 13 becomes a 13 under a 3.
            for (std::size_t i = 0; i < column.size(); ++i) {
                if (column[i]->getId() != ids[i]) column[i]->setId(ids[i]);
            }
        }
    }
    layoutHand(true);
}

// Used after a throw or a drag. The hand is not regrouped, so the columns the player has made
// stay.
void CHuziCardManager::adjustPostionWhenThrow() {
    m_nDropTarget = -1;
    layoutHand(false);
}

// An id of -1 is an empty slot, and null `ids` adds no card. The cards start hidden at one common
// point; grouping and layout run once at the end, when the whole hand is there.
void CHuziCardManager::createSelfCards(const int* ids, int n, int nKind) {
    if (m_pDealSource) m_pDealSource->setVisible(false);
    const eng::Point at(visible_area::center().x, visible_area::origin().y + getCardHeight() / 2);
    for (int i = 0; ids && i < n; ++i) {
        if (ids[i] == -1) continue;
        CMyCard* card = CMyCard::createWithID(ids[i], "game_cardback.png");
        if (!card) continue;
        card->setVisible(false);
        card->setKind(nKind);
        card->setSeat(0);
        card->setPosition(at);
        if (m_pBatch) m_pBatch->addChild(card, kHandZ);
        m_pHandCards->addObject(card);
    }
    sortCardParentHand(1);
    adjustPostionWhenDeal(true);
}

// Only the own hand is held as single cards, so other seats are ignored. The new card makes the
// whole hand regroup, which undoes columns made by dragging.
void CHuziCardManager::insertHandCard(int nSeat, int nCardID) {
    if (nSeat != 0) return;
    CMyCard* card = CMyCard::createWithID(nCardID, "game_cardback.png");
    if (!card) return;
    card->setVisible(false);
    card->setKind(CMyCard::kKindHand);
    card->setSeat(0);
    card->setPosition(visible_area::center().x, visible_area::origin().y + 20 + getCardHeight() / 2);
    if (m_pBatch) m_pBatch->addChild(card, kHandZ);
    m_pHandCards->addObject(card);
    sortCardParentHand(1);
    adjustPostionWhenDeal(false);
}

void CHuziCardManager::removeThrowCards(int nCardID) {
    // The picked index points into the hand array and could name a different card once one has
    // been taken out.
    m_nPickedCard = -1;
    for (int i = 0; i < handCount(); ++i) {
        CMyCard* card = huziCard(i);
        if (card->getId() != nCardID) continue;
        // Has to come before the removal from the array, because unlinkCard looks the card up
        // there. The array's reference also keeps the card alive while it leaves its parent.
        unlinkCard(card);
        card->removeFromParent();
        m_pHandCards->removeObject(card);
        break;
    }
    adjustPostionWhenThrow();
}

// Negative ids are passed over. The hand is laid out again after each card that is removed.
void CHuziCardManager::removeThrowCards(int* ids, int n) {
    for (int i = 0; ids && i < n; ++i) {
        if (ids[i] >= 0) removeThrowCards(ids[i]);
    }
}

int CHuziCardManager::getSelectedCard() {
    for (int i = 0; i < handCount(); ++i) {
        if (huziCard(i)->isSelected()) return huziCard(i)->getId();
    }
    return -1;
}

// Both arrays need room for n values. `ids` is filled in hand order and padded with -1, while
// `counts` is indexed by face, so a face of n or above is listed but not counted: with n = 20 that
// holds for face 20.
void CHuziCardManager::getAllHandCards(int* ids, int* counts, int n) {
    std::fill(ids, ids + n, -1);
    std::fill(counts, counts + n, 0);
    for (int i = 0, k = 0; i < handCount() && k < n; ++i, ++k) {
        const int id = huziCard(i)->getId();
        ids[k] = id;
        const int face = HUZI_CardFace(id);
        if (face >= 0 && face < n) ++counts[face];
    }
}

// ---- touches on the hand ----

bool CHuziCardManager::isOwnTurnToThrow() {
    // A throw needs the game information, the 0x100 status that NTF_AuctionFinished sets, the own
    // chair as the current one, and an operation board that exists but is hidden. A missing board
    // counts as "no".
    CSKGameWinApp* app = getGameWinApp();
    CGameInfo* info = app ? app->GetGameInfo() : nullptr;
    if (!info || !(info->GetStatus() & 0x100) || info->GetCurrentChairNO() != app->GetChairNO()) return false;
    const eng::Node* board = m_pScene ? m_pScene->getChildByTag(kTagOperationBoard) : nullptr;
    return board && !board->isVisible();
}

bool CHuziCardManager::ccTouchBegan(eng::Touch* touch, eng::Event*) {
    // The default point together with the index -1 means that no drag is running; the two handlers
    // below return early on either of them.
    m_dragStart = eng::Point();
    m_nPickedCard = -1;
    for (int i = 0; i < handCount(); ++i) {
        // Starting from a base, the lower card is tested first. It covers the edge of the card
        // above, so a touch on the overlap picks the card in front.
        for (CMyCard* c = huziCard(i); c; c = c->getUpper()) {
            if (!c->isVisible() || !c->isClickable() || !c->containsTouchLocation(touch)) continue;
            m_dragStart = c->getPosition();
            m_nPickedCard = static_cast<int>(m_pHandCards->indexOfObject(c));
            if (c->getParent()) c->getParent()->reorderChild(c, kHandZ + 1);
            for (int j = 0; j < handCount(); ++j) {
                CMyCard* other = huziCard(j);
                if (other->getKind() != CMyCard::kKindHand) continue;
                other->setSelected(false);
                // Locked cards keep their mask, which marks the groups of three or four.
                if (other->isVisible() && other->isClickable()) other->showMask(false);
            }
            c->showMask(true);
            c->setSelected(true);
            m_bDragging = true;
            return true;
        }
    }
    return false;
}

// Only the picture follows the finger. The column links stay untouched until the card is dropped,
// so a refused drop needs nothing more than a new layout.
void CHuziCardManager::ccTouchMoved(eng::Touch* touch, eng::Event*) {
    if (m_nPickedCard < 0 || m_dragStart == eng::Point()) return;
    if (CMyCard* card = huziCard(m_nPickedCard)) card->setPosition(touch->getLocation());
}

void CHuziCardManager::ccTouchEnded(eng::Touch* touch, eng::Event*) {
    m_bDragging = false;
    m_nDropTarget = -1;
    if (m_nPickedCard < 0 || m_dragStart == eng::Point()) return;
    CMyCard* card = huziCard(m_nPickedCard);
    if (!card) return;
    if (card->getParent()) card->getParent()->reorderChild(card, kHandZ);
    // Refuses the drop: the links were not changed during the drag, so laying out from them brings
    // back the old columns.
    auto snapBack = [&] {
        if (CMyCard* below = card->getLower()) {
            if (card->getParent()) card->getParent()->reorderChild(card, below->getZOrder() - 1);
        }
        card->setPosition(m_dragStart);
        adjustPostionWhenThrow();
    };
    // ccTouchMoved sets the card to the finger's position, so an unchanged position means that the
    // card was not dragged.
    if (card->getPosition() == m_dragStart) {
        // A tap: the card stays selected.
        if (card->getLower()) snapBack();
        return;
    }
    const eng::Point p = touch->getLocation();
    if (p.y > kThrowLine && isOwnTurnToThrow()) {
        // The card first goes back to its place and stays in the hand; here only the wish to throw
        // is posted, and removeThrowCards is what takes a card out. `id` is a local variable, so a
        // receiver must read it during the call.
        card->setPosition(m_dragStart);
        adjustPostionWhenThrow();
        int id = card->getId();
        eng::NotificationCenter::getInstance()->postNotification("ConsoleThrowOneCard", &id);
        return;
    }
    // The column the card was dropped on.
    CMyCard* target = nullptr;
    for (CMyCard* base : getColumns()) {
        for (CMyCard* c = base; c && !target; c = c->getUpper()) {
            if (c != card && !c->isSelected() && c->isVisible() && c->isClickable() && c->containsTouchLocation(touch))
                target = c;
        }
        if (target) break;
    }
    if (!target) {
        // Nothing lies directly under the finger, so the first card whose x is within half a card
        // width is taken, 40.5 for a width of 81. A drop above or below a column thus still finds
        // it. A locked column refuses the drop.
        for (int i = 0; i < handCount(); ++i) {
            CMyCard* c = huziCard(i);
            if (c->isSelected() || std::fabs(c->getPositionX() - p.x) > getCardWidth() / 2) continue;
            if (!c->isClickable()) {
                snapBack();
                return;
            }
            target = c;
            break;
        }
    }
    if (target) {
        CMyCard* base = target;
        while (base->getLower()) base = base->getLower();
        // Three cards are the most that dragging may build. A card that is already on top of this
        // column would not change anything.
        if (columnSize(base) >= 3 || topOf(base) == card) {
            snapBack();
            return;
        }
        m_nDropTarget = static_cast<int>(m_pHandCards->indexOfObject(target));
        // Unlinking comes first: putOnTop writes only the new links, and the old neighbours would
        // go on pointing at the card.
        unlinkCard(card);
        putOnTop(card, base);
        adjustPostionWhenThrow();
        return;
    }
    const int columns = getColumnCount();
    const bool alone = !card->getLower() && !card->getUpper();
    // A card that stands alone merely moves its column, while one from a stack opens an additional
    // column, hence the two limits.
    if (columns >= (alone ? leaveLimitAlone() : leaveLimitStacked())) {
        snapBack();
        return;
    }
    unlinkCard(card);
    // The range covers the other cards only, so the dragged card, which is under the finger, does
    // not widen it. With no other card in the hand, the start values make p.x < leftmost true.
    float leftmost = 1e9f, rightmost = -1e9f;
    for (int i = 0; i < handCount(); ++i) {
        CMyCard* c = huziCard(i);
        if (c == card || c->isSelected()) continue;
        leftmost = std::min(leftmost, c->getPositionX());
        rightmost = std::max(rightmost, c->getPositionX());
    }
    if (p.x < leftmost || p.x >= rightmost) {
        // Taking the card out of the array gives up the array's reference, so the guard holds it
        // until it is back in. Between the two edges the array order stays as unlinkCard left it.
        eng::KeepAlive keep(card);
        m_pHandCards->removeObject(card);
        if (p.x < leftmost) m_pHandCards->insertObject(card, 0);
        else m_pHandCards->addObject(card);
    }
    adjustPostionWhenThrow();
}

// ---- rebuild of a running game ----

void CHuziCardManager::opeGameDXXW(int nSeat) { opeGameDXXW(nSeat, nullptr); }

// Rebuilds the table from the stored card records: they are first sorted into lists by chair, then
// the cards are made by seat. A given pUnits must point to m_nSeats lists, indexed by chair; they
// are emptied even when no game is running. The seat argument is not used.
void CHuziCardManager::opeGameDXXW(int, std::vector<_tagCARDS_UNIT>* pUnits) {
    reset();
    if (pUnits) {
        for (int chair = 0; chair < m_nSeats; ++chair) pUnits[chair].clear();
    }
    CSKGameWinApp* app = getGameWinApp();
    if (!app || !app->IsGameRunning()) return;
    const _tagHUZI_CARD_INFO* cards = tableCards();
    if (!cards) return;
    const int own = ownChair();
    constexpr int kGroups = 8;
    std::vector<int> ownHand;
    std::vector<std::vector<int>> discards(static_cast<std::size_t>(m_nSeats));
    std::vector<int> handCounts(static_cast<std::size_t>(m_nSeats), 0);
    std::vector<std::map<int, _tagCARDS_UNIT>> groups(static_cast<std::size_t>(m_nSeats));
    int deck = 0;
    // A record that does not fit the table is left out and logged; the
    // others are rebuilt.
    auto skip = [](int i, const _tagHUZI_CARD_INFO& rec) {
        eng::log("re-enter record: card record %d left out (card %d, place %d, chair %d, group %d)", i, rec.nCardID,
                 rec.nPlace, rec.nChairNO, rec.nUnitIndex);
    };
    // The last thrown or caught card of the record is the one on the table.
    int shownPlace = 0, shownChair = -1, shownCard = -1;
    for (int i = 0; i < kDeckSize; ++i) {
        const _tagHUZI_CARD_INFO& rec = cards[i];
        // Counted before the id is looked at, so a stock card with a negative id still belongs to
        // the remaining deck.
        if (rec.nPlace == 0) {
            ++deck;
            continue;
        }
        if (rec.nCardID < 0) continue;
        // Every chair, group number and list size is checked before it is used.
        const bool chairOk = rec.nChairNO >= 0 && rec.nChairNO < m_nSeats;
        const bool idOk = rec.nCardID < kDeckSize;
        if (!chairOk || !idOk) {
            skip(i, rec);
            continue;
        }
        const auto chair = static_cast<std::size_t>(rec.nChairNO);
        switch (rec.nPlace) {
        case 9:
        case 2:
            shownPlace = rec.nPlace;
            shownChair = rec.nChairNO;
            shownCard = rec.nCardID;
            break;
        case 1:
            // The own ids are collected, while other hands are only counted. An own card beyond
            // the slots is left out of both the list and the count, so the two agree.
            if (rec.nChairNO == own && ownHand.size() >= HUZI_HAND_SLOTS) {
                skip(i, rec);
                break;
            }
            if (rec.nChairNO == own) ownHand.push_back(rec.nCardID);
            ++handCounts[chair];
            break;
        case 3:
            if (discards[chair].size() < HUZI_HAND_SLOTS) discards[chair].push_back(rec.nCardID);
            else skip(i, rec);
            break;
        case 4: {
            if (rec.nUnitIndex < 0 || rec.nUnitIndex >= kGroups) {
                skip(i, rec);
                break;
            }
            // The first card opens the group with three slots at -1, and later ones fill the next
            // -1. Ids 5, 25 and 45 give {5, 25, 45, -1}; a fifth card finds no slot and is logged.
            auto it = groups[chair].find(rec.nUnitIndex);
            if (it == groups[chair].end()) {
                _tagCARDS_UNIT unit{
                    {rec.nCardID, -1, -1, -1}, rec.nChairNO, tableUnitKind(rec.nChairNO, rec.nUnitIndex)};
                groups[chair].emplace(rec.nUnitIndex, unit);
                break;
            }
            int* slot = std::find(std::begin(it->second.nCardIDs), std::end(it->second.nCardIDs), -1);
            if (slot != std::end(it->second.nCardIDs)) *slot = rec.nCardID;
            else skip(i, rec);
            break;
        }
        default: skip(i, rec); break;
        }
    }
    if (shownPlace == 9) createCautchCard(drawIndexOf(shownChair), shownCard, false);
    else if (shownPlace == 2) createThrowCard(drawIndexOf(shownChair), shownCard);
    // Replaces the full-deck count that reset has set, before the label is drawn from it.
    m_nSurplus = deck;
    OPE_ShowSubSurplusNumLabel();
    m_nSortMode = 1;
    createSelfCards(ownHand.data(), static_cast<int>(ownHand.size()), CMyCard::kKindHand);
    for (int chair = 0; chair < m_nSeats; ++chair) {
        std::vector<int> row = discards[static_cast<std::size_t>(chair)];
        // createThrowCards gets a bare pointer without a length, so the row is padded with -1 to
        // the fixed number of slots.
        row.resize(HUZI_HAND_SLOTS, -1);
        createThrowCards(drawIndexOf(chair), row.data(), CMyCard::kKindThrown);
    }
    for (int chair = 0; chair < m_nSeats; ++chair) {
        std::vector<_tagCARDS_UNIT> units;
        // The map yields its entries by ascending group number, so the units do not depend on the
        // order in which the records came.
        for (const auto& g : groups[static_cast<std::size_t>(chair)]) units.push_back(g.second);
        if (pUnits) pUnits[chair] = units;
        if (!units.empty()) createUnitCards(drawIndexOf(chair), units);
    }
    // Stored by chair, the key GetCardsNum looks up. A chair without hand cards gets 0, which
    // GetCardsNum reports as -1.
    for (int chair = 0; chair < m_nSeats; ++chair) m_cardsLeft[chair] = handCounts[static_cast<std::size_t>(chair)];
}
