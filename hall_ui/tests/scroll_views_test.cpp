// The hall's own scroll views: the at-rest flag of MyScrollView's scroll
// notices through a drag and its bounce back, an animated move replaced by
// the next, and CCRoomScrollView's offset bounds.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/TouchDispatcher.h"
#include "hall_ui/MyScrollView.h"
#include "tests/support/ScreensTest.h"

namespace {

// Flags are kept in arrival order, because the drag test looks for the first false and then checks
// what follows it.
class Notices : public MyScrollViewDelegate {
public:
    void myScrollViewDidScroll(MyScrollView*, bool atRest) override { rest.push_back(atRest); }
    void myScrollViewDidZoom(MyScrollView*) override { ++zooms; }
    std::vector<bool> rest;
    int zooms = 0;
};

class ScrollViewsTest : public screens::ScreensTest {
protected:
    // A 200 x 200 horizontal view at (100, 100) over a 600-wide container.
    MyScrollView* shownView() {
        MyScrollView* view = MyScrollView::create(eng::Size(200, 200));
        view->setDirection(MyScrollViewDirection::Horizontal);
        // A 600-wide container in a 200-wide view leaves offsets from -400 to 0 in range, so the
        // -300 and -100 used below are both inside it.
        view->setContentSize(eng::Size(600, 200));
        view->setPosition(100, 100);
        view->setDelegate(&notices_);
        runWith(view);
        return view;
    }
    Notices notices_;
};

TEST_F(ScrollViewsTest, ADragIsAtRestAtEveryStepAndTheBounceOnlyAtItsEnd) {
    MyScrollView* view = shownView();
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    touches->touchBegan(1, eng::Point(150, 200));
    // Five moves from 170 to 250 drag the content 100 to the right of where the touch began. The
    // content starts at its left edge, so the offset becomes positive.
    for (int x = 170; x <= 250; x += 20) touches->touchMoved(1, eng::Point(static_cast<float>(x), 200));
    ASSERT_FALSE(notices_.rest.empty());
    for (bool atRest : notices_.rest) EXPECT_TRUE(atRest);
    EXPECT_GT(view->getContentOffset().x, 0) << "dragged past the left edge";

    // Dropping the drag's flags leaves only those sent after the finger lifts.
    notices_.rest.clear();
    touches->touchEnded(1, eng::Point(250, 200));
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(view->getContentOffset().x, 0) << "bounced back to the edge";
    // Deceleration steps (at rest), then the bounce: moving on every frame, at rest once at its end.
    const auto firstMoving = std::find(notices_.rest.begin(), notices_.rest.end(), false);
    ASSERT_NE(firstMoving, notices_.rest.end());
    EXPECT_TRUE(notices_.rest.back());
    // One true from the first false onwards, together with the true at the back, means that it is
    // the last notice and that nothing in between claimed rest.
    EXPECT_EQ(std::count(firstMoving, notices_.rest.end(), true), 1);
    EXPECT_GT(std::count(firstMoving, notices_.rest.end(), false), 2);

    // The scale is already 1, so setting it again must not reach the delegate.
    view->setZoomScale(1.0f);
    EXPECT_EQ(notices_.zooms, 0) << "no zoom without a change";
}

TEST_F(ScrollViewsTest, AnAnimatedMoveReplacesTheOneUnderWay) {
    MyScrollView* view = shownView();
    // Whatever else moves the container goes too.
    view->getContainer()->runAction(eng::MoveBy::create(1.0f, eng::Point(-400, 0)));
    view->setContentOffsetInDuration(eng::Point(-300, 0), 1.0f);
    frame();
    view->setContentOffsetInDuration(eng::Point(-100, 0), 0.2f);
    // The frames run on well after the short move, so an older action still pulling at the
    // container would show in the final offset.
    for (int i = 0; i < 90; ++i) frame();
    EXPECT_EQ(view->getContentOffset(), eng::Point(-100, 0));
    EXPECT_TRUE(notices_.rest.back());
}

TEST_F(ScrollViewsTest, TheRoomScrollViewBoundsItsOffsetFromTheTop) {
    CCRoomScrollView* view = CCRoomScrollView::create(eng::Size(100, 100));
    ASSERT_NE(view, nullptr);
    view->setDirection(CCRoomScrollViewDirection::Vertical);
    view->setContentSize(eng::Size(100, 300));
    EXPECT_EQ(view->minContainerOffset(), eng::Point(0, 0));
    // 300 of content less 100 of view gives the upper bound of 200.
    EXPECT_EQ(view->maxContainerOffset(), eng::Point(0, 200));
    for (const auto& [from, to] : {std::pair<float, float>{250, 200}, {-50, 0}, {120, 120}}) {
        view->setContentOffset(eng::Point(0, from));
        // Without animation the offset is corrected at once and can be read on the next line: 250
        // falls to 200, -50 rises to 0 and 120 stays.
        view->relocateContainer(false);
        EXPECT_EQ(view->getContentOffset().y, to) << from;
    }
    view->registerScriptHandler(7, CCRoomScrollView::kScriptScroll);
    EXPECT_EQ(view->getScriptHandler(CCRoomScrollView::kScriptScroll), 7);
    view->unregisterScriptHandler(CCRoomScrollView::kScriptScroll);
    // 0 stands for no handler, so a registered handler needs another number.
    EXPECT_EQ(view->getScriptHandler(CCRoomScrollView::kScriptScroll), 0);
}

}  // namespace
