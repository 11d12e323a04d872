// The hall client against the fake hall and room servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ServerLists.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "hall/CoreImpl.h"
#include "hall/tests/CoreFixture.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/RecordingCoreDelegate.h"

using namespace hallmsg;
using testsupport::bodyInt;
using testsupport::bodyText;
using testsupport::FakeHallServer;
using testsupport::pumpUntil;
using Strings = std::vector<std::string>;

namespace {

// Each test drives a real CoreImpl over a socket against hall_. The client's replies and notices
// arrive through the engine's main loop, so a test sends a request, pumps the loop until the
// expected delegate call is recorded in d_, and only then checks the result.
class HallServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Purged here and again in TearDown(), so no loaded string table passes from one test to
        // the next.
        StringUtils::purgeStringUtils();
        // The server starts before anything else because its port goes into both the fake server's
        // own list and the saved hall list.
        ASSERT_TRUE(hall_.start());
        hall_.setHallVersion(1, 2, 3, 0);
        hall_.addHallServer("127.0.0.1", hall_.port() - 1000, 6);
        // The balances matter to the safe box test: 1000 lies in the safe and 200 is carried by
        // the player, whose user id is 4242.
        hall_.addAccount("player1", {"secret88", 4242, "nick", 1000, 200, 100, true, ""});
        // The hall list names the fake server: its TCP port is the listed port + 1000.
        _tagSERVER server{};
        std::snprintf(server.szServerIP, sizeof server.szServerIP, "127.0.0.1");
        server.nPort = hall_.port() - 1000;
        server.nAgentGroup = 6;
        ASSERT_TRUE(ServerLists::saveHallSvr(1, &server));
        core_ = CoreImpl::create();
        core_->init(&d_, &config_);
    }
    // The order matters: the clients are closed first, the loop then runs while core_ and d_ still
    // exist to take the late channel reports, and only after that is core_ released. The servers
    // stop last.
    void TearDown() override {
        core_->destroyClients();
        // Let the network thread report the channels removed.
        eng::Director* director = eng::Director::getInstance();
        for (int i = 0; i < 30; ++i) director->mainLoop();
        core_->release();
        director->mainLoop();
        hall_.stop();
        room_.stop();
        StringUtils::purgeStringUtils();
    }

    // Looks at everything recorded since the last d_.clear(), so a call made earlier satisfies it
    // at once. Clear the recorder before waiting for a second call of the same name.
    bool waitFor(const std::string& call) {
        return pumpUntil([&] { return d_.called(call); });
    }
    // A failed ASSERT in this helper returns from the helper alone; the test body goes on and
    // fails again at its next wait.
    void connect() {
        core_->createHallClient();
        ASSERT_TRUE(waitFor("onCheckVersionSucceed"));
    }
    void login() {
        core_->login("player1", "secret88");
        ASSERT_TRUE(waitFor("onLogonSucceed"));
    }
    // Waits until every earlier message has been handled: a notice pushed now
    // arrives after them.
    bool drain() {
        // An onRoomFull left from an earlier drain would end the wait immediately, before the new
        // notice had arrived.
        d_.calls.erase(std::remove(d_.calls.begin(), d_.calls.end(), "onRoomFull"), d_.calls.end());
        hall_.push(kRoomFull);
        return waitFor("onRoomFull");
    }

    // Declared first, so the file environment is set up before the servers and the recorder and
    // goes away after them.
    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
    FakeHallServer hall_;
    // Started only by RoomServerTest::enter(), though TearDown() stops it in every test.
    FakeHallServer room_;
    testsupport::RecordingCoreDelegate d_;
    halltest::TestConfig config_;
    // Created in SetUp() and held until the release() in TearDown().
    CoreImpl* core_ = nullptr;
};

TEST_F(HallServerTest, ConnectCheckVersionThenServerLists) {
    connect();
    EXPECT_EQ(core_->getAgentGroup(), 6);
    const testsupport::WireMessage check = hall_.lastRequest(kCheckVersion);
    ASSERT_EQ(check.body.size(), 64u);
    EXPECT_TRUE(check.echoWait);
    // The client reports 1, 2, 3, the same numbers SetUp() gave the fake hall, so no update is due
    // and the status handed on below is 0.
    EXPECT_EQ(bodyInt(check.body, 0), 1);
    EXPECT_EQ(bodyInt(check.body, 4), 2);
    EXPECT_EQ(bodyInt(check.body, 8), 3);
    EXPECT_EQ(bodyInt(check.body, 12), 1234);
    EXPECT_EQ(bodyText(check.body, 16, 48), "AND");
    EXPECT_TRUE(d_.called("setHallUpdateStatus(0)"));
    // The version reply leads to the hall server list request.
    ASSERT_TRUE(pumpUntil([&] { return !hall_.lastRequest(kServerLists).body.empty(); }));
    // The word at offset 4 selects the kind of list: 1 asks for the hall servers, while the update
    // path in replies_test.cpp expects 3.
    EXPECT_EQ(bodyInt(hall_.lastRequest(kServerLists).body, 4), 1);
    // Seeing the request proves only that the server got it. Draining makes sure its reply has
    // been handled too before the file is read.
    ASSERT_TRUE(drain());
    EXPECT_EQ(ServerLists::readList(ServerLists::kHallFile).size(), 1u);
}

