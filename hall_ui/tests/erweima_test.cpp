// The QR-code share dialog over the lobby: its layout, what each share
// button hands to the sharing kit with the platform numbers, the double-tap
// guard, a close that cancels the share, and the results' hall events.
#include <algorithm>
#include <filesystem>

#include "core/HallInterface.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Menu.h"
#include "engine/plugin/PluginKinds.h"
#include "engine/plugin/ShareKit.h"
#include "hall_ui/ErweimaDialog.h"
#include "hall_ui/tests/LobbyTest.h"
#include "host/HostClasses.h"

namespace lobbytest {
namespace {

// Adds to the lobby fixture the QR switch, the analytics plugin, an opened share kit and a host
// that answers with a folder and a recommender ID. The tests then reach the dialog through the
// lobby's share handler.
class ErweimaTest : public LobbyTest {
protected:
    void SetUp() override {
        // The base set-up resets the host and loads the configuration without switches, so the
        // switch and the host results below have to come after it.
        LobbyTest::SetUp();
        configure({utility("qrcode", 1)});
        HallInterface::loadAnalyticsPlugin();
        eng::ShareKit::getInstance()->reset();
        eng::ShareKit::getInstance()->open("key", false);
        folder_ = files_.dir() + "/shared/";
        std::filesystem::create_directories(folder_);
        eng::HostBridge* host = eng::HostBridge::getInstance();
        host->setResult(eng::kHostCommonActivity, "getCommonFilePath", "()Ljava/lang/String;",
                        eng::HostValue::ofString(folder_));
        // The ID 88 comes back in the download address that the share tests expect, and the folder
        // above is where they expect the logo.
        host->setResult(eng::kHostCommonActivity, "getRecommenderID", "()I", eng::HostValue::ofInt(88));
    }
    void TearDown() override {
        LobbyTest::TearDown();
        eng::ShareKit::getInstance()->reset();
        // The pointer is shared by the whole program, so it is cleared here to keep this test's
        // plugin out of later ones.
        HallInterface::g_pAnalytics = nullptr;
    }

    // The lobby with the dialog its share button opened.
    ErweimaDialog* open() {
        RoomScene* lobby = runLobby();
        if (!lobby) return nullptr;
        auto* share = dynamic_cast<eng::ControlButton*>(lobby->getChildByTag(RoomScene::kTagShareButton));
        if (!share) return nullptr;
        // Calls the button's handler directly; the dialog is then looked up by its tag, so a lobby
        // that opened none gives null.
        lobby->onShareClicked(share, eng::kControlEventTouchUpInside);
        frame();
        return dynamic_cast<ErweimaDialog*>(lobby->getChildByTag(RoomScene::kTagQrDialog));
    }
    static eng::MenuItem* item(ErweimaDialog* dialog, int tag) {
        return dynamic_cast<eng::MenuItem*>(dialog->getMenu()->getChildByTag(tag));
    }
    // A failed ASSERT leaves this helper alone: the calling test carries on without the tap.
    static void tapItem(eng::MenuItem* item) {
        ASSERT_NE(item, nullptr);
        tap(worldCenterOf(item));
    }
    // Returns a copy of the list so far, so a test has to ask again after moving the time on.
    static std::vector<eng::ShareKit::Share> shares() { return eng::ShareKit::getInstance()->shares(); }
    static bool logged(const std::string& name) {
        // The list is copied once, because both iterators given to find must belong to the same
        // vector.
        const std::vector<std::string> events = HallInterface::g_pAnalytics->loggedEvents();
        return std::find(events.begin(), events.end(), name) != events.end();
    }
    std::vector<int>& hallEvents() { return games_.events; }
    // Searches every event since the last clear, whatever its position or count.
    bool recorded(int event) {
        return std::find(hallEvents().begin(), hallEvents().end(), event) != hallEvents().end();
    }

