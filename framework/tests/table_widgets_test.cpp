// The seat panel, the quick-pay board and the placement helpers.
#include <gtest/gtest.h>

#include <vector>

#include "core/NumberLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "framework/BaseGame.h"
#include "framework/Clock.h"
#include "framework/CocoUtil.h"
#include "framework/PlayerPlane.h"
#include "framework/SkyPayPlane.h"
#include "framework/tests/WidgetTest.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using eng::Point;

// Checks single widgets and static helpers without a table scene or a server. A widget is built,
// put on screen with runWith() where it needs actions or touches, moved on with advance() or
// tap(), and read back through its getters. The placement helpers are checked against coordinates
// worked out by hand, and the host calls against results that the test registers on the bridge.
class TableWidgetsTest : public fwtest::WidgetTest {};

TEST_F(TableWidgetsTest, SeatPanelShowsTheNameWithAnEllipsisOnlyWhenItIsWider) {
    CPlayerPlane* seat = CPlayerPlane::create("", 0, 1);
    ASSERT_NE(seat, nullptr);
    EXPECT_FALSE(seat->getPortrait()->isVisible());
    // The name box width decides between the plain name and the ellipsis, so the test names are
    // built from it and not from a fixed length.
    const float box = seat->getNameBoxWidth();
    std::string fits, wider;
    // Adds one letter at a time and keeps the last string that still fits. Two letters more are
    // then certainly wider than the box. This holds only while the font and size measured here
    // match those of the name label.
    for (std::string s = "a"; eng::Label::measureText(s, "Arial", 20) <= box; s += "a") fits = s;
    wider = fits + "aa";
    seat->updateplayer_(fits.c_str(), 0, 0);
    EXPECT_FALSE(seat->getEllipsis()->isVisible());
    EXPECT_EQ(seat->getNameLabel()->getString(), fits);
    EXPECT_TRUE(seat->getPortrait()->isVisible());
    seat->updateplayer_(wider.c_str(), 1, 0);
    EXPECT_TRUE(seat->getEllipsis()->isVisible());
    seat->clearplayer_();
    // Clearing writes a single space, not an empty string.
    EXPECT_EQ(seat->getNameLabel()->getString(), " ");
    EXPECT_FALSE(seat->getPortrait()->isVisible());
    seat->updateplayer_("back", 0, 0);
    EXPECT_TRUE(seat->getPortrait()->isVisible());
    EXPECT_EQ(seat->getPortrait()->getScaleX(), 1);
}

TEST_F(TableWidgetsTest, SeatBadgeFlipsInOnceAndBack) {
    CPlayerPlane* seat = CPlayerPlane::create("", 0, 0);
    seat->setPosition(100, 300);
    // The badge flips by timed actions, so the panel must be in a running scene for advance() to
    // move them.
    runWith(seat);
    seat->updateplayer_("banker", 0, 0);
    seat->hideIdentity();  // the portrait is shown: nothing to hide
    EXPECT_EQ(seat->getBadge(), nullptr);
    seat->showIdentity("game_woman.png");
    eng::Sprite* badge = seat->getBadge();
    ASSERT_NE(badge, nullptr);
    // 0.7 s is enough for the whole flip: the badge ends at full width and the portrait is
    // squeezed to width 0.
    advance(0.7);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FLOAT_EQ(badge->getScaleX(), 1);
    EXPECT_FLOAT_EQ(seat->getPortrait()->getScaleX(), 0);
    // A second call with another picture must not start the flip again; the badge width is read at
    // once, without stepping time, and must still be 1.
    seat->showIdentity("game_man.png");  // already shown
    EXPECT_FLOAT_EQ(badge->getScaleX(), 1);
    EXPECT_TRUE(testsupport::saveGalleryShot("seat_panel_badge"));
    seat->hideIdentity();
    advance(0.7);
    EXPECT_FLOAT_EQ(seat->getPortrait()->getScaleX(), 1);
    EXPECT_TRUE(seat->getPortrait()->isVisible());
}

TEST_F(TableWidgetsTest, QuickPayButtonsPassTheirAmountsAndOutsideClosesWithoutAPurchase) {
    // Tags other than the three dearer buttons give 2, so both 1200 and the unknown 4242 end up
    // there.
    for (int tag : {1200, 1210, 1220, 1230, 4242})
        EXPECT_EQ(SkyPayPlane::amountOfTag(tag), tag == 1210 ? 6 : tag == 1220 ? 10 : tag == 1230 ? 15 : 2) << tag;

    SkyPayPlane* board = SkyPayPlane::create(nullptr);
    ASSERT_NE(board, nullptr);
    // Closing takes the board out of its parent, which could free it. The extra reference keeps it
    // alive for the getParent() check after the outside tap and is released before the second
    // board is made.
    board->retain();
    runWith(board);
    // Each price states the silver it buys, as the pay centre moves it; a
    // price no package has states nothing.
    std::vector<std::string> silver;
    // Font size 24 is what tells the silver labels from the other labels on the board. They are
    // collected in child order, so the expected list follows the prices 2, 6, 10 and 15.
    for (eng::Node* child : board->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child))
            if (label->getFontSize() == 24) silver.push_back(label->getString());
    EXPECT_EQ(silver, (std::vector<std::string>{"12000两", "45000两", "90000两", ""}));
    EXPECT_EQ(SkyPayPlane::silverText(6), "45000两");
    EXPECT_TRUE(testsupport::saveGalleryShot("quick_pay_board_alone"));
    eng::Node* picture = board->getChildByTag(SkyPayPlane::kTagBoard);
    const eng::Rect box = picture->boundingBox();
    // This point lies 20 in from the left and top edges of the board picture, as y grows upwards.
    // The later tap at (5, 5) falls outside the picture and closes the board.
    tap(Point(box.origin.x + 20, box.origin.y + box.size.height - 20));  // inside, on no price: nothing
    EXPECT_NE(board->getParent(), nullptr);
    tap(Point(5, 5));
    EXPECT_EQ(board->getParent(), nullptr);

    // Without a table a button closes the board and buys nothing.
    board->release();
    board = SkyPayPlane::create(nullptr);
    runWith(board);
    board->pay(nullptr);
    EXPECT_EQ(board->getParent(), nullptr);
}

