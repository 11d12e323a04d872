/*
 * Joins the hall scenes and a running game to the hall core that talks to the server. Requests go
 * out through core_, and answers come back as callbacks that update the flags, areas and current
 * room kept here before they are passed on. The current scene usually hears them, some go to the
 * game delegate when there is no scene, and payment results go to the pay listener. An area list
 * starts a chain in which each room answer triggers the request for the next area. The constructor
 * sets only core_, so init() has to supply the delegate and game data.
 */
#include "hall/HallCore.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

#include "core/BaseScene.h"
#include "core/Charset.h"
#include "core/DialogListeners.h"
#include "core/GameData.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "engine/Director.h"
#include "engine/Objects.h"
#include "engine/UserDefault.h"
#include "framework/GameDelegate.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/UpdateLayer.h"
#include "hall_ui/XgUtils.h"
#include "pay/PayWrap.h"

namespace {

constexpr const char* kRemindUpdateKey = "remindupdate";
constexpr const char* kTaskMoveDepositKey = "tagsTaskMoveDeposit";
constexpr const char* kTaskMoveDepositSuccessKey = "tagsTaskMoveDepositSuccess";
// Bit of the user type that marks a member. The membership refresh tests it in server answers and
// sets it in the cached player.
constexpr int kMemberBit = 0x2;

// A server text that comes with its length, as UTF-8: never read past the
// length, nor past a NUL inside it.
std::string serverText(const char* gbText, int length) {
    if (!gbText || length <= 0) return "";
    // With a length of 10 and a NUL at offset 4, only 4 bytes are converted. Without a NUL the
    // full length is used, so the text need not be terminated.
    const std::size_t n = strnlen(gbText, static_cast<std::size_t>(length));
    return Charset::convertToString(Charset::kGbkToUtf8, gbText, static_cast<long>(n));
}

// Unlike serverText() this has no length to go by, so the text must end in a NUL. Null gives an
// empty string.
std::string utf8Of(const char* gbText) {
    if (!gbText) return "";
    return Charset::convertToString(Charset::kGbkToUtf8, gbText, static_cast<long>(std::strlen(gbText)));
}

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

}  // namespace

// Created on the first call and never deleted, so the pointer handed to the scheduler as a target
// stays valid for the life of the process.
HallCore* HallCore::sharedHallCore() {
    static HallCore* instance = new HallCore();
    return instance;
}

HallCore::HallCore() : core_(ICore::sharedCore()) {}

// The delegate may be null: the callbacks that use it test it first, and so do the users of
// gameData_.
void HallCore::init(GameDelegate* delegate) {
    gameDelegate_ = delegate;
    gameData_ = GameData::sharedGameData();
}

// ---- areas and rooms

void HallCore::setAreas(eng::Array* areas) { areas_ = areas; }

// Gathers the rooms of every area whose raw game port is kListedGamePort. The map sorts them by
// lay order, whatever area they come from.
eng::Array* HallCore::getRooms() {
    std::map<int, IRoom*> byOrder;
    if (areas_) {
        for (eng::Ref* a : *areas_) {
            auto* area = dynamic_cast<IArea*>(a);
            if (!area || !area->getRooms()) continue;
            for (eng::Ref* r : *area->getRooms()) {
                auto* room = dynamic_cast<IRoom*>(r);
                if (!room || room->getGamePort() != kListedGamePort) continue;
                // Rooms may share a lay order, but map keys are unique, so a later room moves up
                // in steps of 1000. Three rooms with order 5 get the keys 5, 1005 and 2005. The
                // bound in the loop keeps the key within int for the casts.
                long long key = room->getLayOrder();
                while (byOrder.count(static_cast<int>(key)) && key < INT32_MAX - 1000) key += 1000;
                byOrder.emplace(static_cast<int>(key), room);
            }
        }
    }
    // The map is walked in rising key order, so the array comes out sorted without a further step.
    eng::Array* rooms = eng::Array::createWithCapacity(byOrder.size());
    for (const auto& entry : byOrder) rooms->addObject(entry.second);
    return rooms;
}

// Looks through the areas in list order and returns the first match, or null. The pointer is
// borrowed from the area's own list, so a caller that keeps it must hold a reference.
IRoom* HallCore::getRoomById(int roomId) const {
    if (!areas_) return nullptr;
    for (eng::Ref* a : *areas_) {
        auto* area = dynamic_cast<IArea*>(a);
        if (!area || !area->getRooms()) continue;
        for (eng::Ref* r : *area->getRooms()) {
            auto* room = dynamic_cast<IRoom*>(r);
            if (room && room->getRoomId() == roomId) return room;
        }
    }
    return nullptr;
}

