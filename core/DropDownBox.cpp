/*
 * Shows the stored accounts as a drop-down list in which a row can be picked or deleted. The
 * caller's record array is kept by pointer and serves the rows, the picking and the deleting, so
 * it must outlive the list and have room for kMaxAccounts records. init fills it and has
 * buildFrame make the background and table; deleteItem changes the array and builds them again at
 * the new height. Picking a row reports the account to the listener and then removes the list.
 */
#include "core/DropDownBox.h"

#include <algorithm>
#include <cstring>

#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/TwoPhase.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall_ui/MyTableView.h"

namespace {

// A record's name: at most 31 bytes of its field.
std::string nameOf(const _tagUSERLIST_USER20& record) {
    // strnlen stops the read at the limit when the field holds no NUL.
    return std::string(record.szUsername, strnlen(record.szUsername, 31));
}

}  // namespace

DropDownBox* DropDownBox::create(OnDropDownBoxListener* listener, _tagUSERLIST_USER20* records) {
    return createInited<DropDownBox>(listener, records);
}

// An empty list still gets the height of one row; beyond kMaxVisibleRows the list stops growing
// and the table scrolls.
int DropDownBox::visibleRows(int count) { return std::min(std::max(count, 1), kMaxVisibleRows); }

bool DropDownBox::init(OnDropDownBoxListener* listener, _tagUSERLIST_USER20* records) {
    if (!Layer::init() || !records) return false;
    m_pListener = listener;
    m_pRecords = records;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("h_info_dialog.plist");
    // buildFrame needs this picture for its background, so init gives up before anything is built.
    if (!eng::SpriteFrameCache::getInstance()->spriteFrameByName("all_box2.png")) return false;

    int lastUserId = 0;
    m_nCount = 0;
    UserData::getUserList20(m_nCount, lastUserId, m_pRecords);
    // The count bounds every index into the record array by row, so it is forced into the range
    // the array can hold.
    m_nCount = std::min(std::max(m_nCount, 0), UserData::kMaxAccounts);
    const int rows = visibleRows(m_nCount);

    m_pScrollBar = eng::Sprite::createWithSpriteFrameName("h_login_scrollbar.png");
    if (m_pScrollBar) {
        // Anchored at its top right corner, the bar keeps its upper end in place when
        // scrollViewDidScroll shortens it.
        m_pScrollBar->setAnchorPoint(eng::Point(1, 1));
        m_pScrollBar->setPosition(kWidth, 259);
        m_pScrollBar->setVisible(false);
        addChild(m_pScrollBar, 5);
    }
    if (!buildFrame(rows, 3, 4, -129)) return false;
    setContentSize(eng::Size(kWidth, rows * kRowHeight));
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

// Creates both new parts before touching the old ones, so a failure leaves the previous frame in
// place. On the first call there is nothing to remove.
bool DropDownBox::buildFrame(int rows, int backgroundZ, int tableZ, int tablePriority) {
    eng::Scale9Sprite* background = eng::Scale9Sprite::createWithSpriteFrameName("all_box2.png");
    if (!background) return false;
    background->setAnchorPoint(eng::Point(0, 0));
    background->setPosition(0, 0);
    background->setPreferredSize(eng::Size(kWidth, rows * kRowHeight));
    MyTableView* table = MyTableView::create(this, eng::Size(kWidth, rows * kTableRowHeight));
    if (!table) return false;
    table->setDirection(eng::ScrollViewDirection::Vertical);
    table->setDelegate(this);
    table->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    table->setPosition(7, 12);

    // The old parts may be in the middle of a touch (a row's own button):
    // they go at the end of the frame, not now.
    for (int tag : {kTagBackground, kTagTable}) {
        if (eng::Node* old = getChildByTag(tag)) {
            // This extra reference keeps the node alive through removeFromParent; autorelease
            // gives it back later.
            old->retain();
            old->autorelease();
            old->removeFromParent();
        }
    }
    addChild(background, backgroundZ, kTagBackground);
    addChild(table, tableZ, kTagTable);
    table->setTouchMode(eng::TouchMode::OneByOne);
    table->setTouchPriority(tablePriority);
    // Loading the rows asks this object for the count and the names, so m_nCount and the records
    // must be up to date before buildFrame is called.
    table->reloadData();
    return true;
}

// Lower numbers get a touch first: at -200 for the list, the table gets -201 and the delete
// buttons -202, so a button wins over its row. The layer's own priority must be set before the
// reload, because the cells read it there.
void DropDownBox::setTouchPriority(int priority) {
    Layer::setTouchPriority(priority);
    if (auto* table = dynamic_cast<eng::TableView*>(getChildByTag(kTagTable))) {
        table->setTouchPriority(priority - 1);
        table->reloadData();
    }
}

bool DropDownBox::onTouchBegan(eng::Touch* touch, eng::Event*) {
    return getWorldBoundingBox().containsPoint(touch->getLocation());
}

eng::Size DropDownBox::cellSizeForTable(eng::TableView*) { return eng::Size(kWidth, kRowHeight); }

unsigned DropDownBox::numberOfCellsInTableView(eng::TableView*) { return static_cast<unsigned>(m_nCount); }

// Cells are reused as the table scrolls. The fixed parts are made once, while the name and the
// button's priority are set on each call, since a reused cell still carries those of its former
// row.
eng::TableViewCell* DropDownBox::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = eng::TableViewCell::create();
        cell->setContentSize(eng::Size(kWidth, kRowHeight));
        eng::Label* name = eng::Label::create("", "Arial", 28);
        name->setColor(eng::Color3B(0, 0, 0));
        name->setAnchorPoint(eng::Point(0, 0.5f));
        name->setPosition(70, 45);
        cell->addChild(name, 0, kTagRowName);
        if (eng::ControlButton* remove = standardButtonWithTitle(
                "all_delete.png", "all_deletelight.png", nullptr, this, control_selector(DropDownBox::deleteItem),
                eng::kControlEventTouchUpInside, getTouchPriority() - 2)) {
            remove->setAnchorPoint(eng::Point(0.5f, 0.5f));
            remove->setPosition(28, 45);
            cell->addChild(remove, 1, kTagRowDelete);
        }
        if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("h_login_splitline.png")) {
            line->setAnchorPoint(eng::Point(0, 0));
            line->setPosition(2, 10);
            line->setScaleX(2);
            cell->addChild(line);
        }
    }
    if (auto* remove = dynamic_cast<eng::ControlButton*>(cell->getChildByTag(kTagRowDelete)))
        remove->setTouchPriority(getTouchPriority() - 2);
    if (auto* name = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagRowName)))
        name->setString(idx < static_cast<unsigned>(m_nCount) ? nameOf(m_pRecords[idx]) : "");
    return cell;
}

