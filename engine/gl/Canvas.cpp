#include "engine/gl/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

uint8_t mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

int clampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Straight-alpha "over" onto a pixel that is neither empty nor opaque.
void overTranslucent(Pixel& dst, Pixel src) {
    const int sa = src.a;
    const int da = dst.a * (255 - sa) / 255;
    const int oa = sa + da;
    auto ch = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da + oa / 2) / oa); };
    dst = Pixel{ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), static_cast<uint8_t>(oa)};
}

// src drawn over dst.
inline void over(Pixel& dst, Pixel src) {
    if (src.a == 0) return;
    if (src.a == 255 || dst.a == 0) {
        dst = src;
        return;
    }
    if (dst.a != 255) {
        overTranslucent(dst, src);
        return;
    }
    // Over an opaque pixel (the screen is cleared opaque): the formula of
    // overTranslucent with dst.a = 255 folded in.
    const int sa = src.a;
    const int da = 255 - sa;
    auto ch = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da + 127) / 255); };
    dst = Pixel{ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255};
}

}  // namespace

Canvas::Canvas(int width, int height, Pixel clear) : image_(width, height, clear) {}

void Canvas::clear(Pixel p) { std::fill(image_.pixels().begin(), image_.pixels().end(), p); }

void Canvas::pushClip(const Rect& world) { clips_.push_back(world); }

void Canvas::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void Canvas::clipBox(int& x0, int& y0, int& x1, int& y1) const {
    x0 = 0;
    y0 = 0;
    x1 = image_.width();
    y1 = image_.height();
    for (const Rect& c : clips_) {
        const Rect r = rectApplyTransform(c, view_);
        x0 = std::max(x0, static_cast<int>(std::ceil(r.getMinX() - 0.5f)));
        y0 = std::max(y0, static_cast<int>(std::ceil(r.getMinY() - 0.5f)));
        x1 = std::min(x1, static_cast<int>(std::ceil(r.getMaxX() - 0.5f)));
        y1 = std::min(y1, static_cast<int>(std::ceil(r.getMaxY() - 0.5f)));
    }
}

void Canvas::blend(int px, int py, Pixel src) {
    const int row = image_.height() - 1 - py;
    if (px < 0 || row < 0 || px >= image_.width() || row >= image_.height()) return;
    over(image_.pixels()[static_cast<std::size_t>(row) * static_cast<std::size_t>(image_.width()) +
                         static_cast<std::size_t>(px)],
         src);
}

bool Canvas::cover(const Rect& local, const AffineTransform& toWorld, Coverage& c) const {
    if (image_.empty() || !(local.size.width > 0) || !(local.size.height > 0)) return false;
    const AffineTransform m = transformConcat(toWorld, view_);
    const float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return false;
    c.inv = transformInvert(m);
    const Rect box = rectApplyTransform(local, m);
    int cx0, cy0, cx1, cy1;
    clipBox(cx0, cy0, cx1, cy1);
    c.x0 = std::max(cx0, static_cast<int>(std::floor(box.getMinX())));
    c.y0 = std::max(cy0, static_cast<int>(std::floor(box.getMinY())));
    c.x1 = std::min(cx1, static_cast<int>(std::ceil(box.getMaxX())));
    c.y1 = std::min(cy1, static_cast<int>(std::ceil(box.getMaxY())));
    c.aligned = c.inv.b == 0 && c.inv.c == 0;
    return c.x0 < c.x1 && c.y0 < c.y1;
}

// Pixel centres are mapped back as pointApplyTransform does; with b and c
// zero their terms add nothing, so u and v come out the same either way.
float Canvas::columnU(const Coverage& c, const Rect& local, int px) {
    return (c.inv.a * (static_cast<float>(px) + 0.5f) + c.inv.tx - local.origin.x) / local.size.width;
}

float Canvas::rowV(const Coverage& c, const Rect& local, int py) {
    return (c.inv.d * (static_cast<float>(py) + 0.5f) + c.inv.ty - local.origin.y) / local.size.height;
}

