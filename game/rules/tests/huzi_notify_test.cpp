// The Huzi notify and request objects of both variants over an in-process
// client: the start and end of a game, free game messages, the welfare
// answers, the table services and their request bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "game/rules/tests/HuziTestTable.h"
#include "tests/support/FakeGameServer.h"

using namespace huzitest;
using namespace gamemsg;
using testsupport::bodyInt;
using testsupport::bodyText;
using testsupport::BodyWriter;
using testsupport::FakeGameServer;
using testsupport::GameSession;

namespace {

// Runs one table variant, T, against a client that records what is sent. Tests play the server:
// deliver brings in a message, and the scene's list of calls shows what came out of it.
template <class T>
class HuziNotifyTest : public ::testing::Test {
protected:
    // The session comes first because the table is built on its room and player. The two flags
    // make it a room that plays for silver, which the welfare requests need.
    void SetUp() override {
        session.setUp(GameSession::kConfigTakeDeposit, GameSession::kOptionPlayDeposit);
        table.make(&client);
    }
    void TearDown() override {
        table.destroy();
        // One turn of the main loop runs between the end of the table and the end of the session,
        // so that work the engine has put off still finds the session in place.
        eng::Director::getInstance()->mainLoop();
        session.tearDown();
    }
    // The defaults describe a message the server sends on its own: kind 1 and sequence 0.
    void deliver(int id, const std::string& body = {}, int kind = 1, int sequence = 0) {
        testsupport::deliverRequest(table.notify, &client, id, body, kind, sequence);
    }
    // An answer has kind 2 and carries the sequence of the latest request, so call it after the
    // request it belongs to and before another one is sent.
    void answer(int code, const std::string& body = {}) { deliver(code, body, 2, client.lastSequence()); }
    auto* app() { return table.app(); }
    Strings& calls() { return table.scene->calls; }

    // Members are destroyed in reverse order, so the client declared before the table outlives it,
    // and the files outlive them all.
    testsupport::FileEnv files{HUZI_SOURCE_DIR "/assets"};
    GameSession session;
    testsupport::CapturingClient client;
    T table;
};

using Tables = ::testing::Types<PlainTable, ZeltTable>;
// Each TYPED_TEST below runs once for each of the two variants. Expectations there must hold for
// both; what differs belongs in the TEST_F cases at the end.
TYPED_TEST_SUITE(HuziNotifyTest, Tables);

class PlainNotifyTest : public HuziNotifyTest<PlainTable> {};
class ZeltNotifyTest : public HuziNotifyTest<ZeltTable> {};

}  // namespace

// Follows one game through the shared model: the start message sets the banker and the running
// state, and the win message ends the game. The bout count is sent as 6 and reads 7 after the win.
TYPED_TEST(HuziNotifyTest, AGameStartsAndEnds) {
    _tagGAME_START_INFO start{};
    start.nBanker = 2;
    start.nBoutCount = 6;
    start.nStatus = 0x1;
    // The record travels as its raw bytes, so the layout of the struct is the message format.
    this->deliver(kGameStartInfo, std::string(reinterpret_cast<const char*>(&start), sizeof start));
    EXPECT_TRUE(this->app()->IsGameRunning());
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetBanker(), 2);
    EXPECT_EQ(this->app()->getUserName(GameSession::kChair), GameSession::kName);
    EXPECT_EQ(this->calls(), Strings{"NTF_GameStart(2)"});

    // A short game-over record reads as zeros past its end.
    BodyWriter win(3000);
    // Offset 192 starts an array with one int for each chair; 4 x kChair steps to the player's own
    // entry.
    win.i32(0, 1).i32(2992, 1).i32(192 + 4 * GameSession::kChair, 25);
    this->deliver(kGameWinResult, win);
    EXPECT_FALSE(this->app()->IsGameRunning());
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetBoutCount(), 7);
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetGameWin()->nWinner, 1);
    EXPECT_EQ(this->calls().back(), "NTF_GameWin(1)");
}

