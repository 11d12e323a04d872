/*
 * Redirects node drawing into an off-screen canvas. begin() puts the render texture on a shared
 * stack and installs a visit hook, which hands visited nodes to the innermost entry through
 * visitNode() and on to NodeRenderer; end() takes it off, updates the hook and flushes the canvas.
 * One of the init methods must have succeeded before drawing, clearing or saving, since they
 * create canvas_.
 */
#include "engine/gl/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Create.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/gl/NodeRenderer.h"

namespace eng {

namespace {

// Render textures between begin and end, the innermost last.
std::vector<RenderTexture*>& drawingStack() {
    static auto* stack = new std::vector<RenderTexture*>();
    return *stack;
}

// Must follow each change of the stack; with no render texture open the hook is removed.
void installHook() {
    if (drawingStack().empty()) {
        Node::setTopLevelVisitHook(nullptr);
        return;
    }
    Node::setTopLevelVisitHook([](Node* node) {
        if (!drawingStack().empty()) drawingStack().back()->visitNode(node);
    });
}

uint8_t channel(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

RenderTexture::~RenderTexture() {
    // Ending here takes the object off the stack, so the hook cannot reach it once it is gone.
    if (drawing_) end();
}

RenderTexture* RenderTexture::create(int width, int height) {
    return createInited<RenderTexture>([&](RenderTexture* rt) { return rt->initWithWidthAndHeight(width, height); });
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width < 1 || height < 1) return false;
    const float f = Director::getInstance()->getContentScaleFactor();
    const int pw = std::max(1, static_cast<int>(std::lround(width * f)));
    const int ph = std::max(1, static_cast<int>(std::lround(height * f)));
    if (pw > Image::kMaxSide || ph > Image::kMaxSide) return false;
    canvas_ = std::make_unique<Canvas>(pw, ph);
    canvas_->setDeferred(true);
    AffineTransform view;
    // Uses the rounded pixel size rather than f: width 101 at factor 1.5 gives 152 pixels and a
    // scale of 152 / 101, so the full width fills the picture exactly.
    view.a = static_cast<float>(pw) / static_cast<float>(width);
    view.d = static_cast<float>(ph) / static_cast<float>(height);
    canvas_->setViewTransform(view);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

RenderTexture* RenderTexture::createForScreen() {
    return createInited<RenderTexture>([](RenderTexture* rt) { return rt->initForScreen(); });
}

bool RenderTexture::initForScreen() {
    const GLView* view = GLView::getInstance();
    const Size frame = view->getFrameSize();
    const int pw = static_cast<int>(std::lround(frame.width));
    const int ph = static_cast<int>(std::lround(frame.height));
    if (pw < 1 || ph < 1 || pw > Image::kMaxSide || ph > Image::kMaxSide) return false;
    canvas_ = std::make_unique<Canvas>(pw, ph);
    canvas_->setDeferred(true);
    // The design area is centred in the frame, as GLView maps touches.
    const Size design = view->getDesignResolutionSize();
    AffineTransform toFrame;
    toFrame.a = view->getScaleX();
    toFrame.d = view->getScaleY();
    // Frame width 1000, design width 400 and scale 2 leave (1000 - 800) / 2 = 100 at each side; a
    // scaled design wider than the frame gives a negative offset and is cropped.
    toFrame.tx = (frame.width - design.width * toFrame.a) / 2;
    toFrame.ty = (frame.height - design.height * toFrame.d) / 2;
    canvas_->setViewTransform(toFrame);
    setContentSize(view->getVisibleSize());
    return true;
}

void RenderTexture::begin() {
    // A repeated begin is ignored, so the stack holds each render texture at most once.
    if (drawing_) return;
    drawing_ = true;
    drawingStack().push_back(this);
    installHook();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    auto& stack = drawingStack();
    // Removal by value lets render textures end in another order than they began.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    installHook();
    canvas_->flush();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    canvas_->clear(Pixel{channel(r), channel(g), channel(b), channel(a)});
}

void RenderTexture::visitNode(Node* node) {
    if (!drawing_ || !node) return;
    NodeRenderer::draw(node, *canvas_);
}

bool RenderTexture::saveToFile(const std::string& path) const {
    if (path.empty()) return false;
    const std::string full =
        FileUtils::isAbsolutePath(path) ? path : FileUtils::getInstance()->getWritablePath() + path;
    return canvas_->image().savePNG(full);
}

}  // namespace eng
