/*
 * Turns the messages of the game connection into calls on the scene, the app object and the
 * connection. onDataReceived takes the connection events and passes other ids to OnNotifyReceived;
 * CSKGameNotify looks at the card-game ids first and leaves the rest to CGameNotify. The app
 * object holds the sequence and operation of the pending request, and the general success and
 * failure answers are acted on only when their sequence matches it. Variable-length bodies are
 * copied into local buffers, and their counts are cut to what the body really holds, before a
 * handler sees them.
 */
#include "framework/GameNotify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "engine/Log.h"
#include "framework/BaseGame.h"
#include "framework/GameConnect.h"
#include "framework/GameWinApp.h"
#include "framework/GbText.h"
#include "framework/SkGame.h"
#include "hall/HallMessages.h"

using namespace gamemsg;

namespace {

// The message id of an error the client layer reports (beside the
// connection events of zq::ZQClient).
constexpr int kClientLayerError = 1;
// Reconnection attempts asked for after an error during a game.
constexpr int kReconnectAttempts = 3;

// Counts the reconnections asked for since the last successful connect. It belongs to the program
// and not to a notifier, so a new scene with a new notifier goes on with the same count until a
// connect or resetReconnectTries sets it to 0.
int g_reconnectTries = 0;

// a - b, held within the range of an int: the records of the server may
// hold any values.
int difference(int a, int b) {
    // The subtraction is done in long long because it can leave the range of an int: 2147483647 -
    // (-1) is 2147483648, which the clamp turns back into 2147483647.
    const long long d = static_cast<long long>(a) - b;
    return static_cast<int>(std::clamp<long long>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Bytes of a text buffer up to its NUL.
int textLength(const char* text, std::size_t size) {
    // The search stops at the end of the field, so a text that fills its field without a NUL gives
    // the full field size. Callers pass this length along with the pointer, which is why such
    // fields need no terminator.
    const void* nul = std::memchr(text, 0, size);
    return static_cast<int>(nul ? static_cast<const char*>(nul) - text : static_cast<std::ptrdiff_t>(size));
}

// Gives 0 for a null request, a null body and a length of 0 or less. Without the sign test a
// negative length would turn into a huge size_t in the cast.
std::size_t bodySize(const REQUEST* request) {
    return request && request->body && request->bodyLength > 0 ? static_cast<std::size_t>(request->bodyLength) : 0;
}

// How many player records of a notice to take: no more than the notice
// names, the table holds and the body carries.
int boundedCount(int named, int chairs, std::size_t playersAt, std::size_t size, int capacity) {
    // Counts whole records: a record cut off at the end of the body is left out. The comparison
    // comes first because size - playersAt is unsigned and would wrap round for a body shorter
    // than its head.
    std::size_t fit = size > playersAt ? (size - playersAt) / sizeof(_tagSOLO_PLAYER) : 0;
    long count = std::min<long>(
        {static_cast<long>(named), static_cast<long>(chairs), static_cast<long>(fit), static_cast<long>(capacity)});
    // The smallest bound wins: a notice naming 5 players for 4 chairs, with 3 records in the body
    // and room for 8, gives 3. A negative number from the server gives 0, and so does a chair
    // count of 0.
    return static_cast<int>(std::max<long>(count, 0));
}

std::string toUtf8(const std::string& gb) { return Charset::convertToString(Charset::kGbkToUtf8, gb); }

}  // namespace

int CGameNotify::reconnectTries() { return g_reconnectTries; }

void CGameNotify::resetReconnectTries() { g_reconnectTries = 0; }

// ---- helpers ----

bool CGameNotify::isMatching(_tagCONTEXT_HEAD* context) {
    CGameWinApp* app = GetGameWinApp();
    // A pending sequence of 0 or less matches nothing, so an answer with sequence 0 is refused as
    // well when no request is waiting. Without the app object or a context there is nothing to
    // compare, and the answer is refused too.
    if (app && context && app->GetPendingSeq() > 0 && context->sequence == app->GetPendingSeq()) return true;
    eng::logDebug("game: answer to sequence %d refused (pending sequence %d)", context ? context->sequence : 0,
                  app ? app->GetPendingSeq() : 0);
    return false;
}

// A null request counts as outdated, so after a false result the caller may read the request
// without its own check. For other requests the decision lies with discardOutdateNotify, which
// CSKGameNotify bases on the scene's resync state.
bool CGameNotify::dropsOutdated(const REQUEST* request) {
    if (!request) return true;
    if (!discardOutdateNotify(static_cast<unsigned int>(request->id))) return false;
    eng::logDebug("game: message %d dropped while the table is read again", request->id);
    return true;
}

// Without the app object this gives kOpNone, so callers can switch on the result without testing
// for the app themselves.
int CGameNotify::pendingOp() {
    CGameWinApp* app = GetGameWinApp();
    return app ? app->GetPendingOp() : kOpNone;
}

void CGameNotify::clearPending() {
    if (CGameWinApp* app = GetGameWinApp()) app->ClearPending();
}

void CGameNotify::stopSpinner() {
    if (m_pScene) m_pScene->stopUnexpectionAni();
}

// Ends an operation on both sides, in the app's record and on the screen. Paths that must free the
// pending request before calling the scene use clearPending and stopSpinner separately.
void CGameNotify::finish() {
    clearPending();
    stopSpinner();
}

// ---- connection events ----

void CGameNotify::onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!request) return;
    // The first error starts a reconnection and raises the count from 0 to 1. If another error
    // arrives before a connect has reset the count, the scene is told that reconnecting failed and
    // no new reconnection is asked for. The count goes up once for each call of reconnection, not
    // for each of the kReconnectAttempts inside it.
    auto reconnect = [&] {
        if (g_reconnectTries > 0) {
            if (m_pScene) m_pScene->reconnectionFailed();
            return;
        }
        if (m_pScene) m_pScene->socketError();
        if (client) client->reconnection(kReconnectAttempts);
        ++g_reconnectTries;
    };
    switch (request->id) {
    case zq::kEventConnected: {
        // A working connection makes the next error a first one again. The version check is then
        // the first request sent from here; its answer leads through handleResponse to
        // checkVersion, which goes on to enter the game.
        g_reconnectTries = 0;
        if (m_pScene) {
            m_pScene->socketConnect();
            std::string ignored;
            if (CGameConnect* connect = m_pScene->getConnect()) connect->GC_CheckVersion(ignored);
        }
        return;
    }
    case zq::kEventFailed: {
        CGameWinApp* app = GetGameWinApp();
        // A failure outside a running game sends the player back to the room, and a missing app
        // object counts as not running. Reconnecting is kept for a game in progress.
        if (!app || !app->IsGameRunning()) {
            if (m_pScene) m_pScene->backToRoom();
            return;
        }
        return reconnect();
    }
    // Unlike kEventFailed, this error leads to reconnecting without asking whether a game is
    // running.
    case kClientLayerError: return reconnect();
    case zq::kEventClosed:
        if (m_pScene) m_pScene->backToLoginScene();
        return;
    default: OnNotifyReceived(context, request);
    }
}

