/*
 * Decides for each point of a sprite whether it shows at the current percentage, and animates that
 * percentage. Drawing passes isPointShown to the renderer as a test, after converting from the
 * sprite's quad to the timer's content. The two actions change the timer only through
 * setPercentage, so their results are clamped like those of other callers. On a target that isn't
 * a progress timer, they run without effect.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Create.h"
#include "engine/Sprite.h"
#include "engine/gl/NodeRenderer.h"

namespace eng {

namespace {

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

}  // namespace

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createInited<ProgressTimer>([&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    setSprite(sprite);
    percentage_ = 0;
    type_ = ProgressTimerType::Radial;
    reverse_ = false;
    midpoint_ = Point(0.5f, 0.5f);
    barChangeRate_ = Point(1, 1);
    return true;
}

// Takes its reference before dropping the old one. The timer adopts the new sprite's size;
// clearing the sprite leaves the last size in place.
void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    if (sprite_) setContentSize(sprite_->getContentSize());
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::max(0.0f, std::min(100.0f, p)); }

void ProgressTimer::setMidpoint(const Point& p) { midpoint_ = Point(clamp01(p.x), clamp01(p.y)); }

void ProgressTimer::setBarChangeRate(const Point& r) { barChangeRate_ = Point(clamp01(r.x), clamp01(r.y)); }

bool ProgressTimer::isPointShown(float u, float v) const {
    const float alpha = percentage_ / 100.0f;
    if (type_ == ProgressTimerType::Bar) {
        // The shown box grows from the midpoint by the change rate.
        const float sx = 1 - barChangeRate_.x + barChangeRate_.x * alpha;
        // Each axis shows 1 - rate + rate * alpha of its length, so a rate of 0 keeps it full. At
        // 25 percent with rate (1, 0) and midpoint x 0.5, the box is 0.25 wide and starts at 0.5 *
        // 0.75 = 0.375, so it grows evenly both ways; midpoint x 0 would pin it to the left edge.
        const float sy = 1 - barChangeRate_.y + barChangeRate_.y * alpha;
        const float x0 = midpoint_.x * (1 - sx);
        const float y0 = midpoint_.y * (1 - sy);
        return u >= x0 && u < x0 + sx && v >= y0 && v < y0 + sy;
    }
    // The ends are settled without the angle. In reverse, a point straight above the midpoint has
    // angle 1, which would fail the test below even at 100 percent.
    if (alpha >= 1) return true;
    if (alpha <= 0) return false;
    const Size& s = getContentSize();
    // Scaled to real lengths, so the sweep keeps true angles on content that isn't square.
    const float dx = (u - midpoint_.x) * s.width;
    const float dy = (v - midpoint_.y) * s.height;
    // Angle clockwise from 12 o'clock, 0..1 of a turn.
    float a = std::atan2(dx, dy) / (2.0f * 3.14159265358979f);
    // With x given first, atan2 is 0 straight up and grows clockwise, but is negative on the left
    // half. A point straight left gives -0.25, which becomes 0.75 of a turn.
    if (a < 0) a += 1;
    if (reverse_) a = 1 - a;
    return a < alpha;
}

void ProgressTimer::drawOnCanvas(Canvas& canvas, const AffineTransform& toWorld) const {
    if (!sprite_ || percentage_ <= 0) return;
    const Size content = getContentSize();
    const Point offset = sprite_->getOffsetPosition();
    const Size quad = sprite_->getTextureRect().size;
    // The quad may cover only part of the content. With content 100 wide, offset 10 and quad 80, a
    // quad position of 0.25 is (10 + 20) / 100 = 0.3 of the content.
    NodeRenderer::drawSprite(sprite_, canvas, toWorld, [&](float qu, float qv) {
        // From the sprite's quad to the timer's content.
        const float u = content.width > 0 ? (offset.x + qu * quad.width) / content.width : 0;
        const float v = content.height > 0 ? (offset.y + qv * quad.height) / content.height : 0;
        return isPointShown(u, v);
    });
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    a->autorelease();
    return a;
}

// The start is read here and not in create, so the action continues from wherever the timer stands
// when it begins to run. The exact comparison with 100 works because setPercentage clamps to that
// very number.
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* pt = dynamic_cast<ProgressTimer*>(target);
    from_ = pt ? pt->getPercentage() : 0;
    // From a full timer a new sweep starts at 0.
    if (from_ == 100) from_ = 0;
}

// Linear between the ends: from 20 to 80, t = 0.5 gives 50.
void ProgressTo::update(float t) {
    if (auto* pt = dynamic_cast<ProgressTimer*>(target_)) pt->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

void ProgressFromTo::update(float t) {
    if (auto* pt = dynamic_cast<ProgressTimer*>(target_)) pt->setPercentage(from_ + (to_ - from_) * t);
}

// Returns a new autoreleased action with the ends swapped and the same duration.
Action* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

}  // namespace eng
