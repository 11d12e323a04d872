// Message ids, pending-operation codes and the fixed-size bodies of the hall
// and room protocol. Every body is a little-endian record of int32 fields and
// zero-padded GBK texts; a body is zero-filled before its fields are written,
// so every byte that no field names travels as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the hall records are laid out for a little-endian host"
#endif

// Stops the build when a field drifts from its wire offset. Inserting, widening or reordering a
// field therefore has to be matched by a deliberate change of the number here, which comes from
// the protocol and not from the struct.
#define HALL_FIELD_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field " offset")
// Catches what the offset checks cannot: a lost or extra reserved word at the end, or tail padding
// added by the compiler.
#define HALL_RECORD_SIZE(T, size) static_assert(sizeof(T) == (size), #T " size")

namespace hallmsg {

// Request ids.
enum RequestId : int {
    kPulse = 30001,
    kCheckVersion = 30002,
    kServerLists = 30010,
    kAreas = 30011,
    kRooms = 30012,
    kHiddenRoom = 30013,
    kRoomUsers = 30014,
    kLevel = 30015,
    kAssistServers = 30016,
    kLogon = 30100,
    kLogoff = 30101,
    kRandomKey = 30120,
    kWebSign = 30121,
    kSignUp = 30140,
    kResetPassword = 30141,
    kQuickSignUp = 30142,
    kRegNick = 30143,
    kModifyUserName = 30144,
    kQueryUserName = 30160,
    kQuerySafeDeposit = 30161,
    kQueryUserGameInfo = 30162,
    kQuerySalaryDeposit = 30163,
    kQueryBackDeposit = 30164,
    kQueryMember = 30165,
    kMoveSafeDeposit = 30180,
    kTransferSafeDeposit = 30181,
    kTakeSalaryDeposit = 30182,
    kLongHallRequest = 30183,  // no sender; only its longer overlay time-out
    kMoveBackDeposit = 30184,
    kTransferBackDeposit = 30185,
    kQueryWealth = 30190,
    kExchangeWealth = 30191,
    kHttpGet = 30200,
    kUpdateUserInfo = 30210,
    kEnterRoom = 30500,
    kLeaveRoom = 30501,
    kNewTable = 30520,
    kAskEnterGame = 30521,
    kRefreshMember = 30522,
    kCheckGameVersion = 30523,
    kGameFinished = 30530,
};

// Connection events and reply codes.
enum ReplyCode : int {
    // Connection events share this number space with the reply codes, so one integer can report
    // either. The events stay below kSuccess, and a new event must not reuse a reply's value.
    kEventFailed = 2,
    kEventConnected = 3,
    kEventClosed = 4,
    // The same code 10 answers many requests and its body differs with the request, as the reply
    // records below show. The pending operation, not the code, decides which record to read.
    kSuccess = 10,
    // Like kSuccess, this says nothing of which object is meant. HallCore has separate callbacks
    // for login, user name query, sign-up and others, so the operation has to be known to choose
    // one.
    kObjectNotExist = 1000,
    kObjectExist = 1001,
    kDataError = 1010,
    kInvalidParam = 1011,
    kPasswordWrong = 1020,
    kRegUserOk = 39001,
    kAdminMsgToRoom = 50803,
    kKickedOffByAdmin = 50839,
    kDepositNotEnough = 60005,
    kExperienceNotEnough = 60006,
    kLevelNotEnough = 60008,
    kRoomFull = 60009,
    kNoChairs = 60010,
    kIpForbidden = 60012,
    kContinueReg = 60013,
    kNoRightsToEnter = 60014,
    kNoThisFunction = 60017,
    kPlayingGame = 60018,
    kSystemLocked = 60019,
    kForbidWord = 60020,
    kHardIdMismatch = 60027,
    kContinuePwdWrong = 60029,
    kDepositOverflow = 60030,
    kErrorInformation = 60031,
    kInvalidWord = 60032,
    kRoomForbidIp = 60033,
    kScoreNotEnough = 60036,
    kScoreOverflow = 60037,
    kNeedLogon = 60039,
    kRoomNotExist = 60040,
    kRoomNeedHidden = 60041,
    kOldHallBuild = 60044,
    kForbidNoDianXinIp = 60045,
    kForbidEnterRoom = 60046,
    kForbidSameHardId = 60047,
    kForbidSameIpInRoom = 60048,
    kRoomDianXin = 60051,
    kScreenNotEnough = 60052,
    kWinSystemNotEnough = 60053,
    kWinSystemNotSupport = 60054,
    kForbidProxy = 60056,
    kOldExeMinor = 60057,
    kOldExeMajor = 60065,
    kForbidProxyIp = 60066,
    kPlayScoreNotEnough = 60067,
    kPlayScoreOverflow = 60068,
    kBoutNotEnough = 60070,
    kTimeCostNotEnough = 60071,
    kRoomNeedSignup = 60074,
    kMatchScoreNotEnough = 60075,
    kOldExeBuild = 60077,
    kNeedActivate = 60081,
    kForbidVirtual = 60083,
    kNotMobileUser = 60085,
    kInputLimitDaily = 60086,
    kServiceBusy = 60087,
    kLogonOk = 60090,
    kKeepDepositLimit = 60092,
    kNotQuickRegUser = 60093,
    kUserLocked = 60100,
    kUserForbidden = 60101,
    kForbidExpiration = 60102,
    kForbidUnexpiration = 60103,
    kEnterHiddenRoomOk = 69996,
    kEnterRoomOk = 70000,
    kLogonAgain = 80103,
    kKickedOffByAdmin2 = 80104,
    kHallServers = 80691,
    kRoomUsersOk = 80702,
    kGameLevelOk = 80703,
    kSystemMessage = 80800,
    kMatchFinished = 111150,
    kPayResult = 115600,
};

// Pending operation codes (the request a reply is matched to).
enum Operation : int {
    // Operation codes are a numbering of their own, unrelated to the request ids: the area list is
    // request 30011 but operation 2. The gaps (5, 21 to 23, 31 to 33) are deliberate to keep in
    // mind when adding a code, since the existing values are fixed explicitly.
    kOpNone = 0,
    kOpLogon = 1,
    kOpAreas = 2,
    kOpRooms = 3,
    kOpEnterRoom = 4,
    kOpSafeDeposit = 6,
    kOpBackDeposit = 7,
    kOpMoveSafeDeposit = 8,
    kOpMoveBackDeposit = 9,
    kOpTransferSafeDeposit = 10,
    kOpTransferBackDeposit = 11,
    kOpRandomKey = 12,
    kOpCheckVersion = 13,
    kOpUpdateServers = 14,
    kOpSignUp = 15,
    kOpQueryUserName = 16,
    kOpQueryMember = 17,
    kOpUserGameInfo = 18,
    kOpSalaryDeposit = 19,
    kOpQueryWealth = 20,
    kOpModifyUserName = 24,
    kOpExchangeWealth = 25,
    kOpTakeSalary = 26,
    kOpResetPassword = 27,
    kOpNewTable = 28,
    kOpAskEnterGame = 29,
    kOpWebSign = 30,
    kOpQuickSignUp = 34,
    kOpRegNick = 35,
    kOpUpdateUserInfo = 36,
    kOpGameVersion = 37,
    kOpAssistServers = 38,
};

// Values the bodies carry.
constexpr int kFlagMobile = 2048;  // 0x800
// The three flag constants are separate bits and may be combined with a bitwise or: mobile,
// simulator and remind-update together give 0x800 + 0x20 + 0x4000 = 0x4820.
constexpr int kFlagSimulator = 0x20;
constexpr int kFlagRemindUpdate = 0x4000;
constexpr int kServerKindHall = 1;
constexpr int kServerKindDownload = 3;
constexpr int kMaxRoomUsers = 256;
constexpr int kNewTableDepositValue = -200000;
constexpr int kGameVersionValue = 16;
constexpr int kHttpUrlField = 1024;
// Has to equal the size of _tagHTTP_GET_HEAD, because the url starts right behind that head. The
// size check of the record uses its own literal 76, so a change to the head means changing both
// places.
constexpr int kHttpBodyHead = 76;
constexpr const char* kPlatform = "AND";

// Overlay time-outs, in seconds.
constexpr int kWaitSeconds = 15;
constexpr int kLongWaitSeconds = 25;

// Copies text into a fixed text field: at most N - 1 bytes, the rest of the
// field zero, so the field always holds its terminator.
// A text that may fill its own field of max bytes without a terminator is
// read no further than that.
template <std::size_t N>
inline void putText(char (&field)[N], const char* text, std::size_t max = SIZE_MAX) {
    // Clearing the whole field first provides both the terminator and the zero padding, and wipes
    // whatever the field held before. N is deduced from the array, so the bound cannot disagree
    // with the field's declared size.
    std::memset(field, 0, N);
    // A null text is accepted and leaves the field as an empty, fully zeroed text.
    if (text == nullptr) return;
    // The loop tests both limits before it reads text[n], so a source that fills max bytes without
    // a terminator is not read past its end. The limit counts bytes: with N = 16 at most 15 are
    // copied, room for seven two-byte GBK characters.
    std::size_t n = 0;
    while (n + 1 < N && n < max && text[n] != '\0') ++n;
    // Copies just the n text bytes; the terminator is already there from the clearing above, since
    // n is at most N - 1.
    std::memcpy(field, text, n);
}

}  // namespace hallmsg

