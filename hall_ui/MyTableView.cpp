/*
 * Builds a table view over a data source, registers it for touches and notes where each touch
 * ended.
 */
#include "hall_ui/MyTableView.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

MyTableView* MyTableView::create(eng::TableViewDataSource* source, const eng::Size& size, eng::Node* container) {
    MyTableView* view = eng::createInited<MyTableView>(&MyTableView::initWithViewSize, size, container);
    if (!view) return nullptr;
    // The source must be set first, as the positions and content size are worked out from its
    // cells.
    view->setDataSource(source);
    view->updateCellPositions();
    view->updateContentSize();
    return view;
}

void MyTableView::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void MyTableView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // Stored first, so code the base handler calls reads the new point.
    m_tLastTouchEndPoint = touch->getLocation();
    TableView::onTouchEnded(touch, event);
}
