/*
 * Turns drawing calls into recorded Ops and replays them onto the image. A drawing call gets its
 * pixel box and inverse map from cover; work aligned with the pixel grid becomes an Op with
 * offsets into the shared tables ints_, rowParts_ and bytes_, and other work becomes a closure
 * that tests pixel by pixel through raster. submit appends the Op and, unless the canvas is
 * deferred, calls flush at once. flush replays the Ops in recording order, band by band, through
 * run, then empties the Ops and tables together, because the offsets mean nothing without them.
 * Bands cover separate rows and only read the tables, which lets BandThreads draw several at a
 * time.
 */
#include "engine/gl/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/gl/Blend.h"

namespace eng {

namespace {

int clampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Narrows [lo, hi) to the columns px where t = k * (px + 0.5) + m may lie
// in [0, w): the per-pixel test still decides, so the bounds are widened by
// more than the rounding of that test can move them.
void narrowColumns(int& lo, int& hi, float k, float m, float w) {
    // With almost no slope t hardly changes along the row and the divisions below would blow up,
    // so the bounds stay as they are.
    if (std::fabs(k) < 1e-3f) return;
    // The columns where t equals 0 and w; a negative k swaps them, hence the min and max below.
    // With k = 0.5, m = -10, w = 20 and bounds [0, 100) they are 19.5 and 59.5, the bounds become
    // [17, 63), and the columns that pass the test are 20 to 59.
    const double a = (0.0 - m) / k - 0.5, b = (static_cast<double>(w) - m) / k - 0.5;
    // An error of e in t moves the crossing by e / |k| columns, so the margin grows with the size
    // of the terms and shrinks with the slope; two columns are added on top.
    const double slack =
        2 + 1e-5 * (std::fabs(m) + std::fabs(k) * (std::abs(lo) + std::abs(hi) + 1) + w) / std::fabs(k);
    const double from = std::floor(std::min(a, b) - slack), to = std::ceil(std::max(a, b) + slack) + 1;
    // Compared as doubles before the cast, so only a value between lo and hi is ever converted to
    // int. A row that misses the range altogether ends with lo == hi.
    if (from > lo) lo = from >= hi ? hi : static_cast<int>(from);
    if (to < hi) hi = to <= lo ? lo : static_cast<int>(to);
}

// Below this many pixels of drawing a flush stays on the calling thread.
constexpr std::size_t kThreadedWork = 200000;

// Helper threads that share out the bands of a flush with the calling
// thread, which takes part and returns once every band is drawn.
class BandThreads {
public:
    // Never deleted: the detached helpers wait on its mutex and condition variable for as long as
    // the process runs.
    static BandThreads& instance() {
        static auto* threads = new BandThreads();
        return *threads;
    }

    // job(band) once for each band in [0, bands).
    void run(int bands, const std::function<void(int)>& job) {
        // There is one job slot, so calls must not overlap and a job must not call run itself. The
        // fields are filled in under the mutex, so a helper that sees the new generation also sees
        // the job and band count that belong to it.
        std::unique_lock<std::mutex> lock(mutex_);
        start();
        job_ = &job;
        bands_ = bands;
        // No helper can still be counting on next_ here: the previous run waited for active_ to
        // reach 0 and cleared job_ before it let go of the mutex.
        next_ = 0;
        ++generation_;
        lock.unlock();
        wake_.notify_all();
        // fetch_add hands each band to one thread, whichever is free next, so slow bands do not
        // hold up a fixed share. Every thread stops at its first number past the end; with 10
        // bands, next_ finishes above 10.
        for (int b; (b = next_.fetch_add(1)) < bands;) job(b);
        lock.lock();
        // A helper that took the job may still draw its last band.
        idle_.wait(lock, [this] { return active_ == 0; });
        // The pointer refers to the caller's function object, which may be gone after the return.
        // A helper that wakes late finds null and goes back to waiting.
        job_ = nullptr;
    }

private:
    // Started on first use: up to three helpers, fewer on a small machine.
    void start() {
        if (started_) return;
        started_ = true;
        // hardware_concurrency may report 0 when it cannot tell; that and 1 give no helpers, and
        // the caller draws every band alone. Two cores give one helper, four or more give three.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned helpers = cores > 1 ? std::min(3u, cores - 1) : 0u;
        for (unsigned i = 0; i < helpers; ++i) std::thread([this] { serve(); }).detach();
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The generation found here counts as seen, so a helper joins from the next job published
        // after it first holds the mutex. Bands no helper takes are drawn by the caller's own
        // loop.
        unsigned long seen = generation_;
        for (;;) {
            // Testing the generation rather than relying on the signal ignores spurious wake-ups,
            // and a job published while this helper was busy is still noticed.
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (!job_) continue;
            const std::function<void(int)>* job = job_;
            const int bands = bands_;
            // Counted before the mutex is released; otherwise run could see active_ == 0 and
            // return while this helper is about to use the job.
            ++active_;
            lock.unlock();
            for (int b; (b = next_.fetch_add(1)) < bands;) (*job)(b);
            lock.lock();
            if (--active_ == 0) idle_.notify_all();
        }
    }