// ---- dispatch ----

void CGameNotify::OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (dropsOutdated(request)) return;
    // A success code is never a failed answer.
    if (request->id != kOperateSucceeded) handleFailedResponse(request, context);
    // The result of handleFailedResponse is not used, so a message it has taken still goes through
    // the switch. A kErrorInfo that answers a safe-box request therefore reaches both
    // safeBoxFailed and the toast of NTF_ErrorInfo.
    switch (request->id) {
    case kOperateSucceeded: return NTF_OperateSucceeded(context, request);
    case kOperateFailed:
    case kEnterFailed:
    case kEnterFailed2: return NTF_OperateFailed(context, request);
    case kErrorInfo: return dispatchRecord(request, &CGameNotify::NTF_ErrorInfo);
    case kInputLimitDaily: {
        _tagINPUT_LIMIT_DAILY r = readBody<_tagINPUT_LIMIT_DAILY>(request);
        return NTF_InputLimitDaily(reinterpret_cast<char*>(&r));
    }
    case kCallPlayer: return NTF_CallPlayer(nullptr);
    case kChatToTable: return dispatchRecord(request, &CGameNotify::NTF_ChatToTable);
    case kEnterRefused:
        HallInterface::getFinished();
        if (m_pScene) m_pScene->enterGameFailed();
        return;
    case kLeaveTooFast:
        // Answers about leaving are matched by the pending operation and not by sequence. One that
        // arrives when no leave request is waiting is ignored, so it cannot clear another
        // operation. The pending request is cleared before the scene is called.
        if (pendingOp() == kOpLeaveGame) {
            clearPending();
            int seconds = readBody<int>(request);
            if (m_pScene) m_pScene->leaveGameTooFast(seconds);
        }
        return;
    case kLeaveRefused:
        if (pendingOp() == kOpLeaveGame) {
            clearPending();
            if (m_pScene) m_pScene->leaveGameFailed();
        }
        return;
    case kEnterGameOK: handleResponse(static_cast<unsigned int>(pendingOp()), request); return;
    case kEnterGameDXXW:
    case kEnterGameIDLE: {
        // Here the message id names the kind of entry, whatever operation was pending. The app's
        // record is changed to that operation, with its sequence kept, before the answer is
        // handled, so both agree on what is being answered.
        const int op = request->id == kEnterGameDXXW ? kOpEnterDXXW : kOpEnterIdle;
        if (CGameWinApp* app = GetGameWinApp()) app->SetPending(app->GetPendingSeq(), op);
        handleResponse(static_cast<unsigned int>(op), request);
        return;
    }
    case kEnterMatchError: return NTF_EnterMatchError(nullptr);
    case kGameAbort: return dispatchRecord(request, &CGameNotify::NTF_GameAbort);
    case kPlayerAbort: return dispatchRecord(request, &CGameNotify::NTF_PlayerAbort);
    case kPlayerEnter: return dispatchRecord(request, &CGameNotify::NTF_PlayerEnter);
    case kLookOnAbort: return NTF_LookOnAbort(nullptr);
    case kLookOnEnter: return NTF_LookOnEnter(nullptr);
    case kStartSoloTable: return dispatchSoloTable(request);
    case kAllStandBy: return NTF_AllStandBy(nullptr);
    case kDepositNotEnough: return dispatchRecord(request, &CGameNotify::NTF_DepositNotEnough);
    case kScoreNotEnough: return dispatchRecord(request, &CGameNotify::NTF_ScoreNotEnough);
    case kScoreTooHigh: return dispatchRecord(request, &CGameNotify::NTF_ScoreTooHigh);
    case kUserBoutTooHigh: return dispatchRecord(request, &CGameNotify::NTF_UserBoutTooHigh);
    case kTableBoutTooHigh: return dispatchRecord(request, &CGameNotify::NTF_TableBoutTooHigh);
    case kOutOfOpenTime: return NTF_OutOfOpenTime(nullptr);
    case kGameUnableToContinue: return NTF_GameUnableToContinue(nullptr);
    case kCreateMatchTable: return NTF_CreateMatchTable(nullptr);
    case kFreshRankList: return NTF_FreshRankList(nullptr);
    case kMatchStart: return NTF_MatchStart(nullptr);
    case kChatFromTable: {
        _tagCHAT_FROM_TABLE r = readBody<_tagCHAT_FROM_TABLE>(request);
        // The server may fill the whole text field, so the last byte is overwritten with a NUL
        // before the handler can treat it as a string.
        r.szChatMsg[sizeof r.szChatMsg - 1] = '\0';
        return NTF_ChatFromTable(&r);
    }
    case kMatchCanceled: return NTF_MatchCanceled(nullptr);
    case kMatchSignUped: return NTF_MatchSignUped(nullptr);
    case kMatchSignUpOK: return NTF_MatchSignUpOK(nullptr);
    case kMatchGiveUpOK: return NTF_MatchGiveUpOK(nullptr);
    case kMatchSignUpFail: return NTF_MatchSignUpFail(nullptr);
    case kMatchGiveUpFail: return NTF_MatchGiveUpFail(nullptr);
    case kWaitFinal: return NTF_WaitFinal(nullptr);
    case kUserStatus: return NTF_UserStatus(nullptr);
    case kMatchOverTime: return NTF_MatchOverTime();
    case kUserDetail: return NTF_UserDetail(nullptr);
    case kMatchSignCount: return NTF_MatchSignCount(nullptr);
    case kMatchKickOff: return NTF_MatchKickOff(nullptr);
    case kMatchUnableToContinue: return NTF_MatchUnableToContinue(nullptr);
    case kUserClothing: return dispatchRecord(request, &CGameNotify::NTF_UserClothing);
    case kUserBeMember: return dispatchRecord(request, &CGameNotify::NTF_UserBeMember);
    case kUserDepositEvent: return dispatchRecord(request, &CGameNotify::NTF_UserDepositEvent);
    case kUserPosition: {
        _tagUser_Position r = readBody<_tagUser_Position>(request);
        CGameWinApp* app = GetGameWinApp();
        const int chairs = app ? app->GetTableChairCount() : 0;
        // The own chair indexes every per-chair record: one the table does
        // not have is refused, and the user stays where he was.
        if (r.nChairNO < 0 || r.nChairNO >= (chairs > 0 ? std::min(chairs, kMaxChairs) : kMaxChairs)) {
            eng::log("game: position on chair %d refused", r.nChairNO);
            return;
        }
        // The chair check above falls back to kMaxChairs when the chair count is 0, but
        // boundedCount does not: without the app object the position is still passed on, with a
        // player count of 0.
        r.nPlayerCount = boundedCount(r.nPlayerCount, chairs, kUserPositionPlayersAt, bodySize(request), kMaxChairs);
        return NTF_UserPosition(&r);
    }
    case kKickOffIdlePlayer: return dispatchRecord(request, &CGameNotify::NTF_KickOffIdlePlayer);
    case kLotteryRead: return dispatchRecord(request, &CGameNotify::NTF_LotteryRead);
    case kLotteryWrite: return dispatchRecord(request, &CGameNotify::NTF_LotteryWrite);
    case kLotteryDraw: return dispatchRecord(request, &CGameNotify::NTF_LotteryDraw);
    case kBroadCast: return dispatchRecord(request, &CGameNotify::NTF_BroadCast);
    default: eng::logDebug("game: message %d not handled", request->id); return;
    }
}

