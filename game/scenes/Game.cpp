// The Huzi table class: its life, the layout it builds once, the one-shot
// animation helper of its files, and the plain table's own members. The
// other parts of the class are in the Game*.cpp files beside it.
#include "game/scenes/Game.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/TaskDialog.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyNotify.h"
#include "game/rules/ZeltCardManager.h"
#include "game/rules/ZeltGameTable.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

// Holds the one live Game; the constructor and destructor below both pass it to setLiveTable(),
// and sharedGameScene() hands it out.
Game* Game::smGameScene = nullptr;

namespace huzitable {

// Shows an animated sprite under the given tag. Without the first frame it returns null before
// touching the parent, so an earlier child with that tag stays. With forever the sprite stays
// until someone removes it, and it is a still picture if the named animation is missing. Without
// forever it removes itself at the end, so the returned pointer must not be kept past that.
eng::Sprite* playOnce(eng::Node* parent, const char* frame, const char* plist, const char* name, eng::Point at, int z,
                      int tag, bool forever) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    eng::AnimationCache::getInstance()->addAnimationsWithFile(plist);
    eng::Animation* animation = eng::AnimationCache::getInstance()->animationByName(name);
    if (forever && animation) {
        sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    } else if (!forever) {
        std::vector<eng::FiniteTimeAction*> steps;
        // A missing animation still gives a one-shot sprite: the first frame stands for half a
        // second and then goes, so the sequence is never left with the removal alone.
        if (animation) steps.push_back(eng::Animate::create(animation));
        else steps.push_back(eng::DelayTime::create(0.5f));
        steps.push_back(eng::RemoveSelf::create());
        sprite->runAction(eng::Sequence::create(steps));
    }
    // The old holder of the tag goes only now that its replacement is ready, so repeated calls
    // leave one sprite per tag instead of a pile of them.
    parent->removeChildByTag(tag);
    parent->addChild(sprite, z, tag);
    return sprite;
}

}  // namespace huzitable

eng::Scene* Game::scene() { return tableScene<Game>(); }

// The closing true registers the table and the destructor's false takes it back; the other
// arguments must match in both calls, so that the same pointer and delegate entry are undone.
Game::Game() { setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, true); }

Game::~Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, false);
}

// The card manager and the physics world are made here, ahead of init(), because init() calls into
// cardManager almost at once and update() steps the world.
template <class Scene, class V>
THuziGame<Scene, V>::THuziGame() {
    setCardManager(new Cards(this));
    initPhysics();
}

// The order matters. Observers go first so that no notification reaches a table that is being
// taken apart. The star list is emptied while the world that owns its bodies still exists. The
// connection is dropped before the notify object, because the client was created with a plain
// pointer to it.
template <class Scene, class V>
THuziGame<Scene, V>::~THuziGame() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    clearStars();
    world.reset();
    setConnect(nullptr);
    notify.reset();
    gameTable.reset();
    App::purgeGpGameWinApp();
}

void Game::LowPower() { AudioEngine::saveLowPower(); }

// ---- building ----

template <class Scene, class V>
void THuziGame<Scene, V>::initPhysics() {
    // Gravity pulls straight down at 20 units. The world works in metres while the screen works in
    // points, and kPointsPerMetre (32) converts between them here and in update().
    world = std::make_unique<b2World>(b2Vec2(0, -20));
    // Bodies that have come to rest may sleep, so settled stars cost the solver next to nothing.
    world->SetAllowSleeping(true);
    b2BodyDef def;
    def.position.Set(0, 0);
    // A body definition is static unless told otherwise, so the ground never moves. The world owns
    // it, which is why no pointer to it is kept.
    b2Body* ground = world->CreateBody(&def);
    // The walls stand 15 points inside the visible area. With a left edge at 0, l is 15 / 32,
    // about 0.47 m.
    const float l = (visibleLeft() + 15) / kPointsPerMetre, r = (visibleRight() - 15) / kPointsPerMetre;
    const float b = (visibleBottom() + 15) / kPointsPerMetre, t = (visibleTop() - 15) / kPointsPerMetre;
    b2EdgeShape edge;
    // The edges in turn are bottom, top, left and right. Together they close the box, so a star
    // cannot leave through a corner.
    const b2Vec2 corners[][2] = {{{l, b}, {r, b}}, {{l, t}, {r, t}}, {{l, b}, {l, t}}, {{r, b}, {r, t}}};
    for (const auto& c : corners) {
        // One shape serves all four walls, because CreateFixture() copies the shape it is given.
        edge.SetTwoSided(c[0], c[1]);
        ground->CreateFixture(&edge, 0);
    }
}

