// What the online Huzi table scenes of both variants receive from their
// notification objects: the start and end of a game, the Huzi move messages
// and the table services. App is the variant's session model, StartInfo and
// WinResult its start and game-over records.
#pragma once

#include "core/HallInterface.h"
#include "framework/SkGame.h"
#include "game/panels/GameHelpScene.h"
#include "game/panels/ResultPlane.h"
#include "game/panels/TablePanelHost.h"
#include "game/rules/GameInfoEx.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/MyGameWinApp.h"
#include "game/rules/MyRequest.h"

class BaseGame;
class CGameWinApp;
// The share popup (z 100, tag 10076) and the chat panel (z 90, tag 3) over a
// table, with the press sound and the chat sound.
void openShareLayer(BaseGame* table);
void openChatPlane(BaseGame* table, CGameWinApp* app);

// The analytics event of a task claimed at the table (ids 1..15), "" otherwise.
const char* huziTaskEvent(int nTaskID);

template <class App, class StartInfo, class WinResult>
class THuziTableScene : public SkGame, public OnDialogDismissListener, public TablePanelHost {
public:
    // The table's request object of the variant, or null.
    using Request = THuziRequest<App>;
    CGameWinApp* GetGameWinApp() override { return App::sharedGpGameWinApp(); }
    Request* getRequest() const { return dynamic_cast<Request*>(getConnect()); }

    // ---- what the panels and dialogs call back (the table screens complete
    // the parts that need the table's own widgets) ----
    // The result dialog was left with its dismiss code.
    void onDialogDissmiss(int /*code*/) override {}
    // The panels' view of the table (TablePanelHost).
    eng::Node* panelParent() override { return this; }
    int RUL_GetChairNOByDrawIndex(int nDrawIndex) override { return SkGame::RUL_GetChairNOByDrawIndex(nDrawIndex); }
    void receiveOwnChat(const char* /*gbk*/) override {}
    void requestUpPlayer(int nChairNO) override {
        if (Request* request = getRequest())
            request->REQ_UpPlayer(nChairNO, App::sharedGpGameWinApp()->GetPlayerIDByChairNO(nChairNO));
    }
    void requestTaskInfo() override {
        if (Request* request = getRequest()) request->REQ_GetTaskInfo();
    }
    // Sends the relief request for the room's welfare id; nothing without one.
    void OnApplyWelfare() override {
        const int welfare = App::sharedGpGameWinApp()->GetHuziGameInfo()->GetWelfareID();
        Request* request = getRequest();
        if (!request || welfare < 1) return;
        // The player asked for it: it goes out even while another request waits.
        if (clearsPendingForWelfare()) App::sharedGpGameWinApp()->ClearPending();
        request->GC_ApplyWelfare(welfare, 0);
    }
    virtual bool clearsPendingForWelfare() const { return false; }
    // Opens the help layer over the table.
    virtual void createHelpLayer() { GameHelpScene::openOn(this); }
    // The share button: the share popup over the table.
    virtual void menuShareCallback(eng::Ref*) { openShareLayer(this); }
    // The chat button: the chat panel with the player's admin and member
    // state, the table as its delegate.
    virtual void menuMyChatCallback(eng::Ref*) {
        HallInterface::logEvent("Game_Player_Chat", nullptr);
        openChatPlane(this, App::sharedGpGameWinApp());
    }
    tagTASK_INFO* getKeptTaskInfo() { return &m_TaskInfo; }
    bool isTaskInfoKept() const { return m_bTaskInfoKept; }
    // Where the local player's silver is drawn; (0, 0) without the seat panel.
    eng::Point GetUserSliverPos() override { return eng::Point(0, 0); }
    // Claims the reward of a task, then logs the task's event.
    void GetTaskBonusFromServer(int nTaskID) override {
        if (Request* request = getRequest()) request->REQ_GetTaskGain(nTaskID);
        HallInterface::logEvent(huziTaskEvent(nTaskID), nullptr);
    }

    using SkGame::NTF_GameWin;
    // The start of a game (211040) and its end (211080).
    virtual void NTF_GameStart(StartInfo*) {}
    virtual void NTF_GameWin(WinResult*) {}
    // A Huzi move message (inside 229500).
    virtual void NTF_GameMsg(_tagGAME_MSG*) {}
    // Likes, stars, tasks.
    virtual void NTF_PlayerUp(tagUpPlayerRes_t*) {}
    virtual void NTF_ScoreCollect(tagScoreCollect_t*) {}
    virtual void NTF_GainLastScore(tagScoreCollect_t*) {}
    virtual void NTF_FinishTask(tagFinishTask_t*) {}
    // Keep the task list; the tables pass both on to their open task dialog.
    virtual void NTF_TaskInfo(tagTASK_INFO* info) {
        if (!info) return;
        m_TaskInfo = *info;
        m_bTaskInfoKept = true;
    }
    virtual void NTF_TaskGain(tagTASK_GAIN*) {}
    // The safe-box silver looked up for the welfare test.
    virtual void JudgeWelfare(int /*nSafeDeposit*/) {}

protected:
    tagTASK_INFO m_TaskInfo{};
    bool m_bTaskInfoKept = false;
};