// An id that is not found leaves no current room, because the lookup then gives null.
void HallCore::setCurrentRoomById(int roomId) {
    // Kept alive on its own: a new area list may free the old rooms.
    currentRoom_ = getRoomById(roomId);
}

IArea* HallCore::findAreaById(int areaId) const {
    if (!areas_) return nullptr;
    for (eng::Ref* a : *areas_) {
        auto* area = dynamic_cast<IArea*>(a);
        if (area && area->getAreaId() == areaId) return area;
    }
    return nullptr;
}

// Area names are stored in GBK, so each is converted before the exact comparison with the UTF-8
// name.
IArea* HallCore::findAreaByName(const char* utf8Name) const {
    if (!areas_ || !utf8Name) return nullptr;
    for (eng::Ref* a : *areas_) {
        auto* area = dynamic_cast<IArea*>(a);
        if (area && Charset::convertToString(Charset::kGbkToUtf8, area->getAreaName()) == utf8Name) return area;
    }
    return nullptr;
}

// May be called before an area list has arrived. An area added while rooms are still being fetched
// gets its turn too, since getRoomsFromNetwork() reads the count again on each pass.
void HallCore::insertArea(IArea* area) {
    if (!area) return;
    if (!areas_) areas_ = eng::Array::createWithCapacity(1);
    areas_->addObject(area);
}

std::string HallCore::getRoomIp() const { return currentRoom_ ? currentRoom_->getGameIp() : std::string(); }

// No room gives an empty string and port 0 gives the default. Otherwise 1000 is added, so 8000
// becomes "9000". The sum is made in long long so that it cannot overflow an int.
std::string HallCore::getRoomPort() const {
    if (!currentRoom_) return "";
    const int port = currentRoom_->getPort();
    if (port == 0) return kDefaultRoomPort;
    return std::to_string(static_cast<long long>(port) + 1000);
}

// Adds 20000 to the room's own number, so 5 becomes "20005". getRooms() compares the raw number,
// without this offset.
std::string HallCore::getGamePort() const {
    if (!currentRoom_) return "";
    return std::to_string(static_cast<long long>(currentRoom_->getGamePort()) + 20000);
}

// Takes the first room of the first area as the measure for the whole hall, and gives 1 when that
// room is not there.
int HallCore::getUnitSalary() const {
    auto* area = areas_ ? dynamic_cast<IArea*>(areas_->objectAtIndex(0)) : nullptr;
    IRoom* room = area ? area->getRoomAt(0) : nullptr;
    return room ? room->getUnitSalary() : 1;
}

// ---- plain operations

void HallCore::showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    // The box helpers all end here, so without a scene their text is dropped and neither listener
    // is called from here.
    if (currentScene_) currentScene_->showDialog(text, positive, negative);
}

void HallCore::box(const char* id, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    showDialog(StringUtils::getStringById(id), positive, negative);
}

void HallCore::boxText(const std::string& text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    showDialog(text.c_str(), positive, negative);
}

void HallCore::timeBox(const char* id, int time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // The time is in seconds since the epoch and is shown in the device's own time zone. If it
    // cannot be converted, no box appears.
    if (!localtime_r(&t, &local)) return;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are shown as year 2024, month 1.
    boxText(formatTextId(
        id, {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec}));
}

// Logging out first keeps the logged-on flag down until onLogonSucceed() raises it for the new
// account.
void HallCore::login(const char* gbName, const char* password) {
    logout();
    core_->login(gbName, password);
}

// Changes state on this side only; core_ is not told. The push call depends on the game config, so
// it is skipped before init().
void HallCore::logout() {
    clearFlag(kFlagLoggedOn);
    if (gameData_ && gameData_->getGameConfig()->isXingeSupport()) xg_registerPush("");
}

// Both flags are set before the request goes out, so that nothing left by an earlier sign-up is
// taken for the state of this one. kFlagRegistered comes back in onRegUserOk().
void HallCore::signUp(const char* gbName, const char* password, int nickSex, int recommenderId, int kind) {
    clearFlag(kFlagRegistered);
    if (kind == 16) setFlag(kFlagQuickSignupPending);
    else clearFlag(kFlagQuickSignupPending);
    core_->signUp(gbName, password, nickSex, recommenderId, kind);
}

// The flag stays down until onQueryUserGameInfoSucceed(), so a reader can tell fresh data from the
// data of an earlier query.
void HallCore::queryUserGameInfo() {
    clearFlag(kFlagUserGameInfo);
    core_->queryUserGameInfo(core_->getUserId());
}

void HallCore::updateAppVersion(_tagINTERNAL_VERSION* version) { core_->updateAppVersion(version); }

