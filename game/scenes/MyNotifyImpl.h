// The members of the Huzi notification objects. They call into the table
// scenes, so they live and are instantiated with the scenes; only
// HuziNotify.cpp includes this file.
#pragma once

#include <algorithm>
#include <cstring>

#include "framework/BaseGame.h"
#include "framework/GameConnect.h"
#include "game/rules/MyNotify.h"

using namespace gamemsg;

// The scene is handed to the base class and also kept as m_pGame with its full type, which the
// handlers below need for the Huzi calls. They test m_pGame for null, so the session model is
// still updated when there is no scene.
template <class Scene, class App, bool ShowsLikes>
THuziNotify<Scene, App, ShowsLikes>::THuziNotify(Scene* scene) : CSKGameNotify(scene), m_pGame(scene) {}

// Routes a message by its id: outdated ones are dropped first, records go to the matching NTF_
// method, and ids not listed here fall through to CSKGameNotify.
template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (dropsOutdated(request)) return;
    switch (request->id) {
    // The operation being answered is taken from pendingOp(), so the pending state must still be
    // set when a reply arrives; the response handlers clear it themselves.
    case kErrorInfo: handleFailedResponse(static_cast<unsigned int>(pendingOp()), request); return;
    case kStartGameNotify: return dispatchRecord(request, &CSKGameNotify::NTF_StartGame);
    case kEnterGameOK: handleResponse(static_cast<unsigned int>(pendingOp()), request); return;
    case kGameStartInfo: return dispatchRecord(request, &THuziNotify::NTF_GameStart);
    case kGameWinResult: return dispatchRecord(request, &THuziNotify::NTF_GameWin);
    case kWaitArrangeTable: return NTF_WaitArrageTable();
    case kUserDepositEvent: {
        _tagUser_DepositEvent r = readBody<_tagUser_DepositEvent>(request);
        // The qualified name calls the CGameNotify version directly, without virtual dispatch.
        CGameNotify::NTF_UserDepositEvent(&r);
        stopSpinner();
        return;
    }
    case kGameMsg: return dispatchGameMsg(request);
    case huzimsg::kUpPlayerResult: return dispatchRecord(request, &THuziNotify::NTF_PlayerUp);
    case huzimsg::kZanInfo: return dispatchRecord(request, &THuziNotify::NTF_ZanInfo);
    case huzimsg::kScoreCollected: return dispatchRecord(request, &THuziNotify::NTF_ScoreCollect);
    case huzimsg::kLastScore: return dispatchRecord(request, &THuziNotify::NTF_GainLastScore);
    case huzimsg::kFinishTask: return dispatchRecord(request, &THuziNotify::NTF_FinishTask);
    case huzimsg::kTaskInfo: {
        tagTASK_INFO r = readBody<tagTASK_INFO>(request);
        // The count comes from the message, so it is brought into 0..kTaskEntries before the scene
        // sees it: -1 becomes 0, and a count above the limit becomes kTaskEntries.
        r.nTaskCount = std::clamp(r.nTaskCount, 0, kTaskEntries);
        return NTF_TaskInfo(&r);
    }
    case huzimsg::kTaskGain: {
        tagTASK_GAIN r = readBody<tagTASK_GAIN>(request);
        r.nTaskCount = std::clamp(r.nTaskCount, 0, kTaskEntries);
        NTF_TaskGain(&r);
        stopSpinner();
        return;
    }
    default: return CSKGameNotify::OnNotifyReceived(context, request);
    }
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_ChatFromTable(_tagCHAT_FROM_TABLE* pChat) {
    if (m_pGame) m_pGame->onChatFromTable(pChat);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_GameStartSolo(void* pData) {
    // The solo-table dispatch hands over at least kSoloTailSize bytes.
    static_assert(sizeof(_tagGAME_START_INFO) <= kSoloTailSize, "start data behind a solo table");
    if (!pData) return;
    // pData comes without a length, so the assertion above is what justifies reading a full start
    // record. The copy then takes the same path as a start notification from OnNotifyReceived.
    _tagGAME_START_INFO r = copyBody<_tagGAME_START_INFO>(pData, sizeof(_tagGAME_START_INFO));
    NTF_GameStart(&r);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!isMatching(context)) return;
    // A result of 0 means the reply still needs the base class. That covers unknown operations,
    // empty bodies and the welfare configuration, which is stored here first and then passed on.
    if (!handleResponse(static_cast<unsigned int>(pendingOp()), request))
        CSKGameNotify::NTF_OperateSucceeded(context, request);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!isMatching(context)) return;
    // Failed welfare operations return 0 after clearing the pending state, so they also reach the
    // base class here.
    if (!handleFailedResponse(static_cast<unsigned int>(pendingOp()), request))
        CSKGameNotify::NTF_OperateFailed(context, request);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_GameMsg(_tagGAME_MSG* pMsg) {
    if (m_pGame) m_pGame->NTF_GameMsg(pMsg);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_WaitArrageTable() {
    // A waiting notice during a running game is ignored, because going on would clear the table
    // data that game uses.
    if (app()->IsGameRunning()) return;
    if (m_pGame) m_pGame->NTF_WaitArrageTable();
    // Cleared after the scene call, so the scene can still read the old table data while handling
    // the notice.
    app()->clearGameTableInfo(false);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_GameStart(_tagGAME_START_INFO* pStartInfo) {
    // The model is switched to running and given the start record before the scene is called, so a
    // scene that asks the model already sees the new game.
    app()->GameRun();
    app()->NotifyGameStart();
    app()->GetHuziGameInfo()->NTF_GameStart(pStartInfo);
    if (m_pGame) m_pGame->NTF_GameStart(pStartInfo);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_GameWin(WinResultType* pGameWin) {
    // Same order as at the start: the model is stopped and holds the result before the scene
    // handles it.
    app()->GameStop();
    app()->GetHuziGameInfo()->NTF_GameWin(pGameWin);
    if (m_pGame) m_pGame->NTF_GameWin(pGameWin);
}

// Applies a successful reply to the model and the scene according to the operation. Cases that
// break stop the spinner and return 1; a return of 0 leaves the rest to the caller.
template <class Scene, class App, bool ShowsLikes>
int THuziNotify<Scene, App, ShowsLikes>::handleResponse(unsigned int nOperation, REQUEST* request) {
    if (!request || !request->body || request->bodyLength <= 0) {
        stopSpinner();
        return 0;
    }
    const std::size_t len = static_cast<std::size_t>(request->bodyLength);
    App* model = app();
    switch (nOperation) {
    case kOpEnterGame: {
        // The operation is over before the scene takes the table, so the
        // scene's own requests at entry may go out.
        clearPending();
        model->SetDXXW(0);
        // The connection and the model take in the reply before onEnterGameOk runs, so the scene
        // starts from an entered session.
        if (CGameConnect* connect = m_pScene ? m_pScene->getConnect() : nullptr)
            connect->PR_EnterGameOK(request->body, request->bodyLength);
        model->OnEnterGameOK(request->body, len);
        if (m_pGame) m_pGame->onEnterGameOk();
        break;
    }
    case kOpTableInfo: {
        clearPending();
        auto* table = model->GetHuziTableInfo();
        // Copies no more than both sides hold. A shorter reply overwrites just the front of the
        // table info and leaves the remaining bytes as they were; a longer one is cut off.
        std::memcpy(table, request->body, std::min(len, sizeof *table));
        if (m_pGame) m_pGame->OnEnterGameDXXW();
        break;
    }
    case kOpWelfareConfig: {
        tagWELFARE_CONFIG* config = model->GetWelfareConfig();
        std::memcpy(config, request->body, std::min(len, sizeof *config));
        // Returns without clearing the pending operation or stopping the spinner.
        return 0;
    }
    case kOpApplyWelfare:
        clearPending();
        if (m_pGame) m_pGame->OnAfterApplyWel(1, 0, 0, request->body, request->bodyLength);
        // Counted after the scene callback, so OnAfterApplyWel still sees the count without this
        // grant.
        model->AddWelfareCount();
        break;
    case kOpWelfareLook: {
        if (m_pGame) {
            PaddedRequest<kSafeBoxReplyFields> padded(request);
            m_pGame->onNotify(padded.get(), kOpLookSafeDeposit);
            // Three 4-byte ints come first, which puts nSafeDeposit at byte 12 of the reply.
            struct SafeBoxLook {
                int nReserved[3];
                int nSafeDeposit;  // 12
            };
            // Runs after onNotify, so the scene has handled the safe-box reply before it judges
            // the welfare case.
            m_pGame->JudgeWelfare(readBody<SafeBoxLook>(request).nSafeDeposit);
        }
        break;
    }
    default: return 0;
    }
    stopSpinner();
    return 1;
}

template <class Scene, class App, bool ShowsLikes>
int THuziNotify<Scene, App, ShowsLikes>::handleFailedResponse(unsigned int nOperation, REQUEST* request) {
    if (nOperation == kOpWelfareConfig || nOperation == kOpApplyWelfare) {
        clearPending();
        return 0;
    }
    return CSKGameNotify::handleFailedResponse(nOperation, request);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_TaskInfo(tagTASK_INFO* pInfo) {
    if (m_pGame) m_pGame->NTF_TaskInfo(pInfo);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_TaskGain(tagTASK_GAIN* pGain) {
    if (m_pGame) m_pGame->NTF_TaskGain(pGain);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_PlayerUp(tagUpPlayerRes_t* pResult) {
    // Results with a nonzero bLocal are dropped and do not reach the scene.
    if (pResult && pResult->bLocal == 0 && m_pGame) m_pGame->NTF_PlayerUp(pResult);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_ZanInfo(tagZanInfo_t* pInfo) {
    // The discarded branch is not instantiated, so a scene used with ShowsLikes false, such as
    // zeltGame, needs no NTF_ZanInfo. A plain if would require that member of both scenes.
    if constexpr (ShowsLikes) {
        if (m_pGame) m_pGame->NTF_ZanInfo(pInfo);
    } else {
        (void)pInfo;
    }
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_ScoreCollect(tagScoreCollect_t* pScore) {
    if (m_pGame) m_pGame->NTF_ScoreCollect(pScore);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_GainLastScore(tagScoreCollect_t* pScore) {
    // Shares its record type with NTF_ScoreCollect, so the compiler will not notice if the two
    // scene calls are swapped.
    if (m_pGame) m_pGame->NTF_GainLastScore(pScore);
}

template <class Scene, class App, bool ShowsLikes>
void THuziNotify<Scene, App, ShowsLikes>::NTF_FinishTask(tagFinishTask_t* pTask) {
    if (m_pGame) m_pGame->NTF_FinishTask(pTask);
}
