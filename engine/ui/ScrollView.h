// A layer that shows a movable container through a view rectangle: drag to
// scroll (with deceleration and bouncing past the edges), animated offsets,
// zoom, and clipping of the container to the view rectangle.
//
// Offsets: the container's position. The highest offset is (0, 0) and the
// lowest (view size - container size x scale), so a container taller than
// the view shows its bottom at offset (0, 0) and its top at the lowest y.
#pragma once

#include <vector>

#include "engine/Layer.h"
#include "engine/gl/CanvasHooks.h"

namespace eng {

class ScrollView;

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Layer, public CanvasClip {
public:
    // Bounce and animated moves last this long (seconds).
    static constexpr float kBounceDuration = 0.15f;
    // Each deceleration step keeps this share of the scroll speed.
    static constexpr float kDecelerationRate = 0.95f;
    // Deceleration stops below this distance per step.
    static constexpr float kDecelerationDistance = 1.0f;
    // Share of the view size that bouncing may overshoot.
    static constexpr float kInsetRatio = 0.2f;
    // A drag counts as a move after this many inches.
    static constexpr float kMoveInch = 7.0f / 160.0f;

    ScrollView();
    ~ScrollView() override;
    // A 200 x 200 view over a new container.
    static ScrollView* create();
    // A view of the size over the container (a new one when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // ---- offset and zoom
    virtual void setContentOffset(const Point& offset, bool animated = false);
    Point getContentOffset() const;
    // Moves the container to the offset over dt seconds (replacing a move
    // under way), telling the delegate on every frame and at the end.
    virtual void setContentOffsetInDuration(const Point& offset, float dt);
    virtual void setZoomScale(float scale);
    virtual void setZoomScale(float scale, bool animated);
    float getZoomScale() const;
    virtual void setZoomScaleInDuration(float scale, float dt);
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }
    virtual Point minContainerOffset();
    virtual Point maxContainerOffset();
    // Whether any part of the node (a child of the container) lies in the view.
    bool isNodeVisible(Node* node) const;
    // Stops or resumes the container's actions and timers.
    void pause(Ref* sender);
    void resume(Ref* sender);

    // ---- state and settings
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    bool isBounceable() const { return bounceable_; }
    void setBounceable(bool b) { bounceable_ = b; }
    const Size& getViewSize() const { return viewSize_; }
    virtual void setViewSize(const Size& size);
    Node* getContainer() const { return container_; }
    virtual void setContainer(Node* container);
    ScrollViewDirection getDirection() const { return direction_; }
    virtual void setDirection(ScrollViewDirection d) { direction_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setClippingToBounds(bool c) { clippingToBounds_ = c; }
    // Recomputes the bounce limits from the offsets.
    void updateInset();
    // The view rectangle in world space.
    Rect getViewRect() const;

    // The content size is the container's.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    // Children go into the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;

    // ---- touches (one at a time; two for zooming). The view does not
    // swallow: handlers after it (buttons in its cells) still see the touch.
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // ---- drawing: the scissor box around the children while clipping
    void visit() override;
    virtual void beforeDraw();
    virtual void afterDraw();
    bool getCanvasClipRect(Rect& local) const override;

    // ---- steps
    // Brings the container back within the offsets.
    virtual void relocateContainer(bool animated);
    virtual void deaccelerateScrolling(float dt);
    virtual void performedAnimatedScroll(float dt);
    virtual void stoppedAnimatedScroll(Node* node);

    // Whether the view and all its ancestors are visible.
    bool hasVisibleParents() const;

protected:
    static constexpr int kScrollActionTag = 0x5C011;
    void notifyScroll();
    void zoomStep(float dt);
    Point clampedOffset(const Point& offset);
    float moveThreshold() const;

    Node* container_ = nullptr;  // a child of this view
    ScrollViewDelegate* delegate_ = nullptr;
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    Size viewSize_;
    bool dragging_ = false;
    bool touchMoved_ = false;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    Point touchPoint_;
    float touchLength_ = 0;
    Point scrollDistance_;
    Point maxInset_, minInset_;
    float minScale_ = 1, maxScale_ = 1;
    std::vector<Touch*> touches_;  // retained
    // The scissor box that was set when this view began drawing.
    bool scissorRestored_ = false;
    Rect parentScissorRect_;
    // Animated zoom.
    float zoomFrom_ = 1, zoomTo_ = 1, zoomDuration_ = 0, zoomElapsed_ = 0;
};

}  // namespace eng
