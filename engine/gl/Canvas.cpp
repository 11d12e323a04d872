#include "engine/gl/Canvas.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

uint8_t mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

int clampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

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
    if (src.a == 0) return;
    const int row = image_.height() - 1 - py;
    Pixel dst = image_.at(px, row);
    if (src.a == 255 || dst.a == 0) {
        image_.set(px, row, src);
        return;
    }
    // Straight-alpha "over".
    const int sa = src.a;
    const int da = dst.a * (255 - sa) / 255;
    const int oa = sa + da;
    auto ch = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da + oa / 2) / oa); };
    image_.set(px, row, Pixel{ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), static_cast<uint8_t>(oa)});
}

template <typename Fn>
void Canvas::raster(const Rect& local, const AffineTransform& toWorld, Fn fn) {
    if (image_.empty() || !(local.size.width > 0) || !(local.size.height > 0)) return;
    const AffineTransform m = transformConcat(toWorld, view_);
    const float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return;
    const AffineTransform inv = transformInvert(m);
    const Rect box = rectApplyTransform(local, m);
    int cx0, cy0, cx1, cy1;
    clipBox(cx0, cy0, cx1, cy1);
    const int x0 = std::max(cx0, static_cast<int>(std::floor(box.getMinX())));
    const int y0 = std::max(cy0, static_cast<int>(std::floor(box.getMinY())));
    const int x1 = std::min(cx1, static_cast<int>(std::ceil(box.getMaxX())));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(box.getMaxY())));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const Point p = pointApplyTransform(Point(px + 0.5f, py + 0.5f), inv);
            const float u = (p.x - local.origin.x) / local.size.width;
            const float v = (p.y - local.origin.y) / local.size.height;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            fn(px, py, u, v);
        }
    }
}

void Canvas::fillRect(const Rect& local, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0) return;
    const Pixel p{color.r, color.g, color.b, color.a};
    raster(local, toWorld, [&](int px, int py, float, float) { blend(px, py, p); });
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
    raster(local, toWorld, [&](int px, int py, float u, float v) {
        if (keep && !keep(u, v)) return;
        float fu = flipX ? 1 - u : u;
        float fv = flipY ? v : 1 - v;  // frames run top to bottom
        // Point in the frame's own pixels, origin top left.
        const float fx = part.origin.x + fu * part.size.width;
        const float fy = part.origin.y + fv * part.size.height;
        float tx, ty;
        if (region.rotated) {
            tx = f.origin.x + f.size.height - fy - 1e-4f;
            ty = f.origin.y + fx;
        } else {
            tx = f.origin.x + fx;
            ty = f.origin.y + fy;
        }
        const Pixel s = picture.at(clampIndex(static_cast<int>(std::floor(tx)), 0, maxX),
                                   clampIndex(static_cast<int>(std::floor(ty)), 0, maxY));
        blend(px, py, Pixel{mul255(s.r, tint.r), mul255(s.g, tint.g), mul255(s.b, tint.b), mul255(s.a, tint.a)});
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

void Canvas::drawLine(const Point& from, const Point& to, float width, const AffineTransform& toWorld,
                      Color4B color) {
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
