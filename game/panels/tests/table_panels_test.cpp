// The information card and the time, battery and signal bar.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "framework/MyGameDelegate.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/TimeInfoPlane.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "host/HostEntryPoints.h"
#include "tests/support/CapturingClient.h"

namespace {

using panels::PanelsTest;

// Adds nothing to the base fixture; it gives the card's tests their own suite name.
class InfoPlaneTest : public PanelsTest {};

TEST_F(InfoPlaneTest, TheCardShowsAPlayersRecordAndBlanksForAnUnknownOne) {
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    // Seats user 501 on chair 0 with a deposit of 2400 and 2 wins, 1 loss and 1 draw.
    seat(app, {{0, 501, "东家", 1, 2400, 2, 1, 1}});
    InfoPlane* card = InfoPlane::create();
    ASSERT_NE(card, nullptr);
    card->setAnchorPoint(eng::Point(0, 0));
    card->setPosition(500, 200);
    runWith(card);
    card->update(501, 0);
    EXPECT_EQ(card->textOf(InfoPlane::kTagName), "东家");
    EXPECT_EQ(card->textOf(InfoPlane::kTagDepositValue), "2400");
    EXPECT_EQ(card->textOf(InfoPlane::kTagWinsValue), "2");
    EXPECT_EQ(card->textOf(InfoPlane::kTagLossesValue), "1");
    EXPECT_EQ(card->textOf(InfoPlane::kTagDrawsValue), "1");
    // Draws count as games played: 2 wins out of 2 + 1 + 1 games make 50.00%.
    EXPECT_EQ(card->textOf(InfoPlane::kTagRateValue), "50.00%");
    EXPECT_FALSE(card->textOf(InfoPlane::kTagLevelValue).empty());
    EXPECT_EQ(card->getShownChair(), 0);
    EXPECT_TRUE(testsupport::saveGalleryShot("info_plane"));

    // User 999 is not seated. The fields must lose the previous player's values and hold a single
    // space, not an empty string, while the chair is still taken over.
    card->update(999, 2);
    for (int tag :
         {InfoPlane::kTagName, InfoPlane::kTagDepositValue, InfoPlane::kTagLevelValue, InfoPlane::kTagWinsValue,
          InfoPlane::kTagLossesValue, InfoPlane::kTagDrawsValue, InfoPlane::kTagRateValue})
        EXPECT_EQ(card->textOf(tag), " ") << tag;
    EXPECT_EQ(card->getShownChair(), 2);

    // The row without games must give 0.00% and not divide by zero; 1 win in 3 games shows two
    // decimals, 33.33%.
    const struct {
        int wins, losses, draws;
        const char* rate;
    } rates[] = {{2, 1, 1, "50.00%"}, {0, 0, 0, "0.00%"}, {1, 2, 0, "33.33%"}, {5, 0, 0, "100.00%"}};
    for (const auto& r : rates) EXPECT_EQ(InfoPlane::winRateText(r.wins, r.losses, r.draws), r.rate);
}

TEST_F(InfoPlaneTest, OfflineEveryPlayerHasTheTitleOfNoSilver) {
    offlineRoom();
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    _tagCONSOLE_USER_INFO info;
    info.name = "电脑甲";
    info.nTotal = 9000;
    // The computer player is filed under chair 2. The card is then updated with user id 0, so
    // offline the chair is what finds the record.
    app->InsertOffLineInfo(2, &info);
    InfoPlane* card = InfoPlane::create();
    runWith(card);
    card->update(0, 2);
    EXPECT_EQ(card->textOf(InfoPlane::kTagName), "电脑甲");
    EXPECT_EQ(card->textOf(InfoPlane::kTagDepositValue), "9000");
    // The expected title is the one for a deposit of 0, although the card shows 9000. The app
    // fills the buffer with GBK text, so it is converted to UTF-8 before comparing.
    char zero[100] = {};
    app->getDepositLevel(0, zero);
    EXPECT_EQ(card->textOf(InfoPlane::kTagLevelValue), Charset::convertToString(Charset::kGbkToUtf8, zero));
    EXPECT_EQ(card->textOf(InfoPlane::kTagRateValue), "0.00%");
    // The table asks it which chair it shows, offline as well.
    EXPECT_EQ(card->getShownChair(), 2);
}

TEST_F(InfoPlaneTest, LikesFollowTheResultAndAPressSendsOneRequest) {
    InfoPlane* card = InfoPlane::create();
    runWith(card);
    tagUpPlayerRes_t res{};
    // Zero-initialised, so bAlreadyGiven starts at 0 and only the daily limit decides the button's
    // state.
    res.nUpCount = 7;
    res.nGivenToday = 3;
    res.nDailyLimit = 3;
    card->UpdateUpInfo(&res);
    EXPECT_EQ(card->textOf(InfoPlane::kTagUpValue), "7");
    EXPECT_TRUE(card->getUpButton()->isVisible());
    // 3 of 3 likes are used up, so the button stays visible but cannot be pressed. Having already
    // liked this player is a separate case: then the button gives way to the mark.
    EXPECT_FALSE(card->getUpButton()->isEnabled());
    EXPECT_EQ(card->getUpRatio()->getString(), "3/3");
    res.bAlreadyGiven = 1;
    card->UpdateUpInfo(&res);
    EXPECT_FALSE(card->getUpButton()->isVisible());
    EXPECT_TRUE(card->getUpedMark()->isVisible());

    // A press goes through the plain table's request object, once.
    CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
    seat(app, {{2, 503, "东家", 0, 100}});
    // The request object keeps using this client, so the client has to outlive it; hence the
    // setConnect(nullptr) at the end of the test.
    testsupport::CapturingClient client;
    Game* game = Game::create();
    ASSERT_NE(game, nullptr);
    game->setConnect(new CMyRequest(&client));
    // The press finds its request object through the game scene, so the delegate must know this
    // scene before the card is used.
    ASSERT_EQ(CMyGameDelegate::sharedGameDelegate()->getGameScene(), game);
    // Makes a like possible again: not yet given to this player, and 1 of 3 used today.
    res.bAlreadyGiven = 0;
    res.nGivenToday = 1;
    card->update(503, 2);
    card->UpdateUpInfo(&res);
    // The second press comes before any answer to the first, and it must not send another message.
    card->menuUpCallback(nullptr);
    card->menuUpCallback(nullptr);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].id, huzimsg::kUpPlayer);
    EXPECT_TRUE(logged("Game_UpPlayer_PlayerInfo"));
    int target[2];
    // Chair and user id are two ints that start 16 bytes into the body. Copying them out avoids
    // reading ints from a byte buffer at an unsuitable alignment.
    std::memcpy(target, client.sent[0].body.data() + 16, sizeof target);
    EXPECT_EQ(target[0], 2);
    EXPECT_EQ(target[1], 503);
    game->setConnect(nullptr);  // the request object goes while its client is here
}

