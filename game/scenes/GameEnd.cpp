// The Huzi table: the end of a game.
#include "game/scenes/Game.h"

#include <cstdio>

#include "core/GameData.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "framework/Random.h"
#include "game/panels/GameAudio.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/SharePopups.h"
#include "game/panels/ZeltResultPlane.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/ZeltCardManager.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

// ---- the end of a game ----

template <class Scene, class V>
int THuziGame<Scene, V>::getPointLevel(int nScore) {
    // The thresholds run from high to low and the first match wins, so a new step has to go in at
    // its sorted place. This table compares with "more than": 4960 gives level 9, while 4959 falls
    // through to the next table and gives level 8.
    static const struct {
        int above;
        int level;
    } kAbove[] = {{346559, 19}, {274559, 18}, {206559, 17}, {142559, 16}, {82559, 15}, {54559, 14},
                  {41559, 13},  {29559, 12},  {18559, 11},  {8559, 10},   {4959, 9}};
    for (const auto& step : kAbove)
        if (nScore > step.above) return step.level;
    // The lower steps include their own bound: 40 is already level 1 and 39 is level 0. A negative
    // score matches nothing and also ends at 0.
    static const struct {
        int from;
        int level;
    } kFrom[] = {{3680, 8}, {2560, 7}, {1600, 6}, {800, 5}, {400, 4}, {240, 3}, {120, 2}, {40, 1}};
    for (const auto& step : kFrom)
        if (nScore >= step.from) return step.level;
    return 0;
}

// Clears the playing state at once, but leaves the dialog and the final cards to resultCallback
// two seconds later. That callback reads the result from the game info, not from pResult, so the
// pointer is needed only during this call.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameWin(WinResult* pResult) {
    if (!pResult) return;
    // Moves still waiting for their delay are completed first, while the table record they belong
    // to is still there.
    finishDelayedMoves();
    SkGame::NTF_GameWin(&pResult->gameWin);
    // The game is over: its record goes (the bout count stays; the chair on
    // turn at the end still voices a drawn game).
    Info* info = getGameInfo();
    const int current = info->GetCurrentChairNO();
    info->ClearTableInfo();
    info->SetCurrentChairNO(current);
    removeAutoPlay();
    darkTuoguanMenu(true);
    if (infoPlane) infoPlane->setVisible(false);
    OPE_HideButtons();
    OPE_HideChiPanle();
    HideThrowAni();
    OPE_ShowWait(false);
    // OPE_DXXW sets this flag to hold a result back. It has to be down again before the timer
    // fires, or resultCallback returns without showing anything.
    resultSuppressed = false;
    scheduleOnce(schedule_selector(THuziGame::resultCallback), 2.0f);
    // Every seat is drawn again from the player records, which brings the displayed deposits up to
    // date.
    for (int chair = 0; chair < kChairs; ++chair) updatePlayer(getPlayerTagByChair(chair), chair);
    // Kind 2 is the drawn game, which has no winner to voice or animate. Its sound follows later
    // in resultCallback, spoken for the chair on turn.
    if (pResult->gameWin.nResultKind == 2) {
        HallInterface::logEvent("Game_Player_HuangEvent", nullptr);
    } else {
        const int winner = pResult->nWinner;
        const bool selfDrawn = pResult->huDetails.nSelfDraw != 0;
        // Only the sound tells a self-drawn win from any other; the animation is the same for
        // both.
        playCardTypeEffect(selfDrawn ? kHuziTypeSelfDrawn : kHuziTypeHu, winner);
        showCardTypeAnimation(kHuziTypeHu, winner);
    }
    PlayerLevelup(*pResult);
    AddTaskCountInfo(*pResult);
    LookSafeDeposit();
    HallInterface::logEvent("Game_Player_Count", nullptr);
}

// Compares each chair's level before and after the score change and celebrates only a rise. With
// an old score of 100 and a change of +30 the level goes from 1 to 2, while +10 stays at level 1
// and is skipped, as is any loss.
template <class Scene, class V>
void THuziGame<Scene, V>::PlayerLevelup(const WinResult& result) {
    bool sounded = false;
    for (int chair = 0; chair < kChairs; ++chair) {
        const int before = result.gameWin.nOldScores[chair];
        if (getPointLevel(before + result.gameWin.nScoreDiffs[chair]) <= getPointLevel(before)) continue;
        // Several chairs can rise in the same game, but the sound is played just once for all of
        // them.
        if (!sounded)
            if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_levelup", false);
        sounded = true;
        OPE_Lvlup(RUL_GetDrawIndexByChairNO(chair));
    }
}

