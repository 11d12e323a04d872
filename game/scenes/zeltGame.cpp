/*
 * Adds the four-seat table's own parts to the shared table scene THuziGame: a top bar that slides
 * in and out, a clock with direction arrows, a chat button, a doubling seal and a stock display
 * that moves between game and result. Overrides that extend a base step run it first and then
 * adjust the nodes it left. Nodes are found again by tag and tested for null, so a missing one is
 * skipped. The bar's state lives in topBaseOut and topBaseMoving, which change over when a slide
 * ends; the switch buttons and the timed hide both go through OPE_ShowTopBase.
 */
#include "game/scenes/zeltGame.h"

#include <cstdio>
#include <cstdlib>

#include "core/AudioEngine.h"
#include "core/NumberLabel.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "framework/Clock.h"
#include "game/rules/ZeltCardManager.h"
#include "game/scenes/TableScene.h"

using namespace huzitable;

zeltGame* zeltGame::smGameScene = nullptr;

eng::Scene* zeltGame::scene() { return tableScene<zeltGame>(); }

zeltGame::zeltGame() {
    // The last argument is all that differs from the destructor's call: true sets this table as
    // the live one, false takes it back.
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, true);
}

zeltGame::~zeltGame() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, false);
}

bool zeltGame::init() {
    if (!THuziGame::init()) return false;
    // The task button at the right side, under the top bar, in front of the
    // next chair's seat that it stands on.
    if (eng::Node* menu = getChildByTag(kTagTaskMenu)) {
        reorderChild(menu, 2);
        if (eng::Node* task = menu->getChildByTag(kTagTaskItem))
            task->setPosition(visibleRight() - 130, visibleTop() - heightOf(task) - 110);
    }
    // Only places the stock; false leaves its visibility as the base set it.
    placeStock(false);
    return true;
}

// ---- building ----

void zeltGame::createMenu() {
    // Sprites are made from frame names held in the shared cache, so the sheet has to be loaded
    // before the first of them is asked for.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("zelt_game_topbase.png");
    if (!bar) return;
    // It starts out at the right, a strip of it in view beside its switch.
    bar->setPosition(topBarX(true, bar), visibleTop() - heightOf(bar) / 2 - 10);
    addChild(bar, 5, kTagZeltTopBar);
    // The time lies past the strip that stays in view while the bar is out,
    // so it is either whole or gone.
    eng::Menu* menu = fillTopBar(bar, widthOf(bar) * 0.36f);
    const struct {
        const char* base;
        const char* lit;
        const char* dark;
        int tag;
        eng::SEL_MenuHandler action;
        float x;
    } items[] = {{"zelt_game_trusteeship.png", "zelt_game_trusteeshiplight.png", "zelt_game_trusteeshipdark.png",
                  kTagTrusteeshipItem, menu_selector(zeltGame::menuTrusteeshipCallback), 0.58f},
                 {"zelt_game_settingup.png", "zelt_game_settingdown.png", "zelt_game_settingdark.png",
                  eng::Node::kInvalidTag, menu_selector(zeltGame::menuSettingCallback), 0.84f}};
    // The x values are fractions of the bar's width, so the items ride along as its children: on a
    // bar 400 wide they stand at 232 and 336, both beyond the strip of 90 that stays in view.
    for (const auto& it : items)
        if (eng::MenuItemImage* item = button(it.base, it.lit, it.dark, this, it.action, it.tag)) {
            item->setPosition(widthOf(bar) * it.x, heightOf(bar) / 2);
            menu->addChild(item, 0, it.tag);
        }
}