template <typename Fn>
void Canvas::forCoveredColumns(const Coverage& c, const Rect& local, int& first, int& last, Fn fn) {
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
void Canvas::forCoveredRows(const Coverage& c, const Rect& local, Fn fn) {
    const std::size_t width = static_cast<std::size_t>(image_.width());
    for (int py = c.y0; py < c.y1; ++py) {
        const float v = rowV(c, local, py);
        if (v < 0 || v >= 1) continue;
        fn(image_.pixels().data() + static_cast<std::size_t>(image_.height() - 1 - py) * width, v);
    }
}

template <typename Fn>
void Canvas::raster(const Rect& local, const AffineTransform& toWorld, Fn fn) {
    Coverage c;
    if (!cover(local, toWorld, c)) return;
    const AffineTransform& inv = c.inv;
    if (c.aligned) {
        // u is computed once a column.
        std::vector<float>& us = columnScratch_;
        us.resize(static_cast<std::size_t>(c.x1 - c.x0));
        for (int px = c.x0; px < c.x1; ++px) us[static_cast<std::size_t>(px - c.x0)] = columnU(c, local, px);
        for (int py = c.y0; py < c.y1; ++py) {
            const float v = rowV(c, local, py);
            if (v < 0 || v >= 1) continue;
            for (int px = c.x0; px < c.x1; ++px) {
                const float u = us[static_cast<std::size_t>(px - c.x0)];
                if (u >= 0 && u < 1) fn(px, py, u, v);
            }
        }
        return;
    }
    for (int py = c.y0; py < c.y1; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        const float rowX = inv.c * cy;
        const float rowY = inv.d * cy;
        for (int px = c.x0; px < c.x1; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            const float u = (inv.a * cx + rowX + inv.tx - local.origin.x) / local.size.width;
            if (u < 0 || u >= 1) continue;
            const float v = (inv.b * cx + rowY + inv.ty - local.origin.y) / local.size.height;
            if (v < 0 || v >= 1) continue;
            fn(px, py, u, v);
        }
    }
}

void Canvas::fillRect(const Rect& local, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0) return;
    const Pixel p{color.r, color.g, color.b, color.a};
    Coverage c;
    if (!cover(local, toWorld, c)) return;
    if (!c.aligned) {
        raster(local, toWorld, [&](int px, int py, float, float) { blend(px, py, p); });
        return;
    }
    // The covered columns form one run.
    int first = 0, last = 0;
    forCoveredColumns(c, local, first, last, [](int, float) {});
    if (first >= last) return;
    if (p.a == 255) {
        forCoveredRows(c, local, [&](Pixel* row, float) { std::fill(row + first, row + last, p); });
        return;
    }
    // One colour over opaque pixels: each channel's result is a function of
    // the pixel's channel alone, looked up in a table (over's own formula).
    uint8_t mixed[3][256];
    const int sa = p.a, da = 255 - sa;
    const int source[3] = {p.r, p.g, p.b};
    for (int ch = 0; ch < 3; ++ch)
        for (int d = 0; d < 256; ++d) mixed[ch][d] = static_cast<uint8_t>((source[ch] * sa + d * da + 127) / 255);
    forCoveredRows(c, local, [&](Pixel* row, float) {
        for (int px = first; px < last; ++px) {
            Pixel& dst = row[px];
            if (dst.a == 255) dst = Pixel{mixed[0][dst.r], mixed[1][dst.g], mixed[2][dst.b], 255};
            else over(dst, p);
        }
    });
}

void Canvas::drawImage(const Image& picture, const Rect& src, const Rect& local, const AffineTransform& toWorld,
                       Color4B tint, bool flipX, bool flipY) {
    FrameRegion r;
    r.frame = src;
    r.part = Rect(0, 0, src.size.width, src.size.height);
    drawFrame(picture, r, local, toWorld, tint, flipX, flipY);
}

