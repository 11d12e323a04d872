/*
 * Gives the rest of the program one object to ask about the current room, the user and the players
 * at the table. Room and user questions are passed on to the two cores each time, while player
 * records are copies kept in m_tablePlayers: fillGamePlayer starts the list with the user,
 * addGamePlayerBySoloPlayer appends others, and the lookups go through findByUserId and
 * findByChair. The rest covers a cached hardware id, deposit titles, level names and the version
 * text. Level names are there only after onGetLevel has run.
 */
#include "core/GameData.h"

#include <algorithm>
#include <cstring>

#include "core/Charset.h"
#include "core/JniUtils.h"
#include "framework/GameProtocol.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "pay/PayWrap.h"

namespace {

// The hardware id cache: 31 characters and a terminator.
char g_hardId[GameData::kHardIdLength + 1] = {};

bool allZeros(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] != '0') return false;
    return true;
}

// A host identifier is usable unless it is empty or all '0'.
bool usableId(const char* value) {
    const std::size_t length = strnlen(value, kJniIdBufferSize);
    if (length == 0) return false;
    return !allZeros(value, std::min<std::size_t>(length, GameData::kHardIdLength));
}

// Unused bytes are zeroed, but text of N bytes or more fills the field with no terminator:
// "abcdef" in a field of 4 becomes abcd. Readers therefore have to go through fieldText.
template <std::size_t N>
void copyField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Chosen when both arrays have the same size, and copies them byte for byte. Should the sizes ever
// differ, the call silently resolves to the string version, which reads the source up to its
// terminator.
template <std::size_t N>
void copyField(char (&field)[N], const char (&from)[N]) {
    std::memcpy(field, from, N);
}

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string playerName(const _tagGAMEPLAYER* p) {
    if (!p) return "";
    std::string name = fieldText(p->szUsername);
    const std::string nick = fieldText(p->szNickName);
    if (!nick.empty()) name += "[" + nick + "]";
    return name;
}

struct DepositLevel {
    int atLeast;
    const char* name;
};

// From the top; the bounds double from 100 up.
constexpr DepositLevel kDepositLevels[] = {
    {26214400, "numberone"}, {13107200, "supersuper"}, {6553600, "superrich"},    {3276800, "hugerich"},
    {1638400, "rich"},       {819200, "chairman"},     {409600, "vicechairman"},  {204800, "director"},
    {102400, "ceo"},         {51200, "viceceo"},       {25600, "generalmanager"}, {12800, "vicegeneral"},
    {6400, "manager"},       {3200, "vicemanager"},    {1600, "officer"},         {800, "viceofficer"},
    {400, "formalworker"},   {200, "contractlabor"},   {100, "casualworker"},     {0, "waitjob"},
};

}  // namespace

GameData* GameData::s_Instance = nullptr;

GameData* GameData::sharedGameData() {
    if (!s_Instance) s_Instance = new GameData();
    return s_Instance;
}

// Pointers obtained from sharedGameData or from the player lookups are dead after this. The next
// sharedGameData call builds a fresh object, but the hardware id cache lives outside it and
// survives.
void GameData::purgeGameData() {
    delete s_Instance;
    s_Instance = nullptr;
}

// Both core pointers are fetched once and used later without null checks, so the cores have to
// exist before this object and outlive it.
GameData::GameData() : m_pCore(ICore::sharedCore()), m_pHallCore(HallCore::sharedHallCore()) {
    setPayWrap(PayWrap::create());
}

GameData::~GameData() = default;

void GameData::updateMemberInfo() { m_pHallCore->updateMemberInfo(); }

void GameData::setPayWrap(PayWrap* wrap) { m_pPayWrap = wrap; }

// ---- room and user

IRoom* GameData::currentRoom() const { return m_pHallCore->getCurrentRoom(); }

int GameData::getUserId() const { return m_pCore->getUserId(); }
int GameData::getNickSex() const { return m_pCore->getNickSex(); }
int GameData::getTableNo() const { return m_pCore->getTableNo(); }
int GameData::getChairNo() const { return m_pCore->getChairNo(); }
int GameData::getRoomTokenID() const { return m_pCore->getRoomTokenID(); }
std::string GameData::getLastOperatePwd() { return m_pCore->getLastPwd(); }

int GameData::getRoomId() const {
    IRoom* room = currentRoom();
    return room ? room->getRoomId() : -1;
}

