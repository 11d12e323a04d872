// Scene-graph node: geometry, children ordered by z order, tags, the
// enter/exit life cycle, transforms, actions and timers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Create.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

namespace eng {

class Action;
class ActionManager;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    ~Node() override;
    ENG_CREATE_FUNC(Node)
    virtual bool init() { return true; }

    // ---- geometry
    virtual void setPosition(const Point& p);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Relative (0..1) point of the content that sits at the position.
    virtual void setAnchorPoint(const Point& p);
    const Point& getAnchorPoint() const { return anchorPoint_; }
    const Point& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    // When set, the position places the bottom-left corner (scenes, layers, menus).
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    // Only meaningful when x and y scale agree.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setFlipX(bool f) { flipX_ = f; }
    virtual void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    // ---- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    Node* getChildByTag(int tag) const;
    // Children in drawing order: by z order, equal z in order of arrival.
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Cleanup stops the removed node's actions and timers (and its subtree's).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    // New z order; the child also becomes the latest arrival among its z.
    virtual void reorderChild(Node* child, int zOrder);
    void setZOrder(int z);
    int getZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // ---- life cycle
    // The engine enters and exits a node through enterRunning/exitRunning:
    // the node counts as running for the whole of its onEnter and onExit,
    // its children enter and exit and its timers and actions resume and
    // pause whether an override calls the base hook first, last or not at
    // all. Overrides should still call the base.
    void enterRunning();
    void exitRunning();
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of this node and its subtree, and takes
    // them out of the notification centre and the touch and key
    // dispatchers, so nothing is left pointing at a removed node.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- drawing (headless: visit walks the visible tree in drawing order,
    // keeps each node's world transform and calls the draw hook)
    virtual void visit();
    virtual void draw() {}
    // World transform as computed by the last visit.
    const AffineTransform& getVisitTransform() const { return worldTransform_; }

    // ---- transforms
    virtual AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    // Content rectangle in the parent's space.
    Rect boundingBox() const;
    // Content rectangle in world space.
    Rect getWorldBoundingBox() const;
    Point convertToNodeSpace(const Point& world) const;
    Point convertToWorldSpace(const Point& local) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Point convertToNodeSpaceAR(const Point& world) const;
    Point convertToWorldSpaceAR(const Point& local) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    Point convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- user data
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // Retained.
    void setUserObject(Ref* obj);
    Ref* getUserObject() const { return userObject_; }

    // ---- actions (run through the director's action manager)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // ---- timers (through the director's scheduler; paused while not running)
    void schedule(SEL_SCHEDULE sel);
    void schedule(SEL_SCHEDULE sel, float interval);
    void schedule(SEL_SCHEDULE sel, float interval, unsigned repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE sel, float delay);
    void unschedule(SEL_SCHEDULE sel);
    void unscheduleAllSelectors();
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    static Scheduler* getScheduler();
    static ActionManager* getActionManager();

    // Nodes visited by the last visit() of the running scene (headless statistics).
    static unsigned visitedNodeCount();
    static void resetVisitedNodeCount();
    // Called with the node of every outermost visit() (not with the nodes
    // that visit reaches through it); render textures use it to draw what is
    // visited between their begin and end. An empty function removes it.
    static void setTopLevelVisitHook(std::function<void(Node*)> hook);

protected:
    // Runs after the node's onEnter (running) and after its onExit (no
    // longer running): brings the node's own registrations in line.
    virtual void onRunningChanged() {}
    void markTransformDirty() { transformDirty_ = true; }
    void insertChild(Node* child, int z);
    // Runs a step on each child (a virtual one dispatches to the child's override).
    void eachChild(void (Node::*step)());
    void detachChild(std::size_t index, bool cleanup);
    std::vector<Node*> retainedChildren() const;
    static void releaseAll(const std::vector<Node*>& nodes);

    Point position_;
    Point anchorPoint_;
    Point anchorPointInPoints_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool flipX_ = false, flipY_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    unsigned long orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    AffineTransform worldTransform_;  // as of the last visit
};

}  // namespace eng
