/*
 * Keeps a control's enabled, highlighted and selected flags and its list of targets, and calls
 * those targets when an event is sent. A registration is split into one entry per event bit, so
 * sending can go bit by bit and removing can take some events of a target and leave the rest. The
 * touch helpers compare a touch with the control's box and check that it can be seen, for
 * subclasses to decide whether to claim it.
 */
#include "engine/ui/Control.h"

#include <algorithm>

namespace eng {

bool Control::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    // With the anchor honoured and in the middle, setPosition places the control's centre.
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Size(0, 0));
    setTouchEnabled(true);
    setTouchPriority(1);
    enabled_ = true;
    selected_ = false;
    highlighted_ = false;
    return true;
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

// The flags are independent and this order settles overlaps: a control both selected and
// highlighted reports highlighted.
unsigned Control::getState() const {
    if (!enabled_) return kControlStateDisabled;
    if (highlighted_) return kControlStateHighlighted;
    if (selected_) return kControlStateSelected;
    return kControlStateNormal;
}

void Control::addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events) {
    if (!action) return;
    // Bits 0 to 8 run from touch down to value changed. An event added past them needs this bound
    // and the one in sendActionsForControlEvents raised.
    for (unsigned bit = 0; bit < 9; ++bit) {
        const unsigned ev = 1u << bit;
        if (!(events & ev)) continue;
        const bool dup = std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
            return i.target == target && i.action == action && i.event == ev;
        });
        // Registering for 0x21 stores two entries, 0x01 and 0x20. Registering again for 0x20 adds
        // nothing, so the action is not called twice.
        if (!dup) invocations_.push_back(Invocation{target, action, ev});
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events) {
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [&](const Invocation& i) {
                                          return (i.event & events) && (!target || i.target == target) &&
                                                 (!action || i.action == action);
                                      }),
                       invocations_.end());
}

void Control::sendActionsForControlEvents(unsigned events) {
    // A handler may remove this control or change its targets: work on a
    // copy, and keep the control alive meanwhile.
    const std::vector<Invocation> copy = invocations_;
    retain();
    for (unsigned bit = 0; bit < 9; ++bit) {
        const unsigned ev = 1u << bit;
        if (!(events & ev)) continue;
        for (const Invocation& i : copy) {
            if (i.event != ev) continue;
            // An entry without a target calls its action on the control itself.
            Ref* target = i.target ? i.target : this;
            (target->*i.action)(this, ev);
        }
    }
    // May free the control if a handler dropped the last other reference, so no member may be used
    // after it.
    release();
}

std::size_t Control::targetCount(unsigned event) const {
    // Counts entries, so a target registered for two of the bits asked about counts twice.
    return static_cast<std::size_t>(std::count_if(invocations_.begin(), invocations_.end(),
                                                  [&](const Invocation& i) { return (i.event & event) != 0; }));
}

Point Control::getTouchLocation(Touch* touch) const {
    const Node* parent = getParent();
    // The bounding box is in the parent's space, so the touch has to be brought there before
    // isTouchInside compares them.
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

bool Control::isTouchInside(Touch* touch) const { return boundingBox().containsPoint(getTouchLocation(touch)); }

bool Control::hasVisibleParents() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The dispatcher offers touches to hidden layers as well, so a control has to check visibility
// itself.
bool Control::canTakeTouch() const { return enabled_ && hasVisibleParents(); }

void Control::setOpacity(uint8_t o) {
    Layer::setOpacity(o);
    // Each child gets the same value, which replaces the one it had.
    for (Node* c : getChildren()) c->setOpacity(o);
}

void Control::setColor(const Color3B& c) {
    Layer::setColor(c);
    for (Node* child : getChildren()) child->setColor(c);
}

}  // namespace eng
