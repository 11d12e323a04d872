/*
 * Checks that nodes and reference-counted objects let go of what they hold, and are let go of,
 * when their lives end. The first tests drive a running scene: a node registers with the
 * dispatchers, is removed, and then events are sent to see whether it still hears them. A layer
 * that calls its base hooks early, late or not at all goes through the same enter, leave and
 * re-enter cycle. The remaining tests leave the scene aside and follow reference counts through
 * handle copies, moves and swaps, and through creation that fails. Freeing can wait for the
 * autorelease pool, so several tests run a frame before they look at the outcome.
 */
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/TouchDispatcher.h"
#include "engine/tests/EngineTest.h"

namespace {

using engtest::EngineTest;

class LifecycleTest : public EngineTest {
protected:
    static eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    static eng::KeypadDispatcher* keys() { return director()->getKeypadDispatcher(); }
};

// Registers with everything the engine offers when it enters, and never
// takes any of it back itself.
class Everywhere : public eng::Node, public eng::TouchDelegate, public eng::KeypadDelegate {
public:
    // The two pointers are set after creation but before the caller can add the node to a scene,
    // because the callbacks registered in onEnter dereference them. Both must stay valid until the
    // destructor has run, which writes through freed_.
    static Everywhere* create(int* calls, bool* freed) {
        auto* n = eng::createInited<Everywhere>();
        n->calls_ = calls;
        n->freed_ = freed;
        return n;
    }
    ~Everywhere() override { *freed_ = true; }

    void onEnter() override {
        eng::Node::onEnter();
        eng::NotificationCenter::getInstance()->addObserver(this, notification_selector(Everywhere::heard), "ping");
        // This second registration uses a lambda holding a raw this, so it would dangle if the
        // node were freed while still observing. The selector form above and this one are both
        // covered on purpose of the later zero count.
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](void*) { ++*calls_; }, "pong");
        touches()->addTargetedDelegate(this, -5, true);
        keys()->addDelegate(this);
        schedule(schedule_selector(Everywhere::tick), 0.1f);
        scheduleUpdate();
        // Counts about once per 0.05 s for as long as the node runs; the action also captures a
        // raw this and so must end with the node.
        runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(0.05f), eng::CallFunc::create([this] { ++*calls_; }), nullptr)));
    }

    void heard(void*) { ++*calls_; }
    void tick(float) { ++*calls_; }
    void update(float) override { ++*calls_; }
    // The count is at least 1 after the increment, so this returns true and claims the touch.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return ++*calls_ > 0; }
    void keyBackClicked() override { ++*calls_; }

private:
    static eng::TouchDispatcher* touches() { return eng::Director::getInstance()->getTouchDispatcher(); }
    static eng::KeypadDispatcher* keys() { return eng::Director::getInstance()->getKeypadDispatcher(); }
    int* calls_ = nullptr;
    bool* freed_ = nullptr;
};

// Order matters here: first prove that the registrations work, then remove the node, then check
// the counts, and last send each kind of event again. Without the first step a node that had never
// registered would pass.
TEST_F(LifecycleTest, ARemovedNodeLeavesEveryDispatcherByItself) {
    eng::Scene* scene = runEmptyScene();
    int calls = 0;
    bool freed = false;
    scene->addChild(Everywhere::create(&calls, &freed), 0, 7);
    frames(12);
    ASSERT_GT(calls, 0);  // it is registered everywhere
    touches()->touchBegan(1, eng::Point(10, 10));
    // Ends the touch before the removal, so no touch is in progress when the node goes.
    touches()->touchEnded(1, eng::Point(10, 10));

    scene->removeChildByTag(7);  // nothing taken back by hand
    frame();
    EXPECT_TRUE(freed);
    EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(), 0u);
    EXPECT_EQ(touches()->handlerCount(), 0u);
    EXPECT_EQ(keys()->handlerCount(), 0u);

    // Nothing reaches the freed node (the sanitizers catch a dangling call).
    calls = 0;
    eng::NotificationCenter::getInstance()->postNotification("ping");
    eng::NotificationCenter::getInstance()->postNotification("pong");
    touches()->touchBegan(2, eng::Point(10, 10));
    keys()->dispatchBackClicked();
    // Long enough for a surviving 0.1 s timer, the per-frame update or the 0.05 s action to show
    // itself.
    director()->advance(1.0);
    EXPECT_EQ(calls, 0);
}