    // Guards the fields below except next_, which is atomic because bands are handed out with the
    // mutex released.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool started_ = false;
    unsigned long generation_ = 0;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0;
    int active_ = 0;
    std::atomic<int> next_{0};
};

}  // namespace

Canvas::Canvas(int width, int height, Pixel clear) : image_(width, height, clear) {}

void Canvas::setDeferred(bool on) {
    // Draws what is pending now, so pictures recorded so far need not outlive this call.
    if (!on) flush();
    deferred_ = on;
}

void Canvas::clear(Pixel p) {
    // What was recorded would be covered.
    ops_.clear();
    ints_.clear();
    rowParts_.clear();
    bytes_.clear();
    Op op;
    op.kind = Op::Kind::Clear;
    // Covers the whole image whatever the clips and view are. The lists were just emptied, so a
    // clear is always Op 0, which findOccluders relies on when it skips the lowest entries.
    op.rowTo = image_.height();
    op.count = image_.width();
    op.colour = p;
    submit(std::move(op));
}

// Kept in world space and mapped through view_ when something is drawn. A recorded drawing has its
// pixel box worked out already, so later changes to clips or view do not touch it.
void Canvas::pushClip(const Rect& world) { clips_.push_back(world); }

void Canvas::popClip() {
    // A pop without a matching push does nothing.
    if (!clips_.empty()) clips_.pop_back();
}

void Canvas::clipBox(int& x0, int& y0, int& x1, int& y1) const {
    x0 = 0;
    y0 = 0;
    x1 = image_.width();
    y1 = image_.height();
    for (const Rect& c : clips_) {
        const Rect r = rectApplyTransform(c, view_);
        // ceil(x - 0.5) is the first pixel whose centre is at or past x: an edge at 10.5 gives 10,
        // one at 10.6 gives 11. Lower and upper edges round alike, so two clips that share an edge
        // split the pixels with no gap or overlap. Clips that do not meet leave x0 >= x1, which
        // cover reports as nothing to draw.
        x0 = std::max(x0, static_cast<int>(std::ceil(r.getMinX() - 0.5f)));
        y0 = std::max(y0, static_cast<int>(std::ceil(r.getMinY() - 0.5f)));
        x1 = std::min(x1, static_cast<int>(std::ceil(r.getMaxX() - 0.5f)));
        y1 = std::min(y1, static_cast<int>(std::ceil(r.getMaxY() - 0.5f)));
    }
}

void Canvas::blend(int px, int py, Pixel src) {
    // Canvas y runs upwards and image rows downwards: in an image 100 high, py 0 is row 99.
    const int row = image_.height() - 1 - py;
    if (px < 0 || row < 0 || px >= image_.width() || row >= image_.height()) return;
    blendOver(image_.pixels()[static_cast<std::size_t>(row) * static_cast<std::size_t>(image_.width()) +
                              static_cast<std::size_t>(px)],
              src);
}

bool Canvas::cover(const Rect& local, const AffineTransform& toWorld, Coverage& c) const {
    // Written as !(x > 0) so that a NaN size is turned away along with zero and negative ones.
    if (image_.empty() || !(local.size.width > 0) || !(local.size.height > 0)) return false;
    const AffineTransform m = transformConcat(toWorld, view_);
    const float det = m.a * m.d - m.b * m.c;
    // A placement squashed flat has no inverse, and the inverse is what every later step works
    // from.
    if (!(std::fabs(det) > 1e-12f)) return false;
    c.inv = transformInvert(m);
    const Rect box = rectApplyTransform(local, m);
    int cx0, cy0, cx1, cy1;
    clipBox(cx0, cy0, cx1, cy1);
    // Rounded outwards, so the box can hold pixels whose centres lie outside the rectangle; the
    // tests on u and v drop those.
    c.x0 = std::max(cx0, static_cast<int>(std::floor(box.getMinX())));
    c.y0 = std::max(cy0, static_cast<int>(std::floor(box.getMinY())));
    c.x1 = std::min(cx1, static_cast<int>(std::ceil(box.getMaxX())));
    c.y1 = std::min(cy1, static_cast<int>(std::ceil(box.getMaxY())));
    // Exactly zero, not nearly: the row and column tables hold only if u ignores py and v ignores
    // px. Mirroring and scaling keep this; a quarter turn does not and is drawn as a shape.
    c.aligned = c.inv.b == 0 && c.inv.c == 0;
    return c.x0 < c.x1 && c.y0 < c.y1;
}

// Pixel centres are mapped back as pointApplyTransform does; with b and c
// zero their terms add nothing, so u and v come out the same either way.
float Canvas::columnU(const Coverage& c, const Rect& local, int px) {
    // With no transform and a rectangle from x = 10, 20 wide, column 10 gives 0.5 / 20 = 0.025,
    // column 29 gives 0.975 and column 30 gives 1.025, which is outside.
    return (c.inv.a * (static_cast<float>(px) + 0.5f) + c.inv.tx - local.origin.x) / local.size.width;
}

float Canvas::rowV(const Coverage& c, const Rect& local, int py) {
    return (c.inv.d * (static_cast<float>(py) + 0.5f) + c.inv.ty - local.origin.y) / local.size.height;
}

// u follows px monotonically, so the covered columns form one run.
template <typename Fn>
void Canvas::forCoveredColumns(const Coverage& c, const Rect& local, int& first, int& last, Fn fn) {
    // Started crossed over, so a run with no covered column ends with first >= last, which the
    // callers test. fn is called from left to right, so the i-th value a caller pushes belongs to
    // column first + i.
    first = c.x1;
    last = c.x0;
    for (int px = c.x0; px < c.x1; ++px) {
        const float u = columnU(c, local, px);
        if (!(u >= 0 && u < 1)) continue;
        fn(px, u);
        first = std::min(first, px);
        last = px + 1;
    }
}

template <typename Fn>
void Canvas::recordRows(const Coverage& c, const Rect& local, Op& op, Fn rowPart) {
    const int height = image_.height();
    // The y axis flips, so the exclusive top y1 becomes the first row: in a height of 100, y from
    // 10 to 30 is rows 70 to 89. op.rows is an offset rather than a pointer because the table may
    // move as it grows.
    op.rowFrom = height - c.y1;
    op.rowTo = height - c.y0;
    op.rows = rowParts_.size();
    for (int r = op.rowFrom; r < op.rowTo; ++r) {
        const float v = rowV(c, local, height - 1 - r);
        // Uncovered rows get an entry too, so run can index the table directly with r - rowFrom.
        rowParts_.push_back(v < 0 || v >= 1 ? kNoRow : rowPart(v));
    }
}

template <typename Fn>
void Canvas::raster(const Coverage& c, const Rect& local, int height, int rowFrom, int rowTo, Fn fn) {
    const AffineTransform& inv = c.inv;
    // The same flip for a band: in a height of 100, image rows [0, 48) are py from 52 to 99.
    // Staying inside them keeps threads that draw other bands off these rows.
    const int pyFrom = std::max(c.y0, height - rowTo), pyTo = std::min(c.y1, height - rowFrom);
    for (int py = pyFrom; py < pyTo; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        const float rowX = inv.c * cy;
        const float rowY = inv.d * cy;
        // Only the part of the row that a turned rectangle crosses.
        int from = c.x0, to = c.x1;
        if (!c.aligned) {
            // k, m and w here are the slope, offset and size of the u test below before its
            // division; the next call does the same for v.
            narrowColumns(from, to, inv.a, rowX + inv.tx - local.origin.x, local.size.width);
            narrowColumns(from, to, inv.b, rowY + inv.ty - local.origin.y, local.size.height);
        }
        for (int px = from; px < to; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            const float u = (inv.a * cx + rowX + inv.tx - local.origin.x) / local.size.width;
            // 0 is inside and 1 is outside, so rectangles that share an edge do not both claim a
            // centre lying on it.
            if (u < 0 || u >= 1) continue;
            const float v = (inv.b * cx + rowY + inv.ty - local.origin.y) / local.size.height;
            if (v < 0 || v >= 1) continue;
            fn(px, py, u, v);
        }
    }
}

void Canvas::submitShape(const Coverage& c, std::function<void(int, int)> shape, bool now) {
    Op op;
    op.kind = Op::Kind::Shape;
    op.rowFrom = image_.height() - c.y1;
    op.rowTo = image_.height() - c.y0;
    if (now) {
        // Drawn in order after what was recorded.
        flush();
        shape(op.rowFrom, op.rowTo);
        return;
    }
    op.shape = std::move(shape);
    submit(std::move(op));
}

void Canvas::fillRect(const Rect& local, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0) return;
    const Pixel p{color.r, color.g, color.b, color.a};
    Coverage c;
    if (!cover(local, toWorld, c)) return;
    if (!c.aligned) {
        const int height = image_.height();
        // Captured by value, since the closure may run at a later flush, after the arguments are
        // gone.
        submitShape(c, [this, c, local, height, p](int rowFrom, int rowTo) {
            raster(c, local, height, rowFrom, rowTo, [&](int px, int py, float, float) { blend(px, py, p); });
        });
        return;
    }
    int first = 0, last = 0;
    // Only the run of columns is wanted, as a fill has no table of columns.
    forCoveredColumns(c, local, first, last, [](int, float) {});
    if (first >= last) return;
    Op op;
    op.kind = Op::Kind::Fill;
    op.first = first;
    op.count = last - first;
    op.colour = p;
    // Anything but kNoRow marks the row as covered; the 0 itself is not used.
    recordRows(c, local, op, [](float) { return std::size_t(0); });
    submit(std::move(op));
}