// Having no room is sent as area 0 and room -1. getCurrentRoomId() gives 0 for the same state, so
// it cannot stand in here.
void HallCore::getFinished() {
    core_->getFinished(currentRoom_ ? currentRoom_->getAreaId() : 0, currentRoom_ ? currentRoom_->getRoomId() : -1);
}

void HallCore::onResume() {
    if (currentScene_) currentScene_->onResume();
}

void HallCore::getAssistSvr() { core_->getAssistSvr(); }
void HallCore::cleanupDownloadPath() { CUpdateLayer::cleanupDownloadPath(true); }

// A forced version wins over the player's choice. An optional one counts only while the stored
// reminder is on, and any other status means no update.
bool HallCore::needUpdateHall() {
    if (hallUpdateStatus_ == hallmsg::kVersionForced) return true;
    if (hallUpdateStatus_ == hallmsg::kVersionOptional) return remindUpdate();
    return false;
}

void HallCore::gotoUpdate() { core_->gotoUpdate(); }

void HallCore::onQueryWelfareConfigComplete(int a, int b) {
    if (currentScene_) currentScene_->onQueryWelfareConfigComplete(a, b);
}

void HallCore::onQueryWelfarePresentCountComplete() {
    if (currentScene_) currentScene_->onQueryWelfarePresentCountComplete();
}

void HallCore::onQueryApplyWelfareComplete(int a) {
    if (currentScene_) currentScene_->onQueryApplyWelfareComplete(a);
}

// Looked up afresh on each use, as the pay wrapper or its listener may not exist yet. Callers must
// test the result for null.
PayWrapResultListener* HallCore::payListener() const {
    PayWrap* wrap = gameData_ ? gameData_->getPayWrap() : nullptr;
    return wrap ? wrap->getResultListener() : nullptr;
}

// ---- membership refresh

void HallCore::updateMemberInfo() {
    // Starts a new round: the failure count goes back to zero, and the flag notes that someone is
    // waiting for the outcome.
    memberFailures_ = 0;
    memberRefreshAsked_ = true;
    // A player who is a member already needs no server request. The listener is still called later
    // through the scheduler, not from inside this call.
    if (core_->getUserType() & kMemberBit) {
        scheduler()->scheduleOnce(schedule_selector(HallCore::reportMemberAlready), this, kMemberAlreadyDelay);
        return;
    }
    askMemberInfo(0);
}

void HallCore::reportMemberAlready(float) {
    memberRefreshAsked_ = false;
    if (PayWrapResultListener* listener = payListener()) listener->onBuyVipResultSucceed();
}

// The float is there for the scheduler, which calls this for retries; updateMemberInfo() calls it
// directly with 0. Nothing is asked once the member bit is set.
void HallCore::askMemberInfo(float) {
    if (core_->getUserType() & kMemberBit) return;
    core_->updateUserSpecifyInfo(core_->getUserId(), 2);
}

// Only the third argument is read: it holds the user type. With the member bit set, the core, the
// cached player and the room are all brought up to date. Without it the question is put again
// until the retries run out.
int HallCore::onUpdateSpecifyUserInfoSucceed(int, int, int value) {
    if (value & kMemberBit) {
        core_->updateUserMemberInfo();
        if (gameData_)
            if (_tagGAMEPLAYER* own = gameData_->getGamePlayerByUserID(core_->getUserId()))
                own->nUserType |= kMemberBit;
        // The room is -1 when the player is in none, as in getFinished().
        core_->refreshMember(core_->getUserId(), currentRoom_ ? currentRoom_->getRoomId() : -1, value);
        memberFailures_ = 0;
        // The membership a purchase asked for has arrived: its buyer hears
        // of the success as one who already was a member does.
        if (memberRefreshAsked_) {
            memberRefreshAsked_ = false;
            if (PayWrapResultListener* listener = payListener()) listener->onBuyVipResultSucceed();
        }
        return 0;
    }
    // The count is compared before it is raised, so the first question is followed by
    // kMemberRetries more. If that were 3, the first three answers without the bit would each
    // start a timer and the fourth would report the failure.
    if (memberFailures_++ >= kMemberRetries) {
        memberFailures_ = 0;
        memberRefreshAsked_ = false;
        // The scene hears of the failure only when there is no pay listener, so it is not reported
        // twice.
        if (PayWrapResultListener* listener = payListener()) listener->onBuyVipResultFailed();
        else if (currentScene_) currentScene_->onBuyVipResultFailed();
    } else {
        scheduler()->scheduleOnce(schedule_selector(HallCore::askMemberInfo), this, kMemberRetryDelay);
    }
    return 0;
}

// ---- SafeBoxListener

