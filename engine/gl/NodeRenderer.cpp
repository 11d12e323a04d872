/*
 * Paints a node tree by recursion: draw() combines each node's transform with its parent's, pushes
 * a clip where the node asks for one, then paints the children below it, the node itself and the
 * remaining children. Sprites and frame pieces take their pixels from one process-wide cache keyed
 * by texture key; without pixels they become a box in a colour hashed from key and rectangle.
 * Positions and sizes stay in points, and only source rectangles inside pictures are converted to
 * pixels.
 */
#include "engine/gl/NodeRenderer.h"

#include <cstdint>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/CanvasHooks.h"
#include "engine/gl/FontRaster.h"

namespace eng {

namespace {

// Allocated once and never deleted, so the map is not torn down with the other statics at exit. A
// null entry means that loading was tried and failed.
std::map<std::string, std::unique_ptr<Image>>& imageCache() {
    static auto* cache = new std::map<std::string, std::unique_ptr<Image>>();
    return *cache;
}

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 + 0.5 = 128. The negated test also
// sends NaN to 0.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Color4B toColor4B(const Color4F& c) { return Color4B(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)); }

Color4B tintOf(const Node* n) {
    const Color3B& c = n->getColor();
    return Color4B(c.r, c.g, c.b, n->getOpacity());
}

Rect scaled(const Rect& r, float f) {
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// Works in the label's own space with y upwards, so top starts at the upper edge of the first line
// and falls by one line height per line.
void drawLabel(const Label* label, Canvas& canvas, const AffineTransform& toWorld) {
    const std::vector<std::string>& lines = label->getLines();
    if (lines.empty()) return;
    const std::string& font = label->getFontName();
    const float size = label->getFontSize();
    const Size& content = label->getContentSize();
    const float lh = Label::lineHeight(font, size);
    const float total = lh * static_cast<float>(lines.size());
    float top;
    // Centre example: content height 100 and two lines of 20 give (100 + 40) / 2 = 70, so the text
    // spans 70 down to 30 with 30 free above and below.
    switch (label->getVerticalAlignment()) {
    case TextVAlignment::Center: top = (content.height + total) / 2; break;
    case TextVAlignment::Bottom: top = total; break;
    default: top = content.height; break;
    }
    const Color4B color = tintOf(label);
    FontRaster* raster = FontRaster::getInstance();
    for (const std::string& line : lines) {
        if (!line.empty()) {
            const float w = Label::measureText(line, font, size);
            float x = 0;
            if (label->getHorizontalAlignment() == TextHAlignment::Center) x = (content.width - w) / 2;
            else if (label->getHorizontalAlignment() == TextHAlignment::Right) x = content.width - w;
            const TextMask mask = raster->renderLine(font, size, line);
            canvas.drawMask(mask, Point(x, top), toWorld, color);
        }
        // An empty line draws nothing but still takes its height.
        top -= lh;
    }
}

void drawShapes(const DrawNode* node, Canvas& canvas, const AffineTransform& toWorld) {
    for (const DrawNode::Shape& s : node->getShapes()) {
        switch (s.kind) {
        case DrawNode::Kind::Dot:
            if (!s.points.empty()) canvas.fillCircle(s.points[0], s.radius, toWorld, toColor4B(s.fill));
            break;
        case DrawNode::Kind::Segment:
            if (s.points.size() >= 2) {
                canvas.drawLine(s.points[0], s.points[1], 2 * s.radius, toWorld, toColor4B(s.fill));
                canvas.fillCircle(s.points[0], s.radius, toWorld, toColor4B(s.fill));
                canvas.fillCircle(s.points[1], s.radius, toWorld, toColor4B(s.fill));
            }
            break;
        case DrawNode::Kind::Polygon:
            canvas.fillPolygon(s.points, toWorld, toColor4B(s.fill));
            if (s.radius > 0 && s.points.size() >= 2) {
                // The modulo closes the outline: with 3 points the last edge runs from point 2 to
                // point 0.
                for (std::size_t i = 0; i < s.points.size(); ++i)
                    canvas.drawLine(s.points[i], s.points[(i + 1) % s.points.size()], 2 * s.radius, toWorld,
                                    toColor4B(s.border));
            }
            break;
        }
    }
}

// The stencil's extent in the clipping node's space.
bool stencilRect(const ClippingNode* clip, Rect& out) {
    const Node* stencil = clip->getStencil();
    if (!stencil || clip->isInverted()) return false;
    if (const auto* dn = dynamic_cast<const DrawNode*>(stencil)) {
        out = rectApplyTransform(dn->getShapesBounds(), dn->nodeToParentTransform());
    } else {
        out = stencil->boundingBox();
    }
    return true;
}

// The first match wins, so a node that implements CanvasDrawable paints itself even if it is also
// a sprite or label. Types matching no branch paint nothing themselves and only contribute their
// children.
void drawSelf(Node* n, Canvas& canvas, const AffineTransform& toWorld) {
    if (const auto* d = dynamic_cast<const CanvasDrawable*>(n)) {
        d->drawOnCanvas(canvas, toWorld);
    } else if (const auto* label = dynamic_cast<const Label*>(n)) {
        drawLabel(label, canvas, toWorld);
    } else if (const auto* sprite = dynamic_cast<const Sprite*>(n)) {
        NodeRenderer::drawSprite(sprite, canvas, toWorld);
    } else if (const auto* layer = dynamic_cast<const LayerColor*>(n)) {
        const Size& s = layer->getContentSize();
        canvas.fillRect(Rect(0, 0, s.width, s.height), toWorld, layer->getColor4B());
    } else if (const auto* shapes = dynamic_cast<const DrawNode*>(n)) {
        drawShapes(shapes, canvas, toWorld);
    }
}

}  // namespace

void NodeRenderer::draw(Node* node, Canvas& canvas, const AffineTransform& parentToWorld) {
    if (!node || !node->isVisible()) return;
    const AffineTransform toWorld = transformConcat(node->nodeToParentTransform(), parentToWorld);
    bool clipped = false;
    Rect clip;
    if (const auto* cc = dynamic_cast<const CanvasClip*>(node)) {
        clipped = cc->getCanvasClipRect(clip);
    } else if (const auto* cn = dynamic_cast<const ClippingNode*>(node)) {
        clipped = stencilRect(cn, clip);
    }
    // The clip rectangle is given in the node's space. It covers the node's own painting as well
    // as its children, and the popClip at the end must match this push, so nothing may return in
    // between.
    if (clipped) canvas.pushClip(rectApplyTransform(clip, toWorld));
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by ascending z-order, since the loop stops at the first
    // one not below 0. With orders -1, 0, 2 the first child goes under the node and the other two
    // over it.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) draw(children[i], canvas, toWorld);
    drawSelf(node, canvas, toWorld);
    for (; i < children.size(); ++i) draw(children[i], canvas, toWorld);
    if (clipped) canvas.popClip();
}

void NodeRenderer::drawSprite(const Sprite* sprite, Canvas& canvas, const AffineTransform& toWorld,
                              const Canvas::PixelFilter& keep) {
    const Texture2D* tex = sprite->getTexture();
    const Rect& rect = sprite->getTextureRect();
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!tex || !(rect.size.width > 0) || !(rect.size.height > 0)) return;
    const Rect quad(sprite->getOffsetPosition(), rect.size);
    const Color4B tint = tintOf(sprite);
    const Image* img = imageForTexture(tex);
    if (!img) {
        Color4B flat = flatColor(tex->getKey(), rect);
        flat.a = static_cast<uint8_t>(flat.a * tint.a / 255);
        if (keep) {
            // The filter needs drawFrame, so one opaque pixel is stretched over the quad and the
            // opacity travels in the tint.
            canvas.drawFrame(Image(1, 1, Pixel{flat.r, flat.g, flat.b, 255}),
                             Canvas::FrameRegion{Rect(0, 0, 1, 1), false, Rect(0, 0, 1, 1)}, quad, toWorld,
                             Color4B(255, 255, 255, flat.a), false, false, keep);
        } else {
            canvas.fillRect(quad, toWorld, flat);
        }
        return;
    }
    const float f = Director::getInstance()->getContentScaleFactor();
    Canvas::FrameRegion region;
    region.frame = scaled(rect, f);
    region.rotated = sprite->isTextureRectRotated();
    region.part = Rect(0, 0, region.frame.size.width, region.frame.size.height);
    canvas.drawFrame(*img, region, quad, toWorld, tint, sprite->isFlipX(), sprite->isFlipY(), keep);
}

void NodeRenderer::drawFramePart(const SpriteFrame* frame, const Rect& part, const Rect& local, Canvas& canvas,
                                 const AffineTransform& toWorld, Color4B tint) {
    if (!frame || !(part.size.width > 0) || !(part.size.height > 0)) return;
    const Texture2D* tex = frame->getTexture();
    const Image* img = tex ? imageForTexture(tex) : nullptr;
    if (!img) {
        // Hashing the whole frame's rectangle, not the part, gives all pieces of one frame the
        // same colour.
        Color4B flat = flatColor(tex ? tex->getKey() : std::string(), frame->getRect());
        flat.a = static_cast<uint8_t>(flat.a * tint.a / 255);
        canvas.fillRect(local, toWorld, flat);
        return;
    }
    const float f = Director::getInstance()->getContentScaleFactor();
    Canvas::FrameRegion region;
    region.frame = frame->getRectInPixels();
    region.rotated = frame->isRotated();
    region.part = scaled(part, f);
    canvas.drawFrame(*img, region, local, toWorld, tint);
}

// The cache owns the picture. The pointer stays valid until clearImageCache() or until
// setImageForKey() replaces the same key.
const Image* NodeRenderer::imageForTexture(const Texture2D* texture) {
    if (!texture) return nullptr;
    auto& cache = imageCache();
    const std::string& key = texture->getKey();
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto img = std::make_unique<Image>();
        // A failed load is stored as null, so the file is not opened again on every draw; a file
        // that appears later is picked up only after clearImageCache().
        if (!img->loadFile(key)) img.reset();
        it = cache.emplace(key, std::move(img)).first;
    }
    return it->second.get();
}

