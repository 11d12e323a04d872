#include "framework/SkGame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Objects.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "framework/Card.h"
#include "framework/CardManager.h"
#include "framework/GameConnect.h"
#include "framework/GameProtocol.h"
#include "framework/GameWinApp.h"
#include "framework/PlayerPlane.h"

namespace {

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

float visibleLeft() { return visible_area::origin().x; }
float visibleRight() { return visible_area::origin().x + visible_area::size().width; }
float visibleBottom() { return visible_area::origin().y; }
float visibleTop() { return visible_area::origin().y + visible_area::size().height; }

eng::MenuItemImage* item(const char* base, bool withDark, eng::Ref* target, eng::SEL_MenuHandler action, int tag) {
    const std::string b = base;
    eng::MenuItemImage* it = eng::MenuItemImage::createWithFrames(b + ".png", b + "light.png",
                                                                  withDark ? b + "dark.png" : "", target, action);
    if (it) {
        it->setAnchorPoint(eng::Point(0, 0));
        it->setTag(tag);
    }
    return it;
}

float widthOf(const eng::Node* node) { return node ? node->getContentSize().width : 0; }
float heightOf(const eng::Node* node) { return node ? node->getContentSize().height : 0; }

}  // namespace

SkGame::SkGame() { autoPlay = false; }

SkGame::~SkGame() = default;

void SkGame::setCardManager(CCardManager* manager) {
    if (manager == cardManager) return;
    cardManager = eng::RefPtr<CCardManager>::adopt(manager);
}

bool SkGame::init() {
    if (!BaseGame::init()) return false;
    if (cardManager) cardManager->init();
    createButton();
    createStart();
    createPlayer();
    createCurrentTime();
    createStartIcon();
    setTouchEnabled(true);
    return true;
}

void SkGame::onExit() {
    BaseGame::onExit();
    removeCache();
}

eng::MenuItem* SkGame::getMenuItem(int menuTag, int itemTag) const {
    eng::Node* menu = getChildByTag(menuTag);
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(itemTag)) : nullptr;
}

Clock* SkGame::getClock() const { return dynamic_cast<Clock*>(getChildByTag(kTagClock)); }

// ---- building ----

void SkGame::createButton() {
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setVisible(false);
    addChild(menu, 3, kTagPlayMenu);
    eng::MenuItemImage* hint = item("game_helper", true, this, menu_selector(SkGame::menuHelperCallback), kTagHintItem);
    eng::MenuItemImage* pass = item("game_pass", true, this, menu_selector(SkGame::menuPassCallback), kTagPassItem);
    eng::MenuItemImage* thrown =
        item("game_throw", true, this, menu_selector(SkGame::menuThrowCallback), kTagThrowItem);
    const float y = visibleBottom() + 203;
    if (thrown) {
        thrown->setPosition(visibleRight() - 70 - widthOf(thrown), y);
        thrown->setEnabled(false);
        menu->addChild(thrown, 0, kTagThrowItem);
    }
    const float throwX = thrown ? thrown->getPositionX() : visibleRight() - 70;
    const float hintX = throwX - (widthOf(pass) + 50);
    if (hint) {
        hint->setPosition(hintX, y);
        menu->addChild(hint, 0, kTagHintItem);
    }
    Clock* clock = Clock::create(eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_clock.png"),
                                 "game_widgets.plist", "game_widgets.pvr.ccz", "clock_");
    const float clockX = hintX - 30 - widthOf(clock) / 2;
    if (clock) {
        clock->setPosition(clockX, y + heightOf(clock) / 2);
        clock->setVisible(false);
        addChild(clock, 3, kTagClock);
    }
    if (pass) {
        pass->setPosition(clockX - 30 - widthOf(pass) - widthOf(clock) / 2, y);
        menu->addChild(pass, 0, kTagPassItem);
    }
}

void SkGame::createPlayer() {
    const struct {
        int tag;
        bool right;
        bool top;
    } seats[] = {{kTagSeatOwn, false, false}, {kTagSeatLeft, false, true}, {kTagSeatRight, true, true}};
    for (const auto& seat : seats) {
        CPlayerPlane* plane = CPlayerPlane::create("", 0, 1);
        if (!plane) continue;
        const float h = plane->getContentSize().height;
        const float x = seat.right ? visibleRight() - 97 : visibleLeft() + 11;
        const float y = seat.top ? visibleTop() - 93 - h : visibleBottom() + 203;
        plane->setPosition(x, y);
        addChild(plane, 2, seat.tag);
    }
}

