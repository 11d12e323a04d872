#include "game/scenes/Game.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/BgLayer.h"
#include "core/Charset.h"
#include "core/DepositPackages.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "framework/CocoUtil.h"
#include "framework/Random.h"
#include "game/panels/GameAudio.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/panels/SharePopups.h"
#include "game/panels/TaskDialog.h"
#include "game/panels/WelfarePlane.h"
#include "game/panels/ZeltResultPlane.h"
#include "game/rules/GameTable.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyNotify.h"
#include "game/rules/ZeltCardManager.h"
#include "game/rules/ZeltGameTable.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"
#include "network/ZQClient.h"

Game* Game::smGameScene = nullptr;

using namespace huzitable;

namespace {

// Runs the named animation on a new sprite once and removes it; null when
// the first frame is missing.
eng::Sprite* playOnce(eng::Node* parent, const char* frame, const char* plist, const char* name, eng::Point at, int z,
                      int tag, bool forever = false) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    eng::AnimationCache::getInstance()->addAnimationsWithFile(plist);
    eng::Animation* animation = eng::AnimationCache::getInstance()->animationByName(name);
    if (forever && animation) {
        sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    } else if (!forever) {
        std::vector<eng::FiniteTimeAction*> steps;
        if (animation) steps.push_back(eng::Animate::create(animation));
        else steps.push_back(eng::DelayTime::create(0.5f));
        steps.push_back(eng::RemoveSelf::create());
        sprite->runAction(eng::Sequence::create(steps));
    }
    parent->removeChildByTag(tag);
    parent->addChild(sprite, z, tag);
    return sprite;
}

const struct {
    const char* text;
    const char* code;
} kFaces[] = {{"#坏笑", "huaix"}, {"#耍酷", "ku"}, {"#拍砖", "paiz"}, {"#好色", "se"},   {"#无辜", "wg"},
              {"#爱钱", "aiq"},   {"#抽烟", "cy"}, {"#鄙视", "bs"},   {"#好衰", "shuai"}};

const char* const kQuickChat[] = {
    "小伙伴们，胡子跑起来！",   "对我来说，牌局只有两种...",   "妈妈说，不让我跟你们玩了~",    "各位，快放胡过来吧！",
    "春眠不觉晓，我要胡牌了！", "太慢太慢，我等得花儿都谢了",  "最近手气太差，要去拜拜神了。", "轻轻松松搞定你们！",
    "大家好，很高兴见到各位！", "又断网了，网络怎么这么差啊！"};

// The GBK tables of faces and phrases, made once.
const std::vector<std::string>& gbFaces() {
    static const std::vector<std::string> faces = [] {
        std::vector<std::string> out;
        for (const auto& f : kFaces) out.push_back(Charset::convertToString(Charset::kUtf8ToGbk, f.text));
        return out;
    }();
    return faces;
}
const std::vector<std::string>& gbPhrases() {
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> out;
        for (const char* p : kQuickChat) {
            const std::string gb = Charset::convertToString(Charset::kUtf8ToGbk, p);
            out.push_back(gb);  // male
            out.push_back(gb);  // female
        }
        return out;
    }();
    return phrases;
}

const char* cardTypeSuffix(int kind) {
    switch (kind) {
    case 0x4000: return "chi";
    case 0x10000: return "peng";
    case 0x20000: return "sao";
    case 0x40000: return "smel_sao";
    case 0x80000: return "pao";
    case 0x100000: return "ti";
    case 0x200000: return "hu";
    case 0x400000: return "huang";
    case 0x800000: return "double";
    case 0x1000000: return "zimo";
    default: return nullptr;
    }
}

const char* cardTypeAnimation(int kind) {
    switch (kind) {
    case 0x4000: return "chi";
    case 0x10000: return "peng";
    case 0x20000:
    case 0x40000: return "sao";
    case 0x80000: return "pao";
    case 0x100000: return "ti";
    case 0x200000: return "hu";
    default: return nullptr;
    }
}

const int kQuickTaskStars[] = {1, 1, 1, 3, 10, 10};
// The most stars' worth one message can drop on the table: a server's amount
// above it is cut, so a wild value cannot fill the box with bodies.
const int kMaxStarAmount = 100;

}  // namespace

eng::Scene* Game::scene() { return tableScene<Game>(); }

Game::Game() { setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, true); }

Game::~Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, false);
}

template <class Scene, class V>
THuziGame<Scene, V>::THuziGame() {
    setCardManager(new Cards(this));
    initPhysics();
}

template <class Scene, class V>
THuziGame<Scene, V>::~THuziGame() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    clearStars();
    delete world;
    setConnect(nullptr);
    delete notify;
    delete gameTable;
    App::purgeGpGameWinApp();
}

void Game::LowPower() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setFloatForKey(AudioEngine::kBackgroundVolumeKey, 0.5f);
    store->setFloatForKey(AudioEngine::kEffectVolumeKey, 0.5f);
    store->setIntegerForKey(AudioEngine::kSaveEnergyKey, 1);
    store->setIntegerForKey(AudioEngine::kSilenceKey, 1);
    store->setIntegerForKey(AudioEngine::kBrightnessKey, 182);
}

const char* huziTaskEvent(int nTaskID) {
    static const char* const kEvents[] = {"Game_task_FiveCount",  "Game_task_ThreeWin",
                                          "Game_task_SelfDrawn",  "Game_task_MingTang",
                                          "Game_task_share",      "Game_task_TwentyCount",
                                          "Game_task_TenWin",     "Game_task_HongWin",
                                          "Game_task_HuPointWin", "Game_task_pay",
                                          "Game_task_HdlyWin",    "Game_task_TianHuWin",
                                          "Game_task_ShuahouWin", "Game_task_MingTangThreeWin",
                                          "Game_task_TwentyWin"};
    return nTaskID >= 1 && nTaskID <= 15 ? kEvents[nTaskID - 1] : "";
}

void openShareLayer(BaseGame* table) {
    if (!table) return;
    GameAudio::shareGameAudio()->playPressEffect();
    if (CShareLayer* layer = CShareLayer::create()) {
        layer->setPosition(0, 0);
        table->addChild(layer, 100, CShareLayer::kTagOnTable);
    }
}

void openChatPlane(BaseGame* table, CGameWinApp* app) {
    if (!table || !app) return;
    const int me = app->GetUserID();
    const int sex = app->GetUserNickSexByChairNO(app->GetChairNO());
    CMyChatPlane* plane = CMyChatPlane::create(app->IsAdmin(me) != 0, app->IsMember(me) != 0, sex, 10);
    if (!plane) return;
    plane->setPosition(0, 0);
    table->addChild(plane, CMyChatPlane::kZOrderOnTable, CMyChatPlane::kTagOnTable);
    plane->setDelegate(table);
    GameAudio::shareGameAudio()->playEffect("Snd_playerinfo", GameAudio::kVoiceNone, false);
}

// ---- building ----

template <class Scene, class V>
void THuziGame<Scene, V>::initPhysics() {
    world = new b2World(b2Vec2(0, -20));
    world->SetAllowSleeping(true);
    b2BodyDef def;
    def.position.Set(0, 0);
    b2Body* ground = world->CreateBody(&def);
    const float l = (visibleLeft() + 15) / kPointsPerMetre, r = (visibleRight() - 15) / kPointsPerMetre;
    const float b = (visibleBottom() + 15) / kPointsPerMetre, t = (visibleTop() - 15) / kPointsPerMetre;
    b2EdgeShape edge;
    const b2Vec2 corners[][2] = {{{l, b}, {r, b}}, {{l, t}, {r, t}}, {{l, b}, {l, t}}, {{r, b}, {r, t}}};
    for (const auto& c : corners) {
        edge.SetTwoSided(c[0], c[1]);
        ground->CreateFixture(&edge, 0);
    }
}