void HallCore::onTransferDeposit(int amount) { core_->transferSafeDeposit(amount); }
void HallCore::onMoveSaveDeposit(int amount, int keyResult) { core_->moveSaveDeposit(amount, keyResult); }
void HallCore::onGetRndKey() { core_->getRndKey(); }

// Direction 0 adds and 1 subtracts: a deposit of 500 with amount 200 and direction 1 becomes 300.
// Any other direction leaves the deposit alone but still hands the info to the core. Returns the
// new deposit, or 0 when there is no info.
int HallCore::onUpdateDeposit(int amount, int direction) {
    IUserGameInfo* info = core_->getUserGameInfo();
    if (!info) return 0;
    if (direction == 0) info->setDeposit(info->getDeposit() + amount);
    else if (direction == 1) info->setDeposit(info->getDeposit() - amount);
    core_->updateUserGameInfo(info);
    return info->getDeposit();
}

void HallCore::onQueryDeposit() { core_->querySafeDeposit(core_->getUserId()); }

// ---- device identifiers and settings

void HallCore::getHardId(char* out) {
    // Falls back on the shared game data so that the identifier can be read before init().
    if (gameData_) gameData_->getHardId(out);
    else GameData::sharedGameData()->getHardId(out);
}
int HallCore::getRecommenderID() { return JniUtils_getRecommenderID(); }
void HallCore::getImei(char* out) { JniUtils_getImei(out); }
void HallCore::getImsi(char* out) { JniUtils_getImsi(out); }
void HallCore::getSimSerialNumber(char* out) { JniUtils_getSimSerialNumber(out); }
void HallCore::getSystemId(char* out) { JniUtils_getSystemId(out); }
int HallCore::getSysVer() { return JniUtils_getSysVer(); }
void HallCore::getPhysAddr(char* out) { GameData::sharedGameData()->getPhysAddr(out); }
void HallCore::getVersionInfo(int& major, int& minor, int& build) { JniUtils_getVersionInfo(major, minor, build); }
bool HallCore::onWhetherNeedUpdate(const char* name, int build) { return JniUtils_ifUpdate(name, build); }
void HallCore::updateApk(const char* url, int kind, const char* text, int flag) {
    JniUtils_updateApk(url, kind, text, flag);
}

void HallCore::updateApk(const char* baseUrl, const char* version, int way, bool maySkip, const char* description) {
    // When no hall update is due and the game config prevents updates, the player gets a notice
    // and the scene is not asked to update.
    if (!needUpdateHall() && gameData_ && gameData_->getGameConfig()->isPreventUpdate()) {
        box("HLS_VERSION_UPDATING");
        return;
    }
    const int hostWay = JniUtils_getUpdateType();
    // The larger of the two ways wins: with way 1 and a host value of 2, the scene gets 2.
    if (way < hostWay) way = hostWay;
    if (currentScene_) currentScene_->updateApk(baseUrl, version, way, maySkip, description);
}

bool HallCore::isSimulator() { return JniUtils_isSimulator(); }
int HallCore::getCurrentAreaId() { return currentRoom_ ? currentRoom_->getAreaId() : 0; }
int HallCore::getCurrentRoomId() { return currentRoom_ ? currentRoom_->getRoomId() : 0; }

// Flushed at once, so the setting is on disk even if the app is closed straight afterwards.
void HallCore::resetRemindUpdate() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kRemindUpdateKey, 1);
    store->flush();
}

// The default is 1, so a device with nothing stored yet is reminded.
bool HallCore::remindUpdate() { return eng::UserDefault::getInstance()->getIntegerForKey(kRemindUpdateKey, 1) == 1; }

int HallCore::GetVersionState() { return GameData::sharedGameData()->getVersionState(); }
// Goes by the version state in the game data, while needUpdateHall() goes by the status from
// setHallUpdateStatus(). The two are set separately and may differ.
bool HallCore::NeedUpdate() { return GameData::sharedGameData()->getVersionState() == 2; }
std::string HallCore::GetVersionNumber() { return GameData::sharedGameData()->getVersionNumber(); }
int HallCore::GetUpdateWay() { return GameData::sharedGameData()->getUpdateWay(); }
bool HallCore::CanUpdateOverlook() { return GameData::sharedGameData()->canUpdateOverlook(); }
std::string HallCore::GetVersionDescription() { return GameData::sharedGameData()->getVersionDescription(); }
void HallCore::fillGamePlayer() { GameData::sharedGameData()->fillGamePlayer(); }

std::string HallCore::getCommonUslPath() {
    const char* path = JniUtils_getCommonUslPath();
    // Building a std::string from a null pointer is undefined, so null becomes an empty string.
    return path ? path : "";
}

