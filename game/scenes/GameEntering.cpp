// The Huzi table: chairs and drawing indexes, entering and getting ready.
#include "game/scenes/Game.h"

#include "core/Charset.h"
#include "core/GameData.h"
#include "engine/UserDefault.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/ZeltCardManager.h"
#include "game/rules/ZeltGameTable.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

// ---- chairs ----

template <class Scene, class V>
CSkTable* THuziGame<Scene, V>::getTable() {
    return gameTable.get();
}
template <class Scene, class V>
typename THuziGame<Scene, V>::Info* THuziGame<Scene, V>::getGameInfo() {
    return App::sharedGpGameWinApp()->GetHuziGameInfo();
}
template <class Scene, class V>
typename THuziGame<Scene, V>::Cards* THuziGame<Scene, V>::huziCards() const {
    // The cast is not checked at run time: cardManager must hold the card manager type of this
    // variant.
    return static_cast<Cards*>(cardManager.get());
}
template <class Scene, class V>
bool THuziGame<Scene, V>::lookOn() {
    return App::sharedGpGameWinApp()->IsLookOn() != 0;
}
template <class Scene, class V>
int THuziGame<Scene, V>::ownChair() {
    return App::sharedGpGameWinApp()->GetChairNO();
}
template <class Scene, class V>
bool THuziGame<Scene, V>::ownFollows(int nChairNO) {
    // True when the turn passes to the own chair after nChairNO. OPE_DXXW uses it to decide
    // whether this client has to ask for the turned cards.
    return RUL_GetNextChairNO(nChairNO) == ownChair();
}
template <class Scene, class V>
void THuziGame<Scene, V>::storeStatus(int nStatus) {
    getGameInfo()->SetStatus(static_cast<unsigned int>(nStatus));
}

template <class Scene, class V>
int THuziGame<Scene, V>::getPlayerTagByChair(int nChairNO) {
    // Seats are drawn relative to the own chair, which has index 0. With three chairs and own
    // chair 2, chair 0 gives (0 - 2 + 3) % 3 = 1; adding kChairs keeps the value from going
    // negative. 0 stands for no tag when either chair is out of range.
    if (nChairNO < 0 || nChairNO >= kChairs) return 0;
    const int own = ownChair();
    if (own < 0 || own >= kChairs) return 0;
    return V::kSeatTags[(nChairNO - own + kChairs) % kChairs];
}

template <class Scene, class V>
int THuziGame<Scene, V>::RUL_GetChairNOByDrawIndex(int nDrawIndex) {
    // The reverse of the mapping in getPlayerTagByChair: with three chairs and own chair 2, index
    // 1 gives (2 + 1) % 3 = chair 0. An index out of range gives -1.
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return -1;
    return (ownChair() + nDrawIndex) % kChairs;
}

template <class Scene, class V>
bool THuziGame<Scene, V>::seatTaken(int nChairNO) {
    // The range is tested first, so the application is never asked about an invalid chair.
    return nChairNO >= 0 && nChairNO < kChairs && App::sharedGpGameWinApp()->GetPlayerIDByChairNO(nChairNO) > 0;
}

template <class Scene, class V>
int THuziGame<Scene, V>::seatSex(int nChairNO) {
    return App::sharedGpGameWinApp()->GetUserNickSexByChairNO(nChairNO);
}

template <class Scene, class V>
_tagGAME_START_INFO* THuziGame<Scene, V>::GetGameStartInfoEx() {
    return &getGameInfo()->GetGameTableInfo()->startInfo;
}

template <class Scene, class V>
void* THuziGame<Scene, V>::GetPublicInfo() {
    // Points into the live table record at nPublicChair, so a change made through it changes the
    // record itself.
    return &getGameInfo()->GetGameTableInfo()->nPublicChair;
}