TYPED_TEST(HuziNotifyTest, FreeGameMessagesReachTheScene) {
    this->deliver(kGameMsg, FakeGameServer::gameMessage(GameSession::kRoomId, 1, 19840341, "card"));
    ASSERT_EQ(this->table.scene->gameMessages.size(), 1u);
    EXPECT_EQ(this->table.scene->gameMessages[0], "19840341:card");
    // A length beyond the body is cut to what the body carries.
    BodyWriter lying;
    // The whole message is copied first and its length at offset 16 overwritten afterwards; the
    // other way round the copy would restore the true length.
    lying.text(0, FakeGameServer::gameMessage(1, 1, 19840343, "ab")).i32(16, 100000);
    this->deliver(kGameMsg, lying);
    EXPECT_EQ(this->table.scene->gameMessages[1], "19840343:ab");
    BodyWriter negative;
    // A negative length has to give an empty text, while the message itself still reaches the
    // scene with its number.
    negative.text(0, FakeGameServer::gameMessage(1, 1, 19840345, "ab")).i32(16, -4);
    this->deliver(kGameMsg, negative);
    EXPECT_EQ(this->table.scene->gameMessages[2], "19840345:");
}

// One reply serves two readers: the model copies the part it knows, then the base passes the reply
// on to the scene. The pending operation must be over afterwards.
TYPED_TEST(HuziNotifyTest, WelfareConfigurationFillsTheModelThenTheBaseHandlesTheSameReply) {
    ASSERT_EQ(this->table.request->GC_GetWelfareConfig(31), 1);
    const std::string& sent = this->client.last()->body;
    EXPECT_EQ(this->client.last()->id, kGetWelfareConfig);
    EXPECT_EQ(sent.size(), 320u);
    EXPECT_EQ(bodyInt(sent, 0), GameSession::kUserId);
    EXPECT_EQ(bodyInt(sent, 16), 0);
    EXPECT_EQ(bodyInt(sent, 20), 31);
    EXPECT_EQ(bodyInt(sent, 284), 1);
    // A reply longer than the configuration is cut to it.
    BodyWriter reply(400);
    // The value at 396 lies in the part that is cut off. The scene is still told 400, the full
    // length of the reply, and not the length of the copied part.
    reply.i32(72, 1).i32(80, 5000).i32(396, 7);
    this->answer(kOperateSucceeded, reply);
    EXPECT_EQ(this->app()->GetWelfareConfig()->nEnabled, 1);
    EXPECT_EQ(this->app()->GetWelfareConfig()->nDepositLimit, 5000);
    EXPECT_TRUE(this->table.scene->called("OnAfterGetWelConfig(1,400)"));
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
    // Only in rooms that play for silver.
    this->session.setRoom(0, 0);
    EXPECT_EQ(this->table.request->GC_GetWelfareConfig(31), 0);
}

// The second argument may be 0 or 1. A value of 2 is refused before anything is sent, which the
// empty list of sent requests shows.
TYPED_TEST(HuziNotifyTest, ApplyingForWelfare) {
    EXPECT_EQ(this->table.request->GC_ApplyWelfare(31, 2), 0);
    EXPECT_TRUE(this->client.sent.empty());
    ASSERT_EQ(this->table.request->GC_ApplyWelfare(31, 1), 1);
    const std::string& sent = this->client.last()->body;
    EXPECT_EQ(this->client.last()->id, kApplyWelfare);
    EXPECT_EQ(sent.size(), 104u);
    EXPECT_EQ(bodyText(sent, 16, 36), GameSession::kName);
    EXPECT_EQ(bodyInt(sent, 52), 31);
    EXPECT_EQ(bodyInt(sent, 56), 1);
    EXPECT_EQ(bodyInt(sent, 68), 1);
    // Taken before the answer, since it is the success reply that raises the count by one.
    const int before = this->app()->GetWelfareCount();
    this->answer(kOperateSucceeded, BodyWriter().i32(0, 800));
    // The 4 is the length of the reply, a single int, and not part of the amount 800.
    EXPECT_TRUE(this->table.scene->called("OnAfterApplyWel(1,4)"));
    EXPECT_EQ(this->app()->GetWelfareCount(), before + 1);
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
    // A failure text only ends the operation.
    ASSERT_EQ(this->table.request->GC_ApplyWelfare(31, 0), 1);
    // The text of an error starts at offset 16. Unless the failure ended the operation, it would
    // stay pending.
    this->answer(kErrorInfo, BodyWriter().text(16, "no"));
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
}

