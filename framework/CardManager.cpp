/*
 * Runs the cards on a game table: the deal animation, the player's own hand, and the cards thrown
 * or shown by a seat. init makes the arrays and loads the frames, createCards builds the deck
 * sprites, and beginDeal followed by repeated dealCards calls sends them out one at a time. Each
 * arrival runs a callback that counts it and, for seat 0, adds a real card to the hand. Seat 0
 * sits at the bottom, 1 on the left and 2 on the right. Card ids are sorted into display order
 * before a finished hand or a throw is laid out.
 */
#include "framework/CardManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "framework/BaseGame.h"
#include "framework/Card.h"
#include "framework/GameWinApp.h"

namespace {

constexpr float kDealMove = 0.2f;
constexpr float kThrowMove = 0.2f;
constexpr float kOtherCardsShown = 2.0f;
constexpr int kThrowBatchCapacity = 29;
// Cards of a side seat's throw in its lower row, and of another seat's
// shown cards per row.
constexpr int kThrowRow = 10;
constexpr int kOtherRow = 8;

// The round number itself travels in the callback's data pointer, so there is no memory to free
// and the pointer must not be dereferenced.
void* roundData(int round) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(round)); }
int roundOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

// Keeps a count taken from game data within the fixed id arrays of SK_MAX_UNITE_CARDS entries that
// the callers fill.
int cardsOf(const _tagUNITE_TYPE& unite) { return std::clamp(unite.nCardCount, 0, SK_MAX_UNITE_CARDS); }

}  // namespace

// At least one deck is assumed, because sortCardByValue sizes its slot tables by this number. The
// arrays do not exist until init has run.
CCardManager::CCardManager(BaseGame* scene, int nMaxCards, int nDeckSize, int nSeats, int nDecks, int nCardsLeft,
                           int nCardWidth, int nCardHeight, int nThrowWidth, int nThrowHeight, int nThrowStep,
                           int nHandSize)
    : m_pScene(scene),
      m_nMaxCards(nMaxCards),
      m_nDeckSize(nDeckSize),
      m_nSeats(nSeats),
      m_nDecks(std::max(1, nDecks)),
      m_nCardsLeft(nCardsLeft),
      m_nCardWidth(nCardWidth),
      m_nCardHeight(nCardHeight),
      m_nThrowWidth(nThrowWidth),
      m_nThrowHeight(nThrowHeight),
      m_nThrowStep(nThrowStep),
      m_nHandSize(nHandSize) {}

// Balances the retain made in init; an object that never reached init has null pointers here,
// hence the test.
CCardManager::~CCardManager() {
    for (eng::Array* a : {m_pHandCards, m_pSpareCards, m_pDeckCards, m_pOtherCards, m_pPreSelection}) {
        if (a) a->release();
    }
}

// Without the atlas a plain node takes the batch's place, so callers can add children to the
// result in the same way.
eng::Node* CCardManager::createCardBatch(unsigned int nCapacity) {
    if (eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(kCardAtlas, nCapacity)) return batch;
    return eng::Node::create();
}

// ---- creation ----

void CCardManager::init() {
    // Releasing the old array first lets init run again. The retain keeps the new array alive
    // beyond the current frame, until the destructor or the next init releases it.
    auto makeArray = [](eng::Array*& a, std::size_t capacity) {
        if (a) a->release();
        a = eng::Array::createWithCapacity(capacity);
        a->retain();
    };
    makeArray(m_pHandCards, m_nMaxCards);
    makeArray(m_pSpareCards, m_nMaxCards);
    makeArray(m_pDeckCards, m_nDeckSize);
    makeArray(m_pOtherCards, m_nMaxCards);
    makeArray(m_pPreSelection, m_nMaxCards);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCardSheet);
    m_throwNodes.assign(static_cast<std::size_t>(std::max(0, m_nSeats)), nullptr);
    resetReMind();
    m_bTouchBegan = false;
    m_bMoved = false;
    m_nFirstHit = -1;
    m_nTapIndex = -1;
    for (int i = 0; i < m_nSeats; ++i) m_cardsLeft[i] = m_nHandSize;
}

