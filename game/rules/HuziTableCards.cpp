// The table cards of the Huzi card manager outside the own hand: the thrown
// and the caught card, the discard rows, the laid-down groups with their
// fly-in animations, the settlement display and the chi and bi strips.
#include <algorithm>
#include <cmath>

#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "framework/BaseGame.h"
#include "game/rules/HuziCardManager.h"
#include "game/rules/MyCard.h"

namespace {

constexpr float kFlight = 0.3f;
// Shorter than kFlight on purpose of order: a card on its way to the discard row has faded out
// completely before the end of the flight puts the small row card in its place.
constexpr float kFade = 0.25f;
constexpr float kOwnThrowMove = 0.1f;
constexpr float kGroupWait = 0.5f;
constexpr float kPaoWait = 0.5f;
// Cards of a laid-down column overlap by this much.
constexpr float kLaidOverlap = 4;

// The cast is unchecked, so the tags looked up here must be given to CMyCard nodes only. A missing
// holder or a missing child both give null, which the getters below turn into -1.
CMyCard* cardIn(eng::Node* holder, int tag) {
    return holder ? static_cast<CMyCard*>(holder->getChildByTag(tag)) : nullptr;
}

// Unused places of a unit hold -1 and are not counted: ids {5, 6, 7, -1} give 3.
int realCards(const _tagCARDS_UNIT& unit) {
    return static_cast<int>(
        std::count_if(std::begin(unit.nCardIDs), std::end(unit.nCardIDs), [](int id) { return id >= 0; }));
}

}  // namespace

// ---- holders of the thrown and the caught card ----

eng::Node* CHuziCardManager::makeHolder(CMyCard* card, const eng::Point& at) {
    eng::Node* holder = createCardBatch(29);
    const eng::Size s(std::trunc(card->getContentSize().width), std::trunc(card->getContentSize().height));
    holder->setContentSize(s);
    holder->setAnchorPoint(eng::Point(0, 0));
    holder->setPosition(at);
    card->setPosition(s.width / 2, s.height / 2);
    m_pScene->addChild(holder, 2);
    return holder;
}

void CHuziCardManager::createThrowCard(int nSeat, int nCardID) {
    if (nSeat < 0 || nSeat >= m_nSeats || !m_pScene) return;
    // A card still on its way to the discard row gets there first.
    if (m_pThrowHolder) clearThrowCards(nSeat);
    CMyCautchCard* card = CMyCautchCard::createWithID(nCardID, "game_cardcautch.png");
    if (!card) return;
    // True means that no discard is pending. A card that has just been thrown must not reach a
    // discard row when its holder is cleared; only the three-argument addCostCards sets the flag
    // to false.
    m_bThrowCosted = true;
    card->setSeat(nSeat);
    card->setKind(CMyCard::kKindThrown);
    card->showLight(true);
    const eng::Point at = throwHolderAt(nSeat);
    m_pThrowHolder = makeHolder(card, eng::Point(std::trunc(at.x), std::trunc(at.y)));
    m_pThrowHolder->addChild(card, kHandZ, kTagThrown);
    // Only the own seat's throw is animated here. The move takes 0.1 s and the fade 0.25 s, and
    // removeThrowCards is called at the end of the move, so it does not wait for the fade.
    if (nSeat != 0) return;
    card->setOpacity(0);
    card->runAction(eng::FadeIn::create(kFade));
    const eng::Point end = ownThrowFlightEnd(std::trunc(card->getContentSize().height));
    m_pThrowHolder->runAction(
        eng::Sequence::create(eng::MoveTo::create(kOwnThrowMove, end),
                              eng::CallFunc::create([this, nCardID] { removeThrowCards(nCardID); }), nullptr));
}

// Mirrors createThrowCard for the caught card, but runs the same flight for each seat: from the
// top centre of the visible area to caughtTarget. A caught card still flying to a discard row is
// filed first, through clearCautchCards(int).
void CHuziCardManager::createCautchCard(int nSeat, int nCardID, bool bCovered) {
    if (nSeat < 0 || nSeat >= m_nSeats || !m_pScene) return;
    if (m_pCautchHolder) clearCautchCards(nSeat);
    CMyCautchCard* card = CMyCautchCard::createWithID(nCardID, "game_cardcautch.png");
    if (!card) return;
    m_bCautchCosted = true;
    card->setSeat(nSeat);
    card->setKind(CMyCard::kKindCaught);
    // showFace receives the covered flag itself, so true stands for a covered card, as in
    // coverByKind. The light is shown only on an open card.
    card->showFace(bCovered);
    card->showLight(!bCovered);
    const eng::Point t = caughtTarget(nSeat);
    m_pCautchHolder = makeHolder(card, eng::Point(visible_area::center().x, visible_area::topLeft().y - 135));
    m_pCautchHolder->addChild(card, kHandZ, kTagCaught);
    card->setOpacity(0);
    card->runAction(eng::FadeIn::create(kFade));
    m_pCautchHolder->runAction(eng::MoveTo::create(kFlight, eng::Point(std::trunc(t.x), std::trunc(t.y))));
}