// Plays the animation over one seat and lets that seat say the level-up line in its chat bubble.
// An index out of range or a seat that is not on the table is ignored.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_Lvlup(int nDrawIndex) {
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return;
    eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex]);
    if (!seat) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_persional_ani.plist");
    const eng::Point at(seat->getPositionX() + widthOf(seat) / 2, seat->getPositionY() + heightOf(seat) / 2);
    // The drawing index is added to the tag, so animations at different seats have different tags
    // and can run side by side.
    playOnce(this, "ani_lvlup0.png", "game_lvlup.plist", "game_lvlup", at, 6, kTagLevelUp + nDrawIndex);
    OPE_ShowChatMsg(StringUtils::getStringById("G_LEVELUP_CHAT"), nDrawIndex);
}

// Picks the kind of popup for a win. A match in the second list beats everything, then come the
// total points (kind 0), then a winning streak (kind 5), then a match in the first list, and 9 is
// left when nothing fits. nValue is set only for a streak and is 0 otherwise.
template <class Scene, class V>
int THuziGame<Scene, V>::showoffKind(const WinResult& result, int& nValue) {
    const auto& hu = result.huDetails;
    const int winner = result.nWinner;
    // An invalid winner counts as having no streak, which keeps the array index in range.
    const int streak = winner >= 0 && winner < kChairs ? result.nContinueWins[winner] : 0;
    nValue = 0;
    int kind = 9;
    bool second = false;
    // The break leaves only the inner loop, so the first match of each list counts and both lists
    // are searched. A win found in both logs two events, and the kind from the second list
    // replaces the first. The order inside each list is therefore its priority.
    for (int list = 0; list < 2; ++list)
        for (const auto& win : V::kShowoffs[list])
            if (hu.*win.win) {
                kind = win.kind;
                second = list == 1;
                HallInterface::logEvent(win.event, nullptr);
                break;
            }
    if (second) return kind;
    // A variant with kShowoffPoints at 0 or below has no popup for points.
    if (V::kShowoffPoints > 0 && hu.nTotalPoints >= V::kShowoffPoints) return 0;
    // The streak starts to count at three wins: 3 gives kind 5 with nValue 3, while 2 keeps the
    // kind found in the first list.
    if (streak > 2) {
        nValue = streak;
        return 5;
    }
    return kind;
}