void Canvas::drawImage(const Image& picture, const Rect& src, const Rect& local, const AffineTransform& toWorld,
                       Color4B tint, bool flipX, bool flipY) {
    FrameRegion r;
    r.frame = src;
    // The part is the whole of src, so drawFrame maps all of it onto the rectangle.
    r.part = Rect(0, 0, src.size.width, src.size.height);
    drawFrame(picture, r, local, toWorld, tint, flipX, flipY);
}

void Canvas::drawFrame(const Image& picture, const FrameRegion& region, const Rect& local,
                       const AffineTransform& toWorld, Color4B tint, bool flipX, bool flipY, const PixelFilter& keep) {
    const Rect& part = region.part;
    if (picture.empty() || tint.a == 0 || !(part.size.width > 0) || !(part.size.height > 0)) return;
    const Rect f = region.frame;
    const bool rotated = region.rotated;
    const int maxX = picture.width() - 1;
    const int maxY = picture.height() - 1;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    // The recorded drawing keeps this raw pointer, so the picture's pixels must also stay in place
    // and unchanged until the flush.
    const Pixel* texels = picture.pixels().data();
    const std::size_t stride = static_cast<std::size_t>(picture.width());
    // The texel under (u, v): x and y in the picture's pixels, origin top left.
    auto texelX = [f, rotated](float fx, float fy) {
        // Down the frame is leftwards in the picture when it is stored turned. The small step back
        // keeps the top edge inside: with x = 0, height 32 and fy = 0 it gives 31.9999, column 31,
        // instead of column 32 beyond the frame.
        return rotated ? f.origin.x + f.size.height - fy - 1e-4f : f.origin.x + fx;
    };
    auto texelY = [f, rotated](float fx, float fy) { return rotated ? f.origin.y + fx : f.origin.y + fy; };
    auto frameX = [part, flipX](float u) { return part.origin.x + (flipX ? 1 - u : u) * part.size.width; };
    // v grows upwards and frame rows downwards, so the unflipped case is the one that uses 1 - v:
    // v = 0.25 in a part 40 high is 30 pixels from its top.
    auto frameY = [part, flipY](float v) {
        return part.origin.y + (flipY ? v : 1 - v) * part.size.height;
    };  // frames run top to bottom

    Coverage c;
    if (!cover(local, toWorld, c)) return;
    if (!c.aligned || keep) {
        // Truncation stands for floor here: below 0 both clamp to 0.
        auto index = [maxX, maxY, stride](float tx, float ty) {
            return static_cast<std::size_t>(clampIndex(static_cast<int>(ty), 0, maxY)) * stride +
                   static_cast<std::size_t>(clampIndex(static_cast<int>(tx), 0, maxX));
        };
        // A white opaque tint leaves the texel as it is (mul255(s, 255) == s).
        auto tinted = [white, tint](Pixel s) {
            return white ? s
                         : Pixel{mul255(s.r, tint.r), mul255(s.g, tint.g), mul255(s.b, tint.b), mul255(s.a, tint.a)};
        };
        const int height = image_.height();
        // A filter may hold on to the caller's state: it is asked at once.
        submitShape(
            c,
            [=](int rowFrom, int rowTo) {
                raster(c, local, height, rowFrom, rowTo, [&](int px, int py, float u, float v) {
                    if (keep && !keep(u, v)) return;
                    const float fx = frameX(u), fy = frameY(v);
                    blend(px, py, tinted(texels[index(texelX(fx, fy), texelY(fx, fy))]));
                });
            },
            static_cast<bool>(keep));
        return;
    }
    // Aligned: a texel's column follows the pixel's column and its row the
    // pixel's row (the other way round for a rotated frame), so each is
    // worked out once. The index of (column part + row part) is the one
    // computed above for the pixel.
    Op op;
    op.kind = Op::Kind::Picture;
    op.columns = ints_.size();
    int first = 0, last = 0;
    forCoveredColumns(c, local, first, last, [&](int, float u) {
        const float fx = frameX(u);
        // The texel index splits into a part fixed by the pixel column and one fixed by the pixel
        // row. In a picture 256 wide, texel (12, 5) is 5 * 256 + 12: an upright frame stores 12
        // here and 1280 for the row, a rotated one 1280 here and 12 for the row.
        ints_.push_back(rotated ? clampIndex(static_cast<int>(texelY(fx, 0)), 0, maxY) * static_cast<int>(stride)
                                : clampIndex(static_cast<int>(texelX(fx, 0)), 0, maxX));
    });
    // Nothing covered means nothing was pushed, so leaving here does not strand entries in ints_.
    if (first >= last) return;
    op.first = first;
    op.count = last - first;
    op.texels = texels;
    op.white = white;
    op.colour = Pixel{tint.r, tint.g, tint.b, tint.a};
    // Unscaled and unturned: the row's texels lie side by side.
    op.inPlace = white;
    const int* texel = ints_.data() + op.columns;
    for (int i = 1; op.inPlace && i < op.count; ++i) op.inPlace = texel[i] == texel[0] + i;
    recordRows(c, local, op, [&](float v) {
        const float fy = frameY(v);
        return rotated ? static_cast<std::size_t>(clampIndex(static_cast<int>(texelX(0, fy)), 0, maxX))
                       : static_cast<std::size_t>(clampIndex(static_cast<int>(texelY(0, fy)), 0, maxY)) * stride;
    });
    submit(std::move(op));
}

