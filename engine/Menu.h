// Menus and menu items. A menu is a layer that takes one touch at a time
// at its touch priority (-128 by default), swallowing it when an item is hit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace eng {

class Label;
class Sprite;

using SEL_MenuHandler = void (Ref::*)(Ref*);
#define menu_selector(_SEL) static_cast<eng::SEL_MenuHandler>(&_SEL)

constexpr int kMenuHandlerPriority = -128;

class MenuItem : public Node {
public:
    ~MenuItem() override;
    // The callback gets the item as sender; the target is not retained.
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);
    void setTarget(Ref* target, SEL_MenuHandler selector);
    void setCallback(std::function<void(Ref*)> fn) { callback_ = std::move(fn); }

    // Runs the callback when the item is enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space (used for hit tests).
    Rect rect() const;

protected:
    Ref* target_ = nullptr;
    SEL_MenuHandler selector_ = nullptr;
    std::function<void(Ref*)> callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item showing a label; pressed, it grows a little.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
    bool initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector);
    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    Node* label_ = nullptr;  // a child
    Color3B colorBackup_;
    Color3B disabledColor_{126, 126, 126};
    float originalScale_ = 1;
};

// An item with a picture per state (normal, selected, disabled).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Ref* target = nullptr,
                                  SEL_MenuHandler selector = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_image_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* normal_ = nullptr;
    Node* selected_image_ = nullptr;
    Node* disabled_ = nullptr;
};

// A sprite item made from image files (or, with the frame variant, from
// sprite-frame names). Null when the normal picture is missing.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", Ref* target = nullptr,
                                 SEL_MenuHandler selector = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* createWithFrames(const std::string& normal, const std::string& selected,
                                           const std::string& disabled = "", Ref* target = nullptr,
                                           SEL_MenuHandler selector = nullptr);
};

// Shows one of its items; each activation moves to the next one, then
// calls the callback.
class MenuItemToggle : public MenuItem {
public:
    ~MenuItemToggle() override;
    // Null-terminated list of items.
    static MenuItemToggle* createWithTarget(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...);
    static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    MenuItem* selectedItem() const;
    unsigned getSelectedIndex() const { return index_; }
    void setSelectedIndex(unsigned index);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    std::vector<MenuItem*> items_;  // retained; the selected one is also a child
    unsigned index_ = 0;
};

class Menu : public Layer {
public:
    enum class State { Waiting, TrackingTouch };

    static Menu* create();
    // Null-terminated list of items.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    // Only menu items can be added.
    void addChild(Node* child) override { Node::addChild(child); }
    void addChild(Node* child, int zOrder) override { Node::addChild(child, zOrder); }
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Same as setTouchPriority.
    void setHandlerPriority(int priority) { setTouchPriority(priority); }
    State getState() const { return state_; }
    // The item last pressed (kept after the touch ends; cleared when the
    // item leaves the menu).
    MenuItem* getSelectedItem() const { return selectedItem_; }

    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    // The visible, enabled item under the touch (first in child order).
    MenuItem* itemForTouch(const Touch* touch) const;

    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