#define GAMEDATA_ROOM_WORD(name, getter)  \
    int GameData::name() const {          \
        IRoom* room = currentRoom();      \
        return room ? room->getter() : 0; \
    }

GAMEDATA_ROOM_WORD(getAreaId, getAreaId)
GAMEDATA_ROOM_WORD(getRoomOptions, getOptions)
GAMEDATA_ROOM_WORD(getRoomConfigs, getConfigs)
GAMEDATA_ROOM_WORD(getGameOptions, getGameOptions)
GAMEDATA_ROOM_WORD(getGameParam, getGameParam)
GAMEDATA_ROOM_WORD(getGameData, getGameData)
GAMEDATA_ROOM_WORD(getRoomMinDeposit, getMinDeposit)
GAMEDATA_ROOM_WORD(getRoomMaxDeposit, getMaxDeposit)

#undef GAMEDATA_ROOM_WORD

std::string GameData::getRoomName() const {
    IRoom* room = currentRoom();
    return room ? room->getRoomName() : std::string();
}

// The text is held in m_strGameName so that the pointer remains usable after the call; the next
// call may replace it. Without a room the result is null, where getRoomName gives an empty string.
const char* GameData::getGameName() const {
    IRoom* room = currentRoom();
    if (!room) return nullptr;
    m_strGameName = room->getExeName();
    return m_strGameName.c_str();
}

std::string GameData::getGameIp() const { return m_pHallCore->getGameIp(); }
std::string GameData::getGamePort() const { return m_pHallCore->getGamePort(); }

_tagGAMEPLAYER* GameData::ownRecord() {
    IPlayer* own = m_pCore->getCurPlayer();
    if (!own) return nullptr;
    const int userId = own->getUserId();
    for (auto& p : m_tablePlayers)
        if (p.nUserID == userId) return &p;
    return nullptr;
}

void GameData::setTableNo(int table) {
    m_pCore->setTableNo(table);
    if (_tagGAMEPLAYER* own = ownRecord()) own->nTableNO = table;
}

// The row is updated along with the core because findByChair searches the copied records: without
// this the user would still be found at the old chair. If the user has no row, only the core
// changes.
void GameData::setChairNo(int chair) {
    m_pCore->setChairNo(chair);
    if (_tagGAMEPLAYER* own = ownRecord()) own->nChairNO = chair;
}

// ---- players of the table

void GameData::fillGamePlayer() {
    // Call this before adding the other players: it drops the whole list and leaves at most the
    // user's own row, or none without a current player.
    m_tablePlayers.clear();
    IPlayer* own = m_pCore->getCurPlayer();
    if (!own) return;
    _tagGAMEPLAYER p{};
    p.nUserID = own->getUserId();
    p.nUserType = own->getUserType();
    p.nStatus = own->getStatus();
    p.nTableNO = own->getTableNo();
    p.nChairNO = own->getChairNo();
    p.nNickSex = own->getNickSex();
    p.nPortrait = own->getPortrait();
    p.nNetSpeed = own->getNetSpeed();
    p.nClothingID = own->getClothingId();
    p.nDeposit = own->getDeposit();
    p.nPlayerLevel = own->getPlayerLevel();
    p.nScore = own->getScore();
    p.nBreakOff = own->getBreakOff();
    p.nWin = own->getWin();
    p.nLoss = own->getLoss();
    p.nStandOff = own->getStandOff();
    p.nBout = own->getBout();
    p.nTimeCost = own->getTimeCost();
    p.nPlayMinutes = p.nTimeCost / 60;
    copyField(p.szUsername, own->getUserName());
    copyField(p.szNickName, own->getNickName());
    m_tablePlayers.push_back(p);
}

// There is no check for an existing row. A second record for the same user lands behind the first,
// and lookups keep finding the first, so remove the old row before adding a new one.
void GameData::addGamePlayerBySoloPlayer(const _tagSOLO_PLAYER* solo) {
    if (!solo) return;
    _tagGAMEPLAYER p{};
    p.nUserID = solo->nUserID;
    p.nUserType = solo->nUserType;
    p.nStatus = solo->nStatus;
    p.nTableNO = solo->nTableNO;
    p.nChairNO = solo->nChairNO;
    p.nNickSex = solo->nNickSex;
    p.nPortrait = solo->nPortrait;
    p.nNetSpeed = solo->nNetSpeed;
    p.nClothingID = solo->nClothingID;
    p.nDeposit = solo->nDeposit;
    p.nPlayerLevel = solo->nPlayerLevel;
    p.nScore = solo->nScore;
    p.nBreakOff = solo->nBreakOff;
    p.nWin = solo->nWin;
    p.nLoss = solo->nLoss;
    p.nStandOff = solo->nStandOff;
    p.nBout = solo->nBout;
    p.nTimeCost = solo->nTimeCost;
    p.nPlayMinutes = p.nTimeCost / 60;
    copyField(p.szUsername, solo->szUsername);
    copyField(p.szNickName, solo->szNickName);
    m_tablePlayers.push_back(p);
}

