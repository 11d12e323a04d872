// The lobby's button rows for the configuration's switches, what each
// button does, the action gate that replays an action after the logon, and
// the silence switch with the host's volume entry point.
#include <algorithm>
#include <map>
#include <thread>

#include "core/StringUtils.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/audio/SoundEngine.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall_ui/CustomHelpScene.h"
#include "hall_ui/ErweimaDialog.h"
#include "hall_ui/HelpScene.h"
#include "hall_ui/LoginLayer.h"
#include "hall_ui/PlayerInfoScene.h"
#include "hall_ui/UnTouchedLayer.h"
#include "hall_ui/tests/LobbyTest.h"
#include "host/HostEntryPoints.h"

using namespace hallmsg;

namespace lobbytest {
namespace {

// The frame a button shows, among the lobby's button frames ("" for none).
std::string frameOf(const eng::ControlButton* button) {
    // The list is searched from the front and the first match is returned, so a frame that is not
    // listed comes out as "?" instead of a name.
    static const char* const kFrames[] = {
        "room_salary_normal.png",     "room_safebox_normal.png",    "room_activity_normal.png", "room_task_normal.png",
        "room_ranklist_normal.png",   "room_gamecenter_normal.png", "room_help_normal.png",     "room_more_normal.png",
        "room_share_normal.png",      "room_welfare_button_up.png", "room_qiandao_normal.png",  "present_nomal.png",
        "room_switchuser_normal.png", "room_custom_normal.png",     "room_setting_normal.png",
    };
    // A null button, a button with no normal-state background and a background with no frame all
    // give "", so callers need no check of their own before asking.
    const eng::Scale9Sprite* bg = button ? button->getBackgroundSpriteForState(eng::kControlStateNormal) : nullptr;
    if (!bg || !bg->getSpriteFrame()) return "";
    // By the frame's place in the sheet: a lobby that goes drops the sheet's
    // frames from the cache, so a fresh copy is read.
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("room_new.plist");
    for (const char* name : kFrames) {
        const eng::SpriteFrame* frame = cache->spriteFrameByName(name);
        // Rectangles are compared, not frame pointers, because a reloaded sheet holds new frame
        // objects for the same places in the image.
        if (frame && frame->getRect().equals(bg->getSpriteFrame()->getRect())) return name;
    }
    // A frame that exists but is not listed stays distinct from "", so an unexpected button shows
    // up in a failed comparison.
    return "?";
}

// The buttons of a node by their frame, left to right.
std::vector<std::pair<std::string, eng::ControlButton*>> buttonsOf(eng::Node* node) {
    // The pointers are borrowed from the node's children, so the result must not be used once the
    // lobby it was read from has been replaced.
    std::vector<std::pair<std::string, eng::ControlButton*>> out;
    if (!node) return out;
    for (eng::Node* child : node->getChildren())
        if (auto* button = dynamic_cast<eng::ControlButton*>(child)) out.emplace_back(frameOf(button), button);
    // Children are sorted by x in the parent's own coordinates, so the tests can compare with a
    // left-to-right list whatever order the lobby added them in.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second->getPositionX() < b.second->getPositionX(); });
    return out;
}

// Drops the pointers, so that a whole row can be checked against its expected frames in one
// comparison that also catches missing, extra and misplaced buttons.
std::vector<std::string> names(const std::vector<std::pair<std::string, eng::ControlButton*>>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) out.push_back(b.first);
    return out;
}

// Stands in for the game. The scene getters hand out blank scenes and leave a trace, a count or a
// pointer, by which a test can tell that the lobby asked for one.
class BarsDelegate : public screens::RecordingGameDelegate {
public:
    eng::Layer* getSettingLayer() override { return eng::Layer::create(); }
    // The comma operator raises the counter first and then returns the new scene, so each request
    // counts once.
    eng::Scene* getTaskScene() override { return ++tasks, eng::Scene::create(); }
    eng::Scene* getRankListScene() override { return ++ranks, eng::Scene::create(); }
    // Keeps the newest scene's address, so a test can check that this very scene became the
    // running one.
    eng::Scene* getOfflineScene() override { return offline = eng::Scene::create(); }
    void onStart(const char* port) override { started = port; }
    int tasks = 0, ranks = 0;
    eng::Scene* offline = nullptr;
    std::string started;
};

class LobbyBarsTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // Done after the base set-up, so that bars_ is the delegate that hears from the hall. The
        // share button test relies on it: the event arrives in bars_ and games_ stays empty.
        HallCore::sharedHallCore()->init(&bars_);
    }
    BarsDelegate bars_;
};

