// Message ids, pending-operation codes and the fixed-size records of the game
// server protocol shared by every card table. Bodies are little-endian
// records of int32 fields and zero-padded GBK texts; a request body is
// zero-filled before its fields are written.
//
// Incoming records are never read in place: the notification side copies a
// body into a zero-filled record of the type it expects (see copyBody), so a
// short body reads as zeros and a long one is cut at the record's size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/SkTable.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the game records are laid out for a little-endian host"
#endif

#define GAME_FIELD_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field " offset")
#define GAME_RECORD_SIZE(T, size) static_assert(sizeof(T) == (size), #T " size")

namespace gamemsg {

// Requests of the game connection.
enum RequestId : int {
    kCheckVersion = 300001,
    kEnterGame = 200110,
    kGamePulse = 201020,
    kLeaveGame = 201120,
    kLeaveGameEx = 201125,
    kQueryBreak = 201130,
    kGetTableInfo = 201140,
    kStartGame = 201160,
    kStartGameEx = 201165,
    kChatToTableEx = 201211,
    kAskNewTableChair = 201300,
    kAskReRandomTable = 201302,
    kApplyWelfare = 214000,  // the Huzi tables' form
    kApplyWelfareEx = 214001,
    kGetWelfareConfig = 214010,
    kDrawLottery = 214102,
    kAppEnterBackground = 300050,
    kAppEnterForeground = 300051,
    kLookSafeDeposit = 200040,
    kTakeSafeDeposit = 200041,
    kSaveDeposit = 200042,
    kTakeRndKey = 200043,
    kLookBackDeposit = 200044,
    kTakeBackDeposit = 200045,
    kSaveBackDeposit = 200046,
    kAuctionBanker = 221070,
    kThrowCards = 221080,
    kPassCards = 223000,
    kSendGameMsg = 229510,  // free game message, out
    kWaitTooLong = 229521,
};

// Replies and notifications of the game connection.
enum NotifyId : int {
    kOperateSucceeded = 10,
    kOperateFailed = 10100,
    kErrorInfo = 60031,
    kInputLimitDaily = 60086,
    kCallPlayer = 201200,
    kChatToTable = 201210,
    kEnterFailed = 210060,
    kEnterFailed2 = 210070,
    kEnterRefused = 210078,
    kLeaveTooFast = 210085,
    kLeaveRefused = 210086,
    kEnterGameOK = 210200,
    kEnterGameDXXW = 210210,  // entered a game under way
    kEnterGameIDLE = 210220,  // entered an idle table
    kEnterMatchError = 210530,
    kStartFailedNotEnough = 210541,
    kStartFailedTooHigh = 210542,
    kGameAbort = 211000,
    kPlayerAbort = 211010,
    kPlayerEnter = 211011,
    kLookOnAbort = 211020,
    kLookOnEnter = 211025,
    kStartSoloTable = 211028,
    kAllStandBy = 211030,
    kGameStartInfo = 211040,  // the variants' start record
    kGameWinResult = 211080,  // the variants' game-over record
    kDepositNotEnough = 211110,
    kScoreNotEnough = 211130,
    kScoreTooHigh = 211132,
    kUserBoutTooHigh = 211134,
    kTableBoutTooHigh = 211136,
    kOutOfOpenTime = 211137,
    kGameUnableToContinue = 211138,
    kCreateMatchTable = 211150,
    kFreshRankList = 211170,
    kMatchStart = 211199,
    kChatFromTable = 211200,
    kMatchCanceled = 211201,
    kMatchSignUped = 211202,
    kMatchSignUpOK = 211203,
    kMatchGiveUpOK = 211204,
    kMatchSignUpFail = 211205,
    kMatchGiveUpFail = 211206,
    kWaitFinal = 211210,
    kUserStatus = 211220,
    kMatchOverTime = 211230,
    kPlayerOffline = 211240,
    kUserDetail = 211241,
    kMatchSignCount = 211242,
    kMatchKickOff = 211243,
    kWaitArrangeTable = 211300,
    kMatchUnableToContinue = 211410,
    kUserClothing = 211430,
    kUserBeMember = 211440,
    kUserDepositEvent = 211600,
    kUserPosition = 211700,
    kKickOffIdlePlayer = 211800,
    kLotteryRead = 214100,
    kLotteryWrite = 214101,
    kLotteryDraw = 214102,
    kBroadCast = 214103,
    kStartGameNotify = 201160,
    kBankerAuction = 221165,
    kAuctionFinished = 221168,
    kCardsThrow = 221170,
    kCardsPass = 223100,
    kGameMsg = 229500,  // free game message, in
    kAskCardView = 229550,
    kCardViewAllowed = 229570,
    kCardsInfo = 229580,
};

// Operation codes of the one pending operation (0: nothing pending).
enum PendingOp : int {
    kOpNone = 0,
    kOpCheckVersion = 1,
    kOpEnterGame = 2,
    kOpEnterDXXW = 3,
    kOpEnterIdle = 4,
    kOpStartGame = 5,
    kOpReRandomTable = 6,
    kOpLeaveGame = 7,
    kOpNewTableChair = 8,
    kOpTableInfo = 9,
    kOpLookSafeDeposit = 10,
    kOpLookBackDeposit = 11,
    kOpTakeSafeDepositEx = 12,
    kOpTakeSafeDeposit = 13,
    kOpTakeBackDeposit = 14,
    kOpSaveDeposit = 15,
    kOpSaveBackDeposit = 16,
    kOpTakeRndKey = 17,
    kOpQueryBreak = 18,
    kOpWelfareConfig = 19,
    kOpApplyWelfare = 20,
    kOpWelfareLook = 21,  // a safe-box look made for the welfare test
    kOpThrowCards = 23,
    kOpPassCards = 24,
    kOpAuctionBanker = 25,
};

// Result code of a safe-box request the room does not allow at the table.
constexpr int kSafeBoxNoThisFunction = 60017;

// Chairs a table record can name (chair masks, per-chair arrays).
constexpr int kMaxChairs = 8;

}  // namespace gamemsg

