/*
 * Answers questions about the user, the room and the table from the shared GameData object, and
 * applies server notices to the players stored there. A solo table or position notice replaces the
 * whole player list, while enter, abort, clothing and member notices change one record and a
 * game-over record updates every counted chair. Besides that shared data it works on the record of
 * the one pending operation and on a map of chair names. NotifyGameStart fills that map, so
 * getUserName returns names only after a game has started.
 */
#include "framework/GameWinApp.h"

#include <algorithm>
#include <cstring>

#include "core/GameData.h"
#include "engine/Log.h"
#include "framework/RankTitle.h"

namespace {

// Bits of the room's option and configuration words.
constexpr int kOptionPlayDeposit = 0x4;
constexpr int kOptionForbidDesert = 0x4000;
// The kConfig bits are tested against the room's configuration word and the kOption bits against
// its option word. The two sets are numbered independently, so a bit must be checked in its own
// word.
constexpr int kConfigRandomRoom = 0x2;
constexpr int kConfigCloaking = 0x8;
constexpr int kConfigSolo = 0x40;
constexpr int kConfigLeaveAlone = 0x80;
constexpr int kConfigJoinRunningGame = 0x1000;
constexpr int kConfigTakeDepositInGame = 0x1000000;
constexpr int kConfigBonusToGame = 0x8000000;
// Bits of a player's user type.
constexpr int kUserMember = 0x1;
// These are separate bits, so one user can hold several: a type of 0x1001 is both a member and an
// administrator.
constexpr int kUserAdmin = 0x1000;
constexpr int kUserSuperAdmin = 0x2000;

// Thresholds fall from 433200 to 50, and a new row belongs at its place in that order. There is no
// row for 0, which is why a separate lowest title goes along with the table.
constexpr RankTitle kScoreTitles[] = {
    {433200, "首富"}, {343200, "超级富豪"}, {258200, "大富豪"}, {178200, "富豪"}, {103200, "大财主"},
    {68200, "财主"},  {51950, "土豪"},      {36950, "士绅"},    {23200, "乡绅"},  {10700, "员外"},
    {6200, "地主"},   {4600, "保长"},       {3200, "甲长"},     {2000, "小地主"}, {1000, "富农"},
    {500, "中农"},    {300, "贫农"},        {150, "佃户"},      {50, "长工"},
};
constexpr const char* kLowestScoreTitle = "短工";

// Each threshold is half the one before it down to 100, and a last row at 0 follows. Deposits can
// be negative, so a title for debt is passed beside the table.
constexpr RankTitle kDepositTitles[] = {
    {26214400, "世界首富"}, {13107200, "超级大富豪"}, {6553600, "超级富豪"}, {3276800, "大富豪"}, {1638400, "富豪"},
    {819200, "董事长"},     {409600, "副董事长"},     {204800, "董事"},      {102400, "总裁"},    {51200, "副总裁"},
    {25600, "总经理"},      {12800, "副总经理"},      {6400, "经理"},        {3200, "副经理"},    {1600, "主管"},
    {800, "副主管"},        {400, "正式工"},          {200, "合同工"},       {100, "临时工"},     {0, "待业"},
};
constexpr const char* kNegativeDepositTitle = "负债";

// Copies a text up to its terminator into a field, terminated when it fits.
template <std::size_t N>
void copyField(char (&field)[N], const char* text, std::size_t max) {
    // Zeroing first clears what is left of a longer old text and supplies the terminator of a
    // shorter new one.
    std::memset(field, 0, N);
    // The copy stops at the terminator, at max or at the field size, whichever comes first. With a
    // 16-byte field, 5 characters leave 11 zeros, but 16 or more fill the field and leave no
    // terminator, so readers must stay within its size.
    std::memcpy(field, text, std::min({strnlen(text, max), N}));
}

}  // namespace

CGameWinApp::CGameWinApp() : m_pGameData(GameData::sharedGameData()) {}

CGameWinApp::~CGameWinApp() = default;

void CGameWinApp::getDepositLevel(int nDeposit, char* text) {
    copyRankTitle(kDepositTitles, kNegativeDepositTitle, nDeposit, text);
}

void CGameWinApp::getScoreLevel(int nScore, char* text) {
    copyRankTitle(kScoreTitles, kLowestScoreTitle, nScore, text);
}

void CGameWinApp::getDepositLevelAlitas(int nDeposit, char* text) {
    if (!text) return;
    const char* alias = GameData::depositLevelAlias(nDeposit);
    // The terminator is copied too and no size is passed in, so the caller's buffer must have room
    // for the longest alias.
    std::memcpy(text, alias, std::strlen(alias) + 1);
}

