// Primitive shapes (dots, segments, polygons). Headless: the shapes are
// kept as data so that layouts and stencils can be inspected.
#pragma once

#include <vector>

#include "engine/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    enum class Kind { Dot, Segment, Polygon };
    struct Shape {
        Kind kind;
        std::vector<Point> points;  // dot: centre; segment: ends; polygon: corners
        float radius = 0;           // dot radius, segment half-width or border width
        Color4F fill;
        Color4F border;
    };

    ENG_CREATE_FUNC(DrawNode)

    void drawDot(const Point& pos, float radius, const Color4F& color);
    void drawSegment(const Point& from, const Point& to, float radius, const Color4F& color);
    void drawPolygon(const Point* verts, unsigned count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Point>& verts, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(verts.data(), static_cast<unsigned>(verts.size()), fill, borderWidth, borderColor);
    }
    void clear() { shapes_.clear(); }

    const std::vector<Shape>& getShapes() const { return shapes_; }
    // Box around every shape, in the node's space (empty when there are none).
    Rect getShapesBounds() const;
    // Whether a point in node space lies in a drawn shape.
    bool containsPoint(const Point& local) const;

private:
    std::vector<Shape> shapes_;
};

}  // namespace eng