// Builds the whole table once, and fails only when the base class does. Widgets are found again by
// tag, so whatever places itself by another widget must come after it. Most widgets are created
// hidden and shown later by the game flow. A picture that cannot be loaded just leaves its widget
// out.
template <class Scene, class V>
bool THuziGame<Scene, V>::init() {
    if (!BaseGame::init()) return false;
    const eng::Point centre = visible_area::center();
    if (eng::Label* tip = eng::Label::create("", "Arial", 28)) {
        tip->setColor(eng::Color3B(245, 220, 140));
        tip->setPosition(centre);
        addChild(tip, 0, kTagUpTableTip);
        OPE_ShowUpTableTip(true);
    }
    cardManager->init();
    createButton();
    initLocalConfig();
    // The task button; the list is asked 2 s after the table is built.
    if (eng::Menu* menu = eng::Menu::create()) {
        menu->setPosition(0, 0);
        addChild(menu, 0, kTagTaskMenu);
        if (eng::MenuItemImage* task = button("game_task.png", "game_tasklight.png", "", this,
                                              menu_selector(THuziGame::menuTaskCallback), kTagTaskItem)) {
            // At the top, right of the top bar and clear of the upper-right seat.
            eng::Node* bar = getChildByTag(kTagTopBase);
            // Without a bar the button falls back to a place measured from the right edge. With
            // the bar's right end at 900 and a button 80 wide, its centre lands at 900 + 16 + 40 =
            // 956.
            const float barRight = bar ? bar->getPositionX() + widthOf(bar) / 2 : visibleRight() - 350;
            task->setPosition(barRight + 16 + widthOf(task) / 2, visibleTop() - 12 - heightOf(task) / 2);
            menu->addChild(task, 0, kTagTaskItem);
            if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("taskcomplete.png")) {
                // A child's position counts from its parent's lower left corner, so this puts the
                // mark 10 points in from the button's upper right corner.
                mark->setPosition(widthOf(task) - 10, heightOf(task) - 10);
                mark->setScale(0.4f);
                task->addChild(mark, 1, kTagTaskMark);
            }
        }
    }
    scheduleOnce(schedule_selector(THuziGame::upDataTaskInfo), 2.0f);
    createStart();
    // The seat panels must exist before createStartIcon() runs: it looks them up by tag, and
    // without them every ready mark would fall back to the middle of the table.
    createPlayer();
    CreateMyChatTip();
    createStartIcon();
    CreateChatIcon();
    cardManager->createCards();
    infoPlane = InfoPlane::create();
    if (infoPlane) {
        infoPlane->setAnchorPoint(eng::Point(0, 0));
        infoPlane->setVisible(false);
        addChild(infoPlane, 4);
    }
    CreateSkillMenu();
    // Hu points beside the seats, the stock and the waiting-card hint.
    for (int seat = 0; seat < kChairs; ++seat) {
        if (eng::Label* text = eng::Label::create(StringUtils::getStringById("G_GAME_HUPOINT_TBL"), "Arial", 20)) {
            text->setVisible(false);
            addChild(text, 1, CHuziCardManager::kTagHuPointText + seat);
        }
        if (NumberLabel* digits =
                NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", "game_hupoint_num0")) {
            digits->setVisible(false);
            // The digits' tag goes through a table while the title's tag uses the seat index
            // directly. At the 4-seat table the offsets are 0, 1, 3, 2, so seat 2 has its title at
            // +2 but its digits at +3. Code that looks up the digits must use the same table.
            addChild(digits, 1, CHuziCardManager::kTagHuPointNumber + V::kHuDigitOffsets[seat]);
        }
    }
    // The stock: its pile picture (chosen by number) above its count.
    const struct {
        int tag;
        const char* prefix;
    } stock[] = {{CHuziCardManager::kTagSurplusPicture, V::kStockPicture},
                 {CHuziCardManager::kTagSurplusNumber, "surplus_num0"}};
    for (const auto& s : stock) {
        // The pile picture is a NumberLabel too: setting its number picks the picture, just as the
        // count's number picks its digits.
        if (NumberLabel* label = NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", s.prefix)) {
            label->setVisible(false);
            addChild(label, 1, s.tag);
        }
    }
    // Has to follow the loop above, since it finds the pile and the count by their tags and skips
    // either one that is absent.
    adjustPlayerHuPoint();
    if (eng::Sprite* hint = eng::Sprite::createWithSpriteFrameName("game_huhint_bg.png")) {
        hint->setAnchorPoint(eng::Point(0, 0));
        hint->setPosition(visibleLeft() + 10, visibleBottom() + 150);
        hint->setVisible(false);
        addChild(hint, 1, CHuziCardManager::kTagHuHintBackground);
    }
    if (eng::Label* text = eng::Label::create(StringUtils::getStringById("G_GAME_HUINT"), "Arial", 22)) {
        text->setAnchorPoint(eng::Point(0, 0.5f));
        text->setPosition(visibleLeft() + 20, visibleBottom() + 195);
        text->setVisible(false);
        addChild(text, 2, CHuziCardManager::kTagHuHintText);
    }
    for (int tag : {CHuziCardManager::kTagHuHintSmall, CHuziCardManager::kTagHuHintBig}) {
        if (NumberLabel* digits =
                NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", "game_hupoint_num0")) {
            digits->setAnchorPoint(eng::Point(0, 0.5f));
            // The two rows share a left edge, with the small figure 35 points above the big one.
            // They are added at z 2 to stay over the hint's background at z 1.
            digits->setPosition(visibleLeft() + 120,
                                visibleBottom() + (tag == CHuziCardManager::kTagHuHintSmall ? 205 : 170));
            digits->setVisible(false);
            addChild(digits, 2, tag);
        }
    }
    // The hu-point rows take their places across the table.
    cardManager->reset();
    setTouchEnabled(true);
    setKeypadEnabled(true);

    // The game connection.
    App* app = App::sharedGpGameWinApp();
    // The notify object comes first because createClient() takes its raw pointer. It has to
    // outlive the connection, and the destructor keeps to that order.
    notify = std::make_unique<Notify>(self());
    gameTable = std::make_unique<Rules>();
    const std::string address = app->GetGameIP();
    // With no address no client is made and setConnect() is not called here, yet the table is
    // still built in full and init() succeeds.
    if (!address.empty()) {
        zq::ZQClient* client =
            zq::ZQClientFactory::createClient(address.c_str(), app->GetGamePort().c_str(), notify.get());
        setConnect(new typename V::Requests(client));
    }
    HallInterface::logEvent("event_game", nullptr);
    // From here on update() runs every frame, so the stars follow the physics world.
    scheduleUpdate();
    return true;
}

