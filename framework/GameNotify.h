// The receiving half of a table's connection to its game server. It turns
// connection events into the connect, reconnect and give-up flows of the
// scene, matches answers against the one pending operation of the session
// model, runs the version check and the enter-game hand-over, and dispatches
// every other message id to one of its NTF_ operations.
//
// Bodies are never read in place: each handler gets a zero-filled copy of
// its record holding at most the bytes the body has, player counts are
// bounded by the table's chairs and by the records the body holds, and
// server texts are read within their fields.
#pragma once

#include <cstring>
#include <vector>

#include "framework/GameProtocol.h"
#include "network/ZQClient.h"

class BaseGame;
class CGameWinApp;
class SkGame;

// A copy of a message whose body is zero-filled to at least Size bytes, for
// handlers that read fixed fields without a length (bodyLength stays the
// true length).
template <std::size_t Size>
class PaddedRequest {
public:
    explicit PaddedRequest(const REQUEST* request) {
        if (request) m_Request = *request;
        const std::size_t len =
            request && request->body && request->bodyLength > 0 ? static_cast<std::size_t>(request->bodyLength) : 0;
        m_Bytes.assign(len > Size ? len : Size, '\0');
        if (len) std::memcpy(m_Bytes.data(), request->body, len);
        m_Request.bodyLength = static_cast<int>(len);
        m_Request.body = m_Bytes.data();
    }
    REQUEST* get() { return &m_Request; }
    void* body() { return m_Bytes.data(); }

private:
    REQUEST m_Request{};
    std::vector<char> m_Bytes;
};

// Fixed fields the safe-box handlers read from a reply.
constexpr std::size_t kSafeBoxReplyFields = 64;

// The body of a message as a zero-filled T holding at most its bytes.
template <class T>
T readBody(const REQUEST* request) {
    const bool has = request && request->body && request->bodyLength > 0;
    return copyBody<T>(has ? request->body : nullptr, has ? static_cast<std::size_t>(request->bodyLength) : 0);
}

class CGameNotify : public zq::ZQClientNotify {
public:
    CGameNotify() = default;
    explicit CGameNotify(BaseGame* scene) : m_pScene(scene) {}
    ~CGameNotify() override = default;

    void onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) override;

    virtual CGameWinApp* GetGameWinApp() = 0;
    virtual void OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request);
    virtual int discardOutdateNotify(unsigned int) { return 0; }
    // True (and logged at debug level) for a missing message or one that
    // discardOutdateNotify drops.
    bool dropsOutdated(const REQUEST* request);
    virtual void SaveLastNotify(int, void*, int) {}
    virtual void checkVersion(REQUEST* request);
    virtual void NTF_CallPlayer(void*) {}
    virtual void NTF_MatchWWW(void*) {}
    virtual void NTF_ChatToTable(_tagCHAT_TO_TABLE* pChat);
    virtual void NTF_AllStandBy(void*) {}
    virtual void NTF_GameAbort(_tagGAME_ABORT* pAbort);
    virtual void NTF_AskExit(void*) {}
    virtual void NTF_AllowExit(void*) {}
    virtual void NTF_LookOnEnter(void*) {}
    virtual void NTF_LookOnAbort(void*) {}
    virtual void NTF_DepositNotEnough(_tagDEPOSIT_NOT_ENOUGH* pRecord);
    virtual void NTF_ScoreNotEnough(_tagSCORE_NOT_ENOUGH* pRecord);
    virtual void NTF_ScoreTooHigh(_tagSCORE_TOO_HIGH* pRecord);
    virtual void NTF_UserBoutTooHigh(_tagUSER_BOUT_TOO_HIGH* pRecord);
    virtual void NTF_TableBoutTooHigh(_tagTABLE_BOUT_TOO_HIGH* pRecord);
    virtual void NTF_OutOfOpenTime(void*) {}
    virtual void NTF_GameUnableToContinue(void*) {}
    virtual void NTF_ChatFromTable(_tagCHAT_FROM_TABLE* pChat);
    virtual void NTF_MatchUnableToContinue(void*) {}
    virtual void NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer);
    virtual void NTF_PlayerAbort(_tagGAME_ABORT* pAbort);
    // pPlayers holds the head's bounded count of records; pTail the bytes
    // behind them (zero-filled to at least kSoloTailSize).
    virtual void NTF_StartSoloTable(_tagSOLO_TABLE* pTable, _tagSOLO_PLAYER* pPlayers, int nCount, void* pTail);
    virtual void NTF_GameStartSolo(void*) {}
    virtual void NTF_CreateMatchTable(void*) {}
    virtual void NTF_FreshRankList(void*) {}
    virtual void NTF_EnterMatchError(const char*) {}
    virtual void NTF_MatchStart(void*) {}
    virtual void NTF_UserStatus(void*) {}
    virtual void NTF_UserDetail(void*) {}
    virtual void NTF_WaitFinal(void*) {}
    virtual void NTF_MatchOverTime() {}
    virtual void NTF_MatchCanceled(void*) {}
    virtual void NTF_MatchSignUped(void*) {}
    virtual void NTF_MatchSignUpOK(void*) {}
    virtual void NTF_MatchGiveUpOK(void*) {}
    virtual void NTF_MatchSignUpFail(void*) {}
    virtual void NTF_MatchGiveUpFail(void*) {}
    virtual void NTF_MatchSignCount(void*) {}
    virtual void NTF_MatchKickOff(void*) {}
    virtual void NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST* request);
    virtual void NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request);
    virtual void NTF_UserPosition(_tagUser_Position* pPosition);
    virtual void NTF_UserDepositEvent(_tagUser_DepositEvent* pEvent);
    virtual void NTF_InputLimitDaily(char* pData);
    virtual void NTF_KickOffIdlePlayer(_tagKICKOFF_IDLEPLAYER*) {}
    virtual void NTF_UserClothing(_tagUser_Clothing* pClothing);
    virtual void NTF_UserBeMember(_tagUser_Bemember* pMember);
    virtual void NTF_LotteryRead(_tagLOTTERY_READ_OK* pRecord);
    virtual void NTF_LotteryWrite(_tagLOTTERY_WRITE_OK* pRecord);
    virtual void NTF_LotteryDraw(_tagLOTTERY_DRAW_OK* pRecord);
    virtual void NTF_BroadCast(_tagBROAD_CAST* pRecord);
    virtual void NTF_ErrorInfo(_tagErrorInfo* pRecord);

    // 1 when the operation was handled.
    int handleResponse(unsigned int nOperation, REQUEST* request);
    // Failed safe-box and welfare answers; 1 when handled.
    int handleFailedResponse(REQUEST* request, _tagCONTEXT_HEAD* context);

    // The start data behind the players of a solo table is handed over in a
    // buffer of at least this many bytes.
    static constexpr int kSoloTailSize = 4608;

    // Connection errors since the last successful connection.
    static int reconnectTries();
    static void resetReconnectTries();

