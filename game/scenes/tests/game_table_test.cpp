// The plain table against the fake game server: a whole game from the deal
// through throws, turns and operations to the result and a new game; the
// requests of the buttons, automatic play and trusteeship, the keep-alive,
// bad move records, re-entering a running game, stars, tasks and welfare.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <chrono>
#include <ctime>
#include <iterator>
#include <thread>

#include "core/Charset.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/VisibleArea.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "framework/ChatPlane.h"
#include "framework/PlayerPlane.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/panels/ResultPlane.h"
#include "game/scenes/tests/GameTableFixture.h"
#include "game/scenes/tests/TableChecks.h"
#include "game/scenes/zeltGame.h"

using namespace gametable;

namespace {

// Small 1 twice, small 2 three times, small 3..10, big 1..7.
const std::vector<int> kHand = {0, 10, 1, 11, 21, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 43, 44, 45, 46};

}  // namespace

TEST(HuziMoves, ClockWalkIdListAndRecordChecks) {
    using huzimove::chairsClearedBetween;
    // Play order is 2 -> 1 -> 0 -> 2.
    EXPECT_EQ(chairsClearedBetween(2, 0, 3), (std::vector<int>{1, 0}));
    EXPECT_EQ(chairsClearedBetween(1, 1, 3), std::vector<int>{});
    // A chair outside the table ends the walk at once instead of circling.
    EXPECT_EQ(chairsClearedBetween(1, 5, 3), std::vector<int>{});
    EXPECT_EQ(chairsClearedBetween(-1, 0, 3), std::vector<int>{});

    EXPECT_TRUE(huzimove::idListHas("23|1002|", 23));
    EXPECT_TRUE(huzimove::idListHas("23|1002|", 1002));
    EXPECT_FALSE(huzimove::idListHas("123|", 23));
    EXPECT_FALSE(huzimove::idListHas("231|", 23));
    EXPECT_FALSE(huzimove::idListHas("", 23));

    struct Case {
        int id;
        int length;
        int groups;
        bool ok;
    } cases[] = {
        {huzimsg::kQiPai, 200, 0, true},     {huzimsg::kQiPai, 199, 0, false},   {huzimsg::kThrowCard, 32, 0, true},
        {huzimsg::kThrowCard, 4, 0, false},  {huzimsg::kTurnCard, 63, 0, false}, {huzimsg::kOperate, 100, 3, true},
        {huzimsg::kOperate, 100, 1, true},   {huzimsg::kOperate, 100, 0, false}, {huzimsg::kOperate, 100, 4, false},
        {huzimsg::kOperate, 100, -1, false}, {huzimsg::kOperate, 96, 1, false},  {huzimsg::kPass, 0, 0, true}};
    for (const Case& c : cases) {
        std::vector<char> msg(sizeof(_tagGAME_MSG) + 256, '\0');
        auto* head = reinterpret_cast<_tagGAME_MSG*>(msg.data());
        head->nMsgID = c.id;
        head->nDatalen = c.length;
        std::memcpy(msg.data() + sizeof(_tagGAME_MSG) + 16, &c.groups, 4);
        EXPECT_EQ(huzimove::checkMove(head), c.ok) << c.id << " " << c.length << " " << c.groups;
    }
}

