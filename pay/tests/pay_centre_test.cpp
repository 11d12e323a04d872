// The pay centre: tabs, price cards, the wizard and its mode pages, the
// trade flow from a price card to the result report, the VIP shop and its
// privilege list, and the pay scene's move of the bought silver.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/Backgrounds.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/VisibleArea.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/gl/Image.h"
#include "engine/http/HttpClient.h"
#include "engine/plugin/PluginRegistry.h"
#include "engine/ui/EditBox.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallMessages.h"
#include "hall_ui/MyTableView.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "network/DeploymentKeys.h"
#include "pay/MyPurchase.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayConfig.h"
#include "pay/PayMain.h"
#include "pay/PayScene.h"
#include "pay/PayVipLayer.h"
#include "pay/VipPrivilegeLayer.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/Gallery.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/PaySupport.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// The host side of the pay centre: what it is told.
class RecordingHost : public eng::Layer, public MobilePayListener {
public:
    ENG_CREATE_FUNC(RecordingHost)
    std::vector<std::string> calls;
    // Price and kind go into one string, such as "success 120 exchange", so a test can check both
    // with a single has().
    void onSuccess(const char* price, bool exchange) override {
        calls.push_back(std::string("success ") + price + (exchange ? " exchange" : ""));
    }
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override { calls.push_back("removed"); }
    void onRequestStart(int code) override { calls.push_back("start " + std::to_string(code)); }
    void onRequestFinish(int code) override { calls.push_back("finish " + std::to_string(code)); }
    // Plays the real host's part on the last back step: it removes the child with tag 9, the tag
    // under which open() adds the pay centre.
    void keyBackClicked() override {
        calls.push_back("back key");
        if (eng::Node* pay = getChildByTag(9)) pay->removeFromParentAndCleanup(true);
    }
    // Looks for an exact match anywhere in the record. Calls pile up during a test, so a test that
    // waits for the same "finish" code twice clears the record in between.
    bool has(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// Runs the real pay centre against a local HTTP server, a recorded host bridge and plug-ins whose
// results the tests fire by hand. A test usually sets the server's answer, triggers an action,
// pumps the main loop until the host hears the matching "finish" code, and then looks at the
// dialog, the requests or the plug-in.
class PayCentreTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The factor is 2/3, so a picture of 60 pixels is 90 units wide. The verify-code tests
        // rely on this.
        director()->setContentScaleFactor(480.0f / 720.0f);
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
        // These objects are shared by the whole process, so they are dropped before each test as
        // well as after it. What one test spent or configured would otherwise show up in the next.
        PayConfig::purgePayConfig();
        SkyLimit::purgeSkyLimit();
        eng::PluginRegistry::getInstance()->reset();
        MyPurchase::sharedPurchase()->loadIAPPlugin();
        eng::HostBridge* bridge = eng::HostBridge::getInstance();
        // The reset comes before the signing and SIM card answers are installed, so that they
        // remain in place for the test.
        bridge->reset();
        testsupport::answerPaySigning(bridge);
        // A SIM card is one condition for the SMS mode, so the mode lists in these tests can
        // contain type 2.
        bridge->setResult(eng::kHostCommonActivity, "isSimCardSupported", "()Z", eng::HostValue::ofBool(true));
        // One handler takes GET requests of any path, records the path with its query and replies
        // with the current answer. It runs on a server thread while the test reads the same
        // fields, hence the lock.
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            targets_.push_back(req.target);
            res.set_content(answer_, "application/json");
        });
        ASSERT_TRUE(server_.start());
        // The address is known only once the server has started. Payment and static downloads
        // share it, so an answer set for one is also what the other would receive.
        zq::keys::setSetting(zq::keys::kPayProxyServer, server_.url("/"));
        zq::keys::setSetting(zq::keys::kStaticServer, server_.url("/"));
        host_ = RecordingHost::create();
        runWith(host_);
    }
    void TearDown() override {
        // The base teardown ends the screen that owns the host, so the pointer is dropped first.
        host_ = nullptr;
        ScreensTest::TearDown();
        MyPurchase::purgePurchase();
        eng::PluginRegistry::getInstance()->reset();
        eng::HostBridge::getInstance()->reset();
        PayConfig::purgePayConfig();
        SkyLimit::purgeSkyLimit();
        zq::keys::resetKeys();
        eng::Director::getInstance()->setContentScaleFactor(1.0f);
        // Requests still under way are waited for while the server member exists, so that their
        // replies do not reach the next test.
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }

    // Opens the pay centre for user 7, the id under which the SMS test books its spending. Tabs is
    // a bit mask and wanted uses the same values: 1 for the price cards, 2 for the VIP shop, -1
    // for no restriction or wish. Returns null when the layer made is not a PayMain.
    PayMain* open(int tabs, int wanted) {
        PayConfig::sharedPayConfig()->loadPayConfig();
        eng::Layer* layer = OqaMobilePay::sharedOqaMobilePay()->payLayer(7, 0, "100", host_, tabs, wanted);
        auto* pay = dynamic_cast<PayMain*>(layer);
        if (!pay) return nullptr;
        // Tag 9 is what the host's back key handler looks for.
        host_->addChild(pay, 10, 9);
        pay->setTouchPriority(-129);
        // One frame lets the new screen settle before a test reads positions or taps.
        frame();
        return pay;
    }
    // The body stays in force for every later request until it is replaced, so it must be set
    // before the action that sends the request.
    void answer(const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = body;
    }
    // Returns a copy made under the lock, so the tests can walk it while the server goes on
    // recording.
    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    // A substring search over everything requested since the test began; nothing clears the list.
    // It proves that a request was made at some time, not that it was the latest.
    bool sawPath(const std::string& path) {
        for (const std::string& t : targets())
            if (t.find(path) != std::string::npos) return true;
        return false;
    }
    // Taps the price card at index i of the table.
    void tapCard(PayMain* pay, int i) {
        // The table holds rows of three cards, so index 4 is row 1, card 1. The tap goes through
        // the touch path at the card's centre on screen. A failed ASSERT here leaves this helper
        // but not the test that called it.
        MyTableView* table = pay->getPriceTable();
        ASSERT_NE(table, nullptr);
        auto* row = dynamic_cast<CustomTableViewCell*>(table->cellAtIndex(static_cast<unsigned>(i / 3)));
        ASSERT_NE(row, nullptr);
        const eng::Point at = worldCenterOf(row->card(i % 3));
        tap(at);
        frame();
    }
    std::string dialogText(PayMain* pay) {
        auto* box = dynamic_cast<InfoDialog*>(pay->getChildByTag(PayMain::kTagDialog));
        // "(none)" keeps a missing dialog apart from a dialog with an empty text.
        return box ? box->getTextLabel()->getString() : std::string("(none)");
    }
    // The mode page's panel holds its rules and edit boxes: a rule ends
    // inside the panel's frame, and every box lies within its height.
    void expectInsidePanel(PayMain* pay, const char* page) {
        // The page argument does more than label failures: it decides how many rules are expected
        // at the end.
        eng::Node* layer = pay->getModePage();
        ASSERT_NE(layer, nullptr) << page;
        eng::Node* frame = nullptr;
        for (eng::Node* child : layer->getChildren())
            if (auto* bg = dynamic_cast<CDialogBG*>(child)) frame = bg->getBackground();
        ASSERT_NE(frame, nullptr) << page;
        // Panel, rules and boxes each have their own coordinates, so everything is turned into
        // world space before it is compared.
        const eng::Point lo = frame->convertToWorldSpace(eng::Point(0, 0));
        const eng::Point hi =
            frame->convertToWorldSpace(eng::Point(frame->getContentSize().width, frame->getContentSize().height));
        int rules = 0;
        for (eng::Node* child : layer->getChildren()) {
            if (auto* rule = dynamic_cast<LineSprite*>(child)) {
                ++rules;
                // Both ends must lie strictly inside, so a rule that touches the frame fails too.
                for (const eng::Point& end : {rule->lineFrom(), rule->lineTo()}) {
                    const eng::Point at = rule->convertToWorldSpace(end);
                    EXPECT_TRUE(at.x > lo.x && at.x < hi.x && at.y > lo.y && at.y < hi.y)
                        << page << ": a rule ends at (" << at.x << ", " << at.y << ")";
                }
            }
            if (auto* box = dynamic_cast<eng::EditBox*>(child)) {
                const float bottom = box->convertToWorldSpace(eng::Point(0, 0)).y;
                const float top = box->convertToWorldSpace(eng::Point(0, box->getContentSize().height)).y;
                EXPECT_TRUE(bottom > lo.y && top < hi.y) << page << ": a box spans " << bottom << " to " << top;
            }
        }
        // The card page has no rules, the other mode pages have two. Counting them also keeps the
        // loop from passing because it found nothing to check.
        EXPECT_EQ(rules, std::string(page) == "card" ? 0 : 2) << page;
    }

    testsupport::LocalHttpServer server_;
    // Guards targets_ and answer_, which the server thread and the test both use.
    std::mutex mutex_;
    std::vector<std::string> targets_;
    // Valid JSON without any data, which is what requests get in tests that set no answer.
    std::string answer_ = "{}";
    RecordingHost* host_ = nullptr;
};

