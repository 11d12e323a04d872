// The game-server requests: their bodies and operation codes, the one
// pending operation, requests the client cannot send, and the spinner.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/tests/GameTestScene.h"

using namespace fwtest;
using namespace gamemsg;
using testsupport::bodyInt;
using testsupport::bodyText;
using testsupport::GameSession;

namespace {

constexpr int kGameId = 0;  // the configuration's default game id

class RequestTest : public TableTest {};

// The room configuration is overridden so that these tests start in a solo room that also allows
// safe-box moves; the plain fixture's room permits neither those moves nor the background reports.
class SoloRequestTest : public TableTest {
protected:
    int roomConfigs() override { return GameSession::kConfigSolo | GameSession::kConfigTakeDeposit; }
};

std::string hardId() { return std::string(31, '0'); }

// The four session numbers most bodies begin with.
void expectHead(const std::string& body) {
    EXPECT_EQ(bodyInt(body, 0), GameSession::kUserId);
    EXPECT_EQ(bodyInt(body, 4), GameSession::kRoomId);
    EXPECT_EQ(bodyInt(body, 8), GameSession::kTable);
    EXPECT_EQ(bodyInt(body, 12), GameSession::kChair);
}

}  // namespace

// Each row sends one request from a cleared state, and the loop checks the same things for all:
// result 1, message id, exact body size, the echo flag, and the pending operation with the
// client's sequence number. The row's own check then reads single fields by their offset.
TEST_F(RequestTest, AnswerExpectingRequestsHaveTheirBodiesAndOperations) {
    std::string t;
    struct Case {
        const char* name;
        std::function<int()> send;
        int id;
        std::size_t size;
        int op;
        // May be null, as in the look-back and random-key rows; the loop then makes just its
        // common checks.
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"check version", [&] { return connect->GC_CheckVersion(t); }, kCheckVersion, 48, kOpCheckVersion,
         [](const std::string& b) {
             EXPECT_EQ(b.substr(0, 4), std::string("AND\0", 4));
             // Starts at 3 to take in the zero after AND, so the remaining 45 of the 48 bytes have
             // to be zero.
             EXPECT_EQ(b.find_first_not_of('\0', 3), std::string::npos);
         }},
        {"enter game", [&] { return connect->GC_EnterGame(t); }, kEnterGame, 108, kOpEnterGame,
         [](const std::string& b) {
             EXPECT_EQ(bodyInt(b, 0), GameSession::kUserId);
             // The own record's user type, as the session data keeps it.
             EXPECT_EQ(bodyInt(b, 4),
                       GameData::sharedGameData()->getGamePlayerByUserID(GameSession::kUserId)->nUserType);
             // Tests bits and not equality, because the stored user type may hold other flags
             // besides this one.
             EXPECT_NE(bodyInt(b, 4) & GameSession::kUserType, 0);
             EXPECT_EQ(bodyInt(b, 8), kGameId);
             EXPECT_EQ(bodyInt(b, 12), GameSession::kRoomId);
             EXPECT_EQ(bodyInt(b, 16), GameSession::kTable);
             EXPECT_EQ(bodyInt(b, 20), GameSession::kChair);
             EXPECT_EQ(bodyText(b, 24, 32), hardId());
             // The field covers offsets 24 to 55: the 31 characters fill 24 to 54, and the closing
             // zero takes the last byte.
             EXPECT_EQ(b[55], '\0');
             EXPECT_EQ(bodyInt(b, 56), 0);
         }},
        {"leave", [&] { return connect->GC_LeaveGameEx(t, 99, 2); }, kLeaveGameEx, 96, kOpLeaveGame,
         [](const std::string& b) {
             // The 99 and chair 2 of the call land at offsets 0 and 12, while offsets 24 and 28
             // hold the own chair and user. Arguments that differ from the session's values make a
             // mix-up of the two visible.
             EXPECT_EQ(bodyInt(b, 0), 99);
             EXPECT_EQ(bodyInt(b, 4), GameSession::kRoomId);
             EXPECT_EQ(bodyInt(b, 8), GameSession::kTable);
             EXPECT_EQ(bodyInt(b, 12), 2);
             EXPECT_EQ(bodyInt(b, 20), GameSession::kTable);
             EXPECT_EQ(bodyInt(b, 24), GameSession::kChair);
             EXPECT_EQ(bodyInt(b, 28), GameSession::kUserId);
             EXPECT_EQ(bodyText(b, 32, 32), hardId());
         }},
        {"query break", [&] { return connect->GC_QueryBreak(); }, kQueryBreak, 32, kOpQueryBreak, expectHead},
        {"start", [&] { return connect->GC_StartGameEx(t); }, kStartGameEx, 32, kOpStartGame, expectHead},
        {"new table", [&] { return connect->GC_AskNewTableChair(t); }, kAskNewTableChair, 32, kOpNewTableChair,
         expectHead},
        {"welfare config", [&] { return connect->GC_GetWelfareConfig(t, 6); }, kGetWelfareConfig, 320, kOpWelfareConfig,
         [](const std::string& b) {
             expectHead(b);
             EXPECT_EQ(bodyInt(b, 20), 6);
             EXPECT_EQ(bodyInt(b, 284), 1);
         }},
        {"apply welfare", [&] { return connect->GC_ApplyWelfareEx(t, 8, 1); }, kApplyWelfareEx, 136, kOpApplyWelfare,
         [](const std::string& b) {
             expectHead(b);
             EXPECT_EQ(bodyText(b, 16, 32), GameSession::kName);
             EXPECT_EQ(bodyInt(b, 52), 8);
             EXPECT_EQ(bodyInt(b, 56), 1);
             EXPECT_EQ(bodyInt(b, 68), 1);
             EXPECT_EQ(bodyText(b, 72, 32), hardId());
         }},
        {"look safe box", [&] { return connect->GC_LookSafeDeposit(); }, kLookSafeDeposit, 76, kOpLookSafeDeposit,
         [](const std::string& b) {
             EXPECT_EQ(bodyInt(b, 0), GameSession::kUserId);
             EXPECT_EQ(bodyInt(b, 4), kGameId);
             EXPECT_EQ(bodyText(b, 12, 32), hardId());
         }},
        {"look back", [&] { return connect->GC_LookBackDeposit(); }, kLookBackDeposit, 76, kOpLookBackDeposit, nullptr},
        {"random key", [&] { return connect->GC_TakeRndKey(); }, kTakeRndKey, 76, kOpTakeRndKey, nullptr},
        {"table info", [&] { return connect->GC_GetTableInfo(); }, kGetTableInfo, 32, kOpTableInfo, expectHead},
        {"re-random", [&] { return connect->GC_AskReRandomTable(t); }, kAskReRandomTable, 32, kOpReRandomTable,
         expectHead},
        {"auction", [&] { return connect->AuctionBanker(true, 9); }, kAuctionBanker, 40, kOpAuctionBanker,
         [](const std::string& b) {
             expectHead(b);
             EXPECT_EQ(bodyInt(b, 16), 1);
             EXPECT_EQ(bodyInt(b, 20), 9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before left its operation pending, and a request such as enter game would refuse
        // to send in that state.
        app.ClearPending();
        // Without this, last() would return the previous row's message if a request sent nothing,
        // and the null check would pass.
        client.sent.clear();
        EXPECT_EQ(c.send(), 1);
        ASSERT_NE(client.last(), nullptr);
        EXPECT_EQ(client.last()->id, c.id);
        EXPECT_EQ(client.last()->body.size(), c.size);
        EXPECT_TRUE(client.last()->echo);
        EXPECT_EQ(app.GetPendingOp(), c.op);
        EXPECT_EQ(app.GetPendingSeq(), client.lastSequence());
        if (c.check) c.check(client.last()->body);
    }
}

// A pending version check meets three kinds of request: those that refuse, those that send without
// touching the pending state, and those that send and take it over. The return value does not tell
// which kind a request belongs to, so the message count, the operation and the sequence are
// checked too.
TEST_F(RequestTest, ASecondRequestIsRefusedWhileOneIsPendingExceptThoseLetThrough) {
    std::string t;
    ASSERT_EQ(connect->GC_CheckVersion(t), 1);
    const int seq = app.GetPendingSeq();
    const std::size_t before = client.sent.size();
    // Refused, each with its own answer.
    const std::pair<const char*, std::function<int()>> refused[] = {
        {"enter", [&] { return connect->GC_EnterGame(t); }},
        {"version", [&] { return connect->GC_CheckVersion(t); }},
        {"leave", [&] { return connect->GC_LeaveGameEx(t, 1, 1); }},
        {"query break", [&] { return connect->GC_QueryBreak(); }},
        {"welfare", [&] { return connect->GC_GetWelfareConfig(t, 1); }},
        {"apply", [&] { return connect->GC_ApplyWelfareEx(t, 1, 0); }},
        {"look", [&] { return connect->GC_LookSafeDeposit(); }},
        {"key", [&] { return connect->GC_TakeRndKey(); }},
        {"lottery", [&] { return connect->GC_DrawLottery(); }},
        {"plain leave", [&] { return connect->GC_LeaveGame(1, 1) - 1; }},  // answers 1 but sends nothing
        {"throw",
         [&] {
             _tagCARDS_THROW th{};
             return connect->ThrowCard(t, &th);
         }},
        {"pass",
         [&] {
             _tagCARDS_PASS p{};
             return connect->PassCard(t, &p);
         }},
    };
    // For throw and pass the 0 is no proof, since they answer 0 when they send as well; the
    // unchanged message count below covers them.
    for (const auto& r : refused) EXPECT_EQ(r.second(), 0) << r.first;
    // These two answer 1 while refusing.
    EXPECT_EQ(connect->GC_StartGameEx(t), 1);
    EXPECT_EQ(connect->GC_AskNewTableChair(t), 1);
    EXPECT_EQ(client.sent.size(), before);
    EXPECT_EQ(app.GetPendingOp(), kOpCheckVersion);
    // With operation and sequence both untouched, the answer to the version check can still be
    // matched.
    EXPECT_EQ(app.GetPendingSeq(), seq);

    // Requests without an answer go out regardless.
    EXPECT_EQ(connect->GC_SendGamePulse(), 1);
    EXPECT_EQ(connect->GC_ChatToTableEx("hi"), 1);
    EXPECT_EQ(connect->GC_StartGame(t), 1);
    EXPECT_EQ(client.sent.size(), before + 3);
    EXPECT_EQ(app.GetPendingOp(), kOpCheckVersion);

    // The re-random and auction requests are not tested against the pending
    // operation; the table request replaces it.
    EXPECT_EQ(connect->GC_AskReRandomTable(t), 1);
    EXPECT_EQ(app.GetPendingOp(), kOpReRandomTable);
    // Goes out while the re-random request is still unanswered and takes its place, so an answer
    // to the re-random would no longer find its operation.
    EXPECT_EQ(connect->AuctionBanker(false, 0), 1);
    EXPECT_EQ(app.GetPendingOp(), kOpAuctionBanker);
    ASSERT_EQ(connect->GC_GetTableInfo(), 1);
    EXPECT_EQ(app.GetPendingOp(), kOpTableInfo);
    EXPECT_EQ(app.GetPendingSeq(), client.lastSequence());
}

// An operation left behind by a failed send would block the requests after it, as no answer could
// come to clear it. A failure therefore has to leave both operation and sequence at their empty
// values.
TEST_F(RequestTest, ARequestTheClientCannotSendLeavesNothingPending) {
    std::string t;
    client.connected = false;
    EXPECT_EQ(connect->GC_CheckVersion(t), 0);
    EXPECT_EQ(connect->GC_EnterGame(t), 0);
    EXPECT_EQ(connect->GC_GetTableInfo(), 0);
    EXPECT_EQ(connect->GC_QueryBreak(), 0);
    EXPECT_EQ(connect->GC_SendGamePulse(), 0);
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_EQ(app.GetPendingSeq(), 0);
    // No spinner check was scheduled for them.
    EXPECT_FALSE(eng::Director::getInstance()->getScheduler()->isScheduled(
        schedule_selector(BaseGame::unexpectCallback), scene));
    // Once connected, the next request goes out.
    client.connected = true;
    EXPECT_EQ(connect->GC_CheckVersion(t), 1);
    EXPECT_EQ(app.GetPendingOp(), kOpCheckVersion);
}

TEST_F(RequestTest, SoloRoomsAddTheOwnPlayerToEnterGame) {
    std::string t;
    ASSERT_EQ(connect->GC_EnterGame(t), 1);
    EXPECT_EQ(client.last()->body.size(), 108u);
    session.setRoom(GameSession::kConfigSolo, GameSession::kOptionPlayDeposit);
    app.ClearPending();
    ASSERT_EQ(connect->GC_EnterGame(t), 1);
    const std::string& b = client.last()->body;
    // 244 is the 108-byte request plus one player record of 136 bytes; the offsets below are
    // written as 108 plus the place within that record.
    ASSERT_EQ(b.size(), 244u);
    EXPECT_EQ(bodyInt(b, 108 + 0), GameSession::kUserId);
    EXPECT_EQ(bodyInt(b, 108 + 16), GameSession::kChair);
    EXPECT_EQ(bodyText(b, 108 + 36, 32), GameSession::kName);
    EXPECT_EQ(bodyInt(b, 108 + 84), GameSession::kDeposit);
}

TEST_F(RequestTest, ChatTextIsCutToItsFieldAndFollowedByZeros) {
    const std::string longText(100, 'a');
    ASSERT_EQ(connect->GC_ChatToTableEx(longText.c_str()), 1);
    const std::string& b = client.last()->body;
    ASSERT_EQ(b.size(), 128u);
    EXPECT_FALSE(client.last()->echo);
    expectHead(b);
    EXPECT_EQ(bodyText(b, 16, 32), hardId());
    // Of the 100 characters 62 are kept. The field begins at 48, so the text ends at 110 and 18
    // zeros fill the body up to 128.
    EXPECT_EQ(b.substr(48, 62), std::string(62, 'a'));
    EXPECT_EQ(b.substr(110), std::string(18, '\0'));
}

// The body of a throw is as long as its number of cards requires: 64 bytes up to and including the
// count at offset 60, then 4 for each card. Three cards give 64 + 12 = 76, with the third id at
// offset 72.
TEST_F(RequestTest, ThrowAndPassSendTheCallersRecords) {
    std::string t;
    _tagCARDS_THROW th{};
    th.nChairNO = GameSession::kChair;
    th.unite.nCardCount = 3;
    th.unite.nCardIDs[0] = 7;
    th.unite.nCardIDs[2] = 9;
    EXPECT_EQ(connect->ThrowCard(t, &th), 0);  // answers 0 also when sent
    ASSERT_EQ(client.last()->id, kThrowCards);
    EXPECT_EQ(client.last()->body.size(), 76u);
    EXPECT_EQ(bodyInt(client.last()->body, 60), 3);
    EXPECT_EQ(bodyInt(client.last()->body, 72), 9);
    EXPECT_EQ(app.GetPendingOp(), kOpThrowCards);
    // A count beyond the record is sent as the record holds it.
    app.ClearPending();
    th.unite.nCardCount = 1000;
    connect->ThrowCard(t, &th);
    // The claimed 1000 is held to 64 entries: 64 + 256 = 320 bytes. Taking the count at its word
    // would read far past the record.
    EXPECT_EQ(client.last()->body.size(), 64u + 4 * 64);

    // The throw was not answered, so it is still pending and would stop the pass.
    app.ClearPending();
    _tagCARDS_PASS pass{};
    pass.nChairNO = 2;
    EXPECT_EQ(connect->PassCard(t, &pass), 0);
    ASSERT_EQ(client.last()->id, kPassCards);
    EXPECT_EQ(client.last()->body.size(), 56u);
    EXPECT_EQ(app.GetPendingOp(), kOpPassCards);
}

TEST_F(RequestTest, WelfareAndLotteryRefusals) {
    std::string t;
    // With 2 as its last argument the request is turned down before sending, while the same
    // request with 1 goes out in the table of requests above.
    EXPECT_EQ(connect->GC_ApplyWelfareEx(t, 1, 2), 0);
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_EQ(connect->GC_DrawLottery(), 1);
    const std::string& b = client.last()->body;
    EXPECT_EQ(b.size(), 428u);
    // The draw asks for no echo and sets no pending operation, although it does refuse to go out
    // while another operation is pending.
    EXPECT_FALSE(client.last()->echo);
    EXPECT_EQ(bodyText(b, 28, 32), GameSession::kName);
    EXPECT_EQ(bodyText(b, 60, 32), hardId());
    EXPECT_EQ(bodyInt(b, 360), 3);
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
}

// The refusal happens on the client and is reported to the scene with code 60017. This differs
// from a refusal because of a pending operation, which answers 0 without a scene call.
TEST_F(RequestTest, SafeBoxMovesNeedARoomThatAllowsThem) {
    EXPECT_EQ(connect->GC_TakeSafeDeposit(100, 5), 0);
    EXPECT_EQ(connect->GC_SaveDeposit(100), 0);
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(scene->calls, (Strings{"safeBoxFailed(60017)", "safeBoxFailed(60017)"}));
}

TEST_F(SoloRequestTest, SafeBoxMovesCarryAmountKeyDepositAndDirection) {
    struct Case {
        std::function<int()> send;
        int id;
        int op;
        int key;
        // 2 for the two requests that take a deposit out, 1 for the two that save one. The save
        // calls have no key argument, and their key field is 0.
        int direction;
    };
    const Case cases[] = {
        {[&] { return connect->GC_TakeSafeDeposit(100, 5); }, kTakeSafeDeposit, kOpTakeSafeDeposit, 5, 2},
        {[&] { return connect->GC_TakeBackDeposit(100, 6); }, kTakeBackDeposit, kOpTakeBackDeposit, 6, 2},
        {[&] { return connect->GC_SaveDeposit(100); }, kSaveDeposit, kOpSaveDeposit, 0, 1},
        {[&] { return connect->GC_SaveBackDeposit(100); }, kSaveBackDeposit, kOpSaveBackDeposit, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app.ClearPending();
        ASSERT_EQ(c.send(), 1);
        const std::string& b = client.last()->body;
        EXPECT_EQ(client.last()->id, c.id);
        EXPECT_EQ(b.size(), 112u);
        EXPECT_EQ(bodyInt(b, 0), GameSession::kUserId);
        EXPECT_EQ(bodyInt(b, 8), GameSession::kRoomId);
        EXPECT_EQ(bodyInt(b, 12), GameSession::kTable);
        EXPECT_EQ(bodyInt(b, 16), GameSession::kChair);
        EXPECT_EQ(bodyInt(b, 20), 100);
        EXPECT_EQ(bodyInt(b, 24), c.key);
        EXPECT_EQ(bodyText(b, 48, 32), hardId());
        EXPECT_EQ(bodyInt(b, 80), GameSession::kDeposit);
        EXPECT_EQ(bodyInt(b, 84), c.direction);
        EXPECT_EQ(app.GetPendingOp(), c.op);
        // With it pending the next one answers 0 silently.
        EXPECT_EQ(c.send(), 0);
    }
    EXPECT_TRUE(scene->calls.empty());
}

// Three things can hold a report back: a running game (background only), a ready own chair, and a
// pending operation. Each is set on its own and the one before it undone first, so one cause at a
// time is tested.
TEST_F(SoloRequestTest, BackgroundAndForegroundReportsOnlyInSoloRoomsWhileNotReady) {
    EXPECT_EQ(connect->GC_AppEnterBackground(), 1);
    EXPECT_EQ(client.last()->id, kAppEnterBackground);
    EXPECT_EQ(client.last()->body.size(), 40u);
    // Goes through directly after the background report, so that report cannot have left an
    // operation pending.
    EXPECT_EQ(connect->GC_AppEnterForeground(), 1);
    EXPECT_EQ(client.last()->id, kAppEnterForeground);
    // A running game keeps only the background report back.
    app.GameRun();
    EXPECT_EQ(connect->GC_AppEnterBackground(), 0);
    EXPECT_EQ(connect->GC_AppEnterForeground(), 1);
    app.GameStop();
    // A ready own chair, or a pending operation, keeps both back.
    app.info.ready[GameSession::kChair] = 1;
    EXPECT_EQ(connect->GC_AppEnterBackground(), 0);
    EXPECT_EQ(connect->GC_AppEnterForeground(), 0);
    app.info.ready[GameSession::kChair] = 0;
    app.SetPending(1, kOpTableInfo);
    EXPECT_EQ(connect->GC_AppEnterForeground(), 0);
}

// No game is started and nothing is pending here, so the kind of room is what holds both reports
// back.
TEST_F(RequestTest, BackgroundReportsStayBackOutsideSoloRooms) {
    EXPECT_EQ(connect->GC_AppEnterBackground(), 0);
    EXPECT_EQ(connect->GC_AppEnterForeground(), 0);
    EXPECT_TRUE(client.sent.empty());
}

TEST_F(RequestTest, TheFreeGameMessageCarriesItsHeadAndPayload) {
    const int card = 17;
    EXPECT_GT(scene->REQ_SendMsgToServer(19840341, sizeof card, const_cast<int*>(&card), 0), 0);
    const std::string& b = client.last()->body;
    EXPECT_EQ(client.last()->id, kSendGameMsg);
    EXPECT_FALSE(client.last()->echo);
    // 20 bytes of head plus the 4-byte card; the payload length itself stands at offset 16.
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(bodyInt(b, 0), GameSession::kRoomId);
    EXPECT_EQ(bodyInt(b, 4), GameSession::kUserId);
    EXPECT_EQ(bodyInt(b, 8), 19840341);
    EXPECT_EQ(bodyInt(b, 12), 0);
    EXPECT_EQ(bodyInt(b, 16), 4);
    EXPECT_EQ(bodyInt(b, 20), card);
    // An empty message is the head alone; a suppressed one sends nothing.
    scene->REQ_SendMsgToServer(19840327, 0, nullptr, 0);
    EXPECT_EQ(client.last()->body.size(), 20u);
    const std::size_t sent = client.sent.size();
    EXPECT_EQ(scene->REQ_SendMsgToServer(19840327, 0, nullptr, 1), 0);
    EXPECT_EQ(client.sent.size(), sent);
    // Free messages await no answer, so sending them does not block the next request.
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
}

// The check falls due two seconds after the request and goes by whether an operation is pending at
// that moment. Here the operation is cleared after 1 s, and at 2.5 s no spinner has appeared.
TEST_F(RequestTest, TheSpinnerShowsOnlyForAnAnswerStillAwaitedAfterTwoSeconds) {
    std::string t;
    eng::Director* director = eng::Director::getInstance();
    ASSERT_EQ(connect->GC_CheckVersion(t), 1);
    director->advance(1.0);
    app.ClearPending();  // answered within 2 s
    director->advance(1.5);
    EXPECT_FALSE(scene->isUnexpectionShown());

    ASSERT_EQ(connect->GC_CheckVersion(t), 1);
    director->advance(2.1);
    EXPECT_TRUE(scene->isUnexpectionShown());
    // Still unanswered 20 s later: the connection is dropped and the slow
    // network is reported.
    const int disconnects = client.disconnects;
    // This wait is counted from the spinner and not from the request, which is 22.2 s old by the
    // end of it.
    director->advance(20.1);
    EXPECT_FALSE(scene->isUnexpectionShown());
    EXPECT_EQ(client.disconnects, disconnects + 1);
    EXPECT_TRUE(scene->called("showDialog(" + std::string(StringUtils::getStringById("G_NETWORKSPEED_SLOW")) + "|p-)"));
}