// Splits one body into the table head, the player records and the start data behind them. The head
// and players come from a fixed-size copy, while the start data is found by its offset, as its
// place depends on the number of players sent.
void CGameNotify::dispatchSoloTable(REQUEST* request) {
    _tagSOLO_TABLE_NOTIFY notice = readBody<_tagSOLO_TABLE_NOTIFY>(request);
    CGameWinApp* app = GetGameWinApp();
    const std::size_t size = bodySize(request);
    const int named = std::max(notice.head.nUserCount, 0);
    const int count = boundedCount(named, app ? app->GetTableChairCount() : 0, kSoloTablePlayersAt, size, 12);
    // The head is changed to the bounded count so that a handler looping by nUserCount stays
    // within the records that were taken.
    notice.head.nUserCount = count;
    // The variant's start data lies behind the players the server counted
    // (as far as the body holds them).
    const int carried = boundedCount(named, named, kSoloTablePlayersAt, size, named);
    // The offset uses the records the body carries, not those the table takes. With 6 players
    // named and sent for a table of 4 chairs, count is 4 but carried is 6, and the start data
    // begins after the sixth record. Using count would read the fifth player as start data.
    const std::size_t tailAt = kSoloTablePlayersAt + sizeof(_tagSOLO_PLAYER) * static_cast<std::size_t>(carried);
    // The buffer has at least kSoloTailSize bytes and is filled with zeros, so a short or absent
    // tail reads as zeros up to that size, while a longer one is kept whole. It lives until this
    // method returns; a handler that needs the data later must copy it.
    std::vector<char> tail(std::max<std::size_t>(kSoloTailSize, size > tailAt ? size - tailAt : 0), '\0');
    if (size > tailAt) std::memcpy(tail.data(), request->body + tailAt, size - tailAt);
    NTF_StartSoloTable(&notice.head, notice.players, count, tail.data());
}

// ---- answers ----