// Needs init first: the deck array must exist and the frames must be loaded. The deck cards made
// here carry no id; they are only the backs that fly during the deal.
void CCardManager::createCards() {
    if (!m_pScene) return;
    m_pBatch = createCardBatch(120);
    const eng::Point centre = visible_area::center();
    const eng::Point top = visible_area::topLeft();
    const eng::Point topRight = visible_area::topRight();
    m_pDealSource = eng::Sprite::createWithSpriteFrameName("game_cardback.png");
    // A blank sprite of card size stands in for a missing back picture, so that baseLineY still
    // has a height to work from.
    if (!m_pDealSource) {
        m_pDealSource = eng::Sprite::create();
        m_pDealSource->setContentSize(eng::Size(getCardWidth(), getCardHeight()));
    }
    m_pDealSource->setPosition(centre);
    m_pDealSource->setVisible(false);
    m_pBatch->addChild(m_pDealSource);
    for (int i = 0; i < m_nDeckSize; ++i) {
        CCard* card = CCard::createWithSpriteFrame(1, 0, 0, "game_cardback.png");
        if (!card) continue;
        card->setPosition(centre.x, top.y - 213);
        card->setVisible(false);
        // Deck cards take z orders from m_nDeckSize up to 2 * m_nDeckSize - 1, which leaves 2 *
        // m_nDeckSize for the hand cards so they lie above every flying back.
        m_pBatch->addChild(card, m_nDeckSize + i);
        m_pDeckCards->addObject(card);
    }
    auto pile = [&](int tag, const eng::Point& at) {
        eng::Sprite* back = eng::Sprite::createWithSpriteFrameName("game_smallback.png");
        if (!back) return;
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(at);
        back->setVisible(false);
        m_pScene->addChild(back, m_nMaxCards, tag);
    };
    pile(kTagLeftPile, eng::Point(top.x + 11, top.y - 213));
    pile(kTagRightPile, eng::Point(topRight.x - 97, topRight.y - 213));
    auto count = [&](int tag, const eng::Point& at) {
        NumberLabel* label = NumberLabel::create("card_number.plist", "card_number.png", "card_");
        if (!label) return;
        label->setAnchorPoint(eng::Point(0, 1));
        label->setPosition(at);
        label->setVisible(false);
        m_pScene->addChild(label, m_nMaxCards, tag);
    };
    count(kTagRightCount, eng::Point(topRight.x - 61, topRight.y - 222));
    count(kTagLeftCount, eng::Point(top.x + 49, top.y - 222));
    m_pScene->addChild(m_pBatch, 2, kTagCardBatch);
}

// The y of a hand card's middle: half a card above a 5 unit margin at the bottom of the visible
// area.
float CCardManager::baseLineY() const {
    const float h = m_pDealSource ? m_pDealSource->getContentSize().height : getCardHeight();
    return visible_area::origin().y + 5 + h / 2;
}

// With a null result, opeGameDXXW does no more than clear the pre-selection.
CSKGameWinApp* CCardManager::getGameWinApp() { return nullptr; }
CSkTable* CCardManager::getTable() { return nullptr; }

CCard* CCardManager::handCard(int i) const {
    return m_pHandCards ? static_cast<CCard*>(m_pHandCards->objectAtIndex(static_cast<std::size_t>(i))) : nullptr;
}

int CCardManager::handCount() const { return m_pHandCards ? static_cast<int>(m_pHandCards->count()) : 0; }

// ---- hand layout ----

void CCardManager::computeCardinterval(int n, float& fStart, float& fStep) {
    const float width = visible_area::size().width;
    const float w = getCardWidth();
    const float left = visible_area::origin().x;
    if (n > 1 && width - 14 < n * (w - 9)) {
        fStep = (width - (w + 14)) / (n - 1);
        fStart = left + 7;
    } else {
        fStep = w - 9;
        fStart = left + (width - n * fStep) / 2;
    }
}

std::vector<float> CCardManager::handXs() {
    float start = 0, step = 0;
    const int n = handCount();
    computeCardinterval(n, start, step);
    std::vector<float> xs;
    // The start is a left edge, so half a card width is added to get the card's middle.
    for (int i = 0; i < n; ++i) xs.push_back(start + i * step + m_nCardWidth / 2);
    return xs;
}