void HallCore::getHallUniqueID(char* out) { JniUtils_getHallUniqueID(out); }

// ---- events and results

#define HALLCORE_DEFINE_BOX(name, id) \
    int HallCore::name() {            \
        box(id);                      \
        return 0;                     \
    }
// Each entry of the list becomes a method that shows one fixed text and returns 0. The scene list
// below works the same way but calls a scene operation. A callback that needs more than this is
// written out by hand.
HALLCORE_BOX_CALLBACKS(HALLCORE_DEFINE_BOX)
#undef HALLCORE_DEFINE_BOX

#define HALLCORE_DEFINE_SCENE(name, sceneOperation)         \
    int HallCore::name() {                                  \
        if (currentScene_) currentScene_->sceneOperation(); \
        return 0;                                           \
    }
HALLCORE_SCENE_CALLBACKS(HALLCORE_DEFINE_SCENE)
#undef HALLCORE_DEFINE_SCENE

int HallCore::onRoomSocketConnected() {
    // The room can be entered only once its socket is up, so setCurrentRoomById() must have chosen
    // it before the connection was made.
    if (currentRoom_)
        core_->enterRoom(currentRoom_->getAreaId(), currentRoom_->getRoomId(), currentRoom_->getGameVid());
    return 0;
}

int HallCore::onHallSocketError() {
    // Stays up until the next onLogonSucceed() clears it.
    setFlag(kFlagHallConnectionFailed);
    if (currentScene_) currentScene_->processConnectError();
    return 0;
}

int HallCore::onShowWaitingProcess(int, int delay, int timeout) {
    if (currentScene_) currentScene_->showWaitingProcess(static_cast<float>(delay), static_cast<float>(timeout), 0);
    return 0;
}

int HallCore::onErrorInformation(int op, const char* text, int length) {
    const std::string utf8 = serverText(text, length);
    // For these two operations the pay listener hears of the failure as well as the player, who
    // still gets the box. The text pointer is valid only during the call, because the string is
    // local.
    if (op == hallmsg::kOpQueryWealth || op == hallmsg::kOpExchangeWealth)
        if (PayWrapResultListener* listener = payListener())
            listener->onQueryWealthResultFailed(kWealthErrorCode, utf8.c_str());
    boxText(utf8);
    return 0;
}

// Removes everything from a '<' through the next '>', so "a<b>c" becomes "ac". In "a>b<i>c" the
// stray '>' is dropped first and then the tag, which gives "abc".
std::string HallCore::stripTags(const std::string& text) {
    std::string kept;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find('<', pos);
        const std::size_t close = text.find('>', pos);
        // Once either sign is missing from the rest, no further tag can be complete, so the rest
        // is kept as it stands: "a<b" comes back unchanged.
        if (open == std::string::npos || close == std::string::npos) break;
        // A stray '>' before the next '<' goes the same way as a tag's end.
        kept.append(text, pos, std::min(open, close) - pos);
        pos = close + 1;
    }
    // pos is at most the length of the text, even after a '>' at the very end, so this append is
    // always in range.
    kept.append(text, pos, std::string::npos);
    return kept;
}

int HallCore::onAdminMsgToRoom(const char* text, int) {
    if (!gameDelegate_) return 0;
    const std::string message = stripTags(utf8Of(text));
    gameDelegate_->onNotifyAdminMsgToRoom(message.c_str());
    return 0;
}

int HallCore::onLogonSucceed() {
    // The version flag is cleared too, so a check made before this logon does not count for it.
    // onCheckVersionSucceed() raises it again.
    clearFlag(kFlagHallConnectionFailed | kFlagVersionChecked);
    setFlag(kFlagLoggedOn);
    if (currentScene_) currentScene_->onLogonSucceed();
    return 0;
}

int HallCore::onGetAreasSucceed(eng::Array* areas) {
    setAreas(areas);
    // The scene learns of the areas before any of their rooms have been asked for. It must wait
    // for onGetRoomsFinished() to have them all.
    if (currentScene_) currentScene_->onGetAreasSucceed();
    // The cursor has to be reset before the first request, or the walk would go on from where the
    // previous list ended.
    areaCursor_ = 0;
    roomsFetched_ = false;
    getRoomsFromNetwork();
    return 0;
}

int HallCore::onGetRoomsSucceed(eng::Array* rooms) {
    // One answer holds the rooms of a single area, so the first room's area id decides where they
    // all go. An empty answer, or one for an unknown area, adds nothing but still moves the chain
    // on.
    if (rooms && rooms->count() > 0)
        if (auto* first = dynamic_cast<IRoom*>(rooms->objectAtIndex(0)))
            if (IArea* area = findAreaById(first->getAreaId())) area->addRoom(rooms);
    getRoomsFromNetwork();
    return 0;
}