template <class Scene, class V>
_tagHUZI_PLAYER_INFO* THuziGame<Scene, V>::GetPlayerInfoEx(int nChairNO) {
    // Returns null for an invalid chair, which callers have to check; otherwise the pointer leads
    // into the live record.
    if (nChairNO < 0 || nChairNO >= kChairs) return nullptr;
    return &getGameInfo()->GetGameTableInfo()->players[nChairNO];
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ResetPublicInfo() {
    auto* table = getGameInfo()->GetGameTableInfo();
    for (_tagHUZI_PLAYER_INFO& player : table->players) player.nReserved8[1] = 0;
    // -1 is no valid chair, so it stands for nobody having a card in public.
    table->nPublicChair = -1;
    table->nNewRecord = 1;
}

template <class Scene, class V>
void THuziGame<Scene, V>::showNode(int tag, bool show) {
    // A missing node is passed over, so callers can name tags that are not on the table at the
    // moment.
    if (eng::Node* node = getChildByTag(tag)) node->setVisible(show);
}

// Copies a player's name, sex, deposit and avatar to the seat's panel. Without a panel, a valid
// chair or a known player it returns early, and the panel keeps what it showed before.
template <class Scene, class V>
void THuziGame<Scene, V>::updatePlayer(int nTag, int nChairNO) {
    App* app = App::sharedGpGameWinApp();
    auto* plane = dynamic_cast<Seat*>(getChildByTag(nTag));
    if (!plane || nChairNO < 0 || nChairNO >= kChairs) return;
    const int userId = app->GetPlayerIDByChairNO(nChairNO);
    _tagGAMEPLAYER* player = userId > 0 ? app->GetGamePlayerByUserID(userId) : nullptr;
    if (!player) return;
    const int own = ownChair();
    // The own avatar comes from the saved setting, the next chair gets 1 and the rest get 2. The
    // choice is kept per chair because resultCallback hands the same array to the result dialog.
    seatAvatarIndex[nChairNO] = nChairNO == own ? eng::UserDefault::getInstance()->getIntegerForKey("localUserLevel", 0)
                                : nChairNO == (own + 1) % kChairs ? 1
                                                                  : 2;
    // Names arrive in GBK, while the panel is given UTF-8.
    const std::string name = Charset::convertToString(Charset::kGbkToUtf8, app->GetPlayerNameByChairNO(nChairNO));
    plane->updateplayer_(name.c_str(), player->nNickSex, player->nDeposit, seatAvatarIndex[nChairNO]);
}

// ---- entering, getting ready ----

template <class Scene, class V>
void THuziGame<Scene, V>::onEnterGameOk() {
    SkGame::onEnterGameOk();
    App* app = App::sharedGpGameWinApp();
    // In a random room the player may still be without a full table, so waitTooLong is called
    // every three seconds.
    if (!lookOn() && !isGameRunning() && app->IsRandomRoom()) schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
    _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    const int own = ownChair();
    // Bit 2 of the chair status means ready. The loop starts at 1 to leave out the own seat, and k
    // is the drawing index of the chair it looks at.
    for (int k = 1; k < kChairs; ++k) showNode(V::kReadyTags[k], (enter->nChairStatus[(own + k) % kChairs] & 2) != 0);
    // Must come before the timer below, since CreateKickOffTimer gives up when the start item is
    // not visible.
    showNode(kTagStartMenu, !lookOn());
    if (AudioEngine* audio = getAudioEngine()) audio->startBackgroundMusic();
    if (!lookOn()) {
        OPE_GetKickOffTime();
        CreateKickOffTimer();
    }
    askWelfareConfig();
}

// Entering in this way starts neither the waiting check nor the kick-off timer, unlike
// onEnterGameOk.
template <class Scene, class V>
void THuziGame<Scene, V>::OnEnterGameDXXW() {
    SkGame::OnEnterGameDXXW();
    if (AudioEngine* audio = getAudioEngine()) audio->startBackgroundMusic();
    askWelfareConfig();
}

// Asked only when there is a welfare id and the game is played for deposits.
template <class Scene, class V>
void THuziGame<Scene, V>::askWelfareConfig() {
    if (getGameInfo()->GetWelfareID() > 0 && App::sharedGpGameWinApp()->IsPlayDeposit())
        if (Request* request = getRequest()) request->GC_GetWelfareConfig(getGameInfo()->GetWelfareID());
}

// Rebuilds the whole view from the table record. Running timers, sounds and results are stopped
// first; then the status decides. 0 means no game, so the table restarts; without bit 0x1 only the
// cards are restored; with it the controls, points, banker and clock of a running game come back
// too.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_DXXW() {
    App* app = App::sharedGpGameWinApp();
    Info* info = getGameInfo();
    isDealing = false;
    keepAliveTicks = 0;
    m_bTaskInfoKept = false;
    unschedule(schedule_selector(THuziGame::sendMsgToServer));
    if (GameAudio* audio = GameAudio::shareGameAudio()) {
        if (dealEffectId) audio->stopEffect(dealEffectId);
        audio->unloadEffect("Special_Dispatch");
    }
    dealEffectId = 0;
    unschedule(schedule_selector(THuziGame::dealCards));
    // Taking the timer off stops a result still waiting, and the flag stops one that gets called
    // all the same. NTF_GameWin lowers the flag for the next result.
    unschedule(schedule_selector(THuziGame::resultCallback));
    resultSuppressed = true;
    auto* table = info->GetGameTableInfo();
    // OPE_GetKickOffTime reads the waiting times from the enter information, so they are copied
    // there before restartGame can need them.
    info->GetEnterInfo()->nEnterExtra[0] = table->startInfo.nEnterExtra[0];
    info->GetEnterInfo()->nEnterExtra[1] = table->startInfo.nEnterExtra[1];
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_pu", false);
    eng::NotificationCenter::getInstance()->removeObserver(this, "DealDone");
    // The seats are filled before the status is looked at, so they are also right when the method
    // returns early.
    for (int chair = 0; chair < kChairs; ++chair) updatePlayer(getPlayerTagByChair(chair), chair);
    if (!lookOn()) REQ_SendMsgToServer(huzimsg::kReplayTable, 0, nullptr, 0);
    const unsigned status = static_cast<unsigned>(table->startInfo.nStatus);
    if (status == 0) {
        app->GameStop();
        restartGame();
        return;
    }
    if (status & 0x1) {
        app->GameRun();
        info->ResetStatusWhenStart();
    }
    // The laid groups of every chair from the table record, then the views.
    for (int chair = 0; chair < kChairs; ++chair) laidUnits[chair].clear();
    huziCards()->opeGameDXXW(RUL_GetDrawIndexByChairNO(table->nPublicChair), laidUnits);
    if (!(status & 0x1)) return;
    hideWaitArrangeTable();
    removeAutoPlay();
    for (int tag : V::kReadyTags) showNode(tag, false);
    for (int tag : {static_cast<int>(kTagUpTableTip), kTagStartMenu}) showNode(tag, false);
    darkMenu(true);
    darkTuoguanMenu(false);
    // The game is already running, so the player must no longer be put out for not pressing start.
    cancleKickoff();
    StopKickOffTimer();
    if (V::kTopBarFollowsGame) OPE_ShowTopBase(false);
    OPE_SortShow(true);
    for (int chair = 0; chair < kChairs; ++chair) {
        const int seat = RUL_GetDrawIndexByChairNO(chair);
        showNode(CHuziCardManager::kTagHuPointText + seat, true);
        const bool own = chair == ownChair() && !lookOn();
        // Each chair has two point values: the first is used for the own chair, the second for all
        // others. An onlooker gets the second for every chair, including the one watched.
        FreshPlayerHuPointNum(chair, table->nHuPoints[chair][own ? 0 : 1]);
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            plane->SetBanker(chair == table->startInfo.nBanker);
    }
    const int current = info->GetCurrentChairNO();
    // The clock goes on with what is left of the turn: 20 seconds allowed and 8 elapsed give 12.
    GUI_MoveClock(current, table->startInfo.nThrowWait - table->startInfo.nClockElapsed);
    // The status bits restore the pending step: 0x100 on the own turn brings back the throw hint,
    // and 0x400 makes the client sitting after the current chair ask for the turned cards.
    if ((status & 0x100) && current == ownChair()) scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0);
    if (ownFollows(current) && !lookOn() && (status & 0x400))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), V::kTurnAskDelay);
}

