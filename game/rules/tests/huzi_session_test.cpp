// The Huzi table state and the session models of both variants: the game
// info through a game, the enter and re-enter replies with their bounded
// player lists, deposit titles, offline slots and the daily welfare count.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "engine/UserDefault.h"
#include "framework/GbText.h"
#include "game/rules/MyGameWinApp.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/GameSession.h"

using testsupport::BodyWriter;
using testsupport::FakeGameServer;
using testsupport::GameSession;
using Player = FakeGameServer::Player;

namespace {

// Fields not set here are zero. The two extra values are later expected in the enter info after a
// re-enter, so they must differ from zero and from each other.
_tagGAME_START_INFO startRecord(int bouts, int banker) {
    _tagGAME_START_INFO s{};
    s.nBoutCount = bouts;
    s.nBanker = banker;
    s.nStatus = 0x1;
    s.nThrowWait = 15;
    s.nEnterExtra[0] = 30;
    s.nEnterExtra[1] = 10;
    return s;
}

class HuziSessionTest : public ::testing::Test {
protected:
    void SetUp() override { session.setUp(); }
    // The app objects are singletons and would carry their state into the next test. They are
    // purged while the session they worked with is still up, and the session is taken down last.
    void TearDown() override {
        CMyGameWinApp::purgeGpGameWinApp();
        CZeltGameWinApp::purgeGpGameWinApp();
        session.tearDown();
    }

    // Members are built in the order they are declared and destroyed in reverse, so the file
    // environment is there before the session and outlives it.
    testsupport::FileEnv files{HUZI_SOURCE_DIR "/assets"};
    GameSession session;
};

}  // namespace

// The bout count has two writers: a start sets it to the number in the record, and a win adds one.
// After starts with 0, 1 and 2 the last win leaves 3, and clearing the table must not lose it.
TEST(HuziGameInfo, ABoutCountSurvivesClearingTheTable) {
    CGameInfoEx info;
    for (int game = 0; game < 3; ++game) {
        _tagGAME_START_INFO start = startRecord(game, 1);
        info.NTF_GameStart(&start);
        EXPECT_EQ(info.GetBoutCount(), game);  // as the server sent it
        EXPECT_EQ(info.GetGameTableInfo()->nPublicChair, -1);
        _tagGAME_WIN_RESULT win{};
        win.nWinner = 2;
        info.NTF_GameWin(&win);
        EXPECT_EQ(info.GetBoutCount(), game + 1);
        EXPECT_EQ(info.GetGameWin()->nWinner, 2);
    }
    info.ClearTableInfo();
    EXPECT_EQ(info.GetBoutCount(), 3);
    EXPECT_EQ(info.GetStatus(), 0u);
    // Clearing gives 0 here, while a game start gives -1. A cleared table is therefore not the
    // same as a freshly started one, and the next start has to put the start values back.
    EXPECT_EQ(info.GetGameTableInfo()->nPublicChair, 0);
    EXPECT_EQ(info.GetBanker(), 0);
    _tagGAME_START_INFO next = startRecord(3, 0);
    info.NTF_GameStart(&next);
    EXPECT_EQ(info.GetGameTableInfo()->nPublicChair, -1);
    EXPECT_EQ(info.GetGameWin()->nWinner, 0);  // the last result is cleared
    EXPECT_EQ(info.GetThrowWait(), 15);
    EXPECT_EQ(info.GetCurrentRank(), 1);
}

TEST(HuziGameInfo, ReadyMarksAndTheAuction) {
    CZeltGameInfoEx info;
    // Status 3 counts as ready and 1 does not. Resetting at the start turns the 3 back into 1, so
    // the chair loses its ready mark but not its whole status.
    info.GetEnterInfo()->nChairStatus[0] = 3;
    info.GetEnterInfo()->nChairStatus[1] = 1;
    EXPECT_EQ(info.IsChairReady(0), 1);
    EXPECT_EQ(info.IsChairReady(1), 0);
    EXPECT_EQ(info.IsChairReady(8), 0);
    EXPECT_EQ(info.IsChairReady(-1), 0);
    _tagSTART_GAME pressed{0, 0, 0, 1};
    info.NTF_StartGame(&pressed);
    EXPECT_EQ(info.IsChairReady(1), 1);
    _tagSTART_GAME outside{0, 0, 0, 40};
    info.NTF_StartGame(&outside);  // a chair outside the table is ignored
    info.ResetStatusWhenStart();
    EXPECT_EQ(info.IsChairReady(0), 0);
    EXPECT_EQ(info.GetEnterInfo()->nChairStatus[0], 1);

    // Two bits are set so that the test can tell them apart afterwards. The end of the auction
    // removes 0x10, adds 0x100 and leaves 0x1: 0x11 becomes 0x101.
    info.SetStatus(0x1 | 0x10);
    _tagAUCTION_FINISHED done{3, {}};
    info.NTF_AuctionFinished(&done);
    EXPECT_EQ(info.GetStatus(), 0x1u | 0x100u);
    // The chair in the notice becomes both the banker and the chair to play.
    EXPECT_EQ(info.GetBanker(), 3);
    EXPECT_EQ(info.GetCurrentChairNO(), 3);
}

