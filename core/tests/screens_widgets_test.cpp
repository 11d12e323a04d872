// Toast, number label, backgrounds, top bar and the standard button.
#include <climits>

#include "core/Backgrounds.h"
#include "core/BgLayer.h"
#include "core/NumberLabel.h"
#include "core/StandardButton.h"
#include "core/Toast.h"
#include "core/TopBar.h"
#include "engine/Label.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

using WidgetsTest = ScreensTest;

// Counts direct children by tag. getChildByTag yields a single node and would not reveal a second
// toast.
int toastCount(const eng::Node* parent) {
    int n = 0;
    for (const eng::Node* child : parent->getChildren()) n += child->getTag() == Toast::kToastTag ? 1 : 0;
    return n;
}

// Returns the text of the first label inside the toast. The two bracketed strings let a failed
// comparison say whether the toast or just its label was absent.
std::string toastText(const eng::Node* parent) {
    const eng::Node* toast = parent->getChildByTag(Toast::kToastTag);
    if (!toast) return "<none>";
    for (const eng::Node* child : toast->getChildren())
        if (auto* label = dynamic_cast<const eng::Label*>(child)) return label->getString();
    return "<no label>";
}

TEST_F(WidgetsTest, ToastShownTwiceOnANodeLeavesOnlyTheSecond) {
    loadSheet("base_all.plist");
    eng::Node* parent = eng::Node::create();
    runWith(parent);
    Toast::show("first", Toast::kShort, parent);
    // No frame passes between the two calls or before the count, so the second show() has to
    // remove the first toast at once rather than wait for its timer.
    Toast::show("second", Toast::kShort, parent);
    EXPECT_EQ(toastCount(parent), 1);
    EXPECT_EQ(toastText(parent), "second");

    Toast* toast = dynamic_cast<Toast*>(parent->getChildByTag(Toast::kToastTag));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getZOrder(), 200);
    EXPECT_EQ(toast->getPosition(), eng::Point(640, 360));
    EXPECT_EQ(toast->getAnchorPoint(), eng::Point(0.5f, 0.5f));
    // It grows sideways from nothing to full size in 0.3 s.
    EXPECT_FLOAT_EQ(toast->getScaleX(), 0);
    advance(0.35);
    EXPECT_FLOAT_EQ(toast->getScaleX(), 1);
    EXPECT_TRUE(toast->isVisible());
}

TEST_F(WidgetsTest, ToastIsSizedToItsTextAndBackground) {
    loadSheet("base_all.plist");
    // A toast made with create() stays hidden and belongs to no parent. The show() call further
    // down makes the one that appears in the picture.
    Toast* toast = Toast::create("some text", 2);
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(toast->getDuration(), 2);
    const float textWidth = eng::Label::measureText("some text", "Arial", 28);
    EXPECT_NEAR(toast->getContentSize().width, textWidth + 100, 0.5f);
    EXPECT_EQ(toast->getContentSize().height, 45);
    eng::Node* parent = eng::Node::create();
    runWith(parent);
    Toast::show("some text", 2, parent);
    // Past its 0.3 s sideways grow, so the picture shows it at full width.
    advance(0.35);
    EXPECT_TRUE(testsupport::saveGalleryShot("toast"));
}

// Pairs the value given to Toast::show() with the time the toast should last. Negative values are
// codes, not times: -1 means 5 s, -2 means 3 s and -3 means until dismissed. Zero and above are
// plain seconds.
struct DurationCase {
    int duration;
    double seconds;  // < 0: stays
};

class ToastDurationTest : public ScreensTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ToastDurationTest, IsRemovedAfterItsDuration) {
    const DurationCase c = GetParam();
    eng::Node* parent = eng::Node::create();
    runWith(parent);
    Toast::show("hello", c.duration, parent);
    if (c.seconds < 0) {
        // Two minutes is far beyond the other durations in the table, and the toast must still be
        // there. In this case it takes dismiss() to remove it.
        advance(120);
        EXPECT_EQ(toastCount(parent), 1) << "a toast that stays until dismissed";
        Toast::dismiss(parent);
        EXPECT_EQ(toastCount(parent), 0);
        return;
    }
    // A duration of 0 has no moment before its end, and 0 - 0.05 would be a negative step, so this
    // check is skipped for it. For 5 s the checks fall at 4.95 s and 5.05 s.
    if (c.seconds > 0) {
        advance(c.seconds - 0.05);
        EXPECT_EQ(toastCount(parent), 1) << "still shown just before " << c.seconds << " s";
    }
    advance(0.1);
    EXPECT_EQ(toastCount(parent), 0) << "gone after " << c.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Durations, ToastDurationTest,
                         ::testing::Values(DurationCase{-1, 5}, DurationCase{-2, 3}, DurationCase{-3, -1},
                                           DurationCase{7, 7}, DurationCase{0, 0}));

