// The shedding-card table layer on screen against the fake game server with
// a 54-card rule table: the start menu and the kick-off, the start and
// change-table requests, the clock moved by throws and passes, the forced
// pass, game over, and the free game message.
#include <gtest/gtest.h>

#include "core/VisibleArea.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/audio/SoundEngine.h"
#include "framework/CardManager.h"
#include "framework/PlayerPlane.h"
#include "framework/tests/TableSceneTest.h"

using namespace fwtest;
using namespace gamemsg;
using testsupport::GameSession;

namespace {

// Notices are pushed by the fake server and reach the scene over the connection, so a test has to
// wait for their effect before it checks anything. Timers, in contrast, are moved on by advance().
class SkGameTest : public TableSceneTest {
protected:
    eng::MenuItem* item(int menu, int tag) { return scene->getMenuItem(menu, tag); }
    // A menu that does not exist counts as not shown, so a false answer does not tell whether it
    // is hidden or was never made.
    bool menuShown(int tag) { return scene->getChildByTag(tag) && scene->getChildByTag(tag)->isVisible(); }
    // Describes a throw of one card. Unused slots must hold -1, because 0 is a valid card id and a
    // zeroed array would look like a row of real cards.
    static _tagUNITE_TYPE single(int id, int value) {
        _tagUNITE_TYPE u{};
        u.nCardType = 1;
        u.nValue = value;
        u.nCardCount = 1;
        std::fill(std::begin(u.nCardIDs), std::end(u.nCardIDs), -1);
        u.nCardIDs[0] = id;
        return u;
    }
    void pushThrow(int chair, int next, int seconds, const _tagUNITE_TYPE& unite) {
        _tagCARDS_THROW t{};
        t.nChairNO = chair;
        t.nNextChair = next;
        t.nWaitTime = seconds;
        t.unite = unite;
        // The record is cut after the cards in use: the fixed head plus 4 bytes for each card id,
        // so a single card adds just 4.
        server.pushNotify(kCardsThrow, record(&t, kCardsThrowHead + 4 * unite.nCardCount));
    }
};

TEST_F(SkGameTest, EntryShowsTheStartMenuAndStartSendsItsRequest) {
    enter();
    EXPECT_TRUE(menuShown(SkGame::kTagStartMenu));
    EXPECT_FALSE(menuShown(SkGame::kTagPlayMenu));
    ASSERT_NE(item(SkGame::kTagStartMenu, SkGame::kTagStartItem), nullptr);
    EXPECT_TRUE(scene->called("updatePlayer(32,1)"));
    EXPECT_TRUE(testsupport::saveGalleryShot("table_layer_entered"));
    item(SkGame::kTagStartMenu, SkGame::kTagStartItem)->activate();
    ASSERT_TRUE(waitRequests(kStartGameEx, 1));
    EXPECT_EQ(app.GetPendingOp(), kOpStartGame);
}

TEST_F(SkGameTest, WithoutAStartTheKickOffToastsAtTwoMinutesAndLeavesThreeSecondsLater) {
    enter();
    // The toast is due at 120 s. The checks fall at 119.5 and 120.1, and the leave request must be
    // absent 2.8 s later but present after another 0.3.
    advance(119.5);
    EXPECT_EQ(toastText(), "(none)");
    advance(0.6);
    EXPECT_EQ(toastText(), text("G_START_KICKOFF"));
    advance(2.8);
    frame();
    EXPECT_EQ(server.countOf(kLeaveGameEx), 0);
    advance(0.3);
    ASSERT_TRUE(waitRequests(kLeaveGameEx, 1));
}

TEST_F(SkGameTest, AGameStartedAfterTheKickOffToastKeepsThePlayer) {
    enter();
    advance(120.1);
    EXPECT_EQ(toastText(), text("G_START_KICKOFF"));
    // The game begins between the toast and the leave. The 3.5 s below go past the three-second
    // mark, and the extra frames give a wrongly sent request time to arrive.
    app.GameRun();
    advance(3.5);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(server.countOf(kLeaveGameEx), 0);
    // A start notice of the own chair cancels both timers.
    app.GameStop();
    scene->startupKickoff();
    scene->cancleKickoff();
    // Toast and leave together would take 123 s, so 125 s would show either timer if it were still
    // running.
    advance(125);
    EXPECT_EQ(server.countOf(kLeaveGameEx), 0);
}

TEST_F(SkGameTest, ChangeTableTwiceWithinThreeSecondsSendsOneRequest) {
    enter();
    eng::MenuItem* change = item(SkGame::kTagStartMenu, SkGame::kTagChangeItem);
    ASSERT_NE(change, nullptr);
    change->activate();
    EXPECT_FALSE(change->isEnabled());
    // The first activation disabled the item, so this one does nothing. The item comes back after
    // three seconds: still locked at 2.9, free at 3.1.
    change->activate();
    ASSERT_TRUE(waitRequests(kAskNewTableChair, 1));
    advance(2.9);
    EXPECT_FALSE(change->isEnabled());
    advance(0.2);
    EXPECT_TRUE(change->isEnabled());
    // The count is read after some more frames, so a second request on its way would still be
    // seen.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(server.countOf(kAskNewTableChair), 1);
}

TEST_F(SkGameTest, ThrowAndPassNoticesMoveTheClock) {
    seatPlayer(1002, 2, "left");
    seatPlayer(1003, 0, "right");
    enter();
    app.GameRun();
    // No start notice is sent in this test, so the running state and the status bits are set by
    // hand.
    app.info.status = 0x101;
    scene->getChildByTag(SkGame::kTagStartMenu)->setVisible(false);  // as the start notice does
    // The 17 ids come from the table's 54 cards, which are numbered 0 to 53.
    int hand[] = {0, 13, 26, 3, 16, 29, 42, 7, 20, 33, 11, 24, 37, 50, 12, 52, 53};
    scene->getCardManager()->createCards();
    scene->getCardManager()->showSelfCards(hand, 17);
    Clock* clock = scene->getClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->isVisible());

