// Hall scene base: waiting overlay, message box, back key, time-out and
// connection errors, and the registration with the hall controller.
#include "core/DialogListeners.h"
#include "core/InfoDialog.h"
#include "core/UnexpectionLayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "hall_ui/RoomScene.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// A menu item that counts its activations.
class CountingItem : public eng::MenuItem {
public:
    // The item has no target or selector, so a tap shows up nowhere but in the overridden
    // activate(). The size and centred anchor give it an area to hit: placed at (640, 360) it
    // covers x 540 to 740 and y 310 to 410.
    static CountingItem* make() {
        auto* item = new CountingItem();
        item->initWithTarget(nullptr, nullptr);
        item->setContentSize(eng::Size(200, 100));
        item->setAnchorPoint(eng::Point(0.5f, 0.5f));
        item->autorelease();
        return item;
    }
    void activate() override { ++activations; }
    int activations = 0;
};

// Puts a fresh RecordingScene on screen for each test. That scene notes the names of its hooks in
// calls instead of acting on them, so a test can check that a hook was reached without leaving the
// scene. The fixture takes no reference of its own to scene_, so a test that replaces the scene
// must not read through it afterwards.
class SceneBaseTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        scene_ = RecordingScene::create();
        runWith(scene_);
    }

    UnexpectionLayer* overlay() const { return scene_->getUnexpectionLayer(); }
    // Asks the spinner child itself, not the overlay: during the start delay the overlay already
    // counts as visible while this is still false.
    bool spinnerShown() const { return overlay()->getChildByTag(UnexpectionLayer::kTagSpinner)->isVisible(); }
    // Looks the box up by its tag on each call, so it turns null once the box has left the scene.
    // Keep no copy of the result across a tap or a key press.
    InfoDialog* box() const { return dynamic_cast<InfoDialog*>(scene_->getChildByTag(BaseScene::kTagMessageBox)); }
    // Goes through the keypad dispatcher rather than calling the scene, so the scene's
    // registration for keys is tested as well.
    void backKey() { director()->getKeypadDispatcher()->dispatchBackClicked(); }

    RecordingScene* scene_ = nullptr;
};

TEST_F(SceneBaseTest, OverlayIsBuiltHiddenAsChildOne) {
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(scene_->getChildByTag(BaseScene::kTagUnexpectionLayer), overlay());
    EXPECT_EQ(overlay()->getZOrder(), 10000);
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_FALSE(scene_->isUnexpectionLayerVisible());
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(overlay()), UnexpectionLayer::kIdlePriority);
    auto* label = dynamic_cast<eng::Label*>(overlay()->getChildByTag(UnexpectionLayer::kTagLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), text("HLS_UNEXPECTION_TIP"));
    EXPECT_EQ(label->getColor(), eng::Color3B(50, 30, 0));
    // The board (600 wide) is centred; the label starts 70 inside its left
    // edge; the spinner (60 wide) sits 139 left of its right edge.
    EXPECT_EQ(overlay()->getChildByTag(UnexpectionLayer::kTagBoard)->getPosition(), eng::Point(640, 360));
    // The board spans x 340 to 940, so the label starts at 340 + 70 = 410. The spinner's left edge
    // is at 940 - 139 = 801, which puts its centre at 801 + 30 = 831.
    EXPECT_EQ(label->getPosition(), eng::Point(410, 360));
    EXPECT_EQ(overlay()->getChildByTag(UnexpectionLayer::kTagSpinner)->getPosition(), eng::Point(831, 360));
    EXPECT_EQ(overlay()->getChildByTag(UnexpectionLayer::kTagSpinner)->getZOrder(), 10001);
}