void GameData::clearGamePlayer() { m_tablePlayers.clear(); }

void GameData::removeGamePlayerByChairNo(int chair) {
    auto it = std::find_if(m_tablePlayers.begin(), m_tablePlayers.end(),
                           [chair](const _tagGAMEPLAYER& p) { return p.nChairNO == chair; });
    if (it != m_tablePlayers.end()) m_tablePlayers.erase(it);
}

void GameData::removeGamePlayerByUserId(int userId) {
    auto it = std::find_if(m_tablePlayers.begin(), m_tablePlayers.end(),
                           [userId](const _tagGAMEPLAYER& p) { return p.nUserID == userId; });
    if (it != m_tablePlayers.end()) m_tablePlayers.erase(it);
}

// Table players come before onlookers, who are searched only if lookOn is set. The result points
// into a vector, so adding, removing or clearing players can invalidate it.
const _tagGAMEPLAYER* GameData::findByUserId(int userId, bool lookOn) const {
    for (const auto& p : m_tablePlayers)
        if (p.nUserID == userId) return &p;
    if (lookOn)
        for (const auto& p : m_lookOnPlayers)
            if (p.nUserID == userId) return &p;
    return nullptr;
}

const _tagGAMEPLAYER* GameData::findByChair(int chair) const {
    for (const auto& p : m_tablePlayers)
        if (p.nChairNO == chair) return &p;
    return nullptr;
}

_tagGAMEPLAYER* GameData::getGamePlayerByUserID(int userId) {
    return const_cast<_tagGAMEPLAYER*>(findByUserId(userId, true));
}

int GameData::getPlayerIDByChairNO(int chair) const {
    const _tagGAMEPLAYER* p = findByChair(chair);
    return p ? p->nUserID : -1;
}

int GameData::getChairNOByUserID(int userId) const {
    const _tagGAMEPLAYER* p = findByUserId(userId, true);
    return p ? p->nChairNO : -1;
}

// Onlookers are not searched, and 0 stands for both an unknown user and an empty deposit;
// isTablePlayer tells them apart.
int GameData::getDepositByUserId(int userId) const {
    const _tagGAMEPLAYER* p = findByUserId(userId, false);
    return p ? p->nDeposit : 0;
}

int GameData::getDepositByChairNO(int chair) const {
    const _tagGAMEPLAYER* p = findByChair(chair);
    return p ? p->nDeposit : 0;
}

int GameData::getUserNickSexByChairNO(int chair) const {
    const _tagGAMEPLAYER* p = findByChair(chair);
    return p ? p->nNickSex : -1;
}

bool GameData::isTablePlayer(int userId) const { return findByUserId(userId, false) != nullptr; }
bool GameData::isPlayerEnter(int chair) const { return findByChair(chair) != nullptr; }

bool GameData::isVisitor(int userId) const {
    if (isTablePlayer(userId)) return false;
    return std::any_of(m_lookOnPlayers.begin(), m_lookOnPlayers.end(),
                       [userId](const _tagGAMEPLAYER& p) { return p.nUserID == userId; });
}

int GameData::isUnwelcome(int userId) const {
    const _tagGAMEPLAYER* p = findByUserId(userId, true);
    return p ? p->nUnwelcome : 0;
}

int GameData::isKnow(int userId) const {
    const _tagGAMEPLAYER* p = findByUserId(userId, true);
    return p ? p->nKnow : 0;
}

std::string GameData::getUserNameByID(int userId) const {
    const _tagGAMEPLAYER* p = findByUserId(userId, true);
    return p ? fieldText(p->szUsername) : std::string();
}

std::string GameData::getUserNameByChairNO(int chair) const {
    const _tagGAMEPLAYER* p = findByChair(chair);
    return p ? fieldText(p->szUsername) : std::string();
}