// Places the whole hand at once, without animation, because it runs again for each card that
// arrives. The y is left as it is.
void CCardManager::adjustPostionWhenDeal() {
    const std::vector<float> xs = handXs();
    for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
        CCard* card = handCard(i);
        card->setOrigin(xs[i], card->getPositionY());
        card->setPosition(xs[i], card->getPositionY());
        card->setVisible(true);
    }
}

void CCardManager::adjustPostionAfterThrow() {
    const std::vector<float> xs = handXs();
    for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
        CCard* card = handCard(i);
        // An earlier slide may still be running; two moves on one card would pull it to different
        // places. Stopping by tag leaves the card's other actions alone.
        card->stopActionByTag(kActionLayout);
        // The home position is the end of the slide, already valid while the card is still moving.
        card->setOrigin(xs[i], card->getPositionY());
        eng::Action* move = eng::MoveTo::create(kThrowMove, eng::Point(xs[i], card->getPositionY()));
        move->setTag(kActionLayout);
        card->runAction(move);
    }
}

// Replaces the hand by fresh sprites in sorted order. It needs the batch from createCards and does
// nothing without it.
void CCardManager::showSelfCards(int* ids, int n) {
    if (!m_pBatch) return;
    int sorted[SK_MAX_UNITE_CARDS];
    // The sort skips negative ids and then writes fewer than n entries, so -1 marks the slots that
    // get no card.
    std::fill(std::begin(sorted), std::end(sorted), -1);
    sortCardByValue(ids, sorted, std::clamp(n, 0, SK_MAX_UNITE_CARDS));
    if (m_pDealSource) m_pDealSource->setVisible(false);
    // Sprites leave the batch before the array is emptied, as the array is the list used to find
    // them.
    for (int i = 0; i < handCount(); ++i) handCard(i)->removeFromParent();
    m_pHandCards->removeAllObjects();
    const eng::Point centre = visible_area::center();
    const float base = baseLineY();
    for (int i = 0; i < std::min(m_nMaxCards, SK_MAX_UNITE_CARDS); ++i) {
        if (sorted[i] < 0) continue;
        CCard* card = CCard::createWithID(sorted[i], CCard::kHandBase);
        if (!card) continue;
        card->setPosition(centre.x, base);
        m_pBatch->addChild(card, 2 * m_nDeckSize);
        m_pHandCards->addObject(card);
    }
    const std::vector<float> xs = handXs();
    for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
        CCard* card = handCard(i);
        card->stopAllActions();
        card->setOrigin(xs[i], base);
        card->setPosition(xs[i], base);
        card->setSelected(false);
        card->setVisible(true);
    }
}

// Keeps the ids in deal order: callback3 uses the round number as the index, so they must be set
// before the first card reaches seat 0. A null pointer leaves the list empty.
void CCardManager::setUserCards(int* ids, int n) {
    m_handIDs.clear();
    for (int i = 0; ids && i < n; ++i) m_handIDs.push_back(ids[i]);
}

// Turns the cards already in hand into the sorted ones by changing ids only; the sprites keep
// their places. If there are more ids than hand cards, the surplus is ignored.
void CCardManager::setUserCardsAfterSort(int* ids, int n) {
    int sorted[SK_MAX_UNITE_CARDS] = {};
    n = std::clamp(n, 0, SK_MAX_UNITE_CARDS);
    sortCardByValue(ids, sorted, n);
    for (int i = 0; i < n && i < handCount(); ++i) handCard(i)->setId(sorted[i]);
}

void CCardManager::dealDone(int* ids, int n) { setUserCardsAfterSort(ids, n); }

// ---- deal ----

void CCardManager::beginDeal(float) {
    m_nDealt = 0;
    m_nFirstSeat = 0;
    m_nRound = 0;
    m_nCurrentSeat = 0;
    m_nArrived = 0;
    if (m_pDealSource) m_pDealSource->setVisible(true);
    if (m_pScene) {
        for (int tag : {kTagRightCount, kTagLeftCount, kTagLeftPile, kTagRightPile}) {
            if (eng::Node* node = m_pScene->getChildByTag(tag)) node->setVisible(true);
        }
    }
    for (int i = 0; i < m_nSeats; ++i) m_cardsLeft[i] = m_nHandSize;
}

