// Connections, request bodies and the update decisions of the hall client.
#include "hall/CoreImpl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/GameConfig.h"
#include "core/ServerLists.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/UserDefault.h"

using namespace hallmsg;

namespace {

constexpr float kPulseSeconds = 60.0f;

// The safe-box key answer: the key is split at kKeyBase into two parts, and
// the password counts in groups of kKeyGroup characters. Shared with the
// servers.
constexpr int kKeyBase = 10000;
constexpr int kKeyGroup = 4;

// Packs major into the upper and minor into the lower 16 bits: 3 and 7 give 0x00030007. Minor has
// to stay below 65536, or its upper bits mix into major. The shift is done unsigned so that a
// large major does not overflow a signed int.
int32_t versionWord(int major, int minor) {
    return static_cast<int32_t>(static_cast<uint32_t>(major) << 16 | static_cast<uint32_t>(minor));
}

int waitingTimeOver(int id) { return id == kLongHallRequest ? kLongWaitSeconds : kWaitSeconds; }

// Width goes into the lower and height into the upper 16 bits, each cut to 16 bits first: 1920 by
// 1080 gives 1080 * 65536 + 1920 = 70780800.
int screenSizeWord() {
    const eng::Size& size = eng::GLView::getInstance()->getFrameSize();
    const int w = static_cast<int>(size.width) & 0xFFFF;
    const int h = static_cast<int>(size.height) & 0xFFFF;
    return static_cast<int>(static_cast<uint32_t>(w) | static_cast<uint32_t>(h) << 16);
}

}  // namespace

// ---- life cycle --------------------------------------------------------------

CoreImpl* CoreImpl::sharedCoreImpl() {
    // Made on the first call and shared from then on; create() instead gives a separate object
    // with its own connections and pending state.
    static CoreImpl* instance = new CoreImpl();  // the program's reference
    return instance;
}

CoreImpl* CoreImpl::create() { return new CoreImpl(); }

CoreImpl::CoreImpl() = default;

CoreImpl::~CoreImpl() {
    // The scheduler holds this object as its target, so the pulse has to be off before the object
    // goes.
    stopPulse();
    destroyClient(hallClient_);
    destroyClient(roomClient_);
}

void CoreImpl::init(ICoreDelegate* delegate, BaseGameConfig* config) {
    // Both pointers are kept, so the objects behind them have to outlive their use here. Either
    // may be null: the methods then work with zeros and empty texts, as gameId does with 0.
    delegate_ = delegate;
    config_ = config;
    // Until a logon fills them, requests carry user id 0.
    std::memset(&logon_, 0, sizeof logon_);
    std::memset(&player_, 0, sizeof player_);
}

int CoreImpl::gameId() const { return config_ ? config_->getGameId() : 0; }

void CoreImpl::hallVersionNumbers(int& major, int& minor, int& build) const {
    // Cleared first, so callers get 0.0.0 when there is no config.
    major = minor = build = 0;
    if (config_) config_->getHallVersion(major, minor, build);
}

// The delegate's getters receive a bare pointer without a size, so they write into a buffer of
// kDelegateTextSize, which they must not exceed. The last byte is forced to NUL before putText
// carries the text into the smaller field. Without a delegate the field gets an empty text.
template <std::size_t N>
void CoreImpl::fillText(char (&field)[N], TextGetter getter) {
    char text[kDelegateTextSize] = {};
    if (delegate_) (delegate_->*getter)(text);
    text[kDelegateTextSize - 1] = '\0';
    putText(field, text);
}

// Hard id, system id and IMEI of the device.
template <typename Body>
void CoreImpl::fillDeviceIds(Body& body) {
    fillText(body.hardId, &ICoreDelegate::getHardId);
    fillText(body.systemId, &ICoreDelegate::getSystemId);
    fillText(body.imei, &ICoreDelegate::getImei);
}

template <typename Body>
void CoreImpl::fillSimIds(Body& body) {
    fillText(body.imsi, &ICoreDelegate::getImsi);
    fillText(body.simSerial, &ICoreDelegate::getSimSerialNumber);
}

// Bodies that begin with a user id and carry the device's hard id.
template <typename Body>
Body CoreImpl::userBody(int userId) {
    // The braces zero the whole body, so members that a request does not set go out as 0.
    Body body{};
    body.userId = userId;
    fillText(body.hardId, &ICoreDelegate::getHardId);
    return body;
}

void CoreImpl::clearStatus() {
    hallPending_ = Pending{};
    roomPending_ = Pending{};
    ++hallWaitEpoch_;
}

