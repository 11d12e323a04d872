/*
 * Shows a rectangle of a texture as a node, and gives such nodes a parent that holds one texture.
 * The factories hand an init method to createInited, and the init methods lead to the
 * three-argument initWithTexture, which goes through setTexture and setTextureRect. Those two
 * setters carry the state: a retained texture, the rectangle and the content size, from which
 * updateOffset derives where the trimmed picture sits. Frames and animations reach the same
 * setters through setDisplayFrame. Lengths are held in points, and displayFrame converts them back
 * to pixels.
 */
#include "engine/Sprite.h"

#include "engine/Animation.h"
#include "engine/Create.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace eng {

namespace {

Rect wholeTexture(const Texture2D* t) {
    const Size s = t->getContentSize();
    return Rect(0, 0, s.width, s.height);
}

}  // namespace

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() { return createInited<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createInited<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

// This overload accepts a null texture, unlike the one-argument one, so an empty sprite can be set
// up now and get its texture later.
bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    setAnchorPoint(Point(0.5f, 0.5f));
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // wholeTexture reads the size through the pointer, so null has to be turned away first.
    if (!texture) return false;
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // Sets the anchor, the texture and the trimmed size; setDisplayFrame then adds the offset and
    // replaces the content size. A 60x40 rectangle cut from a 100x80 picture gives a content size
    // of 60x40 here and 100x80 after the next call.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("sprite frame %s not found", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    return tex && initWithTexture(tex, wholeTexture(tex), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    return tex && initWithTexture(tex, rect, false);
}

void Sprite::setTexture(Texture2D* texture) {
    // Equal pointers leave the reference count alone. Null is allowed and just drops the old
    // texture.
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    rect_ = rect;
    setContentSize(untrimmedSize);
    // Reads both rect_ and the content size, so it has to follow their assignment.
    updateOffset();
}

// Half the trimmed border on each axis centres the picture, and the frame's offset shifts it from
// there. With content 100x80, rectangle 60x40 and offset (10, 5) the result is (30, 25); flipped
// in x it is (10, 25). Flips change only the local copy, so unflippedOffset_ stays as the frame
// gave it and a second flip restores the position.
void Sprite::updateOffset() {
    Point rel = unflippedOffset_;
    if (flipX_) rel.x = -rel.x;
    if (flipY_) rel.y = -rel.y;
    offsetPosition_ = Point(rel.x + (contentSize_.width - rect_.size.width) / 2,
                            rel.y + (contentSize_.height - rect_.size.height) / 2);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored first because setTextureRect ends in updateOffset, which reads it.
    unflippedOffset_ = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

SpriteFrame* Sprite::displayFrame() const {
    const float f = Director::getInstance()->getContentScaleFactor();
    // rect_ is in points but the five-argument createWithTexture takes pixels; the new frame
    // divides by the same factor again.
    const Rect px(rect_.origin.x * f, rect_.origin.y * f, rect_.size.width * f, rect_.size.height * f);
    return SpriteFrame::createWithTexture(texture_, px, rectRotated_, unflippedOffset_ * f, contentSize_ * f);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getRect() == rect_ && frame->getTexture() == texture_ &&
           frame->getOffset() == unflippedOffset_;
}

bool Sprite::setDisplayFrameWithAnimationName(const std::string& animation, int index) {
    Animation* a = AnimationCache::getInstance()->animationByName(animation);
    // The negative test precedes the cast, which would turn -1 into a huge index. With three
    // frames 0 to 2 pass; 3 is refused and the sprite stays unchanged.
    if (!a || index < 0 || static_cast<std::size_t>(index) >= a->getFrames().size()) return false;
    setDisplayFrame(a->getFrames()[static_cast<std::size_t>(index)]->getSpriteFrame());
    return true;
}

void Sprite::setFlipX(bool f) {
    // The base call comes first because updateOffset reads the flip state.
    Node::setFlipX(f);
    updateOffset();
}

void Sprite::setFlipY(bool f) {
    Node::setFlipY(f);
    updateOffset();
}

// ---- batch node

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    return tex ? createWithTexture(tex, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    return createInited<SpriteBatchNode>([&](SpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
    if (!texture) return false;
    // Retaining before releasing keeps the texture alive when the node is initialised again with
    // the same one, as equal pointers are not filtered out here.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    capacity_ = capacity;
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    // A null child fails the cast too, so it is logged and ignored instead of reaching Node.
    if (!dynamic_cast<Sprite*>(child)) {
        log("a sprite batch node takes only sprites; child ignored");
        return;
    }
    Node::addChild(child, zOrder, tag);
}

}  // namespace eng