// The amounts sit on both sides of a limit: 1999 still has the lower title and 2000 the next, and
// 6549999 and 6550000 part in the same way. A negative deposit gets the lowest title.
TEST_F(HuziSessionTest, DepositTitlesOfTheHuziTables) {
    const std::pair<int, const char*> cases[] = {
        {2000, "短工"}, {1999, "包身工"}, {-50, "包身工"}, {6549999, "巡抚"}, {6550000, "丞相"}, {10000000, "帝王"},
    };
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    for (const auto& c : cases) {
        char text[16];
        app->getDepositLevel(c.first, text);
        EXPECT_EQ(std::string(text), GbText(c.second)) << c.first;
    }
}

TEST_F(HuziSessionTest, AnEnterReplyOfExactlyItsOwnSizeKeepsThePlayers) {
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    BodyWriter reply(1096);
    // The first number is the byte offset. The 2 at offset 20 makes chair 0 ready, and the 55 at
    // offset 1088 is read back as the welfare id.
    reply.i32(20, 2).i32(1088, 55);
    std::string exact = reply.str();
    app->OnEnterGameOK(&exact[0], exact.size());
    EXPECT_EQ(app->GetHuziGameInfo()->GetWelfareID(), 55);
    EXPECT_EQ(app->GetHuziGameInfo()->IsChairReady(0), 1);
    // The reply ends where the player list would begin, so the one player known from the session
    // stays.
    EXPECT_EQ(session.data()->getTablePlayers().size(), 1u);

    // With a solo table behind it the players are replaced, no more than the
    // table holds.
    const std::vector<Player> players = {{1, 0, 5, "a"}, {2, 1, 5, "b"}, {3, 2, 5, "c"}, {4, 0, 5, "d"}};
    std::string withPlayers = FakeGameServer::withSoloTable(reply.str(), 5, players, 4);
    app->OnEnterGameOK(&withPlayers[0], withPlayers.size());
    // Four records are sent but the table has three chairs. The fourth, which names chair 0 again,
    // is dropped.
    EXPECT_EQ(session.data()->getTablePlayers().size(), 3u);
    EXPECT_EQ(session.data()->getPlayerIDByChairNO(2), 3);
    // A count beyond the body takes only the whole records it carries.
    withPlayers.resize(1096 + 60 + 136 + 20);
    // The body now ends after the 1096 bytes of the reply, a head of 60, one whole player record
    // of 136 and 20 bytes of the next. The head still says 4, yet one player is taken.
    app->OnEnterGameOK(&withPlayers[0], withPlayers.size());
    EXPECT_EQ(session.data()->getTablePlayers().size(), 1u);
    // A short reply is read as far as it goes.
    app->OnEnterGameOK(&withPlayers[0], 24);
    // The 24 bytes end just after the value at offset 20, so chair 0 is still ready. The welfare
    // id lies beyond them and reads as zero, not as the 55 of the previous reply.
    EXPECT_EQ(app->GetHuziGameInfo()->GetWelfareID(), 0);
    EXPECT_EQ(app->GetHuziGameInfo()->IsChairReady(0), 1);
}

TEST_F(HuziSessionTest, AReEnterReplyTakesTheTableThenThePlayers) {
    CZeltGameWinApp* app = CZeltGameWinApp::sharedGpGameWinApp();
    _tagZELT_GAME_TABLE_INFO table{};
    table.startInfo = startRecord(4, 2);
    table.players[3].nCardCount = 17;
    const std::string lead(reinterpret_cast<const char*>(&table), sizeof table);
    const std::vector<Player> players = {{1, 0, 5, "a"}, {2, 1, 5, "b"}, {GameSession::kUserId, 3, 5, "me"}};
    std::string body = FakeGameServer::withSoloTable(lead, 5, players);
    // The table record and the head of the player list take 4504 bytes and each player 136. If the
    // size of the record changes, this stops the test before the body is read at wrong offsets.
    ASSERT_EQ(body.size(), 4504u + 3 * 136);
    app->OnEnterGameDXXW(&body[0], body.size());
    EXPECT_TRUE(app->IsGameRunning());
    EXPECT_EQ(app->GetHuziGameInfo()->GetBoutCount(), 4);
    EXPECT_EQ(static_cast<_tagHUZI_PLAYER_INFO*>(app->GetPlayerInfo(3))->nCardCount, 17);
    EXPECT_EQ(app->GetPlayerInfo(4), nullptr);
    // This value was set in the start record of the table, so re-entering also fills the enter
    // info from it.
    EXPECT_EQ(app->GetHuziEnterInfo()->nEnterExtra[0], 30);
    EXPECT_EQ(session.data()->getTablePlayers().size(), 3u);
    EXPECT_EQ(app->getUserName(3), "me");  // names of the running game
    // The argument decides about the bout count: true clears the table and keeps the 4, false sets
    // it to 0 as well.
    app->clearGameTableInfo(true);
    EXPECT_EQ(app->GetHuziGameInfo()->GetBoutCount(), 4);
    app->clearGameTableInfo(false);
    EXPECT_EQ(app->GetHuziGameInfo()->GetBoutCount(), 0);
}

