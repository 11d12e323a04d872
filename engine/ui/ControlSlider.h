// A horizontal slider: a background track, a progress bar that fills it up
// to the value and a thumb at the value. Sends value-changed (256) when the
// value changes through setValue or a touch.
#pragma once

#include <string>

#include "engine/ui/Control.h"

namespace eng {

class Sprite;

class ControlSlider : public Control {
public:
    ControlSlider() = default;
    ~ControlSlider() override;
    // Null when a sprite is null.
    static ControlSlider* create(Sprite* background, Sprite* progress, Sprite* thumb);
    // Pictures found through the search paths; null when one cannot be read.
    static ControlSlider* create(const std::string& backgroundFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    virtual bool initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb);

    // Clamped to the allowed range; sends value-changed.
    virtual void setValue(float value);
    float getValue() const { return value_; }
    // Keeps minimum below maximum and the value inside.
    virtual void setMinimumValue(float v);
    float getMinimumValue() const { return minimumValue_; }
    virtual void setMaximumValue(float v);
    float getMaximumValue() const { return maximumValue_; }
    void setMinimumAllowedValue(float v) { minimumAllowedValue_ = v; }
    float getMinimumAllowedValue() const { return minimumAllowedValue_; }
    void setMaximumAllowedValue(float v) { maximumAllowedValue_ = v; }
    float getMaximumAllowedValue() const { return maximumAllowedValue_; }

    Sprite* getBackgroundSprite() const { return background_; }
    Sprite* getProgressSprite() const { return progress_; }
    Sprite* getThumbSprite() const { return thumb_; }

    void setEnabled(bool enabled) override;
    // The track, widened by half a thumb at each end.
    bool isTouchInside(Touch* touch) const override;
    void needsLayout() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The value that a point in the slider's space stands for.
    float valueForLocation(const Point& location) const;
    // The touch in the slider's space.
    Point locationFromTouch(Touch* touch) const;

protected:
    // The value, clamped to the allowed range, without any event.
    float clampValue(float v) const;
    void sliderBegan(const Point& location);
    void sliderMoved(const Point& location);
    void sliderEnded(const Point& location);

    Sprite* background_ = nullptr;  // children, retained
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    float value_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
    float minimumAllowedValue_ = 0;
    float maximumAllowedValue_ = 1;
    float progressFullWidth_ = 0;
};

}  // namespace eng
