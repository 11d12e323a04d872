// Easings: wrap an interval action and reshape its time curve.
#pragma once

#include "engine/Action.h"

namespace eng {

// Base of the easings. It retains its inner action for its whole life, and a subclass supplies
// only the curve. No easing overrides reverse, so reverse on one returns null.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    // The curve: maps 0..1 to the inner action's share.
    virtual float ease(float t) const = 0;
    // Must succeed before the action is started, because the other methods use the inner action
    // unchecked. Returns false for null or on a second call, leaving the first inner action in
    // place.
    bool initWithAction(ActionInterval* action);

protected:
    ActionInterval* inner_ = nullptr;
};

// Easing with a rate (power curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return rate_; }
    // ease reads the rate on every call, so a change takes effect on the next frame, even while
    // running.
    void setRate(float r) { rate_ = r; }

protected:
    float rate_ = 2;
};

// With a rate above 1 it starts slowly: at rate 2, half the time covers a quarter of the way. Rate
// 1 is linear.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

// Elastic easings take a period (0.3 by default).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }
    void setPeriod(float p) { period_ = p; }

protected:
    // Length of one swing as a share of the duration. EaseElasticInOut doubles t first, so there
    // 0.3 means 0.15 of the duration.
    float period_ = 0.3f;
};

// For curves without a parameter. Each name declared with it needs its own create and ease
// definitions in ActionEase.cpp.
#define ENG_DECLARE_EASE(Name)                       \
    class Name : public ActionEase {                 \
    public:                                          \
        static Name* create(ActionInterval* action); \
        float ease(float t) const override;          \
    };

ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseBounceInOut)

#undef ENG_DECLARE_EASE

#define ENG_DECLARE_ELASTIC(Name)                                         \
    class Name : public EaseElastic {                                     \
    public:                                                               \
        static Name* create(ActionInterval* action, float period = 0.3f); \
        float ease(float t) const override;                               \
    };

ENG_DECLARE_ELASTIC(EaseElasticIn)
ENG_DECLARE_ELASTIC(EaseElasticOut)
ENG_DECLARE_ELASTIC(EaseElasticInOut)

#undef ENG_DECLARE_ELASTIC

}  // namespace eng