TEST_F(GameTableTest, WholeGameFromTheDealToANewGame) {
    enter();
    tablechecks::expectTableBase(game);
    // Seats: own at the bottom, chair 2 upper left, chair 0 upper right.
    EXPECT_EQ(game->getPlayerTagByChair(kOwn), SkGame::kTagSeatOwn);
    EXPECT_EQ(game->getPlayerTagByChair(kPrev), Game::kTagSeatPrev);
    EXPECT_EQ(game->getPlayerTagByChair(kNext), Game::kTagSeatNext);
    EXPECT_EQ(game->getPlayerTagByChair(7), 0);
    EXPECT_EQ(game->RUL_GetChairNOByDrawIndex(3), -1);
    EXPECT_EQ(game->RUL_GetNextChairNO(kOwn), kNext);

    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return game->dealing(); }));
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    EXPECT_FALSE(game->dealing());
    EXPECT_EQ(sent(huzimsg::kQiPai)[0].payload.size(), 0u);  // the dealt-done message is empty
    EXPECT_EQ(handCount(cards()), 20);
    EXPECT_FALSE(visible(game, SkGame::kTagStartMenu));
    testsupport::saveGalleryShot("game_table_deal");

    // Start of play: the banker's first card joins the own hand a second later.
    push(huzimsg::kQiPai, bytesOf(qiPai(kOwn, 47, 0x101)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 21; }));
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(Game::kTagThrowHint) != nullptr; }));
    EXPECT_TRUE(game->getClock()->isVisible());
    EXPECT_EQ(tablechecks::stockShown(game), "19");
    // The throw hint stands clear of the own hu points.
    const eng::Rect hint = game->getChildByTag(Game::kTagThrowHint)->boundingBox();
    for (int tag : {CHuziCardManager::kTagHuPointText, CHuziCardManager::kTagHuPointNumber})
        EXPECT_FALSE(hint.intersectsRect(game->getChildByTag(tag)->boundingBox())) << tag;

    // The player drops a card on the table.
    int card = 47;
    eng::NotificationCenter::getInstance()->postNotification("ConsoleThrowOneCard", &card);
    ASSERT_TRUE(waitSent(huzimsg::kThrowCard));
    EXPECT_EQ(sent(huzimsg::kThrowCard)[0].payload.size(), 4u);
    EXPECT_EQ(payloadInt(sent(huzimsg::kThrowCard)[0], 0), 47);

    // The server's throw: the clock moves to the own seat, then on to the next chair.
    push(huzimsg::kThrowCard, bytesOf(thrown(kOwn, 47, kOwn, 0x401)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 20; }));
    EXPECT_EQ(app()->GetHuziGameInfo()->GetCurrentChairNO(), kNext);
    EXPECT_EQ(cards()->getThrowCardID(), 47);

    // The next chair turns small 1; the own chair may peng or chi it.
    push(huzimsg::kTurnCard, bytesOf(turned(kNext, 20, 0x1, HUZI_FLAG_PENG | HUZI_FLAG_CHI)));
    ASSERT_TRUE(stepUntil([&] { return visible(game, Game::kTagOperationBoard); }));
    EXPECT_EQ(tablechecks::stockShown(game), "18");
    EXPECT_TRUE(itemEnabled(game, Game::kTagPengItem));
    EXPECT_TRUE(itemEnabled(game, Game::kTagChiItem));
    EXPECT_TRUE(itemEnabled(game, Game::kTagPassItem));
    EXPECT_FALSE(itemEnabled(game, Game::kTagHuItem));
    EXPECT_EQ(cards()->getCautchCardID(), 20);

    game->menuPokeCallback(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kOperate));
    const _tagHUZI_CARDOPE peng = payloadOperation(sent(huzimsg::kOperate)[0]);
    EXPECT_EQ(sent(huzimsg::kOperate)[0].payload.size(), 100u);
    EXPECT_EQ(peng.nUnitCount, 1);
    EXPECT_EQ(peng.units[0].nCardIDs[0], 20);
    EXPECT_EQ(peng.units[0].nCardIDs[1], -1);
    EXPECT_EQ(peng.units[0].nKind, HUZI_UNIT_PENG);
    EXPECT_EQ(peng.units[1].nCardIDs[0], -1);
    EXPECT_EQ(game->getPendingOperation(), Game::kPendingPeng);
    EXPECT_FALSE(visible(game, Game::kTagOperationBoard));

    // The server lays the peng down; the own chair throws next.
    push(huzimsg::kOperate, bytesOf(operated(kOwn, {unit({20, 0, 10}, kOwn, HUZI_UNIT_PENG)}, 0x101)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kOwn).size() == 1; }));
    EXPECT_EQ(game->getPendingOperation(), 0);
    EXPECT_EQ(handCount(cards()), 18);

    // The previous chair lays a chi of three groups and a ti turns up at the next chair.
    push(huzimsg::kOperate,
         bytesOf(operated(kPrev,
                          {unit({52, 53, 54}, kPrev, HUZI_UNIT_CHI), unit({62, 63, 64}, kPrev, HUZI_UNIT_CHI),
                           unit({72, 73, 74}, kPrev, HUZI_UNIT_CHI)},
                          0x401)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kPrev).size() == 3; }));
    _tagHUZI_CARDTURN ti = turned(kNext, 39, 0x401);
    ti.unit = unit({9, 19, 29, 39}, kNext, HUZI_UNIT_TI);
    push(huzimsg::kTurnCard, bytesOf(ti));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kNext).size() == 1; }));
    EXPECT_EQ(tablechecks::stockShown(game), "17");
    run(1.0);
    testsupport::saveGalleryShot("game_table_midgame");

    // A hu by the own chair ends the game; the dialog holds the laid groups too.
    _tagGAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOwn;
    result.huDetails.nSelfDraw = 3;
    result.huDetails.nUnitCount = 2;
    result.huDetails.nTotalPoints = 15;
    GameAudio::shareGameAudio()->m_nDialect = 1;
    server.pushNotify(gamemsg::kGameWinResult, bytesOf(result));
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(Game::kTagResultDialog) != nullptr; }));
    const _tagGAME_WIN_RESULT shown = game->resultForDialog(*app()->GetHuziGameInfo()->GetGameWin());
    EXPECT_EQ(shown.huDetails.nUnitCount, 3);
    EXPECT_EQ(shown.huDetails.huUnits[2].nKind, HUZI_UNIT_PENG);
    EXPECT_EQ(shown.huDetails.huUnits[2].nFaces[0], 1);
    bool cheered = false;
    for (const eng::SoundCall& c : eng::SoundEngine::getInstance()->calls())
        cheered =
            cheered || (c.op == "playEffect" && c.path.find("MaleSound/Dialect/dialect_Snd_win0") != std::string::npos);
    EXPECT_TRUE(cheered) << "the winner hears a cheer in the own voice, in the dialect chosen";
    frame();
    testsupport::saveGalleryShot("game_table_over");
    // Left alone, the dialog closes itself 15 s after it opened.
    advance(14.5);
    EXPECT_NE(game->getChildByTag(Game::kTagResultDialog), nullptr);
    advance(0.6);
    EXPECT_EQ(game->getChildByTag(Game::kTagResultDialog), nullptr);

    // What the stock left stands under the top, its pile gone.
    eng::Node* count = game->getChildByTag(CHuziCardManager::kTagSurplusNumber);
    EXPECT_FLOAT_EQ(count->getPositionY(), visible_area::origin().y + visible_area::size().height - 185);

    // Closing it with OK starts the next game for the player.
    const int starts = server.countOf(gamemsg::kStartGameEx);
    game->removeChildByTag(Game::kTagResultDialog);
    game->onDialogDissmiss(0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kStartGameEx) > starts; }));
    EXPECT_TRUE(game->laidOf(kOwn).empty());
    // The stock is back in its place and counts the next game again.
    EXPECT_FLOAT_EQ(count->getPositionX(), visible_area::center().x + 50);
    EXPECT_FLOAT_EQ(count->getPositionY(), visible_area::origin().y + visible_area::size().height - 135);
    app()->GameStop();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return sent(huzimsg::kQiPai).size() == 2; }));
    push(huzimsg::kQiPai, bytesOf(qiPai(kNext, 48, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return tablechecks::stockShown(game) == "19"; }));
}

namespace {

// How often an effect whose path holds the name was played since the last clear.
int played(const std::string& name) {
    int n = 0;
    for (const eng::SoundCall& c : eng::SoundEngine::getInstance()->calls())
        if (c.op == "playEffect" && c.path.find(name) != std::string::npos) ++n;
    return n;
}

// The table's texts (the fixture runs without them), for one test.
bool loadTableTexts() {
    const std::vector<std::string> paths = eng::FileUtils::getInstance()->getSearchPaths();
    eng::FileUtils::getInstance()->addSearchPath(HUZI_SOURCE_DIR "/assets/game");
    const bool texts = StringUtils::loadString(StringUtils::kGameStringsFile);
    eng::FileUtils::getInstance()->setSearchPaths(paths);
    return texts;
}

}  // namespace

TEST_F(GameTableTest, TheTableTipShowsUntilAGameStarts) {
    ASSERT_TRUE(loadTableTexts());
    enter();
    auto* tip = dynamic_cast<eng::Label*>(game->getChildByTag(Game::kTagUpTableTip));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_NE(tip->getString(), "");
    // A finished quick task's gain shows clear of it.
    game->FinishTask(0);
    eng::Node* gain = game->getChildByTag(Game::kTagGainLabel);
    ASSERT_NE(gain, nullptr);
    EXPECT_FALSE(tip->boundingBox().intersectsRect(gain->boundingBox()));
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !tip->isVisible(); }));
}

