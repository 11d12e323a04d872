/*
 * Puts the offline game on screen and feeds the player's presses back into it. The referee decides
 * everything: it calls the View methods here, which turn chairs into draw positions and pass
 * cards, sounds and numbers on to the card manager, the audio and the table base. Time runs
 * through the scene's scheduler, where scheduleStep books runRefereeStep and that runs the
 * referee's pending step. A start press leads to startGame, gameStarted and the deal, then
 * afterDeal begins play; gameOver stores the result and resultCallback shows it a second later.
 * The scene keeps its own laid groups, portraits, chi picks and win streak beside the referee's
 * state.
 */
#include "game/scenes/ConsoleScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AudioEngine.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/StringUtils.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "framework/GameProtocol.h"
#include "framework/Random.h"
#include "framework/Zorb.h"
#include "game/panels/GameAudio.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/ResultPlane.h"
#include "game/panels/SharePopups.h"
#include "game/rules/MyCardManager.h"
#include "game/scenes/TableScene.h"

namespace {

// Shared by the constructor and the destructor, which both hand it to setLiveTable.
ConsoleScene* s_live = nullptr;
// Settings: a purchase whose silver is still to be moved into the game.
constexpr const char* kTaskMoveDepositKey = "tagsTaskMoveDeposit";

}  // namespace

eng::Scene* ConsoleScene::scene() { return tableScene<ConsoleScene>(); }

// The destructor makes the same call with false as the last argument, so a change to the pointer
// or to either delegate accessor has to be made in both places.
ConsoleScene::ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, true);
}

ConsoleScene::~ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, false);
}

// The changes after Base::init work on nodes that the base has built, so they cannot move in front
// of it. Each node is looked up by tag and skipped when it is absent.
bool ConsoleScene::init() {
    // The player sits in chair 0 before the seats are laid out.
    GameData::sharedGameData()->setChairNo(ConsoleReferee::kPlayer);
    if (!Base::init()) return false;
    // No connection at the offline table.
    setConnect(nullptr);
    notify.reset();
    unschedule(schedule_selector(ConsoleScene::upDataTaskInfo));
    if (eng::Node* tasks = getChildByTag(kTagTaskMenu)) tasks->setVisible(false);
    if (eng::MenuItem* pay = getTopBaseItem(kTagPayItem)) pay->setEnabled(false);
    // The operation buttons go to the referee.
    if (eng::Node* board = getChildByTag(kTagOperationBoard))
        if (eng::Node* menu = board->getChildByTag(kTagOperationMenu)) {
            // Pairs each button with its handler here. The buttons keep their place and look; only
            // the target changes, so a press reaches the referee instead of the table base's own
            // handler.
            const struct {
                int tag;
                eng::SEL_MenuHandler action;
            } items[] = {{kTagChiItem, menu_selector(ConsoleScene::menuConsoleChiCallback)},
                         {kTagPengItem, menu_selector(ConsoleScene::menuConsolePengCallback)},
                         {kTagHuItem, menu_selector(ConsoleScene::menuConsoleHuCallback)}};
            for (const auto& it : items)
                if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(it.tag)))
                    item->setTarget(this, it.action);
        }
    HallInterface::logEvent("console_event_game", nullptr);
    scheduleOnce(schedule_selector(ConsoleScene::showComputersReady), 1.0f);
    return true;
}

// The observer is removed before it is added, so entering the scene again still leaves one
// registration and a thrown card is reported to the referee once.
void ConsoleScene::onEnter() {
    Base::onEnter();
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    centre->removeObserver(this, "ConsoleThrowOneCard");
    centre->addObserver(
        this,
        [this](void* object) {
            // The posted object is read as a pointer to an int holding the card; without one there
            // is nothing to throw.
            if (!object) return;
            removeAutoPlay();
            HideThrowAni();
            OPE_HideButtons();
            // The answer is not needed: for a card that may not be thrown now playerThrow returns
            // false and the game stays as it was.
            referee.playerThrow(*static_cast<int*>(object));
        },
        "ConsoleThrowOneCard");
    showNode(kTagStartMenu, true);
    if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(true);
    if (GameAudio* audio = GameAudio::shareGameAudio()) audio->startBackgroundMusic();
}

