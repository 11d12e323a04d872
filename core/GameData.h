// The session data that the hall and the card game share: the configuration,
// the pay wrapper, the players of the current table, the hall's level names
// and the result of the HTTP version check. Everything else it answers from
// the hall client and the hall controller's current room. It also makes the
// device's hardware id that every hall request carries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "engine/RefPtr.h"

class HallCore;
class ICore;
class IRoom;
class PayWrap;
struct _tagSOLO_PLAYER;

// One player at the table as the game framework sees it. Texts are GBK,
// zero-padded; a text that fills its field has no terminator.
struct _tagGAMEPLAYER {
    int nUserID;
    int nUserType;  // bit 1: member
    int nStatus;
    char szUsername[32];
    char szNickName[16];
    int nNickSex;
    int nPortrait;
    int nClothingID;
    int nDeposit;
    int nPlayerLevel;
    char szLevelName[16];
    int nScore;
    int nPlayMinutes;  // time cost / 60
    int nBreakOff;
    int nNetSpeed;
    int nWin;
    int nLoss;
    int nStandOff;
    int nBout;
    int nTimeCost;  // seconds
    int nTableNO;
    int nChairNO;
    int nUnwelcome;
    int nKnow;
};

class GameData {
public:
    // Length of the hardware id.
    static constexpr std::size_t kHardIdLength = 31;
    static constexpr std::size_t kVersionDescriptionSize = 512;
    // Entries of the level table the hall reads.
    static constexpr int kMaxLevelIndex = 20;

    // Created on the first call (which also makes the hall client and the
    // hall controller); freed only by purgeGameData.
    static GameData* sharedGameData();
    static void purgeGameData();

    virtual void updateMemberInfo();
    virtual void resetLoginDatas() {}
    virtual PayWrap* getPayWrap() const { return m_pPayWrap.get(); }
    // Retains the new wrapper and releases the old one.
    virtual void setPayWrap(PayWrap* wrap);
    virtual ~GameData();

    GameConfig* getGameConfig() { return &m_config; }

    // ---- room and user
    int getUserId() const;
    int getNickSex() const;
    int getTableNo() const;
    int getChairNo() const;
    int getRoomTokenID() const;
    std::string getLastOperatePwd();
    // -1 / 0 / the empty text / null without a current room.
    int getRoomId() const;
    int getAreaId() const;
    int getRoomOptions() const;
    int getRoomConfigs() const;
    int getGameOptions() const;
    int getGameParam() const;
    int getGameData() const;
    int getRoomMinDeposit() const;
    int getRoomMaxDeposit() const;
    std::string getRoomName() const;  // GBK
    // Valid until the next call.
    const char* getGameName() const;
    std::string getGameIp() const;
    std::string getGamePort() const;
    // The hall client's value and the own player record's, when present.
    void setTableNo(int table);
    void setChairNo(int chair);

    // ---- players of the table
    // The table players become the logged-on player alone.
    void fillGamePlayer();
    void addGamePlayerBySoloPlayer(const _tagSOLO_PLAYER* player);
    void clearGamePlayer();
    void removeGamePlayerByChairNo(int chair);
    void removeGamePlayerByUserId(int userId);
    // Table players first, then look-on players; null when unknown. Valid
    // until the lists change.
    _tagGAMEPLAYER* getGamePlayerByUserID(int userId);
    int getPlayerIDByChairNO(int chair) const;
    int getChairNOByUserID(int userId) const;
    int getDepositByUserId(int userId) const;
    int getDepositByChairNO(int chair) const;
    int getUserNickSexByChairNO(int chair) const;
    bool isTablePlayer(int userId) const;
    bool isPlayerEnter(int chair) const;
    bool isVisitor(int userId) const;
    int isUnwelcome(int userId) const;
    int isKnow(int userId) const;
    std::string getUserNameByID(int userId) const;
    std::string getUserNameByChairNO(int chair) const;
    // User name, then "[" nick name "]" when there is a nick name.
    std::string getPlayerNameByChairNO(int chair) const;
    std::string getPlayerNameByUserID(int userId) const;
    const std::vector<_tagGAMEPLAYER>& getTablePlayers() const { return m_tablePlayers; }
    std::vector<_tagGAMEPLAYER>& getLookOnPlayers() { return m_lookOnPlayers; }

    // ---- device and hall data
    // The 31-character hardware id into a buffer of at least 32 bytes
    // (terminated).
    void getHardId(char* out);
    // At most 15 characters of the WiFi address, terminated (16 bytes).
    void getPhysAddr(char* out);
    // The deposit level name of an amount into a buffer of at least 15 bytes.
    void getDepositLevelAlitas(int amount, char* out) const;
    static const char* depositLevelAlias(int amount);
    // Appends the names of the hall's level table (GBK, '|'-terminated names).
    void onGetLevel(const char* gbText);
    const std::vector<std::string>& getLevelNames() const { return m_levelNames; }
    // Entry n of the level names for 0 <= n <= 20; "" otherwise.
    std::string getLevelName(int n) const;

    // ---- HTTP version check result (written by the loading scene)
    int getVersionState() const { return m_nVersionState; }
    void setVersionState(int state) { m_nVersionState = state; }
    const std::string& getVersionNumber() const { return m_strVersionNumber; }
    void setVersionNumber(const std::string& number) { m_strVersionNumber = number; }
    int getUpdateWay() const { return m_nUpdateWay; }
    void setUpdateWay(int way) { m_nUpdateWay = way; }
    bool canUpdateOverlook() const { return m_bOverlook; }
    void setUpdateOverlook(bool overlook) { m_bOverlook = overlook; }
    std::string getVersionDescription() const;
    // Kept up to 511 bytes, cut on a UTF-8 character boundary.
    void setVersionDescription(const char* text);

    // Forgets the cached hardware id (tests).
    static void resetHardIdCache();

private:
    GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    IRoom* currentRoom() const;
    const _tagGAMEPLAYER* findByUserId(int userId, bool lookOn) const;
    const _tagGAMEPLAYER* findByChair(int chair) const;
    _tagGAMEPLAYER* ownRecord();

    static GameData* s_Instance;

    ICore* m_pCore;
    HallCore* m_pHallCore;
    std::vector<_tagGAMEPLAYER> m_tablePlayers;
    std::vector<_tagGAMEPLAYER> m_lookOnPlayers;
    std::vector<std::string> m_levelNames;
    GameConfig m_config;
    eng::RefPtr<PayWrap> m_pPayWrap;
    int m_nVersionState = 0;
    std::string m_strVersionNumber;
    int m_nUpdateWay = 0;
    bool m_bOverlook = false;
    char m_szVersionDescription[kVersionDescriptionSize] = {};
    mutable std::string m_strGameName;
};
