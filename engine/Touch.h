// A touch in progress and the targeted touch handler interface.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Touch : public Ref {
public:
    Touch(int id, const Point& location) : id_(id), start_(location), prev_(location), cur_(location) {}
    int getID() const { return id_; }
    // Locations in design units, origin at the bottom left.
    Point getLocation() const { return cur_; }
    Point getPreviousLocation() const { return prev_; }
    Point getStartLocation() const { return start_; }
    Point getDelta() const { return cur_ - prev_; }
    void setLocation(const Point& p) {
        prev_ = cur_;
        cur_ = p;
    }

private:
    int id_;
    Point start_, prev_, cur_;
};

// Carried along with each touch call; no content of its own yet.
class Event {};

// Receiver of single touches through the touch dispatcher. An object that
// registers must also be a Ref: the dispatcher keeps it alive while it is
// registered.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // True claims the touch: its moves, end or cancel come to this handler.
    virtual bool onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
    virtual void onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
    virtual void onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
    virtual void onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
};

// Receiver of the device keys (back and menu).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace eng