void SkGame::createStart() {
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setVisible(false);
    addChild(menu, 3, kTagStartMenu);
    eng::MenuItemImage* start =
        item("game_start", false, this, menu_selector(SkGame::menuStartCallback), kTagStartItem);
    eng::MenuItemImage* change =
        item("game_change", true, this, menu_selector(SkGame::menuChangeCallback), kTagChangeItem);
    CGameWinApp* app = GetGameWinApp();
    const bool random = app && app->IsRandomRoom();
    eng::MenuItemImage* pei =
        random ? item("game_pei", true, this, menu_selector(SkGame::menuPeiCallback), kTagPeiItem) : nullptr;
    const float cardHeight = cardManager ? cardManager->getCardHeight() : 0;
    const float y = visibleBottom() + 5 + cardHeight + 5 + 20;
    eng::MenuItemImage* left = random && pei ? pei : change;
    float leftRight = visible_area::center().x - 25;
    if (left) {
        left->setPosition(visible_area::center().x - 25 - widthOf(left), y);
        leftRight = left->getPositionX() + widthOf(left);
    }
    if (change) {
        if (random && pei) change->setVisible(false);
        change->setPosition(visible_area::center().x - 25 - widthOf(change), y);
        menu->addChild(change, 0, kTagChangeItem);
    }
    if (pei) menu->addChild(pei, 0, kTagPeiItem);
    if (start) {
        start->setPosition(leftRight + 50, y);
        menu->addChild(start, 0, kTagStartItem);
    }
}

void SkGame::createCurrentTime() {
    CGameWinApp* app = GetGameWinApp();
    const std::string name = app ? Charset::convertToString(Charset::kGbkToUtf8, app->GetRoomName()) : std::string();
    if (TimePlane* plane = TimePlane::create(name)) {
        plane->setPosition(visibleRight() - 260, visibleTop() - (plane->getContentSize().height + 5));
        addChild(plane, 0, kTagTimePlane);
    }
}

void SkGame::createStartIcon() {
    const int tags[] = {kTagReadyOwn, kTagReadyLeft, kTagReadyRight};
    for (int tag : tags) {
        eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("game_starticon.png");
        if (!mark) continue;
        mark->setVisible(false);
        if (tag == kTagReadyOwn) {
            mark->setAnchorPoint(eng::Point(0, 0));
            mark->setPosition(visible_area::center().x - widthOf(mark) / 2, visibleBottom() + 308);
        } else if (tag == kTagReadyLeft) {
            eng::Node* seat = getChildByTag(kTagSeatLeft);
            mark->setAnchorPoint(eng::Point(0, 0));
            if (seat) mark->setPosition(seat->getPositionX() + 12 + widthOf(seat), seat->getPositionY());
        } else {
            eng::Node* seat = getChildByTag(kTagSeatRight);
            mark->setAnchorPoint(eng::Point(1, 0));
            if (seat) mark->setPosition(seat->getPositionX() - 12, seat->getPositionY());
        }
        addChild(mark, 2, tag);
    }
}

// ---- seats and chairs ----

int SkGame::getPlayerTagByChair(int nChairNO) {
    switch (RUL_GetDrawIndexByChairNO(nChairNO)) {
    case 0: return kTagSeatOwn;
    case 1: return kTagSeatLeft;
    case 2: return kTagSeatRight;
    default: return 0;
    }
}

int SkGame::RUL_GetNextChairNO(int nChairNO) {
    CGameWinApp* app = GetGameWinApp();
    const int count = app ? app->GetTableChairCount() : 0;
    return count > 0 ? ((nChairNO + count - 1) % count + count) % count : -1;
}

int SkGame::RUL_GetPrevChairNO(int nChairNO) {
    CGameWinApp* app = GetGameWinApp();
    const int count = app ? app->GetTableChairCount() : 0;
    return count > 0 ? ((nChairNO + 1) % count + count) % count : -1;
}

int SkGame::RUL_GetChairNOByDrawIndex(int nDrawIndex) {
    CGameWinApp* app = GetGameWinApp();
    const int count = app ? app->GetTableChairCount() : 0;
    if (count <= 0 || nDrawIndex < 0 || nDrawIndex >= count) return -1;
    return (app->GetChairNO() + nDrawIndex) % count;
}

void SkGame::updatePlayer(int nTag, int nChairNO) {
    auto* plane = dynamic_cast<CPlayerPlane*>(getChildByTag(nTag));
    CGameWinApp* app = GetGameWinApp();
    if (!plane || !app) return;
    if (!app->IsPlayerEnter(nChairNO)) {
        plane->clearplayer_();
        return;
    }
    const std::string name = Charset::convertToString(Charset::kGbkToUtf8, app->GetUserNameByChairNO(nChairNO));
    plane->updateplayer_(name.c_str(), app->GetUserNickSexByChairNO(nChairNO), app->GetDepositByChairNO(nChairNO));
}

void SkGame::OnStartSoloTable() {
    CGameWinApp* app = GetGameWinApp();
    const int count = app ? app->GetTableChairCount() : 0;
    for (int chair = 0; chair < count; ++chair) updatePlayer(getPlayerTagByChair(chair), chair);
}

void SkGame::NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer) {
    if (pPlayer) updatePlayer(getPlayerTagByChair(pPlayer->nChairNO), pPlayer->nChairNO);
}

// ---- entering ----

void SkGame::onEnterGameOk() {
    BaseGame::onEnterGameOk();
    OnStartSoloTable();
    CGameWinApp* app = GetGameWinApp();
    if (!app) return;
    if (app->IsRandomRoom()) {
        if (!app->IsLookOn() && !app->IsGameRunning()) showWaitArrangeTable();
        return;
    }
    if (app->IsLookOn()) return;
    if (eng::Node* menu = getChildByTag(kTagStartMenu)) menu->setVisible(true);
    startupKickoff();
}

