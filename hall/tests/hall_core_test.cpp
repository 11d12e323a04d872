// The hall controller: every callback against a recording scene, the game
// fallbacks, the login flags through the hall client, the area and room
// fetch, the room list and ports, and the membership refresh.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>

#include "core/GameData.h"
#include "engine/Objects.h"
#include "hall/HallObjects.h"
#include "hall/tests/HallCoreFixture.h"
#include "tests/support/FakeHallServer.h"

using namespace halltest;
using namespace hallmsg;
using testsupport::bodyInt;
using testsupport::BodyWriter;
using testsupport::FakeHallServer;

namespace {

// The text of an id used as a printf format, as the shipped table holds it.
std::string fmt(const char* id, ...) {
    // Longer results are cut to 511 characters and still terminated by vsnprintf. The arguments
    // must match the conversions in the looked-up text in type and order, which the compiler can't
    // check because the format is only known at run time.
    char out[512];
    va_list args;
    va_start(args, id);
    std::vsnprintf(out, sizeof out, StringUtils::getStringById(id), args);
    va_end(args);
    return out;
}

// Builds what RecordingScene::showDialog records. The default "-" is the name listenerName gives
// to a null listener, so a box without buttons to handle needs only its text.
std::string boxWith(const std::string& text, const std::string& positive = "-", const std::string& negative = "-") {
    return "showDialog(" + text + "|" + positive + "|" + negative + ")";
}

// The text of an id formatted with the six local-time fields of a time.
std::string localTimeText(const char* id, std::time_t t) {
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections: 123 becomes 2023 and
    // 10 becomes 11. The time is taken in the zone of the machine, so the expected text is worked
    // out at run time and not written down as a constant.
    std::tm tm{};
    localtime_r(&t, &tm);
    return fmt(id, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// One table entry: a callback to make and the exact records it must leave. An empty list is a
// check as well: it demands that the scene or the game hears nothing.
struct Row {
    const char* name;
    // Every callback in the tables returns int, and the loops expect 0 from each of them,
    // including those that show an error.
    std::function<int(HallCore&)> call;
    Strings scene;  // with a scene current
    Strings game;   // what the game hears meanwhile
};

// Makes a room from a server record, the way the hall receives one. The default game port 26470 is
// one that HallCore::getRooms lists, so only tests that need a room left out or other ports pass
// their own. The minimum deposit is set afterwards through the setter because roomRecord is not
// given it.
IRoom* room(int areaId, int roomId, int layOrder, int gamePort = 26470, int port = 0, int minDeposit = 0) {
    const std::string rec = FakeHallServer::roomRecord(areaId, roomId, layOrder, "", gamePort, port);
    // rec is a local string, so the room is created from it while it is still alive.
    IRoom* r = IRoom::createWithData(rec.data(), rec.size());
    r->setMinDeposit(minDeposit);
    return r;
}

}  // namespace

// Calls the callbacks directly on the controller, without a server reply, and compares everything
// the scene and the game hear. The first table holds callbacks that end in a message box with no
// listener, the second those with arguments, listeners, other scene calls or no effect.
TEST_F(HallCoreTest, EveryCallbackRowWithAScene) {
    // Both texts are formatted from the same time that the rows pass to onForbidEnterRoom and
    // onForbidUnexpiration.
    const std::string localTime = localTimeText("HLS_ENTERROOM_FORBIDDEN", 1700000000);
    const std::string unexpiredTime = localTimeText("HLS_FORBID_UNEXPIRATION", 1700000000);
    // Plain refusals: one message box of a fixed text id each.
    const std::pair<const char*, std::function<int(HallCore&)>> boxes[] = {
        {"HLS_ROOMSERVER_BUSY", [](HallCore& h) { return h.onServiceBusy(); }},
        {"HLS_MOVESAFEDEPOSIT_NOTENOUGH", [](HallCore& h) { return h.onMoveSafeDepositNotEnough(); }},
        {"HLS_MOVESAFEDEPOSIT_NOTENOUGH", [](HallCore& h) { return h.onMoveBackDepositNotEnough(); }},
        {"HLS_DEPOSIT_NOTENOUGH", [](HallCore& h) { return h.onTransferSafeDepositNotEnough(); }},
        {"HLS_DEPOSIT_NOTENOUGH", [](HallCore& h) { return h.onTransferBackDepositNotEnough(); }},
        {"HLS_SECUREPWD_KEY_ERROR", [](HallCore& h) { return h.onMoveSafeDepositInvalidParam(); }},
        {"HLS_SECUREPWD_KEY_ERROR", [](HallCore& h) { return h.onMoveBackDepositInvalidParam(); }},
        {"HLS_PLAYING_GAME_NOTTRANS", [](HallCore& h) { return h.onPlayingGame(); }},
        {"HLS_CONTINUE_SECUREPWDERROR_TAKEDEPOSIT", [](HallCore& h) { return h.onMoveSafeDepositContinuePwdWrong(); }},
        {"HLS_CONTINUE_PWDWRONG", [](HallCore& h) { return h.onLogonContinuePwdWrong(); }},
        {"HLS_ENTERROOM_AGAIN", [](HallCore& h) { return h.onEnterRoomObjectExist(); }},
        {"HLS_USERNAME_RESERVED", [](HallCore& h) { return h.onForbidWord(); }},
        {"HLS_REG_INVALID_WORD", [](HallCore& h) { return h.onInvalidWord(); }},
        {"HLS_ROOM_FULL", [](HallCore& h) { return h.onRoomFull(); }},
        {"HLS_ROOM_NOT_EXIST", [](HallCore& h) { return h.onRoomNotExist(); }},
        {"HLS_NORIGHTS_TO_ENTER", [](HallCore& h) { return h.onNoRightsToEnter(); }},
        {"HLS_NO_CHAIRS", [](HallCore& h) { return h.onNoChairs(); }},
        {"HLS_FORBID_SAMEHARDID", [](HallCore& h) { return h.onForbidSameHardId(); }},
        {"HLS_FORBID_SAMEIP_ROOM", [](HallCore& h) { return h.onForbidSameIpInRoom(); }},
        {"HLS_FORBID_SAMEIP_DXXW", [](HallCore& h) { return h.onIpForbidden(); }},
        {"HLS_SCREEN_NOTENOUGH", [](HallCore& h) { return h.onScreenNotEnough(); }},
        {"HLS_WINSYSTEM_NOTENOUGH", [](HallCore& h) { return h.onWinSystemNotEnough(); }},
        {"HLS_WINSYSTEM_NOTSUPPORT", [](HallCore& h) { return h.onWinSystemNotSupport(); }},
        {"HLS_FORBID_NODIANXINIP", [](HallCore& h) { return h.onForbidNoDianXinIp(); }},
        {"HLS_NO_PERMISSION_ROOM", [](HallCore& h) { return h.onRoomDianXin(); }},
        {"HLS_ROOM_FORBID_PROXY", [](HallCore& h) { return h.onForbidProxy(); }},
        {"HLS_ROOM_FORBID_VIRTUAL", [](HallCore& h) { return h.onForbidVirtual(); }},
        {"HLS_NO_PROMOTION", [](HallCore& h) { return h.onMatchScoreNotEnough(); }},
        {"HLS_ROOM_NEEDSIGNUP", [](HallCore& h) { return h.onRoomNeedSignup(); }},
        {"HLS_MATCH_FINISHED", [](HallCore& h) { return h.onMatchFinished(); }},
        {"HLS_NOT_MOBILE_USER", [](HallCore& h) { return h.onNotMobileUser(); }},
        {"HLS_OBJECT_NOT_EXIST", [](HallCore& h) { return h.onGetRndKeyObjectNotExsit(); }},
        {"HLS_CHECK_USER_NAME", [](HallCore& h) { return h.onMoveSafeDepositObjectNotExsit(); }},
        {"HLS_CHECK_USER_NAME", [](HallCore& h) { return h.onMoveBackDepositObjectNotExsit(); }},
        {"HLS_USERNAME_NOT_EXIST", [](HallCore& h) { return h.onMoveResetPasswordObjectNotExsit(); }},
        {"HLS_OBJECT_NOT_EXIST", [](HallCore& h) { return h.onSignUpObjectNotExsit(); }},
        {"HLS_ROOMSCORE_NOTENOUGH2", [](HallCore& h) { return h.onPlayScoreNotEnough(); }},
        {"HLS_ROOMSCORE_OVERFLOW2", [](HallCore& h) { return h.onPlayScoreOverflow(5, 6); }},
        {"HLS_USER_LOCKED", [](HallCore& h) { return h.onUserLocked(); }},
        {"HLS_USER_FORBIDDEN", [](HallCore& h) { return h.onUserForbidden(); }},
        {"HLS_LOGON_LOCKED", [](HallCore& h) { return h.onSystemLocked(); }},
        {"HLS_FORBID_EXPIRATION", [](HallCore& h) { return h.onForbidExpiration(); }},
        {"HLS_ROOM_NOT_SUPPORT_MOBILE_USER", [](HallCore& h) { return h.onEnterRoomNoThisFunction(); }},
        {"HLS_NOT_QUICK_SIGNUP", [](HallCore& h) { return h.onNotQuickRegUser(); }},
    };
    // Several callbacks share a text id, so the trace shows the id and not which of them failed.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.first);
        // The expected box and the recorded one look the id up in the same table. An id whose text
        // is empty would match itself, so the text is checked on its own first.
        EXPECT_FALSE(text(b.first).empty()) << "the shipped table has the id";
        scene_->calls.clear();
        EXPECT_EQ(b.second(*hallCore_), 0);
        EXPECT_EQ(scene_->calls, Strings{box(b.first)});
    }

    // The numbers in the boxes are worked out by the controller. An overflow of 1500 against 1000
    // offers to move 500, and holding 5000 where 2000 is to be kept offers 3000. A daily limit of
    // 500 with 100 used leaves 400, while 500 used gets the text for tomorrow and no listener.
    // Length 3 cuts "bad thing" to "bad". The experience and score rows take (10, 20) and print 20
    // before 10. For onForbidProxyIp the lowest byte, 0x7f, is the first part of the address:
    // 127.0.0.1.
    const Row rows[] = {
        {"onRoomSocketError", [](HallCore& h) { return h.onRoomSocketError(); }, {"processConnectError"}, {}},
        {"onHallSocketConnected", [](HallCore& h) { return h.onHallSocketConnected(); }, {}, {}},
        {"onHallSocketError", [](HallCore& h) { return h.onHallSocketError(); }, {"processConnectError"}, {}},
        {"onMsgSendFailed", [](HallCore& h) { return h.onMsgSendFailed(3); }, {}, {}},
        {"onHideWaitingProcess", [](HallCore& h) { return h.onHideWaitingProcess(); }, {"hideWaitingProcess"}, {}},
        {"onShowWaitingProcess",
         [](HallCore& h) { return h.onShowWaitingProcess(13, 1, 15); },
         {"showWaitingProcess(1,15,0)"},
         {}},
        {"onErrorInformation",
         [](HallCore& h) { return h.onErrorInformation(7, "bad thing", 3); },
         {boxWith("bad")},
         {}},
        {"onSystemMessage", [](HallCore& h) { return h.onSystemMessage("hello", 5); }, {}, {}},
        {"onAdminMsgToRoom",
         [](HallCore& h) { return h.onAdminMsgToRoom("<b>hi</b> all<br>", 0); },
         {},
         {"onNotifyAdminMsgToRoom(hi all)"}},
        {"onLogonSucceed", [](HallCore& h) { return h.onLogonSucceed(); }, {"onLogonSucceed"}, {}},
        {"onQuerySafeDepositSucceed",
         [](HallCore& h) { return h.onQuerySafeDepositSucceed(11, 22); },
         {"onQuerySafeDepositSucceed(11,22)"},
         {}},
        {"onQueryBackDepositSucceed",
         [](HallCore& h) { return h.onQueryBackDepositSucceed(33); },
         {"onQueryBackDepositSucceed(33)"},
         {}},
        {"onQuerySalaryDepositSucceed",
         [](HallCore& h) { return h.onQuerySalaryDepositSucceed(44); },
         {"onQuerySalaryDepositSucceed(44)"},
         {}},
        {"onMoveSafeDepositSucceed",
         [](HallCore& h) { return h.onMoveSafeDepositSucceed(); },
         {"onMoveSafeDepositSucceed"},
         {}},
        {"onMoveBackDepositSucceed",
         [](HallCore& h) { return h.onMoveBackDepositSucceed(); },
         {"onMoveBackDepositSucceed"},
         {}},
        {"onTransferSafeDepositSucceed",
         [](HallCore& h) { return h.onTransferSafeDepositSucceed(); },
         {"onTransferSafeDepositSucceed"},
         {}},
        {"onTransferBackDepositSucceed",
         [](HallCore& h) { return h.onTransferBackDepositSucceed(); },
         {"onTransferBackDepositSucceed"},
         {}},
        {"onTakeSalaryDepositSucceed",
         [](HallCore& h) { return h.onTakeSalaryDepositSucceed(); },
         {"onTakeSalaryDepositSucceed"},
         {}},
        {"onGetRndKeySucceed", [](HallCore& h) { return h.onGetRndKeySucceed(99); }, {"onGetRndKeySucceed(99)"}, {}},
        {"onCheckVersionSucceed", [](HallCore& h) { return h.onCheckVersionSucceed(); }, {"onCheckVersionSucceed"}, {}},
        {"onQueryUserNameSucceed",
         [](HallCore& h) { return h.onQueryUserNameSucceed(); },
         {"onQueryUserNameSucceed"},
         {}},
        {"onQueryWealthSucceed", [](HallCore& h) { return h.onQueryWealthSucceed(5.0); }, {}, {}},
        {"onExchangeWealthSucceed", [](HallCore& h) { return h.onExchangeWealthSucceed(); }, {}, {}},
        {"onModifyUserNameSucceed",
         [](HallCore& h) { return h.onModifyUserNameSucceed(); },
         {"onModifyUserNameSucceed"},
         {}},
        {"onQueryUserGameInfoSucceed",
         [](HallCore& h) { return h.onQueryUserGameInfoSucceed(); },
         {"onQueryUserGameInfoSucceed"},
         {}},
        {"onGetNewTableSucceed",
         [](HallCore& h) { return h.onGetNewTableSucceed(3, 1); },
         {"onGetNewTableSucceed"},
         {}},
        {"onAskEnterGameSucceed",
         [](HallCore& h) { return h.onAskEnterGameSucceed(4, 2); },
         {"onGetNewTableSucceed"},
         {}},
        {"onGetWebSignSucceed",
         [](HallCore& h) { return h.onGetWebSignSucceed("http://x/y"); },
         {boxWith(text("HLS_LOGON_NEED_ACTIVATE"), "ActiveListener:http://x/y", "OnNegativeClickListener")},
         {}},
        {"onResetPasswordSucceed",
         [](HallCore& h) { return h.onResetPasswordSucceed(); },
         {"onResetPasswordSucceed"},
         {}},
        {"onRegNickInfoSucceed", [](HallCore& h) { return h.onRegNickInfoSucceed(); }, {"onRegNickInfoSucceed"}, {}},
        {"onQueryMemberSucceed",
         [](HallCore& h) { return h.onQueryMemberSucceed(1, 2, 3); },
         {"onQueryMemberSucceed(1,2,3)"},
         {}},
        {"onEnterRoomOk", [](HallCore& h) { return h.onEnterRoomOk(); }, {"onEnterRoomOk"}, {}},
        {"onEnterCloakingRoomOk", [](HallCore& h) { return h.onEnterCloakingRoomOk(); }, {"onEnterCloakingRoomOk"}, {}},
        {"onKickedOffByAdmin",
         [](HallCore& h) { return h.onKickedOffByAdmin(); },
         {boxWith(text("HLS_KICKEDOFF_BYADMIN"), "KickedOff")},
         {}},
        {"onKickedOffLogonAgain",
         [](HallCore& h) { return h.onKickedOffLogonAgain(); },
         {boxWith(text("HLS_LOGON_AGAIN"), "KickedOff")},
         {}},
        {"onRegUserOk", [](HallCore& h) { return h.onRegUserOk(); }, {"onRegUserOk"}, {}},
        {"onGetGameLevelOk", [](HallCore& h) { return h.onGetGameLevelOk("a|b|"); }, {}, {}},
        {"onNeedEnterGame", [](HallCore& h) { return h.onNeedEnterGame(); }, {}, {}},
        {"onForbidEnterRoom", [](HallCore& h) { return h.onForbidEnterRoom(1700000000); }, {boxWith(localTime)}, {}},
        {"onRoomNeedDXXW",
         [](HallCore& h) { return h.onRoomNeedDXXW(33); },
         {boxWith(text("HLS_ROOM_NEED_DXXW"), "RoomNeedDXXW:33")},
         {}},
        {"onDepositOverFlow",
         [](HallCore& h) { return h.onDepositOverFlow(1500, 1000); },
         {boxWith(fmt("HLS_DEPOSIT_OVERFLOW_ROOM", 1000, 500), "DepositOverFlow:500", "OnNegativeClickListener")},
         {}},
        {"onTakeSalaryDepositNotEnough", [](HallCore& h) { return h.onTakeSalaryDepositNotEnough(); }, {}, {}},
        {"onEnterRoomDepositNotEnough",
         [](HallCore& h) { return h.onEnterRoomDepositNotEnough(100, 200); },
         {"showDepositNotEnoughDialog(100,200)"},
         {"recordHallEvent(73)"}},
        {"onSignUpObjectExist", [](HallCore& h) { return h.onSignUpObjectExist(); }, {"onSignUpObjectExist"}, {}},
        {"onQuickSignUpObjectExist",
         [](HallCore& h) { return h.onQuickSignUpObjectExist(); },
         {"onSignUpObjectExist"},
         {}},
        {"onModifyUserNameObjectExist",
         [](HallCore& h) { return h.onModifyUserNameObjectExist(); },
         {"onModifyUserNameObjectExist"},
         {}},
        {"onContinueReg", [](HallCore& h) { return h.onContinueReg(); }, {"onContinueReg"}, {}},
        {"onNeedLogon",
         [](HallCore& h) { return h.onNeedLogon(); },
         {boxWith(text("HLS_NEED_LOGON"), "ConnectErrorListener")},
         {}},
        {"onRoomForbidIp", [](HallCore& h) { return h.onRoomForbidIp("blocked here", 7); }, {boxWith("blocked")}, {}},
        {"onResetPasswordHardIdMisMatch",
         [](HallCore& h) { return h.onResetPasswordHardIdMisMatch(); },
         {boxWith(text("HLS_NOT_SIGNUP_DEVICE"), "HardidMismatchListener")},
         {}},
        {"onLoginHardIdMisMatch",
         [](HallCore& h) { return h.onLoginHardIdMisMatch(); },
         {boxWith(text("HLS_BINDUSER_ALREADY"), "LogonHardidMismatchListener")},
         {}},
        {"onEnterRoomHardIdMisMatch",
         [](HallCore& h) { return h.onEnterRoomHardIdMisMatch(); },
         {boxWith(text("HLS_HARDID_MISMATCH"), "HardidMismatchListener")},
         {}},
        {"onBoutNotEnough",
         [](HallCore& h) { return h.onBoutNotEnough(12); },
         {boxWith(fmt("HLS_OUTPUT_BOUT_NOTENOUGH", 12))},
         {}},
        {"onTimeCostNotEnough",
         [](HallCore& h) { return h.onTimeCostNotEnough(600); },
         {boxWith(fmt("HLS_OUTPUT_TIMECOST_NOTENOUGH", 600))},
         {}},
        {"onGetRoomUsersOk",
         [](HallCore& h) {
             // Two empty entries are enough, since the row only demands that the user list reaches
             // neither the scene nor the game.
             std::vector<UserItem> items(2);
             return h.onGetRoomUsersOk(items);
         },
         {},
         {}},
        {"onQueryUserNameObjectNotExsit",
         [](HallCore& h) { return h.onQueryUserNameObjectNotExsit(); },
         {"onQueryUserNameObjectNotExsit"},
         {}},
        {"onLoginObjectNotExsit", [](HallCore& h) { return h.onLoginObjectNotExsit(); }, {"onLoginObjectNotExsit"}, {}},
        {"onQueryGameUserInfoObjectNotExsit",
         [](HallCore& h) { return h.onQueryGameUserInfoObjectNotExsit(); },
         {},
         {}},
        {"onForbidUnexpiration",
         [](HallCore& h) { return h.onForbidUnexpiration(1700000000); },
         {boxWith(unexpiredTime)},
         {}},
        {"onExperienceNotEnough",
         [](HallCore& h) { return h.onExperienceNotEnough(10, 20); },
         {boxWith(fmt("HLS_EXPERIENCE_NOTENOUGH", 20, 10))},
         {}},
        {"onSocreNotEnough",
         [](HallCore& h) { return h.onSocreNotEnough(30, 40); },
         {boxWith(fmt("HLS_ROOMSCORE_NOTENOUGH", 40, 30))},
         {}},
        {"onScoreOverflow",
         [](HallCore& h) { return h.onScoreOverflow(50, 60); },
         {boxWith(fmt("HLS_ROOMSCORE_OVERFLOW", 60, 50))},
         {}},
        {"onOldHallBuildNo", [](HallCore& h) { return h.onOldHallBuildNo(); }, {}, {}},
        {"onOldExeMinorVer", [](HallCore& h) { return h.onOldExeMinorVer(); }, {}, {}},
        {"onOldExeMajorVer", [](HallCore& h) { return h.onOldExeMajorVer(); }, {}, {}},
        {"onOldExeBuildNo", [](HallCore& h) { return h.onOldExeBuildNo(); }, {}, {}},
        {"setHallUpdateStatus", [](HallCore& h) { return h.setHallUpdateStatus(2); }, {}, {}},
        {"onForbidProxyIp",
         [](HallCore& h) { return h.onForbidProxyIp(0x0100007fu); },
         {boxWith(fmt("HLS_ROOM_FORBID_PROXYIP", "127.0.0.1"))},
         {}},
        {"onGetDXXWRoomOk", [](HallCore& h) { return h.onGetDXXWRoomOk(); }, {}, {}},
        {"onInputLimitDaily used up",
         [](HallCore& h) { return h.onInputLimitDaily(500, 500); },
         {boxWith(fmt("HLS_INPUTLIMIT_TOMORROW", 500))},
         {}},
        {"onInputLimitDaily",
         [](HallCore& h) { return h.onInputLimitDaily(100, 500); },
         {boxWith(fmt("HLS_INPUTLIMIT_DAILY", 500, 400), "DepositLimitDaily:400")},
         {}},
        {"onKeepDepositLimit",
         [](HallCore& h) { return h.onKeepDepositLimit(5000, 2000); },
         {boxWith(fmt("HLS_KEEP_DEPOSIT", 3000, 2000), "KeepDeposit:3000")},
         {}},
        {"onOtherMessage", [](HallCore& h) { return h.onOtherMessage("as given"); }, {boxWith("as given")}, {}},
        {"onUpdateSpecifyUserInfoDataError",
         [](HallCore& h) { return h.onUpdateSpecifyUserInfoDataError(); },
         {"onUpdateSpecifyUserInfoDataError"},
         {}},
        {"onLoginPasswordWrong", [](HallCore& h) { return h.onLoginPasswordWrong(); }, {"onLoginPasswordWrong"}, {}},
        {"onPayResult",
         [](HallCore& h) {
             // Zeroed, because the row checks only that a pay result is accepted without telling
             // anyone. The pointer is valid just for the duration of the call.
             _tagPAY_RESULT result{};
             return h.onPayResult(&result);
         },
         {},
         {}},
        {"onGetAssistSvrOK",
         [](HallCore& h) {
             // The count 2 and the first word 8 come back as "onGetAssistSvrOK(2,8)", which shows
             // that the game gets the array as well as the count.
             _tagASSIST_SERVER servers[2] = {};
             servers[0].words[0] = 8;
             return h.onGetAssistSvrOK(2, servers);
         },
         {},
         {"onGetAssistSvrOK(2,8)"}},
    };
    // Both recorders are emptied for each row, so a row can't pass or fail on what an earlier one
    // left. The rows still share one controller, and state such as the flags or the update status
    // carries on from row to row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        scene_->calls.clear();
        game_.calls.clear();
        EXPECT_EQ(r.call(*hallCore_), 0);
        EXPECT_EQ(scene_->calls, r.scene);
        // Checked for every row, so a callback that has a scene to go to must not also tell the
        // game, unless the row lists it. onEnterRoomDepositNotEnough does both: the dialog and
        // recordHallEvent(73).
        EXPECT_EQ(game_.calls, r.game);
    }
}

