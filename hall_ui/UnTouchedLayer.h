// A pop-up panel over the window that keeps the touches inside its touch
// area and hides itself on a touch anywhere else, letting that touch pass
// to what lies below.
#pragma once

#include "engine/Layer.h"

namespace eng {
class ControlButton;
class Scale9Sprite;
class Sprite;
}  // namespace eng

class CUnTouchedLayer : public eng::Layer {
public:
    static constexpr int kTouchPriority = -130;

    ENG_CREATE_FUNC(CUnTouchedLayer)
    bool init() override;

    // The touch area becomes the sprite's texture rectangle.
    virtual void setBackground(eng::Sprite* sprite);
    // The touch area becomes the nine-slice's rectangle in the panel.
    virtual void setBackground(eng::Scale9Sprite* sprite);
    // Adds the button; a button not more urgent than the panel becomes one
    // step more urgent, so it gets its touches first.
    virtual void addButton(eng::ControlButton* button, int zOrder);

    const eng::Rect& getTouchArea() const { return m_touchArea; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch*, eng::Event*) override {}

private:
    eng::Rect m_touchArea;
};