TEST_F(GameTableTest, CardsReachingTheTableAreVoicedAndMoved) {
    enter();
    eng::SoundEngine::getInstance()->clearCalls();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    EXPECT_EQ(played("Snd_ArrageTable"), 1);
    _tagHUZI_CARDTURN ti = turned(kPrev, 39, 0x1);
    ti.unit = unit({9, 19, 29, 39}, kPrev, HUZI_UNIT_TI);
    // Each move in turn: its card voice (none for a card that makes a group
    // at once) and how often a card is heard moving.
    const struct {
        const char* what;
        int msgId;
        std::string payload;
        const char* voice;
        const char* silent;
        int moves;
    } steps[] = {
        {"first card", huzimsg::kQiPai, bytesOf(qiPai(kOwn, 47, 0x1)), "cardtype_big8", nullptr, 1},
        {"own throw", huzimsg::kThrowCard, bytesOf(thrown(kOwn, 47, kNext, 0x1)), "cardtype_big8", nullptr, 1},
        // The thrown card goes to its row, then the turned card shows.
        {"turn", huzimsg::kTurnCard, bytesOf(turned(kNext, 22, 0x1)), "cardtype_small3", nullptr, 2},
        {"turn making a ti", huzimsg::kTurnCard, bytesOf(ti), "cardtype_ti", "cardtype_small10", 2},
    };
    for (const auto& step : steps) {
        eng::SoundEngine::getInstance()->clearCalls();
        push(step.msgId, step.payload);
        ASSERT_TRUE(stepUntil([&] { return played(step.voice) > 0; })) << step.what;
        run(1.5);
        EXPECT_EQ(played(step.voice), 1) << step.what;
        if (step.silent) {
            EXPECT_EQ(played(step.silent), 0) << step.what;
        }
        EXPECT_EQ(played("Snd_MoveCard"), step.moves) << step.what;
    }
}

TEST_F(GameTableTest, QuittingEndsAutomaticPlayThenAsksToLeave) {
    enter();
    game->addChild(eng::Node::create(), 6, Game::kTagAutoPlayAni);
    game->menuQuitCallback(nullptr);
    EXPECT_EQ(game->getChildByTag(Game::kTagAutoPlayAni), nullptr);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kLeaveGameEx) == 1; }));
}

TEST_F(GameTableTest, MusicRestsInTheBackgroundAndStaysOffOverAResult) {
    enter();
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    sound->clearCalls();
    game->pause();
    EXPECT_EQ(sound->callCount("pauseBackgroundMusic"), 1u);
    game->resume();
    EXPECT_EQ(sound->callCount("resumeBackgroundMusic"), 1u);
    // Back over the result of a game, the music stays off.
    game->addChild(eng::Node::create(), 100, Game::kTagResultDialog);
    game->resume();
    EXPECT_EQ(sound->callCount("resumeBackgroundMusic"), 1u);
}

TEST_F(GameTableTest, ALikeForTheNextChairShowsAtTheUpperRightSeat) {
    ASSERT_TRUE(loadTableTexts());
    enter();
    eng::SoundEngine::getInstance()->clearCalls();
    tagUpPlayerRes_t like{};
    like.nFromChair = kOwn;
    like.nToChair = kNext;
    like.nUpCount = 4;
    like.bNewUp = 1;
    like.nGivenToday = 1;
    like.nDailyLimit = 10;
    like.bTask1Finished = 1;
    game->NTF_PlayerUp(&like);
    frame();
    eng::Node* seat = game->getChildByTag(Game::kTagSeatNext);
    eng::Node* animation = game->getChildByTag(Game::kTagLike + 2);
    ASSERT_NE(seat, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(seat->boundingBox().containsPoint(animation->getPosition()));
    auto* bubble = dynamic_cast<ChatTip*>(game->getChildByTag(Game::kTagChatTipNext));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "大家好，我来啦！");
    EXPECT_EQ(played("Snd_dianzan"), 1);
    EXPECT_EQ(played("Snd_finishtask"), 1);  // the quick task the like finished
    testsupport::saveGalleryShot("game_table_like");
}

TEST_F(GameTableTest, MovesArrivingDuringTheFirstCardDelayAreHandledInOrder) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    _tagGAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kOwn;
    result.huDetails.nTotalPoints = 15;
    pushStartOfPlayWithEarlyMoves(qiPai(kOwn, 47, 0x101), result);

    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(Game::kTagResultDialog) != nullptr; }, 10));
    run(5);
    EXPECT_NE(game->getChildByTag(Game::kTagResultDialog), nullptr);
    EXPECT_EQ(handCount(cards()), 20);
    EXPECT_EQ(game->getChildByTag(Game::kTagThrowHint), nullptr);
    EXPECT_TRUE(sent(huzimsg::kTurnCard).empty());
}

TEST_F(GameTableTest, ResultDialogAppendsOnlyWhatTheRecordHolds) {
    enter();
    startGame(kHand);
    push(huzimsg::kOperate,
         bytesOf(operated(kNext,
                          {unit({52, 53, 54}, kNext, HUZI_UNIT_CHI), unit({62, 63, 64}, kNext, HUZI_UNIT_CHI),
                           unit({72, 73, 74}, kNext, HUZI_UNIT_CHI)},
                          0x1)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kNext).size() == 3; }));
    _tagGAME_WIN_RESULT result{};
    result.gameWin.nResultKind = 1;
    result.nWinner = kNext;
    for (int count : {7, 8, 99, -4}) {
        result.huDetails.nUnitCount = count;
        const _tagGAME_WIN_RESULT shown = game->resultForDialog(result);
        const int before = std::clamp(count, 0, HUZI_HU_UNITS);
        EXPECT_EQ(shown.huDetails.nUnitCount, std::min(before + 3, HUZI_HU_UNITS)) << count;
    }
    // A drawn game appends nothing.
    result.gameWin.nResultKind = 2;
    result.huDetails.nUnitCount = 1;
    EXPECT_EQ(game->resultForDialog(result).huDetails.nUnitCount, 1);
}