// Shows the popup only for a won game whose winner sits on the own chair, and only where the
// configuration supports the QR code. An earlier popup is removed first, so there is one at most
// under the tag, and the new one goes by itself after ten seconds.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowOff(const WinResult& result) {
    if (!GameData::sharedGameData()->getGameConfig()->isQrcodeSupport()) return;
    if (result.gameWin.nResultKind != 1 || result.nWinner != ownChair()) return;
    int value = 0;
    const int kind = showoffKind(result, value);
    removeChildByTag(kTagShowoff);
    CShowoffLayer* popup = CShowoffLayer::create(kind, value);
    if (!popup) return;
    addChild(popup, 100, kTagShowoff);
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_showoff", false);
    scheduleOnce(schedule_selector(THuziGame::autoCloseShowoffCallback), 10.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::autoCloseShowoffCallback(float) {
    removeChildByTag(kTagShowoff);
}

// Builds the result the dialog shows: the units from the server, followed by the groups the winner
// had laid on the table. It works on a copy, so the stored record stays as received and a second
// call does not append the groups twice. A result that is not a win comes back unchanged.
template <class Scene, class V>
typename THuziGame<Scene, V>::WinResult THuziGame<Scene, V>::resultForDialog(const WinResult& result) const {
    WinResult copy = result;
    if (copy.gameWin.nResultKind != 1) return copy;
    auto& hu = copy.huDetails;
    // A count from the server outside the record is taken as a full record.
    const int capacity = static_cast<int>(std::size(hu.huUnits));
    // The count is used as an index below, so it has to lie within the array: -1 becomes 0, and a
    // number above the capacity becomes the capacity, which leaves no room for laid groups.
    hu.nUnitCount = std::clamp(hu.nUnitCount, 0, capacity);
    const int winner = copy.nWinner;
    if (winner < 0 || winner >= kChairs) return copy;
    for (const _tagCARDS_UNIT& unit : laidUnits[winner]) {
        // Groups that no longer fit are dropped instead of being written past the end of the
        // array.
        if (hu.nUnitCount >= capacity) break;
        _tagHU_UNIT& out = hu.huUnits[hu.nUnitCount++];
        out.nKind = unit.nKind;
        // A card id of -1 marks an empty place in a group of up to four cards; its face keeps the
        // value it already had.
        for (int k = 0; k < 4; ++k)
            if (unit.nCardIDs[k] != -1) out.nFaces[k] = SK_GetCardIndexEx(unit.nCardIDs[k], 0);
    }
    return copy;
}

// Shows the end of the game in steps: the sound, the result dialog, the popup for an own win, and
// then the remaining stock and all hands laid open. It depends on laidUnits still holding the
// groups of this game, so they must not be cleared before it has run.
template <class Scene, class V>
void THuziGame<Scene, V>::resultCallback(float) {
    // The table was rebuilt by OPE_DXXW in the meantime, so the old result no longer belongs on
    // it.
    if (resultSuppressed) return;
    WinResult* last = getGameInfo()->GetGameWin();
    if (last->gameWin.nResultKind == 2) {
        playCardTypeEffect(kHuziTypeDrawn, getGameInfo()->GetCurrentChairNO());
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_ping", false);
    } else {
        // The winner hears one of three cheers, the others one of two sighs,
        // in the own player's voice.
        CRandom::SeedWithTime();
        // The longest name, such as Snd_loss01, needs eleven bytes with its end mark. The
        // remainders give the numbers 0 to 2 for a win and 0 or 1 for a loss.
        char sound[16];
        if (last->nWinner == ownChair())
            std::snprintf(sound, sizeof sound, "Snd_win0%d", static_cast<int>(CRandom::Next() % 3));
        else std::snprintf(sound, sizeof sound, "Snd_loss0%d", static_cast<int>(CRandom::Next() % 2));
        App* app = App::sharedGpGameWinApp();
        // The own player may not be found; the male voice is used then.
        const _tagGAMEPLAYER* own = app->GetGamePlayerByUserID(app->GetUserID());
        // A voice of the game: its dialect setting and name checks apply.
        if (GameAudio* audio = GameAudio::shareGameAudio())
            audio->playEffect(sound, own && own->nNickSex ? GameAudio::kVoiceFemale : GameAudio::kVoiceMale, false);
    }
    WinResult copy = resultForDialog(*last);
    // A dialog left under this tag goes first, since autoCloseResultCallback and other code find
    // the dialog by its tag alone.
    removeChildByTag(kTagResultDialog);
    if (auto* dialog = V::Result::create(&copy, this, seatAvatarIndex)) {
        dialog->setPosition(0, 0);
        addChild(dialog, 100, kTagResultDialog);
    }
    // A player who does not answer has the dialog closed after fifteen seconds; onDialogDissmiss
    // cancels this timer when an answer comes earlier.
    scheduleOnce(schedule_selector(THuziGame::autoCloseResultCallback), 15.0f);
    OPE_ShowOff(*last);
    if (V::kTopBarFollowsGame && topBaseShown) OPE_ShowTopBase(false);
    HideHuintNum(false);
    // The stock and the hands as the game ended.
    Cards* cards = huziCards();
    std::vector<int> stock;
    std::vector<int> hands[kChairs];
    // Sorts the cards by where they were at the end: place 0 is the stock, place 1 a hand. Cards
    // in other places, and ids or chairs out of range, are left out.
    for (const _tagHUZI_CARD_INFO& card : last->cards) {
        if (card.nCardID < 0 || card.nCardID >= HUZI_CARD_COUNT) continue;
        if (card.nPlace == 0) stock.push_back(card.nCardID);
        else if (card.nPlace == 1 && card.nChairNO >= 0 && card.nChairNO < kChairs)
            hands[card.nChairNO].push_back(card.nCardID);
    }
    if (V::kHidesOwnHandAtEnd) showStockAtEnd(static_cast<int>(stock.size()));
    if (!stock.empty()) cards->createCaluSurplusCard(stock.data(), static_cast<int>(stock.size()));
    for (int chair = 0; chair < kChairs; ++chair) {
        // The card manager gets a fixed number of slots for each hand, so the list is filled up
        // with -1. A hand of three cards becomes its three ids followed by -1 in all other slots.
        std::vector<int> ids = hands[chair];
        ids.resize(HUZI_HAND_SLOTS, -1);
        cards->createCaluHandCard(RUL_GetDrawIndexByChairNO(chair), ids.data());
    }
    // The rest applies only to the variant that takes the own playing hand off the table and then
    // moves the laid groups of every seat.
    if (!V::kHidesOwnHandAtEnd) return;
    cards->hideHandCard();
    for (int seat = 0; seat < kChairs; ++seat) cards->adjustLaydownPostionWhenOver(seat);
}

// The number label is the one used during the game, moved to the middle of the screen. With
// nothing left it is hidden, so no zero is shown.
template <class Scene, class V>
void THuziGame<Scene, V>::showStockAtEnd(int nLeft) {
    // The stock icon goes; the count of what was left stands under the top.
    showNode(CHuziCardManager::kTagSurplusPicture, false);
    if (auto* count = dynamic_cast<NumberLabel*>(getChildByTag(CHuziCardManager::kTagSurplusNumber))) {
        count->setPosition(visible_area::center().x, visibleTop() - 185);
        count->setNumber(nLeft);
        count->setVisible(nLeft > 0);
    }
}

// Closes through the dialog's own close callback, as if the player had done it. When the dialog
// has already gone, nothing happens.
template <class Scene, class V>
void THuziGame<Scene, V>::autoCloseResultCallback(float) {
    if (auto* dialog = dynamic_cast<typename V::Result*>(getChildByTag(kTagResultDialog)))
        dialog->menuCloseCallback(nullptr);
}

// Choice 0 starts the next game at once. The choices 1 to 3 leave the table as it ended and offer
// the restart button; 2 also opens the help and 3 the payment. Other values are ignored and leave
// the close timer running.
template <class Scene, class V>
void THuziGame<Scene, V>::onDialogDissmiss(int nChoice) {
    if (nChoice < 0 || nChoice > 3) return;
    unschedule(schedule_selector(THuziGame::autoCloseResultCallback));
    if (nChoice == 0) restartGame();
    else restartGameEx();
    if (nChoice == 2) createHelpLayer();
    if (nChoice == 3) onStartupSkyPay();
    if (GameAudio* audio = GameAudio::shareGameAudio()) {
        audio->unloadCardEffect();
        audio->resumeBackgroundMusic();
    }
}

// Does not restart anything itself: it offers the restart item and draws attention to it with an
// animation. The old cards stay in view until menuRestartCallback calls restartGame.
template <class Scene, class V>
void THuziGame<Scene, V>::restartGameEx() {
    OPE_RestartShow(true);
    OPE_SortShow(false);
    if (eng::MenuItem* restart = getMenuItem(kTagSkillMenu, kTagRestartItem))
        playOnce(this, "result_restart_ani00.png", "game_result_restart_ani.plist", "game_result_restart_ani",
                 restart->getPosition(), 10, kTagRestartAnimation, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuRestartCallback(eng::Ref*) {
    HallInterface::logEvent("Game_Player_Restart", nullptr);
    removeChildByTag(kTagRestartAnimation);
    restartGame();
}

// Brings the table back to its state before a game, then either gets the player ready or waits for
// a table. While a game is running only isDealing is reset, so a late call cannot wipe the cards
// in play.
template <class Scene, class V>
void THuziGame<Scene, V>::restartGame() {
    isDealing = false;
    if (isGameRunning()) return;
    darkMenu(false);
    if (V::kTopBarFollowsGame) OPE_ShowTopBase(true);
    if (Clock* clock = getClock()) {
        clock->stop(false);
        // The tick callback is taken off as well, so the clock cannot call back into the finished
        // game when it is next used.
        clock->setTickCallback(nullptr);
        clock->setVisible(false);
    }
    autoPlay = false;
    // The laid groups are collected per game; left in place, they would be added to the winner's
    // units in the next result.
    for (auto& laid : laidUnits) laid.clear();
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair)))) plane->SetBanker(false);
    OPE_SortShow(false);
    removeChildByTag(kTagRestartAnimation);
    OPE_RestartShow(false);
    OPE_HideButtons();
    OPE_HideChiPanle();
    OPE_ShowWait(false);
    for (int tag : {kTagAutoPlayAni, kTagAutoPlayTip}) removeChildByTag(tag);
    cardManager->reset();
    OPE_ShowUpTableTip(true);
    HideHuintNum(false);
    adjustPlayerHuPoint();
    App* app = App::sharedGpGameWinApp();
    auto* table = getGameInfo()->GetGameTableInfo();
    const int own = ownChair();
    const bool seated = own >= 0 && own < kChairs;
    // The 0x40 bit in the chair's status means that the player still has to be arranged to a
    // table.
    const bool arranged = seated && !(table->nChairStatus[own] & 0x40);
    // An ordinary room starts directly. A random room does so only when a bout has been counted at
    // this table and the chair is arranged; otherwise the player waits, with waitTooLong called
    // every three seconds.
    if (!app->IsRandomRoom() || (table->startInfo.nBoutCount != 0 && arranged)) {
        // Without a chair of its own the player is not started.
        if (seated && !(getGameInfo()->GetEnterInfo()->nChairStatus[own] & 2)) {
            // Bit 2 marks a chair that is ready, so a player who is already ready is not started
            // again. The start menu is shown and then its callback is called directly, as if the
            // item had been pressed.
            showNode(kTagReadyOwn, false);
            showNode(kTagStartMenu, true);
            menuStartCallback(nullptr);
        }
    } else if (!lookOn() && !isGameRunning()) {
        showWaitArrangeTable();
        schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
    }
    // Has to come after the start above, because menuStartCallback stops the kick-off timer and
    // would end one created earlier. CreateKickOffTimer itself does nothing when the start item is
    // hidden.
    if (V::kKickOffAfterRestart && !(getGameInfo()->GetStatus() & 0x1)) {
        OPE_GetKickOffTime();
        CreateKickOffTimer();
    }
    LookSafeDeposit();
}

