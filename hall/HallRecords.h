// Fixed-size wire records of the hall and room servers: little-endian 32-bit
// integers and zero-padded GBK texts. Fields this program does not read are
// kept as reserved bytes so that copies carry them unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

// The area record is 108 bytes: eleven integers take bytes 0 to 43, the name the 64 after them.
// Members need at most 4-byte alignment, so there are no padding gaps and a byte copy carries the
// whole record.
struct _tagAREA {
    int32_t nAreaID;
    int32_t nAreaType;
    int32_t nSubType;
    int32_t nStatus;
    int32_t nLayOrder;
    int32_t nOptions;
    int32_t nFontColor;
    int32_t nIconID;
    int32_t nGifID;
    int32_t nGameID;
    int32_t nServerID;
    char szAreaName[64];
};

// Integers fill bytes 0 to 195, then come five texts, one more integer at 388 and 28 reserved
// bytes up to 420. A member added in the middle would shift those after it; one carved out of
// reserved keeps both the offsets and the total.
struct _tagROOM {
    int32_t nRoomID;
    int32_t nRoomType;
    int32_t nSubType;
    int32_t nStatus;
    int32_t nLayOrder;
    int32_t nOptions;
    int32_t nFontColor;
    int32_t nIconID;
    int32_t nGifID;
    int32_t nGameID;
    int32_t nGameVID;
    int32_t nGameDBID;
    int32_t nMatchID;
    int32_t nAreaID;
    // Fourteen integers precede this one, hence byte 56. It is a number, while ICore::connectRoom
    // takes its port as text, so a port passed there has to be converted first.
    int32_t nPort;
    int32_t nGamePort;
    int32_t nTableID;
    int32_t nTableIDPlay;
    int32_t nTableStyle;
    int32_t nBoyClothing;
    int32_t nGirlClothing;
    int32_t nTableCount;
    int32_t nChairCount;
    int32_t nUsersOnline;
    int32_t nMinScore;
    int32_t nMaxScore;
    int32_t nMinPlayScore;
    int32_t nMaxPlayScore;
    int32_t nMinDeposit;
    int32_t nMaxDeposit;
    int32_t nMinLevel;
    int32_t nMinExperience;
    int32_t nMaxUsers;
    int32_t nExeMajorVer;
    int32_t nExeMinorVer;
    int32_t nInactiveSecond;
    int32_t nHallBuildNO;
    int32_t nGiftScore;
    int32_t nGiftDeposit;
    int32_t nGameParam;
    int32_t nGameData;
    int32_t nMinSalarySecond;
    int32_t nMaxSalarySecond;
    int32_t nUnitSalary;
    int32_t nMinBoutSecond;
    int32_t nMaxBoutSecond;
    // Signed, so a value with its top bit set is negative: test bits with a mask and cast to
    // unsigned before shifting right.
    int32_t dwConfigs;
    int32_t dwManages;
    int32_t dwGameOptions;
    char szRoomName[32];
    char szGameIP[32];
    char szPassword[32];
    char szWWW[64];
    char szExeName[32];
    int32_t nActivityClothings;
    char reserved[28];
};

// Nine integers, 48 bytes of text and nine more integers make 36 + 48 + 36 = 120 named bytes; the
// reserved part brings the record to 448.
struct _tagPLAYER {
    int32_t nUserID;
    int32_t nUserType;
    int32_t nStatus;
    int32_t nTableNO;
    int32_t nChairNO;
    int32_t nNickSex;
    int32_t nPortrait;
    int32_t nNetSpeed;
    int32_t nClothingID;
    char szUsername[32];
    char szNickName[16];
    int32_t nDeposit;
    int32_t nPlayerLevel;
    int32_t nScore;
    int32_t nBreakOff;
    int32_t nWin;
    int32_t nLoss;
    int32_t nStandOff;
    int32_t nBout;
    int32_t nTimeCost;
    // kEnterRoomPlayerBytes is 128, so the part in the enter-room reply ends 8 bytes into this
    // array.
    char reserved[328];
};

