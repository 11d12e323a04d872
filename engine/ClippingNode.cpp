/*
 * Keeps a stencil node beside the children and answers whether a world point falls inside it. The
 * stencil is not a child, so enter and exit calls are passed on to it by hand: after the base
 * class on the way in, before it on the way out.
 */
#include "engine/ClippingNode.h"

#include "engine/DrawNode.h"

namespace eng {

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) { return createInited<ClippingNode>(stencil); }

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) stencil->retain();
    if (stencil_) {
        // The old stencil has to leave the running state before its release, as this node will no
        // longer pass the exit on to it.
        if (running_) stencil_->exitRunning();
        stencil_->release();
    }
    stencil_ = stencil;
    // A stencil set while this node runs has missed onEnter(), so it is entered here.
    if (stencil_ && running_) {
        stencil_->enterRunning();
        stencil_->onEnterTransitionDidFinish();
    }
}

bool ClippingNode::isPointVisible(const Point& world) const {
    // Without a stencil no point is inside: nothing shows, or everything when inverted.
    bool inside = false;
    if (stencil_) {
        // The stencil lives in this node's space, like a child.
        const Point local = pointApplyTransform(
            world, transformInvert(transformConcat(stencil_->nodeToParentTransform(), nodeToWorldTransform())));
        if (auto* d = dynamic_cast<DrawNode*>(stencil_)) inside = d->containsPoint(local);
        else {
            const Size s = stencil_->getContentSize();
            inside = Rect(0, 0, s.width, s.height).containsPoint(local);
        }
    }
    return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->enterRunning();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->exitRunning();
    Node::onExit();
}

}  // namespace eng