    // Chair 2 (the left seat) throws; the own chair 1 follows with 15 s.
    pushThrow(2, 1, 15, single(5, 6));
    // The handler's own call record is the signal to go on. Reading the clock straight after the
    // push would find it still hidden.
    ASSERT_TRUE(waitFor([&] { return scene->called("NTF_CardsThrow(2)"); }));
    EXPECT_TRUE(clock->isVisible());
    EXPECT_TRUE(clock->isRunning());
    EXPECT_EQ(clock->getDigit(), 15);
    EXPECT_EQ(app.info.current, 1);
    // The anchor depends on whose turn it is: centred for the own chair, the lower left corner for
    // the right seat further down.
    EXPECT_EQ(clock->getAnchorPoint(), eng::Point(0.5f, 0.5f));
    EXPECT_TRUE(menuShown(SkGame::kTagPlayMenu));
    EXPECT_TRUE(item(SkGame::kTagPlayMenu, SkGame::kTagPassItem)->isEnabled());
    EXPECT_TRUE(testsupport::saveGalleryShot("table_layer_own_turn"));
    advance(3.0);
    // The clock counts down from the notice's wait time: 15 - 3 = 12.
    EXPECT_EQ(clock->getDigit(), 12);

    // The own chair passes: the clock goes to the right seat (chair 0).
    _tagCARDS_PASS p{};
    // The pass is announced by the server for the own chair too. Until that notice arrives, the
    // clock stays with chair 1.
    p.nChairNO = 1;
    p.nNextChair = 0;
    p.nWaitTime = 20;
    server.pushNotify(kCardsPass, record(&p, sizeof p));
    ASSERT_TRUE(waitFor([&] { return app.info.current == 0; }));
    EXPECT_EQ(clock->getDigit(), 20);
    EXPECT_EQ(clock->getAnchorPoint(), eng::Point(0, 0));
    EXPECT_EQ(clock->getPositionX(), visible_area::origin().x + visible_area::size().width - 197);
    // The play menu belongs to the own turn, so it goes away as soon as chair 0 is to play.
    EXPECT_FALSE(menuShown(SkGame::kTagPlayMenu));
    EXPECT_TRUE(testsupport::saveGalleryShot("table_layer_other_turn"));
}

TEST_F(SkGameTest, AtTheClocksZeroTheOwnTurnPassesAndAutoPlayStarts) {
    enter();
    app.GameRun();
    app.info.status = 0x101;
    // The own chair gets only 2 s, and the 2.1 s advanced below run past zero without any input.
    pushThrow(2, 1, 2, single(5, 6));
    ASSERT_TRUE(waitFor([&] { return scene->called("NTF_CardsThrow(2)"); }));
    EXPECT_FALSE(scene->isAutoPlay());
    // Drops the sounds made so far, so the loop at the end looks only at those that come with the
    // forced pass.
    eng::SoundEngine::getInstance()->clearCalls();
    advance(2.1);
    ASSERT_TRUE(waitRequests(kPassCards, 1));
    EXPECT_TRUE(scene->isAutoPlay());
    EXPECT_NE(scene->getChildByTag(BaseGame::kTagAutoPlayAni), nullptr);
    // No key was pressed: no press sound.
    for (const eng::SoundCall& c : eng::SoundEngine::getInstance()->calls())
        EXPECT_EQ(c.path.find("KeypressStandard"), std::string::npos) << c.path;
}

