/*
 * Builds a full-screen layer with a back button and a row of tabs, and moves the selection when a
 * tab is tapped. init() runs three overridable steps in a fixed order: body, tabs, then the strip,
 * which is sized from the first tab. The strip is a table that calls back into the layer for the
 * number, size and content of its cells, so m_tabs and m_nCurItemIdx decide what it shows. A tap
 * on another tab switches the highlight, stores the new index and ends in actionCallback(). The
 * layer owns one reference to each tab and gives it up on leaving the stage or on destruction.
 */
#include "pay/BaseMultiTabLayer.h"

#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/SpriteFrame.h"

namespace {

constexpr const char* kPayVipSheet = "pay_vip_scene.plist";

}  // namespace

// Divides the real frame width by the scaled design width. A design 1280 wide at scale 1.5 covers
// 1920 pixels, so a 1600 pixel frame gives about 0.83. A design size of zero yields 1 instead of a
// division by zero.
float BaseMultiTabLayer::visibleShareX() {
    eng::GLView* view = eng::GLView::getInstance();
    const float design = view->getDesignResolutionSize().width * view->getScaleX();
    return design > 0 ? view->getFrameSize().width / design : 1.0f;
}

float BaseMultiTabLayer::visibleShareY() {
    eng::GLView* view = eng::GLView::getInstance();
    const float design = view->getDesignResolutionSize().height * view->getScaleY();
    return design > 0 ? view->getFrameSize().height / design : 1.0f;
}


// ---- UnmovableTableView ----