// The pending-operation record: the sequence number the client gave the
// request that awaits its answer, and that request's operation code.
struct Response {
    int seq = 0;
    int op = 0;
};

// A zero-filled T holding the first bytes of body (at most sizeof(T)).
template <class T>
T copyBody(const void* body, std::size_t length) {
    T out;
    std::memset(&out, 0, sizeof out);
    if (body && length) std::memcpy(&out, body, std::min(length, sizeof out));
    return out;
}

// The text of a fixed field up to its first NUL, never past the field.
template <std::size_t N>
std::size_t fieldLength(const char (&field)[N]) {
    const void* nul = std::memchr(field, 0, N);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N;
}

// One player of a table as the game server sends it (136 bytes).
struct _tagSOLO_PLAYER {
    int nUserID;          // 0
    int nUserType;        // 4: 0x1 member, 0x1000 administrator, 0x2000 super administrator
    int nStatus;          // 8
    int nTableNO;         // 12
    int nChairNO;         // 16
    int nNickSex;         // 20
    int nPortrait;        // 24
    int nNetSpeed;        // 28
    int nClothingID;      // 32
    char szUsername[32];  // 36
    char szNickName[16];  // 68
    int nDeposit;         // 84
    int nPlayerLevel;     // 88
    int nScore;           // 92
    int nBreakOff;        // 96
    int nWin;             // 100
    int nLoss;            // 104
    int nStandOff;        // 108
    int nBout;            // 112
    int nTimeCost;        // 116: seconds
    int nReserved[4];     // 120
};
GAME_RECORD_SIZE(_tagSOLO_PLAYER, 136);
GAME_FIELD_AT(_tagSOLO_PLAYER, szUsername, 36);
GAME_FIELD_AT(_tagSOLO_PLAYER, szNickName, 68);
GAME_FIELD_AT(_tagSOLO_PLAYER, nDeposit, 84);
GAME_FIELD_AT(_tagSOLO_PLAYER, nTimeCost, 116);

// Head of a solo table (60 bytes); the player records follow it.
struct _tagSOLO_TABLE {
    int nReserved;     // 0
    int nTableNO;      // 4
    int nUserCount;    // 8
    int nUserIDs[12];  // 12: in chair order, unused entries 0
};
GAME_RECORD_SIZE(_tagSOLO_TABLE, 60);
GAME_FIELD_AT(_tagSOLO_TABLE, nUserCount, 8);
GAME_FIELD_AT(_tagSOLO_TABLE, nUserIDs, 12);