void SkGame::OnEnterGameDXXW() {
    BaseGame::OnEnterGameDXXW();
    OPE_DXXW();
}

void SkGame::OnEnterGameIDLE() { BaseGame::OnEnterGameIDLE(); }

void SkGame::onUserPosition(_tagUser_Position* pPosition) {
    BaseGame::onUserPosition(pPosition);
    OPE_UserPosition(pPosition);
}

// ---- start, change table, kick-off ----

void SkGame::menuStartCallback(eng::Ref*) {
    autoPlayTicks = 0;
    std::string ignored;
    if (connect) connect->GC_StartGameEx(ignored);
    removeAutoPlay();
    playPress();
}

void SkGame::menuChangeCallback(eng::Ref*) {
    removeAutoPlay();
    CGameWinApp* app = GetGameWinApp();
    if (app && !app->IsGameRunning() && app->GetPendingOp() == gamemsg::kOpNone) {
        if (eng::MenuItem* change = getMenuItem(kTagStartMenu, kTagChangeItem)) change->setEnabled(false);
        scheduler()->scheduleOnce(schedule_selector(SkGame::changeEnable), this, kChangeRest);
        std::string ignored;
        if (connect) connect->GC_AskNewTableChair(ignored);
    }
    playPress();
}

void SkGame::menuPeiCallback(eng::Ref*) {
    removeAutoPlay();
    CGameWinApp* app = GetGameWinApp();
    if (app && !app->IsGameRunning() && app->GetPendingOp() == gamemsg::kOpNone && app->IsRandomRoom()) {
        std::string ignored;
        if (connect) connect->GC_AskReRandomTable(ignored);
    }
    playPress();
}

void SkGame::changeEnable(float) {
    if (eng::MenuItem* change = getMenuItem(kTagStartMenu, kTagChangeItem)) change->setEnabled(true);
}

void SkGame::startupKickoff() {
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    eng::Node* menu = getChildByTag(kTagStartMenu);
    if (!start || !start->isVisible() || !menu || !menu->isVisible()) return;
    scheduler()->unschedule(schedule_selector(SkGame::kickoff), this);
    scheduler()->scheduleOnce(schedule_selector(SkGame::kickoff), this, kKickoffDelay);
}

void SkGame::cancleKickoff() {
    scheduler()->unschedule(schedule_selector(SkGame::kickoff), this);
    scheduler()->unschedule(schedule_selector(SkGame::kickoffToRoom), this);
}

void SkGame::kickoff(float) {
    if (isGameRunning()) return;
    Toast::show(StringUtils::getStringById("G_START_KICKOFF"), Toast::kShort, this);
    scheduler()->scheduleOnce(schedule_selector(SkGame::kickoffToRoom), this, kKickoffToast);
}

void SkGame::kickoffToRoom(float) {
    if (isGameRunning()) return;
    CGameWinApp* app = GetGameWinApp();
    std::string ignored;
    if (connect && app) connect->GC_LeaveGameEx(ignored, app->GetUserID(), app->GetChairNO());
}

void SkGame::showStartButton() {
    eng::Node* menu = getChildByTag(kTagStartMenu);
    if (!menu) return;
    menu->setVisible(true);
    CGameWinApp* app = GetGameWinApp();
    const bool random = app && app->IsRandomRoom();
    eng::MenuItem* change = getMenuItem(kTagStartMenu, kTagChangeItem);
    eng::MenuItem* pei = getMenuItem(kTagStartMenu, kTagPeiItem);
    if (change) change->setVisible(!random);
    if (pei) pei->setVisible(random);
    eng::MenuItem* left = random ? pei : change;
    eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem);
    if (left) left->setPositionX(visible_area::center().x - 25 - widthOf(left));
    if (start) start->setPositionX(visible_area::center().x - 25 + 50);
    startupKickoff();
}

void SkGame::askRandomTableOk() { cancleKickoff(); }

void SkGame::NTF_WaitArrageTable() {
    for (int tag : {kTagReadyOwn, kTagReadyRight})
        if (eng::Node* mark = getChildByTag(tag)) mark->setVisible(false);
    askRandomTableOk();
    showWaitArrangeTable();
}

void SkGame::showWaitArrangeTable() {
    clearPending();
    if (eng::Node* menu = getChildByTag(kTagStartMenu)) menu->setVisible(false);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("arragetable.plist");
    addWaitBoard(visible_area::center(), 3);
}

void SkGame::addWaitBoard(const eng::Point& at, int z) {
    removeChildByTag(kTagWaitBoard);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("arraget_board.png");
    if (!board) return;
    board->setPosition(at);
    addChild(board, z, kTagWaitBoard);
    if (eng::Sprite* people = eng::Sprite::createWithSpriteFrameName("arragep_1.png")) {
        people->setPosition(board->getContentSize().width / 2, board->getContentSize().height / 2);
        board->addChild(people);
        eng::AnimationCache::getInstance()->addAnimationsWithFile("arragetable_animation.plist");
        if (eng::Animation* a = eng::AnimationCache::getInstance()->animationByName("arragetable_animation"))
            people->runAction(eng::RepeatForever::create(eng::Animate::create(a)));
    }
}

