// A software drawing surface over an Image: filled rectangles, pictures,
// text masks and lines, each placed by an affine transform from its own
// space into world space (design units, origin at the bottom left), clipped
// by a stack of world rectangles and blended over what is there.
//
// A deferred canvas records what it is asked to draw and draws it all when
// the picture is read (or on flush): in bands of rows, each band through
// every recorded drawing while its rows stay in the cache, the bands shared
// out between threads, leaving out what a large opaque drawing recorded
// later covers. Every pixel gets the same result either way. The
// pictures it is asked to draw must then live until the flush; text masks
// are copied.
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

    // The picture, with everything recorded drawn.
    Image& image() {
        flush();
        return image_;
    }
    // (Drawing what was recorded does not change what the canvas shows.)
    const Image& image() const { return const_cast<Canvas*>(this)->image(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    void clear(Pixel p);

    // Off (the default): each call draws at once.
    void setDeferred(bool on);
    bool isDeferred() const { return deferred_; }
    // Draws everything recorded.
    void flush();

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
    // A recorded drawing. Pictures, colour runs and text masks are aligned
    // with the pixel grid: their columns (first + i) and rows (from rowFrom,
    // image rows top to bottom) come from tables worked out when recorded.
    // Anything else draws through shape.
    struct Op {
        enum class Kind : uint8_t { Clear, Fill, Picture, Mask, Shape };
        Kind kind = Kind::Fill;
        int rowFrom = 0, rowTo = 0;
        int first = 0, count = 0;
        Pixel colour;  // the fill, the text or the picture's tint
        bool white = true;
        bool inPlace = false;  // a picture row's texels lie side by side
        const Pixel* texels = nullptr;
        std::size_t columns = 0;  // in ints_: each column's texel or mask column
        std::size_t rows = 0;     // in rowParts_: each row's texel row offset or mask row (kNoRow: not covered)
        std::size_t mask = 0;     // in bytes_
        int maskWidth = 0, maskHeight = 0;
        std::function<void(int rowFrom, int rowTo)> shape;
    };
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    // Columns [from, to) of an image row.
    struct Span {
        int from = 0, to = 0;
    };
    // Of a band of rows: the widest run of opaque pixels of each row for
    // the largest opaque drawings (occluders, in drawing order), which hide
    // what was drawn under them.
    struct Occlusion {
        int rowFrom = 0, rows = 0;
        std::vector<std::size_t> ops;  // indices in ops_, ascending
        std::vector<Span> spans;       // of occluder j, row r: j * rows + r - rowFrom
    };
    static constexpr std::size_t kMaxOccluders = 8;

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
    // they form in [first, last).
    template <typename Fn>
    static void forCoveredColumns(const Coverage& c, const Rect& local, int& first, int& last, Fn fn);
    // Of an aligned coverage: records rowPart(v) of each covered row in
    // rowParts_ for op, with op's rows.
    template <typename Fn>
    void recordRows(const Coverage& c, const Rect& local, Op& op, Fn rowPart);
    // Calls fn(px, py, u, v) for every pixel of the image rows [rowFrom,
    // rowTo) whose centre falls inside the local rectangle, with (u, v) in
    // 0..1 from its bottom-left corner.
    template <typename Fn>
    static void raster(const Coverage& c, const Rect& local, int height, int rowFrom, int rowTo, Fn fn);
    // Records (or, not deferred or when now is set, draws at once) a shape
    // over the rows of its coverage.
    void submitShape(const Coverage& c, std::function<void(int, int)> shape, bool now = false);
    void submit(Op&& op);
    // Draws op over the image rows [rowFrom, rowTo), leaving out what the
    // occluders from laterOccluder on cover; line is scratch.
    void run(const Op& op, int rowFrom, int rowTo, std::vector<Pixel>& line, const Occlusion* occlusion = nullptr,
             std::size_t laterOccluder = 0);
    // The occluders of the band and their spans.
    void findOccluders(int rowFrom, int rowTo, Occlusion& out) const;
    void blend(int px, int py, Pixel src);
    // The pixel box (canvas space, y up) that the clips leave.
    void clipBox(int& x0, int& y0, int& x1, int& y1) const;

    Image image_;
    AffineTransform view_;
    std::vector<Rect> clips_;
    bool deferred_ = false;
    std::vector<Op> ops_;
    std::vector<int> ints_;
    std::vector<std::size_t> rowParts_;
    std::vector<uint8_t> bytes_;
    std::vector<Pixel> lineScratch_;  // the calling thread's row of source pixels
    Occlusion occlusion_;             // the calling thread's
};

}  // namespace eng
