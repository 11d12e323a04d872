/*
 * Runs animations on nodes: an action is started on a target, stepped with frame times, and writes
 * positions, scales, colours or calls for a progress value from 0 to 1. ActionInterval turns
 * elapsed time into that progress, while instants go straight to 1. Sequence, Spawn and Repeat map
 * their own progress to their children's; RepeatForever passes frame time straight to its child.
 * startWithTarget must come before update, because start values are read there, and a cleared
 * target_ marks an action as stopped. The factories return autoreleased objects, so whoever keeps
 * one must retain it, as the composites do with their children.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/Node.h"

namespace eng {

namespace {

// Frame times add up with rounding; an action this close to its end is done.
constexpr double kTimeEpsilon = 1e-5;

// Hands the new object's first reference to the autorelease pool. A caller that stores the result
// without retaining it is left with a dangling pointer once the pool drains.
template <typename T>
T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}

// The argument list must end with a null pointer, since nothing else marks its end. A null first
// argument gives an empty list and no further argument is read.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list ap) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a = first; a; a = va_arg(ap, FiniteTimeAction*)) out.push_back(a);
    return out;
}

void retainAll(const std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->retain();
}

void releaseAll(const std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->release();
}

// The difference is signed, so falling values work like rising ones: 255 to 0 at t = 0.25 is
// 191.25, rounded to 191. The result fits a byte only while t stays within 0 to 1.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::lround(from + (static_cast<float>(to) - from) * t));
}

}  // namespace

// ---- base classes

void Action::startWithTarget(Node* target) { originalTarget_ = target_ = target; }

// Clearing target_ is also the signal to the composites' loops: a child whose update stops its
// parent ends the parent's loop at the next check.
void Action::stop() { target_ = nullptr; }

void ActionInterval::initWithDuration(float d) { duration_ = std::max(0.0f, d); }

// A duration of 0 counts as done even before the first step.
bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f;
    // Uses the same tolerance as isDone, so an action that a step has completed has also received
    // exactly 1. With a duration of 0.5 and 0.499995 elapsed, t would otherwise stay just short of
    // the end value.
    if (elapsed_ + kTimeEpsilon >= duration_) t = 1.0f;
    update(std::max(0.0f, std::min(1.0f, t)));
}

// The frame time plays no part. Composites skip step and call update(1.0f) themselves, so an
// instant's work belongs in update.
void ActionInstant::step(float) { update(1.0f); }

// ---- Sequence

Sequence::~Sequence() { releaseAll(actions_); }

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list ap;
    va_start(ap, first);
    auto v = collect(first, ap);
    va_end(ap);
    return create(v);
}

// starts_ holds the running sum of the durations before each child: durations 1, 0 and 2 give
// starts 0, 1 and 1 and a total of 3. Null entries are dropped, so actions_ and starts_ keep
// matching indexes. An empty list gives a sequence of duration 0.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    float total = 0;
    for (auto* a : actions) {
        if (!a) continue;
        s->actions_.push_back(a);
        s->starts_.push_back(total);
        total += a->getDuration();
    }
    retainAll(s->actions_);
    s->initWithDuration(total);
    return autoreleased(s);
}

// Either argument may be null, as the vector form skips nulls.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

// No child is started here. Each one starts in update when its turn comes, so it reads the
// position, scale or colour that the child before it left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the current child can be running: earlier ones were stopped in update and later ones have
// not started.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// One call may pass several children, so a long frame skips none. With durations 1, 0 and 2 and
// time 1.2, the first two get their final update and stop, and the third starts and gets (1.2 - 1)
// / 2 = 0.1. The target check ends the loop if a child's update stopped the sequence.
void Sequence::update(float t) {
    const bool atEnd = t >= 1.0f;
    const float time = t * duration_;
    while (current_ < actions_.size() && target_) {
        FiniteTimeAction* a = actions_[current_];
        const float start = starts_[current_], d = a->getDuration();
        if (!currentStarted_) {
            if (!atEnd && time < start) break;
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        // atEnd completes the remaining children whatever the sums say, because t * duration_ and
        // start + d are rounded floats and need not meet exactly.
        if (atEnd || time >= start + d) {
            a->update(1.0f);
            a->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        a->update(d > 0 ? (time - start) / d : 1.0f);
        break;
    }
}

// Reverses each child and the order. One child without a reverse makes the whole result null; the
// reversed children made so far are then left to the autorelease pool.
Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto* r = dynamic_cast<FiniteTimeAction*>((*it)->reverse());
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(rev);
}

// ---- Spawn

Spawn::~Spawn() { releaseAll(actions_); }

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list ap;
    va_start(ap, first);
    auto v = collect(first, ap);
    va_end(ap);
    return create(v);
}

// Lasts as long as its longest child; shorter ones finish early and are marked in finished_.
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        s->actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    retainAll(s->actions_);
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

// Children that finished were already stopped in update, so only the others are stopped here. The
// size test covers a stop before the first start, when finished_ has not been filled. Marking all
// as finished keeps a second stop from reaching them again.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

// Each child measures its progress against its own duration: at time 1.5, a child of 1 second has
// had its final update and one of 2 seconds gets 0.75.
void Spawn::update(float t) {
    const float time = t * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const float d = a->getDuration();
        if (t >= 1.0f || time >= d) {
            // Marked before the update: if that update stops the spawn, stop skips this child,
            // which is stopped just below.
            finished_[i] = true;
            a->update(1.0f);
            a->stop();
        } else {
            // d is above 0 here, because time is never negative and a zero duration takes the
            // branch above.
            a->update(time / d);
        }
    }
}

// The reversed children again start together at time 0, so a 1-second child beside a 3-second one
// runs in the first second, not the last. As in Sequence, one child without a reverse gives null.
Action* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto* a : actions_) {
        auto* r = dynamic_cast<FiniteTimeAction*>(a->reverse());
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(rev);
}

// ---- Repeat

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

// Zero times is allowed: the duration is 0, the inner action never starts and isDone is true at
// once.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    action->retain();
    r->times_ = times;
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(r);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

// completed_ below times_ means that the inner action is running. Raising it to times_ makes
// isDone true and a second stop leave the inner action alone.
void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    completed_ = times_;
    ActionInterval::stop();
}

bool Repeat::isDone() const { return completed_ >= times_ || ActionInterval::isDone(); }

// Works out how many rounds should be complete by now, then catches up. With an inner duration of
// 0.5 and 4 times, t = 0.7 is time 1.4: two rounds are complete and the third gets (1.4 - 1.0) /
// 0.5 = 0.8. At t = 1, or with an inner duration of 0, all remaining rounds run in this one call.
void Repeat::update(float t) {
    const float d = inner_->getDuration();
    unsigned loops = times_;
    float total = 0;
    if (d > 0 && t < 1.0f) {
        total = t * duration_;
        loops = std::min(times_, static_cast<unsigned>(std::floor(total / d)));
    }
    while (completed_ < loops && target_) {
        inner_->update(1.0f);
        inner_->stop();
        ++completed_;
        // Restarting makes the inner action read its start values anew, so a repeated MoveBy
        // continues from where the last round ended. After the last round there is no restart,
        // which leaves nothing running for stop to end.
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (completed_ < times_ && target_ && d > 0) {
        const float local = (total - static_cast<float>(completed_) * d) / d;
        inner_->update(std::max(0.0f, std::min(1.0f, local)));
    }
}

Action* Repeat::reverse() const {
    auto* r = dynamic_cast<FiniteTimeAction*>(inner_->reverse());
    return r ? create(r, times_) : nullptr;
}

// ---- RepeatForever

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

// Sets no duration of its own: step drives the inner action's clock directly.
RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    action->retain();
    return autoreleased(r);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// With an inner duration of 1, 0.9 elapsed and a frame of 2.3, the inner clock reads 3.2. The
// carried time is 2.2, then 1.2, then 0.2, so three rounds end and a fourth is under way.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Time left over from a finished round starts the next one; a long
    // frame may complete several rounds.
    while (target_ && inner_->isDone()) {
        // Must be read before the restart below, which sets the elapsed time back to 0.
        const float over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        // An inner action of duration 0 is done again right after each start, so without this exit
        // the loop would not end; it runs once per frame instead. A round that ended within the
        // tolerance has no time to carry over.
        if (inner_->getDuration() <= 0 || over <= 0) break;
        inner_->step(over);
    }
}

// ---- DelayTime

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}

// ---- moves

MoveBy* MoveBy::create(float d, const Point& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

// previous_ is the position last known to this action; update compares the node with it to find
// out what others moved.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile shift the path (stacked moves).
    start_ += target_->getPosition() - previous_;
    // Example with delta 100 from 0: at t = 0.5 this wrote 50, then another action added 10.
    // start_ becomes 10, and t = 0.6 gives 70 instead of jumping back to 60.
    const Point p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

Action* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float d, const Point& position) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = position;
    return autoreleased(a);
}

// The base must run first, since it sets start_. The destination becomes a distance here, so moves
// made by others during the run shift the end point too.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

JumpBy* JumpBy::create(float d, const Point& delta, float height, unsigned jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    // At least one jump, as with 0 the arc's phase would stay at 0 and the node would never leave
    // the straight line.
    a->jumps_ = std::max(1u, jumps);
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}

// Adds one parabola per jump to a straight move; 4 * frac * (1 - frac) peaks at 1 halfway through
// a jump. With height 10, delta (100, 0) and 2 jumps, t = 0.25 gives frac 0.5 and the offset (25,
// 10). At t = 1 frac is 0, so the node lands on delta.
void JumpBy::update(float t) {
    if (!target_) return;
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float y = height_ * 4 * frac * (1 - frac);
    y += delta_.y * t;
    const float x = delta_.x * t;
    start_ += target_->getPosition() - previous_;
    const Point p = start_ + Point(x, y);
    target_->setPosition(p);
    previous_ = p;
}

Action* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float d, const Point& position, float height, unsigned jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(d);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(1u, jumps);
    return autoreleased(a);
}

// delta_ needs the start_ that the base has just read, so the order matters.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

namespace {
// Cubic Bezier for one coordinate. The four weights add up to 1: t = 0 gives a, t = 1 gives d, and
// t = 0.5 weighs them 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    return std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * std::pow(t, 2) * (1 - t) * c +
           std::pow(t, 3) * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& config) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->config_ = config;
    return autoreleased(a);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}

// The curve is held as offsets from the start, hence the first point 0. Moves made by others are
// taken into start_ as in MoveBy.
void BezierBy::update(float t) {
    if (!target_) return;
    const float x = bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    const float y = bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    start_ += target_->getPosition() - previous_;
    const Point p = start_ + Point(x, y);
    target_->setPosition(p);
    previous_ = p;
}

// The same curve walked backwards and measured from its old end, so the control points swap. On
// one axis, controls 1 and 3 with end 4 become -1 and -3 with end -4.
Action* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return create(duration_, r);
}

BezierTo* BezierTo::create(float d, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->absolute_ = config;
    return autoreleased(a);
}

// absolute_ keeps the points as given and config_ is worked out anew at each start, so the action
// can run again from another position.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    config_.controlPoint1 = absolute_.controlPoint1 - start_;
    config_.controlPoint2 = absolute_.controlPoint2 - start_;
    config_.endPosition = absolute_.endPosition - start_;
}

// ---- scale and rotation

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

// endX_ and endY_ are factors here, not final scales, so the deltas set by the base are replaced.
// A start of 2 with factor 1.5 gives delta 1 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// A factor of 0 has no inverse, so there is no reverse. A Sequence or Spawn holding such an action
// then returns null from its own reverse.
Action* ScaleBy::reverse() const {
    if (endX_ == 0 || endY_ == 0) return nullptr;
    return create(duration_, 1 / endX_, 1 / endY_);
}

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->dst_ = degrees;
    return autoreleased(a);
}

// Corrects the turn by one full circle to take the shorter way: from 350 to 10 the difference -340
// becomes 20, and the node ends at 370, not 10. A raw difference beyond 540 degrees either way
// still leaves more than half a turn.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = dst_ - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->angle_ = degrees;
    return autoreleased(a);
}

// The angle is not reduced, so 720 turns the node twice.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}

Action* RotateBy::reverse() const { return create(duration_, -angle_); }

// ---- opacity and colour

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    return autoreleased(a);
}

// Begins at 0 whatever opacity the node had; FadeTo is the one that begins at the current value.
void FadeIn::update(float t) {
    if (target_) target_->setOpacity(lerpByte(0, 255, t));
}

Action* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    return autoreleased(a);
}

void FadeOut::update(float t) {
    if (target_) target_->setOpacity(lerpByte(255, 0, t));
}

Action* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(d);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return autoreleased(a);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B c = target->getColor();
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

// Each value is computed from the stored start colour, not from the last frame, so neither
// rounding nor clamping builds up.
void TintBy::update(float t) {
    if (!target_) return;
    // The sum may leave the byte range and is cut to it: from 200 with delta 100, t = 0.5 gives
    // 250 and t = 1 gives 300, stored as 255.
    auto channel = [t](int16_t from, int16_t delta) {
        const long v = std::lround(from + delta * t);
        return static_cast<uint8_t>(std::max(0L, std::min(255L, v)));
    };
    target_->setColor(Color3B(channel(fromR_, dr_), channel(fromG_, dg_), channel(fromB_, db_)));
}

// Negates the deltas only. After a channel was cut at 255, the reverse starts from 255 and does
// not return to the first colour.
Action* TintBy::reverse() const {
    return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_), static_cast<int16_t>(-db_));
}

Blink* Blink::create(float d, unsigned blinks) {
    auto* a = new Blink();
    a->initWithDuration(d);
    // At least 1, because update divides by times_.
    a->times_ = std::max(1u, blinks);
    return autoreleased(a);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Visibility is restored before the base call, which clears target_; otherwise a blink stopped
// halfway could leave the node hidden.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// Each blink hides the node in its first half and shows it in the second. With 2 blinks a slice is
// 0.5: t = 0.1 hides, t = 0.3 shows. The end returns to the visibility found at the start, so a
// hidden node ends hidden.
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

// ---- instants

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Action* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Action* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
// Every call flips the state, so it must run just once per start. Sequence, Spawn and Repeat keep
// to that by stopping a child right after its final update.
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Point& p) {
    auto* a = new Place();
    a->pos_ = p;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

FlipX* FlipX::create(bool flip) {
    auto* a = new FlipX();
    a->flip_ = flip;
    return autoreleased(a);
}
void FlipX::update(float) {
    if (target_) target_->setFlipX(flip_);
}

FlipY* FlipY::create(bool flip) {
    auto* a = new FlipY();
    a->flip_ = flip;
    return autoreleased(a);
}
void FlipY::update(float) {
    if (target_) target_->setFlipY(flip_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

// ---- calls

CallFunc::~CallFunc() {
    if (selectorTarget_) selectorTarget_->release();
}

// Retains the new target before releasing the old one, so setting the same object again cannot
// destroy it in between. Null clears the target.
void CallFunc::setSelectorTarget(Ref* target) {
    if (target) target->retain();
    if (selectorTarget_) selectorTarget_->release();
    selectorTarget_ = target;
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc sel) {
    auto* a = new CallFunc();
    a->setSelectorTarget(target);
    a->sel_ = sel;
    return autoreleased(a);
}

// Retains no object: whatever the function captures must itself stay valid until the action has
// run.
CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

// Unlike the other instants this does not test target_, since the call need not involve the node.
void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    // Locals: calls through member pointers held in members trip the
    // undefined-behaviour sanitizer of some compilers.
    Ref* t = selectorTarget_;
    const SEL_CallFunc sel = sel_;
    // A function takes precedence over the selector; with neither, or with a null selector target,
    // nothing happens.
    if (fn_) fn_();
    else if (t && sel) (t->*sel)();
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN sel) {
    auto* a = new CallFuncN();
    a->setSelectorTarget(target);
    a->sel_ = sel;
    return autoreleased(a);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFuncN::execute() {
    Ref* t = selectorTarget_;
    const SEL_CallFuncN sel = sel_;
    // The node passed on is the one the action runs on, not the selector's object. It is null if
    // the action has no target at that moment.
    Node* node = target_;
    if (fn_) fn_(node);
    else if (t && sel) (t->*sel)(node);
}

// data is kept as a bare pointer, neither copied nor freed here, so the caller must keep it valid
// until the last run.
CallFuncND* CallFuncND::create(Ref* target, SEL_CallFuncND sel, void* data) {
    auto* a = new CallFuncND();
    a->setSelectorTarget(target);
    a->sel_ = sel;
    a->data_ = data;
    return autoreleased(a);
}

void CallFuncND::execute() {
    Ref* t = selectorTarget_;
    const SEL_CallFuncND sel = sel_;
    Node* node = target_;
    void* data = data_;
    if (t && sel) (t->*sel)(node, data);
}

CallFuncO::~CallFuncO() {
    if (object_) object_->release();
}

// Both the selector's target and the argument are retained until the action is destroyed, so the
// caller may drop its own references. A null object is allowed and is passed on as null.
CallFuncO* CallFuncO::create(Ref* target, SEL_CallFuncO sel, Ref* object) {
    auto* a = new CallFuncO();
    a->setSelectorTarget(target);
    a->sel_ = sel;
    a->object_ = object;
    if (object) object->retain();
    return autoreleased(a);
}

void CallFuncO::execute() {
    Ref* t = selectorTarget_;
    const SEL_CallFuncO sel = sel_;
    Ref* obj = object_;
    if (t && sel) (t->*sel)(obj);
}

}  // namespace eng
