// The sending half of a table's connection to its game server. Every request
// is a fixed-size record built from the session model and handed to the
// client with its message id. A request that expects an answer is refused
// while an operation is pending; once sent it records the client's sequence
// number and its operation code as the pending operation. A request the
// client cannot send (no connection) is reported as not sent and leaves no
// pending operation behind.
#pragma once

#include <string>

#include "framework/GameProtocol.h"

namespace zq {
class ZQClient;
}
class BaseGame;
class CGameWinApp;

class CGameConnect {
public:
    CGameConnect() = default;
    explicit CGameConnect(zq::ZQClient* client) : m_pClient(client) {}
    virtual ~CGameConnect();
    CGameConnect(const CGameConnect&) = delete;
    CGameConnect& operator=(const CGameConnect&) = delete;

    // Sends the body; with bNeedEcho schedules the scene's spinner check.
    // The client's sequence number, or -1 when it could not send.
    virtual int ProcessRequest(std::string& text, int nRequest, int& nDataLen, void* pData, bool bNeedEcho);
    virtual int GetWaitSecondByRequest(unsigned int) { return 0; }
    virtual void GetResponseString(std::string&, unsigned int) {}
    virtual CGameWinApp* GetGameWinApp() = 0;
    virtual int GC_QueryBreak();
    virtual int GC_GetTableInfo();
    virtual int GC_CheckVersion(std::string& text);
    virtual int GC_EnterMatch(std::string&) { return 0; }
    virtual int GC_EnterGame(std::string& text);
    virtual int GC_StartGameEx(std::string& text);
    virtual int GC_LeaveGameEx(std::string& text, int nUserID, int nChairNO);
    virtual int GC_AskReRandomTable(std::string& text);
    virtual int GC_AskNewTableChair(std::string& text);
    virtual int GC_GetWelfareConfig(std::string& text, int nValue);
    virtual int GC_ApplyWelfareEx(std::string& text, int nFirst, int nSecond);
    virtual int GC_StartGame(std::string& text);
    virtual int GC_AutoStartGame(std::string&) { return 0; }
    virtual int GC_LeaveGame(int nUserID, int nChairNO);
    virtual int GC_ChatToTable(const char*) { return 0; }
    virtual int GC_ChatToTableEx(const char* gbText);
    virtual int GC_CallPlayer(int) { return 0; }
    virtual int GC_GiveupGame(bool) { return 0; }
    virtual int GC_SendGamePulse();
    virtual int GC_MatchPlayerOK() { return 1; }
    virtual int GC_ClientCrash(int, void*, int) { return 0; }
    virtual int GC_GetUserDetail(int) { return 0; }
    virtual int GC_SignUp() { return 0; }
    virtual int GC_GiveUp() { return 0; }
    virtual int REQ_AskExit(std::string) { return 0; }
    virtual int REQ_AllowExit(int, bool) { return 0; }
    virtual int GC_AllowCardView(int, bool) { return 0; }
    virtual int GC_AppEnterBackground();
    virtual int GC_AppEnterForeground();
    virtual int GC_DrawLottery();
    virtual bool FillSoloPlayer(_tagSOLO_PLAYER* pPlayer);
    virtual bool FillEnterGameEx(_tagENTER_GAME_EX* pEnter);
    virtual void PR_EnterGameOK(void*, int) {}
    virtual void PR_EnterGameDXXW(void*, int) {}
    virtual void PR_EnterGameIDLE(void*, int) {}

    // The client's pause and resume, each followed by its report.
    void pause();
    void resume();
    void disconnect();

    // Safe-box requests.
    int GC_LookSafeDeposit();
    int GC_TakeSafeDeposit(int nAmount, int nKeyResult);
    int GC_SaveDeposit(int nAmount);
    int GC_LookBackDeposit();
    int GC_SaveBackDeposit(int nAmount);
    int GC_TakeBackDeposit(int nAmount, int nKeyResult);
    int GC_TakeRndKey();

    void setScene(BaseGame* scene) { m_pScene = scene; }
    BaseGame* getScene() const { return m_pScene; }
    zq::ZQClient* getClient() const { return m_pClient; }

protected:
    // Sends a request that expects an answer and, when the client took it,
    // records it as the pending operation. 1 when sent, 0 when not.
    int sendPending(int nRequest, void* pData, int nDataLen, int nOp);
    // Sends a request without an answer; the client's result.
    int sendPlain(int nRequest, void* pData, int nDataLen);
    bool isPending();
    // The take and save requests share one body.
    int sendDepositMove(int nRequest, int nAmount, int nKeyResult, int nDirection, int nOp);

    zq::ZQClient* m_pClient = nullptr;
    BaseGame* m_pScene = nullptr;
};

// The card-game requests and the free game message.
class CSKGameConnect : public CGameConnect {
public:
    using CGameConnect::CGameConnect;

    virtual int GC_AskCardView() { return 0; }
    // The caller's throw record; 64 + 4 x card count bytes are sent.
    virtual int ThrowCard(std::string& text, _tagCARDS_THROW* pThrow);
    virtual int PassCard(std::string& text, _tagCARDS_PASS* pPass);
    virtual int AuctionBanker(bool bAuction, int nValue);

    void PR_EnterGameOK(void* pData, int nLen) override { CGameConnect::PR_EnterGameOK(pData, nLen); }

    // Sends the free game message 229510 (head, then payload) unless
    // bSuppress is set; the client's result, or 0 when suppressed.
    int SendMsgToServer(unsigned int nMsgID, unsigned int nDataLen, void* pData, bool bSuppress);
    int SendMsgToServerEx(unsigned int, unsigned int&, int&, void*) { return 0; }
};
