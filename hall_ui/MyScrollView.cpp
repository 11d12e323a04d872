/*
 * Keeps a delegate informed of scrolls and zooms by overriding the engine view's setters and its
 * animation callbacks. The second view supplies its own offset bounds instead, and looks up script
 * handler ids by event type.
 */
#include "hall_ui/MyScrollView.h"

#include "core/TwoPhase.h"

// ---- MyScrollView

MyScrollView* MyScrollView::create(const eng::Size& viewSize, eng::Node* container) {
    return createInited<MyScrollView>(&MyScrollView::initWithViewSize, viewSize, container);
}

void MyScrollView::setContentOffset(const eng::Point& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // A bouncing view may be placed past its bounds; for any other the offset is clamped first.
    container_->setPosition(bounceable_ ? offset : clampedOffset(offset));
    if (m_pDelegate) m_pDelegate->myScrollViewDidScroll(this, true);
}

void MyScrollView::setContentOffsetInDuration(const eng::Point& offset, float dt) {
    container_->stopAllActions();
    eng::ScrollView::setContentOffsetInDuration(offset, dt);
}

void MyScrollView::setZoomScale(float scale) {
    // An unchanged scale returns before the delegate call, so a delegate that sets the same scale
    // again cannot loop.
    if (container_->getScale() == scale) return;
    eng::ScrollView::setZoomScale(scale);
    if (m_pDelegate) m_pDelegate->myScrollViewDidZoom(this);
}

void MyScrollView::performedAnimatedScroll(float) {
    // Once a drag has begun, the frame callback unschedules itself and stops reporting the
    // animated move.
    if (dragging_) {
        unschedule(schedule_selector(eng::ScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate) m_pDelegate->myScrollViewDidScroll(this, false);
}

void MyScrollView::stoppedAnimatedScroll(eng::Node*) {
    unschedule(schedule_selector(eng::ScrollView::performedAnimatedScroll));
    if (m_pDelegate) m_pDelegate->myScrollViewDidScroll(this, true);
}

// ---- CCRoomScrollView

CCRoomScrollView* CCRoomScrollView::create(const eng::Size& viewSize, eng::Node* container) {
    return createInited<CCRoomScrollView>(&CCRoomScrollView::initWithViewSize, viewSize, container);
}

eng::Point CCRoomScrollView::minContainerOffset() { return eng::Point(0, 0); }

eng::Point CCRoomScrollView::maxContainerOffset() {
    const eng::Size& cs = container_->getContentSize();
    // A container 900 high at scale 0.5 in a view 300 high gives a y of 150.
    return eng::Point(viewSize_.width - cs.width * container_->getScaleX(),
                      cs.height * container_->getScaleY() - viewSize_.height);
}

int CCRoomScrollView::getScriptHandler(int eventType) const {
    auto it = m_handlers.find(eventType);
    return it == m_handlers.end() ? 0 : it->second;
}