int CHuziCardManager::getThrowCardID() {
    CMyCard* c = cardIn(m_pThrowHolder, kTagThrown);
    return c ? c->getId() : -1;
}
int CHuziCardManager::getThrowCardIndex() {
    CMyCard* c = cardIn(m_pThrowHolder, kTagThrown);
    return c ? c->getSeat() : -1;
}
int CHuziCardManager::getCautchCardID() {
    CMyCard* c = cardIn(m_pCautchHolder, kTagCaught);
    return c ? c->getId() : -1;
}
int CHuziCardManager::getCautchCardIndex() {
    CMyCard* c = cardIn(m_pCautchHolder, kTagCaught);
    return c ? c->getSeat() : -1;
}

// Drops the holder without filing its card in a discard row. Use the overload with an argument
// when a pending discard must still arrive.
void CHuziCardManager::clearThrowCards() {
    if (m_pThrowHolder) m_pThrowHolder->removeFromParent();
    m_pThrowHolder = nullptr;
}

void CHuziCardManager::clearCautchCards() {
    if (m_pCautchHolder) m_pCautchHolder->removeFromParent();
    m_pCautchHolder = nullptr;
}

// The argument is ignored: the row belongs to the seat stored on the card, which may differ from
// the seat that throws next. A pending discard is completed at once, without the rest of its
// flight.
void CHuziCardManager::clearThrowCards(int) {
    // Both values live on the card inside the holder, so they must be read before the holder is
    // removed; afterwards the getters answer -1.
    const int seat = getThrowCardIndex(), id = getThrowCardID();
    clearThrowCards();
    if (!m_bThrowCosted && seat != -1 && id != -1) {
        // Set before the card is filed, so that the end of the flight finds the discard done and
        // does not add the card a second time.
        m_bThrowCosted = true;
        addCostCards(seat, id);
    }
}

void CHuziCardManager::clearCautchCards(int) {
    const int seat = getCautchCardIndex(), id = getCautchCardID();
    clearCautchCards();
    if (!m_bCautchCosted && id != -1) {
        m_bCautchCosted = true;
        addCostCards(seat, id);
    }
}

// ---- discard rows ----

eng::Array* CHuziCardManager::getDiscardRow(int nSeat) const {
    return nSeat >= 0 && nSeat < static_cast<int>(m_discardRows.size()) ? m_discardRows[static_cast<std::size_t>(nSeat)]
                                                                        : nullptr;
}

eng::Array* CHuziCardManager::getLaidCards(int nSeat) const {
    return nSeat >= 0 && nSeat < static_cast<int>(m_laidCards.size()) ? m_laidCards[static_cast<std::size_t>(nSeat)]
                                                                      : nullptr;
}

// Starts the flight to the discard row; the row itself changes only when the flight ends or is cut
// short. nSource 2 takes the thrown card and 9 the caught one, any other value does nothing. The
// id comes from the card in the holder, not from nCardID. The costed flag is false for as long as
// the card is under way.
void CHuziCardManager::addCostCards(int nSeat, int nCardID, int nSource) {
    eng::Array* row = getDiscardRow(nSeat);
    if (!row) return;
    const bool thrown = nSource == 2;
    if (!thrown && nSource != 9) return;
    eng::Node*& holder = thrown ? m_pThrowHolder : m_pCautchHolder;
    CMyCard* card = cardIn(holder, thrown ? kTagThrown : kTagCaught);
    if (!card) return;
    (thrown ? m_bThrowCosted : m_bCautchCosted) = false;
    const int id = card->getId();
    // The row's present count is the index the card will get: with 4 cards in the row, indexes 0
    // to 3, the flight ends at place 4.
    const eng::Point target = discardFlightEnd(nSeat, static_cast<int>(row->count()));
    const eng::Size s = holder->getContentSize();
    card->runAction(
        eng::Spawn::create(eng::ScaleTo::create(kFlight, getLayoutCardWidth() / card->getContentSize().width,
                                                getLayoutCardHeight() / card->getContentSize().height),
                           eng::FadeOut::create(kFade), nullptr));
    // The lambda needs the node of this flight. The member that holder refers to may point to a
    // newer holder by the time the flight ends.
    eng::Node* flying = holder;
    holder->runAction(
        eng::Sequence::create(eng::MoveTo::create(kFlight, eng::Point(target.x - s.width / 2, target.y - s.height / 2)),
                              eng::CallFunc::create([this, flying, thrown, nSeat, id] {
                                  eng::Node*& current = thrown ? m_pThrowHolder : m_pCautchHolder;
                                  // Only the pointer to this flight's own holder is reset; a card
                                  // put on the table in the meantime keeps its holder.
                                  if (current == flying) current = nullptr;
                                  flying->removeFromParent();
                                  bool& costed = thrown ? m_bThrowCosted : m_bCautchCosted;
                                  // The flag is already true when the clear functions have filed
                                  // the card or a pao has taken it, and then nothing is added
                                  // here.
                                  if (!costed && nSeat >= 0 && id >= 0) {
                                      costed = true;
                                      addCostCards(nSeat, id);
                                  }
                              }),
                              nullptr));
    (void)nCardID;
}