// Sends one deck card on its way per call and returns true once the last one has left, which is
// before it has arrived. With 54 cards and 3 kept back, 51 cards go out, 17 to each of three
// seats.
bool CCardManager::dealCards(float) {
    const int last = m_nDeckSize - m_nCardsLeft;
    if (m_nDealt >= last) return true;
    auto* card = static_cast<CCard*>(m_pDeckCards->objectAtIndex(static_cast<std::size_t>(m_nDealt)));
    if (card) {
        const eng::Point top = visible_area::topLeft();
        const eng::Point topRight = visible_area::topRight();
        eng::Point target;
        eng::SEL_CallFuncND done = nullptr;
        switch (m_nCurrentSeat) {
        case 2:
            target = eng::Point(topRight.x - 97, topRight.y - 213);
            done = callfuncND_selector(CCardManager::callback1);
            break;
        case 1:
            target = eng::Point(top.x + 97, top.y - 213);
            done = callfuncND_selector(CCardManager::callback2);
            break;
        default:
            target = eng::Point(visible_area::center().x, baseLineY());
            done = callfuncND_selector(CCardManager::callback3);
            break;
        }
        card->setVisible(true);
        // The round is fixed at launch, since m_nRound may have moved on by the time the card
        // lands.
        card->runAction(eng::Sequence::create(eng::MoveTo::create(kDealMove, target),
                                              eng::CallFuncND::create(this, done, roundData(m_nRound)), nullptr));
    }
    // Seats are served in the order 0, 2, 1. A round is complete when the turn is back at
    // m_nFirstSeat, so the fourth card is the first of round 1.
    m_nCurrentSeat = m_nCurrentSeat == 0 ? 2 : (m_nCurrentSeat == 2 ? 1 : 0);
    ++m_nDealt;
    if (m_nDealt >= last) {
        if (m_pDealSource) m_pDealSource->setVisible(false);
        return true;
    }
    if (m_nCurrentSeat == m_nFirstSeat) ++m_nRound;
    return false;
}

// Arrivals are counted apart from departures, so DealDone is posted when the last card has landed
// rather than when it left. A move that is stopped midway runs no callback and is not counted.
void CCardManager::finishDealMove() {
    ++m_nArrived;
    if (m_nArrived == m_nDeckSize - m_nCardsLeft) eng::NotificationCenter::getInstance()->postNotification("DealDone");
}

// The pile picture stands for the landed card, so the flying sprite is hidden. Rounds count from 0
// and each gives the seat one card, so round 16 shows as 17.
void CCardManager::callback1(eng::Node* card, void* data) {
    if (card) card->setVisible(false);
    if (auto* label = m_pScene ? dynamic_cast<NumberLabel*>(m_pScene->getChildByTag(kTagRightCount)) : nullptr)
        label->setNumber(roundOf(data) + 1);
    finishDealMove();
}

void CCardManager::callback2(eng::Node* card, void* data) {
    if (card) card->setVisible(false);
    if (auto* label = m_pScene ? dynamic_cast<NumberLabel*>(m_pScene->getChildByTag(kTagLeftCount)) : nullptr)
        label->setNumber(roundOf(data) + 1);
    finishDealMove();
}

void CCardManager::callback3(eng::Node* card, void* data) {
    if (card) card->setVisible(false);
    const int round = roundOf(data);
    // A deal longer than the ids handed over gives no card rather than an
    // unknown one.
    if (round >= 0 && round < static_cast<int>(m_handIDs.size()) && m_pBatch) {
        if (CCard* mine = CCard::createWithID(m_handIDs[static_cast<std::size_t>(round)], CCard::kHandBase)) {
            // Hidden until adjustPostionWhenDeal has given it its place, so it does not flash at
            // the centre of the hand.
            mine->setVisible(false);
            mine->setPosition(visible_area::center().x, baseLineY());
            m_pBatch->addChild(mine, 2 * m_nDeckSize);
            m_pHandCards->addObject(mine);
            adjustPostionWhenDeal();
        }
    }
    finishDealMove();
}

