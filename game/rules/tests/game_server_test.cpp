// A Huzi table against the fake game server on 127.0.0.1: connecting,
// the version check and the enter paths, the one pending operation on the
// wire, seats rebuilt from table notices, a version mismatch, reconnection
// after an error mid-game, game messages both ways and the service requests.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>

#include "game/rules/tests/HuziTestTable.h"
#include "network/ZQClient.h"
#include "network/ZQClientImpl.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/MainLoopPump.h"

using namespace huzitest;
using namespace gamemsg;
using testsupport::bodyInt;
using testsupport::bodyText;
using testsupport::BodyWriter;
using testsupport::FakeGameServer;
using testsupport::GameSession;
using testsupport::pumpUntil;
using testsupport::WireMessage;
using Player = FakeGameServer::Player;

namespace {

// Seconds counted by the engine's scheduler. They advance as the main loop runs frames, not with
// the wall clock.
double engineTime() { return eng::Director::getInstance()->getScheduler()->elapsed(); }

// Joins one variant's table to the fake server. open() starts the connection, enter() also waits
// until the table is entered, and startGame() then puts a game in progress; tests pick the depth
// they need.
template <class T>
class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count of tries is static and would carry over from an earlier test.
        CGameNotify::resetReconnectTries();
        ASSERT_TRUE(server.start());
        // The same 1.2.3 goes to the server and the session, so the version check passes unless a
        // test changes the server's side.
        server.setVersion(1, 2, 3);
        session.setUp(roomConfigs, GameSession::kOptionPlayDeposit, 1, 2, 3);
    }
    void TearDown() override {
        // The table goes first because it owns the client. The frames after it still need the
        // server and the session, which are taken down last.
        table.destroy();
        // Let the network thread report the channel removed.
        for (int i = 0; i < 30; ++i) eng::Director::getInstance()->mainLoop();
        server.stop();
        session.tearDown();
    }

    void open() {
        table.makeWith([this](zq::ZQClientNotify* notify) {
            // The port is read from the running server, so start() must have succeeded before
            // this.
            return zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), notify);
        });
        ASSERT_NE(table.request->getClient(), nullptr);
    }
    // Looks at everything recorded since the list was last cleared; a call that is already there
    // satisfies the wait at once.
    bool waitCall(const std::string& call) {
        return pumpUntil([&] { return table.scene->called(call); });
    }
    // The server counts over its whole life, across several tables of one test, so repeated steps
    // wait for an earlier count plus one.
    bool waitRequests(int id, int n) {
        return pumpUntil([&] { return server.countOf(id) >= n; });
    }
    // Connects and enters the table on the normal path.
    void enter() {
        // A failed ASSERT inside open() leaves open() alone. This helper goes on and then reports
        // its own wait as failed too.
        open();
        ASSERT_TRUE(waitCall("onEnterGameOk"));
    }
    // A game starts at the table.
    void startGame() {
        // The body is the raw bytes of the plain variant's start record, so this helper suits the
        // plain table's tests. The zero initialisation settles the fields not set here.
        _tagGAME_START_INFO start{};
        start.nStatus = 0x1;
        start.nBanker = 0;
        server.pushNotify(kGameStartInfo, std::string(reinterpret_cast<const char*>(&start), sizeof start));
        ASSERT_TRUE(waitCall("NTF_GameStart(0)"));
    }
    auto* app() { return table.app(); }

    testsupport::FileEnv files{HUZI_SOURCE_DIR "/assets"};
    FakeGameServer server;
    GameSession session;
    T table;
    // SetUp() reads this, so a derived fixture has to set it in its constructor; within a test
    // body session.setRoom() is the way to change the room.
    int roomConfigs = 0;
};

using Tables = ::testing::Types<PlainTable, ZeltTable>;
// Each TYPED_TEST runs once per listed table. The fixture is a dependent base there, which is why
// its members are reached through this->.
TYPED_TEST_SUITE(GameServerTest, Tables);

class PlainServerTest : public GameServerTest<PlainTable> {};

}  // namespace

