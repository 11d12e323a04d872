// The Huzi table: the moves of a game.
#include "game/scenes/Game.h"

#include <cstring>

#include "core/NumberLabel.h"
#include "engine/SpriteFrame.h"
#include "game/panels/GameAudio.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/ZeltCardManager.h"
#include "game/rules/ZeltGameTable.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

namespace {

// Gives the ending that playCardTypeEffect puts after "cardtype_", so kHuziTypeSmellySao is voiced
// as "cardtype_smel_sao". Null means the kind has no voice, and the caller tests for it before it
// builds the name.
const char* cardTypeSuffix(int kind) {
    switch (kind) {
    case kHuziTypeChi: return "chi";
    case kHuziTypePeng: return "peng";
    case kHuziTypeSao: return "sao";
    case kHuziTypeSmellySao: return "smel_sao";
    case kHuziTypePao: return "pao";
    case kHuziTypeTi: return "ti";
    case kHuziTypeHu: return "hu";
    case kHuziTypeDrawn: return "huang";
    case kHuziTypeDouble: return "double";
    case kHuziTypeSelfDrawn: return "zimo";
    default: return nullptr;
    }
}

// Covers fewer kinds than the voice table: both sao kinds share one animation, and drawn, double
// and self-drawn return null, so those three can be heard but show nothing here.
const char* cardTypeAnimation(int kind) {
    switch (kind) {
    case kHuziTypeChi: return "chi";
    case kHuziTypePeng: return "peng";
    case kHuziTypeSao:
    case kHuziTypeSmellySao: return "sao";
    case kHuziTypePao: return "pao";
    case kHuziTypeTi: return "ti";
    case kHuziTypeHu: return "hu";
    default: return nullptr;
    }
}

}  // namespace

// ---- moves ----

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameMsg(_tagGAME_MSG* pMsg) {
    // The check has to come before the switch, because each case reads the message as the record
    // type that belongs to its id. A message that fails it is dropped whole, and an unknown id
    // falls through without touching the table.
    if (!pMsg || !huzimove::checkMove(pMsg, V::kChairs)) return;
    using namespace huzimove;
    switch (pMsg->nMsgID) {
    case huzimsg::kQiPai: OPE_QiPai(*recordOf<QiPai>(pMsg)); break;
    case huzimsg::kThrowCard: OPE_ThrowCard(*recordOf<Thrown>(pMsg)); break;
    case huzimsg::kTurnCard: OPE_TurnOneCard(*recordOf<Turned>(pMsg)); break;
    case huzimsg::kOperate: OPE_Operate(*recordOf<_tagHUZI_CARDOPE>(pMsg)); break;
    case huzimsg::kShowWait: OPE_ShowWait(true); break;
    case huzimsg::kPass: OPE_Guo(); break;
    default: break;
    }
}

// The move handlers call this before they show anything new. Buttons or a throw hint put up
// earlier in the same handler would be taken away again, so keep it ahead of OPE_ShowButtons and
// of any scheduled ShowThrowAni.
template <class Scene, class V>
void THuziGame<Scene, V>::clearOperationUi() {
    OPE_SortShow(true);
    OPE_HideButtons();
    OPE_HideChiPanle();
    OPE_ShowWait(false);
    HideThrowAni();
}

template <class Scene, class V>
void THuziGame<Scene, V>::FreshPlayerHuPointNum(int nChairNO, int nPoints) {
    if (nChairNO < 0 || nChairNO >= kChairs) return;
    // A player who is only looking on gets no update for the own chair; the other chairs are
    // refreshed as usual.
    if (nChairNO == ownChair() && lookOn()) return;
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    // The digits and their caption are found by different tags: the digits go through
    // kHuDigitOffsets, the caption uses the seat index directly. A new seat layout has to keep
    // both in step.
    auto* digits =
        dynamic_cast<NumberLabel*>(getChildByTag(CHuziCardManager::kTagHuPointNumber + V::kHuDigitOffsets[seat]));
    if (digits) {
        digits->setString(std::to_string(nPoints).c_str());
        digits->setVisible(true);
    }
    // Placed after the digits have their text and before the caption is shown, so the caption does
    // not appear at its former spot.
    placeHuPoint(seat);
    if (eng::Node* text = getChildByTag(CHuziCardManager::kTagHuPointText + seat)) text->setVisible(true);
}