// Mask -1 has both bits set and gives two tabs, 2 leaves the VIP tab alone, and 3 names both. Each
// pay centre is removed before the next opens, since they share the host and the tag.
TEST_F(PayCentreTest, TabsFollowTheMaskAndTheWantedTab) {
    PayMain* both = open(-1, -1);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getTabCount(), 2u);
    EXPECT_EQ(both->getCurTabIndex(), 0);
    EXPECT_NE(both->getPage1(), nullptr);
    both->removeFromParentAndCleanup(true);

    PayMain* vipOnly = open(2, 2);
    ASSERT_NE(vipOnly, nullptr);
    EXPECT_EQ(vipOnly->getTabCount(), 1u);
    // The position on screen and the action differ here: the VIP shop sits at position 0 but keeps
    // action 1.
    EXPECT_EQ(vipOnly->getActionIndex(0), 1);
    EXPECT_NE(vipOnly->getVipPage(), nullptr);
    // The value 2 marks a VIP purchase, and the shop test finds it again in the request as
    // exchange_id=2.
    EXPECT_EQ(vipOnly->getExchange(), 2);
    vipOnly->removeFromParentAndCleanup(true);

    PayMain* vipSecond = open(3, 2);
    ASSERT_NE(vipSecond, nullptr);
    // Wanted is a mask value, not a position: 2 selects the second tab, index 1.
    EXPECT_EQ(vipSecond->getCurTabIndex(), 1);
    EXPECT_NE(vipSecond->getVipPage(), nullptr);
    testsupport::saveGalleryShot("pay_vip_shop");
}