TYPED_TEST(GameServerTest, ConnectCheckVersionAndEnter) {
    this->open();
    ASSERT_TRUE(this->waitRequests(kCheckVersion, 1));
    const WireMessage check = this->server.lastRequest(kCheckVersion);
    // Requests are numbered from 1 on a new connection: the version check is 1 and the enter
    // request below is 2.
    EXPECT_EQ(check.sessionId, 1);
    EXPECT_TRUE(check.echoWait);
    ASSERT_EQ(check.body.size(), 48u);
    EXPECT_EQ(check.body.substr(0, 3), "AND");
    // Searching from byte 3 finds nothing only if the remaining 45 of the 48 bytes are zero.
    EXPECT_EQ(check.body.find_first_not_of('\0', 3), std::string::npos);

    ASSERT_TRUE(this->waitCall("onEnterGameOk"));
    const WireMessage enter = this->server.lastRequest(kEnterGame);
    EXPECT_EQ(enter.sessionId, 2);
    ASSERT_EQ(enter.body.size(), 108u);
    EXPECT_EQ(bodyInt(enter.body, 0), GameSession::kUserId);
    EXPECT_EQ(bodyInt(enter.body, 12), GameSession::kRoomId);
    EXPECT_EQ(bodyInt(enter.body, 16), GameSession::kTable);
    EXPECT_EQ(bodyInt(enter.body, 20), GameSession::kChair);
    // The answer to the enter request has ended the pending operation, so the next request that
    // expects an answer would not be refused.
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
    EXPECT_EQ(this->app()->IsDXXW(), 0);
    EXPECT_FALSE(this->app()->IsGameRunning());
}

TYPED_TEST(GameServerTest, TheEnterRequestOfASoloRoomCarriesTheOwnPlayer) {
    // The room has to change before open(), since the enter request is built from the room as soon
    // as the version check is through.
    this->session.setRoom(GameSession::kConfigSolo, GameSession::kOptionPlayDeposit);
    this->open();
    ASSERT_TRUE(this->waitCall("onEnterGameOk"));
    const WireMessage enter = this->server.lastRequest(kEnterGame);
    ASSERT_EQ(enter.body.size(), 244u);
    // The player record follows the ordinary 108 bytes and takes the other 136 of the 244. Its
    // user id comes first and its name 36 bytes in, at byte 144 of the body.
    EXPECT_EQ(bodyInt(enter.body, 108), GameSession::kUserId);
    EXPECT_EQ(bodyText(enter.body, 108 + 36, 32), GameSession::kName);
}

TYPED_TEST(GameServerTest, ReEnteringARunningGameAndAnIdleTable) {
    using TableInfo = typename std::remove_pointer<decltype(this->app()->GetHuziTableInfo())>::type;
    // The type is taken from the app's own getter, so each variant sends a record of its own size
    // and layout.
    TableInfo info{};
    info.startInfo.nStatus = 0x101;
    info.startInfo.nBanker = 1;
    const std::string lead(reinterpret_cast<const char*>(&info), sizeof info);
    const std::vector<Player> players = {{GameSession::kUserId, GameSession::kChair, GameSession::kTable, "me"},
                                         {1002, 0, GameSession::kTable, "other"}};
    // The answer is the table record followed by the solo table with its players. A wrong size for
    // the first part would shift the players, which the checks on their number and on the name at
    // chair 0 would show.
    this->server.setEnterAnswer(kEnterGameDXXW, FakeGameServer::withSoloTable(lead, GameSession::kTable, players));
    this->open();
    ASSERT_TRUE(this->waitCall("OnEnterGameDXXW"));
    EXPECT_EQ(this->app()->IsDXXW(), 1);
    EXPECT_TRUE(this->app()->IsGameRunning());
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetBanker(), 1);
    EXPECT_EQ(this->session.data()->getTablePlayers().size(), 2u);
    EXPECT_EQ(this->app()->getUserName(0), "other");
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);

    // Purges the app as well, so the 0 expected from IsDXXW() below is not a leftover of the first
    // half.
    this->table.destroy();
    for (int i = 0; i < 10; ++i) eng::Director::getInstance()->mainLoop();
    this->server.setEnterAnswer(kEnterGameIDLE, {});
    this->open();
    ASSERT_TRUE(this->waitCall("OnEnterGameIDLE"));
    EXPECT_EQ(this->app()->IsDXXW(), 0);
    // The answer had an empty body, so the running state comes from the kind of answer and not
    // from a table record.
    EXPECT_TRUE(this->app()->IsGameRunning());
}

