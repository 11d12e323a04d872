// Start-up of the application and the hall entry API, with recording
// stand-ins of the host, the plug-ins, the sharing kit and the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/AppDelegate.h"
#include "core/AudioEngine.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/ServerLists.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/plugin/PluginRegistry.h"
#include "engine/plugin/ShareKit.h"
#include "framework/GameDelegate.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/LoadingScene.h"
#include "hall_ui/RoomScene.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "host/HostPush.h"
#include "network/ZQClientImpl.h"
#include "pay/OqaMobilePay.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/MainLoopPump.h"

namespace {

using Strings = std::vector<std::string>;

// What the game sees of the start-up: at onCreate it notes what has already
// happened.
class StartupGame : public GameDelegate {
public:
    // Records the delegate callbacks in the order they arrive, so a test can compare the whole
    // sequence or just the last entry.
    Strings calls;
    Strings pathsAtCreate;
    // The start values of this field and of the two that begin as true are ones the ordered
    // start-up test does not expect. If onCreate never ran, -1 registrations and a loaded
    // analytics plug-in would fail the checks instead of passing by accident.
    int pushAtCreate = -1;
    bool delegateKeptAtCreate = false;
    bool hallBoundAtCreate = false;
    bool shareOpenAtCreate = false;
    bool analyticsAtCreate = true;
    bool payAtCreate = true;