template <class Scene, class V>
void THuziGame<Scene, V>::CreateMyChatTip() {
    // One bubble a seat; the right-hand seat's is mirrored.
    for (int k = 0; k < kChairs; ++k)
        if (CMyChatTip* tip = CMyChatTip::create(k ? "game_chatTipDown.png" : "game_chatTip.png", k == kChairs - 1)) {
            tip->setPosition(chatTipAt(k));
            tip->setVisible(false);
            addChild(tip, 100, V::kChatTags[k]);
        }
}

// The offsets are signed, so a place measured from the right or top edge needs negative values to
// lie inside. The plain table's last seat, {true, -306, true, -200}, becomes visibleRight() - 306
// and visibleTop() - 200. An index of -1 or one past the end reads the last entry and not memory
// outside the array.
template <class Scene, class V>
eng::Point THuziGame<Scene, V>::chatTipAt(int nDrawIndex) {
    // Any other index takes the last seat's place.
    const HuziPlace& p = V::kChatTipPlaces[nDrawIndex >= 0 && nDrawIndex < kChairs ? nDrawIndex : kChairs - 1];
    return eng::Point((p.fromRight ? visibleRight() : visibleLeft()) + p.x,
                      (p.fromTop ? visibleTop() : visibleBottom()) + p.y);
}