// Sets the height of the digits first, then hangs the caption on them: half the caption's width
// plus 6 to the left. With digits at x 300 and a caption 40 wide, the caption goes to 300 - 20 - 6
// = 274.
template <class Scene, class V>
void THuziGame<Scene, V>::placeHuPoint(int nDrawIndex) {
    eng::Node* digits = getChildByTag(CHuziCardManager::kTagHuPointNumber + V::kHuDigitOffsets[nDrawIndex]);
    if (!digits) return;
    // The card views place the row across; its height is the seat's.
    digits->setPositionY(huPointY(nDrawIndex));
    if (eng::Node* text = getChildByTag(CHuziCardManager::kTagHuPointText + nDrawIndex))
        text->setPosition(digits->getPositionX() - widthOf(text) / 2 - 6,
                          digits->getPositionY() + heightOf(digits) / 2);
}

template <class Scene, class V>
float THuziGame<Scene, V>::huPointY(int nDrawIndex) {
    // Above the own hand; under the other seats' panels.
    if (nDrawIndex == 0) return visibleBottom() + 290;
    // Without a panel for the seat, the row falls back to a fixed distance below the top edge, so
    // the points still have a place.
    eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex]);
    return seat ? seat->getPositionY() - 50 : visibleTop() - 260;
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_QiPai(const QiPai& qi) {
    // The record is copied because QiPaiHaveTi and ClearFristOneCard read it later, after this
    // call has returned.
    qiPai = qi;
    cancleKickoff();
    clearOperationUi();
    GUI_MoveClock(qi.nClockChair, qi.nClockSeconds);
    storeStatus(qi.nStatus);
    Cards* cards = huziCards();
    // The 4-seat table lays the start groups a second after the first card.
    if (V::kStartGroupsDelay > 0) schedule(schedule_selector(THuziGame::QiPaiHaveTi), V::kStartGroupsDelay);
    else QiPaiHaveTi(0);
    // Leftover cards go before the first card is created below; clearing afterwards would remove
    // that card too.
    cards->clearCautchCards();
    cards->clearThrowCards();
    prepareCardThrow(qi.nChairNO, qi.nCardID);
    playMoveCard();
    if (qi.nChairNO >= 0 && qi.nChairNO < kChairs) {
        cards->createCautchCard(RUL_GetDrawIndexByChairNO(qi.nChairNO), qi.nCardID, false);
        cards->OPE_SubSurplusCount();
    }
    // The first card stays in view for kFirstCardDelay before ClearFristOneCard decides whether it
    // goes into a hand.
    schedule(schedule_selector(THuziGame::ClearFristOneCard), V::kFirstCardDelay);
}

template <class Scene, class V>
void THuziGame<Scene, V>::QiPaiHaveTi(float) {
    // Started with a repeating schedule, so the step takes itself off the scheduler first.
    // Otherwise the start groups would be laid again at each interval.
    unschedule(schedule_selector(THuziGame::QiPaiHaveTi));
    const QiPai& qi = qiPai;
    Cards* cards = huziCards();
    const int own = ownChair();
    for (int chair = 0; chair < kChairs; ++chair)
        for (const _tagCARDS_UNIT& unit : qi.units[chair]) {
            // Kind 0 marks an empty slot in the chair's list of start groups.
            if (unit.nKind == 0) continue;
            laidUnits[chair].push_back(unit);
            playCardTypeEffect(kHuziTypeTi, chair);
            showCardTypeAnimation(kHuziTypeTi, chair);
            _tagCARDS_UNIT copy = unit;
            cards->createUnitCards(RUL_GetDrawIndexByChairNO(chair), copy);
            // For the own chair the four cards of the group must also leave the hand, or they
            // would show both in the hand and on the table. Nothing is taken from the hands of the
            // other seats here.
            if (chair == own) {
                int ids[4];
                std::memcpy(ids, unit.nCardIDs, sizeof ids);
                cards->removeThrowCards(ids, 4);
            }
        }
    // Each chair has two point values. The own chair uses entry 0 while playing; the other chairs,
    // and the own chair when looking on, use entry 1.
    for (int chair = 0; chair < kChairs; ++chair)
        FreshPlayerHuPointNum(chair, qi.nHuPoints[chair][chair == own && !lookOn() ? 0 : 1]);
}

