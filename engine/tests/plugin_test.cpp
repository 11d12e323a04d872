/*
 * Checks the plug-in registry and the share kit, which here take results fired by hand in place of
 * a real service. A result may be fired from another thread, but it waits until the main loop runs
 * and is delivered there, so the tests fire, see that nothing has arrived, run a frame and then
 * look. The registry and the kit are singletons, so the fixtures reset them before and after each
 * test. Recorders copy what they are told, and the plug-ins keep a list of calls that the tests
 * compare by position.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Director.h"
#include "engine/plugin/PluginRegistry.h"
#include "engine/plugin/ShareKit.h"

namespace {

using namespace eng;

// One turn of the main loop, in which waiting results are delivered to their listeners.
void frame() { Director::getInstance()->mainLoop(); }

// Copies the message out of the raw pointer and notes the calling thread, so everything can be
// checked after the callback has returned.
struct PayRecorder : PayResultListener {
    struct Result {
        PayResultCode code;
        std::string msg;
        PluginParams info;
        std::thread::id thread;
    };
    std::vector<Result> results;
    void onPayResult(PayResultCode code, const char* msg, PluginParams info) override {
        results.push_back({code, msg, std::move(info), std::this_thread::get_id()});
    }
};

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { PluginRegistry::getInstance()->reset(); }
    // The reset comes first, so that whatever is still queued runs out in the frame with no
    // plug-in of this test loaded.
    void TearDown() override {
        PluginRegistry::getInstance()->reset();
        frame();
    }
};

TEST_F(PluginTest, PluginsLoadByNameAsTheirKind) {
    auto* reg = PluginRegistry::getInstance();
    const char* iaps[] = {"IAPAlipay", "IAPUppay", "IAPSkypay", "IAPSShellpay", "IAPMobileCarrierspay", "IAPWeChatpay"};
    for (const char* n : iaps) {
        SCOPED_TRACE(n);
        PluginIAP* p = asIAP(reg->loadPlugin(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getPluginName(), n);
    }
    EXPECT_NE(asAnalytics(reg->loadPlugin("AnalyticsUmeng")), nullptr);
    EXPECT_NE(asUser(reg->loadPlugin("UserCarrier")), nullptr);
    // A plug-in that loads but is of another kind gives null from the cast helper, just as an
    // unknown name gives null from loadPlugin.
    EXPECT_EQ(asIAP(reg->loadPlugin("AnalyticsUmeng")), nullptr);
    EXPECT_EQ(reg->loadPlugin("SomethingElse"), nullptr);
    // Loading again gives the loaded object.
    EXPECT_EQ(reg->loadPlugin("IAPAlipay"), reg->getPlugin("IAPAlipay"));

    reg->setAvailable("IAPSkypay", false);
    // Needed because a loaded plug-in is handed back as it is; the next load has to create one and
    // so meets the availability setting.
    reg->unloadPlugin("IAPSkypay");
    EXPECT_FALSE(reg->isLoaded("IAPSkypay"));
    EXPECT_EQ(reg->loadPlugin("IAPSkypay"), nullptr);
    reg->setAvailable("IAPSkypay", true);
    EXPECT_NE(reg->loadPlugin("IAPSkypay"), nullptr);
}

TEST_F(PluginTest, FiredPayResultReachesItsListenerOnTheMainThread) {
    PluginIAP* iap = asIAP(PluginRegistry::getInstance()->loadPlugin("IAPAlipay"));
    ASSERT_NE(iap, nullptr);
    PayRecorder rec;
    iap->setDebugMode(true);
    iap->configDeveloperInfo({{"AlipayPluginName", "alipay_plugin.apk"}});
    iap->setResultListener(&rec);
    const PluginParams product = {{"NotificationResult", "PayMain::onPayResult"}, {"PayModeInfo", "PAYMODE_ALIPAY"}};
    iap->payForProduct(product);

    const PayResultCode codes[] = {kPaySuccess, kPayFail, kPayCancel, kPayTimeOut};
    // Stands in for a payment service answering on its own thread. It uses locals of the test by
    // reference, so it is joined before they are read.
    std::thread sdk([&] {
        for (PayResultCode c : codes) iap->firePayResult(c, "msg" + std::to_string(c));
    });
    sdk.join();
    // Checked after the join: all four have been fired, so an empty list means that none was
    // delivered on the firing thread.
    EXPECT_TRUE(rec.results.empty());
    frame();
    ASSERT_EQ(rec.results.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.results[i].code, codes[i]);
        // Expects "msg0" to "msg3", so the test relies on the four codes having the values 0 to 3
        // in the order listed.
        EXPECT_EQ(rec.results[i].msg, "msg" + std::to_string(i));
        // The result was fired without product details; the plug-in adds those of the last
        // payForProduct.
        EXPECT_EQ(rec.results[i].info, product);
        EXPECT_EQ(rec.results[i].thread, std::this_thread::get_id());
    }
    auto calls = iap->calls();
    // Debug mode, developer info and payment are recorded; setting the listener and firing results
    // are not.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "setDebugMode");
    EXPECT_EQ(calls[1].args.at("AlipayPluginName"), "alipay_plugin.apk");
    EXPECT_EQ(calls[2].method, "payForProduct");
    EXPECT_EQ(calls[2].args, product);
}

// The result is fired and the plug-in unloaded before any frame runs, so the result is still
// waiting when its owner goes. The old pointer must not be used after that.
TEST_F(PluginTest, ResultsOfAnUnloadedPluginAreDropped) {
    auto* reg = PluginRegistry::getInstance();
    PluginIAP* iap = asIAP(reg->loadPlugin("IAPWeChatpay"));
    PayRecorder rec;
    iap->setResultListener(&rec);
    iap->firePayResult(kPaySuccess, "late");
    reg->unloadPlugin("IAPWeChatpay");
    // A new plug-in of the same name does not get the old one's result.
    PluginIAP* again = asIAP(reg->loadPlugin("IAPWeChatpay"));
    // Uses the same recorder on purpose: if the old result were matched by plug-in name, it would
    // turn up here.
    again->setResultListener(&rec);
    frame();
    EXPECT_TRUE(rec.results.empty());
    // Without a listener a result goes nowhere.
    again->setResultListener(nullptr);
    again->firePayResult(kPayFail, "x");
    frame();
    EXPECT_TRUE(rec.results.empty());
}

TEST_F(PluginTest, AnalyticsRecordsSessionsEventsAndExceptionCapture) {
    PluginAnalytics* a = asAnalytics(PluginRegistry::getInstance()->loadPlugin("AnalyticsUmeng"));
    ASSERT_NE(a, nullptr);
    a->setDebugMode(true);
    a->startSession("");
    a->setCaptureExceptions(true);
    EXPECT_TRUE(a->isSessionActive());
    EXPECT_TRUE(a->isCapturingExceptions());
    a->logEvent("scene_room");
    PluginParams params = {{"kind", "2"}};
    a->logEvent("event_game", &params);
    a->stopSession();
    EXPECT_FALSE(a->isSessionActive());
    EXPECT_EQ(a->loggedEvents(), (std::vector<std::string>{"scene_room", "event_game"}));
    auto calls = a->calls();
    // Debug mode, session start, exception capture, two events and session stop; index 4 is
    // therefore the second event.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4].args.at("kind"), "2");
    // The event name is recorded among the parameters under its own key, beside those of the
    // caller.
    EXPECT_EQ(calls[4].args.at("$event"), "event_game");
    EXPECT_EQ(a->callCount("logEvent"), 2u);
}

struct UserRecorder : UserActionListener {
    std::vector<std::pair<UserActionResultCode, std::string>> results;
    void onActionResult(PluginUser*, UserActionResultCode code, const char* msg) override {
        results.emplace_back(code, msg);
    }
};

// Asking to log in or out does not change the state by itself; the state follows the fired result
// once a frame has delivered it.
TEST_F(PluginTest, AccountPluginReportsActionResultsAndKeepsTheLoginState) {
    PluginUser* u = asUser(PluginRegistry::getInstance()->loadPlugin("UserAccount"));
    ASSERT_NE(u, nullptr);
    UserRecorder rec;
    u->setActionListener(&rec);
    u->setAccount("session-1", "uin-7", "nick");
    u->login();
    EXPECT_FALSE(u->isLogined());
    u->fireActionResult(kLoginSucceed, "ok");
    frame();
    EXPECT_TRUE(u->isLogined());
    EXPECT_EQ(u->getSessionID(), "session-1");
    EXPECT_EQ(u->getLoginUin(), "uin-7");
    EXPECT_EQ(u->getLoginNickName(), "nick");
    u->switchUser();
    u->logout();
    u->fireActionResult(kLogoutSucceed, "bye");
    frame();
    EXPECT_FALSE(u->isLogined());
    // One for login and one for logout: switchUser is recorded as a call but produces no result of
    // its own.
    ASSERT_EQ(rec.results.size(), 2u);
    EXPECT_EQ(rec.results[0], std::make_pair(kLoginSucceed, std::string("ok")));
    EXPECT_EQ(u->callCount("switchUser"), 1u);
}

class ShareKitTest : public ::testing::Test {
protected:
    void SetUp() override { ShareKit::getInstance()->reset(); }
    void TearDown() override {
        ShareKit::getInstance()->reset();
        frame();
    }
};

TEST_F(ShareKitTest, SharesAreRecordedAndFiredResultsReachTheHandlerOnTheMainThread) {
    ShareKit* kit = ShareKit::getInstance();
    kit->open("appkey", false);
    kit->setPlatformConfig(kShareWeChatMoments, {{"app_id", "wx1"}});
    EXPECT_EQ(kit->platformConfig(kShareWeChatMoments).at("app_id"), "wx1");

    std::vector<std::pair<int, int>> got;
    std::thread::id on;
    // Runs during frame(), not when the result is fired, so the locals it captures must live until
    // then. Checking "type" shows that the shared content comes back with the result.
    auto handler = [&](int state, int platform, const ShareDict& info, const ShareDict&) {
        got.emplace_back(state, platform);
        EXPECT_EQ(info.at("type"), "1");
        on = std::this_thread::get_id();
    };
    // The returned number identifies this share, so that a result can be aimed at it later.
    unsigned first = kit->shareContent(kShareWeChatMoments,
                                       {{"title", "t"}, {"image", "/x/screenshot.png"}, {"type", "1"}}, handler);
    unsigned second = kit->shareContent(kShareWeChatSession, {{"type", "1"}}, handler);
    ASSERT_EQ(kit->shares().size(), 2u);
    EXPECT_EQ(kit->shares()[0].content.at("image"), "/x/screenshot.png");

    std::thread sdk([&] {
        // Answers by number, out of the default order; without this the call below would not need
        // to tell the two apart.
        EXPECT_TRUE(kit->fireShareResult(kShareFail, first));
        EXPECT_TRUE(kit->fireShareResult(kShareSuccess));  // the latest open one: second
    });
    sdk.join();
    EXPECT_TRUE(got.empty());
    frame();
    // Delivered in the order the results were fired.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{kShareFail, kShareWeChatMoments},
                                                     {kShareSuccess, kShareWeChatSession}}));
    EXPECT_EQ(on, std::this_thread::get_id());
    // Answered shares are not answered again.
    EXPECT_FALSE(kit->fireShareResult(kShareSuccess));
    // Both shares have had their result, so neither the default choice nor the number finds an
    // open one.
    EXPECT_FALSE(kit->fireShareResult(kShareSuccess, second));
}

// The fixture's reset leaves the kit closed and open() is not called, so the share fails at once;
// the handler still learns of it through the main loop.
TEST_F(ShareKitTest, ASharePastAClosedKitFails) {
    ShareKit* kit = ShareKit::getInstance();
    // Starts at a value that differs from the expected state, so a handler that was never called
    // would be noticed.
    int state = -1;
    kit->shareContent(kShareSMS, {{"content", "hi"}},
                      [&](int s, int, const ShareDict&, const ShareDict&) { state = s; });
    frame();
    EXPECT_EQ(state, kShareFail);
    // The failed share counts as answered and cannot be given a second result.
    EXPECT_FALSE(kit->fireShareResult(kShareSuccess));
}

}  // namespace