template <class Scene, class V>
void THuziGame<Scene, V>::CreateSkillMenu() {
    // Sort, quit and restart. The quit button stands at the top, left of
    // the top bar and clear of the upper-left seat.
    const eng::Point centre = visible_area::center();
    if (eng::Menu* skills = eng::Menu::create()) {
        skills->setPosition(0, 0);
        addChild(skills, 3, kTagSkillMenu);
        if (auto* quit = button("game_quit.png", "game_quitlight.png", "game_quitdark.png", this,
                                menu_selector(THuziGame::menuQuitCallback), BaseGame::kTagQuitItem)) {
            eng::Node* bar = getChildByTag(kTagTopBase);
            // Without the bar its left end is taken as 300 points left of the centre. For a bar
            // centred at 640 and 500 wide, barLeft is 390, and a quit button 80 wide is centred at
            // 390 - 16 - 40 = 334.
            const float barLeft = bar ? bar->getPositionX() - widthOf(bar) / 2 : centre.x - 300;
            quit->setPosition(barLeft - 16 - widthOf(quit) / 2, visibleTop() - 12 - heightOf(quit) / 2);
            skills->addChild(quit, 0, BaseGame::kTagQuitItem);
        }
        if (auto* sort = button("game_sort.png", "game_sortlight.png", "", this,
                                menu_selector(THuziGame::menuSortCallback), kTagSortItem)) {
            sort->setPosition(visibleRight() - 80, visibleBottom() + 200);
            // Sort and restart wait hidden inside a visible menu, so each is shown by its own
            // item. Quit is the one that can be seen from the start.
            sort->setVisible(false);
            skills->addChild(sort, 0, kTagSortItem);
        }
        if (auto* restart = button("game_restart.png", "game_restartlight.png", "", this,
                                   menu_selector(THuziGame::menuRestartCallback), kTagRestartItem)) {
            restart->setPosition(centre.x, visibleBottom() + 200);
            restart->setVisible(false);
            skills->addChild(restart, 0, kTagRestartItem);
        }
    }
}

