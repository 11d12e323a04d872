// Sprites (a texture rectangle or a sprite frame) and the batch node that
// groups sprites of one texture.
#pragma once

#include <string>

#include "engine/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    ~Sprite() override;
    // An empty sprite (no texture, size 0).
    static Sprite* create();
    // An image file found through the search paths; null when unreadable.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the frame is not in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }
    bool initWithTexture(Texture2D* texture);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);

    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Rectangle of the texture in points; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    virtual void setDisplayFrame(SpriteFrame* frame);
    // A new frame describing what the sprite shows now.
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // Shows frame index of a cached animation; false when there is none.
    bool setDisplayFrameWithAnimationName(const std::string& animation, int index);

    // Offset of the trimmed picture inside the content rectangle.
    const Point& getOffsetPosition() const { return offsetPosition_; }

    void setFlipX(bool f) override;
    void setFlipY(bool f) override;

protected:
    void updateOffset();

    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rectRotated_ = false;
    Point unflippedOffset_;
    Point offsetPosition_;
};

// Parent for sprites drawn from one texture. Only sprites can be added.
class SpriteBatchNode : public Node {
public:
    static constexpr unsigned kDefaultCapacity = 29;
    ~SpriteBatchNode() override;
    // Null when the image cannot be read.
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = kDefaultCapacity);
    bool initWithTexture(Texture2D* texture, unsigned capacity);

    Texture2D* getTexture() const { return texture_; }
    unsigned getCapacity() const { return capacity_; }

    void addChild(Node* child) override { Node::addChild(child); }
    void addChild(Node* child, int zOrder) override { Node::addChild(child, zOrder); }
    void addChild(Node* child, int zOrder, int tag) override;

private:
    Texture2D* texture_ = nullptr;
    unsigned capacity_ = kDefaultCapacity;
};

}  // namespace eng
