// A full-screen layer with a stretched top bar, a back button and a strip of
// tabs under the top edge; a subclass supplies the tabs and the body each
// tab shows. Also the table view that cannot be dragged, used by the tab
// strip and by fixed lists elsewhere.
#pragma once

#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/ui/TableView.h"

// A table view whose content does not follow the finger; taps on cells
// still reach the delegate.
class UnmovableTableView : public eng::TableView {
public:
    static UnmovableTableView* create(eng::TableViewDataSource* source, const eng::Size& size,
                                      eng::Node* container = nullptr);
    void onTouchMoved(eng::Touch*, eng::Event*) override {}
    // Scrolls a horizontal table (animated) just enough to show the whole
    // cell when it sticks out on the left or on the right.
    static void showWholeCell(eng::TableView* table, eng::TableViewCell* cell, float cellWidth);
};

// One tab: a background shown when selected and two labels.
class BaseTab : public eng::Sprite {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagSelectedLabel = 2;
    static constexpr int kTagNormalLabel = 3;
    // Created retained; the tabbed layer holding it lets it go when it
    // leaves the stage.
    static BaseTab* create();
    bool init() override;
    void setTabLabel(const char* text, const char* selectedText = nullptr);
    eng::Label* getTabLabel(bool selected) const { return selected ? m_pSelectedLabel : m_pNormalLabel; }
    void setSelected(bool selected);
    bool isSelected() const { return m_pBackground && m_pBackground->isVisible(); }

private:
    eng::Sprite* m_pBackground = nullptr;
    eng::Label* m_pSelectedLabel = nullptr;
    eng::Label* m_pNormalLabel = nullptr;
};

class BaseMultiTabLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    struct Cell {
        BaseTab* tab = nullptr;
    };
    static constexpr int kTagBackMenu = 6;
    static constexpr int kTagTopLine = 1234;
    static constexpr int kTagTabInCell = 123;
    // Neighbouring tabs overlap by this much.
    static constexpr float kTabOverlap = 67.466f;

    static BaseMultiTabLayer* create(int unused);
    using eng::Layer::init;
    virtual bool init(int unused);
    virtual void onBackClicked(eng::Ref* sender);
    virtual void goBack(eng::Ref* sender);

    // Tab strip.
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

    virtual void actionCallback() {}
    virtual void onAddTabs();
    virtual void onInitMainBody();
    virtual void onCreateTabsView();
    virtual void setItemsTouchPriority(int priority);
    virtual int getCurItemIdx() const { return m_nCurItemIdx; }
    virtual void setCurItemIdx(int idx) { m_nCurItemIdx = idx; }
    virtual eng::Size getTableCellSize() const;
    virtual void addCell(const Cell& cell) { m_tabs.push_back(cell); }
    virtual void addTab(BaseTab* tab);
    virtual int getCurTabIndex() const { return m_nCurItemIdx; }
    virtual eng::Size getInsideContentSize() const { return m_insideContentSize; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override { goBack(nullptr); }
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    // The visible share of the design width and height (1 on a screen of the
    // design's shape).
    static float visibleShareX();
    static float visibleShareY();

    UnmovableTableView* getTabsView() const { return m_pTabsView; }
    std::size_t getTabCount() const { return m_tabs.size(); }
    BaseTab* getTab(std::size_t i) const { return i < m_tabs.size() ? m_tabs[i].tab : nullptr; }

    BaseMultiTabLayer() = default;
    ~BaseMultiTabLayer() override;

protected:

    std::vector<Cell> m_tabs;
    int m_nCurItemIdx = 0;
    float m_fTabCellHeight = 0;
    float m_fTabWidth = 0;
    UnmovableTableView* m_pTabsView = nullptr;
    eng::Size m_insideContentSize;
    eng::Menu* m_pBackMenu = nullptr;

private:
    void releaseTabs();
};
