// The 4-seat table against the fake game server: a whole game over four
// seats from the deal through the delayed start groups, throws, turns and
// operations to the 4-seat result dialog and a new game; the result copy
// within its five hu units, the sideways top bar, trusteeship every second
// tick, an empty opposite seat and the pay success rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/ZeltResultPlane.h"
#include "game/rules/ZeltCardManager.h"
#include "game/scenes/tests/GameTableFixture.h"
#include "game/scenes/tests/TableChecks.h"

using namespace gametable;

namespace {

// Fourteen cards: small 1 twice, small 2 three times, small 3..10, big 1.
const std::vector<int> kHand = {0, 10, 1, 11, 21, 2, 3, 4, 5, 6, 7, 8, 9, 40};

// Whether the node's box lies inside the visible area.
bool inside(const eng::Node* node) {
    const eng::Rect box = node->boundingBox();
    const eng::Point o = visible_area::origin();
    const eng::Size v = visible_area::size();
    return box.origin.x >= o.x && box.origin.y >= o.y && box.origin.x + box.size.width <= o.x + v.width &&
           box.origin.y + box.size.height <= o.y + v.height;
}

}  // namespace

TEST_F(ZeltTableTest, WholeGameOverFourSeatsFromTheDealToANewGame) {
    enter();
    // Seats: own at the bottom, chair 2 at the left, chair 3 opposite, chair 0 at the right.
    EXPECT_EQ(game->getPlayerTagByChair(kOwn), SkGame::kTagSeatOwn);
    EXPECT_EQ(game->getPlayerTagByChair(kPrev), 10047);
    EXPECT_EQ(game->getPlayerTagByChair(kOpposite), zeltGame::kTagSeatOpposite);
    EXPECT_EQ(game->getPlayerTagByChair(kNext), 10049);
    EXPECT_EQ(game->getPlayerTagByChair(4), 0);
    EXPECT_EQ(game->RUL_GetChairNOByDrawIndex(2), kOpposite);
    EXPECT_EQ(game->RUL_GetChairNOByDrawIndex(4), -1);
    EXPECT_EQ(game->RUL_GetNextChairNO(kOwn), kNext);
    EXPECT_EQ(game->getChatTagByChair(kOpposite), zeltGame::kTagChatTipOpposite);
    for (int tag : {SkGame::kTagSeatOwn, 10047, 10048, 10049}) {
        eng::Node* seat = game->getChildByTag(tag);
        ASSERT_NE(seat, nullptr) << tag;
        EXPECT_TRUE(inside(seat)) << tag;
    }
    EXPECT_TRUE(visible(game, zeltGame::kTagDoubleIcon));
    tablechecks::expectTableBase(game);
    // The task button at the right side, under the top bar.
    eng::Node* task = game->getChildByTag(zeltGame::kTagTaskMenu)->getChildByTag(zeltGame::kTagTaskItem);
    EXPECT_FLOAT_EQ(task->getPositionX(), visible_area::origin().x + visible_area::size().width - 130);
    EXPECT_FLOAT_EQ(task->getPositionY(),
                    visible_area::origin().y + visible_area::size().height - task->getContentSize().height - 110);

    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    EXPECT_EQ(handCount(cards()), 14);
    testsupport::saveGalleryShot("zelt_table_deal");

    // Start of play: the opposite chair's ti is laid a second later, the
    // banker's first card joins the own hand only after three.
    auto qi = qiPai(kOwn, 47, 0x101);
    qi.units[kOpposite][0] = unit({12, 22, 32, 42}, kOpposite, HUZI_UNIT_TI);
    qi.nHuPoints[kOpposite][1] = 6;
    push(huzimsg::kQiPai, bytesOf(qi));
    ASSERT_TRUE(stepUntil([&] { return cards()->getCautchCardID() == 47; }));
    EXPECT_EQ(tablechecks::stockShown(game), "23");
    EXPECT_TRUE(game->laidOf(kOpposite).empty());
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kOpposite).size() == 1; }));
    EXPECT_EQ(handCount(cards()), 14);
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 15; }));
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(zeltGame::kTagThrowHint) != nullptr; }));
    // The opposite seat's hu points stand in their own digit label.
    EXPECT_TRUE(visible(game, CHuziCardManager::kTagHuPointNumber + 3));

    int card = 47;
    eng::NotificationCenter::getInstance()->postNotification("ConsoleThrowOneCard", &card);
    ASSERT_TRUE(waitSent(huzimsg::kThrowCard));

    // The server's 36-byte throw: the clock moves to the own seat, then on
    // to the next chair, and points at it from beside the middle.
    push(huzimsg::kThrowCard, bytesOf(thrown(kOwn, 47, kOwn, 0x401)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 14; }));
    EXPECT_EQ(app()->GetHuziGameInfo()->GetCurrentChairNO(), kNext);
    EXPECT_FLOAT_EQ(game->getClock()->getPositionX(), visible_area::center().x + 60);

    // The next chair turns small 1: peng or chi for the own chair.
    push(huzimsg::kTurnCard, bytesOf(turned(kNext, 20, 0x1, HUZI_FLAG_PENG | HUZI_FLAG_CHI)));
    ASSERT_TRUE(stepUntil([&] { return visible(game, zeltGame::kTagOperationBoard); }));
    EXPECT_EQ(tablechecks::stockShown(game), "22");
    EXPECT_TRUE(itemEnabled(game, zeltGame::kTagPengItem));
    game->menuPokeCallback(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kOperate));
    EXPECT_EQ(payloadOperation(sent(huzimsg::kOperate)[0]).units[0].nKind, HUZI_UNIT_PENG);
    push(huzimsg::kOperate, bytesOf(operated(kOwn, {unit({20, 0, 10}, kOwn, HUZI_UNIT_PENG)}, 0x101)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kOwn).size() == 1; }));
    EXPECT_EQ(handCount(cards()), 12);

    // The opposite chair throws; the chair before the own one turns a card
    // nobody takes, and the own turn from the stock is asked 2 s later.
    push(huzimsg::kThrowCard, bytesOf(thrown(kOpposite, 55, kOpposite, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return cards()->getThrowCardID() == 55; }));
    push(huzimsg::kTurnCard, bytesOf(turned(kPrev, 65, 0x401)));
    ASSERT_TRUE(stepUntil([&] { return cards()->getCautchCardID() == 65; }));
    EXPECT_EQ(tablechecks::stockShown(game), "21");
    advance(1.5);
    EXPECT_TRUE(sent(huzimsg::kTurnCard).empty());
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kTurnCard).empty(); }, 3));
    run(0.6);
    testsupport::saveGalleryShot("zelt_table_midgame");
    // Everything but the top bar (out at the right, a strip in view) stands inside.
    for (eng::Node* child : game->getChildren()) {
        if (child->isVisible() && child->getTag() != zeltGame::kTagZeltTopBar) {
            EXPECT_TRUE(inside(child)) << child->getTag();
        }
    }

    // A hu by the own chair ends the game with the 4-seat dialog.
    _tagZELT_GAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOwn;
    result.huDetails.nUnitCount = 2;
    result.huDetails.nTotalPoints = 15;
    server.pushNotify(gamemsg::kGameWinResult, bytesOf(result));
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(zeltGame::kTagResultDialog) != nullptr; }));
    EXPECT_NE(dynamic_cast<ZeltResultPlane*>(game->getChildByTag(zeltGame::kTagResultDialog)), nullptr);
    const _tagZELT_GAME_WIN_RESULT shown = game->resultForDialog(*app()->GetHuziGameInfo()->GetGameWin());
    EXPECT_EQ(shown.huDetails.nUnitCount, 3);
    EXPECT_EQ(shown.huDetails.huUnits[2].nKind, HUZI_UNIT_PENG);
    // The restart is one press away; the stock stays in view, moved up.
    EXPECT_TRUE(game->getMenuItem(zeltGame::kTagSkillMenu, zeltGame::kTagRestartItem)->isVisible());
    EXPECT_TRUE(visible(game, CHuziCardManager::kTagSurplusPicture));
    frame();
    testsupport::saveGalleryShot("zelt_table_over");

    // OK starts the next game for the player, and the idle countdown runs
    // again until it begins.
    app()->GetHuziGameInfo()->GetEnterInfo()->nEnterExtra[0] = 30;
    const int starts = server.countOf(gamemsg::kStartGameEx);
    game->removeChildByTag(zeltGame::kTagResultDialog);
    game->onDialogDissmiss(0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kStartGameEx) > starts; }));
    EXPECT_TRUE(game->laidOf(kOwn).empty());
    EXPECT_TRUE(game->laidOf(kOpposite).empty());
    EXPECT_EQ(game->getKickOffLeft(), 30);
    EXPECT_TRUE(game->getClock()->isVisible());
}