TEST_F(SkGameTest, APlaneCrossesWithItsFramesAndItsSoundEndsWithIt) {
    enter();
    // The sheet has to be loaded before the animation starts, since the sprite's frames come from
    // it, as does the first frame looked up below.
    loadSheet("game_cardtype_ani.plist");
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    sound->clearCalls();
    _tagUNITE_TYPE plane{};
    // Only the type is set, as 512 is enough for the scene to choose the plane and put its sprite
    // under kTagPlane.
    plane.nCardType = 512;
    scene->showCardTypeAnimation(plane, GameSession::kChair);
    eng::Sprite* sprite = dynamic_cast<eng::Sprite*>(scene->getChildByTag(SkGame::kTagPlane));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sound->callCount("playEffect"), 1u);
    eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_feiji0.png");
    const float startX = sprite->getPositionX();
    // Partway through the flight the sprite must be further left and no longer on its first frame.
    // A plane that only slides or only flaps would fail one of the two checks.
    advance(0.35);
    EXPECT_LT(sprite->getPositionX(), startX);
    EXPECT_FALSE(sprite->isFrameDisplayed(first)) << "the plane's frames play while it flies";
    EXPECT_EQ(sound->callCount("stopEffect"), 0u);
    // At 1.35 s in all the sprite is gone, and its sound has been stopped exactly once.
    advance(1.0);
    EXPECT_EQ(scene->getChildByTag(SkGame::kTagPlane), nullptr);
    EXPECT_EQ(sound->callCount("stopEffect"), 1u);
}

TEST_F(SkGameTest, GameOverClearsThePendingOperationButKeepsAResyncTableRequest) {
    enter();
    item(SkGame::kTagStartMenu, SkGame::kTagStartItem)->activate();
    ASSERT_TRUE(waitRequests(kStartGameEx, 1));
    EXPECT_EQ(app.GetPendingOp(), kOpStartGame);
    // An empty result is enough here, as the test is about the pending operation and the clock. It
    // goes straight to the scene's handler, so there is nothing to wait for.
    _tagGAME_WIN win{};
    scene->NTF_GameWin(&win);
    EXPECT_EQ(app.GetPendingOp(), kOpNone);
    EXPECT_FALSE(scene->getClock()->isVisible());

    scene->setResyncPending(true);
    // A table request made for a resync must survive the end of a game, since clearing it would
    // lose track of the reply still awaited.
    app.SetPending(7, kOpTableInfo);
    scene->NTF_GameWin(&win);
    EXPECT_EQ(app.GetPendingOp(), kOpTableInfo);
}

TEST_F(SkGameTest, ChairsFreeGameMessageAndTheLocalDeckCheck) {
    enter();
    // Play runs down through the chairs and wraps: 2, 1, 0 and then 2 again. So the next chair
    // after 0 is 2, and the one before 2 is 0.
    EXPECT_EQ(scene->RUL_GetNextChairNO(0), 2);
    EXPECT_EQ(scene->RUL_GetPrevChairNO(2), 0);
    EXPECT_EQ(scene->RUL_GetChairNOByDrawIndex(1), 2);
    EXPECT_EQ(scene->getPlayerTagByChair(0), SkGame::kTagSeatRight);
    const int payload = 7;
    EXPECT_EQ(scene->REQ_SendMsgToServer(19840341, 4, const_cast<int*>(&payload), 1), 0);
    EXPECT_GT(scene->REQ_SendMsgToServer(19840341, 4, const_cast<int*>(&payload), 0), 0);
    ASSERT_TRUE(waitFor([&] { return !server.gameMessages().empty(); }));
    EXPECT_EQ(server.gameMessages().size(), 1u);
    EXPECT_EQ(server.gameMessages()[0].msgId, 19840341);

    // A legality check on its own 54-card table leaves the decoders of the
    // table in use installed.
    const SK_CARD_FUNCTIONS live = SK_GetInstalledCardFunctions();
    SK_CARD_FUNCTIONS other = live;
    // A decoder that is easy to tell apart from the live one: id 13 gives 13 % 10 + 1 = 4. The
    // lambda captures nothing, so it converts to a plain function pointer that can be compared
    // afterwards.
    other.pfnGetCardValue = [](int id, unsigned int) { return id % 10 + 1; };
    SK_InstallCardFunctions(other);
    const int pair[] = {0, 13};
    scene->OPE_CheckSelect(pair, 2);
    // The check has to put back whatever was installed when it began, here the replaced decoder
    // and not the original.
    EXPECT_EQ(SK_GetInstalledCardFunctions().pfnGetCardValue, other.pfnGetCardValue);
    // The installed functions are shared beyond this test, so the real ones go back. EXPECT_EQ
    // does not leave the test on a failure, so this line is reached either way.
    SK_InstallCardFunctions(live);
}

}  // namespace
