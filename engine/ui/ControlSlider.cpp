/*
 * Turns touches and setter calls into one clamped value and draws that value as a thumb position
 * and a progress width. Touch handlers map the touch to a point, the slider steps map the point to
 * a value, and setValue stores it, lays the sprites out and sends the event. Selection marks a
 * drag in progress: the first touch sets it, and later touch calls are ignored without it. The
 * sprites must be set by initWithSprites before a touch arrives, since the drag steps use the
 * thumb unchecked.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>

#include "engine/Create.h"
#include "engine/Sprite.h"

namespace eng {

// The fields stay null when init fails before the retains, so each release is guarded.
ControlSlider::~ControlSlider() {
    if (background_) background_->release();
    if (progress_) progress_->release();
    if (thumb_) thumb_->release();
}

ControlSlider* ControlSlider::create(Sprite* background, Sprite* progress, Sprite* thumb) {
    return createInited<ControlSlider>(
        [&](ControlSlider* s) { return s->initWithSprites(background, progress, thumb); });
}

ControlSlider* ControlSlider::create(const std::string& backgroundFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
    return create(Sprite::create(backgroundFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

// The null checks come first, so a failed init has retained and attached nothing. The height is
// the larger of track and thumb, so a thumb taller than the track still lies within the content.
bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb) {
    if (!background || !progress || !thumb || !Control::init()) return false;
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    background_ = background;
    progress_ = progress;
    thumb_ = thumb;
    background_->retain();
    progress_->retain();
    thumb_->retain();
    const Rect bb = background_->boundingBox();
    setContentSize(Size(bb.size.width, std::max(bb.size.height, thumb_->boundingBox().size.height)));
    background_->setAnchorPoint(Point(0.5f, 0.5f));
    background_->setPosition(Point(getContentSize().width / 2, getContentSize().height / 2));
    addChild(background_);
    // Must be read before needsLayout, which narrows this same texture rect. Read later, it would
    // give the cut width, and the bar could no longer fill up.
    progressFullWidth_ = progress_->getTextureRect().size.width;
    // The left edge is the anchor, so the bar grows rightwards from the start of the track as its
    // width changes.
    progress_->setAnchorPoint(Point(0, 0.5f));
    progress_->setPosition(Point(0, getContentSize().height / 2));
    addChild(progress_);
    thumb_->setPosition(Point(0, getContentSize().height / 2));
    addChild(thumb_);
    minimumValue_ = 0;
    maximumValue_ = 1;
    minimumAllowedValue_ = minimumValue_;
    maximumAllowedValue_ = maximumValue_;
    value_ = minimumValue_;
    needsLayout();
    return true;
}

// The tighter of the two ranges wins: with 0..10 and an allowed range of 2..20, a value of 1
// becomes 2 and 15 becomes 10. The upper bound is applied last, so it decides if the bounds cross.
float ControlSlider::clampValue(float v) const {
    const float lo = std::max(minimumValue_, minimumAllowedValue_);
    const float hi = std::min(maximumValue_, maximumAllowedValue_);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// The event goes out on each call, even when clamping leaves the value as it was. It follows the
// layout, so a listener finds thumb and bar already in place.
void ControlSlider::setValue(float value) {
    value_ = clampValue(value);
    needsLayout();
    sendActionsForControlEvents(kControlEventValueChanged);
}

// Drops a narrower allowed minimum, so set the allowed range after this call. A minimum at or
// above the maximum pushes the maximum up: 5 on a 0..1 slider gives 5..6, and the value moves to
// 5. Going through setValue means listeners hear an event here too.
void ControlSlider::setMinimumValue(float v) {
    minimumValue_ = v;
    minimumAllowedValue_ = v;
    if (minimumValue_ >= maximumValue_) {
        maximumValue_ = minimumValue_ + 1.0f;
        maximumAllowedValue_ = maximumValue_;
    }
    setValue(value_);
}

// Mirror of setMinimumValue: a maximum of -2 on a 0..1 slider gives -3..-2.
void ControlSlider::setMaximumValue(float v) {
    maximumValue_ = v;
    maximumAllowedValue_ = v;
    if (maximumValue_ <= minimumValue_) {
        minimumValue_ = maximumValue_ - 1.0f;
        minimumAllowedValue_ = minimumValue_;
    }
    setValue(value_);
}

void ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (thumb_) thumb_->setOpacity(enabled ? 255 : 128);
}

bool ControlSlider::isTouchInside(Touch* touch) const {
    const Point p = getTouchLocation(touch);
    Rect r = boundingBox();
    const float tw = thumb_ ? thumb_->getContentSize().width : 0;
    r.size.width += tw;
    r.origin.x -= tw / 2;
    return r.containsPoint(p);
}

Point ControlSlider::locationFromTouch(Touch* touch) const {
    Point p = convertToNodeSpace(touch->getLocation());
    p.x = std::max(0.0f, std::min(getContentSize().width, p.x));
    return p;
}

// A point at 50 on a track 200 wide is 0.25 of the way, which is 2.5 in a 0..10 range. A track
// without width counts as the start, which avoids dividing by zero.
float ControlSlider::valueForLocation(const Point& location) const {
    const float w = background_ ? background_->getContentSize().width : 0;
    const float percent = w > 0 ? location.x / w : 0;
    return clampValue(minimumValue_ + percent * (maximumValue_ - minimumValue_));
}

// Inverse of valueForLocation: 2.5 in 0..10 puts the thumb at 50 on a 200 wide track and shows a
// quarter of the progress picture. The bar is cropped through its texture rect, not scaled, so its
// picture is not squeezed.
void ControlSlider::needsLayout() {
    if (!thumb_ || !progress_ || !background_) return;
    const float range = maximumValue_ - minimumValue_;
    const float percent = range != 0 ? (value_ - minimumValue_) / range : 0;
    const float width = background_->getContentSize().width;
    Point pos = thumb_->getPosition();
    pos.x = percent * width;
    thumb_->setPosition(pos);
    Rect r = progress_->getTextureRect();
    r.size.width = progressFullWidth_ * percent;
    progress_->setTextureRect(r, progress_->isTextureRectRotated(), r.size);
}

void ControlSlider::sliderBegan(const Point& location) {
    setSelected(true);
    thumb_->setColor(Color3B(166, 166, 166));
    setValue(valueForLocation(location));
}

void ControlSlider::sliderMoved(const Point& location) { setValue(valueForLocation(location)); }

// The release point is not used: the value is worked out again from where the thumb stands, which
// sends a last value-changed event while the slider is still selected.
void ControlSlider::sliderEnded(const Point&) {
    if (isSelected()) setValue(valueForLocation(thumb_->getPosition()));
    thumb_->setColor(Color3B(255, 255, 255));
    setSelected(false);
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !canTakeTouch()) return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*) {
    if (!isSelected()) return;
    sliderMoved(locationFromTouch(touch));
}

void ControlSlider::onTouchEnded(Touch* touch, Event*) {
    if (!isSelected()) return;
    sliderEnded(locationFromTouch(touch));
}

void ControlSlider::onTouchCancelled(Touch* touch, Event*) {
    if (!isSelected()) return;
    sliderEnded(locationFromTouch(touch));
}

}  // namespace eng
