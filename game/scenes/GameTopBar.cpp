// The Huzi table: the top bar and the turn clock.
#include "game/scenes/Game.h"

#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/rules/ZeltCardManager.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

// ---- the top bar ----

template <class Scene, class V>
void THuziGame<Scene, V>::createBase() {
    // The table's own picture under everything, stretched over the screen
    // with its border kept (48 of its 1280 x 720 points), and the logo on it
    // above the middle.
    const eng::Point centre = visible_area::center();
    if (eng::Scale9Sprite* table = eng::Scale9Sprite::create("game_background_table.jpg")) {
        const eng::Size art = table->getOriginalSize();
        // The border scales with the picture: at 640 x 360 it is 24 points on each side, which
        // leaves a 592 x 312 middle to stretch.
        const float bx = art.width * 48 / 1280, by = art.height * 48 / 720;
        table->setCapInsets(eng::Rect(bx, by, art.width - 2 * bx, art.height - 2 * by));
        table->setAnchorPoint(eng::Point(0.5f, 0.5f));
        table->setPreferredSize(visible_area::size());
        table->setPosition(centre);
        addChild(table, -2);
    }
    if (eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(V::kLogo)) {
        logo->setPosition(centre.x, centre.y + 150);
        // The negative orders put the table at -2 and the logo at -1, below whatever is added with
        // the default order of 0.
        addChild(logo, -1);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::createMenu() {
    // The frames must be in the cache before the bar is created by frame name. Without the bar
    // there is no menu either, and getTopBaseItem then returns null.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("game_topbase.png");
    if (!bar) return;
    // Anchored at its lower edge, so the y set here is the bar's bottom. OPE_ShowTopBase relies on
    // this when it works out where to move it.
    bar->setAnchorPoint(eng::Point(0.5f, 0));
    bar->setPosition(visible_area::center().x, visibleTop() - heightOf(bar));
    // The bar joins the scene before fillTopBar runs, because updateTime looks for it by tag among
    // the scene's children.
    addChild(bar, 5, kTagTopBase);
    eng::Menu* menu = fillTopBar(bar, widthOf(bar) * 0.13f);
    const struct {
        const char* base;
        int tag;
        eng::SEL_MenuHandler action;
    } items[] = {{"game_trusteeship", kTagTrusteeshipItem, menu_selector(THuziGame::menuTrusteeshipCallback)},
                 {"game_setting", eng::Node::kInvalidTag, menu_selector(THuziGame::menuSettingCallback)},
                 {"game_chat", kTagChatItem, menu_selector(THuziGame::menuMyChatCallback)},
                 {"game_pay", kTagPayItem, menu_selector(THuziGame::menuPayCallback)}};
    // x is the left edge of the next button. Buttons 60 wide are centred at x + 30 and x + 102,
    // and one that could not be made leaves no gap.
    float x = widthOf(bar) * 0.25f;
    for (const auto& it : items) {
        const std::string base = it.base;
        if (eng::MenuItemImage* item =
                button(base + ".png", base + "light.png", base + "dark.png", this, it.action, it.tag)) {
            item->setPosition(x + widthOf(item) / 2, heightOf(bar) / 2);
            menu->addChild(item, 0, it.tag);
            x += widthOf(item) + 12;
        }
    }
    // The button stays disabled until NTF_GameStart enables it.
    darkTuoguanMenu(true);
    // The switch hangs under the bar's right end, so it stays in reach when
    // only a strip of the bar shows.
    const struct {
        const char* base;
        int tag;
        // Both switches sit on the same spot and one is visible at a time; the bar starts out
        // shown, so it is the up switch.
        bool shown;
    } switches[] = {{"game_switchmenu_up", kTagSwitchUp, true}, {"game_switchmenu_down", kTagSwitchDown, false}};
    for (const auto& sw : switches) {
        const std::string base = sw.base;
        if (eng::MenuItemImage* item = button(base + ".png", base + "light.png", "", this,
                                              menu_selector(THuziGame::menuSwitchMenuCallback), sw.tag)) {
            item->setPosition(widthOf(bar) - 40, -heightOf(item) / 2);
            item->setVisible(sw.shown);
            menu->addChild(item, 0, sw.tag);
        }
    }
}

template <class Scene, class V>
eng::Menu* THuziGame<Scene, V>::fillTopBar(eng::Node* bar, float clockX) {
    if (eng::Label* time = eng::Label::create("", "Arial", 32)) {
        time->setColor(eng::Color3B(240, 175, 110));
        time->setPosition(clockX, heightOf(bar) / 2);
        bar->addChild(time, 1, kTagTopClock);
        // Called once by hand, as the timer first fires after a full minute and the label would be
        // blank until then. The shown time can lag by up to a minute.
        updateTime(0);
        schedule(schedule_selector(THuziGame::updateTime), 60.0f);
    }
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    bar->addChild(menu, 2, BaseGame::kTagTopMenu);
    return menu;
}

template <class Scene, class V>
void THuziGame<Scene, V>::updateTime(float) {
    if (eng::Node* bar = getChildByTag(kTagTopBase))
        if (auto* time = dynamic_cast<eng::Label*>(bar->getChildByTag(kTagTopClock)))
            time->setString(TimePlane::localTimeText());
}

// Slides the bar in or out. topBaseMoving is set for the whole slide, while topBaseShown changes
// only when the slide ends.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowTopBase(bool show) {
    eng::Node* bar = getChildByTag(kTagTopBase);
    if (!bar) return;
    topBaseMoving = true;
    // Stopping a slide also drops its closing callback, so the flags are settled only by the
    // newest call.
    bar->stopAllActions();
    // Hidden, only a strip of the bar stays in view.
    const float top = visibleTop();
    // With the visible top at 720 and a bar 80 high, the bar rests at 640 when shown and at 705
    // when hidden, which leaves 15 points in view.
    const eng::Point to(bar->getPositionX(), show ? top - heightOf(bar) : top - 15);
    eng::CallFunc* done = eng::CallFunc::create([this, show] {
        topBaseMoving = false;
        topBaseShown = show;
    });
    if (show) {
        // Showing takes 0.6 seconds with the delay, hiding 0.3.
        const std::vector<eng::FiniteTimeAction*> steps = {eng::DelayTime::create(0.3f), eng::MoveTo::create(0.3f, to),
                                                           done};
        bar->runAction(eng::Sequence::create(steps));
        // The countdown starts over each time the bar is shown, and only a running game hides it
        // again after 8 seconds.
        unschedule(schedule_selector(THuziGame::autoHideTopBase));
        if (isGameRunning()) scheduleOnce(schedule_selector(THuziGame::autoHideTopBase), 8.0f);
    } else {
        bar->runAction(eng::Sequence::createWithTwoActions(eng::MoveTo::create(0.3f, to), done));
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_pu", false);
    }
    // The switches change over at once, without waiting for the slide to end.
    if (eng::MenuItem* up = getTopBaseItem(kTagSwitchUp)) up->setVisible(show);
    if (eng::MenuItem* down = getTopBaseItem(kTagSwitchDown)) down->setVisible(!show);
}

template <class Scene, class V>
void THuziGame<Scene, V>::autoHideTopBase(float) {
    OPE_ShowTopBase(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuSwitchMenuCallback(eng::Ref*) {
    // During a slide topBaseShown still has its old value, so a press then would ask for the same
    // move again.
    if (topBaseMoving) return;
    playPress();
    // A hide still due from an earlier showing must not strike after the player has chosen.
    unschedule(schedule_selector(THuziGame::autoHideTopBase));
    OPE_ShowTopBase(!topBaseShown);
}

template <class Scene, class V>
void THuziGame<Scene, V>::darkTuoguanMenu(bool dim) {
    if (eng::MenuItem* item = getTopBaseItem(kTagTrusteeshipItem)) item->setEnabled(!dim);
}

// Returns null if the bar, its menu or the item is missing, or if the tag belongs to another kind
// of node, so callers test the result.
template <class Scene, class V>
eng::MenuItem* THuziGame<Scene, V>::getTopBaseItem(int nTag) const {
    eng::Node* bar = getChildByTag(kTagTopBase);
    eng::Node* menu = bar ? bar->getChildByTag(BaseGame::kTagTopMenu) : nullptr;
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(nTag)) : nullptr;
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuPayCallback(eng::Ref*) {
    HallInterface::logEvent("Game_Player_Pay", nullptr);
    BaseGame::openPayCentre(getGameInfo()->GetBoutCount(), kTagPayLayer);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onStartupSkyPay() {
    BaseGame::openPayCentre(getGameInfo()->GetBoutCount(), kTagPayLayer);
}

template <class Scene, class V>
void THuziGame<Scene, V>::leaveGameFailed() {
    SkGame::leaveGameFailed();
    // The quit button is enabled again so that the player can make another attempt to leave.
    if (eng::MenuItem* quit = getMenuItem(kTagSkillMenu, BaseGame::kTagQuitItem)) quit->setEnabled(true);
}

// Clears what the wait and the last bout left behind, hands the cards to the card manager and sets
// off the deal. From there control passes by timers and a notice: beginDeal, dealCards until the
// cards are out, the DealDone handler, then afterDeal.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameStart(_tagGAME_START_INFO* pStart) {
    if (!pStart) return;
    // The timers of the waiting time are stopped, so none of them acts on a player whose game has
    // begun.
    StopKickOffTimer();
    if (V::kTopBarFollowsGame) OPE_ShowTopBase(false);
    darkTuoguanMenu(false);
    App* app = App::sharedGpGameWinApp();
    if (!lookOn() && app->IsRandomRoom()) unschedule(schedule_selector(THuziGame::waitTooLong));
    showNode(kTagUpTableTip, false);
    removeChildByTag(kTagRestartAnimation);
    OPE_RestartShow(false);
    if (GameAudio* audio = GameAudio::shareGameAudio())
        audio->playEffect("Snd_ArrageTable", GameAudio::kVoiceNone, false);
    for (auto& laid : laidUnits) laid.clear();
    // The clock message starts from zero again, so a count left from the last bout cannot carry
    // over.
    keepAliveTicks = 0;
    unschedule(schedule_selector(THuziGame::sendMsgToServer));
    // Autoplay from the last bout is taken off; each bout starts with the player in control.
    removeAutoPlay();
    autoPlay = false;
    app->ClearPending();
    for (int tag : V::kReadyTags) showNode(tag, false);
    cancleKickoff();
    hideWaitArrangeTable();
    OPE_ResetPublicInfo();
    darkMenu(true);
    showNode(kTagStartMenu, false);
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            if (app->GetPlayerIDByChairNO(chair) > 0) plane->SetBanker(chair == pStart->nBanker);
    // The count comes with the message, so it is held to the size of a hand before it is used: -1
    // becomes 0.
    const int n = std::clamp(pStart->nCardCount, 0, HUZI_MAX_HAND_CARDS);
    cardManager->setUserCards(pStart->nCardIDs, n);
    scheduleOnce(schedule_selector(THuziGame::beginDeal), 1.0f);
    HallInterface::logEvent("Game_Player_GameStart", nullptr);
}

template <class Scene, class V>
void THuziGame<Scene, V>::beginDeal(float dt) {
    cardManager->beginDeal(dt);
    // The deal shows every seat's hu points: at their seats, not where
    // they were made.
    for (int seat = 0; seat < kChairs; ++seat) placeHuPoint(seat);
    isDealing = true;
    // Registered before the dealing timer starts, so the notice cannot come too early to be heard.
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](void*) {
            isDealing = false;
            // The handler serves one deal and then removes itself; otherwise each new bout would
            // add another and run these steps several times.
            eng::NotificationCenter::getInstance()->removeObserver(this, "DealDone");
            // Read again from the game info, because the message passed to NTF_GameStart belongs
            // to a call that has long returned.
            _tagGAME_START_INFO* start = getGameInfo()->GetGameStartInfo();
            const int n = std::clamp(start->nCardCount, 0, HUZI_MAX_HAND_CARDS);
            // One card fewer than the hand is passed: 21 gives 20, while an empty hand stays at 0
            // instead of going to -1.
            cardManager->dealDone(start->nCardIDs, n > 0 ? n - 1 : 0);
            OPE_SortShow(true);
            scheduleOnce(schedule_selector(THuziGame::afterDeal), V::kAfterDealDelay);
        },
        "DealDone");
    schedule(schedule_selector(THuziGame::dealCards), 0.02f);
    // The id is kept so that dealCards can stop this sound when the last card is out.
    if (GameAudio* audio = GameAudio::shareGameAudio()) dealEffectId = audio->playEffect("Special_Dispatch", 2, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::dealCards(float dt) {
    // Runs every 0.02 seconds. While the manager returns false the deal goes on; the first true
    // ends both the sound and the timer.
    if (!cardManager->dealCards(dt)) return;
    if (GameAudio* audio = GameAudio::shareGameAudio()) audio->stopEffect(dealEffectId);
    dealEffectId = 0;
    unschedule(schedule_selector(THuziGame::dealCards));
}

template <class Scene, class V>
void THuziGame<Scene, V>::afterDeal(float) {
    // Onlookers hold no seat in the bout, so they send nothing.
    if (!lookOn()) REQ_SendMsgToServer(huzimsg::kQiPai, 0, nullptr, 0);
}

// ---- the turn clock ----

template <class Scene, class V>
void THuziGame<Scene, V>::GUI_MoveClock(int nChairNO, int nSeconds) {
    Clock* clock = getClock();
    if (!clock) return;
    if (nChairNO < 0 || nChairNO >= kChairs) {
        eng::log("turn clock: chair %d is not at the table", nChairNO);
        return;
    }
    Info* info = getGameInfo();
    // placeClock shifts the anchor for the side seats, so it is put back to the middle before each
    // move.
    clock->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // This needs the chair whose turn is ending, so it must come before SetCurrentChairNO
    // overwrites it.
    if (info->GetStatus() & 0x100)
        for (int chair : huzimove::chairsClearedBetween(info->GetCurrentChairNO(), nChairNO, kChairs))
            OPE_ClearTable(RUL_GetDrawIndexByChairNO(chair));
    info->SetCurrentChairNO(nChairNO);
    // A negative time moves the clock without restarting it, and leaves the countdown and the
    // repeated clock message as they are.
    if (nSeconds >= 0) {
        keepAliveTicks = 0;
        unschedule(schedule_selector(THuziGame::sendMsgToServer));
        clock->start(nSeconds, this, clock_selector(THuziGame::OPE_GameClockZero),
                     autoPlay ? clock_selector(THuziGame::opeAutoPlay) : nullptr);
    }
    placeClock(clock, nChairNO);
    clock->setVisible(true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::placeClock(Clock* clock, int nChairNO) {
    eng::Node* prev = getChildByTag(kTagSeatPrev);
    eng::Node* next = getChildByTag(kTagSeatNext);
    const float h = heightOf(clock);
    if (isGameRunning()) {
        // Draw index 1 is the seat on the left and 2 the one on the right; anything else is the
        // player's own. The side seats anchor the clock by its near edge, which keeps the 80-point
        // gap whatever its width.
        const int d = RUL_GetDrawIndexByChairNO(nChairNO);
        if (d == 1 && prev) {
            clock->setAnchorPoint(eng::Point(0, 0.5f));
            clock->setPosition(prev->getPositionX() + widthOf(prev) + 80,
                               prev->getPositionY() + heightOf(prev) / 2 - 10);
        } else if (d == 2 && next) {
            clock->setAnchorPoint(eng::Point(1, 0.5f));
            clock->setPosition(next->getPositionX() - 80, next->getPositionY() + heightOf(next) / 2 - 10);
        } else if (prev) {
            // With a clock 100 high this is 350 points above the visible bottom. Out of play the
            // clock stands in the middle of the screen, at 280.
            clock->setPosition(prev->getPositionX() + widthOf(prev) + 80, visibleBottom() + 230 + h + 20);
        }
    } else {
        clock->setPosition(visible_area::center().x, visibleBottom() + 230 + h / 2);
    }
}

// Starts the one-second tick afresh. It runs until a new countdown or a new game stops it.
template <class Scene, class V>
void THuziGame<Scene, V>::handleClockStop() {
    keepAliveTicks = 0;
    unschedule(schedule_selector(THuziGame::sendMsgToServer));
    schedule(schedule_selector(THuziGame::sendMsgToServer), 1.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::sendMsgToServer(float) {
    // Sends on ticks 3, 13, 23 and so on: first after 3 seconds, then every 10.
    if (++keepAliveTicks % 10 == 3) REQ_SendMsgToServer(huzimsg::kClockTick, 0, nullptr, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::waitTooLong(float) {
    if (Request* request = getRequest()) request->REQ_WaitTooLong();
}

// These pairs must match the scenes in use, since the definitions above are visible only in this
// source file.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
