/*
 * Sets up a window-sized layer that takes touches one by one. setBackground stores a rectangle in
 * the panel's own coordinates, and onTouchBegan claims or declines each touch by it.
 */
#include "hall_ui/UnTouchedLayer.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

bool CUnTouchedLayer::init() {
    setContentSize(eng::Director::getInstance()->getWinSize());
    if (!Layer::init()) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void CUnTouchedLayer::setBackground(eng::Sprite* sprite) {
    if (sprite) m_touchArea = sprite->getTextureRect();
}

void CUnTouchedLayer::setBackground(eng::Scale9Sprite* sprite) {
    if (!sprite) return;
    const eng::Size size = sprite->getContentSize();
    const eng::Point anchor = sprite->getAnchorPoint();
    const eng::Point at = sprite->getPosition();
    m_touchArea = eng::Rect(at.x - anchor.x * size.width, at.y - anchor.y * size.height, size.width, size.height);
}

void CUnTouchedLayer::addButton(eng::ControlButton* button, int zOrder) {
    if (!button) return;
    addChild(button, zOrder);
    // A lower number is served first: with the panel at -130, a button at 0 becomes -131 and one
    // at -140 stays.
    if (button->getTouchPriority() >= getTouchPriority()) button->setTouchPriority(getTouchPriority() - 1);
}

bool CUnTouchedLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Point p = convertTouchToNodeSpace(touch);
    // A hidden panel claims nothing, even inside the area.
    if (isVisible() && m_touchArea.containsPoint(p)) return true;
    setVisible(false);
    return false;
}