TEST_F(HuziSessionTest, APositionNoticeRefreshesTheReadyMarks) {
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    const std::vector<Player> players = {{GameSession::kUserId, 1, 9, "me"}};
    std::string body = FakeGameServer::userPosition(9, 1, players, {0, 2, 3});
    _tagUser_Position pos = copyBody<_tagUser_Position>(body.data(), body.size());
    app->NTF_UserPosition(&pos);
    // The notice carries the statuses 0, 2 and 3 for chairs 0 to 2. They have to reach both the
    // enter info and the table record, so one chair is checked in each.
    EXPECT_EQ(app->GetHuziEnterInfo()->nChairStatus[2], 3);
    EXPECT_EQ(app->GetHuziTableInfo()->nChairStatus[1], 2);
    EXPECT_EQ(session.data()->getTablePlayers().size(), 1u);
}

TEST_F(HuziSessionTest, OfflineSlotsPerVariant) {
    CMyGameWinApp* plain = CMyGameWinApp::sharedGpGameWinApp();
    CZeltGameWinApp* zelt = CZeltGameWinApp::sharedGpGameWinApp();
    EXPECT_EQ(plain->GetTableChairCount(), 3);
    EXPECT_EQ(zelt->GetTableChairCount(), 4);
    // An empty slot is recognised by the sex -1. Chairs the variant does not have give a null
    // pointer instead, which a caller must check before reading.
    EXPECT_EQ(plain->GetOffLineInfo(0)->nSex, -1);
    EXPECT_EQ(plain->GetOffLineInfo(3), nullptr);
    EXPECT_NE(zelt->GetOffLineInfo(3), nullptr);
    EXPECT_EQ(zelt->GetOffLineInfo(4), nullptr);
    _tagCONSOLE_USER_INFO player{"bot", 1, 40, 2, 1, 0};
    plain->InsertOffLineInfo(2, &player);
    plain->InsertOffLineInfo(3, &player);  // ignored
    EXPECT_EQ(plain->GetOffLineInfo(2)->name, "bot");
    EXPECT_EQ(plain->GetOffLineInfo(2)->nTotal, 40);
    EXPECT_FALSE(plain->IsOffLineRoom());
    // The singleton goes and comes back fresh.
    CMyGameWinApp::purgeGpGameWinApp();
    // existing() looks without creating, so it can show that the object is gone. The next
    // sharedGpGameWinApp() makes a new one, whose slot 2 no longer has the name.
    EXPECT_EQ(CMyGameWinApp::existing(), nullptr);
    EXPECT_EQ(CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(2)->name, "");
}

TEST_F(HuziSessionTest, TheDailyWelfareCountStartsAgainEachDay) {
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    std::tm day{};
    day.tm_year = 125;  // 2025
    day.tm_mon = 2;
    day.tm_mday = 14;
    // Noon keeps 24 hours later on the next calendar day even where the clock changes by an hour
    // in between.
    day.tm_hour = 12;
    const std::time_t today = std::mktime(&day);
    const std::time_t tomorrow = today + 24 * 3600;
    const std::string key = std::to_string(GameSession::kUserId);
    // Day and count share one number: two digits each for the year, the month counted from 0, the
    // day and the count. 14 March 2025 with a count of 3 is 25021403. Another day in front means a
    // count of 0, and the next add writes 25021501.
    eng::UserDefault::getInstance()->setIntegerForKey(key, 25 * 1000000 + 2 * 10000 + 14 * 100 + 3);
    EXPECT_EQ(app->GetWelfareCountAt(today), 3);
    EXPECT_EQ(app->GetWelfareCountAt(tomorrow), 0);
    app->AddWelfareCountAt(tomorrow);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(key), 25 * 1000000 + 2 * 10000 + 15 * 100 + 1);
    EXPECT_EQ(app->GetWelfareCountAt(tomorrow), 1);
    app->AddWelfareCountAt(tomorrow);
    EXPECT_EQ(app->GetWelfareCountAt(tomorrow), 2);
    // The count is kept on the device.
    eng::UserDefault::purge();
    EXPECT_EQ(app->GetWelfareCountAt(tomorrow), 2);
}