TEST_F(WidgetsTest, NumberLabelShowsOnlyTheDigits) {
    struct Case {
        const char* text;
        const char* digits;
        float width;
        float height;
    };
    // Digit pictures: "1" is 12 wide, the others 20; "8" is 34 high, the others 30.
    const Case cases[] = {
        {"-25", "25", 40, 30}, {"1,234 5", "12345", 92, 30}, {"x8y", "8", 20, 34}, {"", "", 0, 0}, {"--", "", 0, 0},
    };
    // Skipped characters leave no gap: "1,234 5" is 12 + 4 * 20 = 92 wide. The height is that of
    // the tallest digit shown, so an 8 makes it 34, and text without digits gives an empty size.
    for (const Case& c : cases) {
        NumberLabel* label = NumberLabel::createWithString(c.text, "digits.plist", "digits.png", "num_");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getDigits(), c.digits) << c.text;
        EXPECT_EQ(label->getContentSize(), eng::Size(c.width, c.height)) << c.text;
        EXPECT_EQ(label->getBatchNode()->getChildrenCount(), std::string(c.digits).size()) << c.text;
    }
}

TEST_F(WidgetsTest, NumberLabelSetNumberRedrawsLeftToRight) {
    NumberLabel* label = NumberLabel::create("digits.plist", "digits.png", "num_");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), eng::Size(0, 0));
    label->setNumber(-25);
    EXPECT_EQ(label->getDigits(), "25");
    // This refers to the label's live child list, and the two sprites belong to the label. The
    // later setNumber(1) rebuilds the list, so two and five must be read before it.
    const auto& sprites = label->getBatchNode()->getChildren();
    ASSERT_EQ(sprites.size(), 2u);
    auto* two = dynamic_cast<eng::Sprite*>(sprites[0]);
    auto* five = dynamic_cast<eng::Sprite*>(sprites[1]);
    ASSERT_TRUE(two && five);
    EXPECT_TRUE(two->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->spriteFrameByName("num_2.png")));
    EXPECT_TRUE(five->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->spriteFrameByName("num_5.png")));
    EXPECT_EQ(two->getPosition(), eng::Point(0, 0));
    // Digits are anchored at their bottom left corner, so a position is the sum of the widths
    // before it: the 5 starts at 20, the width of the 2.
    EXPECT_EQ(five->getPosition(), eng::Point(20, 0));
    EXPECT_EQ(two->getAnchorPoint(), eng::Point(0, 0));
    label->setNumber(1);
    // The old digits must be removed first; appending would leave three sprites here.
    EXPECT_EQ(label->getBatchNode()->getChildrenCount(), 1u);
    EXPECT_EQ(label->getContentSize(), eng::Size(12, 30));
}

// The two failures differ. Without its sheet the label cannot be made and create() returns null;
// with the sheet but no matching picture names, a label is made that has no size.
TEST_F(WidgetsTest, NumberLabelWithoutItsDigitTextureFails) {
    EXPECT_EQ(NumberLabel::create("missing.plist", "missing.png", "num_"), nullptr);
    // Digits whose pictures are missing take no room.
    NumberLabel* label = NumberLabel::createWithString("42", "digits.plist", "digits.png", "nope_");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), eng::Size(0, 0));
}

TEST_F(WidgetsTest, TopBarHeightIsZeroWithoutItsFrame) {
    // Must come before the sheet is loaded. The second call then sees 66, so the height may not be
    // remembered from the first one. It also needs a frame cache in which no earlier test has left
    // this sheet.
    EXPECT_EQ(CTopBar::GetTopBarHeight(), 0);
    loadSheet("base_all.plist");
    EXPECT_EQ(CTopBar::GetTopBarHeight(), 66);
}

// Unlike its neighbours this test loads no sheet, so create() has to get its frames by itself.
TEST_F(WidgetsTest, TopBarJoinsTheCornersToTheBar) {
    CTopBar* bar = CTopBar::create();
    ASSERT_NE(bar, nullptr);
    eng::SpriteBatchNode* batch = nullptr;
    int clips = 0;
    for (eng::Node* child : bar->getChildren()) {
        if (auto* b = dynamic_cast<eng::SpriteBatchNode*>(child)) batch = b;
        else ++clips;
    }
    EXPECT_EQ(clips, 2);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getZOrder(), 1);
    // Bar, two corners and two lines; each line spans from its corner (120
    // wide) to the bar (400 wide): (640 - 120 - 200) / 20.
    ASSERT_EQ(batch->getChildrenCount(), 5u);
    // The checks go by index, so they depend on the order in which the bar adds its parts: bar,
    // corners, lines. The second corner is the first one mirrored.
    const auto& parts = batch->getChildren();
    EXPECT_EQ(parts[0]->getPosition(), eng::Point(640, 720));
    EXPECT_TRUE(parts[2]->isFlipX());
    EXPECT_EQ(parts[3]->getPosition(), eng::Point(120, 720));
    // The gap is 640 - 120 - 200 = 320, and a line picture 20 wide must be stretched 16 times to
    // fill it. The right line is anchored at its right edge, at 1280 - 120 = 1160, so it grows
    // towards the bar.
    EXPECT_FLOAT_EQ(parts[3]->getScaleX(), 16);
    EXPECT_EQ(parts[4]->getPosition(), eng::Point(1160, 720));
    EXPECT_EQ(parts[4]->getAnchorPoint(), eng::Point(1, 1));
    EXPECT_FLOAT_EQ(parts[4]->getScaleX(), 16);
    runWith(bar);
    EXPECT_TRUE(testsupport::saveGalleryShot("top_bar"));
}

