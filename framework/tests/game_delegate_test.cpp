// The Huzi game delegate: which table a room starts, the level titles, the
// quick-start room, and the hall events that reach a running table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Objects.h"
#include "engine/UserDefault.h"
#include "framework/BaseGame.h"
#include "framework/MyGameDelegate.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/Game.h"
#include "game/scenes/zeltGame.h"
#include "hall/CoreImpl.h"
#include "hall/HallObjects.h"
#include "hall_ui/HallTaskScene.h"
#include "tests/support/FileEnv.h"
#include "tests/support/StubFrames.h"

namespace {

// Runs the delegate against the real director, string table and hall objects. These are shared by
// the whole process, so the fixture resets them on both sides of a test to keep scenes and silver
// from leaking into the next one.
class GameDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        StringUtils::purgeStringUtils();
        // onCreate comes after the purge, so the delegate starts from a fresh director and string
        // table.
        games_->onCreate();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        StringUtils::purgeStringUtils();
        // quickStart writes the player's silver into the shared hall data, so it is put back to
        // zero here.
        CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 0;
    }

    // The table layer of the scene that replaces the running one.
    template <class T>
    static T* nextTable() {
        // A replaced scene becomes the running one in the next pass of the main loop, so one pass
        // is run before looking. The cast gives null for a table of another type, which lets
        // callers check which table was opened.
        eng::Director* director = eng::Director::getInstance();
        director->mainLoop();
        eng::Scene* scene = director->getRunningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren()[0]) : nullptr;
    }

    static IRoom* room(int id, int minDeposit, int maxDeposit) {
        IRoom* r = IRoom::create(id);
        r->setMinDeposit(minDeposit);
        r->setMaxDeposit(maxDeposit);
        return r;
    }
    // Sets the silver in the shared hall data, since GetQuickStartRoomID takes just the list, and
    // returns the chosen id. The order is read back after the call because the delegate sorts the
    // list it is given in place.
    static int quickStart(std::vector<IRoom*> rooms, int silver, std::vector<int>* order = nullptr) {
        CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = silver;
        eng::Array* list = eng::Array::create();
        for (IRoom* r : rooms) list->addObject(r);
        const int id = CMyGameDelegate::sharedGameDelegate()->GetQuickStartRoomID(list);
        if (order)
            for (eng::Ref* r : *list) order->push_back(static_cast<IRoom*>(r)->getRoomId());
        return id;
    }
    static std::string text(const char* id) { return StringUtils::getStringById(id); }

    // The asset folder is set up as a member, before SetUp runs, so the texts can be loaded from
    // there.
    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
    CMyGameDelegate* games_ = CMyGameDelegate::sharedGameDelegate();
};

// Port 43470 opens Game and the other ports tried open zeltGame. The getters must follow the scene
// on screen and give null once their table is gone.
TEST_F(GameDelegateTest, GamePortChoosesTheTable) {
    games_->onStart("43470");
    EXPECT_NE(nextTable<Game>(), nullptr);
    EXPECT_NE(games_->getGameScene(), nullptr);
    // 434700 begins with the plain table's port, which shows that the whole text has to match.
    for (const char* port : {"46470", "", "434700"}) {
        SCOPED_TRACE(port);
        games_->onStart(port);
        EXPECT_NE(nextTable<zeltGame>(), nullptr);
    }
    // The plain table is gone with its scene.
    EXPECT_EQ(games_->getGameScene(), nullptr);
    EXPECT_EQ(Game::sharedGameScene(), nullptr);
    EXPECT_NE(games_->getZeltGameScene(), nullptr);
    // A null port leads to the 4-seat table like an unknown one, whereas the call without an
    // argument below opens the plain table.
    games_->onStart(nullptr);
    EXPECT_NE(nextTable<zeltGame>(), nullptr);
    games_->onStart();
    EXPECT_NE(nextTable<Game>(), nullptr);

    // The offline table comes back as a scene that the caller has to put on screen; onStart is not
    // involved.
    eng::Scene* offline = games_->getOfflineScene();
    ASSERT_NE(offline, nullptr);
    eng::Director::getInstance()->replaceScene(offline);
    EXPECT_NE(nextTable<ConsoleScene>(), nullptr);
    EXPECT_NE(games_->getConsoleScene(), nullptr);
    EXPECT_EQ(games_->getGameScene(), nullptr);
}

