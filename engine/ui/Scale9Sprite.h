// A stretchable (nine-slice) sprite: a frame cut by its cap insets into
// corners that keep their size, edges that stretch along one axis and a
// centre that stretches along both, laid over the content size.
//
// Cap insets are the centre rectangle in the frame's points, origin at the
// frame's top-left corner; an empty rectangle takes the middle third.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/gl/CanvasHooks.h"

namespace eng {

class SpriteFrame;

class Scale9Sprite : public Node, public CanvasDrawable {
public:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;
    // An empty one (no frame).
    static Scale9Sprite* create();
    // Null when the picture cannot be found or read.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    // Null for a null frame.
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    // Null when the frame is not in the sprite-frame cache.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    bool init() override;
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    // False when the frame is not in the cache.
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // rect: the part of the picture (the whole picture when empty).
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);

    // Sets the content size and remembers it as the preferred one.
    virtual void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setContentSize(const Size& size) override;
    // The frame's size (the size before stretching).
    const Size& getOriginalSize() const { return originalSize_; }
    virtual void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;
    SpriteFrame* getSpriteFrame() const { return frame_; }
    // Keeps the content size; an empty rectangle keeps the cap insets.
    virtual void setSpriteFrame(SpriteFrame* frame);

    // The nine pieces: part of the frame (points, origin top left) and where
    // it goes in the node (origin bottom left). Pieces of no size are left out.
    struct Piece {
        Rect part;
        Rect local;
    };
    std::vector<Piece> pieces() const;

    void drawOnCanvas(Canvas& canvas, const AffineTransform& toWorld) const override;

private:
    // The centre rectangle in use (cap insets, or the middle third).
    Rect centreRect() const;

    SpriteFrame* frame_ = nullptr;  // retained
    Rect capInsets_;
    Size originalSize_;
    Size preferredSize_;
};

}  // namespace eng
