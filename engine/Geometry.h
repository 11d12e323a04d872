// Points, sizes, rectangles, affine transforms and colours of the engine.
// Coordinates are in design units with the origin at the bottom left.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

// Serves both as a position and as an offset between positions; a default one is the origin.
struct Point {
    float x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator-() const { return {-x, -y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: with IEEE floats, zero gives infinities, or NaN for a zero
    // coordinate.
    Point operator/(float s) const { return {x / s, y / s}; }
    Point& operator+=(const Point& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point& operator-=(const Point& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison, suited to values that were copied. Results of arithmetic can differ in the
    // last bits, and a point holding NaN does not even equal itself.
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    bool equals(const Point& o) const { return *this == o; }
    // Equal within a small tolerance (for computed positions).
    bool fuzzyEquals(const Point& o, float tolerance = 1e-3f) const;
    float length() const;
    // The straight-line distance: (1,1) to (4,5) is the length of (-3,-4), which is 5.
    float distance(const Point& o) const { return (*this - o).length(); }
};

// Holds whatever it is given: negative values are neither rejected nor turned positive, and they
// do arise when a size is sent through a mirroring or rotating transform.
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    bool equals(const Size& o) const { return *this == o; }
};

// The origin is the corner with the smallest x and y only while the size is not negative, and
// nothing here normalises it. With a negative width getMaxX is less than getMinX, so containsPoint
// is false for every point. Code that builds a rectangle from two corners must sort them first.
struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Point& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    // Computed from origin and size on each call, so changing either field needs no further
    // update.
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges included.
    bool containsPoint(const Point& p) const;
    // Symmetric, and edges are included here too.
    bool intersectsRect(const Rect& r) const;
    // The smallest box around both rectangles, including any gap between them.
    Rect unionWithRect(const Rect& r) const;
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    bool equals(const Rect& o) const { return *this == o; }
};

// | a c tx |
// | b d ty |   maps (x, y) to (a x + c y + tx, b x + d y + ty)
struct AffineTransform {
    // The defaults form the identity, so a fresh transform leaves points where they are.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    // Exact test: a transform joined with its own inverse may miss it by rounding.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

Point pointApplyTransform(const Point& p, const AffineTransform& t);
// Leaves out tx and ty, since a size has no position. A quarter turn sends (w,h) to (-h,w), so a
// result may be negative; rectApplyTransform gives the extent of the turned box instead.
Size sizeApplyTransform(const Size& s, const AffineTransform& t);
// The axis-aligned box around the transformed rectangle.
Rect rectApplyTransform(const Rect& r, const AffineTransform& t);
// First t1, then t2.
AffineTransform transformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Returns the identity when t flattens everything to a line or a point. The result does not show
// that this happened, so callers that care must check a * d - b * c themselves.
AffineTransform transformInvert(const AffineTransform& t);
// Same as transformConcat with the translation first and t second. To move the result after t, add
// to its tx and ty instead.
AffineTransform transformTranslate(const AffineTransform& t, float tx, float ty);

// Byte channels from 0 to 255 without alpha; the default is white.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
};

// The default is opaque white, and two colours that differ only in alpha are not equal.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Full intensity is 1 here, not 255 as in the byte colours. The constructor does not clamp, and
// byte colours do not convert to this type by themselves, so a byte channel has to be divided by
// 255 first: 51 becomes 0.2.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

namespace colors {
// constexpr variables at namespace scope have internal linkage, so this header can be included in
// many source files without duplicate definitions.
constexpr Color3B white{255, 255, 255};
constexpr Color3B black{0, 0, 0};
constexpr Color3B red{255, 0, 0};
constexpr Color3B green{0, 255, 0};
constexpr Color3B blue{0, 0, 255};
constexpr Color3B yellow{255, 255, 0};
// Lighter than the middle of the range: 166 / 255 is about 0.65.
constexpr Color3B gray{166, 166, 166};
}  // namespace colors

// Text forms of the property-list sprite sheets: "{x,y}", "{w,h}" and
// "{{x,y},{w,h}}". Malformed text gives zero values and *ok = false.
Point pointFromString(const std::string& s, bool* ok = nullptr);
// Reads the same form as pointFromString, with x as the width and y as the height; negative
// numbers are accepted.
Size sizeFromString(const std::string& s, bool* ok = nullptr);
// The outer braces matter: "{1,2},{3,4}" fails, because its first brace is taken as the outer one
// and only a single pair is left to read.
Rect rectFromString(const std::string& s, bool* ok = nullptr);

}  // namespace eng
