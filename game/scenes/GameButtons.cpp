// The Huzi table: the operation buttons, trusteeship and automatic play.
#include "game/scenes/Game.h"

#include <algorithm>
#include <cstring>

#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/ZeltCardManager.h"
#include "game/rules/ZeltGameTable.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

// ---- buttons ----

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowButtons(unsigned long dwFlags) {
    if (lookOn()) return;
    // A pao without a possible hu needs no choice: the request goes out by itself after half a
    // second and the board stays hidden. When hu is also possible, neither branch is taken and the
    // player decides on the board.
    if ((dwFlags & HUZI_FLAG_PAO_HAND) && !(dwFlags & HUZI_FLAG_HU)) {
        scheduleOnce(schedule_selector(THuziGame::ReqHandPaoOneCard), 0.5f);
        return;
    }
    if ((dwFlags & HUZI_FLAG_PAO_LAYOUT) && !(dwFlags & HUZI_FLAG_HU)) {
        scheduleOnce(schedule_selector(THuziGame::ReqLayoutPaoOneCard), 0.5f);
        return;
    }
    eng::Node* board = getChildByTag(kTagOperationBoard);
    eng::Node* menu = board ? board->getChildByTag(kTagOperationMenu) : nullptr;
    const bool any = dwFlags & (HUZI_FLAG_CHI | HUZI_FLAG_PENG | HUZI_FLAG_HU);
    if (board && menu && any) {
        board->setVisible(true);
        menu->setVisible(true);
        // This only switches items on. Items left enabled from an earlier offer would stay so,
        // which is why OPE_HideButtons has to disable all four before the next offer.
        auto enable = [menu](int tag) {
            if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag))) item->setEnabled(true);
        };
        enable(kTagPassItem);
        if (dwFlags & HUZI_FLAG_CHI) enable(kTagChiItem);
        if (dwFlags & HUZI_FLAG_PENG) enable(kTagPengItem);
        if (dwFlags & HUZI_FLAG_HU) enable(kTagHuItem);
    }
    // Sort makes way for the operation board and comes back when a call brings none of the three
    // flags.
    OPE_SortShow(!any);
}