void SkGame::hideWaitArrangeTable() {
    removeChildByTag(kTagWaitBoard);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("arragetable.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("arragetable.pvr.ccz");
    eng::AnimationCache::getInstance()->removeAnimationByName("arragetable_animation");
}

void SkGame::RSP_GetTableInfoFailed() {
    clearPending();
    getTableInfoFailed();
}

// ---- turn clock and auto play ----

bool SkGame::isLookOn() {
    CGameWinApp* app = GetGameWinApp();
    return app && app->IsLookOn();
}

bool SkGame::isOwnTurn() {
    CGameWinApp* app = GetGameWinApp();
    CGameInfo* info = app ? app->GetGameInfo() : nullptr;
    return info && info->GetCurrentChairNO() == app->GetChairNO();
}

void SkGame::GUI_MoveClock(int nChairNO, int nSeconds) {
    CGameWinApp* app = GetGameWinApp();
    Clock* clock = getClock();
    if (!app || !clock) return;
    if (CGameInfo* info = app->GetGameInfo()) info->SetCurrentChairNO(nChairNO);
    const int d = RUL_GetDrawIndexByChairNO(nChairNO);
    if (nSeconds >= 0) {
        const bool ownAuto = autoPlay && nChairNO == app->GetChairNO();
        clock->start(nSeconds, this, clock_selector(SkGame::OPE_GameClockZero),
                     ownAuto ? clock_selector(SkGame::opeAutoPlay) : nullptr);
    }
    const float w = widthOf(clock), h = heightOf(clock);
    if (d == 1) {
        clock->setAnchorPoint(eng::Point(0, 0));
        clock->setPosition(visibleLeft() + 111, visibleTop() - 119 - h);
    } else if (d == 2) {
        clock->setAnchorPoint(eng::Point(0, 0));
        clock->setPosition(visibleRight() - 197, visibleTop() - 119 - h);
    } else if (d == 0) {
        clock->setAnchorPoint(eng::Point(0.5f, 0.5f));
        CGameInfo* info = app->GetGameInfo();
        const unsigned long status = info ? info->GetStatus() : 0;
        if (status & 0x100) {
            eng::MenuItem* hint = getMenuItem(kTagPlayMenu, kTagHintItem);
            const float cardHeight = cardManager ? cardManager->getCardHeight() : 0;
            clock->setPosition((hint ? hint->getPositionX() : 0) - 30 - w / 2,
                               visibleBottom() + 5 + cardHeight + 5 + h / 2 + 20);
        }
        if (status & 0x10) clock->setPosition(visibleRight() - 770 + w / 2, visibleBottom() + 291 - h / 2);
    }
    clock->setVisible(true);
}

void SkGame::stopClock() {
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setTickCallback(nullptr);
        clock->setVisible(false);
    }
    autoPlay = false;
    for (int tag : {kTagAutoPlayAni, kTagAutoPlayTip}) {
        if (eng::Node* node = getChildByTag(tag)) node->stopAllActions();
        removeChildByTag(tag);
    }
}

void SkGame::menuTrusteeshipCallback(eng::Ref*) {
    setAutoPlay(!autoPlay);
    playPress();
}

void SkGame::setAutoPlay(bool on) {
    autoPlay = on;
    Clock* clock = getClock();
    if (autoPlay) {
        if (clock) clock->setTickCallback(clock_selector(SkGame::opeAutoPlay));
        TgAnimation();
    } else {
        if (clock) clock->setTickCallback(nullptr);
        for (int tag : {kTagAutoPlayAni, kTagAutoPlayTip}) {
            if (eng::Node* node = getChildByTag(tag)) node->stopAllActions();
            removeChildByTag(tag);
        }
    }
}

void SkGame::removeAutoPlay() {
    const bool had = getChildByTag(kTagAutoPlayAni) != nullptr;
    BaseGame::removeAutoPlay();
    if (had)
        if (Clock* clock = getClock()) clock->setTickCallback(nullptr);
}

void SkGame::opeAutoPlay(Clock* clock) {
    eng::Node* menu = getChildByTag(kTagPlayMenu);
    if (!isOwnTurn() || !menu || !menu->isVisible()) return;
    if (++autoPlayTicks % autoPlayEvery != 0) return;
    autoPlayTicks = 0;
    OPE_GameClockZero(clock);
}

void SkGame::OPE_GameClockZero(Clock*) {
    eng::MenuItem* thrown = getMenuItem(kTagPlayMenu, kTagThrowItem);
    eng::Node* menu = getChildByTag(kTagPlayMenu);
    if (isOwnTurn() && thrown && menu && menu->isVisible()) {
        eng::Array* pick = nullptr;
        if (cardManager)
            pick = publicChair() == -1 ? cardManager->opeSeclectMinUnite() : cardManager->OnReMind(publicUnite());
        if (pick && pick->count() > 0) {
            cardManager->selectCards(pick);
            int ids[SK_MAX_UNITE_CARDS];
            const int n = selectedIds(ids);
            if (OPE_ThrowCard(ids, n) == gamemsg::kOperateFailed) OPE_PassCard();
        } else {
            OPE_PassCard();
        }
    }
    // The clock turns automatic play on by itself: no key was pressed.
    if (!autoPlay) setAutoPlay(true);
}

// ---- the public info ----