int CGameNotify::handleFailedResponse(REQUEST* request, _tagCONTEXT_HEAD* context) {
    // Takes failed answers to the safe-box and welfare operations and returns 1 when it has ended
    // one. Other operations give 0 with nothing changed, and the switch in OnNotifyReceived deals
    // with them.
    if (!request || request->kind != 2 || !isMatching(context)) return 0;
    const int op = pendingOp();
    // This is a range test on the operation numbers. It relies on the values from
    // kOpLookSafeDeposit to kOpTakeRndKey all being safe-box operations; a new operation numbered
    // between them would be treated as one.
    const bool safeBox = op >= kOpLookSafeDeposit && op <= kOpTakeRndKey;
    if (!safeBox && op != kOpWelfareConfig && op != kOpApplyWelfare) return 0;
    if (m_pScene) {
        if (safeBox) {
            PaddedRequest<kSafeBoxReplyFields> padded(request);
            m_pScene->safeBoxFailed(static_cast<unsigned int>(request->id), padded.body());
        } else if (request->id == kErrorInfo) {
            // The first argument 0 reports the failure, where handleResponse passes 1 for success.
            // The body goes along unpadded with its own length, unlike the safe-box body above.
            if (op == kOpWelfareConfig) m_pScene->OnAfterGetWelConfig(0, 0, request->body, request->bodyLength);
            else m_pScene->OnAfterApplyWel(0, 0, 0, request->body, request->bodyLength);
        }
    }
    // The operation ends even when no scene call was made, as with a welfare failure whose id is
    // not kErrorInfo, so the spinner does not keep running.
    finish();
    return 1;
}

void CGameNotify::NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request) {
    // The operation is taken from the app's record of the request, because the same success id
    // answers many different requests.
    if (isMatching(context)) handleResponse(static_cast<unsigned int>(pendingOp()), request);
}

void CGameNotify::NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST*) {
    if (!isMatching(context)) return;
    switch (pendingOp()) {
    case kOpEnterGame:
        if (m_pScene) m_pScene->enterGameFailed();
        return;
    // These operations have nothing to tell the scene here beyond stopping the spinner.
    case kOpReRandomTable:
    case kOpWelfareConfig:
    case kOpApplyWelfare: return finish();
    case kOpLeaveGame:
        clearPending();
        if (m_pScene) m_pScene->leaveGameFailed();
        return;
    default: return;
    }
}

// Carries out the successful end of an operation and returns 1, or 0 for an operation it does not
// know. When the pending request is cleared differs by case, because some scene calls may send the
// next request at once.
int CGameNotify::handleResponse(unsigned int nOperation, REQUEST* request) {
    CGameWinApp* app = GetGameWinApp();
    CGameConnect* connect = m_pScene ? m_pScene->getConnect() : nullptr;
    void* body = request ? request->body : nullptr;
    // A missing body or a negative length is passed on as 0. Otherwise the casts to unsigned long
    // below would turn a negative length into a huge one.
    const int len = request && request->body ? std::max(request->bodyLength, 0) : 0;
    switch (nOperation) {
    case kOpCheckVersion:
        // checkVersion clears the pending request itself, before it asks to enter the game.
        // Clearing here, after the call, could wipe out the entry request just made.
        checkVersion(request);
        stopSpinner();
        return 1;
    case kOpEnterGame:
    case kOpEnterDXXW:
    case kOpEnterIdle:
        // The operation is over before the scene takes the table, so the
        // scene's own requests at entry may go out.
        clearPending();
        // The flag becomes 1 for a kOpEnterDXXW entry by a player who is not looking on, and 0 for
        // the other entries, which also removes a value left from an earlier table. It is set
        // before the calls below so that they see the new value.
        if (app) app->SetDXXW(nOperation == kOpEnterDXXW && !app->IsLookOn() ? 1 : 0);
        // Each kind of entry runs in the same order: the connection and the app receive the body,
        // then the scene is called without it. The scene must come last because it can work only
        // from what the other two have taken over.
        if (nOperation == kOpEnterGame) {
            if (connect) connect->PR_EnterGameOK(body, len);
            if (app) app->OnEnterGameOK(body, static_cast<unsigned long>(len));
            if (m_pScene) m_pScene->onEnterGameOk();
        } else if (nOperation == kOpEnterDXXW) {
            if (connect) connect->PR_EnterGameDXXW(body, len);
            if (app) app->OnEnterGameDXXW(body, static_cast<unsigned long>(len));
            if (m_pScene) m_pScene->OnEnterGameDXXW();
        } else {
            if (connect) connect->PR_EnterGameIDLE(body, len);
            if (app) app->OnEnterGameIDLE(body, static_cast<unsigned long>(len));
            if (m_pScene) m_pScene->OnEnterGameIDLE();
        }
        stopSpinner();
        return 1;
    case kOpReRandomTable: finish(); return 1;
    case kOpLeaveGame:
        if (m_pScene) m_pScene->leaveGameOk();
        return 1;
    case kOpLookSafeDeposit:
    case kOpLookBackDeposit:
    case kOpTakeSafeDepositEx:
    case kOpTakeSafeDeposit:
    case kOpTakeBackDeposit:
    case kOpSaveDeposit:
    case kOpSaveBackDeposit:
    case kOpTakeRndKey:
        if (m_pScene) {
            // The eight safe-box operations share one scene call, and the operation number tells
            // the scene which reply it holds. The padded copy lives until the end of this block.
            PaddedRequest<kSafeBoxReplyFields> padded(request);
            m_pScene->onNotify(padded.get(), static_cast<int>(nOperation));
        }
        stopSpinner();
        return 1;
    case kOpWelfareConfig:
        if (m_pScene) m_pScene->OnAfterGetWelConfig(1, 0, body, len);
        finish();
        return 1;
    case kOpApplyWelfare:
        if (m_pScene) m_pScene->OnAfterApplyWel(1, 0, 0, body, len);
        finish();
        return 1;
    default: return 0;
    }
}