// The cards kept back are the end of the deck array, which dealCards does not reach: with 54 cards
// and 3 left, indices 53, 52 and 51.
void CCardManager::hideBottom() {
    for (int i = m_nDeckSize - 1; i >= m_nDeckSize - m_nCardsLeft && i >= 0; --i) {
        if (eng::Ref* card = m_pDeckCards->objectAtIndex(static_cast<std::size_t>(i)))
            static_cast<eng::Node*>(card)->setVisible(false);
    }
}

// Breaks off a running deal. Stopping the sequences also drops their callbacks, so cards still in
// flight add nothing to the hand or the counts.
void CCardManager::stopAllactionsWhenDeal() {
    for (eng::Ref* r : *m_pDeckCards) {
        auto* card = static_cast<eng::Node*>(r);
        card->stopAllActions();
        card->setVisible(false);
    }
    for (int i = 0; i < handCount(); ++i) handCard(i)->stopAllActions();
}

// Takes n off the seat's count. Seat 1 uses the left label and any other index the right one; a
// count of 0 is still shown, while a negative one hides the label.
void CCardManager::updateOtherCards(int nDrawIndex, int n) {
    int& left = m_cardsLeft[nDrawIndex];
    left -= n;
    if (!m_pScene) return;
    auto* label = dynamic_cast<NumberLabel*>(m_pScene->getChildByTag(nDrawIndex == 1 ? kTagLeftCount : kTagRightCount));
    if (!label) return;
    if (left < 0) {
        label->setVisible(false);
        return;
    }
    label->setVisible(true);
    label->setNumber(left);
}

int CCardManager::getOtherCardsCount(int nDrawIndex) const {
    // Looks the seat up without adding an entry, so asking about an unknown seat gives 0 and
    // changes nothing.
    auto it = m_cardsLeft.find(nDrawIndex);
    return it == m_cardsLeft.end() ? 0 : it->second;
}

// ---- thrown and shown cards ----

eng::Node* CCardManager::getThrowNode(int nDrawIndex) const {
    if (nDrawIndex < 0 || nDrawIndex >= static_cast<int>(m_throwNodes.size())) return nullptr;
    return m_throwNodes[static_cast<std::size_t>(nDrawIndex)];
}

// Index -1 clears all seats. The slot is set to null through the reference, so getThrowNode does
// not hand out a removed node.
void CCardManager::clearThrowCards(int nDrawIndex) {
    for (int d = 0; d < static_cast<int>(m_throwNodes.size()); ++d) {
        if (nDrawIndex != -1 && d != nDrawIndex) continue;
        eng::Node*& node = m_throwNodes[static_cast<std::size_t>(d)];
        if (!node) continue;
        node->removeFromParent();
        node = nullptr;
    }
}

// Creates the seat's scroll view on first use and returns the same one later; viewSize therefore
// counts only in the first call that succeeds. The left view starts 26 to the right of its panel,
// the right one is placed to the left of its panel.
eng::Node* CCardManager::ensureSideView(int nDrawIndex, const eng::Size& viewSize) {
    eng::ScrollView*& view = nDrawIndex == 1 ? m_pLeftView : m_pRightView;
    if (view || !m_pScene) return view;
    view = eng::ScrollView::create(viewSize);
    if (!view) return nullptr;
    view->setAnchorPoint(eng::Point(0, 0));
    const eng::Node* panel = m_pScene->getChildByTag(nDrawIndex == 1 ? 33 : 34);
    const float px = panel ? panel->getPositionX() : 0;
    const float pw = panel ? panel->getContentSize().width : 0;
    const float x = nDrawIndex == 1 ? px + pw + 26 : px - 26 - 447;
    view->setPosition(x, visible_area::topLeft().y - 117 - viewSize.height);
    view->setTouchEnabled(false);
    view->setDirection(eng::ScrollViewDirection::Horizontal);
    m_pScene->addChild(view, 1);
    return view;
}

