// The hall controller: the one receiver of the hall protocol client's
// results, which forwards them to the hall scene on screen (or, while the
// player sits at a table, to the game), and the keeper of the hall-side state
// that outlives a screen: areas and rooms, the current room, the login flags,
// the game delegate and the check-in record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SafeBoxListener.h"
#include "engine/Objects.h"
#include "engine/Ref.h"
#include "engine/RefPtr.h"
#include "hall/ICoreDelegate.h"
#include "hall_ui/CheckIn.h"

namespace eng {
class Array;
}
class BaseScene;
class GameData;
class GameDelegate;
class IArea;
class ICore;
class IRoom;
class OnNegativeClickListener;
class OnPositiveClickListener;
class PayWrapResultListener;

// Results the controller answers with a message box of a fixed text id.
#define HALLCORE_BOX_CALLBACKS(X)                                                   \
    X(onServiceBusy, "HLS_ROOMSERVER_BUSY")                                         \
    X(onMoveBackDepositNotEnough, "HLS_MOVESAFEDEPOSIT_NOTENOUGH")                  \
    X(onTransferSafeDepositNotEnough, "HLS_DEPOSIT_NOTENOUGH")                      \
    X(onTransferBackDepositNotEnough, "HLS_DEPOSIT_NOTENOUGH")                      \
    X(onMoveSafeDepositInvalidParam, "HLS_SECUREPWD_KEY_ERROR")                     \
    X(onMoveBackDepositInvalidParam, "HLS_SECUREPWD_KEY_ERROR")                     \
    X(onPlayingGame, "HLS_PLAYING_GAME_NOTTRANS")                                   \
    X(onMoveSafeDepositContinuePwdWrong, "HLS_CONTINUE_SECUREPWDERROR_TAKEDEPOSIT") \
    X(onLogonContinuePwdWrong, "HLS_CONTINUE_PWDWRONG")                             \
    X(onEnterRoomObjectExist, "HLS_ENTERROOM_AGAIN")                                \
    X(onForbidWord, "HLS_USERNAME_RESERVED")                                        \
    X(onInvalidWord, "HLS_REG_INVALID_WORD")                                        \
    X(onRoomFull, "HLS_ROOM_FULL")                                                  \
    X(onRoomNotExist, "HLS_ROOM_NOT_EXIST")                                         \
    X(onNoRightsToEnter, "HLS_NORIGHTS_TO_ENTER")                                   \
    X(onNoChairs, "HLS_NO_CHAIRS")                                                  \
    X(onForbidSameHardId, "HLS_FORBID_SAMEHARDID")                                  \
    X(onForbidSameIpInRoom, "HLS_FORBID_SAMEIP_ROOM")                               \
    X(onIpForbidden, "HLS_FORBID_SAMEIP_DXXW")                                      \
    X(onScreenNotEnough, "HLS_SCREEN_NOTENOUGH")                                    \
    X(onWinSystemNotEnough, "HLS_WINSYSTEM_NOTENOUGH")                              \
    X(onWinSystemNotSupport, "HLS_WINSYSTEM_NOTSUPPORT")                            \
    X(onForbidNoDianXinIp, "HLS_FORBID_NODIANXINIP")                                \
    X(onRoomDianXin, "HLS_NO_PERMISSION_ROOM")                                      \
    X(onForbidProxy, "HLS_ROOM_FORBID_PROXY")                                       \
    X(onForbidVirtual, "HLS_ROOM_FORBID_VIRTUAL")                                   \
    X(onMatchScoreNotEnough, "HLS_NO_PROMOTION")                                    \
    X(onRoomNeedSignup, "HLS_ROOM_NEEDSIGNUP")                                      \
    X(onMatchFinished, "HLS_MATCH_FINISHED")                                        \
    X(onNotMobileUser, "HLS_NOT_MOBILE_USER")                                       \
    X(onGetRndKeyObjectNotExsit, "HLS_OBJECT_NOT_EXIST")                            \
    X(onMoveSafeDepositObjectNotExsit, "HLS_CHECK_USER_NAME")                       \
    X(onMoveBackDepositObjectNotExsit, "HLS_CHECK_USER_NAME")                       \
    X(onMoveResetPasswordObjectNotExsit, "HLS_USERNAME_NOT_EXIST")                  \
    X(onSignUpObjectNotExsit, "HLS_OBJECT_NOT_EXIST")                               \
    X(onPlayScoreNotEnough, "HLS_ROOMSCORE_NOTENOUGH2")                             \
    X(onUserLocked, "HLS_USER_LOCKED")                                              \
    X(onUserForbidden, "HLS_USER_FORBIDDEN")                                        \
    X(onSystemLocked, "HLS_LOGON_LOCKED")                                           \
    X(onForbidExpiration, "HLS_FORBID_EXPIRATION")                                  \
    X(onEnterRoomNoThisFunction, "HLS_ROOM_NOT_SUPPORT_MOBILE_USER")