// The two variants have table records of their own types, so the size is taken from what this
// variant's model returns. The reply is 500 bytes longer than that and must not write past the
// record.
TYPED_TEST(HuziNotifyTest, TheTableAnswerIsCutToTheTableRecord) {
    auto* app = this->app();
    ASSERT_EQ(this->table.request->GC_GetTableInfo(), 1);
    using TableInfo = typename std::remove_pointer<decltype(app->GetHuziTableInfo())>::type;
    BodyWriter reply(sizeof(TableInfo) + 500);
    reply.i32(52, 3).i32(60, 0x101);
    this->answer(kOperateSucceeded, reply);
    EXPECT_EQ(app->GetHuziGameInfo()->GetBanker(), 3);
    EXPECT_EQ(app->GetHuziGameInfo()->GetStatus(), 0x101u);
    EXPECT_TRUE(this->table.scene->called("OnEnterGameDXXW"));
    EXPECT_EQ(app->GetPendingOp(), kOpNone);
}

TYPED_TEST(HuziNotifyTest, TheWelfareLookHandsTheSafeBoxSilverOn) {
    // The operation is entered by hand under the number that the next request will get. It
    // therefore has to stand before sendRequest, or the answer would not match it.
    this->app()->SetPending(this->client.lastSequence() + 1, kOpWelfareLook);
    this->client.sendRequest(kLookSafeDeposit, nullptr, 0, true);
    // Of the two amounts the one at offset 12 is handed on: JudgeWelfare gets 2500, not 100.
    this->answer(kOperateSucceeded, BodyWriter().i32(4, 100).i32(12, 2500));
    EXPECT_TRUE(this->table.scene->called("onNotify(10)"));
    EXPECT_TRUE(this->table.scene->called("JudgeWelfare(2500)"));
    EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
}

// Each message is sent with the fewest fields it needs, and the scene's calls are compared as one
// list. That checks their order and also that the second player result, marked as local at offset
// 16, left no call.
TYPED_TEST(HuziNotifyTest, ServicesReachTheScene) {
    this->deliver(huzimsg::kUpPlayerResult, BodyWriter().i32(4, 2).i32(16, 0).i32(24, 5));
    this->deliver(huzimsg::kUpPlayerResult, BodyWriter().i32(4, 1).i32(16, 1).i32(24, 5));  // local: dropped
    this->deliver(huzimsg::kScoreCollected, BodyWriter().i32(0, 4));
    this->deliver(huzimsg::kLastScore, BodyWriter().i32(0, 2));
    this->deliver(huzimsg::kFinishTask, BodyWriter().i32(0, 1));
    // The 99 sent here reaches the scene as 15, so the number in the message is not passed on
    // unchecked.
    this->deliver(huzimsg::kTaskInfo, BodyWriter().i32(16, 99));
    this->deliver(huzimsg::kTaskGain, BodyWriter().i32(16, 3).i32(20, 6));
    EXPECT_EQ(this->calls(),
              (Strings{"NTF_PlayerUp(2)", "NTF_ScoreCollect(4)", "NTF_GainLastScore(2)", "NTF_FinishTask(1)",
                       "NTF_TaskInfo(15)", "NTF_TaskGain(6)", "stopUnexpectionAni"}));
    // A request id the server should not send back falls through harmlessly.
    this->calls().clear();
    this->deliver(huzimsg::kCollectScore, BodyWriter().i32(0, 1));
    EXPECT_TRUE(this->calls().empty());
}