// Sends at most one request per call and relies on the answer to call it again. With area ids 0, 7
// and 9, the first call skips 0 and asks for 7, the second asks for 9, and the third finishes.
void HallCore::getRoomsFromNetwork() {
    while (areas_ && areaCursor_ >= 0 && static_cast<std::size_t>(areaCursor_) < areas_->count()) {
        // The cursor moves on before the request is sent, so the next answer continues with the
        // following area.
        auto* area = dynamic_cast<IArea*>(areas_->objectAtIndex(static_cast<std::size_t>(areaCursor_++)));
        if (!area) break;
        if (area->getAreaId() == 0) continue;
        core_->getRooms(area->getAreaId());
        return;
    }
    // Reached when the list is used up, and at once when it is null or empty. The levels are
    // requested only now, after the last room answer.
    roomsFetched_ = true;
    core_->getLevel();
    if (currentScene_) currentScene_->onGetRoomsFinished();
}

int HallCore::onQuerySafeDepositSucceed(int a, int b) {
    if (currentScene_) currentScene_->onQuerySafeDepositSucceed(a, b);
    return 0;
}

int HallCore::onQueryBackDepositSucceed(int deposit) {
    if (currentScene_) currentScene_->onQueryBackDepositSucceed(deposit);
    return 0;
}

int HallCore::onQuerySalaryDepositSucceed(int deposit) {
    // The delegate is a substitute for a missing scene: only one of the two is told.
    if (currentScene_) currentScene_->onQuerySalaryDepositSucceed(deposit);
    else if (gameDelegate_) gameDelegate_->onNotifyQuerySalary(deposit);
    return 0;
}

int HallCore::onMoveSafeDepositSucceed() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // The success mark is written only while the move-deposit task is on, and it is stored before
    // the scene hears of the move, so the scene can already read it.
    if (store->getBoolForKey(kTaskMoveDepositKey)) {
        store->setBoolForKey(kTaskMoveDepositSuccessKey, true);
        store->flush();
    }
    if (currentScene_) currentScene_->onMoveSafeDepositSucceed();
    return 0;
}

int HallCore::onTakeSalaryDepositSucceed() {
    if (currentScene_) currentScene_->onTakeSalaryDepositSucceed();
    else if (gameDelegate_) gameDelegate_->onNotifyTakeSalary(0);
    return 0;
}

int HallCore::onGetRndKeySucceed(int key) {
    if (currentScene_) currentScene_->onGetRndKeySucceed(key);
    return 0;
}

int HallCore::onCheckVersionSucceed() {
    setFlag(kFlagVersionChecked);
    if (currentScene_) currentScene_->onCheckVersionSucceed();
    return 0;
}

int HallCore::onQueryWealthSucceed(double wealth) {
    // Wealth results go to the pay listener alone; the scene is not told.
    if (PayWrapResultListener* listener = payListener()) listener->onQueryWealthResultSucceed(wealth);
    return 0;
}

int HallCore::onExchangeWealthSucceed() {
    if (PayWrapResultListener* listener = payListener()) listener->onExchangeWealthResultSucceed();
    return 0;
}

int HallCore::onQueryUserGameInfoSucceed() {
    setFlag(kFlagUserGameInfo);
    if (currentScene_) currentScene_->onQueryUserGameInfoSucceed();
    return 0;
}

int HallCore::onGetNewTableSucceed(int table, int chair) {
    GameData* data = GameData::sharedGameData();
    // Table and chair must be stored before the scene is told, so that it finds the new seat in
    // the game data.
    data->setTableNo(table);
    data->setChairNo(chair);
    if (currentScene_) currentScene_->onGetNewTableSucceed();
    return 0;
}

int HallCore::onAskEnterGameSucceed(int table, int chair) { return onGetNewTableSucceed(table, chair); }

int HallCore::onGetWebSignSucceed(const char* address) {
    box("HLS_LOGON_NEED_ACTIVATE", ActiveListener::create(address), OnNegativeClickListener::create());
    return 0;
}

int HallCore::onQuickSignUpSucceed(const char* name, const char* password, int kind) {
    // The name and password received here are used for a normal sign-up. The kind is passed
    // through, so kind 16 raises the pending flag again.
    signUp(name, password, 0, JniUtils_getRecommenderID(), kind);
    return 0;
}

int HallCore::onQueryMemberSucceed(int a, int b, int c) {
    if (currentScene_) currentScene_->onQueryMemberSucceed(a, b, c);
    return 0;
}

int HallCore::onNotQuickRegUser() {
    // Keeps the name that was just tried as the last one used.
    core_->setLastGbName(core_->getLoginingGbName().c_str());
    box("HLS_NOT_QUICK_SIGNUP");
    return 0;
}