// A step that is still booked must not run once the table has left the screen, so it is dropped
// before the base goes through its own exit.
void ConsoleScene::onExit() {
    unschedule(schedule_selector(ConsoleScene::runRefereeStep));
    Base::onExit();
}

// ---- building ----

void ConsoleScene::showComputersReady(float) {
    // A start pressed within the second has them playing already.
    if (isGameRunning()) return;
    showNode(kTagReadyPrev, true);
    showNode(kTagReadyNext, true);
}

// The sorted portraits give each chair its picture, and portrait and sex together choose the name:
// portrait 2 with nSex 1 looks up "G_PLAYER_NAME_21". The record is first reset to its defaults,
// so nothing stays from an earlier table.
void ConsoleScene::createPlayer() {
    Base::createPlayer();
    // Names and portraits of the three players, once per table.
    SvrZorbRandomSort(portraits, ConsoleReferee::kChairs, CRandom::Now());
    CRandom::SeedWithTime();
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    for (int chair = 0; chair < ConsoleReferee::kChairs; ++chair) {
        _tagCONSOLE_USER_INFO& player = referee.player(chair);
        player = _tagCONSOLE_USER_INFO{};
        player.nSex = static_cast<int>(CRandom::Next() % 2);
        char id[32];
        std::snprintf(id, sizeof id, "G_PLAYER_NAME_%d%d", portraits[chair], player.nSex);
        player.name = StringUtils::getStringById(id);
        // Has to come before updatePlayer, which reads the record back through GetOffLineInfo and
        // draws nothing when there is none.
        app->InsertOffLineInfo(chair, &player);
        updatePlayer(getPlayerTagByChair(chair), chair);
    }
}

// The range is tested first, so GetOffLineInfo is asked only for chairs 0 to 2.
bool ConsoleScene::seatTaken(int nChairNO) {
    return nChairNO >= 0 && nChairNO < ConsoleReferee::kChairs &&
           CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(nChairNO) != nullptr;
}

// An empty or invalid chair counts as 0, the same value a player with nSex 0 gives.
int ConsoleScene::seatSex(int nChairNO) {
    const _tagCONSOLE_USER_INFO* player =
        seatTaken(nChairNO) ? CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(nChairNO) : nullptr;
    return player ? player->nSex : 0;
}

// Does nothing for a chair out of range, a tag without a seat or a chair without a record. The tag
// picks the seat on the screen and the chair picks the data, so callers must pass a matching pair,
// as getPlayerTagByChair gives.
void ConsoleScene::updatePlayer(int nTag, int nChairNO) {
    if (nChairNO < 0 || nChairNO >= ConsoleReferee::kChairs) return;
    auto* plane = dynamic_cast<Seat*>(getChildByTag(nTag));
    const _tagCONSOLE_USER_INFO* player = CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(nChairNO);
    if (!plane || !player) return;
    seatAvatarIndex[nChairNO] = portraits[nChairNO];
    plane->updateplayer_(player->name.c_str(), player->nSex, player->nTotal, portraits[nChairNO]);
}

// ---- game flow ----

void ConsoleScene::menuStartCallback(eng::Ref*) {
    playPress();
    HallInterface::logEvent("ConsoleGame_Player_Start", nullptr);
    // These are the scene's own copies of the laid groups; startGame resets only the referee's.
    for (auto& laid : laidUnits) laid.clear();
    CMyGameWinApp::sharedGpGameWinApp()->GameRun();
    referee.startGame();
    // startGame has picked the banker by the time it returns, while the start record follows after
    // a delay, so the mark can be set at once.
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            plane->SetBanker(chair == referee.getBanker());
}

// The referee has one step pending at a time, so a single one-shot timer is enough; runStep itself
// knows which step is due.
void ConsoleScene::scheduleStep(float delay) { scheduleOnce(schedule_selector(ConsoleScene::runRefereeStep), delay); }

void ConsoleScene::runRefereeStep(float) { referee.runStep(); }

