/*
 * Implements menu items and the menu that chooses among them by touch. A touch that begins on an
 * item puts the menu into tracking; moving the finger passes the selection from item to item, and
 * lifting it ends tracking and activates the item selected at that moment. Items show the
 * selection in their own way: a label item zooms, a sprite item swaps images, and a toggle
 * forwards to its current sub-item. Activation ends in MenuItem::activate(), which prefers the
 * callback over the target and selector.
 */
#include "engine/Menu.h"

#include <cstdarg>

#include "engine/Action.h"
#include "engine/Create.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

// Marks the zoom of a label item, so that selected() and unselected() can find and replace one
// that is still running.
constexpr int kZoomActionTag = 0x7A00;
constexpr int kNormalTag = 1, kSelectedTag = 2, kDisabledTag = 3;
constexpr int kCurrentItemTag = 0x7A01;

}  // namespace

// ---- MenuItem

MenuItem::~MenuItem() = default;

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    return createInited<MenuItem>([&](MenuItem* m) { return m->initWithTarget(target, selector); });
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    setAnchorPoint(Point(0.5f, 0.5f));
    setTarget(target, selector);
    return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    target_ = target;
    selector_ = selector;
}

void MenuItem::activate() {
    if (!enabled_) return;
    retain();  // the callback may remove the item
    if (callback_) callback_(this);
    else if (target_ && selector_) (target_->*selector_)(this);
    release();
}

// In the parent's coordinates and without the scale: a 40 by 20 item at (100, 50) with its anchor
// at the centre starts at (80, 40).
Rect MenuItem::rect() const {
    return Rect(position_.x - contentSize_.width * anchorPoint_.x, position_.y - contentSize_.height * anchorPoint_.y,
                contentSize_.width, contentSize_.height);
}

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
    return createInited<MenuItemLabel>([&](MenuItemLabel* m) { return m->initWithLabel(label, target, selector); });
}

bool MenuItemLabel::initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector) {
    if (!label) return false;
    initWithTarget(target, selector);
    colorBackup_ = colors::white;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label) {
        // With its anchor at the corner, the label fills the item's own rectangle from (0, 0),
        // which is the area the menu tests touches against.
        label->setAnchorPoint(Point(0, 0));
        addChild(label);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* l = dynamic_cast<Label*>(label_)) {
        l->setString(text);
        // The new text may have another size, and the touch area must follow it. A label node that
        // is not a Label is left as it is.
        setContentSize(l->getContentSize());
    }
}

void MenuItemLabel::activate() {
    if (!enabled_) return;
    // The menu calls unselected() just before this, which starts a zoom back. It is cut short here
    // so that the callback finds the item at its original scale.
    stopAllActions();
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    // A running zoom means the current scale is an intermediate one, so originalScale_ is kept.
    // Taking 1.1 on the way back to 1 as the base would zoom to 1.32 instead of 1.2.
    if (Action* zoom = getActionByTag(kZoomActionTag)) stopAction(zoom);
    else originalScale_ = getScale();
    Action* a = ScaleTo::create(0.1f, originalScale_ * 1.2f);
    a->setTag(kZoomActionTag);
    runAction(a);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* a = ScaleTo::create(0.1f, originalScale_);
    a->setTag(kZoomActionTag);
    runAction(a);
}

void MenuItemLabel::setEnabled(bool on) {
    // The colour is saved on a real change only; a second setEnabled(false) would otherwise save
    // the disabled colour and lose the real one. The base call comes last because this test needs
    // the old state.
    if (enabled_ != on && label_) {
        if (!on) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(on);
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    return createInited<MenuItemSprite>(
        [&](MenuItemSprite* m) { return m->initWithNormalSprite(normal, selected, disabled, target, selector); });
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    // The normal image is required, as it gives the item its size; the other two may be null.
    if (!normal) return false;
    initWithTarget(target, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setContentSize(normal->getContentSize());
    return true;
}

// The slot is a reference to one of the three image members, so the same code detaches the old
// child, stores the new one and adds it. A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Point(0, 0));
        addChild(image, 0, tag);
    }
    // A new image must take on the current state at once, or a disabled image would show on an
    // enabled item. The result is the unselected look.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selected_image_, image, kSelectedTag); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image, kDisabledTag); }

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item without a disabled image goes on showing its normal one.
    const bool showDisabled = !enabled_ && disabled_;
    if (normal_) normal_->setVisible(!showDisabled);
    if (selected_image_) selected_image_->setVisible(false);
    if (disabled_) disabled_->setVisible(showDisabled);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!normal_) return;
    if (disabled_) disabled_->setVisible(false);
    if (selected_image_) {
        normal_->setVisible(false);
        selected_image_->setVisible(true);
    } else {
        // Without a selected image, the normal one stays visible so that the pressed item does not
        // vanish.
        normal_->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    Sprite* n = Sprite::create(normal);
    if (!n) return nullptr;
    // An empty name means no such image. A null sprite for these two does not stop creation,
    // unlike a null normal sprite.
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return createInited<MenuItemImage>(
        [&](MenuItemImage* m) { return m->initWithNormalSprite(n, s, d, target, selector); });
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     SEL_MenuHandler selector) {
    return create(normal, selected, "", target, selector);
}

MenuItemImage* MenuItemImage::createWithFrames(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    Sprite* n = Sprite::createWithSpriteFrameName(normal);
    if (!n) return nullptr;
    Sprite* s = selected.empty() ? nullptr : Sprite::createWithSpriteFrameName(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::createWithSpriteFrameName(disabled);
    return createInited<MenuItemImage>(
        [&](MenuItemImage* m) { return m->initWithNormalSprite(n, s, d, target, selector); });
}

// ---- MenuItemToggle

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain() in addSubItem().
    for (MenuItem* i : items_) i->release();
}