// Settles the first card of the game. If some chair may hu, the card stays where it is for that
// decision; otherwise it leaves the table and joins the hand of its seat, unless a start group
// already contains it. What happens next is then taken from the own flags and the status bits.
template <class Scene, class V>
void THuziGame<Scene, V>::ClearFristOneCard(float) {
    unschedule(schedule_selector(THuziGame::ClearFristOneCard));
    Cards* cards = huziCards();
    bool anyHu = false;
    for (int flags : qiPai.nFlags) anyHu = anyHu || (flags & HUZI_FLAG_HU);
    if (!anyHu) {
        // Card and seat are read before clearCautchCards, which takes the card they describe off
        // the table.
        const int id = cards->getCautchCardID();
        const int seat = cards->getCautchCardIndex();
        // Looks through the used groups of all chairs. If the first card has id 12 and a group
        // with a nonzero kind lists 12, the card is already laid and inserting it in the hand
        // would double it. A negative id matches nothing.
        bool inGroup = false;
        for (const auto& chair : qiPai.units)
            for (const _tagCARDS_UNIT& unit : chair)
                for (int c : unit.nCardIDs) inGroup = inGroup || (unit.nKind != 0 && c == id && id >= 0);
        cards->clearCautchCards();
        if (!inGroup && id >= 0) cards->insertHandCard(seat, id);
    }
    const int own = ownChair();
    // A choice of the own player comes first: the buttons are shown and neither the throw hint nor
    // the request for the next turn is started.
    if (own >= 0 && own < kChairs && qiPai.nFlags[own] != 0) {
        OPE_ShowButtons(static_cast<unsigned long>(qiPai.nFlags[own]));
        return;
    }
    // The two follow-ups exclude each other. Status bit 0x100 with the own chair as the starting
    // chair brings the throw hint; in the remaining cases bit 0x400 asks for the next turn.
    if (qiPai.nChairNO == own && (qiPai.nStatus & 0x100))
        scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0.5f);
    else if (qiPai.nStatus & 0x400) scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), V::kTurnAskDelay);
}