TEST_F(HallCoreTest, WithoutASceneOnlyTheGameFallbacksAct) {
    // The fixture still holds its reference, so scene_ stays readable and can prove at the end
    // that nothing reached it.
    hallCore_->setCurrentScene(nullptr);
    // With no scene the salary results, the kick-offs and the salary refusal go to the game
    // instead. The last four rows have no such fallback and must pass quietly, without using the
    // missing scene. The scene column is left empty and is not read here.
    const Row rows[] = {
        {"onQuerySalaryDepositSucceed",
         [](HallCore& h) { return h.onQuerySalaryDepositSucceed(44); },
         {},
         {"onNotifyQuerySalary(44)"}},
        {"onTakeSalaryDepositSucceed",
         [](HallCore& h) { return h.onTakeSalaryDepositSucceed(); },
         {},
         {"onNotifyTakeSalary(0)"}},
        {"onKickedOffByAdmin", [](HallCore& h) { return h.onKickedOffByAdmin(); }, {}, {"onNotifyKickedOffByAdmin"}},
        {"onKickedOffLogonAgain",
         [](HallCore& h) { return h.onKickedOffLogonAgain(); },
         {},
         {"onNotifyKickedOffAgainLogin"}},
        {"onTakeSalaryDepositNotEnough",
         [](HallCore& h) { return h.onTakeSalaryDepositNotEnough(); },
         {},
         {"onNotifyTakeSalaryFailed(" + text("HLS_TAKESALARYDEPOSIT_NOTENOUGH") + ")"}},
        {"onGetNewTableDepositNotEnough",
         [](HallCore& h) { return h.onGetNewTableDepositNotEnough(); },
         {},
         {"recordHallEvent(73)"}},
        {"onRoomFull", [](HallCore& h) { return h.onRoomFull(); }, {}, {}},
        {"onErrorInformation", [](HallCore& h) { return h.onErrorInformation(20, "x", 1); }, {}, {}},
        {"onHallSocketError", [](HallCore& h) { return h.onHallSocketError(); }, {}, {}},
        {"onContinueReg", [](HallCore& h) { return h.onContinueReg(); }, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        game_.calls.clear();
        // The return value is the same 0 as with a scene, so the caller can't tell whether anyone
        // was listening.
        EXPECT_EQ(r.call(*hallCore_), 0);
        EXPECT_EQ(game_.calls, r.game);
    }
    // One check after the loop is enough, because scene_->calls is not cleared between the rows.
    EXPECT_TRUE(scene_->calls.empty());
    // Without a game delegate nothing is told at all.
    hallCore_->init(nullptr);
    // Cleared after the delegate is removed, so that only the three calls below could fill it.
    // Each of them reaches the game when a delegate is set, and now has neither a scene nor a game
    // to go to.
    game_.calls.clear();
    hallCore_->onKickedOffByAdmin();
    hallCore_->onAdminMsgToRoom("x", 0);
    hallCore_->onTakeSalaryDepositSucceed();
    EXPECT_TRUE(game_.calls.empty());
}

TEST_F(HallCoreTest, ServerTextsAreReadOnlyUpToTheirLength) {
    // GBK "ni hao" (two characters, four bytes) with a length that ends
    // after the first character, and a text with no terminator at all.
    hallCore_->onErrorInformation(7, "\xc4\xe3\xba\xc3", 2);
    // Exactly three bytes with no zero after them. Reading to a terminator would run past the
    // array, so the handler may rely on the length alone.
    const char unterminated[3] = {'a', 'b', 'c'};
    hallCore_->onRoomForbidIp(unterminated, 3);
    // A negative length counts as no text: the box still appears, but empty.
    hallCore_->onRoomForbidIp("ignored", -5);
    // The first box holds the three UTF-8 bytes of the first character. The GBK text was cut to
    // two bytes first and then converted; the length therefore counts GBK bytes, not characters.
    EXPECT_EQ(scene_->calls, (Strings{boxWith("\xe4\xbd\xa0"), boxWith("abc"), boxWith("")}));
}

// Wealth results go to the pay listener alone, while error replies go to the scene and, for
// certain request codes, to the listener as well.
TEST_F(HallCoreTest, PayResultsReachTheListenerOnlyWhileOneIsSet) {
    RecordingPay pay;
    // With no listener set the result is dropped. It is not kept for later, since the list below
    // starts with the call made after setResultListener.
    hallCore_->onQueryWealthSucceed(7);
    EXPECT_TRUE(pay.calls.empty());
    GameData::sharedGameData()->getPayWrap()->setResultListener(&pay);
    hallCore_->onQueryWealthSucceed(7);
    hallCore_->onExchangeWealthSucceed();
    // Codes 20 and 25 are reported to the pay listener as a failed wealth query with code 10100,
    // and 21 is not. The message box is shown for all three.
    hallCore_->onErrorInformation(20, "no", 2);
    hallCore_->onErrorInformation(25, "nay", 3);
    hallCore_->onErrorInformation(21, "other", 5);
    EXPECT_EQ(pay.calls, (Strings{"onQueryWealthResultSucceed(7)", "onExchangeWealthResultSucceed",
                                  "onQueryWealthResultFailed(10100,no)", "onQueryWealthResultFailed(10100,nay)"}));
    EXPECT_EQ(scene_->calls, (Strings{boxWith("no"), boxWith("nay"), boxWith("other")}));
}

// Follows the flag word through a whole session. Most checks compare the full value and not a
// single bit, so a flag left over from an earlier step fails them.
TEST_F(HallCoreTest, FlagsThroughLogonAndLogoff) {
    ICore* core = ICore::sharedCore();
    core->checkVersion();
    // The reply carries 1, 2 and 3, the same numbers as the hall version in TestConfig, and a 0 at
    // offset 12.
    answerHall(kSuccess, BodyWriter(164).i32(0, 1).i32(4, 2).i32(8, 3).i32(12, 0));
    EXPECT_EQ(hallCore_->getFlags(), HallCore::kFlagVersionChecked);

    hallCore_->login("player", "secret88");
    answerHall(kLogonOk, BodyWriter(104).i32(0, 4242));
    // Equality with one flag shows that the logon replaces what was there: the version flag from
    // the step before is gone.
    EXPECT_EQ(hallCore_->getFlags(), HallCore::kFlagLoggedOn);
    EXPECT_EQ(core->getUserId(), 4242);

    hallCore_->queryUserGameInfo();
    ASSERT_NE(hall_.last(), nullptr);
    EXPECT_EQ(hall_.last()->id, kQueryUserGameInfo);
    // The flag for the game info comes with the reply, next to the logged-on flag, and not with
    // the request.
    answerHall(kSuccess, BodyWriter(92).i32(0, 4242).i32(8, 1000));
    EXPECT_EQ(hallCore_->getFlags(), HallCore::kFlagLoggedOn | HallCore::kFlagUserGameInfo);
    // Asking again takes the flag back at once, so it never stands for a record that is just being
    // fetched anew.
    hallCore_->queryUserGameInfo();
    EXPECT_EQ(hallCore_->getFlags(), HallCore::kFlagLoggedOn);

    hallCore_->logout();
    EXPECT_EQ(hallCore_->getFlags(), 0u);

    // A lost hall connection is kept until the next logon.
    hallCore_->login("player", "secret88");
    answerHall(kLogonOk, BodyWriter(104).i32(0, 4242));
    // A lost connection arrives as an unsolicited message, with sequence 0, and not as an answer
    // to a request.
    noticeHall(zq::kEventFailed);
    EXPECT_TRUE(hallCore_->hasFlag(HallCore::kFlagHallConnectionFailed));
    hallCore_->login("player", "secret88");
    answerHall(kLogonOk, BodyWriter(104).i32(0, 4242));
    // The failure flag is gone after the new logon, as the comparison is with the whole flag word.
    EXPECT_EQ(hallCore_->getFlags(), HallCore::kFlagLoggedOn);
    // Being kicked off by the server ends the logged-on state without a call to logout.
    noticeHall(kKickedOffByAdmin);
    EXPECT_FALSE(hallCore_->hasFlag(HallCore::kFlagLoggedOn));

    // Sign-up flags: registered, and the quick sign-up pending only for kind 16.
    hallCore_->signUp("new", "secret88", 0, 0, 16);
    EXPECT_TRUE(hallCore_->hasFlag(HallCore::kFlagQuickSignupPending));
    // Called directly in place of a server reply. It sets the registered flag, which the next
    // signUp must clear again.
    hallCore_->onRegUserOk();
    EXPECT_TRUE(hallCore_->hasFlag(HallCore::kFlagRegistered));
    // A new sign-up starts clean: kind 1 drops the pending quick sign-up of the earlier kind 16 as
    // well as the registered flag.
    hallCore_->signUp("new", "secret88", 0, 0, 1);
    EXPECT_FALSE(hallCore_->hasFlag(HallCore::kFlagQuickSignupPending));
    EXPECT_FALSE(hallCore_->hasFlag(HallCore::kFlagRegistered));
    // A quick sign-up result signs the account up with kind 16 again.
    hallCore_->onQuickSignUpSucceed("quick", "pw", 16);
    EXPECT_EQ(hall_.last()->id, kSignUp);
    EXPECT_TRUE(hallCore_->hasFlag(HallCore::kFlagQuickSignupPending));
}

// Plays the server's side of the fetch. Each room list handed in triggers the request for the next
// area, and the last one triggers the level request and tells the scene that the rooms are
// complete.
TEST_F(HallCoreTest, AreasAreFetchedOneAtATimeThenTheLevels) {
    eng::Array* areas = eng::Array::create();
    // Area 0 is in the list on purpose: no rooms are asked for it, and the first request goes out
    // for area 7.
    for (int id : {0, 7, 9}) areas->addObject(IArea::create(id));
    // Skips the requests made so far, so the next call returns only those caused by the area list.
    sentIds();
    hallCore_->onGetAreasSucceed(areas);
    EXPECT_FALSE(hallCore_->areRoomsFetched());
    // A single request although two areas are waiting: the one for area 9 must not go out before
    // area 7 has been answered.
    EXPECT_EQ(sentIds(), std::vector<int>{kRooms});
    // The area id is the first integer of the request body.
    EXPECT_EQ(bodyInt(hall_.last()->body, 0), 7);
    ASSERT_EQ(scene_->events(), Strings{"onGetAreasSucceed"});

    // The nullptr ends the variable argument list of Array::create.
    eng::Array* rooms7 = eng::Array::create(room(7, 71, 1), nullptr);
    hallCore_->onGetRoomsSucceed(rooms7);
    EXPECT_EQ(sentIds(), std::vector<int>{kRooms});
    EXPECT_EQ(bodyInt(hall_.last()->body, 0), 9);
    // Rooms of an unknown area are dropped and the fetch goes on.
    hallCore_->onGetRoomsSucceed(eng::Array::create(room(5, 51, 1), nullptr));
    // The list for area 5 arrives while area 9 is being waited for, and still counts as the
    // answer: no further room request goes out and the levels are next.
    EXPECT_EQ(sentIds(), std::vector<int>{kLevel});
    EXPECT_TRUE(hallCore_->areRoomsFetched());
    EXPECT_EQ(scene_->events(), (Strings{"onGetAreasSucceed", "onGetRoomsFinished"}));
    EXPECT_EQ(hallCore_->findAreaById(7)->getRoomCount(), 1u);
    // Area 9 stays empty, so the stray room was not filed under the area that was being asked for.
    EXPECT_EQ(hallCore_->findAreaById(9)->getRoomCount(), 0u);
    EXPECT_EQ(hallCore_->getRoomById(51), nullptr);
    EXPECT_EQ(hallCore_->getRoomById(71)->getAreaId(), 7);

    // An empty list finishes at once.
    scene_->calls.clear();
    // With no area to ask for, the same call reports the areas, finishes the rooms and requests
    // the levels, so a screen waiting for onGetRoomsFinished is not left hanging.
    hallCore_->onGetAreasSucceed(eng::Array::create());
    EXPECT_EQ(sentIds(), std::vector<int>{kLevel});
    EXPECT_EQ(scene_->events(), (Strings{"onGetAreasSucceed", "onGetRoomsFinished"}));
}

// The first half checks how rooms of several areas are merged into one ordered list, the second
// how the ports are derived from the current room.
TEST_F(HallCoreTest, RoomListOrderAndPorts) {
    struct Case {
        const char* name;
        std::vector<int> orders;   // lay orders met, rooms 1, 2, 3 ...
        std::vector<int> roomIds;  // listed order
    };
    // A taken lay order moves up by 1000 until free: 5, 5, 1005 are filed at
    // 5, 1005, 2005; 5, 1005, 5 at 5, 1005, 2005 as well.
    for (const Case& c : {Case{"5 5 1005", {5, 5, 1005}, {1, 2, 3}}, Case{"5 1005 5", {5, 1005, 5}, {1, 2, 3}},
                          Case{"descending", {30, 20, 10}, {3, 2, 1}}, Case{"1005 5 5", {1005, 5, 5}, {2, 1, 3}}}) {
        // Every case builds new areas, so lay orders taken in one case do not push rooms up in the
        // next.
        SCOPED_TRACE(c.name);
        eng::Array* areas = eng::Array::create();
        IArea* a = IArea::create(1);
        IArea* b = IArea::create(2);
        areas->addObject(a);
        areas->addObject(b);
        // The first room goes to area 1 and the others to area 2, so a lay order can be taken by a
        // room of another area. Room ids count from 1 in the order the rooms are met.
        for (std::size_t i = 0; i < c.orders.size(); ++i)
            (i == 0 ? a : b)->addRoom(room(i == 0 ? 1 : 2, static_cast<int>(i) + 1, c.orders[i]));
        // Rooms of any other game port are left out.
        b->addRoom(room(2, 99, 0, 26471));
        hallCore_->setAreas(areas);
        eng::Array* listed = hallCore_->getRooms();
        std::vector<int> ids;
        for (eng::Ref* r : *listed) ids.push_back(static_cast<IRoom*>(r)->getRoomId());
        // For "1005 5 5" room 1 is filed at 1005 and room 2 at 5. Room 3 finds 5 taken, then 1005
        // taken, and ends at 2005, which lists them as 2, 1, 3.
        EXPECT_EQ(ids, c.roomIds);
    }
    hallCore_->setAreas(nullptr);
    // With no area list the result is an empty array and not null, so callers may walk it without
    // a check.
    EXPECT_EQ(hallCore_->getRooms()->count(), 0u);

    eng::Array* areas = eng::Array::create();
    IArea* area = IArea::create(1);
    areas->addObject(area);
    // Room 10 has room port 0 and room 11 has 100, to cover both ways the room port is found.
    area->addRoom(room(1, 10, 0, 26470, 0));
    area->addRoom(room(1, 11, 0, 23470, 100));
    hallCore_->setAreas(areas);
    // No room is selected yet, and the port is an empty string.
    EXPECT_EQ(hallCore_->getRoomPort(), "");
    hallCore_->setCurrentRoomById(10);
    // Port 0 in the record yields 31629, while room 11 below gets its own port 100 raised by 1000
    // to 1100. The game port is raised by 20000 in both cases: 26470 to 46470 and 23470 to 43470.
    EXPECT_EQ(hallCore_->getRoomPort(), "31629");
    EXPECT_EQ(hallCore_->getGamePort(), "46470");
    // Selecting a room also passes the game port on to GameData, so the two must agree.
    EXPECT_EQ(GameData::sharedGameData()->getGamePort(), "46470");
    EXPECT_EQ(hallCore_->getCurrentAreaId(), 1);
    hallCore_->setCurrentRoomById(11);
    EXPECT_EQ(hallCore_->getRoomPort(), "1100");
    EXPECT_EQ(hallCore_->getGamePort(), "43470");
    // The current room outlives a new area list.
    hallCore_->setAreas(nullptr);
    EXPECT_EQ(hallCore_->getCurrentRoomId(), 11);
    // An id that is in no area clears the selection instead of keeping room 11.
    hallCore_->setCurrentRoomById(12345);
    EXPECT_EQ(hallCore_->getCurrentRoom(), nullptr);
    EXPECT_EQ(hallCore_->getCurrentRoomId(), 0);
}

TEST_F(HallCoreTest, AreaLookupAndUnitSalary) {
    // The value without any area; the area added below, made with 0 as its last argument, leaves
    // it at 1.
    EXPECT_EQ(hallCore_->getUnitSalary(), 1);
    std::string named = FakeHallServer::areaRecord(3, "\xc4\xe3\xba\xc3", 0);  // GBK
    hallCore_->insertArea(IArea::createWithData(named.data(), named.size()));
    EXPECT_EQ(hallCore_->getUnitSalary(), 1);
    // The record holds the name in GBK, and the lookup takes the same two characters in UTF-8, so
    // the name is converted on the way in.
    EXPECT_EQ(hallCore_->findAreaByName("\xe4\xbd\xa0\xe5\xa5\xbd")->getAreaId(), 3);
    EXPECT_EQ(hallCore_->findAreaByName("nobody"), nullptr);
    // Both lookups return null for an area that does not exist, so callers have to check before
    // using the result.
    EXPECT_EQ(hallCore_->findAreaById(4), nullptr);
}

TEST_F(HallCoreTest, RoomConnectionEntersTheCurrentRoom) {
    // Without a current room there is nothing to enter, and the connection alone must not send a
    // request.
    hallCore_->onRoomSocketConnected();
    EXPECT_TRUE(room_.sent.empty());
    eng::Array* areas = eng::Array::create();
    IArea* area = IArea::create(6);
    area->addRoom(room(6, 60, 0));
    areas->addObject(area);
    hallCore_->setAreas(areas);
    hallCore_->setCurrentRoomById(60);
    hallCore_->onRoomSocketConnected();
    // Stops the test here if nothing was sent, because the next line dereferences the result.
    ASSERT_NE(room_.last(), nullptr);
    EXPECT_EQ(room_.last()->id, kEnterRoom);
}

TEST_F(HallCoreTest, NewTableRefusalUsesTheLoggedOnPlayersDeposit) {
    // Without a current room there is nothing to compute, and nothing breaks.
    hallCore_->onGetNewTableDepositNotEnough();
    EXPECT_TRUE(scene_->calls.empty());
    // The game is told of the refusal even when no dialog can be shown.
    EXPECT_EQ(game_.calls, Strings{"recordHallEvent(73)"});

    eng::Array* areas = eng::Array::create();
    IArea* area = IArea::create(1);
    area->addRoom(room(1, 10, 0, 26470, 0, 5000));
    areas->addObject(area);
    hallCore_->setAreas(areas);
    hallCore_->setCurrentRoomById(10);
    // Set straight in the hall client's record, which is where the controller takes the deposit
    // from.
    impl_->userGameInfo().nDeposit = 1200;
    hallCore_->onGetNewTableDepositNotEnough();
    // The room asks for 5000 and the player has 1200, so 3800 is missing. The text names both
    // numbers, the safe box listener would move the missing 3800, and the pay listener carries the
    // full 5000.
    EXPECT_EQ(scene_->calls, Strings{"showDepositNotEnoughDialog(" + fmt("HLS_DEPOSIT_NOTENOUGH_ROOM", 5000, 3800) +
                                     "|MoveSafeBoxDeposit:3800|StartupSkyPay:5000)"});
}

TEST_F(HallCoreTest, SafeBoxRequestsAndDepositUpdates) {
    impl_->userGameInfo().nDeposit = 1000;
    // The second argument selects the operation: 0 adds, so 1000 becomes 1300, 1 subtracts and
    // leads back to 1000, and 2 leaves the deposit alone. The result is returned as well as stored
    // in the client's record.
    EXPECT_EQ(hallCore_->onUpdateDeposit(300, 0), 1300);
    EXPECT_EQ(hallCore_->onUpdateDeposit(300, 1), 1000);
    EXPECT_EQ(hallCore_->onUpdateDeposit(300, 2), 1000);
    EXPECT_EQ(impl_->userGameInfo().nDeposit, 1000);
    sentIds();
    hallCore_->onQueryDeposit();
    hallCore_->onGetRndKey();
    hallCore_->onTransferDeposit(10);
    // The list also fixes the order, one request per call, sent without waiting for an answer to
    // the one before.
    EXPECT_EQ(sentIds(), (std::vector<int>{kQuerySafeDeposit, kRandomKey, kTransferSafeDeposit}));
}

TEST_F(HallCoreTest, TaskMoveDepositFlags) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // While this setting is on, the "not enough" box is held back and a successful move is noted
    // in a second setting.
    store->setBoolForKey("tagsTaskMoveDeposit", true);
    hallCore_->onMoveSafeDepositNotEnough();
    EXPECT_TRUE(scene_->calls.empty());
    hallCore_->onMoveSafeDepositSucceed();
    EXPECT_TRUE(store->getBoolForKey("tagsTaskMoveDepositSuccess"));
    // Both settings are put to false, so a success noted by the second call would show up in the
    // check after it.
    store->setBoolForKey("tagsTaskMoveDeposit", false);
    store->setBoolForKey("tagsTaskMoveDepositSuccess", false);
    hallCore_->onMoveSafeDepositSucceed();
    EXPECT_FALSE(store->getBoolForKey("tagsTaskMoveDepositSuccess"));
}