int HallCore::onKickedOffByAdmin() {
    // Only the flag is cleared here, while onKickedOffLogonAgain() goes through the whole logout()
    // with its push call.
    clearFlag(kFlagLoggedOn);
    if (currentScene_) box("HLS_KICKEDOFF_BYADMIN", KickedOff::create(currentScene_));
    else if (gameDelegate_) gameDelegate_->onNotifyKickedOffByAdmin();
    return 0;
}

int HallCore::onKickedOffLogonAgain() {
    logout();
    if (currentScene_) box("HLS_LOGON_AGAIN", KickedOff::create(currentScene_));
    else if (gameDelegate_) gameDelegate_->onNotifyKickedOffAgainLogin();
    return 0;
}

int HallCore::onRegUserOk() {
    setFlag(kFlagRegistered);
    if (currentScene_) currentScene_->onRegUserOk();
    return 0;
}

int HallCore::onGetGameLevelOk(const char* text) {
    GameData::sharedGameData()->onGetLevel(text);
    return 0;
}

int HallCore::onForbidEnterRoom(int time) {
    timeBox("HLS_ENTERROOM_FORBIDDEN", time);
    return 0;
}

int HallCore::onForbidUnexpiration(int time) {
    timeBox("HLS_FORBID_UNEXPIRATION", time);
    return 0;
}

int HallCore::onRoomNeedDXXW(int room) {
    if (currentScene_) box("HLS_ROOM_NEED_DXXW", RoomNeedDXXW::create(currentScene_, room));
    return 0;
}

int HallCore::onDepositOverFlow(int deposit, int limit) {
    if (!currentScene_) return 0;
    // With a deposit of 1500 and a limit of 1000 the excess is 500. The text shows it, and the
    // listener carries the same number, so both must come from this value.
    const int excess = deposit - limit;
    boxText(formatTextId("HLS_DEPOSIT_OVERFLOW_ROOM", {limit, excess}), DepositOverFlow::create(currentScene_, excess),
            OnNegativeClickListener::create());
    return 0;
}

int HallCore::onLevelNotEnough(int needed, int own) {
    GameData* data = GameData::sharedGameData();
    // The text takes the player's own level first, the reverse of the parameter order.
    boxText(formatTextId("HLS_LEVEL_NOTENOUGH_ROOM", {data->getLevelName(own), data->getLevelName(needed)}));
    return 0;
}

int HallCore::onMoveSafeDepositNotEnough() {
    // While the move-deposit task is on, the shortage is not shown.
    if (!eng::UserDefault::getInstance()->getBoolForKey(kTaskMoveDepositKey)) box("HLS_MOVESAFEDEPOSIT_NOTENOUGH");
    return 0;
}

int HallCore::onTakeSalaryDepositNotEnough() {
    // With a scene present nothing happens here; the failure is reported only to a running game.
    if (!currentScene_ && gameDelegate_)
        gameDelegate_->onNotifyTakeSalaryFailed(StringUtils::getStringById("HLS_TAKESALARYDEPOSIT_NOTENOUGH"));
    return 0;
}

int HallCore::onEnterRoomDepositNotEnough(int a, int b) {
    // Recorded before the scene is tested, so the event counts even when no dialog can be shown.
    HallInterface::recordHallEvent(kHallEventDepositShort);
    if (currentScene_) currentScene_->showDepositNotEnoughDialog(a, b);
    return 0;
}

int HallCore::onGetNewTableDepositNotEnough() {
    HallInterface::recordHallEvent(kHallEventDepositShort);
    // The shortfall is the room's minimum less the logged-on player's deposit;
    // nothing to show without a room or a scene.
    if (!currentRoom_ || !currentScene_) return 0;
    IUserGameInfo* info = core_->getUserGameInfo();
    const int deposit = info ? info->getDeposit() : 0;
    const int minimum = currentRoom_->getMinDeposit();
    // With a minimum of 2000 and a deposit of 500 the player needs 1500 more. Missing user info
    // counts as a deposit of 0, which makes the need the whole minimum. The subtraction is done in
    // long long to avoid int overflow.
    const int need = static_cast<int>(static_cast<long long>(minimum) - deposit);
    const std::string text = formatTextId("HLS_DEPOSIT_NOTENOUGH_ROOM", {minimum, need});
    // The two listeners get different amounts: the safe box move gets only the shortfall, the
    // payment the room's full minimum.
    currentScene_->showDepositNotEnoughDialog(text.c_str(), MoveSafeBoxDeposit::create(currentScene_, need),
                                              StartupSkyPay::create(currentScene_, minimum));
    return 0;
}