constexpr float kFree = 1280 - 292 - 527;  // the bar's free width at w = 1

// For each set of switches a fresh lobby is built, and its bar and more panel are read back as
// frames and positions. The switches are set before the lobby is built.
TEST_F(LobbyBarsTest, TheBottomBarLaysOutForEverySetOfSwitches) {
    struct Case {
        const char* label;
        int salary, safebox, activity, task, ranklist, gamecenter;
        std::vector<std::string> bar;
        std::vector<std::string> panel;
        std::vector<float> barX;  // in the bar
    };
    // The first button's centre: 120 / 2 + 47 = 107. The last place in the bar is then 107 + 461 =
    // 568.
    const float x0 = 120.0f / 2 + 47;
    const std::string S = "room_salary_normal.png", B = "room_safebox_normal.png", A = "room_activity_normal.png",
                      T = "room_task_normal.png", R = "room_ranklist_normal.png", G = "room_gamecenter_normal.png",
                      H = "room_help_normal.png", M = "room_more_normal.png";
    // Four buttons leave three gaps of 461 / 3, about 153.67, which puts them at 107, 260.67,
    // 414.33 and 568.
    const float third = kFree / 3;
    // In these rows up to three switched buttons share the bar with help. With a fourth, the first
    // three in the order of the switches stay, "more" takes the last place, and the rest move to
    // the panel with help at the end. A short row is packed to the right at steps of 150: "two"
    // has salary at 568 - 150 = 418 and help at 568.
    const Case cases[] = {
        {"help alone", 0, 0, 0, 0, 0, 0, {H}, {}, {x0 + kFree}},
        {"two", 1, 0, 0, 0, 0, 0, {S, H}, {}, {x0 + kFree - 150, x0 + kFree}},
        {"four", 1, 1, 1, 0, 0, 0, {S, B, A, H}, {}, {x0, x0 + third, x0 + 2 * third, x0 + kFree}},
        {"all", 1, 1, 1, 1, 1, 1, {S, B, A, M}, {T, R, G, H}, {x0, x0 + third, x0 + 2 * third, x0 + 3 * third}},
        {"task third", 1, 1, 1, 1, 0, 0, {S, B, A, M}, {T, H}, {x0, x0 + third, x0 + 2 * third, x0 + 3 * third}},
        {"task second", 1, 1, 0, 1, 1, 0, {S, B, T, M}, {R, H}, {x0, x0 + third, x0 + 2 * third, x0 + 3 * third}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        configure({utility("salary", c.salary), utility("safebox", c.safebox), utility("activity", c.activity),
                   utility("task", c.task), utility("ranklist", c.ranklist), utility("gamecenter", c.gamecenter)});
        RoomScene* lobby = runLobby();
        const auto bar = buttonsOf(lobby->getBottomBar());
        EXPECT_EQ(names(bar), c.bar);
        // Stops the test on a wrong count, because the loop below indexes barX with the bar's own
        // size.
        ASSERT_EQ(bar.size(), c.barX.size());
        for (std::size_t i = 0; i < bar.size(); ++i) {
            EXPECT_FLOAT_EQ(bar[i].second->getPositionX(), c.barX[i]) << bar[i].first;
            EXPECT_FLOAT_EQ(bar[i].second->getPositionY(), 5);
        }
        EXPECT_EQ(lobby->getBottomBar()->getPositionX(), 425);
        CUnTouchedLayer* panel = lobby->getMorePanel();
        // The panel exists only when something did not fit in the bar; otherwise the getter gives
        // null and the panel checks are skipped.
        EXPECT_EQ(panel != nullptr, !c.panel.empty());
        if (!panel) continue;
        const auto inPanel = buttonsOf(panel);
        EXPECT_EQ(names(inPanel), c.panel);
        // The panel repeats the bar's spacing, counted from the left edge of its touch area. That
        // edge is cut to a whole number, hence the tolerance of 1 in the comparison below.
        const float left = panel->getTouchArea().origin.x;
        for (std::size_t i = 0; i < inPanel.size(); ++i)
            EXPECT_NEAR(inPanel[i].second->getPositionX(), static_cast<int>(left) + x0 + i * third, 1) << i;
        EXPECT_FALSE(panel->isVisible());
        // The buttons need a smaller priority number than the panel they stand on, which handles
        // touches itself.
        EXPECT_LT(inPanel.front().second->getTouchPriority(), panel->getTouchPriority());
        // The activity badge stands on the activity button, hidden.
        if (c.activity) {
            ASSERT_NE(lobby->getActivityBadge(), nullptr);
            EXPECT_FALSE(lobby->getActivityBadge()->isVisible());
        }
    }
}

TEST_F(LobbyBarsTest, TheMorePanelOpensAndATouchOutsideHidesIt) {
    configure({utility("ranklist", 1), utility("gamecenter", 1)});
    RoomScene* lobby = runLobby();
    const auto bar = buttonsOf(lobby->getBottomBar());
    // The rest of the test taps this button, so it stops here if the switches did not produce a
    // "more" button.
    ASSERT_EQ(bar.back().first, "room_more_normal.png");
    tap(worldCenterOf(bar.back().second));
    CUnTouchedLayer* panel = lobby->getMorePanel();
    EXPECT_TRUE(panel->isVisible());
    const eng::Rect area = panel->getTouchArea();
    // The point lies 5 units inside the corner of the touch area. That area is in the panel's
    // coordinates while tap takes world ones, so it is converted first.
    tap(panel->convertToWorldSpace(eng::Point(area.origin.x + 5, area.origin.y + 5)));
    EXPECT_TRUE(panel->isVisible()) << "a touch on its background keeps it";
    tap(eng::Point(600, 400));
    EXPECT_FALSE(panel->isVisible());
    // Opened again so that the back key has something to hide; this also shows that the button
    // still works after an outside touch closed the panel.
    tap(worldCenterOf(bar.back().second));
    EXPECT_TRUE(panel->isVisible());
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_FALSE(panel->isVisible()) << "the back key hides it";
    // The panel uses up the key press: the same press must not also bring up the lobby's exit
    // dialog.
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
}

TEST_F(LobbyBarsTest, TheCornersFollowTheSwitches) {
    // Where each shown corner button stands: steps from the left base
    // (positive) or the right base (negative, -0.0 never used).
    struct Case {
        const char* label;
        int silence, qrcode, checkin, welfare, ditui, postlogin;
        std::map<std::string, float> steps;
    };
    const std::string Q = "room_share_normal.png", W = "room_welfare_button_up.png", C = "room_qiandao_normal.png",
                      P = "present_nomal.png", U = "room_switchuser_normal.png", K = "room_custom_normal.png",
                      E = "room_setting_normal.png";
    // The left row closes up when a button is missing: with silence on, share stands at step 1 and
    // welfare at 2; without it they move to 0 and 1. With the switch-user button shown, it takes
    // -2 and pushes service to -1 and settings to the right base.
    const Case cases[] = {
        {"shipped", 1, 1, 1, 1, 0, 0, {{Q, 1}, {W, 2}, {C, -2}, {K, -2}, {E, -1}}},
        {"bare", 0, 0, 0, 0, 0, 0, {{K, -2}, {E, -1}}},
        {"no silence", 0, 1, 1, 1, 0, 0, {{Q, 0}, {W, 1}, {C, 2}, {K, -2}, {E, -1}}},
        {"switch user", 0, 0, 0, 0, 0, 1, {{U, -2}, {K, -1}, {E, 0.5f}}},
        {"present", 1, 1, 1, 1, 1, 0, {{Q, 1}, {W, 2}, {P, -2}, {K, -2}, {E, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        configure({utility("silence", c.silence),
                   utility("qrcode", c.qrcode),
                   utility("checkin", c.checkin),
                   utility("welfare", c.welfare),
                   {{"utils", "ditui", "support"}, c.ditui},
                   {{"utils", "authlogin", "support"}, c.postlogin}});
        RoomScene* lobby = runLobby();
        // One step is the silence toggle's width plus a gap of 60, measured on the live node so
        // that the image's size is not repeated here. The menu can be measured in every case
        // because switching silence off only hides it.
        const float step = lobby->getChildByTag(RoomScene::kTagSilenceMenu)
                               ->getChildByTag(RoomScene::kTagSilenceToggle)
                               ->getContentSize()
                               .width +
                           60;
        std::map<std::string, float> found;
        for (const auto& b : buttonsOf(lobby)) {
            // The corner buttons hang by their top centre, which tells them from other buttons
            // placed directly on the lobby. Hidden ones are left out, such as the check-in button
            // behind the present.
            if (b.second->getAnchorPoint() != eng::Point(0.5f, 1) || !b.second->isVisible()) continue;
            EXPECT_FLOAT_EQ(b.second->getPositionY(), 720 - 18) << b.first;
            const float x = b.second->getPositionX();
            // Both bases lie 60 in from the screen's edge. A button at 60 + step gives 1, one at
            // 1220 - 2 * step gives -2, and one at exactly 1220 has fromRight 0 and is written as
            // 0.5.
            const float fromLeft = (x - 60) / step, fromRight = (1280 - 60 - x) / step;
            // The right base itself is written as 0.5 to tell it from the left base.
            found[b.first] = x < 640 ? fromLeft : (fromRight == 0 ? 0.5f : -fromRight);
        }
        // Comparing whole maps catches a button that should not be there as well as a missing one.
        // The floats are compared exactly, without a tolerance.
        EXPECT_EQ(found, c.steps);
        EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagSilenceMenu)->isVisible(), c.silence == 1);
        EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagShareAnimation) != nullptr, c.qrcode == 1)
            << "the share button blinks until it is opened on the day";
        if (c.ditui) {
            ASSERT_NE(lobby->getCheckInButton(), nullptr);
            EXPECT_FALSE(lobby->getCheckInButton()->isVisible()) << "the present takes the check-in's place";
        }
    }
}