// Lays out a seat's throw and records its node. Clear the seat first, as opeGameDXXW does: the
// slot is overwritten, and clearThrowCards can then no longer find the previous node. A
// three-with-two throw is also reordered inside unite itself.
void CCardManager::createThrowCards(int nDrawIndex, _tagUNITE_TYPE& unite) {
    if (nDrawIndex < 0 || nDrawIndex >= static_cast<int>(m_throwNodes.size()) || !m_pScene) return;
    int ids[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(ids), std::end(ids), -1);
    sortThrowCards(unite, ids);
    const int count = cardsOf(unite);
    const int h = m_nThrowHeight, tw = m_nThrowWidth, s = m_nThrowStep;
    eng::Node* batch = createCardBatch(kThrowBatchCapacity);
    // Only side seats break into two rows. The first ten cards fill the lower row from the left;
    // the rest fill the upper row from the right, card 10 at 9 * s and card 11 at 8 * s.
    const bool twoRows = nDrawIndex != 0 && count > kThrowRow;
    for (int k = 0; k < count; ++k) {
        SpriteCard* card = SpriteCard::createWithID(ids[k], SpriteCard::kThrowBase);
        if (!card) continue;
        card->setAnchorPoint(eng::Point(0, 0.5f));
        if (twoRows && k >= kThrowRow) card->setPosition(static_cast<float>((19 - k) * s), h / 2 + 60.0f);
        else card->setPosition(static_cast<float>(k * s), static_cast<float>(h / 2));
        batch->addChild(card);
    }
    // One step for each card after the first plus one full width: five cards with step 40 and
    // width 90 take 4 * 40 + 90 = 250.
    if (twoRows) batch->setContentSize(eng::Size(static_cast<float>(9 * s + tw), static_cast<float>(h + 60)));
    else batch->setContentSize(eng::Size(static_cast<float>(std::max(0, count - 1) * s + tw), static_cast<float>(h)));
    if (nDrawIndex == 0) {
        batch->setAnchorPoint(eng::Point(0.5f, 0));
        const eng::Node* panel = m_pScene->getChildByTag(32);
        batch->setPosition(visible_area::center().x, panel ? panel->getPositionY() : 0);
        m_pScene->addChild(batch, 1);
    } else {
        const eng::Size viewSize(static_cast<float>(9 * s + tw), static_cast<float>(h + 60));
        auto* view = static_cast<eng::ScrollView*>(ensureSideView(nDrawIndex, viewSize));
        if (!view) return;
        view->setContainer(batch);
        // The view is 60 higher than one row, so 30 centres a single row. The right seat's cards
        // are pushed against the view's right edge: a view 450 wide and a row of 250 give an
        // offset of 200.
        const float offsetY = twoRows ? 0 : 30;
        const float offsetX = nDrawIndex == 1 ? 0 : viewSize.width - batch->getContentSize().width;
        view->setContentOffset(eng::Point(offsetX, offsetY), false);
    }
    m_throwNodes[static_cast<std::size_t>(nDrawIndex)] = batch;
}