bool CoreImpl::hallAnswered(int sequence) const {
    // 0 marks an unused slot in hallAnswers_ and -1 is a failed send, so neither may be looked up:
    // 0 would match an empty slot and pass for answered.
    if (sequence <= 0) return false;
    for (int answered : hallAnswers_)
        if (answered == sequence) return true;
    return false;
}

void CoreImpl::forgetHallAnswers() {
    // A new client numbers from 1 again.
    hallAnswers_.fill(0);
    hallAnswerNext_ = 0;
    ++hallWaitEpoch_;
}

// ---- connections -------------------------------------------------------------

void CoreImpl::createHallClient() {
    // An existing client is kept, even when the server list has changed since; it has to be
    // destroyed before another address is used.
    if (hallClient_) return;
    char address[32] = {};
    int port = 0;
    int group = 0;
    ServerLists::getHallSvr(address, port, group);
    address[sizeof address - 1] = '\0';
    // Most hall requests carry this group, so the client has to be created before they are built.
    agentGroup_ = group;
    const std::string portText = std::to_string(ServerLists::hallTcpPort(port));
    hallClient_ = zq::ZQClientFactory::createClient(address, portText.c_str(), this);
    forgetHallAnswers();
}

void CoreImpl::destroyClient(zq::ZQClient*& client) {
    if (!client) return;
    zq::ZQClient* c = client;
    // The caller's pointer is cleared before destroy(), so anything that runs during the teardown
    // already finds no client. The reference parameter is what lets this reach the member itself.
    client = nullptr;
    c->destroy();
}

void CoreImpl::destroyRoomClient() {
    if (!roomClient_) return;
    // The leave request needs both the live client and inRoom_, so it goes out before the client
    // is destroyed and the flag is cleared. leaveRoom sends nothing when no room was entered.
    if (delegate_) leaveRoom(delegate_->getCurrentAreaId(), delegate_->getCurrentRoomId());
    destroyClient(roomClient_);
    inRoom_ = false;
}

void CoreImpl::connectRoom(const char* ip, const char* port) {
    // Only one room connection exists at a time: the old room is left and its client destroyed
    // before the new one is made.
    destroyRoomClient();
    if (delegate_) delegate_->onShowWaitingProcess(0, 1, kWaitSeconds);
    roomClient_ = zq::ZQClientFactory::createClient(ip ? ip : "", port ? port : "", this);
}

void CoreImpl::disconnectClients() {
    // The client objects stay, unlike in destroyClients, and with them the numbering of their
    // requests. The pulse has to be started again by startPulse.
    stopPulse();
    if (hallClient_) hallClient_->disconnect();
    if (roomClient_) roomClient_->disconnect();
}

void CoreImpl::destroyClients() {
    // Ends both connections directly, without the leave request that destroyRoomClient sends
    // first.
    stopPulse();
    destroyClient(hallClient_);
    destroyClient(roomClient_);
}

void CoreImpl::startPulse() {
    // One timer serves both connections; serverPluse skips whichever has no client.
    eng::Director::getInstance()->getScheduler()->schedule(schedule_selector(CoreImpl::serverPluse), this,
                                                           kPulseSeconds, false);
}

void CoreImpl::stopPulse() {
    eng::Director::getInstance()->getScheduler()->unschedule(schedule_selector(CoreImpl::serverPluse), this);
}

// Last step of the hall requests. With wait set, the caller must already have stored
// hallPending_.op, since both the overlay and the failure report name the operation from there;
// hallRequest and httpGetRequest do so. Gives the sequence number, or -1 without a client or when
// sending failed.
int CoreImpl::sendHallRequest(int id, char* body, int size, bool wait) {
    if (!hallClient_) return -1;
    const int sequence = hallClient_->sendRequest(id, body, size, wait);
    // A background request leaves the pending record alone, so the one being waited for keeps its
    // sequence.
    if (!wait) return sequence;
    // A failed send is reported under its operation, the overlay changes to operation 0, and a
    // reconnection starts. The request itself is not repeated here.
    if (sequence == -1) {
        if (delegate_) {
            delegate_->onMsgSendFailed(hallPending_.op);
            delegate_->onShowWaitingProcess(0, 1, kWaitSeconds);
        }
        hallClient_->reconnection(1);
        return sequence;
    }
    // gotoUpdate looks at this flag to keep from starting a second waiting request.
    hallWaiting_ = true;
    hallPending_.sequence = sequence;
    if (delegate_) delegate_->onShowWaitingProcess(hallPending_.op, 1, waitingTimeOver(id));
    return sequence;
}

void CoreImpl::sendRoomRequest(int id, char* body, int size, bool wait) {
    if (!roomClient_) return;
    const int sequence = roomClient_->sendRequest(id, body, size, wait);
    // As with the hall, only a request that is waited for touches the pending record, and its
    // operation must have been stored before.
    if (!wait) return;
    roomPending_.sequence = sequence;
    if (delegate_) delegate_->onShowWaitingProcess(roomPending_.op, 1, kWaitSeconds);
}

