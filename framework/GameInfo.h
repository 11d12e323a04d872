// The per-table game state as the session model sees it. The concrete game
// infos of the card games keep the real state (status word, bouts, base
// deposit and score, current chair, banker, table and game-over records).
#pragma once

struct _tagSTART_GAME;

class CGameInfo {
public:
    CGameInfo() = default;
    virtual ~CGameInfo() = default;
    CGameInfo(const CGameInfo&) = delete;
    CGameInfo& operator=(const CGameInfo&) = delete;

    virtual int IsGamePlaying() = 0;
    virtual int IsForbidDesert() = 0;
    virtual int IsChairReady(int nChairNO) = 0;
    virtual unsigned long GetStatus() = 0;
    virtual void SetStatus(unsigned long dwStatus) = 0;
    virtual int GetBoutCount() = 0;
    virtual int GetBaseDeposit() = 0;
    virtual int GetBaseScore() = 0;
    virtual int GetCurrentChairNO() = 0;
    virtual int GetBanker() = 0;
    virtual void ClearTableInfo() = 0;
    virtual void SetCurrentChairNO(int nChairNO) = 0;
    virtual void NTF_StartGame(_tagSTART_GAME* pStartGame) = 0;
    virtual void ResetStatusWhenStart() { m_nExitState = 0; }

    // The info's own word; asking to leave is allowed while it is at most 1.
    int GetExitState() const { return m_nExitState; }

protected:
    int m_nExitState = 0;
};