TEST_F(ZeltTableTest, ChatReachesTheSendersOwnBubbleAtEachOfTheFourSeats) {
    enter();
    const std::vector<tablechecks::Sender> senders = {{GameSession::kUserId, 0, zeltGame::kTagChatTipOwnSeat},
                                                      {1003, 1, zeltGame::kTagChatTipPrev},
                                                      {1004, 2, zeltGame::kTagChatTipOpposite},
                                                      {1002, 3, zeltGame::kTagChatTipNext}};
    tablechecks::expectChatShown(game, senders, [&](int id, const char* text) {
        _tagCHAT_FROM_TABLE chat = tablechecks::chatLine(id, text);
        game->onChatFromTable(&chat);
    });
}

TEST_F(ZeltTableTest, MovesArrivingDuringTheStartOfPlayDelaysAreHandledInOrder) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    auto qi = qiPai(kOwn, 47, 0x101);
    qi.units[kOpposite][0] = unit({12, 22, 32, 42}, kOpposite, HUZI_UNIT_TI);
    _tagZELT_GAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOwn;
    result.huDetails.nTotalPoints = 15;
    pushStartOfPlayWithEarlyMoves(qi, result);

    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(zeltGame::kTagResultDialog) != nullptr; }, 10));
    // The delayed steps of the start of play ran before the moves that
    // followed: the start group lies once, the first card went through
    // the hand and out with the throw, and no stale hint or request follows.
    run(5);
    EXPECT_NE(game->getChildByTag(zeltGame::kTagResultDialog), nullptr);
    EXPECT_EQ(game->laidOf(kOpposite).size(), 1u);
    EXPECT_EQ(handCount(cards()), 14);
    EXPECT_EQ(game->getChildByTag(zeltGame::kTagThrowHint), nullptr);
    EXPECT_TRUE(sent(huzimsg::kTurnCard).empty());
}