// ---- request bodies --------------------------------------------------------

struct _tagROOM_PULSE {  // 30001 on the room connection
    int32_t userId;
    int32_t roomId;
};
HALL_RECORD_SIZE(_tagROOM_PULSE, 8);

// Four int32 fields take 16 bytes and the text the other 48. A text as short as kPlatform uses
// three of them and leaves 45 zero bytes.
struct _tagCHECK_VERSION {  // 30002
    int32_t hallMajor;
    int32_t hallMinor;
    int32_t hallBuild;
    int32_t gameId;
    char platform[48];
};
HALL_FIELD_AT(_tagCHECK_VERSION, platform, 16);
HALL_RECORD_SIZE(_tagCHECK_VERSION, 64);

struct _tagGET_SERVERS {  // 30010
    int32_t gameId;
    int32_t kind;
    // Reserved words hold the later fields at their wire offsets. Removing one would shift
    // agentGroup and flags, which the checks below turn into a build error.
    int32_t reserved0;
    int32_t agentGroup;
    int32_t flags;
    int32_t reserved1[3];
};
HALL_FIELD_AT(_tagGET_SERVERS, agentGroup, 12);
HALL_FIELD_AT(_tagGET_SERVERS, flags, 16);
HALL_RECORD_SIZE(_tagGET_SERVERS, 32);