// Works out the faces the own hand is waiting for from the counts in the hand and the groups
// already laid. The hint is shown only if the rule check succeeds and names at least one face;
// otherwise it is hidden, so an old hint does not outlive the hand it was made for.
template <class Scene, class V>
void THuziGame<Scene, V>::refreshWaitingHint() {
    int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
    handOf(ids, counts);
    std::vector<int> faces;
    const int own = ownChair();
    if (gameTable->CalcCommTing(own, counts, laidUnits[own], faces) && !faces.empty()) FreshPlayerHuintNum(faces);
    else HideHuintNum(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ThrowCard(const Thrown& thrown) {
    // Comes first because a delayed step may still have to lay a group or remove cards, and the
    // clearing below would otherwise act on a table that is one move behind.
    finishDelayedMoves();
    pendingOperation = 0;
    clearOperationUi();
    const int own = ownChair();
    GUI_MoveClock(thrown.nClockChair, thrown.nClockSeconds);
    if (thrown.nClockChair == own) GUI_MoveClock(RUL_GetNextChairNO(own), thrown.nClockSeconds);
    storeStatus(thrown.nStatus);
    Cards* cards = huziCards();
    // Both piles are emptied before the new card is created, so the card just thrown is the one
    // that getThrowCardID finds when the next turn arrives.
    cards->clearCautchCards();
    cards->clearThrowCards();
    prepareCardThrow(thrown.nChairNO, thrown.nCardID);
    playMoveCard();
    if (thrown.nChairNO >= 0 && thrown.nChairNO < kChairs)
        cards->createThrowCard(RUL_GetDrawIndexByChairNO(thrown.nChairNO), thrown.nCardID);
    // The card must leave the hand before the waiting faces are worked out, since
    // refreshWaitingHint counts what the hand holds at that moment.
    if (thrown.nChairNO == own) {
        cards->removeThrowCards(thrown.nCardID);
        refreshWaitingHint();
    }
    // Without a valid own chair the flags count as 0, which also keeps the index inside the array.
    const int flags = own >= 0 && own < kChairs ? thrown.nFlags[own] : 0;
    OPE_ShowButtons(static_cast<unsigned long>(flags));
    // The next card is asked for only when no chair has a choice pending, the own chair follows
    // the current one and the status carries bit 0x400. The two seconds leave the thrown card in
    // view.
    if (noFlags(thrown.nFlags) && ownFollows(getGameInfo()->GetCurrentChairNO()) && (thrown.nStatus & 0x400))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), 2.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::finishDelayedMoves() {
    // Records can follow each other faster than their animations start
    // (several delivered on consecutive frames after a stall): the move
    // still waiting for its step runs now, before the next record replaces
    // the copy it reads, so no group is lost from the table or the lists.
    eng::Scheduler* clock = eng::Director::getInstance()->getScheduler();
    // The start of play lays its groups and settles the first card later
    // (at the 4-seat table seconds later): a move arriving before then has
    // them run first. What they would ask next (the throw hint, a turn) is
    // for the move now arriving to decide.
    const eng::SEL_SCHEDULE startSteps[] = {schedule_selector(THuziGame::QiPaiHaveTi),
                                            schedule_selector(THuziGame::ClearFristOneCard)};
    bool startOfPlayPending = false;
    // The groups are laid before the first card is settled, the same order as the table. Each step
    // takes itself off the scheduler, so calling it here does not leave a second run behind.
    for (eng::SEL_SCHEDULE step : startSteps)
        if (clock->isScheduled(step, this)) {
            startOfPlayPending = true;
            (this->*step)(0);
        }
    if (startOfPlayPending) {
        unschedule(schedule_selector(THuziGame::ShowThrowAni));
        unschedule(schedule_selector(THuziGame::ReqTurnCards));
    }
    const struct {
        eng::SEL_SCHEDULE step;
    } steps[] = {{schedule_selector(THuziGame::runOperation)},
                 {schedule_selector(THuziGame::createTurnCards)},
                 {schedule_selector(THuziGame::runTurnGroup)}};
    // The order of the list matters. createTurnCards may schedule runTurnGroup; as that comes
    // later in the list, the same pass finds it and runs it at once. With the two swapped, the
    // group would still be pending when the next record overwrites turn.
    for (const auto& s : steps)
        if (clock->isScheduled(s.step, this)) {
            // These steps do not unschedule themselves, so this is done here before the direct
            // call. Otherwise the same group would be laid a second time when the timer fires.
            unschedule(s.step);
            (this->*s.step)(0);
        }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_TurnOneCard(const Turned& turned) {
    // Must stay ahead of the assignment to turn below, because the delayed turn steps read that
    // member and would otherwise work on the new record.
    finishDelayedMoves();
    GUI_MoveClock(turned.nClockChair, turned.nClockSeconds);
    storeStatus(turned.nStatus);
    turn = turned;
    pendingOperation = 0;
    clearOperationUi();
    Cards* cards = huziCards();
    const int thrown = cards->getThrowCardID();
    // A card still lying there was taken by nobody and moves to the cost cards of the seat it came
    // from. A negative id means there is no such card.
    if (thrown >= 0) {
        cards->addCostCards(cards->getThrowCardIndex(), thrown, 2);
        playMoveCard();
    }
    const int caught = cards->getCautchCardID();
    if (caught >= 0) {
        cards->addCostCards(cards->getCautchCardIndex(), caught, 9);
        playMoveCard();
        // The new card waits half a second while the caught card moves away; with no caught card
        // to move it follows after 0.05 seconds.
        scheduleOnce(schedule_selector(THuziGame::createTurnCards), 0.5f);
    } else {
        scheduleOnce(schedule_selector(THuziGame::createTurnCards), 0.05f);
    }
}

// Second half of a turn: shows the card kept in turn. A plain card is named aloud and may open the
// buttons. A card that completes a group is recorded at once, while runTurnGroup draws the group
// half a second later.
template <class Scene, class V>
void THuziGame<Scene, V>::createTurnCards(float) {
    const int own = ownChair();
    const int chair = turn.nChairNO;
    if (chair < 0 || chair >= kChairs) return;
    FreshPlayerHuPointNum(chair, turn.nHuPoints[chair == own ? 0 : 1]);
    Cards* cards = huziCards();
    const int seat = RUL_GetDrawIndexByChairNO(chair);
    cards->clearCautchCards(seat);
    cards->clearThrowCards(seat);
    playMoveCard();
    const int kind = turn.unit.nKind;
    // For these three kinds the card's own voice is left out, because runTurnGroup speaks the name
    // of the group instead.
    const bool group = kind == HUZI_UNIT_SAO || kind == HUZI_UNIT_TI || kind == HUZI_UNIT_SMELLY_SAO;
    if (!group) prepareCardThrow(chair, turn.nCardID);
    cards->createCautchCard(seat, turn.nCardID, kind == HUZI_UNIT_SAO || kind == HUZI_UNIT_TI);
    cards->OPE_SubSurplusCount();
    if (group) {
        // The list is updated now and not together with the drawing, so a waiting-hint calculation
        // made in between already counts the group.
        laidUnits[chair].push_back(turn.unit);
        scheduleOnce(schedule_selector(THuziGame::runTurnGroup), 0.5f);
        // The own player must throw after this group and cannot hu, so there are no buttons to
        // show and no turn to ask for. The waiting hint is hidden because the hand is about to
        // change.
        if (chair == own && (turn.nStatus & 0x100) && !(turn.nFlags[own] & HUZI_FLAG_HU)) {
            HideHuintNum(false);
            scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0.5f);
            return;
        }
    }
    OPE_ShowButtons(static_cast<unsigned long>(turn.nFlags[own]));
    if (noFlags(turn.nFlags) && ownFollows(getGameInfo()->GetCurrentChairNO()) && (turn.nStatus & 0x400))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), V::kTurnAskDelay);
}

