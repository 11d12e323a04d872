/*
 * Feeds messages straight into CoreImpl, with capturing clients in place of the hall and room
 * connections, so nothing waits on a socket. A test starts an operation, which records a request
 * with its sequence number, clears the recorder, and then delivers a reply. answerHall() and
 * answerRoom() reply to the last request, notice() delivers an unasked message, and deliver() lets
 * the test choose client and sequence itself. The checks look at the delegate calls, the kept
 * state and any follow-up request. Many bodies are cut short or carry false counts to pin down how
 * far the parser reads.
 */
#include <functional>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/ServerLists.h"
#include "hall/tests/CoreFixture.h"

using namespace hallmsg;
using halltest::as;
using testsupport::bodyInt;
using testsupport::BodyWriter;
using testsupport::CapturingClient;
using testsupport::FakeHallServer;
using Strings = std::vector<std::string>;

namespace {

class RepliesTest : public halltest::CoreTest {
protected:
    // The area or room list body: count at 0, records from 16.
    static std::string list(int declared, const std::vector<std::string>& records) {
        // The declared count is independent of the records that follow, so a test can make the two
        // disagree.
        std::string body = BodyWriter(16).i32(0, declared);
        for (const auto& r : records) body += r;
        return body;
    }
};

TEST_F(RepliesTest, HallConnectedSendsTheVersionCheck) {
    notice(hall_, zq::kEventConnected);
    // The order counts: the connecting overlay is hidden first, and the version check then puts up
    // one of its own.
    EXPECT_EQ(d_.calls, (Strings{"onHideWaitingProcess", "resetRemindUpdate", "onShowWaitingProcess(13,1,15)"}));
    ASSERT_NE(hall_.last(), nullptr);
    EXPECT_EQ(hall_.last()->id, kCheckVersion);
    EXPECT_TRUE(core_->isHallWaiting());
}

TEST_F(RepliesTest, ConnectionEvents) {
    notice(room_, zq::kEventConnected);
    EXPECT_EQ(d_.calls, (Strings{"onHideWaitingProcess", "onRoomSocketConnected"}));
    for (int event : {zq::kEventFailed, zq::kEventClosed}) {
        d_.clear();
        // Leaves a request open, so that the check below shows the lost connection ending the wait
        // and not a wait that never began.
        core_->fetchAreas();
        d_.clear();
        notice(hall_, event);
        EXPECT_EQ(d_.calls, (Strings{"onHideWaitingProcess", "onHallSocketError"}));
        EXPECT_FALSE(core_->isHallWaiting());
        d_.clear();
        // The room connection has its own error call; the event is the same and only the client it
        // comes from differs.
        notice(room_, event);
        EXPECT_EQ(d_.calls, (Strings{"onHideWaitingProcess", "onRoomSocketError"}));
    }
    // Events of a client this object does not hold are ignored.
    CapturingClient stranger;
    d_.clear();
    deliver(&stranger, zq::kEventConnected, {}, 1, 0);
    EXPECT_TRUE(d_.calls.empty());
}

// One operation and its successful reply. The room flag picks the connection that answers, and
// send must use the same one.
struct SuccessCase {
    const char* name;
    std::function<void(CoreImpl*)> send;
    bool room;
    std::string body;
    Strings expected;  // event calls after the overlay ones
};

TEST_F(RepliesTest, SuccessByPendingOperation) {
    // Each word has a value of its own, so the expected arguments reveal the offsets read: 11 is
    // at 0, 22 at 4, 33 at 8, 44 at 12 and 55 at 16. The safe deposit reply, for one, takes 22 and
    // 33 from offsets 4 and 8.
    const BodyWriter ints = BodyWriter(20).i32(0, 11).i32(4, 22).i32(8, 33).i32(12, 44).i32(16, 55);
    // A success code says nothing about what succeeded; the pending operation decides how the body
    // is read and which call follows. The last two bodies end before the fields they should hold,
    // and those fields come out as 0 or as empty text.
    const SuccessCase cases[] = {
        {"safe", [](CoreImpl* c) { c->querySafeDeposit(1); }, false, ints, {"onQuerySafeDepositSucceed(22,33)"}},
        {"back", [](CoreImpl* c) { c->queryBackDeposit(1); }, false, ints, {"onQueryBackDepositSucceed(22)"}},
        {"salary", [](CoreImpl* c) { c->querySalaryDeposit(1); }, false, ints, {"onQuerySalaryDepositSucceed(33)"}},
        {"move", [](CoreImpl* c) { c->moveSaveDeposit(1, 2); }, false, {}, {"onMoveSafeDepositSucceed"}},
        {"moveBack", [](CoreImpl* c) { c->moveBackDeposit(1, 2); }, false, {}, {"onMoveBackDepositSucceed"}},
        {"transfer", [](CoreImpl* c) { c->transferSafeDeposit(1); }, false, {}, {"onTransferSafeDepositSucceed"}},
        {"transferBack", [](CoreImpl* c) { c->transferBackDeposit(1); }, false, {}, {"onTransferBackDepositSucceed"}},
        {"salaryTake", [](CoreImpl* c) { c->takeSalaryDeposit(1, 2); }, false, {}, {"onTakeSalaryDepositSucceed"}},
        {"key", [](CoreImpl* c) { c->getRndKey(); }, false, ints, {"onGetRndKeySucceed(11)"}},
        {"userName", [](CoreImpl* c) { c->queryUserName("n"); }, false, {}, {"onQueryUserNameSucceed"}},
        {"member", [](CoreImpl* c) { c->queryMember(1); }, false, ints, {"onQueryMemberSucceed(22,44,55)"}},
        {"wealth",
         [](CoreImpl* c) { c->queryWealth(1); },
         false,
         BodyWriter(16).f64(8, 12.5),
         {"onQueryWealthSucceed(12.5)"}},
        {"modify", [](CoreImpl* c) { c->modifyUserName(1, "n"); }, false, {}, {"onModifyUserNameSucceed"}},
        {"exchange", [](CoreImpl* c) { c->exchangeWealth(1, 2); }, false, {}, {"onExchangeWealthSucceed"}},
        {"reset", [](CoreImpl* c) { c->resetPassword("n", "p"); }, false, {}, {"onResetPasswordSucceed"}},
        {"nick", [](CoreImpl* c) { c->regNickInfo(0); }, false, {}, {"onRegNickInfoSucceed"}},
        {"quick",
         [](CoreImpl* c) { c->quickSignup(); },
         false,
         BodyWriter(64).text(0, "guest1").text(32, "pw1"),
         {"onQuickSignUpSucceed(guest1,pw1,16)"}},
        {"info",
         [](CoreImpl* c) { c->updateUserSpecifyInfo(1, 2); },
         false,
         ints,
         {"onUpdateSpecifyUserInfoSucceed(22,33,44)"}},
        {"gameInfo", [](CoreImpl* c) { c->queryUserGameInfo(1); }, false, ints, {"onQueryUserGameInfoSucceed"}},
        {"newTable", [](CoreImpl* c) { c->getNewTable(1, 2, -1); }, true, ints, {"onGetNewTableSucceed(22,33)"}},
        {"askEnter", [](CoreImpl* c) { c->askEnterGame(2); }, true, ints, {"onAskEnterGameSucceed(22,33)"}},
        {"enterRoom", [](CoreImpl* c) { c->enterRoom(1, 2, 3); }, true, ints, {}},  // code 10: nothing
        // Short bodies read zeros.
        {"shortSafe",
         [](CoreImpl* c) { c->querySafeDeposit(1); },
         false,
         BodyWriter(6).i32(0, 1),
         {"onQuerySafeDepositSucceed(0,0)"}},
        {"shortQuick",
         [](CoreImpl* c) { c->quickSignup(); },
         false,
         std::string("guest"),
         {"onQuickSignUpSucceed(guest,,16)"}},
    };
    for (const SuccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops whatever the previous case left pending, so that each reply is matched with its
        // own operation.
        core_->clearStatus();
        c.send(core_);
        // Removes the calls made by sending, so the onHideWaitingProcess checked below must come
        // from the reply.
        d_.clear();
        answer(c.room ? room_ : hall_, kSuccess, c.body);
        EXPECT_EQ(d_.events(), c.expected);
        EXPECT_TRUE(d_.called("onHideWaitingProcess"));
    }
}

TEST_F(RepliesTest, SuccessWithAWrongSequenceOnlyGivesTheStandardText) {
    core_->querySafeDeposit(1);
    d_.clear();
    // Seven past the awaited sequence, so the reply belongs to no open request.
    deliver(&hall_, kSuccess, BodyWriter(12).i32(4, 5), 2, hall_.lastSequence() + 7);
    EXPECT_TRUE(d_.calls.empty());  // no overlay change, code 10 has no standard text
    // The query is still pending after the stray reply, which is what lets the right answer work
    // later on.
    EXPECT_EQ(core_->pendingHallOperation(), 6);
    // An unsolicited 10 carries no sequence and matches nothing either.
    notice(hall_, kSuccess, BodyWriter(12).i32(4, 5));
    EXPECT_TRUE(d_.calls.empty());
    // The awaited answer still works, once.
    answerHall(kSuccess, BodyWriter(12).i32(4, 5));
    EXPECT_EQ(d_.events(), Strings{"onQuerySafeDepositSucceed(5,0)"});
    d_.clear();
    // The sequence is the same as before, but the first answer has used up the pending operation,
    // so a repeated one has no effect.
    answerHall(kSuccess, BodyWriter(12).i32(4, 5));
    EXPECT_TRUE(d_.calls.empty());
}

TEST_F(RepliesTest, DepositNotEnoughNeedsTheAwaitedSequence) {
    core_->transferSafeDeposit(100);
    d_.clear();
    // One past the awaited sequence: neither the callback nor a standard text may follow, or the
    // user would be told of a failure that is not this transfer's.
    deliver(&hall_, kDepositNotEnough, {}, 2, hall_.lastSequence() + 1);
    EXPECT_EQ(d_.events(), Strings{});
    answerHall(kDepositNotEnough);
    EXPECT_EQ(d_.events(), Strings{"onTransferSafeDepositNotEnough"});
}

// One operation answered with an error code. An operation without a callback for that code falls
// back to the standard text, if the code has one.
struct ErrorCase {
    const char* name;
    std::function<void(CoreImpl*)> send;
    bool room;
    int code;
    std::string expected;  // "" when the standard text alone follows
};

TEST_F(RepliesTest, ErrorsByPendingOperation) {
    auto logon = [](CoreImpl* c) { c->login("n", "p"); };
    auto move = [](CoreImpl* c) { c->moveSaveDeposit(1, 2); };
    auto moveBack = [](CoreImpl* c) { c->moveBackDeposit(1, 2); };
    auto signup = [](CoreImpl* c) { c->signUp("n", "p", 0, 0, 0); };
    auto enter = [](CoreImpl* c) { c->enterRoom(1, 2, 3); };
    auto reset = [](CoreImpl* c) { c->resetPassword("n", "p"); };
    auto areas = [](CoreImpl* c) { c->fetchAreas(); };
    // The same code appears under several operations on purpose: 1000 leads to
    // onLoginObjectNotExsit after a logon but to onSignUpObjectNotExsit after a sign-up. The
    // "other" cases pair a code with an operation that has no callback for it.
    const ErrorCase cases[] = {
        {"1000 name", [](CoreImpl* c) { c->queryUserName("n"); }, false, 1000, "onQueryUserNameObjectNotExsit"},
        {"1000 key", [](CoreImpl* c) { c->getRndKey(); }, false, 1000, "onGetRndKeyObjectNotExsit"},
        {"1000 move", move, false, 1000, "onMoveSafeDepositObjectNotExsit"},
        {"1000 moveBack", moveBack, false, 1000, "onMoveBackDepositObjectNotExsit"},
        {"1000 reset", reset, false, 1000, "onMoveResetPasswordObjectNotExsit"},
        {"1000 signup", signup, false, 1000, "onSignUpObjectNotExsit"},
        {"1000 logon", logon, false, 1000, "onLoginObjectNotExsit"},
        {"1000 info", [](CoreImpl* c) { c->queryUserGameInfo(1); }, false, 1000, "onQueryGameUserInfoObjectNotExsit"},
        {"1000 other", areas, false, 1000, ""},
        {"1001 signup", signup, false, 1001, "onSignUpObjectExist"},
        {"1001 quick", [](CoreImpl* c) { c->quickSignup(); }, false, 1001, "onQuickSignUpObjectExist"},
        {"1001 modify", [](CoreImpl* c) { c->modifyUserName(1, "n"); }, false, 1001, "onModifyUserNameObjectExist"},
        {"1001 enter", enter, true, 1001, "onEnterRoomObjectExist"},
        {"1011 move", move, false, 1011, "onMoveSafeDepositInvalidParam"},
        {"1011 moveBack", moveBack, false, 1011, "onMoveBackDepositInvalidParam"},
        {"1011 other", logon, false, 1011, ""},
        {"60005 move", move, false, 60005, "onMoveSafeDepositNotEnough"},
        {"60005 moveBack", moveBack, false, 60005, "onMoveBackDepositNotEnough"},
        {"60005 transferBack", [](CoreImpl* c) { c->transferBackDeposit(1); }, false, 60005,
         "onTransferBackDepositNotEnough"},
        {"60005 salary", [](CoreImpl* c) { c->takeSalaryDeposit(1, 1); }, false, 60005, "onTakeSalaryDepositNotEnough"},
        {"60005 enter", enter, true, 60005, "onEnterRoomDepositNotEnough(500,20)"},
        {"60005 table", [](CoreImpl* c) { c->getNewTable(1, 2, -1); }, true, 60005, "onGetNewTableDepositNotEnough"},
        {"60017 enter", enter, true, 60017, "onEnterRoomNoThisFunction"},
        {"60017 other", logon, false, 60017, ""},
        {"60027 reset", reset, false, 60027, "onResetPasswordHardIdMisMatch"},
        {"60027 logon", logon, false, 60027, "onLoginHardIdMisMatch"},
        {"60027 enter", enter, true, 60027, "onEnterRoomHardIdMisMatch"},
        {"60029 move", move, false, 60029, "onMoveSafeDepositContinuePwdWrong"},
        {"60029 logon", logon, false, 60029, "onLogonContinuePwdWrong"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        core_->clearStatus();
        c.send(core_);
        d_.clear();
        // Every case gets the words 500 and 20, though only the enter room callback for 60005
        // hands them on.
        answer(c.room ? room_ : hall_, c.code, BodyWriter(8).i32(0, 500).i32(4, 20));
        Strings expected;
        if (!c.expected.empty()) expected.push_back(c.expected);
        // A code without a standard text must then cause no event at all.
        if (c.expected.empty() && !standardText(c.code).empty())
            expected.push_back("onOtherMessage(" + standardText(c.code) + ")");
        EXPECT_EQ(d_.events(), expected);
    }
}

TEST_F(RepliesTest, ADelegateAnswerOfOneAddsTheStandardText) {
    // The recorder returns this value from the named callback. With 1 the standard text follows
    // the callback; in the table above, where no result is set, it does not.
    d_.results["onLoginObjectNotExsit"] = 1;
    core_->login("n", "p");
    d_.clear();
    answerHall(kObjectNotExist);
    EXPECT_EQ(d_.events(), (Strings{"onLoginObjectNotExsit", "onOtherMessage(" + text("HLS_OBJECT_NOT_EXIST") + ")"}));
}

// One code delivered as a notice, with no request before it.
struct CodeCase {
    int code;
    std::string body;
    Strings expected;  // besides the standard text
    bool text;         // the standard text follows (when the code has one)
};

TEST_F(RepliesTest, CodesOfAnyOperation) {
    // Callbacks with one argument get the 7 at offset 0, those with two also the 9 at offset 4.
    const BodyWriter two = BodyWriter(8).i32(0, 7).i32(4, 9);
    // For these codes the call depends on the code alone. Some rows have both a callback and the
    // standard text. In the 80703 row the text starts at offset 4, just past the four bytes first
    // reserved, so the writer extends the body. The one-byte 115600 body gives 1 because the
    // missing upper bytes of the little-endian word count as zero.
    const CodeCase cases[] = {
        {1010, {}, {"onUpdateSpecifyUserInfoDataError"}, false},
        {1020, {}, {"onLoginPasswordWrong"}, false},
        {50839, {}, {"onKickedOffByAdmin"}, false},
        {80104, {}, {"onKickedOffByAdmin"}, false},
        {80103, {}, {"onKickedOffLogonAgain"}, false},
        {60006, two, {"onExperienceNotEnough(7,9)"}, false},
        {60008, two, {"onLevelNotEnough(7,9)"}, false},
        {60009, {}, {"onRoomFull"}, false},
        {60010, {}, {"onNoChairs"}, false},
        {60012, {}, {"onIpForbidden"}, false},
        {60013, {}, {"onContinueReg"}, false},
        {60014, {}, {"onNoRightsToEnter"}, false},
        {60018, {}, {"onPlayingGame"}, false},
        {60019, {}, {"onSystemLocked"}, true},
        {60020, {}, {"onForbidWord"}, false},
        {60030, two, {"onDepositOverFlow(7,9)"}, false},
        {60032, {}, {"onInvalidWord"}, false},
        {60036, two, {"onSocreNotEnough(7,9)"}, false},
        {60037, two, {"onScoreOverflow(7,9)"}, true},
        {60039, {}, {"onNeedLogon"}, false},
        {60040, {}, {"onRoomNotExist"}, false},
        {60041, two, {"onRoomNeedDXXW(7)"}, false},
        {60045, {}, {"onForbidNoDianXinIp"}, false},
        {60046, two, {"onForbidEnterRoom(7)"}, false},
        {60047, {}, {"onForbidSameHardId"}, false},
        {60048, {}, {"onForbidSameIpInRoom"}, false},
        {60051, {}, {"onRoomDianXin"}, false},
        {60052, {}, {"onScreenNotEnough"}, false},
        {60053, {}, {"onWinSystemNotEnough"}, false},
        {60054, {}, {"onWinSystemNotSupport"}, false},
        {60056, {}, {"onForbidProxy"}, false},
        {60066, two, {"onForbidProxyIp(7)"}, true},
        {60068, two, {"onPlayScoreOverflow(7,9)"}, true},
        {60070, two, {"onBoutNotEnough(7)"}, false},
        {60071, two, {"onTimeCostNotEnough(7)"}, false},
        {60074, {}, {"onRoomNeedSignup"}, false},
        {60075, {}, {"onMatchScoreNotEnough"}, false},
        {60083, {}, {"onForbidVirtual"}, false},
        {60085, {}, {"onNotMobileUser"}, false},
        {60086, two, {"onInputLimitDaily(7,9)"}, false},
        {60087, {}, {"onServiceBusy"}, false},
        {60092, two, {"onKeepDepositLimit(7,9)"}, false},
        {60093, {}, {"onNotQuickRegUser"}, false},
        {60100, {}, {"onUserLocked"}, true},
        {60101, {}, {"onUserForbidden"}, true},
        {60102, {}, {"onForbidExpiration"}, true},
        {60103, two, {"onForbidUnexpiration(7)"}, false},
        {80703, BodyWriter(4).text(4, "lv"), {"onGetGameLevelOk(lv)"}, false},
        {111150, {}, {"onMatchFinished"}, false},
        {115600, BodyWriter(112).i32(0, 31), {"onPayResult(31)"}, true},
        {115600, std::string("\x01", 1), {"onPayResult(1)"}, true},  // short: the rest reads zero
        {60050, {}, {}, true},                                       // no handler: the standard text
        {12345, {}, {}, true},                                       // neither handler nor text
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        d_.clear();
        notice(hall_, c.code, c.body);
        Strings expected = c.expected;
        // The flag only permits the text; a code such as 12345, which has none, still ends with no
        // event.
        if (c.text && !standardText(c.code).empty()) expected.push_back("onOtherMessage(" + standardText(c.code) + ")");
        EXPECT_EQ(d_.events(), expected);
    }
    d_.clear();
    // Checked by its text id, because standardText() on both sides would not show a wrong entry
    // for this code.
    notice(hall_, 60067);
    EXPECT_EQ(d_.events(), Strings{"onOtherMessage(" + text("HLS_ROOMSCORE_NOTENOUGH2") + ")"});
}

TEST_F(RepliesTest, ServerTextsStayWithinTheBody) {
    // No terminator anywhere: the texts end with the body.
    notice(hall_, 80800, std::string(10, 's'));
    EXPECT_EQ(d_.events(), Strings{"onSystemMessage(ssssssssss,10)"});
    d_.clear();
    // The 12 bytes are "blocked", a zero and "tail". The text ends at the zero, so its length is 7
    // and not 12.
    notice(hall_, 60033, std::string("blocked\0tail", 12));
    EXPECT_EQ(d_.events(), Strings{"onRoomForbidIp(blocked,7)"});
    d_.clear();
    core_->queryWealth(1);
    d_.clear();
    answerHall(60031, std::string(5, 'e'));
    EXPECT_EQ(d_.events(), Strings{"onErrorInformation(20,eeeee,5)"});
    d_.clear();
    // The number sits at offset 68 and the text begins right behind it at 72.
    notice(hall_, 50803, BodyWriter(72).i32(68, 4).text(72, "admin says"));
    EXPECT_EQ(d_.events(), Strings{"onAdminMsgToRoom(admin says,4)"});
    d_.clear();
    // Thirty bytes end before offset 68, so the number reads as 0 and the text is empty.
    notice(hall_, 50803, std::string(30, 'x'));  // too short for both fields
    EXPECT_EQ(d_.events(), Strings{"onAdminMsgToRoom(,0)"});
    d_.clear();
    // Three bytes end before offset 4, where the text would begin.
    notice(hall_, 80703, std::string(3, 'x'));
    EXPECT_EQ(d_.events(), Strings{"onGetGameLevelOk()"});
}

TEST_F(RepliesTest, AreaCountIsClampedToTheRecordsPresent) {
    struct ListCase {
        int declared;
        int present;
        std::size_t expected;
    };
    for (const ListCase& c :
         {ListCase{2, 2, 2}, ListCase{5, 2, 2}, ListCase{-3, 2, 0}, ListCase{1, 3, 1}, ListCase{0x7fffffff, 1, 1}}) {
        // A new request for every round, since an answer is accepted only once.
        core_->fetchAreas();
        std::vector<std::string> records;
        for (int i = 0; i < c.present; ++i) records.push_back(FakeHallServer::areaRecord(10 + i, "a", 0));
        std::string body = list(c.declared, records);
        body += std::string(50, '\x7f');  // a partial record is not read
        answerHall(kSuccess, body);
        EXPECT_EQ(d_.areaIds.size(), c.expected) << c.declared;
    }
    core_->fetchAreas();
    // With 3 of the 16 head bytes there is no usable count, and the list from the previous round
    // must be emptied as well.
    answerHall(kSuccess, std::string(3, '\x05'));  // shorter than the head
    EXPECT_TRUE(d_.areaIds.empty());
}

TEST_F(RepliesTest, RoomsAreOrderedByLayOrderKeepingArrivalOrder) {
    core_->fetchRooms(1);
    // The third argument is the lay order: 5, 1, 5, 3, 1 in order of arrival. Sorting gives 102
    // and 105, then 104, then 101 and 103, so rooms with equal values must not change places.
    answerHall(kSuccess, list(5, {FakeHallServer::roomRecord(1, 101, 5, "", 26470, 0),
                                  FakeHallServer::roomRecord(1, 102, 1, "", 26470, 0),
                                  FakeHallServer::roomRecord(1, 103, 5, "", 26470, 0),
                                  FakeHallServer::roomRecord(1, 104, 3, "", 26470, 0),
                                  FakeHallServer::roomRecord(1, 105, 1, "", 26470, 0)}));
    EXPECT_EQ(d_.roomIds, (std::vector<int>{102, 105, 104, 101, 103}));
}

TEST_F(RepliesTest, LogonKeepsTheResultAndTheName) {
    core_->login("first", "pw111111");
    // The user id is read from offset 0.
    answerHall(kLogonOk, BodyWriter(104).i32(0, 4242).text(40, "nick").text(56, "UNIQUE"));
    EXPECT_EQ(d_.events(), Strings{"onLogonSucceed"});
    EXPECT_EQ(core_->logonResult().nUserID, 4242);
    EXPECT_EQ(core_->lastGbName(), "first");
    // A failed logon leaves the last name as it was.
    core_->login("second", "pw222222");
    // Two names are kept: the one being logged in changes with each attempt, the last one only
    // when the logon succeeds.
    answerHall(kPasswordWrong);
    EXPECT_EQ(core_->lastGbName(), "first");
    EXPECT_EQ(core_->loginingGbName(), "second");
    // A short logon result reads zeros past its end.
    core_->login("third", "pw333333");
    // Only the user id is present. The unique id must be empty and not the "UNIQUE" left from the
    // first logon.
    answerHall(kLogonOk, BodyWriter(4).i32(0, 77));
    EXPECT_EQ(core_->logonResult().nUserID, 77);
    EXPECT_EQ(core_->logonResult().szUniqueID[0], '\0');
}

TEST_F(RepliesTest, EnterRoomWithoutATableAsksForOne) {
    d_.areaId = 8;
    d_.roomId = 88;
    // A table number left from an earlier game. It must not find its way into the request for a
    // new table, which is checked for -1 below.
    core_->curPlayer().nTableNO = 5;
    core_->enterRoom(8, 88, 1);
    d_.clear();
    // Offsets 52 and 56 hold the table and the chair; -1 in both means that the player has no seat
    // yet.
    answerRoom(kEnterRoomOk, BodyWriter(168).i32(12, 99).i32(40, 4242).i32(52, -1).i32(56, -1));
    EXPECT_TRUE(core_->isInRoom());
    EXPECT_EQ(core_->enterRoomResult().nRoomTokenID, 99);
    EXPECT_EQ(core_->curPlayer().nUserID, 4242);
    // The player is filled in already, but onEnterRoomOk is held back, because the client first
    // asks for a table.
    EXPECT_EQ(d_.events(), Strings{"fillGamePlayer"});
    ASSERT_EQ(room_.last()->id, kNewTable);
    const auto t = as<_tagGET_NEW_TABLE>(room_.last());
    EXPECT_EQ(t.areaId, 8);
    EXPECT_EQ(t.roomId, 88);
    EXPECT_EQ(t.chairNo, -1);
    EXPECT_EQ(t.tableNo, -1);
    // The follow-up request replaces the enter operation, so the next success code is read as the
    // table answer.
    EXPECT_EQ(core_->pendingRoomOperation(), kOpNewTable);
    d_.clear();
    answerRoom(kSuccess, BodyWriter(12).i32(4, 6).i32(8, 2));
    EXPECT_EQ(d_.events(), Strings{"onGetNewTableSucceed(6,2)"});
}

TEST_F(RepliesTest, EnterRoomWithASeat) {
    core_->enterRoom(8, 88, 1);
    d_.clear();
    // Chair 0 is a real seat; only a negative number means none.
    answerRoom(kEnterRoomOk, BodyWriter(168).i32(52, 3).i32(56, 0));
    EXPECT_EQ(d_.events(), (Strings{"fillGamePlayer", "onEnterRoomOk"}));
    // The last message is still the enter request, so nothing was sent after it.
    EXPECT_EQ(room_.last()->id, kEnterRoom);
}

TEST_F(RepliesTest, HiddenRoomAsksToEnterTheGame) {
    d_.roomId = 88;
    core_->enterRoom(8, 88, 1);
    d_.clear();
    // A table without a chair is not a seat: table 3 with chair -1 still makes the client ask to
    // enter the game.
    answerRoom(kEnterHiddenRoomOk, BodyWriter(168).i32(52, 3).i32(56, -1));
    EXPECT_TRUE(core_->isInRoom());
    ASSERT_EQ(room_.last()->id, kAskEnterGame);
    EXPECT_EQ(as<_tagASK_ENTER_GAME>(room_.last()).roomId, 88);
    EXPECT_EQ(core_->pendingRoomOperation(), kOpAskEnterGame);
    d_.clear();
    // The same code with chair 1 is a full seat, so the delegate is told at once and no further
    // request is needed.
    answerRoom(kEnterHiddenRoomOk, BodyWriter(168).i32(52, 3).i32(56, 1));
    EXPECT_EQ(d_.events(), (Strings{"fillGamePlayer", "onEnterCloakingRoomOk"}));
}

TEST_F(RepliesTest, ActivationAsksForTheWebSignAndBuildsTheAddress) {
    // One address without a query and one with: the parameters are joined with "?" in the first
    // case and with "&" in the second.
    for (const char* base : {"http://act/page", "http://act/page?x=1"}) {
        d_.clear();
        BodyWriter activate(136);
        // The notice holds the user id at 0, the sign text at 8 and the page address at 40. The
        // client must keep the address until the web sign arrives, since that reply does not
        // repeat it.
        activate.i32(0, 4242).text(8, "SIGNTEXT").text(40, base);
        notice(hall_, kNeedActivate, activate);
        EXPECT_EQ(d_.events(), Strings{});  // no standard text
        ASSERT_EQ(hall_.last()->id, kWebSign);
        EXPECT_EQ(bodyInt(hall_.last()->body, 0), 4242);
        // The request packs the sign text directly behind the four-byte user id, at offset 4 and
        // not at 8 as in the notice.
        EXPECT_EQ(hall_.last()->body.substr(4, 8), "SIGNTEXT");
        // The reply brings the final sign at offset 8, and this one goes into the address, not the
        // text from the notice.
        answerHall(kSuccess, BodyWriter(8).i32(0, 4242).text(8, "abc123"));
        const std::string sep = std::string(base).find('?') == std::string::npos ? "?" : "&";
        EXPECT_EQ(d_.lastText, std::string(base) + sep + "uid=4242&sign=abc123");
    }
}

TEST_F(RepliesTest, AssistServersAndRoomUsers) {
    core_->getAssistSvr();
    // The head has 20 bytes and a record 124, so the second record starts at 144. The head claims
    // 9 servers, but only the 2 that fit are taken.
    answerHall(kSuccess, BodyWriter(20 + 124 * 2).i32(0, 9).i32(20, 1).i32(144, 2));
    EXPECT_EQ(d_.events(), Strings{"onGetAssistSvrOK(2)"});
    ASSERT_EQ(d_.assistServers.size(), 2u);
    EXPECT_EQ(d_.assistServers[1].words[0], 2);
    d_.clear();
    core_->getAssistSvr();
    // A negative count gives an empty list, and the delegate is still told.
    answerHall(kSuccess, BodyWriter(20).i32(0, -1));
    EXPECT_EQ(d_.events(), Strings{"onGetAssistSvrOK(0)"});

    d_.clear();
    // Three records are declared, but after the 20-byte head there is room for two of 8 bytes and
    // 3 bytes of a third, which is dropped. Each record is a room id followed by its user count.
    notice(hall_, kRoomUsersOk, BodyWriter(20 + 8 * 2 + 3).i32(0, 3).i32(20, 101).i32(24, 7).i32(28, 102).i32(32, 8));
    EXPECT_EQ(d_.events(), Strings{"onGetRoomUsersOk(2)"});
    EXPECT_EQ(d_.roomUsers[1].roomId, 102);
    EXPECT_EQ(d_.roomUsers[1].users, 8);
}

TEST_F(RepliesTest, VersionCheckReplyKeepsTheRecordAndAsksForHallServers) {
    struct VersionCase {
        int status;
        bool remind;
        bool needs;
        int update;  // setHallUpdateStatus argument
    };
    // Status 0 gives 0, 1 and 2 give 1, and 3 stays 3. Status 5 gives 2 only when the delegate
    // both wants reminders and says an update is needed; if either is missing the result is 0.
    for (const VersionCase& c :
         {VersionCase{0, true, false, 0}, VersionCase{1, true, false, 1}, VersionCase{2, true, false, 1},
          VersionCase{3, true, false, 3}, VersionCase{5, true, true, 2}, VersionCase{5, false, true, 0},
          VersionCase{5, true, false, 0}}) {
        SCOPED_TRACE(c.status);
        d_.remind = c.remind;
        d_.whetherNeedUpdate = c.needs;
        core_->checkVersion();
        d_.clear();
        // The build number is at offset 8 and the status at 12.
        answerHall(kSuccess, BodyWriter(164).i32(0, 2).i32(4, 0).i32(8, 77).i32(12, c.status));
        EXPECT_TRUE(d_.called("setHallUpdateStatus(" + std::to_string(c.update) + ")"));
        EXPECT_TRUE(d_.called("onCheckVersionSucceed"));
        // The version reply is followed by the request for the hall servers whatever the status
        // was.
        ASSERT_EQ(hall_.last()->id, kServerLists);
        EXPECT_EQ(bodyInt(hall_.last()->body, 4), 1);
        EXPECT_EQ(core_->hallVersion().build, 77);
    }
    // None of these replies sets the need for an update; updateAppVersion() does that in a later
    // test.
    EXPECT_EQ(core_->needUpdateVersion(), 0);
}

TEST_F(RepliesTest, UpdateRoadFromAnOldBuildToTheDownloadServers) {
    // An old build leads directly to the update servers: list kind 3, not the 1 used for the hall
    // servers.
    notice(hall_, kOldHallBuild);
    EXPECT_EQ(d_.events(), Strings{"onOldHallBuildNo"});
    EXPECT_EQ(core_->hallVersion().status, 1);
    ASSERT_EQ(hall_.last()->id, kServerLists);
    EXPECT_EQ(bodyInt(hall_.last()->body, 4), 3);
    EXPECT_EQ(core_->pendingHallOperation(), kOpUpdateServers);

    // The game version record names the version of the download.
    core_->checkGameVersion();
    // The words at 4, 8 and 12 become the version part "2_4_6" of the download below.
    answerRoom(kSuccess, BodyWriter(48).i32(4, 2).i32(8, 4).i32(12, 6));
    ASSERT_EQ(hall_.last()->id, kServerLists);
    d_.clear();
    BodyWriter servers(20 + 236);
    // Behind the 20-byte head, a server record has its address at 40 and its port at 212; both go
    // into the download address.
    servers.i32(0, 1).text(20 + 40, "dl.example").i32(20 + 212, 8080);
    answerHall(kSuccess, servers);
    EXPECT_EQ(d_.events(), Strings{"updateApk(http://dl.example:8080/apkdl/,2_4_6,1,0,)"});
    EXPECT_EQ(ServerLists::readList(ServerLists::kDownloadFile).size(), 1u);

    // With the HTTP verdict, its version, way and description are used.
    d_.needUpdate = true;
    core_->getUpdateServer();
    d_.clear();
    answerHall(kSuccess, servers);
    EXPECT_EQ(d_.events(), Strings{"updateApk(http://dl.example:8080/apkdl/,3_1_4,2,1,notes)"});
}

TEST_F(RepliesTest, OldProgramVersionsCheckTheGameVersion) {
    struct OldCase {
        int code;
        const char* call;
        int status;
    };
    for (const OldCase& c : {OldCase{60057, "onOldExeMinorVer", 2}, OldCase{60065, "onOldExeMajorVer", 1},
                             OldCase{60077, "onOldExeBuildNo", 5}}) {
        d_.clear();
        // Emptied so that a message found afterwards must have been sent because of this code.
        room_.sent.clear();
        notice(room_, c.code);
        // Only the first event is fixed here; the old version call has to come before anything
        // else that follows.
        EXPECT_EQ(d_.events().front(), c.call);
        EXPECT_EQ(core_->hallVersion().status, c.status);
        ASSERT_NE(room_.last(), nullptr);
        EXPECT_EQ(room_.last()->id, kCheckGameVersion);
    }
}

TEST_F(RepliesTest, GameServerVerdictSetsTheUpdateKind) {
    // Major 3, minor 1, build 9 and status 2. The status is what decides the update kind.
    _tagINTERNAL_VERSION v{3, 1, 9, 2};
    core_->updateAppVersion(&v);
    EXPECT_EQ(core_->getUpdateKind(), 2);
    EXPECT_EQ(core_->hallVersion().build, 9);
    EXPECT_EQ(core_->needUpdateVersion(), 1);
    std::string out;
    // With an update due, the check returns 1 and asks for a server list right away.
    EXPECT_EQ(core_->versionCheck(out, true), 1);
    EXPECT_EQ(hall_.last()->id, kServerLists);
    v.status = 4;
    core_->updateAppVersion(&v);
    // Status 4 gives a different result, 3, and a text for the user.
    EXPECT_EQ(core_->versionCheck(out, false), 3);
    EXPECT_EQ(out, text("HLS_VERSION_UPDATING"));
}

TEST_F(RepliesTest, HallServerListIsSaved) {
    BodyWriter servers(20 + 236 * 2);
    servers.i32(0, 2).text(20 + 40, "10.0.0.1").i32(20 + 212, 30626).i32(20 + 204, 9);
    // The second record starts at 20 + 236 = 256. Within a record the address is at 40, the agent
    // group at 204 and the port at 212.
    servers.text(256 + 40, "10.0.0.2").i32(256 + 212, 30627);
    // Sent as a notice: the list is stored even though no request for it is pending.
    notice(hall_, kHallServers, servers);
    const auto list = ServerLists::readList(ServerLists::kHallFile);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].szServerIP, "10.0.0.1");
    EXPECT_EQ(list[0].nAgentGroup, 9);
    EXPECT_EQ(list[1].nPort, 30627);

    // A later list whose only entry is garbage leaves the good one in place.
    BodyWriter garbage(20 + 236);
    // The address is no readable text and the port is far above 65535, so the entry is dropped,
    // and a list with nothing left must not overwrite the file.
    garbage.i32(0, 1).text(20 + 40, "\x8f\x01\xfe\x13").i32(20 + 212, 784596487);
    notice(hall_, kHallServers, garbage);
    EXPECT_EQ(ServerLists::readList(ServerLists::kHallFile).size(), 2u);
}

TEST_F(RepliesTest, ReplyOnAnUnknownClientHasNoPendingOperation) {
    core_->querySafeDeposit(1);
    CapturingClient stranger;
    d_.clear();
    // The sequence is the one the hall query waits for, but it comes from another client, so it
    // must not complete that query.
    deliver(&stranger, kSuccess, BodyWriter(12), 2, hall_.lastSequence());
    EXPECT_TRUE(d_.calls.empty());
    // An error from such a client still shows its standard text, yet never the callback of the
    // query that is pending on the hall.
    deliver(&stranger, kObjectNotExist, {}, 2, 0);
    EXPECT_EQ(d_.events(), Strings{"onOtherMessage(" + standardText(kObjectNotExist) + ")"});
}

}  // namespace
