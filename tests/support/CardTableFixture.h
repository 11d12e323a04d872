// Fixture for the card views of the tables: a fresh director on a 1280 x 720
// screen with the program's content scale, the generated art of the tables
// (or, without it, sized stand-in frames for every card picture the views
// load, with a readable card atlas and digit picture), and touches in design
// units. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "engine/gl/Image.h"
#include "tests/support/FileEnv.h"
#include "tests/support/StubFrames.h"

namespace testsupport {

class CardTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::GLView::getInstance()->reset();
        eng::GLView::getInstance()->setFrameSize(1280, 720);
        eng::GLView::getInstance()->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
        eng::Director::getInstance()->reset();
        // The 854x480 art set, as the program shows it.
        eng::Director::getInstance()->setContentScaleFactor(480.0f / 720.0f);
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
#ifdef HUZI_ART_DIR
        // The 854x480 art set, and the game folder for its text table.
        std::vector<std::string> paths = {std::string(HUZI_ART_DIR) + "/game/854x480",
                                          std::string(HUZI_ART_DIR) + "/game"};
        for (const std::string& p : eng::FileUtils::getInstance()->getSearchPaths()) paths.push_back(p);
        eng::FileUtils::getInstance()->setSearchPaths(paths);
#endif
        if (eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_card_all_new.plist")) return;
        // Without the art: the atlas and the digit picture only need to be readable images.
        const std::string png = eng::Image(4, 4, eng::Pixel{90, 90, 90, 255}).encodePNG();
        files_.resource("game/game_card_all_new.pvr.ccz", png);
        files_.resource("game/card_number.png", png);
        addCardFrames();
    }

    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::GLView::getInstance()->reset();
    }

    // Frames of the sizes the tables' art has.
    static void addCardFrames() { addTableCardStubFrames(); }

    static eng::Director* director() { return eng::Director::getInstance(); }
    // Ends the running scene for the next table of a test, keeping the art scale.
    static void restartDirector() {
        director()->reset();
        director()->setContentScaleFactor(480.0f / 720.0f);
    }
    static void frame() { director()->mainLoop(); }
    static void advance(double seconds) { director()->advance(seconds); }

    // Runs a new scene holding the layer and steps the frame that starts it.
    static eng::Scene* runWith(eng::Node* layer) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        frame();
        return scene;
    }

    FileEnv files_;
};

// A touch at a point, kept alive for the test.
class TestTouch {
public:
    explicit TestTouch(const eng::Point& p) : touch_(new eng::Touch(1, p)) {}
    ~TestTouch() { touch_->release(); }
    TestTouch(const TestTouch&) = delete;
    TestTouch& operator=(const TestTouch&) = delete;
    void moveTo(const eng::Point& p) { touch_->setLocation(p); }
    eng::Touch* get() const { return touch_; }
    operator eng::Touch*() const { return touch_; }

private:
    eng::Touch* touch_;
};

}  // namespace testsupport
