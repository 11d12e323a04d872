// Scene (the root of what is on screen), Layer (touches and device keys)
// and LayerColor (a filled rectangle).
#pragma once

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

// A scene covers the window; its position places its bottom-left corner.
class Scene : public Node {
public:
    ENG_CREATE_FUNC(Scene)
    bool init() override;
};

enum class TouchMode {
    OneByOne,  // targeted, swallowing handler at the layer's touch priority
};

// A full-window node that can take touches and device keys. Registration
// follows the screen: a layer with touches (or keys) enabled is registered
// while it is running.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    ENG_CREATE_FUNC(Layer)
    bool init() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode) { touchMode_ = mode; }
    TouchMode getTouchMode() const { return touchMode_; }
    // Overridable: the registration uses getTouchPriority(). Changing it
    // while registered moves the handler to the new priority.
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return touchPriority_; }
    // Registers this layer as a targeted, swallowing handler at
    // getTouchPriority(); subclasses may register differently.
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

protected:
    void onRunningChanged() override;
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    TouchMode touchMode_ = TouchMode::OneByOne;
    int touchPriority_ = 0;
};

// Colour and opacity of the whole content rectangle (the window by default).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    Color4B getColor4B() const { return Color4B(color_.r, color_.g, color_.b, opacity_); }
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
};

}  // namespace eng