TEST_F(LifecycleTest, ANodeFreedWithoutCleanupStopsObserving) {
    int calls = 0;
    {
        auto* n = eng::Node::create();
        // The extra reference and its release cancel out, leaving the pool's reference as the last
        // one. The node therefore still lives at the release and goes in the frame that follows.
        n->retain();
        eng::NotificationCenter::getInstance()->addObserver(
            n, [&](void*) { ++calls; }, "ping");
        n->release();
        frame();  // the pool lets go: the node is freed, never having entered
    }
    eng::NotificationCenter::getInstance()->postNotification("ping");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(), 0u);
}

// A layer whose onEnter and onExit do their own work before the base hook,
// after it, or without calling it.
enum class Base { First, Last, Skipped };

// The base_ value picks when the base hook runs; the two running flags record what isRunning()
// said in the middle of each override.
class OrderLayer : public eng::Layer {
public:
    static OrderLayer* create(Base base) {
        auto* l = eng::createInited<OrderLayer>();
        l->base_ = base;
        return l;
    }
    void onEnter() override {
        if (base_ == Base::First) eng::Layer::onEnter();
        // With Last and Skipped the base onEnter has not run at this point, so a true value here
        // means the running state does not depend on that call.
        runningInOnEnter = isRunning();
        setTouchEnabled(true);
        setKeypadEnabled(true);
        schedule(schedule_selector(OrderLayer::tick), 0.1f);
        child = eng::Node::create();
        // With First the layer's base hook has already run when the child arrives, and with
        // Skipped it never runs. The test expects the child to be running in all three cases.
        addChild(child);
        if (base_ == Base::Last) eng::Layer::onEnter();
    }
    void onExit() override {
        if (base_ == Base::First) eng::Layer::onExit();
        // With First this is read after the base onExit, with Last before it; the test wants true
        // both times, so the running state must last until the override returns.
        runningInOnExit = isRunning();
        if (base_ == Base::Last) eng::Layer::onExit();
    }
    void tick(float) { ++ticks; }

    bool runningInOnEnter = false;
    bool runningInOnExit = false;
    int ticks = 0;
    // Not an owning pointer: the child list keeps the node alive. A re-entry runs onEnter again
    // and points this at a new child.
    eng::Node* child = nullptr;

private:
    Base base_ = Base::First;
};

TEST_F(LifecycleTest, OverridesMayCallTheBaseHooksInAnyOrder) {
    for (Base base : {Base::First, Base::Last, Base::Skipped}) {
        // A failure message then carries 0, 1 or 2 for First, Last or Skipped.
        SCOPED_TRACE(static_cast<int>(base));
        eng::Scene* scene = runEmptyScene();
        OrderLayer* layer = OrderLayer::create(base);
        scene->addChild(layer);
        EXPECT_TRUE(layer->runningInOnEnter);
        EXPECT_TRUE(layer->child->isRunning());
        EXPECT_TRUE(touches()->isRegistered(layer));
        EXPECT_TRUE(keys()->isRegistered(layer));
        // With an interval of 0.1 s, 0.35 s holds three ticks, at 0.1, 0.2 and 0.3.
        director()->advance(0.35);
        EXPECT_EQ(layer->ticks, 3);

        // Keeps the layer alive while it has no parent; released below once the scene holds it
        // again.
        layer->retain();
        layer->removeFromParentAndCleanup(false);
        EXPECT_TRUE(layer->runningInOnExit);
        EXPECT_FALSE(layer->isRunning());
        EXPECT_FALSE(layer->child->isRunning());
        EXPECT_FALSE(touches()->isRegistered(layer));
        EXPECT_FALSE(keys()->isRegistered(layer));
        director()->advance(0.35);
        EXPECT_EQ(layer->ticks, 3);  // paused, not cancelled: it may come back

        scene->addChild(layer);
        director()->advance(0.1);
        // Entering again schedules the same selector a second time. One more tick, 4 and not 5,
        // shows that a single timer is left.
        EXPECT_EQ(layer->ticks, 4);
        EXPECT_TRUE(touches()->isRegistered(layer));
        layer->release();
        // Clears the director so that the next base order starts from a fresh scene.
        director()->reset();
    }
}

}  // namespace