template <typename Body>
int CoreImpl::hallRequest(int id, Body& body, bool wait, int op) {
    // Tested before the operation is stored, so a call without a client does not relabel the
    // pending record.
    if (!hallClient_) return -1;
    if (wait) hallPending_.op = op;
    // The body goes out as its raw bytes, so the structure's layout is the message format:
    // reordering or resizing a member changes what the server reads.
    return sendHallRequest(id, reinterpret_cast<char*>(&body), static_cast<int>(sizeof body), wait);
}

template <typename Body>
void CoreImpl::roomRequest(int id, Body& body, bool wait, int op) {
    if (!roomClient_) return;
    if (wait) roomPending_.op = op;
    sendRoomRequest(id, reinterpret_cast<char*>(&body), static_cast<int>(sizeof body), wait);
}

// Straight to the room client: the pending sequence (and, when asked, the
// operation) is recorded, no overlay is shown.
template <typename Body>
void CoreImpl::roomDirect(int id, Body& body, bool wait, int op, bool setOp) {
    if (!roomClient_) return;
    // The sequence is replaced on each call, the operation only with setOp; getFinished passes
    // false and so keeps the operation stored before.
    if (setOp) roomPending_.op = op;
    roomPending_.sequence =
        roomClient_->sendRequest(id, reinterpret_cast<char*>(&body), static_cast<int>(sizeof body), wait);
}

void CoreImpl::serverPluse(float) {
    serverHallPluse();
    serverRoomPluse();
}

void CoreImpl::serverHallPluse() {
    // The hall pulse has no body, while the room's names the user and the room.
    if (hallClient_) hallClient_->sendRequest(kPulse, nullptr, 0, false);
}

void CoreImpl::serverRoomPluse() {
    if (!roomClient_) return;
    _tagROOM_PULSE body{};
    body.userId = logon_.nUserID;
    // Read anew for each pulse, so it follows a change of room; without a delegate it is 0.
    body.roomId = delegate_ ? delegate_->getCurrentRoomId() : 0;
    roomClient_->sendRequest(kPulse, reinterpret_cast<char*>(&body), sizeof body, false);
}

// ---- hall requests -----------------------------------------------------------

void CoreImpl::checkVersion() {
    _tagCHECK_VERSION body{};
    hallVersionNumbers(body.hallMajor, body.hallMinor, body.hallBuild);
    body.gameId = gameId();
    putText(body.platform, kPlatform);
    hallRequest(kCheckVersion, body, true, kOpCheckVersion);
    // Starts the measurement that getNetworkDelay ends with versionReplied_. login and
    // askEnterGame send the result, so the version check has to come before them for a real value.
    versionSent_ = Clock::now();
}

// Serves both server lists. The hall list is fetched in the background, the download list with an
// overlay. Without wait, hallRequest does not store the operation, so kOpUpdateServers has no
// effect for the hall list.
void CoreImpl::askServers(int kind, bool wait) {
    _tagGET_SERVERS body{};
    body.gameId = gameId();
    body.kind = kind;
    body.agentGroup = agentGroup_;
    body.flags = kind == kServerKindHall ? kFlagMobile | 1 : kFlagMobile;
    hallRequest(kServerLists, body, wait, kOpUpdateServers);
}

void CoreImpl::getServerLists() { askServers(kServerKindHall, false); }

void CoreImpl::getUpdateServer() { askServers(kServerKindDownload, true); }

void CoreImpl::gotoUpdate() {
    // Another waiting request would overwrite hallPending_, so nothing is asked while one is under
    // way.
    if (!hallWaiting_) getUpdateServer();
}

void CoreImpl::fetchAreas() {
    _tagGET_AREAS body{};
    body.gameId = gameId();
    body.agentGroup = agentGroup_;
    body.flags = kFlagMobile;
    int major = 0, minor = 0, build = 0;
    // This is the app's own version from the delegate, not the hall version that checkVersion
    // sends; it stays 0.0 without a delegate.
    if (delegate_) delegate_->getVersionInfo(major, minor, build);
    body.appVersion = versionWord(major, minor);
    hallRequest(kAreas, body, true, kOpAreas);
}

void CoreImpl::fetchRooms(int areaId) {
    _tagGET_ROOMS body{};
    body.areaId = areaId;
    body.gameId = gameId();
    body.agentGroup = agentGroup_;
    body.flags = 0x802;
    hallRequest(kRooms, body, true, kOpRooms);
}

