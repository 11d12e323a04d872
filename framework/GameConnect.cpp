/*
 * Builds the binary request bodies of a game table and sends them through m_pClient. A typical
 * request reads the session from GetGameWinApp, writes values at fixed offsets into a zeroed body
 * and passes it to sendPending or sendPlain, which both end in ProcessRequest. sendPending stores
 * the sequence number and an operation code in the session, where isPending finds them; sendPlain
 * stores nothing. Nothing in these methods clears the pending operation, and until it is kOpNone
 * again the requests that check it are held back.
 */
#include "framework/GameConnect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Charset.h"
#include "core/JniUtils.h"
#include "engine/Director.h"
#include "framework/BaseGame.h"
#include "framework/GameWinApp.h"
#include "network/ZQClient.h"

using namespace gamemsg;

namespace {

// Body sizes of the requests.
constexpr int kCheckVersionSize = 48;
constexpr int kPulseSize = 16;
constexpr int kLeaveSize = 96;
constexpr int kHeadOnlySize = 32;
constexpr int kChatSize = 128;
constexpr int kChatTextAt = 48;
// Text from offset 48 ends at 110 at the latest, inside the 128 byte body, so zero bytes always
// follow it.
constexpr int kChatTextMax = 62;
constexpr int kApplyWelfareExSize = 136;
constexpr int kWelfareConfigSize = 320;
constexpr int kLotterySize = 428;
constexpr int kAppStateSize = 40;
constexpr int kLookDepositSize = 76;
constexpr int kMoveDepositSize = 112;
constexpr int kAuctionSize = 40;
// Counts the terminating zero, so 31 bytes of a name fit.
constexpr int kUserNameSize = 32;

// A zero-filled body with little-endian writers.
class Body {
public:
    explicit Body(int size) : bytes_(static_cast<std::size_t>(size), '\0') {}
    // Returns the body so that writes can be chained. The offset is not checked: offset + 4 must
    // not exceed the size given to the constructor.
    Body& i32(int offset, int value) {
        std::memcpy(&bytes_[static_cast<std::size_t>(offset)], &value, sizeof value);
        return *this;
    }
    // Gives a raw pointer for texts and ids; it is valid as long as the body lives, and the writer
    // must stay within the field.
    char* at(int offset) { return &bytes_[static_cast<std::size_t>(offset)]; }
    void* data() { return bytes_.data(); }
    int size() const { return static_cast<int>(bytes_.size()); }

private:
    std::vector<char> bytes_;
};

// Copies a text into a field, zero-terminated within it.
void putText(char* field, int size, const std::string& text) {
    // At most size - 1 bytes are copied and no zero is written. The termination comes from the
    // zero-filled Body, so the field must not have been used before.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(field, text.data(), n);
}

}  // namespace

// The connection owns its client and ends it here. The scene is only borrowed and is left alone.
CGameConnect::~CGameConnect() {
    if (m_pClient) m_pClient->destroy();
}

// Both ways of sending meet here, so an override sees the traffic of sendPending and sendPlain
// alike. A missing client gives -1, the same sign of failure the callers test for with seq < 0.
int CGameConnect::ProcessRequest(std::string&, int nRequest, int& nDataLen, void* pData, bool bNeedEcho) {
    if (!m_pClient) return -1;
    int seq = m_pClient->sendRequest(nRequest, static_cast<const char*>(pData), nDataLen, bNeedEcho);
    // The spinner check is scheduled only for a request that really went out and expects an
    // answer; after a failed send there is nothing to wait for.
    if (bNeedEcho && seq >= 0 && m_pScene)
        eng::Director::getInstance()->getScheduler()->scheduleOnce(schedule_selector(BaseGame::unexpectCallback),
                                                                   m_pScene, BaseGame::kSpinnerDelay);
    return seq;
}

// Without a session this answers false, so callers that use the session must test it themselves or
// rely on the test in sendPending.
bool CGameConnect::isPending() {
    CGameWinApp* app = GetGameWinApp();
    return app && app->GetPendingOp() != kOpNone;
}

int CGameConnect::sendPending(int nRequest, void* pData, int nDataLen, int nOp) {
    CGameWinApp* app = GetGameWinApp();
    if (!app) return 0;
    std::string ignored;
    int seq = ProcessRequest(ignored, nRequest, nDataLen, pData, true);
    // A request the client did not take awaits nothing.
    if (seq < 0) return 0;
    // The sequence number exists only after sending, so the operation is recorded last. An earlier
    // pending operation is overwritten, which is why callers that must not replace one check
    // isPending first.
    app->SetPending(seq, nOp);
    return 1;
}

