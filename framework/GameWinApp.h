// The session model behind a card table: who the user is, where he sits, who
// sits where, what kind of room this is, whether a game runs, and the one
// pending operation of the game connection. Most answers are read through
// from the session data (GameData); the model adds the game-running,
// re-enter and match flags, the names per chair of the current game, the
// rank titles and the bookkeeping of arrivals, departures and results.
#pragma once

#include <map>
#include <string>

#include "framework/GameInfo.h"
#include "framework/GameProtocol.h"

class GameData;
struct _tagGAMEPLAYER;

class CGameWinApp {
public:
    CGameWinApp();
    virtual ~CGameWinApp();
    CGameWinApp(const CGameWinApp&) = delete;
    CGameWinApp& operator=(const CGameWinApp&) = delete;

    virtual int IsGameRunning() { return m_nGameRunning; }
    virtual int IsMatch() { return m_nMatch; }
    virtual void GameRun() { m_nGameRunning = 1; }
    virtual void GameStop() { m_nGameRunning = 0; }
    // Copy the GBK title of a deposit / a score into text (at least 16 bytes).
    virtual void getDepositLevel(int nDeposit, char* text);
    virtual void getScoreLevel(int nScore, char* text);
    virtual int GetTableChairCount() = 0;
    virtual int GetUserConfig() { return 0; }
    virtual void* GetEnterInfo() { return nullptr; }
    virtual void* GetTableInfo() { return nullptr; }
    virtual CGameInfo* GetGameInfo() { return nullptr; }
    // The enter-game replies (body and length).
    virtual void OnEnterGameOK(void* pData, unsigned long nLen);
    virtual void OnEnterGameDXXW(void* pData, unsigned long nLen);
    virtual void OnEnterGameIDLE(void* pData, unsigned long nLen);
    virtual void OnEnterMatchOK(void*, unsigned long) {}
    virtual void OnEnterMatchNoSignUp(void*, unsigned long) {}
    virtual void OnEnterMatchWashOut(void*, unsigned long) {}
    virtual void OnEnterMatchFinished(void*, unsigned long) {}
    virtual void OnEnterMatchLated(void*, unsigned long) {}
    virtual void OnEnterMatchStarted(void*, unsigned long) {}
    virtual void OnEnterMatchSystemCancel(void*, unsigned long) {}
    virtual void OnEnterMatchSelfCancel(void*, unsigned long) {}
    virtual void OnEnterMatchSignUpUnCheck(void*, unsigned long) {}
    virtual void OnEnterMatchRejected(void*, unsigned long) {}
    virtual void NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer);
    virtual void NTF_PlayerAbort(_tagGAME_ABORT* pAbort);
    virtual void NTF_UserPosition(_tagUser_Position* pPosition);
    virtual int NTF_UserClothing(_tagUser_Clothing* pClothing);
    virtual int NTF_UserBeMember(_tagUser_Bemember* pMember);
    virtual std::string GetPortraitFolder() { return std::string(); }
    virtual std::string GetCharacterFoloer(int) { return std::string(); }
    virtual void NotifyGameWin(_tagGAME_WIN* pGameWin);

    // ---- read through from the session data ----
    int GetUserID();
    int GetChairNO();
    int GetRoomID();
    int GetTableNO();
    int GetAreaID();
    // Through to the session data (and the own player record).
    void SetTableNO(int nTableNO);
    void SetChairNO(int nChairNO);
    _tagGAMEPLAYER* GetGamePlayerByUserID(int nUserID);
    int GetPlayerIDByChairNO(int nChairNO);
    int GetDepositByChairNO(int nChairNO);
    int GetChairNOByUserID(int nUserID);
    int GetUserNickSexByChairNO(int nChairNO);
    std::string GetUserNameByChairNO(int nChairNO);
    std::string GetPlayerNameByChairNO(int nChairNO);
    std::string GetUserNameByID(int nUserID);
    std::string GetPlayerNameByUserID(int nUserID);
    int IsUnwelcome(int nUserID);
    int IsKnow(int nUserID);
    int IsVisitor(int nUserID);
    int IsTablePlayer(int nUserID);
    int IsPlayerEnter(int nChairNO);
    std::string GetGameIP();
    std::string GetGamePort();
    std::string GetRoomName();
    std::string GetGameName();
    int GetRoomOptions();
    int GetRoomConfigs();
    int GetGameOptions();
    int GetGameParam();
    int GetGameData();
    int GetRoomTokenID();
    // The device's 31-character hardware id into a 32-byte field (zeroed first).
    void GetHardID(char* field32);
    int IsLookOn();
    int GetGameID();
    // The hall's level name 0..20; empty otherwise.
    std::string GetLevelByID(int nLevel);

    // ---- flags of a player by user id ----
    int IsMember(int nUserID);
    int IsAdmin(int nUserID);
    int IsSuperAdmin(int nUserID);

    // ---- kinds of room ----
    int IsPlayDeposit();
    int IsForbidDesert();
    int IsRandomRoom();
    int IsCloakingRoom();
    int IsSoloRoom();
    int IsLeaveAlone();
    int IsBonusToGameRoom();
    int IsTakeDepositInGame();
    int IsAllowAskExit();

    // ---- fixed answers ----
    int GetPosition() { return 0; }
    int IsReEnter() { return 0; }
    int IsKnow2(int) { return 0; }
    int IsFriend(int) { return 0; }
    int GetPortraitByUserID(int) { return 0; }
    int IsMatchWaitingStart() { return 0; }
    int IsMatchStart() { return 0; }
    int IsMatchPlaying() { return 0; }
    int IsMatchEnd() { return 0; }
    int IsDXXW() { return m_nDXXW; }
    void SetDXXW(int nDXXW) { m_nDXXW = nDXXW; }
    void SetGamePort(int) {}

    // Values nothing in the program sets.
    void SetOfflineFlag(int nFlag) { m_nOfflineFlag = nFlag; }
    int GetOfflineFlag() { return m_nOfflineFlag; }
    void SetGameFlags(unsigned long dwFlags) { m_dwGameFlags = dwFlags; }
    unsigned long GetGameFlags() { return m_dwGameFlags; }
    int GetMatchID() { return 0; }
    int GetVerMajor() { return 0; }
    int GetVerMinor() { return 0; }
    std::string GetExeName() { return std::string(); }
    int GetSCR() { return 0; }
    unsigned long GetAdvHeaderCol() { return 0; }
    unsigned long GetAdvTextCol() { return 0; }
    unsigned long GetAdvBkCol() { return 0; }
    unsigned long GetAdvGridCol() { return 0; }
    unsigned long GetPVHeaderCol() { return 0; }
    unsigned long GetPVTextCol() { return 0; }
    unsigned long GetTitleTextCol() { return 0; }

    // ---- players and names ----
    // Destination first.
    void SetSoloPlayerByGamePlayer(_tagSOLO_PLAYER* pSoloPlayer, _tagGAMEPLAYER* pGamePlayer);
    void SetGamePlayerBySoloPlayer(_tagGAMEPLAYER* pGamePlayer, _tagSOLO_PLAYER* pSoloPlayer);
    // The own chair and the table from a solo table, then its players.
    // players holds nCount records (the caller bounds the count).
    void resetDataBySoloTable(_tagSOLO_TABLE* pTable, const _tagSOLO_PLAYER* pPlayers, int nCount);
    // Rebuilds the names per chair.
    void NotifyGameStart();
    // The name the chair had at the last game start; empty when none.
    std::string getUserName(int nChairNO);
    // An ASCII alias of the deposit title (text at least 16 bytes).
    void getDepositLevelAlitas(int nDeposit, char* text);

    // ---- the pending operation ----
    Response* GetPending() { return pending; }
    int GetPendingOp() { return pending ? pending->op : 0; }
    int GetPendingSeq() { return pending ? pending->seq : 0; }
    void SetPending(int nSeq, int nOp);
    void ClearPending();

    GameData* GetSessionData() { return m_pGameData; }

