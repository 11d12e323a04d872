// The (headless) drawing surface: frame size in pixels, the design
// resolution with its fit policy, and the visible part of the design area.
#pragma once

#include "engine/Geometry.h"

namespace eng {

enum class ResolutionPolicy {
    ExactFit,     // stretch each axis to the frame
    NoBorder,     // fill the frame keeping proportions; what overflows is cropped
    ShowAll,      // fit inside the frame keeping proportions; bars at the sides
    FixedHeight,  // the design height fills the frame, the width follows
    FixedWidth,   // the design width fills the frame, the height follows
};

class GLView {
public:
    static GLView* getInstance();

    // Frame size in pixels (default 1280 x 720).
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size, or the frame size while none is set.
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Pixels per design unit.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // The part of the design area that is on screen.
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

    // Frame pixel (origin top left, y down) to design point (origin bottom left).
    Point convertFrameToDesign(float x, float y) const;

    // Touch entry points in frame pixels; they go to the director's touch dispatcher.
    void handleTouchBegin(int id, float x, float y);
    void handleTouchMove(int id, float x, float y);
    void handleTouchEnd(int id, float x, float y);
    void handleTouchCancel(int id, float x, float y);

    // Restores the defaults (for tests).
    void reset();

private:
    GLView();
    void recompute();

    Size frameSize_;
    Size designSize_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace eng
