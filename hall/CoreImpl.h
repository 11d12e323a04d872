// The hall protocol client: one hall connection and one room connection,
// fixed-size request bodies, the one pending request per connection, the
// waiting overlay through the delegate, the pulse, and the reply dispatch.
#pragma once

#include <array>

#include <chrono>
#include <string>

#include "engine/Ref.h"
#include "hall/HallMessages.h"
#include "hall/HallRecords.h"
#include "hall/ICoreDelegate.h"
#include "network/ZQClient.h"

class BaseGameConfig;
struct _tagSERVER;

class CoreImpl : public eng::Ref, public zq::ZQClientNotify {
public:
    // The single instance of the program (kept for the whole run).
    static CoreImpl* sharedCoreImpl();
    // A separate instance (one reference for the caller); for tools and tests.
    static CoreImpl* create();

    // Binds the delegate and the configuration; zeroes the logon result and
    // the current player.
    void init(ICoreDelegate* delegate, BaseGameConfig* config);

    // Slot order of the own virtual operations: the notify operation, then the
    // two safe-box moves, then the deposit update.
    void onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) override;
    virtual void moveSaveDeposit(int amount, int keyResult);
    virtual void moveBackDeposit(int amount, int keyResult);
    virtual int onUpdateDeposit(int amount, int direction);

    // ---- connections ----
    void createHallClient();
    // Uses the given clients in place of the ones the factory makes (null
    // keeps none); they are destroyed like those.
    void setClients(zq::ZQClient* hall, zq::ZQClient* room) {
        hallClient_ = hall;
        roomClient_ = room;
        forgetHallAnswers();
    }
    void connectRoom(const char* ip, const char* port);
    void destroyRoomClient();
    void disconnectClients();
    void destroyClients();
    int sendHallRequest(int id, char* body, int size, bool wait);
    void sendRoomRequest(int id, char* body, int size, bool wait);
    void serverPluse(float dt);
    void serverHallPluse();
    void serverRoomPluse();

    // ---- hall requests ----
    void checkVersion();
    void getServerLists();
    void getUpdateServer();
    void gotoUpdate();
    void fetchAreas();
    void fetchRooms(int areaId);
    void getDXXWRoom(int value);
    void getRoomUsers(const int* roomIds, int count);
    void getLevel();
    void getAssistSvr();
    void login(const char* gbName, const char* password);
    void logoff();
    void getRndKey();
    void getWebSign(const _tagUSER_ACTIVATE& activate);
    void signUp(const char* gbName, const char* password, int nickSex, int recommenderId, int flags);
    void resetPassword(const char* gbName, const char* password);
    void quickSignup();
    void regNickInfo(int nickSex);
    void modifyUserName(int userId, const char* gbName);
    void queryUserName(const char* gbName);
    void querySafeDeposit(int userId);
    void queryUserGameInfo(int userId);
    void querySalaryDeposit(int userId);
    void queryBackDeposit(int userId);
    void queryMember(int userId);
    void transferSafeDeposit(int amount);
    void transferBackDeposit(int amount);
    void takeSalaryDeposit(int userId, int amount);
    void queryWealth(int userId);
    void exchangeWealth(int userId, double amount);
    void httpGetRequest(int value, const char* url, int op);
    void updateUserSpecifyInfo(int userId, int value);

    // ---- room requests ----
    void enterRoom(int areaId, int roomId, int gameVid);
    void leaveRoom(int areaId, int roomId);
    void getNewTable(int areaId, int roomId, int chair);
    void askEnterGame(int roomId);
    void refreshMember(int a, int b, int c);
    void checkGameVersion();
    void getFinished(int areaId, int roomId);

    // ---- update decisions ----
    int versionCheck(std::string& text, bool fetch);
    int needUpdateVersion();
    void updateAppVersion(const _tagINTERNAL_VERSION* version);
    void gotoUpdateVersion();

    // The answer to the server's random key for the safe-box move; -1 unless
    // the password has 8 to 16 characters.
    static int calculateKeyResult(int key, const char* password);

    // Milliseconds between the last version check and its reply (0 when
    // negative or not measured).
    int getNetworkDelay() const;

    std::string getCommonUslPath();
    void getHallUniqueID(char* out);

    // ---- kept records and state (read by the facade) ----
    const _tagLOGON_SUCCEED& logonResult() const { return logon_; }
    _tagLOGON_SUCCEED& logonResult() { return logon_; }
    const _tagENTER_ROOM_OK& enterRoomResult() const { return enterRoom_; }
    const _tagUSER_GAMEINFO& userGameInfo() const { return gameInfo_; }
    _tagUSER_GAMEINFO& userGameInfo() { return gameInfo_; }
    const _tagPLAYER& curPlayer() const { return player_; }
    _tagPLAYER& curPlayer() { return player_; }
    const _tagHALL_VERSION& hallVersion() const { return hallVersion_; }
    const _tagGAME_VERSION& gameVersion() const { return gameVersion_; }
    const std::string& activateAddress() const { return activateAddress_; }

    int getAgentGroup() const { return agentGroup_; }
    const std::string& lastPassword() const { return lastPassword_; }
    const std::string& lastGbName() const { return lastGbName_; }
    void setLastGbName(const char* name) { lastGbName_ = name ? name : ""; }
    const std::string& loginingGbName() const { return loginingGbName_; }
    int getUpdateKind() const { return updateKind_; }
    bool isInRoom() const { return inRoom_; }
    bool isHallWaiting() const { return hallWaiting_; }
    int getOpenedInside() const { return openedInside_; }
    void setOpenedInside(int v) { openedInside_ = v; }

    int pendingHallSequence() const { return hallPending_.sequence; }
    int pendingHallOperation() const { return hallPending_.op; }
    int pendingRoomSequence() const { return roomPending_.sequence; }
    int pendingRoomOperation() const { return roomPending_.op; }
    // Whether a reply on the current hall client carried that request
    // number (of the last kAnswersKept replies).
    bool hallAnswered(int sequence) const;
    // Changes whenever the hall's waits are given up (a time-out clears
    // them) or its client changes: a request sent under an earlier value
    // will have no answer.
    int hallWaitEpoch() const { return hallWaitEpoch_; }
    void clearStatus();

    zq::ZQClient* hallClient() const { return hallClient_; }
    zq::ZQClient* roomClient() const { return roomClient_; }
    ICoreDelegate* delegate() const { return delegate_; }

    ~CoreImpl() override;

    // One delivered message as the dispatch reads it.
    struct Reply;