// Answers for the host are kept in a shared bridge, so they are reset after each test and the next
// bar does not start with them.
class TimeInfoPlaneTest : public PanelsTest {
protected:
    void TearDown() override {
        eng::HostBridge::getInstance()->reset();
        PanelsTest::TearDown();
    }
    static void host(const char* method, int value) {
        eng::HostBridge::getInstance()->setResult(eng::kHostGameActivity, method, "()I", eng::HostValue::ofInt(value));
    }
};

TEST_F(TimeInfoPlaneTest, BatteryAndSignalFollowTheHostOnTheMainThread) {
    // The answers are registered before the bar exists, because it shows them without any later
    // event.
    host("getBatteryLevel", 60);
    host("getBatteryStatus", 1);
    host("getWifiLevel", 7);
    host("getWifiState", 3);
    CTimeInfoPlane* bar = CTimeInfoPlane::create();
    ASSERT_NE(bar, nullptr);
    bar->setPosition(360, 620);
    runWith(bar);
    // The level becomes the horizontal scale: 60 of 100 is 0.6. The signal level of 7 is capped to
    // the frame for 3.
    EXPECT_FLOAT_EQ(bar->getBatteryBar()->getScaleX(), 0.6f);
    EXPECT_TRUE(shows(bar->getSignal(), "game_signal_3.png"));
    EXPECT_TRUE(bar->getSignal()->isVisible());
    bar->UpdateBaseScore(50);
    bar->UpdateGameInfo(true, false);
    EXPECT_TRUE(testsupport::saveGalleryShot("time_info_plane"));

    // From another thread: nothing until the main thread's next frame.
    std::thread hostThread([] {
        eng::hostevents::gameBatteryChange(85, CTimeInfoPlane::kStateCharging);
        eng::hostevents::gameWifiChange(2, 1);
    });
    // After the join both events have certainly been delivered, so the lightning still being
    // hidden means they wait for the frame and not that the thread was late.
    hostThread.join();
    EXPECT_FALSE(bar->getLightning()->isVisible());
    frame();
    EXPECT_TRUE(bar->getLightning()->isVisible());
    // Signal state 1 selects frame 4 whatever the level is; the 2 passed here plays no part.
    EXPECT_TRUE(shows(bar->getSignal(), "game_signal_4.png"));
    // 85 while charging: one step, the bar alternates between 85% and full.
    advance(0.85);
    // The samples fall 0.85, 1.65 and 2.45 seconds after the frame, and the bar has switched
    // between each two of them.
    EXPECT_FLOAT_EQ(bar->getBatteryBar()->getScaleX(), 0.85f);
    advance(0.8);
    EXPECT_FLOAT_EQ(bar->getBatteryBar()->getScaleX(), 1.0f);
    advance(0.8);
    EXPECT_FLOAT_EQ(bar->getBatteryBar()->getScaleX(), 0.85f);
    EXPECT_TRUE(testsupport::saveGalleryShot("time_info_plane_charging"));
}