void CoreImpl::getDXXWRoom(int value) {
    _tagGET_HIDDEN_ROOM body{};
    body.agentGroup = agentGroup_;
    body.value = value;
    body.gameId = gameId();
    hallRequest(kHiddenRoom, body, false, kOpNone);
}

// The body is a head followed by count 32-bit ids, so three ids add 12 bytes. A null list or a
// negative count becomes an empty request, and ids beyond kMaxRoomUsers are left out. As the size
// varies, it goes straight to sendHallRequest instead of through hallRequest.
void CoreImpl::getRoomUsers(const int* roomIds, int count) {
    if (count < 0 || roomIds == nullptr) count = 0;
    if (count > kMaxRoomUsers) count = kMaxRoomUsers;
    _tagGET_ROOM_USERS head{};
    head.agentGroup = agentGroup_;
    head.count = count;
    std::vector<char> body(sizeof head + sizeof(int32_t) * static_cast<std::size_t>(count), 0);
    std::memcpy(body.data(), &head, sizeof head);
    for (int i = 0; i < count; ++i) {
        const int32_t id = roomIds[i];
        // Copied bytewise because the buffer is plain char storage and promises no int32_t objects
        // at that offset.
        std::memcpy(body.data() + sizeof head + sizeof(int32_t) * static_cast<std::size_t>(i), &id, sizeof id);
    }
    sendHallRequest(kRoomUsers, body.data(), static_cast<int>(body.size()), false);
}

void CoreImpl::getLevel() {
    _tagGET_LEVEL body{};
    body.gameId = gameId();
    hallRequest(kLevel, body, false, kOpNone);
}

void CoreImpl::getAssistSvr() {
    _tagGET_ASSIST_SERVERS body{};
    body.gameId = gameId();
    body.agentGroup = agentGroup_;
    hallRequest(kAssistServers, body, true, kOpAssistServers);
}

void CoreImpl::login(const char* gbName, const char* password) {
    _tagLOGON_USER body{};
    body.agentGroup = agentGroup_;
    body.one = 1;
    body.flags = delegate_ && delegate_->isSimulator() ? kFlagSimulator : 0;
    putText(body.userName, gbName);
    putText(body.password, password);
    fillDeviceIds(body);
    body.sysVer = delegate_ ? delegate_->getSysVer() : 0;
    int major = 0, minor = 0, build = 0;
    hallVersionNumbers(major, minor, build);
    body.hallBuild = build;
    body.netDelay = getNetworkDelay();
    body.runCount = eng::UserDefault::getInstance()->getIntegerForKey("norle_run_count", 0);
    body.gameId = gameId();
    // Major and minor travel packed in one word, the build in a field of its own.
    body.hallVersion = versionWord(major, minor);
    body.recommenderId = delegate_ ? delegate_->getRecommenderID() : 0;
    // Kept as the name of the logon in progress and the last password.
    loginingGbName_ = body.userName;
    // Taken from the body, not from the argument, so what is remembered is exactly what was sent.
    lastPassword_ = body.password;
    hallRequest(kLogon, body, true, kOpLogon);
}

void CoreImpl::logoff() {
    _tagLOGOFF_USER body{};
    body.userId = logon_.nUserID;
    body.agentGroup = agentGroup_;
    fillDeviceIds(body);
    hallRequest(kLogoff, body, false, kOpNone);
}

void CoreImpl::getRndKey() {
    _tagGET_RNDKEY body{};
    body.one = 1;
    body.userId = logon_.nUserID;
    // Uses lastGbName_, which signUp, resetPassword and modifyUserName set, not the
    // loginingGbName_ of a logon in progress.
    putText(body.userName, lastGbName_.c_str());
    fillText(body.hardId, &ICoreDelegate::getHardId);
    body.flags = kFlagMobile;
    hallRequest(kRandomKey, body, true, kOpRandomKey);
}

void CoreImpl::getWebSign(const _tagUSER_ACTIVATE& activate) {
    _tagGET_WEBSIGN body{};
    body.userId = activate.userId;
    // Copies a fixed number of bytes rather than text up to a NUL, so signText has to be at least
    // as long as activateText.
    std::memcpy(body.activateText, activate.signText, sizeof body.activateText);
    fillText(body.hardId, &ICoreDelegate::getHardId);
    hallRequest(kWebSign, body, true, kOpWebSign);
}

