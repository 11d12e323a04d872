/*
 * Checks sprites, sprite sheets, textures, animations, labels and clipping shapes through the
 * sizes and states they report, without looking at pixels. Files come from a fixtures directory
 * that the test class sets as the search path. Loading a sheet fills the frame cache, and sprites
 * and animations then find their frames there by name. Sizes are in design units, which equal art
 * pixels until a test changes the content scale factor. Tests with actions run a scene and step it
 * frame by frame.
 */
#include <cmath>
#include <string>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/FontRaster.h"
#include "engine/tests/EngineTest.h"

namespace {

using eng::Point;
using eng::Rect;
using eng::Size;

// FileUtils and the three caches are shared by the process. The paths are therefore saved and put
// back, and the caches are emptied on both sides of a test, so neither files nor cached objects
// leak between tests.
class SpriteTest : public engtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fu = eng::FileUtils::getInstance();
        savedRoot = fu->getResourceRoot();
        savedPaths = fu->getSearchPaths();
        fu->setResourceRoot(HUZI_SOURCE_DIR "/engine/tests");
        fu->setSearchPaths({"fixtures"});
        clearCaches();
    }
    void TearDown() override {
        clearCaches();
        fu->setResourceRoot(savedRoot);
        fu->setSearchPaths(savedPaths);
        EngineTest::TearDown();
    }
    // Goes from users to what they use: animations refer to frames, and frames refer to textures.
    static void clearCaches() {
        eng::AnimationCache::getInstance()->removeAllAnimations();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
    }
    eng::FileUtils* fu = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(SpriteTest, SheetGivesFrameSizesAndAMissingFrameGivesNone) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("cards.plist"));
    EXPECT_EQ(cache->count(), 3u);

    eng::SpriteFrame* a = cache->spriteFrameByName("card_a.png");
    ASSERT_NE(a, nullptr);
    // The sheet stores a trimmed 20 x 30 part of a 22 x 32 picture. The offset tells how far the
    // trimmed part lies from the centre of the original.
    EXPECT_EQ(a->getRect(), Rect(0, 0, 20, 30));
    EXPECT_EQ(a->getOriginalSize(), Size(22, 32));
    EXPECT_EQ(a->getOffset(), Point(1, -1));
    EXPECT_FALSE(a->isRotated());
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 64);
    EXPECT_TRUE(cache->spriteFrameByName("card_b.png")->isRotated());

    EXPECT_EQ(cache->spriteFrameByName("no_such.png"), nullptr);
    EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("no_such.png"), nullptr);

    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName("card_a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(22, 32));  // the untrimmed size
    EXPECT_TRUE(s->isFrameDisplayed(a));
    s->setDisplayFrame(cache->spriteFrameByName("card_c.png"));
    // The size follows the displayed frame and does not stay at that of the first one.
    EXPECT_EQ(s->getContentSize(), Size(14, 14));

    // Removing the sheet's frames leaves the others.
    cache->addSpriteFrame(eng::SpriteFrame::createWithTexture(a->getTexture(), Rect(0, 0, 4, 4)), "extra.png");
    cache->removeSpriteFramesFromFile("cards.plist");
    EXPECT_EQ(cache->spriteFrameByName("card_a.png"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("extra.png"), nullptr);
    // The sheet loads again after its frames were removed.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("cards.plist"));
    // Removing the frames must also forget that the sheet was loaded, or the second load would be
    // skipped and this name not found.
    EXPECT_NE(cache->spriteFrameByName("card_a.png"), nullptr);

    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));
    // Naming an existing image does not help when the plist itself is missing.
    EXPECT_FALSE(cache->addSpriteFramesWithFile("cards.plist.missing", "cards.png"));
}