// These requests share a head of 16 bytes: user, room, table and chair. Their own fields follow
// from offset 16, and the rest of each body must be zero. None of them leaves an operation
// pending.
TYPED_TEST(HuziNotifyTest, ServiceRequestsHaveTheirExactBodies) {
    auto* request = this->table.request;
    auto& client = this->client;
    auto expectHead = [](const std::string& b) {
        EXPECT_EQ(bodyInt(b, 0), GameSession::kUserId);
        EXPECT_EQ(bodyInt(b, 4), GameSession::kRoomId);
        EXPECT_EQ(bodyInt(b, 8), GameSession::kTable);
        EXPECT_EQ(bodyInt(b, 12), GameSession::kChair);
    };
    // The ints hold offsets from the start of the body, head included. Listing a field with value
    // 0, as for the task gain, states that it is there but empty.
    struct Case {
        std::function<int()> send;
        int id;
        std::size_t size;
        bool echo;
        std::vector<std::pair<int, int>> ints;  // offset, value
    };
    const Case cases[] = {
        {[&] { return request->REQ_UpPlayer(2, 1002); }, huzimsg::kUpPlayer, 44, true, {{16, 2}, {20, 1002}}},
        {[&] { return request->REQ_GetZanInfo(7, 8); }, huzimsg::kZanInfo, 44, true, {{16, 7}, {20, 8}}},
        {[&] { return request->REQ_CollectSocre(); }, huzimsg::kCollectScore, 32, true, {}},
        {[&] { return request->REQ_GetTaskInfo(); }, huzimsg::kTaskInfo, 320, false, {}},
        {[&] { return request->REQ_GetTaskGain(4); }, huzimsg::kTaskGain, 328, false, {{16, 0}, {20, 4}}},
        {[&] { return request->REQ_WaitTooLong(); }, kWaitTooLong, 16, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_GT(c.send(), 0);
        ASSERT_NE(client.last(), nullptr);
        const std::string& b = client.last()->body;
        EXPECT_EQ(client.last()->id, c.id);
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(client.last()->echo, c.echo);
        expectHead(b);
        // The copy starts behind the head, hence the 16 taken off each offset below. Fields that
        // were checked are set to zero in it, so a byte that is still not zero at the end is one
        // the row does not name.
        std::string rest = b.substr(16);
        for (const auto& field : c.ints) {
            EXPECT_EQ(bodyInt(b, static_cast<std::size_t>(field.first)), field.second);
            std::memset(&rest[static_cast<std::size_t>(field.first - 16)], 0, 4);
        }
        EXPECT_EQ(rest.find_first_not_of('\0'), std::string::npos);
        EXPECT_EQ(this->app()->GetPendingOp(), kOpNone);
    }
    EXPECT_EQ(request->REQ_AskRanking(), 1);

    // Taking silver during a game awaits its answer.
    ASSERT_EQ(request->GC_TakeSafeDepositEx(600, 2), 1);
    const std::string& b = client.last()->body;
    EXPECT_EQ(client.last()->id, huzimsg::kTakeSafeDepositEx);
    ASSERT_EQ(b.size(), 112u);
    EXPECT_EQ(bodyInt(b, 0), GameSession::kUserId);
    EXPECT_EQ(bodyInt(b, 8), GameSession::kRoomId);
    EXPECT_EQ(bodyInt(b, 12), GameSession::kTable);
    EXPECT_EQ(bodyInt(b, 16), GameSession::kChair);
    EXPECT_EQ(bodyInt(b, 20), 600);
    EXPECT_EQ(bodyInt(b, 24), 2);
    EXPECT_EQ(b.substr(28, 20), std::string(20, '\0'));
    EXPECT_EQ(bodyText(b, 48, 32), std::string(31, '0'));
    EXPECT_EQ(bodyInt(b, 80), GameSession::kDeposit);
    EXPECT_EQ(b.substr(84), std::string(28, '\0'));
    // Unlike the requests in the loop this one stays pending until it is answered, which is what
    // blocks the second call. The unchanged number of sent requests shows that silver is not asked
    // for twice.
    EXPECT_EQ(this->app()->GetPendingOp(), kOpTakeSafeDepositEx);
    // While it is pending a second one is refused.
    const std::size_t sent = client.sent.size();
    EXPECT_EQ(request->GC_TakeSafeDepositEx(600, 2), 0);
    EXPECT_EQ(client.sent.size(), sent);
}

// The scene sends a request of its own while the answer to entering is still being handled. That
// works only if entering is no longer pending by then, and if the code that follows does not clear
// the new operation.
TYPED_TEST(HuziNotifyTest, EnteringEndsTheOperationBeforeTheSceneAsksForMore) {
    std::string ignored;
    ASSERT_EQ(this->table.request->GC_EnterGame(ignored), 1);
    // -1 tells a callback that never ran from a request that was refused with 0.
    int welfareSent = -1;
    this->table.scene->onEnter = [&] { welfareSent = this->table.request->GC_GetWelfareConfig(3); };
    BodyWriter reply(1096);
    reply.i32(1088, 3);
    // The table with its two players is added to the entry data, and both have to arrive in the
    // session's list.
    this->answer(kEnterGameOK,
                 FakeGameServer::withSoloTable(reply, GameSession::kTable,
                                               {{GameSession::kUserId, GameSession::kChair, GameSession::kTable, "me"},
                                                {1002, 0, GameSession::kTable, "other"}}));
    EXPECT_TRUE(this->table.scene->called("onEnterGameOk"));
    EXPECT_EQ(welfareSent, 1);
    EXPECT_EQ(this->app()->GetPendingOp(), kOpWelfareConfig);
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetWelfareID(), 3);
    EXPECT_EQ(this->session.data()->getTablePlayers().size(), 2u);
    EXPECT_EQ(this->app()->IsDXXW(), 0);
}

