// The modal list of VIP privileges read from the downloaded privilege.json,
// and the straight coloured line the pay pages use as a rule.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/ui/TableView.h"

class VipPrivilegeLayer : public eng::LayerColor, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    struct MyData {
        std::string title;
        std::string description;
    };
    static constexpr const char* kFileName = "privilege.json";
    static constexpr const char* kDownloaded = "VipPrivilegeLayer::onPrivilegeResponsed";
    static constexpr int kTagDescription = 112;
    static constexpr int kTagBackground = 110;
    static constexpr int kTagTitle = 111;

    static VipPrivilegeLayer* create(int touchPriority);
    using eng::LayerColor::init;
    virtual bool init(int touchPriority);

    // Reads the entries from the writable folder; a missing, unreadable or
    // malformed file leaves the list empty.
    void loadPrivilegeConfig();
    void onPrivilegeResponsed(void*);
    void onClose(eng::Ref*);
    void keyBackClicked() override;
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    eng::Size tableCellSizeForIndex(eng::TableView* table, unsigned idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView*) override { return static_cast<unsigned>(m_entries.size()); }
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

    void onEnter() override;
    void onExit() override;

    const std::vector<MyData>& getEntries() const { return m_entries; }
    eng::TableView* getListView() const { return m_pList; }

private:
    int descriptionHeight(unsigned idx);

    std::vector<MyData> m_entries;
    std::map<unsigned, int> m_heights;
    eng::TableView* m_pList = nullptr;
};

// A straight line across the node's content size: its length is the width,
// its thickness the height, drawn in an opaque colour.
class LineSprite : public eng::DrawNode {
public:
    static LineSprite* create(const eng::Size& size);
    // The colour bytes, set by the creator before the first frame.
    unsigned char m_r = 255, m_g = 255, m_b = 255;
    void setLineColor(unsigned char r, unsigned char g, unsigned char b);
    // The line's end points in the node's space.
    eng::Point lineFrom() const;
    eng::Point lineTo() const;

private:
    void redraw();
};