UnmovableTableView* UnmovableTableView::create(eng::TableViewDataSource* source, const eng::Size& size,
                                               eng::Node* container) {
    auto* view = new UnmovableTableView();
    // The object is not in the autorelease pool yet, so a failed init has to delete it directly.
    if (!view->initWithViewSize(size, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->setDataSource(source);
    view->updateCellPositions();
    view->updateContentSize();
    return view;
}

// Works in view coordinates: cell position plus scroll offset. In a view 300 wide, a 100 wide cell
// whose left edge is at 250 ends at 350, so the offset drops by 50. A cell starting at -50 raises
// it by 50. An unchanged offset starts no animation.
void UnmovableTableView::showWholeCell(eng::TableView* table, eng::TableViewCell* cell, float cellWidth) {
    const float left = cell->getPositionX() + table->getContentOffset().x;
    const float right = left + cellWidth;
    const float width = table->getViewSize().width;
    eng::Point offset = table->getContentOffset();
    if (left < 0) offset.x -= left;
    else if (right > width) offset.x -= right - width;
    if (offset.x != table->getContentOffset().x) table->setContentOffset(offset, true);
}

// ---- BaseTab ----

BaseTab* BaseTab::create() {
    auto* tab = new BaseTab();
    if (!tab->init()) {
        delete tab;
        return nullptr;
    }
    return tab;  // retained: the tabbed layer lets it go
}

bool BaseTab::init() {
    if (!Sprite::init()) return false;
    m_pBackground = eng::Sprite::createWithSpriteFrameName("all_topbar2.png");
    // An empty sprite stands in for a missing frame, so the rest of the class can use
    // m_pBackground without a null check.
    if (!m_pBackground) m_pBackground = eng::Sprite::create();
    setContentSize(m_pBackground->getContentSize());
    const eng::Size size = getContentSize();
    const eng::Point centre(size.width / 2, size.height / 2);
    m_pBackground->setPosition(centre);
    addChild(m_pBackground, 0, kTagBackground);
    m_pSelectedLabel = eng::Label::create("", "Arial", 41.98f);
    m_pSelectedLabel->setColor(eng::Color3B(255, 215, 45));
    m_pSelectedLabel->setPosition(centre);
    addChild(m_pSelectedLabel, 1, kTagSelectedLabel);
    m_pNormalLabel = eng::Label::create("", "Arial", 41.98f);
    m_pNormalLabel->setColor(eng::Color3B(235, 210, 130));
    m_pNormalLabel->setPosition(centre);
    addChild(m_pNormalLabel, 1, kTagNormalLabel);
    // setSelected() returns early when the background already has the requested visibility. The
    // background must therefore be visible here, or the call below would leave both labels
    // showing.
    m_pBackground->setVisible(true);
    setSelected(false);
    return true;
}

void BaseTab::setTabLabel(const char* text, const char* selectedText) {
    m_pSelectedLabel->setString(text ? text : "");
    m_pNormalLabel->setString(selectedText ? selectedText : (text ? text : ""));
}

// The background's visibility is the selection state itself, and isSelected() reads it. Code that
// shows or hides the background directly would leave the labels out of step.
void BaseTab::setSelected(bool selected) {
    if (m_pBackground->isVisible() == selected) return;
    m_pBackground->setVisible(selected);
    m_pSelectedLabel->setVisible(selected);
    m_pNormalLabel->setVisible(!selected);
}

// ---- BaseMultiTabLayer ----

BaseMultiTabLayer* BaseMultiTabLayer::create(int unused) { return createInited<BaseMultiTabLayer>(unused); }

BaseMultiTabLayer::~BaseMultiTabLayer() { releaseTabs(); }

// Gives back the reference each tab has had since BaseTab::create(). Clearing the list makes a
// second call harmless, which matters because both onExit() and the destructor come here.
void BaseMultiTabLayer::releaseTabs() {
    for (Cell& cell : m_tabs) {
        if (cell.tab) cell.tab->release();
        cell.tab = nullptr;
    }
    m_tabs.clear();
}

bool BaseMultiTabLayer::init(int) {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    onInitMainBody();
    onAddTabs();
    onCreateTabsView();
    return true;
}

void BaseMultiTabLayer::onInitMainBody() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Sprites below and in BaseTab::init() look up frames by name, so the sheets are loaded before
    // any of them is made.
    frames->addSpriteFramesWithFile(kPayVipSheet);
    frames->addSpriteFramesWithFile("base_all.plist");
    if (eng::Sprite* background = eng::Sprite::create("all_background.jpg")) {
        background->setPosition(visible_area::center());
        addChild(background);
    }
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("base_all.pvr.ccz", 29);
    // A plain node replaces the batch if that cannot be created, so the calls below have a node to
    // work with either way.
    eng::Node* corners = batch ? static_cast<eng::Node*>(batch) : eng::Node::create();
    CTopBar::addPlainTop(this, corners, 1, kTagTopLine);
    addChild(corners);

    eng::MenuItemImage* back = eng::MenuItemImage::createWithFrames(
        "all_back_normal.png", "all_back_select.png", "", this, menu_selector(BaseMultiTabLayer::onBackClicked));
    m_pBackMenu = back ? eng::Menu::create(back, nullptr) : eng::Menu::create();
    m_pBackMenu->setPosition(0, 0);
    if (back) {
        // With the anchor at the top left, the offsets put the button's own corner 30 right of and
        // 5 below the visible corner.
        back->setAnchorPoint(eng::Point(0, 1));
        const eng::Point at = visible_area::topLeft();
        back->setPosition(at.x + 30, at.y - 5);
    }
    addChild(m_pBackMenu, 4, kTagBackMenu);

    // The result is in frame pixels, so the bar's height is scaled first: a frame 1080 high with a
    // bar of 100 at scale 1.5 leaves 930. If the bar's frame is missing, the full height is kept.
    const eng::Size frame = eng::GLView::getInstance()->getFrameSize();
    float barHeight = 0;
    if (eng::SpriteFrame* bar = eng::SpriteFrameCache::getInstance()->spriteFrameByName("all_topbase.png"))
        barHeight = bar->getOriginalSize().height;
    m_insideContentSize = eng::Size(frame.width, frame.height - barHeight * eng::GLView::getInstance()->getScaleY());
}

// Default of two tabs without text; a subclass overrides this to add its own. A tab that fails to
// create is left out.
void BaseMultiTabLayer::onAddTabs() {
    for (int i = 0; i < 2; ++i)
        if (BaseTab* tab = BaseTab::create()) addTab(tab);
}

void BaseMultiTabLayer::addTab(BaseTab* tab) {
    Cell cell;
    cell.tab = tab;
    addCell(cell);
}

void BaseMultiTabLayer::onCreateTabsView() {
    // The width follows the visible share: a share of 0.667 gives 1196, a share of 1 about 1793.
    const float stripWidth = visibleShareX() * 1196 / 0.667f;
    // Must come before the table is created, because the table gets its cell size from these two
    // fields through cellSizeForTable(). The first tab's size is used for every cell.
    if (!m_tabs.empty() && m_tabs[0].tab) {
        const eng::Size first = m_tabs[0].tab->getContentSize();
        m_fTabCellHeight = first.height;
        m_fTabWidth = first.width;
    }
    m_pTabsView = UnmovableTableView::create(this, eng::Size(stripWidth, m_fTabCellHeight));
    if (!m_pTabsView) return;
    m_pTabsView->setDirection(eng::ScrollViewDirection::Horizontal);
    m_pTabsView->setDelegate(this);
    m_pTabsView->setAnchorPoint(eng::Point(0, 0));
    const eng::Point top(visible_area::center().x, visible_area::topLeft().y);
    // The strip starts 18% of the visible width left of the centre, and its top edge touches the
    // top of the visible area.
    m_pTabsView->setPosition(top.x - 0.18f * visible_area::size().width, top.y - m_fTabCellHeight);
    addChild(m_pTabsView, 1);
    m_pTabsView->reloadData();
}

// Cells are narrower than the tabs, so each tab reaches into the next cell: a tab 300 wide gets a
// cell of 232.534.
eng::Size BaseMultiTabLayer::getTableCellSize() const { return eng::Size(m_fTabWidth - kTabOverlap, m_fTabCellHeight); }

eng::Size BaseMultiTabLayer::cellSizeForTable(eng::TableView*) { return getTableCellSize(); }

unsigned BaseMultiTabLayer::numberOfCellsInTableView(eng::TableView*) { return static_cast<unsigned>(m_tabs.size()); }

eng::TableViewCell* BaseMultiTabLayer::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    // Emptying a recycled cell does not destroy its tab, since m_tabs still holds a reference.
    if (cell) cell->removeAllChildrenWithCleanup(true);
    else cell = eng::TableViewCell::create();
    cell->setContentSize(getTableCellSize());
    if (idx < m_tabs.size() && m_tabs[idx].tab) {
        BaseTab* tab = m_tabs[idx].tab;
        // The tab may still sit in another cell, and a node can have just one parent. Detaching
        // without cleanup keeps it usable.
        tab->removeFromParentAndCleanup(false);
        tab->setAnchorPoint(eng::Point(0, 0));
        tab->setPosition(0, 0);
        // Selection is derived from the index again here, which also corrects tabs whose cell was
        // not on show when the selection changed.
        tab->setSelected(static_cast<int>(idx) == m_nCurItemIdx);
        cell->addChild(tab, 0, kTagTabInCell);
    }
    return cell;
}