// Each pair holds a value and its expected level, mostly taken from both sides of a bound: 39
// points are still level 0 and 40 are level 1. Values below zero stay at level 0, and the largest
// int stays at level 19.
TEST_F(GameDelegateTest, LevelTitlesAtTheirBounds) {
    const std::pair<int, int> points[] = {{-5, 0},   {39, 0},    {40, 1},      {119, 1},     {120, 2},
                                          {8559, 9}, {8560, 10}, {346559, 18}, {346560, 19}, {2147483647, 19}};
    for (const auto& p : points) {
        EXPECT_EQ(CMyGameDelegate::pointLevelIndex(p.first), p.second) << p.first;
        // The title is the text whose id ends in the level number, so 120 points give
        // G_POINT_LEVEL_2.
        EXPECT_EQ(games_->getPointLevel(p.first), text(("G_POINT_LEVEL_" + std::to_string(p.second)).c_str()));
    }
    const std::pair<int, int> silver[] = {{1999, 0},  {2000, 1},   {4499, 1},     {4500, 2},
                                          {99999, 7}, {100000, 8}, {9999999, 18}, {10000000, 19}};
    for (const auto& s : silver) {
        EXPECT_EQ(CMyGameDelegate::depositLevelIndex(s.first), s.second) << s.first;
        EXPECT_EQ(games_->getDepositLevel(s.first), text(("G_DEPOSIT_LEVEL_" + std::to_string(s.second)).c_str()));
    }
    // Without this the comparisons above could pass on two empty strings if the titles were
    // missing.
    EXPECT_FALSE(text("G_DEPOSIT_LEVEL_19").empty());
}

TEST_F(GameDelegateTest, QuickStartRoom) {
    // A null list and an empty one give the same answer as a list in which no room fits.
    EXPECT_EQ(games_->GetQuickStartRoomID(nullptr), -2000);
    EXPECT_EQ(quickStart({}, 100), -2000);
    // The silver equal to a room's bounds fits; of several rooms the one with
    // the highest minimum wins, whatever the order given; the list stays sorted.
    std::vector<int> order;
    // With 5000 silver, room 1 fits by its maximum and room 2 by its minimum, while room 3 ends at
    // 1000. Room 2 wins with the higher minimum, and the list is left sorted by minimum from high
    // to low.
    EXPECT_EQ(quickStart({room(1, 1000, 5000), room(2, 5000, 50000), room(3, 100, 1000)}, 5000, &order), 2);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    // 1000 silver fits both rooms, as the maximum of one and the minimum of the other; the higher
    // minimum decides for room 1.
    EXPECT_EQ(quickStart({room(1, 1000, 5000), room(3, 100, 1000)}, 1000), 1);
    EXPECT_EQ(quickStart({room(3, 100, 1000), room(1, 1000, 5000)}, 100), 3);
    // A room without a minimum never fits; nothing fits: the offline room.
    EXPECT_EQ(quickStart({room(4, 0, 100000)}, 50), -2000);
    // One below the minimum and, on the next line, one above the maximum: both fall outside.
    EXPECT_EQ(quickStart({room(1, 1000, 5000)}, 999), -2000);
    EXPECT_EQ(quickStart({room(1, 1000, 5000)}, 5001), -2000);
    // Equal minimums keep their order.
    order.clear();
    // Room 5 comes first but ends at 300, so 500 silver goes on to room 6 without changing the
    // order.
    EXPECT_EQ(quickStart({room(5, 200, 300), room(6, 200, 900)}, 500, &order), 6);
    EXPECT_EQ(order, (std::vector<int>{5, 6}));
}