TEST_F(ZeltTableTest, ResultDialogAppendsOnlyWhatTheFiveUnitRecordHolds) {
    enter();
    startGame(kHand);
    push(huzimsg::kOperate,
         bytesOf(operated(kOpposite,
                          {unit({52, 53, 54}, kOpposite, HUZI_UNIT_CHI), unit({62, 63, 64}, kOpposite, HUZI_UNIT_CHI),
                           unit({72, 73, 74}, kOpposite, HUZI_UNIT_CHI)},
                          0x1)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kOpposite).size() == 3; }));
    _tagZELT_GAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOpposite;
    for (int count : {0, 2, 3, 4, 5, 99, -4}) {
        result.huDetails.nUnitCount = count;
        const _tagZELT_GAME_WIN_RESULT shown = game->resultForDialog(result);
        const int before = std::clamp(count, 0, ZELT_HU_UNITS);
        EXPECT_EQ(shown.huDetails.nUnitCount, std::min(before + 3, ZELT_HU_UNITS)) << count;
        // What follows the units in the record is untouched.
        EXPECT_EQ(std::memcmp(shown.reserved3244, result.reserved3244, sizeof result.reserved3244), 0) << count;
        EXPECT_EQ(shown.nContinueWins[0], 0) << count;
    }
    result.huDetails.nUnitCount = 4;
    EXPECT_EQ(game->resultForDialog(result).huDetails.huUnits[4].nKind, HUZI_UNIT_CHI);
    // A winner outside the table appends nothing.
    result.nWinner = 7;
    EXPECT_EQ(game->resultForDialog(result).huDetails.nUnitCount, 4);
}