// Hides the board and disables its four items. Both matter: OPE_ShowButtons never disables
// anything, and GameClockZero reads the enabled items as the list of moves it may make.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_HideButtons() {
    eng::Node* board = getChildByTag(kTagOperationBoard);
    if (!board) return;
    board->setVisible(false);
    if (eng::Node* menu = board->getChildByTag(kTagOperationMenu)) {
        menu->setVisible(false);
        for (int tag : {kTagPassItem, kTagChiItem, kTagPengItem, kTagHuItem})
            if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag))) item->setEnabled(false);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_HideChiPanle() {
    showNode(kTagChiCloseMenu, false);
    if (eng::Node* menu = getChildByTag(kTagChiCloseMenu))
        if (eng::Node* item = menu->getChildByTag(kTagChiCloseItem)) item->setVisible(false);
    // Clearing the cards drops the groups picked so far, so callers must read the chosen units
    // before they come here. Hiding the three backgrounds also stops the testClick methods, which
    // ignore a hidden panel.
    huziCards()->clearChiCards();
    for (int tag : {kTagChiBackground, kTagBiBackground, kTagBiExBackground}) showNode(tag, false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_SortShow(bool show) {
    if (eng::MenuItem* sort = getMenuItem(kTagSkillMenu, kTagSortItem)) sort->setVisible(show);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_RestartShow(bool show) {
    if (eng::MenuItem* restart = getMenuItem(kTagSkillMenu, kTagRestartItem)) restart->setVisible(show);
}

// Finds the card an operation refers to: the caught card if there is one, otherwise the thrown
// one. An id below 0 means none. nSeat is a draw index, so callers turn it into a chair with
// RUL_GetChairNOByDrawIndex before they pass it to the rules.
template <class Scene, class V>
void THuziGame<Scene, V>::targetCard(int& nCardID, int& nSeat) {
    Cards* cards = huziCards();
    nCardID = cards->getCautchCardID();
    nSeat = cards->getCautchCardIndex();
    if (nCardID < 0) {
        nCardID = cards->getThrowCardID();
        nSeat = cards->getThrowCardIndex();
    }
}

// Fills two arrays that must both hold HUZI_HAND_SLOTS entries. ids is indexed by slot, with -1
// for an empty one; counts is indexed by card face. They are reset first because callers pass
// uninitialised arrays.
template <class Scene, class V>
void THuziGame<Scene, V>::handOf(int* ids, int* counts) {
    std::fill(ids, ids + HUZI_HAND_SLOTS, -1);
    std::fill(counts, counts + HUZI_HAND_SLOTS, 0);
    huziCards()->getAllHandCards(ids, counts, HUZI_HAND_SLOTS);
}

// Sends the groups and remembers them. The request is kept in the member operation, and nPending
// tells GameClockZero how to repeat it; a chi is repeated from these stored bytes, since its
// panels are closed by then.
template <class Scene, class V>
void THuziGame<Scene, V>::sendOperation(const std::vector<_tagCARDS_UNIT>& units, int nPending) {
    operation = huzimove::operationRequest(units);
    REQ_SendMsgToServer(huzimsg::kOperate, sizeof operation, &operation, 0);
    pendingOperation = nPending;
}

template <class Scene, class V>
void THuziGame<Scene, V>::REQ_ThrowOneCard(int nCardID) {
    if (lookOn()) return;
    REQ_SendMsgToServer(huzimsg::kThrowCard, sizeof nCardID, &nCardID, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::REQ_TurnOneCard() {
    if (!lookOn()) REQ_SendMsgToServer(huzimsg::kTurnCard, 0, nullptr, 0);
}

// The scheduler calls methods that take a float, so this and the next two only adapt the real
// requests to that form.
template <class Scene, class V>
void THuziGame<Scene, V>::ReqTurnCards(float) {
    REQ_TurnOneCard();
}
template <class Scene, class V>
void THuziGame<Scene, V>::ReqHandPaoOneCard(float) {
    OnGang(true);
}
template <class Scene, class V>
void THuziGame<Scene, V>::ReqLayoutPaoOneCard(float) {
    OnGang(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::REQ_PokeOneCard() {
    clearOperationUi();
    int card, seat;
    targetCard(card, seat);
    // Only the target card is named; the other three places stay -1.
    _tagCARDS_UNIT unit{{card, -1, -1, -1}, 0, HUZI_UNIT_PENG};
    sendOperation({unit}, kPendingPeng);
}

// Sends a pao for the target card, from the hand or from the layout. The unit kind is also stored
// as the pending code, so it has to equal the kPendingPao value that GameClockZero compares it
// with.
template <class Scene, class V>
void THuziGame<Scene, V>::OnGang(bool bFromHand) {
    int card, seat;
    targetCard(card, seat);
    const int kind = bFromHand ? HUZI_UNIT_PAO_HAND : HUZI_UNIT_PAO_LAYOUT;
    _tagCARDS_UNIT unit{{card, -1, -1, -1}, 0, kind};
    sendOperation({unit}, kind);
}

template <class Scene, class V>
void THuziGame<Scene, V>::REQ_PassOneCard() {
    if (lookOn()) return;
    clearOperationUi();
    REQ_SendMsgToServer(huzimsg::kPass, 0, nullptr, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::REQ_HuOneCard() {
    if (lookOn()) return;
    clearOperationUi();
    REQ_SendMsgToServer(huzimsg::kHu, 0, nullptr, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuPokeCallback(eng::Ref*) {
    removeAutoPlay();
    REQ_PokeOneCard();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuHuCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    REQ_HuOneCard();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuPassCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    REQ_PassOneCard();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuThrowCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    if (lookOn()) return;
    const int card = huziCards()->getSelectedCard();
    // With no card selected the id is below 0 and nothing is sent.
    if (card >= 0) REQ_ThrowOneCard(card);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuSortCallback(eng::Ref*) {
    HallInterface::logEvent("Game_Player_Sort", nullptr);
    removeAutoPlay();
    if (infoPlane) infoPlane->setVisible(false);
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("snd_sorthand", false);
    huziCards()->OnSortHand();
}

// Turns groups given as faces into groups of real card ids. Each face takes the first unused hand
// card that matches; a face below 0 is an empty place, and a face not found in the hand leaves -1.
// With nKeepTarget set, the target card itself fills the first place with its face.
template <class Scene, class V>
std::vector<_tagCARDS_UNIT> THuziGame<Scene, V>::groupsFromChoices(const std::vector<_tagHU_UNIT>& choices, int nTarget,
                                                                   int* ids, int nKeepTarget) {
    std::vector<_tagCARDS_UNIT> out;
    const int targetFace = HUZI_CardFace(nTarget);
    for (const _tagHU_UNIT& choice : choices) {
        _tagCARDS_UNIT unit{{-1, -1, -1, -1}, ownChair(), choice.nKind};
        // Fresh for each choice, because the choices are alternatives and may share hand cards.
        // Within one choice it keeps the same card from being used twice.
        std::vector<bool> used(HUZI_HAND_SLOTS, false);
        bool targetTaken = nKeepTarget == 0;
        for (int k = 0; k < 4; ++k) {
            const int face = choice.nFaces[k];
            if (face < 0) continue;
            // Example with a target of face 5 and a choice of faces 5, 5, 15: the first 5 becomes
            // nTarget, the second 5 and the 15 come from the hand. With nKeepTarget 0, targetTaken
            // starts true and all three come from the hand.
            if (!targetTaken && face == targetFace) {
                unit.nCardIDs[k] = nTarget;
                targetTaken = true;
                continue;
            }
            for (int i = 0; i < HUZI_HAND_SLOTS; ++i)
                if (!used[static_cast<std::size_t>(i)] && ids[i] >= 0 && HUZI_CardFace(ids[i]) == face) {
                    used[static_cast<std::size_t>(i)] = true;
                    unit.nCardIDs[k] = ids[i];
                    break;
                }
        }
        out.push_back(unit);
    }
    return out;
}

// First step of a chi: works out the groups possible with the target card and lays them out for
// choosing. Nothing is sent here; the request leaves from the testClick methods once the choice is
// complete.
template <class Scene, class V>
void THuziGame<Scene, V>::menuChiCallback(eng::Ref*) {
    removeAutoPlay();
    int card, seat;
    targetCard(card, seat);
    int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
    handOf(ids, counts);
    std::vector<_tagHU_UNIT> choices;
    gameTable->CalcChi(ownChair(), card, RUL_GetChairNOByDrawIndex(seat), counts, choices, 1);
    const std::vector<_tagCARDS_UNIT> groups = groupsFromChoices(choices, card, ids, 1);
    // Returning before clearOperationUi leaves the operation board up, so the player can still
    // choose another item.
    if (groups.empty()) return;
    clearOperationUi();
    showNode(kTagChiCloseMenu, true);
    if (eng::Node* menu = getChildByTag(kTagChiCloseMenu))
        if (eng::Node* item = menu->getChildByTag(kTagChiCloseItem)) item->setVisible(true);
    huziCards()->createChiCards(groups);
}

namespace {

// The hand with the cards of the chosen groups taken out (the target card
// stays out of the hand anyway).
void takeOut(int* ids, int* counts, const _tagCARDS_UNIT& unit, int nTarget) {
    for (int id : unit.nCardIDs) {
        // With a target of 55, a unit of 12, 55, 30 and -1 removes only cards 12 and 30: their
        // slots become -1 and the count of each face drops by one.
        if (id < 0 || id == nTarget) continue;
        for (int i = 0; i < HUZI_HAND_SLOTS; ++i)
            if (ids[i] == id) {
                ids[i] = -1;
                const int face = HUZI_CardFace(id);
                if (face >= 0 && counts[face] > 0) --counts[face];
                break;
            }
    }
}

}  // namespace

// Handles a touch on the first chi panel. False means the panel is hidden or the touch lies
// outside it, so onTouchEnded tries the next target; true means the touch is used up, even if no
// group was picked. A pick either completes the operation or opens the bi panel.
template <class Scene, class V>
bool THuziGame<Scene, V>::testClickChiPanle(eng::Touch* touch, eng::Event* event) {
    eng::Node* bg = getChildByTag(kTagChiBackground);
    if (!bg || !bg->isVisible() || !CCocoUtil::NodeContainTouch(bg, touch)) return false;
    Cards* cards = huziCards();
    if (!cards->ccTouchEndedChi(touch, event)) return true;
    _tagCARDS_UNIT chi{};
    if (!cards->getChiCardUnit(chi)) return true;
    int card, seat;
    targetCard(card, seat);
    int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
    handOf(ids, counts);
    takeOut(ids, counts, chi, card);
    // Counts of 1, 2, 3 and 4 become 1, 2, 0 and 0, so faces held three or four times take no part
    // in the search for a further group.
    for (int& c : counts) c = (c % 4) % 3;
    std::vector<_tagHU_UNIT> choices;
    gameTable->CalcChi(ownChair(), card, RUL_GetChairNOByDrawIndex(seat), counts, choices, 0);
    // With no further group to lay, the chi goes out alone. The unit was copied into chi earlier,
    // so hiding the panel, which clears the cards, does not lose it.
    if (choices.empty()) {
        OPE_HideChiPanle();
        sendOperation({chi}, kPendingChi);
        return true;
    }
    cards->createBiCards(groupsFromChoices(choices, card, ids, 0));
    return true;
}

// Second step, built like the first: both chosen groups are taken out of the hand before searching
// again. If something is still left to lay, a third panel opens; otherwise the two groups are
// sent.
template <class Scene, class V>
bool THuziGame<Scene, V>::testClickBiPanle(eng::Touch* touch, eng::Event* event) {
    eng::Node* bg = getChildByTag(kTagBiBackground);
    if (!bg || !bg->isVisible() || !CCocoUtil::NodeContainTouch(bg, touch)) return false;
    Cards* cards = huziCards();
    if (!cards->ccTouchEndedBi(touch, event)) return true;
    _tagCARDS_UNIT chi{}, bi{};
    if (!cards->getChiCardUnit(chi) || !cards->getBiCardUnit(bi)) return true;
    int card, seat;
    targetCard(card, seat);
    int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
    handOf(ids, counts);
    // The order of the two calls does not matter, but both must run before the counts are reduced.
    // A face held three times with one card in chi should count as 2; reducing first would already
    // have made it 0.
    takeOut(ids, counts, chi, card);
    takeOut(ids, counts, bi, card);
    for (int& c : counts) c = (c % 4) % 3;
    std::vector<_tagHU_UNIT> choices;
    gameTable->CalcChi(ownChair(), card, RUL_GetChairNOByDrawIndex(seat), counts, choices, 0);
    if (choices.empty()) {
        OPE_HideChiPanle();
        sendOperation({chi, bi}, kPendingChi);
        return true;
    }
    cards->createBiExCards(groupsFromChoices(choices, card, ids, 0));
    return true;
}

// Last step: three groups are the most this path collects, so there is no further search and they
// are sent together.
template <class Scene, class V>
bool THuziGame<Scene, V>::testClickBiPanleEx(eng::Touch* touch, eng::Event* event) {
    eng::Node* bg = getChildByTag(kTagBiExBackground);
    if (!bg || !bg->isVisible() || !CCocoUtil::NodeContainTouch(bg, touch)) return false;
    Cards* cards = huziCards();
    if (!cards->ccTouchEndedBiEx(touch, event)) return true;
    _tagCARDS_UNIT chi{}, bi{}, biEx{};
    if (!cards->getChiCardUnit(chi) || !cards->getBiCardUnit(bi) || !cards->getBiExCardUnit(biEx)) return true;
    OPE_HideChiPanle();
    sendOperation({chi, bi, biEx}, kPendingChi);
    return true;
}

template <class Scene, class V>
bool THuziGame<Scene, V>::testClickPlayer(eng::Touch* touch) {
    App* app = App::sharedGpGameWinApp();
    // The own seat, then the others from the right one round.
    for (int k = 0; k < kChairs; ++k) {
        const struct {
            // With three chairs, k of 0, 1 and 2 gives the draw indexes 0, 2 and 1.
            int tag;
            int drawIndex;
        } seat = {V::kSeatTags[k == 0 ? 0 : kChairs - k], k == 0 ? 0 : kChairs - k};
        eng::Node* plane = getChildByTag(seat.tag);
        if (!plane || !CCocoUtil::NodeContainTouch(plane, touch)) continue;
        const int chair = RUL_GetChairNOByDrawIndex(seat.drawIndex);
        const int userId = app->GetPlayerIDByChairNO(chair);
        // The own seat is accepted without asking seatTaken. An empty seat is skipped rather than
        // ending the search, so a seat plane overlapping it can still take the touch.
        if (seat.drawIndex != 0 && !seatTaken(chair)) continue;
        if (infoPlane) {
            // A second touch on the player already shown closes the plane; a touch on another
            // player refills it.
            if (infoPlane->isVisible() && infoPlane->getShownChair() == chair) {
                infoPlane->setVisible(false);
            } else {
                infoPlane->update(seat.drawIndex == 0 ? app->GetUserID() : userId, chair);
                infoPlane->UpdateUpInfo(&likeRecords[chair]);
                // For the last draw index the plane opens to the left of the seat, for the others
                // to the right. Its height is capped so that it stays below the visible top.
                infoPlane->setPosition(seat.drawIndex == kChairs - 1 ? plane->getPositionX() - widthOf(infoPlane)
                                                                     : plane->getPositionX() + widthOf(plane),
                                       std::min(plane->getPositionY(), visibleTop() - heightOf(infoPlane)));
                infoPlane->setVisible(true);
            }
        }
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_playerinfo", false);
        return true;
    }
    if (infoPlane) infoPlane->setVisible(false);
    return false;
}

// Lets in one touch at a time: touchAccepted stays false until onTouchEnded sets it again. The
// touch is claimed even if the hand does not want it, because panels and seats are only tested
// when it ends.
template <class Scene, class V>
bool THuziGame<Scene, V>::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!touchAccepted) return false;
    touchAccepted = false;
    touchTakenByHand = huziCards()->ccTouchBegan(touch, event);
    return true;
}

template <class Scene, class V>
void THuziGame<Scene, V>::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    huziCards()->ccTouchMoved(touch, event);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    removeAutoPlay();
    // The panels come first, in the order they open, and the first to return true ends the chain.
    // After that the touch belongs to the hand if it began there, otherwise to the seats. During
    // dealing the hand does not get the end of the touch.
    if (!testClickChiPanle(touch, event) && !testClickBiPanle(touch, event) && !testClickBiPanleEx(touch, event)) {
        if (!touchTakenByHand) testClickPlayer(touch);
        else if (!isDealing) huziCards()->ccTouchEnded(touch, event);
    }
    touchAccepted = true;
}

template <class Scene, class V>
void THuziGame<Scene, V>::planeDidTouched(int) {
    removeAutoPlay();
    if (infoPlane) infoPlane->setVisible(false);
}

// Closes one thing per press: the result dialog first, then the first open layer in the list, and
// only with none of these open does it go on to quitting.
template <class Scene, class V>
void THuziGame<Scene, V>::onKeyBackClicked() {
    if (getChildByTag(kTagResultDialog)) {
        removeChildByTag(kTagResultDialog);
        onDialogDissmiss(0);
        return;
    }
    // The cast gives every entry the type int, which the braced list needs to deduce a single
    // element type.
    for (int tag : {kTagSetting, kTagSafeBox, kTagChat, static_cast<int>(kTagPayLayer), GameHelpScene::kTagOnTable})
        if (getChildByTag(tag)) {
            removeChildByTag(tag);
            return;
        }
    menuQuitCallback(nullptr);
}

// ---- trusteeship and automatic play ----

template <class Scene, class V>
void THuziGame<Scene, V>::menuSettingCallback(eng::Ref*) {
    if (infoPlane) infoPlane->setVisible(false);
    removeAutoPlay();
    // Removing a plane that is already open keeps repeated presses from stacking several.
    removeChildByTag(kTagSetting);
    if (CMySettingUpPlane* plane = CMySettingUpPlane::create(GameAudio::shareGameAudio(), 1)) {
        plane->setPosition(0, 0);
        addChild(plane, 100, kTagSetting);
    }
    playPress();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuQuitCallback(eng::Ref* sender) {
    HallInterface::logEvent("Game_Player_Quit", nullptr);
    if (infoPlane) infoPlane->setVisible(false);
    removeAutoPlay();
    Base::menuQuitCallback(sender);
}

// The order matters: the event name depends on autoPlay before the base call, the tick callback on
// its value after it.
template <class Scene, class V>
void THuziGame<Scene, V>::menuTrusteeshipCallback(eng::Ref* sender) {
    if (infoPlane) infoPlane->setVisible(false);
    HallInterface::logEvent(autoPlay ? "Game_Player_CancelTrusteeship" : "Game_Player_Trusteeship", nullptr);
    SkGame::menuTrusteeshipCallback(sender);
    if (Clock* clock = getClock()) clock->setTickCallback(autoPlay ? clock_selector(THuziGame::opeAutoPlay) : nullptr);
}

// Hands control back to the player; most input handlers call it first. The animation node is the
// sign that automatic play is on, and without it nothing changes. The clock's tick callback is not
// reset here, but opeAutoPlay does nothing once autoPlay is false.
template <class Scene, class V>
void THuziGame<Scene, V>::removeAutoPlay() {
    if (!getChildByTag(kTagAutoPlayAni)) return;
    SkGame::removeAutoPlay();
    autoPlay = false;
}

// Runs on the clock's ticks during trusteeship, so moves are made without waiting for the clock to
// run out.
template <class Scene, class V>
void THuziGame<Scene, V>::opeAutoPlay(Clock*) {
    if (lookOn() || !isGameRunning() || !autoPlay) return;
    autoPlayTicks = 0;
    keepAliveTicks = 0;
    GameClockZero(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_GameClockZero(Clock*) {
    GameClockZero(true);
}

// Makes the move for the player, both when the clock runs out and on automatic ticks. The first
// step that applies ends the call: repeat an open request, answer the board, throw, or turn a
// card. The argument is not read, so both callers get the same behaviour.
template <class Scene, class V>
void THuziGame<Scene, V>::GameClockZero(bool) {
    if (lookOn()) return;
    // 1. An unanswered operation goes again.
    if (pendingOperation != 0) {
        const int pending = pendingOperation;
        if (pending == kPendingPeng) REQ_PokeOneCard();
        else if (pending == kPendingPaoHand) OnGang(true);
        else if (pending == kPendingPaoLayout) OnGang(false);
        else if (pending == kPendingChi) REQ_SendMsgToServer(huzimsg::kOperate, sizeof operation, &operation, 0);
        // This has to come after the resend, because REQ_PokeOneCard and OnGang set
        // pendingOperation again through sendOperation. Cleared here, the request is repeated once
        // and not on every later call.
        pendingOperation = 0;
        return;
    }
    // 2. The operation board.
    eng::Node* board = getChildByTag(kTagOperationBoard);
    eng::Node* menu = board ? board->getChildByTag(kTagOperationMenu) : nullptr;
    if (board && board->isVisible() && menu) {
        auto enabled = [menu](int tag) {
            auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag));
            return item && item->isEnabled();
        };
        // A possible hu is taken before anything else is weighed.
        if (enabled(kTagHuItem)) {
            REQ_HuOneCard();
            return;
        }
        const bool peng = enabled(kTagPengItem), chi = enabled(kTagChiItem);
        if (peng || chi) {
            Cards* cards = huziCards();
            int card = cards->getThrowCardID(), seat = cards->getThrowCardIndex();
            if (card < 0) {
                card = cards->getCautchCardID();
                seat = cards->getCautchCardIndex();
            }
            const int face = HUZI_CardFace(card);
            int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
            handOf(ids, counts);
            const int own = ownChair();
            std::vector<int> faces;
            const bool waiting = gameTable->CalcCommTing(own, counts, laidUnits[own], faces) && !faces.empty();
            // A hand that is already waiting is protected: chi is not considered, and peng only if
            // the hand still waits afterwards.
            if (waiting) {
                if (peng && face > 0) {
                    // Faces 1 to 10 and 11 to 20 are paired ten apart, so 3 gives 13 and 13 gives
                    // 3.
                    const int other = face <= 10 ? face + 10 : face - 10;
                    if (counts[other] == 1) {
                        int copy[HUZI_HAND_SLOTS];
                        std::memcpy(copy, counts, sizeof copy);
                        // Tries the peng on a copy. With face 3 held twice and face 13 once, both
                        // counts become 0, and the peng is sent only if CalcCommTing still finds a
                        // face for what remains. The lower bound keeps the count from going
                        // negative.
                        copy[face] = std::max(0, copy[face] - 2);
                        copy[other] = 0;
                        std::vector<int> still;
                        if (gameTable->CalcCommTing(own, copy, laidUnits[own], still) && !still.empty()) {
                            REQ_PokeOneCard();
                            return;
                        }
                    }
                }
            } else {
                if (peng && face > 0) {
                    int copy[HUZI_HAND_SLOTS];
                    // Reduced as in the chi panels: triples and fours count as 0, while singles
                    // and pairs keep their count.
                    for (int i = 0; i < HUZI_HAND_SLOTS; ++i) copy[i] = (counts[i] % 4) % 3;
                    if (gameTable->CalcCommChildHuPointXun(face, copy) == 0) {
                        REQ_PokeOneCard();
                        return;
                    }
                }
                if (chi) {
                    std::vector<_tagCARDS_UNIT> groups;
                    gameTable->OnChi(own, card, RUL_GetChairNOByDrawIndex(seat), ids, counts, groups);
                    if (!groups.empty()) {
                        clearOperationUi();
                        // Cuts the list to the number of units one request may hold before it is
                        // passed on.
                        if (groups.size() > static_cast<std::size_t>(huzimove::kMaxOperationUnits))
                            groups.resize(huzimove::kMaxOperationUnits);
                        sendOperation(groups, kPendingChi);
                        return;
                    }
                }
            }
        }
        // Reached when no enabled move was judged worth making. Passing still gives the server an
        // answer.
        REQ_PassOneCard();
        return;
    }
    // 3. The own throw.
    Info* info = getGameInfo();
    const unsigned long status = info->GetStatus();
    if ((status & 0x100) && info->GetCurrentChairNO() == ownChair()) {
        // A card the player has already selected is thrown in preference to one worked out by the
        // rules.
        int card = huziCards()->getSelectedCard();
        if (card < 0) {
            int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
            handOf(ids, counts);
            card = gameTable->CalcCommThrow(ownChair(), ids, counts);
        }
        if (card >= 0) REQ_ThrowOneCard(card);
        // Letting the clock run out on the own throw switches trusteeship on. The check is needed
        // because the callback is a toggle and would otherwise switch it off again.
        if (!autoPlay) menuTrusteeshipCallback(nullptr);
        return;
    }
    // 4. The own turn from the stock.
    if ((status & 0x400) && ownFollows(info->GetCurrentChairNO()))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), 2.0f);
}

// The member bodies live in this source file, so each scene that uses them must be instantiated
// here; a new combination without its own line would fail to link.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
