/*
 * Keeps one process-wide record of drawing state and appends lines to a list instead of drawing
 * them. stack_ is never empty, because reset starts it with one matrix and popMatrix refuses to
 * remove the last, so back() is valid throughout.
 */
#include "engine/gl/GLState.h"

namespace eng {

namespace {

// A capability outside these three gives 0, so enabling it changes nothing and isEnabled reports
// false.
unsigned bitOf(unsigned cap) {
    switch (cap) {
    case gl::kScissorTest: return 1u;
    case gl::kBlend: return 2u;
    case gl::kDepthTest: return 4u;
    default: return 0u;
    }
}

}  // namespace

GLState* GLState::getInstance() {
    static GLState* instance = new GLState();
    return instance;
}

GLState::GLState() { reset(); }

void GLState::reset() {
    enabled_ = 0;
    scissor_ = Rect();
    lineWidth_ = 1;
    color_ = Color4B(255, 255, 255, 255);
    stack_.assign(1, AffineTransform::identity());
    underflows_ = 0;
    lines_.clear();
}

void GLState::enable(unsigned cap) { enabled_ |= bitOf(cap); }
void GLState::disable(unsigned cap) { enabled_ &= ~bitOf(cap); }
bool GLState::isEnabled(unsigned cap) const { return bitOf(cap) != 0 && (enabled_ & bitOf(cap)) != 0; }

void GLState::scissor(float x, float y, float width, float height) {
    scissor_ = Rect(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void GLState::lineWidth(float w) { lineWidth_ = w > 0 ? w : 0; }

void GLState::pushMatrix() { stack_.push_back(stack_.back()); }

void GLState::popMatrix() {
    if (stack_.size() <= 1) {
        ++underflows_;
        return;
    }
    stack_.pop_back();
}

void GLState::loadIdentity() { stack_.back() = AffineTransform::identity(); }

// m applies before the current matrix: after a scale by 2, translate(10, 0) moves points by 20.
void GLState::multMatrix(const AffineTransform& m) { stack_.back() = transformConcat(m, stack_.back()); }

void GLState::translate(float x, float y) { multMatrix(transformTranslate(AffineTransform::identity(), x, y)); }

void GLState::drawLine(const Point& from, const Point& to) {
    // Width, colour and matrix are copied, so later changes leave recorded lines alone.
    lines_.push_back(GLLine{from, to, lineWidth_, color_, stack_.back()});
}

}  // namespace eng