// Draws the group that createTurnCards has already put in laidUnits, so it must not add it again.
// Its part is to take the own cards from the hand, clear the caught card, and play the voice and
// the animation.
template <class Scene, class V>
void THuziGame<Scene, V>::runTurnGroup(float) {
    const int chair = turn.nChairNO;
    if (chair < 0 || chair >= kChairs) return;
    Cards* cards = huziCards();
    if (chair == ownChair()) {
        int ids[4];
        std::memcpy(ids, turn.unit.nCardIDs, sizeof ids);
        cards->removeThrowCards(ids, 4);
    }
    cards->clearCautchCards();
    const int kind = turn.unit.nKind;
    // Kinds other than ti and smelly sao are voiced as plain sao. The voice keeps smelly sao
    // apart, while the animation call folds it into sao.
    const int voice = kind == HUZI_UNIT_TI           ? kHuziTypeTi
                      : kind == HUZI_UNIT_SMELLY_SAO ? kHuziTypeSmellySao
                                                     : kHuziTypeSao;
    playCardTypeEffect(voice, chair);
    showCardTypeAnimation(voice == kHuziTypeSmellySao ? kHuziTypeSao : voice, chair);
    _tagCARDS_UNIT unit = turn.unit;
    cards->createUnitCardsAni(RUL_GetDrawIndexByChairNO(chair), unit);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_Operate(const _tagHUZI_CARDOPE& ope) {
    finishDelayedMoves();
    operation = huzimove::operationRequest({});
    operation = ope;
    pendingOperation = 0;
    clearOperationUi();
    GUI_MoveClock(ope.nClockChair, ope.nClockSeconds);
    storeStatus(ope.nStatus);
    const int own = ownChair();
    FreshPlayerHuPointNum(ope.nChairNO, ope.nHuPoints[ope.nChairNO == own ? 0 : 1]);
    // runOperation clears the interface when it runs. Its 0.05 seconds must stay shorter than the
    // 0.5 seconds of the throw hint below, or the hint would be removed as soon as it appears.
    scheduleOnce(schedule_selector(THuziGame::runOperation), 0.05f);
    if (ope.nChairNO == own) {
        // The own player has to throw next: the hint for waiting faces goes, the throw hint comes,
        // and the return skips the request for a new turn.
        if (ope.nStatus & 0x100) {
            HideHuintNum(false);
            scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0.5f);
            return;
        }
        if (ope.nStatus & 0x400) refreshWaitingHint();
    }
    if (ownFollows(getGameInfo()->GetCurrentChairNO()) && (ope.nStatus & 0x400))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), 2.0f);
}

