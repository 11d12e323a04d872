// The share and show-off popups: what they hand to the sharing kit, both
// result states, the logo copy and the screenshot in the shared folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/TextFormat.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/panels/SharePopups.h"
#include "game/panels/ShareSupport.h"
#include "game/panels/tests/PanelsTest.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

// The popups are driven through their buttons or their share methods, and the results are read
// from the sharing kit's record and from the files in a shared folder under the test's own
// directory.
class SharePopupsTest : public panels::PanelsTest {
protected:
    // The host's shared-storage folder (created unless told otherwise).
    std::string sharedFolder(bool create = true) {
        // With create set to false the host still names the folder but no directory is made, which
        // is the second failure case tested below.
        const std::string folder = files_.dir() + "/shared/";
        if (create) std::filesystem::create_directories(folder);
        // The answer is registered under class, method and signature; this signature means no
        // arguments and a String result.
        eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "getCommonFilePath", "()Ljava/lang/String;",
                                                  eng::HostValue::ofString(folder));
        return folder;
    }
    // Looks through the menus that are direct children of the layer for a sprite item whose normal
    // image shows the given frame. The first match wins, and null means there is none.
    static eng::MenuItem* itemOf(eng::Node* layer, const char* frame) {
        for (eng::Node* child : layer->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(child))
                for (eng::Node* c : menu->getChildren())
                    if (auto* i = dynamic_cast<eng::MenuItemSprite*>(c))
                        if (shows(i->getNormalImage(), frame)) return i;
        return nullptr;
    }
    // Returns a copy of the record of shares. It grows during a test, so the tests index it by the
    // order in which they shared.
    static std::vector<eng::ShareKit::Share> shares() { return eng::ShareKit::getInstance()->shares(); }
};

TEST_F(SharePopupsTest, TheShareLayerSharesALinkToTheSessionOrTheTimelineAndClosesOnATapOutside) {
    const std::string folder = sharedFolder();
    CShareLayer* layer = CShareLayer::create();
    ASSERT_NE(layer, nullptr);
    eng::Scene* scene = runWith(layer);
    // One of the five tips.
    bool known = false;
    // The tip can be any of the five texts, so the test accepts a match with G_SHARE_TIP_0 to
    // G_SHARE_TIP_4 instead of expecting a fixed one.
    for (int i = 0; i < 5; ++i) known |= layer->getTipText() == text(("G_SHARE_TIP_" + std::to_string(i)).c_str());
    EXPECT_TRUE(known) << layer->getTipText();
    EXPECT_TRUE(testsupport::saveGalleryShot("share_layer"));
    // Copied now because the layer leaves the scene when it shares, and the title is compared
    // after that.
    const std::string tip = layer->getTipText();

    tapNode(itemOf(layer, "share_wx_wx.png"));
    EXPECT_TRUE(logged("Game_ShareLayer_WeixinSession"));
    // Time has to move on after the tap before the share is looked for in the record.
    advance(0.2);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0].platform, 22);
    EXPECT_EQ(shares()[0].content.at("title"), tip);
    EXPECT_EQ(shares()[0].content.at("url"), text("HLS_SHARE_DOWNLOAD_WEBSITE"));
    // Type "2" goes with a link share; the screenshot share further down carries "1".
    EXPECT_EQ(shares()[0].content.at("type"), "2");
    EXPECT_TRUE(scene->getChildren().empty());
    // The result arrives when the popup has already left the scene, so handling it must not depend
    // on the layer still being shown.
    eng::ShareKit::getInstance()->fireShareResult(eng::kShareFail);
    frame();
    EXPECT_TRUE(logged("Game_ResultLayer_Session_F"));
    EXPECT_TRUE(loggedLine("分享失败"));

    // Timeline: the link shows the share layer's own logo copy.
    CShareLayer* again = CShareLayer::create();
    runWith(again);
    tapNode(itemOf(again, "share_wx_friendarea.png"));
    advance(0.2);
    // The copy's file name is the game's nickname followed by the logo's own name, which keeps the
    // copies of different logos apart in one folder.
    const std::string logo = folder + text("HLS_GAME_NICKNAME") + "_sharelogo_zelt_shareLogoCopy.png";
    ASSERT_TRUE(std::filesystem::exists(logo));
    ASSERT_EQ(shares().size(), 2u);
    EXPECT_EQ(shares()[1].platform, 23);
    // Both keys must carry the path of the copy, not that of the packaged picture.
    EXPECT_EQ(shares()[1].content.at("image"), logo);
    EXPECT_EQ(shares()[1].content.at("imagePath"), logo);
    eng::ShareKit::getInstance()->fireShareResult(eng::kShareSuccess);
    frame();
    EXPECT_TRUE(logged("Game_ShareLayer_Timeline_S"));

    // A tap outside the buttons closes the popup without a share.
    CShareLayer* fourth = CShareLayer::create();
    eng::Scene* s = runWith(fourth);
    tap(eng::Point(5, 5));
    EXPECT_TRUE(s->getChildren().empty());
    // Still the two shares made above, so the outside tap added none.
    EXPECT_EQ(shares().size(), 2u);
}