// Walks from the cards to the mode pages and back again, checking that page 1 and page 2 replace
// each other and that the back key goes one step at a time.
TEST_F(PayCentreTest, PriceCardsLeadToTheModesAndBackLeavesStepByStep) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    ASSERT_NE(pay->getPriceTable(), nullptr);
    // Six price cards: two full rows.
    EXPECT_EQ(pay->getPriceTable()->getDataSource()->numberOfCellsInTableView(pay->getPriceTable()), 2u);
    auto* row = dynamic_cast<CustomTableViewCell*>(pay->getPriceTable()->cellAtIndex(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->card(0)->getPayValue()->price, 2);
    EXPECT_FALSE(row->card(0)->getRewardBadge()->isVisible());
    // The badge follows the reward: the first card shows none, while the third card of the row has
    // one.
    EXPECT_TRUE(row->card(2)->getRewardBadge()->isVisible());
    testsupport::saveGalleryShot("pay_price_cards");

    tapCard(pay, 1);  // the price of 6
    ASSERT_NE(pay->getPage2(), nullptr);
    EXPECT_EQ(pay->getPage1(), nullptr);
    std::vector<int> types;
    for (const PayMain::PayMode& m : pay->getPayModes()) types.push_back(m.type);
    // Alipay, UnionPay, SMS (a SIM card, within the limit), exchange, card; no WeChat installed.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pay->getPayModeCard(), 0);
    EXPECT_EQ(pay->getPayTrades()->getPayValue()->price, 6);
    testsupport::saveGalleryShot("pay_mode_confirm");
    expectInsidePanel(pay, "confirmation");

    // Indexed by mode type. The first three are null because the loop visits types 3 and 4 alone.
    const char* shots[] = {nullptr, nullptr, nullptr, "pay_mode_exchange", "pay_mode_card"};
    for (int r : {3, 4}) {
        // The row number equals the mode type here because types 0 to 4 are all offered, in that
        // order. The tests that pick rows 2, 3 or 4 depend on the same fact.
        eng::TableViewCell* cell = pay->getModeList()->cellAtIndex(static_cast<unsigned>(r));
        ASSERT_NE(cell, nullptr) << r;
        // The delegate is called directly instead of tapping, so a row's place on screen does not
        // matter.
        pay->getModeDelegate()->tableCellTouched(pay->getModeList(), cell);
        frame();
        EXPECT_EQ(pay->getPayModeCard(), r);
        testsupport::saveGalleryShot(shots[r]);
        expectInsidePanel(pay, r == 3 ? "exchange" : "card");
    }
    EXPECT_NE(pay->getCardNumberBox(), nullptr);

    pay->keyBackClicked();  // page 2 -> page 1
    frame();
    EXPECT_NE(pay->getPage1(), nullptr);
    // The first back press must stay inside the pay centre, so the host has not yet seen a
    // removal.
    EXPECT_FALSE(host_->has("removed"));
    pay->keyBackClicked();  // page 1: the host removes the pay centre
    frame();
    EXPECT_TRUE(host_->has("removed"));
    EXPECT_TRUE(host_->has("back key"));
    EXPECT_EQ(host_->getChildByTag(9), nullptr);
}

// Follows one order number through the trade: the proxy hands out ORD9, the plug-in receives it,
// and the report to the proxy carries it back with the plug-in's result.
TEST_F(PayCentreTest, AnAlipayPurchaseRunsFromTheCardToTheResultReport) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    tapCard(pay, 1);
    answer(R"({"data":{"result_code":1,"order_no":"ORD9","ext_info":{"res_client_content":"c"}}})");
    pay->onSubmitClicked(nullptr);
    // Code 0 belongs to the Alipay order request. The plug-in has the order by the time it ends,
    // so the result must not be fired earlier.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 0"); }));
    // A granted order opens no dialog; the plug-in takes over from here.
    EXPECT_EQ(dialogText(pay), "(none)");
    eng::PluginIAP* alipay = MyPurchase::sharedPurchase()->pluginOf(kPayModeAlipay);
    ASSERT_NE(alipay, nullptr);
    EXPECT_EQ(alipay->lastProductInfo().at("SDKOrderNo"), "ORD9");
    // Stands in for the payment SDK's own answer. Its text "ok" comes back in the report as
    // call_back_data.
    alipay->firePayResult(eng::kPaySuccess, "ok");
    frame();
    EXPECT_TRUE(host_->has("success 6"));
    // Code 10 is the report request, which starts after the plug-in's result.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 10"); }));
    ASSERT_TRUE(sawPath("/thirdpay/returntrade.aspx?way_op=way_wap_alipay_secure&input_charset=UTF-8"));
    for (const std::string& t : targets())
        if (t.find("returntrade") != std::string::npos) {
            EXPECT_NE(t.find("&order_no=ORD9&client_pay_status=1&call_back_data=ok&way_version_no=1.1"),
                      std::string::npos)
                << t;
            // The signature's value is not compared, just its presence.
            EXPECT_NE(t.find("&sign="), std::string::npos);
        }
}