TEST_F(ZeltTableTest, TopBarSlidesInFromTheRightAndOutAgainWhileTheSwitchWaitsForIt) {
    enter();
    eng::Node* bar = game->getChildByTag(zeltGame::kTagZeltTopBar);
    ASSERT_NE(bar, nullptr);
    const float right = visible_area::origin().x + visible_area::size().width;
    const float w = bar->getContentSize().width;
    auto switchShown = [&](int tag) { return game->getMenuItem(zeltGame::kTagSkillMenu, tag)->isVisible(); };
    // Out at the right, a strip of it in view beside the arrow that brings it in.
    EXPECT_TRUE(game->isTopBaseOut());
    EXPECT_FLOAT_EQ(bar->getPositionX(), right + w / 4 + 10);
    EXPECT_LT(bar->boundingBox().origin.x, right);
    EXPECT_TRUE(switchShown(zeltGame::kTagSwitchIn));
    EXPECT_FALSE(switchShown(zeltGame::kTagSwitchOut));

    game->menuSwitchMenuCallback(nullptr);
    EXPECT_TRUE(game->isTopBaseMoving());
    game->menuSwitchMenuCallback(nullptr);  // ignored while it slides
    advance(1.0);
    EXPECT_FALSE(game->isTopBaseMoving());
    EXPECT_FALSE(game->isTopBaseOut());
    EXPECT_FLOAT_EQ(bar->getPositionX(), right - w / 2 - 48);
    EXPECT_TRUE(inside(bar));
    EXPECT_FALSE(switchShown(zeltGame::kTagSwitchIn));
    EXPECT_TRUE(switchShown(zeltGame::kTagSwitchOut));
    // With no game running it stays in view.
    advance(6.0);
    EXPECT_FALSE(game->isTopBaseOut());

    // Out again with the switch, after a pause of 0.3 s.
    game->menuSwitchMenuCallback(nullptr);
    advance(0.2);
    EXPECT_FLOAT_EQ(bar->getPositionX(), right - w / 2 - 48);
    advance(1.0);
    EXPECT_TRUE(game->isTopBaseOut());

    // A game start leaves it where it is; brought in during a game it goes
    // out again by itself 5 s later.
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return game->dealing(); }));
    EXPECT_TRUE(game->isTopBaseOut());
    game->menuSwitchMenuCallback(nullptr);
    advance(1.0);
    EXPECT_FALSE(game->isTopBaseOut());
    advance(3.5);
    EXPECT_FALSE(game->isTopBaseOut());
    advance(1.5);
    EXPECT_TRUE(game->isTopBaseOut());
}

TEST_F(ZeltTableTest, TrusteeshipActsOnEverySecondClockTick) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    push(huzimsg::kQiPai, bytesOf(qiPai(kOwn, 47, 0x101)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 15; }));
    game->menuTrusteeshipCallback(nullptr);
    ASSERT_TRUE(game->isAutoPlay());
    game->opeAutoPlay(game->getClock());
    run(0.5);
    EXPECT_TRUE(sent(huzimsg::kThrowCard).empty());
    game->opeAutoPlay(game->getClock());
    ASSERT_TRUE(waitSent(huzimsg::kThrowCard));
    EXPECT_EQ(game->getAutoPlayTicks(), 0);
}

TEST_F(ZeltTableTest, AnEmptyOppositeSeatIsClearedAndItsReadyMarkStaysHidden) {
    enter();
    auto* opposite = dynamic_cast<CZeltPlayerPlane*>(game->getChildByTag(zeltGame::kTagSeatOpposite));
    ASSERT_NE(opposite, nullptr);
    _tagSTART_GAME ready{};
    ready.nChairNO = kOpposite;
    game->NTF_StartGame(&ready);
    EXPECT_TRUE(visible(game, zeltGame::kTagReadyOpposite));
    auto* name0 = dynamic_cast<eng::Label*>(opposite->getChildByTag(CZeltPlayerPlane::kTagName));
    ASSERT_NE(name0, nullptr);
    EXPECT_EQ(name0->getString(), "north");
    _tagGAME_ABORT abort{};
    abort.nChairNO = kOpposite;
    abort.nTableNO = GameSession::kTable;
    game->NTF_PlayerAbort(&abort);
    auto* name = dynamic_cast<eng::Label*>(opposite->getChildByTag(CZeltPlayerPlane::kTagName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "");
    EXPECT_FALSE(visible(game, zeltGame::kTagReadyOpposite));
}

TEST_F(ZeltTableTest, PaySuccessMovesThePackagesSilverAndAnExchangeMovesAndClaimsNothing) {
    enter();
    const int claims = server.countOf(huzimsg::kTaskGain);
    game->onSuccess("30", true);
    EXPECT_EQ(game->getMoveDepositAmount(), 0);
    run(1.5);
    EXPECT_EQ(server.countOf(huzimsg::kTaskGain), claims);
    game->onSuccess("6", false);
    EXPECT_EQ(game->getMoveDepositAmount(), 45000) << "what the hall's screens move for the package of 6";
    game->onSuccess("50", false);
    EXPECT_EQ(game->getMoveDepositAmount(), 555000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(huzimsg::kTaskGain) > claims; }));
}