    // Samples the singletons while start-up is still in progress. What is already set here ran
    // before the game's onCreate, and what is still unset has to come later, which is how the
    // tests prove the order without hooks in the start-up code.
    void onCreate() override {
        calls.push_back("onCreate");
        pathsAtCreate = eng::FileUtils::getInstance()->getSearchPaths();
        pushAtCreate = eng::HostPush::getInstance()->registrations();
        delegateKeptAtCreate = HallCore::sharedHallCore()->getGameDelegate() == this;
        hallBoundAtCreate = CoreImpl::sharedCoreImpl()->delegate() == HallCore::sharedHallCore();
        shareOpenAtCreate = eng::ShareKit::getInstance()->isOpen();
        analyticsAtCreate = eng::PluginRegistry::getInstance()->isLoaded("AnalyticsUmeng");
        payAtCreate = OqaMobilePay::sharedOqaMobilePay()->isInitialised();
    }
    void onPause() override { calls.push_back("onPause"); }
    void onResume() override { calls.push_back("onResume"); }
    void onNotifyAdminMsgToRoom(const char*) override {}
    eng::Layer* getSettingLayer() override { return nullptr; }
    const char* getPointLevel(int) override { return ""; }
    const char* getDepositLevel(int) override { return ""; }
    int GetQuickStartRoomID(eng::Array*) override { return -2000; }
    void recordHallEvent(int n) override { calls.push_back("recordHallEvent(" + std::to_string(n) + ")"); }
};

// The shipped configuration with some switches changed ("key": value pairs
// of the utils block and the optimisation flag).
std::string configWith(int checkin, int pay, int xinge, int sharesdk, int resoptimize) {
    // Starts from the shipped text and overwrites single characters in place, so everything else
    // in the configuration stays as delivered. Each value has to be a single digit, because '0' +
    // value yields one character.
    std::string text = testsupport::FileEnv::read(HUZI_SOURCE_DIR "/assets/norle/mconfig.json");
    auto set = [&](const std::string& block, int value) {
        // Matches only a block whose first entry is "support". If the block is laid out
        // differently the lambda returns false and the expectation below reports it.
        const std::size_t at = text.find("\"" + block + "\": {\"support\": ");
        if (at == std::string::npos) return false;
        // The 11 is the length of "support": with its quotes, colon and trailing space, so the
        // index lands on the digit itself.
        const std::size_t digit = text.find("\"support\": ", at) + 11;
        text[digit] = static_cast<char>('0' + value);
        return true;
    };
    EXPECT_TRUE(set("checkin", checkin) && set("xinge", xinge) && set("sharesdk", sharesdk));
    // The pay block is searched in two steps, first its opening brace and then the next "support"
    // after it, so other entries may stand between the two.
    const std::size_t payAt = text.find("\"pay\": {");
    const std::size_t paySupport = text.find("\"support\": ", payAt) + 11;
    text[paySupport] = static_cast<char>('0' + pay);
    // Here the offset is 15, the length of "resoptimize": including both quotes, the colon and the
    // space.
    const std::size_t opt = text.find("\"resoptimize\": ") + 15;
    text[opt] = static_cast<char>('0' + resoptimize);
    return text;
}

// Gives each test a fresh set of engine, host and plug-in singletons, a served configuration with
// every switch on, and a local hall server entered in the server list. The singletons outlive a
// test, so they are reset both before and after it.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::GLView::getInstance()->reset();
        eng::HostBridge::getInstance()->reset();
        eng::HostPush::getInstance()->reset();
        eng::HostPush::getInstance()->install(eng::HostBridge::getInstance());
        eng::PluginRegistry::getInstance()->reset();
        eng::ShareKit::getInstance()->reset();
        // Cleared so that a non-null pointer later in a test shows that the test itself loaded the
        // plug-in.
        HallInterface::g_pAnalytics = nullptr;
        // Pay keeps its initialised state between tests, and several checks need it to start out
        // released.
        OqaMobilePay::sharedOqaMobilePay()->payRelease();
        StringUtils::purgeStringUtils();
        files_.resource("norle/hall_strings.xml",
                        testsupport::FileEnv::read(HUZI_SOURCE_DIR "/assets/norle/hall_strings.xml"));
        files_.resource("game/zelt_strings.xml",
                        testsupport::FileEnv::read(HUZI_SOURCE_DIR "/assets/game/zelt_strings.xml"));
        // The default has every feature and the optimisation flag on. A test that needs other
        // switches registers the same file name again before it launches.
        files_.resource("norle/mconfig.json", configWith(1, 1, 1, 1, 1));
        ASSERT_TRUE(hall_.start());
        _tagSERVER server{};
        std::snprintf(server.szServerIP, sizeof server.szServerIP, "127.0.0.1");
        // The list holds a port 1000 below the one the server listens on: a server on 15000 is
        // listed as 14000. The launch test sees a request arrive at the server, so the client has
        // to add the 1000 back.
        server.nPort = hall_.port() - 1000;
        ASSERT_TRUE(ServerLists::saveHallSvr(1, &server));
    }

    // Closes the hall client and lets the network thread hand it back.
    static void closeHallClient() {
        // Destroying the clients is not finished when the call returns. The loop is pumped until
        // the live count is zero, and then ten more turns let work still queued for the main
        // thread run before the caller resets the director.
        ICore::sharedCore()->destroyClients();
        EXPECT_TRUE(testsupport::pumpUntil([] { return ZQClientImpl::liveCount() == 0; }));
        for (int i = 0; i < 10; ++i) eng::Director::getInstance()->mainLoop();
    }

    void TearDown() override {
        // The client goes first, while its server is still running and the director can still pump
        // the hand-back. Stopping the server or resetting the director earlier would change what
        // the closing client meets.
        closeHallClient();
        hall_.stop();
        // The game delegate is a local variable of the test body and no longer exists at this
        // point, so the controller must drop its pointer to it.
        HallCore::sharedHallCore()->init(nullptr);
        HallCore::sharedHallCore()->setFlags(0);
        eng::Director::getInstance()->reset();
        eng::GLView::getInstance()->reset();
        eng::HostBridge::getInstance()->reset();
        eng::HostPush::getInstance()->reset();
        eng::PluginRegistry::getInstance()->reset();
        eng::ShareKit::getInstance()->reset();
        HallInterface::g_pAnalytics = nullptr;
        StringUtils::purgeStringUtils();
    }

    // The first node of the running scene.
    template <class T>
    static T* shown() {
        // Yields null when no scene runs, when the scene is empty, or when its first node has
        // another type, so one null check covers all three failures.
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()[0]);
    }

    testsupport::FileEnv files_;
    testsupport::FakeHallServer hall_;
};