// Carries out the operation kept by OPE_Operate. The kind of the first unit picks the path: a pao
// on a laid group goes through the layout rules, while chi, peng and a pao from the hand become
// new groups. Other kinds end with the interface cleared and the cards untouched.
template <class Scene, class V>
void THuziGame<Scene, V>::runOperation(float) {
    const int chair = operation.nChairNO;
    if (chair < 0 || chair >= kChairs) return;
    const int code = operation.units[0].nKind;
    Cards* cards = huziCards();
    const int seat = RUL_GetDrawIndexByChairNO(chair);
    const bool own = chair == ownChair();
    // The count comes from the record and is held between 1 and the maximum before it is used as
    // the end of a copy; a count of 0 still gives one unit.
    const int n = std::clamp(operation.nUnitCount, 1, huzimove::kMaxOperationUnits);
    clearOperationUi();
    if (code == HUZI_UNIT_PAO_LAYOUT) {
        // The card taken is the caught one if there is one, otherwise the thrown one. The source
        // and the seat it lay at are chosen along with it, so all three describe the same card.
        int target = cards->getCautchCardID(), source = HUZI_SOURCE_TURNED;
        int at = cards->getCautchCardIndex();
        if (target < 0) {
            target = cards->getThrowCardID();
            at = cards->getThrowCardIndex();
            source = HUZI_SOURCE_THROWN;
        }
        // The position is a drawing index and is turned back into a chair for the rules. This path
        // pushes no new group; the chair's existing list is handed to the layout calculation.
        gameTable->CalcPaoLayout(chair, target, RUL_GetChairNOByDrawIndex(at), source, laidUnits[chair]);
        playCardTypeEffect(kHuziTypePao, chair);
        showCardTypeAnimation(kHuziTypePao, chair);
        cards->createUnitLayoutCardsPaoAni(seat, target, source, operation.units[0]);
        return;
    }
    int voice = 0;
    std::vector<_tagCARDS_UNIT> groups;
    if (code == HUZI_UNIT_CHI) {
        voice = kHuziTypeChi;
        // A chi can lay several groups in one move: with a count of 2, units 0 and 1 are both
        // taken. Peng and pao use the first unit alone.
        groups.assign(operation.units, operation.units + n);
    } else if (code == HUZI_UNIT_PENG || code == HUZI_UNIT_PAO_HAND) {
        voice = code == HUZI_UNIT_PENG ? kHuziTypePeng : kHuziTypePao;
        groups.push_back(operation.units[0]);
    } else {
        return;
    }
    if (own)
        for (_tagCARDS_UNIT& unit : groups) {
            int ids[4];
            std::memcpy(ids, unit.nCardIDs, sizeof ids);
            cards->removeThrowCards(ids, 4);
        }
    cards->clearCautchCards();
    // Both piles are cleared since the card taken now belongs to the group; left there, it would
    // later be moved to the cost cards as well.
    cards->clearThrowCards();
    playCardTypeEffect(voice, chair);
    showCardTypeAnimation(voice, chair);
    for (const _tagCARDS_UNIT& unit : groups) laidUnits[chair].push_back(unit);
    cards->createUnitCardsAni(seat, groups);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowWait(bool show) {
    // The old tip is removed even when a new one is wanted, so repeated calls do not stack tips.
    removeChildByTag(kTagWaitTip);
    if (!show) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("waitting_ani.plist");
    eng::Sprite* tip = eng::Sprite::createWithSpriteFrameName("tip_wait_operation.png");
    if (!tip) return;
    tip->setPosition(visible_area::center());
    addChild(tip, 5, kTagWaitTip);
    // The animation is played on the tip and centred in it, so removing the tip by its tag takes
    // the animation along.
    playOnce(tip, "arragep_1.png", "arragetable_animation.plist", "arragetable_animation",
             eng::Point(widthOf(tip) / 2, heightOf(tip) / 2), 0, 1, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_Guo() {
    clearOperationUi();
    keepAliveTicks = 0;
    OPE_GameClockZero(getClock());
}

template <class Scene, class V>
void THuziGame<Scene, V>::ShowThrowAni(float) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_throw_ani.plist");
    playOnce(this, "game_throw_ani00.png", "game_throw_ani.plist", "game_throw_ani",
             eng::Point(visibleRight() - 345, visible_area::center().y - 125), 10, kTagThrowHint, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::HideThrowAni() {
    if (eng::Node* hint = getChildByTag(kTagThrowHint)) hint->stopAllActions();
    removeChildByTag(kTagThrowHint);
}

// Splits the faces into two rows of digits, one character each: 1 to 10 become "0" to "9" in the
// small row, 11 to 20 the same in the big row. Faces 3, 10 and 12 give "29" and "1". Other values
// are skipped, and an empty row is hidden.
template <class Scene, class V>
void THuziGame<Scene, V>::FreshPlayerHuintNum(const std::vector<int>& faces) {
    std::string small, big;
    for (int face : faces) {
        if (face >= 1 && face <= 10) small += std::to_string(face - 1);
        else if (face >= 11 && face <= 20) big += std::to_string(face - 11);
    }
    showNode(CHuziCardManager::kTagHuHintBackground, true);
    showNode(CHuziCardManager::kTagHuHintText, true);
    const struct {
        int tag;
        const std::string& text;
    } rows[] = {{CHuziCardManager::kTagHuHintSmall, small}, {CHuziCardManager::kTagHuHintBig, big}};
    for (const auto& row : rows)
        if (auto* digits = dynamic_cast<NumberLabel*>(getChildByTag(row.tag))) {
            digits->setString(row.text.c_str());
            digits->setVisible(!row.text.empty());
        }
}

// The flag applies to the background and the caption only; the digit rows are hidden either way,
// so true leaves the frame standing without faces.
template <class Scene, class V>
void THuziGame<Scene, V>::HideHuintNum(bool flag) {
    showNode(CHuziCardManager::kTagHuHintBackground, flag);
    showNode(CHuziCardManager::kTagHuHintText, flag);
    showNode(CHuziCardManager::kTagHuHintSmall, false);
    showNode(CHuziCardManager::kTagHuHintBig, false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::playVoice(const char* name, int nChairNO) {
    GameAudio* audio = GameAudio::shareGameAudio();
    if (!audio || !seatTaken(nChairNO)) return;
    // With the voice setting at 1 the line is spoken in the voice for the seat's sex. With any
    // other setting each spoken line, whatever its name, is replaced by the plain throw sound.
    if (audio->m_nVoice == 1) audio->playEffect(name, seatSex(nChairNO) ? 1 : 0, false);
    else audio->playEffect("Snd_Throw", false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::prepareCardThrow(int nChairNO, int nCardID) {
    // Callers pass the id straight from the record, so values outside the deck are stopped here
    // before a voice name is made from them.
    if (nCardID < 0 || nCardID >= HUZI_CARD_COUNT) return;
    playVoice(huzimove::cardVoiceName(nCardID).c_str(), nChairNO);
}

template <class Scene, class V>
void THuziGame<Scene, V>::playMoveCard() {
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_MoveCard", false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::playCardTypeEffect(int nKind, int nChairNO) {
    if (const char* suffix = cardTypeSuffix(nKind)) playVoice((std::string("cardtype_") + suffix).c_str(), nChairNO);
}

template <class Scene, class V>
void THuziGame<Scene, V>::showCardTypeAnimation(int nKind, int nChairNO) {
    const char* name = cardTypeAnimation(nKind);
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    // The seat is tested before it indexes kSeatTags below.
    if (!name || seat < 0) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_cardtype_ani.plist");
    const std::string base = std::string("game_cardtype_ani_") + name;
    eng::Point at(visible_area::center().x, visibleBottom() + 260);
    const bool right = seat == kChairs - 1;
    // The own seat keeps the default place above the hand. Other seats play beside their panel,
    // towards the table: the last seat 120 left of the panel's x, the rest 120 past its far edge.
    // A panel at x 100 with width 80 gives 300.
    if (eng::Node* plane = getChildByTag(V::kSeatTags[seat]); plane && seat != 0)
        at = eng::Point(right ? plane->getPositionX() - 120 : plane->getPositionX() + widthOf(plane) + 120,
                        plane->getPositionY());
    playOnce(this, (base + "00.png").c_str(), (base + ".plist").c_str(), base.c_str(), at, 6, kTagCardTypeAnimation);
}

// The template bodies are in a source file, so each table type must be listed here for its members
// to exist at link time. A new scene or variant needs a line of its own.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
