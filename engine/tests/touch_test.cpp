/*
 * Drives the touch dispatcher with hand-made touches and compares the calls its delegates receive
 * with an expected log. The recorders of a test write into the fixture's one log, so a single
 * vector shows both who was called and in what order across delegates. The tests go from priority,
 * claiming and swallowing, through handlers added or removed in the middle of a dispatch, to how
 * long a delegate lives. The last one uses real layers in a running scene, which are registered
 * only while they are on screen.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/TouchDispatcher.h"
#include "engine/tests/EngineTest.h"

namespace {

using engtest::EngineTest;
using Log = std::vector<std::string>;

// Records every call as "<name>:<phase>"; claims the began when told to.
class Recorder : public eng::Ref, public eng::TouchDelegate {
public:
    Recorder(std::string name, Log* log, bool claims) : name_(std::move(name)), log_(log), claims_(claims) {}
    ~Recorder() override {
        if (freed) *freed = true;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        log_->push_back(name_ + ":began");
        // The hook runs after the log entry and before the answer, so a test can change the
        // dispatcher's handlers in the middle of a dispatch.
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(eng::Touch*, eng::Event*) override { log_->push_back(name_ + ":moved"); }
    void onTouchEnded(eng::Touch*, eng::Event*) override { log_->push_back(name_ + ":ended"); }
    void onTouchCancelled(eng::Touch*, eng::Event*) override { log_->push_back(name_ + ":cancelled"); }

    std::function<void()> onBegan;
    // Points at a flag in the test that the destructor sets, which shows when the last reference
    // went; null when the test does not watch lifetime.
    bool* freed = nullptr;

private:
    std::string name_;
    // Borrowed from the fixture and shared by the recorders of a test, which is what makes the
    // order between them visible.
    Log* log_;
    bool claims_;
};

class TouchTest : public EngineTest {
protected:
    eng::TouchDispatcher& td() { return *director()->getTouchDispatcher(); }
    // An autoreleased recorder registered with the dispatcher.
    Recorder* add(const std::string& name, int priority, bool claims, bool swallows) {
        auto* r = new Recorder(name, &log, claims);
        // Hands the creator's reference to the pool, so after the next frame only the registration
        // keeps the recorder alive. A test that uses the pointer after a frame must still have it
        // registered.
        r->autorelease();
        td().addTargetedDelegate(r, priority, swallows);
        return r;
    }
    void tap(int id = 1) {
        td().touchBegan(id, eng::Point(10, 10));
        td().touchMoved(id, eng::Point(12, 10));
        td().touchEnded(id, eng::Point(12, 10));
    }
    Log log;
};

TEST_F(TouchTest, PriorityOrderClaimingAndSwallowing) {
    struct Case {
        const char* what;
        // Only m20000 and m129 vary. m20001 and m128 never claim, so their swallow flag has no
        // effect: swallowing needs a claim first.
        bool claim20000, swallow20000, claim129;
        Log expected;
    };
    // In the last case m20000 claims without swallowing, so m129 is still asked. It claims and
    // swallows, so m128 never sees the began, and moved and ended then go to the two claimants in
    // priority order.
    const Case cases[] = {
        {"nobody claims: every handler sees the began, lowest value first",
         false,
         true,
         false,
         {"m20001:began", "m20000:began", "m129:began", "m128:began"}},
        {"the message box claims and swallows: the handlers after it see nothing",
         true,
         true,
         false,
         {"m20001:began", "m20000:began", "m20000:moved", "m20000:ended"}},
        {"a claim without swallowing lets later handlers claim too",
         true,
         false,
         true,
         {"m20001:began", "m20000:began", "m129:began", "m20000:moved", "m129:moved", "m20000:ended", "m129:ended"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // The recorders of the case before are still registered and would write into the same log.
        td().removeAllDelegates();
        // Registered out of order on purpose.
        add("m128", -128, false, true);
        add("m129", -129, c.claim129, true);
        add("m20000", -20000, c.claim20000, c.swallow20000);
        add("m20001", -20001, false, true);
        tap();
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(TouchTest, EqualPrioritiesGoToTheLaterRegisteredFirstAndPriorityCanChange) {
    add("first", -128, false, true);
    Recorder* second = add("second", -128, false, true);
    add("low", -20000, false, true);
    td().touchBegan(1, eng::Point());
    EXPECT_EQ(log, (Log{"low:began", "second:began", "first:began"}));

    log.clear();
    // Nobody claimed touch 1, so its end adds nothing to the log just cleared.
    td().touchEnded(1, eng::Point());
    // Going from -128 to -30000 puts second below low's -20000, so it is asked first from the next
    // touch on.
    td().setPriority(-30000, second);
    EXPECT_EQ(td().getPriority(second), -30000);
    td().touchBegan(2, eng::Point());
    EXPECT_EQ(log, (Log{"second:began", "low:began", "first:began"}));
}

TEST_F(TouchTest, HandlerRemovedDuringDispatchIsNotCalledAfterwards) {
    Recorder* early = add("early", -200, false, true);
    // Claims without swallowing, so the dispatch would go on to late. Its absence from the log is
    // then due to the removal and not to a swallowed touch.
    Recorder* claimant = add("claimant", -150, true, false);
    Recorder* late = add("late", -100, false, true);
    early->onBegan = [&] { td().removeDelegate(late); };
    td().touchBegan(1, eng::Point());
    EXPECT_EQ(log, (Log{"early:began", "claimant:began"}));

    // A claimant removed mid-touch hears nothing more of it.
    log.clear();
    td().removeDelegate(claimant);
    td().touchMoved(1, eng::Point(1, 1));
    td().touchEnded(1, eng::Point(1, 1));
    EXPECT_TRUE(log.empty());
    // Only early is left: late went during the began, claimant after it.
    EXPECT_EQ(td().handlerCount(), 1u);
}

TEST_F(TouchTest, HandlerAddedDuringDispatchJoinsFromTheNextTouch) {
    Recorder* adder = add("adder", -10, false, true);
    adder->onBegan = [&] {
        adder->onBegan = nullptr;
        add("newcomer", -100, false, true);  // would come first if added at once
    };
    td().touchBegan(1, eng::Point());
    td().touchEnded(1, eng::Point());
    // At -100 the newcomer sorts before the adder at -10, yet it is missing here: a registration
    // made during a dispatch waits until that dispatch is over.
    EXPECT_EQ(log, (Log{"adder:began"}));
    log.clear();
    td().touchBegan(2, eng::Point());
    EXPECT_EQ(log, (Log{"newcomer:began", "adder:began"}));
}

TEST_F(TouchTest, RegisteredHandlerKeepsItsDelegateAlive) {
    bool freed = false;
    // Leaves two references, one in the pool and one held by the registration. The frame drops the
    // first and removeDelegate the second, which frees the recorder at once.
    Recorder* r = add("r", 0, false, true);
    r->freed = &freed;
    frame();  // the pool drops the creator's reference
    EXPECT_FALSE(freed);
    td().removeDelegate(r);
    EXPECT_TRUE(freed);
}

TEST_F(TouchTest, DelegateRemovingItselfInItsOwnHandlerStaysAliveUntilTheDispatchEnds) {
    bool freed = false;
    Recorder* r = add("self", 0, true, true);
    r->freed = &freed;
    // Empties the pool, so the registration holds the last reference when the handler removes
    // itself. Without this frame the pool would keep the recorder alive and the check inside the
    // handler would prove nothing.
    frame();
    r->onBegan = [&] {
        td().removeDelegate(r);
        // onTouchBegan is still running on this object and reads claims_ after the hook returns,
        // so the dispatcher has to hold on to it until then.
        EXPECT_FALSE(freed);
    };
    td().touchBegan(1, eng::Point());
    EXPECT_TRUE(freed);
    td().touchEnded(1, eng::Point());  // nothing left to call
    EXPECT_EQ(log, (Log{"self:began"}));
}

// Claims each touch it is offered, so the counters tell which layer was asked first.
class TouchLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(TouchLayer)
    int began = 0;
    int backs = 0;
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++began;
        return true;
    }
    void keyBackClicked() override { ++backs; }
};

// Overrides the getter as a dialog base does; registration must use it.
class FixedPriorityLayer : public TouchLayer {
public:
    ENG_CREATE_FUNC(FixedPriorityLayer)
    int getTouchPriority() const override { return -10128; }
};

TEST_F(TouchTest, LayersRegisterWhileOnScreenAtTheirPriorityAndHiddenOnesStillTakeTouches) {
    auto* scene = eng::Scene::create();
    auto* overlay = TouchLayer::create();
    overlay->setTouchEnabled(true);
    overlay->setTouchPriority(100);
    overlay->setVisible(false);  // a hidden overlay still swallows
    auto* dialog = FixedPriorityLayer::create();
    dialog->setTouchEnabled(true);
    dialog->setKeypadEnabled(true);
    overlay->setKeypadEnabled(true);
    scene->addChild(overlay);
    scene->addChild(dialog);
    // Enabling touches on a layer that is not yet on screen registers nothing; that happens once
    // the scene runs.
    EXPECT_FALSE(td().isRegistered(overlay));
    director()->runWithScene(scene);
    frame();
    EXPECT_EQ(td().getPriority(overlay), 100);
    EXPECT_EQ(td().getPriority(dialog), -10128);

    tap();
    // -10128 comes before 100, so the dialog is asked first and swallows the touch, and the
    // overlay gets nothing.
    EXPECT_EQ(dialog->began, 1);
    EXPECT_EQ(overlay->began, 0);
    // Keeps the dialog alive after the scene lets go of it, because its counters are read at the
    // end; the release there matches this.
    dialog->retain();
    dialog->removeFromParent();  // leaving the screen unregisters
    tap(2);
    EXPECT_EQ(overlay->began, 1);

    // The overlay moves ahead of everything while it waits.
    add("menu", -128, true, true);
    // The overlay is already registered, so the new priority has to move its handler. -228 comes
    // before the menu's -128, and the empty log shows that the menu was never asked.
    overlay->setTouchPriority(-228);
    tap(3);
    EXPECT_EQ(overlay->began, 2);
    EXPECT_TRUE(log.empty());

    // Back key: every layer with keys enabled that is on screen.
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(overlay->backs, 1);
    EXPECT_EQ(dialog->backs, 0);
    dialog->release();
}

}  // namespace
