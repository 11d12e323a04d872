/*
 * Shows the rows of a data source as cells in a scroll view, keeping cells just for the rows in
 * sight. The table is its own scroll delegate: each offset change reaches scrollViewDidScroll,
 * which works out the first and last visible row, moves cells outside them to cellsFreed_ and asks
 * the source for the rows that lack one. cellsUsed_ is sorted by index, indices_ mirrors its
 * indices, and each list holds one reference per cell. cellsPositions_ must be rebuilt before the
 * content size, and both before cells are placed.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

namespace eng {

// A source with rows of one size needs to override only cellSizeForTable; this default passes each
// row on to it.
Size TableViewDataSource::tableCellSizeForIndex(TableView* table, unsigned) { return cellSizeForTable(table); }

Size TableViewDataSource::cellSizeForTable(TableView*) { return Size(); }

TableView::TableView() = default;

TableView::~TableView() {
    for (TableViewCell* c : cellsUsed_) c->release();
    for (TableViewCell* c : cellsFreed_) c->release();
}

TableView* TableView::create(TableViewDataSource* source, const Size& size, Node* container) {
    TableView* t = createInited<TableView>(&TableView::initWithViewSize, size, container);
    if (!t) return nullptr;
    t->setDataSource(source);
    // updateContentSize reads the positions, so they come first. Its first run also sets the
    // offset, and that scroll notice fills the table with cells.
    t->updateCellPositions();
    t->updateContentSize();
    return t;
}

// The base call clears the delegate and sets the direction to Both, so both are set after it.
// oldDirection_ starts as None, which differs from the real direction and makes updateContentSize
// set the starting offset.
bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    ScrollView::setDelegate(this);
    oldDirection_ = ScrollViewDirection::None;
    vordering_ = TableViewVerticalFillOrder::TopDown;
    setDirection(ScrollViewDirection::Vertical);
    return true;
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (vordering_ == order) return;
    vordering_ = order;
    // Cells already placed carry positions worked out for the old order.
    if (!cellsUsed_.empty()) reloadData();
}

// Without a data source the count is 0, and callers rely on that to return or skip their loops
// before using dataSource_.
unsigned TableView::cellCount() { return dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0u; }

// Recycles each cell and starts again. Resetting oldDirection_ also puts the offset back to its
// starting place, so the scroll position is not kept.
void TableView::reloadData() {
    oldDirection_ = ScrollViewDirection::None;
    touchedCell_ = nullptr;
    std::vector<TableViewCell*> used;
    // Taking the list over first means the delegate calls in the loop cannot disturb the iteration
    // through cellsUsed_.
    used.swap(cellsUsed_);
    for (TableViewCell* cell : used) {
        if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
        cellsFreed_.push_back(cell);  // keeps the reference of the used list
        cell->reset();
        if (cell->getParent() == container_) container_->removeChild(cell, true);
    }
    indices_.clear();
    updateCellPositions();
    updateContentSize();
    if (cellCount() > 0) scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    if (!indices_.count(idx)) return nullptr;
    for (TableViewCell* c : cellsUsed_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

// Replaces the cell of one row. The old cell goes to the free list first, so the data source can
// dequeue and refill that very cell. An index at or past the row count is ignored.
void TableView::updateCellAtIndex(unsigned idx) {
    if (idx == TableViewCell::kInvalidIndex) return;
    const unsigned count = cellCount();
    if (count == 0 || idx >= count) return;
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) return;
    // The index is set before the cell is added, because addCellIfNecessary sorts and records it
    // by that index.
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

// The data source must already count the new row, since idx is checked against the new count.
void TableView::insertCellAtIndex(unsigned idx) {
    if (idx == TableViewCell::kInvalidIndex) return;
    const unsigned count = cellCount();
    if (count == 0 || idx >= count) return;
    // Cells from idx on move one place down.
    for (auto it = cellsUsed_.rbegin(); it != cellsUsed_.rend(); ++it) {
        TableViewCell* c = *it;
        // Going from the back keeps indices_ right. With cells 3, 4 and 5 and an insert at 3, 5
        // becomes 6, then 4 becomes 5, then 3 becomes 4. Going forward, 3 would become 4, and then
        // moving the old 4 would erase that entry. The break relies on cellsUsed_ being sorted.
        if (c->getIdx() < idx) break;
        indices_.erase(c->getIdx());
        setIndexForCell(c->getIdx() + 1, c);
        indices_.insert(c->getIdx());
    }
    updateCellPositions();
    updateContentSize();
    // Positions given in the loop above used the old layout. In TopDown order the cells before idx
    // move too, because y is measured from a content height that has changed.
    for (TableViewCell* c : cellsUsed_) setIndexForCell(c->getIdx(), c);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) return;
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::removeCellAtIndex(unsigned idx) {
    if (idx == TableViewCell::kInvalidIndex) return;
    const unsigned count = cellCount();
    // The count is already one lower, so idx may equal it: removing the last of five rows passes 4
    // with a count of 4.
    if (idx > count) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    moveCellOutOfSight(cell);
    // The data source holds one row less already: cells after idx move up.
    for (TableViewCell* c : cellsUsed_) {
        if (c->getIdx() > idx) {
            // Ascending order works here because idx itself was just freed: after removing 3, 4
            // moves to 3 and then 5 moves to 4.
            indices_.erase(c->getIdx());
            c->setIdx(c->getIdx() - 1);
            indices_.insert(c->getIdx());
        }
    }
    updateCellPositions();
    updateContentSize();
    for (TableViewCell* c : cellsUsed_) setIndexForCell(c->getIdx(), c);
}

// Takes the cell that has waited longest, or returns null when none is free, and the data source
// then makes its own. The caller gets no lasting reference; addCellIfNecessary retains the cell
// once it is shown.
TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty()) return nullptr;
    TableViewCell* cell = cellsFreed_.front();
    cellsFreed_.erase(cellsFreed_.begin());
    cell->autorelease();  // hands the list's reference to the caller's frame
    return cell;
}

// Stores running sums along the scroll axis, one entry more than there are rows. Heights of 40, 60
// and 50 give 0, 40, 100, 150, so row i spans entries i and i + 1 and the last entry is the total
// length.
void TableView::updateCellPositions() {
    const unsigned count = cellCount();
    cellsPositions_.assign(static_cast<std::size_t>(count) + 1, 0.0f);
    float pos = 0;
    for (unsigned i = 0; i < count; ++i) {
        cellsPositions_[i] = pos;
        const Size s = dataSource_->tableCellSizeForIndex(this, i);
        pos += direction_ == ScrollViewDirection::Horizontal ? s.width : s.height;
    }
    cellsPositions_[count] = pos;
}

void TableView::updateContentSize() {
    const unsigned count = cellCount();
    Size size;
    if (count > 0) {
        const float maxPosition = cellsPositions_[count];
        // The size across the scroll axis comes from row 0 alone.
        const Size first = dataSource_->tableCellSizeForIndex(this, 0);
        if (direction_ == ScrollViewDirection::Horizontal) size = Size(maxPosition, first.height);
        else size = Size(first.width, maxPosition);
    }
    setContentSize(size);
    if (oldDirection_ != direction_) {
        if (direction_ == ScrollViewDirection::Horizontal) setContentOffset(Point(0, 0));
        else setContentOffset(Point(0, minContainerOffset().y));
        oldDirection_ = direction_;
    }
}

// Measures from the start of the first row, before any flip for fill order. An index beyond the
// table gives the origin.
Point TableView::rawOffsetFromIndex(unsigned idx) {
    if (idx >= cellsPositions_.size()) return Point();
    if (direction_ == ScrollViewDirection::Horizontal) return Point(cellsPositions_[idx], 0);
    return Point(0, cellsPositions_[idx]);
}

// TopDown counts rows from the top while y grows upwards, so y is flipped to the cell's bottom
// edge. In the 40, 60, 50 example, with content 150 high, row 0 lands at 150 - 0 - 40 = 110 and
// row 2 at 150 - 100 - 50 = 0.
Point TableView::offsetFromIndex(unsigned idx) {
    Point offset = rawOffsetFromIndex(idx);
    const Size cellSize = dataSource_->tableCellSizeForIndex(this, idx);
    if (vordering_ == TableViewVerticalFillOrder::TopDown)
        offset.y = container_->getContentSize().height - offset.y - cellSize.height;
    return offset;
}

// Binary search over cellsPositions_. With 0, 40, 100, 150, an offset of 70 gives row 1, -5 gives
// row 0 and 200 gives -1. The size check also returns -1 when the source has grown since the
// positions were built.
long TableView::rawIndexFromOffset(const Point& offset) {
    const unsigned count = cellCount();
    if (count == 0 || cellsPositions_.size() < static_cast<std::size_t>(count) + 1) return -1;
    const float search = direction_ == ScrollViewDirection::Horizontal ? offset.x : offset.y;
    long low = 0;
    long high = static_cast<long>(count) - 1;
    while (high >= low) {
        const long index = low + (high - low) / 2;
        const float start = cellsPositions_[static_cast<std::size_t>(index)];
        const float end = cellsPositions_[static_cast<std::size_t>(index) + 1];
        // Both ends count as inside, so an offset on a border gives whichever neighbour is probed
        // first: 100 in that example gives row 1, not 2.
        if (search >= start && search <= end) return index;
        if (search < start) high = index - 1;
        else low = index + 1;
    }
    if (low <= 0) return 0;
    return -1;
}

// Takes a point in container space and flips y for TopDown. The result -1 is passed on for the
// caller to judge: scrolling takes the last row, a touch takes no cell.
long TableView::indexFromOffset(Point offset) {
    const long maxIdx = static_cast<long>(cellCount()) - 1;
    if (vordering_ == TableViewVerticalFillOrder::TopDown) offset.y = container_->getContentSize().height - offset.y;
    long index = rawIndexFromOffset(offset);
    if (index != -1) index = std::max(0L, std::min(index, maxIdx));
    return index;
}

// The delegate is told while the cell still has its index and parent. Clearing touchedCell_ keeps
// later touch events from acting on a recycled cell.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (touchedCell_ == cell) touchedCell_ = nullptr;
    auto it = std::find(cellsUsed_.begin(), cellsUsed_.end(), cell);
    if (it == cellsUsed_.end()) return;
    cellsUsed_.erase(it);
    cellsFreed_.push_back(cell);  // the used list's reference moves along
    // Done before reset, while the cell still carries the index it was recorded under.
    indices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

// Places the cell by its bottom-left corner and gives it the index, but leaves indices_ alone;
// callers keep that set in step.
void TableView::setIndexForCell(unsigned idx, TableViewCell* cell) {
    cell->setAnchorPoint(Point(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

// The reference depends on where the cell comes from: one in the free list brings that list's
// reference along, one in neither list is retained, and one already in use is left as it is.
void TableView::addCellIfNecessary(TableViewCell* cell) {
    // A reused cell handed out by dequeueCell may still be in the free list
    // when the data source made it again without dequeuing: take it out.
    auto freed = std::find(cellsFreed_.begin(), cellsFreed_.end(), cell);
    if (freed != cellsFreed_.end()) {
        cellsFreed_.erase(freed);
    } else if (std::find(cellsUsed_.begin(), cellsUsed_.end(), cell) == cellsUsed_.end()) {
        cell->retain();
    } else {
        return;
    }
    if (cell->getParent() != container_) container_->addChild(cell);
    // Inserting in index order keeps the lowest row in front and the highest at the back, which
    // the trimming in scrollViewDidScroll depends on.
    auto pos =
        std::upper_bound(cellsUsed_.begin(), cellsUsed_.end(), cell,
                         [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    cellsUsed_.insert(pos, cell);
    indices_.insert(cell->getIdx());
}

void TableView::scrollViewDidZoom(ScrollView*) {}

// Worked example for TopDown: ten rows of 50, a view of 200 and the offset at -300, the top. The
// upper edge is 300 + 200 = 500, flipped to 0, row 0. The lower edge is 300, flipped to 200, row
// 4. Rows 0 to 4 get cells, the last one merely touching the edge.
void TableView::scrollViewDidScroll(ScrollView*) {
    const unsigned count = cellCount();
    if (count == 0) return;
    if (tableDelegate_) tableDelegate_->scrollViewDidScroll(this);

    const float sx = container_->getScaleX() != 0 ? container_->getScaleX() : 1.0f;
    const float sy = container_->getScaleY() != 0 ? container_->getScaleY() : 1.0f;
    Point offset = getContentOffset() * -1.0f;
    // The offset is in view units and the rows in container units, so it is divided by the scale.
    // A scale of 0 counts as 1.
    offset = Point(offset.x / sx, offset.y / sy);
    const unsigned maxIdx = count - 1;

    if (vordering_ == TableViewVerticalFillOrder::TopDown) offset.y += viewSize_.height / sy;
    long start = indexFromOffset(offset);
    // Past the end of the rows, the last row stands in; before the start, the search already gives
    // row 0.
    if (start == -1) start = static_cast<long>(maxIdx);
    if (vordering_ == TableViewVerticalFillOrder::TopDown) offset.y -= viewSize_.height / sy;
    else offset.y += viewSize_.height / sy;
    offset.x += viewSize_.width / sx;
    long end = indexFromOffset(offset);
    if (end == -1) end = static_cast<long>(maxIdx);

    const unsigned startIdx = static_cast<unsigned>(start);
    const unsigned endIdx = static_cast<unsigned>(end);
    // Cells that left the view go to the free list.
    while (!cellsUsed_.empty() && cellsUsed_.front()->getIdx() < startIdx) moveCellOutOfSight(cellsUsed_.front());
    while (!cellsUsed_.empty() && (cellsUsed_.back()->getIdx() > endIdx || cellsUsed_.back()->getIdx() > maxIdx))
        moveCellOutOfSight(cellsUsed_.back());
    for (unsigned i = startIdx; i <= endIdx; ++i) {
        // Rows that already have a cell are skipped, so the data source is asked just for newly
        // visible ones.
        if (indices_.count(i)) continue;
        updateCellAtIndex(i);
    }
}

// One finger down marks and highlights the cell under it, if that row has one. A second finger
// means a pinch, so the highlight is taken back and no tap will follow.
bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!hasVisibleParents()) return false;
    const bool result = ScrollView::onTouchBegan(touch, event);
    if (touches_.size() == 1) {
        const Point point = container_->convertTouchToNodeSpace(touch);
        const long index = indexFromOffset(point);
        touchedCell_ = index == -1 ? nullptr : cellAtIndex(static_cast<unsigned>(index));
        if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    } else if (touchedCell_) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
    return result;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    // The base class runs first because it decides whether the finger has passed the drag
    // threshold. From then on the touch is a scroll and no longer a tap.
    ScrollView::onTouchMoved(touch, event);
    if (touchedCell_ && isTouchMoved()) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!isVisible()) return;
    if (touchedCell_) {
        TableViewCell* cell = touchedCell_;
        // Cleared before the delegate is called, so nothing the delegate triggers still finds a
        // touched cell.
        touchedCell_ = nullptr;
        Rect bb = cell->boundingBox();
        // The bounding box is in container coordinates while the touch location is in world space.
        // The parent is present because a cell that leaves the container through recycling or a
        // reload is dropped from touchedCell_.
        bb.origin = cell->getParent()->convertToWorldSpace(bb.origin);
        if (bb.containsPoint(touch->getLocation()) && tableDelegate_) {
            cell->retain();  // the delegate may reload the table
            tableDelegate_->tableCellUnhighlight(this, cell);
            tableDelegate_->tableCellTouched(this, cell);
            cell->release();
        }
    }
    ScrollView::onTouchEnded(touch, event);
}

// Takes back the highlight without reporting a tap.
void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    if (touchedCell_) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
}

}  // namespace eng
