// The in-game welfare dialog: the counter, one claim through the table, the
// flying token and the taps outside.
#include <gtest/gtest.h>

#include "core/TextFormat.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "framework/GameProtocol.h"
#include "game/panels/WelfarePlane.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "tests/support/CapturingClient.h"

namespace {

class WelfarePlaneTest : public panels::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        table_ = Game::create();
        ASSERT_NE(table_, nullptr);
        table_->setConnect(new CMyRequest(&client_));
        CMyGameWinApp::sharedGpGameWinApp()->GetHuziEnterInfo()->nWelfareID = 5;
        runWith(table_);
    }
    void TearDown() override {
        table_->setConnect(nullptr);
        PanelsTest::TearDown();
    }
    // Three claims with one used leave two, the number the counter shows beside 3000. The used
    // count is set before the dialog joins the table and a frame runs.
    CWelfarePlane* open() {
        CWelfarePlane* plane = CWelfarePlane::create(table_, 1000, 3, 3000);
        plane->SetUsedCount(1);
        table_->addChild(plane, CWelfarePlane::kZOrderOnTable, CWelfarePlane::kTagOnTable);
        frame();
        return plane;
    }
    // Counts by message id, so other messages from the table do not disturb the check.
    int reliefRequests() const {
        int n = 0;
        for (const auto& s : client_.sent) n += s.id == kApplyWelfareRequest ? 1 : 0;
        return n;
    }
    static constexpr int kApplyWelfareRequest = gamemsg::kApplyWelfare;

    testsupport::CapturingClient client_;
    Game* table_ = nullptr;
};

TEST_F(WelfarePlaneTest, GetClaimsOnceAndFliesTheTokenToTheSeat) {
    CWelfarePlane* plane = open();
    auto* counter = dynamic_cast<eng::Label*>(plane->getChildByTag(CWelfarePlane::kTagCounter));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getString(), formatTextId("G_WELFARE_WANNING", {3000, 2}));
    EXPECT_TRUE(testsupport::saveGalleryShot("welfare_plane"));

    // A tap outside the dialog while armed leaves it open.
    tap(eng::Point(3, 3));
    EXPECT_NE(table_->getChildByTag(CWelfarePlane::kTagOnTable), nullptr);

    // The button is a child of the menu, and the menu a child of the dialog, hence the two
    // lookups.
    eng::Node* get = plane->getChildByTag(CWelfarePlane::kTagMenu)->getChildByTag(CWelfarePlane::kTagGet);
    ASSERT_NE(get, nullptr);
    const std::size_t before = client_.sent.size();
    tapNode(get);
    // The second tap must send nothing: the total grows by one, and that one message is the claim.
    tapNode(get);
    EXPECT_EQ(client_.sent.size(), before + 1);
    EXPECT_EQ(reliefRequests(), 1);
    EXPECT_FALSE(plane->isArmed());
    EXPECT_TRUE(logged("Game_Welfare_Count"));
    eng::Node* token = plane->getChildByTag(CWelfarePlane::kTagToken);
    ASSERT_NE(token, nullptr);
    const eng::Point v(640, 360);
    // 640 + 170 = 810 and 360 - 190 = 170, so the token starts at (810, 170). This is read before
    // any time is advanced, as the token then flies off.
    EXPECT_EQ(token->getPosition(), eng::Point(v.x + 170, v.y - 190));
    advance(0.4);
    EXPECT_TRUE(testsupport::saveGalleryShot("welfare_plane_token"));
    // After 0.4 seconds the token is still shown in flight; after 0.4 + 0.5 = 0.9 seconds the
    // flight is over and the token is gone.
    advance(0.5);
    EXPECT_EQ(plane->getChildByTag(CWelfarePlane::kTagToken), nullptr);

    // Taken: a tap on the dialog keeps it, a tap outside closes it.
    tapNode(plane->getChildByTag(CWelfarePlane::kTagBackground));
    EXPECT_NE(table_->getChildByTag(CWelfarePlane::kTagOnTable), nullptr);
    // The same point as in the tap before the claim, which left the dialog open. The claim has
    // disarmed the dialog, so a tap outside now closes it.
    tap(eng::Point(3, 3));
    EXPECT_EQ(table_->getChildByTag(CWelfarePlane::kTagOnTable), nullptr);
}

TEST_F(WelfarePlaneTest, CloseEndsTheDialogAtOnce) {
    CWelfarePlane* plane = open();
    tapNode(plane->getChildByTag(CWelfarePlane::kTagMenu)->getChildByTag(CWelfarePlane::kTagClose));
    EXPECT_EQ(table_->getChildByTag(CWelfarePlane::kTagOnTable), nullptr);
    // Closing without a claim sends no message.
    EXPECT_EQ(client_.sent.size(), 0u);
}

}  // namespace
