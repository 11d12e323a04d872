// The session model of a card table: rank titles, level names, names per
// chair, game results, arrivals, clothing and membership, and room kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/GbText.h"
#include "framework/tests/GameTestScene.h"
#include "tests/support/FakeGameServer.h"

using namespace fwtest;
using testsupport::FakeGameServer;
using testsupport::GameSession;

namespace {

// Each test gets its own assets, session and app, built in this order and destroyed in reverse.
// TearDown runs before any of them is destroyed, so the session is taken down while the app still
// exists.
class SessionModelTest : public ::testing::Test {
protected:
    void SetUp() override { session.setUp(); }
    void TearDown() override { session.tearDown(); }

    // Seats a player through the same raw record form that the game data takes from the server.
    // The bytes live in rec, which has to outlast the call because the struct pointer only looks
    // into it. The name follows from the id, so 1001 becomes "p1001", and tests compare against
    // that.
    void addPlayer(int userId, int chair, int deposit = 1000, int score = 100) {
        FakeGameServer::Player p(userId, chair, GameSession::kTable, "p" + std::to_string(userId), deposit);
        p.score = score;
        std::string rec = FakeGameServer::soloPlayer(p);
        session.data()->addGamePlayerBySoloPlayer(reinterpret_cast<const _tagSOLO_PLAYER*>(rec.data()));
    }

    testsupport::FileEnv files{HUZI_SOURCE_DIR "/assets"};
    GameSession session;
    TestWinApp app;
};

// Calls one of the title getters through a member pointer, so both title tables share this code.
// The buffer is filled with 'x' first: a getter has to write its own terminator within the 16
// bytes, since no zero is there by chance.
std::string title(void (CGameWinApp::*get)(int, char*), CGameWinApp& app, int value) {
    char text[16];
    std::memset(text, 'x', sizeof text);
    (app.*get)(value, text);
    return text;
}

}  // namespace

TEST_F(SessionModelTest, ScoreAndDepositTitlesAtTheirBounds) {
    // The values sit on both sides of an edge: 49 and 50 get different titles, as do 433199 and
    // 433200. A negative score shares the lowest title, and the largest int still gets the top
    // one.
    const std::pair<int, const char*> scores[] = {
        {-5, "短工"},         {49, "短工"},     {50, "长工"},         {2000, "小地主"},
        {433199, "超级富豪"}, {433200, "首富"}, {2147483647, "首富"},
    };
    for (const auto& c : scores)
        EXPECT_EQ(title(&CGameWinApp::getScoreLevel, app, c.first), GbText(c.second)) << c.first;
    // Unlike scores, deposits have a title of their own below zero, so -1 and 0 differ. The other
    // edges tested are 99 to 100 and 26214399 to 26214400.
    const std::pair<int, const char*> deposits[] = {
        {-1, "负债"}, {0, "待业"}, {99, "待业"}, {100, "临时工"}, {26214399, "超级大富豪"}, {26214400, "世界首富"},
    };
    for (const auto& c : deposits)
        EXPECT_EQ(title(&CGameWinApp::getDepositLevel, app, c.first), GbText(c.second)) << c.first;
    char alias[16];
    // The alias for 100 belongs to the same step as the title tested above for 100. It takes 12
    // characters and a terminator, which fit the 16 bytes.
    app.getDepositLevelAlitas(100, alias);
    EXPECT_STREQ(alias, "casualworker");
}

TEST_F(SessionModelTest, LevelNamesOnlyFromZeroToTwenty) {
    std::string levels;
    // Builds "L0|L1|...|L22|", 23 names with a separator after the last one too. That is two more
    // than the model keeps, so the empty answer for 21 comes from the limit and not from a missing
    // name.
    for (int i = 0; i <= 22; ++i) levels += "L" + std::to_string(i) + "|";
    session.data()->onGetLevel(levels.c_str());
    EXPECT_EQ(app.GetLevelByID(0), "L0");
    EXPECT_EQ(app.GetLevelByID(20), "L20");
    EXPECT_EQ(app.GetLevelByID(21), "");
    EXPECT_EQ(app.GetLevelByID(-1), "");
}

