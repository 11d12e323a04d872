// The game-server notifications: connection events and reconnection, the
// version check, the enter paths, matching answers against the pending
// operation, the table notices with bounded player counts and texts, and the
// card-game dispatch with its resync filter.
#include <gtest/gtest.h>

#include <string>

#include "core/TextFormat.h"
#include "framework/GbText.h"
#include "framework/tests/GameTestScene.h"
#include "tests/support/FakeGameServer.h"

using namespace fwtest;
using namespace gamemsg;
using testsupport::BodyWriter;
using testsupport::FakeGameServer;
using testsupport::GameSession;
using Player = testsupport::FakeGameServer::Player;

namespace {

// The tests feed connection events or server messages in through the inherited event(), deliver()
// and answer() helpers. They then read the effect from scene->calls for what the scene was told,
// client.sent for what went out, and the app's pending operation.
class NotifyTest : public TableTest {
protected:
    std::string text(const char* id) { return StringUtils::getStringById(id); }
};

}  // namespace

// A connect has to drop the old operation before it asks for the version, because GC_CheckVersion
// sends nothing while another operation is pending. The leftover throw and the resync flag are set
// up to show that both are gone afterwards.
TEST_F(NotifyTest, ConnectingSendsTheVersionCheckAndClearsWhatWasPending) {
    app.SetPending(9, kOpThrowCards);
    scene->setResyncPending(true);
    event(zq::kEventConnected);
    EXPECT_EQ(scene->calls, (Strings{"socketConnect", "stopUnexpectionAni"}));
    EXPECT_FALSE(scene->isResyncPending());
    ASSERT_NE(client.last(), nullptr);
    EXPECT_EQ(client.last()->id, kCheckVersion);
    EXPECT_EQ(app.GetPendingOp(), kOpCheckVersion);
    EXPECT_EQ(app.GetPendingSeq(), client.lastSequence());
}

// The one attempt is spent by the first error and given back by a connection: error, reconnect
// (1), error, give up (still 1), connection, error, reconnect (2).
TEST_F(NotifyTest, ErrorsDuringAGameReconnectOnceAfterEachConnection) {
    app.GameRun();
    event(zq::kEventFailed);
    EXPECT_EQ(scene->calls, Strings{"socketError"});
    EXPECT_EQ(client.reconnections, 1);
    EXPECT_EQ(client.lastMaxTimes, 3);
    // A second error before a connection gives up.
    event(zq::kEventFailed);
    EXPECT_EQ(scene->calls, (Strings{"socketError", "reconnectionFailed"}));
    EXPECT_EQ(client.reconnections, 1);
    // A connection allows one more attempt; an error reported by the client
    // layer counts the same without the running test.
    event(zq::kEventConnected);
    scene->calls.clear();
    // With the game stopped, kEventFailed would lead back to the lobby, so a reconnect after this
    // point shows that event 1 takes a path that does not look at the running state.
    app.GameStop();
    event(1);
    EXPECT_EQ(scene->calls, Strings{"socketError"});
    EXPECT_EQ(client.reconnections, 2);
}

// No game is started here, so failures take the lobby path. That path has no once-per-connection
// limit: two failures in a row give the same call twice, and no reconnection is tried.
TEST_F(NotifyTest, AnErrorOutsideAGameGoesBackToTheLobbyAndACloseToTheLogin) {
    event(zq::kEventFailed);
    event(zq::kEventFailed);
    EXPECT_EQ(scene->calls, (Strings{"backToRoom", "backToRoom"}));
    EXPECT_EQ(client.reconnections, 0);
    scene->calls.clear();
    event(zq::kEventClosed);
    EXPECT_EQ(scene->calls, Strings{"backToLoginScene"});
}