// Compares the server's version with the program's and either enters the game or returns to the
// login scene with an update status. The local struct mirrors the body of the answer, and the
// assertion keeps its size at 28 bytes.
void CGameNotify::checkVersion(REQUEST* request) {
    struct VersionAnswer {
        int major;
        int minor;
        int build;
        int reserved[4];
    };
    static_assert(sizeof(VersionAnswer) == 28, "version answer");
    const VersionAnswer server = readBody<VersionAnswer>(request);
    clearPending();
    int major = 0, minor = 0, build = 0;
    JniUtils_getVersionInfo(major, minor, build);
    // Major and minor must be equal, so a server with a lower number also counts as different. The
    // build may be older than the program's: with program build 10, server build 9 passes, while
    // build 12 passes only if the hall does not ask for the build check.
    if (server.major == major && server.minor == minor &&
        (server.build <= build || !HallInterface::needCheckBuildNO())) {
        HallInterface::cleanupDownloadPath();
        std::string ignored;
        if (m_pScene && m_pScene->getConnect()) m_pScene->getConnect()->GC_EnterGame(ignored);
        return;
    }
    // The record carries the server's numbers, and major is judged before minor. Server 3.0
    // against program 2.5 gives kUpdateMajor, server 2.4 against 2.5 gives kUpdatePreparing2, and
    // equal major and minor leave the newer build, kUpdateBuild.
    _tagINTERNAL_VERSION version{};
    version.major = server.major;
    version.minor = server.minor;
    version.build = server.build;
    // The verdict in the hall's update statuses.
    if (server.major != major)
        version.status = server.major > major ? hallmsg::kUpdateMajor : hallmsg::kUpdatePreparing;
    else if (server.minor != minor)
        version.status = server.minor > minor ? hallmsg::kUpdateMinor : hallmsg::kUpdatePreparing2;
    else version.status = hallmsg::kUpdateBuild;
    HallInterface::startLoginSceneWithVersion(&version);
}

// ---- handlers ----

void CGameNotify::NTF_ChatToTable(_tagCHAT_TO_TABLE* pChat) {
    if (m_pScene) m_pScene->onChatToTable(pChat);
}

void CGameNotify::NTF_ChatFromTable(_tagCHAT_FROM_TABLE* pChat) {
    if (m_pScene) m_pScene->onChatFromTable(pChat);
}

void CGameNotify::NTF_GameAbort(_tagGAME_ABORT* pAbort) {
    CGameWinApp* app = GetGameWinApp();
    // The user's own chair is left out, so the scene hears about the others. Without the app
    // object the own chair is unknown and the notice is passed on.
    if (!pAbort || (app && pAbort->nChairNO == app->GetChairNO())) return;
    if (m_pScene) m_pScene->onGameAbort(pAbort);
}

void CGameNotify::NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer) {
    if (CGameWinApp* app = GetGameWinApp()) app->NTF_PlayerEnter(pPlayer);
}

void CGameNotify::NTF_PlayerAbort(_tagGAME_ABORT* pAbort) {
    if (m_pScene) m_pScene->onPlayerAbort(pAbort);
}

// The order matters: the app takes the new table and players first, then the scene is told, and
// the start data comes last, when both have left the previous table behind.
void CGameNotify::NTF_StartSoloTable(_tagSOLO_TABLE* pTable, _tagSOLO_PLAYER* pPlayers, int nCount, void* pTail) {
    if (CGameWinApp* app = GetGameWinApp()) app->resetDataBySoloTable(pTable, pPlayers, nCount);
    if (m_pScene) m_pScene->OnStartSoloTable();
    NTF_GameStartSolo(pTail);
}

void CGameNotify::NTF_UserPosition(_tagUser_Position* pPosition) {
    if (!pPosition) return;
    CGameWinApp* app = GetGameWinApp();
    if (app) {
        // The new position ends the pending request, and the chair and table numbers are set
        // before the app and the scene handle the players. The chair range was checked in
        // OnNotifyReceived; any other caller must check it first.
        app->ClearPending();
        app->SetChairNO(pPosition->nChairNO);
        app->SetTableNO(pPosition->nTableNO);
        app->NTF_UserPosition(pPosition);
    }
    if (m_pScene) m_pScene->onUserPosition(pPosition);
}

void CGameNotify::NTF_UserDepositEvent(_tagUser_DepositEvent* pEvent) {
    if (m_pScene) m_pScene->onUserDepositEvent(pEvent);
}

void CGameNotify::NTF_UserClothing(_tagUser_Clothing* pClothing) {
    if (CGameWinApp* app = GetGameWinApp()) app->NTF_UserClothing(pClothing);
}

void CGameNotify::NTF_UserBeMember(_tagUser_Bemember* pMember) {
    if (CGameWinApp* app = GetGameWinApp()) app->NTF_UserBeMember(pMember);
}

void CGameNotify::showStartError(const char* textId, int nUserID) {
    CGameWinApp* app = GetGameWinApp();
    if (!m_pScene) return;
    // The name is converted from GBK to UTF-8 before it goes into the dialog text. Without the app
    // object the name is empty and the dialog still appears.
    std::string name = toUtf8(app ? app->GetUserNameByID(nUserID) : std::string());
    m_pScene->showDialog(formatTextId(textId, {name}).c_str(), GameStartedErrorListener::create(m_pScene), nullptr);
}

void CGameNotify::NTF_DepositNotEnough(_tagDEPOSIT_NOT_ENOUGH* pRecord) {
    if (pRecord) showStartError("G_DEPOSIT_NOTENOUGH", pRecord->nUserID);
}

void CGameNotify::NTF_ScoreNotEnough(_tagSCORE_NOT_ENOUGH* pRecord) {
    if (pRecord) showStartError("G_SCORE_NOTENOUGH", pRecord->nUserID);
}

