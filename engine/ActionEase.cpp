/*
 * Runs an interval action along a reshaped time curve: the wrapper takes over the inner action's
 * duration, bends its own elapsed share t through ease and hands the result to the inner update.
 * The inner action is started and stopped along with the wrapper, but its own step is not called,
 * so only the wrapper's clock counts. The create functions share one path through the templates at
 * the top: build, attach the inner action, autorelease, then set a rate or period where the curve
 * has one.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kOvershoot = 1.70158f;

// A null action gives null, and makeRate and makeElastic pass that null on.
template <typename T>
T* makeEase(ActionInterval* action) {
    if (!action) return nullptr;
    T* e = new T();
    // The result needs no check: it fails only for a null action or when an inner action is
    // already set, and neither can hold here.
    e->initWithAction(action);
    e->autorelease();
    return e;
}

template <typename T>
T* makeRate(ActionInterval* action, float rate) {
    T* e = makeEase<T>(action);
    if (e) e->setRate(rate);
    return e;
}

template <typename T>
T* makeElastic(ActionInterval* action, float period) {
    T* e = makeEase<T>(action);
    if (e) e->setPeriod(period);
    return e;
}

// Four parabolas with lowest values 0, 0.75, 0.9375 and 0.984375, each reaching 1 where it meets
// the next. At t = 0.5 the second applies: 0.5 - 1.5/2.75 is about -0.045, and its square times
// 7.5625 plus 0.75 gives about 0.766.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action || inner_) return false;
    inner_ = action;
    action->retain();
    // The duration is copied once, so a later setDuration on the inner action does not change the
    // wrapper's length.
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // update goes straight to the inner action, so it must have its target before the first frame.
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The end is exact whatever the curve's rounding.
void ActionEase::update(float t) { inner_->update(t >= 1.0f ? 1.0f : ease(t)); }

EaseIn* EaseIn::create(ActionInterval* a, float rate) { return makeRate<EaseIn>(a, rate); }
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* a, float rate) { return makeRate<EaseOut>(a, rate); }
// The inverse power of EaseIn: with rate 2, a share of 0.25 already gives 0.5.
float EaseOut::ease(float t) const { return std::pow(t, 1 / rate_); }

EaseInOut* EaseInOut::create(ActionInterval* a, float rate) { return makeRate<EaseInOut>(a, rate); }
// Each half of the time covers half of the way, and the second mirrors the first. With rate 2,
// 0.25 gives 0.125 and 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

EaseSineIn* EaseSineIn::create(ActionInterval* a) { return makeEase<EaseSineIn>(a); }
float EaseSineIn::ease(float t) const { return -std::cos(t * kPi / 2) + 1; }

EaseSineOut* EaseSineOut::create(ActionInterval* a) { return makeEase<EaseSineOut>(a); }
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* a) { return makeEase<EaseSineInOut>(a); }
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1); }

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* a) { return makeEase<EaseExponentialIn>(a); }
// Just above 0 the power is near 0.00098, so taking off 0.001 starts the curve close to 0. At t =
// 1 this would give 0.999, which update bypasses.
float EaseExponentialIn::ease(float t) const { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f; }

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* a) { return makeEase<EaseExponentialOut>(a); }
float EaseExponentialOut::ease(float t) const { return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1; }

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* a) { return makeEase<EaseExponentialInOut>(a); }
float EaseExponentialInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (t - 1)) + 2);
}

EaseBackIn* EaseBackIn::create(ActionInterval* a) { return makeEase<EaseBackIn>(a); }
// Dips below 0 before moving forward: t = 0.5 gives about -0.088, so the inner update must cope
// with shares outside 0..1.
float EaseBackIn::ease(float t) const { return t * t * ((kOvershoot + 1) * t - kOvershoot); }

EaseBackOut* EaseBackOut::create(ActionInterval* a) { return makeEase<EaseBackOut>(a); }
float EaseBackOut::ease(float t) const {
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* a) { return makeEase<EaseBackInOut>(a); }
float EaseBackInOut::ease(float t) const {
    // The larger overshoot makes up for each half being scaled down by 2; the halves meet at 0.5.
    const float o = kOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

EaseBounceIn* EaseBounceIn::create(ActionInterval* a) { return makeEase<EaseBounceIn>(a); }
// The bounce played backwards and upside down, so the small bounces come first.
float EaseBounceIn::ease(float t) const { return 1 - bounceTime(1 - t); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* a) { return makeEase<EaseBounceOut>(a); }
float EaseBounceOut::ease(float t) const { return bounceTime(t); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* a) { return makeEase<EaseBounceInOut>(a); }
float EaseBounceInOut::ease(float t) const {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* a, float period) { return makeElastic<EaseElasticIn>(a, period); }
float EaseElasticIn::ease(float t) const {
    if (t == 0 || t == 1) return t;
    // A quarter period of phase shift puts a peak of the swing at t = 1, where the curve reaches
    // 1.
    const float s = period_ / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* a, float period) {
    return makeElastic<EaseElasticOut>(a, period);
}
// Swings around 1 while the power shrinks the swing. With period 0.3, t = 0.15 is half a swing and
// gives about 1.35.
float EaseElasticOut::ease(float t) const {
    if (t == 0 || t == 1) return t;
    const float s = period_ / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period_) + 1;
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* a, float period) {
    return makeElastic<EaseElasticInOut>(a, period);
}
float EaseElasticInOut::ease(float t) const {
    if (t == 0 || t == 1) return t;
    t *= 2;
    // The sine divides by the period, so 0 is replaced by 0.45.
    const float period = period_ == 0 ? 0.3f * 1.5f : period_;
    const float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

}  // namespace eng
