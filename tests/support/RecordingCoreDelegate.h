// An ICoreDelegate for tests: answers the device getters with fixed values a
// test may change, and records every event callback as a line of text
// ("onEnterRoomDepositNotEnough(5,6)"). Event callbacks return the value set
// in `results` for their name (defaultResult when none).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Objects.h"
#include "hall/HallObjects.h"
#include "hall/ICoreDelegate.h"

namespace testsupport {

// Event callbacks pass through record(), which writes the line, looks up the return value and then
// runs onCall. The device getters leave no line and read the public members at the moment they are
// asked, so a test may change a value between two requests.
class RecordingCoreDelegate : public ICoreDelegate {
public:
    // Device values written into the request bodies.
    std::string hardId = "HID0123456789abcdef0123456789ab";  // 31 characters
    std::string imei = "860000000000001";
    std::string imsi = "460000000000002";
    std::string simSerial = "89860000000000000003";
    std::string systemId = "SYS-ID-42";
    std::string physAddr = "00:11:22:33:44:55";
    std::string hallUniqueId = "3031323334353637383930313233343";
    std::string commonUslPath;
    int recommenderId = 0;
    int sysVer = 19;
    int appMajor = 2, appMinor = 3, appBuild = 45;
    bool simulator = false;
    int areaId = 0;
    int roomId = 0;
    bool remind = true;
    bool needUpdate = false;  // the HTTP version check's verdict
    bool whetherNeedUpdate = false;

    // In the order the callbacks came, until clear().
    std::vector<std::string> calls;
    // Keyed by the bare callback name without arguments. It has no effect on methods that return
    // nothing or answer from a member, such as onWhetherNeedUpdate.
    std::map<std::string, int> results;
    int defaultResult = 0;  // for names not in results
    // Called after each recorded call with its line, e.g. to answer it.
    std::function<void(const std::string& line)> onCall;

    // What the list callbacks carried.
    std::vector<int> areaIds;
    // The lists are replaced by each matching callback, not added to, so they show the latest one
    // only.
    std::vector<int> roomIds;
    std::vector<UserItem> roomUsers;
    std::vector<_tagASSIST_SERVER> assistServers;
    // Set by callbacks that carry a single text, with null stored as an empty string.
    // onQuickSignUpSucceed and updateApk leave it alone.
    std::string lastText;

    // ---- queries for tests ----
    int count(const std::string& name) const {
        // Matches the whole name, either bare or followed by its argument list: "onLogon" does not
        // count "onLogonSucceed", and "onBoutNotEnough" does count "onBoutNotEnough(3)". Both
        // updateApk overloads are recorded under one name and are counted together.
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c == name || c.compare(0, name.size() + 1, name + "(") == 0;
        }));
    }
    bool called(const std::string& name) const { return count(name) > 0; }
    // Every recorded call except the overlay ones.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        // The show call is recorded with its three arguments and so is matched by its beginning;
        // the hide call has none and is compared whole.
        for (const auto& c : calls)
            if (c.rfind("onShowWaitingProcess", 0) != 0 && c != "onHideWaitingProcess") out.push_back(c);
        return out;
    }
    // Forgets the calls and the last text only. The prepared results, onCall, the device values
    // and the collected lists stay.
    void clear() {
        calls.clear();
        lastText.clear();
    }

    // ---- device getters ----
    void getHardId(char* out) override { put(out, hardId); }
    int getRecommenderID() override { return recommenderId; }
    void getImei(char* out) override { put(out, imei); }
    void getImsi(char* out) override { put(out, imsi); }
    void getSimSerialNumber(char* out) override { put(out, simSerial); }
    void getSystemId(char* out) override { put(out, systemId); }
    int getSysVer() override { return sysVer; }
    void getPhysAddr(char* out) override { put(out, physAddr); }
    void getVersionInfo(int& major, int& minor, int& build) override {
        major = appMajor;
        minor = appMinor;
        build = appBuild;
    }
    // The answer comes from the member; the value record() finds in results is dropped.
    bool onWhetherNeedUpdate(const char* name, int build) override {
        // The name becomes a std::string directly, so it must not be null; the same goes for the
        // texts of both updateApk overloads.
        record("onWhetherNeedUpdate", {name, std::to_string(build)});
        return whetherNeedUpdate;
    }
    void updateApk(const char* url, int kind, const char* text, int flag) override {
        record("updateApk", {url, std::to_string(kind), text, std::to_string(flag)});
    }
    void updateApk(const char* baseUrl, const char* version, int way, bool maySkip, const char* description) override {
        record("updateApk", {baseUrl, version, std::to_string(way), maySkip ? "1" : "0", description});
    }
    bool isSimulator() override { return simulator; }
    int getCurrentAreaId() override { return areaId; }
    int getCurrentRoomId() override { return roomId; }
    // Leaves remind as it is; a test that expects the reset to show in remindUpdate() has to set
    // the member itself.
    void resetRemindUpdate() override { record("resetRemindUpdate", {}); }
    bool remindUpdate() override { return remind; }
    int GetVersionState() override { return 0; }
    bool NeedUpdate() override { return needUpdate; }
    // The details of the version check are constants, unlike needUpdate, so a test can compare
    // with them directly.
    std::string GetVersionNumber() override { return "3.1.4"; }
    int GetUpdateWay() override { return 2; }
    bool CanUpdateOverlook() override { return true; }
    std::string GetVersionDescription() override { return "notes"; }
    void fillGamePlayer() override { record("fillGamePlayer", {}); }
    std::string getCommonUslPath() override { return commonUslPath; }
    void getHallUniqueID(char* out) override { put(out, hallUniqueId); }

    // ---- events ----
