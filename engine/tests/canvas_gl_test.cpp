#include <gtest/gtest.h>

#include "engine/gl/Canvas.h"
#include "engine/gl/GLState.h"

namespace {

using namespace eng;

const Pixel kClear{0, 0, 0, 0};
const Pixel kRed{255, 0, 0, 255};

// Pixel at world (x, y) of a canvas showing the world at one unit per pixel.
Pixel worldAt(const Canvas& c, int x, int y) { return c.image().at(x, c.height() - 1 - y); }

AffineTransform translate(float x, float y) { return transformTranslate(AffineTransform::identity(), x, y); }

TEST(Canvas, FillsTransformedRectanglesAndBlendsOverWhatIsThere) {
    Canvas c(20, 10, Pixel{0, 0, 255, 255});
    c.fillRect(Rect(0, 0, 4, 2), translate(3, 5), Color4B(255, 0, 0, 255));
    EXPECT_EQ(worldAt(c, 3, 5), kRed);
    EXPECT_EQ(worldAt(c, 6, 6), kRed);
    EXPECT_EQ(worldAt(c, 7, 6), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(worldAt(c, 3, 7), (Pixel{0, 0, 255, 255}));

    // Half-transparent white over blue.
    c.fillRect(Rect(0, 0, 1, 1), translate(15, 1), Color4B(255, 255, 255, 128));
    const Pixel p = worldAt(c, 15, 1);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.b, 255, 1);
    EXPECT_EQ(p.a, 255);

    // Rotated by 90 degrees about the origin, then moved: (0..4, 0..2) -> (-2..0, 0..4).
    AffineTransform rot;
    rot.a = 0;
    rot.b = 1;
    rot.c = -1;
    rot.d = 0;
    Canvas r(10, 10);
    r.fillRect(Rect(0, 0, 4, 2), transformConcat(rot, translate(5, 2)), Color4B(255, 0, 0, 255));
    EXPECT_EQ(worldAt(r, 3, 2), kRed);
    EXPECT_EQ(worldAt(r, 4, 5), kRed);
    EXPECT_EQ(worldAt(r, 5, 3), kClear);
    EXPECT_EQ(worldAt(r, 3, 6), kClear);
}

TEST(Canvas, ClipsNestAndDrawingStaysInside) {
    Canvas c(10, 10);
    c.pushClip(Rect(2, 2, 6, 6));
    c.pushClip(Rect(0, 4, 10, 10));
    c.fillRect(Rect(0, 0, 10, 10), AffineTransform::identity(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(worldAt(c, 2, 4), kRed);
    EXPECT_EQ(worldAt(c, 7, 7), kRed);
    EXPECT_EQ(worldAt(c, 1, 5), kClear);
    EXPECT_EQ(worldAt(c, 5, 3), kClear);
    EXPECT_EQ(worldAt(c, 8, 5), kClear);
    c.popClip();
    c.popClip();
    c.popClip();  // one too many: harmless
    c.fillRect(Rect(0, 0, 1, 1), AffineTransform::identity(), Color4B(0, 255, 0, 255));
    EXPECT_EQ(worldAt(c, 0, 0), (Pixel{0, 255, 0, 255}));
}

TEST(Canvas, DrawsPartsOfPicturesStretchedFlippedAndTinted) {
    // A 4 x 2 picture: left half red, right half green; top row opaque,
    // bottom row half transparent.
    Image pic(4, 2);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 2; ++y) {
            pic.set(x, y,
                    Pixel{static_cast<uint8_t>(x < 2 ? 255 : 0), static_cast<uint8_t>(x < 2 ? 0 : 255), 0,
                          static_cast<uint8_t>(y == 0 ? 255 : 128)});
        }
    }
    Canvas c(8, 4);
    c.drawImage(pic, Rect(0, 0, 4, 2), Rect(0, 0, 8, 4), AffineTransform::identity(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(worldAt(c, 0, 3), kRed);                     // top left
    EXPECT_EQ(worldAt(c, 7, 3), (Pixel{0, 255, 0, 255}));  // top right
    EXPECT_EQ(worldAt(c, 0, 0).a, 128);                    // bottom row

    Canvas f(8, 4);
    f.drawImage(pic, Rect(0, 0, 4, 1), Rect(0, 0, 8, 4), AffineTransform::identity(), Color4B(255, 255, 255, 255), true,
                false);
    EXPECT_EQ(worldAt(f, 0, 0), (Pixel{0, 255, 0, 255}));  // mirrored, top row only
    EXPECT_EQ(worldAt(f, 7, 0), kRed);

    Canvas t(8, 4);
    t.drawImage(pic, Rect(0, 0, 2, 1), Rect(0, 0, 8, 4), AffineTransform::identity(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(worldAt(t, 3, 2), (Pixel{0, 0, 0, 255}));  // a black tint
}

TEST(Canvas, DrawsTextMasksAndLines) {
    TextMask m;
    m.width = 2;
    m.height = 2;
    m.alpha = {255, 0, 0, 255};  // top-left and bottom-right
    Canvas c(6, 6);
    c.drawMask(m, Point(1, 5), AffineTransform::identity(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(worldAt(c, 1, 4), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(worldAt(c, 2, 3), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(worldAt(c, 2, 4), kClear);

    Canvas l(10, 10);
    l.drawLine(Point(1, 5), Point(9, 5), 2, AffineTransform::identity(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(worldAt(l, 1, 4), kRed);
    EXPECT_EQ(worldAt(l, 8, 5), kRed);
    EXPECT_EQ(worldAt(l, 5, 6), kClear);
    EXPECT_EQ(worldAt(l, 9, 5), kClear);
}

TEST(GLState, KeepsScissorLineWidthMatrixStackAndLines) {
    GLState* gl = GLState::getInstance();
    gl->reset();
    EXPECT_FALSE(gl->isEnabled(gl::kScissorTest));
    gl->enable(gl::kScissorTest);
    gl->scissor(10, 20, 300, -5);
    EXPECT_TRUE(gl->isEnabled(gl::kScissorTest));
    EXPECT_EQ(gl->getScissorBox(), Rect(10, 20, 300, 0));
    gl->disable(gl::kScissorTest);
    EXPECT_FALSE(gl->isEnabled(gl::kScissorTest));

    gl->pushMatrix();
    gl->translate(5, 7);
    EXPECT_EQ(gl->matrixDepth(), 2u);
    gl->lineWidth(2);
    gl->setDrawColor(Color4B(1, 2, 3, 255));
    gl->drawLine(Point(-396, -1), Point(396, -1));
    gl->popMatrix();
    gl->popMatrix();  // underflow: the last matrix stays
    EXPECT_EQ(gl->matrixDepth(), 1u);
    EXPECT_EQ(gl->underflows(), 1u);
    EXPECT_TRUE(gl->currentMatrix().isIdentity());

    ASSERT_EQ(gl->lines().size(), 1u);
    const GLLine& line = gl->lines()[0];
    EXPECT_EQ(line.from, Point(-396, -1));
    EXPECT_EQ(line.width, 2);
    EXPECT_EQ(line.color, Color4B(1, 2, 3, 255));
    EXPECT_EQ(pointApplyTransform(line.to, line.matrix), Point(401, 6));
    gl->reset();
}

}  // namespace
