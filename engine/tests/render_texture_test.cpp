/*
 * Draws small node trees into off-screen pictures and compares single pixels, sizes and shape
 * queries with values worked out by hand. A typical test builds nodes, visits them between begin
 * and end of a RenderTexture, and reads the image back through the fixture's at helper, which
 * flips y because image rows run from the top while world y runs upwards. The fixture resets the
 * engine's shared singletons around a test and gives it a temporary directory for PNG files. The
 * last test also runs the director, since its progress actions need time to pass.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/NodeRenderer.h"
#include "engine/gl/RenderTexture.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"

namespace {

using namespace eng;

// Alpha is part of each constant, so an equality check against one also fails on a pixel that has
// the right colour but is not opaque.
const Pixel kBlue{0, 0, 255, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};

// Gives a test a reset director and view, an empty image cache and its own directory. The director
// and the caches are shared by the whole process, so TearDown empties them again and a later test
// cannot find pictures whose files are gone.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        GLView::getInstance()->reset();
        // mkdtemp writes the generated name over the six X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/huzi_render_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        NodeRenderer::clearImageCache();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        TextureCache::getInstance()->removeAllTextures();
        NodeRenderer::clearImageCache();
        std::system(("rm -rf " + dir_).c_str());
    }
    // A PNG file of w x h filled with fill, with the top-left pixel marked.
    std::string writePng(const char* name, int w, int h, Pixel fill, Pixel mark) {
        Image img(w, h, fill);
        // The mark sits in image row 0, the top row, so a picture drawn upside down shows the mark
        // in the wrong corner.
        img.set(0, 0, mark);
        const std::string path = dir_ + name;
        // A fatal ASSERT works only in functions that return void, so a failed save is recorded
        // here and the path is still returned.
        EXPECT_TRUE(img.savePNG(path));
        return path;
    }
    // The saved picture's pixel at world (x, y) of a picture of height h.
    static Pixel at(const Image& img, int x, int y) { return img.at(x, img.height() - 1 - y); }
    std::string dir_;
};

TEST_F(RenderTest, SmallSceneSavesAPngShowingLayerSpriteBoxAndPicture) {
    Scene* scene = Scene::create();
    scene->setContentSize(Size(64, 32));
    LayerColor* bg = LayerColor::create(Color4B(0, 0, 255, 255), 64, 32);
    scene->addChild(bg, -1);

    // A sprite with no readable picture behind it: a flat box of its own colour.
    auto* tex = new Texture2D(dir_ + "missing_sheet.pvr.ccz", 10, 10, false);
    Sprite* boxSprite = Sprite::createWithTexture(tex, Rect(0, 0, 10, 10));
    // Gives back the reference that new made. The sprite goes on using the texture, so it has to
    // hold a reference of its own by now.
    tex->release();
    // The position is the sprite's centre, so the 10 x 10 box covers pixels 11 to 20 both ways.
    // The checks below probe both end pixels and one at x 22, just outside.
    boxSprite->setPosition(Point(16, 16));
    scene->addChild(boxSprite);

    // A sprite drawn from its PNG file, mirrored.
    Sprite* pic = Sprite::create(writePng("pic.png", 8, 8, kRed, kGreen));
    ASSERT_NE(pic, nullptr);
    // With the anchor in the lower left corner, the 8 x 8 picture covers x 40 to 47 and y 4 to 11.
    // Its top-left pixel is therefore (40, 11), and x 48 is background again.
    pic->setAnchorPoint(Point(0, 0));
    pic->setPosition(Point(40, 4));
    scene->addChild(pic);

    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(scene);
    rt->end();
    const std::string out = dir_ + "screenshot.png";
    // The picture goes through a file and back, so the pixel checks cover saving and loading as
    // well as drawing.
    ASSERT_TRUE(rt->saveToFile(out));

    Image saved;
    ASSERT_TRUE(saved.loadPNG(out));
    ASSERT_EQ(saved.width(), 64);
    ASSERT_EQ(saved.height(), 32);
    EXPECT_EQ(at(saved, 2, 2), kBlue);
    EXPECT_EQ(at(saved, 62, 30), kBlue);
    // The colour comes from the path and the rectangle, so the test asks the renderer for it with
    // the same two values the sprite was made from.
    const Color4B flat = NodeRenderer::flatColor(dir_ + "missing_sheet.pvr.ccz", Rect(0, 0, 10, 10));
    const Pixel box{flat.r, flat.g, flat.b, 255};
    EXPECT_EQ(at(saved, 16, 16), box);
    EXPECT_EQ(at(saved, 11, 11), box);
    EXPECT_EQ(at(saved, 20, 20), box);
    EXPECT_EQ(at(saved, 22, 16), kBlue);
    // If the box had the background's colour, the checks on it would pass with nothing drawn.
    EXPECT_NE(box, kBlue);
    EXPECT_EQ(at(saved, 44, 8), kRed);
    EXPECT_EQ(at(saved, 40, 11), kGreen);  // the picture's top-left pixel
    EXPECT_EQ(at(saved, 48, 8), kBlue);

    // Outside begin/end nothing is drawn.
    rt->clear(0, 0, 0, 0);
    rt->visitNode(scene);
    scene->visit();
    // This pixel was blue before. Transparent black proves that the clear works outside begin and
    // end and that neither visit painted over it.
    EXPECT_EQ(at(rt->getImage(), 2, 2), (Pixel{0, 0, 0, 0}));
    // Visiting the node between begin and end draws it, as visitNode does.
    rt->begin();
    scene->visit();
    rt->end();
    EXPECT_EQ(at(rt->getImage(), 2, 2), kBlue);
    EXPECT_EQ(at(rt->getImage(), 16, 16), box);
}

TEST_F(RenderTest, APictureFromMemoryIsDrawnAndReplacedUnderItsKey) {
    Scene* scene = Scene::create();
    scene->setContentSize(Size(16, 16));
    TextureCache* cache = TextureCache::getInstance();
    EXPECT_EQ(cache->addImage(Image(), "code"), nullptr) << "an empty picture makes no texture";
    Texture2D* first = cache->addImage(Image(4, 4, kRed), "code");
    ASSERT_NE(first, nullptr);
    Sprite* shown = Sprite::createWithTexture(first);
    ASSERT_NE(shown, nullptr);
    shown->setAnchorPoint(Point(0, 0));
    scene->addChild(shown);
    RenderTexture* rt = RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    // Clears to transparent before drawing, so a pixel left from the previous call cannot satisfy
    // the next check. Pixel (1, 1) lies inside the 4 x 4 sprite, whose corner is at the origin.
    auto draw = [&] {
        rt->beginWithClear(0, 0, 0, 0);
        rt->visitNode(scene);
        rt->end();
        return at(rt->getImage(), 1, 1);
    };
    EXPECT_EQ(draw(), kRed);
    // A new picture under the key: the sprite of the old texture shows it.
    Texture2D* second = cache->addImage(Image(4, 4, kGreen), "code");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache->textureForKey("code"), second);
    // The sprite was not touched between the two draws, so the green can come only from the
    // picture now stored under the key.
    EXPECT_EQ(draw(), kGreen);
}

TEST_F(RenderTest, LabelsClippingAndDrawNodesAreRespected) {
    // This tree never joins a running scene. visitNode takes the root directly, so no director
    // frame is needed.
    Node* root = Node::create();
    // White text on black.
    root->addChild(LayerColor::create(Color4B(0, 0, 0, 255), 200, 100), -1);
    Label* text = Label::create("HELLO", "Arial", 40);
    // White on black lets the red channel alone tell text from background.
    text->setColor(Color3B(255, 255, 255));
    text->setAnchorPoint(Point(0, 0));
    text->setPosition(Point(10, 50));
    root->addChild(text);

    // A green layer of 100 x 100 in a scroll view that shows 30 x 20 of it.
    ScrollView* view = ScrollView::create(Size(30, 20));
    // The view covers x 150 to 179 and y 10 to 29 of the picture.
    view->setPosition(Point(150, 10));
    view->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 100, 100));
    root->addChild(view);

    DrawNode* dn = DrawNode::create();
    const Point square[] = {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
    // A border width of 0 leaves just the red fill, which covers x 100 to 109 and y 10 to 19 once
    // the node is moved.
    dn->drawPolygon(square, 4, Color4F(1, 0, 0, 1), 0, Color4F(0, 0, 0, 0));
    dn->setPosition(Point(100, 10));
    root->addChild(dn);

    RenderTexture* rt = RenderTexture::create(200, 100);
    // No clear colour is needed, because the black layer is as large as the picture and lies
    // behind everything else.
    rt->begin();
    rt->visitNode(root);
    rt->end();
    const Image& img = rt->getImage();

    // Counts bright pixels within the label's own box. The limit of 50 proves that glyphs were
    // drawn without tying the test to the exact outlines of a font.
    int white = 0;
    for (int y = 50; y < 50 + static_cast<int>(text->getContentSize().height); ++y)
        for (int x = 10; x < 10 + static_cast<int>(text->getContentSize().width); ++x) white += at(img, x, y).r > 200;
    EXPECT_GT(white, 50);
    EXPECT_EQ(at(img, 5, 5).r, 0);

    // The first two points are just inside opposite corners of the view. The next two are just
    // past its right and top edges, where the larger layer must not show.
    EXPECT_EQ(at(img, 151, 11), kGreen);
    EXPECT_EQ(at(img, 179, 29), kGreen);
    EXPECT_EQ(at(img, 181, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(img, 160, 31), (Pixel{0, 0, 0, 255}));

    EXPECT_EQ(at(img, 105, 15), kRed);
    EXPECT_EQ(at(img, 111, 15), (Pixel{0, 0, 0, 255}));
}

TEST_F(RenderTest, TheContentScaleFactorSetsThePictureSize) {
    Director::getInstance()->setContentScaleFactor(0.5f);
    RenderTexture* rt = RenderTexture::create(1280, 720);
    ASSERT_NE(rt, nullptr);
    // Pixels are units times the factor: 1280 x 0.5 = 640 and 720 x 0.5 = 360.
    EXPECT_EQ(rt->getPixelsWide(), 640);
    EXPECT_EQ(rt->getPixelsHigh(), 360);
    rt->begin();
    // Nodes are still measured in units, so a layer 640 wide fills 320 pixels. Column 319 is red,
    // and column 321 stays as transparent as it was created.
    rt->visitNode(LayerColor::create(Color4B(255, 0, 0, 255), 640, 720));
    rt->end();
    EXPECT_EQ(at(rt->getImage(), 319, 100), kRed);
    EXPECT_EQ(at(rt->getImage(), 321, 100).a, 0);
    Director::getInstance()->setContentScaleFactor(1.0f);
    // A picture with a zero side is refused with null, so callers have to check the result.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_FALSE(rt->saveToFile("/nonexistent/dir/shot.png"));
}

// The screen's picture is the frame, and shows the design area where
// touches on the frame land in it.
TEST_F(RenderTest, TheScreenPictureShowsTheDesignAreaAsTheFrameDoes) {
    GLView* view = GLView::getInstance();
    view->setFrameSize(1000, 1000);
    // NoBorder fills the frame by the larger ratio, 1000 / 720 = 1.389. The frame then shows 1000
    // / 1.389 = 720 units of the width, which cuts 280 off each side. Design x 640 falls on frame
    // column 500, between the columns probed below.
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::NoBorder);
    RenderTexture* rt = RenderTexture::createForScreen();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 1000);
    EXPECT_EQ(rt->getPixelsHigh(), 1000);
    LayerColor* left = LayerColor::create(Color4B(255, 0, 0, 255), 640, 720);
    LayerColor* right = LayerColor::create(Color4B(0, 0, 255, 255), 640, 720);
    right->setPosition(Point(640, 0));
    LayerColor* bottom = LayerColor::create(Color4B(0, 255, 0, 255), 1280, 100);
    rt->beginWithClear(0, 0, 0, 1);
    // Later nodes paint over earlier ones, so the green strip hides the lowest 100 units of both
    // halves. That is about 139 pixels, so the green begins near row 861, between the probed rows
    // 850 and 990.
    for (Node* n : {static_cast<Node*>(left), static_cast<Node*>(right), static_cast<Node*>(bottom)}) rt->visitNode(n);
    rt->end();
    const Image& img = rt->getImage();
    // Rows from the top, as a window shows them.
    EXPECT_EQ(img.at(498, 400), kRed);
    EXPECT_EQ(img.at(502, 400), kBlue);
    EXPECT_EQ(img.at(10, 990), kGreen);
    EXPECT_EQ(img.at(10, 850), kRed);
    // Column 498 converts to 280 + 498 / 1.389, about 638.6, just left of the red and blue border.
    // The touch mapping therefore agrees with the picture.
    const Point touched = view->convertFrameToDesign(498, 400);
    EXPECT_LT(touched.x, 640);
    EXPECT_GT(touched.x, 600);
    EXPECT_EQ(view->convertFrameToDesign(10, 990).y < 100, true);

    // One pixel more than an image side may have makes the creation return null.
    view->setFrameSize(Image::kMaxSide + 1, 10);
    EXPECT_EQ(RenderTexture::createForScreen(), nullptr);
}

TEST_F(RenderTest, NineSliceKeepsItsCornersAndFailsWithoutAFrame) {
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no_such_frame.png", Rect(1, 1, 1, 1)), nullptr);

    // A 30 x 30 picture: a green 10-pixel border around a red centre.
    Image pic(30, 30, kGreen);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) pic.set(x, y, kRed);
    ASSERT_TRUE(pic.savePNG(dir_ + "panel.png"));
    // The first rectangle is the part of the file to use, here all of it. The second is the
    // stretching centre, which leaves a 10-pixel border on every side.
    Scale9Sprite* s = Scale9Sprite::create(dir_ + "panel.png", Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    s->setPreferredSize(Size(100, 50));
    EXPECT_EQ(s->getContentSize(), Size(100, 50));
    // Pieces run from the top left, row by row, so index 4 is the centre and 8 the bottom right.
    // Local y points up: the top row starts at 50 - 10 = 40, and the centre measures 100 - 20 = 80
    // by 50 - 20 = 30.
    const auto pieces = s->pieces();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0].local, Rect(0, 40, 10, 10));   // top left keeps its size
    EXPECT_EQ(pieces[4].local, Rect(10, 10, 80, 30));  // the centre stretches
    EXPECT_EQ(pieces[8].local, Rect(90, 0, 10, 10));

    s->setAnchorPoint(Point(0, 0));
    RenderTexture* rt = RenderTexture::create(100, 50);
    rt->begin();
    rt->visitNode(s);
    rt->end();
    EXPECT_EQ(at(rt->getImage(), 5, 45), kGreen);
    EXPECT_EQ(at(rt->getImage(), 50, 5), kGreen);
    EXPECT_EQ(at(rt->getImage(), 50, 25), kRed);
    // Tells nine-slice drawing from plain scaling. A simply stretched picture would still be green
    // here, as its red part would begin near x 33.
    EXPECT_EQ(at(rt->getImage(), 12, 12), kRed);

    // Smaller than its borders: the borders shrink and nothing is left over.
    s->setPreferredSize(Size(10, 10));
    // Two borders of 10 would need 20 units each way, twice what the sprite now has.
    for (const auto& p : s->pieces()) {
        EXPECT_LE(p.local.getMaxX(), 10);
        EXPECT_LE(p.local.getMaxY(), 10);
    }
}

TEST_F(RenderTest, ProgressTimerShowsItsShareAsBarOrSweep) {
    // Mark and fill are the same red, so a pixel tells only whether that spot of the bar is shown.
    Sprite* full = Sprite::create(writePng("bar.png", 20, 20, kRed, kRed));
    ProgressTimer* p = ProgressTimer::create(full);
    ASSERT_NE(p, nullptr);
    p->setType(ProgressTimerType::Bar);
    // The midpoint fixes the left edge and the change rate lets only the width follow the
    // percentage. At 50, points with x up to about 0.5 are shown, whatever their height.
    p->setMidpoint(Point(0, 0.5f));
    p->setBarChangeRate(Point(1, 0));
    p->setPercentage(50);
    EXPECT_TRUE(p->isPointShown(0.25f, 0.9f));
    EXPECT_FALSE(p->isPointShown(0.75f, 0.5f));
    // Values above 100 are cut to 100 when they are set.
    p->setPercentage(130);
    EXPECT_EQ(p->getPercentage(), 100);

    p->setType(ProgressTimerType::Radial);
    p->setMidpoint(Point(0.5f, 0.5f));
    p->setPercentage(25);  // the quarter from 12 to 3 o'clock
    // Points are fractions of the sprite with y upwards, so (0.75, 0.75) lies in the upper right
    // quarter, the first one a clockwise sweep from the top covers.
    EXPECT_TRUE(p->isPointShown(0.75f, 0.75f));
    EXPECT_FALSE(p->isPointShown(0.25f, 0.75f));
    EXPECT_FALSE(p->isPointShown(0.75f, 0.25f));

    p->setAnchorPoint(Point(0, 0));
    RenderTexture* rt = RenderTexture::create(20, 20);
    rt->begin();
    rt->visitNode(p);
    rt->end();
    EXPECT_EQ(at(rt->getImage(), 15, 15), kRed);
    EXPECT_EQ(at(rt->getImage(), 5, 15).a, 0);

    // The progress actions move the percentage over time.
    Scene* scene = Scene::create();
    scene->addChild(p);
    // Actions advance with the director's frames, so the timer has to be in a running scene before
    // time is moved on.
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop();
    p->runAction(ProgressFromTo::create(1.0f, 0, 100));
    Director::getInstance()->advance(0.5);
    // Progress moves in frame steps, so the value at half time may be a little off. Three percent
    // of a second is about two frames of 1/60.
    EXPECT_NEAR(p->getPercentage(), 50, 3);
    // The total of 1.1 s passes the end of the action, which must land exactly on 100 and not
    // overshoot.
    Director::getInstance()->advance(0.6);
    EXPECT_EQ(p->getPercentage(), 100);
    p->runAction(ProgressTo::create(1.0f, 40));
    Director::getInstance()->advance(1.1);
    EXPECT_NEAR(p->getPercentage(), 40, 0.01);
}

}  // namespace