TYPED_TEST(GameServerTest, AnIncomingGameMessageReachesTheVariantAndAnOutgoingOneIsWrapped) {
    this->enter();
    this->server.pushGameMessage(GameSession::kRoomId, 1002, 19840342, "turn-record");
    ASSERT_TRUE(pumpUntil([&] { return !this->table.scene->gameMessages.empty(); }));
    EXPECT_EQ(this->table.scene->gameMessages[0], "19840342:turn-record");

    const int card = 23;
    // The call takes a non-const pointer, hence the cast.
    EXPECT_GT(this->table.scene->REQ_SendMsgToServer(19840341, sizeof card, const_cast<int*>(&card), 0), 0);
    ASSERT_TRUE(this->waitRequests(kSendGameMsg, 1));
    const WireMessage sent = this->server.lastRequest(kSendGameMsg);
    EXPECT_FALSE(sent.echoWait);
    // Five ints of header, 20 bytes, and the 4 bytes of the card. The fields are checked one by
    // one below.
    ASSERT_EQ(sent.body.size(), 24u);
    const FakeGameServer::GameMessage msg = FakeGameServer::parseGameMessage(sent);
    EXPECT_EQ(msg.roomId, GameSession::kRoomId);
    EXPECT_EQ(msg.userId, GameSession::kUserId);
    EXPECT_EQ(msg.msgId, 19840341);
    EXPECT_EQ(msg.reserved, 0);
    EXPECT_EQ(msg.dataLen, 4);
    EXPECT_EQ(bodyInt(msg.payload, 0), card);
}

TEST_F(PlainServerTest, ASecondAnswerExpectingRequestIsRefusedWhileOneIsPending) {
    this->enter();
    auto* request = this->table.request;
    std::string ignored;
    // The server keeps the welfare request unanswered.
    ASSERT_EQ(request->GC_GetWelfareConfig(ignored, 4), 1);
    ASSERT_TRUE(this->waitRequests(kGetWelfareConfig, 1));
    EXPECT_EQ(request->GC_LookSafeDeposit(), 0);
    EXPECT_EQ(request->GC_LeaveGameEx(ignored, GameSession::kUserId, GameSession::kChair), 0);
    EXPECT_EQ(request->GC_ApplyWelfare(1, 0), 0);
    EXPECT_EQ(request->GC_TakeSafeDepositEx(5, 0), 0);
    // The table request is let through and replaces the pending operation;
    // plain requests go as well.
    EXPECT_EQ(request->REQ_UpPlayer(0, 1002), 1);
    EXPECT_EQ(request->GC_GetTableInfo(), 1);
    ASSERT_TRUE(this->waitRequests(kGetTableInfo, 1));
    ASSERT_TRUE(this->waitRequests(huzimsg::kUpPlayer, 1));
    // These counts are read after two later requests have arrived. Had the refused ones been sent,
    // they would have travelled ahead of those on the same connection and been counted.
    EXPECT_EQ(this->server.countOf(kLookSafeDeposit), 0);
    EXPECT_EQ(this->server.countOf(kLeaveGameEx), 0);
    EXPECT_EQ(this->app()->GetPendingOp(), kOpTableInfo);
}

TEST_F(PlainServerTest, TableNoticesRebuildTheSeats) {
    this->enter();
    // The own record names chair 2 but stands second in the list, at index 1, so the check on the
    // chair can tell which of the two is used.
    const std::vector<Player> solo = {{1001, 0, 9, "east"}, {GameSession::kUserId, 2, 9, "me"}, {1003, 1, 9, "west"}};
    this->server.pushNotify(kStartSoloTable, FakeGameServer::soloTableNotice(9, solo));
    ASSERT_TRUE(this->waitCall("OnStartSoloTable"));
    GameData* data = this->session.data();
    EXPECT_EQ(data->getTablePlayers().size(), 3u);
    EXPECT_EQ(data->getChairNo(), 1);  // the own user id's place in the head
    EXPECT_EQ(data->getTableNo(), 9);

    // This notice names a different set of players, so 1001 must be gone afterwards: the seats are
    // replaced, not merged.
    const std::vector<Player> moved = {{GameSession::kUserId, 0, 12, "me"}, {1005, 2, 12, "new"}};
    this->server.pushNotify(kUserPosition, FakeGameServer::userPosition(12, 0, moved, {2, 0, 2}));
    ASSERT_TRUE(this->waitCall("onUserPosition(12)"));
    EXPECT_EQ(data->getTableNo(), 12);
    EXPECT_EQ(data->getChairNo(), 0);
    EXPECT_EQ(data->getPlayerIDByChairNO(2), 1005);
    EXPECT_FALSE(data->isTablePlayer(1001));
    EXPECT_EQ(this->app()->GetHuziGameInfo()->IsChairReady(2), 1);
}

