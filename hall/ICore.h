// The face of the hall protocol client for the rest of the program: forwards
// to the one CoreImpl, reads the records it keeps, and checks user names and
// passwords before anything is sent.
#pragma once

#include <string>

#include "hall/CoreImpl.h"
#include "hall/HallObjects.h"

class BaseGameConfig;

class ICore {
public:
    static ICore* sharedCore();
    // A facade over a given client (it takes the caller's reference).
    explicit ICore(CoreImpl* impl);
    ICore(const ICore&) = delete;
    ICore& operator=(const ICore&) = delete;
    virtual ~ICore();

    CoreImpl* impl() const { return impl_; }

    // ---- forwarders ----
    void init(ICoreDelegate* delegate, BaseGameConfig* config) { impl_->init(delegate, config); }
    void login(const char* gbName, const char* password) { impl_->login(gbName, password); }
    void signUp(const char* gbName, const char* password, int nickSex, int recommenderId, int flags) {
        impl_->signUp(gbName, password, nickSex, recommenderId, flags);
    }
    void getAreas() { impl_->fetchAreas(); }
    void getRooms(int areaId) { impl_->fetchRooms(areaId); }
    void enterRoom(int areaId, int roomId, int gameVid) { impl_->enterRoom(areaId, roomId, gameVid); }
    void leaveRoom(int areaId, int roomId) { impl_->leaveRoom(areaId, roomId); }
    void logoff() { impl_->logoff(); }
    void getLevel() { impl_->getLevel(); }
    void getRoomUsers(const int* roomIds, int count) { impl_->getRoomUsers(roomIds, count); }
    void querySafeDeposit(int userId) { impl_->querySafeDeposit(userId); }
    void queryBackDeposit(int userId) { impl_->queryBackDeposit(userId); }
    void querySalaryDeposit(int userId) { impl_->querySalaryDeposit(userId); }
    void queryUserGameInfo(int userId) { impl_->queryUserGameInfo(userId); }
    void queryWealth(int userId) { impl_->queryWealth(userId); }
    void queryMember(int userId) { impl_->queryMember(userId); }
    void modifyUserName(int userId, const char* gbName) { impl_->modifyUserName(userId, gbName); }
    void httpGetRequest(int value, const char* url, int op) { impl_->httpGetRequest(value, url, op); }
    void exchangeWealth(int userId, double amount) { impl_->exchangeWealth(userId, amount); }
    void checkVersion() { impl_->checkVersion(); }
    void gotoUpdate() { impl_->gotoUpdate(); }
    void getUpdateServer() { impl_->getUpdateServer(); }
    void getServerLists() { impl_->getServerLists(); }
    void quickSignup() { impl_->quickSignup(); }
    void regNickInfo(int nickSex) { impl_->regNickInfo(nickSex); }
    void takeSalaryDeposit(int userId, int amount) { impl_->takeSalaryDeposit(userId, amount); }
    void resetPassword(const char* gbName, const char* password) { impl_->resetPassword(gbName, password); }
    int calculateKeyResult(int key, const char* password) { return CoreImpl::calculateKeyResult(key, password); }
    void getNewTable(int areaId, int roomId, int chair) { impl_->getNewTable(areaId, roomId, chair); }
    void askEnterGame(int roomId) { impl_->askEnterGame(roomId); }
    void getFinished(int areaId, int roomId) { impl_->getFinished(areaId, roomId); }
    void destroyClients() { impl_->destroyClients(); }
    void transferSafeDeposit(int amount) { impl_->transferSafeDeposit(amount); }
    void transferBackDeposit(int amount) { impl_->transferBackDeposit(amount); }
    void queryUserName(const char* gbName) { impl_->queryUserName(gbName); }
    void connectRoom(const char* ip, const char* port) { impl_->connectRoom(ip, port); }
    void getDXXWRoom(int value) { impl_->getDXXWRoom(value); }
    void gotoUpdateVersion() { impl_->gotoUpdateVersion(); }
    int needUpdateVersion() { return impl_->needUpdateVersion(); }
    void updateAppVersion(const _tagINTERNAL_VERSION* version) { impl_->updateAppVersion(version); }
    void updateUserSpecifyInfo(int userId, int value) { impl_->updateUserSpecifyInfo(userId, value); }
    void refreshMember(int a, int b, int c) { impl_->refreshMember(a, b, c); }
    void setLastGbName(const char* gbName) { impl_->setLastGbName(gbName); }
    void disconnectClients() { impl_->disconnectClients(); }
    void createHallClient() { impl_->createHallClient(); }
    void getRndKey() { impl_->getRndKey(); }
    void getAssistSvr() { impl_->getAssistSvr(); }
    void moveSaveDeposit(int amount, int keyResult) { impl_->moveSaveDeposit(amount, keyResult); }
    void moveBackDeposit(int amount, int keyResult) { impl_->moveBackDeposit(amount, keyResult); }
    void destroyRoomClient() { impl_->destroyRoomClient(); }