    std::string folder_;
};

TEST_F(ErweimaTest, TheDialogShowsTheCodeAndTheThreeShareButtons) {
    ErweimaDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(recorded(22));
    EXPECT_TRUE(logged("event_Erweima"));
    const eng::Point c = visible_area::center();
    eng::Node* bg = dialog->getChildByTag(ErweimaDialog::kTagBackground);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getPosition(), eng::Point(c.x, c.y + 15));
    const eng::Size bgSize = bg->getContentSize();
    // The expected places are worked out from the background's centre and size. With c.x = 640 and
    // a background 800 wide, left would be 240 and the frame would start at 370.
    const float left = c.x - bgSize.width / 2;
    const float top = c.y + 15 + bgSize.height / 2;
    eng::Node* content = dialog->getChildByTag(ErweimaDialog::kTagContent);
    EXPECT_EQ(content->getPosition(), eng::Point(left + 130, top - 120));
    EXPECT_LE(content->getContentSize().width, 650);
    eng::Node* frame = dialog->getChildByTag(ErweimaDialog::kTagQrFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), eng::Size(290, 290));
    EXPECT_EQ(frame->getPosition(), eng::Point(left + 130, c.y + 15 - 90));
    eng::Node* code = dialog->getChildByTag(ErweimaDialog::kTagQrCode);
    ASSERT_NE(code, nullptr);
    // The code's x is the frame's x plus 145, half of the frame's width of 290; its y is 3 above
    // the frame's.
    EXPECT_EQ(code->getPosition(), eng::Point(left + 130 + 145, c.y + 15 - 90 + 3));
    const struct {
        int tag;
        float dy;
        // The Weibo item has the same offset as the SMS item, -140, so the two would overlap if
        // both were visible.
        bool visible;
    } buttons[] = {{ErweimaDialog::kTagWeixinSession, 70, true},
                   {ErweimaDialog::kTagWeixinTimeline, -35, true},
                   {ErweimaDialog::kTagSMS, -140, true},
                   {ErweimaDialog::kTagSinaWeibo, -140, false}};
    for (const auto& b : buttons) {
        eng::MenuItem* i = item(dialog, b.tag);
        ASSERT_NE(i, nullptr) << b.tag;
        EXPECT_EQ(i->getPosition(), eng::Point(c.x + 300, c.y + b.dy)) << b.tag;
        // With the anchor at (1, 1) the positions checked above are the items' top right corners.
        EXPECT_EQ(i->getAnchorPoint(), eng::Point(1, 1));
        EXPECT_EQ(i->isVisible(), b.visible) << b.tag;
    }
    EXPECT_EQ(dialog->getMenu()->getTouchPriority(), dialog->getTouchPriority() - 1);
    EXPECT_TRUE(testsupport::saveGalleryShot("erweima_dialog"));
}

// Time is moved by hand in this test, so the order of taps and advances matters: a tap shares
// after 0.1 s, and further taps are ignored for 1.5 s.
TEST_F(ErweimaTest, EachButtonSharesItsContentOnItsPlatformOnce) {
    ErweimaDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const std::string download = formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {88});
    const std::string official = text("HLS_SHARE_OFFICIAL_WEBSITE");
    const std::string logo = folder_ + text("HLS_GAME_NICKNAME") + "_shareLogoCopy.png";
    // The test can't tell which title the dialog picked, so any of the first count texts is
    // accepted. The session and the moments both draw on the same series of texts.
    auto oneOf = [](const std::string& title, int count) {
        for (int i = 0; i < count; ++i)
            if (title == text(("HLS_SHARE_WEIXINTIMELINE_CONTENT_" + std::to_string(i)).c_str())) return true;
        return false;
    };

    // The session: two taps start one share, 0.1 s after the first.
    tapItem(item(dialog, ErweimaDialog::kTagWeixinSession));
    tapItem(item(dialog, ErweimaDialog::kTagWeixinSession));
    EXPECT_TRUE(logged("Hall_WeixiSession"));
    // Still empty before the time moves, which shows that the tap handler leaves the sharing to a
    // timer.
    EXPECT_TRUE(shares().empty());
    advance(0.11);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0].platform, 22);
    {
        // The content is copied because shares() returns a temporary; a reference into it would
        // dangle after this statement.
        const eng::ShareDict s = shares()[0].content;
        EXPECT_TRUE(oneOf(s.at("title"), 5)) << s.at("title");
        EXPECT_EQ(s.at("titleUrl"), official);
        EXPECT_EQ(s.at("url"), download);
        EXPECT_EQ(s.at("siteUrl"), official);
        EXPECT_EQ(s.at("type"), "2");
        // The size rules out further keys, such as an image, in the session's share.
        EXPECT_EQ(s.size(), 5u);
    }
    EXPECT_TRUE(recorded(23));
    advance(1.0);
    // By now 0.11 + 1.0 = 1.11 s have passed since the first tap, so this one is dropped. The
    // advances of 0.2 and 0.5 below bring the total to 1.81 s, and the next tap counts.
    tapItem(item(dialog, ErweimaDialog::kTagWeixinTimeline));
    advance(0.2);
    EXPECT_EQ(shares().size(), 1u) << "still within 1.5 s of the first tap";
    advance(0.5);

    // The moments, with the logo drawn once into the shared folder.
    tapItem(item(dialog, ErweimaDialog::kTagWeixinTimeline));
    advance(0.11);
    ASSERT_EQ(shares().size(), 2u);
    EXPECT_EQ(shares()[1].platform, 23);
    {
        const eng::ShareDict s = shares()[1].content;
        EXPECT_TRUE(oneOf(s.at("title"), ErweimaDialog::timelineTitleCount())) << s.at("title");
        EXPECT_EQ(s.at("url"), download);
        EXPECT_EQ(s.at("imagePath"), logo);
        EXPECT_EQ(s.at("image"), logo);
        EXPECT_EQ(s.at("type"), "2");
    }
    ASSERT_TRUE(std::filesystem::exists(logo));
    // Kept for the comparison at the end of the test: drawing the logo again would change the
    // file's time.
    const auto written = std::filesystem::last_write_time(logo);
    EXPECT_TRUE(recorded(26));
    advance(1.5);

    // SMS: the text with the download address, also as the platform's configuration.
    tapItem(item(dialog, ErweimaDialog::kTagSMS));
    EXPECT_TRUE(logged("Hall_SMS"));
    advance(0.11);
    ASSERT_EQ(shares().size(), 3u);
    EXPECT_EQ(shares()[2].platform, 19);
    // Compared as a whole dictionary, so an additional key would fail the test too.
    const eng::ShareDict sms = {{"content", std::string(text("HLS_SHARE_SMS_CONTENT")) + download}};
    EXPECT_EQ(shares()[2].content, sms);
    EXPECT_EQ(eng::ShareKit::getInstance()->platformConfig(19), sms);
    EXPECT_TRUE(recorded(32));

    // The hidden Weibo share, built all the same, reuses the logo.
    advance(1.5);
    // Its button is hidden, so the handler is called directly instead of through a tap.
    dialog->onSharebySinaWeibo(nullptr);
    advance(0.11);
    ASSERT_EQ(shares().size(), 4u);
    EXPECT_EQ(shares()[3].platform, 1);
    EXPECT_EQ(shares()[3].content.at("content"), std::string(text("HLS_SHARE_SINAWEIBO_CONTENT")) + download);
    EXPECT_EQ(shares()[3].content.at("venueName"), text("HLS_SHARE_SINAWEIBO_TITLE"));
    EXPECT_EQ(shares()[3].content.at("image"), logo);
    EXPECT_EQ(std::filesystem::last_write_time(logo), written);
}

