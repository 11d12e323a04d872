// The result interface of the hall protocol client: device identifiers and
// settings the request bodies carry, connection events, and one callback per
// server result. The operations are declared in their fixed slot order.
//
// Text getters write a NUL-terminated text of at most kDelegateTextSize - 1
// bytes into the buffer they are given. Event callbacks return an int: 1 asks
// the hall client to show the standard text of the reply code as well.
#pragma once

#include <string>
#include <vector>

#include "hall/HallMessages.h"

namespace eng {
// A forward declaration is enough because only pointers to the array are passed. An implementer
// that reads the elements needs the full definition.
class Array;
}

// Size of the buffers handed to the delegate's text getters.
constexpr int kDelegateTextSize = 256;

// An implementer has to define every operation, since each is pure virtual and one left out keeps
// the class abstract. Code built against this table reaches an operation by its position, so
// inserting or moving one shifts the later slots and both sides must be rebuilt together. The
// numbers count operations from 0 and leave out the destructor.
class ICoreDelegate {
public:
    // Allows an implementer to be deleted through a pointer to this interface.
    virtual ~ICoreDelegate() = default;

    // Device identifiers and settings.
    virtual void getHardId(char* out) = 0;                                              // 0
    virtual int getRecommenderID() = 0;                                                 // 1
    // No size is passed, and sizeof out would give the size of a pointer. Bound the write with
    // kDelegateTextSize: 255 bytes of text and the terminator. With nothing to report, a single
    // NUL still makes a valid text.
    virtual void getImei(char* out) = 0;                                                // 2
    virtual void getImsi(char* out) = 0;                                                // 3
    virtual void getSimSerialNumber(char* out) = 0;                                     // 4
    virtual void getSystemId(char* out) = 0;                                            // 5
    virtual int getSysVer() = 0;                                                        // 6
    virtual void getPhysAddr(char* out) = 0;                                            // 7
    // All three results go out through references, so an implementation should assign each of
    // them; there is no return value to signal that one was left unset.
    virtual void getVersionInfo(int& major, int& minor, int& build) = 0;                // 8
    virtual bool onWhetherNeedUpdate(const char* name, int build) = 0;                  // 9
    // Two overloads share this name and differ in argument count, four here and five below. A
    // class that overrides only one hides the other from calls made through its own type.
    virtual void updateApk(const char* url, int kind, const char* text, int flag) = 0;  // 10
    virtual void updateApk(const char* baseUrl, const char* version, int way, bool maySkip,
                           const char* description) = 0;  // 11
    virtual bool isSimulator() = 0;                       // 12
    // The current area and room are asked of the implementer, so it has to keep both ids itself
    // and have them ready whenever it is called.
    virtual int getCurrentAreaId() = 0;                   // 13
    virtual int getCurrentRoomId() = 0;                   // 14
    virtual void resetRemindUpdate() = 0;                 // 15
    virtual bool remindUpdate() = 0;                      // 16
    virtual int GetVersionState() = 0;                    // 17
    virtual bool NeedUpdate() = 0;                        // 18
    // Returned by value, so kDelegateTextSize does not apply. This and the next three getters
    // match, in type and order, the last four parameters of the five-argument updateApk. A c_str()
    // taken from the result lives only until the end of the full expression, unless the string is
    // stored first.
    virtual std::string GetVersionNumber() = 0;           // 19
    virtual int GetUpdateWay() = 0;                       // 20
    virtual bool CanUpdateOverlook() = 0;                 // 21
    virtual std::string GetVersionDescription() = 0;      // 22
    virtual void fillGamePlayer() = 0;                    // 23
    virtual std::string getCommonUslPath() = 0;           // 24
    // Back to the fixed-size buffer rule. This text comes from the implementer, whereas
    // ICore::getUniqueID reads the szUniqueID field of the kept logon record.
    virtual void getHallUniqueID(char* out) = 0;          // 25