// Enter-game request 200110 (108 bytes; the own solo player follows it in a
// solo room).
struct _tagENTER_GAME_EX {
    int nUserID;        // 0
    int nUserType;      // 4
    int nGameID;        // 8
    int nRoomID;        // 12
    int nTableNO;       // 16
    int nChairNO;       // 20
    char szHardID[32];  // 24
    int bLookOn;        // 56
    int nReserved1[3];  // 60
    int nUserConfig;    // 72
    int nReserved2[3];  // 76
    int nRoomTokenID;   // 88
    int nNetworkType;   // 92
    int nReserved3[3];  // 96
};
GAME_RECORD_SIZE(_tagENTER_GAME_EX, 108);
GAME_FIELD_AT(_tagENTER_GAME_EX, szHardID, 24);
GAME_FIELD_AT(_tagENTER_GAME_EX, bLookOn, 56);
GAME_FIELD_AT(_tagENTER_GAME_EX, nUserConfig, 72);
GAME_FIELD_AT(_tagENTER_GAME_EX, nRoomTokenID, 88);
GAME_FIELD_AT(_tagENTER_GAME_EX, nNetworkType, 92);

// Head of the free game message (20 bytes); the payload follows it.
struct _tagGAME_MSG {
    int nRoomID;    // 0
    int nUserID;    // 4
    int nMsgID;     // 8: the game's own message id
    int nReserved;  // 12
    int nDatalen;   // 16: payload length in bytes
};
GAME_RECORD_SIZE(_tagGAME_MSG, 20);
GAME_FIELD_AT(_tagGAME_MSG, nDatalen, 16);

// Head of every game-over record (424 bytes).
struct _tagGAME_WIN {
    int nResultKind;           // 0: 1 a chair won, 2 nobody won
    int nReserved4[22];        // 4
    int nOdds;                 // 92
    int nOldScores[8];         // 96
    int nOldDeposits[8];       // 128
    int nScoreDiffs[8];        // 160
    int nDepositDiffs[8];      // 192
    int nTableFees[8];         // 224
    int nLevelIDs[8];          // 256
    char szLevelNames[8][16];  // 288
    int nReserved416;          // 416
    unsigned int dwChairMask;  // 420: chairs that are not counted (bit n for chair n)
};
GAME_RECORD_SIZE(_tagGAME_WIN, 424);
GAME_FIELD_AT(_tagGAME_WIN, nOdds, 92);
GAME_FIELD_AT(_tagGAME_WIN, nOldScores, 96);
GAME_FIELD_AT(_tagGAME_WIN, nOldDeposits, 128);
GAME_FIELD_AT(_tagGAME_WIN, nScoreDiffs, 160);
GAME_FIELD_AT(_tagGAME_WIN, nDepositDiffs, 192);
GAME_FIELD_AT(_tagGAME_WIN, nTableFees, 224);
GAME_FIELD_AT(_tagGAME_WIN, nLevelIDs, 256);
GAME_FIELD_AT(_tagGAME_WIN, szLevelNames, 288);
GAME_FIELD_AT(_tagGAME_WIN, dwChairMask, 420);

// A game or a player aborted (211000, 211010).
struct _tagGAME_ABORT {
    int nUserID;          // 0
    int nChairNO;         // 4
    int bForce;           // 8
    int nReserved[2];     // 12
    int nDepositPenalty;  // 20
    int nScorePenalty;    // 24
    int nTableNO;         // 28
};
GAME_RECORD_SIZE(_tagGAME_ABORT, 32);
GAME_FIELD_AT(_tagGAME_ABORT, nTableNO, 28);

// A chair pressed start (201160).
struct _tagSTART_GAME {
    int nUserID;   // 0
    int nRoomID;   // 4
    int nTableNO;  // 8
    int nChairNO;  // 12
};
GAME_RECORD_SIZE(_tagSTART_GAME, 16);