// Marks a chair as ready. For the own chair it also removes everything that asks the player to
// start; for another chair it shows the sign at that seat.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_StartGame(_tagSTART_GAME* pStart) {
    if (!pStart) return;
    const int chair = pStart->nChairNO;
    if (chair < 0 || chair >= kChairs) return;
    const int own = ownChair();
    if (chair == own) {
        App::sharedGpGameWinApp()->ClearPending();
        showNode(kTagReadyOwn, true);
        if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(false);
        cancleKickoff();
        removeChildByTag(kTagRestartAnimation);
        OPE_RestartShow(false);
    } else {
        showNode(V::kReadyTags[(chair - own + kChairs) % kChairs], true);
    }
    // Set before the count below, because GetOtherReadyNum reads this bit and has to include the
    // chair that has just got ready.
    getGameInfo()->GetEnterInfo()->nChairStatus[chair] |= 2;
    // Everybody else is ready while the player is not: the shorter wait.
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    // After an own start the item is hidden, so this applies only while the player is still
    // missing. With three chairs it takes two others who are ready, and the countdown starts again
    // with the new time.
    if (start && start->isVisible() && GetOtherReadyNum() == kChairs - 1 && !(getGameInfo()->GetStatus() & 0x1)) {
        OPE_GetKickOffTime();
        CreateKickOffTimer();
    }
}

