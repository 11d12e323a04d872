// The Huzi game's side of the hall: which table scene a room starts, the
// offline table, the hall's settings dialog, help texts, level titles, the
// quick-start room, and the hall events that reach a running table.
#pragma once

#include <vector>

#include "framework/GameDelegate.h"

class BaseGame;
class ConsoleScene;
class Game;
class TablePanelHost;
class zeltGame;

class CMyGameDelegate : public GameDelegate {
public:
    // The game-port text that starts the plain 3-seat table.
    static constexpr const char* kPlainGamePort = "43470";
    // The room id answered when no room fits (the offline room).
    static constexpr int kOfflineRoomId = -2000;

    // Created on first use; lives until the process ends.
    static CMyGameDelegate* sharedGameDelegate();

    void onNotifyKickedOffAgainLogin() override;
    void onNotifyKickedOffByAdmin() override;
    void onNotifyAdminMsgToRoom(const char*) override {}
    void onPause() override;
    void onResume() override;
    // Loads the game's text table.
    void onCreate() override;
    void onStart() override;
    void onStart(const char* gamePort) override;
    void onNotifyQuerySalary(int salary) override;
    void onNotifyTakeSalary(int value) override;
    void onNotifyTakeGiftFailed(const char* text) override;
    void onNotifyTakeGiftSucceed(int value) override;
    void onNotifyTakeSalaryFailed(const char* text) override;
    eng::Layer* getSettingLayer() override;
    bool isNewerTrainSupported() override { return false; }
    eng::Layer* getNewerTrainDialog() override { return nullptr; }
    void startNewerTrain() override {}
    eng::Scene* getOfflineScene() override;
    const char* getHelpRuleContent() override;
    const char* getHelpQuestionContent() override;
    const char* getHelpIntroductionContent() override;
    const char* getPointLevel(int points) override;
    const char* getDepositLevel(int silver) override;
    // Sorts the rooms by minimum deposit, highest first (in place), and
    // answers the first one the player's silver fits; -2000 when none does.
    int GetQuickStartRoomID(eng::Array* rooms) override;
    eng::Scene* getTaskScene() override;
    eng::Scene* getRankListScene() override { return nullptr; }
    virtual ~CMyGameDelegate() = default;
    // Appends the twelve tips "Z_TIPS_0" .. "Z_TIPS_11".
    virtual void getTips(std::vector<const char*>& tips);

    // Level index (0..19) of points and of silver.
    static int pointLevelIndex(int points);
    static int depositLevelIndex(int silver);

    // The table scene on screen, set by its constructor and cleared by its
    // destructor; not owned.
    Game* getGameScene() const { return m_pGame; }
    void setGameScene(Game* scene) { m_pGame = scene; }
    zeltGame* getZeltGameScene() const { return m_pZeltGame; }
    void setZeltGameScene(zeltGame* scene) { m_pZeltGame = scene; }
    ConsoleScene* getConsoleScene() const { return m_pConsole; }
    void setConsoleScene(ConsoleScene* scene) { m_pConsole = scene; }
    // The same tables as their panels and dialogs call them.
    TablePanelHost* getGamePanelHost() const;
    TablePanelHost* getZeltGamePanelHost() const;
    TablePanelHost* getConsolePanelHost() const;

private:
    CMyGameDelegate() = default;
    // The online table on screen, plain or 4-seat; null at the offline
    // table and in the hall.
    BaseGame* onlineTable() const;
    // A 3-s toast on the online table, when one is on screen.
    void toastOnGame(const char* text);
    // Disconnects the online table and shows the kicked-off message.
    void kickedOff(const char* textId);

    Game* m_pGame = nullptr;
    zeltGame* m_pZeltGame = nullptr;
    ConsoleScene* m_pConsole = nullptr;
};