void Canvas::fillPolygon(const std::vector<Point>& local, const AffineTransform& toWorld, Color4B color) {
    if (local.size() < 3 || color.a == 0) return;
    float x0 = local[0].x, y0 = local[0].y, x1 = x0, y1 = y0;
    for (const Point& p : local) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // raster works on rectangles, so the polygon is drawn as its bounding box with a test for each
    // pixel. A polygon with no width or no height is dropped by cover.
    const Rect box(x0, y0, x1 - x0, y1 - y0);
    const Pixel px{color.r, color.g, color.b, color.a};
    Coverage c;
    if (!cover(box, toWorld, c)) return;
    const int height = image_.height();
    submitShape(c, [this, c, box, height, px, local](int rowFrom, int rowTo) {
        raster(c, box, height, rowFrom, rowTo, [&](int cx, int cy, float u, float v) {
            // Back from (u, v) to local units, where the polygon's points are.
            const Point q(box.origin.x + u * box.size.width, box.origin.y + v * box.size.height);
            bool inside = false;
            for (std::size_t i = 0, j = local.size() - 1; i < local.size(); j = i++) {
                const Point& a = local[i];
                const Point& b = local[j];
                // An edge counts when exactly one end is above q and it crosses to the right of q.
                // Level edges fail the first test, so the division never has a zero divisor. In a
                // square from 0 to 10, the point (5, 5) has only the edge at x = 10 to its right:
                // one crossing, so inside.
                if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            if (inside) blend(cx, cy, px);
        });
    });
}

void Canvas::fillCircle(const Point& centre, float radius, const AffineTransform& toWorld, Color4B color) {
    if (!(radius > 0) || color.a == 0) return;
    const Pixel px{color.r, color.g, color.b, color.a};
    const Rect box(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
    Coverage c;
    if (!cover(box, toWorld, c)) return;
    const int height = image_.height();
    submitShape(c, [this, c, box, height, px](int rowFrom, int rowTo) {
        raster(c, box, height, rowFrom, rowTo, [&](int cx, int cy, float u, float v) {
            // Rescales the box to -1..1, so the test is against a unit circle whatever the radius,
            // and a stretched placement gives an ellipse. At u = v = 0.9 the sum is 0.64 + 0.64,
            // outside.
            const float dx = u * 2 - 1, dy = v * 2 - 1;
            if (dx * dx + dy * dy <= 1) blend(cx, cy, px);
        });
    });
}

void Canvas::drawMask(const TextMask& mask, const Point& topLeft, const AffineTransform& toWorld, Color4B color) {
    if (mask.width <= 0 || mask.height <= 0 || color.a == 0) return;
    // The mask hangs down from topLeft, and y grows upwards, so the rectangle starts a mask height
    // below it.
    const Rect local(topLeft.x, topLeft.y - static_cast<float>(mask.height), static_cast<float>(mask.width),
                     static_cast<float>(mask.height));
    const float mw = static_cast<float>(mask.width), mh = static_cast<float>(mask.height);
    auto maskX = [mw](float u) { return static_cast<int>(u * mw); };
    // Mask rows run from the top. At v = 0 this gives mask.height, one row past the end, which is
    // why run checks the row before reading.
    auto maskY = [mh](float v) { return static_cast<int>((1 - v) * mh); };
    Coverage c;
    if (!cover(local, toWorld, c)) return;
    if (!c.aligned) {
        const int height = image_.height();
        submitShape(c, [this, c, local, height, mask, color, maskX, maskY](int rowFrom, int rowTo) {
            raster(c, local, height, rowFrom, rowTo, [&](int px, int py, float u, float v) {
                const uint8_t cov = mask.at(maskX(u), maskY(v));
                if (cov) blend(px, py, Pixel{color.r, color.g, color.b, mul255(cov, color.a)});
            });
        });
        return;
    }
    // The mask column of each pixel column and the mask row of each pixel
    // row; drawn as rows of the colour with the coverage as alpha.
    Op op;
    op.kind = Op::Kind::Mask;
    op.columns = ints_.size();
    int first = 0, last = 0;
    forCoveredColumns(c, local, first, last, [&](int, float u) { ints_.push_back(maskX(u)); });
    if (first >= last) return;
    op.first = first;
    op.count = last - first;
    op.colour = Pixel{color.r, color.g, color.b, color.a};
    // Taken before the append below, so it marks where this mask's bytes begin. run reads them as
    // rows of maskWidth bytes with no padding.
    op.mask = bytes_.size();
    op.maskWidth = mask.width;
    op.maskHeight = mask.height;
    bytes_.insert(bytes_.end(), mask.alpha.begin(), mask.alpha.end());
    recordRows(c, local, op, [&](float v) { return static_cast<std::size_t>(maskY(v)); });
    submit(std::move(op));
}

void Canvas::submit(Op&& op) {
    ops_.push_back(std::move(op));
    // When not deferred, the list holds just this Op, and flush takes its direct path.
    if (!deferred_) flush();
}

void Canvas::findOccluders(int rowFrom, int rowTo, Occlusion& out) const {
    out.rowFrom = rowFrom;
    out.rows = rowTo - rowFrom;
    out.ops.clear();
    out.spans.clear();
    // Opaque colour runs and pictures of an opaque tint (where a texel is
    // opaque, the pixel becomes the texel whatever was there), large ones,
    // above something more than the clear; the topmost first.
    for (std::size_t i = ops_.size(); i-- > 2 && out.ops.size() < kMaxOccluders;) {
        const Op& op = ops_[i];
        // The size limits keep the search for opaque runs to drawings that can hide enough to
        // repay it. The tint's alpha must be 255, because only then does an opaque texel stay
        // opaque once tinted.
        if ((op.kind != Op::Kind::Fill && op.kind != Op::Kind::Picture) || op.colour.a != 255 || op.count < 64 ||
            op.rowTo - op.rowFrom < 8 || op.rowTo <= rowFrom || op.rowFrom >= rowTo)
            continue;
        out.ops.push_back(i);
    }
    // Back to ascending order, which drawBand needs to step through them alongside the Ops.
    std::reverse(out.ops.begin(), out.ops.end());
    // The list was emptied above, so every span starts out empty, and rows a drawing does not
    // cover hide nothing.
    out.spans.resize(out.ops.size() * static_cast<std::size_t>(out.rows));
    for (std::size_t j = 0; j < out.ops.size(); ++j) {
        const Op& op = ops_[out.ops[j]];
        const std::size_t* rowParts = rowParts_.data() + op.rows;
        const int* columns = ints_.data() + op.columns;
        std::size_t lastPart = kNoRow;
        Span last;
        for (int r = std::max(rowFrom, op.rowFrom); r < std::min(rowTo, op.rowTo); ++r) {
            const std::size_t part = rowParts[r - op.rowFrom];
            Span& span = out.spans[j * static_cast<std::size_t>(out.rows) + static_cast<std::size_t>(r - rowFrom)];
            if (part == kNoRow) continue;
            if (op.kind == Op::Kind::Fill) {
                span = Span{op.first, op.first + op.count};
                continue;
            }
            // An enlarged picture repeats a texel row over neighbouring pixel rows, so its span is
            // reused instead of searched for again.
            if (part != lastPart) {
                // The widest run of opaque texels.
                const Pixel* source = op.texels + part;
                last = Span();
                for (int i = 0; i < op.count;) {
                    if (source[columns[i]].a != 255) {
                        ++i;
                        continue;
                    }
                    int end = i + 1;
                    while (end < op.count && source[columns[end]].a == 255) ++end;
                    // One run is kept per row; other opaque runs are merely drawn over as usual.
                    // With op.first = 100 and opaque columns 3 to 9 and 20 to 59, the span is
                    // [120, 160).
                    if (end - i > last.to - last.from) last = Span{op.first + i, op.first + end};
                    i = end;
                }
                lastPart = part;
            }
            span = last;
        }
    }
}

void Canvas::run(const Op& op, int rowFrom, int rowTo, std::vector<Pixel>& line, const Occlusion* occlusion,
                 std::size_t laterOccluder) {
    const int from = std::max(rowFrom, op.rowFrom), to = std::min(rowTo, op.rowTo);
    if (from >= to) return;
    // Shapes have no tables and are drawn in full; a later opaque drawing still covers them
    // because it is drawn afterwards.
    if (op.kind == Op::Kind::Shape) {
        op.shape(from, to);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(image_.width());
    Pixel* const pixels = image_.pixels().data();
    const int n = op.count;
    const std::size_t* rowParts = rowParts_.data() + op.rows;
    const int* columns = ints_.data() + op.columns;
    const std::size_t occluders = occlusion ? occlusion->ops.size() : 0;
    // fn(offset, count) for each piece of row r's columns (from op.first)
    // that no later occluder covers.
    auto forShown = [&](int r, auto fn) {
        // Also the way out when there is no occlusion data, as occluders is then 0.
        if (laterOccluder >= occluders) {
            fn(0, n);
            return;
        }
        // Large enough because findOccluders never lists more than kMaxOccluders.
        Span hidden[kMaxOccluders];
        std::size_t k = 0;
        for (std::size_t j = laterOccluder; j < occluders; ++j) {
            const Span& s = occlusion->spans[j * static_cast<std::size_t>(occlusion->rows) +
                                             static_cast<std::size_t>(r - occlusion->rowFrom)];
            if (s.from < s.to) hidden[k++] = s;
        }
        // (At most a few: sorted by insertion.)
        for (std::size_t i = 1; i < k; ++i)
            for (std::size_t j = i; j > 0 && hidden[j].from < hidden[j - 1].from; --j)
                std::swap(hidden[j], hidden[j - 1]);
        // Sweeps left to right and emits the gaps. For columns 10 to 109 with hidden spans [30,
        // 50) and [40, 70), the pieces are (0, 20) and (60, 40). Taking the max keeps a span
        // nested in an earlier one from moving back.
        int at = op.first;
        const int end = op.first + n;
        for (std::size_t i = 0; i < k && at < end; ++i) {
            if (hidden[i].from > at) fn(at - op.first, std::min(hidden[i].from, end) - at);
            at = std::max(at, hidden[i].to);
        }
        if (at < end) fn(at - op.first, end - at);
    };
    auto rowAt = [&](int r) {
        return pixels + static_cast<std::size_t>(r) * width + static_cast<std::size_t>(op.first);
    };
    switch (op.kind) {
    case Op::Kind::Clear:
        for (int r = from; r < to; ++r)
            forShown(r, [&](int at, int count) { std::fill(rowAt(r) + at, rowAt(r) + at + count, op.colour); });
        break;
    case Op::Kind::Fill:
        // An opaque colour replaces what is there, so it can be written without blending.
        if (op.colour.a == 255) {
            for (int r = from; r < to; ++r)
                if (rowParts[r - op.rowFrom] != kNoRow)
                    forShown(r, [&](int at, int count) { std::fill(rowAt(r) + at, rowAt(r) + at + count, op.colour); });
            break;
        }
        // A translucent fill goes through blendRowOver, which needs a row of source pixels; one
        // constant row serves all rows.
        line.assign(static_cast<std::size_t>(n), op.colour);
        for (int r = from; r < to; ++r)
            if (rowParts[r - op.rowFrom] != kNoRow)
                forShown(r, [&](int at, int count) { blendRowOver(rowAt(r) + at, line.data() + at, count); });
        break;
    case Op::Kind::Picture: {
        // A row's texels are gathered (and tinted) once, and again only
        // when a row reads another texel row.
        if (!op.inPlace) line.resize(static_cast<std::size_t>(n));
        const Pixel tint = op.colour;
        // No covered row has this value, so the first one always fills the line.
        std::size_t lineRow = kNoRow;
        for (int r = from; r < to; ++r) {
            const std::size_t rowPart = rowParts[r - op.rowFrom];
            if (rowPart == kNoRow) continue;
            const Pixel* source = op.texels + rowPart;
            if (op.inPlace) {
                forShown(r, [&](int at, int count) { blendRowOver(rowAt(r) + at, source + columns[0] + at, count); });
                continue;
            }
            if (rowPart != lineRow) {
                Pixel* out = line.data();
                // The full width is gathered even where this row is partly hidden, since the next
                // row may reuse the line and show other columns.
                for (int i = 0; i < n; ++i) out[i] = source[columns[i]];
                if (!op.white)
                    for (int i = 0; i < n; ++i)
                        out[i] = Pixel{mul255(out[i].r, tint.r), mul255(out[i].g, tint.g), mul255(out[i].b, tint.b),
                                       mul255(out[i].a, tint.a)};
                lineRow = rowPart;
            }
            forShown(r, [&](int at, int count) { blendRowOver(rowAt(r) + at, line.data() + at, count); });
        }
        break;
    }
    case Op::Kind::Mask: {
        line.resize(static_cast<std::size_t>(n));
        const uint8_t* alpha = bytes_.data() + op.mask;
        const std::size_t w = static_cast<std::size_t>(op.maskWidth);
        std::size_t lineRow = kNoRow;
        for (int r = from; r < to; ++r) {
            const std::size_t my = rowParts[r - op.rowFrom];
            if (my == kNoRow) continue;
            if (my != lineRow) {
                // Outside the mask: no coverage.
                for (int i = 0; i < n; ++i) {
                    const int mx = columns[i];
                    const uint8_t cov = mx >= 0 && mx < op.maskWidth && my < static_cast<std::size_t>(op.maskHeight)
                                            ? alpha[my * w + static_cast<std::size_t>(mx)]
                                            : 0;
                    line[static_cast<std::size_t>(i)] =
                        Pixel{op.colour.r, op.colour.g, op.colour.b, mul255(cov, op.colour.a)};
                }
                lineRow = my;
            }
            forShown(r, [&](int at, int count) { blendRowOver(rowAt(r) + at, line.data() + at, count); });
        }
        break;
    }
    // Already handled by the early return above.
    case Op::Kind::Shape: break;
    }
}

void Canvas::flush() {
    if (ops_.empty()) return;
    const int height = image_.height();
    // Bands of rows that stay in the cache while every drawing passes over
    // them; spread over threads when there is enough to draw.
    constexpr int kBandRows = 48;
    // Rounded up: 100 rows make three bands, 0 to 47, 48 to 95 and 96 to 99, and the min in
    // drawBand trims the last.
    const int bands = (height + kBandRows - 1) / kBandRows;
    std::size_t work = 0;
    for (const Op& op : ops_)
        work += static_cast<std::size_t>(op.rowTo - op.rowFrom) *
                static_cast<std::size_t>(op.kind == Op::Kind::Shape ? image_.width() : op.count);
    auto drawBand = [&](int band, std::vector<Pixel>& line, Occlusion& occlusion) {
        const int from = band * kBandRows, to = std::min(height, from + kBandRows);
        findOccluders(from, to, occlusion);
        // Index of the first occluder recorded after Op i. With occluders at Ops 4 and 9, Op 3
        // gets 0, Op 4 gets 1 and Op 9 gets 2, so a drawing is never hidden by itself or by
        // something beneath it. Both lists ascend, so it only moves forward.
        std::size_t later = 0;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            while (later < occlusion.ops.size() && occlusion.ops[later] <= i) ++later;
            run(ops_[i], from, to, line, &occlusion, later);
        }
    };
    // A lone drawing has nothing above it, and a single band gains nothing from splitting, so both
    // skip the search for occluders.
    if (ops_.size() == 1 || bands < 2) {
        for (const Op& op : ops_) run(op, 0, height, lineScratch_);
    } else if (work < kThreadedWork) {
        for (int b = 0; b < bands; ++b) drawBand(b, lineScratch_, occlusion_);
    } else {
        BandThreads::instance().run(bands, [&](int band) {
            // Each thread has its own scratch, kept between bands and flushes to save allocations;
            // the canvas's own members would be shared by all of them.
            thread_local std::vector<Pixel> line;
            thread_local Occlusion occlusion;
            drawBand(band, line, occlusion);
        });
    }
    ops_.clear();
    ints_.clear();
    rowParts_.clear();
    bytes_.clear();
}

void Canvas::drawLine(const Point& from, const Point& to, float width, const AffineTransform& toWorld, Color4B color) {
    const Point d = to - from;
    const float len = d.length();
    if (!(len > 0) || color.a == 0) return;
    // Never thinner than one local unit; a placement that shrinks can still make it less than a
    // pixel.
    const float w = width < 1 ? 1 : width;
    AffineTransform along;
    // Turns the x axis along the line and moves it to from. For (0, 0) to (3, 4), len is 5 and a,
    // b, c, d are 0.6, 0.8, -0.8, 0.6, so (5, 0) lands on (3, 4). The division is why a zero
    // length is refused above.
    along.a = d.x / len;
    along.b = d.y / len;
    along.c = -d.y / len;
    along.d = d.x / len;
    along.tx = from.x;
    along.ty = from.y;
    // Centred on the line, half the width to each side, with ends cut square at the two points. A
    // level or upright placement decides in fillRect whether the aligned path is taken.
    fillRect(Rect(0, -w / 2, len, w), transformConcat(along, toWorld), color);
}

}  // namespace eng
