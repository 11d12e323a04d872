// Two scroll views of the hall's own over the engine's scroll view.
// MyScrollView tells its delegate after every scroll whether the content has
// come to rest; CCRoomScrollView bounds its offsets from the top-left, so a
// taller container starts with its top in view.
#pragma once

#include <map>

#include "engine/ui/ScrollView.h"

class MyScrollView;

enum class MyScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };
enum class CCRoomScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class MyScrollViewDelegate {
public:
    virtual ~MyScrollViewDelegate() = default;
    // atRest: the offset was set at once (a drag or deceleration step, or a
    // plain offset change) or an animated move has ended; false on each frame
    // of an animated move.
    virtual void myScrollViewDidScroll(MyScrollView* view, bool atRest) = 0;
    virtual void myScrollViewDidZoom(MyScrollView* view) = 0;
};

class MyScrollView : public eng::ScrollView {
public:
    ENG_CREATE_FUNC(MyScrollView)
    // Null when the view cannot be made.
    static MyScrollView* create(const eng::Size& viewSize, eng::Node* container = nullptr);

    void setDelegate(MyScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    MyScrollViewDelegate* getDelegate() const { return m_pDelegate; }
    void setDirection(MyScrollViewDirection d) {
        eng::ScrollView::setDirection(static_cast<eng::ScrollViewDirection>(d));
    }
    using eng::ScrollView::setDirection;

    void setContentOffset(const eng::Point& offset, bool animated = false) override;
    // Stops everything running on the container before the new move.
    void setContentOffsetInDuration(const eng::Point& offset, float dt) override;
    void setZoomScale(float scale) override;
    using eng::ScrollView::setZoomScale;
    void performedAnimatedScroll(float dt) override;
    void stoppedAnimatedScroll(eng::Node* node) override;

private:
    MyScrollViewDelegate* m_pDelegate = nullptr;
};

class CCRoomScrollView : public eng::ScrollView {
public:
    // Script hook kinds, by event type.
    enum ScriptEvent { kScriptScroll = 0, kScriptZoom = 1 };

    ENG_CREATE_FUNC(CCRoomScrollView)
    static CCRoomScrollView* create(const eng::Size& viewSize, eng::Node* container = nullptr);

    void setDirection(CCRoomScrollViewDirection d) {
        eng::ScrollView::setDirection(static_cast<eng::ScrollViewDirection>(d));
    }
    using eng::ScrollView::setDirection;

    // Offsets run from (0, 0) up to (view width - container width, container
    // height - view height), at the container's scale.
    eng::Point minContainerOffset() override;
    eng::Point maxContainerOffset() override;

    void registerScriptHandler(int handler, int eventType) { m_handlers[eventType] = handler; }
    void unregisterScriptHandler(int eventType) { m_handlers.erase(eventType); }
    // 0 when none is registered.
    int getScriptHandler(int eventType) const;

private:
    std::map<int, int> m_handlers;
};
