// Delivers touches to targeted handlers and device keys to keypad handlers.
//
// Touch rules: handlers are ordered by priority, lower value first; among
// equal priorities the one registered later comes first. A began that
// returns true claims the touch; a swallowing claimant stops the handlers
// after it. Moves, ends and cancels go only to the claimants. Handlers added
// or removed while a touch is being dispatched take effect once the dispatch
// is over, but a removed handler is not called again, not even later in the
// same dispatch. A registered handler is kept alive (retained). Visibility
// of nodes plays no part here.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/HandlerList.h"
#include "engine/Touch.h"

namespace eng {

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate that is already registered does nothing.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Moves a registered handler to the new priority (as the newest of it).
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;
    // Priority of a registered handler, or fallback when it is not registered.
    int getPriority(const TouchDelegate* delegate, int fallback = 0) const;
    std::size_t handlerCount() const;

    void setDispatchEvents(bool on) { dispatchEvents_ = on; }
    bool isDispatchEvents() const { return dispatchEvents_; }

    // Entry points, locations in design units (origin bottom left). A began
    // for an id that is still down cancels the old touch first; moves, ends
    // and cancels of unknown ids are ignored.
    void touchBegan(int id, const Point& location);
    void touchMoved(int id, const Point& location);
    void touchEnded(int id, const Point& location);
    void touchCancelled(int id, const Point& location);
    // Cancels every touch in progress (e.g. when the app goes to the background).
    void cancelAllTouches();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        TouchDelegate* delegate;
        Ref* ref;  // retained, may be null for a delegate that is not a Ref
        int priority;
        bool swallows;
        bool removed = false;
        std::set<int> claimed;
    };
    // Before the first handler of the same or a higher priority value.
    struct ByPriority {
        void operator()(std::vector<std::shared_ptr<Handler>>& list, const std::shared_ptr<Handler>& h) const;
    };

    void dispatch(Phase phase, int id, const Point& location);

    HandlerList<Handler, ByPriority> handlers_;
    std::map<int, Touch*> touches_;
    bool dispatchEvents_ = true;
};

// Back and menu keys go to every registered handler in the order of
// registration; changes during a dispatch behave as for touches.
class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    std::size_t handlerCount() const;

    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    struct Handler {
        KeypadDelegate* delegate;
        Ref* ref;
        bool removed = false;
    };
    struct Append {
        void operator()(std::vector<std::shared_ptr<Handler>>& list, const std::shared_ptr<Handler>& h) const {
            list.push_back(h);
        }
    };
    void dispatch(bool back);

    HandlerList<Handler, Append> handlers_;
};

}  // namespace eng