// The place of agentGroup differs between requests: offset 12 here and in the logon, 8 in the room
// list and logoff, 0 in the sign-up. The bodies have no common head, so one cannot be filled
// through another's type.
struct _tagGET_AREAS {  // 30011
    int32_t gameId;
    int32_t reserved0[2];
    int32_t agentGroup;
    int32_t flags;
    // Version 2.5 travels as 2 * 65536 + 5 = 131077. The minor number has to stay within 0 to
    // 65535, or it would spill into the major half.
    int32_t appVersion;  // major << 16 | minor
    int32_t reserved1[3];
};
HALL_FIELD_AT(_tagGET_AREAS, agentGroup, 12);
HALL_FIELD_AT(_tagGET_AREAS, appVersion, 20);
HALL_RECORD_SIZE(_tagGET_AREAS, 36);

// A request names a single area, so the full room list takes one request per area; HallCore walks
// through the areas with its cursor.
struct _tagGET_ROOMS {  // 30012
    int32_t areaId;
    int32_t gameId;
    int32_t agentGroup;
    int32_t flags;
    int32_t reserved[4];
};
HALL_FIELD_AT(_tagGET_ROOMS, flags, 12);
HALL_RECORD_SIZE(_tagGET_ROOMS, 32);

struct _tagGET_HIDDEN_ROOM {  // 30013
    int32_t agentGroup;
    int32_t value;
    int32_t gameId;
    int32_t reserved[13];
};
HALL_FIELD_AT(_tagGET_HIDDEN_ROOM, gameId, 8);
HALL_RECORD_SIZE(_tagGET_HIDDEN_ROOM, 64);

// The body has variable length: 24 bytes of head plus 4 for each int32 room id. Asking for three
// rooms sends 24 + 3 * 4 = 36 bytes, with count set to 3.
struct _tagGET_ROOM_USERS {  // 30014 head; n room ids follow
    int32_t agentGroup;
    int32_t reserved[4];
    int32_t count;
};
HALL_FIELD_AT(_tagGET_ROOM_USERS, count, 20);
HALL_RECORD_SIZE(_tagGET_ROOM_USERS, 24);

struct _tagGET_LEVEL {  // 30015
    int32_t gameId;
    int32_t reserved[4];
};
HALL_RECORD_SIZE(_tagGET_LEVEL, 20);

struct _tagGET_ASSIST_SERVERS {  // 30016
    int32_t gameId;
    int32_t reserved0[2];
    int32_t agentGroup;
    int32_t reserved1[9];
};
HALL_FIELD_AT(_tagGET_ASSIST_SERVERS, agentGroup, 12);
HALL_RECORD_SIZE(_tagGET_ASSIST_SERVERS, 52);

struct _tagLOGON_USER {  // 30100
    int32_t reserved0[3];
    int32_t agentGroup;
    int32_t one;
    int32_t reserved1[2];
    int32_t flags;
    int32_t reserved2[2];
    // Name and password have 32 bytes here against 48 in the sign-up and reset bodies. Through
    // putText a text of up to 31 bytes travels whole in both, while a longer one would be cut
    // here.
    char userName[32];
    char password[32];
    char hardId[32];
    char systemId[32];
    char imei[32];
    int32_t reserved3[13];
    int32_t sysVer;
    int32_t reserved4;
    int32_t hallBuild;
    int32_t netDelay;
    int32_t runCount;
    int32_t gameId;
    // Packs major and minor alone, so version 3.1 is 3 * 65536 + 1 = 196609; the build number
    // travels separately in hallBuild.
    int32_t hallVersion;  // major << 16 | minor
    int32_t recommenderId;
    int32_t reserved5;
};
HALL_FIELD_AT(_tagLOGON_USER, agentGroup, 12);
HALL_FIELD_AT(_tagLOGON_USER, one, 16);
HALL_FIELD_AT(_tagLOGON_USER, flags, 28);
HALL_FIELD_AT(_tagLOGON_USER, userName, 40);
HALL_FIELD_AT(_tagLOGON_USER, password, 72);
HALL_FIELD_AT(_tagLOGON_USER, hardId, 104);
HALL_FIELD_AT(_tagLOGON_USER, systemId, 136);
HALL_FIELD_AT(_tagLOGON_USER, imei, 168);
HALL_FIELD_AT(_tagLOGON_USER, sysVer, 252);
HALL_FIELD_AT(_tagLOGON_USER, hallBuild, 260);
HALL_FIELD_AT(_tagLOGON_USER, netDelay, 264);
HALL_FIELD_AT(_tagLOGON_USER, runCount, 268);
HALL_FIELD_AT(_tagLOGON_USER, gameId, 272);
HALL_FIELD_AT(_tagLOGON_USER, hallVersion, 276);
HALL_FIELD_AT(_tagLOGON_USER, recommenderId, 280);
HALL_RECORD_SIZE(_tagLOGON_USER, 288);