namespace {

// Adds one to an outside counter on construction and takes one off on destruction, so a test can
// see exactly when an object dies. The counter must outlive the object; a null one turns counting
// off.
class Counted : public eng::Ref {
public:
    explicit Counted(int* alive = nullptr) : alive_(alive) {
        if (alive_) ++*alive_;
    }
    ~Counted() override {
        if (alive_) --*alive_;
    }
    // The argument decides the outcome, which lets a test ask for a failing init.
    bool init(int ok) { return ok != 0; }
    bool initTwice(int a, int b) { return a == b; }
    // An owning link: destroying one object also drops its reference to the next.
    eng::RefPtr<Counted> next;

private:
    int* alive_;
};

TEST_F(LifecycleTest, RefPtrHoldsOneReferenceAcrossSwaps) {
    int alive = 0;
    eng::RefPtr<Counted> p(new Counted(&alive));
    p->release();  // p holds the only reference now
    p->next = new Counted(&alive);
    p->next->release();
    ASSERT_EQ(alive, 2);
    p = p->next;  // the new object is owned by the old one: taken before the old goes
    EXPECT_EQ(alive, 1);
    // The count went from 1 (held by next) to 2 when p took it, and back to 1 when the old object
    // died with its next.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    // Dropping the old reference before taking the new one would bring the count from 1 to 0 and
    // free the object being assigned.
    p = p.get();  // to itself
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p.reset();
    EXPECT_EQ(alive, 0);
}

class CountedMore : public Counted {
public:
    using Counted::Counted;
};

// A handle hands out its pointer only by get(), and takes one of a derived
// class (copied: one more reference; moved: the same one).
static_assert(!std::is_convertible_v<eng::RefPtr<Counted>, Counted*>);
static_assert(std::is_convertible_v<eng::RefPtr<CountedMore>, eng::RefPtr<Counted>>);
// The reverse must not compile, since a Counted need not be a CountedMore.
static_assert(!std::is_convertible_v<eng::RefPtr<Counted>, eng::RefPtr<CountedMore>>);

TEST_F(LifecycleTest, RefPtrTakesADerivedHandleAndAdoptsANewObject) {
    int alive = 0;
    // A new object starts with a count of 1, and adopt takes that reference over. Building the
    // handle from the raw pointer adds one instead, which is why the test above calls release()
    // afterwards.
    eng::RefPtr<CountedMore> more = eng::RefPtr<CountedMore>::adopt(new CountedMore(&alive));
    EXPECT_EQ(more->getReferenceCount(), 1u);
    eng::RefPtr<Counted> base(more);
    EXPECT_EQ(base.get(), more.get());
    EXPECT_EQ(more->getReferenceCount(), 2u);
    eng::RefPtr<Counted> moved(std::move(more));
    EXPECT_FALSE(more);
    EXPECT_TRUE(moved == base);
    // Still 2: the move passed on the reference of more, leaving base and moved as the holders.
    EXPECT_EQ(base->getReferenceCount(), 2u);
    base.reset();
    moved = nullptr;
    EXPECT_EQ(alive, 0);
}

// Covers three ways to initialise: arguments for init, a pointer to another member function, and a
// callable given the object. A false result from any of them must come back as null.
TEST_F(LifecycleTest, CreateInitedFreesWhatFailsToInit) {
    EXPECT_NE(eng::createInited<Counted>(1), nullptr);
    EXPECT_EQ(eng::createInited<Counted>(0), nullptr);
    EXPECT_NE(eng::createInited<Counted>(&Counted::initTwice, 2, 2), nullptr);
    EXPECT_EQ(eng::createInited<Counted>([](Counted* c) { return c->init(0); }), nullptr);
    frame();
}

}  // namespace