TEST_F(GameTableTest, BadMoveRecordsAreDroppedAndAStrayClockChairIsIgnored) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    _tagHUZI_CARDOPE four = operated(kNext, {unit({52, 53, 54}, kNext, HUZI_UNIT_CHI)}, 0x1);
    four.nUnitCount = 4;
    push(huzimsg::kOperate, bytesOf(four));
    four.nUnitCount = 0;
    push(huzimsg::kOperate, bytesOf(four));
    push(huzimsg::kOperate, bytesOf(four).substr(0, 40));
    push(huzimsg::kQiPai, bytesOf(qiPai(kOwn, 47, 0x101)).substr(0, 100));
    // A good record after them is still handled.
    push(huzimsg::kOperate, bytesOf(operated(kNext, {unit({52, 53, 54}, kNext, HUZI_UNIT_CHI)}, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return game->laidOf(kNext).size() == 1; }));
    EXPECT_EQ(handCount(cards()), 20);

    const int before = app()->GetHuziGameInfo()->GetCurrentChairNO();
    game->GUI_MoveClock(5, 10);
    EXPECT_EQ(app()->GetHuziGameInfo()->GetCurrentChairNO(), before);
}

TEST_F(GameTableTest, KeepAliveGoesOutOnTheThirdTickAfterTheClockStopsThenEveryTenth) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    // The ticks one by one: the message on the 3rd, 13th and 23rd.
    auto pumpFrames = [](int n) {
        for (int i = 0; i < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            eng::Director::getInstance()->mainLoop();
        }
    };
    const std::size_t expected[] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    for (std::size_t tick = 0; tick < std::size(expected); ++tick) {
        game->sendMsgToServer(1.0f);
        if (tick == 2 || tick == 12) ASSERT_TRUE(waitSent(huzimsg::kClockTick, expected[tick]));
        else pumpFrames(5);
        EXPECT_EQ(sent(huzimsg::kClockTick).size(), expected[tick]) << "tick " << tick + 1;
    }
    // A new countdown restarts the count.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 48, kPrev, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return game->getKeepAliveTicks() == 0; }));
    // A clock that runs out starts the ticks by itself.
    _tagHUZI_CARDTHORW shortClock = thrown(kNext, 49, kPrev, 0x1);
    shortClock.nClockSeconds = 1;
    push(huzimsg::kThrowCard, bytesOf(shortClock));
    ASSERT_TRUE(stepUntil([&] { return sent(huzimsg::kClockTick).size() == 3; }));
}

TEST_F(GameTableTest, AutomaticPlayOnTheClocksZero) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    push(huzimsg::kQiPai, bytesOf(qiPai(kNext, 48, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 20 && !game->getChildByTag(Game::kTagThrowHint); }));

    // An unanswered peng is sent once more, and nothing else.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 20, kOwn, 0x1, HUZI_FLAG_PENG)));
    ASSERT_TRUE(stepUntil([&] { return visible(game, Game::kTagOperationBoard); }));
    game->menuPokeCallback(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kOperate, 1));
    game->OPE_GameClockZero(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kOperate, 2));
    EXPECT_EQ(payloadOperation(sent(huzimsg::kOperate)[1]).units[0].nKind, HUZI_UNIT_PENG);
    EXPECT_EQ(game->getPendingOperation(), 0);
    run(0.5);
    EXPECT_EQ(sent(huzimsg::kOperate).size(), 2u);
    EXPECT_TRUE(sent(huzimsg::kPass).empty());

    // Hu enabled: the hu request.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 30, kOwn, 0x1, HUZI_FLAG_HU | HUZI_FLAG_PENG)));
    ASSERT_TRUE(stepUntil([&] { return itemEnabled(game, Game::kTagHuItem); }));
    game->OPE_GameClockZero(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kHu));
    EXPECT_TRUE(sent(huzimsg::kHu)[0].payload.empty());

    // A chi that the rules pick for the hand: small 4 with small 3 and 5 in hand.
    push(huzimsg::kThrowCard, bytesOf(thrown(kPrev, 13, kOwn, 0x1, HUZI_FLAG_CHI)));
    ASSERT_TRUE(stepUntil([&] { return itemEnabled(game, Game::kTagChiItem); }));
    const std::size_t opsBefore = sent(huzimsg::kOperate).size();
    game->OPE_GameClockZero(nullptr);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return sent(huzimsg::kOperate).size() > opsBefore || !sent(huzimsg::kPass).empty(); }));
    if (sent(huzimsg::kOperate).size() > opsBefore) {
        const _tagHUZI_CARDOPE chi = payloadOperation(sent(huzimsg::kOperate).back());
        EXPECT_GE(chi.nUnitCount, 1);
        EXPECT_LE(chi.nUnitCount, 3);
        EXPECT_EQ(chi.units[0].nKind, HUZI_UNIT_CHI);
        EXPECT_EQ(game->getPendingOperation(), Game::kPendingChi);
    }

    // The own throw is due: the rules' card goes and trusteeship comes on.
    push(huzimsg::kOperate, bytesOf(operated(kPrev, {unit({52, 53, 54}, kPrev, HUZI_UNIT_CHI)}, 0x101)));
    ASSERT_TRUE(stepUntil([&] { return game->getPendingOperation() == 0 && !game->laidOf(kPrev).empty(); }));
    app()->GetHuziGameInfo()->SetCurrentChairNO(kOwn);
    app()->GetHuziGameInfo()->SetStatus(0x101);
    EXPECT_FALSE(game->isAutoPlay());
    game->OPE_GameClockZero(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kThrowCard));
    EXPECT_GE(payloadInt(sent(huzimsg::kThrowCard)[0], 0), 0);
    EXPECT_TRUE(game->isAutoPlay());
    EXPECT_NE(game->getChildByTag(BaseGame::kTagAutoPlayAni), nullptr);
    // Off again with the button, or by any touch of the player.
    game->menuTrusteeshipCallback(nullptr);
    EXPECT_FALSE(game->isAutoPlay());
    EXPECT_EQ(game->getChildByTag(BaseGame::kTagAutoPlayAni), nullptr);
    game->menuTrusteeshipCallback(nullptr);
    EXPECT_TRUE(game->isAutoPlay());
    game->removeAutoPlay();
    EXPECT_FALSE(game->isAutoPlay());

    // With the board hidden and nothing due, the zero does nothing.
    app()->GetHuziGameInfo()->SetStatus(0x1);
    const std::size_t all = server.gameMessages().size();
    game->OPE_GameClockZero(nullptr);
    run(3.0);
    EXPECT_EQ(server.gameMessages().size(), all);
}