void CGameNotify::NTF_ScoreTooHigh(_tagSCORE_TOO_HIGH* pRecord) {
    if (pRecord) showStartError("G_SCORE_TOOHIGH", pRecord->nUserID);
}

void CGameNotify::NTF_UserBoutTooHigh(_tagUSER_BOUT_TOO_HIGH* pRecord) {
    CGameWinApp* app = GetGameWinApp();
    if (!pRecord || !m_pScene) return;
    // This notice fills two places in its text, the name and the bout limit, so it cannot go
    // through showStartError, which passes the name alone.
    std::string name = toUtf8(app ? app->GetUserNameByID(pRecord->nUserID) : std::string());
    m_pScene->showDialog(formatTextId("G_USERBOUT_TOOHIGH", {name, pRecord->nBoutLimit}).c_str(),
                         GameStartedErrorListener::create(m_pScene), nullptr);
}

void CGameNotify::NTF_TableBoutTooHigh(_tagTABLE_BOUT_TOO_HIGH* pRecord) {
    if (!pRecord || !m_pScene) return;
    m_pScene->showDialog(formatTextId("G_TABLEBOUT_TOOHIGH", {pRecord->nBoutLimit}).c_str(),
                         GameStartedErrorListener::create(m_pScene), nullptr);
}

void CGameNotify::NTF_InputLimitDaily(char* pData) {
    if (!pData || !m_pScene) return;
    _tagINPUT_LIMIT_DAILY limit = copyBody<_tagINPUT_LIMIT_DAILY>(pData, sizeof(_tagINPUT_LIMIT_DAILY));
    // With a limit of 1000 and 400 put in today, 600 remain and the dialog gets a listener created
    // with that amount. With 1000 put in nothing remains, and the text for tomorrow is shown
    // without a listener.
    const long remaining = static_cast<long>(limit.nLimit) - limit.nInputToday;
    if (remaining < 1) {
        m_pScene->showDialog(formatTextId("G_INPUTLIMIT_TOMORROW", {limit.nLimit}).c_str(), nullptr, nullptr);
        return;
    }
    const int amount = static_cast<int>(std::min<long>(remaining, 0x7fffffff));
    m_pScene->showDialog(formatTextId("G_INPUTLIMIT_DAILY", {limit.nLimit, amount}).c_str(),
                         GameDepositLimitDaily::create(m_pScene, amount), nullptr);
}

void CGameNotify::NTF_ErrorInfo(_tagErrorInfo* pRecord) {
    if (pRecord && m_pScene)
        m_pScene->ShowToast_UTF8(pRecord->szMsg, textLength(pRecord->szMsg, sizeof pRecord->szMsg), 3);
}

namespace {

// Formats a GBK text kept in the program (converted once from its UTF-8 source).
template <class... A>
std::string formatGb(const char* utf8Format, A... args) {
    // Results longer than 1023 bytes are cut. The format reaches snprintf as a run-time string, so
    // the caller must keep the arguments in step with it in number, order and type.
    char text[1024];
    std::snprintf(text, sizeof text, GbText(utf8Format).c_str(), args...);
    return text;
}

}  // namespace

void CGameNotify::NTF_LotteryDraw(_tagLOTTERY_DRAW_OK* r) {
    if (!r || !m_pScene) return;
    const int prizeLen = textLength(r->szPrize, sizeof r->szPrize);
    // The scene call below takes no length, so the prize text is copied into a string that is sure
    // to end with a NUL.
    const std::string prize(r->szPrize, static_cast<std::size_t>(prizeLen));
    // In these cases the prize field is shown by itself as the message. A result of 0 with an
    // amount of 50 goes on to the full text with the counters.
    if (r->nResult < 0 || (r->nResult == 0 && r->nPrizeAmount == 0)) {
        m_pScene->ShowDialogInfo_UTF8(prize.c_str());
        return;
    }
    // An empty code selects the text that puts the amount after the prize. When there is a code,
    // it is shown in place of the amount.
    const int codeLen = textLength(r->szCode, sizeof r->szCode);
    std::string text;
    if (codeLen == 0)
        text = formatGb("抽中%.*s%d\r\n剩余：%d, 已玩：%d,\r\n%d局一抽, \r\n最大：%d, 已用：%d", prizeLen, r->szPrize,
                        r->nPrizeAmount, r->nLeftCount, r->nGamesPlayed, r->nGamesPerDraw, r->nMaxCount, r->nUsedCount);
    else
        text = formatGb("抽中%.*s, 代号%.*s\r\n剩余：%d, 已玩：%d,\r\n%d局一抽, \r\n最大：%d, 已用：%d", prizeLen,
                        r->szPrize, codeLen, r->szCode, r->nLeftCount, r->nGamesPlayed, r->nGamesPerDraw, r->nMaxCount,
                        r->nUsedCount);
    m_pScene->ShowDialogInfo_UTF8(text.c_str());
}

namespace {

// Shared by the read and write answers, which carry the same fields. A message from the server
// takes precedence, and the counters are shown only when it is empty. The scene is used without a
// test, so callers check it first.
void showLotteryState(BaseGame* scene, const char* msg, std::size_t size, int left, int played, int perDraw, int most,
                      int used) {
    const int len = textLength(msg, size);
    if (len > 0) {
        scene->ShowToast_UTF8(msg, len, 3);
        return;
    }
    std::string text = formatGb("剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d", left, played, perDraw, most, used);
    scene->ShowToast_UTF8(text.c_str(), static_cast<int>(text.size()), 3);
}

}  // namespace

void CGameNotify::NTF_LotteryRead(_tagLOTTERY_READ_OK* r) {
    if (r && m_pScene)
        showLotteryState(m_pScene, r->szMsg, sizeof r->szMsg, r->nLeftCount, r->nGamesPlayed, r->nGamesPerDraw,
                         r->nMaxCount, r->nUsedCount);
}

