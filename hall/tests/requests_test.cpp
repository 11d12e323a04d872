/*
 * Sends requests through a CoreImpl and inspects what two capturing clients, one for the hall and
 * one for the room, recorded. The fixture supplies core_, both clients and d_, which feeds device
 * and app values to the core and logs its callbacks as text. A typical test sets values on d_ or
 * the logon result, calls one request method, then reads the last message back as a packed struct
 * or by byte offset. Other tests cover the bookkeeping around a send: pending operation and
 * sequence, the waiting overlay, reconnection and the pulse timer. The key calculation is static
 * and is tested without the fixture.
 */
#include <functional>
#include <vector>

#include "engine/GLView.h"
#include "engine/UserDefault.h"
#include "hall/tests/CoreFixture.h"

using namespace hallmsg;
using halltest::as;
using testsupport::bodyInt;
using testsupport::bodyText;
using testsupport::CapturingClient;

namespace {

class RequestsTest : public halltest::CoreTest {};

// One row of the request table. The room flag selects the client that must receive the message and
// also which pending pair is read afterwards, and size is the exact body length in bytes.
struct RequestCase {
    const char* name;
    std::function<void(CoreImpl*)> send;
    bool room;
    int id;
    std::size_t size;
    bool echo;
    int op;        // pending operation afterwards (-1: not recorded)
    bool overlay;  // the waiting overlay is shown
};

TEST_F(RequestsTest, IdsSizesWaitsAndOperations) {
    // Zeroed input for the getWebSign row, whose lambda captures it by reference; it has to live
    // as long as the table.
    _tagUSER_ACTIVATE activate{};
    // In these rows echo is false exactly where op is -1, so a request that wants an answer is
    // also one that gets recorded. getServerLists and getUpdateServer share id 30010 and size 32,
    // yet only the second waits. getNewTable and askEnterGame wait without showing the overlay.
    const RequestCase cases[] = {
        {"checkVersion", [](CoreImpl* c) { c->checkVersion(); }, false, 30002, 64, true, 13, true},
        {"getServerLists", [](CoreImpl* c) { c->getServerLists(); }, false, 30010, 32, false, -1, false},
        {"getUpdateServer", [](CoreImpl* c) { c->getUpdateServer(); }, false, 30010, 32, true, 14, true},
        {"fetchAreas", [](CoreImpl* c) { c->fetchAreas(); }, false, 30011, 36, true, 2, true},
        {"fetchRooms", [](CoreImpl* c) { c->fetchRooms(7); }, false, 30012, 32, true, 3, true},
        {"getDXXWRoom", [](CoreImpl* c) { c->getDXXWRoom(5); }, false, 30013, 64, false, -1, false},
        {"getLevel", [](CoreImpl* c) { c->getLevel(); }, false, 30015, 20, false, -1, false},
        {"getAssistSvr", [](CoreImpl* c) { c->getAssistSvr(); }, false, 30016, 52, true, 38, true},
        {"login", [](CoreImpl* c) { c->login("name", "secret1"); }, false, 30100, 288, true, 1, true},
        {"logoff", [](CoreImpl* c) { c->logoff(); }, false, 30101, 128, false, -1, false},
        {"getRndKey", [](CoreImpl* c) { c->getRndKey(); }, false, 30120, 100, true, 12, true},
        {"getWebSign", [&](CoreImpl* c) { c->getWebSign(activate); }, false, 30121, 352, true, 30, true},
        {"signUp", [](CoreImpl* c) { c->signUp("name", "pw", 1, 0, 0); }, false, 30140, 352, true, 15, true},
        {"resetPassword", [](CoreImpl* c) { c->resetPassword("n", "p"); }, false, 30141, 316, true, 27, true},
        {"quickSignup", [](CoreImpl* c) { c->quickSignup(); }, false, 30142, 216, true, 34, true},
        {"regNickInfo", [](CoreImpl* c) { c->regNickInfo(1); }, false, 30143, 72, true, 35, true},
        {"modifyUserName", [](CoreImpl* c) { c->modifyUserName(1, "n"); }, false, 30144, 148, true, 24, true},
        {"queryUserName", [](CoreImpl* c) { c->queryUserName("n"); }, false, 30160, 88, true, 16, true},
        {"querySafeDeposit", [](CoreImpl* c) { c->querySafeDeposit(1); }, false, 30161, 52, true, 6, true},
        {"queryUserGameInfo", [](CoreImpl* c) { c->queryUserGameInfo(1); }, false, 30162, 64, true, 18, true},
        {"querySalaryDeposit", [](CoreImpl* c) { c->querySalaryDeposit(1); }, false, 30163, 52, true, 19, true},
        {"queryBackDeposit", [](CoreImpl* c) { c->queryBackDeposit(1); }, false, 30164, 52, true, 7, true},
        {"queryMember", [](CoreImpl* c) { c->queryMember(1); }, false, 30165, 56, true, 17, true},
        {"moveSaveDeposit", [](CoreImpl* c) { c->moveSaveDeposit(5, 6); }, false, 30180, 104, true, 8, true},
        {"transferSafeDeposit", [](CoreImpl* c) { c->transferSafeDeposit(5); }, false, 30181, 112, true, 10, true},
        {"takeSalaryDeposit", [](CoreImpl* c) { c->takeSalaryDeposit(1, 5); }, false, 30182, 76, true, 26, true},
        {"moveBackDeposit", [](CoreImpl* c) { c->moveBackDeposit(5, 6); }, false, 30184, 104, true, 9, true},
        {"transferBackDeposit", [](CoreImpl* c) { c->transferBackDeposit(5); }, false, 30185, 112, true, 11, true},
        {"queryWealth", [](CoreImpl* c) { c->queryWealth(1); }, false, 30190, 88, true, 20, true},
        {"exchangeWealth", [](CoreImpl* c) { c->exchangeWealth(1, 2.5); }, false, 30191, 88, true, 25, true},
        {"httpGetRequest", [](CoreImpl* c) { c->httpGetRequest(1, "http://x/", 41); }, false, 30200, 1100, true, 41,
         true},
        {"updateUserSpecifyInfo", [](CoreImpl* c) { c->updateUserSpecifyInfo(1, 2); }, false, 30210, 76, true, 36,
         true},
        {"enterRoom", [](CoreImpl* c) { c->enterRoom(1, 2, 3); }, true, 30500, 256, true, 4, true},
        {"getNewTable", [](CoreImpl* c) { c->getNewTable(1, 2, -1); }, true, 30520, 72, true, 28, false},
        {"askEnterGame", [](CoreImpl* c) { c->askEnterGame(2); }, true, 30521, 64, true, 29, false},
        {"refreshMember", [](CoreImpl* c) { c->refreshMember(1, 2, 3); }, true, 30522, 60, false, -1, false},
        {"checkGameVersion", [](CoreImpl* c) { c->checkGameVersion(); }, true, 30523, 80, true, 37, true},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pending state must not leak between rows: checkVersion records operation 13, and the
        // getServerLists row right after it expects 0.
        core_->clearStatus();
        d_.clear();
        CapturingClient& client = c.room ? room_ : hall_;
        // The clients keep their messages across rows, so the count is compared with the value
        // before the call. The assertion below also guarantees that last() is the message of this
        // row.
        const std::size_t before = client.sent.size();
        c.send(core_);
        ASSERT_EQ(client.sent.size(), before + 1);
        EXPECT_EQ(client.last()->id, c.id);
        EXPECT_EQ(client.last()->body.size(), c.size);
        EXPECT_EQ(client.last()->echo, c.echo);
        const int op = c.room ? core_->pendingRoomOperation() : core_->pendingHallOperation();
        const int seq = c.room ? core_->pendingRoomSequence() : core_->pendingHallSequence();
        if (c.op >= 0) {
            EXPECT_EQ(op, c.op);
            // The recorded sequence has to be the one the client gave to this very message, not
            // merely some nonzero number.
            EXPECT_EQ(seq, client.lastSequence());
        } else {
            EXPECT_EQ(op, 0);
            EXPECT_EQ(seq, 0);
        }
        // The operation is the first argument of the logged callback, so the checkVersion row
        // looks for "onShowWaitingProcess(13,1,15)".
        EXPECT_EQ(d_.called("onShowWaitingProcess(" + std::to_string(c.op) + ",1,15)"), c.overlay);
    }
}

// With null clients a request leaves no trace: no callback and a pending sequence of 0. This
// differs from a room client that exists but is not connected, where -1 is recorded.
TEST_F(RequestsTest, RequestsWithoutAClientAreDropped) {
    core_->setClients(nullptr, nullptr);
    core_->login("n", "p");
    core_->enterRoom(1, 2, 3);
    core_->getNewTable(1, 2, -1);
    core_->serverPluse(0);
    EXPECT_TRUE(d_.calls.empty());
    EXPECT_EQ(core_->pendingRoomSequence(), 0);
}

TEST_F(RequestsTest, VersionCheckBody) {
    core_->checkVersion();
    const auto b = as<_tagCHECK_VERSION>(hall_.last());
    EXPECT_EQ(b.hallMajor, 1);
    EXPECT_EQ(b.hallMinor, 2);
    EXPECT_EQ(b.hallBuild, 3);
    EXPECT_EQ(b.gameId, 1234);
    // Four integers fill bytes 0 to 15, and the remaining 48 bytes are a text field: 3 letters and
    // 45 zeros, 64 bytes in total. Comparing the whole tail proves that the unused part is zeroed
    // too.
    EXPECT_EQ(hall_.last()->body.substr(16), std::string("AND") + std::string(45, '\0'));
}

// Both requests use the same message id, so only kind and flags tell them apart: kind 1 goes with
// 2048 + 1 and kind 3 with 2048 alone.
TEST_F(RequestsTest, ServerListKindsAndFlags) {
    core_->getServerLists();
    core_->getUpdateServer();
    const auto hallKind = as<_tagGET_SERVERS>(&hall_.sent[0]);
    const auto downloadKind = as<_tagGET_SERVERS>(&hall_.sent[1]);
    EXPECT_EQ(hallKind.kind, 1);
    EXPECT_EQ(hallKind.flags, 2049);
    EXPECT_EQ(downloadKind.kind, 3);
    EXPECT_EQ(downloadKind.flags, 2048);
    EXPECT_EQ(hallKind.gameId, 1234);
}

// gotoUpdate sends nothing while another hall request is pending. The count stays at 1 after the
// first call, and a call made after the answer goes out as a server list request.
TEST_F(RequestsTest, GotoUpdateWaitsForNoOtherHallRequest) {
    core_->fetchAreas();  // a hall request that waits
    core_->gotoUpdate();
    EXPECT_EQ(hall_.sent.size(), 1u);
    // This answers the pending fetchAreas and so ends the wait that blocked gotoUpdate.
    answerHall(kSuccess, testsupport::BodyWriter(16));
    core_->gotoUpdate();
    ASSERT_EQ(hall_.sent.size(), 2u);
    EXPECT_EQ(hall_.last()->id, kServerLists);
}

TEST_F(RequestsTest, AreaAndRoomBodies) {
    d_.appMajor = 3;
    d_.appMinor = 9;
    core_->fetchAreas();
    const auto a = as<_tagGET_AREAS>(hall_.last());
    EXPECT_EQ(a.flags, 2048);
    // Major goes into the high 16 bits and minor into the low ones: 3 * 65536 + 9 = 196617. The
    // shift binds tighter than the or, so no brackets are needed.
    EXPECT_EQ(a.appVersion, 3 << 16 | 9);
    core_->fetchRooms(77);
    const auto r = as<_tagGET_ROOMS>(hall_.last());
    EXPECT_EQ(r.areaId, 77);
    EXPECT_EQ(r.gameId, 1234);
    // 0x802 is 2048 + 2, so rooms carry one more bit than the 2048 sent for areas.
    EXPECT_EQ(r.flags, 0x802);
}

TEST_F(RequestsTest, LogonBody) {
    // UserDefault is a shared singleton, so the key is deleted at the end of the test to keep the
    // count of 9 away from other tests.
    eng::UserDefault::getInstance()->setIntegerForKey("norle_run_count", 9);
    d_.simulator = true;
    d_.recommenderId = 88;
    core_->login("player1", "secret12");
    const auto b = as<_tagLOGON_USER>(hall_.last());
    EXPECT_EQ(b.one, 1);
    // The 0x20 bit stands for d_.simulator, which was set above; SignUpBody expects the same bit.
    EXPECT_EQ(b.flags, 0x20);
    EXPECT_STREQ(b.userName, "player1");
    EXPECT_STREQ(b.password, "secret12");
    EXPECT_EQ(std::string(b.hardId), d_.hardId);
    EXPECT_EQ(std::string(b.systemId), d_.systemId);
    EXPECT_EQ(std::string(b.imei), d_.imei);
    EXPECT_EQ(b.sysVer, 19);
    EXPECT_EQ(b.hallBuild, 3);
    EXPECT_EQ(b.runCount, 9);
    EXPECT_EQ(b.gameId, 1234);
    // Only major 1 and minor 2 are packed here, giving 65538; build 3 travels separately in
    // hallBuild.
    EXPECT_EQ(b.hallVersion, 1 << 16 | 2);
    EXPECT_EQ(b.recommenderId, 88);
    EXPECT_EQ(core_->loginingGbName(), "player1");
    EXPECT_EQ(core_->lastPassword(), "secret12");
    EXPECT_EQ(core_->lastGbName(), "");  // only a successful logon changes it
    eng::UserDefault::getInstance()->deleteValueForKey("norle_run_count");
}

// Overlong texts are cut to the field size minus one byte for the terminator: 200 characters
// become 31 in the logon fields and 47 in the sign-up fields. Building a std::string from the
// array reads up to the NUL, so the length check also proves that the terminator is there.
TEST_F(RequestsTest, TextsAreBoundedByTheirFields) {
    const std::string longText(200, 'x');
    d_.hardId = longText;
    d_.physAddr = std::string(40, 'm');
    // The frame size belongs to a shared view object, hence the reset at the end of the test.
    eng::GLView::getInstance()->setFrameSize(854, 480);
    core_->login(longText.c_str(), longText.c_str());
    const auto logon = as<_tagLOGON_USER>(hall_.last());
    EXPECT_EQ(std::string(logon.userName), std::string(31, 'x'));
    EXPECT_EQ(std::string(logon.password), std::string(31, 'x'));
    EXPECT_EQ(std::string(logon.hardId), std::string(31, 'x'));
    // An intact systemId shows that the overlong hardId did not spill into it.
    EXPECT_EQ(std::string(logon.systemId), d_.systemId);

    core_->enterRoom(1, 2, 3);
    const auto enter = as<_tagENTER_ROOM>(room_.last());
    EXPECT_EQ(std::string(enter.physAddr), std::string(15, 'm'));
    // Width sits in the low 16 bits and height in the high ones: 854 + 480 * 65536 = 31458134.
    EXPECT_EQ(enter.screenSize, 854 | 480 << 16);  // not overwritten by the address

    core_->signUp(longText.c_str(), longText.c_str(), 0, 0, 0);
    const auto signup = as<_tagSIGNUP_USER>(hall_.last());
    EXPECT_EQ(std::string(signup.userName), std::string(47, 'x'));
    EXPECT_EQ(std::string(signup.password), std::string(47, 'x'));
    eng::GLView::getInstance()->reset();
}

TEST_F(RequestsTest, NickAndUniqueIdFromTheLogonResultStayInTheirFields) {
    // The sizeof is taken from the member array itself, so the whole field is filled. A copy that
    // trusted a terminator would run on into whatever follows.
    std::memset(core_->logonResult().szNickName, 'n', sizeof core_->logonResult().szNickName);  // no NUL
    std::memset(core_->logonResult().szUniqueID, 'u', sizeof core_->logonResult().szUniqueID);
    core_->regNickInfo(1);
    const auto nick = as<_tagREG_NICK>(hall_.last());
    // The explicit length reads 15 characters whether or not a NUL follows; the terminator at
    // index 15 is then checked on its own.
    EXPECT_EQ(std::string(nick.nickName, 15), std::string(15, 'n'));
    EXPECT_EQ(nick.nickName[15], '\0');
    EXPECT_EQ(nick.nickSex, 1);
    core_->enterRoom(1, 2, 3);
    const auto enter = as<_tagENTER_ROOM>(room_.last());
    EXPECT_EQ(std::string(enter.uniqueId), std::string(31, 'u'));
    // The first address byte is compared to show that the cut uniqueId did not run over it.
    EXPECT_EQ(enter.physAddr[0], d_.physAddr[0]);
}

// Both calls store name and password whether or not the message goes out. Login behaves
// differently: it sets the password and loginingGbName but leaves lastGbName alone.
TEST_F(RequestsTest, SignUpAndResetRememberNameAndPasswordEvenWhenUnsent) {
    hall_.connected = false;
    core_->signUp("newname", "pass1234", 1, 7, 16);
    EXPECT_EQ(core_->lastGbName(), "newname");
    EXPECT_EQ(core_->lastPassword(), "pass1234");
    core_->resetPassword("other", "pass5678");
    EXPECT_EQ(core_->lastGbName(), "other");
    EXPECT_EQ(core_->lastPassword(), "pass5678");
}

TEST_F(RequestsTest, SignUpBody) {
    d_.simulator = true;
    core_->signUp("newname", "pass1234", 1, 7, 16);
    const auto b = as<_tagSIGNUP_USER>(hall_.last());
    EXPECT_EQ(b.nickSex, 1);
    // The last argument of signUp is passed on as flags and joined with the simulator bit: 16 + 32
    // = 48.
    EXPECT_EQ(b.flags, 16 + 0x20);
    EXPECT_EQ(b.recommenderId, 7);
    EXPECT_EQ(b.gameId, 1234);
    EXPECT_EQ(std::string(b.imsi), d_.imsi);
    EXPECT_EQ(std::string(b.simSerial), d_.simSerial);
}

TEST_F(RequestsTest, UnsentHallRequestAsksForOneReconnection) {
    hall_.connected = false;
    core_->querySafeDeposit(5);
    // Comparing the whole list fixes the order as well. The failure is reported first with
    // operation 6, that of querySafeDeposit, and then the overlay appears with operation 0 for the
    // reconnection.
    EXPECT_EQ(d_.calls, (std::vector<std::string>{"onMsgSendFailed(6)", "onShowWaitingProcess(0,1,15)"}));
    EXPECT_EQ(hall_.reconnections, 1);
    EXPECT_EQ(hall_.lastMaxTimes, 1);
    // The failed request must not stay pending, because a waiting hall request would block calls
    // such as gotoUpdate.
    EXPECT_FALSE(core_->isHallWaiting());
    d_.clear();
    core_->logoff();  // a request that does not wait fails silently
    EXPECT_TRUE(d_.calls.empty());
    EXPECT_EQ(hall_.reconnections, 1);
}

// Unlike the hall, an unsent room request keeps its operation and its overlay. The sequence -1
// marks it as unsent, while 0 means that nothing is pending.
TEST_F(RequestsTest, UnsentRoomRequestRecordsMinusOne) {
    room_.connected = false;
    core_->enterRoom(1, 2, 3);
    EXPECT_EQ(core_->pendingRoomSequence(), -1);
    EXPECT_EQ(core_->pendingRoomOperation(), 4);
    EXPECT_TRUE(d_.called("onShowWaitingProcess(4,1,15)"));
}

TEST_F(RequestsTest, LongWaitingTimeOfTheLongRequest) {
    char body[4] = {};
    // Sending directly, without a request method that sets an operation, gives 0 as the first
    // overlay argument. The message id alone raises the time from the usual 15 to 25.
    core_->sendHallRequest(kLongHallRequest, body, sizeof body, true);
    EXPECT_TRUE(d_.called("onShowWaitingProcess(0,1,25)"));
}

// The body is a 24-byte head with the count at offset 20, followed by 4 bytes per id. 300 ids are
// cut to 256, so the size is 24 + 4 * 256 = 1048 and the last id sent is 1000 + 255 = 1255.
TEST_F(RequestsTest, RoomUsersAreCutTo256) {
    std::vector<int> ids(300);
    for (int i = 0; i < 300; ++i) ids[static_cast<std::size_t>(i)] = 1000 + i;
    core_->getRoomUsers(ids.data(), 300);
    const std::string& body = hall_.last()->body;
    ASSERT_EQ(body.size(), 1048u);
    EXPECT_EQ(bodyInt(body, 20), 256);
    EXPECT_EQ(bodyInt(body, 24), 1000);
    EXPECT_EQ(bodyInt(body, 24 + 4 * 255), 1255);
    // A negative count is treated as an empty list, which leaves just the head.
    core_->getRoomUsers(ids.data(), -3);
    EXPECT_EQ(hall_.last()->body.size(), 24u);
}

TEST_F(RequestsTest, SafeBoxBodies) {
    core_->logonResult().nUserID = 42;
    core_->moveSaveDeposit(500, 9999);
    auto move = as<_tagMOVE_DEPOSIT>(hall_.last());
    EXPECT_EQ(move.userId, 42);
    EXPECT_EQ(move.amount, 500);
    EXPECT_EQ(move.keyResult, 9999);
    core_->moveBackDeposit(500, 9999);
    move = as<_tagMOVE_DEPOSIT>(hall_.last());
    EXPECT_EQ(move.keyResult, 0);  // the key answer is not sent back
    core_->transferSafeDeposit(70);
    auto transfer = as<_tagTRANSFER_DEPOSIT>(hall_.last());
    EXPECT_EQ(transfer.amount, 70);
    // The two transfers share one struct and differ in gameId2: 0 for the safe deposit, the game's
    // own id for the back deposit.
    EXPECT_EQ(transfer.gameId2, 0);
    EXPECT_EQ(transfer.flags, 1);
    core_->transferBackDeposit(80);
    transfer = as<_tagTRANSFER_DEPOSIT>(hall_.last());
    EXPECT_EQ(transfer.gameId2, 1234);
    core_->exchangeWealth(42, 3.25);
    // 3.25 has an exact binary representation, so a plain equality check is enough.
    EXPECT_EQ(as<_tagEXCHANGE_WEALTH>(hall_.last()).amount, 3.25);
}

// The URL starts at offset 76 in an area of at least 1024 bytes, hence 76 + 1024 = 1100 for short
// ones. The length at offset 40 counts the terminator: 13 characters + 1 = 14. A URL of 1500
// characters makes the body grow to 76 + 1500 + 1.
TEST_F(RequestsTest, WebRequestSizeFollowsTheUrl) {
    core_->httpGetRequest(3, "http://host/a", 50);
    EXPECT_EQ(hall_.last()->body.size(), 1100u);
    EXPECT_EQ(bodyInt(hall_.last()->body, 40), 14);
    EXPECT_EQ(bodyText(hall_.last()->body, 76, 1024), "http://host/a");
    const std::string longUrl(1500, 'u');
    core_->httpGetRequest(3, longUrl.c_str(), 50);
    EXPECT_EQ(hall_.last()->body.size(), 1500u + 77u);
    EXPECT_EQ(bodyText(hall_.last()->body, 76, 2000), longUrl);
}

TEST_F(RequestsTest, EnterRoomBody) {
    core_->logonResult().nUserID = 42;
    d_.remind = true;
    core_->enterRoom(11, 22, 33);
    const auto b = as<_tagENTER_ROOM>(room_.last());
    EXPECT_EQ(b.userId, 42);
    EXPECT_EQ(b.areaId, 11);
    EXPECT_EQ(b.roomId, 22);
    EXPECT_EQ(b.gameVid, 33);
    EXPECT_EQ(b.appMajor, 2);
    EXPECT_EQ(b.appMinor, 3);
    EXPECT_EQ(b.appBuild, 45);
    // 0x4000 is present only while d_.remind is true; the second enterRoom shows the flag being
    // read again on each call.
    EXPECT_EQ(b.flags, 2048 | 0x4000);
    d_.remind = false;
    core_->enterRoom(11, 22, 33);
    EXPECT_EQ(as<_tagENTER_ROOM>(room_.last()).flags, 2048);
}

TEST_F(RequestsTest, RoomTableBodies) {
    core_->logonResult().nUserID = 42;
    core_->curPlayer().nTableNO = -1;
    core_->getNewTable(11, 22, -1);
    const auto t = as<_tagGET_NEW_TABLE>(room_.last());
    EXPECT_EQ(t.roomId, 22);
    EXPECT_EQ(t.areaId, 11);
    EXPECT_EQ(t.tableNo, -1);
    EXPECT_EQ(t.chairNo, -1);
    EXPECT_EQ(t.depositValue, -200000);
    core_->askEnterGame(22);
    EXPECT_EQ(as<_tagASK_ENTER_GAME>(room_.last()).roomId, 22);
    // checkGameVersion takes no argument, so the room id must come from d_; askEnterGame gets it
    // from its caller.
    d_.roomId = 22;
    core_->checkGameVersion();
    const auto v = as<_tagCHECK_GAME_VERSION>(room_.last());
    EXPECT_EQ(v.roomId, 22);
    EXPECT_EQ(v.value, 16);
}

// getFinished sends nothing until the player status is 14. Table and chair are taken from
// curPlayer, while the sequence is recorded with operation 0 and no callback is made.
TEST_F(RequestsTest, GameFinishedOnlyWhilePlaying) {
    core_->getFinished(1, 2);
    EXPECT_TRUE(room_.sent.empty());
    core_->curPlayer().nStatus = 14;
    core_->curPlayer().nTableNO = 4;
    core_->curPlayer().nChairNO = 2;
    core_->getFinished(1, 2);
    ASSERT_EQ(room_.sent.size(), 1u);
    const auto f = as<_tagGAME_FINISHED>(room_.last());
    EXPECT_EQ(f.tableNo, 4);
    EXPECT_EQ(f.chairNo, 2);
    EXPECT_EQ(core_->pendingRoomSequence(), room_.lastSequence());
    EXPECT_EQ(core_->pendingRoomOperation(), 0);
    EXPECT_TRUE(d_.calls.empty());
}

// leaveRoom is dropped until an enter-room answer has put the player in the room; the same call
// then sends one message.
TEST_F(RequestsTest, LeaveRoomOnlyWhileInTheRoom) {
    core_->leaveRoom(1, 2);
    EXPECT_TRUE(room_.sent.empty());
    answerRoom(kEnterRoomOk, testsupport::BodyWriter(168).i32(52, 1).i32(56, 1));  // seated
    core_->leaveRoom(1, 2);
    ASSERT_EQ(room_.sent.size(), 1u);
    EXPECT_EQ(room_.last()->id, kLeaveRoom);
    EXPECT_EQ(as<_tagLEAVE_ROOM>(room_.last()).roomId, 2);
}

TEST_F(RequestsTest, PulseEverySixtySecondsOfEngineTime) {
    core_->logonResult().nUserID = 42;
    // Area and room get different ids so that the check on the room pulse can tell which one was
    // sent.
    d_.areaId = 9;
    d_.roomId = 77;
    notice(hall_, zq::kEventConnected);
    hall_.sent.clear();
    // Engine time is moved by hand: 59.5 is still short of the 60-second period, and 0.6 more
    // reaches 60.1.
    eng::Director::getInstance()->advance(59.5);
    EXPECT_EQ(hall_.lastOf(kPulse), nullptr);
    eng::Director::getInstance()->advance(0.6);
    ASSERT_NE(hall_.lastOf(kPulse), nullptr);
    EXPECT_TRUE(hall_.lastOf(kPulse)->body.empty());
    EXPECT_FALSE(hall_.lastOf(kPulse)->echo);
    const CapturingClient::Sent* roomPulse = room_.lastOf(kPulse);
    ASSERT_NE(roomPulse, nullptr);
    EXPECT_EQ(roomPulse->body.size(), 8u);
    EXPECT_EQ(bodyInt(roomPulse->body, 0), 42);
    EXPECT_EQ(bodyInt(roomPulse->body, 4), 77);  // the room, not the area
    // A second connection does not start a second timer.
    notice(room_, zq::kEventConnected);
    hall_.sent.clear();
    eng::Director::getInstance()->advance(60.5);
    int pulses = 0;
    // The comparison adds 1 for a pulse and 0 for anything else. Two running timers would give 2
    // here.
    for (const auto& s : hall_.sent) pulses += s.id == kPulse;
    EXPECT_EQ(pulses, 1);
    // Disconnecting must also stop the timer, so 61 further seconds bring no pulse.
    core_->disconnectClients();
    hall_.sent.clear();
    eng::Director::getInstance()->advance(61.0);
    EXPECT_EQ(hall_.lastOf(kPulse), nullptr);
}

// The number is split into its part above 10000 and its last four digits, and the text into groups
// of four; the result is the sum of all of them.
TEST(KeyResultTest, RuleAndLimits) {
    // The text must have 8 to 16 characters. Lengths 7 and 17 as well as null give -1.
    EXPECT_EQ(CoreImpl::calculateKeyResult(123456, "1234567"), -1);
    EXPECT_EQ(CoreImpl::calculateKeyResult(123456, "12345678901234567"), -1);
    EXPECT_EQ(CoreImpl::calculateKeyResult(123456, nullptr), -1);
    // 12 + 3456, then the groups 1234 and 5678.
    EXPECT_EQ(CoreImpl::calculateKeyResult(123456, "12345678"), 12 + 3456 + 1234 + 5678);
    // A shorter last group counts too.
    EXPECT_EQ(CoreImpl::calculateKeyResult(123456, "123456789"), 12 + 3456 + 1234 + 5678 + 9);
    // Groups without digits count as 0 and are not reported as an error.
    EXPECT_EQ(CoreImpl::calculateKeyResult(0, "abcdefgh"), 0);
    // 16 characters is the longest text accepted: 5 + 2 * 6912 = 13829.
    EXPECT_EQ(CoreImpl::calculateKeyResult(5, "1234567812345678"), 5 + 2 * (1234 + 5678));
}

// Kind 0 adds, kind 1 subtracts and kind 2 leaves the deposit as it is. The calls build on each
// other: 1000 + 300 = 1300, then 1300 - 600 = 700, then still 700.
TEST_F(RequestsTest, DepositUpdate) {
    core_->userGameInfo().nDeposit = 1000;
    EXPECT_EQ(core_->onUpdateDeposit(300, 0), 1300);
    EXPECT_EQ(core_->onUpdateDeposit(600, 1), 700);
    EXPECT_EQ(core_->onUpdateDeposit(600, 2), 700);
}

}  // namespace