TEST_F(LobbyBarsTest, TheShareButtonStopsBlinkingUntilANewDay) {
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby->getChildByTag(RoomScene::kTagShareAnimation), nullptr);
    eng::Node* share = lobby->getChildByTag(RoomScene::kTagShareButton);
    tap(worldCenterOf(share));
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagShareAnimation), nullptr);
    EXPECT_NE(dynamic_cast<ErweimaDialog*>(lobby->getChildByTag(RoomScene::kTagQrDialog)), nullptr);
    EXPECT_EQ(games_.events.size(), 0u);
    EXPECT_EQ(bars_.events, std::vector<int>{22});
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // The fallback passed here is 1, so reading 0 proves that the tap really stored the value.
    EXPECT_EQ(store->getIntegerForKey("firstopen", 1), 0);
    lobby = runLobby();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagShareAnimation), nullptr) << "the same day: no blinking";
    // Overwriting the stored date makes the next lobby see a different day without touching the
    // clock.
    store->setStringForKey("lastopendate", "00000000");
    lobby = runLobby();
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagShareAnimation), nullptr) << "a new day blinks again";
}

TEST_F(LobbyBarsTest, UngatedButtonsDoTheirActions) {
    configure({utility("gamecenter", 1), utility("ranklist", 1), {{"utils", "authlogin", "support"}, 1}});
    // The scripted answer is a null value because the signature (II)V takes two ints and returns
    // nothing.
    eng::HostBridge::getInstance()->setResult(GameConfig::getMainClassName(), "startGameCenter", "(II)V",
                                              eng::HostValue::null());
    RoomScene* lobby = runLobby();
    // Gives the leftmost button with that frame, or null when the node has none.
    auto find = [&](eng::Node* node, const std::string& frame) -> eng::ControlButton* {
        for (const auto& b : buttonsOf(node))
            if (b.first == frame) return b.second;
        return nullptr;
    };
    // Settings: the game's settings layer at tag 8.
    tap(worldCenterOf(find(lobby, "room_setting_normal.png")));
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagSettings), nullptr);
    // Taken away again so that the layer does not stand over the lobby for the next tap.
    lobby->removeChildByTag(RoomScene::kTagSettings);
    // Switch user: the login panel at its priority.
    tap(worldCenterOf(find(lobby, "room_switchuser_normal.png")));
    auto* panel = dynamic_cast<LoginLayer*>(lobby->getChildByTag(RoomScene::kTagLoginLayer));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTouchPriority(), RoomScene::kLoginLayerPriority);
    lobby->removeChildByTag(RoomScene::kTagLoginLayer);
    // The game centre, 0.1 s later.
    lobby->onMoreClicked(nullptr, 0);
    EXPECT_TRUE(
        eng::HostBridge::getInstance()->callsOf(GameConfig::getMainClassName(), "startGameCenter", "(II)V").empty());
    advance(0.15);
    EXPECT_EQ(
        eng::HostBridge::getInstance()->callsOf(GameConfig::getMainClassName(), "startGameCenter", "(II)V").size(), 1u);
    // Start: no room fits, the offline table.
    tap(worldCenterOf(lobby->getStartButton()));
    // The scene change takes effect with the next frame, so the running scene is checked only
    // after it.
    frame();
    EXPECT_EQ(director()->getRunningScene(), bars_.offline);
    ASSERT_NE(HallCore::sharedHallCore()->getCurrentRoom(), nullptr) << "the lobby's offline room";
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), RoomScene::kOfflineRoomId);
    // Help and customer service replace the lobby, at page -1.
    lobby = runLobby();
    tap(worldCenterOf(lobby->getChildByTag(RoomScene::kTagServiceButton)));
    frame();
    ASSERT_NE(shown<CustomHelpScene>(), nullptr);
    EXPECT_EQ(shown<CustomHelpScene>()->getPage(), 0) << "a negative page is the first";
    lobby = runLobby();
    lobby->onHelpClicked(nullptr, 0);
    frame();
    ASSERT_NE(shown<HelpScene>(), nullptr);
    EXPECT_EQ(shown<HelpScene>()->getPage(), 0) << "a negative page is the first";
    // The customer-service screen records its feedback page (37), the help its rules page (38).
    EXPECT_EQ(bars_.events, (std::vector<int>{19, 6, 40, 5, 83, 37, 36, 38}));
}

