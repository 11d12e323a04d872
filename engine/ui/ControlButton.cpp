/*
 * Shows a button as one title label over a background sprite chosen by state, and turns a touch
 * into control events. Most setters store a value and call needsLayout, which picks the title,
 * colour and sprite of the current state and sizes the button to hold them. A touch sets pushed_
 * and the highlight when it begins, moves switch the highlight as the finger crosses the edge, and
 * the end reports up inside or outside.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Create.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"

namespace eng {

ControlButton::~ControlButton() {
    // Each entry holds a reference of its own, taken in setBackgroundSpriteForState, besides the
    // one the sprite has as a child.
    for (auto& kv : backgrounds_) kv.second->release();
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    return createInited<ControlButton>([&](ControlButton* b) { return b->initWithBackgroundSprite(background); });
}

ControlButton* ControlButton::create(Label* title, Scale9Sprite* background) {
    return createInited<ControlButton>(
        [&](ControlButton* b) { return b->initWithLabelAndBackgroundSprite(title, background); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& font, float fontSize) {
    return createInited<ControlButton>(
        [&](ControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, font, fontSize); });
}

bool ControlButton::init() { return initWithLabelAndBackgroundSprite(nullptr, nullptr); }

bool ControlButton::initWithBackgroundSprite(Scale9Sprite* background) {
    return initWithLabelAndBackgroundSprite(nullptr, background);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& font, float size) {
    Label* label = Label::create(title, font, size);
    if (!label) return false;
    return initWithLabelAndBackgroundSprite(label, Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background) {
    if (!Control::init()) return false;
    // While this is false needsLayout returns at once, so storing the background below does not
    // lay out a half-built button. The call at the end does it once, when label and background are
    // in place.
    parentInited_ = false;
    pushed_ = false;
    zoomOnTouchDown_ = true;
    adjustBackgroundImage_ = true;
    if (!title) title = Label::create("", "Arial", 12);
    if (!title) return false;
    titleLabel_ = title;
    titleLabel_->setAnchorPoint(labelAnchor_);
    // Order 1 draws the title above the backgrounds, which are added without an order.
    addChild(titleLabel_, 1);
    // needsLayout writes text and colour from these maps back to the label, so the label's own
    // values are saved first. The normal entry also serves states that have none.
    titles_[kControlStateNormal] = title->getString();
    titleColors_[kControlStateNormal] = title->getColor();
    if (background) setBackgroundSpriteForState(background, kControlStateNormal);
    parentInited_ = true;
    needsLayout();
    return true;
}

void ControlButton::setTitleForState(const std::string& title, unsigned state) {
    titles_[state] = title;
    // A change to the normal title is laid out in any state, because the title on show may be
    // falling back to it.
    if (getState() == state || state == kControlStateNormal) needsLayout();
}

std::string ControlButton::getTitleForState(unsigned state) const {
    auto it = titles_.find(state);
    if (it != titles_.end()) return it->second;
    it = titles_.find(kControlStateNormal);
    return it != titles_.end() ? it->second : std::string();
}

std::string ControlButton::getCurrentTitle() const { return getTitleForState(getState()); }

void ControlButton::setTitleColorForState(const Color3B& color, unsigned state) {
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(unsigned state) const {
    auto it = titleColors_.find(state);
    if (it != titleColors_.end()) return it->second;
    it = titleColors_.find(kControlStateNormal);
    return it != titleColors_.end() ? it->second : Color3B(255, 255, 255);
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, unsigned state) {
    if (!sprite) return;
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end()) {
        // Going on with the same sprite would remove and release the very object about to be
        // stored.
        if (it->second == sprite) return;
        // This pointer holds no reference, so it is cleared before the release below can free the
        // sprite.
        if (currentBackground_ == it->second) currentBackground_ = nullptr;
        removeChild(it->second, true);
        it->second->release();
        backgrounds_.erase(it);
    }
    sprite->retain();
    backgrounds_[state] = sprite;
    // The sprites of the different states are children at the same time; each stays hidden until
    // needsLayout picks it.
    sprite->setVisible(false);
    sprite->setAnchorPoint(Point(0.5f, 0.5f));
    // A sprite already in use for another state has a parent and must not be added twice.
    if (!sprite->getParent()) addChild(sprite);
    if (preferredSize_.width > 0 && preferredSize_.height > 0) sprite->setPreferredSize(preferredSize_);
    needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, unsigned state) {
    if (Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame)) setBackgroundSpriteForState(s, state);
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(unsigned state) const {
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end()) return it->second;
    it = backgrounds_.find(kControlStateNormal);
    return it != backgrounds_.end() ? it->second : nullptr;
}

// The state is not used: one label serves every state, so the font changes for all of them.
void ControlButton::setTitleTTFForState(const std::string& font, unsigned) {
    titleLabel_->setFontName(font);
    needsLayout();
}

void ControlButton::setTitleTTFSizeForState(float size, unsigned) {
    titleLabel_->setFontSize(size);
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool on) {
    adjustBackgroundImage_ = on;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // A size with no positive side goes back to fitting the background to the title and margins.
    // One positive side is enough to turn that off.
    if (size.width <= 0 && size.height <= 0) {
        adjustBackgroundImage_ = true;
    } else {
        adjustBackgroundImage_ = false;
        for (auto& kv : backgrounds_) kv.second->setPreferredSize(size);
    }
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Point& p) {
    labelAnchor_ = p;
    if (titleLabel_) titleLabel_->setAnchorPoint(p);
    needsLayout();
}

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    // Ends a zoom still running, so a quick press and release does not leave two actions pulling
    // at the scale.
    stopActionByTag(kZoomActionTag);
    if (zoomOnTouchDown_) {
        // Grows to 1.1 only while highlighted, enabled and not selected. In other states the same
        // action brings the button back to 1, so a button disabled while held shrinks at the next
        // highlight change.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? 1.1f : 1.0f;
        Action* zoom = ScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void ControlButton::needsLayout() {
    if (!parentInited_ || !titleLabel_) return;
    const unsigned state = getState();
    titleLabel_->setString(getTitleForState(state));
    titleLabel_->setColor(getTitleColorForState(state));
    titleLabel_->setAnchorPoint(labelAnchor_);
    // An empty title counts as no size, so the label cannot stretch a button that has only a
    // background.
    Size titleSize = titleLabel_->getString().empty() ? Size() : titleLabel_->getContentSize();

    for (auto& kv : backgrounds_) kv.second->setVisible(false);
    currentBackground_ = getBackgroundSpriteForState(state);
    Size bgSize;
    if (currentBackground_) {
        currentBackground_->setVisible(true);
        if (adjustBackgroundImage_) {
            // The margins count on both sides: a title of 100 by 20 with margins 8 and 2 gives a
            // background of 116 by 24.
            currentBackground_->setContentSize(Size(titleSize.width + marginH_ * 2, titleSize.height + marginV_ * 2));
        } else {
            // The background's own preferred size; an empty side follows the title.
            Size pref = currentBackground_->getPreferredSize();
            // A preferred size of 200 by 0 with a title 30 high gives 200 by 30.
            if (pref.width <= 0) pref.width = titleSize.width;
            if (pref.height <= 0) pref.height = titleSize.height;
            currentBackground_->setContentSize(pref);
        }
        bgSize = currentBackground_->getContentSize();
    }
    // Taken side by side: a title of 100 by 20 on a background of 80 by 40 makes the button 100 by
    // 40, with both centred at (50, 20). This size is also the area that answers touches.
    const Size size(std::max(titleSize.width, bgSize.width), std::max(titleSize.height, bgSize.height));
    setContentSize(size);
    const Point centre(size.width / 2, size.height / 2);
    titleLabel_->setPosition(centre);
    if (currentBackground_) currentBackground_->setPosition(centre);
}

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !canTakeTouch()) return false;
    pushed_ = true;
    // Set before the event is sent, so a touch down handler already finds the button highlighted.
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // A button disabled or selected while held loses its highlight and sends no drag events as
    // long as that lasts.
    if (!isEnabled() || !pushed_ || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // The highlight also remembers where the last move was, so a crossing is reported once. After
    // a touch down, moves inside, outside, outside, inside send drag inside, drag exit, drag
    // outside, drag enter.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(kControlEventTouchDragEnter);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(kControlEventTouchDragInside);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(kControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(kControlEventTouchDragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    pushed_ = false;
    // Comes before the early return, so a button that reports nothing is not left highlighted.
    setHighlighted(false);
    // A button disabled or hidden while the touch was down reports nothing.
    if (!canTakeTouch()) return;
    // Kept last, since a handler may remove the button and the send may drop its final reference.
    sendActionsForControlEvents(isTouchInside(touch) ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch*, Event*) {
    pushed_ = false;
    setHighlighted(false);
    // Sent without asking canTakeTouch, so targets that got the touch down hear of the cancel even
    // from a disabled or hidden button.
    sendActionsForControlEvents(kControlEventTouchCancel);
}

}  // namespace eng