#define REC0(name) \
    int name() override { return record(#name, {}); }
// Each macro defines an override whose recorded name is the identifier itself, so line and method
// cannot drift apart. A name or parameter list that ICoreDelegate does not declare as virtual
// fails to compile.
#define REC1I(name) \
    int name(int a) override { return record(#name, {std::to_string(a)}); }
#define REC2I(name) \
    int name(int a, int b) override { return record(#name, {std::to_string(a), std::to_string(b)}); }
#define REC3I(name)                                                                      \
    int name(int a, int b, int c) override {                                             \
        return record(#name, {std::to_string(a), std::to_string(b), std::to_string(c)}); \
    }
// Null text is recorded as empty, so a call with null and 0 gives "onSystemMessage(,0)". Commas
// inside the text are not escaped; use lastText to check the text alone.
#define RECTEXT(name)                                        \
    int name(const char* text, int n) override {             \
        lastText = text ? text : "";                         \
        return record(#name, {lastText, std::to_string(n)}); \
    }

    REC0(onRoomSocketConnected)
    REC0(onRoomSocketError)
    REC0(onHallSocketConnected)
    REC0(onHallSocketError)
    REC1I(onMsgSendFailed)
    REC0(onHideWaitingProcess)
    REC3I(onShowWaitingProcess)
    int onErrorInformation(int op, const char* text, int n) override {
        lastText = text ? text : "";
        return record("onErrorInformation", {std::to_string(op), lastText, std::to_string(n)});
    }
    RECTEXT(onSystemMessage)
    RECTEXT(onAdminMsgToRoom)
    REC0(onLogonSucceed)
    int onGetAreasSucceed(eng::Array* areas) override {
        // Cleared first, so a null array leaves an empty list and is recorded as 0.
        areaIds.clear();
        if (areas)
            for (eng::Ref* r : *areas)
                if (auto* a = dynamic_cast<IArea*>(r)) areaIds.push_back(a->getAreaId());
        // The number is that of the entries that really were areas, which may be less than the
        // array's size.
        return record("onGetAreasSucceed", {std::to_string(areaIds.size())});
    }
    int onGetRoomsSucceed(eng::Array* rooms) override {
        roomIds.clear();
        if (rooms)
            for (eng::Ref* r : *rooms)
                if (auto* room = dynamic_cast<IRoom*>(r)) roomIds.push_back(room->getRoomId());
        // Counted like the areas: entries that are not an IRoom are left out of both the list and
        // the number.
        return record("onGetRoomsSucceed", {std::to_string(roomIds.size())});
    }
    REC2I(onQuerySafeDepositSucceed)
    REC1I(onQueryBackDepositSucceed)
    REC1I(onQuerySalaryDepositSucceed)
    REC0(onMoveSafeDepositSucceed)
    REC0(onMoveBackDepositSucceed)
    REC0(onTransferSafeDepositSucceed)
    REC0(onTransferBackDepositSucceed)
    REC0(onTakeSalaryDepositSucceed)
    REC1I(onGetRndKeySucceed)
    REC0(onCheckVersionSucceed)
    REC0(onQueryUserNameSucceed)
    int onQueryWealthSucceed(double v) override {
        // A stream prints six significant digits and no trailing zeros: 12.5 is recorded as
        // "12.5", but 1234567 as "1.23457e+06". Expected lines must be written in that form.
        std::ostringstream s;
        s << v;
        return record("onQueryWealthSucceed", {s.str()});
    }
    REC0(onExchangeWealthSucceed)
    REC0(onModifyUserNameSucceed)
    REC0(onQueryUserGameInfoSucceed)
    REC2I(onGetNewTableSucceed)
    REC2I(onAskEnterGameSucceed)
    int onGetWebSignSucceed(const char* address) override {
        lastText = address ? address : "";
        return record("onGetWebSignSucceed", {lastText});
    }
    REC0(onResetPasswordSucceed)
    REC0(onRegNickInfoSucceed)
    int onQuickSignUpSucceed(const char* name, const char* password, int kind) override {
        return record("onQuickSignUpSucceed", {name ? name : "", password ? password : "", std::to_string(kind)});
    }
    REC3I(onUpdateSpecifyUserInfoSucceed)
    REC3I(onQueryMemberSucceed)
    REC0(onNotQuickRegUser)
    REC0(onEnterRoomOk)
    REC0(onEnterCloakingRoomOk)
    REC0(onKickedOffByAdmin)
    REC0(onKickedOffLogonAgain)
    REC0(onRegUserOk)
    int onGetGameLevelOk(const char* text) override {
        lastText = text ? text : "";
        return record("onGetGameLevelOk", {lastText});
    }
    REC0(onNeedEnterGame)
    REC0(onServiceBusy)
    REC1I(onForbidEnterRoom)
    REC1I(onRoomNeedDXXW)
    REC2I(onDepositOverFlow)
    REC2I(onLevelNotEnough)
    REC0(onMoveSafeDepositNotEnough)
    REC0(onMoveBackDepositNotEnough)
    REC0(onTransferSafeDepositNotEnough)
    REC0(onTransferBackDepositNotEnough)
    REC0(onTakeSalaryDepositNotEnough)
    REC2I(onEnterRoomDepositNotEnough)
    REC0(onGetNewTableDepositNotEnough)
    REC0(onMoveSafeDepositInvalidParam)
    REC0(onMoveBackDepositInvalidParam)
    REC0(onPlayingGame)
    REC0(onMoveSafeDepositContinuePwdWrong)
    REC0(onLogonContinuePwdWrong)
    REC0(onSignUpObjectExist)
    REC0(onQuickSignUpObjectExist)
    REC0(onModifyUserNameObjectExist)
    REC0(onEnterRoomObjectExist)
    REC0(onContinueReg)
    REC0(onForbidWord)
    REC0(onInvalidWord)
    REC0(onRoomFull)
    REC0(onRoomNotExist)
    REC0(onNoRightsToEnter)
    REC0(onNeedLogon)
    REC0(onNoChairs)
    REC0(onForbidSameHardId)
    REC0(onForbidSameIpInRoom)
    REC0(onIpForbidden)
    REC0(onScreenNotEnough)
    REC0(onWinSystemNotEnough)
    REC0(onWinSystemNotSupport)
    REC0(onForbidNoDianXinIp)
    REC0(onRoomDianXin)
    REC0(onForbidProxy)
    REC0(onForbidVirtual)
    REC0(onMatchScoreNotEnough)
    RECTEXT(onRoomForbidIp)
    REC0(onRoomNeedSignup)
    REC0(onMatchFinished)
    REC0(onResetPasswordHardIdMisMatch)
    REC0(onLoginHardIdMisMatch)
    REC0(onEnterRoomHardIdMisMatch)
    REC1I(onBoutNotEnough)
    REC1I(onTimeCostNotEnough)
    REC0(onNotMobileUser)
    int onGetRoomUsersOk(std::vector<UserItem>& items) override {
        // A copy, so the test can look at the users after the caller's vector has gone or changed.
        roomUsers = items;
        return record("onGetRoomUsersOk", {std::to_string(items.size())});
    }
    REC0(onQueryUserNameObjectNotExsit)
    REC0(onGetRndKeyObjectNotExsit)
    REC0(onMoveSafeDepositObjectNotExsit)
    REC0(onMoveBackDepositObjectNotExsit)
    REC0(onMoveResetPasswordObjectNotExsit)
    REC0(onSignUpObjectNotExsit)
    REC0(onLoginObjectNotExsit)
    REC0(onQueryGameUserInfoObjectNotExsit)
    REC1I(onForbidUnexpiration)
    REC2I(onExperienceNotEnough)
    REC2I(onSocreNotEnough)
    REC0(onPlayScoreNotEnough)
    REC2I(onScoreOverflow)
    REC2I(onPlayScoreOverflow)
    REC0(onOldHallBuildNo)
    REC0(onOldExeMinorVer)
    REC0(onOldExeMajorVer)
    REC0(onOldExeBuildNo)
    REC1I(setHallUpdateStatus)
    int onForbidProxyIp(unsigned int address) override { return record("onForbidProxyIp", {std::to_string(address)}); }
    REC0(onUserLocked)
    REC0(onUserForbidden)
    REC0(onSystemLocked)
    REC0(onForbidExpiration)
    REC0(onGetDXXWRoomOk)
    REC0(onEnterRoomNoThisFunction)
    REC2I(onInputLimitDaily)
    REC2I(onKeepDepositLimit)
    int onOtherMessage(const char* text) override {
        lastText = text ? text : "";
        return record("onOtherMessage", {lastText});
    }
    REC0(onUpdateSpecifyUserInfoDataError)
    REC0(onLoginPasswordWrong)
    int onPayResult(_tagPAY_RESULT* result) override {
        // Only the first word goes into the line, and a null result is recorded as 0, the same as
        // a first word of 0.
        return record("onPayResult", {std::to_string(result ? result->words[0] : 0)});
    }
    int onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) override {
        // A count of zero or less empties the list, while the line below still shows the count as
        // it came. For a positive count, servers must point to at least that many entries.
        assistServers.assign(servers, servers + (count > 0 ? count : 0));
        return record("onGetAssistSvrOK", {std::to_string(count)});
    }

#undef REC0
#undef REC1I
#undef REC2I
#undef REC3I
#undef RECTEXT

private:
    // Copies at most kDelegateTextSize - 1 characters and always ends them with a NUL, so a longer
    // value set by a test arrives cut off. The caller's buffer needs room for the text and the
    // NUL, up to kDelegateTextSize bytes.
    static void put(char* out, const std::string& value) {
        const std::size_t n = std::min(value.size(), static_cast<std::size_t>(kDelegateTextSize - 1));
        std::memcpy(out, value.data(), n);
        out[n] = '\0';
    }
    // Builds the line that tests compare: the name "onDepositOverFlow" with "5" and "6" gives
    // "onDepositOverFlow(5,6)", without spaces.
    int record(const char* name, std::initializer_list<std::string> args) {
        std::string line = name;
        // A call without arguments gets no brackets; count() and events() rely on that form.
        if (args.size()) {
            line += "(";
            bool first = true;
            for (const auto& a : args) {
                if (!first) line += ",";
                line += a;
                first = false;
            }
            line += ")";
        }
        // Stored before onCall runs, so the handler already finds this call in the list, and
        // callbacks it sets off are recorded after it.
        calls.push_back(line);
        auto it = results.find(name);
        // Fixed before onCall as well: a handler that changes results affects later calls, not the
        // one it is answering.
        const int result = it == results.end() ? defaultResult : it->second;
        // The handler gets the local line, not the element in calls, which may move when nested
        // callbacks make the vector grow.
        if (onCall) onCall(line);
        return result;
    }
};

}  // namespace testsupport
