// The session models of the Huzi tables: the plain 3-seat game and the
// 4-seat product variant. Each is a process-wide singleton made by the first
// table scene that asks for it and destroyed by that scene's destructor.
#pragma once

#include <ctime>
#include <string>

#include "framework/GameWinApp.h"
#include "game/rules/GameInfoEx.h"

// One player of the offline table.
struct _tagCONSOLE_USER_INFO {
    std::string name;  // UTF-8 display name
    int nSex = -1;     // 0 male, 1 female; -1 until drawn
    int nTotal = 0;    // sum of the score changes
    int nWins = 0;
    int nLosses = 0;
    int nDraws = 0;
};

// The welfare (relief silver) configuration (124 bytes).
struct tagWELFARE_CONFIG {
    int nReserved0[16];  // 0
    int nStartTime;      // 64: seconds since 1970
    int nEndTime;        // 68
    int nEnabled;        // 72: 1
    int nTimesPerDay;    // 76: grants per day at most
    int nDepositLimit;   // 80: a player below it may apply
    int nGrant;          // 84
    int nReserved88[9];  // 88
};
GAME_RECORD_SIZE(tagWELFARE_CONFIG, 124);
GAME_FIELD_AT(tagWELFARE_CONFIG, nStartTime, 64);
GAME_FIELD_AT(tagWELFARE_CONFIG, nDepositLimit, 80);

// What the two variants share; Info is the variant's game info, Chairs its
// chair count (also the number of offline slots).
template <class Info, int Chairs>
class THuziGameWinApp : public CSKGameWinApp {
public:
    using GameInfoType = Info;
    using TableInfoType = typename Info::TableInfoType;
    using WinResultType = typename Info::WinResultType;
    static constexpr int kChairs = Chairs;
    // The room id of the offline game.
    static constexpr int kOfflineRoomID = -2000;

    THuziGameWinApp();
    ~THuziGameWinApp() override;

    void getDepositLevel(int nDeposit, char* text) override;
    int GetTableChairCount() override { return Chairs; }
    int GetUserConfig() override { return 0; }
    void* GetEnterInfo() override { return m_GameInfo.GetEnterInfo(); }
    void* GetTableInfo() override { return m_GameInfo.GetGameTableInfo(); }
    CGameInfo* GetGameInfo() override { return &m_GameInfo; }
    // The enter-game reply: the stored reply, then the table's players when
    // the body carries them.
    void OnEnterGameOK(void* pData, unsigned long nLen) override;
    // The re-enter reply: the table information, then the players.
    void OnEnterGameDXXW(void* pData, unsigned long nLen) override;
    void NTF_UserPosition(_tagUser_Position* pPosition) override;

    int IsRejectKanPaiAsk() override { return 0; }
    int GetThrowWait() override { return m_GameInfo.GetThrowWait(); }
    int GetCurrentRank() override { return m_GameInfo.GetCurrentRank(); }
    int GetChairCardsCount() override { return 32; }
    int IsSaveReplay() override { return 0; }
    void* GetPublicInfo() override { return &m_GameInfo.GetGameTableInfo()->nPublicChair; }
    // The chair's 40-byte player block; null for a chair outside the table.
    void* GetPlayerInfo(int nChairNO) override;
    void* GetStartInfo() override { return m_GameInfo.GetGameStartInfo(); }
    virtual int IsSilence() { return 0; }
    virtual void CreateArrageTable() {}
    virtual void DisBandTable() {}
    virtual int IsRejectPassSound() { return 0; }

    Info* GetHuziGameInfo() { return &m_GameInfo; }
    TableInfoType* GetHuziTableInfo() { return m_GameInfo.GetGameTableInfo(); }
    _tagENTER_GAME_INFO* GetHuziEnterInfo() { return m_GameInfo.GetEnterInfo(); }

    bool IsOffLineRoom() { return GetRoomID() == kOfflineRoomID; }
    // Copies a player into an offline slot; slots outside the table are ignored.
    void InsertOffLineInfo(int nSlot, const _tagCONSOLE_USER_INFO* pInfo);
    _tagCONSOLE_USER_INFO* GetOffLineInfo(int nSlot);
    // Today's count of welfare grants on this device, and raising it.
    int GetWelfareCount() { return GetWelfareCountAt(std::time(nullptr)); }
    void AddWelfareCount() { AddWelfareCountAt(std::time(nullptr)); }
    int GetWelfareCountAt(std::time_t now);
    void AddWelfareCountAt(std::time_t now);
    tagWELFARE_CONFIG* GetWelfareConfig() { return &m_WelfareConfig; }
    void clearGameTableInfo(bool bKeepBoutCount);
    void* GetPublicInfoEx() { return GetPublicInfo(); }
    void SetUseBigUI(int bUse) { m_bUseBigUI = bUse; }
    int IsUseBigUI() { return m_bUseBigUI; }
    int IsLikeRemaind() { return 0; }
    int IsUnlikeTip() { return 0; }
    void ReadGameSet() {}
    void FreshGameSet() {}
    void SaveGameSet() {}
    void FreshScores() {}
    void EraseBkgnd() {}

private:
    // The solo-table head at pData + at and the players behind it replace
    // the session's player list.
    void readSoloPlayers(const char* pData, std::size_t nLen, std::size_t at);

    Info m_GameInfo;
    int m_nReserved = 0;
    int m_bUseBigUI = 0;
    _tagCONSOLE_USER_INFO m_OfflinePlayers[Chairs];
    tagWELFARE_CONFIG m_WelfareConfig;
};

// One process-wide session model of a variant, made on first use.
template <class T>
class TGpSingleton {
public:
    static T* sharedGpGameWinApp() {
        if (!s_pInstance) s_pInstance = new T();
        return s_pInstance;
    }
    // Destroys the model; nothing when none exists.
    static void purgeGpGameWinApp() {
        delete s_pInstance;
        s_pInstance = nullptr;
    }
    // The model when it exists, without making one.
    static T* existing() { return s_pInstance; }

private:
    static inline T* s_pInstance = nullptr;
};

// The plain (3-seat) game's session model.
class CMyGameWinApp : public THuziGameWinApp<CGameInfoEx, 3>, public TGpSingleton<CMyGameWinApp> {};

// The 4-seat product variant's session model.
class CZeltGameWinApp : public THuziGameWinApp<CZeltGameInfoEx, 4>, public TGpSingleton<CZeltGameWinApp> {};

extern template class THuziGameWinApp<CGameInfoEx, 3>;
extern template class THuziGameWinApp<CZeltGameInfoEx, 4>;