TEST_F(LobbyBarsTest, GatedActionsWaitForTheLogonAndReplay) {
    configure({utility("task", 1), utility("ranklist", 1)});
    RoomScene* lobby = runLobby();
    HallCore* hall = HallCore::sharedHallCore();

    // Before the room lists: the areas are asked, the action waits.
    lobby->onTaskClicked(nullptr, 0);
    // A gated handler that cannot run yet stores its code as the pending button and returns
    // without asking the game for its scene.
    EXPECT_EQ(lobby->getPendingButton(), RoomScene::kGateTask);
    EXPECT_EQ(bars_.tasks, 0);
    // Lists complete but logged off: a login starts, the newest action waits.
    hall->setRoomsFetched(true);
    // There is one pending place, so this click overwrites the waiting task action. The task count
    // confirms it below: it reaches 1 only through the later direct click.
    lobby->onRanklistClicked(nullptr, 0);
    EXPECT_EQ(lobby->getPendingButton(), RoomScene::kGateRankList);
    // The game info arrives after the logon: the action runs once.
    hall->setFlag(HallCore::kFlagLoggedOn);
    // Called by hand in place of the server's answer. It runs the pending action and empties the
    // place to 0, so a second arrival finds nothing to replay.
    lobby->onQueryUserGameInfoSucceed();
    EXPECT_EQ(bars_.ranks, 1);
    EXPECT_EQ(lobby->getPendingButton(), 0);
    lobby->onQueryUserGameInfoSucceed();
    EXPECT_EQ(bars_.ranks, 1) << "replayed once";
    // Logged on: at once.
    lobby->onTaskClicked(nullptr, 0);
    EXPECT_EQ(bars_.tasks, 1);
    // The head button opens the player info.
    lobby->onHeaderClicked(nullptr, 0);
    frame();
    EXPECT_NE(shown<PlayerInfoScene>(), nullptr);

    // A room entry waits with its room id; a failed connection forgets it.
    lobby = runLobby();
    hall->clearFlag(HallCore::kFlagLoggedOn);
    // The gate returns false when the caller must not go on, and keeps the argument beside the
    // code so that the replay knows which room to enter.
    EXPECT_FALSE(lobby->buttonClickable(RoomScene::kGateEnterRoom, 3100));
    EXPECT_EQ(lobby->getPendingArg(), 3100);
    lobby->processConnectError();
    EXPECT_EQ(lobby->getPendingButton(), 0);

    // A forced update pending: the gate starts the update instead.
    hall->setFlag(HallCore::kFlagLoggedOn);
    hall->setHallUpdateStatus(1);
    EXPECT_FALSE(lobby->buttonClickable(RoomScene::kGateTask, 0));
    // Nothing is left pending here, unlike with a missing logon, so the refused action is not
    // replayed later.
    EXPECT_EQ(lobby->getPendingButton(), 0);
    // The hall core is a shared object, so the update status is put back rather than left set.
    hall->setHallUpdateStatus(0);
}

