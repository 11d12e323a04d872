/*
 * Stretches a picture to a chosen size while its borders keep their size, by cutting it into up to
 * nine pieces. The creation paths that load a picture end in initWithSpriteFrame, which holds the
 * frame and records its size. From then on centreRect settles the stretchable middle, pieces pairs
 * each part of the frame with its place in the node, and drawOnCanvas draws the pairs. Nothing is
 * cached between draws, so a new size, inset or frame takes effect at the next one.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/Create.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/NodeRenderer.h"

namespace eng {

// A sprite made by the plain create, or one whose init failed, may have no frame to release.
Scale9Sprite::~Scale9Sprite() {
    if (frame_) frame_->release();
}

Scale9Sprite* Scale9Sprite::create() { return createInited<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createInited<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) { return create(file, rect, Rect()); }

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect(), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect(), Rect()); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createInited<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createInited<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

// The new frame is retained before the old one is released, so passing the frame already held
// doesn't free it. The sprite starts at the frame's own size, where no stretching takes place.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    capInsets_ = capInsets;
    originalSize_ = frame->getRect().size;
    preferredSize_ = originalSize_;
    Node::setContentSize(originalSize_);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name), capInsets);
}

// A rect without area stands for the whole picture; this is how the overloads without a rect work.
// The texture is loaded here only to learn its size.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Rect r = rect;
    if (r.size.width <= 0 || r.size.height <= 0) {
        Texture2D* tex = TextureCache::getInstance()->addImage(file);
        if (!tex) return false;
        r = Rect(Point(0, 0), tex->getContentSize());
    }
    return initWithSpriteFrame(SpriteFrame::create(file, r), capInsets);
}

// Sets the content size too, whereas setContentSize alone leaves the preferred size unchanged.
void Scale9Sprite::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    setContentSize(size);
}

// Negative sizes become 0, so pieces never has to lay out a negative length.
void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

void Scale9Sprite::setCapInsets(const Rect& insets) { capInsets_ = insets; }

// Swaps the picture but keeps the insets and the current size, so the new frame is stretched into
// the same area. A null frame is ignored and the old one stays.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || frame == frame_) return;
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    originalSize_ = frame->getRect().size;
}

Rect Scale9Sprite::centreRect() const {
    const float w = originalSize_.width, h = originalSize_.height;
    Rect c = capInsets_;
    // Without usable insets the frame is cut in thirds: 30 by 30 gives a centre of 10 by 10 at
    // (10, 10). One missing dimension is enough to discard the whole inset rect.
    if (c.size.width <= 0 || c.size.height <= 0) c = Rect(w / 3, h / 3, w / 3, h / 3);
    // Keep the centre inside the frame.
    const float x = std::max(0.0f, std::min(c.origin.x, w));
    const float y = std::max(0.0f, std::min(c.origin.y, h));
    // The origin is clamped before the size, because the room left depends on it. In a frame 30
    // wide, an inset at 20 with width 20 is cut to 10, so the borders and the centre add up to the
    // frame and no border turns negative.
    return Rect(x, y, std::max(0.0f, std::min(c.size.width, w - x)), std::max(0.0f, std::min(c.size.height, h - y)));
}

float Scale9Sprite::getInsetLeft() const { return centreRect().origin.x; }
float Scale9Sprite::getInsetTop() const { return centreRect().origin.y; }
// The right and bottom insets are what the origin and centre leave over, taken from the clamped
// rect rather than from the stored insets.
float Scale9Sprite::getInsetRight() const {
    const Rect c = centreRect();
    return originalSize_.width - c.origin.x - c.size.width;
}
float Scale9Sprite::getInsetBottom() const {
    const Rect c = centreRect();
    return originalSize_.height - c.origin.y - c.size.height;
}

// Works out three columns and three rows, then combines them. A sprite without a frame yields no
// pieces and so draws nothing.
std::vector<Scale9Sprite::Piece> Scale9Sprite::pieces() const {
    std::vector<Piece> out;
    if (!frame_) return out;
    const Rect c = centreRect();
    const float W = originalSize_.width, H = originalSize_.height;
    float left = c.origin.x, top = c.origin.y;
    float right = W - c.origin.x - c.size.width, bottom = H - c.origin.y - c.size.height;
    const Size& s = getContentSize();
    // Too small for the fixed borders: they shrink, the centre disappears.
    float dl = left, dr = right, dt = top, db = bottom;
    // Borders shrink in proportion: two of 10 in a width of 15 become 7.5 each. The second is
    // taken as the remainder, so the pair fills the width exactly.
    if (left + right > s.width && left + right > 0) {
        dl = s.width * left / (left + right);
        dr = s.width - dl;
    }
    if (top + bottom > s.height && top + bottom > 0) {
        dt = s.height * top / (top + bottom);
        db = s.height - dt;
    }
    // The centre gets what the borders leave: 80 of a width of 100 with borders of 10, and 0 once
    // they have shrunk.
    const float dcw = std::max(0.0f, s.width - dl - dr);
    const float dch = std::max(0.0f, s.height - dt - db);
    // Columns and rows: frame part (x, width) and local (x, width).
    const float px[3] = {0, left, left + c.size.width};
    const float pw[3] = {left, c.size.width, right};
    const float lx[3] = {0, dl, dl + dcw};
    const float lw[3] = {dl, dcw, dr};
    const float py[3] = {0, top, top + c.size.height};  // from the top
    const float ph[3] = {top, c.size.height, bottom};
    // Frame rows count down from the top while local positions count up from the bottom, so the
    // order flips. At height 100 with borders of 10, the rows start at 90, 10 and 0.
    const float ly[3] = {s.height - dt, db, 0};  // from the bottom
    const float lh[3] = {dt, dch, db};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Pieces with no area in the frame or in the node are left out, such as the centre of
            // a shrunken sprite or a border with an inset of 0.
            if (pw[col] <= 0 || ph[row] <= 0 || lw[col] <= 0 || lh[row] <= 0) continue;
            out.push_back(Piece{Rect(px[col], py[row], pw[col], ph[row]), Rect(lx[col], ly[row], lw[col], lh[row])});
        }
    }
    return out;
}

void Scale9Sprite::drawOnCanvas(Canvas& canvas, const AffineTransform& toWorld) const {
    // One tint from the node's colour and opacity goes to every piece, so the seams don't differ
    // in shade.
    const Color4B tint(getColor().r, getColor().g, getColor().b, getOpacity());
    for (const Piece& p : pieces()) NodeRenderer::drawFramePart(frame_, p.part, p.local, canvas, toWorld, tint);
}

}  // namespace eng