// Adds the card to the row at once, without animation. Both the end of a flight and a flight cut
// short finish here.
void CHuziCardManager::addCostCards(int nSeat, int nCardID) {
    eng::Array* row = getDiscardRow(nSeat);
    if (!row || !m_pBatch) return;
    CMyLayoutCard* card = CMyLayoutCard::createWithID(nCardID, "game_cardlayout.png");
    if (!card) return;
    card->setKind(CMyCard::kKindThrown);
    card->setSeat(nSeat);
    m_pBatch->addChild(card, kHandZ);
    row->addObject(card);
    layoutDiscardRow(nSeat);
}

// Replaces the whole row. The array must provide HUZI_HAND_SLOTS entries, where -1 is an empty
// slot and is skipped without leaving a gap; a null array just empties the row.
void CHuziCardManager::createThrowCards(int nSeat, const int* ids, int nKind) {
    eng::Array* row = getDiscardRow(nSeat);
    if (!row || !m_pBatch) return;
    // The nodes are taken off the table first, because the row is the list through which they are
    // found.
    for (eng::Ref* r : *row) static_cast<eng::Node*>(r)->removeFromParent();
    row->removeAllObjects();
    for (int i = 0; ids && i < HUZI_HAND_SLOTS; ++i) {
        if (ids[i] == -1) continue;
        CMyLayoutCard* card = CMyLayoutCard::createWithID(ids[i], "game_cardlayout.png");
        if (!card) continue;
        card->setKind(nKind);
        card->setSeat(nSeat);
        m_pBatch->addChild(card, kHandZ);
        row->addObject(card);
    }
    layoutDiscardRow(nSeat);
}

// A card's place depends on its index alone, so the complete row can be laid out again after each
// change.
void CHuziCardManager::layoutDiscardRow(int nSeat) {
    eng::Array* row = getDiscardRow(nSeat);
    if (!row) return;
    for (std::size_t k = 0; k < row->count(); ++k) {
        auto* card = static_cast<CMyCard*>(row->objectAtIndex(k));
        card->setPosition(discardPlace(nSeat, static_cast<int>(k)));
        card->setVisible(true);
    }
}

// ---- laid-down groups ----

std::vector<CMyCard*> CHuziCardManager::getLaidColumns(int nSeat) const {
    std::vector<CMyCard*> bases;
    if (eng::Array* laid = getLaidCards(nSeat)) {
        for (eng::Ref* r : *laid) {
            auto* card = static_cast<CMyCard*>(r);
            if (!card->getLower()) bases.push_back(card);
        }
    }
    return bases;
}

// Also serves as the index of the next free column: with two groups laid, at 0 and 1, a new one
// flies to index 2.
int CHuziCardManager::laidGroupCount(int nSeat) const { return static_cast<int>(getLaidColumns(nSeat).size()); }

// nPlace counts from the bottom card, which is 0. An own sao shows only its third card while
// another seat's sao is fully covered; a smelly sao shows its third card and a ti its fourth at
// every seat. All other kinds lie open.
void CHuziCardManager::coverByKind(CMyCard* card, int nKind, int nPlace, bool bOwn) {
    bool covered = false;
    switch (nKind) {
    case HUZI_UNIT_SAO: covered = bOwn ? nPlace < 2 : true; break;
    case HUZI_UNIT_SMELLY_SAO: covered = nPlace < 2; break;
    case HUZI_UNIT_TI: covered = nPlace < 3; break;
    default: break;
    }
    card->showFace(covered);
}

// Lays or extends groups without animation. A card is looked up by id among those already laid: if
// ids 3, 4 and 5 lie there and the unit is {3, 4, 5, 6}, three cards are reused and only 6 is
// created. The new card goes to the end of the array, but since it gets a lower card it does not
// count as a column of its own.
void CHuziCardManager::layDownGroups(int nSeat, const std::vector<_tagCARDS_UNIT>& units, bool bOwn) {
    eng::Array* laid = getLaidCards(nSeat);
    if (!laid || !m_pBatch) return;
    for (const _tagCARDS_UNIT& unit : units) {
        CMyCard* previous = nullptr;
        int place = 0;
        for (int id : unit.nCardIDs) {
            if (id < 0) continue;
            CMyCard* card = nullptr;
            for (eng::Ref* r : *laid) {
                if (static_cast<CMyCard*>(r)->getId() == id) card = static_cast<CMyCard*>(r);
            }
            if (card) {
                // A group that grows keeps its place: its cards are taken over.
                unlinkCard(card, laid);
            } else {
                card = CMyLayoutCard::createWithID(id, "game_cardlayout.png");
                if (!card) continue;
                m_pBatch->addChild(card, kHandZ);
                laid->addObject(card);
            }
            // The place advances only for cards that are really laid, so skipped ids leave no hole
            // in the covering.
            coverByKind(card, unit.nKind, place++, bOwn);
            card->setClickable(true);
            card->showMask(false);
            card->setKind(CMyCard::kKindLaid);
            card->setSeat(nSeat);
            // The first card of the unit gets no lower link here and becomes the base; each
            // following card is stacked on the one before it.
            if (previous) {
                previous->setUpper(card);
                card->setLower(previous);
            }
            previous = card;
        }
    }
    adjustLaydownPostionWhenDeal(nSeat);
}

