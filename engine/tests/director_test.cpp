/*
 * Steps the director frame by frame and compares what scenes, nodes, the view and the application
 * did with fixed expectations. Scene changes are requested first and take effect at the next
 * frame(), so the tests look at the state on both sides of that call. TracedScene appends a line
 * per life-cycle hook to the vector that g_events points at, which belongs to the fixture;
 * clearing it between steps isolates one transition. The resolution and application tests need no
 * scene and read their results straight from the objects.
 */
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/tests/EngineTest.h"

namespace {

using engtest::EngineTest;

// Set only between the fixture's SetUp and TearDown; while it is null, log() drops the line.
std::vector<std::string>* g_events = nullptr;

// Records its life-cycle hooks into g_events.
class TracedScene : public eng::Scene {
public:
    static TracedScene* create(const std::string& name) {
        // new gives the first reference and autorelease() hands it to the pool, so a scene that
        // nothing retains dies when the pool drains.
        auto* s = new TracedScene();
        s->name_ = name;
        s->init();
        s->autorelease();
        return s;
    }
    ~TracedScene() override { log("free " + name_); }
    void onEnter() override {
        // The base runs first on entering and last on exiting, so the logged line falls after the
        // base's enter work and before its exit work.
        eng::Scene::onEnter();
        log("enter " + name_);
    }
    void onEnterTransitionDidFinish() override {
        eng::Scene::onEnterTransitionDidFinish();
        log("entered " + name_);
    }
    void onExit() override {
        log("exit " + name_);
        eng::Scene::onExit();
    }
    void cleanup() override {
        log("cleanup " + name_);
        eng::Scene::cleanup();
    }

private:
    void log(const std::string& s) {
        if (g_events) g_events->push_back(s);
    }
    std::string name_;
};

class DirectorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // The base goes first, while g_events still points at a live vector, so scenes freed there
        // can still log. The pointer is cleared before the vector dies with the fixture.
        EngineTest::TearDown();
        g_events = nullptr;
    }
    std::vector<std::string> events;
};