TEST_F(TimeInfoPlaneTest, ALowBatteryStoresPowerSavingOncePerDischarge) {
    CTimeInfoPlane* bar = CTimeInfoPlane::create();
    ASSERT_NE(bar, nullptr);
    runWith(bar);
    eng::UserDefault* store = eng::UserDefault::getInstance();
    AudioEngine::setData = AudioEngine::SetData();
    // A level of 9 while discharging switches power saving on, which also stores silence and a
    // brightness of 182.
    bar->updateBattery(9, 1);
    EXPECT_EQ(store->getIntegerForKey("save_energine", 0), 1);
    EXPECT_EQ(store->getIntegerForKey("screen_bright", 0), 182);
    // Flushed, and the live settings agree, so a later save keeps them.
    eng::UserDefault::purge();
    // The purge drops the instance, so the old pointer must not be used again, and what is read
    // now comes from what was flushed.
    store = eng::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("silence_mode", 0), 1);
    EXPECT_EQ(AudioEngine::setData.saveEnergy, 1);
    // Saving writes the live settings over the stored ones. Had the bar changed only the store,
    // this call would put the switch back to 0.
    GameAudio::shareGameAudio()->saveSetting();
    EXPECT_EQ(store->getIntegerForKey("save_energine", 0), 1);
    AudioEngine::setData = AudioEngine::SetData();
    // Imitates a player who turns saving off again. The next low reading of the same discharge
    // must respect that, and only charging in between, here at 30, arms it once more.
    store->setIntegerForKey("save_energine", 0);
    bar->updateBattery(8, 1);
    EXPECT_EQ(store->getIntegerForKey("save_energine", 0), 0);
    bar->updateBattery(30, CTimeInfoPlane::kStateCharging);
    bar->updateBattery(8, 1);
    EXPECT_EQ(store->getIntegerForKey("save_energine", 0), 1);
    // A base score of 0 hides the label.
    bar->UpdateBaseScore(0);
    EXPECT_FALSE(bar->getBaseScore()->isVisible());

    // Both edges of the bands are tried: up to 20 gives 6 steps, 21 to 40 gives 5, and above 80
    // just 1. Levels outside 0 to 100 give 0, meaning no animation.
    const struct {
        int level, steps;
    } steps[] = {{0, 6}, {20, 6}, {21, 5}, {40, 5}, {60, 4}, {80, 3}, {81, 1}, {100, 1}, {101, 0}, {-1, 0}};
    for (const auto& s : steps) EXPECT_EQ(CTimeInfoPlane::chargingSteps(s.level), s.steps) << s.level;
    EXPECT_STREQ(CTimeInfoPlane::signalFrame(0, 3), "game_signal_0.png");
    EXPECT_STREQ(CTimeInfoPlane::signalFrame(7, 3), "game_signal_3.png");
    EXPECT_STREQ(CTimeInfoPlane::signalFrame(3, 1), "game_signal_4.png");
    // A level outside 0..100 while charging stops the animation.
    bar->updateBattery(50, CTimeInfoPlane::kStateCharging);
    EXPECT_TRUE(bar->isCharging());
    bar->updateBattery(150, CTimeInfoPlane::kStateCharging);
    EXPECT_FALSE(bar->isCharging());
}

