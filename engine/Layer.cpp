/*
 * Sizes scenes and layers to the window and keeps a layer's touch and key registration in step
 * with its running state. While the layer is stopped, the enabling setters just record the flag;
 * onEnter() and onExit() act on it later, and onRunningChanged() makes up for overrides that skip
 * them. Registration goes through the virtual register and unregister methods, so a subclass's own
 * way of registering is used throughout.
 */
#include "engine/Layer.h"

#include "engine/Director.h"

namespace eng {

namespace {

void fillWindow(Node* n) {
    n->ignoreAnchorPointForPosition(true);
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

bool Scene::init() {
    fillWindow(this);
    return true;
}

bool Layer::init() {
    fillWindow(this);
    return true;
}

void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void Layer::unregisterWithTouchDispatcher() { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    // Stopping on an unchanged value keeps a running layer from registering twice.
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled) registerWithTouchDispatcher();
    else unregisterWithTouchDispatcher();
}

void Layer::setTouchPriority(int priority) {
    touchPriority_ = priority;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    // The priority is read back through the virtual getter, so an override decides over the value
    // just stored. A layer that is not registered picks it up when it registers.
    if (touchEnabled_ && running_ && td->isRegistered(this)) td->setPriority(getTouchPriority(), this);
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    KeypadDispatcher* kd = Director::getInstance()->getKeypadDispatcher();
    if (enabled) kd->addDelegate(this);
    else kd->removeDelegate(this);
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    Node::onEnter();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void Layer::onExit() {
    if (touchEnabled_) unregisterWithTouchDispatcher();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

void Layer::onRunningChanged() {
    // Whatever an override did around the base hooks, a running layer with
    // touches or keys on is registered and a stopped one is not.
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    KeypadDispatcher* kd = Director::getInstance()->getKeypadDispatcher();
    if (running_) {
        // Asks first because onEnter() may already have registered the layer.
        if (touchEnabled_ && !td->isRegistered(this)) registerWithTouchDispatcher();
        if (keypadEnabled_) kd->addDelegate(this);
    } else {
        if (touchEnabled_) unregisterWithTouchDispatcher();
        if (keypadEnabled_) kd->removeDelegate(this);
    }
}

LayerColor* LayerColor::create() { return createInited<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    // The lambda selects one initWithColor() overload; a plain member pointer would be ambiguous
    // here.
    return createInited<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    opacity_ = color.a;
    // Has to follow Layer::init(), which sets the window size and would overwrite the given one.
    setContentSize(Size(width, height));
    return true;
}

}  // namespace eng