// This answer is only logged; the two handlers below are the ones that call GameRun.
void CGameWinApp::OnEnterGameOK(void*, unsigned long nLen) { eng::log("entered the game (%lu bytes)", nLen); }

void CGameWinApp::OnEnterGameDXXW(void*, unsigned long) { GameRun(); }

void CGameWinApp::OnEnterGameIDLE(void*, unsigned long) { GameRun(); }

// ---- the pending operation ----

void CGameWinApp::SetPending(int nSeq, int nOp) {
    // Without a pending record the call does nothing. With one, the new request overwrites
    // whatever was waiting, since there is room for a single operation.
    if (!pending) return;
    pending->seq = nSeq;
    pending->op = nOp;
}

void CGameWinApp::ClearPending() {
    if (!pending) return;
    // Sequence 0 and operation 0 (kOpNone) are the values of a fresh Response, meaning that
    // nothing is awaited.
    pending->seq = 0;
    pending->op = 0;
}

// ---- read through ----

int CGameWinApp::GetUserID() { return m_pGameData->getUserId(); }
int CGameWinApp::GetChairNO() { return m_pGameData->getChairNo(); }
int CGameWinApp::GetRoomID() { return m_pGameData->getRoomId(); }
int CGameWinApp::GetTableNO() { return m_pGameData->getTableNo(); }
int CGameWinApp::GetAreaID() { return m_pGameData->getAreaId(); }
void CGameWinApp::SetTableNO(int nTableNO) { m_pGameData->setTableNo(nTableNO); }
void CGameWinApp::SetChairNO(int nChairNO) { m_pGameData->setChairNo(nChairNO); }
_tagGAMEPLAYER* CGameWinApp::GetGamePlayerByUserID(int nUserID) { return m_pGameData->getGamePlayerByUserID(nUserID); }
int CGameWinApp::GetPlayerIDByChairNO(int nChairNO) { return m_pGameData->getPlayerIDByChairNO(nChairNO); }
int CGameWinApp::GetDepositByChairNO(int nChairNO) { return m_pGameData->getDepositByChairNO(nChairNO); }
int CGameWinApp::GetChairNOByUserID(int nUserID) { return m_pGameData->getChairNOByUserID(nUserID); }
int CGameWinApp::GetUserNickSexByChairNO(int nChairNO) { return m_pGameData->getUserNickSexByChairNO(nChairNO); }
std::string CGameWinApp::GetUserNameByChairNO(int nChairNO) { return m_pGameData->getUserNameByChairNO(nChairNO); }
std::string CGameWinApp::GetPlayerNameByChairNO(int nChairNO) { return m_pGameData->getPlayerNameByChairNO(nChairNO); }
std::string CGameWinApp::GetUserNameByID(int nUserID) { return m_pGameData->getUserNameByID(nUserID); }
std::string CGameWinApp::GetPlayerNameByUserID(int nUserID) { return m_pGameData->getPlayerNameByUserID(nUserID); }
int CGameWinApp::IsUnwelcome(int nUserID) { return m_pGameData->isUnwelcome(nUserID); }
int CGameWinApp::IsKnow(int nUserID) { return m_pGameData->isKnow(nUserID); }
int CGameWinApp::IsVisitor(int nUserID) { return m_pGameData->isVisitor(nUserID) ? 1 : 0; }
int CGameWinApp::IsTablePlayer(int nUserID) { return m_pGameData->isTablePlayer(nUserID) ? 1 : 0; }
int CGameWinApp::IsPlayerEnter(int nChairNO) { return m_pGameData->isPlayerEnter(nChairNO) ? 1 : 0; }
std::string CGameWinApp::GetGameIP() { return m_pGameData->getGameIp(); }
std::string CGameWinApp::GetGamePort() { return m_pGameData->getGamePort(); }
std::string CGameWinApp::GetRoomName() { return m_pGameData->getRoomName(); }
std::string CGameWinApp::GetGameName() {
    const char* name = m_pGameData->getGameName();
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // text.
    return name ? name : "";
}
int CGameWinApp::GetRoomOptions() { return m_pGameData->getRoomOptions(); }
int CGameWinApp::GetRoomConfigs() { return m_pGameData->getRoomConfigs(); }
int CGameWinApp::GetGameOptions() { return m_pGameData->getGameOptions(); }
int CGameWinApp::GetGameParam() { return m_pGameData->getGameParam(); }
int CGameWinApp::GetGameData() { return m_pGameData->getGameData(); }
int CGameWinApp::GetRoomTokenID() { return m_pGameData->getRoomTokenID(); }