void CoreImpl::signUp(const char* gbName, const char* password, int nickSex, int recommenderId, int flags) {
    _tagSIGNUP_USER body{};
    body.agentGroup = agentGroup_;
    body.nickSex = nickSex;
    // The simulator flag is added, not or-ed, so the caller's flags must not contain it already:
    // added twice, it would carry into the next bit.
    body.flags = flags + (delegate_ && delegate_->isSimulator() ? kFlagSimulator : 0);
    body.sysVer = delegate_ ? delegate_->getSysVer() : 0;
    putText(body.userName, gbName);
    putText(body.password, password);
    fillDeviceIds(body);
    fillSimIds(body);
    body.recommenderId = recommenderId;
    body.gameId = gameId();
    // The name and password are remembered when the request is sent, before the server has
    // accepted them.
    lastGbName_ = body.userName;
    lastPassword_ = body.password;
    hallRequest(kSignUp, body, true, kOpSignUp);
}

void CoreImpl::resetPassword(const char* gbName, const char* password) {
    _tagRESET_PASSWORD body{};
    body.agentGroup = agentGroup_;
    putText(body.userName, gbName);
    putText(body.password, password);
    fillDeviceIds(body);
    fillSimIds(body);
    body.gameId = gameId();
    lastGbName_ = body.userName;
    lastPassword_ = body.password;
    hallRequest(kResetPassword, body, true, kOpResetPassword);
}

void CoreImpl::quickSignup() {
    // Carries no name or password; the device ids, game and agent group are what the server gets
    // to go by.
    _tagQUICK_SIGNUP body{};
    body.agentGroup = agentGroup_;
    body.gameId = gameId();
    body.recommenderId = delegate_ ? delegate_->getRecommenderID() : 0;
    body.flags = kFlagMobile + (delegate_ && delegate_->isSimulator() ? kFlagSimulator : 0);
    fillDeviceIds(body);
    hallRequest(kQuickSignUp, body, true, kOpQuickSignUp);
}

void CoreImpl::regNickInfo(int nickSex) {
    auto body = userBody<_tagREG_NICK>(logon_.nUserID);
    // The nickname is the one the logon data holds; only the sex comes from the caller.
    putText(body.nickName, logon_.szNickName, sizeof logon_.szNickName);
    body.nickSex = nickSex;
    hallRequest(kRegNick, body, true, kOpRegNick);
}

void CoreImpl::modifyUserName(int userId, const char* gbName) {
    _tagMODIFY_USERNAME body{};
    body.agentGroup = agentGroup_;
    body.gameId = gameId();
    body.userId = userId;
    putText(body.userName, gbName);
    fillText(body.hardId, &ICoreDelegate::getHardId);
    hallRequest(kModifyUserName, body, true, kOpModifyUserName);
    lastGbName_ = body.userName;
}

void CoreImpl::queryUserName(const char* gbName) {
    _tagQUERY_USERNAME body{};
    body.agentGroup = agentGroup_;
    putText(body.userName, gbName);
    fillText(body.hardId, &ICoreDelegate::getHardId);
    hallRequest(kQueryUserName, body, true, kOpQueryUserName);
}

void CoreImpl::querySafeDeposit(int userId) {
    auto body = userBody<_tagQUERY_SAFE_DEPOSIT>(userId);
    hallRequest(kQuerySafeDeposit, body, true, kOpSafeDeposit);
}

void CoreImpl::queryUserGameInfo(int userId) {
    auto body = userBody<_tagQUERY_USER_GAMEINFO>(userId);
    body.gameId = gameId();
    body.flags = kFlagMobile;
    hallRequest(kQueryUserGameInfo, body, true, kOpUserGameInfo);
}

// Salary and back deposit use the same body; the message id tells the server which is meant, and
// op tells the client which answer it waits for.
void CoreImpl::queryDeposit(int id, int op, int userId) {
    auto body = userBody<_tagQUERY_DEPOSIT>(userId);
    body.gameId = gameId();
    hallRequest(id, body, true, op);
}

void CoreImpl::querySalaryDeposit(int userId) { queryDeposit(kQuerySalaryDeposit, kOpSalaryDeposit, userId); }

void CoreImpl::queryBackDeposit(int userId) { queryDeposit(kQueryBackDeposit, kOpBackDeposit, userId); }

void CoreImpl::queryMember(int userId) {
    auto body = userBody<_tagQUERY_MEMBER>(userId);
    hallRequest(kQueryMember, body, true, kOpQueryMember);
}

// Shared by both directions, which the message id tells apart. For a move out of the safe box or
// into it the user is the one logged on, not a parameter.
void CoreImpl::moveDeposit(int id, int op, int amount, int keyResult) {
    auto body = userBody<_tagMOVE_DEPOSIT>(logon_.nUserID);
    body.gameId = gameId();
    body.amount = amount;
    body.keyResult = keyResult;
    hallRequest(id, body, true, op);
}

void CoreImpl::moveSaveDeposit(int amount, int keyResult) {
    moveDeposit(kMoveSafeDeposit, kOpMoveSafeDeposit, amount, keyResult);
}

