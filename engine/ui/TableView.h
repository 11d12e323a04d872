// A scroll view of rows (or columns) of cells made on demand by a data
// source. Only the cells in view exist; cells that scroll out of view are
// kept for reuse (dequeueCell). Vertical tables fill from the top by
// default, like the screens use them.
#pragma once

#include <set>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = 0xFFFFFFFFu;
    ENG_CREATE_FUNC(TableViewCell)

    unsigned getIdx() const { return idx_; }
    void setIdx(unsigned idx) { idx_ = idx; }
    // Forgets the index (when the cell is put away for reuse).
    void reset() { idx_ = kInvalidIndex; }

private:
    unsigned idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Size of the cell at idx; by default cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, unsigned idx);
    virtual Size cellSizeForTable(TableView* table);
    // A cell for idx: a reused one from dequeueCell or a new autoreleased one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override {}
    void scrollViewDidZoom(ScrollView*) override {}
    // A touch that began and ended on the cell without dragging.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    // The cell leaves the view and is kept for reuse.
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

enum class TableViewVerticalFillOrder { TopDown = 0, BottomUp = 1 };

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    TableView();
    ~TableView() override;
    // Autoreleased; its cell positions and content size are computed
    // (call reloadData to make the cells).
    static TableView* create(TableViewDataSource* source, const Size& size, Node* container = nullptr);
    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* s) { dataSource_ = s; }
    TableViewDelegate* getDelegate() const { return tableDelegate_; }
    void setDelegate(TableViewDelegate* d) { tableDelegate_ = d; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return vordering_; }

    // Rebuilds the cells in view from the data source; the previous cells
    // are kept for reuse.
    void reloadData();
    void updateCellAtIndex(unsigned idx);
    void insertCellAtIndex(unsigned idx);
    void removeCellAtIndex(unsigned idx);
    // A cell put away for reuse (autoreleased), or null.
    TableViewCell* dequeueCell();
    // The cell at idx when it is in view, else null.
    TableViewCell* cellAtIndex(unsigned idx) const;
    std::size_t usedCellCount() const { return cellsUsed_.size(); }
    std::size_t freeCellCount() const { return cellsFreed_.size(); }

    // ScrollViewDelegate of its own scroll view: lays out the cells in view.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    long indexFromOffset(Point offset);
    long rawIndexFromOffset(const Point& offset);
    Point offsetFromIndex(unsigned idx);
    Point rawOffsetFromIndex(unsigned idx);
    void updateContentSize();
    void updateCellPositions();
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(unsigned idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    unsigned cellCount();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewVerticalFillOrder vordering_ = TableViewVerticalFillOrder::TopDown;
    ScrollViewDirection oldDirection_ = ScrollViewDirection::None;
    TableViewCell* touchedCell_ = nullptr;    // one of the used cells
    std::vector<TableViewCell*> cellsUsed_;   // retained, sorted by index
    std::vector<TableViewCell*> cellsFreed_;  // retained
    std::set<unsigned> indices_;
    std::vector<float> cellsPositions_;
};

}  // namespace eng