void BaseMultiTabLayer::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    const int idx = static_cast<int>(cell->getIdx());
    if (idx == m_nCurItemIdx) return;
    // Uses the old index, so this must run before m_nCurItemIdx changes. The table may have no
    // cell for it at the moment, hence the null check.
    if (eng::TableViewCell* old = table->cellAtIndex(static_cast<unsigned>(m_nCurItemIdx)))
        if (auto* tab = dynamic_cast<BaseTab*>(old->getChildByTag(kTagTabInCell))) tab->setSelected(false);
    if (auto* tab = dynamic_cast<BaseTab*>(cell->getChildByTag(kTagTabInCell))) tab->setSelected(true);
    // Stored before actionCallback(), so that a subclass reading the current index there sees the
    // new tab.
    m_nCurItemIdx = idx;
    UnmovableTableView::showWholeCell(table, cell, getTableCellSize().width);
    actionCallback();
}

// The back menu and the strip get a number one lower than the layer's, so they come ahead of it,
// as the layer's onTouchBegan() accepts every touch. Priority 0 gives -1 for the layer and -2 for
// both.
void BaseMultiTabLayer::setItemsTouchPriority(int priority) {
    Layer::setTouchPriority(priority - 1);
    if (m_pBackMenu) m_pBackMenu->setTouchPriority(priority - 2);
    if (m_pTabsView) m_pTabsView->setTouchPriority(priority - 2);
}

void BaseMultiTabLayer::onBackClicked(eng::Ref* sender) { goBack(sender); }

// Shared by the back button and the back key. Removal may drop the last reference to the layer, so
// nothing may touch members after it. Without a parent the call does nothing.
void BaseMultiTabLayer::goBack(eng::Ref*) {
    if (getParent()) removeFromParentAndCleanup(true);
}

void BaseMultiTabLayer::onEnter() {
    Layer::onEnter();
    setItemsTouchPriority(getTouchPriority());
}

// After this the layer has no tabs, and getTab() returns null for every index. The sheet loaded in
// onInitMainBody() is dropped too, while base_all.plist stays loaded.
void BaseMultiTabLayer::onExit() {
    releaseTabs();
    Layer::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kPayVipSheet);
}