// Returns the raw sequence number, where 0 counts as success; most callers turn it into 1 or 0
// with >= 0.
int CGameConnect::sendPlain(int nRequest, void* pData, int nDataLen) {
    std::string ignored;
    return ProcessRequest(ignored, nRequest, nDataLen, pData, false);
}

namespace {

// A body that begins with the user id, room id, table number and own chair.
Body headBody(CGameWinApp* app, int size) {
    // These four values fill bytes 0 to 15, so size must be at least 16 and callers add their own
    // fields from offset 16 on. Without a session the body stays all zero.
    Body body(size);
    if (app)
        body.i32(0, app->GetUserID()).i32(4, app->GetRoomID()).i32(8, app->GetTableNO()).i32(12, app->GetChairNO());
    return body;
}

}  // namespace

int CGameConnect::GC_QueryBreak() {
    if (isPending()) return 0;
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    return sendPending(kQueryBreak, body.data(), body.size(), kOpQueryBreak);
}

int CGameConnect::GC_GetTableInfo() {
    // Sent whatever is pending: the table replaces the awaited operation.
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    return sendPending(kGetTableInfo, body.data(), body.size(), kOpTableInfo);
}

int CGameConnect::GC_CheckVersion(std::string&) {
    if (isPending()) return 0;
    Body body(kCheckVersionSize);
    // Only the three letters are copied; the zero-filled body supplies the byte after them.
    std::memcpy(body.at(0), "AND", 3);
    return sendPending(kCheckVersion, body.data(), body.size(), kOpCheckVersion);
}

bool CGameConnect::FillSoloPlayer(_tagSOLO_PLAYER* pPlayer) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || !pPlayer) return false;
    // The own player record must already be in the session; until then this returns false and
    // pPlayer is not written.
    _tagGAMEPLAYER* own = app->GetGamePlayerByUserID(app->GetUserID());
    if (!own) return false;
    app->SetSoloPlayerByGamePlayer(pPlayer, own);
    return true;
}

bool CGameConnect::FillEnterGameEx(_tagENTER_GAME_EX* pEnter) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || !pEnter) return false;
    _tagSOLO_PLAYER own = copyBody<_tagSOLO_PLAYER>(nullptr, 0);
    // Done before the first write to pEnter, so a false result leaves the caller's record
    // unchanged. Only nUserType is taken from the player; the other values come from the session.
    if (!FillSoloPlayer(&own)) return false;
    pEnter->nUserID = app->GetUserID();
    pEnter->nUserType = own.nUserType;
    pEnter->nGameID = app->GetGameID();
    pEnter->nRoomID = app->GetRoomID();
    pEnter->nTableNO = app->GetTableNO();
    pEnter->nChairNO = app->GetChairNO();
    app->GetHardID(pEnter->szHardID);
    pEnter->bLookOn = app->IsLookOn() ? 1 : 0;
    pEnter->nUserConfig = app->GetUserConfig();
    pEnter->nRoomTokenID = app->GetRoomTokenID();
    pEnter->nNetworkType = JniUtils_getNetWorkType();
    return true;
}

int CGameConnect::GC_EnterGame(std::string&) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || isPending()) return 0;
    // The player record must directly follow the enter record, because a solo room sends both as
    // one block. The assertion stops the build if a change to either struct shifts the 244 byte
    // layout.
    struct {
        _tagENTER_GAME_EX enter;
        _tagSOLO_PLAYER player;
    } body;
    static_assert(sizeof body == 244, "enter game with the own player");
    std::memset(&body, 0, sizeof body);
    FillEnterGameEx(&body.enter);
    // Other rooms get only the enter record; the length is what decides whether the player part
    // goes out.
    int len = static_cast<int>(sizeof body.enter);
    if (app->IsSoloRoom()) {
        FillSoloPlayer(&body.player);
        len = static_cast<int>(sizeof body);
    }
    return sendPending(kEnterGame, &body, len, kOpEnterGame);
}

