/*
 * Implements the session model shared by the 3-seat and 4-seat tables. Enter and re-enter replies
 * are copied into the game info, and the players that follow the fixed record replace the
 * session's player list. It also keeps the offline players, turns deposits into titles and counts
 * a day's welfare grants in the device's user defaults. The template bodies are compiled only
 * here, so a further variant needs its own instantiation line at the end.
 */
#include "game/rules/MyGameWinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/UserDefault.h"
#include "framework/RankTitle.h"

namespace {

// Deposit titles of the Huzi tables, from the top.
constexpr RankTitle kDepositTitles[] = {
    {10000000, "帝王"}, {6550000, "丞相"}, {4250000, "巡抚"},  {2400000, "总督"},  {1250000, "知府"},
    {770000, "通判"},   {550000, "知县"},  {405000, "大地主"}, {310000, "小地主"}, {221000, "大财主"},
    {155000, "小财主"}, {100000, "商人"},  {52000, "掌柜"},    {36000, "富农"},    {18000, "中农"},
    {10000, "贫农"},    {7000, "佃户"},    {4500, "长工"},     {2000, "短工"},
};
constexpr const char* kLowestTitle = "包身工";

// The day part of the stored welfare counter: yy mm dd (month from 0).
int welfareDay(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // 5 March 2024 gives 24 * 10000 + 2 * 100 + 5 = 240205. Local time is used, so the day changes
    // at the device's midnight.
    return (local.tm_year % 100) * 10000 + local.tm_mon * 100 + local.tm_mday;
}

constexpr int kMaxWelfareCount = 99;  // two digits in the stored value

}  // namespace

template <class Info, int Chairs>
THuziGameWinApp<Info, Chairs>::THuziGameWinApp() {
    pending = new Response;
    std::memset(&m_WelfareConfig, 0, sizeof m_WelfareConfig);
}