TEST_F(GameTableTest, ForcedPaoIsRequestedUnlessAHuIsOffered) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 31, kOwn, 0x1, HUZI_FLAG_PAO_HAND)));
    ASSERT_TRUE(waitSent(huzimsg::kOperate));
    EXPECT_EQ(payloadOperation(sent(huzimsg::kOperate)[0]).units[0].nKind, HUZI_UNIT_PAO_HAND);
    EXPECT_EQ(payloadOperation(sent(huzimsg::kOperate)[0]).units[0].nCardIDs[0], 31);
    EXPECT_EQ(game->getPendingOperation(), Game::kPendingPaoHand);

    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 32, kOwn, 0x1, HUZI_FLAG_PAO_HAND | HUZI_FLAG_HU)));
    ASSERT_TRUE(stepUntil([&] { return itemEnabled(game, Game::kTagHuItem); }));
    run(1.0);
    EXPECT_EQ(sent(huzimsg::kOperate).size(), 1u);
    // The server's pass notice clears the board, then acts as the clock's
    // zero: with the board gone and no throw or turn due, nothing goes out.
    const std::size_t all = server.gameMessages().size();
    push(huzimsg::kPass, "");
    ASSERT_TRUE(stepUntil([&] { return !visible(game, Game::kTagOperationBoard); }));
    run(3.0);
    EXPECT_EQ(server.gameMessages().size(), all);
    // The pass button sends the empty pass.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 33, kOwn, 0x1, HUZI_FLAG_PENG)));
    ASSERT_TRUE(stepUntil([&] { return itemEnabled(game, Game::kTagPassItem); }));
    game->menuPassCallback(nullptr);
    ASSERT_TRUE(waitSent(huzimsg::kPass));
    EXPECT_TRUE(sent(huzimsg::kPass)[0].payload.empty());
}

TEST_F(GameTableTest, ReconnectMidGameRebuildsFromTheReEnterRecord) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));

    _tagGAME_TABLE_INFO info{};
    info.startInfo.nStatus = 0x101;
    info.startInfo.nBanker = kNext;
    info.startInfo.nCurrentChair = kOwn;
    info.startInfo.nThrowWait = 15;
    info.startInfo.nClockElapsed = 5;
    info.nPublicChair = -1;
    info.nHuPoints[kOwn][0] = 9;
    info.nHuPoints[kNext][1] = 4;
    for (int i = 0; i < 80; ++i) {
        info.cards[i].nCardID = i;
        info.cards[i].nPlace = i < 20 ? 1 : 0;
        info.cards[i].nChairNO = kOwn;
    }
    const std::vector<Player> players = {{GameSession::kUserId, kOwn, GameSession::kTable, "me", 5000},
                                         {1002, kNext, GameSession::kTable, "east", 4000},
                                         {1003, kPrev, GameSession::kTable, "west", 3000}};
    server.setEnterAnswer(gamemsg::kEnterGameDXXW,
                          FakeGameServer::withSoloTable(bytesOf(info), GameSession::kTable, players));
    const int enters = server.countOf(gamemsg::kEnterGame);
    app()->GetHuziGameInfo()->GetEnterInfo()->nWelfareID = 3;
    ASSERT_TRUE(server.breakStream());
    ASSERT_TRUE(stepUntil([&] { return server.countOf(gamemsg::kEnterGame) > enters; }));
    ASSERT_TRUE(waitSent(huzimsg::kReplayTable));
    EXPECT_TRUE(app()->IsGameRunning());
    EXPECT_EQ(app()->GetHuziGameInfo()->GetCurrentChairNO(), kOwn);
    EXPECT_TRUE(game->getClock()->isVisible());
    EXPECT_FALSE(visible(game, SkGame::kTagStartMenu));
    auto* own = dynamic_cast<NumberLabel*>(game->getChildByTag(CHuziCardManager::kTagHuPointNumber));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(Game::kTagThrowHint) != nullptr; }));
    // The welfare of the table is asked again for the game taken up.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kGetWelfareConfig) >= 1; }));
    // A result that was pending before the break is not shown.
    run(3.0);
    EXPECT_EQ(game->getChildByTag(Game::kTagResultDialog), nullptr);
}

TEST_F(GameTableTest, StarsFallInTheBoxAndAreCollected) {
    enter();
    tagFinishTask_t task{4};
    game->NTF_FinishTask(&task);
    EXPECT_EQ(game->starCount(), 2u);  // 10: two of five
    task.nTaskIndex = 3;
    game->NTF_FinishTask(&task);
    EXPECT_EQ(game->starCount(), 5u);  // 3: three of one
    task.nTaskIndex = 6;
    game->NTF_FinishTask(&task);
    EXPECT_EQ(game->starCount(), 5u);
    EXPECT_TRUE(visible(game, Game::kTagGainLabel));
    // A light sweeps over the gain text from its left edge to its right.
    eng::Node* label = game->getChildByTag(Game::kTagGainLabel);
    eng::Node* sweep = game->getChildByTag(Game::kTagGainSweep);
    ASSERT_NE(sweep, nullptr);
    EXPECT_FLOAT_EQ(sweep->getPositionX(), label->boundingBox().getMinX());
    run(2.2);
    EXPECT_FLOAT_EQ(sweep->getPositionX(), label->boundingBox().getMaxX());
    EXPECT_FALSE(sweep->isVisible());
    run(4.0);
    EXPECT_FALSE(visible(game, Game::kTagGainLabel));
    // The stars lie inside the box, fallen below where they started.
    const float floor = (eng::Director::getInstance()->getVisibleOrigin().y + 15) / Game::kPointsPerMetre;
    int bodies = 0;
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        ++bodies;
        EXPECT_GE(b->GetPosition().y, floor - 0.1f);
        EXPECT_LT(b->GetPosition().y * Game::kPointsPerMetre, visible_area::center().y + 50);
    }
    EXPECT_EQ(bodies, 5);

    _tagGAMEPLAYER* me = app()->GetGamePlayerByUserID(GameSession::kUserId);
    ASSERT_NE(me, nullptr);
    const int score = me->nScore;
    tagScoreCollect_t collect{12};
    game->NTF_ScoreCollect(&collect);
    EXPECT_EQ(game->starCount(), 0u);
    EXPECT_EQ(me->nScore, score + 12);
    game->NTF_ScoreCollect(&collect);  // no stars: nothing
    EXPECT_EQ(me->nScore, score + 12);
    tagScoreCollect_t last{7};
    server.pushNotify(huzimsg::kLastScore, bytesOf(last));
    ASSERT_TRUE(stepUntil([&] { return game->starCount() == 3u; }));  // 5 + 1 + 1
    // A wild amount from the server is cut to a box's worth.
    game->NTF_ScoreCollect(&collect);
    tagScoreCollect_t wild{2000000000};
    game->NTF_GainLastScore(&wild);
    EXPECT_EQ(game->starCount(), 20u);
}