TEST_F(ZeltTableTest, TasksCountTheVariantsRedAndNamedWins) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey("localTask1", 8);
    store->setIntegerForKey("localTask2", 4);
    store->setIntegerForKey("localTask3", 2);
    enter();
    ASSERT_EQ(game->getLocalTasks(), (std::vector<int>{8, 4, 2}));
    auto progress = [&](int id) { return game->getTaskInfo().tasks[id - 1].nProgress; };
    _tagZELT_GAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOwn;
    // The red multiplier's place is the plain table's red win: here it
    // counts for nothing named.
    result.huDetails.nRedMultiple = 1;
    game->AddTaskCountInfo(result);
    EXPECT_EQ(progress(8), 0);
    EXPECT_EQ(progress(4), 0);
    EXPECT_EQ(progress(2), 1);
    // The 4-seat table's red win sits in the black multiplier's place, a
    // named win too.
    result.huDetails.nRedMultiple = 0;
    result.huDetails.nBlackMultiple = 1;
    game->AddTaskCountInfo(result);
    EXPECT_EQ(progress(8), 1);
    EXPECT_EQ(progress(4), 1);
    // Another chair's win counts no win task.
    result.nWinner = kOpposite;
    game->AddTaskCountInfo(result);
    EXPECT_EQ(progress(2), 2);
    EXPECT_EQ(progress(8), 1);
}

TEST_F(ZeltTableTest, ReEnteringARunningGameReadsTheFourSeatRecordAndAsksTheTurnLater) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));

    _tagZELT_GAME_TABLE_INFO info{};
    info.startInfo.nStatus = 0x401;
    info.startInfo.nBanker = kOpposite;
    info.startInfo.nCurrentChair = kPrev;  // the own chair turns next
    info.startInfo.nThrowWait = 15;
    info.nPublicChair = -1;
    info.nHuPoints[kOpposite][1] = 7;
    for (int i = 0; i < 80; ++i) {
        info.cards[i].nCardID = i;
        info.cards[i].nPlace = i < 14 ? 1 : 0;
        info.cards[i].nChairNO = kOwn;
    }
    const std::vector<Player> players = {{GameSession::kUserId, kOwn, GameSession::kTable, "me", 5000},
                                         {1002, kNext, GameSession::kTable, "east", 4000},
                                         {1003, kPrev, GameSession::kTable, "west", 3000},
                                         {1004, kOpposite, GameSession::kTable, "north", 2000}};
    server.setEnterAnswer(gamemsg::kEnterGameDXXW,
                          FakeGameServer::withSoloTable(bytesOf(info), GameSession::kTable, players));
    const int enters = server.countOf(gamemsg::kEnterGame);
    ASSERT_TRUE(server.breakStream());
    ASSERT_TRUE(stepUntil([&] { return server.countOf(gamemsg::kEnterGame) > enters; }));
    ASSERT_TRUE(waitSent(huzimsg::kReplayTable));
    EXPECT_TRUE(app()->IsGameRunning());
    // The opposite seat's points from the 4-seat record, in its own label.
    auto* opposite = dynamic_cast<NumberLabel*>(game->getChildByTag(CHuziCardManager::kTagHuPointNumber + 3));
    ASSERT_NE(opposite, nullptr);
    EXPECT_TRUE(opposite->isVisible());
    EXPECT_EQ(opposite->getDigits(), "7");
    const std::size_t turns = sent(huzimsg::kTurnCard).size();
    advance(1.5);
    EXPECT_EQ(sent(huzimsg::kTurnCard).size(), turns);
    ASSERT_TRUE(stepUntil([&] { return sent(huzimsg::kTurnCard).size() > turns; }, 3));
}

// Move records of the 3-seat table's sizes are too short for the 4-seat
// table: they are dropped, never read past their end.
TEST_F(ZeltTableTest, MoveRecordsOfTheThreeSeatSizesAreDropped) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    const std::pair<int, std::size_t> moves[] = {{huzimsg::kQiPai, sizeof(_tagHUZI_CARDQI)},
                                                 {huzimsg::kThrowCard, sizeof(_tagHUZI_CARDTHORW)},
                                                 {huzimsg::kTurnCard, sizeof(_tagHUZI_CARDTURN)}};
    for (const auto& move : moves) {
        // Chair, card 47, clock chair and seconds, as every move record begins.
        std::string record(move.second, '\0');
        const int head[4] = {kOwn, 47, kOwn, 15};
        std::memcpy(&record[0], head, sizeof head);
        push(move.first, record);
    }
    run(3.0);
    EXPECT_NE(cards()->getCautchCardID(), 47);
    EXPECT_NE(cards()->getThrowCardID(), 47);
    EXPECT_EQ(handCount(cards()), 14);
}