// Runs one complete purchase for each plug-in result. Success, failure and cancel differ in report
// status, hall event and analytics name; a timeout is reported to the proxy as 3 but raises no
// event and logs no name.
TEST_F(PayCentreTest, ThePlugInsResultIsReportedWithItsStateEventAndName) {
    // The named events go to the analytics plug-in, so it must be loaded before the first
    // purchase.
    HallInterface::loadAnalyticsPlugin();
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    tapCard(pay, 1);
    const struct {
        eng::PayResultCode code;
        const char* status;  // client_pay_status
        int hallEvent;       // 0: none
        const char* named;   // "": none
    } cases[] = {
        {eng::kPaySuccess, "1", 62, "PAYMODE_ALIPAY_succeed"},
        {eng::kPayFail, "2", 61, "PAYMODE_ALIPAY_failed"},
        {eng::kPayCancel, "4", 60, "PAYMODE_ALIPAY_cancel"},
        {eng::kPayTimeOut, "3", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        answer(R"({"data":{"result_code":1,"order_no":"ORD9","ext_info":{"res_client_content":"c"}}})");
        // Without this the "finish 0" and "finish 10" of the round before would end the waits at
        // once.
        host_->calls.clear();
        pay->onSubmitClicked(nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 0"); }));
        // Requests of earlier rounds stay in the list, so the reports are counted before and
        // after: in the third round two are already there and three are expected.
        const std::vector<std::string> before = targets();
        const auto reportsBefore =
            static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](const std::string& t) {
                return t.find("returntrade") != std::string::npos;
            }));
        games_.events.clear();
        // The plug-in keeps its log as well, so its length is noted and the older names are cut
        // from the copy below.
        const std::size_t namedBefore = HallInterface::g_pAnalytics->loggedEvents().size();
        MyPurchase::sharedPurchase()->pluginOf(kPayModeAlipay)->firePayResult(c.code, "ok");
        frame();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 10"); }));
        std::vector<std::string> reports;
        for (const std::string& t : targets())
            if (t.find("returntrade") != std::string::npos) reports.push_back(t);
        ASSERT_EQ(reports.size(), reportsBefore + 1);
        // The closing "&" makes the whole value match, so a status of 1 is not found in one that
        // merely begins with 1.
        EXPECT_NE(reports.back().find(std::string("&client_pay_status=") + c.status + "&"), std::string::npos)
            << reports.back();
        EXPECT_EQ(games_.events, c.hallEvent ? std::vector<int>{c.hallEvent} : std::vector<int>{});
        std::vector<std::string> named = HallInterface::g_pAnalytics->loggedEvents();
        named.erase(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(namedBefore));
        // The report's own request logs nothing; only the result's name.
        EXPECT_EQ(named, *c.named ? std::vector<std::string>{c.named} : std::vector<std::string>{});
        // Removes the result dialog so that the next round starts without one.
        pay->hideDialog();
    }
    eng::PluginRegistry::getInstance()->unloadPlugin("AnalyticsUmeng");
    // The global pointer would outlive the plug-in just unloaded, so it is set to null for the
    // tests that follow.
    HallInterface::g_pAnalytics = nullptr;
}

// A paid VIP order is not announced at once. The pay centre asks the hall for the user's state and
// tells the buyer when the member bit comes in.
TEST_F(PayCentreTest, AFirstVipPurchaseShowsItsSuccessWhenTheMembershipArrives) {
    testsupport::CapturingClient hall;
    CoreImpl* impl = CoreImpl::sharedCoreImpl();
    impl->setClients(&hall, nullptr);
    constexpr int kMemberBit = 0x2;  // of the user type
    // The buyer has to start as a non-member. The logon data is shared, so the bit is cleared
    // again at the end.
    impl->logonResult().nUserType &= ~kMemberBit;
    PayMain* pay = open(2, 2);
    ASSERT_NE(pay, nullptr);
    ASSERT_EQ(pay->getExchange(), 2);
    // The plug-in's result of a VIP payment.
    auto* paid = new NotificationResult(eng::kPaySuccess, "ok", "PAYMODE_ALIPAY");
    eng::NotificationCenter::getInstance()->postNotification(PayMain::kPayResultNotification, paid);
    paid->release();
    frame();
    ASSERT_TRUE(pay->isVipRefreshing());
    ASSERT_NE(hall.lastOf(hallmsg::kUpdateUserInfo), nullptr) << "the hall is asked for the membership";
    // The member bit arrives: the buyer is told, and the refresh ends.
    impl->clearStatus();
    HallCore::sharedHallCore()->onUpdateSpecifyUserInfoSucceed(0, 0, kMemberBit);
    EXPECT_EQ(dialogText(pay), text("HLS_PAY_FOR_VIP_SUCCEED"));
    EXPECT_FALSE(pay->isVipRefreshing());
    EXPECT_TRUE(host_->has("finish 11"));
    // A later member bit that no purchase asked for tells nobody.
    pay->hideDialog();
    // The refresh ended with the first answer, so the same bit must now pass without a dialog.
    HallCore::sharedHallCore()->onUpdateSpecifyUserInfoSucceed(0, 0, kMemberBit);
    EXPECT_EQ(dialogText(pay), "(none)");
    impl->logonResult().nUserType &= ~kMemberBit;
    impl->clearStatus();
    // The capturing client is a local object, so the core must let go of it before the test
    // returns.
    impl->setClients(nullptr, nullptr);
}

