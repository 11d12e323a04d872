// The hall's table view: takes its touches at its own touch priority
// (swallowing) and remembers where the last touch ended.
#pragma once

#include "engine/ui/TableView.h"

class MyTableView : public eng::TableView {
public:
    // Autoreleased, with the data source set and the cell positions and
    // content size computed; the owner sets delegate, direction, fill order,
    // position and priority. Null when the view cannot be made.
    static MyTableView* create(eng::TableViewDataSource* source, const eng::Size& size, eng::Node* container = nullptr);

    void registerWithTouchDispatcher() override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Where the last touch ended (world space).
    eng::Point m_tLastTouchEndPoint;
};