TEST_F(GameTableTest, TasksFromTheServerAndTheirReward) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // Ids outside the task table are dropped.
    store->setIntegerForKey("localTask1", 3);
    store->setIntegerForKey("localTask2", 99);
    store->setIntegerForKey("localTask3", -1);
    store->setIntegerForKey("localTask4", 1);
    store->setIntegerForKey("localTask5", 16);
    session.setRoom(GameSession::kConfigTakeDeposit, GameSession::kOptionPlayDeposit);
    server.setAnswer(gamemsg::kLookSafeDeposit, gamemsg::kOperateSucceeded,
                     testsupport::BodyWriter(64).i32(4, 7000).i32(8, 0));
    enter();
    EXPECT_EQ(game->getLocalTasks(), (std::vector<int>{3, 1}));
    run(2.1);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(huzimsg::kTaskInfo) >= 1; }));

    tagTASK_INFO info{};
    info.nTaskCount = kTaskEntries;
    for (int i = 0; i < kTaskEntries; ++i) info.tasks[i] = tagTASK_ENTRY{i + 1, 0, 0, 100 * (i + 1), 5};
    info.tasks[0].nProgress = 4;
    server.pushNotify(huzimsg::kTaskInfo, bytesOf(info));
    ASSERT_TRUE(stepUntil([&] { return game->getTaskInfo().tasks[0].nProgress == 4; }));

    // A finished game counts task 1 to its target: the done animation shows.
    _tagGAME_WIN_RESULT draw{};
    draw.gameWin.nResultKind = 2;
    game->AddTaskCountInfo(draw);
    EXPECT_EQ(game->getTaskInfo().tasks[0].nProgress, 5);
    EXPECT_EQ(game->getTaskInfo().tasks[5].nProgress, 0);  // task 6 is not listed here
    eng::Node* item = game->getChildByTag(Game::kTagTaskMenu)->getChildByTag(Game::kTagTaskItem);
    EXPECT_NE(item->getChildByTag(Game::kTagTaskAnimation), nullptr);

    // A claim with the dialog open takes the reward from the safe box; the
    // reward reaches the shown silver once, however many updates follow.
    game->menuTaskCallback(nullptr);
    ASSERT_NE(game->getChildByTag(Game::kTagTaskDialog), nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !game->isSafeBoxLocked() && app()->GetPendingOp() == 0; }));
    tagTASK_GAIN gain{};
    gain.nTaskCount = kTaskEntries;
    gain.nTaskID = 1;
    gain.nResult = 1;
    std::memcpy(gain.tasks, info.tasks, sizeof gain.tasks);
    gain.tasks[0].bRewardTaken = 1;
    const int takes = server.countOf(huzimsg::kTakeSafeDepositEx);
    game->NTF_TaskGain(&gain);
    EXPECT_EQ(game->getTaskReward(), 100);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(huzimsg::kTakeSafeDepositEx) > takes; }));
    _tagGAMEPLAYER* me = app()->GetGamePlayerByUserID(GameSession::kUserId);
    const int silver = me->nDeposit;
    game->onUpdateDeposit();
    game->onUpdateDeposit();
    EXPECT_EQ(me->nDeposit, silver + 100);
    EXPECT_EQ(item->getChildByTag(Game::kTagTaskAnimation), nullptr);

    // With the dialog closed a claim only updates the list.
    game->removeChildByTag(Game::kTagTaskDialog);
    gain.nTaskID = 3;
    game->NTF_TaskGain(&gain);
    run(0.5);
    EXPECT_EQ(server.countOf(huzimsg::kTakeSafeDepositEx), takes + 1);
}

TEST_F(GameTableTest, LikesMatchWholeUserIds) {
    enter();
    eng::UserDefault::getInstance()->setStringForKey("IDstring", "11002|");
    tagZanInfo_t zan{{3, 4, 5}, {0, 2, 0}, 10};
    game->NTF_ZanInfo(&zan);
    run(1.0);
    EXPECT_EQ(game->likeRecord(kNext).bAlreadyGiven, 0);  // 1002 is not 11002
    EXPECT_EQ(game->likeRecord(kNext).nUpCount, 3);
    eng::UserDefault::getInstance()->setStringForKey("IDstring", "11002|1002|");
    game->NTF_ZanInfo(&zan);
    run(1.0);
    EXPECT_EQ(game->likeRecord(kNext).bAlreadyGiven, 1);
    EXPECT_EQ(game->likeRecord(kPrev).bAlreadyGiven, 0);
    // A new day (none given today) empties the list.
    zan.nGivenToday[kOwn] = 0;
    game->NTF_ZanInfo(&zan);
    run(1.0);
    EXPECT_EQ(game->likeRecord(kNext).bAlreadyGiven, 0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("IDstring", "x"), "");
}

TEST_F(GameTableTest, WelfareIsOfferedBelowTheLimitInItsWindow) {
    enter();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    app()->GetHuziGameInfo()->GetEnterInfo()->nWelfareID = 3;
    tagWELFARE_CONFIG* config = app()->GetWelfareConfig();
    config->nStartTime = static_cast<int>(now - 100);
    config->nEndTime = static_cast<int>(now + 100);
    config->nEnabled = 1;
    config->nTimesPerDay = 2;
    config->nDepositLimit = 100000;
    config->nGrant = 200000;
    game->JudgeWelfare(10);
    if (local.tm_hour >= 2 && local.tm_hour <= 5) {
        EXPECT_EQ(game->getChildByTag(Game::kTagWelfare), nullptr);  // not at night
    } else {
        ASSERT_NE(game->getChildByTag(Game::kTagWelfare), nullptr);
        // The token lands on the own seat's silver figure.
        eng::Node* own = game->getChildByTag(HuziPlainOnline::kSeatTags[0]);
        ASSERT_NE(own, nullptr);
        eng::Node* silver = own->getChildByTag(CMyPlayerPlane::kTagAmount);
        ASSERT_NE(silver, nullptr);
        EXPECT_EQ(game->GetUserSliverPos(), own->convertToWorldSpace(silver->getPosition()));
        EXPECT_TRUE(own->boundingBox().containsPoint(game->GetUserSliverPos()));
        game->OnApplyWelfare();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kApplyWelfare) >= 1; }));
    }
    game->removeChildByTag(Game::kTagWelfare);
    config->nDepositLimit = 100;  // silver above the limit
    game->JudgeWelfare(10);
    EXPECT_EQ(game->getChildByTag(Game::kTagWelfare), nullptr);
}