// The picture's format is found from its bytes, and a reply that cannot be decoded must still end
// the request and release the pay centre.
TEST_F(PayCentreTest, AVerifyCodeShowsInPngOrJpegAndGarbageIsAnErrorThatFreesThePayCentre) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    tapCard(pay, 1);
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(4));
    // Choosing the card page requests a code by itself. That request is waited for first, so its
    // "finish 6" cannot be taken for that of the first case.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 6"); }));
    const eng::Image picture(60, 20, eng::Pixel{200, 40, 40, 255});
    const struct {
        const char* what;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"PNG", picture.encodePNG(), true},
        {"JPEG", testsupport::encodeJpeg(picture), true},
        {"garbage", "\xFF\xD8\xFFnot really a picture", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer(R"({"data":{"result_code":1,"ext_info":{"verify_code_key":"K","verify_code_image":")" +
               testsupport::base64(c.bytes) + "\"}}}");
        host_->calls.clear();
        // The pay centre is retained while a request runs. The same count afterwards shows that
        // the hold was released on success and on failure.
        const unsigned held = pay->getReferenceCount();
        pay->getVerifyCode();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 6"); }));
        frame();
        EXPECT_EQ(pay->getReferenceCount(), held) << "the hold is given back";
        auto* shown = dynamic_cast<eng::Sprite*>(pay->getModePage()->getChildByTag(PayMain::kTagVerifyPicture));
        ASSERT_NE(shown, nullptr);
        // 60 pixels divided by 2/3 give 90 units.
        const float width = 60 / (480.0f / 720.0f);
        // For garbage the test asks merely that a picture node is still present, since its size
        // says nothing about the failed reply.
        if (c.shown) {
            EXPECT_FLOAT_EQ(shown->getContentSize().width, width);
            if (std::string(c.what) == "JPEG") testsupport::saveGalleryShot("pay_mode_card_jpeg_code");
        }
        // Garbage leaves the last picture; the reply is an error to the pay centre.
    }
}

// Both views are compared with the lower edge of the top bar, worked out from the bar's own
// picture. The half unit allows for rounding.
TEST_F(PayCentreTest, ThePriceTableAndTheModeListStartBelowTheTopBar) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("all_topbase.png");
    ASSERT_NE(bar, nullptr);
    const float barBottom = visible_area::topLeft().y - bar->getContentSize().height;
    // Gives the upper edge in world space, since the two views have different parents.
    auto top = [](eng::Node* view) {
        return view->convertToWorldSpace(eng::Point(0, view->getContentSize().height)).y;
    };
    EXPECT_LE(top(pay->getPriceTable()), barBottom + 0.5f);
    tapCard(pay, 1);
    ASSERT_NE(pay->getModeList(), nullptr);
    EXPECT_LE(top(pay->getModeList()), barBottom + 0.5f);
    testsupport::saveGalleryShot("pay_mode_confirm");
}

// Checks a seven-digit product with a six-digit reward on one card. The boxes can be compared
// directly because the labels and the badge lie on the same card.
TEST_F(PayCentreTest, ALongProductLabelAndItsRewardFitBesideTheBadge) {
    // Opened just to load the frames; the card under test is made separately and is not put on the
    // screen.
    ASSERT_NE(open(3, 1), nullptr);  // the cards' pictures
    auto* card = CustomCell::create();
    ASSERT_NE(card, nullptr);
    PayValue value;
    value.price = 100;
    value.product = 1000000;
    value.reward = 200000;
    card->setPayValue(&value);
    const eng::Rect product = card->getProductLabel()->boundingBox();
    const eng::Rect badge = card->getRewardBadge()->boundingBox();
    const eng::Rect reward = card->getRewardLabel()->boundingBox();
    EXPECT_LT(product.getMaxX(), badge.getMinX()) << "the product ends before the badge";
    EXPECT_GE(reward.getMinX(), badge.getMinX());
    EXPECT_LE(reward.getMaxX(), badge.getMaxX()) << "the reward stays on its badge";
    // A short label keeps its size.
    value.product = 450;
    value.reward = 0;
    card->setPayValue(&value);
    // The same card held the long label a moment ago, so a scale left over from it would show
    // here.
    EXPECT_FLOAT_EQ(card->getProductLabel()->getScale(), 1.0f);
}

