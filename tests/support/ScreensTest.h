// Fixture for the shared screen pieces: a fresh director on a 1280 x 720
// screen, the art of tests/fixtures/screens and the shipped text tables,
// empty sprite-frame and texture caches, a temporary writable folder, and a
// game delegate that records hall events.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/BaseScene.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "hall/HallCore.h"
#include "tests/support/FileEnv.h"
#include "tests/support/QuietGameDelegate.h"

namespace eng {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to live in the
// namespace of Point and Size. Moved elsewhere, a failed comparison would no longer print in this
// form.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
}  // namespace eng

namespace screens {

// Records the hall events handed to the game.
class RecordingGameDelegate : public testsupport::QuietGameDelegate {
public:
    // Events are kept in the order they arrive, repeats included, so a test can check both order
    // and count. Nothing here empties the list between steps of one test.
    void recordHallEvent(int eventId) override { events.push_back(eventId); }

    std::vector<int> events;
};

// A hall scene that records the operations the hall and its dialogs reach.
class RecordingScene : public BaseScene {
public:
    ENG_CREATE_FUNC(RecordingScene)
    bool init() override {
        // A failed base init is passed on before the keypad is touched. The keypad is turned on so
        // that a back key can reach onKeyBackClicked below.
        if (!BaseScene::init()) return false;
        setKeypadEnabled(true);
        return true;
    }

    // These overrides only note the call and do not run the base class version, so a test sees
    // which operation a dialog chose without its effects. Operations without an argument are
    // logged by bare name.
    void onConnectErrorPositiveClick() override { calls.push_back("onConnectErrorPositiveClick"); }
    void onHardidMismatchPositiveClick() override { calls.push_back("onHardidMismatchPositiveClick"); }
    void onLogonHardidMismatchPositiveClick() override { calls.push_back("onLogonHardidMismatchPositiveClick"); }
    void onUpdatePositiveClick() override { calls.push_back("onUpdatePositiveClick"); }
    // Operations with an argument go through record, so the value is part of the logged text: a
    // call with 5 is stored as "onMoveDepositPositiveClick(5)".
    void onMoveDepositPositiveClick(int v) override { record("onMoveDepositPositiveClick", v); }
    void onStartupSkyPayPositiveClick(int v) override { record("onStartupSkyPayPositiveClick", v); }
    void onTransferDepositPositiveClick(int v) override { record("onTransferDepositPositiveClick", v); }
    void onSignupOkPositiveClick() override { calls.push_back("onSignupOkPositiveClick"); }
    void onQuickSignupOkPositiveClick() override { calls.push_back("onQuickSignupOkPositiveClick"); }
    void onNeedDXXWPositiveClick(int v) override { record("onNeedDXXWPositiveClick", v); }
    void onKickedOffPositiveClick() override { calls.push_back("onKickedOffPositiveClick"); }
    void onDepositLimitPositiveClick(int v) override { record("onDepositLimitPositiveClick", v); }
    void onKeepDepositPositiveClick(int v) override { record("onKeepDepositPositiveClick", v); }
    void onKeyBackClicked() override { calls.push_back("onKeyBackClicked"); }
    void onGameExitButtonClick() override { calls.push_back("onGameExitButtonClick"); }
    void onGameContinueButtonClick() override { calls.push_back("onGameContinueButtonClick"); }
    void onCloseLoginErrBoxButtonClick() override { calls.push_back("onCloseLoginErrBoxButtonClick"); }

    std::vector<std::string> calls;

private:
    void record(const char* op, int value) { calls.push_back(std::string(op) + "(" + std::to_string(value) + ")"); }
};

// SetUp and TearDown both clean the process-wide singletons, so a test neither inherits state from
// the one before nor leaves any behind. A derived fixture that overrides either of them has to
// call this version too.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() : files_(HUZI_SOURCE_DIR) {}

    void SetUp() override {
        // The view is reset before its sizes are set, so the reset cannot undo them. Frame and
        // design size are equal, which makes one design unit one screen pixel.
        eng::GLView::getInstance()->reset();
        eng::GLView::getInstance()->setFrameSize(1280, 720);
        eng::GLView::getInstance()->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setSearchPaths(searchPaths());
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
        StringUtils::purgeStringUtils();
        // The hall gets a pointer to a member of this fixture, which is valid only while the test
        // object lives; TearDown takes it back.
        HallCore::sharedHallCore()->init(&games_);
    }

    void TearDown() override {
        // The director goes first, so that scenes are dropped while the hall, the caches and the
        // view are still in place.
        eng::Director::getInstance()->reset();
        // The delegate pointer is cleared here because games_ is destroyed with the fixture right
        // after TearDown, while the shared hall lives on.
        HallCore::sharedHallCore()->init(nullptr);
        HallCore::sharedHallCore()->setCurrentScene(nullptr);
        HallCore::sharedHallCore()->setFlags(0);
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
        StringUtils::purgeStringUtils();
        eng::GLView::getInstance()->reset();
    }

    // The generated art tree first (its frames keep the sizes of the
    // hand-made fixture sheets), then those sheets and the shipped tables.
    static std::vector<std::string> searchPaths() {
        std::vector<std::string> paths;
#ifdef HUZI_ART_DIR
        // This part exists only in builds that define HUZI_ART_DIR. Without it the list is just
        // the three folders below, so tests should not need art found only in the generated tree.
        for (const char* folder : {"/norle/854x480", "/game/854x480", "/checkin", "/pay"})
            paths.push_back(std::string(HUZI_ART_DIR) + folder);
#endif
        for (const char* folder : {"tests/fixtures/screens", "assets/norle", "assets/game"}) paths.push_back(folder);
        return paths;
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static void frame() { eng::Director::getInstance()->mainLoop(); }
    static void advance(double seconds) { eng::Director::getInstance()->advance(seconds); }
    static std::string text(const char* id) { return StringUtils::getStringById(id); }

    // Runs a new scene holding the node and steps the frame that starts it.
    static eng::Scene* runWith(eng::Node* node) {
        // A null node gives an empty scene. The first call in a test starts the director with the
        // scene, and later calls replace the running one.
        eng::Scene* scene = eng::Scene::create();
        if (node) scene->addChild(node);
        if (director()->getRunningScene()) director()->replaceScene(scene);
        else director()->runWithScene(scene);
        frame();
        return scene;
    }

    // One tap (began and ended at the same point), in design units.
    static void tap(const eng::Point& p, int id = 1) {
        // No frame is stepped between the two events or after them, so a test that waits for
        // something scheduled by the tap has to call frame or advance itself. Another id stands
        // for another finger.
        eng::TouchDispatcher* touches = director()->getTouchDispatcher();
        touches->touchBegan(id, p);
        touches->touchEnded(id, p);
    }
    static eng::Point worldCenterOf(const eng::Node* node) {
        // The centre is taken in the node's own space and then converted, so the parents'
        // placement counts. A node of 100 x 40 converts its local point (50, 20), and the result
        // can go straight to tap.
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }

    static void loadSheet(const char* plist) {
        // A fatal assertion needs a void function and leaves only this helper: the calling test
        // carries on after a failed load unless it checks for the failure.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) << plist;
    }

    testsupport::FileEnv files_;
    RecordingGameDelegate games_;
};

}  // namespace screens