TEST_F(SessionModelTest, NamesPerChairStayFromTheLastGameStart) {
    addPlayer(1001, 0);
    // The names are taken at this call. Removing player 1001 afterwards therefore leaves "p1001"
    // readable for chair 0, so a result can still name someone who has left.
    app.NotifyGameStart();
    EXPECT_EQ(app.getUserName(0), "p1001");
    EXPECT_EQ(app.getUserName(GameSession::kChair), GameSession::kName);
    EXPECT_EQ(app.getUserName(2), "");  // a free chair
    EXPECT_EQ(app.getUserName(5), "");  // not at the table
    session.data()->removeGamePlayerByUserId(1001);
    EXPECT_EQ(app.getUserName(0), "p1001");
}

TEST_F(SessionModelTest, GameResultsUpdateTheCountedChairs) {
    // The deposits of 500 and 700 differ on purpose from the 1000 in the result below, which shows
    // whether a player's new deposit starts from the message or from the stored value.
    addPlayer(1000, 0, 500, 10);
    addPlayer(1002, 2, 700, 20);
    _tagGAME_WIN win{};
    // A set bit takes a chair out of the count: 1 shifted by 2 is 4, which leaves chairs 0 and 1
    // to be updated.
    win.dwChairMask = 1u << 2;  // chair 2 is not counted
    for (int c = 0; c < 3; ++c) {
        win.nOldScores[c] = 10 * c;
        win.nOldDeposits[c] = 1000;
        win.nLevelIDs[c] = 3;
        std::snprintf(win.szLevelNames[c], sizeof win.szLevelNames[c], "lv%d", c);
    }
    win.nDepositDiffs[0] = 0;  // a stand-off
    win.nDepositDiffs[1] = 40;
    win.nScoreDiffs[1] = -3;  // not read in a deposit room
    app.NotifyGameWin(&win);
    GameData* data = session.data();
    _tagGAMEPLAYER* p0 = data->getGamePlayerByUserID(1000);
    _tagGAMEPLAYER* me = data->getGamePlayerByUserID(GameSession::kUserId);
    _tagGAMEPLAYER* p2 = data->getGamePlayerByUserID(1002);
    // A deposit change of zero counts as a stand-off, and it is still a bout played.
    EXPECT_EQ(p0->nStandOff, 1);
    EXPECT_EQ(p0->nBout, 1);
    // The new deposit is the old one from the message plus the difference, 1000 + 0. The 500 the
    // player was seated with is overwritten.
    EXPECT_EQ(p0->nDeposit, 1000);
    EXPECT_STREQ(p0->szLevelName, "lv0");
    EXPECT_EQ(me->nWin, 1);
    EXPECT_EQ(me->nDeposit, 1040);
    // In a deposit room the score change has no say in who won, yet it is still added: 10 + (-3) =
    // 7. The win above comes from the deposit change of +40.
    EXPECT_EQ(me->nScore, 10 - 3);
    EXPECT_EQ(me->nPlayerLevel, 3);
    // The uncounted chair keeps its own 700, although the message carries 1000 for it as well.
    EXPECT_EQ(p2->nBout, 0);
    EXPECT_EQ(p2->nDeposit, 700);
    // In a score room the score change decides.
    session.setRoom(0, 0);
    // The same message now gives the own player a loss, because -3 is read instead of +40.
    app.NotifyGameWin(&win);
    EXPECT_EQ(me->nLoss, 1);
}

TEST_F(SessionModelTest, ArrivalsDuringAGameNeedTheRoomToAllowThem) {
    FakeGameServer::Player p(1005, 0, GameSession::kTable, "late");
    std::string rec = FakeGameServer::soloPlayer(p);
    // This points into the bytes of rec, so the later change of nUserID edits the record itself,
    // and rec must stay alive and unresized until the end.
    auto* solo = reinterpret_cast<_tagSOLO_PLAYER*>(&rec[0]);
    app.GameRun();
    app.NTF_PlayerEnter(solo);
    EXPECT_FALSE(session.data()->isTablePlayer(1005));
    // The same record and the same running game are used again, so the room setting is the only
    // thing that can let the player in.
    session.setRoom(GameSession::kConfigJoinRunning, GameSession::kOptionPlayDeposit);
    app.NTF_PlayerEnter(solo);
    EXPECT_TRUE(session.data()->isTablePlayer(1005));
    solo->nUserID = 0;
    app.NTF_PlayerEnter(solo);
    app.NTF_PlayerEnter(nullptr);
    // The two are the own player and 1005. A user id of zero and a null record are both ignored.
    EXPECT_EQ(session.data()->getTablePlayers().size(), 2u);
}