TEST_F(WidgetsTest, BackgroundsTakeTheirSize) {
    loadSheet("base_all.plist");
    const eng::Size size(300, 200);
    // The casts give three different pointer types one common type, which the braced list needs
    // for its elements. The size is checked on the background inside, not on the layer.
    for (StretchedBgLayer* layer :
         {static_cast<StretchedBgLayer*>(CDialogBG::Create(size)), static_cast<StretchedBgLayer*>(RectBG::Create(size)),
          static_cast<StretchedBgLayer*>(InRectBG::Create(size))}) {
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getChildrenCount(), 1u);
        ASSERT_NE(layer->getBackground(), nullptr);
        EXPECT_EQ(layer->getBackground()->getContentSize(), size);
    }
    EXPECT_EQ(CDialogBG::Create(size)->getBackground()->getCapInsets(), eng::Rect(29.985f, 29.985f, 44.978f, 44.978f));

    RoundRectBG* round = RoundRectBG::Create(size);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getContentSize(), size);

    // Its sheet is not loaded by the background itself.
    EXPECT_EQ(FeedbackMsgGB::Create(size), nullptr);
    // Loading has to stay after the null check above, which relies on the sheet being absent.
    loadSheet("feedback.plist");
    FeedbackMsgGB* feedback = FeedbackMsgGB::Create(size);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->getContentSize(), size);
}

TEST_F(WidgetsTest, BackgroundLayerCoversTheWindow) {
    BgLayer* layer = BgLayer::create();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 2u);
    // Children are read in the order they were added: the tiles come first and the light lies over
    // them.
    auto* tiles = dynamic_cast<eng::Sprite*>(layer->getChildren()[0]);
    auto* light = dynamic_cast<eng::Sprite*>(layer->getChildren()[1]);
    ASSERT_TRUE(tiles && light);
    // With repeat wrapping, a texture rectangle as large as the window fills it with copies of the
    // tile instead of one stretched picture.
    EXPECT_EQ(tiles->getTextureRect(), eng::Rect(0, 0, 1280, 720));
    EXPECT_EQ(tiles->getTexture()->getTexParameters().wrapS, static_cast<unsigned>(eng::kTexRepeat));
    EXPECT_EQ(tiles->getPosition(), eng::Point(640, 360));
    // The 640 x 360 light picture is stretched over the window.
    EXPECT_FLOAT_EQ(light->getScaleX(), 2);
    EXPECT_FLOAT_EQ(light->getScaleY(), 2);
    runWith(layer);
    EXPECT_TRUE(testsupport::saveGalleryShot("background_layer"));
}

class ButtonTarget : public eng::Ref {
public:
    // Has the parameters that control_selector expects; the test needs just the number of calls.
    void clicked(eng::Ref*, unsigned) { ++clicks; }
    int clicks = 0;
};

TEST_F(WidgetsTest, StandardButtonHasItsTitleAndFiresOnTouchUpInside) {
    loadSheet("base_all.plist");
    ButtonTarget target;
    eng::ControlButton* button =
        standardButtonWithTitle("all_button_normal.png", "all_button_press.png", "Go", &target,
                                control_selector(ButtonTarget::clicked), eng::kControlEventTouchUpInside, -300);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTouchPriority(), -300);
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    // Were the pressed picture not set, the button might show the same sprite in both states, so
    // the two are compared.
    EXPECT_NE(button->getBackgroundSpriteForState(eng::kControlStateHighlighted),
              button->getBackgroundSpriteForState(eng::kControlStateNormal));
    eng::Label* title = nullptr;
    // The title is looked for among the button's direct children, because it is a label added
    // there.
    for (eng::Node* child : button->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) title = l;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Go");
    EXPECT_EQ(title->getZOrder(), 4);
    EXPECT_EQ(title->getColor(), eng::Color3B(230, 255, 192));
    EXPECT_EQ(title->getPosition(), eng::Point(100, 43));

    button->setPosition(400, 300);
    runWith(button);
    tap(eng::Point(400, 300));
    EXPECT_EQ(target.clicks, 1);
    // This point is 300 to the right of the button's position and outside it, so the count must
    // stay at 1.
    tap(eng::Point(700, 300));
    EXPECT_EQ(target.clicks, 1);

    // The normal picture is missing while the pressed one exists; one missing picture is enough
    // for the function to return null.
    EXPECT_EQ(standardButtonWithTitle("missing.png", "all_button_press.png", nullptr, &target,
                                      control_selector(ButtonTarget::clicked), eng::kControlEventTouchUpInside, 0),
              nullptr);
}

}  // namespace
}  // namespace screens