TEST_F(HallCoreTest, LevelNamesAndRegisteringName) {
    GameData* data = GameData::sharedGameData();
    // The level names live in the shared GameData and may already hold entries, so the test counts
    // from what it finds and does not assume an empty list.
    const std::size_t before = data->getLevelNames().size();
    hallCore_->onGetGameLevelOk("novice|expert|rest");
    // Two names are added and not three: a name counts only when a bar follows it, and "rest" has
    // none.
    ASSERT_EQ(data->getLevelNames().size(), before + 2);
    // "novice" is at index before, "expert" right after it. The callback takes the needed level
    // first, but the text names the player's own level first.
    const int own = static_cast<int>(before), needed = static_cast<int>(before) + 1;
    hallCore_->onLevelNotEnough(needed, own);
    // Neither 21 nor -1 has a name, so both appear as empty text and the box is still shown.
    hallCore_->onLevelNotEnough(21, -1);
    EXPECT_EQ(scene_->calls, (Strings{boxWith(fmt("HLS_LEVEL_NOTENOUGH_ROOM", data->getLevelName(own).c_str(),
                                                  data->getLevelName(needed).c_str())),
                                      boxWith(fmt("HLS_LEVEL_NOTENOUGH_ROOM", "", ""))}));

    hallCore_->setRegisteringName("newbie");
    hallCore_->onContinueReg();
    // The kept name is given to the hall client as its last name, so the registration goes on
    // under "newbie".
    EXPECT_EQ(ICore::sharedCore()->getLastGbName(), "newbie");
}