// Places the columns side by side from the group origin, with the sign of dir choosing the side
// they grow to. Inside a column each card sits one card height less the overlap above the one
// below: a height of 40 gives steps of 36.
void CHuziCardManager::adjustLaydownPostionWhenDeal(int nSeat) {
    const eng::Point origin = groupOrigin(nSeat);
    const int dir = groupDirection(nSeat);
    int i = 0;
    for (CMyCard* base : getLaidColumns(nSeat)) {
        const float x = std::trunc(origin.x) + dir * i * std::trunc(base->getContentSize().width);
        base->setPosition(x, origin.y);
        base->setVisible(true);
        if (base->getParent()) base->getParent()->reorderChild(base, kHandZ);
        // The z order falls by one per card going up, so each card covers the lower edge of the
        // card above it.
        int z = kHandZ;
        for (CMyCard *c = base->getUpper(), *below = base; c; below = c, c = c->getUpper()) {
            c->setPosition(below->getPositionX(),
                           below->getPositionY() + std::trunc(base->getContentSize().height) - kLaidOverlap);
            c->setVisible(true);
            if (c->getParent()) c->getParent()->reorderChild(c, --z);
        }
        ++i;
    }
}

// Packs at most four loose ids into one unit; places without an id stay -1 and are skipped when
// the group is laid.
void CHuziCardManager::createUnitSelfCards(int nSeat, int nKind, const int* ids, int n) {
    _tagCARDS_UNIT unit{{-1, -1, -1, -1}, -1, nKind};
    for (int i = 0; ids && i < n && i < 4; ++i) unit.nCardIDs[i] = ids[i];
    layDownGroups(nSeat, {unit}, true);
}

void CHuziCardManager::createUnitOtherCards(int nSeat, int nKind, const int* ids, int n) {
    _tagCARDS_UNIT unit{{-1, -1, -1, -1}, -1, nKind};
    for (int i = 0; ids && i < n && i < 4; ++i) unit.nCardIDs[i] = ids[i];
    layDownGroups(nSeat, {unit}, false);
}

void CHuziCardManager::createUnitSelfCards(int nSeat, std::vector<_tagCARDS_UNIT> units) {
    layDownGroups(nSeat, units, true);
}

void CHuziCardManager::createUnitOtherCards(int nSeat, std::vector<_tagCARDS_UNIT> units) {
    layDownGroups(nSeat, units, false);
}

// Seat 0 is the own seat. The choice matters for a sao, which is partly open for its owner and
// covered for the others.
void CHuziCardManager::createUnitCards(int nSeat, _tagCARDS_UNIT& unit) {
    if (nSeat < 0 || nSeat >= m_nSeats) return;
    if (nSeat == 0) createUnitSelfCards(nSeat, unit.nKind, unit.nCardIDs, 4);
    else createUnitOtherCards(nSeat, unit.nKind, unit.nCardIDs, 4);
}

void CHuziCardManager::createUnitCards(int nSeat, std::vector<_tagCARDS_UNIT> units) {
    if (nSeat < 0 || nSeat >= m_nSeats) return;
    if (nSeat == 0) createUnitSelfCards(nSeat, units);
    else createUnitOtherCards(nSeat, units);
}

void CHuziCardManager::clearUnitCards() {
    if (m_pUnitNode) m_pUnitNode->removeFromParent();
    m_pUnitNode = nullptr;
}

// Builds the enlarged groups that are shown before they fly to the table, one column per unit. It
// adds the node to the scene but does not store it; the caller has to keep it in m_pUnitNode.
eng::Node* CHuziCardManager::buildUnitNode(int nSeat, const std::vector<_tagCARDS_UNIT>& units) {
    eng::Node* node = createCardBatch(120);
    const float w = getCautchCardWidth(), h = getCautchCardHeight();
    const float step = std::trunc(0.4f * h);
    int lastCount = 0;
    for (std::size_t j = 0; j < units.size(); ++j) {
        int slot = 0;
        for (int id : units[j].nCardIDs) {
            if (id < 0) continue;
            CMyCautchCard* card = CMyCautchCard::createWithID(id, "game_cardcautch.png");
            if (!card) continue;
            coverByKind(card, units[j].nKind, slot, nSeat == 0);
            card->setPosition(j * w, slot * step);
            node->addChild(card, kHandZ - slot);
            ++slot;
        }
        lastCount = slot;
    }
    // A single group always gets the height of four cards, while several take the height from the
    // last unit's cards. With h = 100 the step is 40: a single group measures 220, several ending
    // in a group of three measure 100 + 40 * 2 = 180. flyUnitNode divides by this height.
    if (units.size() == 1) node->setContentSize(eng::Size(w, h + step * 3));
    else node->setContentSize(eng::Size(units.size() * w, h + 0.4f * h * std::max(0, lastCount - 1)));
    node->setPosition(groupAnimationStart(nSeat));
    m_pScene->addChild(node, 2);
    return node;
}