// The players of the table after a change of table (211700); on the wire the
// head is followed by the count's player records.
constexpr int kUserPositionPlayersAt = 68;
struct _tagUser_Position {
    int nUserID;                                   // 0
    int nRoomID;                                   // 4
    int nTableNO;                                  // 8
    int nChairNO;                                  // 12
    int nPlayerCount;                              // 16
    int nChairStatus[8];                           // 20: bit value 2: ready
    int nReserved[4];                              // 52
    _tagSOLO_PLAYER players[gamemsg::kMaxChairs];  // 68
};
GAME_FIELD_AT(_tagUser_Position, nPlayerCount, 16);
GAME_FIELD_AT(_tagUser_Position, nChairStatus, 20);
GAME_FIELD_AT(_tagUser_Position, players, kUserPositionPlayersAt);

// The solo-table notification 211028: the head, then the players from 64,
// then the variant's start data.
constexpr int kSoloTablePlayersAt = 64;
struct _tagSOLO_TABLE_NOTIFY {
    _tagSOLO_TABLE head;          // 0
    int nReserved;                // 60
    _tagSOLO_PLAYER players[12];  // 64
};
GAME_FIELD_AT(_tagSOLO_TABLE_NOTIFY, players, kSoloTablePlayersAt);

struct _tagUser_Clothing {
    int nUserID;
    int nChairNO;  // 0..7
    int nClothingID;
};
GAME_RECORD_SIZE(_tagUser_Clothing, 12);

struct _tagUser_Bemember {
    int nUserID;
    int nChairNO;  // 0..7
    int bMember;
};
GAME_RECORD_SIZE(_tagUser_Bemember, 12);

// A deposit changed outside the game (211600).
struct _tagUser_DepositEvent {
    int nUserID;    // 0
    int nChairNO;   // 4
    int bApply;     // 8
    int nReserved;  // 12
    int nDeposit;   // 16
};
GAME_RECORD_SIZE(_tagUser_DepositEvent, 20);

// Chat sent to the table (201210); the request 201211 has the same layout.
struct _tagCHAT_TO_TABLE {
    int nUserID;         // 0
    int nRoomID;         // 4
    int nTableNO;        // 8
    int nChairNO;        // 12
    char szHardID[32];   // 16
    char szChatMsg[80];  // 48
};
GAME_RECORD_SIZE(_tagCHAT_TO_TABLE, 128);
GAME_FIELD_AT(_tagCHAT_TO_TABLE, szChatMsg, 48);

// Chat from the table (211200).
struct _tagCHAT_FROM_TABLE {
    int nUserID;          // 0
    int nRoomID;          // 4
    int dwFlags;          // 8: kind
    int nReserved[6];     // 12
    char szChatMsg[256];  // 36
};
GAME_FIELD_AT(_tagCHAT_FROM_TABLE, dwFlags, 8);
GAME_FIELD_AT(_tagCHAT_FROM_TABLE, szChatMsg, 36);

// Start or table refused for the deposit (211110, 210541, 210542).
struct _tagDEPOSIT_NOT_ENOUGH {
    int nUserID;      // 0
    int nReserved;    // 4
    int nDeposit;     // 8: own deposit
    int nMinDeposit;  // 12: required
};
GAME_RECORD_SIZE(_tagDEPOSIT_NOT_ENOUGH, 16);

struct _tagDEPOSIT_TOO_HIGH {
    int nUserID;      // 0
    int nReserved;    // 4
    int nDeposit;     // 8: own deposit
    int nMaxDeposit;  // 12: allowed maximum
};
GAME_RECORD_SIZE(_tagDEPOSIT_TOO_HIGH, 16);

// Score refused (211130, 211132).
struct _tagSCORE_NOT_ENOUGH {
    int nUserID;
    int nReserved[3];
};
using _tagSCORE_TOO_HIGH = _tagSCORE_NOT_ENOUGH;

struct _tagUSER_BOUT_TOO_HIGH {
    int nUserID;  // 0
    int nReserved[2];
    int nBoutLimit;  // 12
};
GAME_FIELD_AT(_tagUSER_BOUT_TOO_HIGH, nBoutLimit, 12);

struct _tagTABLE_BOUT_TOO_HIGH {
    int nReserved[2];
    int nBoutLimit;  // 8
    int nReserved2;
};
GAME_FIELD_AT(_tagTABLE_BOUT_TOO_HIGH, nBoutLimit, 8);