void ConsoleScene::statusChanged(unsigned status) { storeStatus(static_cast<int>(status)); }

void ConsoleScene::currentChairChanged(int chair) { getGameInfo()->SetCurrentChairNO(chair); }

// Replays what a table server would send: first the start notice for chair 0, then the start
// record. The record is copied because the base takes it through a non-const pointer.
bool ConsoleScene::gameStarted(const _tagGAME_START_INFO& own) {
    _tagSTART_GAME start{};
    start.nChairNO = ConsoleReferee::kPlayer;
    NTF_StartGame(&start);
    _tagGAME_START_INFO record = own;
    *getGameInfo()->GetGameStartInfo() = record;
    // Stored after the record has been copied in and before the base handles the start, so the
    // base finds the referee's present status.
    storeStatus(static_cast<int>(referee.getStatus()));
    Base::NTF_GameStart(&record);
    // No one plays for the player offline.
    darkTuoguanMenu(true);
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            plane->SetBanker(chair == referee.getBanker());
    // True tells the referee that the deal is animated here; it then leaves the start of play to
    // afterDeal.
    return true;
}

void ConsoleScene::afterDeal(float) { referee.startPlay(); }

void ConsoleScene::startShown(const _tagHUZI_CARDQI& qi, const std::vector<_tagCARDS_UNIT>* fours) {
    OPE_QiPai(qi);
    // The record holds the status before the phase of play was chosen.
    storeStatus(static_cast<int>(referee.getStatus()));
    // Fours beyond the two the record holds are laid the same way.
    MyCardManager* cards = huziCards();
    // Starts at index 2, since the first two fours of a chair are in the record given to
    // OPE_QiPai. A chair with three fours gets only its third one here; with two or fewer the loop
    // does not run.
    for (int chair = 0; chair < kChairs; ++chair)
        for (std::size_t i = ConsoleReferee::kStartGroupSlots; i < fours[chair].size(); ++i) {
            _tagCARDS_UNIT unit = fours[chair][i];
            laidUnits[chair].push_back(unit);
            cards->createUnitCards(RUL_GetDrawIndexByChairNO(chair), unit);
            // Only the player's cards are taken out of a shown hand; for the computer chairs
            // laying the group is enough.
            if (chair == ConsoleReferee::kPlayer) cards->removeThrowCards(unit.nCardIDs, 4);
        }
}

void ConsoleScene::extraCardToHand(int chair, int card) {
    MyCardManager* cards = huziCards();
    // The start step of the table base may have moved it already.
    if (cards->getCautchCardID() != card) return;
    // The card is cleared from the table before it enters the hand, so it is not shown in both
    // places.
    cards->clearCautchCards();
    cards->insertHandCard(RUL_GetDrawIndexByChairNO(chair), card);
}

void ConsoleScene::tableCleared() {
    huziCards()->clearCautchCards();
    huziCards()->clearThrowCards();
}

// The card is laid on the table for any chair, but only the player's hand has to lose it and close
// the gap.
void ConsoleScene::cardThrown(int chair, int card) {
    MyCardManager* cards = huziCards();
    cards->createThrowCard(RUL_GetDrawIndexByChairNO(chair), card);
    if (chair == ConsoleReferee::kPlayer) {
        cards->removeThrowCards(card);
        OPE_SortShow(true);
    }
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_MoveCard", false);
}

void ConsoleScene::cardTurned(int chair, int card, bool covered) {
    OPE_SortShow(true);
    OPE_HideButtons();
    huziCards()->createCautchCard(RUL_GetDrawIndexByChairNO(chair), card, covered);
}

void ConsoleScene::cardDiscarded(int chair, int card, int kind) {
    huziCards()->addCostCards(RUL_GetDrawIndexByChairNO(chair), card, kind);
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_MoveCard", false);
}