void zeltGame::CreateSkillMenu() {
    eng::Menu* skills = eng::Menu::create();
    skills->setPosition(0, 0);
    addChild(skills, 3, kTagSkillMenu);
    eng::Node* bar = getChildByTag(kTagZeltTopBar);
    // The switches line up with the bar, so createMenu has to run before this; without a bar they
    // fall back to 50 points under the top.
    const float barY = bar ? bar->getPositionY() : visibleTop() - 50;
    if (auto* quit = button("game_quit.png", "game_quitlight.png", "game_quitdark.png", this,
                            menu_selector(zeltGame::menuQuitCallback), kTagQuitItem)) {
        quit->setPosition(visibleLeft() + 20 + widthOf(quit) / 2, visibleTop() - 15 - heightOf(quit) / 2);
        skills->addChild(quit, 0, kTagQuitItem);
    }
    if (auto* restart = button("game_restart.png", "game_restartlight.png", "", this,
                               menu_selector(zeltGame::menuRestartCallback), kTagRestartItem)) {
        restart->setPosition(visible_area::center().x, visibleBottom() + 200);
        // Stays hidden during play; resultCallback asks for it through OPE_RestartShow.
        restart->setVisible(false);
        skills->addChild(restart, 0, kTagRestartItem);
    }
    // The bar's switch: the left arrow (shown while the bar is out) brings
    // it in and stands left of the strip still in view, which lies above
    // this menu; the right one, beside the bar in view, pushes it out again.
    const struct {
        const char* base;
        int tag;
        bool shown;
    } switches[] = {{"zelt_game_switchmenu_left", kTagSwitchIn, true},
                    {"zelt_game_switchmenu_right", kTagSwitchOut, false}};
    // Both arrows share one callback, and just one of them shows at a time. The starting flags
    // must agree with topBaseOut, which starts as true.
    for (const auto& sw : switches) {
        const std::string base = sw.base;
        if (auto* item = button(base + "up.png", base + "down.png", base + "drak.png", this,
                                menu_selector(zeltGame::menuSwitchMenuCallback), sw.tag)) {
            // Must match the strip that topBarX leaves in view, a quarter of the bar less 10. For
            // a bar of 400 that is 90, so an arrow 40 wide has its middle 90 + 20 + 4 = 114 points
            // from the right edge.
            const float strip = bar ? widthOf(bar) / 4 - 10 : 0;
            item->setPosition(sw.shown ? visibleRight() - strip - widthOf(item) / 2 - 4 : visibleRight() - 24, barY);
            item->setVisible(sw.shown);
            skills->addChild(item, 1, sw.tag);
        }
    }
}

void zeltGame::CreateChatIcon() {
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 3, kTagChatMenu);
    if (auto* chat = button("game_chat.png", "game_chatlight.png", "game_chatdark.png", this,
                            menu_selector(zeltGame::menuMyChatCallback), kTagChatItem)) {
        chat->setPosition(visibleRight() - 20 - widthOf(chat) / 2, visibleBottom() + 20 + heightOf(chat) / 2);
        menu->addChild(chat, 0, kTagChatItem);
    }
}

void zeltGame::OPE_ChatShow(bool show) {
    if (eng::MenuItem* chat = getMenuItem(kTagChatMenu, kTagChatItem)) chat->setVisible(show);
}

// Gives the lower left corner of a seat of the given size, which is why the height is taken off
// the top and, at the right side, the width off the edge. With visibleTop 640 and a height of 120,
// seat 1 gets y 640 - 120 - 150 = 370. An index outside 0 to 2 lands at the right.
eng::Point zeltGame::seatAt(int nDrawIndex, const eng::Size& size) {
    switch (nDrawIndex) {
    // The own seat stands as at the 3-seat table, clear of the hand; the
    // others' photos hang over the panels' outer sides: 15 points more margin.
    case 0: return eng::Point(visibleLeft() + 35, visibleBottom() + 35);
    case 1: return eng::Point(visibleLeft() + 50, visibleTop() - size.height - 150);
    case 2: return eng::Point(visibleLeft() + 460, visibleTop() - size.height - 20);
    default: return eng::Point(visibleRight() - 50 - size.width, visibleTop() - size.height - 150);
    }
}