// Shows a set of cards in rows of eight for a short while. No pointer to the node is kept, since
// it removes itself when kOtherCardsShown has passed.
void CCardManager::createOtherCards(int nDrawIndex, _tagUNITE_TYPE& unite) {
    if (nDrawIndex < 0 || !m_pScene) return;
    int ids[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(ids), std::end(ids), -1);
    sortThrowCards(unite, ids);
    const int count = cardsOf(unite);
    const int h = m_nThrowHeight, tw = m_nThrowWidth, s = m_nThrowStep;
    eng::Node* batch = createCardBatch(kThrowBatchCapacity);
    for (int k = 0; k < count; ++k) {
        SpriteCard* card = SpriteCard::createWithID(ids[k], SpriteCard::kThrowBase);
        if (!card) continue;
        card->setAnchorPoint(eng::Point(0, 0.5f));
        float x = 0, y = static_cast<float>(h / 2);
        // Up to 8 cards form one row. From 9 to 16 the second row is aligned right: with 12 cards,
        // card 8 gets x 4 * s and card 11 gets 7 * s. Above 16 the middle row is full and the
        // third is aligned right: with 20 cards, card 16 again starts at 4 * s.
        if (count <= kOtherRow) {
            x = static_cast<float>(k * s);
        } else if (k < kOtherRow) {
            x = static_cast<float>(k * s);
            y = h / 2 + 45.0f;
        } else if (count > 2 * kOtherRow && k >= 2 * kOtherRow) {
            x = static_cast<float>((k - count + kOtherRow) * s);
            y = h / 2 - 45.0f;
        } else if (count > 2 * kOtherRow) {
            x = static_cast<float>((k - kOtherRow) * s);
        } else {
            x = static_cast<float>((k - count + kOtherRow) * s);
        }
        card->setPosition(x, y);
        batch->addChild(card);
    }
    if (count <= kOtherRow)
        batch->setContentSize(eng::Size(static_cast<float>(std::max(0, count - 1) * s + tw), static_cast<float>(h)));
    else batch->setContentSize(eng::Size(static_cast<float>(7 * s + tw), static_cast<float>(h + 45)));
    const eng::Point top = visible_area::topLeft();
    if (nDrawIndex == 1 || nDrawIndex == 2) {
        const eng::Node* panel = m_pScene->getChildByTag(nDrawIndex == 1 ? 33 : 34);
        const float px = panel ? panel->getPositionX() : 0;
        const float pw = panel ? panel->getContentSize().width : 0;
        // The anchor is the corner next to the panel, so a wider set grows away from it on either
        // side.
        batch->setAnchorPoint(nDrawIndex == 1 ? eng::Point(0, 1) : eng::Point(1, 1));
        batch->setPosition(nDrawIndex == 1 ? px + pw + 26 : px - 26, top.y - 90);
    }
    m_pScene->addChild(batch, 1);
    batch->runAction(
        eng::Sequence::create(eng::DelayTime::create(kOtherCardsShown), eng::RemoveSelf::create(), nullptr));
}

// Removes one hand card for each id, so an id given twice takes two equal cards. Ids not in the
// hand are skipped. The gaps remain until adjustPostionAfterThrow closes them.
void CCardManager::removeThrowCards(int* ids, int n) {
    for (int i = 0; ids && i < n; ++i) {
        for (int j = 0; j < handCount(); ++j) {
            CCard* card = handCard(j);
            if (card->getId() != ids[i]) continue;
            card->removeFromParent();
            m_pHandCards->removeObjectAtIndex(static_cast<std::size_t>(j));
            break;
        }
    }
}

void CCardManager::clearOtherCards() {
    for (eng::Ref* r : *m_pOtherCards) static_cast<eng::Node*>(r)->removeFromParent();
    m_pOtherCards->removeAllObjects();
}

// ---- rounds ----

void CCardManager::opeGameDXXW(int nDrawIndex) {
    m_pPreSelection->removeAllObjects();
    CSKGameWinApp* app = getGameWinApp();
    if (!app || !app->IsGameRunning()) return;
    stopAllactionsWhenDeal();
    if (m_pScene) {
        for (int tag : {kTagLeftPile, kTagRightPile}) {
            if (eng::Node* node = m_pScene->getChildByTag(tag)) node->setVisible(true);
        }
    }
    if (!app->IsWaittingThrow()) return;
    for (int d = 0; d < m_nSeats; ++d) clearThrowCards(d);
    const auto* info = static_cast<const unsigned char*>(app->GetPublicInfo());
    if (!info) return;
    _tagUNITE_TYPE unite;
    // The throw lies behind one int in the public info. It is copied out because that address need
    // not be aligned for the type, and because sorting may reorder the ids in place.
    std::memcpy(&unite, info + sizeof(int), sizeof(unite));
    createThrowCards(nDrawIndex, unite);
}

// Clears the hand for a new game but keeps the deck sprites, which only go back to the place
// createCards gave them. The arrays from init must exist.
void CCardManager::reset() {
    m_bTouchBegan = false;
    m_bMoved = false;
    m_nFirstHit = -1;
    m_nTapIndex = -1;
    m_pPreSelection->removeAllObjects();
    if (m_pDealSource) m_pDealSource->setVisible(false);
    for (eng::Array* a : {m_pHandCards, m_pSpareCards}) {
        for (eng::Ref* r : *a) static_cast<eng::Node*>(r)->removeFromParent();
        a->removeAllObjects();
    }
    const eng::Point at(visible_area::center().x, visible_area::topLeft().y - 213);
    for (eng::Ref* r : *m_pDeckCards) static_cast<eng::Node*>(r)->setPosition(at);
    clearOtherCards();
    resetReMind();
}