TEST_F(DirectorTest, ReplaceSceneRunsOldExitBeforeNewEnterAtTheNextFrame) {
    director()->runWithScene(TracedScene::create("A"));
    EXPECT_EQ(director()->getRunningScene(), nullptr);  // not before the next frame
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"enter A", "entered A"}));
    events.clear();

    director()->replaceScene(TracedScene::create("B"));
    EXPECT_TRUE(events.empty());
    frame();
    // The test holds no reference to A, so the switch itself destroys it, before B enters.
    EXPECT_EQ(events, (std::vector<std::string>{"exit A", "cleanup A", "free A", "enter B", "entered B"}));
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopReturnsToIt) {
    // The bare pointer stays valid while B runs because the stack keeps A. It is not used after
    // the last pop.
    auto* a = TracedScene::create("A");
    director()->runWithScene(a);
    frame();
    director()->pushScene(TracedScene::create("B"));
    frame();
    // The running scene counts too: A below and B on top make 2.
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    events.clear();
    director()->popScene();
    frame();
    // A pushed-over scene is not cleaned up, the popped one is.
    EXPECT_EQ(events, (std::vector<std::string>{"exit B", "cleanup B", "free B", "enter A", "entered A"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    events.clear();
    director()->popScene();  // the last scene: the director ends its scenes
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"exit A", "cleanup A", "free A"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, SeveralReplacementsInOneFrameRunOnlyTheLast) {
    director()->runWithScene(TracedScene::create("A"));
    frame();
    events.clear();
    director()->replaceScene(TracedScene::create("B"));
    // Overrides the pending B before a frame has run, so A exits once and C follows it directly.
    director()->replaceScene(TracedScene::create("C"));
    frame();
    // B never enters; the pool frees it at the end of the frame.
    EXPECT_EQ(events, (std::vector<std::string>{"exit A", "cleanup A", "free A", "enter C", "entered C", "free B"}));
}

class Ticker : public eng::Node {
public:
    ENG_CREATE_FUNC(Ticker)
    int ticks = 0;
    void tick(float) { ++ticks; }
};

TEST_F(DirectorTest, PauseFreezesTimersAndStoppedAnimationFreezesFrames) {
    auto* scene = eng::Scene::create();
    auto* t = Ticker::create();
    scene->addChild(t);
    director()->runWithScene(scene);
    frame();
    // An interval of 0 fires once per frame, so the single frame() below takes ticks from 0 to 1.
    t->schedule(schedule_selector(Ticker::tick), 0);
    frame();
    EXPECT_EQ(t->ticks, 1);

    director()->pause();
    frames(5);
    EXPECT_EQ(t->ticks, 1);
    director()->resume();
    frame();
    // The five paused frames are not made up for: the count goes from 1 to 2, not to 7.
    EXPECT_EQ(t->ticks, 2);

    // Stopping the animation must hold the frame counter as well as the timers, so both are
    // compared across the three calls.
    const unsigned before = director()->getTotalFrames();
    director()->stopAnimation();
    frames(3);
    EXPECT_EQ(director()->getTotalFrames(), before);
    EXPECT_EQ(t->ticks, 2);
    director()->startAnimation();
    frame();
    EXPECT_EQ(t->ticks, 3);
}

TEST_F(DirectorTest, TimersOfANodeRunOnlyWhileItIsOnScreen) {
    auto* scene = eng::Scene::create();
    director()->runWithScene(scene);
    frame();
    auto* t = Ticker::create();
    t->schedule(schedule_selector(Ticker::tick), 0);  // not running yet: paused
    frame();
    EXPECT_EQ(t->ticks, 0);
    scene->addChild(t);
    frame();
    EXPECT_EQ(t->ticks, 1);
    // Leaving the scene drops the parent's reference; this one keeps t usable in between and is
    // given back at the end.
    t->retain();
    t->removeFromParentAndCleanup(false);  // exit pauses, no cleanup keeps the timer
    frame();
    EXPECT_EQ(t->ticks, 1);
    scene->addChild(t);
    frame();
    EXPECT_EQ(t->ticks, 2);
    // The timer had survived the earlier removal without cleanup and went on to 2. After this one,
    // entering again leaves the count at 2.
    t->removeFromParent();  // cleanup unschedules
    scene->addChild(t);
    frame();
    EXPECT_EQ(t->ticks, 2);
    t->release();
}

TEST_F(DirectorTest, NoBorderDesignResolutionCropsAndScales) {
    struct Case {
        float fw, fh;
        eng::Size visible;
        eng::Point origin;
        float scale;
    };
    // The scale is the larger of fw/1280 and fh/720, the visible size is the frame divided by it,
    // and the origin is half of what is cropped. For 800x600 the ratios are 0.625 and 0.833, so
    // 800/0.833 = 960 units are visible and (1280 - 960)/2 = 160 are cut on each side.
    const Case cases[] = {
        {1280, 720, {1280, 720}, {0, 0}, 1.0f},
        {854, 480, {1280, 719.4379f}, {0, 0.28103f}, 854.0f / 1280},
        {1920, 1080, {1280, 720}, {0, 0}, 1.5f},
        {800, 600, {960, 720}, {160, 0}, 600.0f / 720},  // 4:3 crops the sides
        {2400, 1080, {1280, 576}, {0, 72}, 1.875f},      // wider screen: top and bottom cropped
    };
    auto* view = eng::GLView::getInstance();
    for (const auto& c : cases) {
        view->setFrameSize(c.fw, c.fh);
        view->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
        EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 0.01) << c.fw << "x" << c.fh;
        EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 0.01) << c.fw << "x" << c.fh;
        EXPECT_NEAR(view->getVisibleOrigin().x, c.origin.x, 0.01) << c.fw << "x" << c.fh;
        EXPECT_NEAR(view->getVisibleOrigin().y, c.origin.y, 0.01) << c.fw << "x" << c.fh;
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        // The window size stays the design size however much of it is cropped.
        EXPECT_EQ(director()->getWinSize(), eng::Size(1280, 720));
    }
    // A touch at the centre of the frame is the centre of the design area;
    // the top-left pixel is the visible top-left corner.
    view->setFrameSize(800, 600);
    // Frame y counts down and design y counts up. With scale 600/720, x is 400/0.833 + 160 = 640
    // and y is 720 - 300/0.833 = 360.
    EXPECT_TRUE(view->convertFrameToDesign(400, 300).fuzzyEquals(eng::Point(640, 360)));
    EXPECT_TRUE(view->convertFrameToDesign(0, 0).fuzzyEquals(eng::Point(160, 720)));
}

class TestApp : public eng::Application {
public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

TEST_F(DirectorTest, ApplicationHooksRunOncePerChange) {
    TestApp app;
    // Constructing the application is enough to make it the instance.
    EXPECT_EQ(eng::Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.run(), 1);  // launch runs once
    app.enterBackground();
    // The repeated calls change no state, so they must not reach the hooks again.
    app.enterBackground();
    app.enterForeground();
    app.enterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
}

}  // namespace