// The parts are compared in order of weight, and the first that differs decides. Against 1.2.3, a
// server 2.0.0 gives 1 on the major number alone, 1.3.0 gives 2, 0.9.9 gives 3 and 1.1.9 gives 4
// despite its higher build. 1.2.4 gives 5 with the build check on and enters the game with it off;
// the lower build 1.2.2 enters even with it on.
TEST_F(NotifyTest, VersionCheckEntersOnAMatchAndHandsEveryMismatchToTheHall) {
    // The app reports 1.2.3.
    struct Case {
        int major, minor, build;
        bool checkBuild;
        int verdict;  // 0: enter game
    };
    const Case cases[] = {
        {1, 2, 3, true, 0}, {1, 2, 2, true, 0}, {1, 2, 4, false, 0}, {1, 2, 4, true, 5},
        {2, 0, 0, true, 1}, {0, 9, 9, true, 3}, {1, 3, 0, true, 2},  {1, 1, 9, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.build));
        eng::UserDefault::getInstance()->setIntegerForKey("remindupdate", c.checkBuild ? 1 : 0);
        const _tagINTERNAL_VERSION none{};
        // Blanks the shared version record so that a status or number kept from the previous case
        // cannot satisfy the checks below.
        ICore::sharedCore()->impl()->updateAppVersion(&none);
        // A matching case ends with the enter request pending, and the next GC_CheckVersion would
        // then be refused and return 0.
        app.ClearPending();
        client.sent.clear();
        std::string ignored;
        ASSERT_EQ(connect->GC_CheckVersion(ignored), 1);
        answer(kOperateSucceeded, FakeGameServer::versionBody(c.major, c.minor, c.build));
        const _tagHALL_VERSION& kept = ICore::sharedCore()->impl()->hallVersion();
        if (c.verdict == 0) {
            ASSERT_EQ(client.sent.size(), 2u);
            EXPECT_EQ(client.last()->id, kEnterGame);
            EXPECT_EQ(app.GetPendingOp(), kOpEnterGame);
            EXPECT_EQ(kept.status, 0);
        } else {
            EXPECT_EQ(client.sent.size(), 1u);
            EXPECT_EQ(app.GetPendingOp(), kOpNone);
            EXPECT_EQ(kept.status, c.verdict);
            EXPECT_EQ(kept.major, c.major);
            EXPECT_EQ(kept.minor, c.minor);
            EXPECT_EQ(kept.build, c.build);
        }
    }
}

TEST_F(NotifyTest, AShortVersionAnswerIsReadOnlyAsFarAsItGoes) {
    std::string ignored;
    ASSERT_EQ(connect->GC_CheckVersion(ignored), 1);
    // Major 1 only: minor and build read as 0.
    answer(kOperateSucceeded, std::string("\x01\x00\x00\x00", 4));
    // The four bytes give 1.0.0. Against 1.2.3 the major numbers agree and minor 0 is below 2,
    // which is the verdict for an older minor number.
    EXPECT_EQ(ICore::sharedCore()->impl()->hallVersion().status, 4);
    EXPECT_EQ(ICore::sharedCore()->impl()->hallVersion().minor, 0);
}

