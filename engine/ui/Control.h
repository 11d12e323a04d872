// Controls: layers that turn touches into control events sent to targets
// (buttons, sliders, edit boxes). A control answers touches only while it
// and all its ancestors are visible and it is enabled.
#pragma once

#include <vector>

#include "engine/Layer.h"

namespace eng {

enum ControlEvent : unsigned {
    kControlEventTouchDown = 1u << 0,
    kControlEventTouchDragInside = 1u << 1,
    kControlEventTouchDragOutside = 1u << 2,
    kControlEventTouchDragEnter = 1u << 3,
    kControlEventTouchDragExit = 1u << 4,
    kControlEventTouchUpInside = 1u << 5,
    kControlEventTouchUpOutside = 1u << 6,
    kControlEventTouchCancel = 1u << 7,
    kControlEventValueChanged = 1u << 8,
};

enum ControlState : unsigned {
    kControlStateNormal = 1u << 0,
    kControlStateHighlighted = 1u << 1,
    kControlStateDisabled = 1u << 2,
    kControlStateSelected = 1u << 3,
};

// (sender, event)
using SEL_ControlHandler = void (Ref::*)(Ref*, unsigned);

#define control_selector(_SEL) static_cast<eng::SEL_ControlHandler>(&_SEL)

class Control : public Layer {
public:
    Control() = default;
    ENG_CREATE_FUNC(Control)
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // Disabled, else highlighted, else selected, else normal.
    unsigned getState() const;

    // Targets are not retained: a target removes itself before it goes.
    virtual void addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events);
    // A null target removes every target of the events; a null action every
    // action of the target.
    virtual void removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events);
    // Calls, for each event bit in events, every action registered for it,
    // in the order they were added.
    virtual void sendActionsForControlEvents(unsigned events);
    std::size_t targetCount(unsigned event) const;

    // The touch in the parent's space.
    virtual Point getTouchLocation(Touch* touch) const;
    // Whether the touch falls inside the control's bounding box.
    virtual bool isTouchInside(Touch* touch) const;
    bool hasVisibleParents() const;
    // Whether the control takes a touch that begins now (visible, enabled).
    bool canTakeTouch() const;

    // Lays the control's children out for its state.
    virtual void needsLayout() {}

    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;

protected:
    struct Invocation {
        Ref* target;
        SEL_ControlHandler action;
        unsigned event;
    };
    std::vector<Invocation> invocations_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace eng