TEST_F(PlainServerTest, AVersionMismatchLeavesWithTheVerdict) {
    // The client is 1.2.3 and the larger part decides first. 2.0.0 and 1.3.0 are ahead in the
    // first and second number, 0.9.0 and 1.1.0 behind. 0.9.0 gives 3 for its lower first number
    // although its second is higher, and 1.2.9 differs in the last number alone.
    const std::pair<std::array<int, 3>, int> cases[] = {
        {{2, 0, 0}, 1}, {{1, 3, 0}, 2}, {{0, 9, 0}, 3}, {{1, 1, 0}, 4}, {{1, 2, 9}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        this->server.setVersion(c.first[0], c.first[1], c.first[2]);
        const int before = this->server.countOf(kCheckVersion);
        this->open();
        ASSERT_TRUE(this->waitRequests(kCheckVersion, before + 1));
        // The verdict is read from the shared core, not from the scene, and so outlives the table.
        ASSERT_TRUE(pumpUntil([&] { return ICore::sharedCore()->impl()->hallVersion().status == c.second; }));
        EXPECT_EQ(ICore::sharedCore()->impl()->hallVersion().major, c.first[0]);
        // No case of the loop may get as far as entering, so the total stays 0 throughout.
        EXPECT_EQ(this->server.countOf(kEnterGame), 0);
        this->table.destroy();
        // Overwrites the stored version with zeros, so the verdict of one case is not found by the
        // next case or a later test.
        const _tagINTERNAL_VERSION none{};
        ICore::sharedCore()->impl()->updateAppVersion(&none);
    }
}

// An error mid-game: the client tries again up to three times, 0, 2 and 5 s
// apart; the first attempt the server lets in re-sends the version check
// with the next sequence number, and the table is entered again.
TEST_F(PlainServerTest, AnErrorMidGameReconnectsZeroTwoAndFiveSecondsApart) {
    // The first number is how long the server refuses after the error, negative for not at all;
    // the second is when the connection is expected. Attempts fall at 0, 2 and 7 s, so a refusal
    // lifted at 3 s has turned away the first two and the third gets in at 7 s.
    const std::pair<double, double> cases[] = {
        {-1.0, 0.0},  // the server takes the first attempt
        {1.0, 2.0},   // it refuses until 1 s after the error: the second, 2 s on
        {3.0, 7.0},   // until 3 s after: the third, 5 s after the second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // Each case needs its full three tries, and the count is static.
        CGameNotify::resetReconnectTries();
        this->enter();
        this->startGame();
        // The first connection has already been recorded. Without clearing, the loop below would
        // take that old socketConnect for the reconnection.
        this->table.scene->calls.clear();
        const int checks = this->server.countOf(kCheckVersion);
        const int enters = this->server.countOf(kEnterGame);
        const int lastSession = this->server.lastRequest(kEnterGame).sessionId;
        // Set before the stream breaks, because the first attempt follows the error without delay.
        if (c.first >= 0) this->server.setRefusing(true);
        ASSERT_TRUE(this->server.breakStream());
        ASSERT_TRUE(this->waitCall("socketError"));
        const double errorAt = engineTime();
        // Engine time moves only while the client waits for its next
        // attempt or has events to hand over, so the network thread's own
        // latency does not count.
        auto* client = dynamic_cast<ZQClientImpl*>(this->table.request->getClient());
        ASSERT_NE(client, nullptr);
        double connectedAt = -1;
        // The limit is on the wall clock, since engine time stands still while the loop merely
        // sleeps and could not end it.
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kPumpGuard;
        while (connectedAt < 0 && std::chrono::steady_clock::now() < deadline) {
            if (c.first >= 0 && engineTime() - errorAt >= c.first) this->server.setRefusing(false);
            if (client->hasPendingEvents() || client->isReconnectionTimerPending())
                eng::Director::getInstance()->mainLoop();
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (this->table.scene->called("socketConnect")) connectedAt = engineTime();
        }
        ASSERT_GE(connectedAt, 0);
        // Six frames at 60 a second, a tenth of a second either way.
        EXPECT_NEAR(connectedAt - errorAt, c.second, 6.0 / 60);  // a few frames per attempt
        EXPECT_FALSE(this->table.scene->called("reconnectionFailed"));
        ASSERT_TRUE(this->waitRequests(kCheckVersion, checks + 1));
        // Numbering goes on over the reconnection. After check 1 and enter 2, the new check is 3
        // and the new enter request 4.
        EXPECT_EQ(this->server.lastRequest(kCheckVersion).sessionId, lastSession + 1);
        ASSERT_TRUE(this->waitRequests(kEnterGame, enters + 1));
        EXPECT_EQ(this->server.lastRequest(kEnterGame).sessionId, lastSession + 2);
        this->table.destroy();
        for (int i = 0; i < 10; ++i) eng::Director::getInstance()->mainLoop();
    }
}

TEST_F(PlainServerTest, ASecondErrorBeforeAConnectionGivesUp) {
    this->enter();
    this->startGame();
    this->server.setRefusing(true);
    ASSERT_TRUE(this->server.breakStream());
    // Every attempt is refused: the client reports the failure once more.
    ASSERT_TRUE(pumpUntil([&] { return this->table.scene->called("reconnectionFailed"); }));
    // The single check belongs to the first connection; no refused attempt got far enough to send
    // another.
    EXPECT_EQ(this->server.countOf(kCheckVersion), 1);
}

TEST_F(PlainServerTest, AnErrorOutsideAGameGoesBackAndAClosedConnectionToTheLogin) {
    this->enter();
    // No game was started here, and that alone sends the error to backToRoom instead of the
    // socketError path taken mid-game.
    ASSERT_TRUE(this->server.breakStream());
    ASSERT_TRUE(this->waitCall("backToRoom"));
    EXPECT_FALSE(this->table.scene->called("socketError"));

    // The new scene starts with an empty record, so the next wait for onEnterGameOk cannot be met
    // by the first entry.
    this->table.destroy();
    this->open();
    ASSERT_TRUE(this->waitCall("onEnterGameOk"));
    this->server.closeConnections();
    ASSERT_TRUE(this->waitCall("backToLoginScene"));
}

TEST_F(PlainServerTest, ServiceRequestsOnTheWireAndTheirAnswers) {
    // Taking silver returns 0 in a room that does not allow it, so the room is set up for it
    // before entering.
    this->session.setRoom(GameSession::kConfigTakeDeposit, GameSession::kOptionPlayDeposit);
    this->enter();
    auto* request = this->table.request;
    ASSERT_EQ(request->REQ_UpPlayer(2, 1003), 1);
    ASSERT_EQ(request->REQ_GetTaskGain(5), 1);
    ASSERT_EQ(request->GC_TakeSafeDepositEx(300, 0), 1);
    // The last of the three requests is awaited. They share a connection and arrive in order, so
    // the two before it can be read as well.
    ASSERT_TRUE(this->waitRequests(huzimsg::kTakeSafeDepositEx, 1));
    const WireMessage up = this->server.lastRequest(huzimsg::kUpPlayer);
    EXPECT_EQ(up.body.size(), 44u);
    // The two ints follow the four session numbers, 16 bytes, so the chair is at 16 and the user
    // id at 20.
    EXPECT_EQ(bodyInt(up.body, 16), 2);
    EXPECT_EQ(bodyInt(up.body, 20), 1003);
    const WireMessage gain = this->server.lastRequest(huzimsg::kTaskGain);
    EXPECT_EQ(gain.body.size(), 328u);
    EXPECT_EQ(bodyInt(gain.body, 20), 5);
    const WireMessage take = this->server.lastRequest(huzimsg::kTakeSafeDepositEx);
    EXPECT_EQ(take.body.size(), 112u);
    EXPECT_EQ(bodyInt(take.body, 20), 300);
    EXPECT_EQ(bodyInt(take.body, 80), GameSession::kDeposit);

    // The server's like and task answers come back on their own ids.
    this->server.pushNotify(huzimsg::kUpPlayerResult, BodyWriter().i32(4, 2).i32(8, 7).i32(24, 5));
    this->server.pushNotify(huzimsg::kTaskGain, BodyWriter().i32(20, 5).i32(24, 1));
    ASSERT_TRUE(this->waitCall("NTF_TaskGain(5)"));
    // Needs no wait of its own: this notice was pushed before the task answer that has just been
    // seen.
    EXPECT_TRUE(this->table.scene->called("NTF_PlayerUp(2)"));
}