template <class Scene, class V>
int THuziGame<Scene, V>::GetOtherReadyNum() {
    // Counts from the chair after the own one, so the own state does not matter and the highest
    // result is kChairs - 1.
    const _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    const int own = ownChair();
    int ready = 0;
    for (int k = 1; k < kChairs; ++k)
        if (enter->nChairStatus[(own + k) % kChairs] & 2) ++ready;
    return ready;
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_GetKickOffTime() {
    const _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    // The second value applies when all the others are waiting for this player, the first in every
    // other case.
    kickOffSeconds = GetOtherReadyNum() == kChairs - 1 ? enter->nEnterExtra[1] : enter->nEnterExtra[0];
}

// Replaces any countdown already running. Without a visible start item, or with a time of 0 or
// less, no new one begins and the clock stays hidden.
template <class Scene, class V>
void THuziGame<Scene, V>::CreateKickOffTimer() {
    StopKickOffTimer();
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    if (!start || !start->isVisible() || kickOffSeconds <= 0) return;
    // Two timers run together: this one ends the wait, the step below counts the clock down every
    // second. Starting at 3, the clock shows 3, 2 and 1, and the third step ends it.
    scheduleOnce(schedule_selector(THuziGame::kickOffStart), static_cast<float>(kickOffSeconds));
    kickOffLeft = kickOffSeconds;
    schedule(schedule_selector(THuziGame::kickOffStartStep), 1.0f);
    GUI_MoveClock(ownChair(), kickOffLeft);
}

template <class Scene, class V>
void THuziGame<Scene, V>::StopKickOffTimer() {
    // Both timers have to go together; with only the step removed, the player would still be put
    // out when the time is over.
    unschedule(schedule_selector(THuziGame::kickOffStart));
    unschedule(schedule_selector(THuziGame::kickOffStartStep));
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setVisible(false);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::kickOffStartStep(float) {
    // The test uses the value before the decrement, so the step that finds 1 is the last. It stops
    // both timers and then schedules kickOffStart afresh, in that order, because StopKickOffTimer
    // would remove the new one as well.
    if (kickOffLeft-- == 1) {
        StopKickOffTimer();
        scheduleOnce(schedule_selector(THuziGame::kickOffStart), 0);
        return;
    }
    GUI_MoveClock(ownChair(), kickOffLeft);
}

template <class Scene, class V>
void THuziGame<Scene, V>::kickOffStart(float) {
    // Leaves the table the way the quit item does, with no sender.
    menuQuitCallback(nullptr);
}

// The start item was hidden when the player got ready, so it is brought back to allow another try
// before the base class handles the failure.
template <class Scene, class V>
void THuziGame<Scene, V>::onStartFailed(int nMissing, int nExcess) {
    showNode(kTagStartMenu, true);
    if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(true);
    Base::onStartFailed(nMissing, nExcess);
}

// Also called by restartGame with a null sender. Groups of the last game are cleared before the
// base class starts, and the countdown ends because the player has now acted.
template <class Scene, class V>
void THuziGame<Scene, V>::menuStartCallback(eng::Ref* sender) {
    for (auto& laid : laidUnits) laid.clear();
    SkGame::menuStartCallback(sender);
    StopKickOffTimer();
}

// Only members defined in this file are instantiated here, so these lines are needed beside the
// same ones in GameEnd.cpp.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