TEST_F(SceneBaseTest, WaitShowsTheSpinnerAfterItsDelayAndTimesOut) {
    // Both rounds run on the same scene, so the second one also proves that a wait can be started
    // again after a time-out and a closed box.
    for (float timeout : {15.0f, 25.0f}) {
        scene_->showWaitingProcess(1.0f, timeout, 0);
        EXPECT_TRUE(scene_->isUnexpectionLayerVisible());
        EXPECT_EQ(director()->getTouchDispatcher()->getPriority(overlay()), UnexpectionLayer::kWaitingPriority);
        // The two advances bracket the 1 s delay: 0.95 s is just before it and 1.05 s just after.
        advance(0.95);
        EXPECT_FALSE(spinnerShown());
        advance(0.1);
        EXPECT_TRUE(spinnerShown());
        const float before = overlay()->getChildByTag(UnexpectionLayer::kTagSpinner)->getRotation();
        advance(0.5);
        EXPECT_NE(overlay()->getChildByTag(UnexpectionLayer::kTagSpinner)->getRotation(), before) << "it spins";
        if (timeout == 15.0f) {
            EXPECT_TRUE(testsupport::saveGalleryShot("waiting_overlay"));
        }

        // The advances above add up to 1.55 s, taken here as 1.6. With a time-out of 15 this step
        // is 13.3 s and ends at 14.85 s; the next 0.2 s reaches 15.05 s, just past the limit.
        advance(timeout - 1.6 - 0.1);
        EXPECT_EQ(box(), nullptr) << "no time-out before " << timeout << " s";
        advance(0.2);
        EXPECT_FALSE(scene_->isUnexpectionLayerVisible());
        ASSERT_NE(box(), nullptr) << "time-out at " << timeout << " s";
        EXPECT_EQ(box()->getTextLabel()->getString(), text("HLS_DISCONNECTION"));
        EXPECT_NE(dynamic_cast<ConnectErrorListener*>(box()->getPositiveListener()), nullptr);
        // With neither a negative listener nor a cancel button, OK is the one button the user is
        // offered.
        EXPECT_EQ(box()->getNegativeListener(), nullptr);
        EXPECT_EQ(box()->getCancelButton(), nullptr);
        EXPECT_EQ(director()->getTouchDispatcher()->getPriority(overlay()), UnexpectionLayer::kIdlePriority);

        // Its OK leads back to a new lobby.
        tap(eng::Point(640, 247));
        EXPECT_EQ(scene_->calls, std::vector<std::string>{"onConnectErrorPositiveClick"});
        // The check above compares the whole vector, so a name left over from the first round
        // would make the second round fail.
        scene_->calls.clear();
        frame();
    }
}

// The clock reads 0.6 s at the spinner check and 3.6 s at the next, past the 2.5 s at which the
// second start would have ended. The last check is at 15.1 s: past the first time-out, but before
// the 15.5 s that a restarted 15 s timer would need.
TEST_F(SceneBaseTest, SecondStartKeepsTheFirstTimers) {
    scene_->showWaitingProcess(1.0f, 15.0f, 0);
    advance(0.5);
    scene_->showWaitingProcess(0.0f, 2.0f, 0);
    advance(0.1);
    EXPECT_FALSE(spinnerShown()) << "the second start's delay of 0 is ignored";
    advance(3);
    EXPECT_TRUE(scene_->isUnexpectionLayerVisible()) << "the second start's time-out is ignored";
    advance(11.5);
    EXPECT_FALSE(scene_->isUnexpectionLayerVisible());
    EXPECT_NE(box(), nullptr);
}

TEST_F(SceneBaseTest, StopBeforeTheDelayNeverShowsTheSpinner) {
    scene_->hideWaitingProcess();  // nothing running: nothing happens
    EXPECT_FALSE(scene_->isUnexpectionLayerVisible());
    scene_->showWaitingProcess(1.0f, 15.0f, 0);
    advance(0.5);
    scene_->hideWaitingProcess();
    EXPECT_FALSE(scene_->isUnexpectionLayerVisible());
    // This passes both the 1 s delay and the 15 s time-out, so a timer that survived the stop
    // would show itself here.
    advance(20);
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(box(), nullptr) << "a stopped wait never times out";
}

TEST_F(SceneBaseTest, WaitSwallowsEveryTouchFromTheStart) {
    CountingItem* item = CountingItem::make();
    item->setPosition(640, 360);
    eng::Menu* menu = eng::Menu::create(item, nullptr);
    // With the menu at the origin, the item's position inside it is also its position in the
    // scene, where the taps are aimed.
    menu->setPosition(0, 0);
    scene_->addChild(menu);
    tap(eng::Point(640, 360));
    EXPECT_EQ(item->activations, 1);

    scene_->showWaitingProcess(1.0f, 15.0f, 0);
    // The tap comes at once, well inside the 1 s delay, so it is the overlay's waiting priority
    // that takes it and not a visible spinner.
    tap(eng::Point(640, 360));
    EXPECT_EQ(item->activations, 1) << "the screen looks unchanged but the touch is taken";
    scene_->hideWaitingProcess();
    tap(eng::Point(640, 360));
    EXPECT_EQ(item->activations, 2);
}

TEST_F(SceneBaseTest, MessageBoxStaysAboveTheWaitingOverlay) {
    auto* ok = new OnPositiveClickListener();
    scene_->showDialog("text", ok, nullptr);
    // Drops the reference that new gave the test. From here on the box has to keep the listener
    // alive until the tap on OK.
    ok->release();
    // A delay of 0 brings the overlay up fully by the next frame. The tap still has to close the
    // box, so the box must receive touches ahead of an overlay that swallows them.
    scene_->showWaitingProcess(0.0f, 15.0f, 0);
    frame();
    tap(eng::Point(640, 247));
    EXPECT_EQ(box(), nullptr);
}