template <class Info, int Chairs>
THuziGameWinApp<Info, Chairs>::~THuziGameWinApp() {
    delete pending;
    // Base destructors run after this one and find null instead of a dangling pointer.
    pending = nullptr;
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::getDepositLevel(int nDeposit, char* text) {
    // No buffer size is passed along, so the caller must provide room for the longest title.
    copyRankTitle(kDepositTitles, kLowestTitle, nDeposit, text);
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::readSoloPlayers(const char* pData, std::size_t nLen, std::size_t at) {
    if (!pData || nLen <= at) return;
    const _tagSOLO_TABLE head = copyBody<_tagSOLO_TABLE>(pData + at, nLen - at);
    const std::size_t playersAt = at + sizeof(_tagSOLO_TABLE);
    // Comparing first keeps the unsigned subtraction from wrapping when the body ends inside the
    // head.
    const std::size_t fit = nLen > playersAt ? (nLen - playersAt) / sizeof(_tagSOLO_PLAYER) : 0;
    // The count is the smallest of what the head claims, the chairs and the whole records
    // received, and never below 0. A head claiming 4 at a 3-chair table with data for 2 gives 2.
    const int count = static_cast<int>(std::max<long>(
        0, std::min<long>({static_cast<long>(head.nUserCount), static_cast<long>(Chairs), static_cast<long>(fit)})));
    _tagSOLO_PLAYER players[Chairs];
    for (int i = 0; i < count; ++i)
        players[i] = copyBody<_tagSOLO_PLAYER>(
            pData + playersAt + sizeof(_tagSOLO_PLAYER) * static_cast<std::size_t>(i), sizeof(_tagSOLO_PLAYER));
    // Runs with a count of 0 too, whereas the early return above leaves the present list alone.
    replacePlayers(players, count);
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::OnEnterGameOK(void* pData, unsigned long nLen) {
    const char* data = static_cast<const char*>(pData);
    // A null body is treated as empty whatever length came with it, which also skips the players
    // below.
    if (!data) nLen = 0;
    *m_GameInfo.GetEnterInfo() = copyBody<_tagENTER_GAME_INFO>(data, nLen);
    if (nLen > sizeof(_tagENTER_GAME_INFO)) readSoloPlayers(data, nLen, sizeof(_tagENTER_GAME_INFO));
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::OnEnterGameDXXW(void* pData, unsigned long nLen) {
    CSKGameWinApp::OnEnterGameDXXW(pData, nLen);
    const char* data = static_cast<const char*>(pData);
    if (!data) nLen = 0;
    TableInfoType* table = m_GameInfo.GetGameTableInfo();
    *table = copyBody<TableInfoType>(data, nLen);
    // Must follow the copy above: the enter record takes its extra values from the start info that
    // has just arrived.
    std::memcpy(m_GameInfo.GetEnterInfo()->nEnterExtra, table->startInfo.nEnterExtra,
                sizeof table->startInfo.nEnterExtra);
    // The start of the game is announced only when data follows the table record, and after the
    // players were read, so listeners can find them.
    if (nLen > sizeof(TableInfoType)) {
        readSoloPlayers(data, nLen, sizeof(TableInfoType));
        NotifyGameStart();
    }
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::NTF_UserPosition(_tagUser_Position* pPosition) {
    CSKGameWinApp::NTF_UserPosition(pPosition);
    if (!pPosition) return;
    // The chair states exist in both the enter record and the table record; updating both keeps
    // their readers in agreement. The base class has already been called by then, even for a null
    // position.
    std::memcpy(m_GameInfo.GetEnterInfo()->nChairStatus, pPosition->nChairStatus, sizeof pPosition->nChairStatus);
    std::memcpy(m_GameInfo.GetGameTableInfo()->nChairStatus, pPosition->nChairStatus, sizeof pPosition->nChairStatus);
}

template <class Info, int Chairs>
void* THuziGameWinApp<Info, Chairs>::GetPlayerInfo(int nChairNO) {
    if (nChairNO < 0 || nChairNO >= Chairs) return nullptr;
    // Points into the live table record, so a re-enter reply or clearGameTableInfo changes what
    // the caller sees.
    return &m_GameInfo.GetGameTableInfo()->players[nChairNO];
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::InsertOffLineInfo(int nSlot, const _tagCONSOLE_USER_INFO* pInfo) {
    if (nSlot < 0 || nSlot >= Chairs || !pInfo) return;
    m_OfflinePlayers[nSlot] = *pInfo;
}

template <class Info, int Chairs>
_tagCONSOLE_USER_INFO* THuziGameWinApp<Info, Chairs>::GetOffLineInfo(int nSlot) {
    return nSlot >= 0 && nSlot < Chairs ? &m_OfflinePlayers[nSlot] : nullptr;
}

namespace {

// The bare user id is the key, so users sharing a device have separate counters. The longest int
// takes 11 characters and the terminator, which fits.
std::string welfareKey(int nUserID) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", nUserID);
    return key;
}

}  // namespace

template <class Info, int Chairs>
int THuziGameWinApp<Info, Chairs>::GetWelfareCountAt(std::time_t now) {
    const int stored = eng::UserDefault::getInstance()->getIntegerForKey(welfareKey(GetUserID()), 0);
    // A stored 24020503 splits into day 240205 and count 3. On another day the parts no longer
    // match and the count reads as 0, so no daily reset is needed.
    return stored / 100 == welfareDay(now) ? stored % 100 : 0;
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::AddWelfareCountAt(std::time_t now) {
    // Without the cap, a count of 100 would carry into the day part, and today's count would read
    // as 0 again.
    const int count = std::min(GetWelfareCountAt(now) + 1, kMaxWelfareCount);
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setIntegerForKey(welfareKey(GetUserID()), welfareDay(now) * 100 + count);
    settings->flush();
}

template <class Info, int Chairs>
void THuziGameWinApp<Info, Chairs>::clearGameTableInfo(bool bKeepBoutCount) {
    TableInfoType* table = m_GameInfo.GetGameTableInfo();
    // Read before the record is wiped, since it lies inside it. The wipe is bytewise, so the
    // record must stay plain data without strings or containers.
    const int bouts = table->startInfo.nBoutCount;
    std::memset(table, 0, sizeof *table);
    if (bKeepBoutCount) table->startInfo.nBoutCount = bouts;
}

template class THuziGameWinApp<CGameInfoEx, 3>;
template class THuziGameWinApp<CZeltGameInfoEx, 4>;