void CGameNotify::NTF_LotteryWrite(_tagLOTTERY_WRITE_OK* r) {
    if (r && m_pScene)
        showLotteryState(m_pScene, r->szMsg, sizeof r->szMsg, r->nLeftCount, r->nGamesPlayed, r->nGamesPerDraw,
                         r->nMaxCount, r->nUsedCount);
}

void CGameNotify::NTF_BroadCast(_tagBROAD_CAST* r) {
    // Broadcasts of another kind are dropped without a trace in the log.
    if (!r || !m_pScene || r->nKind != 1) return;
    std::string text = formatGb("[抽奖广播]来自:%.*s,信息:%.*s", textLength(r->szSender, sizeof r->szSender),
                                r->szSender, textLength(r->szMsg, sizeof r->szMsg), r->szMsg);
    m_pScene->ShowToast_UTF8(text.c_str(), static_cast<int>(text.size()), 3);
}

// ---- the card-game notifications ----

CSKGameNotify::CSKGameNotify(SkGame* scene) : CGameNotify(scene), m_pSkScene(scene) {}

void CSKGameNotify::OnNotifyReceived(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (dropsOutdated(request)) return;
    CGameWinApp* app = GetGameWinApp();
    // Without the app object the own chair is -1, which no real chair equals, so notices about
    // seated players do not clear a pending request.
    const int ownChair = app ? app->GetChairNO() : -1;
    switch (request->id) {
    // Success and failure are caught here so that the card-game operations are tried first. The
    // handlers named below go on to the CGameNotify versions for operations they do not know.
    case kOperateSucceeded: return NTF_OperateSucceeded(context, request);
    case kOperateFailed: return NTF_OperateFailed(context, request);
    case kStartGameNotify: return dispatchRecord(request, &CSKGameNotify::NTF_StartGame);
    case kStartFailedNotEnough: return dispatchRecord(request, &CSKGameNotify::NTF_StartFailedNotEnough);
    case kStartFailedTooHigh: return dispatchRecord(request, &CSKGameNotify::NTF_StartFailedTooHigh);
    case kPlayerAbort: return dispatchRecord(request, &CSKGameNotify::NTF_PlayerAbort);
    case kPlayerEnter: return dispatchRecord(request, &CSKGameNotify::NTF_PlayerEnter);
    case kPlayerOffline: return NTF_PlayerOffline(nullptr);
    case kWaitArrangeTable: return NTF_WaitArrageTable();
    case kBankerAuction: {
        _tagBANKER_AUCTION r = readBody<_tagBANKER_AUCTION>(request);
        // The server's notice of the user's own bid ends the pending request, while those of other
        // players leave it alone. Clearing comes before the handler, so the scene may send a new
        // request from there.
        if (r.nChairNO == ownChair) clearPending();
        return NTF_BankerAuction(&r);
    }
    case kAuctionFinished: return dispatchRecord(request, &CSKGameNotify::NTF_AuctionFinished);
    case kCardsThrow: {
        _tagCARDS_THROW r = readBody<_tagCARDS_THROW>(request);
        // The card count comes from the server and is forced into range before the scene can loop
        // by it: -1 becomes 0, and a count above SK_MAX_UNITE_CARDS becomes that limit.
        r.unite.nCardCount = std::clamp(r.unite.nCardCount, 0, SK_MAX_UNITE_CARDS);
        if (r.nChairNO == ownChair) clearPending();
        return NTF_CardsThrow(&r);
    }
    case kCardsPass: {
        _tagCARDS_PASS r = readBody<_tagCARDS_PASS>(request);
        if (r.nChairNO == ownChair) clearPending();
        return NTF_CardPass(&r);
    }
    case kGameMsg: return dispatchGameMsg(request);
    case kAskCardView: return NTF_AskCardView(nullptr);
    case kCardViewAllowed: return NTF_CardViewAllowed(nullptr);
    case kCardsInfo: return NTF_CardsInfo(nullptr);
    default: return CGameNotify::OnNotifyReceived(context, request);
    }
}

void CSKGameNotify::dispatchGameMsg(REQUEST* request) {
    const std::size_t size = bodySize(request);
    // Behind the head there are at least kGameMsgPayloadSize bytes, zero where the message was
    // shorter, so a handler may read a payload record up to that size. Larger messages are kept
    // whole. The buffer is gone once this method returns.
    std::vector<char> msg(sizeof(_tagGAME_MSG) + std::max<std::size_t>(kGameMsgPayloadSize, size), '\0');
    if (size) std::memcpy(msg.data(), request->body, size);
    auto* head = reinterpret_cast<_tagGAME_MSG*>(msg.data());
    const long carried = size > sizeof(_tagGAME_MSG) ? static_cast<long>(size - sizeof(_tagGAME_MSG)) : 0;
    // The length in the head is cut to the bytes that really arrived: a head naming 100 with 40
    // carried becomes 40, and a negative one becomes 0.
    head->nDatalen = static_cast<int>(std::clamp<long>(head->nDatalen, 0, carried));
    NTF_GameMsg(head);
}

// While the scene waits for the table to be read again, the notices that advance play are dropped,
// as they would be applied to a state about to be replaced. Other messages, such as a game start,
// still pass.
int CSKGameNotify::discardOutdateNotify(unsigned int id) {
    if (!m_pScene || !m_pScene->isResyncPending()) return 0;
    return id == kAuctionFinished || id == kCardsThrow || id == kCardsPass ? 1 : 0;
}