struct _tagLOGOFF_USER {  // 30101
    int32_t userId;
    int32_t reserved0;
    int32_t agentGroup;
    int32_t reserved1[3];
    char hardId[32];
    char systemId[32];
    char imei[32];
    int32_t reserved2[2];
};
HALL_FIELD_AT(_tagLOGOFF_USER, agentGroup, 8);
HALL_FIELD_AT(_tagLOGOFF_USER, hardId, 24);
HALL_FIELD_AT(_tagLOGOFF_USER, systemId, 56);
HALL_FIELD_AT(_tagLOGOFF_USER, imei, 88);
HALL_RECORD_SIZE(_tagLOGOFF_USER, 128);

struct _tagGET_RNDKEY {  // 30120
    int32_t one;
    int32_t userId;
    char userName[32];
    // The width of hardId changes from record to record, from 32 bytes in the logon to 316 in the
    // web sign request. It runs up to the next named field or the end of the body, and putText
    // zero-fills whatever the identifier does not use.
    char hardId[36];
    int32_t flags;
    int32_t reserved[5];
};
HALL_FIELD_AT(_tagGET_RNDKEY, userName, 8);
HALL_FIELD_AT(_tagGET_RNDKEY, hardId, 40);
HALL_FIELD_AT(_tagGET_RNDKEY, flags, 76);
HALL_RECORD_SIZE(_tagGET_RNDKEY, 100);

struct _tagGET_WEBSIGN {  // 30121
    int32_t userId;
    char activateText[32];
    char hardId[316];
};
HALL_FIELD_AT(_tagGET_WEBSIGN, activateText, 4);
HALL_FIELD_AT(_tagGET_WEBSIGN, hardId, 36);
HALL_RECORD_SIZE(_tagGET_WEBSIGN, 352);

// The texts are laid out back to back from offset 52, so widening one moves those behind it. Note
// that simSerial has 40 bytes here but 32 in the password reset; the two tails cannot be copied as
// one block.
struct _tagSIGNUP_USER {  // 30140
    int32_t agentGroup;
    int32_t reserved0[3];
    int32_t nickSex;
    int32_t reserved1[2];
    int32_t flags;
    int32_t reserved2[3];
    int32_t sysVer;
    int32_t reserved3;
    char userName[48];
    char password[48];
    char hardId[32];
    char systemId[32];
    char imei[32];
    char imsi[32];
    char simSerial[40];
    int32_t recommenderId;
    int32_t gameId;
    int32_t reserved4[7];
};
HALL_FIELD_AT(_tagSIGNUP_USER, nickSex, 16);
HALL_FIELD_AT(_tagSIGNUP_USER, flags, 28);
HALL_FIELD_AT(_tagSIGNUP_USER, sysVer, 44);
HALL_FIELD_AT(_tagSIGNUP_USER, userName, 52);
HALL_FIELD_AT(_tagSIGNUP_USER, password, 100);
HALL_FIELD_AT(_tagSIGNUP_USER, hardId, 148);
HALL_FIELD_AT(_tagSIGNUP_USER, systemId, 180);
HALL_FIELD_AT(_tagSIGNUP_USER, imei, 212);
HALL_FIELD_AT(_tagSIGNUP_USER, imsi, 244);
HALL_FIELD_AT(_tagSIGNUP_USER, simSerial, 276);
HALL_FIELD_AT(_tagSIGNUP_USER, recommenderId, 316);
HALL_FIELD_AT(_tagSIGNUP_USER, gameId, 320);
HALL_RECORD_SIZE(_tagSIGNUP_USER, 352);

struct _tagRESET_PASSWORD {  // 30141
    int32_t agentGroup;
    int32_t reserved0[6];
    char userName[48];
    char password[48];
    char hardId[32];
    char systemId[32];
    char imei[32];
    char imsi[32];
    char simSerial[32];
    int32_t gameId;
    int32_t reserved1[7];
};
HALL_FIELD_AT(_tagRESET_PASSWORD, userName, 28);
HALL_FIELD_AT(_tagRESET_PASSWORD, password, 76);
HALL_FIELD_AT(_tagRESET_PASSWORD, hardId, 124);
HALL_FIELD_AT(_tagRESET_PASSWORD, systemId, 156);
HALL_FIELD_AT(_tagRESET_PASSWORD, imei, 188);
HALL_FIELD_AT(_tagRESET_PASSWORD, imsi, 220);
HALL_FIELD_AT(_tagRESET_PASSWORD, simSerial, 252);
HALL_FIELD_AT(_tagRESET_PASSWORD, gameId, 284);
HALL_RECORD_SIZE(_tagRESET_PASSWORD, 316);

// Carries no name or password: the server chooses them and returns both in _tagQUICK_SIGNUP_OK.
struct _tagQUICK_SIGNUP {  // 30142
    int32_t agentGroup;
    int32_t gameId;
    int32_t recommenderId;
    int32_t reserved0;
    int32_t flags;
    int32_t reserved1[16];
    char hardId[32];
    char systemId[32];
    char imei[32];
    int32_t reserved2[9];
};
HALL_FIELD_AT(_tagQUICK_SIGNUP, flags, 16);
HALL_FIELD_AT(_tagQUICK_SIGNUP, hardId, 84);
HALL_FIELD_AT(_tagQUICK_SIGNUP, systemId, 116);
HALL_FIELD_AT(_tagQUICK_SIGNUP, imei, 148);
HALL_RECORD_SIZE(_tagQUICK_SIGNUP, 216);

