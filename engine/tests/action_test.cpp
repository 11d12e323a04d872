/*
 * Runs actions on nodes of a live scene and checks positions, scales, counters and callbacks after
 * an exact number of frames. Time moves only through frame() and frames(), at 60 frames a second,
 * so frames(30) is half a second and a one-second action needs frames(60). Each test puts probes
 * in the scene from the fixture, starts actions on them, steps the frames and then reads the node.
 * The probes double as callback targets and can report their own destruction. Tables of cases hold
 * factories, so that each case gets a new action and a new node.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/tests/EngineTest.h"

namespace {

using eng::Point;
using engtest::EngineTest;

class Probe : public eng::Node {
public:
    // Gives the class its static create(), which the fixture and the tests call to make probes.
    ENG_CREATE_FUNC(Probe)
    ~Probe() override {
        // The flag belongs to the test and has to outlive the probe; with no flag set, destruction
        // goes unreported.
        if (freed) *freed = true;
    }
    // Target for CallFuncN: counts the calls and keeps the node that ran the action, which need
    // not be this probe.
    void hit(eng::Node* n) {
        ++hits;
        lastNode = n;
    }
    // Target for CallFuncND: stores both arguments and leaves hits alone, so hits counts calls of
    // hit() only.
    void hitData(eng::Node* n, void* data) {
        lastNode = n;
        lastData = data;
    }
    bool* freed = nullptr;
    int hits = 0;
    eng::Node* lastNode = nullptr;
    void* lastData = nullptr;
};

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }
    // The scene keeps the probe alive, so the returned pointer holds until the node leaves the
    // scene; a test that goes on using it after that must retain it first.
    Probe* addProbe() {
        Probe* p = Probe::create();
        scene->addChild(p);
        return p;
    }
    eng::Scene* scene = nullptr;
};

TEST_F(ActionTest, SequenceOfMoveDelayCallbackAndRemoveSelfEndsWithTheNodeGone) {
    bool freed = false;
    Probe* node = addProbe();
    node->freed = &freed;
    auto* watcher = Probe::create();
    // The watcher has no parent to keep it alive across frames, so the test holds a reference
    // until the release at the end.
    watcher->retain();
    node->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, Point(100, 50)), eng::DelayTime::create(0.5f),
                                          eng::CallFuncN::create(watcher, callfuncN_selector(Probe::hit)),
                                          eng::RemoveSelf::create(), nullptr));
    // 29 of the 30 frames of the move: x is about 100 * 29 / 30 = 96.7, still short of the target.
    frames(29);
    EXPECT_LT(node->getPositionX(), 100);
    frame();  // 0.5 s: the move is complete
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Point(100, 50)));
    // Frame 59 of 60: the delay has one frame left, so neither the callback nor the removal has
    // happened.
    frames(29);
    EXPECT_EQ(watcher->hits, 0);
    EXPECT_EQ(node->getParent(), scene);
    frame();  // 1.0 s: callback, then the node leaves
    EXPECT_EQ(watcher->hits, 1);
    // Only the address is compared, as the probe is destroyed within this same frame.
    EXPECT_EQ(watcher->lastNode, node);
    EXPECT_TRUE(freed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Another second shows that the sequence is over and does not call back again.
    frames(60);
    EXPECT_EQ(watcher->hits, 1);
    watcher->release();
}

TEST_F(ActionTest, ByActionsAddUpAndToActionsReachTheirTarget) {
    struct Case {
        const char* what;
        // A factory, so the action is made just before it is run rather than when the table is
        // built.
        std::function<eng::Action*()> make;
        std::function<bool(eng::Node*)> check;
    };
    // The checks assume a start at (10, 10) with rotation 0 and scale 1. Relative moves add to
    // that: MoveBy (30, -10) ends at (40, 0). RotateTo 350 goes back 10 degrees and leaves -10,
    // while RotateBy 720 keeps both full turns in the value.
    const Case cases[] = {
        {"MoveBy", [] { return eng::MoveBy::create(1, Point(30, -10)); },
         [](eng::Node* n) { return n->getPosition().fuzzyEquals(Point(40, 0)); }},
        {"JumpTo lands", [] { return eng::JumpTo::create(1, Point(50, 10), 40, 3); },
         [](eng::Node* n) { return n->getPosition().fuzzyEquals(Point(50, 10)); }},
        {"BezierBy ends at its end point",
         [] {
             // The first point is the end and the other two are control points, all relative to
             // the start: (10, 10) + (20, 0) = (30, 10).
             return eng::BezierBy::create(1, eng::BezierConfig{Point(20, 0), Point(5, 30), Point(15, 30)});
         },
         [](eng::Node* n) { return n->getPosition().fuzzyEquals(Point(30, 10)); }},
        {"ScaleBy", [] { return eng::ScaleBy::create(1, 2, 3); },
         [](eng::Node* n) { return std::fabs(n->getScaleX() - 2) < 1e-4 && std::fabs(n->getScaleY() - 3) < 1e-4; }},
        {"RotateTo takes the short way", [] { return eng::RotateTo::create(1, 350); },
         [](eng::Node* n) { return std::fabs(n->getRotation() - -10) < 1e-3; }},
        {"RotateBy", [] { return eng::RotateBy::create(1, 720); },
         [](eng::Node* n) { return std::fabs(n->getRotation() - 720) < 1e-3; }},
        {"FadeTo", [] { return eng::FadeTo::create(1, 40); }, [](eng::Node* n) { return n->getOpacity() == 40; }},
        {"TintTo", [] { return eng::TintTo::create(1, 10, 20, 30); },
         [](eng::Node* n) { return n->getColor() == eng::Color3B(10, 20, 30); }},
        {"Blink leaves the node as it was", [] { return eng::Blink::create(1, 5); },
         [](eng::Node* n) { return n->isVisible(); }},
    };
    for (const Case& c : cases) {
        Probe* n = addProbe();
        // A start away from the origin tells relative actions from absolute ones; from (0, 0) both
        // would end at the same point.
        n->setPosition(Point(10, 10));
        n->runAction(c.make());
        frames(60);
        EXPECT_TRUE(c.check(n)) << c.what;
        // A finished action is also taken off its node.
        EXPECT_EQ(n->numberOfRunningActions(), 0u) << c.what;
    }
    // Two moves at once on one node add up.
    Probe* n = addProbe();
    n->runAction(eng::MoveBy::create(1, Point(100, 0)));
    // This move ends at frame 30 while the first runs on to frame 60. Each has to add its own step
    // to the current position, or the longer move would overwrite the 40 units gained in y.
    n->runAction(eng::MoveBy::create(0.5f, Point(0, 40)));
    frames(60);
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Point(100, 40)));
}

TEST_F(ActionTest, RepeatSpawnAndRepeatForeverRunTheirInnerActionsTheRightNumberOfTimes) {
    Probe* n = addProbe();
    int calls = 0;
    n->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(0.25f), eng::CallFunc::create([&] { ++calls; }), nullptr), 4));
    // One round lasts 0.25 s, which is 15 frames: one call by now, four after 60 frames, and no
    // fifth in the second that follows.
    frames(15);
    EXPECT_EQ(calls, 1);
    frames(45);
    EXPECT_EQ(calls, 4);
    frames(60);
    EXPECT_EQ(calls, 4);

    // A spawn lasts as long as its longest action; its instants run once.
    int spawnCalls = 0;
    n->runAction(eng::Spawn::create(eng::MoveBy::create(1, Point(10, 0)), eng::ScaleTo::create(0.5f, 2),
                                    eng::CallFunc::create([&] { ++spawnCalls; }), nullptr));
    // At half time the scaling is done, but the spawn still counts as one running action because
    // its move needs the full second.
    frames(30);
    EXPECT_FLOAT_EQ(n->getScale(), 2);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(30);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(spawnCalls, 1);

    // The waiting spinner: -30 degrees every 0.1 s, forever.
    Probe* spinner = addProbe();
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.1f, -30)));
    // One second holds ten turns of 0.1 s: 10 * -30 = -300. The angle is not wrapped, and the
    // tolerance leaves room for rounding over the repeats.
    frames(60);
    EXPECT_NEAR(spinner->getRotation(), -300, 1e-2);
    EXPECT_EQ(spinner->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, StopByTagStopAllAndCleanupEndActions) {
    Probe* n = addProbe();
    eng::Action* tagged = eng::MoveBy::create(1, Point(60, 0));
    tagged->setTag(1024);
    n->runAction(tagged);
    n->runAction(eng::RotateBy::create(1, 90));
    EXPECT_EQ(n->getActionByTag(1024), tagged);
    frames(30);
    // Only the tagged move stops, at 60 * 30 / 60 = 30 units; the rotation beside it goes on to
    // its full 90 degrees.
    n->stopActionByTag(1024);
    EXPECT_EQ(n->getActionByTag(1024), nullptr);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);  // stopped half way
    EXPECT_NEAR(n->getRotation(), 90, 1e-3);

    n->runAction(eng::MoveBy::create(1, Point(60, 0)));
    n->runAction(eng::MoveBy::create(1, Point(0, 60)));
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // Off screen actions wait; removal with cleanup stops them.
    n->retain();
    n->removeFromParentAndCleanup(false);
    n->runAction(eng::MoveBy::create(1, Point(0, 10)));
    frames(60);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
    scene->addChild(n);
    frames(60);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
    n->runAction(eng::MoveBy::create(1, Point(0, 10)));
    // Unlike the removal with false above, this one cleans up, so the move just started is
    // dropped.
    n->removeFromParent();
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->release();
}

TEST_F(ActionTest, CallbacksMayStopTheirOwnActionAndStartNewOnes) {
    Probe* n = addProbe();
    int later = 0;
    // The callback stops the sequence that is calling it, so the sequence must survive until the
    // call returns. The action it starts must not disturb the stepping of the current frame
    // either.
    n->runAction(eng::Sequence::create(eng::CallFuncN::create([&](eng::Node* self) {
                                           self->stopAllActions();
                                           self->runAction(eng::CallFunc::create([&] { ++later; }));
                                       }),
                                       eng::MoveBy::create(1, Point(50, 0)), nullptr));
    frame();
    EXPECT_EQ(later, 0);  // actions started during a frame step from the next one
    // The stopped sequence finishes the frame it was in, then never steps again.
    const float x = n->getPositionX();
    frame();
    EXPECT_EQ(later, 1);
    frames(60);
    EXPECT_FLOAT_EQ(n->getPositionX(), x);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // The address is only passed through and compared, never dereferenced.
    auto* data = reinterpret_cast<void*>(0x1234);
    auto* watcher = Probe::create();
    watcher->retain();
    n->runAction(eng::CallFuncND::create(watcher, callfuncND_selector(Probe::hitData), data));
    frame();
    EXPECT_EQ(watcher->lastNode, n);
    EXPECT_EQ(watcher->lastData, data);
    watcher->release();
}

TEST_F(ActionTest, EasingsStartAtZeroEndAtOneAndKeepTheirShape) {
    struct Case {
        const char* what;
        std::function<eng::ActionEase*(eng::ActionInterval*)> make;
        // For example, ease in 2 gives 0.25 * 0.25 = 0.0625, and ease in-out 2 gives half of 0.5 *
        // 0.5, which is 0.125.
        float atQuarter;  // eased share at t = 0.25
    };
    const Case cases[] = {
        {"ease in 2", [](eng::ActionInterval* a) { return eng::EaseIn::create(a, 2); }, 0.0625f},
        {"ease out 2.5", [](eng::ActionInterval* a) { return eng::EaseOut::create(a, 2.5f); }, 0.57435f},
        {"ease in-out 2", [](eng::ActionInterval* a) { return eng::EaseInOut::create(a, 2); }, 0.125f},
        {"sine in", [](eng::ActionInterval* a) { return eng::EaseSineIn::create(a); }, 0.07612f},
        {"sine out", [](eng::ActionInterval* a) { return eng::EaseSineOut::create(a); }, 0.38268f},
        {"sine in-out", [](eng::ActionInterval* a) { return eng::EaseSineInOut::create(a); }, 0.14645f},
        {"exponential out", [](eng::ActionInterval* a) { return eng::EaseExponentialOut::create(a); }, 0.82322f},
        {"back in (goes below 0)", [](eng::ActionInterval* a) { return eng::EaseBackIn::create(a); }, -0.06413f},
        {"back out (overshoots)", [](eng::ActionInterval* a) { return eng::EaseBackOut::create(a); }, 0.81728f},
        {"bounce out", [](eng::ActionInterval* a) { return eng::EaseBounceOut::create(a); }, 0.47266f},
        {"elastic out", [](eng::ActionInterval* a) { return eng::EaseElasticOut::create(a); }, 0.91161f},
    };
    for (const Case& c : cases) {
        Probe* n = addProbe();
        // Moving from x = 0 to x = 100 makes the position a hundred times the eased share, so a
        // share of -0.06413 shows as x = -6.413.
        n->runAction(c.make(eng::MoveTo::create(1, Point(100, 0))));
        // 15 frames are a quarter of the second; the 45 after them complete it, where every curve
        // has to land on the target.
        frames(15);
        EXPECT_NEAR(n->getPositionX(), 100 * c.atQuarter, 0.05) << c.what;
        frames(45);
        EXPECT_NEAR(n->getPositionX(), 100, 1e-3) << c.what;
    }
}

}  // namespace