// Results passed on to the current scene's operation (the second name)
// without arguments.
#define HALLCORE_SCENE_CALLBACKS(X)                                       \
    X(onRoomSocketError, processConnectError)                             \
    X(onHideWaitingProcess, hideWaitingProcess)                           \
    X(onMoveBackDepositSucceed, onMoveBackDepositSucceed)                 \
    X(onTransferSafeDepositSucceed, onTransferSafeDepositSucceed)         \
    X(onTransferBackDepositSucceed, onTransferBackDepositSucceed)         \
    X(onQueryUserNameSucceed, onQueryUserNameSucceed)                     \
    X(onModifyUserNameSucceed, onModifyUserNameSucceed)                   \
    X(onResetPasswordSucceed, onResetPasswordSucceed)                     \
    X(onRegNickInfoSucceed, onRegNickInfoSucceed)                         \
    X(onEnterRoomOk, onEnterRoomOk)                                       \
    X(onEnterCloakingRoomOk, onEnterCloakingRoomOk)                       \
    X(onSignUpObjectExist, onSignUpObjectExist)                           \
    X(onQuickSignUpObjectExist, onSignUpObjectExist)                      \
    X(onModifyUserNameObjectExist, onModifyUserNameObjectExist)           \
    X(onQueryUserNameObjectNotExsit, onQueryUserNameObjectNotExsit)       \
    X(onLoginObjectNotExsit, onLoginObjectNotExsit)                       \
    X(onUpdateSpecifyUserInfoDataError, onUpdateSpecifyUserInfoDataError) \
    X(onLoginPasswordWrong, onLoginPasswordWrong)

// Results that change nothing here.
#define HALLCORE_SILENT_CALLBACKS(X)     \
    X(onHallSocketConnected)             \
    X(onNeedEnterGame)                   \
    X(onQueryGameUserInfoObjectNotExsit) \
    X(onOldHallBuildNo)                  \
    X(onOldExeMinorVer)                  \
    X(onOldExeMajorVer)                  \
    X(onOldExeBuildNo)                   \
    X(onGetDXXWRoomOk)

class HallCore : public eng::Ref, public ICoreDelegate, public SafeBoxListener {
public:
    // Bits of the flags word.
    static constexpr uint32_t kFlagRegistered = 0x01;
    static constexpr uint32_t kFlagVersionChecked = 0x02;
    static constexpr uint32_t kFlagLoggedOn = 0x08;
    static constexpr uint32_t kFlagUserGameInfo = 0x10;
    static constexpr uint32_t kFlagReloginAfterReset = 0x20;
    static constexpr uint32_t kFlagQuickSignupPending = 0x40;
    static constexpr uint32_t kFlagHallConnectionFailed = 0x80;

