// A menu whose items behave as radio buttons: one item keeps the selected
// look (the menu's selected item is the radio selection) and pressing
// another moves the selection to it.
#pragma once

#include "engine/Menu.h"

class CCRadioMenu : public eng::Menu {
public:
    // Null-terminated list of items; the radio selection starts empty.
    static CCRadioMenu* create(eng::MenuItem* item, ...);
    static CCRadioMenu* createWithItems(const std::vector<eng::MenuItem*>& items);

    // Makes the item the radio selection without changing any item's look.
    void setSelectedItem_(eng::MenuItem* item) { selectedItem_ = item; }
    eng::MenuItem* getPressedItem() const { return m_pPressedItem; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;
    void removeChild(eng::Node* child, bool cleanup = true) override;

private:
    // Gives the look back to the radio selection; nothing is chosen.
    void restoreSelection(eng::MenuItem* pressed);

    eng::MenuItem* m_pPressedItem = nullptr;
};