void CSKGameNotify::NTF_StartGame(_tagSTART_GAME* pStart) {
    if (m_pSkScene) m_pSkScene->NTF_StartGame(pStart);
}

void CSKGameNotify::NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer) {
    // The base call hands the player to the app first, so the scene finds the app already
    // informed.
    CGameNotify::NTF_PlayerEnter(pPlayer);
    if (m_pSkScene) m_pSkScene->NTF_PlayerEnter(pPlayer);
}

void CSKGameNotify::NTF_PlayerAbort(_tagGAME_ABORT* pAbort) {
    CGameWinApp* app = GetGameWinApp();
    // Departures are ignored for a user who is looking on, while a game is running, and when the
    // notice names the user himself.
    if (!pAbort || !app || app->IsLookOn() || app->IsGameRunning() || pAbort->nUserID == app->GetUserID()) return;
    CGameNotify::NTF_PlayerAbort(pAbort);
    if (m_pSkScene) m_pSkScene->NTF_PlayerAbort(pAbort);
    // The app is told last, the reverse of NTF_PlayerEnter: both scene calls run before the app
    // changes its own records of the player who left.
    app->NTF_PlayerAbort(pAbort);
}

void CSKGameNotify::NTF_WaitArrageTable() {
    CGameWinApp* app = GetGameWinApp();
    // While a game is running the notice is ignored, so it cannot disturb the table in play.
    if (app && app->IsGameRunning()) return;
    if (m_pSkScene) m_pSkScene->NTF_WaitArrageTable();
}

void CSKGameNotify::NTF_BankerAuction(_tagBANKER_AUCTION* pAuction) {
    if (m_pSkScene) m_pSkScene->onBankerAuction(pAuction);
}

void CSKGameNotify::NTF_AuctionFinished(_tagAUCTION_FINISHED* pFinished) {
    if (m_pSkScene) m_pSkScene->onAuctionFinished(pFinished);
}

void CSKGameNotify::NTF_CardsThrow(_tagCARDS_THROW* pThrow) {
    if (m_pSkScene) m_pSkScene->NTF_CardsThrow(pThrow);
}

void CSKGameNotify::NTF_CardPass(_tagCARDS_PASS* pPass) {
    if (m_pSkScene) m_pSkScene->NTF_CardsPass(pPass);
}

void CSKGameNotify::NTF_StartFailedNotEnough(_tagDEPOSIT_NOT_ENOUGH* pRecord) {
    clearPending();
    // The scene gets what is missing as the first number and 0 as the second: a minimum of 1000
    // with 300 in hand gives 700 and 0.
    if (m_pScene && pRecord) m_pScene->onStartFailed(difference(pRecord->nMinDeposit, pRecord->nDeposit), 0);
}

void CSKGameNotify::NTF_StartFailedTooHigh(_tagDEPOSIT_TOO_HIGH* pRecord) {
    clearPending();
    // Here the excess goes into the second number: 5000 in hand with a maximum of 3000 gives 0 and
    // 2000.
    if (m_pScene && pRecord) m_pScene->onStartFailed(0, difference(pRecord->nDeposit, pRecord->nMaxDeposit));
}

void CSKGameNotify::NTF_OperateSucceeded(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!isMatching(context)) return;
    // The base version checks the sequence again and reads the pending operation anew. That works
    // because handleResponse returns 0 without having cleared the request.
    if (!handleResponse(static_cast<unsigned int>(pendingOp()), request))
        CGameNotify::NTF_OperateSucceeded(context, request);
}

void CSKGameNotify::NTF_OperateFailed(_tagCONTEXT_HEAD* context, REQUEST* request) {
    if (!isMatching(context)) return;
    if (!handleFailedResponse(static_cast<unsigned int>(pendingOp()), request))
        CGameNotify::NTF_OperateFailed(context, request);
}

// Handles the card-game operations and returns 0 for the rest. For kOpReRandomTable it takes the
// place of the base handling, since the scene must also be told.
int CSKGameNotify::handleResponse(unsigned int nOperation, REQUEST*) {
    switch (nOperation) {
    case kOpStartGame: break;  // the start notice clears it
    case kOpReRandomTable:
        clearPending();
        if (m_pSkScene) m_pSkScene->askRandomTableOk();
        break;
    case kOpTableInfo:
        clearPending();
        // A table that has been read again goes through the same scene step as a kOpEnterDXXW
        // entry.
        if (m_pScene) m_pScene->OnEnterGameDXXW();
        break;
    case kOpThrowCards:
        // The pending request is not cleared here for a throw or a pass. OnNotifyReceived does
        // that when the notice for the user's own chair arrives.
        if (m_pSkScene) m_pSkScene->RSP_CardsThrow();
        break;
    case kOpPassCards:
        if (m_pSkScene) m_pSkScene->RSP_CardsPass();
        break;
    case kOpAuctionBanker: clearPending(); break;
    default: return 0;
    }
    stopSpinner();
    return 1;
}

int CSKGameNotify::handleFailedResponse(unsigned int nOperation, REQUEST*) {
    switch (nOperation) {
    case kOpNewTableChair:
    case kOpAuctionBanker: finish(); return 1;
    case kOpTableInfo:
        // The 0 lets NTF_OperateFailed go on to the base version after the scene has been told.
        if (m_pSkScene) m_pSkScene->RSP_GetTableInfoFailed();
        return 0;
    case kOpThrowCards:
    case kOpPassCards:
        // After a refused throw or pass the table is asked for again, so that the scene can be
        // brought back to the server's state of the cards.
        if (m_pScene && m_pScene->getConnect()) m_pScene->getConnect()->GC_GetTableInfo();
        stopSpinner();
        return 1;
    default: return 0;
    }
}