// The silver a bought package of each price brings, the same at both
// tables; nothing for a price outside the package list.
TEST(HuziTablePrices, EachVariantTurnsAPackagesPriceIntoItsSilver) {
    const struct {
        int price;
        int silver;
    } prices[] = {{0, 0},       {2, 12000},   {6, 45000},     {7, 0},         {10, 90000},
                  {20, 220000}, {50, 555000}, {100, 1150000}, {300, 3450000}, {1000, 11700000}};
    for (const auto& p : prices) {
        EXPECT_EQ(Game::calcSafeDeposit(p.price), p.silver) << p.price;
        EXPECT_EQ(zeltGame::calcSafeDeposit(p.price), p.silver) << p.price;
    }
}

TEST_F(GameTableTest, PointLevelsAndFaces) {
    const struct {
        int score;
        int level;
    } levels[] = {{0, 0}, {39, 0}, {40, 1}, {3679, 7}, {3680, 8}, {4959, 8}, {4960, 9}, {346560, 19}};
    for (const auto& l : levels) EXPECT_EQ(Game::getPointLevel(l.score), l.level) << l.score;
    EXPECT_EQ(Game::IsFaceMsg(Charset::convertToString(Charset::kUtf8ToGbk, "#抽烟").c_str()), 6);
    EXPECT_EQ(Game::IsFaceMsg("#none"), -1);
}

TEST_F(GameTableTest, ARandomTableIsArrangedThenThePlayerIsStartedAtTheNewSeats) {
    enter();
    auto* table = game->getGameInfo()->GetGameTableInfo();
    table->nChairStatus[kOwn] |= 2;
    server.pushNotify(gamemsg::kWaitArrangeTable);
    ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(SkGame::kTagWaitBoard) != nullptr; }));
    eng::Node* board = game->getChildByTag(SkGame::kTagWaitBoard);
    EXPECT_FLOAT_EQ(board->getPositionY(), visible_area::center().y - 40);
    EXPECT_FALSE(visible(game, SkGame::kTagReadyOwn));
    EXPECT_FALSE(visible(game, SkGame::kTagStartMenu));
    EXPECT_EQ(table->nChairStatus[kOwn] & 2, 0) << "the own ready bit is cleared";
    EXPECT_TRUE(testsupport::saveGalleryShot("game_table_arranging"));
    // A second notice keeps the board that shows.
    server.pushNotify(gamemsg::kWaitArrangeTable);
    run(0.2);
    EXPECT_EQ(game->getChildByTag(SkGame::kTagWaitBoard), board);

    // The new seats: a newcomer on the next chair, nobody on the previous one.
    const int starts = server.countOf(gamemsg::kStartGameEx);
    server.pushNotify(gamemsg::kUserPosition,
                      FakeGameServer::userPosition(GameSession::kTable + 1, kOwn,
                                                   {{GameSession::kUserId, kOwn, GameSession::kTable + 1, "me", 5000},
                                                    {1007, kNext, GameSession::kTable + 1, "newcomer", 1234}}));
    ASSERT_TRUE(stepUntil([&] { return server.countOf(gamemsg::kStartGameEx) > starts; }))
        << "the player is started at the new table";
    auto* next = dynamic_cast<CPlayerPlane*>(game->getChildByTag(game->getPlayerTagByChair(kNext)));
    auto* prev = dynamic_cast<CPlayerPlane*>(game->getChildByTag(game->getPlayerTagByChair(kPrev)));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    EXPECT_EQ(next->getNameLabel()->getString(), "newcomer");
    EXPECT_EQ(prev->getNameLabel()->getString(), "");
}

TEST_F(GameTableTest, TheTopBarSlidesOnItsSwitchAndTrusteeshipWaitsForAGame) {
    enter();
    eng::Node* bar = game->getChildByTag(Game::kTagTopBase);
    ASSERT_NE(bar, nullptr);
    const float top = visible_area::origin().y + visible_area::size().height;
    EXPECT_FLOAT_EQ(bar->getPositionY() + bar->getContentSize().height, top) << "in view at first";
    ASSERT_NE(game->getTopBaseItem(Game::kTagTrusteeshipItem), nullptr);
    EXPECT_FALSE(game->getTopBaseItem(Game::kTagTrusteeshipItem)->isEnabled());
    ASSERT_NE(game->getMenuItem(Game::kTagSkillMenu, BaseGame::kTagQuitItem), nullptr);

    // Up to a strip and down again; a second press while it moves is ignored.
    game->menuSwitchMenuCallback(nullptr);
    game->menuSwitchMenuCallback(nullptr);
    run(0.5);
    EXPECT_FLOAT_EQ(bar->getPositionY(), top - 15);
    EXPECT_FALSE(game->isTopBaseShown());
    EXPECT_FALSE(game->getTopBaseItem(Game::kTagSwitchUp)->isVisible());
    EXPECT_TRUE(game->getTopBaseItem(Game::kTagSwitchDown)->isVisible());
    game->menuSwitchMenuCallback(nullptr);
    run(0.8);
    EXPECT_TRUE(game->isTopBaseShown());
    EXPECT_FLOAT_EQ(bar->getPositionY() + bar->getContentSize().height, top);

    // A game: trusteeship can be asked for, the bar goes up by itself.
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return game->getTopBaseItem(Game::kTagTrusteeshipItem)->isEnabled(); }));
    run(1.0);
    EXPECT_FALSE(game->isTopBaseShown());
    testsupport::saveGalleryShot("game_table_top_bar_up");

    // The pay button opens the pay centre over the table.
    game->menuPayCallback(nullptr);
    EXPECT_NE(game->getChildByTag(Game::kTagPayLayer), nullptr);
}