// Goes through three refusals, one from the proxy and two from checks made before sending, without
// closing the pay centre. The back key must still lead to the cards afterwards.
TEST_F(PayCentreTest, FailuresShowTheirTextsAndLeaveTheCentreUsable) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    tapCard(pay, 1);
    answer(R"({"data":{"result_code":3,"result_msg":"refused by the proxy"}})");
    pay->onSubmitClicked(nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 0"); }));
    // The proxy's own message is shown as it came.
    EXPECT_EQ(dialogText(pay), "refused by the proxy");
    testsupport::saveGalleryShot("pay_result_refused");
    // The prepaid card needs all three texts before anything is sent.
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(4));
    frame();
    // The card boxes were just created and are empty, so the first missing text, the card number,
    // is the one complained about.
    pay->payCard(1);
    EXPECT_EQ(dialogText(pay), text("HLS_PAY_CARD_NUMBER_ERROR"));
    // The exchange page refuses an empty amount.
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(3));
    frame();
    pay->onExchageClicked(nullptr);
    EXPECT_EQ(dialogText(pay), text("HLS_PAY_VANDEL_NUMBER_ERROR"));
    // A refused input must not leave a trade marked as running.
    EXPECT_FALSE(pay->isTrading());
    pay->keyBackClicked();
    EXPECT_NE(pay->getPage1(), nullptr);
}

// Covers the two modes that need no payment plug-in. The exchange talks to the hall through
// captured messages, while the card charge goes to the proxy.
TEST_F(PayCentreTest, VandelCoinsAreExchangedThroughTheHallAndACardChargeShowsItsPicture) {
    testsupport::CapturingClient hall;
    CoreImpl* impl = CoreImpl::sharedCoreImpl();
    impl->setClients(&hall, nullptr);
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    tapCard(pay, 1);
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(3));
    frame();
    // The exchange page asks for the balance; the hall answers 120.
    ASSERT_NE(hall.lastOf(hallmsg::kQueryWealth), nullptr);
    impl->clearStatus();
    // The hall's answer is delivered by calling the listener method, since the capturing client
    // just records what is sent.
    pay->onQueryWealthResultSucceed(120);
    auto* box = dynamic_cast<eng::EditBox*>(pay->getModePage()->getChildByTag(PayMain::kTagAmountBox));
    ASSERT_NE(box, nullptr);
    // More than the balance is typed, and leaving the box cuts the amount to the 120 available.
    box->setText("9999999");
    pay->editBoxReturn(box);
    EXPECT_STREQ(box->getText(), "120");
    pay->onExchageClicked(nullptr);
    ASSERT_NE(hall.lastOf(hallmsg::kExchangeWealth), nullptr);
    impl->clearStatus();
    pay->onExchangeWealthResultSucceed();
    // The reported amount is the exchanged one, not the price of the tapped card.
    EXPECT_TRUE(host_->has("success 120 exchange"));
    EXPECT_EQ(dialogText(pay), text("HLS_PAY_EXCHANGE_VANDEL_SUCCEED"));
    // The box is emptied, so the same amount is not sent again by a second press.
    EXPECT_STREQ(box->getText(), "");
    pay->hideDialog();

    // The card page: a verify-code picture arrives, a charge goes out with its key.
    const std::string png = eng::Image(60, 20, eng::Pixel{9, 9, 9, 255}).encodePNG();
    // Base64 turns each 3 bytes into 4 characters, and EVP_EncodeBlock adds a zero byte. For 100
    // bytes that is 34 groups, 136 characters and 137 bytes of room. The returned length leaves
    // the zero out, so resize cuts it off.
    std::string b64(4 * ((png.size() + 2) / 3) + 1, '\0');
    b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&b64[0]),
                                                        reinterpret_cast<const unsigned char*>(png.data()),
                                                        static_cast<int>(png.size()))));
    answer(R"({"data":{"result_code":1,"ext_info":{"verify_code_key":"KEY7","verify_code_image":")" + b64 + "\"}}}");
    // The answer with the picture is already in place, because choosing the page sends the code
    // request.
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(4));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 6"); }));
    eng::Node* picture = pay->getModePage()->getChildByTag(PayMain::kTagVerifyPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getContentSize().width, 60 / (480.0f / 720.0f));
    testsupport::saveGalleryShot("pay_mode_card_code");
    pay->getCardNumberBox()->setText("123456789012");
    pay->getCardPasswordBox()->setText("secret");
    // Six letters are displayed as six stars, while getText is not affected by this check.
    EXPECT_EQ(pay->getCardPasswordBox()->getDisplayedText(), "******") << "the card's password is not shown";
    pay->getVerifyCodeBox()->setText("4242");
    // Replaces the picture reply once that has arrived, so the charge gets a plain success.
    answer(R"({"data":{"result_code":1}})");
    pay->onSubmitClicked(nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 7"); }));
    // The key that came with the picture must go back with the typed code, so the proxy can tell
    // which picture was meant.
    EXPECT_TRUE(sawPath("&verify_code=4242&verify_code_key=KEY7"));
    EXPECT_EQ(dialogText(pay), text("HLS_ALIPAY_SUCCEED"));
    impl->setClients(nullptr, nullptr);
}

