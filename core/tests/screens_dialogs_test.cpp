// Dialog base, message box, not-enough-silver box and the listener family.
#include <functional>

#include "core/DialogBase.h"
#include "core/DialogListeners.h"
#include "core/GameConfig.h"
#include "core/InfoDialog.h"
#include "engine/Label.h"
#include "hall_ui/ResetPwdScene.h"
#include "host/HostBridge.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// Made with new and counted by reference, so a test holds its own reference beside the one the box
// takes. That lets it read clicks after the box is gone, and obliges it to call release() at the
// end.
class CountingPositive : public OnPositiveClickListener {
public:
    void onPositiveClick() override { ++clicks; }
    int clicks = 0;
};

class CountingNegative : public OnNegativeClickListener {
public:
    void onNegativeClick() override { ++clicks; }
    int clicks = 0;
};

// A panel below the dialogs that takes every touch that reaches it.
class TouchPanel : public eng::Layer {
public:
    ENG_CREATE_FUNC(TouchPanel)
    bool init() override {
        if (!Layer::init()) return false;
        // Lower numbers are asked first, so -129 puts the panel behind the dialogs tested here at
        // -20000 and -10128. A touch counted by the panel is therefore one that no dialog took.
        setTouchPriority(-129);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++touches;
        // Returning true claims the touch, so a tap is counted once here and goes no further.
        return true;
    }
    int touches = 0;
};

// Puts a RecordingScene and a TouchPanel under one root. The tests open a box on scene_, tap fixed
// points and then read whether the box, a listener or the panel got the touch.
class DialogsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        scene_ = RecordingScene::create();
        eng::Scene* root = runWith(scene_);
        panel_ = TouchPanel::create();
        // The panel hangs on the root and not on scene_, so it never mixes with the children among
        // which boxes are counted and looked up by tag.
        root->addChild(panel_, -1);
        frame();
    }

    // Gives null when no direct child of the scene carries the message box tag, which is how the
    // tests tell that a box has closed.
    InfoDialog* shown() const { return dynamic_cast<InfoDialog*>(scene_->getChildByTag(BaseScene::kTagMessageBox)); }

    // Centre of the box's buttons: OK alone, or Cancel on the left and OK on the right.
    static constexpr eng::Point kOkAlone{640, 247};
    // The pair lies evenly about the single button: 640 + 133 = 773 and 640 - 133 = 507.
    static constexpr eng::Point kOkRight{773, 247};
    static constexpr eng::Point kCancelLeft{507, 247};
    static constexpr eng::Point kOutside{100, 100};
    // Lies on the box but on none of its buttons, while kOutside misses the box altogether.
    static constexpr eng::Point kInsideBox{400, 500};

    RecordingScene* scene_ = nullptr;
    TouchPanel* panel_ = nullptr;
};

TEST_F(DialogsTest, MessageBoxReplacesThePreviousOne) {
    scene_->showDialog("first", nullptr, nullptr);
    scene_->showDialog("second", nullptr, nullptr);
    int boxes = 0;
    // Walks the whole child list, because a lookup by tag yields one node and could not reveal a
    // second box left behind.
    for (eng::Node* child : scene_->getChildren()) boxes += child->getTag() == BaseScene::kTagMessageBox ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->getTextLabel()->getString(), "second");
    EXPECT_EQ(shown()->getZOrder(), BaseScene::kZMessageBox);
    // Black with an alpha of 153 out of 255, so the scene behind is dimmed by 60 percent.
    EXPECT_EQ(shown()->getColor4B(), eng::Color4B(0, 0, 0, 153));
    frame();
    EXPECT_TRUE(testsupport::saveGalleryShot("message_box"));
}

TEST_F(DialogsTest, MessageBoxTakesTouchesBeforeAPanel) {
    CountingPositive* ok = new CountingPositive();
    scene_->showDialog("text", ok, nullptr);
    frame();
    InfoDialog* box = shown();
    ASSERT_NE(box, nullptr);
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    EXPECT_EQ(touches->getPriority(box), -20000);
    // The button stands one step ahead of its own box. In the reverse order the box, which takes
    // touches all over the screen, would also take the tap meant for the button.
    EXPECT_EQ(touches->getPriority(box->getOkButton()), -20001);

    tap(kOutside);
    tap(kInsideBox);
    EXPECT_EQ(panel_->touches, 0);
    EXPECT_EQ(ok->clicks, 0);
    EXPECT_NE(shown(), nullptr) << "a box with a listener closes only through its buttons";

    tap(kOkAlone);
    EXPECT_EQ(ok->clicks, 1);
    EXPECT_EQ(shown(), nullptr);
    // Still zero, so the tap that closed the box did not fall through to the panel as well.
    EXPECT_EQ(panel_->touches, 0);
    frame();
    tap(kOkAlone);
    EXPECT_EQ(panel_->touches, 1) << "with the box gone the panel gets its touches again";
    ok->release();
}

