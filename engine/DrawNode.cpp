/*
 * Keeps drawn shapes as plain data and answers two questions about them: how far they reach and
 * whether they cover a point. The draw methods append to one list, in call order, and both queries
 * walk that list. How many points a shape holds depends on its kind, so code that reads points by
 * index must check the kind first.
 */
#include "engine/DrawNode.h"

#include <algorithm>

namespace eng {

void DrawNode::drawDot(const Point& pos, float radius, const Color4F& color) {
    shapes_.push_back(Shape{Kind::Dot, {pos}, radius, color, color});
}

void DrawNode::drawSegment(const Point& from, const Point& to, float radius, const Color4F& color) {
    shapes_.push_back(Shape{Kind::Segment, {from, to}, radius, color, color});
}

void DrawNode::drawPolygon(const Point* verts, unsigned count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    // Fewer than three corners enclose no area, so such a call adds nothing to the list.
    if (!verts || count < 3) return;
    shapes_.push_back(Shape{Kind::Polygon, std::vector<Point>(verts, verts + count), borderWidth, fill, borderColor});
}

Rect DrawNode::getShapesBounds() const {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Shape& s : shapes_) {
        // For a polygon this is the whole border width, so its box grows by that much on each
        // side.
        const float r = s.radius;
        for (const Point& p : s.points) {
            // The first point seeds the box. Starting from the zeros instead would stretch each
            // box to include the node's origin.
            if (!any) {
                minX = p.x - r;
                maxX = p.x + r;
                minY = p.y - r;
                maxY = p.y + r;
                any = true;
            }
            minX = std::min(minX, p.x - r);
            maxX = std::max(maxX, p.x + r);
            minY = std::min(minY, p.y - r);
            maxY = std::max(maxY, p.y + r);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

namespace {

// Even-odd test: a ray towards larger x flips the result at each edge it crosses. In the square
// (0,0) to (4,4), the point (1,2) crosses only the edge at x = 4, so it is inside. Horizontal
// edges fail the first comparison, which also keeps the divisor from being zero.
bool inPolygon(const std::vector<Point>& poly, const Point& p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

float distanceToSegment(const Point& p, const Point& a, const Point& b) {
    const Point ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment with equal ends has no direction; t = 0 then measures the distance to that single
    // point.
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    return p.distance(a + ab * t);
}

}  // namespace

bool DrawNode::containsPoint(const Point& local) const {
    for (const Shape& s : shapes_) {
        switch (s.kind) {
        case Kind::Dot:
            if (local.distance(s.points[0]) <= s.radius) return true;
            break;
        case Kind::Segment:
            if (distanceToSegment(local, s.points[0], s.points[1]) <= s.radius) return true;
            break;
        case Kind::Polygon:
            // Only the outline of the corners counts here; the border width does not widen the hit
            // area.
            if (inPolygon(s.points, local)) return true;
            break;
        }
    }
    return false;
}

}  // namespace eng
