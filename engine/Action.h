// Actions: timed changes of a node run by the action manager. A finite
// action maps its elapsed share t (0..1) to the node through update(t);
// the first frame after runAction already counts its full frame time, so an
// action of d seconds run between frames ends on the frame that reaches d.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action ends by itself; the target is forgotten.
    virtual void stop();
    // Advances by dt seconds of frame time.
    virtual void step(float /*dt*/) {}
    // Applies the state at share t of the action.
    void update(float /*t*/) override {}
    // The opposite action, or null when there is none.
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    void initWithDuration(float d);
    double elapsed_ = 0;  // double: long actions add up many frame times
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return true; }
    void step(float dt) override;
};

// Runs its actions one after the other; instant actions inside run exactly once.
class Sequence : public ActionInterval {
public:
    ~Sequence() override;
    // Null-terminated list.
    static Sequence* create(FiniteTimeAction* first, ...);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* reverse() const override;

private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<float> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    ~Spawn() override;
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* reverse() const override;

private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    ~Repeat() override;
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    Action* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned completed_ = 0;
};

class RepeatForever : public ActionInterval {
public:
    ~RepeatForever() override;
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    Action* reverse() const override { return create(duration_); }
};

// Move actions are relative to where the node is on every frame, so moves
// on the same node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Point& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    Point delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Point& position);
    void startWithTarget(Node* target) override;

private:
    Point end_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Point& delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    Point delta_, start_, previous_;
    float height_ = 0;
    unsigned jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Point& position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;

private:
    Point end_;
};

struct BezierConfig {
    Point endPosition;
    Point controlPoint1;
    Point controlPoint2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    BezierConfig config_;
    Point start_, previous_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    Action* reverse() const override;
};

// Degrees, clockwise; RotateTo turns the short way.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

private:
    float angle_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float d);
    void update(float t) override;
    Action* reverse() const override;
};

class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float d);
    void update(float t) override;
    Action* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// Toggles visibility blinks times over the duration; the node's own
// visibility comes back at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, unsigned blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* reverse() const override { return create(duration_, times_); }

private:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

// ---- instants

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Action* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Action* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    Action* reverse() const override { return create(); }
};

class Place : public ActionInstant {
public:
    static Place* create(const Point& p);
    void update(float t) override;

private:
    Point pos_;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flip);
    void update(float t) override;

private:
    bool flip_ = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flip);
    void update(float t) override;

private:
    bool flip_ = false;
};

// Removes the target from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
using SEL_CallFuncO = void (Ref::*)(Ref*);

#define callfunc_selector(_SEL) static_cast<eng::SEL_CallFunc>(&_SEL)
#define callfuncN_selector(_SEL) static_cast<eng::SEL_CallFuncN>(&_SEL)
#define callfuncND_selector(_SEL) static_cast<eng::SEL_CallFuncND>(&_SEL)
#define callfuncO_selector(_SEL) static_cast<eng::SEL_CallFuncO>(&_SEL)

// Calls a selector on a target (retained by the action) or a function.
class CallFunc : public ActionInstant {
public:
    ~CallFunc() override;
    static CallFunc* create(Ref* target, SEL_CallFunc sel);
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

protected:
    void setSelectorTarget(Ref* target);
    virtual void execute();
    Ref* selectorTarget_ = nullptr;

private:
    SEL_CallFunc sel_ = nullptr;
    std::function<void()> fn_;
};

// Calls with the action's target node.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN sel);
    static CallFuncN* create(std::function<void(Node*)> fn);

protected:
    void execute() override;

private:
    SEL_CallFuncN sel_ = nullptr;
    std::function<void(Node*)> fn_;
};

// Calls with the target node and a data pointer given at creation.
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(Ref* target, SEL_CallFuncND sel, void* data);

protected:
    void execute() override;

private:
    SEL_CallFuncND sel_ = nullptr;
    void* data_ = nullptr;
};

// Calls with an object given at creation (retained).
class CallFuncO : public CallFunc {
public:
    ~CallFuncO() override;
    static CallFuncO* create(Ref* target, SEL_CallFuncO sel, Ref* object);

protected:
    void execute() override;

private:
    SEL_CallFuncO sel_ = nullptr;
    Ref* object_ = nullptr;
};

}  // namespace eng