int CGameConnect::GC_StartGameEx(std::string&) {
    // A pending operation yields 1, the same as a successful send, so the result does not tell
    // whether this call sent anything.
    if (isPending()) return 1;
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    return sendPending(kStartGameEx, body.data(), body.size(), kOpStartGame);
}

int CGameConnect::GC_LeaveGameEx(std::string&, int nUserID, int nChairNO) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || isPending()) return 0;
    Body body(kLeaveSize);
    // The first block names the player who leaves, taken from the arguments. The second, from
    // offset 20, names the own table, chair and user, so the two differ when the request concerns
    // somebody else.
    body.i32(0, nUserID).i32(4, app->GetRoomID()).i32(8, app->GetTableNO()).i32(12, nChairNO);
    body.i32(20, app->GetTableNO()).i32(24, app->GetChairNO()).i32(28, app->GetUserID());
    app->GetHardID(body.at(32));
    return sendPending(kLeaveGameEx, body.data(), body.size(), kOpLeaveGame);
}

int CGameConnect::GC_AskReRandomTable(std::string&) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || app->IsLookOn()) return 0;
    // There is no pending check, so a successful send takes the place of an operation that is
    // still awaited.
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    return sendPending(kAskReRandomTable, body.data(), body.size(), kOpReRandomTable);
}

int CGameConnect::GC_AskNewTableChair(std::string&) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || app->IsLookOn()) return 0;
    // A spectator gets 0, but a pending operation gets 1, although nothing is sent in either case.
    if (isPending()) return 1;
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    return sendPending(kAskNewTableChair, body.data(), body.size(), kOpNewTableChair);
}

int CGameConnect::GC_GetWelfareConfig(std::string&, int nValue) {
    if (!GetGameWinApp() || isPending()) return 0;
    Body body = headBody(GetGameWinApp(), kWelfareConfigSize);
    body.i32(20, nValue).i32(284, 1);
    return sendPending(kGetWelfareConfig, body.data(), body.size(), kOpWelfareConfig);
}

int CGameConnect::GC_ApplyWelfareEx(std::string&, int nFirst, int nSecond) {
    CGameWinApp* app = GetGameWinApp();
    // nSecond is a flag: values other than 0 and 1 are refused before a body is built.
    if (!app || app->IsLookOn() || isPending() || (nSecond != 0 && nSecond != 1)) return 0;
    Body body = headBody(GetGameWinApp(), kApplyWelfareExSize);
    // The name field covers offsets 16 to 47, clear of the next value at 52.
    putText(body.at(16), kUserNameSize, app->GetUserNameByID(app->GetUserID()));
    body.i32(52, nFirst).i32(56, nSecond).i32(68, 1);
    app->GetHardID(body.at(72));
    return sendPending(kApplyWelfareEx, body.data(), body.size(), kOpApplyWelfare);
}

int CGameConnect::GC_StartGame(std::string&) {
    Body body = headBody(GetGameWinApp(), kHeadOnlySize);
    // Sent without an echo, so unlike GC_StartGameEx it neither checks nor sets the pending
    // operation.
    return sendPlain(kStartGame, body.data(), body.size()) >= 0 ? 1 : 0;
}

int CGameConnect::GC_LeaveGame(int nUserID, int nChairNO) {
    CGameWinApp* app = GetGameWinApp();
    // Returns 1 without sending when there is no session or an operation is pending. The request
    // itself expects no answer and leaves no pending operation.
    if (!app || isPending()) return 1;
    Body body(kLeaveSize);
    body.i32(0, nUserID).i32(4, app->GetRoomID()).i32(8, app->GetTableNO()).i32(12, nChairNO);
    return sendPlain(kLeaveGame, body.data(), body.size()) >= 0 ? 1 : 0;
}

int CGameConnect::GC_ChatToTableEx(const char* gbText) {
    CGameWinApp* app = GetGameWinApp();
    Body body = headBody(GetGameWinApp(), kChatSize);
    if (app) app->GetHardID(body.at(16));
    if (gbText) {
        // Cut on a character boundary: half a two-byte character would reach the table.
        std::size_t n = Charset::gbkPrefixLength(gbText, strnlen(gbText, kChatTextMax), kChatTextMax);
        std::memcpy(body.at(kChatTextAt), gbText, n);
    }
    return sendPlain(kChatToTableEx, body.data(), body.size()) >= 0 ? 1 : 0;
}