struct _tagLOGON_SUCCEED {
    int32_t nUserID;
    int32_t nNickSex;
    int32_t nPortrait;
    // ICore::updateUserMemberInfo ORs 0x2 into this: 1 becomes 3, and 3 stays 3.
    int32_t nUserType;
    int32_t nClothingID;
    int32_t nRegisterGroup;
    int32_t nDownloadGroup;
    int32_t nAgentGroupID;
    int32_t nExpiration;
    int32_t nPlayRoom;
    char szNickName[16];
    char szUniqueID[32];
    char reserved[16];
};

struct _tagENTER_ROOM_OK {
    int32_t reserved0[3];
    int32_t nRoomTokenID;
    int32_t reserved1[6];
};

// From nBreakOff to nTimeCost the order matches _tagPLAYER, but nDeposit stands 16 bytes before
// nBreakOff here and 12 there. Copy between the two records field by field, not as one block.
struct _tagUSER_GAMEINFO {
    int32_t nUserID;
    int32_t reserved0;
    int32_t nDeposit;
    int32_t reserved1;
    int32_t nScore;
    int32_t reserved2;
    int32_t nBreakOff;
    int32_t nWin;
    int32_t nLoss;
    int32_t nStandOff;
    int32_t nBout;
    int32_t nTimeCost;
    char reserved3[44];
};

#pragma pack(pop)

// The sizes catch a member added or dropped, the offsets a swap that leaves the size alone:
// exchanging nPort and nGamePort still gives 420 bytes. Fields without an offset check, such as
// nWin and nLoss, depend on their declared order being kept.
static_assert(sizeof(_tagAREA) == 108, "area record");
static_assert(offsetof(_tagAREA, szAreaName) == 44, "area name");
static_assert(sizeof(_tagROOM) == 420, "room record");
static_assert(offsetof(_tagROOM, nPort) == 56, "room port");
static_assert(offsetof(_tagROOM, nGamePort) == 60, "room game port");
static_assert(offsetof(_tagROOM, nMinDeposit) == 112, "room minimum deposit");
static_assert(offsetof(_tagROOM, dwGameOptions) == 192, "room game options");
static_assert(offsetof(_tagROOM, szRoomName) == 196, "room name");
static_assert(offsetof(_tagROOM, szGameIP) == 228, "room address");
static_assert(offsetof(_tagROOM, szPassword) == 260, "room password");
static_assert(offsetof(_tagROOM, szWWW) == 292, "room web address");
static_assert(offsetof(_tagROOM, szExeName) == 356, "room program name");
static_assert(offsetof(_tagROOM, nActivityClothings) == 388, "room activity clothings");
static_assert(sizeof(_tagPLAYER) == 448, "player record");
static_assert(offsetof(_tagPLAYER, szUsername) == 36, "player name");
static_assert(offsetof(_tagPLAYER, szNickName) == 68, "player nick name");
static_assert(offsetof(_tagPLAYER, nDeposit) == 84, "player deposit");
static_assert(offsetof(_tagPLAYER, nTimeCost) == 116, "player time cost");
static_assert(sizeof(_tagLOGON_SUCCEED) == 104, "logon result");
static_assert(offsetof(_tagLOGON_SUCCEED, szNickName) == 40, "logon nick name");
static_assert(offsetof(_tagLOGON_SUCCEED, szUniqueID) == 56, "logon unique id");
static_assert(sizeof(_tagENTER_ROOM_OK) == 40, "enter-room result");
static_assert(offsetof(_tagENTER_ROOM_OK, nRoomTokenID) == 12, "room token");
static_assert(sizeof(_tagUSER_GAMEINFO) == 92, "user game info");
static_assert(offsetof(_tagUSER_GAMEINFO, nDeposit) == 8, "game info deposit");
static_assert(offsetof(_tagUSER_GAMEINFO, nScore) == 16, "game info score");
static_assert(offsetof(_tagUSER_GAMEINFO, nBreakOff) == 24, "game info broken off");
static_assert(offsetof(_tagUSER_GAMEINFO, nTimeCost) == 44, "game info time cost");

// The player record's part carried by the enter-room reply.
constexpr std::size_t kEnterRoomPlayerBytes = 128;