// Runs nine rounds, three buttons with three results each. The result arrives after the dialog was
// closed, so recording it must not depend on the dialog still being there.
TEST_F(ErweimaTest, ResultsRecordTheirEventsEvenAfterTheDialogWent) {
    struct Case {
        int tag;
        int success, failure;
        const char* succeeded;
        const char* failed;
    };
    // The result events follow the event of the share itself: the session records 23 when it
    // shares, then 24 on success or 25 on failure.
    const Case cases[] = {
        {ErweimaDialog::kTagWeixinSession, 24, 25, "SHARE_WECHAT_SUCCEED", "SHARE_WECHAT_FAILED"},
        {ErweimaDialog::kTagWeixinTimeline, 27, 28, "SHARE_WEMOMENT_SUCCEED", "SHARE_WEMOMENT_FAILED"},
        {ErweimaDialog::kTagSMS, 33, 34, "SHARE_SMS_SUCCEED", "SHARE_SMS_FAILED"},
    };
    for (const Case& c : cases) {
        for (int state : {eng::kShareSuccess, eng::kShareFail, eng::kShareCancel}) {
            // Each round starts a new lobby, which replaces the scene of the round before.
            ErweimaDialog* dialog = open();
            ASSERT_NE(dialog, nullptr);
            tapItem(item(dialog, c.tag));
            // The share has to start before the close, since a close within the first 0.1 s
            // cancels it.
            advance(0.11);
            dialog->menuCloseCallback(nullptr);
            // Drops the events of opening and sharing, so that what is found below comes from the
            // result.
            hallEvents().clear();
            ASSERT_TRUE(eng::ShareKit::getInstance()->fireShareResult(state));
            frame();
            // For a cancel both are false, so neither event may be recorded.
            const bool success = state == eng::kShareSuccess, failure = state == eng::kShareFail;
            EXPECT_EQ(recorded(c.success), success) << c.tag << " " << state;
            EXPECT_EQ(recorded(c.failure), failure) << c.tag << " " << state;
            // The loop doesn't clear the analytics log, so names from earlier rounds remain in it.
            // Just the presence of the expected name is checked, not the absence of the other.
            EXPECT_TRUE(!success || logged(c.succeeded)) << c.tag;
            EXPECT_TRUE(!failure || logged(c.failed)) << c.tag;
        }
    }
}

TEST_F(ErweimaTest, ClosingRightAfterATapCancelsTheShare) {
    for (bool backKey : {false, true}) {
        ErweimaDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        tapItem(item(dialog, ErweimaDialog::kTagWeixinSession));
        // Not ready means that the tap was taken and its share is now waiting for the timer.
        EXPECT_FALSE(dialog->isShareReady());
        if (backKey) dialog->keyBackClicked();
        else tapItem(item(dialog, ErweimaDialog::kTagClose));
        // Far beyond the 0.1 s delay, so a share that survived the close would show up here.
        advance(0.5);
        EXPECT_TRUE(shares().empty());
        // Looked up again from the running scene, because the dialog pointer may no longer be
        // valid after the close.
        EXPECT_EQ(director()->getRunningScene()->getChildren().front()->getChildByTag(RoomScene::kTagQrDialog),
                  nullptr);
    }
}

}  // namespace
}  // namespace lobbytest
