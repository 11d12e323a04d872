// The modal dialog base: a veil of colour that, while on screen, takes every
// touch at a very high priority so nothing below it reacts. Derived dialogs
// build their content in their own init, calling initWithColor.
#pragma once

#include "engine/Layer.h"

class DialogBase : public eng::LayerColor {
public:
    static constexpr int kTouchPriority = -10128;

    int getTouchPriority() const override { return kTouchPriority; }
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch*, eng::Event*) override {}
    void onTouchEnded(eng::Touch*, eng::Event*) override {}
    void onTouchCancelled(eng::Touch*, eng::Event*) override {}
};
