// A software drawing surface over an Image: filled rectangles, pictures,
// text masks and lines, each placed by an affine transform from its own
// space into world space (design units, origin at the bottom left), clipped
// by a stack of world rectangles and blended over what is there.
#pragma once

#include <functional>
#include <vector>

#include "engine/Geometry.h"
#include "engine/gl/FontRaster.h"
#include "engine/gl/Image.h"

namespace eng {

class Canvas {
public:
    // A canvas of width x height pixels showing the world rectangle
    // (0, 0, width, height) at one pixel per unit.
    Canvas(int width, int height, Pixel clear = Pixel());

    Image& image() { return image_; }
    const Image& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    void clear(Pixel p);

    // Maps world space to canvas space (pixels, origin bottom left).
    void setViewTransform(const AffineTransform& t) { view_ = t; }
    const AffineTransform& getViewTransform() const { return view_; }

    // Clip rectangles in world space; drawing keeps inside all of them.
    void pushClip(const Rect& world);
    void popClip();
    std::size_t clipDepth() const { return clips_.size(); }

    // The local rectangle, placed by toWorld, filled with colour.
    void fillRect(const Rect& local, const AffineTransform& toWorld, Color4B color);
    // Part of a picture (src in its pixels, origin top left) stretched over
    // the local rectangle and multiplied by tint. Flips mirror the picture
    // inside the rectangle.
    void drawImage(const Image& picture, const Rect& src, const Rect& local, const AffineTransform& toWorld,
                   Color4B tint, bool flipX = false, bool flipY = false);

    // Where a frame lies in its picture: frame is the region in pixels
    // (origin top left) with the frame's own width and height; a rotated
    // frame is stored turned by 90 degrees (it covers frame.height x
    // frame.width pixels). part is the piece of the frame to draw, in the
    // frame's pixels (origin top left).
    struct FrameRegion {
        Rect frame;
        bool rotated = false;
        Rect part;
    };
    // keep (when given) is asked for each pixel with (u, v) in 0..1 of the
    // local rectangle from its bottom-left corner; false leaves it out.
    using PixelFilter = std::function<bool(float u, float v)>;
    void drawFrame(const Image& picture, const FrameRegion& region, const Rect& local, const AffineTransform& toWorld,
                   Color4B tint, bool flipX = false, bool flipY = false, const PixelFilter& keep = PixelFilter());
    // A closed polygon of local points, filled (even-odd rule).
    void fillPolygon(const std::vector<Point>& local, const AffineTransform& toWorld, Color4B color);
    // A filled circle of a local centre and radius.
    void fillCircle(const Point& centre, float radius, const AffineTransform& toWorld, Color4B color);
    // A text mask with its top-left corner at the local point, one mask
    // pixel per local unit, in colour.
    void drawMask(const TextMask& mask, const Point& topLeft, const AffineTransform& toWorld, Color4B color);
    // A line of the given width (local units) between two local points.
    void drawLine(const Point& from, const Point& to, float width, const AffineTransform& toWorld, Color4B color);

private:
    // The pixel box a local rectangle may cover, and the map back from
    // pixel centres to local space.
    struct Coverage {
        AffineTransform inv;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool aligned = false;  // no rotation or shear: u follows the column, v the row
    };
    // False when the rectangle covers nothing.
    bool cover(const Rect& local, const AffineTransform& toWorld, Coverage& c) const;
    // (u, v) of a pixel centre of an aligned coverage, in 0..1 from the
    // rectangle's bottom-left corner (outside that range: not covered).
    static float columnU(const Coverage& c, const Rect& local, int px);
    static float rowV(const Coverage& c, const Rect& local, int py);
    // Of an aligned coverage: fn(px, u) for each covered column, the run
    // they form in [first, last); fn(row, v) for each covered row with the
    // row's pixels.
    template <typename Fn>
    static void forCoveredColumns(const Coverage& c, const Rect& local, int& first, int& last, Fn fn);
    template <typename Fn>
    void forCoveredRows(const Coverage& c, const Rect& local, Fn fn);
    // Calls fn(u, v) for every pixel whose centre falls inside the local
    // rectangle, with (u, v) in 0..1 from its bottom-left corner.
    template <typename Fn>
    void raster(const Rect& local, const AffineTransform& toWorld, Fn fn);
    void blend(int px, int py, Pixel src);
    // The pixel box (canvas space, y up) that the clips leave.
    void clipBox(int& x0, int& y0, int& x1, int& y1) const;

    Image image_;
    AffineTransform view_;
    std::vector<Rect> clips_;
    std::vector<float> columnScratch_;  // raster's u of each column
    std::vector<int> texelScratch_;     // drawFrame's texel part of each column
};

}  // namespace eng