// Daily limit of silver moved into the game (60086).
struct _tagINPUT_LIMIT_DAILY {
    int nInputToday;  // 0: counted today
    int nLimit;       // 4
};

// A server text (60031).
struct _tagErrorInfo {
    int nReserved[4];
    char szMsg[256];  // 16
};
GAME_FIELD_AT(_tagErrorInfo, szMsg, 16);

struct _tagLOTTERY_DRAW_OK {
    int nUserID;        // 0
    int nResult;        // 4
    int nPrizeAmount;   // 8
    int nLeftCount;     // 12
    int nUsedCount;     // 16
    int nGamesPlayed;   // 20
    int nGamesPerDraw;  // 24
    int nMaxCount;      // 28
    char szPrize[16];   // 32
    char szCode[32];    // 48
};
GAME_FIELD_AT(_tagLOTTERY_DRAW_OK, szPrize, 32);
GAME_FIELD_AT(_tagLOTTERY_DRAW_OK, szCode, 48);

struct _tagLOTTERY_READ_OK {
    int nUserID;        // 0
    int nLeftCount;     // 4
    int nGamesPlayed;   // 8
    int nGamesPerDraw;  // 12
    int nMaxCount;      // 16
    int nUsedCount;     // 20
    int nReserved[4];   // 24
    char szMsg[256];    // 40
};
GAME_FIELD_AT(_tagLOTTERY_READ_OK, szMsg, 40);

struct _tagLOTTERY_WRITE_OK {
    int nUserID;        // 0
    int nMaxCount;      // 4
    int nGamesPerDraw;  // 8
    int nLeftCount;     // 12
    int nGamesPlayed;   // 16
    int nUsedCount;     // 20
    char szMsg[256];    // 24
};
GAME_FIELD_AT(_tagLOTTERY_WRITE_OK, szMsg, 24);

struct _tagBROAD_CAST {
    int nReserved[4];   // 0
    int nKind;          // 16
    char szSender[32];  // 20
    char szMsg[256];    // 52
};
GAME_FIELD_AT(_tagBROAD_CAST, szSender, 20);
GAME_FIELD_AT(_tagBROAD_CAST, szMsg, 52);

// Cards thrown (request 221080, notification 221170): the head, then the
// throw; 64 + 4 x card count bytes travel.
struct _tagCARDS_THROW {
    int nUserID;           // 0
    int nRoomID;           // 4
    int nTableNO;          // 8
    int nChairNO;          // 12: thrower
    int nReserved16;       // 16
    int nNextChair;        // 20
    int nReserved24;       // 24
    int nWaitTime;         // 28: seconds of the next turn
    int nReserved32[4];    // 32
    _tagUNITE_TYPE unite;  // 48
};
GAME_RECORD_SIZE(_tagCARDS_THROW, 320);
GAME_FIELD_AT(_tagCARDS_THROW, unite, 48);
static_assert(offsetof(_tagCARDS_THROW, unite) + offsetof(_tagUNITE_TYPE, nCardCount) == 60, "throw count");
static_assert(offsetof(_tagCARDS_THROW, unite) + offsetof(_tagUNITE_TYPE, nCardIDs) == 64, "throw ids");
constexpr int kCardsThrowHead = 64;

// A pass (request 223000, notification 223100).
struct _tagCARDS_PASS {
    int nUserID;         // 0
    int nRoomID;         // 4
    int nChairNO;        // 8: the chair that passed
    int nTableNO;        // 12
    int nNextChair;      // 16
    int bNextFirst;      // 20: the next chair leads freely
    int nReserved24[2];  // 24
    int nWaitTime;       // 32
    int nReserved36[5];  // 36
};
GAME_RECORD_SIZE(_tagCARDS_PASS, 56);
GAME_FIELD_AT(_tagCARDS_PASS, nNextChair, 16);
GAME_FIELD_AT(_tagCARDS_PASS, nWaitTime, 32);

struct _tagBANKER_AUCTION {
    int nUserID;   // 0
    int nChairNO;  // 4
    int nReserved[2];
};

struct _tagAUCTION_FINISHED {
    int nBanker;  // 0: the new banker, who moves first
    int nReserved[3];
};

struct _tagKICKOFF_IDLEPLAYER {
    int nUserID;
    int nReserved[3];
};