struct _tagREG_NICK {  // 30143
    int32_t userId;
    // Room for 15 bytes of text, which is seven two-byte GBK characters; putText cuts anything
    // longer.
    char nickName[16];
    int32_t nickSex;
    char hardId[48];
};
HALL_FIELD_AT(_tagREG_NICK, nickSex, 20);
HALL_FIELD_AT(_tagREG_NICK, hardId, 24);
HALL_RECORD_SIZE(_tagREG_NICK, 72);

struct _tagMODIFY_USERNAME {  // 30144
    int32_t agentGroup;
    int32_t gameId;
    int32_t userId;
    int32_t reserved[8];
    char userName[32];
    char hardId[72];
};
HALL_FIELD_AT(_tagMODIFY_USERNAME, userName, 44);
HALL_FIELD_AT(_tagMODIFY_USERNAME, hardId, 76);
HALL_RECORD_SIZE(_tagMODIFY_USERNAME, 148);

struct _tagQUERY_USERNAME {  // 30160
    int32_t agentGroup;
    int32_t reserved;
    char userName[32];
    char hardId[48];
};
HALL_FIELD_AT(_tagQUERY_USERNAME, userName, 8);
HALL_FIELD_AT(_tagQUERY_USERNAME, hardId, 40);
HALL_RECORD_SIZE(_tagQUERY_USERNAME, 88);

struct _tagQUERY_SAFE_DEPOSIT {  // 30161
    int32_t userId;
    char hardId[48];
};
HALL_RECORD_SIZE(_tagQUERY_SAFE_DEPOSIT, 52);

struct _tagQUERY_USER_GAMEINFO {  // 30162
    int32_t userId;
    int32_t gameId;
    int32_t flags;
    int32_t reserved;
    char hardId[48];
};
HALL_FIELD_AT(_tagQUERY_USER_GAMEINFO, hardId, 16);
HALL_RECORD_SIZE(_tagQUERY_USER_GAMEINFO, 64);

// One body serves two queries, so the request id alone tells the server which deposit is meant.
// The answers are not alike: the salary reply has deposit at offset 8, the back deposit reply at
// offset 4.
struct _tagQUERY_DEPOSIT {  // 30163 salary, 30164 back deposit
    int32_t userId;
    char hardId[36];
    int32_t gameId;
    int32_t reserved[2];
};
HALL_FIELD_AT(_tagQUERY_DEPOSIT, gameId, 40);
HALL_RECORD_SIZE(_tagQUERY_DEPOSIT, 52);

struct _tagQUERY_MEMBER {  // 30165
    int32_t userId;
    char hardId[52];
};
HALL_RECORD_SIZE(_tagQUERY_MEMBER, 56);

// Both directions use the same fields, so the direction of the money lies in the request id and
// not in the body. Pairing this body with the wrong id would still pass the layout checks.
struct _tagMOVE_DEPOSIT {  // 30180 from the safe box, 30184 back
    int32_t userId;
    int32_t gameId;
    int32_t reserved0;
    int32_t amount;
    int32_t keyResult;
    int32_t reserved1;
    char hardId[80];
};
HALL_FIELD_AT(_tagMOVE_DEPOSIT, amount, 12);
HALL_FIELD_AT(_tagMOVE_DEPOSIT, keyResult, 16);
HALL_FIELD_AT(_tagMOVE_DEPOSIT, hardId, 24);
HALL_RECORD_SIZE(_tagMOVE_DEPOSIT, 104);

// Not interchangeable with _tagMOVE_DEPOSIT: amount is at offset 20 here and at 12 there. As with
// the move, the request id gives the direction.
struct _tagTRANSFER_DEPOSIT {  // 30181 to the safe box, 30185 back
    int32_t userId;
    int32_t gameId;
    // Stays zero in request 30181, as the body is cleared before its fields are written.
    int32_t gameId2;  // 30185 only
    int32_t reserved0[2];
    int32_t amount;
    int32_t reserved1[2];
    char hardId[48];
    int32_t flags;
    int32_t reserved2[7];
};
HALL_FIELD_AT(_tagTRANSFER_DEPOSIT, amount, 20);
HALL_FIELD_AT(_tagTRANSFER_DEPOSIT, hardId, 32);
HALL_FIELD_AT(_tagTRANSFER_DEPOSIT, flags, 80);
HALL_RECORD_SIZE(_tagTRANSFER_DEPOSIT, 112);

struct _tagTAKE_SALARY {  // 30182
    int32_t userId;
    int32_t gameId;
    int32_t reserved;
    int32_t amount;
    char hardId[60];
};
HALL_FIELD_AT(_tagTAKE_SALARY, amount, 12);
HALL_FIELD_AT(_tagTAKE_SALARY, hardId, 16);
HALL_RECORD_SIZE(_tagTAKE_SALARY, 76);

struct _tagQUERY_WEALTH {  // 30190
    int32_t userId;
    char hardId[84];
};
HALL_RECORD_SIZE(_tagQUERY_WEALTH, 88);

struct _tagEXCHANGE_WEALTH {  // 30191
    int32_t userId;
    // The width of 36 is what brings amount to 4 + 36 = 40, a multiple of 8. The double then needs
    // no padding in front, whichever alignment the platform gives it.
    char hardId[36];
    double amount;
    int32_t reserved[10];
};
HALL_FIELD_AT(_tagEXCHANGE_WEALTH, amount, 40);
HALL_RECORD_SIZE(_tagEXCHANGE_WEALTH, 88);

