/*
 * Converts between frame pixels and design units with one scale per axis. Each change of frame
 * size, design size or policy ends in recompute, so the scales match the current settings. Touches
 * enter in pixels, pass through convertFrameToDesign and go on to the director's dispatcher in
 * design units. Until a design size is set the frame size stands in for it and both scales are 1.
 */
#include "engine/GLView.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace eng {

GLView* GLView::getInstance() {
    static GLView* instance = new GLView();
    return instance;
}

GLView::GLView() { reset(); }

void GLView::reset() {
    frameSize_ = Size(1280, 720);
    designSize_ = Size();
    hasDesign_ = false;
    policy_ = ResolutionPolicy::ExactFit;
    recompute();
}

void GLView::setFrameSize(float width, float height) {
    // Sizes that are not positive are ignored and the old ones stay, which keeps the divisions by
    // size and scale from meeting zero.
    if (width <= 0 || height <= 0) return;
    frameSize_ = Size(width, height);
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    hasDesign_ = true;
    policy_ = policy;
    recompute();
}

Size GLView::getDesignResolutionSize() const { return hasDesign_ ? designSize_ : frameSize_; }

void GLView::recompute() {
    const Size design = getDesignResolutionSize();
    scaleX_ = frameSize_.width / design.width;
    scaleY_ = frameSize_.height / design.height;
    switch (policy_) {
    case ResolutionPolicy::ExactFit: break;
    // The larger ratio covers the frame on both axes. A 960 x 640 design in a 1280 x 720 frame has
    // ratios 1.333 and 1.125; NoBorder takes 1.333 and crops the height, ShowAll takes 1.125 and
    // leaves 100 pixels free at the left and right.
    case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
    case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    // One axis sets the scale for both; the stored design size stays as it was set.
    case ResolutionPolicy::FixedHeight: scaleX_ = scaleY_; break;
    case ResolutionPolicy::FixedWidth: scaleY_ = scaleX_; break;
    }
}

Size GLView::getVisibleSize() const {
    const Size design = getDesignResolutionSize();
    // With the same sizes, 1280 / 1.333 by 720 / 1.333 shows 960 x 540 of the 960 x 640 design.
    if (policy_ == ResolutionPolicy::NoBorder) return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return design;
}

Point GLView::getVisibleOrigin() const {
    if (policy_ != ResolutionPolicy::NoBorder) return Point();
    const Size design = getDesignResolutionSize();
    const Size visible = getVisibleSize();
    // The crop is shared evenly by both sides: 640 - 540 leaves 100 units, so the visible part
    // starts at y = 50.
    return Point((design.width - visible.width) / 2, (design.height - visible.height) / 2);
}

Point GLView::convertFrameToDesign(float x, float y) const {
    // The design area is centred in the frame.
    const Size design = getDesignResolutionSize();
    // The offset is positive where bars are left and negative where the design is cropped.
    const float offsetX = (frameSize_.width - design.width * scaleX_) / 2;
    const float offsetY = (frameSize_.height - design.height * scaleY_) / 2;
    const float dx = (x - offsetX) / scaleX_;
    const float dyDown = (y - offsetY) / scaleY_;
    // Flips the y axis. In the NoBorder example, pixel y = 0 lies 50 units below the design's top
    // edge and becomes 590, the top of the visible part.
    return Point(dx, design.height - dyDown);
}

void GLView::handleTouchBegin(int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->touchBegan(id, convertFrameToDesign(x, y));
}

void GLView::handleTouchMove(int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->touchMoved(id, convertFrameToDesign(x, y));
}

void GLView::handleTouchEnd(int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->touchEnded(id, convertFrameToDesign(x, y));
}

void GLView::handleTouchCancel(int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->touchCancelled(id, convertFrameToDesign(x, y));
}

}  // namespace eng