// The key answer is not sent back with a move back.
void CoreImpl::moveBackDeposit(int amount, int /*keyResult*/) {
    moveDeposit(kMoveBackDeposit, kOpMoveBackDeposit, amount, 0);
}

void CoreImpl::transferDeposit(int id, int op, int amount, bool back) {
    auto body = userBody<_tagTRANSFER_DEPOSIT>(logon_.nUserID);
    body.gameId = gameId();
    // Only a transfer back fills the second game id, with the same game; otherwise it stays 0.
    if (back) body.gameId2 = gameId();
    body.amount = amount;
    body.flags = 1;
    hallRequest(id, body, true, op);
}

void CoreImpl::transferSafeDeposit(int amount) {
    transferDeposit(kTransferSafeDeposit, kOpTransferSafeDeposit, amount, false);
}

void CoreImpl::transferBackDeposit(int amount) {
    transferDeposit(kTransferBackDeposit, kOpTransferBackDeposit, amount, true);
}

void CoreImpl::takeSalaryDeposit(int userId, int amount) {
    auto body = userBody<_tagTAKE_SALARY>(userId);
    body.gameId = gameId();
    body.amount = amount;
    hallRequest(kTakeSalaryDeposit, body, true, kOpTakeSalary);
}

void CoreImpl::queryWealth(int userId) {
    auto body = userBody<_tagQUERY_WEALTH>(userId);
    hallRequest(kQueryWealth, body, true, kOpQueryWealth);
}

void CoreImpl::exchangeWealth(int userId, double amount) {
    auto body = userBody<_tagEXCHANGE_WEALTH>(userId);
    body.amount = amount;
    hallRequest(kExchangeWealth, body, true, kOpExchangeWealth);
}

void CoreImpl::httpGetRequest(int value, const char* url, int op) {
    if (!url) url = "";
    const std::size_t urlBytes = std::strlen(url) + 1;  // with the NUL
    const std::size_t head = sizeof(_tagHTTP_GET_HEAD);
    // The URL field is never shorter than kHttpUrlField: a short URL is padded with zeros from the
    // vector, a longer one lengthens the body. A URL of 20 characters counts as 21 with its NUL,
    // and urlLength carries that 21, not the padded size.
    const std::size_t size =
        urlBytes > static_cast<std::size_t>(kHttpUrlField) ? head + urlBytes : head + kHttpUrlField;
    // The send call takes an int and urlLength is 32 bits wide, so a larger body is dropped before
    // the casts could cut it.
    if (size > static_cast<std::size_t>(INT32_MAX)) return;
    std::vector<char> body(size, 0);
    _tagHTTP_GET_HEAD h{};
    h.value = value;
    fillText(h.hardId, &ICoreDelegate::getHardId);
    h.urlLength = static_cast<int32_t>(urlBytes);
    std::memcpy(body.data(), &h, head);
    std::memcpy(body.data() + head, url, urlBytes);
    if (!hallClient_) return;
    // Stored here because this request bypasses hallRequest, and only after the client test, so a
    // call without a client leaves the record as it was.
    hallPending_.op = op;
    sendHallRequest(kHttpGet, body.data(), static_cast<int>(size), true);
}

void CoreImpl::updateUserSpecifyInfo(int userId, int value) {
    auto body = userBody<_tagUPDATE_USER_INFO>(userId);
    body.value = value;
    hallRequest(kUpdateUserInfo, body, true, kOpUpdateUserInfo);
}

// ---- room requests -----------------------------------------------------------

void CoreImpl::enterRoom(int areaId, int roomId, int gameVid) {
    // Cleared when asking, so leaveRoom sends nothing until the flag is set again.
    inRoom_ = false;
    _tagENTER_ROOM body{};
    body.userId = logon_.nUserID;
    body.areaId = areaId;
    body.gameId = gameId();
    body.gameVid = gameVid;
    body.roomId = roomId;
    int major = 0, minor = 0, build = 0;
    if (delegate_) delegate_->getVersionInfo(major, minor, build);
    body.appMajor = major;
    body.appMinor = minor;
    // The reminder bit tells the server whether this player wants to hear of optional updates;
    // without a delegate it stays off.
    body.flags = kFlagMobile | (delegate_ && delegate_->remindUpdate() ? kFlagRemindUpdate : 0);
    fillDeviceIds(body);
    putText(body.uniqueId, logon_.szUniqueID, sizeof logon_.szUniqueID);
    fillText(body.physAddr, &ICoreDelegate::getPhysAddr);
    body.screenSize = screenSizeWord();
    body.appBuild = build;
    roomRequest(kEnterRoom, body, true, kOpEnterRoom);
}

