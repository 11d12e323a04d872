/*
 * Answers the hall's requests for scenes, texts, level titles and a room to start in, and forwards
 * hall events to the table on screen. The scene pointers are the shared state: onlineTable picks
 * the plain or the 4-seat table, and pause, salary, toast and kick-out events go through it and do
 * nothing when it yields null. onCreate loads the text table that the lookups by id read, so it
 * has to run before them. Titles go from an amount to a level index, then to a text id built from
 * that index.
 */
#include "framework/MyGameDelegate.h"

#include <cstdio>
#include <cstring>

#include "core/StringUtils.h"
#include "core/Toast.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Objects.h"
#include "framework/BaseGame.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/panels/TablePanelHost.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/Game.h"
#include "game/scenes/zeltGame.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/HallTaskScene.h"

namespace {

// Lowest value of levels 1..19 (level 0 is everything below level 1).
constexpr int kPointLevels[] = {40,    120,   240,   400,   800,   1600,   2560,   3680,   4960,  8560,
                                18560, 29560, 41560, 54560, 82560, 142560, 206560, 274560, 346560};
constexpr int kDepositLevels[] = {2000,   4500,   7000,   10000,  18000,   36000,   52000,   100000,  155000,  221000,
                                  310000, 405000, 550000, 770000, 1250000, 2400000, 4250000, 6550000, 10000000};
constexpr int kLevelCount = static_cast<int>(sizeof kPointLevels / sizeof kPointLevels[0]);
// levelIndex takes an array of exactly kLevelCount bounds, so both tables must grow together.
static_assert(sizeof kDepositLevels == sizeof kPointLevels, "one bound per level");

// Scans from the highest bound down, so the first bound reached is the level; this needs ascending
// tables. 300 points miss 400 (n = 4), reach 240 (n = 3) and give 3; 39 or a negative value
// reaches none and gives 0.
int levelIndex(const int (&bounds)[kLevelCount], int value) {
    for (int n = kLevelCount; n >= 1; --n)
        if (value >= bounds[n - 1]) return n;
    return 0;
}

// The local buffer holds only the lookup key; the longest one here, G_DEPOSIT_LEVEL_19, fits its
// 32 bytes.
const char* idText(const char* format, int n) {
    char id[32];
    std::snprintf(id, sizeof id, format, n);
    return StringUtils::getStringById(id);
}

void replaceScene(eng::Scene* scene) {
    if (scene) eng::Director::getInstance()->replaceScene(scene);
}

}  // namespace

CMyGameDelegate* CMyGameDelegate::sharedGameDelegate() {
    static CMyGameDelegate* instance = new CMyGameDelegate();
    return instance;
}

// Defined here because converting to TablePanelHost needs the complete scene classes, which the
// header only declares.
TablePanelHost* CMyGameDelegate::getGamePanelHost() const { return m_pGame; }
TablePanelHost* CMyGameDelegate::getZeltGamePanelHost() const { return m_pZeltGame; }
TablePanelHost* CMyGameDelegate::getConsolePanelHost() const { return m_pConsole; }

BaseGame* CMyGameDelegate::onlineTable() const {
    if (m_pGame) return m_pGame;
    return m_pZeltGame;
}

// The connection is closed before the dialog goes up, and the GameKickedOff made for this table is
// handed to that dialog.
void CMyGameDelegate::kickedOff(const char* textId) {
    BaseGame* table = onlineTable();
    if (!table) return;
    table->disconnect();
    table->showDialog(StringUtils::getStringById(textId), GameKickedOff::create(table), nullptr);
}

void CMyGameDelegate::onNotifyKickedOffAgainLogin() { kickedOff("G_LOGON_AGAIN"); }

void CMyGameDelegate::onNotifyKickedOffByAdmin() { kickedOff("G_KICKEDOFF_BYADMIN"); }

void CMyGameDelegate::onPause() {
    if (BaseGame* table = onlineTable()) table->pause();
}

void CMyGameDelegate::onResume() {
    if (BaseGame* table = onlineTable()) table->resume();
}

void CMyGameDelegate::onCreate() { StringUtils::loadString(StringUtils::kGameStringsFile); }

void CMyGameDelegate::onStart() { replaceScene(Game::scene()); }