// Launches through the native entry point, once with a small and once with a large frame. Both
// rounds expect identical results: a 1280 by 720 design size and the 480-high art folders, since
// the optimisation flag is on and the frame height then plays no part.
TEST_F(StartupTest, LaunchSetsTheSameScreenOnEverySizeAndRunsTheLoadingScene) {
    for (const eng::Size frame : {eng::Size(854, 480), eng::Size(1920, 1080)}) {
        SCOPED_TRACE(frame.height);
        // The second round would otherwise start with the hall client that the first one left
        // open.
        closeHallClient();
        eng::Director::getInstance()->reset();
        AppDelegate* app =
            static_cast<AppDelegate*>(appNativeInit(static_cast<int>(frame.width), static_cast<int>(frame.height)));
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->isLaunched());
        eng::GLView* view = eng::GLView::getInstance();
        EXPECT_EQ(view->getDesignResolutionSize().width, 1280);
        EXPECT_EQ(view->getDesignResolutionSize().height, 720);
        EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::NoBorder);
        // The order matters as well as the content: the base folders come first, then their sized
        // variants, then each feature's folder followed by its own sized variant.
        EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(),
                  (Strings{"norle", "game", "norle/854x480", "game/854x480", "checkin", "checkin/800x480", "pay",
                           "pay/800x480"}));
        // The art is 480 high and the design 720, so the factor is 480 / 720, about 0.667, for
        // both frames.
        EXPECT_FLOAT_EQ(eng::Director::getInstance()->getContentScaleFactor(), 480.0f / 720.0f);
        EXPECT_FALSE(eng::Director::getInstance()->isDisplayStats());
        EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60);
        // The game's own texts are loaded by its delegate.
        EXPECT_FALSE(std::string(StringUtils::getStringById("G_LOGON_AGAIN")).empty());

        eng::Director::getInstance()->mainLoop();
        EXPECT_NE(shown<LoadingScene>(), nullptr);
        // The hall client connects to the listed server and checks the version.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !hall_.lastRequest(hallmsg::kCheckVersion).body.empty(); }));
        // A second drawing surface only takes the new size.
        EXPECT_EQ(appNativeInit(800, 600), app);
        // Deleting the application also releases pay, which the next line checks, and it lets the
        // next round launch a new one.
        delete app;
        EXPECT_FALSE(OqaMobilePay::sharedOqaMobilePay()->isInitialised());
    }
}

TEST_F(StartupTest, HallStartUpRunsInOrder) {
    // Optimisation is off here, so the feature folders follow the frame height: 320 leads to the
    // 532x320 variants.
    files_.resource("norle/mconfig.json", configWith(1, 1, 1, 1, 0));
    // This test calls the hall's start-up directly and bypasses the application object, so it has
    // to supply the base search paths itself.
    eng::FileUtils::getInstance()->setSearchPaths({"norle", "game"});
    eng::GLView::getInstance()->setFrameSize(480, 320);
    StartupGame game;
    HallInterface::applicationDidFinishLaunching(&game, false);

    EXPECT_EQ(game.calls, Strings{"onCreate"});
    // Before the game's onCreate: configuration, sharing kit, the hall client
    // bound to the controller, the delegate kept, feature folders and push.
    EXPECT_TRUE(game.shareOpenAtCreate);
    EXPECT_EQ(eng::ShareKit::getInstance()->appKey(), "huzi-share");
    EXPECT_TRUE(game.hallBoundAtCreate);
    EXPECT_TRUE(game.delegateKeptAtCreate);
    // The frame is 480 wide, yet the folder is 532x320, the same as for the wider 320-high frame
    // in the folder test. The height decides, not the width.
    EXPECT_EQ(game.pathsAtCreate, (Strings{"norle", "game", "checkin", "checkin/532x320", "pay", "pay/532x320"}));
    EXPECT_EQ(game.pushAtCreate, 1);
    EXPECT_EQ(eng::HostPush::getInstance()->calls(), Strings{"registerPush()"}) << "the device, without an account";
    // After it: analytics, then pay.
    EXPECT_FALSE(game.analyticsAtCreate);
    // Pay was still uninitialised during onCreate and is initialised once the launch returns,
    // which places it after the game's own set-up.
    EXPECT_FALSE(game.payAtCreate);
    ASSERT_NE(HallInterface::g_pAnalytics, nullptr);
    EXPECT_TRUE(HallInterface::g_pAnalytics->isSessionActive());
    EXPECT_TRUE(HallInterface::g_pAnalytics->isDebugMode());
    EXPECT_TRUE(HallInterface::g_pAnalytics->isCapturingExceptions());
    EXPECT_TRUE(OqaMobilePay::sharedOqaMobilePay()->isInitialised());
    EXPECT_EQ(HallCore::sharedHallCore()->getGameDelegate(), &game);

    // Events go to the analytics plug-in by name, hall events to the game.
    HallInterface::logEvent("scene_room", nullptr);
    EXPECT_EQ(HallInterface::g_pAnalytics->loggedEvents(), Strings{"scene_room"});
    HallInterface::recordHallEvent(5);
    EXPECT_EQ(game.calls.back(), "recordHallEvent(5)");
    EXPECT_STREQ(HallInterface::getActivityBGColor(), "aa8177");
}