// fScaleY is the height wanted at the end, not a factor: for a node 220 high and fScaleY 120 the
// vertical scale becomes about 0.55. The width shrinks from the caught card size to the layout
// card size. A node without height keeps the vertical scale 1.
void CHuziCardManager::flyUnitNode(int nSeat, float fDelay, float fScaleY, const eng::Point& target) {
    if (!m_pUnitNode) return;
    const float nodeH = m_pUnitNode->getContentSize().height;
    eng::Node* node = m_pUnitNode;
    auto* fly = eng::Spawn::create(
        eng::ScaleTo::create(kFlight, getLayoutCardWidth() / getCautchCardWidth(), nodeH > 0 ? fScaleY / nodeH : 1.0f),
        eng::MoveTo::create(kFlight, target), nullptr);
    auto* done = eng::CallFunc::create([this, node, nSeat] {
        // Groups are laid only if this node is still the current one, so a flight that was
        // replaced or already finished changes nothing.
        if (m_pUnitNode == node) createUnitCardsCallback(nSeat);
    });
    if (fDelay > 0) node->runAction(eng::Sequence::create(eng::DelayTime::create(fDelay), fly, done, nullptr));
    else node->runAction(eng::Sequence::create(fly, done, nullptr));
}

void CHuziCardManager::createUnitCardsAni(int nSeat, _tagCARDS_UNIT& unit) {
    createUnitCardsAni(nSeat, std::vector<_tagCARDS_UNIT>{unit});
}

void CHuziCardManager::createUnitCardsAni(int nSeat, std::vector<_tagCARDS_UNIT> units) {
    if (nSeat < 0 || nSeat >= m_nSeats || !m_pScene || units.empty()) return;
    // Must come before m_animatedUnits is overwritten, since the groups of a running animation are
    // stored only there and would never be laid. It also brings laidGroupCount up to date, from
    // which the target column below is taken.
    finishAnimatedUnits();
    m_animatedUnits = units;
    m_nAnimatedSeat = nSeat;
    // Source 0 marks a flight of the unit node; 2 and 9 mark a pao flown by a thrown or caught
    // card. finishAnimatedUnits chooses its way to the end by this value.
    m_nAnimatedSource = 0;
    ++m_nAnimation;
    clearUnitCards();
    m_pUnitNode = buildUnitNode(nSeat, units);
    flyUnitNode(nSeat, kGroupWait, realCards(units.back()) * getLayoutCardHeight(),
                groupAnimationEnd(nSeat, laidGroupCount(nSeat)));
}

// Cuts the waiting time short: the node shown by createUnitCardsAni flies off at once. Its old
// actions are stopped first, otherwise the delayed flight would run beside the new one.
void CHuziCardManager::createUnitCards(int nSeat) {
    if (nSeat < 0 || nSeat >= m_nSeats || !m_pUnitNode) return;
    m_pUnitNode->stopAllActions();
    flyUnitNode(nSeat, 0, 3 * getLayoutCardHeight(), groupFlyEnd(nSeat, laidGroupCount(nSeat)));
}

// The end of a group flight. Resetting the seat to -1 marks that nothing is pending, and clearing
// the node makes a late callback fail its comparison; then the stored units are laid as real
// groups.
void CHuziCardManager::createUnitCardsCallback(int nSeat) {
    m_nAnimatedSeat = -1;
    clearUnitCards();
    createUnitCards(nSeat, m_animatedUnits);
}

// Brings a running animation to its result at once, so that a new one can take over the shared
// members. Does nothing when no seat is pending.
void CHuziCardManager::finishAnimatedUnits() {
    if (m_nAnimatedSeat < 0) return;
    const int seat = m_nAnimatedSeat;
    // A pao callback still queued holds the older number and will be ignored, so the group is not
    // laid twice.
    ++m_nAnimation;
    if (m_nAnimatedSource != 0) {
        paoDone(seat, m_nAnimatedSource);
        return;
    }
    createUnitCardsCallback(seat);
}

// Flies the thrown (2) or caught (9) card itself to the laid group of the same face, waits, and
// then lays the full unit. With any other source, or when that holder is empty, no animation
// starts.
void CHuziCardManager::createUnitLayoutCardsPaoAni(int nSeat, int nCardID, int nSource, _tagCARDS_UNIT& unit) {
    if (nSeat < 0 || nSeat >= m_nSeats) return;
    if (nSource != 9 && nSource != 2) return;
    finishAnimatedUnits();
    // Read only after finishAnimatedUnits, because finishing an earlier pao clears the holder it
    // used and a pointer taken before would be stale.
    eng::Node* holder = nSource == 9 ? m_pCautchHolder : m_pThrowHolder;
    if (!holder) return;
    m_animatedUnits = {unit};
    m_nAnimatedSeat = nSeat;
    m_nAnimatedSource = nSource;
    // The callback keeps its own copy of the number. If this animation is 8 and another start or
    // finish raises the counter to 9, the callback of 8 does nothing.
    const unsigned animation = ++m_nAnimation;
    clearUnitCards();
    eng::Point target;
    const int face = HUZI_CardFace(nCardID);
    for (CMyCard* base : getLaidColumns(nSeat)) {
        if (HUZI_CardFace(base->getId()) != face) continue;
        // Aims one card width to the left of the group's base and one card height above it.
        target = eng::Point(base->getPositionX() - base->getContentSize().width,
                            base->getPositionY() + base->getContentSize().height);
        break;
    }
    const float half = holder->getContentSize().width / 2;
    holder->runAction(eng::Sequence::create(eng::MoveTo::create(kFlight, eng::Point(target.x + half, target.y)),
                                            eng::DelayTime::create(kPaoWait),
                                            eng::CallFunc::create([this, nSeat, nSource, animation] {
                                                if (animation == m_nAnimation) paoDone(nSeat, nSource);
                                            }),
                                            nullptr));
}