// Only the exact text of kPlainGamePort starts the plain table; null or any other port starts the
// 4-seat one.
void CMyGameDelegate::onStart(const char* gamePort) {
    if (gamePort && std::strcmp(gamePort, kPlainGamePort) == 0) replaceScene(Game::scene());
    else replaceScene(zeltGame::scene());
}

void CMyGameDelegate::onNotifyQuerySalary(int salary) {
    if (BaseGame* table = onlineTable()) table->updatePlaneSalary(salary);
}

void CMyGameDelegate::onNotifyTakeSalary(int value) {
    BaseGame* table = onlineTable();
    if (!table) return;
    toastOnGame(StringUtils::getStringById("G_SALARY_GOT"));
    table->updatePlaneSalary(value);
}

void CMyGameDelegate::onNotifyTakeGiftFailed(const char* text) { toastOnGame(text); }
void CMyGameDelegate::onNotifyTakeGiftSucceed(int) { toastOnGame(StringUtils::getStringById("G_GIFT_GOT")); }
void CMyGameDelegate::onNotifyTakeSalaryFailed(const char* text) { toastOnGame(text); }

void CMyGameDelegate::toastOnGame(const char* text) {
    if (BaseGame* table = onlineTable()) Toast::show(text ? text : "", Toast::kShort, table);
}

eng::Layer* CMyGameDelegate::getSettingLayer() { return CMyHallSettingUpPlane::create(GameAudio::shareGameAudio(), 0); }

eng::Scene* CMyGameDelegate::getOfflineScene() { return ConsoleScene::scene(); }

const char* CMyGameDelegate::getHelpRuleContent() { return StringUtils::getStringById("G_HELP_RULE"); }
const char* CMyGameDelegate::getHelpQuestionContent() { return StringUtils::getStringById("G_HELP_QUESTION"); }
const char* CMyGameDelegate::getHelpIntroductionContent() { return StringUtils::getStringById("G_HELP_INTRODUCTION"); }

int CMyGameDelegate::pointLevelIndex(int points) { return levelIndex(kPointLevels, points); }
int CMyGameDelegate::depositLevelIndex(int silver) { return levelIndex(kDepositLevels, silver); }

const char* CMyGameDelegate::getPointLevel(int points) { return idText("G_POINT_LEVEL_%d", pointLevelIndex(points)); }

const char* CMyGameDelegate::getDepositLevel(int silver) {
    return idText("G_DEPOSIT_LEVEL_%d", depositLevelIndex(silver));
}

int CMyGameDelegate::GetQuickStartRoomID(eng::Array* rooms) {
    if (!rooms || rooms->count() == 0) return kOfflineRoomId;
    auto minimumAt = [rooms](std::size_t i) {
        auto* room = dynamic_cast<IRoom*>(rooms->objectAtIndex(i));
        return room ? room->getMinDeposit() : 0;
    };
    // Exchange sort, largest minimum first: 1000, 5000, 3000 becomes 5000, 1000, 3000 after the
    // first pass and 5000, 3000, 1000 after the second. With 4000 silver the loop below then
    // passes over 5000 and takes 3000, if that room's maximum is at least 4000.
    const std::size_t n = rooms->count();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (minimumAt(i) < minimumAt(j)) rooms->exchangeObjectAtIndex(i, j);

    IUserGameInfo* info = ICore::sharedCore()->getUserGameInfo();
    const int silver = info ? info->getDeposit() : 0;
    for (eng::Ref* entry : *rooms) {
        auto* room = dynamic_cast<IRoom*>(entry);
        // An entry that is no IRoom sorted as minimum 0, so what follows it has a minimum of 0 or
        // less and could not be chosen anyway.
        if (!room) break;
        if (room->getMinDeposit() > 0 && room->getMinDeposit() <= silver && room->getMaxDeposit() >= silver)
            return room->getRoomId();
    }
    return kOfflineRoomId;
}

eng::Scene* CMyGameDelegate::getTaskScene() { return CHallTaskScene::scene(); }

void CMyGameDelegate::getTips(std::vector<const char*>& tips) {
    for (int n = 0; n < 12; ++n) tips.push_back(idText("Z_TIPS_%d", n));
}