    // ---- kept records ----
    int getUserId() const { return impl_->logonResult().nUserID; }
    int getNickSex() const { return impl_->logonResult().nNickSex; }
    int getUserType() const { return impl_->logonResult().nUserType; }
    int getRegisterGroup() const { return impl_->logonResult().nRegisterGroup; }
    std::string getUniqueID() const;
    int getRoomTokenID() const { return impl_->enterRoomResult().nRoomTokenID; }
    int getTableNo() const { return impl_->curPlayer().nTableNO; }
    int getChairNo() const { return impl_->curPlayer().nChairNO; }
    int getAgentGroup() const { return impl_->getAgentGroup(); }
    int getOpenedInside() const { return impl_->getOpenedInside(); }

    void setTableNo(int table) { impl_->curPlayer().nTableNO = table; }
    void setChairNo(int chair) { impl_->curPlayer().nChairNO = chair; }
    // Marks the logged-on user as a member (bit 1 of the user type).
    void updateUserMemberInfo() { impl_->logonResult().nUserType |= 0x2; }
    void changeNickSex();
    void setOpenedInside(int v) { impl_->setOpenedInside(v); }
    // Copies deposit and score into the kept user game info.
    void updateUserGameInfo(IUserGameInfo* info);

    // Autoreleased copies of the kept records.
    IPlayer* getCurPlayer() const;
    IUserGameInfo* getUserGameInfo() const;

    std::string getLastGbName() const { return impl_->lastGbName(); }
    std::string getLoginingGbName() const { return impl_->loginingGbName(); }
    std::string getLastUtf8Name() const;
    std::string getLastLoginUtf8Name() const;
    std::string getLastPwd() const { return impl_->lastPassword(); }

    bool needWaitVersion() const;
    void clearStatus() { impl_->clearStatus(); }
    static bool isUserLogon(int id) { return id == hallmsg::kLogon; }

    // ---- typed credentials as the requests carry them ----
    // Bytes of a name or password in the hall requests' fields (32 with the
    // terminator).
    static constexpr std::size_t kCredentialBytes = 31;
    // A typed (UTF-8) name as GBK, cut on a character boundary to fit.
    static std::string fieldName(const std::string& typedUtf8);
    // A typed password cut on a UTF-8 character boundary to fit.
    static std::string fieldPassword(const std::string& typed);

    // ---- name and password rules ----
    // Each returns 1 when the text is acceptable, otherwise 0 with out set to
    // the message to show. gbName is the text as the server will see it (GBK),
    // typed the text as typed.
    static int checkLoginName(const char* gbName, const char* typed, std::string& out);
    static int checkSignUpName(const char* gbName, const char* typed, std::string& out);
    static int checkUserName(const char* gbName, const char* typed, std::string& out, bool strict);
    static int checkPassword(const char* gbName, const char* password, std::string& out);
    static int checkPassword1(const char* gbName, const char* password, std::string& out);

private:
    static ICore* s_Instance;
    CoreImpl* impl_;
};