void CGameWinApp::GetHardID(char* field32) {
    if (!field32) return;
    // The caller must provide at least 32 bytes, the size of the szHardID fields in the requests.
    // They are zeroed first so that no old bytes remain behind a shorter id.
    std::memset(field32, 0, 32);
    m_pGameData->getHardId(field32);
}

// The session data keeps no look-on state: the user always plays.
int CGameWinApp::IsLookOn() { return 0; }

int CGameWinApp::GetGameID() { return m_pGameData->getGameConfig()->getGameId(); }

std::string CGameWinApp::GetLevelByID(int nLevel) { return m_pGameData->getLevelName(nLevel); }

// ---- player flags ----

namespace {

int userTypeBit(GameData* data, int nUserID, int bit) {
    _tagGAMEPLAYER* player = data->getGamePlayerByUserID(nUserID);
    // A user who is not in the player list has none of the flags, so an unknown id gives 0, not an
    // error.
    return player && (player->nUserType & bit) ? 1 : 0;
}

}  // namespace

int CGameWinApp::IsMember(int nUserID) { return userTypeBit(m_pGameData, nUserID, kUserMember); }
int CGameWinApp::IsAdmin(int nUserID) { return userTypeBit(m_pGameData, nUserID, kUserAdmin); }
int CGameWinApp::IsSuperAdmin(int nUserID) { return userTypeBit(m_pGameData, nUserID, kUserSuperAdmin); }

// ---- kinds of room ----

int CGameWinApp::IsPlayDeposit() { return (GetRoomOptions() & kOptionPlayDeposit) ? 1 : 0; }
int CGameWinApp::IsForbidDesert() { return (GetRoomOptions() & kOptionForbidDesert) ? 1 : 0; }
int CGameWinApp::IsRandomRoom() { return (GetRoomConfigs() & kConfigRandomRoom) ? 1 : 0; }
int CGameWinApp::IsCloakingRoom() { return (GetRoomConfigs() & kConfigCloaking) ? 1 : 0; }
int CGameWinApp::IsSoloRoom() { return (GetRoomConfigs() & kConfigSolo) ? 1 : 0; }
int CGameWinApp::IsLeaveAlone() { return (GetRoomConfigs() & kConfigLeaveAlone) ? 1 : 0; }
int CGameWinApp::IsBonusToGameRoom() { return (GetRoomConfigs() & kConfigBonusToGame) ? 1 : 0; }

int CGameWinApp::IsTakeDepositInGame() {
    // The conditional operator binds more loosely than &&, so all three conditions together decide
    // between 1 and 0.
    return !IsLookOn() && IsPlayDeposit() && (GetRoomConfigs() & kConfigTakeDepositInGame) ? 1 : 0;
}

int CGameWinApp::IsAllowAskExit() {
    // A random room refuses at once, before the game's exit state is looked at.
    if (IsRandomRoom()) return 0;
    CGameInfo* info = GetGameInfo();
    // With no game info there is nothing to forbid asking, so the answer is 1; otherwise an exit
    // state of 2 or more gives 0.
    return !info || info->GetExitState() <= 1 ? 1 : 0;
}

// ---- players ----

void CGameWinApp::SetSoloPlayerByGamePlayer(_tagSOLO_PLAYER* s, _tagGAMEPLAYER* g) {
    if (!s || !g) return;
    s->nUserID = g->nUserID;
    s->nUserType = g->nUserType;
    s->nStatus = g->nStatus;
    s->nTableNO = g->nTableNO;
    s->nChairNO = g->nChairNO;
    s->nNickSex = g->nNickSex;
    s->nPortrait = g->nPortrait;
    s->nNetSpeed = g->nNetSpeed;
    s->nClothingID = g->nClothingID;
    s->nDeposit = g->nDeposit;
    s->nPlayerLevel = g->nPlayerLevel;
    s->nScore = g->nScore;
    s->nBreakOff = g->nBreakOff;
    s->nWin = g->nWin;
    s->nLoss = g->nLoss;
    s->nStandOff = g->nStandOff;
    s->nBout = g->nBout;
    s->nTimeCost = g->nTimeCost;
    // Both copy directions rely on these two checks: the names are copied as whole fields, so a
    // size change in either record must fail to compile.
    static_assert(sizeof s->szUsername == sizeof g->szUsername, "user name field");
    static_assert(sizeof s->szNickName == sizeof g->szNickName, "nick name field");
    std::memcpy(s->szUsername, g->szUsername, sizeof s->szUsername);
    std::memcpy(s->szNickName, g->szNickName, sizeof s->szNickName);
}