struct _tagHTTP_GET_HEAD {  // 30200 head; the url with its NUL follows at 76
    int32_t value;
    int32_t reserved0;
    char hardId[32];
    // Counts the terminator, so a url of 10 characters gives 11 here and a whole body of 76 + 11 =
    // 87 bytes.
    int32_t urlLength;  // with the NUL
    int32_t reserved1[8];
};
HALL_FIELD_AT(_tagHTTP_GET_HEAD, hardId, 8);
HALL_FIELD_AT(_tagHTTP_GET_HEAD, urlLength, 40);
HALL_RECORD_SIZE(_tagHTTP_GET_HEAD, 76);

struct _tagUPDATE_USER_INFO {  // 30210
    int32_t userId;
    char hardId[36];
    int32_t value;
    int32_t reserved[8];
};
HALL_FIELD_AT(_tagUPDATE_USER_INFO, value, 40);
HALL_RECORD_SIZE(_tagUPDATE_USER_INFO, 76);

// Unlike the logon and area requests, this body sends the version as three separate numbers, with
// the build far from the other two at offset 240.
struct _tagENTER_ROOM {  // 30500
    int32_t userId;
    int32_t areaId;
    int32_t gameId;
    int32_t gameVid;
    int32_t roomId;
    int32_t reserved0;
    int32_t appMajor;
    int32_t appMinor;
    int32_t reserved1[2];
    int32_t flags;
    char hardId[32];
    char systemId[32];
    char imei[32];
    char uniqueId[32];
    char physAddr[16];
    // A screen 1280 wide and 720 high is 720 * 65536 + 1280 = 47187200. The width has to fit in 16
    // bits, or it would alter the height.
    int32_t screenSize;  // width (low 16 bits) | height << 16
    int32_t reserved2[12];
    int32_t appBuild;
    int32_t reserved3[3];
};
HALL_FIELD_AT(_tagENTER_ROOM, roomId, 16);
HALL_FIELD_AT(_tagENTER_ROOM, appMajor, 24);
HALL_FIELD_AT(_tagENTER_ROOM, appMinor, 28);
HALL_FIELD_AT(_tagENTER_ROOM, flags, 40);
HALL_FIELD_AT(_tagENTER_ROOM, hardId, 44);
HALL_FIELD_AT(_tagENTER_ROOM, systemId, 76);
HALL_FIELD_AT(_tagENTER_ROOM, imei, 108);
HALL_FIELD_AT(_tagENTER_ROOM, uniqueId, 140);
HALL_FIELD_AT(_tagENTER_ROOM, physAddr, 172);
HALL_FIELD_AT(_tagENTER_ROOM, screenSize, 188);
HALL_FIELD_AT(_tagENTER_ROOM, appBuild, 240);
HALL_RECORD_SIZE(_tagENTER_ROOM, 256);

// The ids do not sit where the enter request has them: without gameVid, roomId comes at offset 12
// instead of 16.
struct _tagLEAVE_ROOM {  // 30501
    int32_t userId;
    int32_t areaId;
    int32_t gameId;
    int32_t roomId;
    char hardId[48];
};
HALL_FIELD_AT(_tagLEAVE_ROOM, roomId, 12);
HALL_FIELD_AT(_tagLEAVE_ROOM, hardId, 16);
HALL_RECORD_SIZE(_tagLEAVE_ROOM, 64);

// Here roomId comes before areaId, the reverse of the enter and leave requests. Both are int32 and
// neither offset is checked below, so fill them by name and never by position.
struct _tagGET_NEW_TABLE {  // 30520
    int32_t userId;
    int32_t roomId;
    int32_t areaId;
    int32_t gameId;
    int32_t tableNo;
    int32_t chairNo;
    int32_t reserved0[3];
    int32_t depositValue;
    int32_t reserved1[8];
};
HALL_FIELD_AT(_tagGET_NEW_TABLE, tableNo, 16);
HALL_FIELD_AT(_tagGET_NEW_TABLE, chairNo, 20);
HALL_FIELD_AT(_tagGET_NEW_TABLE, depositValue, 36);
HALL_RECORD_SIZE(_tagGET_NEW_TABLE, 72);

struct _tagASK_ENTER_GAME {  // 30521
    int32_t userId;
    int32_t roomId;
    int32_t gameId;
    int32_t reserved0[2];
    int32_t netDelay;
    int32_t reserved1[10];
};
HALL_FIELD_AT(_tagASK_ENTER_GAME, netDelay, 20);
HALL_RECORD_SIZE(_tagASK_ENTER_GAME, 64);

struct _tagREFRESH_MEMBER {  // 30522
    int32_t a;
    int32_t b;
    int32_t c;
    char hardId[48];
};
HALL_FIELD_AT(_tagREFRESH_MEMBER, hardId, 12);
HALL_RECORD_SIZE(_tagREFRESH_MEMBER, 60);

struct _tagCHECK_GAME_VERSION {  // 30523
    int32_t userId;
    int32_t gameId;
    int32_t roomId;
    int32_t value;
    int32_t reserved[16];
};
HALL_RECORD_SIZE(_tagCHECK_GAME_VERSION, 80);