TEST_F(GameDelegateTest, HallEventsReachTheOnlineTableOnScreen) {
    // In the hall and at the offline table nothing happens.
    games_->onNotifyKickedOffAgainLogin();
    // No table is open yet, so these calls have nothing to act on and must simply return.
    games_->onNotifyTakeSalary(5);
    games_->onPause();
    eng::Director::getInstance()->replaceScene(games_->getOfflineScene());
    ConsoleScene* offline = nextTable<ConsoleScene>();
    ASSERT_NE(offline, nullptr);
    // A dialog or toast would be added as a child of the table, so an unchanged count shows that
    // the events were ignored.
    const std::size_t children = offline->getChildrenCount();
    games_->onNotifyKickedOffByAdmin();
    games_->onNotifyTakeGiftSucceed(1);
    EXPECT_EQ(offline->getChildrenCount(), children);

    // The lobby opens the 4-seat table for most ports: it hears them too.
    games_->onStart("46470");
    zeltGame* other = nextTable<zeltGame>();
    ASSERT_NE(other, nullptr);
    games_->onNotifyKickedOffByAdmin();
    // The notice is looked up by the tag the tables share for dialogs, so the same check works for
    // both online tables.
    auto* kicked = dynamic_cast<InfoDialog*>(other->getChildByTag(BaseGame::kTagDialog));
    ASSERT_NE(kicked, nullptr);
    EXPECT_EQ(kicked->getTextLabel()->getString(), text("G_KICKEDOFF_BYADMIN"));
    games_->onNotifyTakeGiftSucceed(1);
    EXPECT_NE(other->getChildByTag(Toast::kToastTag), nullptr);
    games_->onResume();
    // Coming back to the foreground marks the table to be read again, as its state may be out of
    // date after a pause.
    EXPECT_TRUE(other->isResyncPending());

    games_->onStart("43470");
    Game* game = nextTable<Game>();
    ASSERT_NE(game, nullptr);
    games_->onNotifyKickedOffAgainLogin();
    auto* dialog = dynamic_cast<InfoDialog*>(game->getChildByTag(BaseGame::kTagDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTextLabel()->getString(), text("G_LOGON_AGAIN"));
    // The dialog's positive button carries the kick-off handler, and there is no negative
    // listener, so the player is given no second choice to act on.
    EXPECT_NE(dynamic_cast<GameKickedOff*>(dialog->getPositiveListener()), nullptr);
    EXPECT_EQ(dialog->getNegativeListener(), nullptr);
    // The second notice takes the first one's place: the lookup by the same tag now finds the new
    // text.
    games_->onNotifyKickedOffByAdmin();
    dialog = dynamic_cast<InfoDialog*>(game->getChildByTag(BaseGame::kTagDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTextLabel()->getString(), text("G_KICKEDOFF_BYADMIN"));

    // Returns the text of the toast's first label. "(none)" stands for no toast at all, which
    // keeps it apart from a toast with an empty text.
    auto toastText = [&]() -> std::string {
        eng::Node* toast = game->getChildByTag(Toast::kToastTag);
        if (!toast) return "(none)";
        for (eng::Node* child : toast->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child)) return label->getString();
        return "";
    };
    // The toast shows the fixed text as it stands; the amount of 300 does not appear in it. The
    // next toast then replaces this one under the same tag.
    games_->onNotifyTakeSalary(300);
    EXPECT_EQ(toastText(), text("G_SALARY_GOT"));
    games_->onNotifyTakeGiftSucceed(9);
    EXPECT_EQ(toastText(), text("G_GIFT_GOT"));
    // On failure the message passed in is shown unchanged instead of a text from the string table.
    games_->onNotifyTakeSalaryFailed("no salary");
    EXPECT_EQ(toastText(), "no salary");
    // A null message must still give a toast, with an empty text, and not be read as a string.
    games_->onNotifyTakeGiftFailed(nullptr);
    EXPECT_EQ(toastText(), "");
}

TEST_F(GameDelegateTest, TextsAndScreensForTheHall) {
    EXPECT_EQ(std::string(games_->getHelpRuleContent()), text("G_HELP_RULE"));
    EXPECT_EQ(std::string(games_->getHelpQuestionContent()), text("G_HELP_QUESTION"));
    EXPECT_EQ(std::string(games_->getHelpIntroductionContent()), text("G_HELP_INTRODUCTION"));
    EXPECT_FALSE(text("G_HELP_RULE").empty());
    std::vector<const char*> tips;
    // The delegate fills the caller's list with pointers to its texts, twelve of them, so the last
    // has index 11.
    games_->getTips(tips);
    ASSERT_EQ(tips.size(), 12u);
    EXPECT_EQ(std::string(tips[11]), text("Z_TIPS_11"));
    EXPECT_FALSE(games_->isNewerTrainSupported());
    // This game offers no rank list, so the hall gets null and has to cope with that.
    EXPECT_EQ(games_->getRankListScene(), nullptr);
    EXPECT_STREQ(games_->getActivityBGColor(), "aa8177");

    // The settings dialog needs its sprite frames when it is built, so the stubs are registered
    // before getSettingLayer is called.
    testsupport::addSettingDialogStubFrames();
    auto* settings = dynamic_cast<CMyHallSettingUpPlane*>(games_->getSettingLayer());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getMode(), 0);
    // The hall's dialog must work on the shared audio object, so a change made there also holds at
    // the table.
    EXPECT_EQ(settings->getAudioEngine(), GameAudio::shareGameAudio());
    eng::Scene* tasks = games_->getTaskScene();
    ASSERT_NE(tasks, nullptr);
    ASSERT_FALSE(tasks->getChildren().empty());
    EXPECT_NE(dynamic_cast<CHallTaskScene*>(tasks->getChildren()[0]), nullptr);
}

}  // namespace