// For the player, the operation buttons and the chi strips are put away and the groups' cards
// leave the hand before the groups fly in. The ids are copied to a local array because the groups
// are const here.
void ConsoleScene::groupsLaid(int chair, const std::vector<_tagCARDS_UNIT>& groups) {
    MyCardManager* cards = huziCards();
    if (chair == ConsoleReferee::kPlayer) {
        OPE_SortShow(true);
        OPE_HideButtons();
        OPE_HideChiPanle();
        for (const _tagCARDS_UNIT& unit : groups) {
            int ids[4];
            std::memcpy(ids, unit.nCardIDs, sizeof ids);
            cards->removeThrowCards(ids, 4);
        }
    }
    for (const _tagCARDS_UNIT& unit : groups) laidUnits[chair].push_back(unit);
    cards->createUnitCardsAni(RUL_GetDrawIndexByChairNO(chair), groups);
}

// Adds nothing to laidUnits itself; the card joins a group that is already laid, and gameOver
// later takes over the referee's groups as they ended.
void ConsoleScene::layoutPao(int chair, int card, int kind, const _tagCARDS_UNIT& group) {
    _tagCARDS_UNIT copy = group;
    huziCards()->createUnitLayoutCardsPaoAni(RUL_GetDrawIndexByChairNO(chair), card, kind, copy);
}

void ConsoleScene::huPointsChanged(int chair, int points) { FreshPlayerHuPointNum(chair, points); }

// An empty list means that the player waits for no card, so the display is hidden rather than
// refreshed with nothing.
void ConsoleScene::waitingFaces(const std::vector<int>& faces) {
    if (faces.empty()) HideHuintNum(false);
    else FreshPlayerHuintNum(faces);
}

void ConsoleScene::deckCountChanged(int) { huziCards()->OPE_SubSurplusCount(); }

void ConsoleScene::playerToThrow(bool hint) {
    OPE_SortShow(true);
    OPE_HideButtons();
    HideHuintNum(false);
    if (hint) ShowThrowAni(0);
}

void ConsoleScene::playerOffered(unsigned ops) { OPE_ShowButtons(ops); }

void ConsoleScene::cardVoice(int chair, int card) { prepareCardThrow(chair, card); }

// With m_nVoice at 1 the card's name is spoken in the voice of the chair's sex; with any other
// value a plain throw sound is played. A card outside 0 to HUZI_CARD_COUNT - 1 has no name and is
// skipped.
void ConsoleScene::prepareCardThrow(int chair, int card) {
    if (card < 0 || card >= HUZI_CARD_COUNT) return;
    const std::string name = huzimove::cardVoiceName(card);
    GameAudio* audio = GameAudio::shareGameAudio();
    const _tagCONSOLE_USER_INFO* player = CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(chair);
    if (!audio || !player) return;
    if (audio->m_nVoice == 1) audio->playEffect(name.c_str(), player->nSex ? 1 : 0, false);
    else audio->playEffect("Snd_Throw", 2, false);
}

void ConsoleScene::cardTypeEffect(int code, int chair) {
    playCardTypeEffect(code, chair);
    showCardTypeAnimation(code, chair);
}