int CGameConnect::GC_SendGamePulse() {
    CGameWinApp* app = GetGameWinApp();
    Body body(kPulseSize);
    if (app) body.i32(0, app->GetUserID());
    return sendPlain(kGamePulse, body.data(), body.size()) >= 0 ? 1 : 0;
}

namespace {

// Whether the background and foreground reports may go out.
bool mayReportAppState(CGameWinApp* app) {
    // Reports are limited to seated players in solo rooms with no operation pending.
    if (!app || app->GetPendingOp() != kOpNone || !app->IsSoloRoom() || app->IsLookOn()) return false;
    CGameInfo* info = app->GetGameInfo();
    // Once the own chair is ready, reports stop; missing game information also counts as no.
    return info && !info->IsChairReady(app->GetChairNO());
}

}  // namespace

int CGameConnect::GC_AppEnterBackground() {
    CGameWinApp* app = GetGameWinApp();
    // Leaving for the background is reported only outside a running game; the return to the
    // foreground has no such condition.
    if (!mayReportAppState(app) || app->IsGameRunning()) return 0;
    Body body = headBody(GetGameWinApp(), kAppStateSize);
    return sendPlain(kAppEnterBackground, body.data(), body.size()) >= 0 ? 1 : 0;
}

int CGameConnect::GC_AppEnterForeground() {
    if (!mayReportAppState(GetGameWinApp())) return 0;
    Body body = headBody(GetGameWinApp(), kAppStateSize);
    return sendPlain(kAppEnterForeground, body.data(), body.size()) >= 0 ? 1 : 0;
}

int CGameConnect::GC_DrawLottery() {
    CGameWinApp* app = GetGameWinApp();
    if (!app || isPending() || app->IsLookOn()) return 0;
    Body body = headBody(GetGameWinApp(), kLotterySize);
    // The name takes offsets 28 to 59 and the hard id starts at 60, so a longer name field would
    // run into it.
    putText(body.at(28), kUserNameSize, app->GetUserNameByID(app->GetUserID()));
    app->GetHardID(body.at(60));
    body.i32(360, 3);
    return sendPlain(kDrawLottery, body.data(), body.size()) >= 0 ? 1 : 0;
}

void CGameConnect::pause() {
    if (m_pClient) m_pClient->pause();
    GC_AppEnterBackground();
}

void CGameConnect::resume() {
    // The client is resumed first because the report below is sent through it.
    if (m_pClient) m_pClient->resume();
    GC_AppEnterForeground();
}

void CGameConnect::disconnect() {
    if (m_pClient) m_pClient->disconnect();
}

namespace {

// Shared by the two look requests and the key request. It uses app without a check, so callers
// must have ruled out null. Offset 8 is left at zero.
Body lookDepositBody(CGameWinApp* app) {
    Body body(kLookDepositSize);
    body.i32(0, app->GetUserID()).i32(4, app->GetGameID());
    app->GetHardID(body.at(12));
    return body;
}

}  // namespace

int CGameConnect::GC_LookSafeDeposit() {
    CGameWinApp* app = GetGameWinApp();
    if (!app || app->IsLookOn() || isPending()) return 0;
    Body body = lookDepositBody(app);
    return sendPending(kLookSafeDeposit, body.data(), body.size(), kOpLookSafeDeposit);
}

int CGameConnect::GC_LookBackDeposit() {
    CGameWinApp* app = GetGameWinApp();
    if (!app || app->IsLookOn() || isPending()) return 0;
    Body body = lookDepositBody(app);
    return sendPending(kLookBackDeposit, body.data(), body.size(), kOpLookBackDeposit);
}

int CGameConnect::GC_TakeRndKey() {
    CGameWinApp* app = GetGameWinApp();
    if (!app || isPending()) return 0;
    Body body = lookDepositBody(app);
    return sendPending(kTakeRndKey, body.data(), body.size(), kOpTakeRndKey);
}