MenuItemToggle* MenuItemToggle::createWithTarget(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list ap;
    va_start(ap, item);
    // The argument list must end with a null pointer, since that is what stops the loop. A null
    // first item gives an empty toggle.
    for (MenuItem* i = item; i; i = va_arg(ap, MenuItem*)) items.push_back(i);
    va_end(ap);
    return create(target, selector, items);
}

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items) {
    return createInited<MenuItemToggle>([&](MenuItemToggle* t) {
        t->initWithTarget(target, selector);
        for (MenuItem* i : items) t->addSubItem(i);
        if (!t->items_.empty()) {
            t->index_ = 1;  // differs from 0, so the first item is shown
            t->setSelectedIndex(0);
        }
        return true;
    });
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // The sub-item is not a child until it is selected, so the toggle holds its own reference to
    // keep it alive while it is hidden.
    item->retain();
    items_.push_back(item);
}

MenuItem* MenuItemToggle::selectedItem() const { return index_ < items_.size() ? items_[index_] : nullptr; }

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size()) return;
    if (index == index_ && getChildByTag(kCurrentItemTag)) return;
    index_ = index;
    // Removed without cleanup because the item stays in items_ and can be shown again.
    if (Node* current = getChildByTag(kCurrentItemTag)) removeChild(current, false);
    MenuItem* item = items_[index];
    addChild(item, 0, kCurrentItemTag);
    const Size s = item->getContentSize();
    setContentSize(s);
    // Items have their anchor at the centre, so a 40 by 20 item goes to (20, 10) to cover the
    // toggle exactly.
    item->setPosition(Point(s.width / 2, s.height / 2));
}

void MenuItemToggle::activate() {
    if (!enabled_ || items_.empty()) return;
    // Advances before the callback runs, so the callback sees the new index. With three items the
    // index goes 0, 1, 2 and back to 0.
    setSelectedIndex((index_ + 1) % static_cast<unsigned>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = selectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = selectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    // Hidden sub-items are switched too, so that the next one shown matches the toggle.
    for (MenuItem* i : items_) i->setEnabled(on);
}

// ---- Menu

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list ap;
    va_start(ap, item);
    for (MenuItem* i = item; i; i = va_arg(ap, MenuItem*)) items.push_back(i);
    va_end(ap);
    return createWithItems(items);
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createInited<Menu>([&](Menu* m) { return m->initWithItems(items); });
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // These fields are set directly; registration with this priority follows in Layer::onEnter().
    touchPriority_ = kMenuHandlerPriority;
    touchEnabled_ = true;
    enabled_ = true;
    const Size win = Director::getInstance()->getWinSize();
    // The menu's origin is the middle of the window, so item positions count from there: in a 480
    // by 320 window, an item at (0, 0) appears at (240, 160).
    setPosition(Point(win.width / 2, win.height / 2));
    int z = 0;
    for (MenuItem* item : items) addChild(item, z++);
    state_ = State::Waiting;
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    if (!dynamic_cast<MenuItem*>(child)) {
        log("a menu takes only menu items; child ignored");
        return;
    }
    Node::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Forgets the item before it goes, so no later touch event reaches a removed one. Tracking
    // ends with it, and lifting the finger then activates nothing.
    if (child && child == selectedItem_) {
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
    Node::removeChild(child, cleanup);
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const Point location = touch->getLocation();
    for (Node* child : children_) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The touch is tested in the item's own space against its unscaled size. Where items
        // overlap, the first in children_ order wins.
        const Point local = item->convertToNodeSpace(location);
        const Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A menu follows one touch at a time; a second one is refused while the first is tracked.
    if (state_ != State::Waiting || !visible_ || !enabled_) return false;
    // The menu's own flag stays true when a parent is hidden, so the ancestors are checked as
    // well.
    for (const Node* n = parent_; n; n = n->getParent())
        if (!n->isVisible()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::TrackingTouch;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* current = itemForTouch(touch);
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    // May become null when the finger leaves the items. Tracking goes on, so sliding back onto an
    // item selects it again.
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (state_ != State::TrackingTouch) return;
    // Reset before the callback, so that a menu exit or a new touch caused by it does not find a
    // touch still tracked.
    state_ = State::Waiting;
    MenuItem* item = selectedItem_;  // stays the menu's selected item
    if (!item) return;
    retain();  // the callback may remove the menu or the item
    item->retain();
    // The item gets its unselected look before activate(), because the callback may take it out of
    // the menu.
    item->unselected();
    item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::TrackingTouch) return;
    if (selectedItem_) selectedItem_->unselected();
    state_ = State::Waiting;
}

void Menu::onExit() {
    // Leaving the screen unregisters the menu, so the end of a tracked touch cannot be relied on.
    // The item is unselected here without being activated.
    if (state_ == State::TrackingTouch) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starts at minus one padding because the loop adds one per child, which is one more than the
    // gaps between them.
    float height = -padding;
    for (Node* c : children_) height += c->getContentSize().height * c->getScaleY() + padding;
    // Runs from the top down, centred on the menu's origin. Heights 40 and 20 with padding 10 make
    // 70 in all: y starts at 35, and the centres land at 15 and -25.
    float y = height / 2;
    for (Node* c : children_) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Point(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* c : children_) width += c->getContentSize().width * c->getScaleX() + padding;
    // Runs from left to right: widths 40 and 20 with padding 10 start at -35 and put the centres
    // at -15 and 25.
    float x = -width / 2;
    for (Node* c : children_) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Point(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace eng