void Canvas::drawFrame(const Image& picture, const FrameRegion& region, const Rect& local,
                       const AffineTransform& toWorld, Color4B tint, bool flipX, bool flipY, const PixelFilter& keep) {
    const Rect& part = region.part;
    if (picture.empty() || tint.a == 0 || !(part.size.width > 0) || !(part.size.height > 0)) return;
    const Rect& f = region.frame;
    const int maxX = picture.width() - 1;
    const int maxY = picture.height() - 1;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const Pixel* texels = picture.pixels().data();
    const std::size_t stride = static_cast<std::size_t>(picture.width());
    // The texel under (u, v): x and y in the picture's pixels, origin top left.
    auto texelX = [&](float fx, float fy) {
        return region.rotated ? f.origin.x + f.size.height - fy - 1e-4f : f.origin.x + fx;
    };
    auto texelY = [&](float fx, float fy) { return region.rotated ? f.origin.y + fx : f.origin.y + fy; };
    auto frameX = [&](float u) { return part.origin.x + (flipX ? 1 - u : u) * part.size.width; };
    auto frameY = [&](float v) {
        return part.origin.y + (flipY ? v : 1 - v) * part.size.height;
    };  // frames run top to bottom
    // Truncation stands for floor here: below 0 both clamp to 0.
    auto index = [&](float tx, float ty) {
        return static_cast<std::size_t>(clampIndex(static_cast<int>(ty), 0, maxY)) * stride +
               static_cast<std::size_t>(clampIndex(static_cast<int>(tx), 0, maxX));
    };
    // A white opaque tint leaves the texel as it is (mul255(s, 255) == s).
    auto tinted = [&](Pixel s) {
        return white ? s : Pixel{mul255(s.r, tint.r), mul255(s.g, tint.g), mul255(s.b, tint.b), mul255(s.a, tint.a)};
    };

    Coverage c;
    if (!cover(local, toWorld, c)) return;
    if (!c.aligned || keep) {
        raster(local, toWorld, [&](int px, int py, float u, float v) {
            if (keep && !keep(u, v)) return;
            const float fx = frameX(u), fy = frameY(v);
            blend(px, py, tinted(texels[index(texelX(fx, fy), texelY(fx, fy))]));
        });
        return;
    }
    // Aligned: a texel's column follows the pixel's column and its row the
    // pixel's row (the other way round for a rotated frame), so each is
    // worked out once. The index of (column part + row part) is the one
    // computed above for the pixel.
    std::vector<int>& columns = texelScratch_;
    columns.assign(static_cast<std::size_t>(c.x1 - c.x0), -1);
    int first = 0, last = 0;
    forCoveredColumns(c, local, first, last, [&](int px, float u) {
        const float fx = frameX(u);
        columns[static_cast<std::size_t>(px - c.x0)] =
            region.rotated ? clampIndex(static_cast<int>(texelY(fx, 0)), 0, maxY) * static_cast<int>(stride)
                           : clampIndex(static_cast<int>(texelX(fx, 0)), 0, maxX);
    });
    if (first >= last) return;
    forCoveredRows(c, local, [&](Pixel* row, float v) {
        const float fy = frameY(v);
        const std::size_t rowPart =
            region.rotated ? static_cast<std::size_t>(clampIndex(static_cast<int>(texelX(0, fy)), 0, maxX))
                           : static_cast<std::size_t>(clampIndex(static_cast<int>(texelY(0, fy)), 0, maxY)) * stride;
        const Pixel* source = texels + rowPart;
        if (!white) {
            for (int px = first; px < last; ++px) {
                const int t = columns[static_cast<std::size_t>(px - c.x0)];
                if (t >= 0) over(row[px], tinted(source[t]));
            }
            return;
        }
        // Opaque texels are copied whole.
        static_assert(sizeof(Pixel) == 4, "a pixel is four bytes");
        for (int px = first; px < last; ++px) {
            const int t = columns[static_cast<std::size_t>(px - c.x0)];
            if (t < 0) continue;
            const uint8_t alpha = source[t].a;
            if (alpha == 255) std::memcpy(&row[px], &source[t], sizeof(Pixel));
            else if (alpha != 0) over(row[px], source[t]);
        }
    });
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
    const Rect box(x0, y0, x1 - x0, y1 - y0);
    const Pixel px{color.r, color.g, color.b, color.a};
    raster(box, toWorld, [&](int cx, int cy, float u, float v) {
        const Point q(box.origin.x + u * box.size.width, box.origin.y + v * box.size.height);
        bool inside = false;
        for (std::size_t i = 0, j = local.size() - 1; i < local.size(); j = i++) {
            const Point& a = local[i];
            const Point& b = local[j];
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        if (inside) blend(cx, cy, px);
    });
}

void Canvas::fillCircle(const Point& centre, float radius, const AffineTransform& toWorld, Color4B color) {
    if (!(radius > 0) || color.a == 0) return;
    const Pixel px{color.r, color.g, color.b, color.a};
    const Rect box(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
    raster(box, toWorld, [&](int cx, int cy, float u, float v) {
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        if (dx * dx + dy * dy <= 1) blend(cx, cy, px);
    });
}

void Canvas::drawMask(const TextMask& mask, const Point& topLeft, const AffineTransform& toWorld, Color4B color) {
    if (mask.width <= 0 || mask.height <= 0 || color.a == 0) return;
    const Rect local(topLeft.x, topLeft.y - static_cast<float>(mask.height), static_cast<float>(mask.width),
                     static_cast<float>(mask.height));
    raster(local, toWorld, [&](int px, int py, float u, float v) {
        const int mx = static_cast<int>(u * static_cast<float>(mask.width));
        const int my = static_cast<int>((1 - v) * static_cast<float>(mask.height));
        const uint8_t cov = mask.at(mx, my);
        if (cov) blend(px, py, Pixel{color.r, color.g, color.b, mul255(cov, color.a)});
    });
}

void Canvas::drawLine(const Point& from, const Point& to, float width, const AffineTransform& toWorld, Color4B color) {
    const Point d = to - from;
    const float len = d.length();
    if (!(len > 0) || color.a == 0) return;
    const float w = width < 1 ? 1 : width;
    AffineTransform along;
    along.a = d.x / len;
    along.b = d.y / len;
    along.c = -d.y / len;
    along.d = d.x / len;
    along.tx = from.x;
    along.ty = from.y;
    fillRect(Rect(0, -w / 2, len, w), transformConcat(along, toWorld), color);
}

}  // namespace eng
