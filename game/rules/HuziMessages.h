// The Huzi game's message ids on the game connection and the records of the
// table services (likes, stars, tasks). Move messages travel inside the free
// game message (out 229510, in 229500); service messages are ids of their
// own. Little-endian int32 fields.
#pragma once

#include "framework/GameProtocol.h"

namespace huzimsg {

enum MessageId : int {
    // Moves, inside the free game message.
    kSystemFirst = 19840324,
    kSystemLast = 19840332,
    kReplayTable = 19840325,  // out, empty: replay the table after re-entering
    kClockTick = 19840327,    // out, empty: keep-alive tick of the turn clock
    kLocalFirst = 19840335,
    kLocalLast = 19840337,
    kQiPai = 19840340,
    kThrowCard = 19840341,
    kTurnCard = 19840342,
    kOperate = 19840343,
    kShowWait = 19840344,
    kPass = 19840345,
    kHu = 19840346,
    // Services, ids of their own.
    kUpPlayer = 19840348,
    kUpPlayerResult = 19840349,
    kZanInfo = 19840350,
    kCollectScore = 19840351,
    kScoreCollected = 19840352,
    kLastScore = 19840353,
    kFinishTask = 19840354,
    kTaskInfo = 19840356,
    kTaskGain = 19840357,
    kHallTaskInfo = 19840358,
    kHallTaskGain = 19840359,
    kTakeSafeDepositEx = 19840360,
};

}  // namespace huzimsg

// Result of an up (a like) given to a player (56 bytes).
struct tagUpPlayerRes_t {
    int nFromChair;      // 0
    int nToChair;        // 4
    int nUpCount;        // 8: ups the receiving chair has
    int bNewUp;          // 12
    int bLocal;          // 16: built by the client; a server record with it set is not passed on
    int nGivenToday;     // 20
    int nDailyLimit;     // 24
    int bAlreadyGiven;   // 28
    int bTask1Finished;  // 32
    int bTask2Finished;  // 36
    int nReserved[4];    // 40
};
GAME_RECORD_SIZE(tagUpPlayerRes_t, 56);
GAME_FIELD_AT(tagUpPlayerRes_t, bLocal, 16);

struct tagZanInfo_t {
    int nUpCounts[3];    // 0: ups each chair has
    int nGivenToday[3];  // 12
    int nDailyLimit;     // 24
};
GAME_FIELD_AT(tagZanInfo_t, nDailyLimit, 24);

struct tagScoreCollect_t {
    int nStars;
};

struct tagFinishTask_t {
    int nTaskIndex;  // 0..5
};

// One task (20 bytes); entry k holds task id k + 1.
struct tagTASK_ENTRY {
    int nTaskID;
    int nProgress;
    int bRewardTaken;
    int nReward;  // silver
    int nTarget;
};
GAME_RECORD_SIZE(tagTASK_ENTRY, 20);

constexpr int kTaskEntries = 15;

struct tagTASK_INFO {
    int nUserID;                        // 0
    int nRoomID;                        // 4
    int nTableNO;                       // 8
    int nChairNO;                       // 12
    int nTaskCount;                     // 16
    tagTASK_ENTRY tasks[kTaskEntries];  // 20
};
GAME_RECORD_SIZE(tagTASK_INFO, 320);

struct tagTASK_GAIN {
    int nUserID;                        // 0
    int nRoomID;                        // 4
    int nTableNO;                       // 8
    int nChairNO;                       // 12
    int nTaskCount;                     // 16
    int nTaskID;                        // 20: the claimed task
    int nResult;                        // 24: nonzero = success
    tagTASK_ENTRY tasks[kTaskEntries];  // 28
};
GAME_RECORD_SIZE(tagTASK_GAIN, 328);

// The kind of show-off after a win (0..8).
enum tagShowoffType {
    SHOWOFF_POINTS = 0,
    SHOWOFF_HEAVEN_HU = 1,
    SHOWOFF_LAST_CARD = 2,
    SHOWOFF_BIG = 3,
    SHOWOFF_SMALL = 4,
    SHOWOFF_STREAK = 5,
    SHOWOFF_RED = 6,
    SHOWOFF_BLACK = 7,
    SHOWOFF_ONE_RED = 8,
};
