// An off-screen picture that node trees are drawn into and that can be saved
// as a PNG file (screenshots, share pictures, and the desktop host's view of
// a screen). Between begin() and end(), node->visit() (or visitNode) draws
// the node and its subtree, placed by its own position, anchor, scale and
// rotation (not its parents'). Sizes are in design units; the picture has
// the content scale factor's pixels per unit. What is drawn between begin()
// and end() is recorded and drawn at end() (see Canvas), so the pictures of
// the nodes must stay loaded until then.
#pragma once

#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/gl/Canvas.h"

namespace eng {

class RenderTexture : public Node {
public:
    RenderTexture() = default;
    ~RenderTexture() override;
    // Null for a size below 1 unit or above the largest picture.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);
    // A picture of the screen: the view's frame in pixels, showing the
    // design area as the screen does (scaled by the design resolution's
    // policy and centred, what overflows cropped). Null when the frame is
    // larger than the largest picture.
    static RenderTexture* createForScreen();
    bool initForScreen();

    void begin();
    // Clears to the colour (channels 0..1) and begins.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    bool isDrawing() const { return drawing_; }
    // Fills the whole picture with the colour (channels 0..1).
    void clear(float r, float g, float b, float a);

    // Draws node and its visible subtree; ignored outside begin/end.
    void visitNode(Node* node);

    // Writes the picture as a PNG (atomically). A relative path is taken
    // inside the writable folder. False when it cannot be written.
    bool saveToFile(const std::string& path) const;

    const Image& getImage() const { return canvas_->image(); }
    int getPixelsWide() const { return canvas_->width(); }
    int getPixelsHigh() const { return canvas_->height(); }

private:
    std::unique_ptr<Canvas> canvas_;
    bool drawing_ = false;
};

}  // namespace eng