int SkGame::publicChair() {
    const void* info = GetPublicInfo();
    int chair = -1;
    if (info) std::memcpy(&chair, info, sizeof chair);
    return chair;
}

_tagUNITE_TYPE SkGame::publicUnite() {
    _tagUNITE_TYPE unite{};
    if (const auto* info = static_cast<const unsigned char*>(GetPublicInfo()))
        std::memcpy(&unite, info + sizeof(int), sizeof unite);
    return unite;
}

void SkGame::setPublicInfo(int nChairNO, const _tagUNITE_TYPE& unite) {
    auto* info = static_cast<unsigned char*>(GetPublicInfo());
    if (!info) return;
    std::memcpy(info, &nChairNO, sizeof nChairNO);
    std::memcpy(info + sizeof(int), &unite, sizeof unite);
}

// ---- throws and passes ----

int SkGame::selectedIds(int* ids) {
    eng::Array* cards = cardManager ? cardManager->getSelectedCards() : nullptr;
    int n = 0;
    if (cards)
        for (eng::Ref* r : *cards) {
            if (n >= SK_MAX_UNITE_CARDS) break;
            ids[n++] = static_cast<CCard*>(r)->getId();
        }
    return n;
}

bool SkGame::OPE_CheckSelect(const int* ids, int n) {
    if (isLookOn() || !ids || n <= 0) return false;
    CGameWinApp* app = GetGameWinApp();
    const int chair = app ? app->GetChairNO() : 0;
    // A table of the standard deck of its own; it leaves the card decoders
    // of the table in use installed.
    const SK_CARD_FUNCTIONS live = SK_GetInstalledCardFunctions();
    bool legal = false;
    {
        CSkTable deck(-1, -1, 1, 3, 0, 0, 3, 54, 1, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0, 100, SK_GetCardIndex,
                      SK_GetCardShape, SK_GetCardValue, SK_GetCardScore, SK_GetCardPRI, SK_GetIndexPRI);
        _tagCARD_UNITE unites{};
        if (deck.GetUniteDetails(chair, ids, n, unites, kThrowMask) && unites.nUniteCount > 0) {
            if (publicChair() == -1) legal = true;
            else legal = deck.GetBestUnitType(publicUnite(), unites) != 0;
        }
    }
    SK_InstallCardFunctions(live);
    return legal;
}

bool SkGame::OPE_CheckSelect() {
    CSkTable* table = getTable();
    int ids[SK_MAX_UNITE_CARDS];
    const int n = selectedIds(ids);
    bool legal = false;
    if (table && !isLookOn() && n > 0) {
        CGameWinApp* app = GetGameWinApp();
        _tagCARD_UNITE unites{};
        if (table->GetUniteDetails(app ? app->GetChairNO() : 0, ids, n, unites, kThrowMask) && unites.nUniteCount > 0)
            legal = publicChair() == -1 || table->GetBestUnitType(publicUnite(), unites) != 0;
    }
    if (eng::MenuItem* thrown = getMenuItem(kTagPlayMenu, kTagThrowItem)) thrown->setEnabled(legal);
    return legal;
}

void SkGame::setPlayItemsEnabled(bool enabled) {
    for (int tag : {kTagThrowItem, kTagHintItem, kTagPassItem})
        if (eng::MenuItem* it = getMenuItem(kTagPlayMenu, tag)) it->setEnabled(enabled);
}

void SkGame::enableFalseButton() { setPlayItemsEnabled(false); }

int SkGame::OPE_ThrowCard(int* ids, int n) {
    CSkTable* table = getTable();
    CGameWinApp* app = GetGameWinApp();
    auto* sk = dynamic_cast<CSKGameConnect*>(connect.get());
    if (!table || !app || !sk || n <= 0) return gamemsg::kOperateFailed;
    _tagCARD_UNITE unites{};
    if (!table->GetUniteDetails(app->GetChairNO(), ids, n, unites, kThrowMask) || unites.nUniteCount == 0)
        return gamemsg::kOperateFailed;
    const int found =
        publicChair() == -1 ? table->GetBestUnitType(unites) : table->GetBestUnitType(publicUnite(), unites);
    if (!found) return gamemsg::kOperateFailed;
    setPlayItemsEnabled(false);
    _tagCARDS_THROW record{};
    record.nUserID = app->GetUserID();
    record.nRoomID = app->GetRoomID();
    record.nTableNO = app->GetTableNO();
    record.nChairNO = app->GetChairNO();
    record.nNextChair = RUL_GetNextChairNO(app->GetChairNO());
    record.unite = unites.uniteType[0];
    std::string ignored;
    sk->ThrowCard(ignored, &record);
    return 0;
}

void SkGame::OPE_PassCard() {
    scheduler()->unschedule(schedule_selector(SkGame::opeAutoPass), this);
    CGameWinApp* app = GetGameWinApp();
    auto* sk = dynamic_cast<CSKGameConnect*>(connect.get());
    if (!app || !sk || app->IsLookOn()) return;
    setPlayItemsEnabled(false);
    _tagCARDS_PASS pass{};
    pass.nUserID = app->GetUserID();
    pass.nRoomID = app->GetRoomID();
    pass.nChairNO = app->GetChairNO();
    pass.nTableNO = app->GetTableNO();
    pass.nNextChair = publicChair();
    std::string ignored;
    sk->PassCard(ignored, &pass);
}