int HallCore::onContinueReg() {
    if (!currentScene_) return 0;
    currentScene_->onContinueReg();
    // An empty name is not written, so the last name stored before remains.
    if (!registeringName_.empty()) core_->setLastGbName(registeringName_.c_str());
    return 0;
}

int HallCore::onNeedLogon() {
    logout();
    if (currentScene_) box("HLS_NEED_LOGON", ConnectErrorListener::create(currentScene_));
    return 0;
}

int HallCore::onRoomForbidIp(const char* text, int length) {
    boxText(serverText(text, length));
    return 0;
}

int HallCore::onResetPasswordHardIdMisMatch() {
    // The player is logged out even without a scene. Only the box depends on one, since its
    // listener is created for that scene. The two callbacks that follow keep the same order.
    logout();
    if (currentScene_) box("HLS_NOT_SIGNUP_DEVICE", HardidMismatchListener::create(currentScene_));
    return 0;
}

int HallCore::onLoginHardIdMisMatch() {
    logout();
    if (currentScene_) box("HLS_BINDUSER_ALREADY", LogonHardidMismatchListener::create(currentScene_));
    return 0;
}

int HallCore::onEnterRoomHardIdMisMatch() {
    logout();
    if (currentScene_) box("HLS_HARDID_MISMATCH", HardidMismatchListener::create(currentScene_));
    return 0;
}

int HallCore::onBoutNotEnough(int bouts) {
    boxText(formatTextId("HLS_OUTPUT_BOUT_NOTENOUGH", {bouts}));
    return 0;
}

int HallCore::onTimeCostNotEnough(int seconds) {
    boxText(formatTextId("HLS_OUTPUT_TIMECOST_NOTENOUGH", {seconds}));
    return 0;
}

int HallCore::onExperienceNotEnough(int a, int b) {
    // The second value goes into the text first, here and in the two score callbacks below.
    // Swapping them would still compile but would show the numbers the wrong way round.
    boxText(formatTextId("HLS_EXPERIENCE_NOTENOUGH", {b, a}));
    return 0;
}

int HallCore::onSocreNotEnough(int a, int b) {
    boxText(formatTextId("HLS_ROOMSCORE_NOTENOUGH", {b, a}));
    return 0;
}

int HallCore::onScoreOverflow(int a, int b) {
    boxText(formatTextId("HLS_ROOMSCORE_OVERFLOW", {b, a}));
    return 0;
}

int HallCore::onPlayScoreOverflow(int, int) {
    box("HLS_ROOMSCORE_OVERFLOW2");
    return 0;
}

int HallCore::setHallUpdateStatus(int status) {
    // Read by needUpdateHall(), which compares it with the forced and optional version values.
    hallUpdateStatus_ = status;
    return 0;
}

int HallCore::onForbidProxyIp(unsigned int address) {
    in_addr in{};
    // inet_ntop() reads the address in network byte order and nothing is swapped here, so it must
    // arrive that way. The buffer has room for the longest dotted form with its NUL.
    in.s_addr = address;
    char dotted[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &in, dotted, sizeof dotted)) dotted[0] = '\0';
    boxText(formatTextId("HLS_ROOM_FORBID_PROXYIP", {dotted}));
    return 0;
}

int HallCore::onInputLimitDaily(int used, int limit) {
    // With a limit of 1000 and 400 used, 600 are left and the listener is given 600. With 1000
    // used nothing is left, and the text for tomorrow is shown without a listener.
    const int left = static_cast<int>(static_cast<long long>(limit) - used);
    if (left < 1) {
        boxText(formatTextId("HLS_INPUTLIMIT_TOMORROW", {limit}));
    } else if (currentScene_) {
        boxText(formatTextId("HLS_INPUTLIMIT_DAILY", {limit, left}), DepositLimitDaily::create(currentScene_, left));
    }
    return 0;
}

int HallCore::onKeepDepositLimit(int deposit, int kept) {
    if (!currentScene_) return 0;
    // With a deposit of 5000 and 3000 to be kept, 2000 can be moved; the text and the listener
    // both use this number.
    const int movable = static_cast<int>(static_cast<long long>(deposit) - kept);
    boxText(formatTextId("HLS_KEEP_DEPOSIT", {movable, kept}), KeepDeposit::create(currentScene_, movable));
    return 0;
}

int HallCore::onOtherMessage(const char* text) {
    // The text is passed on without conversion, unlike in onErrorInformation(). Null is shown as
    // an empty text.
    showDialog(text ? text : "", nullptr, nullptr);
    return 0;
}

int HallCore::onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) {
    HallInterface::onGetAssistSvrOK(count, servers);
    return 0;
}