TEST_F(HallServerTest, AreasThenRoomsInLayOrder) {
    hall_.addArea(7, "A");
    hall_.addArea(9, "B");
    // The last argument is the lay order. Room 702 has 1 and comes first; 701 and 703 share 5 and
    // keep the order in which they were added.
    hall_.addRoom(7, 701, 5);
    hall_.addRoom(7, 702, 1);
    hall_.addRoom(7, 703, 5);
    connect();
    core_->fetchAreas();
    ASSERT_TRUE(waitFor("onGetAreasSucceed(2)"));
    EXPECT_EQ(d_.areaIds, (std::vector<int>{7, 9}));
    core_->fetchRooms(7);
    ASSERT_TRUE(waitFor("onGetRoomsSucceed(3)"));
    EXPECT_EQ(d_.roomIds, (std::vector<int>{702, 701, 703}));
    EXPECT_TRUE(d_.called("onHideWaitingProcess"));
}

TEST_F(HallServerTest, LogonSucceedsAndKeepsTheUser) {
    connect();
    login();
    EXPECT_EQ(core_->logonResult().nUserID, 4242);
    EXPECT_EQ(core_->lastGbName(), "player1");
    const testsupport::WireMessage logon = hall_.lastRequest(kLogon);
    ASSERT_EQ(logon.body.size(), 288u);
    // The 32 bytes at offset 104 carry the hardware id, which the client takes from its delegate.
    EXPECT_EQ(bodyText(logon.body, 104, 32), d_.hardId);
}

TEST_F(HallServerTest, LogonErrorsMapToTheirCallbacks) {
    struct LogonCase {
        int code;
        std::string call;
    };
    connect();
    // An empty call marks the one code that is not reported by a callback here but answered with a
    // further request.
    const LogonCase cases[] = {
        {1020, "onLoginPasswordWrong"},   {1000, "onLoginObjectNotExsit"},
        {60027, "onLoginHardIdMisMatch"}, {60029, "onLogonContinuePwdWrong"},
        {60100, "onUserLocked"},          {60101, "onUserForbidden"},
        {60019, "onSystemLocked"},        {60102, "onForbidExpiration"},
        {60093, "onNotQuickRegUser"},     {60081, ""},
    };
    for (const LogonCase& c : cases) {
        SCOPED_TRACE(c.code);
        hall_.setLogonError(c.code);
        // Without this, a call recorded for an earlier code could satisfy the wait or trip the
        // onLogonSucceed check.
        d_.clear();
        core_->login("player1", "secret88");
        if (c.call.empty()) {
            // Activation: the client asks for the web sign itself.
            ASSERT_TRUE(pumpUntil([&] { return hall_.lastRequest(kWebSign).request == kWebSign; }));
            continue;
        }
        ASSERT_TRUE(waitFor(c.call));
        EXPECT_FALSE(d_.called("onLogonSucceed"));
        // The last name is set by a successful logon only, and none has happened yet in this test,
        // so it stays empty for each of these codes.
        EXPECT_EQ(core_->lastGbName(), "");
    }
    // A wrong password by the accounts.
    hall_.setLogonError(0);
    d_.clear();
    core_->login("player1", "wrong-one");
    ASSERT_TRUE(waitFor("onLoginPasswordWrong"));
}

TEST_F(HallServerTest, AReplyWithAWrongSequenceOnlyGivesTheStandardText) {
    connect();
    login();
    // Spoils a single answer: the second query below gets a matching one.
    hall_.answerWithWrongSequence(kQuerySafeDeposit);
    d_.clear();
    core_->querySafeDeposit(4242);
    // The checks below are for calls that must not happen, so the bad reply has to be handled
    // first; otherwise they would pass merely because it was still on its way.
    ASSERT_TRUE(drain());
    EXPECT_FALSE(d_.called("onQuerySafeDepositSucceed"));
    // The overlay stays up because the client still waits for the real answer.
    EXPECT_FALSE(d_.called("onHideWaitingProcess"));
    EXPECT_FALSE(d_.called("onOtherMessage"));  // code 10 has no standard text
    // The next answer matches again.
    core_->querySafeDeposit(4242);
    ASSERT_TRUE(waitFor("onQuerySafeDepositSucceed(1000,1)"));
}