// Finds the account by the name shown in the row, not by the row's index; the first record with
// that name is used.
void DropDownBox::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    if (m_pListener) {
        HallInterface::recordHallEvent(kHallEventAccountPicked);
        auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagRowName));
        const std::string shown = label ? label->getString() : "";
        for (int i = 0; i < UserData::kMaxAccounts; ++i) {
            const _tagUSERLIST_USER20& record = m_pRecords[i];
            if (nameOf(record) != shown) continue;
            // The length is bounded by the field, which may be full without a closing NUL.
            const std::string password(record.szPassword, strnlen(record.szPassword, sizeof record.szPassword));
            m_pListener->onDropDownBox(shown.c_str(), record.nSavePassword == 1, password.c_str());
            break;
        }
    }
    // The table is still handling this touch: the list goes at the end of
    // the frame.
    retain();
    autorelease();
    removeFromParent();
}

// The button knows no index: its parent is the row, the row's label gives the name, and the name
// leads to the record.
void DropDownBox::deleteItem(eng::Ref* sender, unsigned) {
    std::string name;
    if (auto* button = dynamic_cast<eng::Node*>(sender)) {
        if (eng::Node* row = button->getParent()) {
            if (auto* label = dynamic_cast<eng::Label*>(row->getChildByTag(kTagRowName))) name = label->getString();
        }
    }
    int found = -1;
    for (int i = 0; i < m_nCount; ++i) {
        if (nameOf(m_pRecords[i]) == name) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        // Closes the gap: deleting index 1 of 3 copies record 2 into slot 1, and slot 2 is then
        // cleared. Without the clearing, tableCellTouched, which searches all kMaxAccounts slots,
        // could still find the leftover copy.
        for (int i = found; i + 1 < m_nCount; ++i) m_pRecords[i] = m_pRecords[i + 1];
        std::memset(&m_pRecords[m_nCount - 1], 0, sizeof m_pRecords[0]);
        UserData::deleteUser(name.c_str());
        --m_nCount;
        if (m_nCount == 0) m_pRecords[0].nUserID = 0;
        const int rows = visibleRows(m_nCount);
        // Comes after the count is lowered, because the new table reads it. Both parts share depth
        // 0 here, so the table stays on top only by being added after the background.
        buildFrame(rows, 0, 0, getTouchPriority() - 1);
        eng::Size size(kWidth, rows * kRowHeight);
        // The list claims touches only inside itself: keep it the size shown.
        setContentSize(size);
        if (m_pListener) m_pListener->onDeleteItem(size);
    }
    // Sent after onDeleteItem, and also when no record matched the name.
    if (m_pListener) m_pListener->onDeleteItemName(name.c_str());
}

void DropDownBox::scrollViewDidScroll(eng::ScrollView* view) {
    if (!m_pScrollBar || !view) return;
    eng::Node* container = view->getContainer();
    const float contentHeight = container ? container->getContentSize().height : 0;
    // Content that fits needs no bar; leaving here also keeps a zero height out of the division
    // below.
    if (!container || contentHeight <= view->getViewSize().height) {
        m_pScrollBar->setVisible(false);
        return;
    }
    // The container's y is negative while scrolled: at -300 with a content height of 900 the scale
    // is 1 - 300/900, about 0.67. Pulled past the end to +90 it would be 1.1, which the minimum
    // holds at 1.
    m_pScrollBar->setScaleY(std::min(1.0f, 1 - (-container->getPositionY()) / contentHeight));
}