// The bar follows the host only while on the stage: one made and never
// shown leaves nothing registered when it goes, and one taken off the
// stage and put back follows again. (Run under the address sanitizer, a
// stale observer is a use after free.)
TEST_F(TimeInfoPlaneTest, TheBarFollowsTheHostWhileOnTheStageAndLeavesNothingBehind) {
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // Other objects may be registered too, so the test compares with this count instead of
    // expecting zero.
    const std::size_t before = centre->observerCount();
    {
        // The pointer is valid only until the frame below releases the bar, so it stays inside
        // this block.
        CTimeInfoPlane* unseen = CTimeInfoPlane::create();
        ASSERT_NE(unseen, nullptr);
        EXPECT_FALSE(centre->isObserving(unseen, CTimeInfoPlane::kBatteryNotification));
    }
    frame();  // the unseen bar is released with the frame's pool
    EXPECT_EQ(centre->observerCount(), before);
    TimePlaneHostPair low{40, 1};
    // Nobody on the stage listens now, so this post would reach the released bar if it had left an
    // observer behind.
    centre->postNotification(CTimeInfoPlane::kBatteryNotification, &low);

    CTimeInfoPlane* bar = CTimeInfoPlane::create();
    ASSERT_NE(bar, nullptr);
    // The test needs its own reference, since removing the bar from its parent would otherwise
    // drop the last one.
    bar->retain();
    runWith(bar);
    // Fetched before the removal, because afterwards the bar has no parent to ask.
    eng::Node* parent = bar->getParent();
    bar->removeFromParent();
    EXPECT_FALSE(centre->isObserving(bar, CTimeInfoPlane::kBatteryNotification));
    parent->addChild(bar);
    TimePlaneHostPair battery{70, 1}, wifi{2, CTimeInfoPlane::kStateWifi};
    centre->postNotification(CTimeInfoPlane::kBatteryNotification, &battery);
    centre->postNotification(CTimeInfoPlane::kWifiNotification, &wifi);
    // No frame is run here: a notification posted on the main thread takes effect before the post
    // returns, which also allows the pairs to live on the stack.
    EXPECT_FLOAT_EQ(bar->getBatteryBar()->getScaleX(), 0.7f);
    EXPECT_TRUE(shows(bar->getSignal(), "game_signal_2.png"));
    bar->removeFromParent();
    bar->release();
    EXPECT_EQ(centre->observerCount(), before);
}

}  // namespace