std::string GameData::getPlayerNameByChairNO(int chair) const { return playerName(findByChair(chair)); }
std::string GameData::getPlayerNameByUserID(int userId) const { return playerName(findByUserId(userId, true)); }

// ---- device and hall data

void GameData::resetHardIdCache() { std::memset(g_hardId, 0, sizeof g_hardId); }

// out needs room for kHardIdLength + 1 bytes. The first usable source wins and is cached. If none
// is usable the answer is all zeros, which does not count as cached, so the next call asks the
// sources again.
void GameData::getHardId(char* out) {
    if (!out) return;
    const bool cached = g_hardId[0] != '\0' && !allZeros(g_hardId, kHardIdLength);
    if (!cached) {
        // The zeros also pad a short id to full length: one of 12 characters is followed by 19
        // zeros.
        std::memset(g_hardId, '0', kHardIdLength);
        g_hardId[kHardIdLength] = '\0';
        using Getter = void (*)(char*);
        // The order is the priority; changing it can give the same device a different id.
        static constexpr Getter kSources[] = {JniUtils_getWifiId, JniUtils_getImei, JniUtils_getImsi,
                                              JniUtils_getSimSerialNumber, JniUtils_getHallUniqueID};
        for (Getter source : kSources) {
            char value[kJniIdBufferSize] = {};
            source(value);
            value[kJniIdBufferSize - 1] = '\0';
            if (!usableId(value)) continue;
            const std::size_t n = std::min(std::strlen(value), kHardIdLength);
            std::memcpy(g_hardId, value, n);
            break;
        }
    }
    std::memcpy(out, g_hardId, kHardIdLength);
    out[kHardIdLength] = '\0';
}

// Writes at most 15 characters and a terminator, so out needs 16 bytes; an empty id gives an empty
// string.
void GameData::getPhysAddr(char* out) {
    if (!out) return;
    char mac[kJniIdBufferSize] = {};
    JniUtils_getWifiId(mac);
    const std::size_t n = strnlen(mac, 15);
    std::memcpy(out, mac, n);
    out[n] = '\0';
}

// 1500 misses the 1600 row and meets the 800 row, giving viceofficer. The last row starts at 0, so
// only negative amounts reach liabilities.
const char* GameData::depositLevelAlias(int amount) {
    for (const DepositLevel& level : kDepositLevels)
        if (amount >= level.atLeast) return level.name;
    return "liabilities";
}

// The copy is not limited by a size: out has to hold the longest name, generalmanager, with its
// terminator, which is 15 bytes.
void GameData::getDepositLevelAlitas(int amount, char* out) const {
    if (!out) return;
    const char* name = depositLevelAlias(amount);
    std::memcpy(out, name, std::strlen(name) + 1);
}

// Conversion has to come before the split: the second byte of a GBK character can equal '|', while
// in UTF-8 no byte of a multi-byte character can. Names are appended, so a second text extends the
// list.
void GameData::onGetLevel(const char* gbText) {
    if (!gbText) return;
    const std::string text =
        Charset::convertToString(Charset::kGbkToUtf8, gbText, static_cast<long>(std::strlen(gbText)));
    std::size_t start = 0;
    // A name counts only when a bar closes it: "A|B|" gives A and B, and text after the last bar
    // is ignored.
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        m_levelNames.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// The sign is tested before the cast, which would turn -1 into a huge index. An index with no
// loaded name gives an empty string.
std::string GameData::getLevelName(int n) const {
    if (n < 0 || n > kMaxLevelIndex || static_cast<std::size_t>(n) >= m_levelNames.size()) return "";
    return m_levelNames[static_cast<std::size_t>(n)];
}

std::string GameData::getVersionDescription() const {
    return std::string(m_szVersionDescription, strnlen(m_szVersionDescription, sizeof m_szVersionDescription));
}

void GameData::setVersionDescription(const char* text) {
    std::memset(m_szVersionDescription, 0, sizeof m_szVersionDescription);
    if (!text) return;
    // Cut on a character boundary: the text is UTF-8 from the version service.
    const std::size_t length = std::strlen(text);
    // The limit is one byte below the buffer size, so the last byte stays zero as the terminator.
    std::memcpy(m_szVersionDescription, text,
                MyCharset::utf8CutLength(text, length, sizeof m_szVersionDescription - 1));
}