void SkGame::opeAutoPass(float) { OPE_PassCard(); }

void SkGame::menuHelperCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    if (!cardManager) return;
    eng::Array* pick = nullptr;
    if (publicChair() == -1) {
        int ids[SK_MAX_UNITE_CARDS];
        const int n = selectedIds(ids);
        if (n > 0 && OPE_CheckSelect(ids, n)) return;
        pick = cardManager->opeSeclectMinUnite();
    } else {
        pick = cardManager->OnReMind(publicUnite());
        if (!pick || pick->count() == 0) {
            OPE_PassCard();
            return;
        }
    }
    if (!pick || pick->count() == 0) return;
    cardManager->selectCards(pick);
    OPE_CheckSelect();
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_HitCard", false);
}

void SkGame::menuPassCallback(eng::Ref*) {
    removeAutoPlay();
    OPE_PassCard();
    playPress();
}

void SkGame::menuThrowCallback(eng::Ref*) {
    removeAutoPlay();
    playPress();
    if (isLookOn()) return;
    int ids[SK_MAX_UNITE_CARDS];
    const int n = selectedIds(ids);
    OPE_ThrowCard(ids, n);
}

void SkGame::OPE_HideButtons() {
    if (eng::Node* menu = getChildByTag(kTagPlayMenu)) menu->setVisible(false);
    if (Clock* clock = getClock()) clock->setVisible(false);
    removeChildByTag(kTagNoBiggerTip);
}

void SkGame::OPE_ShowButtons() {
    CGameWinApp* app = GetGameWinApp();
    CGameInfo* info = app ? app->GetGameInfo() : nullptr;
    if (!info || !(info->GetStatus() & 0x100)) return;
    eng::Node* menu = getChildByTag(kTagPlayMenu);
    if (!menu) return;
    if (!isOwnTurn() || app->IsLookOn()) {
        menu->setVisible(false);
        return;
    }
    menu->setVisible(true);
    OPE_CheckSelect();
    if (eng::MenuItem* hint = getMenuItem(kTagPlayMenu, kTagHintItem)) hint->setEnabled(true);
    eng::MenuItem* pass = getMenuItem(kTagPlayMenu, kTagPassItem);
    if (publicChair() == -1) {
        if (pass) pass->setEnabled(false);
    } else {
        if (pass) pass->setEnabled(true);
        if (cardManager && cardManager->havenoBigger(publicUnite())) showNoBiggerTip();
    }
    if (Clock* clock = getClock()) clock->setVisible(true);
}

void SkGame::OPE_ClearTable(int nDrawIndex) {
    if (cardManager) cardManager->clearThrowCards(nDrawIndex);
}

void SkGame::selectLegalAgain() {
    if (autoPlay || !cardManager) return;
    int ids[SK_MAX_UNITE_CARDS];
    const int n = selectedIds(ids);
    if (n > 0 && OPE_CheckSelect(ids, n)) {
        cardManager->selectCards(cardManager->getSelectedCards());
        OPE_CheckSelect();
    }
}

void SkGame::prepareCardThrow(_tagCARDS_THROW* pThrow) {
    playCardTypeEffect(pThrow);
    clearCardTypeAnimation();
    removeChildByTag(kTagPassTip);
}

void SkGame::NTF_CardsThrow(_tagCARDS_THROW* pThrow) {
    CGameWinApp* app = GetGameWinApp();
    if (!pThrow || !app) return;
    prepareCardThrow(pThrow);
    const int d = RUL_GetDrawIndexByChairNO(pThrow->nChairNO);
    OPE_ClearTable(d);
    OPE_ClearTable(RUL_GetDrawIndexByChairNO(pThrow->nNextChair));
    const int count = std::clamp(pThrow->unite.nCardCount, 0, SK_MAX_UNITE_CARDS);
    if (pThrow->nChairNO == app->GetChairNO()) {
        OPE_HideButtons();
        if (cardManager) {
            cardManager->createThrowCards(d, pThrow->unite);
            showCardTypeAnimation(pThrow->unite, pThrow->nChairNO);
            cardManager->removeThrowCards(pThrow->unite.nCardIDs, count);
            cardManager->adjustPostionAfterThrow();
            cardManager->selectCards(nullptr);
        }
        GUI_MoveClock(pThrow->nNextChair, pThrow->nWaitTime);
        setPublicInfo(pThrow->nChairNO, pThrow->unite);
        return;
    }
    setPublicInfo(pThrow->nChairNO, pThrow->unite);
    if (cardManager) {
        cardManager->createThrowCards(d, pThrow->unite);
        showCardTypeAnimation(pThrow->unite, pThrow->nChairNO);
        cardManager->updateOtherCards(d, count);
    }
    GUI_MoveClock(pThrow->nNextChair, pThrow->nWaitTime);
    OPE_ShowButtons();
    if (pThrow->nNextChair == app->GetChairNO() && !autoPlay && !judgeNoBiggerPass(pThrow)) selectLegalAgain();
}