// Builds the operation board, the turn clock, the chi and bi strips and the strips' close button.
// All of them start hidden, and the game flow finds them by tag.
template <class Scene, class V>
void THuziGame<Scene, V>::createButton() {
    const float cardTop = visibleBottom() + 200;
    if (eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("game_button_bg.png")) {
        board->setAnchorPoint(eng::Point(0, 0));
        board->setPosition(visibleRight() - 20 - widthOf(board), cardTop);
        board->setVisible(false);
        addChild(board, 5, kTagOperationBoard);
        eng::Menu* menu = eng::Menu::create();
        menu->setPosition(0, 0);
        // The menu is hidden apart from its board, and every item below starts disabled. An
        // operation can be tapped only once board and menu are both shown and its item is enabled.
        menu->setVisible(false);
        board->addChild(menu, 0, kTagOperationMenu);
        const struct {
            const char* base;
            const char* dark;
            int tag;
            // The handlers are member pointers, so a virtual one such as menuPassCallback()
            // reaches the override of the derived table.
            eng::SEL_MenuHandler action;
        } items[] = {{"game_pass", "game_passdrak.png", kTagPassItem, menu_selector(THuziGame::menuPassCallback)},
                     {"game_chi", "game_chidrak.png", kTagChiItem, menu_selector(THuziGame::menuChiCallback)},
                     {"game_peng", "game_pengdrak.png", kTagPengItem, menu_selector(THuziGame::menuPokeCallback)},
                     {"game_hu", "game_hudrak.png", kTagHuItem, menu_selector(THuziGame::menuHuCallback)}};
        // The items are laid from right to left, each anchored at its right edge with a gap of 20.
        // On a board 500 wide with items of 90, the right edges are 485, 375, 265 and 155: pass is
        // rightmost and hu leftmost. An item that could not be made is skipped before x moves, so
        // it leaves no hole.
        float x = widthOf(board) - 15;
        for (const auto& it : items) {
            const std::string base = it.base;
            eng::MenuItemImage* item = button(base + ".png", base + "light.png", it.dark, this, it.action, it.tag);
            if (!item) continue;
            item->setAnchorPoint(eng::Point(1, 0.5f));
            item->setPosition(x, heightOf(board) / 2);
            item->setEnabled(false);
            menu->addChild(item, 0, it.tag);
            x -= widthOf(item) + 20;
        }
    }
    Clock* clock = Clock::create(eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_clock.png"),
                                 "game_widgets.plist", "game_widgets.pvr.ccz", "clock_");
    if (clock) {
        clock->setPosition(visible_area::center().x, cardTop + heightOf(clock) / 2);
        clock->setVisible(false);
        addChild(clock, 3, kTagClock);
    }
    for (int tag : {kTagChiBackground, kTagBiBackground, kTagBiExBackground}) {
        eng::Sprite* bg =
            eng::Sprite::createWithSpriteFrameName(tag == kTagChiBackground ? "game_chi_bg.png" : "game_bi_bg.png");
        if (!bg) continue;
        // Relies on the three background tags being consecutive, which makes k 0, 1 and 2. Each
        // strip starts 0.7 of a width after the one before, so neighbours overlap: at a width of
        // 200 the centres are 120, 260 and 400 points from the left edge.
        const int k = tag - kTagChiBackground;
        bg->setPosition(visibleLeft() + 20 + widthOf(bg) / 2 + k * (widthOf(bg) * 0.7f), visible_area::center().y);
        bg->setVisible(false);
        addChild(bg, 5, tag);
    }
    eng::Menu* close = eng::Menu::create();
    close->setPosition(0, 0);
    close->setVisible(false);
    addChild(close, 6, kTagChiCloseMenu);
    // Closing the strips counts as passing: the button shares its handler with the pass item. It
    // sits in its own menu at z 6 to stay above the strips at z 5.
    if (auto* item = button("game_chi_close.png", "game_chi_closelight.png", "game_chi_closedark.png", this,
                            menu_selector(THuziGame::menuPassCallback), kTagChiCloseItem)) {
        // The chi strip was added in the loop above and is found by tag; the button goes 10 points
        // in from its upper right corner.
        if (eng::Node* bg = getChildByTag(kTagChiBackground))
            item->setPosition(bg->getPositionX() + widthOf(bg) / 2 - 10, bg->getPositionY() + heightOf(bg) / 2 - 10);
        // Both the menu and the item are hidden, so both must be shown before the button appears.
        item->setVisible(false);
        close->addChild(item, 0, kTagChiCloseItem);
    }
}

// Each panel is made before it is placed, because seatAt() needs its size to hang the upper seats
// from the top edge. The tag comes from the variant's table by drawing index: index 2 is 10049 at
// the plain table but 10048 at the 4-seat one.
template <class Scene, class V>
void THuziGame<Scene, V>::createPlayer() {
    for (int seat = 0; seat < kChairs; ++seat) {
        Seat* plane = Seat::create("", 0, 1, seat);
        if (!plane) continue;
        plane->setPosition(seatAt(seat, plane->getContentSize()));
        addChild(plane, 1, V::kSeatTags[seat]);
    }
}

