/*
 * Keeps the state of one table up to date from the notices of a game. A start clears the ready
 * marks and the last result and lays the start record over the table information; play then
 * changes the status, banker and current chair inside that record; the end counts the bout and
 * stores the result. The getters read the same record, so a change shows at once.
 */
#include "game/rules/GameInfoEx.h"

#include <cstring>

namespace {

constexpr int kReadyBit = 2;

bool validChair(int nChairNO) { return nChairNO >= 0 && nChairNO < gamemsg::kMaxChairs; }

}  // namespace

template <class TableInfo, class WinResult>
THuziGameInfo<TableInfo, WinResult>::THuziGameInfo() {
    std::memset(&m_EnterInfo, 0, sizeof m_EnterInfo);
    std::memset(&m_TableInfo, 0, sizeof m_TableInfo);
    std::memset(&m_GameWin, 0, sizeof m_GameWin);
}

template <class TableInfo, class WinResult>
int THuziGameInfo<TableInfo, WinResult>::IsChairReady(int nChairNO) {
    if (!validChair(nChairNO)) return 0;
    return (m_EnterInfo.nChairStatus[nChairNO] & kReadyBit) ? 1 : 0;
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::SetChairReady(int nChairNO, bool bReady) {
    if (!validChair(nChairNO)) return;
    if (bReady) m_EnterInfo.nChairStatus[nChairNO] |= kReadyBit;
    else m_EnterInfo.nChairStatus[nChairNO] &= ~kReadyBit;
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::ClearTableInfo() {
    // Zeroing the table information would wipe the bout count too, so it is carried across.
    const int bouts = m_TableInfo.startInfo.nBoutCount;
    std::memset(&m_TableInfo, 0, sizeof m_TableInfo);
    m_TableInfo.startInfo.nBoutCount = bouts;
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::NTF_StartGame(_tagSTART_GAME* pStartGame) {
    if (pStartGame) SetChairReady(pStartGame->nChairNO, true);
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::ResetStatusWhenStart() {
    for (int& status : m_EnterInfo.nChairStatus) status &= ~kReadyBit;
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::NTF_GameStart(_tagGAME_START_INFO* pStartInfo) {
    ResetStatusWhenStart();
    if (pStartInfo) std::memcpy(&m_TableInfo.startInfo, pStartInfo, sizeof m_TableInfo.startInfo);
    // Runs for a null start record as well: the old start record then stays, but the result and
    // the public chair are still reset.
    std::memset(&m_GameWin, 0, sizeof m_GameWin);
    m_TableInfo.nPublicChair = -1;
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::NTF_GameWin(WinResult* pGameWin) {
    ++m_TableInfo.startInfo.nBoutCount;
    if (pGameWin) std::memcpy(&m_GameWin, pGameWin, sizeof m_GameWin);
}

template <class TableInfo, class WinResult>
void THuziGameInfo<TableInfo, WinResult>::NTF_AuctionFinished(_tagAUCTION_FINISHED* pFinished) {
    if (!pFinished) return;
    // Swaps 0x10 for 0x100 and leaves the other bits alone: 0x11 becomes 0x101, so the playing bit
    // stays.
    SetStatus((GetStatus() & ~0x10ul) | 0x100ul);
    SetBankerChairNO(pFinished->nBanker);
    SetCurrentChairNO(pFinished->nBanker);
}

// The member bodies are in this file and the header declares these instances extern, so a further
// variant needs its own line here.
template class THuziGameInfo<_tagGAME_TABLE_INFO, _tagGAME_WIN_RESULT>;
template class THuziGameInfo<_tagZELT_GAME_TABLE_INFO, _tagZELT_GAME_WIN_RESULT>;