TEST_F(SharePopupsTest, WithoutTheSharedFolderNothingEmptyIsShared) {
    // No folder from the host, then a folder that does not exist.
    for (bool hostHasFolder : {false, true}) {
        if (hostHasFolder) sharedFolder(false);
        CShareLayer* layer = CShareLayer::create();
        runWith(layer);
        // Called directly instead of through the button, so the attempt is made without waiting
        // for a tap to be handled.
        layer->popWeixiTimeline(0);
        CShowoffLayer* showoff = CShowoffLayer::create(SHOWOFF_BIG, 0);
        runWith(showoff);
        showoff->retain();  // it goes from the screen when nothing can be shared
        showoff->SaveScreenShot();
        // The record is never cleared between the passes, so this covers the attempts of both
        // popups up to this point.
        EXPECT_TRUE(shares().empty());
        EXPECT_TRUE(showoff->getScreenShotPath().empty());
        EXPECT_EQ(showoff->getParent(), nullptr);
        showoff->release();
    }
    EXPECT_TRUE(logged("Game_ShareLayer_Timeline_F"));
    EXPECT_TRUE(logged("Game_ShowoffLayer_TimeLine_F"));
}

TEST_F(SharePopupsTest, TheShowoffLayerSharesItselfOrALinkWithItsBanner) {
    const std::string folder = sharedFolder();
    // A kind outside the known range yields null instead of a popup with no text, on both sides of
    // the range.
    EXPECT_EQ(CShowoffLayer::create(9, 0), nullptr);
    EXPECT_EQ(CShowoffLayer::create(-1, 0), nullptr);
    EXPECT_EQ(CShowoffLayer::getShowoffContent(SHOWOFF_STREAK, 3), formatTextId("G_SHOWOFF_CONTINUE", {3}));
    // The check above uses the same formatter on both sides and would also pass if the text had no
    // place for the number. Looking for the digit shows that the count really appears.
    EXPECT_NE(CShowoffLayer::getShowoffContent(SHOWOFF_STREAK, 3).find('3'), std::string::npos);
    EXPECT_EQ(CShowoffLayer::getShowoffContent(SHOWOFF_RED, 0), text("G_SHOWOFF_RED"));

    CShowoffLayer* layer = CShowoffLayer::create(SHOWOFF_STREAK, 3);
    ASSERT_NE(layer, nullptr);
    eng::Scene* scene = runWith(layer);
    EXPECT_TRUE(logged("Game_Showoff_event"));
    // The animation node is looked for only after 1.1 seconds, so the gallery picture is taken
    // with it in place.
    advance(1.1);
    EXPECT_NE(layer->getChildByTag(CShowoffLayer::kTagAnimation), nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("showoff_layer"));

    // The screenshot share: the popup alone, at its own size.
    tapNode(itemOf(layer, "share_wx_friendarea.png"));
    EXPECT_TRUE(logged("Game_ShowoffLayer_TimeLine"));
    advance(0.2);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0].platform, 23);
    EXPECT_EQ(shares()[0].content.at("image"), folder + "screenshot.png");
    EXPECT_EQ(shares()[0].content.at("type"), "1");
    EXPECT_TRUE(scene->getChildren().empty());
    // The file is read back from disk, which proves a valid PNG was written. The width may be 853
    // to 855, leaving a pixel for rounding.
    eng::Image shot;
    ASSERT_TRUE(shot.loadPNG(folder + "screenshot.png"));
    EXPECT_NEAR(shot.width(), 854, 1);
    eng::ShareKit::getInstance()->fireShareResult(eng::kShareSuccess);
    frame();
    EXPECT_TRUE(logged("Game_ShowoffLayer_TimeLine_S"));

    // The link share carries the banner and the promoter's download link.
    eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "getRecommenderID", "()I",
                                              eng::HostValue::ofInt(88));
    CShowoffLayer* link = CShowoffLayer::create(SHOWOFF_HEAVEN_HU, 0);
    runWith(link);
    tapNode(itemOf(link, "share_wx_wx.png"));
    advance(0.2);
    ASSERT_EQ(shares().size(), 2u);
    EXPECT_EQ(shares()[1].content.at("title"), text("G_SHOWOFF_TIANHU"));
    // The promoter number 88 from the host fills the link's placeholder, so it has to be
    // registered before the popup is made and shared.
    EXPECT_EQ(shares()[1].content.at("url"), formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {88}));
    EXPECT_EQ(shares()[1].content.at("type"), "2");

    // Close button and an outside tap both end the popup.
    for (bool button : {true, false}) {
        CShowoffLayer* l = CShowoffLayer::create(SHOWOFF_ONE_RED, 0);
        eng::Scene* s = runWith(l);
        if (button) tapNode(itemOf(l, "showoff_close.png"));
        else tap(eng::Point(5, 5));
        EXPECT_TRUE(s->getChildren().empty());
    }
}

