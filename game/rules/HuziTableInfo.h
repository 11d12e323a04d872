// Table information records of the Huzi game as far as the rule tables keep
// them (little-endian int32 fields; bytes not named are carried unchanged).
#pragma once

#include <cstddef>

// Start record of a game (224 bytes).
struct _tagGAME_START_INFO {
    int nReserved0[8];   // 0
    int nBoutCount;      // 32: games played at this table
    int nBaseDeposit;    // 36
    int nBaseScore;      // 40
    int nReserved44;     // 44
    int nForbidDesert;   // 48
    int nBanker;         // 52
    int nCurrentChair;   // 56
    int nStatus;         // 60: status bits
    int nThrowWait;      // 64: seconds on the turn clock
    int nAutoPassTime;   // 68
    int nOfflineTime;    // 72
    int nCardCount;      // 76: cards in the receiving chair's hand
    int nCardIDs[32];    // 80: the receiving chair's hand, -1 for empty places
    int nClockElapsed;   // 208
    int nReserved212;    // 212
    int nEnterExtra[2];  // 216
};
static_assert(sizeof(_tagGAME_START_INFO) == 224, "start record");
static_assert(offsetof(_tagGAME_START_INFO, nBoutCount) == 32, "start record");
static_assert(offsetof(_tagGAME_START_INFO, nStatus) == 60, "start record");
static_assert(offsetof(_tagGAME_START_INFO, nCardIDs) == 80, "start record");
static_assert(offsetof(_tagGAME_START_INFO, nClockElapsed) == 208, "start record");
static_assert(offsetof(_tagGAME_START_INFO, nEnterExtra) == 216, "start record");

using _tagZELT_GAME_START_INFO = _tagGAME_START_INFO;

// One card of the table (32 bytes).
struct _tagHUZI_CARD_INFO {
    int nCardID;        // 0
    int nReserved4[3];  // 4
    int nPlace;         // 16: 0 nowhere, 1 hand, 2 thrown, 3 discard row, 4 laid group, 9 turned
    int nChairNO;       // 20
    int nReserved24;    // 24
    int nUnitIndex;     // 28: group index (place 4)
};
static_assert(sizeof(_tagHUZI_CARD_INFO) == 32, "card record");
static_assert(offsetof(_tagHUZI_CARD_INFO, nPlace) == 16, "card record");
static_assert(offsetof(_tagHUZI_CARD_INFO, nUnitIndex) == 28, "card record");

// One chair's player block (40 bytes).
struct _tagHUZI_PLAYER_INFO {
    int nReserved0;
    int nCardCount;  // 4: cards in the chair's hand
    int nReserved8[8];
};
static_assert(sizeof(_tagHUZI_PLAYER_INFO) == 40, "player block");

// Table information of a table of n chairs; the plain variant's has 3
// (4364 bytes), the product variant's 4 (4444 bytes).
template <int Chairs>
struct HUZI_TABLE_INFO {
    _tagGAME_START_INFO startInfo;   // 0
    int nPublicChair;                // 224: -1 from the start of every game
    unsigned char reserved228[276];  // 228
    int nNewRecord;                  // 504: 1 in a newly built record
    int nChairStatus[8];             // 508: bit value 2: ready
    _tagHUZI_CARD_INFO cards[80];    // 540
    int nUnitKinds[Chairs][8];       // 3100: kind of each laid group by group index
    int nHuPoints[Chairs][2];        // points as the owner and as the others see them
    unsigned char reservedPoints[1008];
    _tagHUZI_PLAYER_INFO players[Chairs];
    unsigned char reservedEnd[16];
};

using _tagGAME_TABLE_INFO = HUZI_TABLE_INFO<3>;
using _tagZELT_GAME_TABLE_INFO = HUZI_TABLE_INFO<4>;

static_assert(sizeof(_tagGAME_TABLE_INFO) == 4364, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, nPublicChair) == 224, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, nNewRecord) == 504, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, nChairStatus) == 508, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, cards) == 540, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, nUnitKinds) == 3100, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, nHuPoints) == 3196, "table information");
static_assert(offsetof(_tagGAME_TABLE_INFO, players) == 4228, "table information");
static_assert(sizeof(_tagZELT_GAME_TABLE_INFO) == 4444, "table information");
static_assert(offsetof(_tagZELT_GAME_TABLE_INFO, nUnitKinds) == 3100, "table information");
static_assert(offsetof(_tagZELT_GAME_TABLE_INFO, nHuPoints) == 3228, "table information");
static_assert(offsetof(_tagZELT_GAME_TABLE_INFO, players) == 4268, "table information");