void CHuziCardManager::paoDone(int nSeat, int nSource) {
    m_nAnimatedSeat = -1;
    if (nSource == 9) {
        // The card now belongs to the group, so the flag is set to keep it out of the discard row,
        // and the holder is dropped by the overload that files nothing.
        m_bCautchCosted = true;
        clearCautchCards();
    } else {
        m_bThrowCosted = true;
        clearThrowCards();
    }
    createUnitCards(nSeat, m_animatedUnits);
}

// Jumps to the end of a pao without knowing its source, hence both holders are cleared and both
// flags set. It lays the units stored by the last animation call, so one must have come before.
void CHuziCardManager::createUnitLayoutCardsPao(int nSeat) {
    if (nSeat < 0 || nSeat >= m_nSeats) return;
    m_nAnimatedSeat = -1;
    ++m_nAnimation;
    m_bThrowCosted = m_bCautchCosted = true;
    clearThrowCards();
    clearCautchCards();
    createUnitCards(nSeat, m_animatedUnits);
}

// ---- settlement ----

void CHuziCardManager::createCaluSurplusCard(const int* ids, int n) {
    if (!m_pScene || !ids || n <= 0) return;
    m_pScene->removeChildByTag(kTagSettlementStock);
    eng::Node* batch = createCardBatch(120);
    layoutSettlementStock(batch, ids, std::min(n, m_nDeckSize));
    m_pScene->addChild(batch, 2, kTagSettlementStock);
}

void CHuziCardManager::createCaluHandCard(int nSeat, const int* ids) {
    if (nSeat < 0 || nSeat >= m_nSeats || !m_pScene || !ids) return;
    layoutSettlementHand(nSeat, ids);
}

void CHuziCardManager::hideHandCard() {
    for (int i = 0; i < handCount(); ++i) huziCard(i)->setVisible(false);
    if (m_pScene) {
        // These tags without a seat offset belong to seat 0. The text and the number move
        // together, and only when both exist, so they stay on one line.
        eng::Node* text = m_pScene->getChildByTag(kTagHuPointText);
        eng::Node* number = m_pScene->getChildByTag(kTagHuPointNumber);
        if (text && number) {
            text->setPositionY(hiddenHandHuLabelY());
            number->setPositionY(hiddenHandHuLabelY());
        }
    }
    layoutGroupsWhenHandHidden();
}

// Turns all laid cards of the seat face up for the settlement; their positions do not change.
void CHuziCardManager::adjustLaydownPostionWhenOver(int nSeat) {
    eng::Array* laid = getLaidCards(nSeat);
    if (!laid) return;
    for (eng::Ref* r : *laid) static_cast<CMyCard*>(r)->showFace(false);
}

// ---- chi and bi strips ----

eng::Array* CHuziCardManager::getStripCards(int nStrip, int nOption) const {
    if (nStrip < 0 || nStrip > 2 || nOption < 0 || nOption >= kStripOptions) return nullptr;
    const auto& arrays = m_stripCards[nStrip];
    return nOption < static_cast<int>(arrays.size()) ? arrays[static_cast<std::size_t>(nOption)] : nullptr;
}

void CHuziCardManager::buildStrip(int nStrip, const std::vector<_tagCARDS_UNIT>& options) {
    if (!m_pScene) return;
    // The strip has six option slots; further options are not offered.
    m_options[nStrip].assign(options.begin(), options.begin() + std::min<std::size_t>(options.size(), kStripOptions));
    eng::Node* batch = createCardBatch(120);
    const int n = static_cast<int>(m_options[nStrip].size());
    eng::Node* background = m_pScene->getChildByTag(kTagChiBackground + nStrip);
    const eng::Point bg = background ? background->getPosition() : visible_area::center();
    const float bgH = background ? background->getContentSize().height : 0;
    const float wL = getLayoutCardWidth();
    // Centres the columns on the background: with three options and cards 40 wide the columns are
    // 60 apart and x0 is 60 to the left of the centre, so the middle one lies exactly on it.
    const float x0 = bg.x - (n - 1) * (wL + 20) / 2;
    const float y0 = bg.y - bgH / 2 + 8;
    for (int i = 0; i < n; ++i) {
        eng::Array* cards = getStripCards(nStrip, i);
        int j = 0;
        for (int id : m_options[nStrip][static_cast<std::size_t>(i)].nCardIDs) {
            if (id < 0) continue;
            CMyLayoutCard* card = CMyLayoutCard::createWithID(id, "game_cardlayout.png");
            if (!card) continue;
            card->setClickable(true);
            // Every card of a column carries the index of its option in m_options, so a tap on any
            // of them picks the whole unit.
            card->setOption(i);
            const float cw = card->getContentSize().width, ch = card->getContentSize().height;
            card->setPosition(x0 + i * (cw + 20), y0 + ch / 2 + j * ch - (j > 0 ? 2 : 0));
            batch->addChild(card, kHandZ);
            cards->addObject(card);
            ++j;
        }
    }
    if (m_pStripBatch[nStrip]) m_pStripBatch[nStrip]->removeFromParent();
    m_pStripBatch[nStrip] = batch;
    m_pScene->addChild(batch, 5);
    if (background) background->setVisible(true);
}