void zeltGame::createButton() {
    THuziGame::createButton();
    // The clock with direction arrows replaces the plain one.
    eng::Node* plain = getChildByTag(kTagClock);
    // The position is copied before the removal, since the plain clock may be gone after it. The
    // new clock then takes over both the place and the tag, so lookups by kTagClock find it.
    const eng::Point at = plain ? plain->getPosition() : visible_area::center();
    removeChildByTag(kTagClock);
    Clock* clock =
        Clock::create(eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_clock.png"), "game_widgets.plist",
                      "game_widgets.pvr.ccz", "clock_", "clock_red_", "game_clock_dir.png", "game_clock_dir1.png");
    if (!clock) return;
    clock->setPosition(at);
    clock->setVisible(false);
    addChild(clock, 3, kTagClock);
}

void zeltGame::createDoubleIcon() {
    // The old seal and number go first, so entering again replaces them instead of stacking a
    // second pair.
    removeChildByTag(kTagDoubleIcon);
    removeChildByTag(kTagDoubleNumber);
    eng::Sprite* seal = eng::Sprite::createWithSpriteFrameName("zelt_game_double.png");
    if (!seal) return;
    seal->setPosition(visibleLeft() + 60, visibleTop() - 60 - heightOf(seal));
    addChild(seal, 1, kTagDoubleIcon);
    // The enter reply's word at +16 counts the doubling.
    const int doubling = getGameInfo()->GetEnterInfo()->nReserved0[4];
    if (NumberLabel* digits = NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", "surplus_num0")) {
        digits->setString(std::to_string(doubling).c_str());
        digits->setPosition(seal->getPositionX() + widthOf(seal) / 2 + 20, seal->getPositionY());
        addChild(digits, 1, kTagDoubleNumber);
    }
}

// ---- game flow ----

void zeltGame::onEnterGameOk() {
    THuziGame::onEnterGameOk();
    createDoubleIcon();
}

// Gives the x of the bar's middle. For a bar of 400, out means 110 past the right edge, so its
// left 90 points still show; in view means 248 inside it, which leaves 48 points at the edge for
// the switch that stands at 24.
float zeltGame::topBarX(bool out, const eng::Node* bar) {
    return out ? visibleRight() + widthOf(bar) / 4 + 10 : visibleRight() - widthOf(bar) / 2 - 48;
}

void zeltGame::OPE_ShowTopBase(bool out) {
    eng::Node* bar = getChildByTag(kTagZeltTopBar);
    if (!bar) return;
    topBaseMoving = true;
    // Stopping an unfinished slide also drops its closing topBarSlid call; the new slide brings
    // its own, so topBaseMoving is still cleared.
    bar->stopAllActions();
    const eng::Point to(topBarX(out, bar), bar->getPositionY());
    if (out) {
        const std::vector<eng::FiniteTimeAction*> steps = {eng::DelayTime::create(0.3f), eng::MoveTo::create(0.3f, to),
                                                           eng::CallFunc::create([this] { topBarSlid(true); })};
        bar->runAction(eng::Sequence::create(steps));
    } else {
        bar->runAction(eng::Sequence::createWithTwoActions(eng::MoveTo::create(0.3f, to),
                                                           eng::CallFunc::create([this] { topBarSlid(false); })));
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_pu", false);
        // topBaseOut still holds the state from before this slide, so the timer starts only when
        // the bar really comes in from outside. The 5 seconds count from here and include the 0.3
        // of the slide.
        if (topBaseOut && isGameRunning()) scheduleOnce(schedule_selector(zeltGame::autoHideTopBase), kTopBarStays);
    }
    // The arrows change at once, not at the slide's end; presses in between are dropped by
    // menuSwitchMenuCallback.
    if (eng::MenuItem* item = getMenuItem(kTagSkillMenu, kTagSwitchIn)) item->setVisible(out);
    if (eng::MenuItem* item = getMenuItem(kTagSkillMenu, kTagSwitchOut)) item->setVisible(!out);
}

void zeltGame::topBarSlid(bool out) {
    topBaseMoving = false;
    topBaseOut = out;
}