    // The only game port whose rooms the lobby lists.
    static constexpr int kListedGamePort = 26470;
    // Room port used when a room lists none.
    static constexpr const char* kDefaultRoomPort = "31629";
    // Reply code of the wealth failures handed to the pay centre.
    static constexpr int kWealthErrorCode = 10100;
    // Membership refresh: seconds before the report of a member already,
    // seconds between asks, replies without membership before giving up.
    static constexpr float kMemberAlreadyDelay = 0.5f;
    static constexpr float kMemberRetryDelay = 3.0f;
    static constexpr int kMemberRetries = 10;

    static HallCore* sharedHallCore();

    // Keeps the game delegate and the session data.
    void init(GameDelegate* delegate);
    GameDelegate* getGameDelegate() const { return gameDelegate_; }

    // The hall scene on screen; written by the scene base when a hall scene
    // enters (itself) and leaves (null).
    BaseScene* getCurrentScene() const { return currentScene_; }
    void setCurrentScene(BaseScene* scene) { currentScene_ = scene; }

    uint32_t getFlags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    bool hasFlag(uint32_t bit) const { return (flags_ & bit) != 0; }
    void setFlag(uint32_t bit) { flags_ |= bit; }
    void clearFlag(uint32_t bit) { flags_ &= ~bit; }

    // ---- areas and rooms
    // The lobby's room list: rooms of the listed game port over all areas,
    // ordered by lay order (a taken order moves up by 1000 until free). A new
    // autoreleased array.
    eng::Array* getRooms();
    IRoom* getRoomById(int roomId) const;
    void setCurrentRoomById(int roomId);
    IRoom* getCurrentRoom() const { return currentRoom_.get(); }
    IArea* findAreaById(int areaId) const;
    // By the UTF-8 form of the area's name.
    IArea* findAreaByName(const char* utf8Name) const;
    void insertArea(IArea* area);
    std::string getRoomIp() const;
    std::string getGameIp() const { return getRoomIp(); }
    // The current room's port + 1000, or 31629 when the room has none.
    std::string getRoomPort() const;
    // The current room's game port + 20000.
    std::string getGamePort() const;
    // The first room of the first area's unit salary; 1 without one.
    int getUnitSalary() const;

    // ---- requests and plain operations
    // The current scene's message box, when a scene is current.
    void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    void login(const char* gbName, const char* password);
    // Local logout: clears the logged-on flag; sends nothing.
    void logout();
    void signUp(const char* gbName, const char* password, int nickSex, int recommenderId, int kind);
    void queryUserGameInfo();
    void updateAppVersion(_tagINTERNAL_VERSION* version);
    void getFinished();
    // The membership refresh after a membership purchase.
    void updateMemberInfo();
    // The current scene's onResume, when a scene is current.
    void onResume();
    void getAssistSvr();
    void cleanupDownloadPath();
    bool needCheckBuildNO() { return remindUpdate(); }
    void updateRoomUsers(std::vector<UserItem>&) {}
    void CheckVolumeEnable() {}

    // ---- state kept for the lobby
    CheckIn& getCheckIn() { return checkIn_; }
    bool isCheckInShown() const { return checkInShown_; }
    void setCheckInShown(bool shown) { checkInShown_ = shown; }
    bool areRoomsFetched() const { return roomsFetched_; }
    void setRoomsFetched(bool fetched) { roomsFetched_ = fetched; }
    bool isRoomUserRefreshPaused() const { return roomUserRefreshPaused_; }
    void setRoomUserRefreshPaused(bool paused) { roomUserRefreshPaused_ = paused; }
    bool getAreaPanelMode() const { return areaPanelMode_; }
    void setAreaPanelMode(bool mode) { areaPanelMode_ = mode; }
    int getShownArea() const { return shownArea_; }
    void setShownArea(int area) { shownArea_ = area; }
    int getHallUpdateStatus() const { return hallUpdateStatus_; }
    const std::string& getRegisteringName() const { return registeringName_; }
    void setRegisteringName(const std::string& gbName) { registeringName_ = gbName; }
    int getMemberRefreshFailures() const { return memberFailures_; }