// Showing the tip picks one of 21 texts, numbered 0 to 20; hiding it leaves the text alone.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowUpTableTip(bool show) {
    auto* tip = dynamic_cast<eng::Label*>(getChildByTag(kTagUpTableTip));
    if (!tip) return;
    if (show) {
        // A new one of the table's tips each time.
        CRandom::SeedWithTime();
        char key[40];
        std::snprintf(key, sizeof key, "G_UPPLAYER_TABLETIP_%d", static_cast<int>(CRandom::Next() % 21));
        tip->setString(StringUtils::getStringById(key));
    }
    tip->setVisible(show);
}

// Clears the seat of a player who left. The own chair, onlookers and messages for another table
// are ignored.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_PlayerAbort(_tagGAME_ABORT* pAbort) {
    if (!pAbort || pAbort->nChairNO == ownChair() || lookOn()) return;
    if (pAbort->nTableNO != App::sharedGpGameWinApp()->GetTableNO()) return;
    const int tag = getPlayerTagByChair(pAbort->nChairNO);
    if (auto* plane = dynamic_cast<Seat*>(getChildByTag(tag))) plane->clearplayer_();
    const int d = RUL_GetDrawIndexByChairNO(pAbort->nChairNO);
    // Drawing index 0 is the own seat, so only the ready signs of the other seats are touched
    // here.
    if (d > 0 && d < kChairs) showNode(V::kReadyTags[d], false);
    // An information panel open for the player who left would show somebody no longer there.
    if (infoPlane && infoPlane->getShownChair() == pAbort->nChairNO) infoPlane->setVisible(false);
}

// The member bodies stand in a source file, so each pairing of scene and variant has to be
// instantiated here for other files to link against them. A new pairing needs its line in every
// source file that defines members of the template.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