void CGameWinApp::SetGamePlayerBySoloPlayer(_tagGAMEPLAYER* g, _tagSOLO_PLAYER* s) {
    if (!s || !g) return;
    g->nUserID = s->nUserID;
    g->nUserType = s->nUserType;
    g->nStatus = s->nStatus;
    g->nTableNO = s->nTableNO;
    g->nChairNO = s->nChairNO;
    g->nNickSex = s->nNickSex;
    g->nPortrait = s->nPortrait;
    g->nNetSpeed = s->nNetSpeed;
    g->nClothingID = s->nClothingID;
    g->nDeposit = s->nDeposit;
    g->nPlayerLevel = s->nPlayerLevel;
    g->nScore = s->nScore;
    g->nBreakOff = s->nBreakOff;
    g->nWin = s->nWin;
    g->nLoss = s->nLoss;
    g->nStandOff = s->nStandOff;
    g->nBout = s->nBout;
    g->nTimeCost = s->nTimeCost;
    std::memcpy(g->szUsername, s->szUsername, sizeof g->szUsername);
    std::memcpy(g->szNickName, s->szNickName, sizeof g->szNickName);
    // The level name and the play minutes have no counterpart in the solo record and are derived
    // here. A new derived field of the game player has to be filled here as well.
    const std::string level = GetLevelByID(s->nPlayerLevel);
    copyField(g->szLevelName, level.c_str(), level.size());
    // Whole minutes only: 150 seconds give 2.
    g->nPlayMinutes = s->nTimeCost / 60;
}

void CGameWinApp::replacePlayers(const _tagSOLO_PLAYER* pPlayers, int nCount) {
    // The old list goes first, so players missing from the new one disappear. A null pPlayers
    // therefore leaves the table empty.
    m_pGameData->clearGamePlayer();
    for (int i = 0; pPlayers && i < nCount; ++i) m_pGameData->addGamePlayerBySoloPlayer(&pPlayers[i]);
}

void CGameWinApp::resetDataBySoloTable(_tagSOLO_TABLE* pTable, const _tagSOLO_PLAYER* pPlayers, int nCount) {
    if (!pTable) return;
    // The own chair is looked for among the table's chairs only.
    const int chairs = GetTableChairCount() > 0 ? GetTableChairCount() : gamemsg::kMaxChairs;
    // The search is held to the chairs of the table and to the 12 entries of nUserIDs. On a table
    // of 4 chairs a count of 6 searches 4 entries, and a negative count searches none.
    const int ids =
        std::clamp(nCount, 0, std::min(chairs, static_cast<int>(sizeof pTable->nUserIDs / sizeof pTable->nUserIDs[0])));
    const int own = GetUserID();
    for (int chair = 0; chair < ids; ++chair) {
        // The ids are in chair order, so the index of the own id is the own chair. If the id is
        // not found, the chair number stays as it was.
        if (pTable->nUserIDs[chair] == own) {
            SetChairNO(chair);
            break;
        }
    }
    SetTableNO(pTable->nTableNO);
    // The full nCount is passed on, not the narrowed ids, so pPlayers must really hold that many
    // records.
    replacePlayers(pPlayers, nCount);
}

void CGameWinApp::NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer) {
    // While a game is running, newcomers are ignored unless the room's configuration allows
    // joining a running game.
    if (IsGameRunning() && !(GetRoomConfigs() & kConfigJoinRunningGame)) return;
    // An empty message body is read as a zero-filled record, so a user id of 0 means that no
    // player was sent.
    if (!pPlayer || pPlayer->nUserID <= 0) return;
    // A player seen again replaces his old record.
    m_pGameData->removeGamePlayerByUserId(pPlayer->nUserID);
    m_pGameData->addGamePlayerBySoloPlayer(pPlayer);
}

void CGameWinApp::NTF_PlayerAbort(_tagGAME_ABORT* pAbort) {
    if (!pAbort) return;
    _tagGAMEPLAYER* player = m_pGameData->getGamePlayerByUserID(pAbort->nUserID);
    // The table number must match as well. If a player's record already says table 5, a late abort
    // for table 3 leaves him in the list.
    if (player && player->nTableNO == pAbort->nTableNO) m_pGameData->removeGamePlayerByUserId(pAbort->nUserID);
}

void CGameWinApp::NTF_UserPosition(_tagUser_Position* pPosition) {
    if (!pPosition) return;
    // The count comes from the server while players has 8 entries, so a count of 12 is cut to 8
    // and a negative one to 0.
    const int count = std::clamp(pPosition->nPlayerCount, 0, gamemsg::kMaxChairs);
    replacePlayers(pPosition->players, count);
}