TEST_F(GameTableTest, TheSettingsButtonOpensTheHuziSettingsDialog) {
    enter();
    game->menuSettingCallback(nullptr);
    game->menuSettingCallback(nullptr);
    // One dialog, the one with row titles and box labels, above the table.
    eng::Node* dialog = game->getChildByTag(BaseGame::kTagSetting);
    ASSERT_NE(dynamic_cast<CMySettingUpPlane*>(dialog), nullptr);
    EXPECT_EQ(dialog->getZOrder(), 100);
    int dialogs = 0;
    for (eng::Node* child : game->getChildren()) dialogs += dynamic_cast<SettingUpPlane*>(child) != nullptr;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(GameTableTest, LeavingTheTableSavesAndReleasesTheGameAudio) {
    enter();
    // A settings dialog still open saves through the audio as the table goes.
    game->menuSettingCallback(nullptr);
    GameAudio::shareGameAudio()->m_nDialect = 1;
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_topbase.png"), nullptr);
    game->retain();
    game->getParent()->removeChild(game);
    EXPECT_EQ(GameAudio::s_GpInstance, nullptr);
    // The table's art goes with it.
    EXPECT_EQ(eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_topbase.png"), nullptr);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(GameAudio::kDialectKey, 0), 1);
    // The next use reads the stored settings again.
    EXPECT_EQ(GameAudio::shareGameAudio()->m_nDialect, 1);
    GameAudio::shareGameAudio()->m_nDialect = 0;
    GameAudio::purgeGameAudio();
    game->release();
    game = nullptr;
}

TEST_F(GameTableTest, TheDealShowsEachSeatsHuPointsAtItsSeat) {
    enter();
    startGame(kHand);
    eng::Node* own = game->getChildByTag(CHuziCardManager::kTagHuPointNumber);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(stepUntil([&] { return own->isVisible(); }));
    // Not at the bottom edge where they were made: beside the seats.
    for (int seat = 0; seat < 3; ++seat) {
        eng::Node* digits = game->getChildByTag(CHuziCardManager::kTagHuPointNumber + seat);
        eng::Node* text = game->getChildByTag(CHuziCardManager::kTagHuPointText + seat);
        ASSERT_TRUE(digits && text) << seat;
        EXPECT_TRUE(digits->isVisible()) << seat;
        EXPECT_GT(digits->getPositionY(), 200) << seat;
        EXPECT_NEAR(text->getPositionY(), digits->getPositionY() + digits->getContentSize().height / 2, 0.5f) << seat;
    }
}

TEST_F(GameTableTest, ChatReachesTheSendersOwnBubble) {
    ASSERT_TRUE(loadTableTexts());
    enter();
    const std::vector<tablechecks::Sender> senders = {{GameSession::kUserId, 0, Game::kTagChatTipOwnSeat},
                                                      {1003, 1, Game::kTagChatTipPrev},
                                                      {1002, 2, Game::kTagChatTipNext}};
    tablechecks::expectChatShown(game, senders, [&](int id, const char* text) {
        _tagCHAT_FROM_TABLE chat = tablechecks::chatLine(id, text);
        game->onChatFromTable(&chat);
    });
    // A system line is a toast; a line from nobody at the table shows nowhere.
    EXPECT_EQ(game->getChatTagByChair(7), eng::Node::kInvalidTag);
    _tagCHAT_FROM_TABLE stranger = tablechecks::chatLine(999, "who");
    game->onChatFromTable(&stranger);
    for (int tag : {Game::kTagChatTipOwnSeat, Game::kTagChatTipPrev, Game::kTagChatTipNext})
        EXPECT_NE(tablechecks::bubbleText(game, tag), "who");
}

TEST_F(GameTableTest, TrusteeshipStaysOnAcrossAnAutomaticPeng) {
    enter();
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    push(huzimsg::kQiPai, bytesOf(qiPai(kNext, 48, 0x1)));
    ASSERT_TRUE(stepUntil([&] { return handCount(cards()) == 20 && !game->getChildByTag(Game::kTagThrowHint); }));
    game->menuTrusteeshipCallback(nullptr);
    ASSERT_TRUE(game->isAutoPlay());
    // Small 1, held twice and in no run: the clock's first tick pengs it.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 20, kOwn, 0x1, HUZI_FLAG_PENG)));
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kOperate).empty(); }));
    EXPECT_EQ(payloadOperation(sent(huzimsg::kOperate)[0]).units[0].nKind, HUZI_UNIT_PENG);
    EXPECT_TRUE(game->isAutoPlay());
    EXPECT_NE(game->getChildByTag(BaseGame::kTagAutoPlayAni), nullptr);
    // The player's own peng ends it.
    push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 30, kOwn, 0x1, HUZI_FLAG_PENG)));
    ASSERT_TRUE(
        stepUntil([&] { return visible(game, Game::kTagOperationBoard) || sent(huzimsg::kOperate).size() > 1; }));
    game->menuPokeCallback(nullptr);
    EXPECT_FALSE(game->isAutoPlay());
}

TEST_F(GameTableTest, TheWelfareGetGoesOutWhileAnotherRequestWaits) {
    enter();
    app()->GetHuziGameInfo()->GetEnterInfo()->nWelfareID = 3;
    app()->SetPending(77, 21);  // the safe box asked, not yet answered
    game->OnApplyWelfare();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kApplyWelfare) == 1; }));
}

TEST_F(GameTableTest, TheRecordsPublicPartStartsAgainWithAGame) {
    enter();
    auto* table = app()->GetHuziGameInfo()->GetGameTableInfo();
    table->nPublicChair = 2;
    table->nNewRecord = 0;
    for (auto& player : table->players) player.nReserved8[1] = 9;
    EXPECT_EQ(game->GetPublicInfoEx(), &table->nPublicChair);
    EXPECT_EQ(game->GetPlayerInfoEx(kNext), &table->players[kNext]);
    EXPECT_EQ(game->GetPlayerInfoEx(3), nullptr);
    EXPECT_EQ(game->GetGameStartInfoEx(), &table->startInfo);
    startGame(kHand);
    ASSERT_TRUE(stepUntil([&] { return game->dealing(); }));
    EXPECT_EQ(*static_cast<int*>(game->GetPublicInfo()), -1);
    EXPECT_EQ(table->nNewRecord, 1);
    for (const auto& player : table->players) EXPECT_EQ(player.nReserved8[1], 0);
}