TEST_F(SpriteTest, ContentScaleFactorTurnsArtPixelsIntoDesignUnits) {
    // The factor is 2/3, and sizes are divided by it: the 22 x 32 frame becomes 33 x 48 units. For
    // the single picture, 18 x 27 units correspond to 12 x 18 pixels.
    director()->setContentScaleFactor(480.0f / 720.0f);
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards.plist"));
    eng::Sprite* card = eng::Sprite::createWithSpriteFrameName("card_a.png");
    ASSERT_NE(card, nullptr);
    EXPECT_NEAR(card->getContentSize().width, 33, 1e-3);
    EXPECT_NEAR(card->getContentSize().height, 48, 1e-3);
    eng::Sprite* picture = eng::Sprite::create("single.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->getContentSize().width, 18, 1e-3);
    EXPECT_NEAR(picture->getContentSize().height, 27, 1e-3);
}

TEST_F(SpriteTest, TextureCacheLoadsEachImageOnceAndKeepsItsSettings) {
    auto* tc = eng::TextureCache::getInstance();
    eng::Texture2D* t = tc->addImage("cards.png");
    ASSERT_NE(t, nullptr);
    // The second request returns the same object, so settings made through one pointer are seen by
    // everybody who asks for that key.
    EXPECT_EQ(tc->addImage("cards.png"), t);
    EXPECT_EQ(t->getContentSizeInPixels(), Size(64, 32));
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(tc->addImage("nothing.png"), nullptr);
    EXPECT_EQ(tc->addImage("cards.plist"), nullptr);  // exists but is no image

    t->setTexParameters({eng::kTexLinear, eng::kTexLinear, eng::kTexRepeat, eng::kTexRepeat});
    EXPECT_EQ(tc->textureForKey("cards.png")->getTexParameters().wrapS, eng::kTexRepeat);
    // This setting is static and outlives the test, so it is switched off again right after the
    // check.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(eng::Texture2D::getPVRImagesHavePremultipliedAlpha());
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(false);

    // A sprite over a repeated texture with a rectangle larger than the image tiles it.
    eng::Sprite* tiled = eng::Sprite::createWithTexture(t, Rect(0, 0, 1280, 720));
    EXPECT_EQ(tiled->getContentSize(), Size(1280, 720));

    EXPECT_EQ(eng::SpriteBatchNode::create("nothing.png"), nullptr);
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("cards.png", 120);
    ASSERT_NE(batch, nullptr);
    // The batch takes the texture already in the cache and does not load a second one.
    EXPECT_EQ(batch->getTexture(), t);
    batch->addChild(eng::Node::create());  // only sprites
    batch->addChild(eng::Sprite::createWithTexture(t), 3, 47);
    // The plain node was refused without an error, so only the sprite counts.
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_NE(batch->getChildByTag(47), nullptr);
}

TEST_F(SpriteTest, AnimationFromItsPlistPlaysFramesAndRestoresTheOriginal) {
    auto* ac = eng::AnimationCache::getInstance();
    ASSERT_TRUE(ac->addAnimationsWithFile("cards_animation.plist"));  // loads cards.plist too
    EXPECT_EQ(ac->animationByName("all_missing"), nullptr);
    eng::Animation* flip = ac->animationByName("card_flip");
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->getFrames().size(), 2u);  // the missing frame is skipped
    // This is the length of one loop. With two loops the action runs for 0.6 s, which is why the
    // last check comes at 0.616 s.
    EXPECT_NEAR(flip->getDuration(), 0.3, 1e-6);
    EXPECT_EQ(flip->getLoops(), 2u);

    auto* scene = eng::Scene::create();
    director()->runWithScene(scene);
    frame();
    // This local name hides the fixture's frames method, so the calls below need this-> to reach
    // it.
    auto* frames = eng::SpriteFrameCache::getInstance();
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName("card_a.png");
    scene->addChild(s);
    s->runAction(eng::Animate::create(flip));
    frame();
    EXPECT_TRUE(s->isFrameDisplayed(frames->spriteFrameByName("card_b.png")));
    // With the single frame above, seven frames of 1/60 s have passed. The later checks add 12 and
    // 18, for 19 and 37 frames in all.
    this->frames(6);  // 0.116 s
    EXPECT_TRUE(s->isFrameDisplayed(frames->spriteFrameByName("card_c.png")));
    this->frames(12);  // 0.316 s: second loop
    EXPECT_TRUE(s->isFrameDisplayed(frames->spriteFrameByName("card_b.png")));
    this->frames(18);  // 0.616 s: ended
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
    // The sprite ends on the frame it had before the action, not on the last frame of the
    // animation.
    EXPECT_TRUE(s->isFrameDisplayed(frames->spriteFrameByName("card_a.png")));
}