protected:
    // The answer carries the pending operation's sequence number.
    bool isMatching(_tagCONTEXT_HEAD* context);
    int pendingOp();
    void clearPending();
    // Clears the pending operation and stops the spinner.
    void finish();
    void stopSpinner();
    // Shows a text id formatted with the user's name (converted to UTF-8)
    // in a dialog whose button leads back to the lobby.
    void showStartError(const char* textId, int nUserID);
    // A notice of the solo table: the head, bounded players and the tail.
    void dispatchSoloTable(REQUEST* request);
    // Hands the body as a zero-filled record to a handler of this object.
    template <class C, class T>
    void dispatchRecord(REQUEST* request, void (C::*handler)(T*)) {
        T record = readBody<T>(request);
        (static_cast<C*>(this)->*handler)(&record);
    }

    BaseGame* m_pScene = nullptr;
};

// The card-game notifications and the resync filter.
class CSKGameNotify : public CGameNotify {
public:
    CSKGameNotify() = default;
    explicit CSKGameNotify(SkGame* scene);

    void OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request) override;
    int discardOutdateNotify(unsigned int id) override;
    void SaveLastNotify(int, void*, int) override {}
    void NTF_AllStandBy(void*) override {}
    void NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer) override;
    void NTF_PlayerAbort(_tagGAME_ABORT* pAbort) override;
    void NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST* request) override;
    void NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request) override;

    virtual void NTF_StartGame(_tagSTART_GAME* pStart);
    // The head's length is bounded by the body; the payload behind the head
    // is zero-filled to at least kGameMsgPayloadSize bytes.
    virtual void NTF_GameMsg(_tagGAME_MSG*) {}
    virtual void NTF_PlayerOffline(void*) {}
    virtual void NTF_AskCardView(void*) {}
    virtual void NTF_CardViewAllowed(void*) {}
    virtual void NTF_CardsInfo(void*) {}
    virtual void NTF_CardPass(_tagCARDS_PASS* pPass);
    virtual void NTF_CardsThrow(_tagCARDS_THROW* pThrow);
    virtual void NTF_BankerAuction(_tagBANKER_AUCTION* pAuction);
    virtual void NTF_AuctionFinished(_tagAUCTION_FINISHED* pFinished);
    virtual void NTF_WaitArrageTable();
    virtual void NTF_StartFailedNotEnough(_tagDEPOSIT_NOT_ENOUGH* pRecord);
    virtual void NTF_StartFailedTooHigh(_tagDEPOSIT_TOO_HIGH* pRecord);

    int handleResponse(unsigned int nOperation, REQUEST* request);
    int handleFailedResponse(unsigned int nOperation, REQUEST* request);

    static constexpr int kGameMsgPayloadSize = 1024;

protected:
    // A free game message: the head with its length bounded by the body and
    // the payload zero-filled behind it, handed to NTF_GameMsg.
    void dispatchGameMsg(REQUEST* request);

    SkGame* m_pSkScene = nullptr;
};
