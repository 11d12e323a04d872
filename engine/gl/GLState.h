// The drawing state that screens set directly (scissor test and box, line
// width, draw colour, the model-view matrix stack) and the lines they draw.
// Headless: nothing reaches a GPU; the state is kept so tests can read it.
// Main thread.
#pragma once

#include <vector>

#include "engine/Geometry.h"

namespace eng {

namespace gl {
constexpr unsigned kScissorTest = 0x0C11;
constexpr unsigned kBlend = 0x0BE2;
constexpr unsigned kDepthTest = 0x0B71;
}  // namespace gl

struct GLLine {
    Point from;  // in the space of the model-view matrix at the time
    Point to;
    float width;
    Color4B color;
    AffineTransform matrix;
};

class GLState {
public:
    static GLState* getInstance();
    // Back to the start state: nothing enabled, scissor box empty, line
    // width 1, white, one identity matrix; recorded lines are dropped.
    void reset();

    void enable(unsigned cap);
    void disable(unsigned cap);
    bool isEnabled(unsigned cap) const;

    // The scissor box in design units, origin at the bottom left.
    void scissor(float x, float y, float width, float height);
    const Rect& getScissorBox() const { return scissor_; }

    // Widths below 0 are taken as 0.
    void lineWidth(float w);
    float getLineWidth() const { return lineWidth_; }
    void setDrawColor(const Color4B& c) { color_ = c; }
    const Color4B& getDrawColor() const { return color_; }

    // The model-view stack. pop on a stack of one keeps it (and counts an
    // underflow).
    void pushMatrix();
    void popMatrix();
    void loadIdentity();
    // current = m then current.
    void multMatrix(const AffineTransform& m);
    void translate(float x, float y);
    const AffineTransform& currentMatrix() const { return stack_.back(); }
    std::size_t matrixDepth() const { return stack_.size(); }
    unsigned underflows() const { return underflows_; }

    // Records a line in the current colour, width and matrix.
    void drawLine(const Point& from, const Point& to);
    const std::vector<GLLine>& lines() const { return lines_; }
    void clearLines() { lines_.clear(); }

private:
    GLState();
    unsigned enabled_ = 0;
    Rect scissor_;
    float lineWidth_ = 1;
    Color4B color_;
    std::vector<AffineTransform> stack_;
    unsigned underflows_ = 0;
    std::vector<GLLine> lines_;
};

}  // namespace eng