TEST_F(SessionModelTest, ClothingAndMembershipChanges) {
    addPlayer(1000, 0);
    _tagUser_Clothing clothing{1000, 0, 4};
    EXPECT_EQ(app.NTF_UserClothing(&clothing), 1);
    EXPECT_EQ(session.data()->getGamePlayerByUserID(1000)->nClothingID, 4);
    EXPECT_EQ(app.NTF_UserClothing(&clothing), 0);  // unchanged
    // The fields are user, chair and clothing. Refused in turn are a chair too high, a chair below
    // zero, a negative clothing id, a chair where user 1000 does not sit, and a user who is not at
    // the table.
    const _tagUser_Clothing refused[] = {{1000, 8, 5}, {1000, -1, 5}, {1000, 0, -1}, {1000, 2, 5}, {777, 0, 5}};
    for (_tagUser_Clothing c : refused) EXPECT_EQ(app.NTF_UserClothing(&c), 0) << c.nChairNO << " " << c.nUserID;
    // In a cloaking room only the own clothing changes.
    session.setRoom(0x8, GameSession::kOptionPlayDeposit);
    // The id 6 differs from the 4 the player wears, so this refusal is due to the room and not to
    // the rule about unchanged clothing.
    _tagUser_Clothing other{1000, 0, 6};
    EXPECT_EQ(app.NTF_UserClothing(&other), 0);
    _tagUser_Clothing own{GameSession::kUserId, GameSession::kChair, 6};
    EXPECT_EQ(app.NTF_UserClothing(&own), 1);

    // The room is still the cloaking room here, and a membership change of another player gets
    // through all the same. As with clothing, 1 means something changed and 0 means nothing did.
    _tagUser_Bemember member{1000, 0, 1};
    EXPECT_EQ(app.NTF_UserBeMember(&member), 1);
    EXPECT_TRUE(app.IsMember(1000));
    EXPECT_EQ(app.NTF_UserBeMember(&member), 0);
    member.bMember = 0;
    EXPECT_EQ(app.NTF_UserBeMember(&member), 1);
    EXPECT_FALSE(app.IsMember(1000));
    member.nChairNO = 9;
    EXPECT_EQ(app.NTF_UserBeMember(&member), 0);
}

TEST_F(SessionModelTest, RoomKindsAndTheWaitingThrow) {
    struct Case {
        int configs;
        int options;
        int (CGameWinApp::*test)();
    };
    // Each row names the config and option bits that make one test answer 1. The loop asks again
    // with both words at zero, so a test that always says yes would fail. The last row needs a bit
    // in each word.
    const Case cases[] = {
        {0, 0x4, &CGameWinApp::IsPlayDeposit},
        {0, 0x4000, &CGameWinApp::IsForbidDesert},
        {0x2, 0, &CGameWinApp::IsRandomRoom},
        {0x8, 0, &CGameWinApp::IsCloakingRoom},
        {0x40, 0, &CGameWinApp::IsSoloRoom},
        {0x80, 0, &CGameWinApp::IsLeaveAlone},
        {0x8000000, 0, &CGameWinApp::IsBonusToGameRoom},
        {0x1000000, 0x4, &CGameWinApp::IsTakeDepositInGame},
    };
    for (const Case& c : cases) {
        session.setRoom(c.configs, c.options);
        EXPECT_EQ((app.*c.test)(), 1) << c.configs << " " << c.options;
        session.setRoom(0, 0);
        EXPECT_EQ((app.*c.test)(), 0) << c.configs << " " << c.options;
    }
    session.setRoom(0x1000000, 0);  // the safe box needs a deposit room too
    EXPECT_EQ(app.IsTakeDepositInGame(), 0);
    // Asking to leave: never in a random room, else while the info's word is at most 1.
    EXPECT_EQ(app.IsAllowAskExit(), 1);
    app.info.setExitState(2);
    EXPECT_EQ(app.IsAllowAskExit(), 0);
    // The word goes back to an allowed value first, so that the refusal below can only come from
    // the random room.
    app.info.setExitState(0);
    session.setRoom(0x2, 0);
    EXPECT_EQ(app.IsAllowAskExit(), 0);

    // With these two bits, 0x11 in all, the answer is still no. Adding 0x100 makes it 0x111 and
    // turns the answer to yes.
    app.info.status = 0x1 | 0x10;
    EXPECT_EQ(app.IsWaittingThrow(), 0);
    app.info.status |= 0x100;
    EXPECT_EQ(app.IsWaittingThrow(), 1);
}