void NodeRenderer::setImageForKey(const std::string& key, const Image& image) {
    // Stores a copy, also over a remembered failure, and frees the previous picture, so pointers
    // to that one become invalid.
    imageCache()[key] = std::make_unique<Image>(image);
}

void NodeRenderer::clearImageCache() { imageCache().clear(); }

// Example for one channel: a hash byte of 200 gives 48 + 200 % 160 = 88.
Color4B NodeRenderer::flatColor(const std::string& key, const Rect& rect) {
    // FNV-1a over the name and the rectangle: the same picture always gets
    // the same colour, different pictures (almost always) different ones.
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 16777619u;
        }
    };
    mix(key.data(), key.size());
    // Fractions are cut off before hashing: an x of 10.2 and one of 10.8 count as the same.
    const int r[4] = {static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                      static_cast<int>(rect.size.width), static_cast<int>(rect.size.height)};
    mix(r, sizeof(r));
    // Channels between 48 and 207: never black, white or transparent.
    return Color4B(static_cast<uint8_t>(48 + (h & 0xFF) % 160), static_cast<uint8_t>(48 + ((h >> 8) & 0xFF) % 160),
                   static_cast<uint8_t>(48 + ((h >> 16) & 0xFF) % 160), 255);
}

}  // namespace eng