TEST_F(HallCoreTest, UpdateOfferRespectsThePreventSetting) {
    // Status 1 always calls for the update and 0 never does, while 2 leaves it to the setting
    // behind remindUpdate.
    hallCore_->setHallUpdateStatus(1);
    hallCore_->updateApk("http://d/", "1.2", 0, true, "notes");
    EXPECT_EQ(scene_->calls, Strings{"updateApk(http://d/,1.2,0,1,notes)"});
    EXPECT_TRUE(hallCore_->needUpdateHall());
    hallCore_->setHallUpdateStatus(0);
    EXPECT_FALSE(hallCore_->needUpdateHall());
    hallCore_->setHallUpdateStatus(2);
    // Compared with remindUpdate and not with a fixed value, so the check holds for either state
    // of the setting.
    EXPECT_EQ(hallCore_->needUpdateHall(), hallCore_->remindUpdate());
}

// Time only passes when the test advances the director, so the delays are checked from just before
// to just after they run out, without real waiting.
TEST_F(HallCoreTest, MembershipRefresh) {
    RecordingPay pay;
    GameData::sharedGameData()->getPayWrap()->setResultListener(&pay);
    eng::Director* director = eng::Director::getInstance();
    sentIds();

    // A member already: reported once, half a second later.
    impl_->logonResult().nUserType = 0x2;
    // The member bit is already set, so no request is needed, and the result comes later through
    // the timer.
    hallCore_->updateMemberInfo();
    EXPECT_TRUE(sentIds().empty());
    // 0.4 s is still short of the half second; with the 0.2 s below the total is 0.6 s and the
    // report must have come.
    director->advance(0.4);
    EXPECT_TRUE(pay.calls.empty());
    director->advance(0.2);
    EXPECT_EQ(pay.calls, Strings{"onBuyVipResultSucceed"});

    // Not a member: asked at once, then every 3 s after a reply without it;
    // the eleventh such reply reports the failure once.
    pay.calls.clear();
    impl_->logonResult().nUserType = 0;
    hallCore_->updateMemberInfo();
    EXPECT_EQ(sentIds(), std::vector<int>{kUpdateUserInfo});
    // In each round 2.9 s pass without a request and 3.1 s bring exactly one. Ten rounds use up
    // the replies that are allowed before the failure is reported.
    for (int reply = 1; reply <= 10; ++reply) {
        SCOPED_TRACE(reply);
        // The third argument holds the membership bits; 0 means the server does not know the
        // member yet. It is called directly, so no reply has to be matched to the captured
        // request.
        hallCore_->onUpdateSpecifyUserInfoSucceed(0, 0, 0);
        director->advance(2.9);
        EXPECT_TRUE(sentIds().empty());
        director->advance(0.2);
        EXPECT_EQ(sentIds(), std::vector<int>{kUpdateUserInfo});
    }
    EXPECT_TRUE(pay.calls.empty());
    // The eleventh reply without membership reports at once, with no delay, and schedules no
    // further request.
    hallCore_->onUpdateSpecifyUserInfoSucceed(0, 0, 0);
    EXPECT_EQ(pay.calls, Strings{"onBuyVipResultFailed"});
    // Longer than the 3 s between requests, so a retry left running would show up here.
    director->advance(5);
    EXPECT_TRUE(sentIds().empty());

    // Without a pay listener the scene hears the failure.
    GameData::sharedGameData()->getPayWrap()->setResultListener(nullptr);
    // It takes eleven replies again, so the count started over after the failure was reported. A
    // single report results, and this time it goes to the scene.
    for (int reply = 0; reply < 11; ++reply) hallCore_->onUpdateSpecifyUserInfoSucceed(0, 0, 0);
    EXPECT_EQ(scene_->events(), Strings{"onBuyVipResultFailed"});

    // The membership bit: the member flag is kept and the room is told.
    GameData::sharedGameData()->fillGamePlayer();
    // The same id as the first argument of the callback below.
    impl_->curPlayer().nUserID = 0;
    hallCore_->onUpdateSpecifyUserInfoSucceed(0, 0, 0x2);
    // Masked, so only the member bit is checked and other bits of the user type may be set.
    EXPECT_EQ(ICore::sharedCore()->getUserType() & 0x2, 0x2);
    // A reply with membership also resets the failure count, so a later refresh has all its
    // attempts again.
    EXPECT_EQ(hallCore_->getMemberRefreshFailures(), 0);
    ASSERT_NE(room_.last(), nullptr);
    EXPECT_EQ(room_.last()->id, kRefreshMember);
}
