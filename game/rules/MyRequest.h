// The Huzi tables' requests on the game connection: the welfare requests of
// the Huzi game and the table services (likes, stars, tasks, taking silver
// from the safe box during a game), for both variants.
#pragma once

#include "framework/GameConnect.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/MyGameWinApp.h"

template <class App>
class THuziRequest : public CSKGameConnect {
public:
    using CGameConnect::GC_GetWelfareConfig;
    using CSKGameConnect::CSKGameConnect;

    CGameWinApp* GetGameWinApp() override { return App::sharedGpGameWinApp(); }

    // 214010 for the welfare activity; only in rooms that play for silver.
    virtual int GC_GetWelfareConfig(int nWelfareID);
    // 214000: apply kind 0 or 1.
    virtual int GC_ApplyWelfare(int nWelfareID, int nKind);

    int REQ_UpPlayer(int nTargetChair, int nTargetUserID);
    int REQ_GetZanInfo(int nFirst, int nSecond);
    int REQ_AskRanking() { return 1; }
    int REQ_CollectSocre();
    // 19840360; 1 when sent, 0 when the room does not allow it or an
    // operation is pending.
    int GC_TakeSafeDepositEx(int nAmount, int nSecond);
    int REQ_GetTaskInfo();
    int REQ_GetTaskGain(int nTaskID);
    int REQ_WaitTooLong();

private:
    // A body of size bytes that begins with the four session numbers.
    void sessionHead(char* body);
    // Sends with or without the answer flag; no pending operation.
    int sendEcho(int nRequest, void* pData, int nDataLen, bool bNeedEcho);
    // A 44-byte body of the session numbers and two ints, awaiting an answer.
    int sendTwoInts(int nRequest, int nFirst, int nSecond);
};

class CMyRequest : public THuziRequest<CMyGameWinApp> {
public:
    using THuziRequest::THuziRequest;
};

class CZeltRequest : public THuziRequest<CZeltGameWinApp> {
public:
    using THuziRequest::THuziRequest;
    CZeltGameWinApp* GetZeltGameWinApp() { return CZeltGameWinApp::sharedGpGameWinApp(); }
};

extern template class THuziRequest<CMyGameWinApp>;
extern template class THuziRequest<CZeltGameWinApp>;