// Forgets the options together with the pick, so stripUnit answers 0 until a new strip is built
// and touched. The background's visibility is left as it is.
void CHuziCardManager::clearStrip(int nStrip) {
    m_options[nStrip].clear();
    m_nPicked[nStrip] = -1;
    for (eng::Array* cards : m_stripCards[nStrip]) {
        for (eng::Ref* r : *cards) static_cast<eng::Node*>(r)->removeFromParent();
        cards->removeAllObjects();
    }
    // The emptied strip node goes as well.
    if (m_pStripBatch[nStrip]) m_pStripBatch[nStrip]->removeFromParent();
    m_pStripBatch[nStrip] = nullptr;
}

void CHuziCardManager::createChiCards(const std::vector<_tagCARDS_UNIT>& options) {
    // A new set of options replaces the shown one, so no card of an earlier
    // set can stand for an option of this one.
    clearStrip(kStripChi);
    buildStrip(kStripChi, options);
}

void CHuziCardManager::createBiCards(const std::vector<_tagCARDS_UNIT>& options) {
    clearBiCards();
    buildStrip(kStripBi, options);
}

void CHuziCardManager::createBiExCards(const std::vector<_tagCARDS_UNIT>& options) {
    clearBiExCards();
    buildStrip(kStripBiEx, options);
}

bool CHuziCardManager::touchStrip(int nStrip, eng::Touch* touch) {
    // The pick is dropped before the search, so a tap beside the cards also cancels an earlier
    // choice.
    m_nPicked[nStrip] = -1;
    for (int i = 0; i < kStripOptions; ++i) {
        eng::Array* cards = getStripCards(nStrip, i);
        if (!cards) continue;
        for (eng::Ref* r : *cards) {
            auto* card = static_cast<CMyCard*>(r);
            if (card->isVisible() && card->isClickable() && card->containsTouchLocation(touch)) {
                m_nPicked[nStrip] = card->getOption();
                return true;
            }
        }
    }
    return false;
}

bool CHuziCardManager::ccTouchEndedChi(eng::Touch* touch, eng::Event*) { return touchStrip(kStripChi, touch); }
bool CHuziCardManager::ccTouchEndedBi(eng::Touch* touch, eng::Event*) { return touchStrip(kStripBi, touch); }
bool CHuziCardManager::ccTouchEndedBiEx(eng::Touch* touch, eng::Event*) { return touchStrip(kStripBiEx, touch); }

// Copies the picked option into unit and answers 1. Without a valid pick it answers 0 and leaves
// unit unchanged.
int CHuziCardManager::stripUnit(int nStrip, _tagCARDS_UNIT& unit) {
    const int picked = m_nPicked[nStrip];
    if (picked < 0 || picked >= static_cast<int>(m_options[nStrip].size())) return 0;
    unit = m_options[nStrip][static_cast<std::size_t>(picked)];
    return 1;
}

int CHuziCardManager::getChiCardUnit(_tagCARDS_UNIT& unit) { return stripUnit(kStripChi, unit); }
int CHuziCardManager::getBiCardUnit(_tagCARDS_UNIT& unit) { return stripUnit(kStripBi, unit); }
int CHuziCardManager::getBiExCardUnit(_tagCARDS_UNIT& unit) { return stripUnit(kStripBiEx, unit); }

// Clears all three strips, not just the chi strip; that is why createChiCards calls clearStrip for
// its own strip instead. The loop relies on the strip numbers being consecutive from kStripChi to
// kStripBiEx.
void CHuziCardManager::clearChiCards() {
    for (int strip = kStripChi; strip <= kStripBiEx; ++strip) clearStrip(strip);
}

void CHuziCardManager::clearBiCards() { clearStrip(kStripBi); }
void CHuziCardManager::clearBiExCards() { clearStrip(kStripBiEx); }

// ---- pieces the variants share ----