// One key has three outcomes, tried in a fixed order: a running wait absorbs it, an open box is
// closed by it, and with neither in the way it reaches the scene's onKeyBackClicked.
TEST_F(SceneBaseTest, BackKeyRespectsTheOverlayThenClosesTheBoxThenGoesBack) {
    scene_->showDialog("text", OnPositiveClickListener::create(), nullptr);
    scene_->showWaitingProcess(1.0f, 15.0f, 0);
    backKey();
    EXPECT_NE(box(), nullptr);
    EXPECT_TRUE(scene_->calls.empty());

    scene_->hideWaitingProcess();
    backKey();
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(scene_->calls.empty()) << "closing the box calls no listener";

    backKey();
    EXPECT_EQ(scene_->calls, std::vector<std::string>{"onKeyBackClicked"});
}

TEST_F(SceneBaseTest, SceneOnScreenIsTheHallControllersCurrentScene) {
    HallCore* hall = HallCore::sharedHallCore();
    EXPECT_EQ(hall->getCurrentScene(), scene_);
    RecordingScene* next = RecordingScene::create();
    eng::Scene* other = eng::Scene::create();
    other->addChild(next);
    director()->pushScene(other);
    frame();
    EXPECT_EQ(hall->getCurrentScene(), next);
    // scene_ is not created anew by the pop, so it must register when it comes on screen, not just
    // when it is built.
    director()->popScene();
    frame();
    EXPECT_EQ(hall->getCurrentScene(), scene_);
    // The new scene holds no hall scene, so the controller has to drop its pointer instead of
    // keeping one to a scene that is gone.
    director()->replaceScene(eng::Scene::create());
    frame();
    EXPECT_EQ(hall->getCurrentScene(), nullptr);
}

TEST_F(SceneBaseTest, LostConnectionLogsOutAndOffersTheWayBack) {
    HallCore* hall = HallCore::sharedHallCore();
    // Two flags are set so the test can tell clearing the login from clearing everything.
    hall->setFlags(HallCore::kFlagLoggedOn | HallCore::kFlagVersionChecked);
    scene_->processConnectError();
    EXPECT_FALSE(hall->hasFlag(HallCore::kFlagLoggedOn));
    EXPECT_TRUE(hall->hasFlag(HallCore::kFlagVersionChecked));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getTextLabel()->getString(), text("HLS_DISCONNECTION"));
    EXPECT_NE(dynamic_cast<ConnectErrorListener*>(box()->getPositiveListener()), nullptr);
}

TEST_F(SceneBaseTest, ConnectErrorOkReplacesTheSceneWithANewLobby) {
    // The base behaviour, not the recording scene's.
    class PlainScene : public BaseScene {
    public:
        ENG_CREATE_FUNC(PlainScene)
    };
    PlainScene* plain = PlainScene::create();
    runWith(plain);
    plain->onConnectErrorPositiveClick();
    // The replacement is carried out in the next frame, so the running scene is read after it.
    frame();
    eng::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // The lobby is wrapped: the running scene is a plain container whose single child is the
    // RoomScene.
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<RoomScene*>(running->getChildren().front()), nullptr);
}

TEST_F(SceneBaseTest, ContinueRegistrationRecordsTheEventAndTellsTheUser) {
    scene_->onContinueReg();
    EXPECT_EQ(games_.events, std::vector<int>{79});
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getTextLabel()->getString(), text("HLS_REG_SAME_MACHINE"));
    EXPECT_EQ(box()->getPositiveListener(), nullptr);
}

TEST_F(SceneBaseTest, OverlayWithoutListenerOnlyHidesAtItsTimeOut) {
    UnexpectionLayer* own = UnexpectionLayer::create(nullptr);
    ASSERT_NE(own, nullptr);
    own->setLabelString("paying");
    scene_->addChild(own, 10, 18);
    // Without a delay the board is up at the first check. That check is at 0.05 s, so the next
    // advance ends at 15.05 s, just past the time-out, and with no listener to tell, no box
    // appears.
    own->startUnexpectionAni(0, 15);
    advance(0.05);
    EXPECT_TRUE(own->getChildByTag(UnexpectionLayer::kTagBoard)->isVisible());
    EXPECT_EQ(dynamic_cast<eng::Label*>(own->getChildByTag(UnexpectionLayer::kTagLabel))->getString(), "paying");
    advance(15);
    EXPECT_FALSE(own->isVisible());
    EXPECT_EQ(box(), nullptr);
}

}  // namespace
}  // namespace screens