// Repeats the id order of the new-table request, room before area, with the table and chair
// directly behind and no reserved words between them.
struct _tagGAME_FINISHED {  // 30530
    int32_t userId;
    int32_t roomId;
    int32_t areaId;
    int32_t gameId;
    int32_t tableNo;
    int32_t chairNo;
    char hardId[48];
};
HALL_FIELD_AT(_tagGAME_FINISHED, hardId, 24);
HALL_RECORD_SIZE(_tagGAME_FINISHED, 72);

// ---- reply records ---------------------------------------------------------

namespace hallmsg {
// Head of the list replies: the count, then the records at a fixed offset.
constexpr int kAreaListOffset = 16;
constexpr int kRoomListOffset = 16;
constexpr int kServerListOffset = 20;
// Server i of the list starts at 20 + 124 * i, so the second one is at byte 144.
constexpr int kAssistListOffset = 20;
// The entries are UserItem records of 8 bytes: a reply with three rooms is 20 + 3 * 8 = 44 bytes
// long.
constexpr int kRoomUsersOffset = 20;
constexpr int kEnterRoomPlayerOffset = 40;
// Tied to _tagADMIN_MSG_HEAD by the checks after that record: 17 reserved words make 68 bytes, and
// the value's own 4 bring the text to 72.
constexpr int kAdminMsgValueOffset = 68;
constexpr int kAdminMsgTextOffset = 72;
}  // namespace hallmsg

// Bodies of the replies whose fields the hall client reads; a reply shorter
// than its record reads as zero beyond its end.

// Two values at 0 and 4 (what is needed and what the player has, or a count
// and its limit): 60005 when entering a room, 60006, 60008, 60030, 60036,
// 60037, 60068, 60086 and 60092.
struct _tagREPLY_TWO_VALUES {
    // The meaning of the pair depends on the reply code, so read it together with the callback it
    // feeds: onLevelNotEnough takes the needed level and then the player's own, onInputLimitDaily
    // what was used and then the limit. Code 60005 outside room entry goes to callbacks that take
    // no values.
    int32_t first;
    int32_t second;
};
HALL_FIELD_AT(_tagREPLY_TWO_VALUES, second, 4);
HALL_RECORD_SIZE(_tagREPLY_TWO_VALUES, 8);

// One value at 0: the new user id of 39001, the room of 60041, the time of
// 60046 and 60103, the address of 60066, the bouts of 60070, the seconds of
// 60071, and the key of the random-key answer.
struct _tagREPLY_VALUE {
    // An address with a top byte of 128 or more is negative as int32, while onForbidProxyIp takes
    // it unsigned; the conversion keeps the same 32 bits.
    int32_t value;
};
HALL_RECORD_SIZE(_tagREPLY_VALUE, 4);

// This record, like several below, has its offsets checked but not its size, since the reader
// depends on where the fields are. A reply that ends after deposit gives hasPassword as 0, the
// same as an explicit zero.
struct _tagSAFE_DEPOSIT_OK {  // 10 to 30161
    int32_t userId;
    int32_t deposit;
    int32_t hasPassword;
};
HALL_FIELD_AT(_tagSAFE_DEPOSIT_OK, deposit, 4);
HALL_FIELD_AT(_tagSAFE_DEPOSIT_OK, hasPassword, 8);

struct _tagBACK_DEPOSIT_OK {  // 10 to 30164
    int32_t userId;
    int32_t deposit;
};
HALL_FIELD_AT(_tagBACK_DEPOSIT_OK, deposit, 4);

struct _tagSALARY_DEPOSIT_OK {  // 10 to 30163
    int32_t userId;
    // The extra id in front of deposit is what sets this reply apart from _tagBACK_DEPOSIT_OK;
    // reading one through the other's type would take a game id for an amount.
    int32_t gameId;
    int32_t deposit;
};
HALL_FIELD_AT(_tagSALARY_DEPOSIT_OK, deposit, 8);

struct _tagQUERY_MEMBER_OK {  // 10 to 30165
    int32_t userId;
    int32_t a;
    int32_t reserved;
    int32_t b;
    int32_t c;
};
HALL_FIELD_AT(_tagQUERY_MEMBER_OK, a, 4);
HALL_FIELD_AT(_tagQUERY_MEMBER_OK, b, 12);
HALL_FIELD_AT(_tagQUERY_MEMBER_OK, c, 16);

struct _tagQUERY_WEALTH_OK {  // 10 to 30190
    int32_t userId;
    // Fills the gap up to offset 8, so the double is aligned without hidden padding.
    int32_t reserved;
    double wealth;
};
HALL_FIELD_AT(_tagQUERY_WEALTH_OK, wealth, 8);

// Shared by the answers to the new-table and enter-game requests; the pending operation tells
// which callback gets the table and chair.
struct _tagTABLE_CHAIR_OK {  // 10 to 30520 and 30521
    int32_t reserved;
    int32_t table;
    int32_t chair;
};
HALL_FIELD_AT(_tagTABLE_CHAIR_OK, table, 4);
HALL_FIELD_AT(_tagTABLE_CHAIR_OK, chair, 8);

// The text begins at byte 8 and has no length field, so its extent comes from the length of the
// reply.
struct _tagWEB_SIGN_OK {  // 10 to 30121: the sign text follows the head
    int32_t userId;
    int32_t reserved;
};
HALL_RECORD_SIZE(_tagWEB_SIGN_OK, 8);