void CoreImpl::leaveRoom(int areaId, int roomId) {
    // Covers a room never entered as well as a second leave after destroyRoomClient has cleared
    // the flag. No answer is waited for, since the connection may be closed right after.
    if (!inRoom_) return;
    auto body = userBody<_tagLEAVE_ROOM>(logon_.nUserID);
    body.areaId = areaId;
    body.gameId = gameId();
    body.roomId = roomId;
    roomRequest(kLeaveRoom, body, false, kOpNone);
}

void CoreImpl::getNewTable(int areaId, int roomId, int chair) {
    _tagGET_NEW_TABLE body{};
    body.userId = logon_.nUserID;
    body.roomId = roomId;
    body.areaId = areaId;
    body.gameId = gameId();
    // The table comes from the player's current state, while the chair is the caller's choice. The
    // request is recorded as pending but shows no overlay, as roomDirect is used.
    body.tableNo = player_.nTableNO;
    body.chairNo = chair;
    body.depositValue = kNewTableDepositValue;
    roomDirect(kNewTable, body, true, kOpNewTable, true);
}

void CoreImpl::askEnterGame(int roomId) {
    _tagASK_ENTER_GAME body{};
    body.userId = logon_.nUserID;
    body.roomId = roomId;
    body.gameId = gameId();
    body.netDelay = getNetworkDelay();
    roomDirect(kAskEnterGame, body, true, kOpAskEnterGame, true);
}

void CoreImpl::refreshMember(int a, int b, int c) {
    _tagREFRESH_MEMBER body{};
    body.a = a;
    body.b = b;
    body.c = c;
    fillText(body.hardId, &ICoreDelegate::getHardId);
    roomRequest(kRefreshMember, body, false, kOpNone);
}

void CoreImpl::checkGameVersion() {
    _tagCHECK_GAME_VERSION body{};
    body.userId = logon_.nUserID;
    body.gameId = gameId();
    body.roomId = delegate_ ? delegate_->getCurrentRoomId() : 0;
    body.value = kGameVersionValue;
    roomRequest(kCheckGameVersion, body, true, kOpGameVersion);
}

void CoreImpl::getFinished(int areaId, int roomId) {
    // Any status other than 14 makes the call do nothing.
    if (player_.nStatus != 14) return;
    _tagGAME_FINISHED body{};
    body.userId = logon_.nUserID;
    body.roomId = roomId;
    body.areaId = areaId;
    body.gameId = gameId();
    body.tableNo = player_.nTableNO;
    body.chairNo = player_.nChairNO;
    fillText(body.hardId, &ICoreDelegate::getHardId);
    roomDirect(kGameFinished, body, false, kOpNone, false);
}

// ---- safe box ----------------------------------------------------------------

int CoreImpl::calculateKeyResult(int key, const char* password) {
    // Adds the key's two parts and the password's groups of four. Key 12345678 gives 1234 + 5678 =
    // 6912; password 1234567890 adds 1234 + 5678 + 90, for 13914. A null password or a length
    // outside 8 to 16 gives -1, which callers have to test before they send the result.
    if (!password) return -1;
    const std::size_t len = std::strlen(password);
    if (len < 8 || len > 16) return -1;
    int result = key / kKeyBase + key % kKeyBase;
    for (std::size_t at = 0; at < len; at += kKeyGroup) {
        // Zeroed anew for each group, so atoi always finds a NUL, also after a short last group.
        char group[kKeyGroup + 1] = {};
        // The last group takes what is left: 10 characters leave 2 of them for the third group.
        const std::size_t n = len - at < static_cast<std::size_t>(kKeyGroup) ? len - at : kKeyGroup;
        std::memcpy(group, password + at, n);
        // atoi stops at the first character that is not a digit, so 12ab counts as 12 and abcd as
        // 0.
        result += std::atoi(group);
    }
    return result;
}

int CoreImpl::onUpdateDeposit(int amount, int direction) {
    // Changes only the local copy; no request is sent. From 1000, an amount of 300 gives 1300 with
    // direction 0 and 700 with direction 1; any other direction just reads the value.
    if (direction == 0) gameInfo_.nDeposit += amount;
    else if (direction == 1) gameInfo_.nDeposit -= amount;
    return gameInfo_.nDeposit;
}

int CoreImpl::getNetworkDelay() const {
    // Measured in microseconds and cut to whole milliseconds at the end, so 45.9 becomes 45. While
    // a new check is still unanswered, the last reply is older than the send and the difference
    // negative, which counts as 0.
    const auto ms =
        std::chrono::duration_cast<std::chrono::microseconds>(versionReplied_ - versionSent_).count() / 1000.0;
    return ms < 0 ? 0 : static_cast<int>(ms);
}

