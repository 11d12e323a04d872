// The full-screen waiting overlay of a hall request: while a wait runs it
// takes every touch, shows a spinner, a board and a tip after a delay, and
// reports a time-out to its listener.
#pragma once

#include "engine/Layer.h"

class UnexpectionListener {
public:
    // The overlay's time-out ran out.
    virtual void onUnexpectionListener() = 0;

protected:
    ~UnexpectionListener() = default;
};

class UnexpectionLayer : public eng::Layer {
public:
    static constexpr int kTagSpinner = 1;
    static constexpr int kTagBoard = 2;
    static constexpr int kTagLabel = 3;
    // Touch priority while idle and while a wait runs.
    static constexpr int kIdlePriority = 100;
    static constexpr int kWaitingPriority = -228;

    // The listener is not retained and may be null.
    static UnexpectionLayer* create(UnexpectionListener* listener);
    bool init() override;
    bool init(UnexpectionListener* listener) {
        m_pListener = listener;
        return init();
    }

    // Starts a wait: touches are taken at once, the spinner shows after delay
    // seconds and the time-out comes after timeout seconds. A wait already
    // running keeps its first timers.
    void startUnexpectionAni(float delay, float timeout);
    void stopUnexpectionAni();
    void setLabelString(const char* text);

    void unexpectionAni(float dt);
    void timeOver(float dt);

    // Every touch is claimed.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

private:
    UnexpectionListener* m_pListener = nullptr;
};
