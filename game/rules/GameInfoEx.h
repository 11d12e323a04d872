// The table state a Huzi client keeps for both variants: the stored
// enter-game reply, the table information (which begins with the start
// record), the status word, the per-chair ready marks and the last
// game-over record.
#pragma once

#include <cstddef>

#include "framework/GameInfo.h"
#include "framework/GameProtocol.h"
#include "game/rules/HuziTableInfo.h"
#include "game/rules/HuziTypes.h"

// The enter-game reply as it is kept (1096 bytes).
struct _tagENTER_GAME_INFO {
    int nReserved0[5];               // 0
    int nChairStatus[8];             // 20: bit value 2: the chair is ready
    unsigned char reserved52[1028];  // 52
    int nEnterExtra[2];              // 1080: refreshed from the start record on re-enter
    int nWelfareID;                  // 1088: the welfare activity id
    int nReserved1092;               // 1092
};
GAME_RECORD_SIZE(_tagENTER_GAME_INFO, 1096);
GAME_FIELD_AT(_tagENTER_GAME_INFO, nChairStatus, 20);
GAME_FIELD_AT(_tagENTER_GAME_INFO, nEnterExtra, 1080);
GAME_FIELD_AT(_tagENTER_GAME_INFO, nWelfareID, 1088);

// Game-over record of the plain variant (3356 bytes; message 211080).
struct _tagGAME_WIN_RESULT {
    _tagGAME_WIN gameWin;            // 0
    unsigned char reserved424[8];    // 424
    _tagHUZI_CARD_INFO cards[80];    // 432: every card as the game ended (place 0 stock, 1 a hand)
    int nWinner;                     // 2992
    _tagHU_DETAILS huDetails;        // 2996
    unsigned char reserved3304[24];  // 3304
    int nContinueWins[3];            // 3328: consecutive wins of chairs 0..2
    unsigned char reserved3340[16];  // 3340
};
GAME_RECORD_SIZE(_tagGAME_WIN_RESULT, 3356);
GAME_FIELD_AT(_tagGAME_WIN_RESULT, cards, 432);
GAME_FIELD_AT(_tagGAME_WIN_RESULT, nWinner, 2992);
GAME_FIELD_AT(_tagGAME_WIN_RESULT, huDetails, 2996);
GAME_FIELD_AT(_tagGAME_WIN_RESULT, nContinueWins, 3328);

// Game-over record of the product variant (3308 bytes).
struct _tagZELT_GAME_WIN_RESULT {
    _tagGAME_WIN gameWin;            // 0
    unsigned char reserved424[8];    // 424
    _tagHUZI_CARD_INFO cards[80];    // 432: every card as the game ended (place 0 stock, 1 a hand)
    int nWinner;                     // 2992
    _tagZELT_HU_DETAILS huDetails;   // 2996
    unsigned char reserved3244[32];  // 3244
    int nContinueWins[4];            // 3276: consecutive wins of chairs 0..3
    unsigned char reserved3292[16];  // 3292
};
GAME_RECORD_SIZE(_tagZELT_GAME_WIN_RESULT, 3308);
GAME_FIELD_AT(_tagZELT_GAME_WIN_RESULT, cards, 432);
GAME_FIELD_AT(_tagZELT_GAME_WIN_RESULT, nWinner, 2992);
GAME_FIELD_AT(_tagZELT_GAME_WIN_RESULT, huDetails, 2996);
GAME_FIELD_AT(_tagZELT_GAME_WIN_RESULT, nContinueWins, 3276);

// The state of one table; TableInfo and WinResult are the variant's records.
template <class TableInfo, class WinResult>
class THuziGameInfo : public CGameInfo {
public:
    using TableInfoType = TableInfo;
    using WinResultType = WinResult;

    THuziGameInfo();

    int IsGamePlaying() override { return (GetStatus() & 0x1) ? 1 : 0; }
    int IsForbidDesert() override { return m_TableInfo.startInfo.nForbidDesert; }
    int IsChairReady(int nChairNO) override;
    unsigned long GetStatus() override { return static_cast<unsigned int>(m_TableInfo.startInfo.nStatus); }
    void SetStatus(unsigned long dwStatus) override {
        m_TableInfo.startInfo.nStatus = static_cast<int>(static_cast<unsigned int>(dwStatus));
    }
    int GetBoutCount() override { return m_TableInfo.startInfo.nBoutCount; }
    int GetBaseDeposit() override { return m_TableInfo.startInfo.nBaseDeposit; }
    int GetBaseScore() override { return m_TableInfo.startInfo.nBaseScore; }
    int GetCurrentChairNO() override { return m_TableInfo.startInfo.nCurrentChair; }
    int GetBanker() override { return m_TableInfo.startInfo.nBanker; }
    void ClearTableInfo() override;
    void SetCurrentChairNO(int nChairNO) override { m_TableInfo.startInfo.nCurrentChair = nChairNO; }
    // Marks the chair of the start notice ready.
    void NTF_StartGame(_tagSTART_GAME* pStartGame) override;
    // Clears the ready mark of every chair.
    void ResetStatusWhenStart() override;

    virtual WinResult* GetGameWin() { return &m_GameWin; }
    virtual _tagGAME_START_INFO* GetGameStartInfo() { return &m_TableInfo.startInfo; }
    virtual TableInfo* GetGameTableInfo() { return &m_TableInfo; }
    virtual void SetBankerChairNO(int nChairNO) { m_TableInfo.startInfo.nBanker = nChairNO; }
    virtual int GetAutoPasTime() { return m_TableInfo.startInfo.nAutoPassTime; }
    virtual int GetOfflineTime() { return m_TableInfo.startInfo.nOfflineTime; }
    virtual int GetCurrentRank() { return 1; }
    virtual int GetThrowWait() { return m_TableInfo.startInfo.nThrowWait; }
    // A game starts: the start record goes over the start of the table
    // information, the last game-over record is cleared.
    virtual void NTF_GameStart(_tagGAME_START_INFO* pStartInfo);
    // A game ended: counts the bout and keeps the record.
    virtual void NTF_GameWin(WinResult* pGameWin);

    // The auction ended: the banker moves first.
    void NTF_AuctionFinished(_tagAUCTION_FINISHED* pFinished);
    // Chairs outside 0..7 are ignored.
    void SetChairReady(int nChairNO, bool bReady);
    int GetFirstCatch() { return 0; }
    int GetWelfareID() { return m_EnterInfo.nWelfareID; }

    _tagENTER_GAME_INFO* GetEnterInfo() { return &m_EnterInfo; }

private:
    _tagENTER_GAME_INFO m_EnterInfo;
    TableInfo m_TableInfo;
    WinResult m_GameWin;
    int m_nReserved = 0;
};

class CGameInfoEx : public THuziGameInfo<_tagGAME_TABLE_INFO, _tagGAME_WIN_RESULT> {};
class CZeltGameInfoEx : public THuziGameInfo<_tagZELT_GAME_TABLE_INFO, _tagZELT_GAME_WIN_RESULT> {};

extern template class THuziGameInfo<_tagGAME_TABLE_INFO, _tagGAME_WIN_RESULT>;
extern template class THuziGameInfo<_tagZELT_GAME_TABLE_INFO, _tagZELT_GAME_WIN_RESULT>;