TEST_F(HallServerTest, SafeBoxMovesWithTheKeyAnswer) {
    connect();
    login();
    hall_.setRandomKey(987654);
    core_->getRndKey();
    ASSERT_TRUE(waitFor("onGetRndKeySucceed(987654)"));
    // The answer is computed from the server's random key and the safe password. The move takes
    // 300 out of the safe, leaving 700 there and 500 with the player.
    core_->moveSaveDeposit(300, CoreImpl::calculateKeyResult(987654, "secret88"));
    ASSERT_TRUE(waitFor("onMoveSafeDepositSucceed"));
    // The answer 1 does not fit the key, so the move is refused and the balances stay as they are.
    core_->moveSaveDeposit(300, 1);
    ASSERT_TRUE(waitFor("onMoveSafeDepositInvalidParam"));
    // The answer is right this time, but 5000 is more than the 700 left in the safe.
    core_->moveSaveDeposit(5000, CoreImpl::calculateKeyResult(987654, "secret88"));
    ASSERT_TRUE(waitFor("onMoveSafeDepositNotEnough"));
    // Goes the other way and puts 100 back: the safe holds 700 + 100 = 800 and the player 500 -
    // 100 = 400, the two figures checked below.
    core_->transferSafeDeposit(100);
    ASSERT_TRUE(waitFor("onTransferSafeDepositSucceed"));
    core_->querySafeDeposit(4242);
    ASSERT_TRUE(waitFor("onQuerySafeDepositSucceed(800,1)"));
    core_->queryUserGameInfo(4242);
    ASSERT_TRUE(waitFor("onQueryUserGameInfoSucceed"));
    EXPECT_EQ(core_->userGameInfo().nDeposit, 400);
}

// The steps build on each other: the first sign-up creates "newbie", the second collides with it,
// and the password reset needs it to exist.
TEST_F(HallServerTest, AccountRequests) {
    connect();
    core_->signUp("newbie", "pass1234", 1, 0, 0);
    ASSERT_TRUE(waitFor("onRegUserOk"));
    core_->signUp("newbie", "pass1234", 1, 0, 0);
    ASSERT_TRUE(waitFor("onSignUpObjectExist"));
    core_->queryUserName("nobody");
    ASSERT_TRUE(waitFor("onQueryUserNameObjectNotExsit"));
    core_->resetPassword("newbie", "pass5678");
    ASSERT_TRUE(waitFor("onResetPasswordSucceed"));
    core_->quickSignup();
    ASSERT_TRUE(pumpUntil([&] { return d_.count("onQuickSignUpSucceed") == 1; }));
}

// Time is moved by advance(), so the test does not wait a real minute. It steps to 58 seconds,
// where no pulse may have gone out, then by 2.1 to 60.1, just past the limit.
TEST_F(HallServerTest, PulseEverySixtySecondsOfSteppedTime) {
    connect();
    EXPECT_EQ(hall_.pulseCount(), 0);
    eng::Director::getInstance()->advance(58.0);
    // A pulse sent too early would travel ahead of this exchange, so the count of 0 below is
    // meaningful.
    ASSERT_TRUE(drain());
    EXPECT_EQ(hall_.pulseCount(), 0);
    eng::Director::getInstance()->advance(2.1);
    ASSERT_TRUE(pumpUntil([&] { return hall_.pulseCount() == 1; }));
    EXPECT_TRUE(hall_.lastRequest(kPulse).body.empty());
}

TEST_F(HallServerTest, UnsolicitedNotices) {
    connect();
    hall_.push(kSystemMessage, "hello");
    // The second argument is the length of the text: "hello" has 5 bytes.
    ASSERT_TRUE(waitFor("onSystemMessage(hello,5)"));
    hall_.push(kKickedOffByAdmin);
    ASSERT_TRUE(waitFor("onKickedOffByAdmin"));
    // This code has no callback of its own, so its standard text goes to onOtherMessage.
    hall_.push(60050);
    ASSERT_TRUE(waitFor("onOtherMessage(" + std::string(StringUtils::getStringById("HLS_ROOM_CLOSED")) + ")"));
}

TEST_F(HallServerTest, LostHallConnectionReachesTheDelegate) {
    connect();
    hall_.closeConnections();
    ASSERT_TRUE(waitFor("onHallSocketError"));
    EXPECT_FALSE(core_->isHallWaiting());
}

