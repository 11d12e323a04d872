#include <gtest/gtest.h>

#include <random>

#include "engine/gl/Blend.h"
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

// Rows blend eight pixels at a time where they can: every source over every
// target comes out as blendOver gives it one pixel at a time, in runs that
// are clear, opaque or mixed over targets that are opaque or not.
TEST(Canvas, RowBlendingGivesTheOnePixelResults) {
    std::mt19937 rng(7);
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    for (int round = 0; round < 4000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 40);
        std::vector<Pixel> src(n), dst(n);
        const int srcKind = round % 4, dstKind = (round / 4) % 3;
        for (int i = 0; i < n; ++i) {
            // Alphas of whole runs (clear, opaque), or of every kind mixed.
            const uint8_t a = srcKind == 0   ? 0
                              : srcKind == 1 ? 255
                              : srcKind == 2 ? byte()
                              : (i / 8) % 2  ? 255
                                             : byte();
            src[i] = Pixel{byte(), byte(), byte(), a};
            dst[i] = Pixel{byte(), byte(), byte(), dstKind == 0 ? uint8_t(255) : dstKind == 1 ? byte() : uint8_t(0)};
        }
        std::vector<Pixel> expected = dst;
        for (int i = 0; i < n; ++i) blendOver(expected[i], src[i]);
        blendRowOver(dst.data(), src.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(dst[i], expected[i]) << "round " << round << " pixel " << i;
    }
    // Every source over every channel value of an opaque target.
    std::vector<Pixel> src, dst;
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; s += 5)
            for (int d = 0; d < 256; ++d) {
                src.push_back(Pixel{uint8_t(s), uint8_t(255 - s), uint8_t(d), uint8_t(a)});
                dst.push_back(Pixel{uint8_t(d), uint8_t(s), uint8_t(255 - d), 255});
            }
    std::vector<Pixel> expected = dst;
    for (std::size_t i = 0; i < src.size(); ++i) blendOver(expected[i], src[i]);
    blendRowOver(dst.data(), src.data(), static_cast<int>(src.size()));
    EXPECT_TRUE(dst == expected);
}