protected:
    // Empties the session data's players and adds the given ones.
    void replacePlayers(const _tagSOLO_PLAYER* pPlayers, int nCount);

    int m_nMatch = 0;
    int m_nDXXW = 0;
    int m_nGameRunning = 0;
    GameData* m_pGameData = nullptr;
    Response* pending = nullptr;
    std::map<int, std::string> m_mapChairNames;

private:
    int m_nOfflineFlag = 0;
    unsigned long m_dwGameFlags = 0;
};

// The card-game session model.
class CSKGameWinApp : public CGameWinApp {
public:
    virtual void CheckReplayMode() {}
    virtual void UpdateTableInfo() {}
    virtual int IsRejectKanPaiAsk() { return 0; }
    virtual int GetThrowWait() { return 20; }
    virtual int GetCurrentRank() { return 0; }
    virtual int GetChairCardsCount() { return 64; }
    virtual int IsSaveReplay() { return 0; }
    virtual void* GetPublicInfo() { return nullptr; }
    virtual void* GetPlayerInfo(int /*nChairNO*/) { return nullptr; }
    virtual void* GetStartInfo() { return nullptr; }

    void InitAppSet() {}
    // 1 while the game info's status has bit 0x100 (a throw is awaited).
    int IsWaittingThrow();
};
