/*
 * Builds the request bodies of the Huzi table services and sends them. Each body is a zeroed
 * buffer of fixed size whose fields are written at fixed offsets, so bytes not set go out as 0 and
 * moving an offset changes the message format. Welfare and deposit requests go through sendPending
 * and return 0 without sending while another request is pending. The others go through sendEcho
 * and make no such check.
 */
#include "game/rules/MyRequest.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace gamemsg;

namespace {

constexpr int kWelfareConfigSize = 320;
constexpr int kApplyWelfareSize = 104;
constexpr int kApplyNameAt = 16;
constexpr int kApplyNameSize = 36;  // up to +51
constexpr int kUpPlayerSize = 44;
constexpr int kCollectScoreSize = 32;
constexpr int kTaskInfoSize = 320;
constexpr int kTaskGainSize = 328;
constexpr int kWaitTooLongSize = 16;
constexpr int kTakeDepositExSize = 112;

// Copies bytes because a char buffer need not be aligned for int. Nothing checks the range: offset
// + 4 must stay within the body.
void put(char* body, int offset, int value) { std::memcpy(body + offset, &value, sizeof value); }

}  // namespace

// Fills bytes 0 to 15, so the body must hold at least 16. Without a session model the head stays
// as the caller left it, which is zeros here.
template <class App>
void THuziRequest<App>::sessionHead(char* body) {
    CGameWinApp* app = GetGameWinApp();
    if (!app) return;
    put(body, 0, app->GetUserID());
    put(body, 4, app->GetRoomID());
    put(body, 8, app->GetTableNO());
    put(body, 12, app->GetChairNO());
}

// The text result is dropped and the number returned as it is. Most callers treat a negative
// number as failure and 0 or more as success.
template <class App>
int THuziRequest<App>::sendEcho(int nRequest, void* pData, int nDataLen, bool bNeedEcho) {
    std::string ignored;
    return ProcessRequest(ignored, nRequest, nDataLen, pData, bNeedEcho);
}

template <class App>
int THuziRequest<App>::GC_GetWelfareConfig(int nWelfareID) {
    CGameWinApp* app = GetGameWinApp();
    // The null test must stay first, as the later conditions call through the pointer.
    if (!app || isPending() || !app->IsPlayDeposit()) return 0;
    char body[kWelfareConfigSize] = {};
    sessionHead(body);
    put(body, 20, nWelfareID);
    put(body, 284, 1);
    return sendPending(kGetWelfareConfig, body, sizeof body, kOpWelfareConfig);
}

template <class App>
int THuziRequest<App>::GC_ApplyWelfare(int nWelfareID, int nKind) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || isPending() || app->IsLookOn() || (nKind != 0 && nKind != 1)) return 0;
    char body[kApplyWelfareSize] = {};
    sessionHead(body);
    const std::string name = app->GetUserNameByID(app->GetUserID());
    // At most 35 bytes are copied to 16 through 50, so byte 51 stays 0 and ends the text right
    // before the id at 52. A 40-byte name loses its last 5 bytes, which may split a multibyte
    // character.
    std::memcpy(body + kApplyNameAt, name.data(), std::min<std::size_t>(name.size(), kApplyNameSize - 1));
    put(body, 52, nWelfareID);
    put(body, 56, nKind);
    put(body, 68, 1);
    return sendPending(kApplyWelfare, body, sizeof body, kOpApplyWelfare);
}

// Both callers share one 44-byte layout, of which only the first 24 bytes are filled.
template <class App>
int THuziRequest<App>::sendTwoInts(int nRequest, int nFirst, int nSecond) {
    char body[kUpPlayerSize] = {};
    sessionHead(body);
    put(body, 16, nFirst);
    put(body, 20, nSecond);
    return sendEcho(nRequest, body, sizeof body, true) >= 0 ? 1 : 0;
}

template <class App>
int THuziRequest<App>::REQ_UpPlayer(int nTargetChair, int nTargetUserID) {
    return sendTwoInts(huzimsg::kUpPlayer, nTargetChair, nTargetUserID);
}

template <class App>
int THuziRequest<App>::REQ_GetZanInfo(int nFirst, int nSecond) {
    return sendTwoInts(huzimsg::kZanInfo, nFirst, nSecond);
}

template <class App>
int THuziRequest<App>::REQ_CollectSocre() {
    char body[kCollectScoreSize] = {};
    sessionHead(body);
    return sendEcho(huzimsg::kCollectScore, body, sizeof body, true) >= 0 ? 1 : 0;
}

template <class App>
int THuziRequest<App>::GC_TakeSafeDepositEx(int nAmount, int nSecond) {
    CGameWinApp* app = GetGameWinApp();
    if (!app || !app->IsTakeDepositInGame() || isPending()) return 0;
    char body[kTakeDepositExSize] = {};
    put(body, 0, app->GetUserID());
    // The game id stands second here and moves room, table and chair four bytes on, so sessionHead
    // cannot fill this body.
    put(body, 4, app->GetGameID());
    put(body, 8, app->GetRoomID());
    put(body, 12, app->GetTableNO());
    put(body, 16, app->GetChairNO());
    put(body, 20, nAmount);
    put(body, 24, nSecond);
    // Receives no size: from 48 to the deposit at 80 there is room for 32 bytes.
    app->GetHardID(body + 48);
    put(body, 80, app->GetDepositByChairNO(app->GetChairNO()));
    return sendPending(huzimsg::kTakeSafeDepositEx, body, sizeof body, kOpTakeSafeDepositEx);
}

template <class App>
int THuziRequest<App>::REQ_GetTaskInfo() {
    char body[kTaskInfoSize] = {};
    sessionHead(body);
    // Sent without asking for an echo, so 1 says only that sending did not fail; it carries no
    // task data.
    return sendEcho(huzimsg::kTaskInfo, body, sizeof body, false) >= 0 ? 1 : 0;
}

template <class App>
int THuziRequest<App>::REQ_GetTaskGain(int nTaskID) {
    char body[kTaskGainSize] = {};
    sessionHead(body);
    put(body, 20, nTaskID);
    return sendEcho(huzimsg::kTaskGain, body, sizeof body, false) >= 0 ? 1 : 0;
}

template <class App>
int THuziRequest<App>::REQ_WaitTooLong() {
    CGameWinApp* app = GetGameWinApp();
    // Nothing is sent for an onlooker, and the caller gets 0.
    if (!app || app->IsLookOn()) return 0;
    char body[kWaitTooLongSize] = {};
    sessionHead(body);
    return sendEcho(kWaitTooLong, body, sizeof body, false);
}

template class THuziRequest<CMyGameWinApp>;
template class THuziRequest<CZeltGameWinApp>;