template <class Scene, class V>
bool THuziGame<Scene, V>::init() {
    if (!BaseGame::init()) return false;
    const eng::Point centre = visible_area::center();
    if (eng::Sprite* table = eng::Sprite::create("game_background_table.jpg")) {
        table->setScaleX(visible_area::size().width / std::max(1.0f, widthOf(table)));
        table->setScaleY(visible_area::size().height / std::max(1.0f, heightOf(table)));
        table->setPosition(centre);
        addChild(table, -2);
    }
    if (eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(V::kLogo)) {
        logo->setPosition(centre.x, centre.y + 100);
        addChild(logo, -1);
    }
    if (eng::Label* tip = eng::Label::create("", "Arial", 20)) {
        tip->setColor(eng::Color3B(245, 220, 140));
        tip->setPosition(centre.x, centre.y + 40);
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
            const float barRight = bar ? bar->getPositionX() + widthOf(bar) / 2 : visibleRight() - 350;
            task->setPosition(barRight + 16 + widthOf(task) / 2, visibleTop() - 12 - heightOf(task) / 2);
            menu->addChild(task, 0, kTagTaskItem);
            if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("taskcomplete.png")) {
                mark->setPosition(widthOf(task) - 10, heightOf(task) - 10);
                mark->setScale(0.4f);
                task->addChild(mark, 1, kTagTaskMark);
            }
        }
    }
    scheduleOnce(schedule_selector(THuziGame::upDataTaskInfo), 2.0f);
    createStart();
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
        if (eng::Label* text = eng::Label::create(StringUtils::getStringById("G_GAME_HUPOINT_TBL"), "Arial", 16)) {
            text->setVisible(false);
            addChild(text, 1, CHuziCardManager::kTagHuPointText + seat);
        }
        if (NumberLabel* digits =
                NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", "game_hupoint_num0")) {
            digits->setVisible(false);
            addChild(digits, 1, CHuziCardManager::kTagHuPointNumber + V::kHuDigitOffsets[seat]);
        }
    }
    // The stock: its pile picture (chosen by number) above its count.
    const struct {
        int tag;
        const char* prefix;
        float y;
    } stock[] = {{CHuziCardManager::kTagSurplusPicture, V::kStockPicture, visibleTop() - 95},
                 {CHuziCardManager::kTagSurplusNumber, "surplus_num0", visibleTop() - 120}};
    for (const auto& s : stock) {
        if (NumberLabel* label = NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", s.prefix)) {
            label->setVisible(false);
            label->setPosition(centre.x, s.y);
            addChild(label, 1, s.tag);
        }
    }
    if (eng::Sprite* hint = eng::Sprite::createWithSpriteFrameName("game_huhint_bg.png")) {
        hint->setAnchorPoint(eng::Point(0, 0));
        hint->setPosition(visibleLeft() + 10, visibleBottom() + 150);
        hint->setVisible(false);
        addChild(hint, 1, CHuziCardManager::kTagHuHintBackground);
    }
    if (eng::Label* text = eng::Label::create(StringUtils::getStringById("G_GAME_HUINT"), "Arial", 18)) {
        text->setAnchorPoint(eng::Point(0, 0.5f));
        text->setPosition(visibleLeft() + 20, visibleBottom() + 195);
        text->setVisible(false);
        addChild(text, 2, CHuziCardManager::kTagHuHintText);
    }
    for (int tag : {CHuziCardManager::kTagHuHintSmall, CHuziCardManager::kTagHuHintBig}) {
        if (NumberLabel* digits =
                NumberLabel::create("game_widgets.plist", "game_widgets.pvr.ccz", "game_hupoint_num0")) {
            digits->setAnchorPoint(eng::Point(0, 0.5f));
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
    notify = new Notify(self());
    gameTable = new Rules();
    const std::string address = app->GetGameIP();
    if (!address.empty()) {
        zq::ZQClient* client = zq::ZQClientFactory::createClient(address.c_str(), app->GetGamePort().c_str(), notify);
        setConnect(new typename V::Requests(client));
    }
    HallInterface::logEvent("event_game", nullptr);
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

template <class Scene, class V>
eng::Point THuziGame<Scene, V>::chatTipAt(int nDrawIndex) {
    if (nDrawIndex == 0) return eng::Point(visibleLeft() + 100, visibleBottom() + 170);
    if (nDrawIndex == 1) return eng::Point(visibleLeft() + 100, visibleTop() - 200);
    return eng::Point(visibleRight() - 306, visibleTop() - 200);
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
            const float barLeft = bar ? bar->getPositionX() - widthOf(bar) / 2 : centre.x - 300;
            quit->setPosition(barLeft - 16 - widthOf(quit) / 2, visibleTop() - 12 - heightOf(quit) / 2);
            skills->addChild(quit, 0, BaseGame::kTagQuitItem);
        }
        if (auto* sort = button("game_sort.png", "game_sortlight.png", "", this,
                                menu_selector(THuziGame::menuSortCallback), kTagSortItem)) {
            sort->setPosition(visibleRight() - 80, visibleBottom() + 200);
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
        menu->setVisible(false);
        board->addChild(menu, 0, kTagOperationMenu);
        const struct {
            const char* base;
            const char* dark;
            int tag;
            eng::SEL_MenuHandler action;
        } items[] = {{"game_pass", "game_passdrak.png", kTagPassItem, menu_selector(THuziGame::menuPassCallback)},
                     {"game_chi", "game_chidrak.png", kTagChiItem, menu_selector(THuziGame::menuChiCallback)},
                     {"game_peng", "game_pengdrak.png", kTagPengItem, menu_selector(THuziGame::menuPokeCallback)},
                     {"game_hu", "game_hudrak.png", kTagHuItem, menu_selector(THuziGame::menuHuCallback)}};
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
        const int k = tag - kTagChiBackground;
        bg->setPosition(visibleLeft() + 20 + widthOf(bg) / 2 + k * (widthOf(bg) * 0.7f), visible_area::center().y);
        bg->setVisible(false);
        addChild(bg, 5, tag);
    }
    eng::Menu* close = eng::Menu::create();
    close->setPosition(0, 0);
    close->setVisible(false);
    addChild(close, 6, kTagChiCloseMenu);
    if (auto* item = button("game_chi_close.png", "game_chi_closelight.png", "game_chi_closedark.png", this,
                            menu_selector(THuziGame::menuPassCallback), kTagChiCloseItem)) {
        if (eng::Node* bg = getChildByTag(kTagChiBackground))
            item->setPosition(bg->getPositionX() + widthOf(bg) / 2 - 10, bg->getPositionY() + heightOf(bg) / 2 - 10);
        item->setVisible(false);
        close->addChild(item, 0, kTagChiCloseItem);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::createPlayer() {
    for (int seat = 0; seat < kChairs; ++seat) {
        Seat* plane = Seat::create("", 0, 1, seat);
        if (!plane) continue;
        plane->setPosition(seatAt(seat, plane->getContentSize()));
        addChild(plane, 1, V::kSeatTags[seat]);
    }
}

template <class Scene, class V>
eng::Point THuziGame<Scene, V>::seatAt(int nDrawIndex, const eng::Size& size) {
    if (nDrawIndex == 0) return eng::Point(visibleLeft() + 35, visibleBottom() + 35);
    if (nDrawIndex == 1) return eng::Point(visibleLeft() + 35, visibleTop() - size.height - 30);
    return eng::Point(visibleRight() - 35 - size.width, visibleTop() - size.height - 30);
}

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
        if (eng::Node* seat = k ? getChildByTag(V::kSeatTags[k]) : nullptr) {
            const bool right = k == kChairs - 1;
            mark->setPosition(right ? seat->getPositionX() - 25 : seat->getPositionX() + widthOf(seat) + 25,
                              seat->getPositionY() + heightOf(seat) / 2);
        } else {
            mark->setPosition(visible_area::center().x, visibleBottom() + 230);
        }
        addChild(mark, 2, V::kReadyTags[k]);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::initLocalConfig() {
    localTasks.clear();
    // Only ids of the task table: anything else would index past it.
    for (int id : TaskDlg::localTaskIds())
        if (id >= 1 && id <= kTaskEntries) localTasks.push_back(id);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onEnter() {
    SkGame::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](void* object) {
            if (object) REQ_ThrowOneCard(*static_cast<int*>(object));
        },
        "ConsoleThrowOneCard");
}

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
    // After the children's own exits, which may still save through it: the
    // settings are written back and the next table loads them afresh.
    GameAudio::purgeGameAudio();
}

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
    if (result && result->isVisible()) return;
    if (AudioEngine* audio = getAudioEngine()) audio->resumeBackgroundMusic();
}

// ---- chairs ----

template <class Scene, class V>
CSkTable* THuziGame<Scene, V>::getTable() {
    return gameTable;
}
template <class Scene, class V>
typename THuziGame<Scene, V>::Info* THuziGame<Scene, V>::getGameInfo() {
    return App::sharedGpGameWinApp()->GetHuziGameInfo();
}
template <class Scene, class V>
typename THuziGame<Scene, V>::Cards* THuziGame<Scene, V>::huziCards() const {
    return static_cast<Cards*>(cardManager);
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
    return RUL_GetNextChairNO(nChairNO) == ownChair();
}
template <class Scene, class V>
void THuziGame<Scene, V>::storeStatus(int nStatus) {
    getGameInfo()->SetStatus(static_cast<unsigned int>(nStatus));
}

template <class Scene, class V>
int THuziGame<Scene, V>::getPlayerTagByChair(int nChairNO) {
    if (nChairNO < 0 || nChairNO >= kChairs) return 0;
    const int own = ownChair();
    if (own < 0 || own >= kChairs) return 0;
    return V::kSeatTags[(nChairNO - own + kChairs) % kChairs];
}

template <class Scene, class V>
int THuziGame<Scene, V>::RUL_GetChairNOByDrawIndex(int nDrawIndex) {
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return -1;
    return (ownChair() + nDrawIndex) % kChairs;
}

template <class Scene, class V>
void THuziGame<Scene, V>::showNode(int tag, bool show) {
    if (eng::Node* node = getChildByTag(tag)) node->setVisible(show);
}

template <class Scene, class V>
void THuziGame<Scene, V>::updatePlayer(int nTag, int nChairNO) {
    App* app = App::sharedGpGameWinApp();
    auto* plane = dynamic_cast<Seat*>(getChildByTag(nTag));
    if (!plane || nChairNO < 0 || nChairNO >= kChairs) return;
    const int userId = app->GetPlayerIDByChairNO(nChairNO);
    _tagGAMEPLAYER* player = userId > 0 ? app->GetGamePlayerByUserID(userId) : nullptr;
    if (!player) return;
    const int own = ownChair();
    seatAvatarIndex[nChairNO] = nChairNO == own ? eng::UserDefault::getInstance()->getIntegerForKey("localUserLevel", 0)
                                : nChairNO == (own + 1) % kChairs ? 1
                                                                  : 2;
    const std::string name = Charset::convertToString(Charset::kGbkToUtf8, app->GetPlayerNameByChairNO(nChairNO));
    plane->updateplayer_(name.c_str(), player->nNickSex, player->nDeposit, seatAvatarIndex[nChairNO]);
}

// ---- entering, getting ready ----

template <class Scene, class V>
void THuziGame<Scene, V>::onEnterGameOk() {
    SkGame::onEnterGameOk();
    App* app = App::sharedGpGameWinApp();
    if (!lookOn() && !isGameRunning() && app->IsRandomRoom()) schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
    _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    const int own = ownChair();
    for (int k = 1; k < kChairs; ++k) showNode(V::kReadyTags[k], (enter->nChairStatus[(own + k) % kChairs] & 2) != 0);
    showNode(kTagStartMenu, !lookOn());
    if (AudioEngine* audio = getAudioEngine()) audio->startBackgroundMusic();
    if (!lookOn()) {
        OPE_GetKickOffTime();
        CreateKickOffTimer();
    }
    askWelfareConfig();
}