    // ---- own virtual operations
    virtual bool needUpdateHall();
    virtual void gotoUpdate();
    virtual void onQueryWelfareConfigComplete(int a, int b);
    virtual void onQueryWelfarePresentCountComplete();
    virtual void onQueryApplyWelfareComplete(int a);
    virtual eng::Array* getAreas() const { return areas_.get(); }
    // Retains the new array.
    virtual void setAreas(eng::Array* areas);
    virtual bool getIgnoreCheckIn() const { return ignoreCheckIn_; }
    virtual void setIgnoreCheckIn(bool ignore) { ignoreCheckIn_ = ignore; }
    virtual bool getObtainedFeedbackMsgListOnce() const { return feedbackListOnce_; }
    virtual void setObtainedFeedbackMsgListOnce(bool once) { feedbackListOnce_ = once; }
    virtual int getFeedbackState() const { return feedbackState_; }
    virtual void setFeedbackState(int state) { feedbackState_ = state; }
    virtual bool getIsLogining() const { return logining_; }
    virtual void setIsLogining(bool logining) { logining_ = logining; }

    // ---- SafeBoxListener
    void onTransferDeposit(int amount) override;
    void onMoveSaveDeposit(int amount, int keyResult) override;
    void onGetRndKey() override;
    int onUpdateDeposit(int amount, int direction) override;
    void onQueryDeposit() override;

    // ---- ICoreDelegate: device identifiers and settings
    void getHardId(char* out) override;
    int getRecommenderID() override;
    void getImei(char* out) override;
    void getImsi(char* out) override;
    void getSimSerialNumber(char* out) override;
    void getSystemId(char* out) override;
    int getSysVer() override;
    void getPhysAddr(char* out) override;
    void getVersionInfo(int& major, int& minor, int& build) override;
    bool onWhetherNeedUpdate(const char* name, int build) override;
    void updateApk(const char* url, int kind, const char* text, int flag) override;
    void updateApk(const char* baseUrl, const char* version, int way, bool maySkip, const char* description) override;
    bool isSimulator() override;
    int getCurrentAreaId() override;
    int getCurrentRoomId() override;
    void resetRemindUpdate() override;
    bool remindUpdate() override;
    int GetVersionState() override;
    bool NeedUpdate() override;
    std::string GetVersionNumber() override;
    int GetUpdateWay() override;
    bool CanUpdateOverlook() override;
    std::string GetVersionDescription() override;
    void fillGamePlayer() override;
    std::string getCommonUslPath() override;
    void getHallUniqueID(char* out) override;