int CGameWinApp::NTF_UserClothing(_tagUser_Clothing* pClothing) {
    if (!pClothing || pClothing->nChairNO < 0 || pClothing->nChairNO > 7 || pClothing->nClothingID < 0) return 0;
    _tagGAMEPLAYER* player = m_pGameData->getGamePlayerByUserID(pClothing->nUserID);
    // The notice must name the chair the player is stored at, and clothing that is already set
    // counts as no change.
    if (!player || player->nChairNO != pClothing->nChairNO || player->nClothingID == pClothing->nClothingID) return 0;
    // In a cloaking room the clothing of other players is neither stored nor reported; only the
    // user's own change passes.
    if (IsCloakingRoom() && !IsLookOn() && pClothing->nUserID != GetUserID()) return 0;
    player->nClothingID = pClothing->nClothingID;
    // A result of 1 tells the caller that the stored record has changed.
    return IsLookOn() ? 0 : 1;
}

int CGameWinApp::NTF_UserBeMember(_tagUser_Bemember* pMember) {
    if (!pMember || pMember->nChairNO < 0 || pMember->nChairNO > 7) return 0;
    _tagGAMEPLAYER* player = m_pGameData->getGamePlayerByUserID(pMember->nUserID);
    if (!player || player->nChairNO != pMember->nChairNO) return 0;
    const int before = player->nUserType;
    if (pMember->bMember) player->nUserType |= kUserMember;
    else player->nUserType &= ~kUserMember;
    // Comparing with the old type reports 1 only when the member bit flipped, so a repeated notice
    // gives 0. The other type bits are kept.
    return player->nUserType != before ? 1 : 0;
}

void CGameWinApp::NotifyGameWin(_tagGAME_WIN* pGameWin) {
    if (!pGameWin) return;
    // The per-chair arrays of the record have 8 entries, so a larger chair count must not drive
    // the loop.
    const int chairs = std::min(GetTableChairCount(), gamemsg::kMaxChairs);
    for (int c = 0; c < chairs; ++c) {
        // Empty chairs and chairs in the mask keep their old figures. A mask of 0x5 skips chairs 0
        // and 2.
        if (!IsPlayerEnter(c) || (pGameWin->dwChairMask & (1u << c))) continue;
        _tagGAMEPLAYER* player = m_pGameData->getGamePlayerByUserID(GetPlayerIDByChairNO(c));
        if (!player) continue;
        player->nPlayerLevel = pGameWin->nLevelIDs[c];
        // The level name from the server may fill all 16 bytes without a terminator, so its field
        // size is passed as the limit.
        copyField(player->szLevelName, pGameWin->szLevelNames[c], sizeof pGameWin->szLevelNames[c]);
        // The new value is rebuilt from the record's old value and difference, not added to the
        // stored one: 1000 and -200 give 800 whatever was stored before.
        player->nScore = pGameWin->nOldScores[c] + pGameWin->nScoreDiffs[c];
        player->nDeposit = pGameWin->nOldDeposits[c] + pGameWin->nDepositDiffs[c];
        player->nBout += 1;
        // The deposit change decides between win, draw and loss in a room played for deposit, the
        // score change elsewhere.
        const int result = IsPlayDeposit() ? pGameWin->nDepositDiffs[c] : pGameWin->nScoreDiffs[c];
        if (result > 0) player->nWin += 1;
        else if (result == 0) player->nStandOff += 1;
        else player->nLoss += 1;
    }
}

void CGameWinApp::NotifyGameStart() {
    m_mapChairNames.clear();
    // The names are copied at the start, so a player whose record NTF_PlayerAbort removes during
    // the game can still be named through getUserName.
    for (int c = 0; c < GetTableChairCount(); ++c) m_mapChairNames[c] = GetUserNameByChairNO(c);
}

std::string CGameWinApp::getUserName(int nChairNO) {
    // Looking up with find keeps an unknown chair from being added to the map, as operator[] would
    // do; such a chair gives an empty name.
    auto it = m_mapChairNames.find(nChairNO);
    return it == m_mapChairNames.end() ? std::string() : it->second;
}

int CSKGameWinApp::IsWaittingThrow() {
    CGameInfo* info = GetGameInfo();
    // The status is a set of bits, so the throw bit is tested with a mask and may be set along
    // with others. Without game info the answer is 0.
    return info && (info->GetStatus() & 0x100) ? 1 : 0;
}