int CGameConnect::sendDepositMove(int nRequest, int nAmount, int nKeyResult, int nDirection, int nOp) {
    CGameWinApp* app = GetGameWinApp();
    if (!app) return 0;
    // Tested before the pending check, so the scene is told that the function is unavailable even
    // while another operation is awaited. Saving is subject to the same switch as taking.
    if (!app->IsTakeDepositInGame()) {
        if (m_pScene) m_pScene->safeBoxFailed(kSafeBoxNoThisFunction, nullptr);
        return 0;
    }
    if (isPending()) return 0;
    Body body(kMoveDepositSize);
    body.i32(0, app->GetUserID()).i32(4, app->GetGameID()).i32(8, app->GetRoomID());
    body.i32(12, app->GetTableNO()).i32(16, app->GetChairNO()).i32(20, nAmount).i32(24, nKeyResult);
    app->GetHardID(body.at(48));
    // The own chair's current deposit goes along with the amount to move, followed by the
    // direction: 2 for taking, 1 for saving.
    body.i32(80, app->GetDepositByChairNO(app->GetChairNO())).i32(84, nDirection);
    return sendPending(nRequest, body.data(), body.size(), nOp);
}

int CGameConnect::GC_TakeSafeDeposit(int nAmount, int nKeyResult) {
    // GC_TakeSafeDeposit(500, 7) puts 500 at offset 20, 7 at offset 24 and 2 at offset 84.
    return sendDepositMove(kTakeSafeDeposit, nAmount, nKeyResult, 2, kOpTakeSafeDeposit);
}

int CGameConnect::GC_TakeBackDeposit(int nAmount, int nKeyResult) {
    return sendDepositMove(kTakeBackDeposit, nAmount, nKeyResult, 2, kOpTakeBackDeposit);
}

// Saving needs no key, so the key result is sent as 0.
int CGameConnect::GC_SaveDeposit(int nAmount) { return sendDepositMove(kSaveDeposit, nAmount, 0, 1, kOpSaveDeposit); }

int CGameConnect::GC_SaveBackDeposit(int nAmount) {
    return sendDepositMove(kSaveBackDeposit, nAmount, 0, 1, kOpSaveBackDeposit);
}

// ---- card-game requests ----

int CSKGameConnect::ThrowCard(std::string&, _tagCARDS_THROW* pThrow) {
    if (!pThrow || isPending()) return 0;
    // The count comes from the caller's record and sets the length sent, so it is clamped to keep
    // the send within the card array. A count of 3 sends 64 + 12 = 76 bytes; a negative one sends
    // the head only.
    const int count = std::clamp(pThrow->unite.nCardCount, 0, SK_MAX_UNITE_CARDS);
    // The send result is dropped and 0 is returned either way, so a caller that needs to know must
    // look at the session's pending operation.
    sendPending(kThrowCards, pThrow, kCardsThrowHead + 4 * count, kOpThrowCards);
    return 0;
}

int CSKGameConnect::PassCard(std::string&, _tagCARDS_PASS* pPass) {
    if (!pPass || isPending()) return 0;
    sendPending(kPassCards, pPass, static_cast<int>(sizeof *pPass), kOpPassCards);
    return 0;
}

int CSKGameConnect::AuctionBanker(bool bAuction, int nValue) {
    Body body = headBody(GetGameWinApp(), kAuctionSize);
    // The choice and its value follow the common head at offsets 16 and 20. No pending check is
    // made, so an awaited operation is replaced when this one is sent.
    body.i32(16, bAuction ? 1 : 0).i32(20, nValue);
    return sendPending(kAuctionBanker, body.data(), body.size(), kOpAuctionBanker);
}

int CSKGameConnect::SendMsgToServer(unsigned int nMsgID, unsigned int nDataLen, void* pData, bool bSuppress) {
    if (bSuppress) return 0;
    CGameWinApp* app = GetGameWinApp();
    // A null payload forces the length to 0, which keeps the buffer size, the head's nDatalen and
    // the copy below in agreement.
    if (!pData) nDataLen = 0;
    std::vector<char> buffer(sizeof(_tagGAME_MSG) + nDataLen, '\0');
    _tagGAME_MSG head;
    std::memset(&head, 0, sizeof head);
    if (app) {
        head.nRoomID = app->GetRoomID();
        head.nUserID = app->GetUserID();
    }
    head.nMsgID = static_cast<int>(nMsgID);
    head.nDatalen = static_cast<int>(nDataLen);
    // Head and payload travel in one block: with 8 payload bytes the buffer is sizeof head + 8
    // long and nDatalen is 8. The caller keeps its own data, since the bytes are copied.
    std::memcpy(buffer.data(), &head, sizeof head);
    if (nDataLen) std::memcpy(buffer.data() + sizeof head, pData, nDataLen);
    return sendPlain(kSendGameMsg, buffer.data(), static_cast<int>(buffer.size()));
}