// ---- sorting ----

void CCardManager::sortCardByValue(const int* src, int* out, int n) {
    const int d = m_nDecks;
    // Thirteen value buckets of 4 x decks slots (copy x 4 + suit) and a
    // joker bucket of 2 x decks slots (joker x decks + copy).
    std::vector<int> buckets(static_cast<std::size_t>(13 * 4 * d), -1);
    std::vector<int> jokers(static_cast<std::size_t>(2 * d), -1);
    std::vector<int> overflow;
    for (int i = 0; src && i < n; ++i) {
        const int id = src[i];
        if (id < 0) continue;
        const int c = id % 54;
        bool placed = false;
        for (int copy = 0; copy < d && !placed; ++copy) {
            // Each further copy of a card takes the next free slot. With two decks, id 68 is card
            // 14, value 1 and suit 1: it goes to 1 * 8 + 0 + 1 = 9, and a second copy to 13.
            int& slot = c >= 52 ? jokers[static_cast<std::size_t>((c - 52) * d + copy)]
                                : buckets[static_cast<std::size_t>((c % 13) * 4 * d + copy * 4 + c / 13)];
            if (slot == -1) {
                slot = id;
                placed = true;
            }
        }
        // More copies than decks: kept at the end rather than lost.
        if (!placed) overflow.push_back(id);
    }
    int k = 0;
    auto put = [&](int id) {
        if (id >= 0 && k < n) out[k++] = id;
    };
    for (int s = 2 * d - 1; s >= 0; --s) put(jokers[static_cast<std::size_t>(s)]);
    auto bucket = [&](int b) {
        for (int suit = 3; suit >= 0; --suit)
            for (int copy = 0; copy < d; ++copy) put(buckets[static_cast<std::size_t>(b * 4 * d + copy * 4 + suit)]);
    };
    bucket(0);
    for (int b = 12; b >= 1; --b) bucket(b);
    for (int id : overflow) put(id);
}

// Puts the three equal faces before the pair, each group by falling shape: faces 9 7 9 7 7 become
// 7 7 7 9 9. Any other set returns false with ids unchanged, since sorting works on a copy.
bool CCardManager::sortCardByNum(int* ids, int n) {
    if (!ids || n != 5) return false;
    int counts[SK_FACE_SLOTS] = {};
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) return false;
        ++counts[SK_GetCardIndex(ids[i], 0)];
    }
    int threeFace = -1, coupleFace = -1;
    for (int i = 0; i < n; ++i) {
        const int face = SK_GetCardIndex(ids[i], 0);
        if (counts[face] == 3) threeFace = face;
        else if (counts[face] == 2) coupleFace = face;
        else return false;
    }
    if (threeFace < 0 || coupleFace < 0) return false;
    int k = 0;
    int sorted[5];
    for (int face : {threeFace, coupleFace}) {
        for (int shape = 5; shape >= 0; --shape) {
            for (int i = 0; i < n; ++i) {
                if (SK_GetCardIndex(ids[i], 0) == face && SK_GetCardShape(ids[i], 0) == shape) sorted[k++] = ids[i];
            }
        }
    }
    std::copy(sorted, sorted + 5, ids);
    return true;
}

// Fills out with the display order. A three-with-two that sortCardByNum refuses falls through to
// the value sort.
void CCardManager::sortThrowCards(_tagUNITE_TYPE& unite, int* out) {
    const int count = cardsOf(unite);
    if (unite.nCardType == SK_CT_THREE_COUPLE && sortCardByNum(unite.nCardIDs, count)) {
        std::copy(unite.nCardIDs, unite.nCardIDs + count, out);
        return;
    }
    sortCardByValue(unite.nCardIDs, out, count);
    if (unite.nCardType != SK_CT_ABT_SINGLE) return;
    // Aces lead after the value sort; in a run they end it.
    std::stable_partition(out, out + count, [](int id) { return id < 0 || SK_GetCardIndex(id, 0) != 1; });
}
