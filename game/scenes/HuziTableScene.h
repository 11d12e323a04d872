// What the online Huzi table scenes of both variants receive from their
// notification objects: the start and end of a game, the Huzi move messages
// and the table services. App is the variant's session model, StartInfo and
// WinResult its start and game-over records.
#pragma once

#include "framework/SkGame.h"
#include "game/rules/GameInfoEx.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/MyGameWinApp.h"

template <class App, class StartInfo, class WinResult>
class THuziTableScene : public SkGame {
public:
    CGameWinApp* GetGameWinApp() override { return App::sharedGpGameWinApp(); }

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
    virtual void NTF_TaskInfo(tagTASK_INFO*) {}
    virtual void NTF_TaskGain(tagTASK_GAIN*) {}
    // The safe-box silver looked up for the welfare test.
    virtual void JudgeWelfare(int /*nSafeDeposit*/) {}
};