    // Connection and overlay events.
    virtual int onRoomSocketConnected() = 0;                                   // 26
    virtual int onRoomSocketError() = 0;                                       // 27
    // Hall and room connections report through separate pairs of calls, so a handler can tell
    // which of the two was lost without an argument.
    virtual int onHallSocketConnected() = 0;                                   // 28
    virtual int onHallSocketError() = 0;                                       // 29
    virtual int onMsgSendFailed(int op) = 0;                                   // 30
    virtual int onHideWaitingProcess() = 0;                                    // 31
    // Three integers in a row: the compiler will not notice if an override or a caller swaps them,
    // so keep to the order op, show, seconds.
    virtual int onShowWaitingProcess(int op, int show, int seconds) = 0;       // 32
    // The text comes with its length, and nothing here promises a terminator. Build the string
    // from both values instead of reading up to a NUL.
    virtual int onErrorInformation(int op, const char* text, int length) = 0;  // 33
    virtual int onSystemMessage(const char* text, int length) = 0;             // 34
    // No length is passed here, unlike the two calls above, so the text can only be read up to its
    // terminator; value is not a byte count to rely on.
    virtual int onAdminMsgToRoom(const char* text, int value) = 0;             // 35

    // Results.
    virtual int onLogonSucceed() = 0;  // 36
    // Arrays of IArea / IRoom objects, autoreleased unless the delegate keeps them.
    virtual int onGetAreasSucceed(eng::Array* areas) = 0;                                    // 37
    // The parameter type does not name the element type: slot 37 delivers IArea objects and this
    // one IRoom objects, so casts must follow the slot.
    virtual int onGetRoomsSucceed(eng::Array* rooms) = 0;                                    // 38
    // Passes two values where the next two queries pass one, so a handler cannot be shared between
    // them unchanged.
    virtual int onQuerySafeDepositSucceed(int a, int b) = 0;                                 // 39
    virtual int onQueryBackDepositSucceed(int deposit) = 0;                                  // 40
    virtual int onQuerySalaryDepositSucceed(int deposit) = 0;                                // 41
    // This and the next four calls carry no amount. A handler that shows a balance has to get it
    // elsewhere, for instance by starting ICore::querySafeDeposit.
    virtual int onMoveSafeDepositSucceed() = 0;                                              // 42
    virtual int onMoveBackDepositSucceed() = 0;                                              // 43
    virtual int onTransferSafeDepositSucceed() = 0;                                          // 44
    virtual int onTransferBackDepositSucceed() = 0;                                          // 45
    virtual int onTakeSalaryDepositSucceed() = 0;                                            // 46
    // ICore::calculateKeyResult takes such a key together with the password, and
    // ICore::moveSaveDeposit and moveBackDeposit each take a keyResult after the amount.
    virtual int onGetRndKeySucceed(int key) = 0;                                             // 47
    virtual int onCheckVersionSucceed() = 0;                                                 // 48
    virtual int onQueryUserNameSucceed() = 0;                                                // 49
    // Wealth is a double, as in ICore::exchangeWealth, while deposits are int. Converting it to
    // int drops the fraction, and a value outside the range of int is undefined behaviour.
    virtual int onQueryWealthSucceed(double wealth) = 0;                                     // 50
    virtual int onExchangeWealthSucceed() = 0;                                               // 51
    virtual int onModifyUserNameSucceed() = 0;                                               // 52
    // Carries no data. ICore::getUserGameInfo hands out an autoreleased copy of the kept record,
    // so ask for a new copy rather than holding on to an earlier one.
    virtual int onQueryUserGameInfoSucceed() = 0;                                            // 53
    // Table comes before chair, here and in the next call. ICore keeps the same pair in the
    // current player record through setTableNo and setChairNo.
    virtual int onGetNewTableSucceed(int table, int chair) = 0;                              // 54
    virtual int onAskEnterGameSucceed(int table, int chair) = 0;                             // 55
    // Copy the text if it is needed after the handler returns, since a bare pointer says nothing
    // about how long its buffer lives.
    virtual int onGetWebSignSucceed(const char* address) = 0;                                // 56
    virtual int onResetPasswordSucceed() = 0;                                                // 57
    virtual int onRegNickInfoSucceed() = 0;                                                  // 58
    // Name and password are both const char*, so swapping them compiles without a warning.
    virtual int onQuickSignUpSucceed(const char* name, const char* password, int kind) = 0;  // 59
    virtual int onUpdateSpecifyUserInfoSucceed(int a, int b, int c) = 0;                     // 60
    virtual int onQueryMemberSucceed(int a, int b, int c) = 0;                               // 61
    virtual int onNotQuickRegUser() = 0;                                                     // 62
    // Takes no arguments; the room token is read with ICore::getRoomTokenID and the seat with
    // getTableNo and getChairNo.
    virtual int onEnterRoomOk() = 0;                                                         // 63
    virtual int onEnterCloakingRoomOk() = 0;                                                 // 64
    virtual int onKickedOffByAdmin() = 0;                                                    // 65
    virtual int onKickedOffLogonAgain() = 0;                                                 // 66
    virtual int onRegUserOk() = 0;                                                           // 67
    virtual int onGetGameLevelOk(const char* text) = 0;                                      // 68
    virtual int onNeedEnterGame() = 0;                                                       // 69
    virtual int onServiceBusy() = 0;                                                         // 70
    virtual int onForbidEnterRoom(int time) = 0;                                             // 71
    virtual int onRoomNeedDXXW(int room) = 0;                                                // 72
    virtual int onDepositOverFlow(int deposit, int limit) = 0;                               // 73
    // The bound comes first here and second in slot 73, so the two handlers cannot share code that
    // relies on argument order.
    virtual int onLevelNotEnough(int needed, int own) = 0;                                   // 74
    // Each request has its own refusal call, which tells the handler what failed without an
    // operation code. A handler that shows its own message should return 0, because 1 brings up
    // the standard text as well.
    virtual int onMoveSafeDepositNotEnough() = 0;                                            // 75
    virtual int onMoveBackDepositNotEnough() = 0;                                            // 76
    virtual int onTransferSafeDepositNotEnough() = 0;                                        // 77
    virtual int onTransferBackDepositNotEnough() = 0;                                        // 78
    virtual int onTakeSalaryDepositNotEnough() = 0;                                          // 79
    // The only one of the deposit shortages in slots 75 to 81 that passes numbers.
    virtual int onEnterRoomDepositNotEnough(int a, int b) = 0;                               // 80
    virtual int onGetNewTableDepositNotEnough() = 0;                                         // 81
    virtual int onMoveSafeDepositInvalidParam() = 0;                                         // 82
    virtual int onMoveBackDepositInvalidParam() = 0;                                         // 83
    virtual int onPlayingGame() = 0;                                                         // 84
    virtual int onMoveSafeDepositContinuePwdWrong() = 0;                                     // 85
    virtual int onLogonContinuePwdWrong() = 0;                                               // 86
    virtual int onSignUpObjectExist() = 0;                                                   // 87
    virtual int onQuickSignUpObjectExist() = 0;                                              // 88
    virtual int onModifyUserNameObjectExist() = 0;                                           // 89
    virtual int onEnterRoomObjectExist() = 0;                                                // 90
    virtual int onContinueReg() = 0;                                                         // 91
    virtual int onForbidWord() = 0;                                                          // 92
    virtual int onInvalidWord() = 0;                                                         // 93
    virtual int onRoomFull() = 0;                                                            // 94
    virtual int onRoomNotExist() = 0;                                                        // 95
    virtual int onNoRightsToEnter() = 0;                                                     // 96
    virtual int onNeedLogon() = 0;                                                           // 97
    virtual int onNoChairs() = 0;                                                            // 98
    virtual int onForbidSameHardId() = 0;                                                    // 99
    virtual int onForbidSameIpInRoom() = 0;                                                  // 100
    virtual int onIpForbidden() = 0;                                                         // 101
    virtual int onScreenNotEnough() = 0;                                                     // 102
    virtual int onWinSystemNotEnough() = 0;                                                  // 103
    virtual int onWinSystemNotSupport() = 0;                                                 // 104
    virtual int onForbidNoDianXinIp() = 0;                                                   // 105
    virtual int onRoomDianXin() = 0;                                                         // 106
    virtual int onForbidProxy() = 0;                                                         // 107
    virtual int onForbidVirtual() = 0;                                                       // 108
    virtual int onMatchScoreNotEnough() = 0;                                                 // 109
    // As with onErrorInformation, take the length together with the text instead of relying on a
    // terminator.
    virtual int onRoomForbidIp(const char* text, int length) = 0;                            // 110
    virtual int onRoomNeedSignup() = 0;                                                      // 111
    virtual int onMatchFinished() = 0;                                                       // 112
    virtual int onResetPasswordHardIdMisMatch() = 0;                                         // 113
    virtual int onLoginHardIdMisMatch() = 0;                                                 // 114
    virtual int onEnterRoomHardIdMisMatch() = 0;                                             // 115
    virtual int onBoutNotEnough(int bouts) = 0;                                              // 116
    virtual int onTimeCostNotEnough(int seconds) = 0;                                        // 117
    virtual int onNotMobileUser() = 0;                                                       // 118
    // The vector is passed by non-const reference, so a handler may swap the items out instead of
    // copying them. It should not keep the reference itself after it returns.
    virtual int onGetRoomUsersOk(std::vector<UserItem>& items) = 0;                          // 119
    // Overrides must repeat the spelling "Exsit" of this group, and "Socre" in slot 130, exactly.
    // With the usual spelling the override keyword gives an error, and without it a new function
    // appears while the class stays abstract.
    virtual int onQueryUserNameObjectNotExsit() = 0;                                         // 120
    virtual int onGetRndKeyObjectNotExsit() = 0;                                             // 121
    virtual int onMoveSafeDepositObjectNotExsit() = 0;                                       // 122
    virtual int onMoveBackDepositObjectNotExsit() = 0;                                       // 123
    virtual int onMoveResetPasswordObjectNotExsit() = 0;                                     // 124
    virtual int onSignUpObjectNotExsit() = 0;                                                // 125
    virtual int onLoginObjectNotExsit() = 0;                                                 // 126
    virtual int onQueryGameUserInfoObjectNotExsit() = 0;                                     // 127
    // Differs from slot 143 in both name and signature: this call passes a time, that one nothing.
    virtual int onForbidUnexpiration(int time) = 0;                                          // 128
    virtual int onExperienceNotEnough(int a, int b) = 0;                                     // 129
    virtual int onSocreNotEnough(int a, int b) = 0;                                          // 130
    // No numbers come with this shortage, although the overflow in slot 133 passes two.
    virtual int onPlayScoreNotEnough() = 0;                                                  // 131
    virtual int onScoreOverflow(int a, int b) = 0;                                           // 132
    virtual int onPlayScoreOverflow(int a, int b) = 0;                                       // 133
    virtual int onOldHallBuildNo() = 0;                                                      // 134
    virtual int onOldExeMinorVer() = 0;                                                      // 135
    virtual int onOldExeMajorVer() = 0;                                                      // 136
    virtual int onOldExeBuildNo() = 0;                                                       // 137
    // Named like a setter but returns an int as its neighbours do, so an override still has to
    // return a value.
    virtual int setHallUpdateStatus(int status) = 0;                                         // 138
    // Unsigned, so an address with its top bit set stays positive; storing it in an int could turn
    // it negative.
    virtual int onForbidProxyIp(unsigned int address) = 0;                                   // 139
    virtual int onUserLocked() = 0;                                                          // 140
    virtual int onUserForbidden() = 0;                                                       // 141
    virtual int onSystemLocked() = 0;                                                        // 142
    virtual int onForbidExpiration() = 0;                                                    // 143
    virtual int onGetDXXWRoomOk() = 0;                                                       // 144
    virtual int onEnterRoomNoThisFunction() = 0;                                             // 145
    // The amount already used comes first and the limit second. Both are int, so a swap would go
    // unnoticed.
    virtual int onInputLimitDaily(int used, int limit) = 0;                                  // 146
    virtual int onKeepDepositLimit(int deposit, int kept) = 0;                               // 147
    // Text only, with neither a length nor a reply code, so it is read up to its terminator.
    virtual int onOtherMessage(const char* text) = 0;                                        // 148
    virtual int onUpdateSpecifyUserInfoDataError() = 0;                                      // 149
    virtual int onLoginPasswordWrong() = 0;                                                  // 150
    // A copy owned by the call: valid only during it.
    virtual int onPayResult(_tagPAY_RESULT* result) = 0;  // 151
    // A copy owned by the call: valid only during it.
    virtual int onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) = 0;  // 152
};