// Outside a game the message clears the table and tells the scene. During a game it is ignored, so
// the scene's list stays at one call.
TYPED_TEST(HuziNotifyTest, WaitingForATableClearsTheTableOutsideAGame) {
    this->app()->GetHuziTableInfo()->startInfo.nBoutCount = 4;
    this->deliver(kWaitArrangeTable);
    EXPECT_EQ(this->calls(), Strings{"NTF_WaitArrageTable"});
    EXPECT_EQ(this->app()->GetHuziGameInfo()->GetBoutCount(), 0);
    this->app()->GameRun();
    this->deliver(kWaitArrangeTable);
    EXPECT_EQ(this->calls().size(), 1u);
}

// The amount is read from offset 16, and the scene hears of it before the spinner stops.
TYPED_TEST(HuziNotifyTest, ADepositEventStopsTheSpinner) {
    this->deliver(kUserDepositEvent, BodyWriter().i32(0, 1).i32(16, 42));
    EXPECT_EQ(this->calls(), (Strings{"onUserDepositEvent(42)", "stopUnexpectionAni"}));
}

TEST_F(PlainNotifyTest, TheLikeListReachesThePlainTable) {
    deliver(huzimsg::kZanInfo, BodyWriter().i32(24, 6));
    EXPECT_EQ(calls(), Strings{"NTF_ZanInfo(6)"});
}

// The same message that the plain table shows must leave no call at all here.
TEST_F(ZeltNotifyTest, TheLikeListIsNotShownAtTheFourSeatTable) {
    deliver(huzimsg::kZanInfo, BodyWriter().i32(24, 6));
    EXPECT_TRUE(calls().empty());
}

// The body holds the players first and the start record behind them, so the record can be found
// only after the players have been read. The scene is told of the table before the game start.
TEST_F(ZeltNotifyTest, ASoloTableAtTheFourSeatTableStartsTheGameFromTheDataBehindThePlayers) {
    const std::vector<FakeGameServer::Player> players = {
        {1, 0, 5, "a"}, {2, 1, 5, "b"}, {GameSession::kUserId, 2, 5, "me"}, {4, 3, 5, "d"}};
    // This is the start record of the four-seat variant, not the one used in the shared test
    // above.
    _tagZELT_GAME_START_INFO start{};
    start.nBanker = 3;
    deliver(kStartSoloTable, FakeGameServer::soloTableNotice(
                                 5, players, std::string(reinterpret_cast<const char*>(&start), sizeof start)));
    EXPECT_EQ(calls(), (Strings{"OnStartSoloTable", "NTF_GameStart(3)"}));
    EXPECT_EQ(session.data()->getTablePlayers().size(), 4u);
    // The chair comes from the list: the entry with the player's own id sits at chair 2.
    EXPECT_EQ(session.data()->getChairNo(), 2);
    EXPECT_TRUE(app()->IsGameRunning());
}