template <class Scene, class V>
void THuziGame<Scene, V>::OnEnterGameDXXW() {
    SkGame::OnEnterGameDXXW();
    if (AudioEngine* audio = getAudioEngine()) audio->startBackgroundMusic();
    askWelfareConfig();
}

template <class Scene, class V>
void THuziGame<Scene, V>::askWelfareConfig() {
    if (getGameInfo()->GetWelfareID() > 0 && App::sharedGpGameWinApp()->IsPlayDeposit())
        if (Request* request = getRequest()) request->GC_GetWelfareConfig(getGameInfo()->GetWelfareID());
}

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
    unschedule(schedule_selector(THuziGame::resultCallback));
    resultSuppressed = true;
    auto* table = info->GetGameTableInfo();
    info->GetEnterInfo()->nEnterExtra[0] = table->startInfo.nEnterExtra[0];
    info->GetEnterInfo()->nEnterExtra[1] = table->startInfo.nEnterExtra[1];
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_pu", false);
    eng::NotificationCenter::getInstance()->removeObserver(this, "DealDone");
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
    cancleKickoff();
    StopKickOffTimer();
    if (V::kTopBarFollowsGame) OPE_ShowTopBase(false);
    OPE_SortShow(true);
    for (int chair = 0; chair < kChairs; ++chair) {
        const int seat = RUL_GetDrawIndexByChairNO(chair);
        showNode(CHuziCardManager::kTagHuPointText + seat, true);
        const bool own = chair == ownChair() && !lookOn();
        FreshPlayerHuPointNum(chair, table->nHuPoints[chair][own ? 0 : 1]);
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            plane->SetBanker(chair == table->startInfo.nBanker);
    }
    const int current = info->GetCurrentChairNO();
    GUI_MoveClock(current, table->startInfo.nThrowWait - table->startInfo.nClockElapsed);
    if ((status & 0x100) && current == ownChair()) scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0);
    if (ownFollows(current) && !lookOn() && (status & 0x400))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), V::kTurnAskDelay);
}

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
    getGameInfo()->GetEnterInfo()->nChairStatus[chair] |= 2;
    // Everybody else is ready while the player is not: the shorter wait.
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    if (start && start->isVisible() && GetOtherReadyNum() == kChairs - 1 && !(getGameInfo()->GetStatus() & 0x1)) {
        OPE_GetKickOffTime();
        CreateKickOffTimer();
    }
}

template <class Scene, class V>
int THuziGame<Scene, V>::GetOtherReadyNum() {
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
    kickOffSeconds = GetOtherReadyNum() == kChairs - 1 ? enter->nEnterExtra[1] : enter->nEnterExtra[0];
}

template <class Scene, class V>
void THuziGame<Scene, V>::CreateKickOffTimer() {
    StopKickOffTimer();
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    if (!start || !start->isVisible() || kickOffSeconds <= 0) return;
    scheduleOnce(schedule_selector(THuziGame::kickOffStart), static_cast<float>(kickOffSeconds));
    kickOffLeft = kickOffSeconds;
    schedule(schedule_selector(THuziGame::kickOffStartStep), 1.0f);
    GUI_MoveClock(ownChair(), kickOffLeft);
}

