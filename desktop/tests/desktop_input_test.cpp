// The desktop window's mouse and keys as the engine hears them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopInput.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

using eng::Point;

// Hears every touch and key.
class Listener : public eng::Layer {
public:
    std::vector<std::string> heard;
    bool onTouchBegan(eng::Touch* t, eng::Event*) override { return note("began", t); }
    void onTouchMoved(eng::Touch* t, eng::Event*) override { note("moved", t); }
    void onTouchEnded(eng::Touch* t, eng::Event*) override { note("ended", t); }
    void keyBackClicked() override { heard.push_back("back"); }
    void keyMenuClicked() override { heard.push_back("menu"); }

private:
    bool note(const char* what, eng::Touch* t) {
        std::ostringstream s;
        s << what << " " << t->getLocation().x << "," << t->getLocation().y;
        heard.push_back(s.str());
        return true;
    }
};

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        view()->reset();
        view()->setFrameSize(640, 480);
        view()->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
        eng::Scene* scene = eng::Scene::create();
        listener_ = new Listener();
        listener_->autorelease();
        scene->addChild(listener_);
        director()->getTouchDispatcher()->addTargetedDelegate(listener_, 0, true);
        director()->getKeypadDispatcher()->addDelegate(listener_);
        director()->runWithScene(scene);
        director()->mainLoop();
    }
    void TearDown() override {
        director()->reset();
        view()->reset();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static eng::GLView* view() { return eng::GLView::getInstance(); }
    eng::EditBox* editBox() {
        auto* texture = new eng::Texture2D("box", 30, 30, false);
        texture->autorelease();
        eng::Scale9Sprite* back = eng::Scale9Sprite::createWithSpriteFrame(
            eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 30, 30)), eng::Rect(10, 10, 10, 10));
        eng::EditBox* box = eng::EditBox::create(eng::Size(300, 60), back);
        listener_->addChild(box);
        return box;
    }
    Listener* listener_ = nullptr;
    std::ostringstream trace_;
};

// A 640 x 480 window shows the 1280 x 720 design area at a scale of 2/3,
// cropped at the sides: a frame pixel lands where the picture shows it.
TEST_F(DesktopInputTest, TheLeftButtonIsOneFingerInDesignUnits) {
    desktop::DesktopInput input(&trace_);
    input.mouseMove(10, 10);  // no button: no touch
    input.mouseDown(0, 0);
    input.mouseDown(5, 5);  // still the same finger
    input.mouseMove(320, 240);
    input.mouseUp(320, 480);
    input.mouseUp(1, 1);
    const std::vector<std::string> expected = {"began 160,720", "moved 640,360", "ended 640,0"};
    EXPECT_EQ(listener_->heard, expected);
    EXPECT_FALSE(input.isPressed());
    EXPECT_NE(trace_.str().find("touch began at (160, 720)"), std::string::npos) << trace_.str();
}

TEST_F(DesktopInputTest, KeysGoToTheScreenOrToTheTextBoxBeingEdited) {
    desktop::DesktopInput input(&trace_);
    input.backKey();
    input.menuKey();
    input.text("lost");  // nothing being edited
    input.returnKey();
    EXPECT_EQ(listener_->heard, (std::vector<std::string>{"back", "menu"}));

    eng::EditBox* box = editBox();
    box->setInputFlag(eng::EditBoxInputFlag::Password);
    box->beginEditing();
    input.text("ab");
    input.text("\xE5\xA5\xBD");
    EXPECT_STREQ(box->getText(), "ab\xE5\xA5\xBD");
    input.backspace();  // one character of three bytes
    EXPECT_STREQ(box->getText(), "ab");
    // With the keyboard up, back closes it and the screen hears nothing.
    input.backKey();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(listener_->heard.size(), 2u);

    box->beginEditing();
    input.text("c");
    input.returnKey();
    EXPECT_FALSE(box->isEditing());
    EXPECT_STREQ(box->getText(), "abc");
    // The trace shows what the box shows, never a password.
    EXPECT_EQ(trace_.str().find("abc"), std::string::npos) << trace_.str();
    EXPECT_NE(trace_.str().find("text box shows \"***\""), std::string::npos) << trace_.str();
}

}  // namespace