void SkGame::NTF_CardsPass(_tagCARDS_PASS* pPass) {
    CGameWinApp* app = GetGameWinApp();
    if (!pPass || !app) return;
    if (pPass->bNextFirst) setPublicInfo(-1, publicUnite());
    if (app->IsPlayerEnter(pPass->nChairNO))
        if (AudioEngine* audio = getAudioEngine())
            audio->playEffect("Pass", app->GetUserNickSexByChairNO(pPass->nChairNO), false);
    showPassTip(pPass->nChairNO);
    clearCardTypeAnimation();
    OPE_ClearTable(RUL_GetDrawIndexByChairNO(pPass->nChairNO));
    OPE_ClearTable(RUL_GetDrawIndexByChairNO(pPass->nNextChair));
    if (pPass->nChairNO == app->GetChairNO()) {
        OPE_HideButtons();
        OPE_UnSelectCard();
        GUI_MoveClock(pPass->nNextChair, pPass->nWaitTime);
        if (cardManager) cardManager->selectCards(nullptr);
        return;
    }
    GUI_MoveClock(pPass->nNextChair, pPass->nWaitTime);
    OPE_ShowButtons();
    if (pPass->nNextChair == app->GetChairNO()) {
        if (pPass->bNextFirst) OPE_ClearTable(-1);
        selectLegalAgain();
    }
}

bool SkGame::judgeNoBiggerPass(_tagCARDS_THROW* pThrow) {
    if (!pThrow || !cardManager) return false;
    int counts[SK_FACE_SLOTS] = {};
    const int thrown = std::clamp(pThrow->unite.nCardCount, 0, SK_MAX_UNITE_CARDS);
    SK_LayCards(pThrow->unite.nCardIDs, thrown, counts);
    eng::Array* hand = cardManager->getHandCards();
    const int inHand = hand ? static_cast<int>(hand->count()) : 0;
    const int type = pThrow->unite.nCardType;
    const bool forced = (inHand <= 2 && (counts[1] > 0 || thrown > 2 || counts[13] > 1)) ||
                        (inHand == 1 && type == 2) || (type == 4096 && counts[1] == 4);
    if (!forced) return false;
    scheduler()->scheduleOnce(schedule_selector(SkGame::opeAutoPass), this, kAutoPassDelay);
    return true;
}

void SkGame::NTF_GameWin(_tagGAME_WIN* pWin) {
    CGameWinApp* app = GetGameWinApp();
    if (!app) return;
    app->NotifyGameWin(pWin);
    if (!(resyncPending && app->GetPendingOp() == gamemsg::kOpTableInfo)) clearPending();
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setVisible(false);
    }
    darkMenu(false);
    if (AudioEngine* audio = getAudioEngine()) audio->pauseBackgroundMusic();
}

void SkGame::OPE_DXXW() {
    CGameWinApp* app = GetGameWinApp();
    if (!app) return;
    if (!app->IsLookOn()) REQ_SendMsgToServer(19840325, 0, nullptr, 0);
    CGameInfo* info = app->GetGameInfo();
    if (info && (info->GetStatus() & 0x1)) {
        app->GameRun();
        if (cardManager) cardManager->opeGameDXXW(RUL_GetDrawIndexByChairNO(publicChair()));
    } else {
        restartGame();
    }
}

void SkGame::restartGame() {
    if (isGameRunning()) return;
    darkMenu(false);
    if (Clock* clock = getClock()) {
        clock->stop(false);
        clock->setVisible(false);
    }
    OPE_ClearTable(-1);
    if (eng::Node* menu = getChildByTag(kTagPlayMenu)) menu->setVisible(false);
    setPlayItemsEnabled(true);
    if (cardManager) cardManager->reset();
}

int SkGame::REQ_SendMsgToServer(unsigned int nMsgID, int nDataLen, void* pData, long bSuppress) {
    auto* sk = dynamic_cast<CSKGameConnect*>(connect.get());
    if (bSuppress != 0 || !sk || nDataLen < 0) return 0;
    return sk->SendMsgToServer(nMsgID, static_cast<unsigned int>(nDataLen), pData, false);
}

// ---- tips and card-type pictures ----

void SkGame::showNoBiggerTip() {
    removeChildByTag(kTagNoBiggerTip);
    eng::Sprite* tip = eng::Sprite::createWithSpriteFrameName("game_biggertip.png");
    if (!tip) return;
    Clock* clock = getClock();
    tip->setAnchorPoint(eng::Point(0.5f, 0));
    const float clockTop = clock ? clock->getPositionY() + heightOf(clock) / 2 : visibleBottom() + 203;
    tip->setPosition(visible_area::center().x, clockTop + 5);
    tip->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::FadeOut::create(1.0f), nullptr));
    addChild(tip, 2, kTagNoBiggerTip);
}

void SkGame::showPassTip(int nChairNO) {
    removeChildByTag(kTagPassTip);
    const int d = RUL_GetDrawIndexByChairNO(nChairNO);
    const char* frame = d == 2 ? "game_otherpass.png" : "game_selfpass.png";
    eng::Sprite* tip = d >= 0 && d <= 2 ? eng::Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!tip) return;
    if (d == 0) {
        tip->setAnchorPoint(eng::Point(0, 1));
        tip->setPosition(visibleLeft() + 88, visibleBottom() + 384);
    } else if (d == 1) {
        tip->setAnchorPoint(eng::Point(0, 1));
        tip->setPosition(visibleLeft() + 88, visibleTop() - 100);
    } else {
        tip->setAnchorPoint(eng::Point(1, 1));
        tip->setPosition(visibleRight() - 88, visibleTop() - 163);
    }
    tip->runAction(eng::Sequence::create(eng::DelayTime::create(0.6f), eng::FadeOut::create(0.8f), nullptr));
    addChild(tip, 2, kTagPassTip);
}

