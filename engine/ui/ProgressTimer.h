// Shows part of a sprite by a percentage: as a bar growing from the midpoint
// along the change rate, or as a radial sweep clockwise from 12 o'clock
// around the midpoint.
#pragma once

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/gl/CanvasHooks.h"

namespace eng {

class Sprite;

enum class ProgressTimerType { Radial, Bar };

class ProgressTimer : public Node, public CanvasDrawable {
public:
    ProgressTimer() = default;
    ~ProgressTimer() override;
    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);

    void setType(ProgressTimerType t) { type_ = t; }
    ProgressTimerType getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    // Radial: the centre; bar: where the bar starts (0..1 of the size).
    void setMidpoint(const Point& p);
    const Point& getMidpoint() const { return midpoint_; }
    // Bar: (1, 0) grows along x only, (0, 1) along y only.
    void setBarChangeRate(const Point& r);
    const Point& getBarChangeRate() const { return barChangeRate_; }
    // Radial: sweep anticlockwise instead.
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);

    // Whether the point (0..1 of the content, from the bottom-left corner)
    // shows at the current percentage.
    bool isPointShown(float u, float v) const;

    void drawOnCanvas(Canvas& canvas, const AffineTransform& toWorld) const override;

private:
    Sprite* sprite_ = nullptr;  // retained, not a child
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percentage_ = 0;
    Point midpoint_ = Point(0.5f, 0.5f);
    Point barChangeRate_ = Point(1, 1);
    bool reverse_ = false;
};

// Moves a progress timer's percentage to a value over a duration.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float to_ = 0, from_ = 0;
};

// From one percentage to another over a duration.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void update(float t) override;
    Action* reverse() const override;

protected:
    float to_ = 0, from_ = 0;
};

}  // namespace eng