std::string CoreImpl::getCommonUslPath() { return delegate_ ? delegate_->getCommonUslPath() : std::string(); }

void CoreImpl::getHallUniqueID(char* out) {
    // Without a delegate the buffer is left untouched, so the caller should clear it beforehand.
    if (delegate_ && out) delegate_->getHallUniqueID(out);
}

// ---- update decisions --------------------------------------------------------

namespace {

std::string hallUpdateName() { return std::string("hall_") + kPlatform; }

}  // namespace

// Turns hallVersion_.status into one of the kVersion answers. An update that applies also sets
// updateKind_ and, with fetch, asks for the download server. The text is written only while an
// update is being prepared; otherwise the caller's string stays as it was.
int CoreImpl::versionCheck(std::string& text, bool fetch) {
    const int status = hallVersion_.status;
    if (isForcedUpdate(status)) {
        updateKind_ = kUpdateHallApp;
        if (fetch) getUpdateServer();
        return kVersionForced;
    }
    if (status == kUpdateBuild) {
        // An optional update counts only if the delegate both finds this build worth updating to
        // and wants reminders. The second question is asked only after a yes to the first.
        if (delegate_ && delegate_->onWhetherNeedUpdate(hallUpdateName().c_str(), hallVersion_.build) &&
            delegate_->remindUpdate()) {
            updateKind_ = kUpdateHallApp;
            if (fetch) getUpdateServer();
            return kVersionOptional;
        }
        return kVersionCurrent;
    }
    if (isPreparingUpdate(status)) {
        text = StringUtils::getStringById("HLS_VERSION_UPDATING");
        return kVersionPreparing;
    }
    return kVersionCurrent;
}

// The same decision as versionCheck as a plain 1 or 0, without setting updateKind_ or asking for a
// server. An update still being prepared counts as 0.
int CoreImpl::needUpdateVersion() {
    const int status = hallVersion_.status;
    if (isForcedUpdate(status)) return 1;
    if (status == kUpdateBuild && delegate_ && delegate_->remindUpdate())
        return delegate_->onWhetherNeedUpdate(hallUpdateName().c_str(), hallVersion_.build) ? 1 : 0;
    return 0;
}

void CoreImpl::updateAppVersion(const _tagINTERNAL_VERSION* version) {
    if (!version) return;
    // Replaces the version data that versionCheck, needUpdateVersion and gotoUpdateVersion read,
    // so their answers follow this version from here on.
    std::memcpy(&hallVersion_, version, sizeof *version);
    if (isForcedUpdate(version->status)) {
        updateKind_ = kUpdateGameApp;
    } else if (version->status == kUpdateBuild && delegate_ && config_) {
        const char* app = config_->getAppName();
        // If the delegate declines, updateKind_ keeps its earlier value.
        if (delegate_->onWhetherNeedUpdate(app ? app : "", version->build)) updateKind_ = kUpdateGameApp;
    }
}

void CoreImpl::gotoUpdateVersion() {
    if (!delegate_) return;
    std::string version;
    std::string description;
    int way = 1;
    bool maySkip = false;
    // The delegate's own update data goes first. Only without it is the update derived from
    // hallVersion_, and then with way 1, an empty description and the right to skip depending on
    // the status.
    if (delegate_->NeedUpdate()) {
        version = delegate_->GetVersionNumber();
        // Brings the number into the underscore form that the other branch builds: 1.2.3 becomes
        // 1_2_3.
        for (char& c : version)
            if (c == '.') c = '_';
        description = delegate_->GetVersionDescription();
        way = delegate_->GetUpdateWay();
        maySkip = delegate_->CanUpdateOverlook();
    } else {
        const int status = hallVersion_.status;
        if (isForcedUpdate(status)) maySkip = false;
        else if (status == kUpdateBuild) maySkip = true;
        else return;
        // Three ints of at most 11 characters and two underscores need 35, so 48 holds any values.
        // Words 2, 5 and 17 give 2_5_17.
        char text[48];
        std::snprintf(text, sizeof text, "%d_%d_%d", gameVersion_.words[1], gameVersion_.words[2],
                      gameVersion_.words[3]);
        version = text;
    }
    char address[64] = {};
    int port = 0;
    ServerLists::getDownloadSvr(address, port);
    address[sizeof address - 1] = '\0';
    char base[128];
    // A port below 1 means none was given, so the address leaves it out and HTTP's default
    // applies; 8080 would be written after the host.
    if (port < 1) std::snprintf(base, sizeof base, "http://%s/apkdl/", address);
    else std::snprintf(base, sizeof base, "http://%s:%d/apkdl/", address, port);
    delegate_->updateApk(base, version.c_str(), way, maySkip, description.c_str());
}