struct _tagQUICK_SIGNUP_OK {  // 10 to 30142
    // A name or password may fill its 32 bytes with no terminator. Passing 32 as putText's max
    // keeps a copy of the name from running on into the password.
    char name[32];
    char password[32];
};
HALL_FIELD_AT(_tagQUICK_SIGNUP_OK, password, 32);

struct _tagUPDATE_USER_INFO_OK {  // 10 to 30210
    int32_t userId;
    int32_t a;
    int32_t b;
    int32_t c;
};
HALL_FIELD_AT(_tagUPDATE_USER_INFO_OK, a, 4);
HALL_FIELD_AT(_tagUPDATE_USER_INFO_OK, c, 12);

struct _tagADMIN_MSG_HEAD {  // 50803: the message text follows the head
    // The words that carry nothing the client reads; their number places value at 68, and the
    // check below compares it with the named constant.
    int32_t reserved[17];
    int32_t value;
};
HALL_FIELD_AT(_tagADMIN_MSG_HEAD, value, hallmsg::kAdminMsgValueOffset);
HALL_RECORD_SIZE(_tagADMIN_MSG_HEAD, hallmsg::kAdminMsgTextOffset);

struct _tagGAME_LEVEL_HEAD {  // 80703: the level text follows the head
    int32_t reserved;
};
HALL_RECORD_SIZE(_tagGAME_LEVEL_HEAD, 4);

namespace hallmsg {

// Update status of a version record (_tagHALL_VERSION, _tagINTERNAL_VERSION).
enum UpdateStatus : int32_t {
    // The values 1 to 5 are not ordered by urgency: 1 and 2 force an update, while 5 leaves it
    // optional. Use the two helpers below rather than a greater-than comparison.
    kUpdateMajor = 1,      // forced: an old major version
    kUpdateMinor = 2,      // forced: an old minor version
    kUpdatePreparing = 3,  // an update is being prepared
    kUpdatePreparing2 = 4,
    kUpdateBuild = 5,  // optional: an old build
};
// A status of 5 or 0 is false in both this helper and the next, so an optional update has to be
// tested for by itself.
inline bool isForcedUpdate(int status) { return status == kUpdateMajor || status == kUpdateMinor; }
inline bool isPreparingUpdate(int status) { return status == kUpdatePreparing || status == kUpdatePreparing2; }

// What an update would replace.
enum UpdateKind : int {
    kUpdateNothing = 0,
    kUpdateHallApp = 1,
    kUpdateGameApp = 2,
};

// The verdict of the hall's version check (setHallUpdateStatus).
enum VersionCheck : int {
    // These numbers do not match UpdateStatus and must not be exchanged by a cast: 2 is a forced
    // update there but an optional one here. By meaning, statuses 1 and 2 correspond to 1, status
    // 5 to 2, and statuses 3 and 4 to 3.
    kVersionCurrent = 0,
    kVersionForced = 1,
    kVersionOptional = 2,
    kVersionPreparing = 3,
};

}  // namespace hallmsg

// Hall version record: the version offered, then the update status, then the
// rest of the version-check reply.
struct _tagHALL_VERSION {
    // The first four fields have the same order and offsets as _tagINTERNAL_VERSION, so a hall and
    // a game verdict can be judged by the same status helpers.
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t status;  // hallmsg::UpdateStatus
    char rest[148];
};
HALL_FIELD_AT(_tagHALL_VERSION, status, 12);
HALL_RECORD_SIZE(_tagHALL_VERSION, 164);

// Game version record of the game-version check; words 1..3 name the version.
struct _tagGAME_VERSION {
    // The version starts at the second word: words[1], at byte offset 4, not words[0].
    int32_t words[12];
};
HALL_RECORD_SIZE(_tagGAME_VERSION, 48);

// The game server's version verdict handed to the hall side.
struct _tagINTERNAL_VERSION {
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t status;
};
HALL_RECORD_SIZE(_tagINTERNAL_VERSION, 16);

// Activation record of reply 60081.
struct _tagUSER_ACTIVATE {
    int32_t userId;
    int32_t reserved;
    // The same width as activateText in the web sign request. If the text fills its 32 bytes,
    // putText needs 32 as max so as not to read on into address, and it keeps 31 of them.
    char signText[32];
    char address[96];
};
HALL_FIELD_AT(_tagUSER_ACTIVATE, signText, 8);
HALL_FIELD_AT(_tagUSER_ACTIVATE, address, 40);
HALL_RECORD_SIZE(_tagUSER_ACTIVATE, 136);

// Pay result of reply 115600, handed over whole.
struct _tagPAY_RESULT {
    int32_t words[28];
};
HALL_RECORD_SIZE(_tagPAY_RESULT, 112);

// One assist server of the assist-server reply.
struct _tagASSIST_SERVER {
    // The exact size matters because onGetAssistSvrOK gets a count and a pointer: stepping from
    // one server to the next moves by 124 bytes, the spacing of the records in the reply.
    int32_t words[31];
};
HALL_RECORD_SIZE(_tagASSIST_SERVER, 124);

// Online count of one room (reply 80702).
struct UserItem {
    // Doubles as the wire record and the element type of the vector given to onGetRoomUsersOk, so
    // a field added for local use would break the 8-byte spacing of the list.
    int32_t roomId;
    int32_t users;
};
HALL_RECORD_SIZE(UserItem, 8);