// Adds the second connection. A test sets the mode of room_ first and then calls enter(), because
// the room request goes out as soon as the room socket connects.
class RoomServerTest : public HallServerTest {
protected:
    void enter() {
        ASSERT_TRUE(room_.start());
        d_.areaId = 7;
        d_.roomId = 701;
        // Enters the room from inside the delegate call. The hook must be in place before
        // connectRoom(), or the connected event could pass without a request.
        d_.onCall = [this](const std::string& line) {
            if (line == "onRoomSocketConnected") core_->enterRoom(7, 701, 3);
        };
        connect();
        login();
        core_->connectRoom("127.0.0.1", room_.portText().c_str());
        // Checked without pumping: connectRoom() shows the overlay before it returns.
        EXPECT_TRUE(d_.called("onShowWaitingProcess(0,1,15)"));
    }
};

TEST_F(RoomServerTest, EnterRoomWithoutATableAsksForANewTable) {
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal);
    // No table is given to setRoomMode(), so the client has to ask for one, and table 6, chair 2
    // is what it will be offered.
    room_.setNewTable(6, 2);
    enter();
    ASSERT_TRUE(waitFor("onGetNewTableSucceed(6,2)"));
    EXPECT_FALSE(d_.called("onEnterRoomOk"));
    EXPECT_TRUE(core_->isInRoom());
    const testsupport::WireMessage request = room_.lastRequest(kEnterRoom);
    ASSERT_EQ(request.body.size(), 256u);
    EXPECT_EQ(bodyInt(request.body, 0), 4242);
    EXPECT_EQ(bodyInt(request.body, 16), 701);
    const testsupport::WireMessage table = room_.lastRequest(kNewTable);
    ASSERT_EQ(table.body.size(), 72u);
    // Room 701 and area 7 match the ids set on the delegate in enter().
    EXPECT_EQ(bodyInt(table.body, 4), 701);
    EXPECT_EQ(bodyInt(table.body, 8), 7);
    EXPECT_EQ(bodyInt(table.body, 20), -1);
    EXPECT_EQ(bodyInt(table.body, 36), -200000);
}

TEST_F(RoomServerTest, SeatedEnterRoom) {
    // Table 4, chair 1: the player is already seated on entry.
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 4, 1);
    enter();
    ASSERT_TRUE(waitFor("onEnterRoomOk"));
    EXPECT_EQ(core_->curPlayer().nTableNO, 4);
    // A request number of 0 means that no such message has arrived, so a seated player does not
    // ask for a table.
    EXPECT_EQ(room_.lastRequest(kNewTable).request, 0);
}

TEST_F(RoomServerTest, HiddenRoomAsksToEnterTheGame) {
    // In a hidden room the client does not ask for a new table but sends kAskEnterGame, and the
    // offer of table 9, chair 0 comes back through that reply.
    room_.setRoomMode(FakeHallServer::RoomMode::kHidden);
    room_.setNewTable(9, 0);
    enter();
    ASSERT_TRUE(waitFor("onAskEnterGameSucceed(9,0)"));
    const testsupport::WireMessage ask = room_.lastRequest(kAskEnterGame);
    ASSERT_EQ(ask.body.size(), 64u);
    EXPECT_EQ(bodyInt(ask.body, 4), 701);
}

TEST_F(RoomServerTest, RoomPulseCarriesUserAndRoom) {
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 4, 1);
    enter();
    ASSERT_TRUE(waitFor("onEnterRoomOk"));
    eng::Director::getInstance()->advance(60.5);
    ASSERT_TRUE(pumpUntil([&] { return room_.pulseCount() >= 1; }));
    const std::string body = room_.lastRequest(kPulse).body;
    // Unlike the empty hall pulse, the room pulse has two words: the user id and the room id.
    ASSERT_EQ(body.size(), 8u);
    EXPECT_EQ(bodyInt(body, 0), 4242);
    EXPECT_EQ(bodyInt(body, 4), 701);
}

TEST_F(RoomServerTest, ConnectingAgainLeavesTheRoomFirst) {
    room_.setRoomMode(FakeHallServer::RoomMode::kNormal, 4, 1);
    enter();
    ASSERT_TRUE(waitFor("onEnterRoomOk"));
    // With the hook still set, the second connection would enter the room again and blur what is
    // tested.
    d_.onCall = nullptr;
    // The client is still in room 701, so it must send the leave message on the old connection
    // before that one is replaced.
    core_->connectRoom("127.0.0.1", room_.portText().c_str());
    ASSERT_TRUE(pumpUntil([&] { return room_.lastRequest(kLeaveRoom).request == kLeaveRoom; }));
    EXPECT_EQ(bodyInt(room_.lastRequest(kLeaveRoom).body, 12), 701);
}

}  // namespace
