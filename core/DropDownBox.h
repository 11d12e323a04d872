// The list of remembered accounts that drops down under the login panel's
// name field: one row per account with a delete button. Picking a row
// reports the account and closes the list; deleting a row forgets the
// account in storage and shrinks the list.
#pragma once

#include <string>

#include "core/UserData.h"
#include "engine/Layer.h"
#include "engine/ui/TableView.h"

namespace eng {
class Sprite;
}

class OnDropDownBoxListener {
public:
    virtual void onDropDownBox(const char* userName, bool passwordSaved, const char* password) = 0;
    virtual void onDeleteItem(eng::Size& newSize) = 0;
    virtual void onDeleteItemName(const char* userName) = 0;

protected:
    ~OnDropDownBoxListener() = default;
};

class DropDownBox : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagTable = 2;
    static constexpr int kTagRowName = 123;
    static constexpr int kTagRowDelete = 124;
    static constexpr float kWidth = 440;
    static constexpr float kRowHeight = 78;
    static constexpr float kTableRowHeight = 68;
    static constexpr int kMaxVisibleRows = 3;

    // records: at least UserData::kMaxAccounts records owned by the caller,
    // filled with the remembered accounts and changed in place by deletions.
    static DropDownBox* create(OnDropDownBoxListener* listener, _tagUSERLIST_USER20* records);
    virtual bool init(OnDropDownBoxListener* listener, _tagUSERLIST_USER20* records);

    // The list at p, its table at p - 1 (reloaded), the rows' buttons at p - 2.
    void setTouchPriority(int priority) override;
    // Claims a touch only inside the list.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // The delete button of a row.
    void deleteItem(eng::Ref* sender, unsigned event);

    // ---- table
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void scrollViewDidScroll(eng::ScrollView* view) override;

    int getCount() const { return m_nCount; }
    eng::Sprite* getScrollBar() const { return m_pScrollBar; }

    // Rows shown for a number of accounts: 1 to 3.
    static int visibleRows(int count);

private:
    using Layer::init;
    // Background and table for r visible rows, at the z orders given.
    bool buildFrame(int rows, int backgroundZ, int tableZ, int tablePriority);

    int m_nCount = 0;
    _tagUSERLIST_USER20* m_pRecords = nullptr;
    OnDropDownBoxListener* m_pListener = nullptr;
    eng::Sprite* m_pScrollBar = nullptr;
};
