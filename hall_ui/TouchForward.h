// A dialog that swallows every touch at its own priority and hands each
// touch sequence to one of its controls itself: the first control that takes
// the began touch gets the rest of that sequence.
#pragma once

#include <initializer_list>

#include "engine/Touch.h"

class TouchForward {
public:
    // Offers a began touch to the controls in order, unless one is already
    // being tracked. Null controls are skipped.
    void began(std::initializer_list<eng::TouchDelegate*> controls, eng::Touch* touch, eng::Event* event) {
        if (tracked_) return;
        for (eng::TouchDelegate* control : controls) {
            if (control && control->onTouchBegan(touch, event)) {
                tracked_ = control;
                return;
            }
        }
    }
    void moved(eng::Touch* touch, eng::Event* event) {
        if (tracked_) tracked_->onTouchMoved(touch, event);
    }
    // Ends the sequence; the tracked control hears it first.
    void ended(eng::Touch* touch, eng::Event* event) {
        eng::TouchDelegate* control = tracked_;
        tracked_ = nullptr;
        if (control) control->onTouchEnded(touch, event);
    }
    void cancelled(eng::Touch* touch, eng::Event* event) {
        eng::TouchDelegate* control = tracked_;
        tracked_ = nullptr;
        if (control) control->onTouchCancelled(touch, event);
    }
    eng::TouchDelegate* tracked() const { return tracked_; }
    void reset() { tracked_ = nullptr; }

private:
    eng::TouchDelegate* tracked_ = nullptr;
};