// One request has three successful outcomes. A plain OK leaves the game not running, while the
// other two start it, and of the three just kEnterGameDXXW sets the DXXW value to 1.
TEST_F(NotifyTest, EnterPathsHandTheTableToTheModelAndTheScene) {
    std::string ignored;
    struct Case {
        int code;
        const char* sceneCall;
        int dxxw;
        bool running;
    };
    const Case cases[] = {
        {kEnterGameOK, "onEnterGameOk", 0, false},
        {kEnterGameDXXW, "OnEnterGameDXXW", 1, true},
        {kEnterGameIDLE, "OnEnterGameIDLE", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Puts each case back to a stopped game; otherwise the IDLE case would find the game still
        // running from the case before it and prove nothing.
        app.GameStop();
        // 7 is neither of the expected values, so a path that fails to write the value at all is
        // caught, also where 0 is expected.
        app.SetDXXW(7);
        app.calls.clear();
        scene->calls.clear();
        ASSERT_EQ(connect->GC_EnterGame(ignored), 1);
        answer(c.code, std::string(40, 'x'));
        EXPECT_TRUE(scene->called(c.sceneCall));
        EXPECT_EQ(app.IsDXXW(), c.dxxw);
        EXPECT_EQ(app.IsGameRunning() != 0, c.running);
        EXPECT_EQ(app.GetPendingOp(), kOpNone);
        if (c.code == kEnterGameOK) {
            EXPECT_EQ(app.calls, Strings{"OnEnterGameOK:40"});
        }
    }
    // The pulse runs every minute from then on.
    const std::size_t before = client.sent.size();
    eng::Director::getInstance()->advance(60.1);
    ASSERT_GT(client.sent.size(), before);
    EXPECT_EQ(client.last()->id, kGamePulse);
    EXPECT_EQ(testsupport::bodyInt(client.last()->body, 0), GameSession::kUserId);
}

TEST_F(NotifyTest, EnterRefusedAndEnterFailed) {
    std::string ignored;
    ASSERT_EQ(connect->GC_EnterGame(ignored), 1);
    answer(kOperateFailed);
    EXPECT_EQ(scene->calls, Strings{"enterGameFailed"});
    EXPECT_EQ(app.GetPendingOp(), kOpEnterGame);  // left set: the table is left
    scene->calls.clear();
    deliver(kEnterRefused);
    EXPECT_EQ(scene->calls, Strings{"enterGameFailed"});
}

// An answer must carry the pending sequence number and arrive while the operation is still
// pending. Each condition is broken in turn with the message code left the same, so nothing but
// the matching can tell the deliveries apart.
TEST_F(NotifyTest, AnswersAreMatchedByTheirSequenceNumber) {
    std::string ignored;
    ASSERT_EQ(connect->GC_AskReRandomTable(ignored), 1);
    // Another sequence, or an unsolicited message, is not the answer.
    deliver(kOperateSucceeded, {}, 2, client.lastSequence() + 1);
    deliver(kOperateSucceeded, {}, 1, 0);
    EXPECT_EQ(app.GetPendingOp(), kOpReRandomTable);
    EXPECT_FALSE(scene->called("askRandomTableOk"));
    answer(kOperateSucceeded);
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_TRUE(scene->called("askRandomTableOk"));
    // Once handled, a repeated answer matches nothing.
    scene->calls.clear();
    deliver(kOperateSucceeded, {}, 2, client.lastSequence());
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(NotifyTest, LeaveAnswers) {
    std::string ignored;
    // Without a leave pending, left-too-fast does nothing.
    deliver(kLeaveTooFast, BodyWriter().i32(0, 30));
    EXPECT_TRUE(scene->calls.empty());
    ASSERT_EQ(connect->GC_LeaveGameEx(ignored, GameSession::kUserId, GameSession::kChair), 1);
    // Delivered without naming a sequence number: this message is tied to the leave by the pending
    // operation, and the 30 at offset 0 is passed on to the scene.
    deliver(kLeaveTooFast, BodyWriter().i32(0, 30));
    EXPECT_EQ(scene->calls, Strings{"leaveGameTooFast(30)"});
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    scene->calls.clear();
    ASSERT_EQ(connect->GC_LeaveGameEx(ignored, GameSession::kUserId, GameSession::kChair), 1);
    answer(kOperateSucceeded);
    EXPECT_EQ(scene->calls, Strings{"leaveGameOk"});
    // Whatever the successful leave left pending would make the next GC_LeaveGameEx refuse to
    // send, so it is dropped by hand.
    app.ClearPending();
    ASSERT_EQ(connect->GC_LeaveGameEx(ignored, GameSession::kUserId, GameSession::kChair), 1);
    answer(kOperateFailed);
    EXPECT_TRUE(scene->called("leaveGameFailed"));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
}

TEST_F(NotifyTest, SafeBoxAndWelfareFailuresClearThePendingOperation) {
    std::string ignored;
    session.setRoom(GameSession::kConfigTakeDeposit, GameSession::kOptionPlayDeposit);
    ASSERT_EQ(connect->GC_TakeSafeDeposit(10, 1), 1);
    answer(60005, BodyWriter().i32(0, 1));
    EXPECT_EQ(scene->calls, (Strings{"safeBoxFailed(60005)", "stopUnexpectionAni"}));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    scene->calls.clear();
    ASSERT_EQ(connect->GC_GetWelfareConfig(ignored, 3), 1);
    answer(kErrorInfo, BodyWriter().text(16, "bad"));
    // Only the first call is compared here. The 19 fits the body length: text at offset 16 plus
    // the three bytes of "bad".
    EXPECT_EQ(scene->calls[0], "OnAfterGetWelConfig(0,19)");
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    // A success code is never taken for a failure.
    scene->calls.clear();
    ASSERT_EQ(connect->GC_LookSafeDeposit(), 1);
    answer(kOperateSucceeded, BodyWriter().i32(4, 500).i32(8, 1));
    EXPECT_EQ(scene->calls, (Strings{"onNotify(10)", "stopUnexpectionAni"}));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_EQ(scene->lastFields, 500 + 1 + 1);
    // Short replies reach the safe-box handlers zero-filled to their fields.
    ASSERT_EQ(connect->GC_LookSafeDeposit(), 1);
    // This one-byte body ends before offsets 4 and 8, which the full answer filled, so the fields
    // there read as 0 and not as the 500 and 1 of the last answer.
    answer(kOperateSucceeded, "\x01");
    EXPECT_EQ(scene->lastFields, 0);
    ASSERT_EQ(connect->GC_TakeSafeDeposit(10, 1), 1);
    answer(60095, "\x07\x00");
    EXPECT_EQ(scene->lastFields, 0);
}

TEST_F(NotifyTest, ASoloTableRebuildsTheSeatsWithinTheTableAndTheBody) {
    // The records are built to tell list index and chair field apart: the own player stands
    // second, at index 1, while his record says chair 2. They also name table 5, whereas the
    // notice names table 8.
    const std::vector<Player> players = {
        {1001, 0, 5, "east"}, {GameSession::kUserId, 2, 5, "me"}, {1003, 1, 5, "west"}, {1004, 0, 5, "extra"}};
    const std::string tail = BodyWriter().i32(0, 0x5a5a).str();
    // Four records at a 3-chair table: three are taken; the own chair is the
    // index of the own user id.
    deliver(kStartSoloTable, FakeGameServer::soloTableNotice(8, players, tail));
    EXPECT_EQ(scene->calls, Strings{"OnStartSoloTable"});
    GameData* data = session.data();
    EXPECT_EQ(data->getTablePlayers().size(), 3u);
    EXPECT_EQ(data->getChairNo(), 1);
    EXPECT_EQ(data->getTableNo(), 8);
    EXPECT_FALSE(data->isTablePlayer(1004));
    // A count beyond what the body carries takes the whole records only.
    std::string cut = FakeGameServer::soloTableNotice(9, players, {}, 3);
    // Room for two whole records of 136 bytes and 50 bytes of a third, while the notice claims
    // three. The partial record must be left out.
    cut.resize(kSoloTablePlayersAt + 136 * 2 + 50);
    deliver(kStartSoloTable, cut);
    EXPECT_EQ(data->getTablePlayers().size(), 2u);
    EXPECT_TRUE(data->isTablePlayer(GameSession::kUserId));
    // A negative count takes none.
    deliver(kStartSoloTable, FakeGameServer::soloTableNotice(9, players, {}, -5));
    EXPECT_TRUE(data->getTablePlayers().empty());
}

TEST_F(NotifyTest, APositionNoticeMovesTheUserAndReplacesThePlayers) {
    app.SetPending(3, kOpNewTableChair);
    const std::vector<Player> players = {{GameSession::kUserId, 2, 11, "me"}, {1002, 0, 11, "other"}};
    deliver(kUserPosition, FakeGameServer::userPosition(11, 2, players, {}, 99));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_EQ(scene->calls, Strings{"onUserPosition(11)"});
    GameData* data = session.data();
    EXPECT_EQ(data->getTableNo(), 11);
    EXPECT_EQ(data->getChairNo(), 2);
    EXPECT_EQ(data->getTablePlayers().size(), 2u);  // 99 named, 2 carried
    // Seats are found by the chair in the record and not by list position: index 0 holds the own
    // player, chair 0 the other one.
    EXPECT_EQ(data->getPlayerIDByChairNO(0), 1002);
}

TEST_F(NotifyTest, AChairTheTableDoesNotHaveIsNeverTheOwnChair) {
    const std::vector<Player> players = {{GameSession::kUserId, 2, 11, "me"}};
    // A position on a chair outside the table is refused as a whole.
    for (int chair : {-2, -1, 3, 9}) {
        // Three chairs make 0 to 2 the valid range, so -1 and 3 are the nearest values outside it
        // on either side.
        deliver(kUserPosition, FakeGameServer::userPosition(11, chair, players));
        EXPECT_EQ(session.data()->getChairNo(), GameSession::kChair) << chair;
        EXPECT_EQ(session.data()->getTableNo(), GameSession::kTable) << chair;
    }
    EXPECT_TRUE(scene->calls.empty());
    // A solo table that lists the own user beyond the table's chairs leaves
    // the own chair as it was.
    const std::vector<Player> four = {
        {1001, 0, 5, "east"}, {1002, 1, 5, "west"}, {1003, 2, 5, "north"}, {GameSession::kUserId, 3, 5, "me"}};
    // The own user is at index 3, one past the last chair of the table, so this index must not be
    // taken for his chair.
    deliver(kStartSoloTable, FakeGameServer::soloTableNotice(8, four));
    EXPECT_EQ(session.data()->getChairNo(), GameSession::kChair);
}

TEST_F(NotifyTest, PlayerArrivalsAndDepartures) {
    Player other{1002, 0, GameSession::kTable, "other", 500};
    deliver(kPlayerEnter, FakeGameServer::soloPlayer(other));
    EXPECT_EQ(scene->calls, Strings{"NTF_PlayerEnter(1002)"});
    // The same player again replaces his record instead of adding a second.
    other.deposit = 900;
    deliver(kPlayerEnter, FakeGameServer::soloPlayer(other));
    GameData* data = session.data();
    EXPECT_EQ(data->getTablePlayers().size(), 2u);
    EXPECT_EQ(data->getDepositByUserId(1002), 900);
    // A departure from another table is ignored; from this one, the seat goes.
    scene->calls.clear();
    deliver(kPlayerAbort, BodyWriter().i32(0, 1002).i32(4, 0).i32(28, GameSession::kTable + 1));
    EXPECT_TRUE(data->isTablePlayer(1002));
    deliver(kPlayerAbort, BodyWriter().i32(0, 1002).i32(4, 0).i32(28, GameSession::kTable));
    EXPECT_FALSE(data->isTablePlayer(1002));
    // The scene hears of both departures, also the one from the other table; the table check
    // guards the seat data and not these calls.
    EXPECT_EQ(scene->calls, (Strings{"onPlayerAbort(1002)", "NTF_PlayerAbort(1002)", "onPlayerAbort(1002)",
                                     "NTF_PlayerAbort(1002)"}));
    // While a game runs departures are not handled.
    scene->calls.clear();
    app.GameRun();
    deliver(kPlayerAbort, BodyWriter().i32(0, 1002).i32(28, GameSession::kTable));
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(NotifyTest, ServerTextsAreReadWithinTheirFields) {
    // An error text that fills its field and runs on.
    deliver(kErrorInfo, BodyWriter().text(16, std::string(300, 'e')));
    ASSERT_EQ(scene->calls.size(), 1u);
    EXPECT_EQ(scene->calls[0], "toast(" + std::string(256, 'e') + ",3)");
    scene->calls.clear();
    deliver(kErrorInfo, BodyWriter().text(16, "short"));
    EXPECT_EQ(scene->calls, Strings{"toast(short,3)"});

    // A broadcast: sender and message, each within its field.
    scene->calls.clear();
    // The sender field runs from 20 to 52 and is full, with the message starting right behind it.
    // A read that waited for a closing zero would run on and make "msg" part of the sender.
    deliver(kBroadCast, BodyWriter().i32(16, 1).text(20, std::string(32, 's')).text(52, "msg"));
    const std::string expected = formatText(GbText("[抽奖广播]来自:%s,信息:%s").c_str(), {std::string(32, 's'), "msg"});
    EXPECT_EQ(scene->calls, Strings{"toast(" + expected + ",3)"});
    scene->calls.clear();
    deliver(kBroadCast, BodyWriter().i32(16, 2).text(52, "msg"));
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(NotifyTest, LotteryResults) {
    // Result 0 with no prize shows the prize text alone.
    deliver(kLotteryDraw, BodyWriter().i32(4, 0).i32(8, 0).text(32, "none"));
    EXPECT_EQ(scene->calls, Strings{"dialogInfo(none)"});
    scene->calls.clear();
    deliver(kLotteryDraw,
            BodyWriter().i32(4, 1).i32(8, 50).i32(12, 2).i32(16, 1).i32(20, 9).i32(24, 3).i32(28, 4).text(32, "gold"));
    // The arguments are not in body order: after the name and the 50 come offsets 12, 20, 24 and
    // 28, and offset 16 is last.
    const std::string drawn =
        formatText(GbText("抽中%s%d\r\n剩余：%d, 已玩：%d,\r\n%d局一抽, \r\n最大：%d, 已用：%d").c_str(),
                   {"gold", 50, 2, 9, 3, 4, 1});
    EXPECT_EQ(scene->calls, Strings{"dialogInfo(" + drawn + ")"});
    scene->calls.clear();
    deliver(kLotteryRead, BodyWriter().i32(4, 2).i32(8, 9).i32(12, 3).i32(16, 4).i32(20, 1));
    const std::string state =
        formatText(GbText("剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d").c_str(), {2, 9, 3, 4, 1});
    EXPECT_EQ(scene->calls, Strings{"toast(" + state + ",3)"});
}

// The refusals turn raw amounts into the difference that matters: a limit of 1000 with 300 used
// leaves 700, 1000 required against 300 is 700 short, and 9000 against a maximum of 5000 is 4000
// too much.
TEST_F(NotifyTest, StartRefusalsAndLimits) {
    deliver(kDepositNotEnough, BodyWriter().i32(0, GameSession::kUserId));
    EXPECT_EQ(scene->calls,
              Strings{"showDialog(" + formatTextId("G_DEPOSIT_NOTENOUGH", {GameSession::kName}) + "|p-)"});
    scene->calls.clear();
    deliver(kTableBoutTooHigh, BodyWriter().i32(8, 12));
    EXPECT_EQ(scene->calls, Strings{"showDialog(" + formatTextId("G_TABLEBOUT_TOOHIGH", {12}) + "|p-)"});
    scene->calls.clear();
    deliver(kInputLimitDaily, BodyWriter().i32(0, 300).i32(4, 1000));
    EXPECT_EQ(scene->calls,
              (Strings{"showDialog(" + formatTextId("G_INPUTLIMIT_DAILY", {1000, 700}) + "|p-)", "limit(700)"}));
    scene->calls.clear();
    // Nothing remains of the limit (1000 - 1000 = 0), which selects the other text and leaves out
    // the limit call.
    deliver(kInputLimitDaily, BodyWriter().i32(0, 1000).i32(4, 1000));
    EXPECT_EQ(scene->calls, Strings{"showDialog(" + formatTextId("G_INPUTLIMIT_TOMORROW", {1000}) + "|--)"});
    scene->calls.clear();
    app.SetPending(4, kOpStartGame);
    deliver(kStartFailedNotEnough, BodyWriter().i32(8, 300).i32(12, 1000));
    deliver(kStartFailedTooHigh, BodyWriter().i32(8, 9000).i32(12, 5000));
    EXPECT_EQ(scene->calls, (Strings{"onStartFailed(700,0)", "onStartFailed(0,4000)"}));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    // Amounts whose difference an int cannot hold give the nearest it can.
    scene->calls.clear();
    deliver(kStartFailedNotEnough, BodyWriter().i32(8, 2000000000).i32(12, -2000000000));
    deliver(kStartFailedTooHigh, BodyWriter().i32(8, 2000000000).i32(12, -2000000000));
    // -2000000000 - 2000000000 is -4000000000, below the int range, and the reverse is 4000000000,
    // above it. Wrapped to 32 bits, the first would come out as 294967296, a positive shortfall.
    EXPECT_EQ(scene->calls, (Strings{"onStartFailed(-2147483648,0)", "onStartFailed(0,2147483647)"}));
}

TEST_F(NotifyTest, CardNoticesOfTheOwnChairEndTheOperation) {
    std::string ignored;
    _tagCARDS_THROW th{};
    // The return value says nothing here, since ThrowCard answers 0 even when it sends; the
    // pending operation shows that the throw went out.
    connect->ThrowCard(ignored, &th);
    ASSERT_EQ(app.GetPendingOp(), kOpThrowCards);
    answer(kOperateSucceeded);
    EXPECT_TRUE(scene->called("RSP_CardsThrow"));
    EXPECT_EQ(app.GetPendingOp(), kOpThrowCards);   // until the throw notice
    deliver(kCardsThrow, BodyWriter().i32(12, 0));  // another chair's
    EXPECT_EQ(app.GetPendingOp(), kOpThrowCards);
    // Offset 12 names the chair, and the own chair is what ends the operation. The 1000 at offset
    // 60 has no bytes behind it, and the notice must still be handled within the body it has.
    deliver(kCardsThrow, BodyWriter().i32(12, GameSession::kChair).i32(60, 1000));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_TRUE(scene->called("NTF_CardsThrow(1)"));
    // A failed throw asks for the table again.
    connect->ThrowCard(ignored, &th);
    answer(kOperateFailed);
    EXPECT_EQ(client.last()->id, kGetTableInfo);
    EXPECT_EQ(app.GetPendingOp(), kOpTableInfo);
    // The table answer re-enters the table; its failure leaves it.
    answer(kOperateSucceeded);
    EXPECT_TRUE(scene->called("OnEnterGameDXXW"));
    connect->GC_GetTableInfo();
    answer(kOperateFailed);
    EXPECT_TRUE(scene->called("getTableInfoFailed"));
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
}

TEST_F(NotifyTest, TheResyncFilterDropsStaleCardNoticesOnly) {
    scene->setResyncPending(true);
    deliver(kCardsThrow, BodyWriter().i32(12, 2));
    deliver(kCardsPass, BodyWriter().i32(8, 2));
    deliver(kAuctionFinished, BodyWriter().i32(0, 2));
    EXPECT_TRUE(scene->calls.empty());
    deliver(kGameMsg, FakeGameServer::gameMessage(1, 2, 19840341, "abcd"));
    deliver(kStartGameNotify, BodyWriter().i32(12, 2));
    EXPECT_EQ(scene->calls, Strings{"NTF_StartGame(2)"});
    scene->setResyncPending(false);
    // The same pass notice that was dropped above; now it arrives, so it was the flag that held it
    // back.
    deliver(kCardsPass, BodyWriter().i32(8, 2));
    EXPECT_TRUE(scene->called("NTF_CardsPass(2)"));
}

TEST_F(NotifyTest, WaitForATableOnlyOutsideAGame) {
    deliver(kWaitArrangeTable);
    EXPECT_EQ(scene->calls, Strings{"NTF_WaitArrageTable"});
    app.GameRun();
    deliver(kWaitArrangeTable);
    EXPECT_EQ(scene->calls.size(), 1u);
}