// The pictures, colours and texts that lie on the pixel grid take quick
// paths (rows of texels looked up once, copied or blended a row at a time);
// a filter that keeps every pixel takes the per-pixel path. Both give the
// same picture, drawn at once or recorded and drawn in bands of rows on
// several threads, under clips, flips, tints, turned frames and scales.
TEST(Canvas, QuickPathsAndDeferredBandsDrawWhatThePerPixelPathDraws) {
    std::mt19937 rng(11);
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto alpha = [&] { return static_cast<uint8_t>(whole(0, 3) == 0 ? 0 : whole(0, 2) == 0 ? 255 : whole(0, 255)); };
    const Canvas::PixelFilter everyPixel = [](float, float) { return true; };
    for (int round = 0; round < 60; ++round) {
        const int w = whole(40, 500), h = whole(30, 400);
        const Pixel ground{90, 60, 30, static_cast<uint8_t>(round % 3 ? 255 : 140)};
        Canvas perPixel(w, h, ground), quick(w, h, ground), deferred(w, h, ground);
        deferred.setDeferred(true);
        Image pic(whole(1, 60), whole(1, 40));
        uint8_t a = 255;
        for (Pixel& p : pic.pixels()) {
            if (whole(0, 5) == 0) a = alpha();  // runs of one alpha, as pictures have
            p = Pixel{static_cast<uint8_t>(whole(0, 255)), static_cast<uint8_t>(whole(0, 255)),
                      static_cast<uint8_t>(whole(0, 255)), a};
        }
        TextMask mask;
        mask.width = pic.width();
        mask.height = pic.height();
        for (const Pixel& p : pic.pixels()) mask.alpha.push_back(p.a);
        const Image white(1, 1, Pixel{255, 255, 255, 255});
        for (int draw = 0; draw < 12; ++draw) {
            AffineTransform t = AffineTransform::identity();
            t.a = real(-6, 6);
            t.d = real(-6, 6);
            t.tx = real(-20, static_cast<float>(w));
            t.ty = real(-20, static_cast<float>(h));
            if (draw % 4 == 0) t.a = t.d = 1;
            const Color4B tint = whole(0, 1) ? Color4B(255, 255, 255, 255)
                                             : Color4B(whole(0, 255), whole(0, 255), whole(0, 255), alpha());
            const Rect local(real(-5, 5), real(-5, 5), real(1, 80), real(1, 60));
            const int kind = whole(0, 3);
            Canvas* canvases[] = {&perPixel, &quick, &deferred};
            if (kind == 0) {
                Canvas::FrameRegion r;
                r.rotated = whole(0, 3) == 0;
                const float fw = real(1, static_cast<float>(r.rotated ? pic.height() : pic.width()));
                const float fh = real(1, static_cast<float>(r.rotated ? pic.width() : pic.height()));
                r.frame = Rect(0, 0, fw, fh);
                r.part = Rect(real(0, fw / 2), real(0, fh / 2), real(0.5f, fw / 2), real(0.5f, fh / 2));
                const bool flipX = whole(0, 1), flipY = whole(0, 1);
                perPixel.drawFrame(pic, r, local, t, tint, flipX, flipY, everyPixel);
                quick.drawFrame(pic, r, local, t, tint, flipX, flipY);
                deferred.drawFrame(pic, r, local, t, tint, flipX, flipY);
            } else if (kind == 1) {
                // A colour is a white texel tinted; a text mask, a white picture
                // with the coverage as alpha.
                perPixel.drawImage(white, Rect(0, 0, 1, 1), local, t, tint);
                perPixel.drawFrame(white, Canvas::FrameRegion{Rect(0, 0, 1, 1), false, Rect(0, 0, 1, 1)}, local, t,
                                   tint, false, false, everyPixel);
                for (Canvas* c : {&quick, &deferred}) {
                    c->drawImage(white, Rect(0, 0, 1, 1), local, t, tint);
                    c->fillRect(local, t, tint);
                }
            } else if (kind == 2) {
                Image coverage(mask.width, mask.height);
                for (std::size_t i = 0; i < mask.alpha.size(); ++i)
                    coverage.pixels()[i] = Pixel{255, 255, 255, mask.alpha[i]};
                const Point topLeft(real(-5, 50), real(0, 60));
                const Rect box(topLeft.x, topLeft.y - static_cast<float>(mask.height), static_cast<float>(mask.width),
                               static_cast<float>(mask.height));
                const Color4B colour(tint.r, tint.g, tint.b, tint.a);
                perPixel.drawFrame(
                    coverage,
                    Canvas::FrameRegion{Rect(0, 0, static_cast<float>(mask.width), static_cast<float>(mask.height)),
                                        false,
                                        Rect(0, 0, static_cast<float>(mask.width), static_cast<float>(mask.height))},
                    box, t, colour, false, false, everyPixel);
                quick.drawMask(mask, topLeft, t, colour);
                deferred.drawMask(mask, topLeft, t, colour);
            } else {
                const Rect clip(real(0, static_cast<float>(w)), real(0, static_cast<float>(h)), real(0, 300),
                                real(0, 300));
                for (Canvas* c : canvases) {
                    if (c->clipDepth() > 1) c->popClip();
                    else c->pushClip(clip);
                }
            }
        }
        ASSERT_TRUE(quick.image().pixels() == perPixel.image().pixels()) << "round " << round;
        ASSERT_TRUE(deferred.image().pixels() == perPixel.image().pixels()) << "round " << round;
    }
}

// A recorded canvas draws what it holds when its picture is read, in the
// order asked: a filtered drawing (drawn at once) after the recorded ones
// and a clear dropping what came before it.
TEST(Canvas, ADeferredCanvasDrawsInOrderWhenRead) {
    Canvas c(300, 300, Pixel{0, 0, 255, 255});
    c.setDeferred(true);
    c.fillRect(Rect(0, 0, 300, 300), AffineTransform::identity(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(worldAt(c, 10, 10), kRed);
    c.fillRect(Rect(0, 0, 300, 300), AffineTransform::identity(), Color4B(0, 255, 0, 255));
    const Image dot(1, 1, Pixel{255, 255, 255, 255});
    c.drawFrame(dot, Canvas::FrameRegion{Rect(0, 0, 1, 1), false, Rect(0, 0, 1, 1)}, Rect(0, 0, 300, 150),
                AffineTransform::identity(), Color4B(0, 0, 0, 255), false, false, [](float, float) { return true; });
    EXPECT_EQ(worldAt(c, 10, 10), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(worldAt(c, 10, 200), (Pixel{0, 255, 0, 255}));
    c.fillRect(Rect(0, 0, 300, 300), AffineTransform::identity(), Color4B(255, 0, 0, 255));
    c.clear(Pixel{1, 2, 3, 255});
    EXPECT_EQ(worldAt(c, 150, 150), (Pixel{1, 2, 3, 255}));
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