// With both listeners null nobody waits for an answer, so a tap beside the box dismisses it. A tap
// on the box itself leaves it open.
TEST_F(DialogsTest, BoxWithoutListenersClosesOnATouchOutside) {
    scene_->showDialog("text", nullptr, nullptr);
    frame();
    tap(kInsideBox);
    EXPECT_NE(shown(), nullptr);
    tap(kOutside);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(panel_->touches, 0);
}

TEST_F(DialogsTest, EachButtonRunsItsOwnListener) {
    struct Case {
        eng::Point where;
        int positive, negative;
    };
    // Each pass needs a new box and new listeners, since one tap closes the box. Tapping at x 773
    // must give the counts 1 and 0, tapping at x 507 the counts 0 and 1.
    for (const Case& c : {Case{kOkRight, 1, 0}, Case{kCancelLeft, 0, 1}}) {
        auto* ok = new CountingPositive();
        auto* cancel = new CountingNegative();
        scene_->showDialog("text", ok, cancel);
        frame();
        ASSERT_NE(shown(), nullptr);
        ASSERT_NE(shown()->getCancelButton(), nullptr);
        // One reference comes from new and the other is held by the open box.
        EXPECT_EQ(ok->getReferenceCount(), 2u);
        tap(c.where);
        EXPECT_EQ(ok->clicks, c.positive);
        EXPECT_EQ(cancel->clicks, c.negative);
        EXPECT_EQ(shown(), nullptr);
        // The counts are compared after this frame and not straight after the tap, when the closed
        // box may still be alive and holding its references.
        frame();
        // The dialog is gone and has given its references back.
        EXPECT_EQ(ok->getReferenceCount(), 1u);
        EXPECT_EQ(cancel->getReferenceCount(), 1u);
        ok->release();
        cancel->release();
    }
}

TEST_F(DialogsTest, OnlyANegativeListenerShowsOkAloneAndNeverCallsIt) {
    auto* cancel = new CountingNegative();
    scene_->showDialog("text", nullptr, cancel);
    frame();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->getCancelButton(), nullptr);
    // The box keeps the listener although it has no Cancel button to run it from, so it must also
    // give this reference back on closing.
    EXPECT_EQ(cancel->getReferenceCount(), 2u);
    tap(kOutside);
    EXPECT_NE(shown(), nullptr) << "a listener is set: no closing from outside";
    tap(kOkAlone);
    EXPECT_EQ(shown(), nullptr);
    frame();
    EXPECT_EQ(cancel->clicks, 0);
    EXPECT_EQ(cancel->getReferenceCount(), 1u);
    cancel->release();
}