void CHuziCardManager::resetHuNumbers(const std::vector<std::pair<int, float>>& numbers) {
    if (!m_pScene) return;
    for (int seat = 0; seat < m_nSeats; ++seat) {
        if (eng::Node* text = m_pScene->getChildByTag(kTagHuPointText + seat)) text->setVisible(false);
    }
    const float cx = visible_area::center().x;
    for (const auto& n : numbers) {
        eng::Node* node = m_pScene->getChildByTag(n.first);
        if (!node) continue;
        if (auto* label = dynamic_cast<NumberLabel*>(node)) label->setNumber(0);
        node->setVisible(false);
        node->setPositionX(cx + n.second - node->getContentSize().width / 2);
    }
}

void CHuziCardManager::resetHuHintRow(float fShift) {
    if (!m_pScene) return;
    eng::Node* background = m_pScene->getChildByTag(kTagHuHintBackground);
    eng::Node* text = m_pScene->getChildByTag(kTagHuHintText);
    eng::Node* small = m_pScene->getChildByTag(kTagHuHintSmall);
    eng::Node* big = m_pScene->getChildByTag(kTagHuHintBig);
    for (eng::Node* n : {background, text, small, big}) {
        if (n) n->setVisible(false);
    }
    // The labels are emptied before the widths are measured, so the row gets its size without old
    // numbers.
    for (eng::Node* n : {small, big}) {
        if (auto* label = dynamic_cast<NumberLabel*>(n)) label->setString("");
    }
    if (!background) return;
    const eng::Point c = visible_area::center();
    const float y = c.y - 55;
    auto width = [](eng::Node* n) { return n ? n->getContentSize().width : 0.0f; };
    // The background is stretched to this width by scaling. If it is 100 and the picture is 50
    // wide, the scale is 2; a picture without width is not scaled, which avoids a division by
    // zero.
    const float stretched = width(text) + 20 + width(small) + width(big);
    const float bgWidth = background->getContentSize().width;
    if (bgWidth > 0) background->setScaleX(stretched / bgWidth);
    const float left = c.x - stretched / 2 + fShift;
    // Adding the anchor's share of the width puts the left edge at left whatever the anchor is:
    // with anchor 0.5 and width 100 the position is left + 50. The loop below does the same for
    // the text and labels.
    background->setPosition(left + background->getAnchorPoint().x * stretched, y);
    float x = left + 15;
    for (eng::Node* n : {text, small, big}) {
        if (!n) continue;
        n->setPosition(x + n->getAnchorPoint().x * width(n), y);
        x += width(n);
    }
}

// Groups the hand into columns, asks origin for the lower left corner and stacks the cards there.
// ids must point to HUZI_HAND_SLOTS entries. Answers null when the hand has no card to show;
// otherwise the new node replaces the seat's earlier one.
eng::Node* CHuziCardManager::buildSettlementHand(int nSeat, const int* ids, bool bLayoutCards, int nLimit, float fStep,
                                                 const std::function<eng::Point(int)>& origin) {
    eng::Array* cards = eng::Array::create();
    for (int i = 0; i < HUZI_HAND_SLOTS; ++i) {
        if (ids[i] < 0) continue;
        CMyCard* card = bLayoutCards ? static_cast<CMyCard*>(CMyLayoutCard::createWithID(ids[i], "game_cardlayout.png"))
                                     : static_cast<CMyCard*>(CMyCaluCard::createWithID(ids[i], "game_cardcalu.png"));
        if (!card) continue;
        card->setAnchorPoint(eng::Point(0, 0));
        cards->addObject(card);
    }
    if (cards->count() == 0) return nullptr;
    const int columns = std::min(groupIntoColumns(cards, nLimit, true), nLimit);
    m_pScene->removeChildByTag(kTagSettlementHand + nSeat);
    eng::Node* batch = createCardBatch(120);
    // The origin depends on the number of columns, so a caller can centre or right-align the row.
    const eng::Point at = origin(columns);
    int i = 0;
    for (eng::Ref* r : *cards) {
        auto* base = static_cast<CMyCard*>(r);
        // Cards with a lower one are added while walking up from their base; adding them here too
        // would give them a second parent.
        if (base->getLower()) continue;
        base->setPosition(at.x + i * std::trunc(base->getContentSize().width), at.y);
        batch->addChild(base, kHandZ);
        int z = kHandZ;
        for (CMyCard *c = base->getUpper(), *below = base; c; below = c, c = c->getUpper()) {
            c->setPosition(below->getPositionX(),
                           below->getPositionY() + std::trunc(fStep * c->getContentSize().height));
            batch->addChild(c, --z);
        }
        ++i;
    }
    m_pScene->addChild(batch, 1, kTagSettlementHand + nSeat);
    return batch;
}

// Moves only the own seat's columns to a given place and leaves visibility and z order alone.
// fOverlap is a length, not a share: cards 40 high with an overlap of 10 are stacked 30 apart.
void CHuziCardManager::layoutOwnGroupsAt(float x0, float y, float fOverlap) {
    int i = 0;
    for (CMyCard* base : getLaidColumns(0)) {
        base->setPosition(std::trunc(x0) + i * std::trunc(base->getContentSize().width), y);
        for (CMyCard *c = base->getUpper(), *below = base; c; below = c, c = c->getUpper())
            c->setPosition(below->getPositionX(),
                           below->getPositionY() + std::trunc(c->getContentSize().height) - fOverlap);
        ++i;
    }
}
