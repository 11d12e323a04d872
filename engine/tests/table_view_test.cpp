/*
 * Tests a table view that makes cells only for the rows in view and takes them back when they
 * scroll out. Rows acts as data source and delegate at once: the table asks it for sizes, counts
 * and cells, and reports touches and scrolling to it, which the tests read from its counters.
 * Touches are sent in world coordinates, so the tests first scroll a row into view and then take
 * its centre from the live cell. The remaining tests cover touch priorities, dragging, bouncing
 * back and the scissor box used for clipping.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/GLState.h"
#include "engine/tests/WidgetTest.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TableView.h"

namespace {

using namespace eng;

// The usual view is three rows high, 3 x 78 = 234, so the sums below work in whole rows.
constexpr float kRowW = 440, kRowH = 78;

// Rows of equal size; counts the cells it makes and reuses.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    unsigned count = 100;
    int created = 0;
    int reused = 0;
    std::vector<unsigned> touched;
    std::vector<unsigned> highlighted;
    int scrolls = 0;

    Size cellSizeForTable(TableView*) override { return Size(kRowW, kRowH); }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    // Asks the table for a retired cell first; dequeueCell gives null when there is none, and only
    // then is a new one made. The rows look alike, so the index is not needed to fill the cell.
    TableViewCell* tableCellAtIndex(TableView* table, unsigned) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++created;
        }
        cell->setContentSize(Size(kRowW, kRowH));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { highlighted.push_back(cell->getIdx()); }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
};

// A layer that claims every touch.
class Cover : public Layer {
public:
    ENG_CREATE_FUNC(Cover)
    bool onTouchBegan(Touch*, Event*) override { return true; }
};

// A table that cannot be dragged: its handlers are overridden.
class FixedTable : public TableView {
public:
    // Same steps as an ordinary create function, written out because the subclass needs its own.
    // The result is autoreleased, so a parent must keep it.
    static FixedTable* create(TableViewDataSource* source, const Size& size) {
        auto* t = new FixedTable();
        t->initWithViewSize(size);
        t->autorelease();
        t->setDataSource(source);
        return t;
    }
    // Left empty so that the content does not follow the finger. The handlers for the start and
    // end of a touch are inherited, which keeps taps working.
    void onTouchMoved(Touch*, Event*) override {}
};

class TableViewTest : public engtest::WidgetTest {
protected:
    // The world centre of the row when it is in view.
    static Point rowCentre(TableView* t, unsigned idx) {
        TableViewCell* c = t->cellAtIndex(idx);
        EXPECT_NE(c, nullptr) << idx;
        // EXPECT does not leave the function, so a missing cell must not be used. The point
        // returned is far outside the view, and a tap on it hits nothing.
        if (!c) return Point(-1000, -1000);
        return c->convertToWorldSpace(Point(kRowW / 2, kRowH / 2));
    }
    TableView* makeTable(Rows& rows, const Point& at = Point(100, 50)) {
        TableView* t = TableView::create(&rows, Size(kRowW, 3 * kRowH));
        t->setDelegate(&rows);
        t->setDirection(ScrollViewDirection::Vertical);
        t->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        t->setPosition(at);
        t->setTouchPriority(-129);
        scene_->addChild(t);
        // Comes last, so that the cells are built with the direction, order and data set above.
        t->reloadData();
        return t;
    }
};

TEST_F(TableViewTest, AHundredCellsAreMadeOnlyForTheViewAndReused) {
    Rows rows;
    TableView* t = makeTable(rows);
    EXPECT_EQ(t->getContentSize(), Size(kRowW, 100 * kRowH));
    // Top-down: row 0 at the top of the view.
    ASSERT_NE(t->cellAtIndex(0), nullptr);
    // Container y points up, so with top-down order row 0 has the highest position, 99 x 78 =
    // 7722.
    EXPECT_FLOAT_EQ(t->cellAtIndex(0)->getPositionY(), 99 * kRowH);
    // The view spans y 50 to 284, and the centre of its top row is half a row lower, at 245.
    EXPECT_FLOAT_EQ(rowCentre(t, 0).y, 50 + 3 * kRowH - kRowH / 2);
    EXPECT_EQ(t->cellAtIndex(10), nullptr);
    const std::size_t inView = t->usedCellCount();
    EXPECT_GE(inView, 3u);
    // Three rows fit exactly. A fourth is allowed for, as a neighbour may touch the edge of the
    // view.
    EXPECT_LE(inView, 4u);

    // Scroll through the whole table a row at a time.
    const float top = t->minContainerOffset().y;
    // The offset starts at 234 - 7800 = -7566 with row 0 on top. Adding 97 rows of 78 brings it to
    // 0, where the last three rows show.
    for (int r = 1; r <= 97; ++r) t->setContentOffset(Point(0, top + r * kRowH));
    EXPECT_NE(t->cellAtIndex(99), nullptr);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    EXPECT_LE(rows.created, 5);
    EXPECT_GT(rows.reused, 90);
    EXPECT_LE(t->usedCellCount(), 4u);
    // Cells waiting for reuse must not stay in the container, or they would still be drawn.
    EXPECT_EQ(t->getContainer()->getChildrenCount(), t->usedCellCount());

    // reloadData keeps the cells for reuse and builds the view again.
    const int before = rows.created;
    rows.count = 2;
    t->reloadData();
    // Two rows need fewer cells than were in use, so nothing new may be made.
    EXPECT_EQ(rows.created, before);
    EXPECT_EQ(t->usedCellCount(), 2u);
    EXPECT_EQ(t->getContentSize(), Size(kRowW, 2 * kRowH));
    EXPECT_NE(t->cellAtIndex(1), nullptr);
}

TEST_F(TableViewTest, ATapReportsTheTouchedIndexAndADragDoesNot) {
    Rows rows;
    TableView* t = makeTable(rows);
    tap(rowCentre(t, 1));
    EXPECT_EQ(rows.touched, std::vector<unsigned>{1});
    EXPECT_EQ(rows.highlighted, std::vector<unsigned>{1});

    // Scroll so that row 42 is in view, then tap it.
    t->setContentOffset(Point(0, t->minContainerOffset().y + 41 * kRowH));
    // The offset above moves 41 rows past the top, so row 41 is at the top edge and row 42 is the
    // second in view.
    tap(rowCentre(t, 42));
    EXPECT_EQ(rows.touched.back(), 42u);

    // A drag moves the content and touches no cell.
    const Point start = rowCentre(t, 42);
    // The drag goes 20 and then on to 50. Only the second step counts, so the content moves by 50
    // - 20 = 30.
    const float y0 = t->getContentOffset().y;
    touches()->touchBegan(1, start);
    touches()->touchMoved(1, start + Point(0, 20));
    touches()->touchMoved(1, start + Point(0, 50));
    touches()->touchEnded(1, start + Point(0, 50));
    EXPECT_EQ(rows.touched.size(), 2u);
    EXPECT_FLOAT_EQ(t->getContentOffset().y, y0 + 30);  // the first move only starts the drag

    // Outside the view nothing is touched.
    tap(Point(50, 60));
    // The point is level with the rows, but x 50 is left of the view, which begins at 100.
    EXPECT_EQ(rows.touched.size(), 2u);
}

TEST_F(TableViewTest, HiddenTablesAndHigherPrioritiesTakeNoTouches) {
    Rows rows;
    TableView* t = makeTable(rows);
    // Taken while the table is visible and used for all the taps below, so only visibility and
    // priority differ between them.
    const Point p = rowCentre(t, 0);
    t->setVisible(false);
    tap(p);
    t->setVisible(true);
    scene_->setVisible(false);  // a hidden parent hides the table too
    tap(p);
    scene_->setVisible(true);
    EXPECT_TRUE(rows.touched.empty());

    // A swallowing layer ahead of the table takes the touch.
    Cover* cover = Cover::create();
    cover->setTouchEnabled(true);
    // Lower numbers are asked first: -200 comes before the table's -129. At 0, further down, the
    // cover comes after the table and no longer takes the tap.
    cover->setTouchPriority(-200);
    scene_->addChild(cover);
    frame();
    tap(p);
    EXPECT_TRUE(rows.touched.empty());
    cover->setTouchPriority(0);
    tap(p);
    EXPECT_EQ(rows.touched, std::vector<unsigned>{0});
}

class Pressed : public Ref {
public:
    int count = 0;
    void onPress(Ref*, unsigned) { ++count; }
};

TEST_F(TableViewTest, TheTableDoesNotSwallowTouchesMeantForButtonsInItsCells) {
    Rows rows;
    TableView* t = makeTable(rows);
    // Puts the table ahead of the button at -129, so the table sees the touch first and must still
    // let it through.
    t->setTouchPriority(-130);
    auto* tex = new Texture2D("button", 40, 40, false);
    ControlButton* b = ControlButton::create(
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 40, 40))));
    tex->release();
    b->setAdjustBackgroundImage(false);
    b->setTouchPriority(-129);
    // Half of the row height is 39, so the button sits in the middle of the row. The tap below
    // uses the same point in cell space.
    b->setPosition(Point(28, 39));
    Pressed pressed;
    b->addTargetWithActionForControlEvents(&pressed, control_selector(Pressed::onPress), kControlEventTouchUpInside);
    t->cellAtIndex(0)->addChild(b);
    const Point p = t->cellAtIndex(0)->convertToWorldSpace(Point(28, 39));
    tap(p);
    EXPECT_EQ(pressed.count, 1);
    // A single tap reaches both the button and the row under it.
    EXPECT_EQ(rows.touched, std::vector<unsigned>{0});
}

TEST_F(TableViewTest, OverriddenTouchHandlersKeepTapsButNotDrags) {
    Rows rows;
    FixedTable* t = FixedTable::create(&rows, Size(kRowW, 3 * kRowH));
    t->setDelegate(&rows);
    t->setPosition(Point(0, 0));
    scene_->addChild(t);
    t->reloadData();
    const Point p = rowCentre(t, 2);
    const Point offset = t->getContentOffset();
    touches()->touchBegan(1, p);
    // The finger goes 60 up and returns to p before it is lifted. The offset must not change, and
    // the touch still counts as a tap on row 2.
    touches()->touchMoved(1, p + Point(0, 60));
    touches()->touchEnded(1, p);
    EXPECT_EQ(t->getContentOffset(), offset);
    EXPECT_EQ(rows.touched, std::vector<unsigned>{2});
}

TEST_F(TableViewTest, ReleasedDragDeceleratesAndBouncesBackInsideTheOffsets) {
    Rows rows;
    // Five rows are 390 high in a view of 234, so there is something to scroll, and the top lies
    // at 234 - 390 = -156.
    rows.count = 5;
    TableView* t = makeTable(rows);
    const float top = t->minContainerOffset().y;  // row 0 at the top
    EXPECT_FLOAT_EQ(t->getContentOffset().y, top);
    // Drag down past the top: the content follows, then bounces back.
    const Point p = rowCentre(t, 0);
    touches()->touchBegan(1, p);
    // This first step only starts the drag, and the next one moves the content 60 further down,
    // past the top.
    touches()->touchMoved(1, p + Point(0, -10));
    touches()->touchMoved(1, p + Point(0, -70));
    touches()->touchEnded(1, p + Point(0, -70));
    EXPECT_LT(t->getContentOffset().y, top);
    Director::getInstance()->advance(2.0);
    EXPECT_FLOAT_EQ(t->getContentOffset().y, top);
    // The delegate hears about the steps of the way back, not just about the final position.
    EXPECT_GT(rows.scrolls, 5);
}

TEST_F(TableViewTest, ClippingSetsTheScissorBoxWhileTheViewDraws) {
    Rows rows;
    TableView* t = makeTable(rows, Point(10, 20));
    EXPECT_EQ(t->getViewRect(), Rect(10, 20, kRowW, 3 * kRowH));
    Rect clip;
    EXPECT_TRUE(t->getCanvasClipRect(clip));
    // The canvas rectangle is in the table's own coordinates, so it begins at 0, 0, while the
    // scissor box below includes the position (10, 20).
    EXPECT_EQ(clip, Rect(0, 0, kRowW, 3 * kRowH));

    GLState* gl = GLState::getInstance();
    // Clears state that earlier drawing may have left, so the scissor test is off when the view
    // starts to draw.
    gl->reset();
    t->beforeDraw();
    EXPECT_TRUE(gl->isEnabled(gl::kScissorTest));
    EXPECT_EQ(gl->getScissorBox(), Rect(10, 20, kRowW, 3 * kRowH));
    t->afterDraw();
    // The test is off again because it was off before, not because drawing always turns it off.
    // The nested case below shows the difference.
    EXPECT_FALSE(gl->isEnabled(gl::kScissorTest));

    // Inside an outer clip the box is the intersection, and the outer one
    // comes back afterwards.
    gl->enable(gl::kScissorTest);
    gl->scissor(0, 0, 100, 100);
    t->beforeDraw();
    // The view begins at (10, 20) and the outer box ends at (100, 100), which leaves 90 x 80.
    EXPECT_EQ(gl->getScissorBox(), Rect(10, 20, 90, 80));
    t->afterDraw();
    EXPECT_EQ(gl->getScissorBox(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(gl->isEnabled(gl::kScissorTest));
    frame();  // a visit leaves the matrix stack as it was
    EXPECT_EQ(gl->matrixDepth(), 1u);
    // The outer scissor is still on at this point and the state object is shared, so it is reset
    // for the tests that follow.
    gl->reset();
}

}  // namespace