// The table's clock in its own art: the seconds, then the warning digits,
// on the face's clear middle.
TEST_F(TableWidgetsTest, TheTurnClockWritesItsSecondsOnTheClearFace) {
    // The sheet has to be loaded first, as the face is fetched from the frame cache by name.
    loadSheet("game_widgets.plist");
    eng::SpriteFrame* face = eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_clock.png");
    ASSERT_NE(face, nullptr);
    eng::Layer* table = eng::Layer::create();
    Clock* counting = Clock::create(face, "game_widgets.plist", "game_widgets.pvr.ccz", "clock_", "clock_red_");
    Clock* warning = Clock::create(face, "game_widgets.plist", "game_widgets.pvr.ccz", "clock_", "clock_red_");
    ASSERT_NE(counting, nullptr);
    ASSERT_NE(warning, nullptr);
    counting->setPosition(560, 360);
    warning->setPosition(720, 360);
    table->addChild(counting);
    table->addChild(warning);
    runWith(table);
    // The start values put the two clocks on either side of the warning range: after one second 14
    // shows in the normal digits and 5 in the warning digits.
    counting->start(15, nullptr, nullptr, nullptr);
    warning->start(6, nullptr, nullptr, nullptr);
    advance(1.0);
    EXPECT_TRUE(counting->getNumberLabel()->isVisible());
    EXPECT_EQ(counting->getNumberLabel()->getDigits(), "14");
    EXPECT_TRUE(warning->getWarnNumberLabel()->isVisible());
    EXPECT_EQ(warning->getWarnNumberLabel()->getDigits(), "5");
    EXPECT_TRUE(testsupport::saveGalleryShot("turn_clock"));
}

TEST_F(TableWidgetsTest, PlacementByAnchorsAndTouchTests) {
    eng::Node* node = eng::Node::create();
    node->setContentSize(eng::Size(40, 20));
    node->setAnchorPoint(Point(0, 0));
    node->setPosition(100, 100);
    // With the anchor at the lower left corner the node covers x 100 to 140 and y 100 to 120,
    // which gives the centre (120, 110) and the right bottom (140, 100).
    EXPECT_EQ(CCocoUtil::getNodeCenter(node), Point(120, 110));
    EXPECT_EQ(CCocoUtil::getNodeRightBottom(node), Point(140, 100));

    eng::Node* other = eng::Node::create();
    other->setContentSize(eng::Size(10, 10));
    other->setAnchorPoint(Point(0.5f, 0.5f));
    CCocoUtil::placeNodeOnLeftToAnother(other, node, Point());
    EXPECT_EQ(CCocoUtil::getNodeRight(other).x, 100);  // no gap
    // The node's top edge is at 120 and the offset adds 2, so the other node's bottom lands on
    // 122, centred at x 120.
    CCocoUtil::placeNodeOnTopToAnother(other, node, Point(0, 2));
    EXPECT_EQ(CCocoUtil::getNodeBottom(other), Point(120, 122));
    CCocoUtil::placeNodeLeftTopOnPoint(other, Point(10, 50));
    // The position is that of the centre anchor: half of the 10 by 10 size moves it from (10, 50)
    // to (15, 45).
    EXPECT_EQ(other->getPosition(), Point(15, 45));

    eng::Layer* layer = eng::Layer::create();
    eng::Node* target = eng::Node::create();
    target->setContentSize(eng::Size(30, 30));
    target->setAnchorPoint(Point(0.5f, 0.5f));
    target->setPosition(200, 200);
    layer->addChild(target);
    runWith(layer);
    // The target covers 185 to 215 on both axes, so x 216 misses it by one point.
    eng::Touch centre(1, Point(200, 200)), outside(2, Point(216, 200));
    EXPECT_TRUE(CCocoUtil::NodeContainTouch(target, &centre));
    EXPECT_FALSE(CCocoUtil::NodeContainTouch(target, &outside));
}

TEST_F(TableWidgetsTest, HostCallsOfTheGameActivityFallBackWhenMissing) {
    eng::HostBridge* host = eng::HostBridge::getInstance();
    // The bridge is a single shared object, so it is reset here and again at the end to keep
    // results and calls from leaking between tests.
    host->reset();
    EXPECT_FALSE(CCocoUtil::isAppInstalled("com.example"));
    EXPECT_EQ(CCocoUtil::getScreenShotsDir(), "");
    Vibrator::VibrateShort();
    // Results are registered by class, method name and JNI signature, so all three have to match
    // the call that the helper makes.
    host->setResult(eng::kHostGameActivity, "isAppInstalled", "(Ljava/lang/String;)Z", eng::HostValue::ofBool(true));
    host->setResult(eng::kHostGameActivity, "Vibrate", "(J)V", eng::HostValue::null());
    EXPECT_TRUE(CCocoUtil::isAppInstalled("com.example"));
    CCocoUtil::VibrateMobile(300);
    auto calls = host->callsOf(eng::kHostGameActivity, "Vibrate", "(J)V");
    // Only the 300 ms call is listed; the VibrateShort() made before a result was registered does
    // not appear under this signature. The size is asserted because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], eng::HostValue::ofLong(300));
    host->reset();
}

}  // namespace