    // ---- ICoreDelegate: events and results (all return 0)
#define HALLCORE_DECLARE(name, ...) int name() override;
    HALLCORE_BOX_CALLBACKS(HALLCORE_DECLARE)
    HALLCORE_SCENE_CALLBACKS(HALLCORE_DECLARE)
#undef HALLCORE_DECLARE
#define HALLCORE_DECLARE(name) \
    int name() override { return 0; }
    HALLCORE_SILENT_CALLBACKS(HALLCORE_DECLARE)
#undef HALLCORE_DECLARE
    int onRoomSocketConnected() override;
    int onHallSocketError() override;
    int onMsgSendFailed(int) override { return 0; }
    int onShowWaitingProcess(int op, int delay, int timeout) override;
    int onErrorInformation(int op, const char* text, int length) override;
    int onSystemMessage(const char*, int) override { return 0; }
    int onAdminMsgToRoom(const char* text, int value) override;
    int onLogonSucceed() override;
    int onGetAreasSucceed(eng::Array* areas) override;
    int onGetRoomsSucceed(eng::Array* rooms) override;
    int onQuerySafeDepositSucceed(int a, int b) override;
    int onQueryBackDepositSucceed(int deposit) override;
    int onQuerySalaryDepositSucceed(int deposit) override;
    int onMoveSafeDepositSucceed() override;
    int onTakeSalaryDepositSucceed() override;
    int onGetRndKeySucceed(int key) override;
    int onCheckVersionSucceed() override;
    int onQueryWealthSucceed(double wealth) override;
    int onExchangeWealthSucceed() override;
    int onQueryUserGameInfoSucceed() override;
    int onGetNewTableSucceed(int table, int chair) override;
    int onAskEnterGameSucceed(int table, int chair) override;
    int onGetWebSignSucceed(const char* address) override;
    int onQuickSignUpSucceed(const char* name, const char* password, int kind) override;
    int onUpdateSpecifyUserInfoSucceed(int a, int b, int c) override;
    int onQueryMemberSucceed(int a, int b, int c) override;
    int onNotQuickRegUser() override;
    int onKickedOffByAdmin() override;
    int onKickedOffLogonAgain() override;
    int onRegUserOk() override;
    int onGetGameLevelOk(const char* text) override;
    int onForbidEnterRoom(int time) override;
    int onRoomNeedDXXW(int room) override;
    int onDepositOverFlow(int deposit, int limit) override;
    int onLevelNotEnough(int needed, int own) override;
    int onMoveSafeDepositNotEnough() override;
    int onTakeSalaryDepositNotEnough() override;
    int onEnterRoomDepositNotEnough(int a, int b) override;
    int onGetNewTableDepositNotEnough() override;
    int onContinueReg() override;
    int onNeedLogon() override;
    int onRoomForbidIp(const char* text, int length) override;
    int onResetPasswordHardIdMisMatch() override;
    int onLoginHardIdMisMatch() override;
    int onEnterRoomHardIdMisMatch() override;
    int onBoutNotEnough(int bouts) override;
    int onTimeCostNotEnough(int seconds) override;
    int onGetRoomUsersOk(std::vector<UserItem>&) override { return 0; }
    int onForbidUnexpiration(int time) override;
    int onExperienceNotEnough(int a, int b) override;
    int onSocreNotEnough(int a, int b) override;
    int onScoreOverflow(int a, int b) override;
    int onPlayScoreOverflow(int a, int b) override;
    int setHallUpdateStatus(int status) override;
    int onForbidProxyIp(unsigned int address) override;
    int onInputLimitDaily(int used, int limit) override;
    int onKeepDepositLimit(int deposit, int kept) override;
    int onOtherMessage(const char* text) override;
    int onPayResult(_tagPAY_RESULT*) override { return 0; }
    int onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) override;

    // Tags of an administrator message removed: every "<...>" goes.
    static std::string stripTags(const std::string& text);

private:
    HallCore();

    // The message box of a text id (with printf arguments).
    void box(const char* id, OnPositiveClickListener* positive = nullptr, OnNegativeClickListener* negative = nullptr);
    void boxText(const std::string& text, OnPositiveClickListener* positive = nullptr,
                 OnNegativeClickListener* negative = nullptr);
    // The box of a text id formatted with the local time of a server time.
    void timeBox(const char* id, int time);
    PayWrapResultListener* payListener() const;
    // Asks for the rooms of the next area, or finishes the list.
    void getRoomsFromNetwork();
    // Membership refresh steps (timer bodies).
    void askMemberInfo(float dt);
    void reportMemberAlready(float dt);

    int areaCursor_ = 0;
    ICore* core_;
    GameData* gameData_ = nullptr;
    BaseScene* currentScene_ = nullptr;
    eng::RefPtr<eng::Array> areas_;
    GameDelegate* gameDelegate_ = nullptr;
    eng::RefPtr<IRoom> currentRoom_;
    CheckIn checkIn_;
    bool checkInShown_ = false;
    bool roomsFetched_ = false;
    bool roomUserRefreshPaused_ = false;
    uint32_t flags_ = 0;
    int memberFailures_ = 0;
    // A membership refresh was asked (after a VIP purchase) and not yet answered.
    bool memberRefreshAsked_ = false;
    bool ignoreCheckIn_ = false;
    bool areaPanelMode_ = false;
    int shownArea_ = 0;
    int hallUpdateStatus_ = 0;
    bool feedbackListOnce_ = false;
    int feedbackState_ = 0;
    bool logining_ = false;
    std::string registeringName_;
};