template <class Scene, class V>
void THuziGame<Scene, V>::StopKickOffTimer() {
    unschedule(schedule_selector(THuziGame::kickOffStart));
    unschedule(schedule_selector(THuziGame::kickOffStartStep));
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setVisible(false);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::kickOffStartStep(float) {
    if (kickOffLeft-- == 1) {
        StopKickOffTimer();
        scheduleOnce(schedule_selector(THuziGame::kickOffStart), 0);
        return;
    }
    GUI_MoveClock(ownChair(), kickOffLeft);
}

template <class Scene, class V>
void THuziGame<Scene, V>::kickOffStart(float) {
    menuQuitCallback(nullptr);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onStartFailed(int nMissing, int nExcess) {
    showNode(kTagStartMenu, true);
    if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(true);
    Base::onStartFailed(nMissing, nExcess);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuStartCallback(eng::Ref* sender) {
    for (auto& laid : laidUnits) laid.clear();
    SkGame::menuStartCallback(sender);
    StopKickOffTimer();
}

// ---- the top bar ----

template <class Scene, class V>
void THuziGame<Scene, V>::createBase() {
    // The table's own picture is laid under everything by init.
    if (BgLayer* bg = BgLayer::create()) {
        bg->setPosition(0, 0);
        addChild(bg);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::createMenu() {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("game_topbase.png");
    if (!bar) return;
    bar->setAnchorPoint(eng::Point(0.5f, 0));
    bar->setPosition(visible_area::center().x, visibleTop() - heightOf(bar));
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
    darkTuoguanMenu(true);
    // The switch hangs under the bar's right end, so it stays in reach when
    // only a strip of the bar shows.
    const struct {
        const char* base;
        int tag;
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

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowTopBase(bool show) {
    eng::Node* bar = getChildByTag(kTagTopBase);
    if (!bar) return;
    topBaseMoving = true;
    bar->stopAllActions();
    // Hidden, only a strip of the bar stays in view.
    const float top = visibleTop();
    const eng::Point to(bar->getPositionX(), show ? top - heightOf(bar) : top - 15);
    eng::CallFunc* done = eng::CallFunc::create([this, show] {
        topBaseMoving = false;
        topBaseShown = show;
    });
    if (show) {
        const std::vector<eng::FiniteTimeAction*> steps = {eng::DelayTime::create(0.3f), eng::MoveTo::create(0.3f, to),
                                                           done};
        bar->runAction(eng::Sequence::create(steps));
        unschedule(schedule_selector(THuziGame::autoHideTopBase));
        if (isGameRunning()) scheduleOnce(schedule_selector(THuziGame::autoHideTopBase), 8.0f);
    } else {
        bar->runAction(eng::Sequence::createWithTwoActions(eng::MoveTo::create(0.3f, to), done));
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_pu", false);
    }
    if (eng::MenuItem* up = getTopBaseItem(kTagSwitchUp)) up->setVisible(show);
    if (eng::MenuItem* down = getTopBaseItem(kTagSwitchDown)) down->setVisible(!show);
}

template <class Scene, class V>
void THuziGame<Scene, V>::autoHideTopBase(float) {
    OPE_ShowTopBase(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuSwitchMenuCallback(eng::Ref*) {
    if (topBaseMoving) return;
    playPress();
    unschedule(schedule_selector(THuziGame::autoHideTopBase));
    OPE_ShowTopBase(!topBaseShown);
}

template <class Scene, class V>
void THuziGame<Scene, V>::darkTuoguanMenu(bool dim) {
    if (eng::MenuItem* item = getTopBaseItem(kTagTrusteeshipItem)) item->setEnabled(!dim);
}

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
    if (eng::MenuItem* quit = getMenuItem(kTagSkillMenu, BaseGame::kTagQuitItem)) quit->setEnabled(true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameStart(_tagGAME_START_INFO* pStart) {
    if (!pStart) return;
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
    keepAliveTicks = 0;
    unschedule(schedule_selector(THuziGame::sendMsgToServer));
    removeAutoPlay();
    autoPlay = false;
    app->ClearPending();
    for (int tag : V::kReadyTags) showNode(tag, false);
    cancleKickoff();
    hideWaitArrangeTable();
    darkMenu(true);
    showNode(kTagStartMenu, false);
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            if (app->GetPlayerIDByChairNO(chair) > 0) plane->SetBanker(chair == pStart->nBanker);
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
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](void*) {
            isDealing = false;
            eng::NotificationCenter::getInstance()->removeObserver(this, "DealDone");
            _tagGAME_START_INFO* start = getGameInfo()->GetGameStartInfo();
            const int n = std::clamp(start->nCardCount, 0, HUZI_MAX_HAND_CARDS);
            cardManager->dealDone(start->nCardIDs, n > 0 ? n - 1 : 0);
            OPE_SortShow(true);
            scheduleOnce(schedule_selector(THuziGame::afterDeal), V::kAfterDealDelay);
        },
        "DealDone");
    schedule(schedule_selector(THuziGame::dealCards), 0.02f);
    if (GameAudio* audio = GameAudio::shareGameAudio()) dealEffectId = audio->playEffect("Special_Dispatch", 2, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::dealCards(float dt) {
    if (!cardManager->dealCards(dt)) return;
    if (GameAudio* audio = GameAudio::shareGameAudio()) audio->stopEffect(dealEffectId);
    dealEffectId = 0;
    unschedule(schedule_selector(THuziGame::dealCards));
}

template <class Scene, class V>
void THuziGame<Scene, V>::afterDeal(float) {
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
    clock->setAnchorPoint(eng::Point(0.5f, 0.5f));
    if (info->GetStatus() & 0x100)
        for (int chair : huzimove::chairsClearedBetween(info->GetCurrentChairNO(), nChairNO, kChairs))
            OPE_ClearTable(RUL_GetDrawIndexByChairNO(chair));
    info->SetCurrentChairNO(nChairNO);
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
        const int d = RUL_GetDrawIndexByChairNO(nChairNO);
        if (d == 1 && prev) {
            clock->setAnchorPoint(eng::Point(0, 0.5f));
            clock->setPosition(prev->getPositionX() + widthOf(prev) + 80,
                               prev->getPositionY() + heightOf(prev) / 2 - 10);
        } else if (d == 2 && next) {
            clock->setAnchorPoint(eng::Point(1, 0.5f));
            clock->setPosition(next->getPositionX() - 80, next->getPositionY() + heightOf(next) / 2 - 10);
        } else if (prev) {
            clock->setPosition(prev->getPositionX() + widthOf(prev) + 80, visibleBottom() + 230 + h + 20);
        }
    } else {
        clock->setPosition(visible_area::center().x, visibleBottom() + 230 + h / 2);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::handleClockStop() {
    keepAliveTicks = 0;
    unschedule(schedule_selector(THuziGame::sendMsgToServer));
    schedule(schedule_selector(THuziGame::sendMsgToServer), 1.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::sendMsgToServer(float) {
    if (++keepAliveTicks % 10 == 3) REQ_SendMsgToServer(huzimsg::kClockTick, 0, nullptr, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::waitTooLong(float) {
    if (Request* request = getRequest()) request->REQ_WaitTooLong();
}

// ---- moves ----

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameMsg(_tagGAME_MSG* pMsg) {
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
    if (nChairNO == ownChair() && lookOn()) return;
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    auto* digits =
        dynamic_cast<NumberLabel*>(getChildByTag(CHuziCardManager::kTagHuPointNumber + V::kHuDigitOffsets[seat]));
    if (digits) {
        digits->setString(std::to_string(nPoints).c_str());
        digits->setVisible(true);
    }
    placeHuPoint(seat);
    if (eng::Node* text = getChildByTag(CHuziCardManager::kTagHuPointText + seat)) text->setVisible(true);
}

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
    eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex]);
    return seat ? seat->getPositionY() - 50 : visibleTop() - 260;
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_QiPai(const QiPai& qi) {
    qiPai = qi;
    cancleKickoff();
    clearOperationUi();
    GUI_MoveClock(qi.nClockChair, qi.nClockSeconds);
    storeStatus(qi.nStatus);
    Cards* cards = huziCards();
    // The 4-seat table lays the start groups a second after the first card.
    if (V::kStartGroupsDelay > 0) schedule(schedule_selector(THuziGame::QiPaiHaveTi), V::kStartGroupsDelay);
    else QiPaiHaveTi(0);
    cards->clearCautchCards();
    cards->clearThrowCards();
    prepareCardThrow(qi.nChairNO, qi.nCardID);
    playMoveCard();
    if (qi.nChairNO >= 0 && qi.nChairNO < kChairs) {
        cards->createCautchCard(RUL_GetDrawIndexByChairNO(qi.nChairNO), qi.nCardID, false);
        cards->OPE_SubSurplusCount();
    }
    schedule(schedule_selector(THuziGame::ClearFristOneCard), V::kFirstCardDelay);
}

template <class Scene, class V>
void THuziGame<Scene, V>::QiPaiHaveTi(float) {
    unschedule(schedule_selector(THuziGame::QiPaiHaveTi));
    const QiPai& qi = qiPai;
    Cards* cards = huziCards();
    const int own = ownChair();
    for (int chair = 0; chair < kChairs; ++chair)
        for (const _tagCARDS_UNIT& unit : qi.units[chair]) {
            if (unit.nKind == 0) continue;
            laidUnits[chair].push_back(unit);
            playCardTypeEffect(0x100000, chair);
            showCardTypeAnimation(0x100000, chair);
            _tagCARDS_UNIT copy = unit;
            cards->createUnitCards(RUL_GetDrawIndexByChairNO(chair), copy);
            if (chair == own) {
                int ids[4];
                std::memcpy(ids, unit.nCardIDs, sizeof ids);
                cards->removeThrowCards(ids, 4);
            }
        }
    for (int chair = 0; chair < kChairs; ++chair)
        FreshPlayerHuPointNum(chair, qi.nHuPoints[chair][chair == own && !lookOn() ? 0 : 1]);
}

template <class Scene, class V>
void THuziGame<Scene, V>::ClearFristOneCard(float) {
    unschedule(schedule_selector(THuziGame::ClearFristOneCard));
    Cards* cards = huziCards();
    bool anyHu = false;
    for (int flags : qiPai.nFlags) anyHu = anyHu || (flags & HUZI_FLAG_HU);
    if (!anyHu) {
        const int id = cards->getCautchCardID();
        const int seat = cards->getCautchCardIndex();
        bool inGroup = false;
        for (const auto& chair : qiPai.units)
            for (const _tagCARDS_UNIT& unit : chair)
                for (int c : unit.nCardIDs) inGroup = inGroup || (unit.nKind != 0 && c == id && id >= 0);
        cards->clearCautchCards();
        if (!inGroup && id >= 0) cards->insertHandCard(seat, id);
    }
    const int own = ownChair();
    if (own >= 0 && own < kChairs && qiPai.nFlags[own] != 0) {
        OPE_ShowButtons(static_cast<unsigned long>(qiPai.nFlags[own]));
        return;
    }
    if (qiPai.nChairNO == own && (qiPai.nStatus & 0x100))
        scheduleOnce(schedule_selector(THuziGame::ShowThrowAni), 0.5f);
    else if (qiPai.nStatus & 0x400) scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), V::kTurnAskDelay);
}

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
    finishDelayedMoves();
    pendingOperation = 0;
    clearOperationUi();
    const int own = ownChair();
    GUI_MoveClock(thrown.nClockChair, thrown.nClockSeconds);
    if (thrown.nClockChair == own) GUI_MoveClock(RUL_GetNextChairNO(own), thrown.nClockSeconds);
    storeStatus(thrown.nStatus);
    Cards* cards = huziCards();
    cards->clearCautchCards();
    cards->clearThrowCards();
    prepareCardThrow(thrown.nChairNO, thrown.nCardID);
    playMoveCard();
    if (thrown.nChairNO >= 0 && thrown.nChairNO < kChairs)
        cards->createThrowCard(RUL_GetDrawIndexByChairNO(thrown.nChairNO), thrown.nCardID);
    if (thrown.nChairNO == own) {
        cards->removeThrowCards(thrown.nCardID);
        refreshWaitingHint();
    }
    const int flags = own >= 0 && own < kChairs ? thrown.nFlags[own] : 0;
    OPE_ShowButtons(static_cast<unsigned long>(flags));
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
    for (const auto& s : steps)
        if (clock->isScheduled(s.step, this)) {
            unschedule(s.step);
            (this->*s.step)(0);
        }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_TurnOneCard(const Turned& turned) {
    finishDelayedMoves();
    GUI_MoveClock(turned.nClockChair, turned.nClockSeconds);
    storeStatus(turned.nStatus);
    turn = turned;
    pendingOperation = 0;
    clearOperationUi();
    Cards* cards = huziCards();
    const int thrown = cards->getThrowCardID();
    if (thrown >= 0) {
        cards->addCostCards(cards->getThrowCardIndex(), thrown, 2);
        playMoveCard();
    }
    const int caught = cards->getCautchCardID();
    if (caught >= 0) {
        cards->addCostCards(cards->getCautchCardIndex(), caught, 9);
        playMoveCard();
        scheduleOnce(schedule_selector(THuziGame::createTurnCards), 0.5f);
    } else {
        scheduleOnce(schedule_selector(THuziGame::createTurnCards), 0.05f);
    }
}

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
    const bool group = kind == HUZI_UNIT_SAO || kind == HUZI_UNIT_TI || kind == HUZI_UNIT_SMELLY_SAO;
    if (!group) prepareCardThrow(chair, turn.nCardID);
    cards->createCautchCard(seat, turn.nCardID, kind == HUZI_UNIT_SAO || kind == HUZI_UNIT_TI);
    cards->OPE_SubSurplusCount();
    if (group) {
        laidUnits[chair].push_back(turn.unit);
        scheduleOnce(schedule_selector(THuziGame::runTurnGroup), 0.5f);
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
    const int voice = kind == HUZI_UNIT_TI ? 0x100000 : kind == HUZI_UNIT_SMELLY_SAO ? 0x40000 : 0x20000;
    playCardTypeEffect(voice, chair);
    showCardTypeAnimation(voice == 0x40000 ? 0x20000 : voice, chair);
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
    scheduleOnce(schedule_selector(THuziGame::runOperation), 0.05f);
    if (ope.nChairNO == own) {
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

template <class Scene, class V>
void THuziGame<Scene, V>::runOperation(float) {
    const int chair = operation.nChairNO;
    if (chair < 0 || chair >= kChairs) return;
    const int code = operation.units[0].nKind;
    Cards* cards = huziCards();
    const int seat = RUL_GetDrawIndexByChairNO(chair);
    const bool own = chair == ownChair();
    const int n = std::clamp(operation.nUnitCount, 1, huzimove::kMaxOperationUnits);
    clearOperationUi();
    if (code == HUZI_UNIT_PAO_LAYOUT) {
        int target = cards->getCautchCardID(), source = HUZI_SOURCE_TURNED;
        int at = cards->getCautchCardIndex();
        if (target < 0) {
            target = cards->getThrowCardID();
            at = cards->getThrowCardIndex();
            source = HUZI_SOURCE_THROWN;
        }
        gameTable->CalcPaoLayout(chair, target, RUL_GetChairNOByDrawIndex(at), source, laidUnits[chair]);
        playCardTypeEffect(0x80000, chair);
        showCardTypeAnimation(0x80000, chair);
        cards->createUnitLayoutCardsPaoAni(seat, target, source, operation.units[0]);
        return;
    }
    int voice = 0;
    std::vector<_tagCARDS_UNIT> groups;
    if (code == HUZI_UNIT_CHI) {
        voice = 0x4000;
        groups.assign(operation.units, operation.units + n);
    } else if (code == HUZI_UNIT_PENG || code == HUZI_UNIT_PAO_HAND) {
        voice = code == HUZI_UNIT_PENG ? 0x10000 : 0x80000;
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
    cards->clearThrowCards();
    playCardTypeEffect(voice, chair);
    showCardTypeAnimation(voice, chair);
    for (const _tagCARDS_UNIT& unit : groups) laidUnits[chair].push_back(unit);
    cards->createUnitCardsAni(seat, groups);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowWait(bool show) {
    removeChildByTag(kTagWaitTip);
    if (!show) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("waitting_ani.plist");
    eng::Sprite* tip = eng::Sprite::createWithSpriteFrameName("tip_wait_operation.png");
    if (!tip) return;
    tip->setPosition(visible_area::center());
    addChild(tip, 5, kTagWaitTip);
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
             eng::Point(visible_area::center().x, visibleBottom() + 260), 10, kTagThrowHint, true);
}

template <class Scene, class V>
void THuziGame<Scene, V>::HideThrowAni() {
    if (eng::Node* hint = getChildByTag(kTagThrowHint)) hint->stopAllActions();
    removeChildByTag(kTagThrowHint);
}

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

template <class Scene, class V>
void THuziGame<Scene, V>::HideHuintNum(bool flag) {
    showNode(CHuziCardManager::kTagHuHintBackground, flag);
    showNode(CHuziCardManager::kTagHuHintText, flag);
    showNode(CHuziCardManager::kTagHuHintSmall, false);
    showNode(CHuziCardManager::kTagHuHintBig, false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::playVoice(const char* name, int nChairNO) {
    App* app = App::sharedGpGameWinApp();
    GameAudio* audio = GameAudio::shareGameAudio();
    if (!audio || app->GetPlayerIDByChairNO(nChairNO) <= 0) return;
    if (audio->m_nVoice == 1) audio->playEffect(name, app->GetUserNickSexByChairNO(nChairNO) ? 1 : 0, false);
    else audio->playEffect("Snd_Throw", false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::prepareCardThrow(int nChairNO, int nCardID) {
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
    if (!name || seat < 0) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_cardtype_ani.plist");
    const std::string base = std::string("game_cardtype_ani_") + name;
    eng::Point at(visible_area::center().x, visibleBottom() + 260);
    const bool right = seat == kChairs - 1;
    if (eng::Node* plane = getChildByTag(V::kSeatTags[seat]); plane && seat != 0)
        at = eng::Point(right ? plane->getPositionX() - 120 : plane->getPositionX() + widthOf(plane) + 120,
                        plane->getPositionY());
    playOnce(this, (base + "00.png").c_str(), (base + ".plist").c_str(), base.c_str(), at, 6, kTagCardTypeAnimation);
}

// ---- buttons ----

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowButtons(unsigned long dwFlags) {
    if (lookOn()) return;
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
        auto enable = [menu](int tag) {
            if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag))) item->setEnabled(true);
        };
        enable(kTagPassItem);
        if (dwFlags & HUZI_FLAG_CHI) enable(kTagChiItem);
        if (dwFlags & HUZI_FLAG_PENG) enable(kTagPengItem);
        if (dwFlags & HUZI_FLAG_HU) enable(kTagHuItem);
    }
    OPE_SortShow(!any);
}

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

template <class Scene, class V>
void THuziGame<Scene, V>::handOf(int* ids, int* counts) {
    std::fill(ids, ids + HUZI_HAND_SLOTS, -1);
    std::fill(counts, counts + HUZI_HAND_SLOTS, 0);
    huziCards()->getAllHandCards(ids, counts, HUZI_HAND_SLOTS);
}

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
    removeAutoPlay();
    clearOperationUi();
    int card, seat;
    targetCard(card, seat);
    _tagCARDS_UNIT unit{{card, -1, -1, -1}, 0, HUZI_UNIT_PENG};
    sendOperation({unit}, kPendingPeng);
}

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

template <class Scene, class V>
std::vector<_tagCARDS_UNIT> THuziGame<Scene, V>::groupsFromChoices(const std::vector<_tagHU_UNIT>& choices, int nTarget,
                                                                   int* ids, int nKeepTarget) {
    std::vector<_tagCARDS_UNIT> out;
    const int targetFace = HUZI_CardFace(nTarget);
    for (const _tagHU_UNIT& choice : choices) {
        _tagCARDS_UNIT unit{{-1, -1, -1, -1}, ownChair(), choice.nKind};
        std::vector<bool> used(HUZI_HAND_SLOTS, false);
        bool targetTaken = nKeepTarget == 0;
        for (int k = 0; k < 4; ++k) {
            const int face = choice.nFaces[k];
            if (face < 0) continue;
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
    for (int& c : counts) c = (c % 4) % 3;
    std::vector<_tagHU_UNIT> choices;
    gameTable->CalcChi(ownChair(), card, RUL_GetChairNOByDrawIndex(seat), counts, choices, 0);
    if (choices.empty()) {
        OPE_HideChiPanle();
        sendOperation({chi}, kPendingChi);
        return true;
    }
    cards->createBiCards(groupsFromChoices(choices, card, ids, 0));
    return true;
}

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
            int tag;
            int drawIndex;
        } seat = {V::kSeatTags[k == 0 ? 0 : kChairs - k], k == 0 ? 0 : kChairs - k};
        eng::Node* plane = getChildByTag(seat.tag);
        if (!plane || !CCocoUtil::NodeContainTouch(plane, touch)) continue;
        const int chair = RUL_GetChairNOByDrawIndex(seat.drawIndex);
        const int userId = app->GetPlayerIDByChairNO(chair);
        if (seat.drawIndex != 0 && userId <= 0) continue;
        if (infoPlane) {
            if (infoPlane->isVisible() && infoPlane->getShownChair() == chair) {
                infoPlane->setVisible(false);
            } else {
                infoPlane->update(seat.drawIndex == 0 ? app->GetUserID() : userId, chair);
                infoPlane->UpdateUpInfo(&likeRecords[chair]);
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

template <class Scene, class V>
void THuziGame<Scene, V>::onKeyBackClicked() {
    if (getChildByTag(kTagResultDialog)) {
        removeChildByTag(kTagResultDialog);
        onDialogDissmiss(0);
        return;
    }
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

template <class Scene, class V>
void THuziGame<Scene, V>::menuTrusteeshipCallback(eng::Ref* sender) {
    if (infoPlane) infoPlane->setVisible(false);
    HallInterface::logEvent(autoPlay ? "Game_Player_CancelTrusteeship" : "Game_Player_Trusteeship", nullptr);
    SkGame::menuTrusteeshipCallback(sender);
    if (Clock* clock = getClock()) clock->setTickCallback(autoPlay ? clock_selector(THuziGame::opeAutoPlay) : nullptr);
}

template <class Scene, class V>
void THuziGame<Scene, V>::removeAutoPlay() {
    if (!getChildByTag(kTagAutoPlayAni)) return;
    SkGame::removeAutoPlay();
    autoPlay = false;
}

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
            if (waiting) {
                if (peng && face > 0) {
                    const int other = face <= 10 ? face + 10 : face - 10;
                    if (counts[other] == 1) {
                        int copy[HUZI_HAND_SLOTS];
                        std::memcpy(copy, counts, sizeof copy);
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
                        if (groups.size() > static_cast<std::size_t>(huzimove::kMaxOperationUnits))
                            groups.resize(huzimove::kMaxOperationUnits);
                        sendOperation(groups, kPendingChi);
                        return;
                    }
                }
            }
        }
        REQ_PassOneCard();
        return;
    }
    // 3. The own throw.
    Info* info = getGameInfo();
    const unsigned long status = info->GetStatus();
    if ((status & 0x100) && info->GetCurrentChairNO() == ownChair()) {
        int card = huziCards()->getSelectedCard();
        if (card < 0) {
            int ids[HUZI_HAND_SLOTS], counts[HUZI_HAND_SLOTS];
            handOf(ids, counts);
            card = gameTable->CalcCommThrow(ownChair(), ids, counts);
        }
        if (card >= 0) REQ_ThrowOneCard(card);
        if (!autoPlay) menuTrusteeshipCallback(nullptr);
        return;
    }
    // 4. The own turn from the stock.
    if ((status & 0x400) && ownFollows(info->GetCurrentChairNO()))
        scheduleOnce(schedule_selector(THuziGame::ReqTurnCards), 2.0f);
}

// ---- the end of a game ----

template <class Scene, class V>
int THuziGame<Scene, V>::getPointLevel(int nScore) {
    static const struct {
        int above;
        int level;
    } kAbove[] = {{346559, 19}, {274559, 18}, {206559, 17}, {142559, 16}, {82559, 15}, {54559, 14},
                  {41559, 13},  {29559, 12},  {18559, 11},  {8559, 10},   {4959, 9}};
    for (const auto& step : kAbove)
        if (nScore > step.above) return step.level;
    static const struct {
        int from;
        int level;
    } kFrom[] = {{3680, 8}, {2560, 7}, {1600, 6}, {800, 5}, {400, 4}, {240, 3}, {120, 2}, {40, 1}};
    for (const auto& step : kFrom)
        if (nScore >= step.from) return step.level;
    return 0;
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GameWin(WinResult* pResult) {
    if (!pResult) return;
    finishDelayedMoves();
    SkGame::NTF_GameWin(&pResult->gameWin);
    removeAutoPlay();
    darkTuoguanMenu(true);
    if (infoPlane) infoPlane->setVisible(false);
    OPE_HideButtons();
    OPE_HideChiPanle();
    HideThrowAni();
    OPE_ShowWait(false);
    resultSuppressed = false;
    scheduleOnce(schedule_selector(THuziGame::resultCallback), 2.0f);
    for (int chair = 0; chair < kChairs; ++chair) updatePlayer(getPlayerTagByChair(chair), chair);
    if (pResult->gameWin.nResultKind == 2) {
        HallInterface::logEvent("Game_Player_HuangEvent", nullptr);
    } else {
        const int winner = pResult->nWinner;
        const bool selfDrawn = pResult->huDetails.nSelfDraw != 0;
        playCardTypeEffect(selfDrawn ? 0x1000000 : 0x200000, winner);
        showCardTypeAnimation(0x200000, winner);
    }
    PlayerLevelup(*pResult);
    AddTaskCountInfo(*pResult);
    LookSafeDeposit();
    HallInterface::logEvent("Game_Player_Count", nullptr);
}

template <class Scene, class V>
void THuziGame<Scene, V>::PlayerLevelup(const WinResult& result) {
    bool sounded = false;
    for (int chair = 0; chair < kChairs; ++chair) {
        const int before = result.gameWin.nOldScores[chair];
        if (getPointLevel(before + result.gameWin.nScoreDiffs[chair]) <= getPointLevel(before)) continue;
        if (!sounded)
            if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_levelup", false);
        sounded = true;
        OPE_Lvlup(RUL_GetDrawIndexByChairNO(chair));
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_Lvlup(int nDrawIndex) {
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return;
    eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex]);
    if (!seat) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_persional_ani.plist");
    const eng::Point at(seat->getPositionX() + widthOf(seat) / 2, seat->getPositionY() + heightOf(seat) / 2);
    playOnce(this, "ani_lvlup0.png", "game_lvlup.plist", "game_lvlup", at, 6, kTagLevelUp + nDrawIndex);
    if (auto* tip = dynamic_cast<CMyChatTip*>(getChildByTag(V::kChatTags[nDrawIndex])))
        tip->show(StringUtils::getStringById("G_LEVELUP_CHAT"));
}

template <class Scene, class V>
int THuziGame<Scene, V>::showoffKind(const WinResult& result, int& nValue) {
    const int* words = reinterpret_cast<const int*>(&result);
    auto at = [words](int offset) { return words[offset / 4]; };
    const int winner = result.nWinner;
    const int streak = winner >= 0 && winner < kChairs ? result.nContinueWins[winner] : 0;
    nValue = 0;
    // The first win found in each list gives the kind, the second list's
    // over the first's; the points rule is the plain table's only.
    struct Win {
        int offset;
        int kind;
        const char* event;
    };
    static const Win kPlain[2][2] = {{{3028, 1, "Game_Player_Win_TianHu"}, {3024, 2, "Game_Player_Win_Hdly"}},
                                     {{3044, 3, "Game_Player_Win_Big"}, {3048, 4, "Game_Player_Win_Small"}}};
    static const Win kZelt[2][2] = {{{3028, 1, "Game_Player_Win_TianHu"}, {3036, 6, "Game_Player_Win_Red"}},
                                    {{3040, 7, "Game_Player_Win_Black"}, {3044, 8, "Game_Player_Win_One"}}};
    const auto& lists = kChairs == 3 ? kPlain : kZelt;
    int kind = 9;
    bool second = false;
    for (int list = 0; list < 2; ++list)
        for (const Win& win : lists[list])
            if (at(win.offset)) {
                kind = win.kind;
                second = list == 1;
                HallInterface::logEvent(win.event, nullptr);
                break;
            }
    if (second) return kind;
    if (kChairs == 3 && at(3012) >= 36) return 0;
    if (streak > 2) {
        nValue = streak;
        return 5;
    }
    return kind;
}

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

template <class Scene, class V>
typename THuziGame<Scene, V>::WinResult THuziGame<Scene, V>::resultForDialog(const WinResult& result) const {
    WinResult copy = result;
    if (copy.gameWin.nResultKind != 1) return copy;
    auto& hu = copy.huDetails;
    // A count from the server outside the record is taken as a full record.
    const int capacity = static_cast<int>(std::size(hu.huUnits));
    hu.nUnitCount = std::clamp(hu.nUnitCount, 0, capacity);
    const int winner = copy.nWinner;
    if (winner < 0 || winner >= kChairs) return copy;
    for (const _tagCARDS_UNIT& unit : laidUnits[winner]) {
        if (hu.nUnitCount >= capacity) break;
        _tagHU_UNIT& out = hu.huUnits[hu.nUnitCount++];
        out.nKind = unit.nKind;
        for (int k = 0; k < 4; ++k)
            if (unit.nCardIDs[k] != -1) out.nFaces[k] = SK_GetCardIndexEx(unit.nCardIDs[k], 0);
    }
    return copy;
}

template <class Scene, class V>
void THuziGame<Scene, V>::resultCallback(float) {
    if (resultSuppressed) return;
    WinResult* last = getGameInfo()->GetGameWin();
    if (last->gameWin.nResultKind == 2) {
        playCardTypeEffect(0x400000, getGameInfo()->GetCurrentChairNO());
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_ping", false);
    } else {
        // The winner hears one of three cheers, the others one of two sighs,
        // in the own player's voice.
        CRandom::SeedWithTime();
        char sound[16];
        if (last->nWinner == ownChair())
            std::snprintf(sound, sizeof sound, "Snd_win0%d", static_cast<int>(CRandom::Next() % 3));
        else std::snprintf(sound, sizeof sound, "Snd_loss0%d", static_cast<int>(CRandom::Next() % 2));
        App* app = App::sharedGpGameWinApp();
        const _tagGAMEPLAYER* own = app->GetGamePlayerByUserID(app->GetUserID());
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect(sound, own && own->nNickSex ? 1 : 0, false);
    }
    WinResult copy = resultForDialog(*last);
    removeChildByTag(kTagResultDialog);
    if (auto* dialog = V::Result::create(&copy, this, seatAvatarIndex)) {
        dialog->setPosition(0, 0);
        addChild(dialog, 100, kTagResultDialog);
    }
    scheduleOnce(schedule_selector(THuziGame::autoCloseResultCallback), 15.0f);
    OPE_ShowOff(*last);
    if (V::kTopBarFollowsGame && topBaseShown) OPE_ShowTopBase(false);
    HideHuintNum(false);
    // The stock and the hands as the game ended.
    Cards* cards = huziCards();
    std::vector<int> stock;
    std::vector<int> hands[kChairs];
    for (const _tagHUZI_CARD_INFO& card : last->cards) {
        if (card.nCardID < 0 || card.nCardID >= HUZI_CARD_COUNT) continue;
        if (card.nPlace == 0) stock.push_back(card.nCardID);
        else if (card.nPlace == 1 && card.nChairNO >= 0 && card.nChairNO < kChairs)
            hands[card.nChairNO].push_back(card.nCardID);
    }
    if (V::kHidesOwnHandAtEnd) showStockAtEnd(static_cast<int>(stock.size()));
    else showNode(CHuziCardManager::kTagSurplusPicture, false);
    if (!stock.empty()) cards->createCaluSurplusCard(stock.data(), static_cast<int>(stock.size()));
    for (int chair = 0; chair < kChairs; ++chair) {
        std::vector<int> ids = hands[chair];
        ids.resize(HUZI_HAND_SLOTS, -1);
        cards->createCaluHandCard(RUL_GetDrawIndexByChairNO(chair), ids.data());
    }
    if (!V::kHidesOwnHandAtEnd) return;
    cards->hideHandCard();
    for (int seat = 0; seat < kChairs; ++seat) cards->adjustLaydownPostionWhenOver(seat);
}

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

template <class Scene, class V>
void THuziGame<Scene, V>::autoCloseResultCallback(float) {
    if (auto* dialog = dynamic_cast<typename V::Result*>(getChildByTag(kTagResultDialog)))
        dialog->menuCloseCallback(nullptr);
}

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

template <class Scene, class V>
void THuziGame<Scene, V>::restartGame() {
    isDealing = false;
    if (isGameRunning()) return;
    darkMenu(false);
    if (V::kTopBarFollowsGame) OPE_ShowTopBase(true);
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setTickCallback(nullptr);
        clock->setVisible(false);
    }
    autoPlay = false;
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
    App* app = App::sharedGpGameWinApp();
    auto* table = getGameInfo()->GetGameTableInfo();
    const int own = ownChair();
    const bool arranged = own >= 0 && own < kChairs && !(table->nChairStatus[own] & 0x40);
    if (!app->IsRandomRoom() || (table->startInfo.nBoutCount != 0 && arranged)) {
        if (!(getGameInfo()->GetEnterInfo()->nChairStatus[own % kChairs] & 2)) {
            showNode(kTagReadyOwn, false);
            showNode(kTagStartMenu, true);
            menuStartCallback(nullptr);
        }
    } else if (!lookOn() && !isGameRunning()) {
        showWaitArrangeTable();
        schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
    }
    LookSafeDeposit();
}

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

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_PlayerAbort(_tagGAME_ABORT* pAbort) {
    if (!pAbort || pAbort->nChairNO == ownChair() || lookOn()) return;
    if (pAbort->nTableNO != App::sharedGpGameWinApp()->GetTableNO()) return;
    const int tag = getPlayerTagByChair(pAbort->nChairNO);
    if (auto* plane = dynamic_cast<Seat*>(getChildByTag(tag))) plane->clearplayer_();
    const int d = RUL_GetDrawIndexByChairNO(pAbort->nChairNO);
    if (d > 0 && d < kChairs) showNode(V::kReadyTags[d], false);
    if (infoPlane && infoPlane->getShownChair() == pAbort->nChairNO) infoPlane->setVisible(false);
}

// ---- random rooms: arranging a table ----

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_WaitArrageTable() {
    showNode(kTagReadyOwn, false);
    askRandomTableOk();
    showWaitArrangeTable();
    unschedule(schedule_selector(THuziGame::waitTooLong));
    schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::askRandomTableOk() {
    SkGame::askRandomTableOk();
    const int own = ownChair();
    if (own >= 0 && own < kChairs) getGameInfo()->GetGameTableInfo()->nChairStatus[own] &= ~2;
}

template <class Scene, class V>
void THuziGame<Scene, V>::showWaitArrangeTable() {
    if (eng::Node* board = getChildByTag(SkGame::kTagWaitBoard); board && board->isVisible()) return;
    App::sharedGpGameWinApp()->ClearPending();
    showNode(kTagStartMenu, false);
    if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(false);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("waitting_ani.plist");
    SkGame::addWaitBoard(visible_area::center() - eng::Point(0, 40), 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::hideWaitArrangeTable() {
    removeChildByTag(SkGame::kTagWaitBoard);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("waitting_ani.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("waitting_ani.pvr.ccz");
    eng::AnimationCache::getInstance()->removeAnimationByName("arragetable_animation");
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_UserPosition(_tagUser_Position* pPosition) {
    if (!pPosition) return;
    App* app = App::sharedGpGameWinApp();
    _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    const int own = ownChair();
    for (int k = 1; k < kChairs; ++k) {
        const int chair = (own + k) % kChairs;
        const int d = RUL_GetDrawIndexByChairNO(chair);
        if (d <= 0 || d >= kChairs) continue;
        showNode(V::kReadyTags[d], false);
        const int tag = getPlayerTagByChair(chair);
        if (app->GetPlayerIDByChairNO(chair) == -1) {
            if (auto* plane = dynamic_cast<Seat*>(getChildByTag(tag))) plane->clearplayer_();
            continue;
        }
        updatePlayer(tag, chair);
        if (enter->nChairStatus[chair] & 2) showNode(V::kReadyTags[d], true);
    }
    RSP_AskNewTable();
    if (infoPlane) infoPlane->setVisible(false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::RSP_AskNewTable() {
    cancleKickoff();
    const int own = ownChair();
    const bool ready = own >= 0 && own < kChairs && (getGameInfo()->GetEnterInfo()->nChairStatus[own] & 2);
    eng::Node* mark = getChildByTag(kTagReadyOwn);
    if (ready || !mark || !mark->isVisible()) SkGame::startupKickoff();
    menuStartCallback(nullptr);
}

// ---- chat, likes, pay ----

template <class Scene, class V>
int THuziGame<Scene, V>::IsFaceMsg(const char* gbText) {
    if (!gbText) return -1;
    const auto& faces = gbFaces();
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i] == gbText) return static_cast<int>(i);
    return -1;
}

template <class Scene, class V>
int THuziGame<Scene, V>::IsQuickChat(const char* gbText, int nSex) const {
    if (!gbText) return -1;
    const auto& phrases = gbPhrases();
    const int voice = nSex ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        if (phrases[static_cast<std::size_t>(2 * i + voice)] == gbText) return i;
    return -1;
}

template <class Scene, class V>
void THuziGame<Scene, V>::onChatFromTable(_tagCHAT_FROM_TABLE* pChat) {
    if (!pChat) return;
    const std::string line = chatText(pChat);
    App* app = App::sharedGpGameWinApp();
    const int chair = app->GetChairNOByUserID(pChat->nUserID);
    const int face = IsFaceMsg(line.c_str());
    if (face >= 0) {
        OPE_ShowFaceMsg(chair, face);
        return;
    }
    if (app->IsTablePlayer(pChat->nUserID)) {
        const int phrase = IsQuickChat(line.c_str(), app->GetUserNickSexByChairNO(chair));
        if (phrase >= 0) playVoice(("quickchat_" + std::to_string(phrase)).c_str(), chair);
    }
    BaseGame::onChatFromTable(pChat);
}

template <class Scene, class V>
int THuziGame<Scene, V>::getChatTagByChair(int nChairNO) {
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    return seat >= 0 && seat < kChairs ? V::kChatTags[seat] : 0;
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowFaceMsg(int nChairNO, int nFace) {
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    if (seat < 0 || seat >= kChairs || nFace < 0 || nFace > 8) return;
    eng::Node* plane = getChildByTag(V::kSeatTags[seat]);
    if (!plane) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("chat_widgets.plist");
    const std::string code = kFaces[nFace].code;
    const eng::Point at(plane->getPositionX() + widthOf(plane) / 2, plane->getPositionY() + heightOf(plane) + 30);
    playOnce(this, ("face_" + code + "0.png").c_str(), ("facemsg_" + code + ".plist").c_str(),
             ("facemsg_" + code).c_str(), at, 6, kTagFace + seat);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_ZanInfo(tagZanInfo_t* pInfo) {
    if (!pInfo) return;
    const int own = ownChair();
    if (own < 0 || own >= kChairs) return;
    // The list carries three chairs.
    const int listed = std::min(kChairs, static_cast<int>(std::size(pInfo->nUpCounts)));
    if (own >= listed) return;
    for (int i = 0; i < listed; ++i) {
        likeRecords[i] = tagUpPlayerRes_t{};
        likeRecords[i].nFromChair = own;
        likeRecords[i].nToChair = i;
        likeRecords[i].nUpCount = pInfo->nUpCounts[i];
        likeRecords[i].bLocal = 1;
        likeRecords[i].nGivenToday = pInfo->nGivenToday[own];
        likeRecords[i].nDailyLimit = pInfo->nDailyLimit;
    }
    if (pInfo->nGivenToday[own] == 0) eng::UserDefault::getInstance()->setStringForKey("IDstring", "");
    scheduleOnce(schedule_selector(THuziGame::UpdataZanInfo), 0.5f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::UpdataZanInfo(float) {
    const std::string liked = eng::UserDefault::getInstance()->getStringForKey("IDstring", "");
    App* app = App::sharedGpGameWinApp();
    for (int chair = 0; chair < kChairs; ++chair) {
        const int userId = app->GetPlayerIDByChairNO(chair);
        likeRecords[chair].bAlreadyGiven = userId > 0 && huzimove::idListHas(liked, userId) ? 1 : 0;
        tagUpPlayerRes_t record = likeRecords[chair];
        NTF_PlayerUp(&record);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_PlayerUp(tagUpPlayerRes_t* pResult) {
    if (!pResult || pResult->nDailyLimit <= 0) return;
    const int own = ownChair();
    if (pResult->bLocal && pResult->nFromChair != own) return;
    const int to = pResult->nToChair;
    if (to < 0 || to >= kChairs) return;
    auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(to)));
    if (!plane) return;
    if (pResult->bLocal || pResult->nFromChair == own) likeRecords[to] = *pResult;
    if (pResult->nFromChair == own) {
        for (auto& record : likeRecords) record.nGivenToday = pResult->nGivenToday;
        if (!pResult->bLocal && pResult->bNewUp) {
            eng::UserDefault* store = eng::UserDefault::getInstance();
            const int userId = App::sharedGpGameWinApp()->GetPlayerIDByChairNO(to);
            store->setStringForKey("IDstring", store->getStringForKey("IDstring", "") + std::to_string(userId) + "|");
        }
    }
    likeRecords[to].nUpCount = pResult->nUpCount;
    plane->NTF_PlayerUp(pResult);
    if (infoPlane && infoPlane->isVisible() && infoPlane->getShownChair() == to)
        infoPlane->UpdateUpInfo(&likeRecords[to]);
    if (pResult->bNewUp) {
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_dianzan", false);
        OPE_UpPlayer(RUL_GetDrawIndexByChairNO(to));
    }
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* seat = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            seat->UpdataUpButton(&likeRecords[chair]);
    for (int task : {pResult->bTask1Finished ? 0 : -1, pResult->bTask2Finished ? 1 : -1}) {
        if (task < 0) continue;
        FinishTask(task);
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_finishtask", false);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_UpPlayer(int nDrawIndex) {
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return;
    if (eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex])) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_persional_ani.plist");
        const eng::Point at(seat->getPositionX() + widthOf(seat) / 2, seat->getPositionY() + heightOf(seat) / 2 - 10);
        playOnce(this, "ani_upplayer0.png", "game_upplayer.plist", "game_upplayer", at, 6, kTagLike + nDrawIndex);
    }
    if (auto* tip = dynamic_cast<CMyChatTip*>(getChildByTag(V::kChatTags[nDrawIndex])))
        tip->show(StringUtils::getStringById("G_UPPLAYER_CHAT"));
}

template <class Scene, class V>
int THuziGame<Scene, V>::onUpdateDeposit() {
    // A task reward reaches the shown silver once, however many takes from
    // the safe box are answered after it.
    App* app = App::sharedGpGameWinApp();
    _tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID());
    if (!me) return 0;
    if (!taskRewardCounted) {
        me->nDeposit += taskReward;
        taskRewardCounted = true;
    }
    if (infoPlane && (!infoPlane->isVisible() || infoPlane->getShownChair() == ownChair()))
        infoPlane->update(app->GetUserID(), ownChair());
    return me->nDeposit;
}

template <class Scene, class V>
int THuziGame<Scene, V>::calcSafeDeposit(int nPrice) {
    return depositpackages::silverForPrice(nPrice);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onSuccess(const char* price, bool flag) {
    moveDepositAmount = calcSafeDeposit(price ? std::atoi(price) : 0);
    scheduleOnce(schedule_selector(THuziGame::moveSafeDeposit), 1.0f);
    if (!flag) GetTaskBonusFromServer(10);
}

template <class Scene, class V>
void THuziGame<Scene, V>::moveSafeDeposit(float) {
    if (moveDepositAmount >= 1) onMoveSaveDeposit(moveDepositAmount, 0);
}

// ---- tasks, stars, welfare ----

template <class Scene, class V>
void THuziGame<Scene, V>::upDataTaskInfo(float) {
    if (Request* request = getRequest()) request->REQ_GetTaskInfo();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuTaskCallback(eng::Ref*) {
    Request* request = getRequest();
    if (isSafeBoxLocked() && request) request->GC_LookSafeDeposit();
    removeChildByTag(kTagTaskDialog);
    TaskDlg::openOn(self(), &m_TaskInfo, m_bTaskInfoKept);
    playPress();
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_TaskInfo(tagTASK_INFO* pInfo) {
    if (!pInfo) return;
    Base::NTF_TaskInfo(pInfo);
    OPE_ShowTaskNew();
    TaskDlg::forwardInfo(self(), &m_TaskInfo);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_TaskGain(tagTASK_GAIN* pGain) {
    if (!pGain) return;
    m_TaskInfo.nTaskCount = pGain->nTaskCount;
    std::memcpy(m_TaskInfo.tasks, pGain->tasks, sizeof m_TaskInfo.tasks);
    m_bTaskInfoKept = true;
    OPE_ShowTaskNew();
    if (!getChildByTag(kTagTaskDialog)) return;
    TaskDlg::forwardGain(self(), pGain);
    if (!pGain->nResult || isSafeBoxLocked()) return;
    int reward = 0;
    for (int id : localTasks)
        if (id == pGain->nTaskID) reward = m_TaskInfo.tasks[id - 1].nReward;
    taskReward = reward;
    taskRewardCounted = reward <= 0;
    if (reward > 0)
        if (Request* request = getRequest()) request->GC_TakeSafeDepositEx(reward, 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowTaskNew() {
    eng::Node* menu = getChildByTag(kTagTaskMenu);
    eng::Node* item = menu ? menu->getChildByTag(kTagTaskItem) : nullptr;
    if (!item) return;
    bool done = false;
    for (int id : localTasks) {
        const tagTASK_ENTRY& e = m_TaskInfo.tasks[id - 1];
        if (e.nTarget > 0 && e.nProgress >= e.nTarget && !e.bRewardTaken) done = true;
    }
    item->removeChildByTag(kTagTaskAnimation);
    if (eng::Node* mark = item->getChildByTag(kTagTaskMark)) mark->setVisible(!done);
    if (done) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
        playOnce(item, "taskcomplete00.png", "game_taskcomplete.plist", "game_taskcomplete",
                 eng::Point(widthOf(item) / 2, heightOf(item) / 2), 10, kTagTaskAnimation, true);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::AddTaskCountInfo(const WinResult& result) {
    const int* words = reinterpret_cast<const int*>(&result);
    auto at = [words](int offset) { return words[offset / 4]; };
    const bool won = result.gameWin.nResultKind == 1 && result.nWinner == ownChair();
    bool anyMingTang = false;
    for (int off = V::kNamedWinsFrom; off <= 3064; off += 4) anyMingTang = anyMingTang || at(off) != 0;
    for (int id : localTasks) {
        bool count = id == 1 || id == 6;
        if (won) {
            count = count || id == 2 || id == 7 || id == 15 || (id == 3 && at(3020)) || (id == 9 && at(3012) > 32) ||
                    (id == 8 && at(V::kRedWinAt)) || (id == 13 && at(3064)) || ((id == 4 || id == 14) && anyMingTang) ||
                    (id == 11 && at(3024)) || (id == 12 && at(3028));
        }
        if (count) ++m_TaskInfo.tasks[id - 1].nProgress;
    }
    OPE_ShowTaskNew();
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_FinishTask(tagFinishTask_t* pTask) {
    if (!pTask) return;
    FinishTask(pTask->nTaskIndex);
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_finishtask", false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::FinishTask(int nIndex) {
    if (nIndex < 0 || nIndex > 5) return;
    finishedTaskIndex = nIndex;
    auto* label = dynamic_cast<eng::Label*>(getChildByTag(kTagGainLabel));
    if (!label) {
        label = eng::Label::create("", "Arial", 32);
        label->setPosition(visible_area::center().x, visible_area::center().y + 50);
        addChild(label, 1000, kTagGainLabel);
    }
    char key[32];
    std::snprintf(key, sizeof key, "G_GAINSCORE_%d", nIndex);
    label->setString(StringUtils::getStringById(key));
    label->setVisible(true);
    unschedule(schedule_selector(THuziGame::autoHideTask));
    scheduleOnce(schedule_selector(THuziGame::autoHideTask), 3.0f);
    // A light sweeps over the text from its left edge to its right.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
    removeChildByTag(kTagGainSweep);
    if (eng::Sprite* sweep = eng::Sprite::createWithSpriteFrameName("game_flush.png")) {
        const float half = widthOf(label) / 2;
        sweep->setPosition(label->getPositionX() - half, label->getPositionY());
        sweep->runAction(eng::Sequence::createWithTwoActions(
            eng::MoveTo::create(2.0f, eng::Point(label->getPositionX() + half, label->getPositionY())),
            eng::Hide::create()));
        addChild(sweep, 1001, kTagGainSweep);
    }
    CreateStarts(kQuickTaskStars[nIndex]);
}

template <class Scene, class V>
void THuziGame<Scene, V>::autoHideTask(float) {
    showNode(kTagGainLabel, false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::CreateStarts(int nAmount) {
    if (nAmount <= 0) return;
    nAmount = std::min(nAmount, kMaxStarAmount);
    for (int i = 0; i < nAmount / 5; ++i) OPE_CreateStar(5);
    for (int i = 0; i < nAmount % 5; ++i) OPE_CreateStar(1);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_CreateStar(int nValue) {
    if (nValue != 1 && nValue != 5) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(nValue == 1 ? "game_star_point1_normal.png"
                                                                             : "game_star_point5_normal.png");
    if (!sprite) return;
    const eng::Point c = visible_area::center();
    const float x = static_cast<float>(static_cast<int>(c.x)), y = static_cast<float>(static_cast<int>(c.y + 50));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x / kPointsPerMetre, y / kPointsPerMetre);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = widthOf(sprite) / 2 / kPointsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = static_cast<float>(nValue);
    fixture.friction = 0.8f;
    fixture.restitution = 0.5f;
    body->CreateFixture(&fixture);
    body->SetAwake(true);
    const float fx = static_cast<float>(nValue * (std::rand() % 300 - 150));
    const float fy = static_cast<float>(nValue * std::max(std::rand() % 200, 120));
    body->ApplyLinearImpulse(b2Vec2(fx, fy), body->GetWorldCenter(), true);
    sprite->setPosition(x, y);
    addChild(sprite, 1000);
    stars.push_back({sprite, body});
}

template <class Scene, class V>
void THuziGame<Scene, V>::clearStars() {
    for (Star& star : stars) {
        if (world) world->DestroyBody(star.body);
        star.sprite->removeFromParent();
    }
    stars.clear();
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GainLastScore(tagScoreCollect_t* pScore) {
    if (pScore && pScore->nStars > 0) CreateStarts(pScore->nStars);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_ScoreCollect(tagScoreCollect_t* pScore) {
    if (!pScore || stars.empty()) return;
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_starfly", false);
    for (Star& star : stars) {
        if (eng::Sprite* fly = eng::Sprite::createWithSpriteFrameName("game_star_fly.png")) {
            fly->setPosition(star.sprite->getPosition());
            fly->runAction(eng::Sequence::createWithTwoActions(eng::MoveTo::create(0.5f, eng::Point(100, 100)),
                                                               eng::RemoveSelf::create()));
            addChild(fly, 1000);
        }
    }
    clearStars();
    App* app = App::sharedGpGameWinApp();
    if (_tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID())) me->nScore += pScore->nStars;
    if (infoPlane && infoPlane->isVisible() && infoPlane->getShownChair() == ownChair())
        infoPlane->update(app->GetUserID(), ownChair());
}

template <class Scene, class V>
void THuziGame<Scene, V>::LookSafeDeposit() {
    App* app = App::sharedGpGameWinApp();
    if (!app->IsPlayDeposit() || lookOn() || getGameInfo()->GetWelfareID() <= 0) return;
    if (Request* request = getRequest())
        if (request->GC_LookSafeDeposit() > 0) app->SetPending(app->GetPendingSeq(), 21);
}

template <class Scene, class V>
void THuziGame<Scene, V>::JudgeWelfare(int nSafeDeposit) {
    App* app = App::sharedGpGameWinApp();
    if (lookOn() || getGameInfo()->GetWelfareID() < 1) return;
    _tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID());
    const int total = (me ? me->nDeposit : 0) + nSafeDeposit;
    const tagWELFARE_CONFIG* config = app->GetWelfareConfig();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int count = app->GetWelfareCount();
    if (total >= config->nDepositLimit || config->nEnabled != 1 || count >= config->nTimesPerDay) return;
    if (!(now > config->nStartTime && now < config->nEndTime)) return;
    if (local.tm_hour >= 2 && local.tm_hour <= 5) return;
    cancleKickoff();
    StopKickOffTimer();
    removeChildByTag(kTagWelfare);
    if (Welfare* dialog =
            Welfare::create(self(), config->nDepositLimit, config->nTimesPerDay, config->nGrant - total)) {
        dialog->SetUsedCount(count);
        dialog->setPosition(0, 0);
        addChild(dialog, 101, kTagWelfare);
    }
}

template <class Scene, class V>
eng::Point THuziGame<Scene, V>::GetUserSliverPos() {
    auto* seat = dynamic_cast<Seat*>(getChildByTag(V::kSeatTags[0]));
    if (!seat) return eng::Point(0, 0);
    // The panel gives the figure in its own space.
    return this->convertToNodeSpace(seat->convertToWorldSpace(seat->GetUserSliverPos()));
}

template <class Scene, class V>
void THuziGame<Scene, V>::OnAfterApplyWel(int bSuccess, int a, int b, void* pData, int nLen) {
    SkGame::OnAfterApplyWel(bSuccess, a, b, pData, nLen);
    removeChildByTag(kTagWelfare);
}

template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