// The mode list is built anew for each chosen price, so the same user sees the SMS mode for one
// card and not for another. Spending is booked on the plug-in's success.
TEST_F(PayCentreTest, AnSmsPaymentIsOfferedOnlyUnderTheLimitsAndCountsWhenItSucceeds) {
    PayMain* pay = open(3, 1);
    ASSERT_NE(pay, nullptr);
    // Books 12 for user 7, the id that open() passes, before any mode list is made.
    SkyLimit::sharedSkyLimit()->saveUserPay(7, 12);
    tapCard(pay, 2);  // a price of 10: 12 + 10 is not below the day limit of 16
    for (const PayMain::PayMode& m : pay->getPayModes()) EXPECT_NE(m.type, 2);
    pay->keyBackClicked();
    frame();
    tapCard(pay, 0);  // a price of 2 fits
    bool sms = false;
    for (const PayMain::PayMode& m : pay->getPayModes()) sms = sms || m.type == 2;
    ASSERT_TRUE(sms);
    // Alipay and UnionPay come first, so the SMS mode is row 2.
    pay->getModeDelegate()->tableCellTouched(pay->getModeList(), pay->getModeList()->cellAtIndex(2));
    answer(R"({"data":{"result_code":1,"order_no":"S1","ext_info":{"res_client_trade_order_info":"x"}}})");
    pay->onSubmitClicked(nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 2"); }));
    eng::PluginIAP* sky = MyPurchase::sharedPurchase()->pluginOf(kPayModeSkypay);
    ASSERT_NE(sky, nullptr);
    sky->firePayResult(eng::kPaySuccess, "ok");
    frame();
    // The 12 booked before plus the price of 2 give 14.
    EXPECT_EQ(SkyLimit::sharedSkyLimit()->getUserDayCost(7), 14);
}

// Buys a VIP offer through the shop's own dialog, then opens the privilege list over the shop and
// reads the two entries written here.
TEST_F(PayCentreTest, TheVipShopBuysAnOfferWithExchangeTwoAndListsThePrivileges) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->writeFileAtomically(files->getWritablePath() + VipPrivilegeLayer::kFileName,
                               "{\"items\":[{\"title\":\"Daily silver\",\"description\":\"More silver every day.\"},"
                               "{\"title\":\"Badge\",\"description\":\"A badge beside your name at every table, "
                               "seen by every player who sits with you, all day and all night long, wherever you "
                               "play and whoever you play with.\"}]}");
    // A fresh time stamp tells the shop that the file is up to date, so no download interferes
    // with the entries just written.
    eng::UserDefault::getInstance()->setIntegerForKey(PayVipLayer::kUpdateTimeKey, static_cast<int>(payNow()));
    PayMain* pay = open(2, 2);
    ASSERT_NE(pay, nullptr);
    auto* shop = dynamic_cast<PayVipLayer*>(pay->getVipPage());
    ASSERT_NE(shop, nullptr);
    VipPayCard* quarter = nullptr;
    for (eng::Node* child : shop->getChildren())
        if (auto* card = dynamic_cast<VipPayCard*>(child))
            if (card->getTitle() == text("HLS_PAY_VIP_PAYCARD_TITLE_WITH_TIME_1")) quarter = card;
    ASSERT_NE(quarter, nullptr);
    quarter->createPayLayer();
    frame();
    auto* dialog = dynamic_cast<PayForVipTradeLayer*>(shop->getChildByTag(PayVipLayer::kTagDialog));
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog already sets the trade's price, before a way to pay is chosen.
    EXPECT_EQ(pay->getPayTrades()->getPayValue()->price, quarter->getPrice());
    testsupport::saveGalleryShot("pay_vip_buy_dialog");
    answer(R"({"data":{"result_code":1,"order_no":"V1","ext_info":{}}})");
    dialog->onAlipay(nullptr);
    frame();
    // Choosing the way to pay closes the dialog, while the trade goes on in the pay centre.
    EXPECT_EQ(shop->getChildByTag(PayVipLayer::kTagDialog), nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sawPath("exchange_id=2"); }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host_->has("finish 0"); }));
    MyPurchase::sharedPurchase()->pluginOf(kPayModeAlipay)->firePayResult(eng::kPaySuccess, "ok");
    frame();
    // For a VIP order success starts the membership refresh, code 11, and the success text waits
    // for its result.
    EXPECT_TRUE(pay->isVipRefreshing());
    EXPECT_TRUE(host_->has("start 11"));
    pay->onBuyVipResultSucceed();
    EXPECT_EQ(dialogText(pay), text("HLS_PAY_FOR_VIP_SUCCEED"));
    pay->hideDialog();

    shop->onPrivilegeClicked(nullptr);
    frame();
    VipPrivilegeLayer* list = nullptr;
    for (eng::Node* child : shop->getChildren())
        if (auto* l = dynamic_cast<VipPrivilegeLayer*>(child)) list = l;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getEntries().size(), 2u);
    const float one = list->tableCellSizeForIndex(list->getListView(), 0).height;
    const float more = list->tableCellSizeForIndex(list->getListView(), 1).height;
    // The long description wraps over several lines at the list's text width, so its row has to be
    // taller than that of the short one.
    EXPECT_GT(more, one);
    testsupport::saveGalleryShot("pay_vip_privileges");
}

// A reply that is not JSON must leave both the stored file and the time stamp as they were.
TEST_F(PayCentreTest, APrivilegeDownloadReplacesTheFileOnlyWhenItParses) {
    answer("not json");
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + VipPrivilegeLayer::kFileName;
    files->writeFileAtomically(path, R"({"items":[{"title":"kept","description":"d"}]})");
    // A stamp of 0 makes the download due as soon as the shop opens.
    eng::UserDefault::getInstance()->setIntegerForKey(PayVipLayer::kUpdateTimeKey, 0);
    PayMain* pay = open(2, 2);
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sawPath("/static/privilege/huzi/privilege.json"); }));
    // Seeing the request is not enough: the reply must have been handled before the file is
    // compared, or the test would pass too early.
    testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    EXPECT_EQ(files->getFileData(path), R"({"items":[{"title":"kept","description":"d"}]})");
    // The stamp stays at 0, so the download remains due.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(PayVipLayer::kUpdateTimeKey), 0);
}

