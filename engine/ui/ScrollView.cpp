/*
 * Moves one container node behind a fixed view rectangle and cuts its drawing to that rectangle.
 * Touches are kept in touches_: one finger drags through setContentOffset, two fingers pinch
 * through setZoomScale, which corrects the offset by the same route. Ending a one-finger drag
 * schedules deaccelerateScrolling, which spends the last scrollDistance_ and then has
 * relocateContainer bring the container back inside its limits. Plain offset changes notify the
 * delegate at once; animated ones run as an action on the container, so a scheduled step reports
 * them. The limits follow from view size, container size and container scale.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Create.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/gl/GLState.h"

namespace eng {

ScrollView::ScrollView() = default;

// Gives back the references onTouchBegan took on touches that were still held. The container needs
// no release here, because it is held as an ordinary child.
ScrollView::~ScrollView() {
    for (Touch* t : touches_) t->release();
}

ScrollView* ScrollView::create() { return createInited<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createInited<ScrollView>([&](ScrollView* v) { return v->initWithViewSize(viewSize, container); });
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

// Resets delegate_ to null and direction_ to Both, so a subclass must set its own values after
// this call. A container created here is anchored at its bottom-left corner, which makes its
// position the scroll offset. One that is passed in keeps its anchor settings.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Layer::create();
        if (!container) return false;
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(Point(0, 0));
    }
    container_ = container;
    viewSize_ = viewSize;
    setTouchEnabled(true);
    delegate_ = nullptr;
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = ScrollViewDirection::Both;
    container_->setPosition(Point(0, 0));
    touchLength_ = 0;
    // Node::addChild is named directly because this class's addChild puts nodes into the container
    // and changes their anchor.
    Node::addChild(container_);
    minScale_ = maxScale_ = 1;
    // The view's own size is the view rectangle (its content is the container's).
    Node::setContentSize(viewSize_);
    updateInset();
    return true;
}

// ---- offset and zoom

void ScrollView::notifyScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// The lower limit is applied last, so it wins when the container is smaller than the view. For a
// view 200 high and a container 100 high the limits are 100 and 0, and y becomes 100, which puts
// the container's top edge at the view's top.
Point ScrollView::clampedOffset(const Point& offset) {
    const Point mn = minContainerOffset();
    const Point mx = maxContainerOffset();
    return Point(std::max(mn.x, std::min(mx.x, offset.x)), std::max(mn.y, std::min(mx.y, offset.y)));
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // With bouncing on, the offset is taken as it is, so a drag can pull the container past its
    // limits. With bouncing off, it stops at them.
    container_->setPosition(bounceable_ ? offset : clampedOffset(offset));
    notifyScroll();
}

// MoveTo changes the container's position without passing through setContentOffset, so nothing
// would tell the delegate while it runs. performedAnimatedScroll is scheduled to do that until the
// sequence ends and calls stoppedAnimatedScroll. The offset is not clamped here.
void ScrollView::setContentOffsetInDuration(const Point& offset, float dt) {
    // Two moves running together would both write the position. The tag lets the next call find
    // and stop this one.
    container_->stopActionByTag(kScrollActionTag);
    FiniteTimeAction* move = MoveTo::create(dt, offset);
    FiniteTimeAction* done = CallFuncN::create(this, static_cast<SEL_CallFuncN>(&ScrollView::stoppedAnimatedScroll));
    Action* seq = Sequence::createWithTwoActions(move, done);
    seq->setTag(kScrollActionTag);
    container_->runAction(seq);
    schedule(schedule_selector(ScrollView::performedAnimatedScroll));
}

Point ScrollView::getContentOffset() const { return container_->getPosition(); }

// Scales the container while one point stays still on the screen: the middle of the view, or the
// middle between two fingers when touchLength_ is set. For an unscaled view 200 wide with its
// container at 0, going from scale 1 to 2 moves container point 100 from 100 to 200, so the offset
// becomes -100.
void ScrollView::setZoomScale(float scale) {
    if (container_->getScale() == scale) return;
    Point center;
    if (touchLength_ == 0.0f) {
        center = Point(viewSize_.width * 0.5f, viewSize_.height * 0.5f);
        center = convertToWorldSpace(center);
    } else {
        center = convertToWorldSpace(touchPoint_);
    }
    // The container point under the centre has to be read at the old scale, before setScale
    // changes the conversion.
    const Point oldCenter = container_->convertToNodeSpace(center);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    const Point newCenter = container_->convertToWorldSpace(oldCenter);
    const Point offset = center - newCenter;
    // The delegate hears of the zoom before the offset is corrected; the scroll notice from
    // setContentOffset follows.
    if (delegate_) delegate_->scrollViewDidZoom(this);
    setContentOffset(container_->getPosition() + offset);
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) setZoomScaleInDuration(scale, kBounceDuration);
    else setZoomScale(scale);
}

float ScrollView::getZoomScale() const { return container_->getScale(); }

void ScrollView::setZoomScaleInDuration(float scale, float dt) {
    // A zero duration must not reach zoomStep, which divides by it.
    if (dt <= 0) {
        setZoomScale(scale);
        return;
    }
    if (container_->getScale() == scale) return;
    zoomFrom_ = container_->getScale();
    zoomTo_ = scale;
    zoomDuration_ = dt;
    zoomElapsed_ = 0;
    schedule(schedule_selector(ScrollView::zoomStep));
}

// Interpolates linearly from zoomFrom_ to zoomTo_. From 1 to 2 over 0.15 seconds, 0.05 seconds in,
// t is a third and the scale about 1.33. Capping t at 1 makes a late last frame land on the target
// instead of passing it.
void ScrollView::zoomStep(float dt) {
    zoomElapsed_ += dt;
    const float t = std::min(1.0f, zoomElapsed_ / zoomDuration_);
    setZoomScale(zoomFrom_ + (zoomTo_ - zoomFrom_) * t);
    if (t >= 1.0f) unschedule(schedule_selector(ScrollView::zoomStep));
}

Point ScrollView::maxContainerOffset() { return Point(0, 0); }

// Example: a view 200 high over a container 500 high gives -300 at scale 1 and -800 at scale 2. A
// container of 100 gives +100, which lies above the maximum of 0, so code that clamps must choose
// which limit wins.
Point ScrollView::minContainerOffset() {
    const Size& cs = container_->getContentSize();
    return Point(viewSize_.width - cs.width * container_->getScaleX(),
                 viewSize_.height - cs.height * container_->getScaleY());
}

bool ScrollView::isNodeVisible(Node* node) const {
    const Rect view = getViewRect();
    const Rect box = node->getWorldBoundingBox();
    return view.intersectsRect(box);
}

// Reaches the container and its direct children; deeper nodes are not visited here. resume must
// cover the same set of nodes.
void ScrollView::pause(Ref*) {
    container_->pauseSchedulerAndActions();
    for (Node* n : container_->getChildren()) n->pauseSchedulerAndActions();
}

void ScrollView::resume(Ref*) {
    for (Node* n : container_->getChildren()) n->resumeSchedulerAndActions();
    container_->resumeSchedulerAndActions();
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
    updateInset();
}

// Null and the current container are ignored. The new container gets a bottom-left anchor so that
// its position can serve as the offset.
void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    // Holds the new container while the old one is removed with its cleanup, which could otherwise
    // drop the last reference to it. The child list holds it by the time of the release below.
    container->retain();
    if (container_) Node::removeChild(container_, true);
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Point(0, 0));
    Node::addChild(container_);
    container->release();
    // The new container may have another size, so the bounce limits are computed again.
    setViewSize(viewSize_);
}

// Widens the offset limits by a fifth of the view on each side. With a view 200 high and a
// container 500 high, y may run from -340 to 40 instead of -300 to 0.
void ScrollView::updateInset() {
    if (!container_) return;
    const Point inset(viewSize_.width * kInsetRatio, viewSize_.height * kInsetRatio);
    maxInset_ = maxContainerOffset() + inset;
    minInset_ = minContainerOffset() - inset;
}

// Takes the view's origin in world space and multiplies its size by its own scale and that of each
// ancestor. Touch tests, isNodeVisible and the scissor box all rest on this rectangle.
Rect ScrollView::getViewRect() const {
    const Point screenPos = convertToWorldSpace(Point(0, 0));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (Node* p = getParent(); p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    Rect r(screenPos.x, screenPos.y, viewSize_.width * scaleX, viewSize_.height * scaleY);
    // A mirrored view still covers a rectangle of positive size.
    if (r.size.width < 0) {
        // With a scale of -1, an origin at x 300 and a width of 200, the rectangle becomes x 100,
        // width 200.
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// Resizes the container, not the view. The view's own size is changed through setViewSize, and a
// call made before there is a container does nothing.
void ScrollView::setContentSize(const Size& size) {
    if (container_) {
        container_->setContentSize(size);
        updateInset();
    }
}

const Size& ScrollView::getContentSize() const { return container_->getContentSize(); }

void ScrollView::addChild(Node* child) { addChild(child, child ? child->getZOrder() : 0); }

void ScrollView::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->getTag() : kInvalidTag); }

// Sets the child's anchor to its bottom-left corner, replacing what the caller had set. The
// container itself goes to Node::addChild, since it cannot be its own child.
void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(Point(0, 0));
    if (container_ != child && container_) container_->addChild(child, zOrder, tag);
    else Node::addChild(child, zOrder, tag);
}

// ---- touches

bool ScrollView::hasVisibleParents() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// kMoveInch times 160 is 7, divided by the horizontal view scale: 7 at scale 1 and 3.5 at scale 2.
// A scale of zero or less counts as 1, which avoids the division by zero.
float ScrollView::moveThreshold() const {
    const float scale = GLView::getInstance()->getScaleX();
    return kMoveInch * 160.0f / (scale > 0 ? scale : 1.0f);
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!hasVisibleParents()) return false;
    const Rect frame = getViewRect();
    // Once a drag has passed its threshold, further fingers are refused, so a scroll under way
    // cannot turn into a pinch.
    if (touches_.size() > 2 || touchMoved_ || !frame.containsPoint(touch->getLocation())) return false;
    // Each touch is listed and retained once, which matches the single release when it ends or is
    // cancelled.
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
        touch->retain();
        touches_.push_back(touch);
    }
    // A first finger stops leftover motion: scrollDistance_ is cleared, and dragging_ makes
    // deaccelerateScrolling unschedule itself at its next step. A zero touchLength_ tells
    // setZoomScale to use the view's centre.
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Point(0, 0);
        touchLength_ = 0;
    } else if (touches_.size() == 2) {
        const Point a = convertTouchToNodeSpace(touches_[0]);
        const Point b = convertTouchToNodeSpace(touches_[1]);
        touchPoint_ = (a + b) * 0.5f;
        // The starting distance is measured in container space, as onTouchMoved needs for its
        // ratio. Clearing dragging_ sends later moves to the pinch branch.
        touchLength_ =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) return;
    if (touches_.size() == 1 && dragging_) {
        const Rect frame = getViewRect();
        const Point newPoint = convertTouchToNodeSpace(touch);
        Point moveDistance = newPoint - touchPoint_;
        float dis;
        // The distance is measured along the axis that can scroll, so a sideways slip does not
        // start a vertical drag.
        if (direction_ == ScrollViewDirection::Vertical) dis = moveDistance.y;
        else if (direction_ == ScrollViewDirection::Horizontal) dis = moveDistance.x;
        else dis = moveDistance.length();
        if (!touchMoved_ && std::fabs(dis) < moveThreshold()) return;
        // The move that passes the threshold only starts the drag.
        if (!touchMoved_) moveDistance = Point(0, 0);
        // Updated even when the finger is outside the view, so the container does not jump by the
        // whole detour when the finger comes back.
        touchPoint_ = newPoint;
        touchMoved_ = true;
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            switch (direction_) {
            case ScrollViewDirection::Vertical: moveDistance = Point(0, moveDistance.y); break;
            case ScrollViewDirection::Horizontal: moveDistance = Point(moveDistance.x, 0); break;
            case ScrollViewDirection::None: moveDistance = Point(0, 0); break;
            default: break;
            }
            const Point pos = container_->getPosition();
            // The last step is kept as the speed with which deaccelerateScrolling starts.
            scrollDistance_ = moveDistance;
            setContentOffset(Point(pos.x + moveDistance.x, pos.y + moveDistance.y));
        }
    } else if (touches_.size() == 2 && !dragging_) {
        const float len =
            container_->convertTouchToNodeSpace(touches_[0]).distance(container_->convertTouchToNodeSpace(touches_[1]));
        // Container distances shrink as the scale grows, so the result does not build up over
        // repeated events. Fingers that go from 100 to 150 apart at scale 1 give 1.5; another
        // event at the same spread measures 150 / 1.5 = 100, and 1.5 * 100 / 100 stays 1.5.
        if (touchLength_ > 0) setZoomScale(getZoomScale() * len / touchLength_);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!isVisible()) return;
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    // Tested before the touch leaves the list, while the size still tells a single finger.
    // dragging_ is cleared below, before the scheduled step runs, so that step does not cancel
    // itself.
    if (touches_.size() == 1 && touchMoved_) schedule(schedule_selector(ScrollView::deaccelerateScrolling));
    touches_.erase(it);
    touch->release();
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

// Does the same bookkeeping as onTouchEnded but starts no deceleration.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!isVisible()) return;
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    touches_.erase(it);
    touch->release();
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

// ---- steps

void ScrollView::relocateContainer(bool animated) {
    const Point old = container_->getPosition();
    const Point mx = maxContainerOffset();
    const Point mn = minContainerOffset();
    float x = old.x, y = old.y;
    if (direction_ == ScrollViewDirection::Both || direction_ == ScrollViewDirection::Horizontal) {
        x = std::max(x, mn.x);
        x = std::min(x, mx.x);
    }
    if (direction_ == ScrollViewDirection::Both || direction_ == ScrollViewDirection::Vertical) {
        y = std::min(y, mx.y);
        y = std::max(y, mn.y);
    }
    if (y != old.y || x != old.x) setContentOffset(Point(x, y), animated);
}

// Runs as a scheduled step after a drag. Each step moves by scrollDistance_ and then keeps 95
// percent of it, so a speed of 10 falls to 1 or less after 45 steps unless a limit is met first.
void ScrollView::deaccelerateScrolling(float) {
    if (dragging_) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        return;
    }
    // Zooming changes the scale without refreshing the insets, so they are computed again before
    // use.
    updateInset();
    const Point mx = bounceable_ ? maxInset_ : maxContainerOffset();
    const Point mn = bounceable_ ? minInset_ : minContainerOffset();
    const Point pos = container_->getPosition() + scrollDistance_;
    scrollDistance_ = scrollDistance_ * kDecelerationRate;
    const float x = std::max(mn.x, std::min(mx.x, pos.x));
    const float y = std::max(mn.y, std::min(mx.y, pos.y));
    setContentOffset(Point(x, y));
    if ((std::fabs(scrollDistance_.x) <= kDecelerationDistance &&
         std::fabs(scrollDistance_.y) <= kDecelerationDistance) ||
        y >= mx.y || y <= mn.y || x >= mx.x || x <= mn.x) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        // With bouncing, the container may now rest up to a fifth of the view past its limit; this
        // animates it back.
        relocateContainer(true);
    }
}

// A new drag ends these notices, because dragging reports its own offset changes.
void ScrollView::performedAnimatedScroll(float) {
    if (dragging_) {
        unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
        return;
    }
    notifyScroll();
}

void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    // The move's last step may have passed after the last notice.
    notifyScroll();
}

// ---- drawing

void ScrollView::beforeDraw() {
    if (!clippingToBounds_) return;
    GLState* gl = GLState::getInstance();
    scissorRestored_ = false;
    const Rect frame = getViewRect();
    // Scissor already on means an outer clip is active, for example a scroll view around this one.
    // Its box is saved for afterDraw and narrowed to the overlap: a frame from 0 to 200 inside a
    // box from 100 to 300 leaves 100 to 200.
    if (gl->isEnabled(gl::kScissorTest)) {
        scissorRestored_ = true;
        parentScissorRect_ = gl->getScissorBox();
        if (frame.intersectsRect(parentScissorRect_)) {
            const float x = std::max(frame.getMinX(), parentScissorRect_.getMinX());
            const float y = std::max(frame.getMinY(), parentScissorRect_.getMinY());
            const float xx = std::min(frame.getMaxX(), parentScissorRect_.getMaxX());
            const float yy = std::min(frame.getMaxY(), parentScissorRect_.getMaxY());
            gl->scissor(x, y, xx - x, yy - y);
        }
    } else {
        gl->enable(gl::kScissorTest);
        gl->scissor(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

// Undoes beforeDraw, because scissor state is shared and would cut nodes drawn later.
// clippingToBounds_ must not change between the two calls, or only one of them would act.
void ScrollView::afterDraw() {
    if (!clippingToBounds_) return;
    GLState* gl = GLState::getInstance();
    if (scissorRestored_) {
        gl->scissor(parentScissorRect_.origin.x, parentScissorRect_.origin.y, parentScissorRect_.size.width,
                    parentScissorRect_.size.height);
    } else {
        gl->disable(gl::kScissorTest);
    }
}

// The invisible case returns before any GL state is touched, which keeps push and pop, and
// beforeDraw and afterDraw, in pairs.
void ScrollView::visit() {
    if (!isVisible()) return;
    GLState* gl = GLState::getInstance();
    gl->pushMatrix();
    beforeDraw();
    Layer::visit();
    afterDraw();
    gl->popMatrix();
}

// The rectangle is in the view's own coordinates, unlike the world-space scissor box. On false,
// local is left unchanged.
bool ScrollView::getCanvasClipRect(Rect& local) const {
    if (!clippingToBounds_) return false;
    local = Rect(0, 0, viewSize_.width, viewSize_.height);
    return true;
}

}  // namespace eng
