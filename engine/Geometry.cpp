/*
 * Does the arithmetic for rectangles and affine transforms and reads points, sizes and rectangles
 * from text. Rectangles are transformed by sending their corners through pointApplyTransform. The
 * text readers all rest on parsePair, which moves a shared position past each pair it reads, so a
 * rectangle is simply two pairs read in turn.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

// The tolerance holds for each axis separately, so the accepted area is a square, not a circle.
bool Point::fuzzyEquals(const Point& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
}

float Point::length() const { return std::sqrt(x * x + y * y); }

bool Rect::containsPoint(const Point& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    // Rectangles that only touch count as intersecting: x ranges 0 to 10 and 10 to 20 overlap at
    // 10.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& r) const {
    // An empty rectangle still counts as its origin point: Rect() joined with (5,5,2,2) gives
    // (0,0,7,7).
    const float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Point pointApplyTransform(const Point& p, const AffineTransform& t) {
    return Point(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

Size sizeApplyTransform(const Size& s, const AffineTransform& t) {
    return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

Rect rectApplyTransform(const Rect& r, const AffineTransform& t) {
    const float top = r.getMinY(), left = r.getMinX(), right = r.getMaxX(), bottom = r.getMaxY();
    // All four corners are needed, since a rotation can make any of them the extreme one. A
    // quarter turn maps (x,y) to (-y,x), so (0,0,4,2) becomes the box (-2,0,2,4).
    const Point p1 = pointApplyTransform(Point(left, top), t);
    const Point p2 = pointApplyTransform(Point(right, top), t);
    const Point p3 = pointApplyTransform(Point(left, bottom), t);
    const Point p4 = pointApplyTransform(Point(right, bottom), t);
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x}), maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y}), maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform transformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    AffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    // The offset of t1 passes through t2 as well, so order matters. A move by 10 followed by a
    // scale of 2 gives tx = 20; the reverse order gives 10.
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

AffineTransform transformInvert(const AffineTransform& t) {
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0) return AffineTransform::identity();  // degenerate (scale 0): nothing sensible to invert
    const float k = 1.0f / det;
    AffineTransform r;
    r.a = k * t.d;
    r.b = -k * t.b;
    r.c = -k * t.c;
    r.d = k * t.a;
    // The inverse offset is the original one sent through the inverted a to d and negated. Scale 2
    // with tx = 10 has det 4 and k 0.25, which gives a = 0.5 and tx = -5.
    r.tx = k * (t.c * t.ty - t.d * t.tx);
    r.ty = k * (t.b * t.tx - t.a * t.ty);
    return r;
}

AffineTransform transformTranslate(const AffineTransform& t, float tx, float ty) {
    AffineTransform r = t;
    // The move is made in the space before t, so t scales and rotates it: under a scale of 2,
    // moving by 3 adds 6 to tx.
    r.tx = t.tx + t.a * tx + t.c * ty;
    r.ty = t.ty + t.b * tx + t.d * ty;
    return r;
}

namespace {

// Reads the numbers of "{a,b}" (inner braces only) into out; true when two were read.
bool parsePair(const std::string& s, std::size_t& pos, float out[2]) {
    const auto open = s.find('{', pos);
    if (open == std::string::npos) return false;
    const auto close = s.find('}', open);
    if (close == std::string::npos) return false;
    const std::string inner = s.substr(open + 1, close - open - 1);
    // Without this, the outer brace of "{{1,2},{3,4}}" would be taken as the start of a pair with
    // the text "{1,2".
    if (inner.find('{') != std::string::npos) return false;
    const auto comma = inner.find(',');
    if (comma == std::string::npos) return false;
    // Only the first comma splits, so for "1,2,3" the second part is "2,3", which fails below
    // because text follows the number.
    const std::string parts[2] = {inner.substr(0, comma), inner.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const char* begin = parts[i].c_str();
        char* end = nullptr;
        out[i] = std::strtof(begin, &end);
        // strtof leaves end at the start when it finds no number, as in "{,2}".
        if (end == begin) return false;
        while (*end == ' ') ++end;
        if (*end != '\0') return false;
    }
    // Moved only on success, so a failed read leaves the caller's position unchanged.
    pos = close + 1;
    return true;
}

}  // namespace

Point pointFromString(const std::string& s, bool* ok) {
    float v[2] = {0, 0};
    std::size_t pos = 0;
    const bool good = parsePair(s, pos, v);
    if (ok) *ok = good;
    // parsePair may have stored the first number before failing on the second; returning Point()
    // keeps such half-read values from the caller.
    return good ? Point(v[0], v[1]) : Point();
}

Size sizeFromString(const std::string& s, bool* ok) {
    bool good = false;
    const Point p = pointFromString(s, &good);
    if (ok) *ok = good;
    return Size(p.x, p.y);
}

Rect rectFromString(const std::string& s, bool* ok) {
    float o[2] = {0, 0}, z[2] = {0, 0};
    std::size_t pos = s.find('{');
    bool good = pos != std::string::npos;
    if (good) {
        // Steps over the outer brace. In "{{1,2},{3,4}}" the first pair is then read from index 1
        // and leaves pos at 6, from where the second one is found.
        ++pos;
        good = parsePair(s, pos, o) && parsePair(s, pos, z);
    }
    if (ok) *ok = good;
    return good ? Rect(o[0], o[1], z[0], z[1]) : Rect();
}

}  // namespace eng