TEST_F(SpriteTest, LabelSizeFollowsTheFontsGlyphMetrics) {
    eng::Label* latin = eng::Label::create("Hello", "Arial", 28);
    eng::Label* cjk = eng::Label::create("\xe4\xbd\xa0\xe5\xa5\xbd", "Arial", 28);  // two CJK characters
    ASSERT_GT(latin->getContentSize().width, 28);
    // Five letters narrower than one em each must stay under 5 x 28. A fixed advance of a full em
    // would fail this.
    EXPECT_LT(latin->getContentSize().width, 5 * 28);
    EXPECT_NEAR(cjk->getContentSize().width, 56, 4);  // CJK glyphs are one em wide
    EXPECT_GT(latin->getContentSize().height, 28);
    // Equal letter counts with different widths prove that real glyph advances are measured.
    EXPECT_GT(eng::Label::measureText("WWWW", "Arial", 28), eng::Label::measureText("iiii", "Arial", 28));

    eng::Label* two = eng::Label::create("one\ntwo", "Arial", 20);
    EXPECT_EQ(two->getLines().size(), 2u);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * eng::Label::lineHeight("Arial", 20));

    // A box width wraps; a box height is taken as it is; empty text has no width.
    eng::Label* boxed = eng::Label::create("a few words that will not fit on one line", "Arial", 36, Size(540, 320),
                                           eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    // Wrapping is checked by line count and by the width of each line, not by exact breaks, which
    // depend on the font.
    EXPECT_GT(boxed->getLines().size(), 1u);
    EXPECT_EQ(boxed->getContentSize(), Size(540, 320));
    for (const auto& line : boxed->getLines()) EXPECT_LE(eng::Label::measureText(line, "Arial", 36), 540);
    // A width of 0 sets no box width, so the label is as wide as its text, while the height of 45
    // holds for any text.
    eng::Label* toast =
        eng::Label::create("", "Arial", 28, Size(0, 45), eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    EXPECT_EQ(toast->getContentSize(), Size(0, 45));
    toast->setString("ok");
    EXPECT_GT(toast->getContentSize().width, 0);
    EXPECT_EQ(toast->getContentSize().height, 45);
}

TEST_F(SpriteTest, LabelFallsBackToAFixedAdvanceWithoutAFont) {
    // The default font is shared by all labels, so its path is kept to be put back. The label is
    // measured when it is created, so the font can be restored before the size is checked.
    const std::string font = eng::FontRaster::getInstance()->fontFileFor("Arial");
    eng::Label::setDefaultFontFile("/nonexistent/font.ttf");
    eng::Label* l = eng::Label::create("ab\xe4\xbd\xa0", "Arial", 20);
    eng::Label::setDefaultFontFile(font);
    EXPECT_EQ(l->getContentSize(), Size(40, 25));  // 10 + 10 + 20 wide, 1.25 em high
}

TEST_F(SpriteTest, DrawNodeAndClippingNodeKeepTheirShapes) {
    auto* stencil = eng::DrawNode::create();
    const Point box[] = {Point(0, 0), Point(100, 0), Point(100, 50), Point(0, 50)};
    stencil->drawPolygon(box, 4, eng::Color4F(1, 1, 1, 1), 0, eng::Color4F(0, 0, 0, 0));
    stencil->drawDot(Point(200, 25), 10, eng::Color4F(1, 0, 0, 1));
    stencil->drawSegment(Point(0, 100), Point(100, 100), 2, eng::Color4F(0, 1, 0, 1));
    EXPECT_EQ(stencil->getShapes().size(), 3u);
    // The segment reaches from -2 to 102 in x and up to y 102, and the dot reaches x 200 + 10 =
    // 210. Together that gives a width of 212 from -2 and a height of 102 from 0.
    EXPECT_EQ(stencil->getShapesBounds(), Rect(-2, 0, 212, 102));  // the segment is 2 wide each side

    auto* clip = eng::ClippingNode::create(stencil);
    clip->setPosition(Point(10, 10));
    struct Case {
        Point world;
        bool visible;
    };
    // Subtract the node's (10, 10) to get stencil points. (200, 30) becomes (190, 20), about 11.2
    // from the centre of the dot and so outside its radius of 10. (60, 111) becomes (50, 101),
    // within 2 of the segment, while (50, 85) lies between the shapes.
    const Case cases[] = {
        {{50, 30}, true}, {{200, 30}, false}, {{212, 35}, true}, {{60, 111}, true}, {{60, 95}, false}};
    for (const Case& c : cases) EXPECT_EQ(clip->isPointVisible(c.world), c.visible) << c.world.x << "," << c.world.y;
    // Inverting swaps inside and outside, so a point in the box is now hidden.
    clip->setInverted(true);
    EXPECT_FALSE(clip->isPointVisible(Point(50, 30)));

    // The stencil follows the clipping node on and off the screen.
    auto* scene = eng::Scene::create();
    scene->addChild(clip);
    director()->runWithScene(scene);
    frame();
    // The stencil was handed over at creation and not added as a child, so the clipping node has
    // to pass entering and leaving on to it.
    EXPECT_TRUE(stencil->isRunning());
    stencil->retain();  // the clipping node, freed on removal, held the last reference
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
    // Balances the retain above, which kept the stencil alive long enough to be asked.
    stencil->release();
}

}  // namespace
