// A panel that shows the rule picture and lets the user drag it up and down.
#pragma once

#include "engine/Layer.h"

class GameRulePlane : public eng::Layer {
public:
    static constexpr int kTagPicture = 123;

    // Null when the rule picture is missing.
    static GameRulePlane* create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

    // Every touch is claimed; moves inside the picture drag it vertically.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;

private:
    using Layer::init;
};
