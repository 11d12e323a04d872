// How nodes take part in software rendering (render textures): a node that
// draws itself implements CanvasDrawable; a node that clips what it and its
// children show implements CanvasClip.
#pragma once

#include "engine/Geometry.h"

namespace eng {

class Canvas;

class CanvasDrawable {
public:
    virtual ~CanvasDrawable() = default;
    // Draws the node's own content (not its children); toWorld maps its
    // local space (origin at the bottom-left of its content) onto the
    // canvas's world.
    virtual void drawOnCanvas(Canvas& canvas, const AffineTransform& toWorld) const = 0;
};

class CanvasClip {
public:
    virtual ~CanvasClip() = default;
    // The rectangle (in the node's local space) outside which the node and
    // its children are not drawn; false when it does not clip now.
    virtual bool getCanvasClipRect(Rect& local) const = 0;
};

}  // namespace eng