// A price that has a card skips page 1 and opens the mode page with that price already in the
// trade.
TEST_F(PayCentreTest, AQuickPurchaseOpensThePayCentreAtItsPrice) {
    PayConfig::sharedPayConfig()->loadPayConfig();
    ASSERT_TRUE(OqaMobilePay::sharedOqaMobilePay()->startQuickPay(6, host_));
    auto* pay = dynamic_cast<PayMain*>(host_->getChildByTag(OqaMobilePay::kTagQuickPay));
    ASSERT_NE(pay, nullptr);
    frame();
    ASSERT_NE(pay->getPage2(), nullptr);
    EXPECT_EQ(pay->getPayTrades()->getPayValue()->price, 6);
    // The host's back key is off while the quick pay layer covers it.
    EXPECT_FALSE(host_->isKeypadEnabled());
    // A price without a card stays on the cards.
    ASSERT_TRUE(OqaMobilePay::sharedOqaMobilePay()->startQuickPay(15, host_));
    pay = dynamic_cast<PayMain*>(host_->getChildByTag(OqaMobilePay::kTagQuickPay));
    ASSERT_NE(pay, nullptr);
    // The first pay centre was on page 2 and had no page 1, so this also shows that the second
    // start put a new one in its place.
    EXPECT_NE(pay->getPage1(), nullptr);
}

// ---- the pay scene ----

TEST(PaySceneDeposit, EveryPackageOfTheLobbyIsMovedFromThePayScene) {
    // The 1000 package was once missing here; a price no package has keeps
    // the amount the caller holds.
    const struct {
        int price;
        // The amount expected afterwards. In the last case it equals the 77 that the caller starts
        // with, as price 8 is unknown.
        int silver;
    } cases[] = {{2, 12000}, {300, 3450000}, {1000, 11700000}, {8, 77}};
    for (const auto& c : cases) {
        // Set again for each case, so that a price without a package cannot show the amount of the
        // one before.
        int amount = 77;
        PayScene::calcSafeDeposit(c.price, amount);
        EXPECT_EQ(amount, c.silver) << c.price;
    }
}

// After a purchase the scene works out the silver bought and asks the hall to move it, trying
// again on a one-second tick. The test drives those ticks by hand and counts the messages sent.
TEST_F(PayCentreTest, ThePaySceneMovesTheBoughtSilverOneTryAtATime) {
    // The scene also reports to the task server, an address the fixture does not set.
    zq::keys::setSetting(zq::keys::kTaskServer, server_.url("/"));
    PayConfig::sharedPayConfig()->loadPayConfig();
    PayScene* scene = PayScene::create(1);
    ASSERT_NE(scene, nullptr);
    runWith(scene);
    PayMain* pay = scene->getPayCentre();
    ASSERT_NE(pay, nullptr);
    EXPECT_NE(pay->getPage1(), nullptr) << "the deposit tab opens on its price cards";
    testsupport::saveGalleryShot("pay_scene");
    tapCard(pay, 1);  // the package of 6
    // An exchange of owned coins bought nothing to move.
    scene->onSuccess("6", true);
    EXPECT_EQ(scene->getDepositToMove(), 0);
    scene->onSuccess("6", false);
    EXPECT_EQ(scene->getDepositToMove(), 45000);
    // The move is also noted in the stored settings, and the flag is cleared when the ticks run
    // out.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(PayScene::kMoveKey));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sawPath("/baas/save?uid=0&mgid=26&task_progress_pay=1"); }));
    // Ticks while no answer arrives: one take waits at a time (a second try
    // follows only once the first has timed out), and the move stops on the
    // tenth tick.
    testsupport::CapturingClient hall;
    CoreImpl* impl = CoreImpl::sharedCoreImpl();
    impl->setClients(&hall, nullptr);
    // Counts the move messages among everything sent, since other hall messages may be captured
    // too.
    auto takes = [&] {
        int n = 0;
        for (const auto& sent : hall.sent) n += sent.id == hallmsg::kMoveSafeDeposit ? 1 : 0;
        return n;
    };
    // Four ticks pass with one take unanswered, so no second one may be sent.
    for (int i = 0; i < 4; ++i) advance(1.0);
    EXPECT_EQ(takes(), 1);
    impl->clearStatus();  // the take timed out
    advance(1.0);
    EXPECT_EQ(takes(), 2);
    // With the five ticks before, these make 13, which is past the tenth. The second take is still
    // unanswered, so the count stays at 2.
    for (int i = 0; i < 8; ++i) advance(1.0);
    EXPECT_EQ(takes(), 2);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(PayScene::kMoveKey));
    // An answer that comes after the ticks have stopped still sets the amount to zero.
    scene->onMoveSafeDepositSucceed();
    EXPECT_EQ(scene->getDepositToMove(), 0);
    impl->clearStatus();
    impl->setClients(nullptr, nullptr);
}

}  // namespace
}  // namespace screens