// Each popup's link share hands over a copy of its own logo, whichever
// popup shares first, and a copy left by another picture or package is
// drawn again.
TEST_F(SharePopupsTest, EachLinkShareHandsOverItsOwnLogo) {
    const std::string folder = sharedFolder();
    // Shares once from a new share layer and returns the path handed to the kit, or an empty
    // string when nothing has been shared. The string is copied out of the temporary record.
    auto shareLayerLogo = [&] {
        CShareLayer* layer = CShareLayer::create();
        runWith(layer);
        layer->popWeixiTimeline(0);
        return shares().empty() ? std::string() : shares().back().content.at("image");
    };
    // The same for the show-off popup, whose logo is a different picture.
    auto showoffLogo = [&] {
        CShowoffLayer* layer = CShowoffLayer::create(SHOWOFF_BIG, 0);
        runWith(layer);
        layer->ShareToTimeline(0);
        return shares().empty() ? std::string() : shares().back().content.at("image");
    };
    struct Copy {
        std::string path, bytes;
    };
    // Starts from an empty folder so that both copies are drawn anew. The bytes are read only
    // after both shares, so a second popup overwriting the first one's file would show up as a
    // difference.
    auto inOrder = [&](bool showoffFirst) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Copy zelt, plain;
        if (showoffFirst) plain.path = showoffLogo();
        zelt.path = shareLayerLogo();
        if (!showoffFirst) plain.path = showoffLogo();
        zelt.bytes = testsupport::FileEnv::read(zelt.path);
        plain.bytes = testsupport::FileEnv::read(plain.path);
        return std::make_pair(zelt, plain);
    };
    const auto [zelt, plain] = inOrder(false);
    EXPECT_EQ(zelt.path, folder + share_support::logoCopyName("sharelogo_zelt.png"));
    EXPECT_EQ(plain.path, folder + share_support::logoCopyName("sharelogo.png"));
    EXPECT_FALSE(zelt.bytes.empty());
    EXPECT_NE(zelt.bytes, plain.bytes);
    const auto [zelt2, plain2] = inOrder(true);
    // Equal bytes in both orders mean that neither popup picks up the copy the other one left.
    EXPECT_EQ(zelt2.bytes, zelt.bytes);
    EXPECT_EQ(plain2.bytes, plain.bytes);

    // Stale copies: the other popup's picture, and a broken file.
    { std::ofstream(zelt.path, std::ios::binary) << plain.bytes; }
    { std::ofstream(plain.path, std::ios::binary) << "kept"; }
    // One copy was a readable image of the wrong logo and the other, "kept", is four bytes that
    // are no image. Both are replaced, so a file merely existing under the right name is not
    // accepted.
    EXPECT_EQ(testsupport::FileEnv::read(shareLayerLogo()), zelt.bytes);
    EXPECT_EQ(testsupport::FileEnv::read(showoffLogo()), plain.bytes);
    // A copy that shows the picture is shared as it is.
    const auto written = std::filesystem::last_write_time(zelt.path);
    shareLayerLogo();
    // An unchanged write time shows that the good copy was reused. Rewriting it with identical
    // bytes would not be caught by comparing contents.
    EXPECT_EQ(std::filesystem::last_write_time(zelt.path), written);
}

}  // namespace