// Covers the choice of sized folder. With optimisation on it is 800x480 at heights 200 and 1080
// alike. With it off, 320 still takes 532x320 while 321 already takes 1196x720. A feature that is
// switched off adds no folder at all.
TEST_F(StartupTest, FeatureArtFolders) {
    struct Case {
        int checkin, pay, optimise;
        float height;
        Strings added;
    };
    const Case cases[] = {
        {1, 1, 0, 320, {"checkin", "checkin/532x320", "pay", "pay/532x320"}},
        {1, 1, 0, 321, {"checkin", "checkin/1196x720", "pay", "pay/1196x720"}},
        {1, 0, 1, 200, {"checkin", "checkin/800x480"}},
        {0, 1, 1, 1080, {"pay", "pay/800x480"}},
        {0, 0, 0, 720, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.checkin) + std::to_string(c.pay) + std::to_string(c.optimise) + " " +
                     std::to_string(c.height));
        // The row before may have initialised pay. Without this release, the third row, which has
        // pay off, would still find it initialised from the second.
        OqaMobilePay::sharedOqaMobilePay()->payRelease();
        files_.resource("norle/mconfig.json", configWith(c.checkin, c.pay, 0, 0, c.optimise));
        // Start-up appends to the current paths, so they go back to the single base folder or the
        // rows would pile up.
        eng::FileUtils::getInstance()->setSearchPaths({"norle"});
        // The width is derived at 16:9, for example about 569 for a height of 320.
        eng::GLView::getInstance()->setFrameSize(c.height * 16 / 9, c.height);
        StartupGame game;
        HallInterface::applicationDidFinishLaunching(&game, false);
        Strings expected{"norle"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), expected);
        EXPECT_EQ(OqaMobilePay::sharedOqaMobilePay()->isInitialised(), c.pay == 1);
        // Zero rather than the initial -1 shows both that onCreate ran and that push stayed
        // unregistered with its switch off.
        EXPECT_EQ(game.pushAtCreate, 0);
        EXPECT_FALSE(game.shareOpenAtCreate);
    }
}

// The lobby scene has to appear whether or not the failed-connection flag is set.
TEST_F(StartupTest, BackToTheLobbyWithAndWithoutTheConnectionFlag) {
    for (bool failed : {true, false}) {
        SCOPED_TRACE(failed);
        eng::Director::getInstance()->reset();
        // An empty scene is made the running one first, so the lobby replaces an existing scene as
        // it would after a game.
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        eng::Director::getInstance()->mainLoop();
        HallCore::sharedHallCore()->setFlags(failed ? HallCore::kFlagHallConnectionFailed : 0);
        HallInterface::startRoomScene();
        eng::Director::getInstance()->mainLoop();
        EXPECT_NE(shown<RoomScene>(), nullptr);
    }
}

// Checks the hall's handlers on their own first, then through the application object, with only
// the delegate and the analytics plug-in set up instead of a full launch.
TEST_F(StartupTest, ResumeAndPause) {
    StartupGame game;
    HallCore::sharedHallCore()->init(&game);
    HallInterface::loadAnalyticsPlugin();
    ASSERT_NE(HallInterface::g_pAnalytics, nullptr);
    int resumed = 0;
    eng::Ref observer;
    eng::NotificationCenter::getInstance()->addObserver(
        &observer, [&](void*) { ++resumed; }, "HelpScene::resume");
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    bridge->setResult(eng::kHostCommonActivity, "setScreenBrightness", "(I)V", eng::HostValue::null());

    // The saved brightness is 90. When the host also reports 90 nothing is sent, and when it
    // reports 40 exactly one call sets it back to 90.
    AudioEngine::setData.brightness = 90;
    for (int host : {90, 40}) {
        SCOPED_TRACE(host);
        // Drops the calls of the previous round, so the count below belongs to this resume alone.
        bridge->clearCalls();
        bridge->setResult(eng::kHostCommonActivity, "getScreenBrightness", "()I", eng::HostValue::ofInt(host));
        HallInterface::onResume();
        const auto sets = bridge->callsOf(eng::kHostCommonActivity, "setScreenBrightness", "(I)V");
        if (host == 90) {
            EXPECT_TRUE(sets.empty());
        } else {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].args[0].i, 90);
        }
    }
    EXPECT_EQ(resumed, 2);
    EXPECT_TRUE(HallInterface::g_pAnalytics->isSessionActive());
    HallInterface::onPause();
    EXPECT_FALSE(HallInterface::g_pAnalytics->isSessionActive());
    EXPECT_EQ(game.calls, (Strings{"onResume", "onResume", "onPause"}));
    // The notification centre outlives this test, while the observer and the counter captured by
    // the callback are locals, so the registration must end here.
    eng::NotificationCenter::getInstance()->removeAllObservers(&observer);

    // The application's handlers stop and restart the engine around them.
    AppDelegate app;
    // Pausing and animating are separate states of the director, so both are checked in each
    // direction.
    app.applicationDidEnterBackground();
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    EXPECT_EQ(game.calls.back(), "onResume");
}

}  // namespace
