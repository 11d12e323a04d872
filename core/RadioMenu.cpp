/*
 * Follows one touch through a two-state machine, Waiting and TrackingTouch, and keeps the item
 * under the finger apart from the committed selection. A began touch shows the pressed item and
 * dims the old selection, moves carry the look from item to item, and the end commits or reverts.
 * Cancelling and leaving the scene revert through the same restoreSelection(), so an interrupted
 * touch leaves the selection as it was.
 */
#include "core/RadioMenu.h"

#include <cstdarg>

#include "core/TwoPhase.h"
#include "engine/RefPtr.h"

CCRadioMenu* CCRadioMenu::create(eng::MenuItem* item, ...) {
    std::vector<eng::MenuItem*> items;
    va_list ap;
    va_start(ap, item);
    // The walk stops at the first null, so a null first argument gives an empty item list.
    for (eng::MenuItem* i = item; i; i = va_arg(ap, eng::MenuItem*)) items.push_back(i);
    va_end(ap);
    return createWithItems(items);
}

CCRadioMenu* CCRadioMenu::createWithItems(const std::vector<eng::MenuItem*>& items) {
    return createInited<CCRadioMenu>([&](CCRadioMenu* menu) { return menu->initWithItems(items); });
}

bool CCRadioMenu::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (state_ != State::Waiting || !visible_ || !enabled_) return false;
    // The menu's own visible flag does not cover its parents, so a hidden ancestor has to be
    // looked for here.
    for (const eng::Node* n = parent_; n; n = n->getParent())
        if (!n->isVisible()) return false;
    eng::MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    item->selected();
    m_pPressedItem = item;
    // The old selection loses its look but stays in selectedItem_, which is what
    // restoreSelection() needs to bring it back.
    if (selectedItem_ && selectedItem_ != item) selectedItem_->unselected();
    state_ = State::TrackingTouch;
    return true;
}

void CCRadioMenu::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (state_ != State::TrackingTouch) return;
    eng::MenuItem* item = itemForTouch(touch);
    // Moving off every item changes nothing.
    if (!item || item == m_pPressedItem) return;
    if (m_pPressedItem) m_pPressedItem->unselected();
    item->selected();
    m_pPressedItem = item;
}

void CCRadioMenu::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (state_ != State::TrackingTouch) return;
    // State and pressed pointer are reset before activate(), so the callback finds the menu at
    // rest.
    state_ = State::Waiting;
    eng::MenuItem* item = itemForTouch(touch);
    eng::MenuItem* pressed = m_pPressedItem;
    m_pPressedItem = nullptr;
    if (!pressed) return;
    // A release off the items gives a null item and falls through, so the last pressed item is
    // still chosen.
    if (item && item != pressed) {
        restoreSelection(pressed);
        return;
    }
    // The pressed item is chosen and keeps its selected look.
    selectedItem_ = pressed;
    // The callback may remove the menu or the item.
    const eng::KeepAlive self(this);
    const eng::KeepAlive heldItem(pressed);
    pressed->activate();
}

void CCRadioMenu::onTouchCancelled(eng::Touch*, eng::Event*) {
    if (state_ != State::TrackingTouch) return;
    restoreSelection(m_pPressedItem);
    m_pPressedItem = nullptr;
    state_ = State::Waiting;
}

void CCRadioMenu::onExit() {
    if (state_ == State::TrackingTouch) {
        restoreSelection(m_pPressedItem);
        m_pPressedItem = nullptr;
        state_ = State::Waiting;
    }
    Menu::onExit();
}

void CCRadioMenu::removeChild(eng::Node* child, bool cleanup) {
    // Drops the pointer to an item that is leaving. The state stays TrackingTouch: a later move
    // can press another item, and an end without one returns early.
    if (child == m_pPressedItem) m_pPressedItem = nullptr;
    Menu::removeChild(child, cleanup);
}

void CCRadioMenu::restoreSelection(eng::MenuItem* pressed) {
    // Unshow the pressed item first, so a pressed radio selection keeps its look.
    if (pressed) pressed->unselected();
    if (selectedItem_) selectedItem_->selected();
}
