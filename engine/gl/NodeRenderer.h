// Software rendering of a node tree onto a Canvas: what render textures
// save and what the desktop host shows. Sprites are drawn from their PNG
// file when it can be read, and as flat boxes of a colour of their own
// otherwise (sheets of compressed textures, JPEG pictures, missing files);
// colour layers fill their rectangle; labels are drawn with FreeType; draw
// nodes fill their shapes; clipping (scroll views, clipping nodes) is kept.
// Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/gl/Canvas.h"

namespace eng {

class Node;
class Sprite;
class Texture2D;
class SpriteFrame;

class NodeRenderer {
public:
    // Draws the node and its visible children in drawing order; parentToWorld
    // places the node's parent space in the canvas's world.
    static void draw(Node* node, Canvas& canvas, const AffineTransform& parentToWorld = AffineTransform::identity());

    // What a sprite shows: its texture rectangle at its offset, tinted by its
    // colour and opacity; keep (when given) filters pixels by (u, v) of that
    // rectangle.
    static void drawSprite(const Sprite* sprite, Canvas& canvas, const AffineTransform& toWorld,
                           const Canvas::PixelFilter& keep = Canvas::PixelFilter());
    // A piece of a sprite frame (part in the frame's points, origin top left)
    // stretched over the local rectangle.
    static void drawFramePart(const SpriteFrame* frame, const Rect& part, const Rect& local, Canvas& canvas,
                              const AffineTransform& toWorld, Color4B tint);

    // The decoded PNG of a texture, or null when its file is not a readable
    // PNG. Decoded pictures are kept until clearImageCache.
    static const Image* imageForTexture(const Texture2D* texture);
    // Keeps a decoded picture under a texture key (a texture made from
    // pixels in memory), replacing what that key showed.
    static void setImageForKey(const std::string& key, const Image& image);
    static void clearImageCache();
    // The flat colour that stands for a picture that cannot be drawn.
    static Color4B flatColor(const std::string& key, const Rect& rect);
};

}  // namespace eng
