// The relief-money dialog in each of its situations, and the promotion-gift
// result.
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "hall_ui/WelfareLayer.h"
#include "hall_ui/tests/LobbyTest.h"

namespace {

// Counts applications, so a test can tell a button that applied for relief money from one that
// merely closed the dialog.
class CountingApplicant : public WelfareListener {
public:
    void OnApplyWelfare() override { ++applications; }
    int applications = 0;
};

class WelfareTest : public lobbytest::LobbyTest {
protected:
    // Gives each call its own owner layer, so the tag lookup in shown() sees just the dialog
    // opened last. The state is the varying argument; the others stay fixed. Returns null when the
    // dialog cannot be created.
    WelfareLayer* open(int state) {
        owner_ = eng::Layer::create();
        runWith(owner_);
        // Switched off before the dialog exists, so that finding it on after a close shows that
        // closing turned it on.
        owner_->setKeypadEnabled(false);
        WelfareLayer* dialog = WelfareLayer::create(state, 1000, 3000, 2, 9, 3, 2);
        if (!dialog) return nullptr;
        dialog->setWelfareListener(&applicant_);
        owner_->addChild(dialog, WelfareLayer::kZInLobby, WelfareLayer::kTagInLobby);
        return dialog;
    }
    static std::string labelText(eng::Node* node) {
        auto* l = dynamic_cast<eng::Label*>(node);
        return l ? l->getString() : "<none>";
    }
    // Relies on the background having tag 0 and on the menu holding its close item first; neither
    // step is checked for null.
    static eng::Node* closeItem(WelfareLayer* dialog) {
        eng::Node* background = dialog->getChildByTag(0);
        return background->getChildByTag(WelfareLayer::kTagCloseMenu)->getChildren().front();
    }
    // Asks the owner by tag and not the dialog pointer, so it can be called after the dialog has
    // closed.
    bool shown() const { return owner_->getChildByTag(WelfareLayer::kTagInLobby) != nullptr; }

    CountingApplicant applicant_;
    eng::Layer* owner_ = nullptr;
};

TEST_F(WelfareTest, EachStateShowsItsTextAndOnlyStateZeroApplies) {
    struct Case {
        int state;
        const char* textId;
        const char* buttonId;
        int applications;
    };
    // States 5 and -1 lie outside 0 to 3 and expect the same text and button as state 2.
    const Case cases[] = {
        {0, "HLS_WELFARE_SATISFIED", "HLS_WELFARE_RECEIVE", 1},
        {1, "HLS_WELFARE_UNSATISEFIED", "HLS_INFODIALOG_OK", 0},
        {2, "HLS_WELFARE_USEDUP", "HLS_INFODIALOG_OK", 0},
        {3, "HLS_WELFARE_TIMES_OVERFLOW", "HLS_INFODIALOG_OK", 0},
        {5, "HLS_WELFARE_USEDUP", "HLS_INFODIALOG_OK", 0},
        {-1, "HLS_WELFARE_USEDUP", "HLS_INFODIALOG_OK", 0},
    };
    for (const Case& c : cases) {
        // The applicant outlives each pass, so without this the one application of state 0 would
        // still be counted in state 1.
        applicant_.applications = 0;
        WelfareLayer* dialog = open(c.state);
        ASSERT_NE(dialog, nullptr) << c.state;
        EXPECT_EQ(labelText(dialog->getChildByTag(WelfareLayer::kTagStateText)), text(c.textId)) << c.state;
        eng::Node* button = dialog->getChildByTag(WelfareLayer::kTagButton);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(labelText(button->getChildByTag(WelfareLayer::kTagButtonTitle)), text(c.buttonId)) << c.state;
        if (c.state == 0 || c.state == 1) {
            EXPECT_TRUE(testsupport::saveGalleryShot(c.state == 0 ? "welfare_may_receive" : "welfare_not_satisfied"));
        }
        tap(worldCenterOf(button));
        EXPECT_EQ(applicant_.applications, c.applications) << c.state;
        EXPECT_FALSE(shown()) << "the button always closes the dialog, state " << c.state;
        EXPECT_TRUE(owner_->isKeypadEnabled()) << "the lobby's back key comes back";
    }
}

TEST_F(WelfareTest, AnUnclickableDialogKeepsItsCloseAndBackKeyShut) {
    WelfareLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    dialog->setClickable(false);
    tap(worldCenterOf(closeItem(dialog)));
    dialog->keyBackClicked();
    EXPECT_TRUE(shown());
    tap(eng::Point(20, 20));
    EXPECT_TRUE(shown()) << "a touch outside goes nowhere";

    dialog->setClickable(true);
    dialog->keyBackClicked();
    EXPECT_FALSE(shown());
    // The back key has closed the first dialog, so the close item needs a new one.
    dialog = open(2);
    ASSERT_NE(dialog, nullptr);
    tap(worldCenterOf(closeItem(dialog)));
    EXPECT_FALSE(shown());
    EXPECT_EQ(applicant_.applications, 0);
}

TEST_F(WelfareTest, PromotionResultShowsGrantedOrNot) {
    for (bool granted : {true, false}) {
        owner_ = eng::Layer::create();
        runWith(owner_);
        dituiDialog* dialog = dituiDialog::create(granted);
        ASSERT_NE(dialog, nullptr);
        owner_->addChild(dialog, dituiDialog::kZInLobby, dituiDialog::kTagInLobby);
        EXPECT_EQ(labelText(dialog->getChildByTag(dituiDialog::kTagText)),
                  text(granted ? "HLS_ROOM_DITUI_SUCCEED" : "HLS_ROOM_DITUI_FAILED"));
        if (granted) {
            EXPECT_TRUE(testsupport::saveGalleryShot("promotion_granted"));
        }
        tap(eng::Point(640, 360));
        EXPECT_EQ(owner_->getChildByTag(dituiDialog::kTagInLobby), dialog) << "a touch on it changes nothing";
        // Comes to (1045, 595), which is 405 and 235 away from the tap before it.
        tap(eng::Point(640 + 450 - 25 - 20, 360 + 280 - 25 - 20));
        EXPECT_EQ(owner_->getChildByTag(dituiDialog::kTagInLobby), nullptr) << "the close item";
    }
}

}  // namespace