TEST_F(DialogsTest, ButtonTitlesListenersAndPriorities) {
    InfoDialog* box = InfoDialog::create("text", nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    // The label is fetched once and read again after setButtonsTitle, so the new title has to be
    // written into the same label and not into a replacement.
    auto* title = dynamic_cast<eng::Label*>(box->getOkButton()->getChildByTag(InfoDialog::kTagOkTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), text("HLS_INFODIALOG_OK"));
    box->setButtonsTitle("yes", "no");
    EXPECT_EQ(title->getString(), "yes");

    box->setTouchPriority(-500);
    EXPECT_EQ(box->getTouchPriority(), -500);
    // The button follows its box one step ahead: -500 for the box gives -501 for the button.
    EXPECT_EQ(box->getOkButton()->getTouchPriority(), -501);

    auto* listener = new CountingPositive();
    box->setPositiveListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    // Setting the listener that is already set must leave the count at 2. A third reference would
    // never be given back.
    box->setPositiveListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    // Null clears the listener and drops the box's reference, which leaves the one from new.
    box->setPositiveListener(nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();

    // Titles before init: there are no buttons to change.
    InfoDialog bare;
    bare.setButtonsTitle("a", "b");
    EXPECT_EQ(bare.getOkButton(), nullptr);
}

TEST_F(DialogsTest, DepositNotEnoughBoxClosesWithoutListeners) {
    auto* ok = new CountingPositive();
    auto* cancel = new CountingNegative();
    DepositNotDlg* box = DepositNotDlg::create("no silver", ok, cancel);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getCloseButton(), nullptr);
    auto* okTitle = dynamic_cast<eng::Label*>(box->getOkButton()->getChildByTag(InfoDialog::kTagOkTitle));
    auto* cancelTitle = dynamic_cast<eng::Label*>(box->getCancelButton()->getChildByTag(InfoDialog::kTagCancelTitle));
    ASSERT_TRUE(okTitle && cancelTitle);
    EXPECT_EQ(okTitle->getString(), text("HLS_ROOM_SAFEBOX"));
    EXPECT_EQ(cancelTitle->getString(), text("HLS_PAY_DEPOSIT_LAYER_TITLE"));
    EXPECT_STREQ(box->getRightButtonPressSprite(), "all_button_normal.png");
    // Top-right corner 10 left of and 7 below the box's (940, 546.5).
    EXPECT_EQ(box->getCloseButton()->getPosition(), eng::Point(930, 539.5f));

    // A passing value that shows the close button moving along with the box, -600 giving -601. The
    // usual priority is put back before the box goes on screen, so the tap below runs under normal
    // conditions.
    box->setTouchPriority(-600);
    EXPECT_EQ(box->getCloseButton()->getTouchPriority(), -601);
    box->setTouchPriority(InfoDialog::kTouchPriority);
    // The box is added by hand here, so it needs the message box tag for shown() to be able to
    // find it.
    scene_->addChild(box, BaseScene::kZMessageBox, BaseScene::kTagMessageBox);
    frame();
    tap(worldCenterOf(box->getCloseButton()));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(ok->clicks, 0);
    EXPECT_EQ(cancel->clicks, 0);
    // Comparing the whole vector means that closing records event 74 once and nothing else.
    EXPECT_EQ(games_.events, std::vector<int>{74});
    ok->release();
    cancel->release();
}

TEST_F(DialogsTest, DialogBaseIsModalWhileOnScreen) {
    class Modal : public DialogBase {
    public:
        ENG_CREATE_FUNC(Modal)
        bool init() override { return initWithColor(eng::Color4B(0, 0, 0, 100)); }
    };
    Modal* dialog = Modal::create();
    ASSERT_NE(dialog, nullptr);
    // Modal sets no priority itself, so this value comes from DialogBase.
    EXPECT_EQ(dialog->getTouchPriority(), -10128);
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    // Creating the dialog does not register it for touches. That happens when it joins the running
    // scene, and removing it must undo it.
    EXPECT_FALSE(touches->isRegistered(dialog));
    scene_->addChild(dialog);
    EXPECT_EQ(touches->getPriority(dialog), -10128);
    tap(kInsideBox);
    EXPECT_EQ(panel_->touches, 0);
    dialog->removeFromParent();
    EXPECT_FALSE(touches->isRegistered(dialog));
}

TEST_F(DialogsTest, HallListenersForwardToTheirSceneOperation) {
    using Make = std::function<eng::Ref*(BaseScene*)>;
    // The factories return plain Ref because the listeners belong to two families, positive and
    // negative. The text in call is what RecordingScene notes down, with the argument in brackets:
    // 1200 becomes "onMoveDepositPositiveClick(1200)".
    struct Case {
        Make make;
        const char* call;
    };
    const Case cases[] = {
        {[](BaseScene* s) { return ConnectErrorListener::create(s); }, "onConnectErrorPositiveClick"},
        {[](BaseScene* s) { return HardidMismatchListener::create(s); }, "onHardidMismatchPositiveClick"},
        {[](BaseScene* s) { return LogonHardidMismatchListener::create(s); }, "onLogonHardidMismatchPositiveClick"},
        {[](BaseScene* s) { return UpdateListener::create(s); }, "onUpdatePositiveClick"},
        {[](BaseScene* s) { return MoveSafeBoxDeposit::create(s, 1200); }, "onMoveDepositPositiveClick(1200)"},
        {[](BaseScene* s) { return StartupSkyPay::create(s, 5000); }, "onStartupSkyPayPositiveClick(5000)"},
        {[](BaseScene* s) { return DepositOverFlow::create(s, 77); }, "onTransferDepositPositiveClick(77)"},
        {[](BaseScene* s) { return SignupOk::create(s); }, "onSignupOkPositiveClick"},
        {[](BaseScene* s) { return QuickSignupOk::create(s); }, "onQuickSignupOkPositiveClick"},
        {[](BaseScene* s) { return RoomNeedDXXW::create(s, 31); }, "onNeedDXXWPositiveClick(31)"},
        {[](BaseScene* s) { return KickedOff::create(s); }, "onKickedOffPositiveClick"},
        {[](BaseScene* s) { return DepositLimitDaily::create(s, -4); }, "onDepositLimitPositiveClick(-4)"},
        {[](BaseScene* s) { return KeepDeposit::create(s, 9); }, "onKeepDepositPositiveClick(9)"},
        {[](BaseScene* s) { return GameExitListener::create(s); }, "onGameExitButtonClick"},
        {[](BaseScene* s) { return GameContinueListener::create(s); }, "onGameContinueButtonClick"},
        {[](BaseScene* s) { return CloseLoginErrBoxListener::create(s); }, "onCloseLoginErrBoxButtonClick"},
    };
    // Asks the listener which family it belongs to and calls the matching method. One that
    // belonged to both would leave two entries and fail the comparison below.
    auto click = [](eng::Ref* listener) {
        if (auto* p = dynamic_cast<OnPositiveClickListener*>(listener)) p->onPositiveClick();
        if (auto* n = dynamic_cast<OnNegativeClickListener*>(listener)) n->onNegativeClick();
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison sees the calls of this listener alone.
        scene_->calls.clear();
        click(c.make(scene_));
        EXPECT_EQ(scene_->calls, std::vector<std::string>{c.call});
        // Without a scene a click does nothing.
        click(c.make(nullptr));
        EXPECT_EQ(scene_->calls.size(), 1u) << c.call;
    }
    // The two that belong on the Cancel side are negative listeners.
    EXPECT_NE(dynamic_cast<OnNegativeClickListener*>(StartupSkyPay::create(scene_, 1)), nullptr);
    EXPECT_NE(dynamic_cast<OnNegativeClickListener*>(GameContinueListener::create(scene_)), nullptr);
}

TEST_F(DialogsTest, ActiveListenerOpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    eng::HostBridge* host = eng::HostBridge::getInstance();
    // The JNI form of a method that takes one java.lang.String and returns void.
    const char* sig = "(Ljava/lang/String;)V";
    ASSERT_TRUE(host->setMethod(GameConfig::getMainClassName(), "openBrowser", sig, [&](const eng::HostArgs& a) {
        // A call without arguments is noted as an empty string, so it would still show up as an
        // extra entry.
        opened.push_back(a.empty() ? "" : a[0].s);
        return eng::HostValue::null();
    }));
    const char* urls[] = {"http://example.org/page",
                          "HTTPS://example.org/a?b=1",
                          "javascript:alert(1)",
                          "file:///data/data/app/secret",
                          "intent://scan#Intent;end",
                          "ftp://example.org",
                          "http://",
                          "",
                          "https://example.org/\nx",
                          "/relative/path"};
    for (const char* url : urls) ActiveListener::create(url)->onPositiveClick();
    ActiveListener::create(nullptr)->onPositiveClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/page", "HTTPS://example.org/a?b=1"}));
    // The handler writes into the local vector by reference, so it must be gone before the test
    // returns.
    host->removeMethod(GameConfig::getMainClassName(), "openBrowser", sig);
}

TEST_F(DialogsTest, ResetSucceededOkRecordsTheEventAndPopsTheScene) {
    eng::Scene* below = director()->getRunningScene();
    eng::Scene* reset = ResetPwdScene::scene("player");
    director()->pushScene(reset);
    // The pushed scene is looked for after a frame, and so is the one below after the pop.
    frame();
    ASSERT_EQ(director()->getRunningScene(), reset);
    auto* layer = dynamic_cast<ResetPwdScene*>(reset->getChildren().front());
    ASSERT_NE(layer, nullptr);
    ResetPwdSucceed::create(layer)->onPositiveClick();
    frame();
    EXPECT_EQ(director()->getRunningScene(), below);
    EXPECT_EQ(games_.events, std::vector<int>{8});
}

}  // namespace
}  // namespace screens
