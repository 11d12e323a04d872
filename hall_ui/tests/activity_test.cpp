// The activity page: its signed address, web history, and the host's two
// calls, which act on the main thread.
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "engine/ui/WebView.h"
#include "hall/CoreImpl.h"
#include "hall_ui/ActivityScene.h"
#include "host/HostEntryPoints.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayMain.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

using ActivityTest = ScreensTest;

TEST_F(ActivityTest, ThePageIsSignedForUserAndDevice) {
    CoreImpl::sharedCoreImpl()->logonResult().nUserID = 321;
    const std::string url = ActivityScene::genWebUrl(1700000000L);
    char hard[kJniIdBufferSize] = {}, imei[kJniIdBufferSize] = {}, system[kJniIdBufferSize] = {};
    GameData::sharedGameData()->getHardId(hard);
    JniUtils_getImei(imei);
    JniUtils_getSystemId(system);
    const std::string device = std::string(hard) + "," + imei + "," + system;
    const std::string key =
        QemMD5Hex(zq::keys::getKeyText(zq::keys::kActivityKey) + "|" + device + "|321|1700000000000");
    EXPECT_EQ(url.rfind(ActivityScene::getPayActivityUrl() + "MobileGameActivity/Activities?UID=321&UserName=", 0), 0u);
    EXPECT_NE(url.find("&MobileDeviceID=" + device + "&"), std::string::npos);
    EXPECT_NE(url.find("&Key=" + key + "&CreateTime=1700000000000&t=transp&lc="), std::string::npos);
    CoreImpl::sharedCoreImpl()->logonResult().nUserID = 0;
}

TEST_F(ActivityTest, BackStepsThroughTheHistoryAndTheHostCallsActOnTheMainThread) {
    eng::Scene* scene = ActivityScene::scene();
    auto* page = dynamic_cast<ActivityScene*>(scene->getChildren()[0]);
    ASSERT_NE(page, nullptr);
    director()->runWithScene(scene);
    frame();
    eng::WebView* web = page->getWebView();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getURL().rfind(ActivityScene::getPayActivityUrl(), 0), 0u);
    // A followed link, then back: one step, and the first page reloads once loaded.
    web->followLink("http://127.0.0.1:1/next");
    page->goBack();
    EXPECT_TRUE(page->isGoingBack());
    const std::size_t loads = web->getRequests().size();
    web->finishLoading();
    frame();
    frame();
    EXPECT_FALSE(page->isGoingBack());
    EXPECT_EQ(web->getRequests().size(), loads + 1) << "reloaded";

    // The host's pay call opens the pay centre with the lobby's tabs, at the next frame.
    eng::hostevents::goPayLayer();
    EXPECT_EQ(page->getChildByTag(ActivityScene::kTagPayCentre), nullptr) << "not on the host's thread";
    frame();
    auto* pay = dynamic_cast<PayMain*>(page->getChildByTag(ActivityScene::kTagPayCentre));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->getTabMask(), OqaMobilePay::configuredTabs());
    EXPECT_FALSE(page->isKeypadEnabled());
    pay->removeFromParent();

    // The host's back call with the page on the stage changes nothing here.
    eng::hostevents::goBack();
    frame();
    EXPECT_EQ(director()->getRunningScene(), scene);
    // A connection error hides the page first.
    page->processConnectError();
    EXPECT_FALSE(web->isVisible());
}

}  // namespace
}  // namespace screens