// Does not ask where the bar is: if it was pushed out by hand before the time was up, it just
// moves to the x it already has.
void zeltGame::autoHideTopBase(float) { OPE_ShowTopBase(true); }

void zeltGame::menuSwitchMenuCallback(eng::Ref*) {
    // During a slide topBaseOut still names the old side, so a press would order the same
    // direction again.
    if (topBaseMoving) return;
    playPress();
    OPE_ShowTopBase(!topBaseOut);
}

void zeltGame::placeClock(Clock* clock, int nChairNO) {
    if (!isGameRunning()) {
        THuziGame::placeClock(clock, nChairNO);
        return;
    }
    // While a game runs it stays beside the middle and points at the seat.
    clock->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // The 60 points to the right pair with placeStock, which puts the stock 60 to the left.
    clock->setPosition(visible_area::center().x + 60, visible_area::center().y);
    clock->moveClockDir(RUL_GetDrawIndexByChairNO(nChairNO));
}

void zeltGame::resultCallback(float dt) {
    if (resultSuppressed) return;
    THuziGame::resultCallback(dt);
    // The next game is one press away; the stock stays where it is shown.
    OPE_RestartShow(true);
    // The stock moves from 60 points left of the middle onto it and 5 points down: with visibleTop
    // 640 the icon goes from y 340 to 335 and the count from 315 to 310. restartGame moves both
    // back.
    const float x = visible_area::center().x, half = visibleTop() / 2;
    if (eng::Node* icon = getChildByTag(CHuziCardManager::kTagSurplusPicture)) icon->setPosition(x, half + 15);
    if (eng::Node* count = getChildByTag(CHuziCardManager::kTagSurplusNumber)) count->setPosition(x, half - 10);
}

void zeltGame::restartGameEx() {
    THuziGame::restartGameEx();
    if (Clock* clock = getClock()) {
        clock->stop(false);
        // Without the callback, a clock left from the last game can no longer trigger moves in the
        // next one.
        clock->setTickCallback(nullptr);
        clock->setVisible(false);
    }
    // Trusteeship ends with the game, so the player starts the next one in person.
    autoPlay = false;
}

void zeltGame::restartGame() {
    THuziGame::restartGame();
    // Comes after the base's restart so that the hiding has the last word; it also undoes the move
    // made by resultCallback.
    placeStock(true);
}

void zeltGame::placeStock(bool hide) {
    // Left of the clock, which stands right of the middle while a game runs.
    const float x = visible_area::center().x - 60, half = visibleTop() / 2;
    if (eng::Node* icon = getChildByTag(CHuziCardManager::kTagSurplusPicture)) {
        icon->setPosition(x, half + 20);
        if (hide) icon->setVisible(false);
    }
    if (eng::Node* count = getChildByTag(CHuziCardManager::kTagSurplusNumber)) {
        count->setPosition(x, half - 5);
        if (hide) count->setVisible(false);
    }
}

// ---- player actions and services ----

void zeltGame::opeAutoPlay(Clock*) {
    if (lookOn() || !isGameRunning() || !autoPlay) return;
    // With autoPlayEvery at 3, two ticks only count and the third plays and starts over. Ticks
    // refused by the line above do not count.
    if (++autoPlayTicks < autoPlayEvery) return;
    autoPlayTicks = 0;
    keepAliveTicks = 0;
    GameClockZero(false);
}

void zeltGame::darkMenu(bool dark) {
    THuziGame::darkMenu(dark);
    // Quitting is refused while a game runs anyway; the item shows it.
    if (eng::MenuItem* quit = getMenuItem(kTagSkillMenu, kTagQuitItem)) quit->setEnabled(!dark);
}

void zeltGame::leaveGameFailed() {
    THuziGame::leaveGameFailed();
    // Undoes the disabling by darkMenu, so the player can try to leave again.
    if (eng::MenuItem* quit = getMenuItem(kTagSkillMenu, kTagQuitItem)) quit->setEnabled(true);
}