// Gives the panel's lower left corner: index 0 at the bottom left, 1 at the top left, anything
// else at the top right. A panel 120 high at the top has its corner 150 below the edge. Indices 2
// and 3 would share one place here unless an override parts them.
template <class Scene, class V>
eng::Point THuziGame<Scene, V>::seatAt(int nDrawIndex, const eng::Size& size) {
    if (nDrawIndex == 0) return eng::Point(visibleLeft() + 35, visibleBottom() + 35);
    if (nDrawIndex == 1) return eng::Point(visibleLeft() + 35, visibleTop() - size.height - 30);
    return eng::Point(visibleRight() - 35 - size.width, visibleTop() - size.height - 30);
}

// Only the menu is hidden and not the item in it, so showing the menu is enough to offer the start
// button.
template <class Scene, class V>
void THuziGame<Scene, V>::createStart() {
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setVisible(false);
    addChild(menu, 3, kTagStartMenu);
    if (auto* start = button("game_start.png", "game_startlight.png", "", this,
                             menu_selector(THuziGame::menuStartCallback), kTagStartItem)) {
        start->setPosition(visible_area::center().x, visibleBottom() + 160);
        menu->addChild(start, 0, kTagStartItem);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::createStartIcon() {
    // Beside each seat panel on its inner side; the own one above the hand.
    for (int k = 0; k < kChairs; ++k) {
        eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("game_starticon.png");
        if (!mark) continue;
        mark->setVisible(false);
        // Index 0 gives null on purpose and takes the fallback place in the middle; a seat whose
        // panel is missing ends up there as well.
        if (eng::Node* seat = k ? getChildByTag(V::kSeatTags[k]) : nullptr) {
            const bool right = k == kChairs - 1;
            // A panel's position is its lower left corner, so the width counts only for the
            // left-hand seats. A panel at x 35 and 200 wide has its mark at 260, while the
            // right-hand mark stands 25 points before the panel's own x.
            mark->setPosition(right ? seat->getPositionX() - 25 : seat->getPositionX() + widthOf(seat) + 25,
                              seat->getPositionY() + heightOf(seat) / 2);
        } else {
            mark->setPosition(visible_area::center().x, visibleBottom() + 230);
        }
        addChild(mark, 2, V::kReadyTags[k]);
    }
}

// Does nothing for a label that is absent, so it can be called whether or not the stock was
// created.
template <class Scene, class V>
void THuziGame<Scene, V>::adjustPlayerHuPoint() {
    const float x = visible_area::center().x + 50;
    if (eng::Node* pile = getChildByTag(CHuziCardManager::kTagSurplusPicture)) pile->setPosition(x, visibleTop() - 110);
    if (eng::Node* count = getChildByTag(CHuziCardManager::kTagSurplusNumber))
        count->setPosition(x, visibleTop() - 135);
}

template <class Scene, class V>
void THuziGame<Scene, V>::initLocalConfig() {
    // Emptied first, so that a second call replaces the list and does not double it.
    localTasks.clear();
    // Only ids of the task table: anything else would index past it.
    for (int id : TaskDlg::localTaskIds())
        if (id >= 1 && id <= kTaskEntries) localTasks.push_back(id);
}

// Listens for a card to throw only while the table is on stage. onExit() removes the observer
// again; otherwise a table that enters twice would answer one notification with two throws.
template <class Scene, class V>
void THuziGame<Scene, V>::onEnter() {
    SkGame::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](void* object) {
            // The notification carries a pointer to the card id. The id is read at once, so the
            // sender's int need only live through the call; a null object is ignored.
            if (object) REQ_ThrowOneCard(*static_cast<int*>(object));
        },
        "ConsoleThrowOneCard");
}