TEST_F(LobbyBarsTest, AGatedButtonWhileTheHallIsDownLogsOnAndThenRuns) {
    testsupport::FakeHallServer::Account a;
    a.password = "gatepw1";
    a.userId = 88;
    a.safeDeposit = 500;
    hall_.addAccount("gate", a);
    // The account on the server and the remembered login must match and be in place before the
    // lobby runs, because the lobby logs on with them without any input.
    remember("gate", 88, true, "gatepw1");
    configure({utility("safebox", 1)});
    startServer();
    RoomScene* lobby = runLobby();
    // The first logon has to be finished here, since the count of 2 further down includes it.
    ASSERT_TRUE(pump(gameInfoArrived));
    // The hall socket fails; the safe-box button waits for a new logon.
    HallCore::sharedHallCore()->setFlag(HallCore::kFlagHallConnectionFailed);
    // Setting one flag and clearing the other imitates the failure; the fake server itself keeps
    // running and can take the new logon.
    HallCore::sharedHallCore()->clearFlag(HallCore::kFlagUserGameInfo);
    lobby->onSafeboxClicked(nullptr, 0);
    EXPECT_EQ(lobby->getPendingButton(), RoomScene::kGateSafeBox);
    // The gate held the click back, so no safe-box query has gone out yet.
    EXPECT_EQ(hall_.requestCount(kQuerySafeDeposit), 0);
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(hall_.requestCount(kLogon), 2);
    // The replayed click sends the query by itself after the logon. It needs more pumping because
    // the request still has to reach the server.
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kQuerySafeDeposit) == 1; }));
    EXPECT_EQ(lobby->getPendingButton(), 0);
}

