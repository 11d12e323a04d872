/*
 * Keeps a tree of nodes in drawing order, drives their enter and exit hooks, and turns position,
 * anchor, scale and rotation into transforms. A parent holds one reference on each child, while
 * the child's parent pointer is a plain one. Adding a child to a running parent enters it at once;
 * detaching runs exit hooks, then optional cleanup, then unlinks. Setters only mark the local
 * transform dirty, and it is rebuilt when next asked for. Actions and timers are handed to the
 * director's managers, paused or resumed as the node stops or starts running.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

namespace eng {

namespace {
// Shared by all nodes, so a higher number means a later insertion anywhere, not just under one
// parent.
unsigned long g_arrival = 0;
unsigned g_visited = 0;
// Zero means no visit is in progress, which is how visit() recognises an outermost call.
int g_visitDepth = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Observers are not retained: a node freed while observing leaves.
    NotificationCenter::getInstance()->removeAllObservers(this);
    if (userObject_) userObject_->release();
    // A child may outlive its parent through another reference, so its parent pointer is cleared
    // before the release.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

Scheduler* Node::getScheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() { return Director::getInstance()->getActionManager(); }

unsigned Node::visitedNodeCount() { return g_visited; }
void Node::resetVisitedNodeCount() { g_visited = 0; }

namespace {
// The function object is created on first use and never deleted, so it stays valid while other
// static objects are being destroyed.
std::function<void(Node*)>& topLevelVisitHook() {
    static auto* hook = new std::function<void(Node*)>();
    return *hook;
}
}  // namespace

void Node::setTopLevelVisitHook(std::function<void(Node*)> hook) { topLevelVisitHook() = std::move(hook); }

// ---- geometry

void Node::setPosition(const Point& p) {
    position_ = p;
    markTransformDirty();
}

// The anchor is also kept in points, derived from the content size: a 200 x 100 node with anchor
// (0.5, 0.5) gives (100, 50). setContentSize redoes the product, so the two setters may be called
// in either order.
void Node::setAnchorPoint(const Point& p) {
    anchorPoint_ = p;
    anchorPointInPoints_ = Point(contentSize_.width * p.x, contentSize_.height * p.y);
    markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    anchorPointInPoints_ = Point(s.width * anchorPoint_.x, s.height * anchorPoint_.y);
    markTransformDirty();
}

void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

// ---- tree

void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    child->orderOfArrival_ = ++g_arrival;
    // upper_bound finds the first sibling with a greater z, so a newcomer lands after its equals.
    // With z orders 0, 0, 5, a new child of z 0 goes in at index 2. The search relies on the list
    // already being sorted.
    auto pos =
        std::upper_bound(children_.begin(), children_.end(), z, [](int zz, const Node* n) { return zz < n->zOrder_; });
    children_.insert(pos, child);
}

// The shorter overloads fill in the child's own z order and tag and end in the three-argument
// virtual one, so overriding that one catches these adds too. The null tests let a null child
// reach its early return.
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    if (child->parent_ || child == this) {
        log("addChild: the node already has a parent; ignored");
        return;
    }
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    child->markTransformDirty();
    insertChild(child, zOrder);
    // The child is already linked at this point, so its hooks can use its parent. With no
    // transition to wait for, both enter hooks run back to back.
    if (running_) {
        child->enterRunning();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    child->retain();  // alive through its exit hooks
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->exitRunning();
    }
    // Cleanup runs while the child is still linked to its parent, after its exit hooks.
    if (cleanup) child->cleanup();
    // The hooks may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a hook already removed the child, that nested call dropped the list's reference, and only
    // the one taken at the top of this function is left to release.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Moving a child keeps the parent's reference and runs no enter or exit hooks; only its place
    // and arrival number change.
    children_.erase(it);
    insertChild(child, zOrder);
}

void Node::setZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

// Gives a snapshot that survives changes to the child list during a walk. The caller must pass it
// to releaseAll afterwards, or the references leak.
std::vector<Node*> Node::retainedChildren() const {
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    return copy;
}

void Node::releaseAll(const std::vector<Node*>& nodes) {
    for (Node* n : nodes) n->release();
}

// ---- life cycle

void Node::enterRunning() {
    if (running_) return;
    const KeepAlive self(this);
    // Set before the hook so that timers and actions started inside onEnter are not created
    // paused.
    running_ = true;
    onEnter();
    // Children the base onEnter already entered return at once from enterRunning, so this second
    // pass does not run their hooks twice.
    eachChild(&Node::enterRunning);  // those an override's onEnter did not reach
    resumeSchedulerAndActions();
    onRunningChanged();
}

void Node::exitRunning() {
    if (!running_) return;
    const KeepAlive self(this);
    // The flag stays true through the hook and the children's exit, and drops only after the
    // timers and actions are paused.
    onExit();
    eachChild(&Node::exitRunning);
    pauseSchedulerAndActions();
    running_ = false;
    onRunningChanged();
}

void Node::eachChild(void (Node::*step)()) {
    // Children a step removes are skipped; each is kept alive through its step.
    const auto kids = retainedChildren();
    for (Node* c : kids)
        if (c->parent_ == this) (c->*step)();
    releaseAll(kids);
}

void Node::onEnter() {
    running_ = true;
    eachChild(&Node::enterRunning);
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() { eachChild(&Node::onEnterTransitionDidFinish); }

void Node::onExitTransitionDidStart() { eachChild(&Node::onExitTransitionDidStart); }

void Node::onExit() {
    pauseSchedulerAndActions();
    eachChild(&Node::exitRunning);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    NotificationCenter::getInstance()->removeAllObservers(this);
    Director* director = Director::getInstance();
    // Only nodes that also implement a delegate interface can be registered with these
    // dispatchers, so the casts pick them out at run time.
    if (auto* touch = dynamic_cast<TouchDelegate*>(this)) director->getTouchDispatcher()->removeDelegate(touch);
    if (auto* keys = dynamic_cast<KeypadDelegate*>(this)) director->getKeypadDispatcher()->removeDelegate(keys);
    const auto kids = retainedChildren();
    for (Node* c : kids) c->cleanup();
    releaseAll(kids);
}

// ---- drawing

void Node::visit() {
    // A hidden node hides its whole subtree, and their stored world transforms keep the values of
    // an earlier visit.
    if (!visible_) return;
    if (g_visitDepth == 0 && topLevelVisitHook()) topLevelVisitHook()(this);
    ++g_visited;
    // In an outermost visit the parent's stored transform may be out of date, so the full chain up
    // to the root is computed. Nested visits reuse what the parent has just stored.
    if (g_visitDepth == 0 || !parent_) worldTransform_ = nodeToWorldTransform();
    else worldTransform_ = transformConcat(nodeToParentTransform(), parent_->worldTransform_);
    ++g_visitDepth;
    // Children are sorted by z, so one index serves both loops: negative z is drawn behind this
    // node, zero and above in front.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit();
    draw();
    for (; i < children_.size(); ++i) children_[i]->visit();
    --g_visitDepth;
}

// ---- transforms

AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    float x = position_.x, y = position_.y;
    // Adding the anchor offset here cancels the shift below for an unscaled, unrotated node,
    // leaving its bottom-left corner at the position. Scale and rotation still pivot on the
    // anchor.
    if (ignoreAnchor_) {
        x += anchorPointInPoints_.x;
        y += anchorPointInPoints_.y;
    }
    float cx = 1, sx = 0;
    if (rotation_ != 0) {
        // Degrees count clockwise while sin and cos take counterclockwise angles, hence the minus
        // sign.
        const float radians = -rotation_ * kPi / 180.0f;
        cx = std::cos(radians);
        sx = std::sin(radians);
    }
    if (anchorPointInPoints_.x != 0 || anchorPointInPoints_.y != 0) {
        const float ax = anchorPointInPoints_.x, ay = anchorPointInPoints_.y;
        // Moves the origin so that the anchor lands on the position after scaling and rotation.
        // For position (100, 50), anchor (20, 10) in points, scale 2 and no rotation, the origin
        // is (100 - 40, 50 - 20) = (60, 30).
        x += cx * -ax * scaleX_ + -sx * -ay * scaleY_;
        y += sx * -ax * scaleX_ + cx * -ay * scaleY_;
    }
    transform_ = AffineTransform{cx * scaleX_, sx * scaleX_, -sx * scaleY_, cx * scaleY_, x, y};
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::parentToNodeTransform() const { return transformInvert(nodeToParentTransform()); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Applies the nearest parent first and the root last; transforms do not commute, so the order
    // matters.
    for (const Node* p = parent_; p; p = p->parent_) t = transformConcat(t, p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return transformInvert(nodeToWorldTransform()); }

Rect Node::boundingBox() const {
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), nodeToParentTransform());
}

Rect Node::getWorldBoundingBox() const {
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), nodeToWorldTransform());
}

Point Node::convertToNodeSpace(const Point& world) const { return pointApplyTransform(world, worldToNodeTransform()); }

Point Node::convertToWorldSpace(const Point& local) const { return pointApplyTransform(local, nodeToWorldTransform()); }

// The anchor offset is in unscaled local units, so it is subtracted after converting to node
// space; the opposite conversion adds it before leaving node space.
Point Node::convertToNodeSpaceAR(const Point& world) const { return convertToNodeSpace(world) - anchorPointInPoints_; }

Point Node::convertToWorldSpaceAR(const Point& local) const {
    return convertToWorldSpace(local + anchorPointInPoints_);
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Point Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// ---- user data

void Node::setUserObject(Ref* obj) {
    if (obj == userObject_) return;
    // The new object is retained before the old one is released, because the old one may hold the
    // last other reference to it.
    if (obj) obj->retain();
    if (userObject_) userObject_->release();
    userObject_ = obj;
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action started on a node that is not running waits paused until enterRunning resumes it;
    // the schedule calls below pass the same flag.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
unsigned Node::numberOfRunningActions() const { return getActionManager()->numberOfRunningActionsInTarget(this); }

// ---- timers

void Node::schedule(SEL_SCHEDULE sel) { schedule(sel, 0.0f); }

void Node::schedule(SEL_SCHEDULE sel, float interval) {
    getScheduler()->schedule(sel, this, interval, Scheduler::kRepeatForever, 0.0f, !running_);
}

void Node::schedule(SEL_SCHEDULE sel, float interval, unsigned repeat, float delay) {
    getScheduler()->schedule(sel, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE sel, float delay) {
    // A repeat count of 0 gives a single call after the delay, in contrast to kRepeatForever
    // above.
    getScheduler()->schedule(sel, this, 0.0f, 0, delay, !running_);
}

void Node::unschedule(SEL_SCHEDULE sel) { getScheduler()->unschedule(sel, this); }

void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdateWithPriority(int priority) { getScheduler()->scheduleUpdate(this, priority, !running_); }

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

}  // namespace eng