// Stops everything that could still act on the table before it leaves: observers, the pending
// deal, result and throw-hint callbacks, and the music. The art goes only after SkGame::onExit(),
// when the children have had their own exits. A new delayed step that must not outlive the stage
// belongs in this list.
template <class Scene, class V>
void THuziGame<Scene, V>::onExit() {
    eng::NotificationCenter::getInstance()->removeObserver(this, "ConsoleThrowOneCard");
    eng::NotificationCenter::getInstance()->removeObserver(this, "DealDone");
    unschedule(schedule_selector(THuziGame::afterDeal));
    unschedule(schedule_selector(THuziGame::dealCards));
    unschedule(schedule_selector(THuziGame::resultCallback));
    unschedule(schedule_selector(THuziGame::ShowThrowAni));
    if (AudioEngine* audio = getAudioEngine()) audio->stopBackgroundMusic();
    SkGame::onExit();
    releaseStageArt();
    // After the children's own exits, which may still save through it: the
    // settings are written back and the next table loads them afresh.
    GameAudio::purgeGameAudio();
}

// These caches are shared by the whole program, so later users of this art have to load it again.
// Removing an entry drops only the cache's own reference; a sprite still alive keeps its texture.
template <class Scene, class V>
void THuziGame<Scene, V>::releaseStageArt() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* plist : {"game_widgets.plist", "game_card_all_new.plist", "game_cardtype_ani.plist",
                              "activity.plist", "game_resultplane.plist"})
        frames->removeSpriteFramesFromFile(plist);
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    for (const char* texture : {"game_widgets.pvr.ccz", "game_card_all.pvr.ccz", "game_cardtype_ani.pvr.ccz",
                                "game_personal_ani.pvr.ccz", V::kActivityTexture, V::kResultTexture})
        textures->removeTextureForKey(texture);
    // Cached animations hold their sprite frames, and the frames hold their textures, so the
    // memory is not released until these entries go too.
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    for (const char* name :
         {"game_yun_animaion", "game_tg_animaion", "game_lvlup", "game_smoke", "game_upplayer", "game_cardtype_ani_chi",
          "game_cardtype_ani_peng", "game_cardtype_ani_pao", "game_cardtype_ani_sao", "game_cardtype_ani_ti",
          "game_cardtype_ani_hu", "game_taskcomplete", "game_result_restart_ani"})
        animations->removeAnimationByName(name);
    // Only the offline table's traits set this.
    if (V::kReleasesThrowArt) {
        frames->removeSpriteFramesFromFile("game_throw_ani.plist");
        animations->removeAnimationByName("game_throw_ani");
    }
}

// Advances the physics by the frame time, with 8 velocity iterations and 1 position iteration,
// then moves each star's sprite to its body. A body at (10, 5) metres puts its sprite at (320,
// 160) points. Only the position is copied, not the body's rotation.
template <class Scene, class V>
void THuziGame<Scene, V>::update(float dt) {
    if (!world) return;
    world->Step(dt, 8, 1);
    for (Star& star : stars) {
        const b2Vec2 p = star.body->GetPosition();
        star.sprite->setPosition(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::pause() {
    SkGame::pause();
    if (AudioEngine* audio = getAudioEngine()) audio->pauseBackgroundMusic();
}

template <class Scene, class V>
void THuziGame<Scene, V>::resume() {
    SkGame::resume();
    eng::Node* result = getChildByTag(kTagResultDialog);
    // The base class has already resumed by now, so the table itself runs on; only the music stays
    // silent behind a visible result dialog.
    if (result && result->isVisible()) return;
    if (AudioEngine* audio = getAudioEngine()) audio->resumeBackgroundMusic();
}

// The members are defined in source files and not in the header, so each table class needs its
// instantiation here. A class instantiation covers only the members whose definitions are visible
// at this point; those defined in another source file must be instantiated there. self() casts to
// the scene type, which is why the headers of all three scenes are included above.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