// The result goes into the game info first, because resultCallback reads it from there a second
// later. ClearTableInfo runs in between and so has to leave the win record alone.
void ConsoleScene::gameOver(const _tagGAME_WIN_RESULT& result) {
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    _tagGAME_WIN_RESULT copy = result;
    *getGameInfo()->GetGameWin() = copy;
    SkGame::NTF_GameWin(&copy.gameWin);
    app->GameStop();
    storeStatus(0);
    getGameInfo()->ClearTableInfo();
    removeAutoPlay();
    if (infoPlane) infoPlane->setVisible(false);
    OPE_HideButtons();
    OPE_HideChiPanle();
    HideThrowAni();
    darkMenu(true);
    darkTuoguanMenu(true);
    // The referee's records are inserted again so that updatePlayer, which reads the app's copy,
    // shows the totals as they stand after this game. The laid groups are replaced as a whole, not
    // appended to.
    for (int chair = 0; chair < kChairs; ++chair) {
        app->InsertOffLineInfo(chair, &referee.player(chair));
        updatePlayer(getPlayerTagByChair(chair), chair);
        laidUnits[chair] = referee.laidOf(chair);
    }
    scheduleOnce(schedule_selector(ConsoleScene::resultCallback), 1.0f);
    OPE_ShowTopBase(false);
    HideHuintNum(false);
    // The stock and every hand as the game ended.
    MyCardManager* cards = huziCards();
    // The cards not yet drawn lie in the deck from deckPos on. With deckPos 12 short of
    // HUZI_CARD_COUNT those last 12 are shown; with the deck used up none is created and
    // showStockAtEnd gets 0.
    const int left = HUZI_CARD_COUNT - referee.getDeckPos();
    if (left > 0) cards->createCaluSurplusCard(referee.getDeck() + referee.getDeckPos(), left);
    showStockAtEnd(left);
    for (int chair = 0; chair < kChairs; ++chair) {
        int ids[HUZI_HAND_SLOTS];
        // All the slots are copied, not just the filled ones, so createCaluHandCard gets the full
        // slot array in the referee's layout.
        std::copy(referee.handOf(chair), referee.handOf(chair) + HUZI_HAND_SLOTS, ids);
        cards->createCaluHandCard(RUL_GetDrawIndexByChairNO(chair), ids);
    }
    cards->hideHandCard();
    for (int seat = 0; seat < kChairs; ++seat) cards->adjustLaydownPostionWhenOver(seat);
    HallInterface::logEvent("ConsoleGame_Player_Finish", nullptr);
}

// The player's own deposit difference chooses sound and event: +30 plays one of Snd_win00 to
// Snd_win02, 0 plays Snd_ping, and -30 plays Snd_loss00 or Snd_loss01.
void ConsoleScene::resultCallback(float) {
    const _tagGAME_WIN_RESULT& last = *getGameInfo()->GetGameWin();
    const int d = last.gameWin.nDepositDiffs[ConsoleReferee::kPlayer];
    CRandom::SeedWithTime();
    char sound[16];
    if (d > 0) std::snprintf(sound, sizeof sound, "Snd_win0%d", static_cast<int>(CRandom::Next() % 3));
    else if (d == 0) std::snprintf(sound, sizeof sound, "Snd_ping");
    else std::snprintf(sound, sizeof sound, "Snd_loss0%d", static_cast<int>(CRandom::Next() % 2));
    HallInterface::logEvent(d > 0    ? "ConsoleGame_Player_Win"
                            : d == 0 ? "ConsoleGame_Player_Huang"
                                     : "ConsoleGame_Player_Loss",
                            nullptr);
    if (GameAudio* audio = GameAudio::shareGameAudio())
        audio->playEffect(sound, referee.player(ConsoleReferee::kPlayer).nSex ? 1 : 0, false);
    // The referee's hu record already lists the winner's laid groups before
    // the hand's, so none is appended as the online tables do.
    _tagGAME_WIN_RESULT copy = last;
    // A dialog left from an earlier game would share the tag, and later lookups by tag could find
    // the wrong one.
    removeChildByTag(kTagResultDialog);
    // The dialog stays until the player closes it.
    if (auto* dialog = ResultPlane::create(&copy, this, portraits)) {
        dialog->setPosition(0, 0);
        addChild(dialog, 100, kTagResultDialog);
    }
    // Only a game with result kind 1 won by chair 0 carries the streak on; a drawn game resets it
    // just as a loss does.
    if (last.gameWin.nResultKind != 1 || last.nWinner != ConsoleReferee::kPlayer) {
        winStreak = 0;
        return;
    }
    // Counted before the support check, so the streak grows even where the popup is not offered.
    // After two wins in a row a third makes it 3, the first value above the 2 that showoffKind
    // looks for.
    ++winStreak;
    if (!GameData::sharedGameData()->getGameConfig()->isQrcodeSupport()) return;
    // The show-off popup stays until the player closes it.
    removeChildByTag(CShowoffLayer::kTagOnTable);
    if (CShowoffLayer* showoff = CShowoffLayer::create(ConsoleReferee::showoffKind(last, winStreak), winStreak)) {
        showoff->setPosition(0, 0);
        addChild(showoff, 100, CShowoffLayer::kTagOnTable);
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_showoff", false);
    }
}