private:
    struct Pending {
        int sequence = 0;
        int op = 0;
    };
    using TextGetter = void (ICoreDelegate::*)(char*);

    CoreImpl();

    // Writes a delegate text into a body field, bounded by the field.
    template <std::size_t N>
    void fillText(char (&field)[N], TextGetter getter);
    template <typename Body>
    void fillDeviceIds(Body& body);
    template <typename Body>
    void fillSimIds(Body& body);
    template <typename Body>
    Body userBody(int userId);
    template <typename Body>
    int hallRequest(int id, Body& body, bool wait, int op);
    template <typename Body>
    void roomRequest(int id, Body& body, bool wait, int op);
    template <typename Body>
    void roomDirect(int id, Body& body, bool wait, int op, bool setOp);

    void queryDeposit(int id, int op, int userId);
    void moveDeposit(int id, int op, int amount, int keyResult);
    void transferDeposit(int id, int op, int amount, bool back);
    void startPulse();
    void stopPulse();
    void destroyClient(zq::ZQClient*& client);
    void askServers(int kind, bool wait);
    int gameId() const;
    void hallVersionNumbers(int& major, int& minor, int& build) const;

    // Reply dispatch (CoreImplReplies.cpp).
    void onConnectionEvent(zq::ZQClient* client, int id);
    bool dispatchReply(const Reply& r);
    bool onSuccess(const Reply& r);
    bool onOperationError(const Reply& r, bool& text);
    void onEnterRoomReply(const Reply& r, bool hidden);
    void showStandardText(int id);

    std::string activateAddress_;
    zq::ZQClient* hallClient_ = nullptr;
    zq::ZQClient* roomClient_ = nullptr;
    _tagUSER_GAMEINFO gameInfo_{};
    _tagLOGON_SUCCEED logon_{};
    _tagENTER_ROOM_OK enterRoom_{};
    _tagHALL_VERSION hallVersion_{};
    _tagGAME_VERSION gameVersion_{};
    BaseGameConfig* config_ = nullptr;
    _tagPLAYER player_{};
    Pending hallPending_;
    Pending roomPending_;
    // The request numbers of the last replies on the hall client, in turn.
    static constexpr std::size_t kAnswersKept = 32;
    std::array<int, kAnswersKept> hallAnswers_{};
    std::size_t hallAnswerNext_ = 0;
    int hallWaitEpoch_ = 0;
    void forgetHallAnswers();
    int agentGroup_ = 0;
    std::string lastPassword_;
    std::string lastGbName_;
    std::string loginingGbName_;
    int updateKind_ = 0;
    bool inRoom_ = false;
    int openedInside_ = 0;
    ICoreDelegate* delegate_ = nullptr;
    bool hallWaiting_ = false;

    using Clock = std::chrono::steady_clock;
    Clock::time_point versionSent_{};
    Clock::time_point versionReplied_{};
};