TEST_F(LobbyBarsTest, TheSilenceToggleAndTheHostsVolumeSwitch) {
    RoomScene* lobby = runLobby();
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    auto* toggle = static_cast<eng::MenuItemToggle*>(
        lobby->getChildByTag(RoomScene::kTagSilenceMenu)->getChildByTag(RoomScene::kTagSilenceToggle));
    // Index 0 means that sound is on and index 1 that it is silenced, the same values as
    // setData.silence.
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    tap(worldCenterOf(toggle));
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    EXPECT_FLOAT_EQ(sound->getBackgroundMusicVolume(), 0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(AudioEngine::kSilenceKey), 1);

    // The host's switch comes on its own thread: nothing changes until the
    // main thread runs a frame, then the lobby's toggle follows.
    std::thread host([] { eng::hostevents::volumeEnable(true); });
    host.join();
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    frame();
    EXPECT_EQ(AudioEngine::setData.silence, 0);
    // Silencing sets the engine's volumes to 0 but leaves the configured ones in setData, from
    // which they are restored here.
    EXPECT_FLOAT_EQ(sound->getBackgroundMusicVolume(), static_cast<float>(AudioEngine::setData.backgroundVolume));
    EXPECT_FLOAT_EQ(sound->getEffectsVolume(), static_cast<float>(AudioEngine::setData.effectVolume));
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    std::thread mute([] { eng::hostevents::volumeEnable(false); });
    mute.join();
    frame();
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    EXPECT_FLOAT_EQ(sound->getEffectsVolume(), 0);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    // The settings dialogs' notice sets the toggle to the state.
    AudioEngine::setData.silence = 0;
    // The state was changed directly, so the toggle still shows 1 until this notice. Observers run
    // inside the post, so no frame is needed before the check.
    eng::NotificationCenter::getInstance()->postNotification("RoomScene::onQuiteClick");
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

}  // namespace
}  // namespace lobbytest