void SkGame::clearCardTypeAnimation() {
    for (int tag : {kTagCardType, kTagBomb, kTagPlane}) removeChildByTag(tag);
}

void SkGame::showCardTypeAnimation(_tagUNITE_TYPE& unite, int nChairNO) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_cardtype_ani.plist");
    const int d = RUL_GetDrawIndexByChairNO(nChairNO);
    eng::Node* area = cardManager ? cardManager->getThrowNode(d) : nullptr;
    eng::Point at = visible_area::center();
    if (area) {
        const eng::Size s = area->getContentSize();
        at = area->convertToWorldSpace(eng::Point(d == 0 ? 0 : s.width / 2, s.height / 2));
    }
    const char* picture = nullptr;
    switch (unite.nCardType) {
    case 8: picture = "game_three_1.png"; break;
    case 32: picture = "game_three_2.png"; break;
    case 64: picture = "game_abt_single.png"; break;
    case 256: picture = "game_abt_couple.png"; break;
    default: break;
    }
    if (picture) {
        removeChildByTag(kTagCardType);
        if (eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(picture)) {
            sprite->setAnchorPoint(eng::Point(0.5f, 0));
            sprite->setPosition(at);
            sprite->runAction(eng::Sequence::create(eng::FadeOut::create(1.5f), eng::RemoveSelf::create(), nullptr));
            addChild(sprite, 2, kTagCardType);
        }
        return;
    }
    const bool plane = unite.nCardType == 512;
    const bool bomb = unite.nCardType == 4096;
    if (!plane && !bomb) return;
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(plane ? "game_feiji0.png" : "game_bomb_0.png");
    if (!sprite) return;
    const int tag = plane ? kTagPlane : kTagBomb;
    removeChildByTag(tag);
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    animations->addAnimationsWithFile(plane ? "game_feiji_animation.plist" : "game_bomb_animation.plist");
    eng::Animation* frames = animations->animationByName(plane ? "game_feiji_animaion" : "game_bomb_animaion");
    std::vector<eng::FiniteTimeAction*> steps;
    if (plane) {
        // The plane crosses the screen with its frames playing; its sound
        // stops when it has gone.
        sprite->setPosition(visibleRight(), visible_area::center().y);
        eng::FiniteTimeAction* fly = eng::MoveTo::create(1.0f, eng::Point(visibleLeft(), visible_area::center().y));
        if (frames) fly = eng::Spawn::create(fly, eng::Animate::create(frames), nullptr);
        steps.push_back(fly);
        AudioEngine* audio = getAudioEngine();
        const unsigned sound = audio ? audio->playEffect("Snd_feiji", false) : 0;
        if (sound)
            steps.push_back(eng::CallFunc::create([sound] { AudioEngine::shareAudioEngine()->stopEffect(sound); }));
    } else {
        sprite->setPosition(at);
        if (frames) steps.push_back(eng::Animate::create(frames));
    }
    steps.push_back(eng::RemoveSelf::create());
    sprite->runAction(eng::Sequence::create(steps));
    addChild(sprite, 2, tag);
}

void SkGame::removeCache() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet :
         {"game_widgets.plist", "game_card_all_new.plist", "card_number.plist", "game_cardtype_ani.plist"})
        frames->removeSpriteFramesFromFile(sheet);
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    for (const char* texture :
         {"card_number.png", "game_widgets.pvr.ccz", "game_card_all.pvr.ccz", "game_cardtype_ani.pvr.ccz"})
        textures->removeTextureForKey(texture);
    for (const char* animation : {"game_feiji_animaion", "game_bomb_animaion"})
        eng::AnimationCache::getInstance()->removeAnimationByName(animation);
}

// ---- touches on the table ----

bool SkGame::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (cardManager) cardManager->testBeganMask(touch);
    return true;
}

void SkGame::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (cardManager) cardManager->testTouchMoved(touch, false);
}

void SkGame::onTouchEnded(eng::Touch* touch, eng::Event*) {
    removeAutoPlay();
    if (!cardManager) return;
    eng::Array* pick = nullptr;
    if (isOwnTurn()) {
        pick = publicChair() == -1 ? cardManager->opeSelectFirstCards(touch)
                                   : cardManager->opeTouchEnded(publicUnite(), touch);
    }
    AudioEngine* audio = getAudioEngine();
    if (pick && pick->count() > 0) {
        // A pick joins the selection: the cards already raised stay.
        cardManager->selectAICards(pick);
        if (audio) audio->playEffect("Snd_HitCard", false);
    } else if (cardManager->testClickCard(touch, publicUnite())) {
        if (audio) audio->playEffect("Snd_HitCard", false);
    }
    cardManager->setMoved(false);
    OPE_CheckSelect();
}