void ConsoleScene::restartGame() {
    isDealing = false;
    // A restart is taken only before a game or after its end. While a step is pending or the
    // player has to decide, the running game goes on.
    if (referee.waitingFor() != ConsoleReferee::Wait::GameOver && referee.waitingFor() != ConsoleReferee::Wait::Nothing)
        return;
    // The player is ready again; the table base then presses start for him.
    getGameInfo()->GetEnterInfo()->nChairStatus[ConsoleReferee::kPlayer] &= ~2;
    // Cleared before the base restarts, as the base presses start and the new game then sets its
    // own status.
    storeStatus(0);
    Base::restartGame();
}

void ConsoleScene::restartGameEx() {
    Base::restartGameEx();
    scheduleOnce(schedule_selector(ConsoleScene::showComputersReady), 1.0f);
}

void ConsoleScene::menuSettingCallback(eng::Ref* sender) {
    HallInterface::logEvent("ConsoleGame_Player_Set", nullptr);
    THuziGame::menuSettingCallback(sender);
}

// Observers and timers go before the scene is left, so neither a posted throw nor a booked referee
// step or result dialog can reach a table that is closing.
void ConsoleScene::menuQuitCallback(eng::Ref*) {
    playPress();
    if (GameAudio* audio = GameAudio::shareGameAudio()) audio->stopEffect(dealEffectId);
    dealEffectId = 0;
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleAllSelectors();
    CMyGameWinApp::sharedGpGameWinApp()->GameStop();
    if (infoPlane) infoPlane->setVisible(false);
    removeAutoPlay();
    leaveGameOk();
}

// ---- the player ----

void ConsoleScene::menuConsoleHuCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    OPE_SortShow(true);
    OPE_HideButtons();
    OPE_HideChiPanle();
    // Called last: the referee may call back into the View from here, and anything that shows,
    // such as newly offered buttons, would be wiped if the hiding came after it.
    referee.playerHu();
}

void ConsoleScene::menuConsolePengCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    referee.playerPeng();
}

void ConsoleScene::menuConsoleChiCallback(eng::Ref*) {
    playPress();
    // With the picks empty chiChoices returns the chi options themselves; picks left from a strip
    // that was given up would make it return bi options instead.
    stripPicks.clear();
    const std::vector<_tagCARDS_UNIT> choices = referee.chiChoices(stripPicks);
    // Nothing to choose from: the buttons stay up, so the player can still take another operation
    // or pass.
    if (choices.empty()) return;
    OPE_HideButtons();
    OPE_SortShow(true);
    showNode(kTagChiCloseMenu, true);
    if (eng::Node* menu = getChildByTag(kTagChiCloseMenu))
        if (eng::Node* item = menu->getChildByTag(kTagChiCloseItem)) item->setVisible(true);
    huziCards()->createChiCards(choices);
}

void ConsoleScene::menuPassCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    OPE_SortShow(true);
    OPE_HideButtons();
    OPE_HideChiPanle();
    // Picks made before the pass are dropped, so the next chi starts again at its first strip.
    stripPicks.clear();
    referee.playerPass();
}

// Called after a pick has been added: one pick means the chi is chosen and the first bi strip is
// due, two mean the second bi strip.
void ConsoleScene::showStrip(const std::vector<_tagCARDS_UNIT>& choices) {
    MyCardManager* cards = huziCards();
    if (stripPicks.size() == 1) cards->createBiCards(choices);
    else cards->createBiExCards(choices);
}

