// The Huzi tables' notification objects: the game start and end records,
// the free game messages carrying the Huzi moves, the welfare answers and
// the table services, for both variants. Every decoded notification goes to
// the table scene the object was made for.
#pragma once

#include "framework/GameNotify.h"
#include "game/rules/GameInfoEx.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/MyGameWinApp.h"

class Game;
class zeltGame;

// Scene: the variant's table scene; App: its session model; ShowsLikes:
// whether the like information reaches the scene.
template <class Scene, class App, bool ShowsLikes>
class THuziNotify : public CSKGameNotify {
public:
    using WinResultType = typename App::WinResultType;

    THuziNotify() = default;
    explicit THuziNotify(Scene* scene);

    CGameWinApp* GetGameWinApp() override { return App::sharedGpGameWinApp(); }
    void OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request) override;
    void NTF_ChatFromTable(_tagCHAT_FROM_TABLE* pChat) override;
    // The start data behind the players of a solo table.
    void NTF_GameStartSolo(void* pData) override;
    void NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST* request) override;
    void NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request) override;
    void NTF_GameMsg(_tagGAME_MSG* pMsg) override;
    void NTF_WaitArrageTable() override;

    void NTF_GameStart(_tagGAME_START_INFO* pStartInfo);
    void NTF_GameWin(WinResultType* pGameWin);
    // 1 when handled.
    int handleResponse(unsigned int nOperation, REQUEST* request);
    int handleFailedResponse(unsigned int nOperation, REQUEST* request);
    void NTF_TaskInfo(tagTASK_INFO* pInfo);
    void NTF_TaskGain(tagTASK_GAIN* pGain);
    void NTF_PlayerUp(tagUpPlayerRes_t* pResult);
    void NTF_ZanInfo(tagZanInfo_t* pInfo);
    void NTF_ScoreCollect(tagScoreCollect_t* pScore);
    void NTF_GainLastScore(tagScoreCollect_t* pScore);
    void NTF_FinishTask(tagFinishTask_t* pTask);
    void NTF_ContinualWinInfo(void*) {}

protected:
    App* app() { return App::sharedGpGameWinApp(); }

    Scene* m_pGame = nullptr;
};

class CMyNotify : public THuziNotify<Game, CMyGameWinApp, true> {
public:
    using THuziNotify::THuziNotify;
};

// The like information is not shown at the 4-seat table.
class CZeltNotify : public THuziNotify<zeltGame, CZeltGameWinApp, false> {
public:
    using THuziNotify::THuziNotify;
};

extern template class THuziNotify<Game, CMyGameWinApp, true>;
extern template class THuziNotify<zeltGame, CZeltGameWinApp, false>;