// Returns true when a strip used the touch, which then must not reach the table. The number of
// picks is also the index of the strip in play: with none the chi strip answers, with one the bi
// strip, with two the last strip. Earlier strips may still be visible but no longer react.
bool ConsoleScene::testClickStrip(eng::Touch* touch, eng::Event* event) {
    MyCardManager* cards = huziCards();
    const int strips[] = {kTagChiBackground, kTagBiBackground, kTagBiExBackground};
    for (std::size_t k = 0; k < 3; ++k) {
        eng::Node* bg = getChildByTag(strips[k]);
        if (!bg || !bg->isVisible() || k != stripPicks.size()) continue;
        const eng::Point p = bg->convertToNodeSpace(touch->getLocation());
        const eng::Size size = bg->getContentSize();
        if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) continue;
        const bool picked = k == 0   ? cards->ccTouchEndedChi(touch, event)
                            : k == 1 ? cards->ccTouchEndedBi(touch, event)
                                     : cards->ccTouchEndedBiEx(touch, event);
        // A touch inside the strip that hits no group is still used up here, so it does not act on
        // the cards behind it.
        if (!picked) return true;
        _tagCARDS_UNIT unit{};
        const int got = k == 0   ? cards->getChiCardUnit(unit)
                        : k == 1 ? cards->getBiCardUnit(unit)
                                 : cards->getBiExCardUnit(unit);
        if (!got) return true;
        stripPicks.push_back(unit);
        // Asked again after each pick. A chi that needs one bi gives choices after the first pick,
        // so showStrip runs; after the second pick the list is empty and playerChi gets both
        // groups.
        const std::vector<_tagCARDS_UNIT> next = referee.chiChoices(stripPicks);
        if (next.empty()) {
            // The chi is complete: the groups fly in after a moment.
            const std::vector<_tagCARDS_UNIT> groups = stripPicks;
            // Cleared only after the copy has been taken, and before the referee is called, so the
            // picks are empty again whatever playerChi leads to.
            stripPicks.clear();
            OPE_HideChiPanle();
            referee.playerChi(groups);
        } else {
            showStrip(next);
        }
        return true;
    }
    return false;
}

// Every touch ends the auto play, even one that a strip then uses up. Such a touch is marked as
// accepted and kept from the base.
void ConsoleScene::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    removeAutoPlay();
    if (testClickStrip(touch, event)) {
        touchAccepted = true;
        return;
    }
    Base::onTouchEnded(touch, event);
}

// The back key closes an open result dialog first. Removing it by tag does not go through its
// close button, so the dismissal is reported by hand.
void ConsoleScene::onKeyBackClicked() {
    if (getChildByTag(kTagResultDialog)) {
        removeChildByTag(kTagResultDialog);
        onDialogDissmiss(0);
        return;
    }
    Base::onKeyBackClicked();
}

// ---- table services ----

void ConsoleScene::onChatFromTable(char* text, int nChairNO) {
    // A table line of the chair, handled as one the table received.
    _tagCHAT_FROM_TABLE chat{};
    // The chair number takes the place of the user id; chatSenderChair relies on this when it
    // turns the id back into a chair.
    chat.nUserID = nChairNO;
    chat.nRoomID = GetGameWinApp()->GetRoomID();
    chat.dwFlags = 8;
    // At most 128 characters are copied. The record was zeroed, so shorter text is followed by
    // zeros and a null text leaves the message empty.
    if (text) std::memcpy(chat.szChatMsg, text, strnlen(text, 128));
    onChatFromTable(&chat);
}

// Ids 0 to 2 with a player record are chairs at this table: 1 gives chair 1 and sets atTable,
// while 7 clears it and gives -1.
int ConsoleScene::chatSenderChair(const _tagCHAT_FROM_TABLE& chat, bool& atTable) {
    atTable = seatTaken(chat.nUserID);
    return atTable ? chat.nUserID : -1;
}

void ConsoleScene::menuMyChatCallback(eng::Ref*) { openChatPlane(this, CMyGameWinApp::sharedGpGameWinApp()); }

// The mark is flushed to the settings before the transfer is booked, so it is kept even if the
// game ends within that second. With flag set the amount is 0 and no transfer is booked; otherwise
// it is worked out from the price, a missing price counting as 0.
void ConsoleScene::onSuccess(const char* price, bool flag) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setBoolForKey(kTaskMoveDepositKey, true);
    store->flush();
    // As at the online tables, but with no task to claim.
    moveDepositAmount = flag ? 0 : calcSafeDeposit(price ? std::atoi(price) : 0);
    if (!flag) scheduleOnce(schedule_selector(ConsoleScene::moveSafeDeposit), 1.0f);
}
