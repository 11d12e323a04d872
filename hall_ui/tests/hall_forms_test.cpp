// The login panel with the remembered accounts, the hall's confirmation
// box, the sign-up scene's local rules and the password reset scene's.
#include "core/DropDownBox.h"
#include "core/RadioMenu.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "engine/Menu.h"
#include "engine/ui/WebView.h"
#include "hall_ui/CustomHelpScene.h"
#include "hall_ui/LoginLayer.h"
#include "hall_ui/QuickSignupResultDialog.h"
#include "hall_ui/ResetPwdScene.h"
#include "hall_ui/SignupScene.h"
#include "hall_ui/tests/LobbyTest.h"

namespace lobbytest {
namespace {

// Turns every callback into one string in arrival order, so a test can compare the whole sequence
// of reports with a single vector. The text is copied into std::string at once, so nothing depends
// on how long the passed pointers live.
class RecordingLogin : public OnLoginLayerListener {
public:
    void onLoginClicked(const char* name, const char* password) override {
        calls.push_back(std::string("login:") + name + "/" + password);
    }
    void onSignUpClicked() override { calls.push_back("signup"); }
    void onQuickSignUpClicked() override { calls.push_back("quick"); }
    void onLostPwdClicked(const char* name) override { calls.push_back(std::string("lost:") + name); }
    std::vector<std::string> calls;
};

using HallFormsTest = LobbyTest;

// Needs a running scene, so each test calls runWith first. The panel gets the address of a
// listener on the test's stack, which therefore has to outlive every tap and callback on the
// panel.
LoginLayer* showPanel(RecordingLogin* listener) {
    LoginLayer* panel = LoginLayer::create();
    panel->setTouchPriority(RoomScene::kLoginLayerPriority);
    panel->setListener(listener);
    eng::Director::getInstance()->getRunningScene()->addChild(panel, 5);
    return panel;
}

TEST_F(HallFormsTest, TheLoginPanelOpensWithTheLastUsersAccount) {
    remember("alpha", 1, true, "alphapw");
    remember("gamma", 3, false, "");
    remember("beta", 2, true, "betapw1");
    // Repeating gamma after beta makes gamma the most recent account again, so the panel has to
    // follow the latest use and not the order in which names first appeared.
    remember("gamma", 3, false, "");
    runWith(eng::Layer::create());
    RecordingLogin listener;
    LoginLayer* panel = showPanel(&listener);
    EXPECT_STREQ(panel->getNameBox()->getText(), "gamma");
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "") << "saved without its password";
    // These two priorities are plain numbers, not offsets from the constant used in showPanel, so
    // a shift of either the constant or the panel's own offsets fails here. The arrow sits one
    // below the name box.
    EXPECT_EQ(panel->getNameBox()->getTouchPriority(), -131);
    EXPECT_EQ(panel->getArrowDown()->getTouchPriority(), -132);
    EXPECT_TRUE(panel->getArrowDown()->isVisible());
    EXPECT_FALSE(panel->getArrowUp()->isVisible());

    // Typing a remembered name fills its saved password; another name empties it.
    panel->getNameBox()->enterText("beta");
    // The password is checked only after return has ended the entry; enterText alone is not
    // expected to fill it.
    panel->getNameBox()->pressReturn();
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "betapw1");
    panel->getNameBox()->enterText("stranger");
    panel->getNameBox()->pressReturn();
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "");

    // The buttons report to the listener with what the boxes hold.
    panel->getNameBox()->setText("beta");
    // Differs on purpose from the saved "betapw1": the report "login:beta/typed12" can then only
    // come from what the box holds, not from the remembered account.
    panel->getPasswordBox()->setText("typed12");
    tap(worldCenterOf(panel->getChildByTag(LoginLayer::kTagLogin)));
    tap(worldCenterOf(panel->getChildByTag(LoginLayer::kTagSignup)));
    tap(worldCenterOf(panel->getChildByTag(LoginLayer::kTagQuickSignup)));
    // The tagged node is a container here, so the tap aims at its first child; front() needs that
    // child to exist.
    tap(worldCenterOf(panel->getChildByTag(LoginLayer::kTagLostPassword)->getChildren().front()));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"login:beta/typed12", "signup", "quick", "lost:beta"}));
    // Four taps must leave exactly these four event numbers in this order, so a missing, doubled
    // or reordered report fails.
    EXPECT_EQ(games_.events, (std::vector<int>{14, 9, 10, 7}));
}

TEST_F(HallFormsTest, TheAccountListOpensClosesAndDeletes) {
    remember("alpha", 1, true, "alphapw");
    remember("beta", 2, true, "betapw1");
    remember("gamma", 3, true, "gammapw");
    runWith(eng::Layer::create());
    RecordingLogin listener;
    LoginLayer* panel = showPanel(&listener);
    EXPECT_STREQ(panel->getNameBox()->getText(), "gamma");
    tap(worldCenterOf(panel->getArrowDown()));
    DropDownBox* list = panel->getList();
    // Stops the test before the list is dereferenced if the tap did not open it.
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(panel->getArrowDown()->isVisible());
    EXPECT_TRUE(panel->getArrowUp()->isVisible());
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->getTouchPriority(), RoomScene::kLoginLayerPriority - 4);
    const eng::EditBox* name = panel->getNameBox();
    // The name box is placed by its centre and the list by its lower left corner. For a box at x
    // 400 that is 200 wide, the list must start at 300, flush with the box's left edge.
    EXPECT_FLOAT_EQ(list->getPositionX(), name->getPositionX() - name->getContentSize().width / 2);
    // Position plus height is the list's top edge, which must hang 30 below the centre of the name
    // box whatever the number of rows.
    EXPECT_FLOAT_EQ(list->getPositionY() + list->getContentSize().height, name->getPositionY() - 30);
    testsupport::saveGalleryShot("login_panel_accounts");

    // Deleting another account leaves the boxes; deleting the shown one
    // refills them from what is left.
    panel->onDeleteItemName("alpha");
    EXPECT_STREQ(panel->getNameBox()->getText(), "gamma");
    // The store is changed before the panel is told, because the panel refills its boxes from the
    // accounts that remain.
    UserData::deleteUser("gamma");
    panel->onDeleteItemName("gamma");
    // Alpha and beta are both still saved, and the test leaves open which one is shown: the name
    // only has to be neither the deleted one nor empty.
    EXPECT_STRNE(panel->getNameBox()->getText(), "gamma");
    EXPECT_STRNE(panel->getNameBox()->getText(), "");
    UserData::deleteUser("alpha");
    UserData::deleteUser("beta");
    // The name must match the one being deleted, or the handler would leave the boxes alone. With
    // the store now empty, the refill has nothing to take and both boxes end up empty.
    panel->getNameBox()->setText("beta");
    panel->onDeleteItemName("beta");
    EXPECT_STREQ(panel->getNameBox()->getText(), "");
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "");

    // A chosen row fills the boxes and closes the list.
    panel->onDropDownBox("alpha", true, "alphapw");
    EXPECT_STREQ(panel->getNameBox()->getText(), "alpha");
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "alphapw");
    EXPECT_TRUE(panel->getArrowDown()->isVisible());
    // Opens and closes the list once more through the arrows, this time with no account saved.
    tap(worldCenterOf(panel->getArrowDown()));
    tap(worldCenterOf(panel->getArrowUp()));
    EXPECT_EQ(panel->getList(), nullptr);
    EXPECT_TRUE(panel->getArrowDown()->isVisible());
}

TEST_F(HallFormsTest, ADeleteInTheListForgetsTheAccountAndRefillsTheBoxes) {
    remember("alpha", 1, true, "alphapw");
    remember("beta", 2, true, "betapw1");
    runWith(eng::Layer::create());
    RecordingLogin listener;
    LoginLayer* panel = showPanel(&listener);
    EXPECT_STREQ(panel->getNameBox()->getText(), "beta");
    tap(worldCenterOf(panel->getArrowDown()));
    DropDownBox* list = panel->getList();
    ASSERT_NE(list, nullptr);
    // The delete button of the row that shows "beta".
    eng::Node* table = list->getChildByTag(DropDownBox::kTagTable);
    ASSERT_NE(table, nullptr);
    // Stays null unless the walk finds the row, which the assertion after the walk relies on.
    eng::Node* betaDelete = nullptr;
    // A std::function and not auto, because the lambda calls itself by name; capturing by
    // reference lets it see both itself and betaDelete.
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
        for (eng::Node* c : n->getChildren()) {
            // A row is recognised as the node whose tagged child is a label. The cast gives null
            // for a missing child or another type, so other nodes are passed over, and the delete
            // button is taken from the same node as the matching name.
            if (auto* label = dynamic_cast<eng::Label*>(c->getChildByTag(DropDownBox::kTagRowName)))
                if (label->getString() == "beta") betaDelete = c->getChildByTag(DropDownBox::kTagRowDelete);
            walk(c);
        }
    };
    walk(table);
    ASSERT_NE(betaDelete, nullptr);
    // Unlike the direct handler calls in the test before, this goes through the real button, so
    // the store, the boxes and the list are all checked after one tap.
    tap(worldCenterOf(betaDelete));
    int count = 0, last = 0;
    // Sized for the largest number of accounts, since getUserList20 gets no length to stop at.
    // Only the count is checked afterwards.
    _tagUSERLIST_USER20 users[UserData::kMaxAccounts] = {};
    UserData::getUserList20(count, last, users);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(panel->getNameBox()->getText(), "alpha");
    EXPECT_STREQ(panel->getPasswordBox()->getText(), "alphapw");
    // Asks the panel again instead of using the earlier pointer, so the check holds whether the
    // list is kept or rebuilt after a delete.
    ASSERT_NE(panel->getList(), nullptr);
    EXPECT_EQ(panel->getList()->getCount(), 1);
}

TEST_F(HallFormsTest, TheConfirmationBoxShowsOneOrTwoButtons) {
    runWith(eng::Layer::create());
    // No negative listener and an empty second caption give the one-button form. The second button
    // still exists but is hidden, and the first moves to the middle.
    LoginInfoDialog* one = LoginInfoDialog::create("text", OnPositiveClickListener::create(), nullptr, "OK", "");
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->getNegativeButton()->isVisible());
    // With the anchor in the middle, the position compared next is the button's centre: (640,
    // 305).
    EXPECT_EQ(one->getPositiveButton()->getAnchorPoint(), eng::Point(0.5f, 0.5f));
    EXPECT_EQ(one->getPositiveButton()->getPosition(), eng::Point(640, 360 - 55));
    EXPECT_EQ(one->getPositiveButton()->getTouchPriority(), -20256);
    LoginInfoDialog* two = LoginInfoDialog::create("text", OnPositiveClickListener::create(),
                                                   OnNegativeClickListener::create(), "Yes", "No");
    EXPECT_TRUE(two->getNegativeButton()->isVisible());
    // Two buttons stand 45 to either side of x 640, at 595 and 685, on the same height as the
    // single one.
    EXPECT_EQ(two->getPositiveButton()->getPosition(), eng::Point(640 - 45, 360 - 55));
    EXPECT_EQ(two->getNegativeButton()->getPosition(), eng::Point(640 + 45, 360 - 55));
    // Without its pictures it is not made.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::FileUtils::getInstance()->setSearchPaths({"nowhere"});
    EXPECT_EQ(LoginInfoDialog::create("text", nullptr, nullptr, "", ""), nullptr);
}

TEST_F(HallFormsTest, TheQuickSignUpResultShowsTheAccountAndEitherButtonCloses) {
    runWith(eng::Layer::create());
    // The first pass closes the dialog with the next-time button, the second with the modify-now
    // button.
    for (bool next : {true, false}) {
        QuickSignupResultDialog* result =
            QuickSignupResultDialog::create(OnPositiveClickListener::create(), OnNegativeClickListener::create());
        ASSERT_NE(result, nullptr);
        director()->getRunningScene()->addChild(result, 1000, RoomScene::kTagQuickSignupResult);
        result->setAccountAndPwd("guest5000", "pw5000x");
        EXPECT_EQ(result->getAccountLabel()->getString(), formatTextId("HLS_QUICK_SINGUP_ACCOUNT", {"guest5000"}));
        EXPECT_EQ(result->getPasswordLabel()->getString(), formatTextId("HLS_QUICK_SINGUP_PWD", {"pw5000x"}));
        if (next) testsupport::saveGalleryShot("quick_signup_result");
        tap(worldCenterOf(next ? result->getNextTimeButton() : result->getModifyNowButton()));
        // Looks for the dialog by its tag in the scene, since the pointer may no longer be valid
        // once the dialog has closed itself.
        EXPECT_EQ(director()->getRunningScene()->getChildByTag(RoomScene::kTagQuickSignupResult), nullptr);
    }
    // One event per pass: 12 for the next-time button, then 11 for the modify-now button.
    EXPECT_EQ(games_.events, (std::vector<int>{12, 11}));
}

class SignupRulesTest : public LobbyTest {
protected:
    // Runs a frame between starting the scene and looking it up, so that the scene is the one
    // showing. The result can be null, so a caller should check it before use.
    SignupScene* runSignup() {
        director()->runWithScene(SignupScene::scene());
        frame();
        return shown<SignupScene>();
    }
};

TEST_F(SignupRulesTest, TheSignUpScreenRefusesLocallyAndSendsNothing) {
    SignupScene* signup = runSignup();
    ASSERT_NE(signup, nullptr);
    testsupport::saveGalleryShot("signup");
    EXPECT_EQ(signup->getAgreementToggle()->getSelectedIndex(), 1u);
    // The starting choice is fixed here so that the tap on the woman item at the end is a real
    // change.
    EXPECT_EQ(signup->getSexMenu()->getSelectedItem(), signup->getManItem());
    struct Case {
        const char* name;
        std::string message;
    };
    const std::string limit = formatTextId("HLS_NAMELEN_LIMIT", {4, 16});
    // The first two names miss the range of 4 to 16 by one: 3 and 17 characters. The other three
    // have 5 characters, so their length passes and only the underscore at an end or the space can
    // cause the refusal.
    const Case names[] = {{"abc", limit},
                          {"abcdefghijklmnopq", limit},
                          {"_abcd", text("HLS_UNDERLINE_LIMIT")},
                          {"abcd_", text("HLS_UNDERLINE_LIMIT")},
                          {"ab cd", text("HLS_CHECK_USERNAME")}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's box, so the text read below belongs to this name.
        signup->removeChildByTag(BaseScene::kTagMessageBox);
        signup->getNameBox()->setText(c.name);
        signup->menuCheckUserName(nullptr);
        EXPECT_EQ(boxText(signup), c.message);
        ASSERT_NE(signup->getChildByTag(BaseScene::kTagMessageBox), nullptr);
        EXPECT_EQ(signup->getChildByTag(BaseScene::kTagMessageBox)->getZOrder(), 100);
        EXPECT_FALSE(signup->isNameCheckMarked());
    }
    // A password outside letters and digits is refused when its box is left.
    signup->getNameBox()->setText("goodname");
    signup->removeChildByTag(BaseScene::kTagMessageBox);
    // Eight characters with a single "#", so the character rule is what refuses it. The box must
    // also be emptied, not just reported.
    signup->getPasswordBox()->enterText("abc#12x9");
    signup->getPasswordBox()->pressReturn();
    EXPECT_EQ(boxText(signup), text("HLS_SIGNUP_PWD_CANNOT_INPUT"));
    EXPECT_STREQ(signup->getPasswordBox()->getText(), "");
    // A free name with a weak password: the password's message, no sign-up.
    signup->removeChildByTag(BaseScene::kTagMessageBox);
    signup->getPasswordBox()->setText("goodname");
    // Calls the handler for a free name directly, in place of a reply to a name query. The
    // password equals the name, so the password rule has to stop the sign-up at this point.
    signup->onQueryUserNameObjectNotExsit();
    EXPECT_EQ(boxText(signup), text("HLS_PWD_SAME_USERNAME"));
    // The woman item changes the sex sent; the radio menu keeps one choice.
    signup->removeChildByTag(BaseScene::kTagMessageBox);
    tap(worldCenterOf(signup->getWomanItem()));
    EXPECT_EQ(signup->getSexMenu()->getSelectedItem(), signup->getWomanItem());
}

TEST_F(SignupRulesTest, TheAgreementPageHidesOnTheBackKey) {
    SignupScene* signup = runSignup();
    signup->menuPrivacyCallback(nullptr);
    ASSERT_TRUE(signup->getWebView()->isVisible());
    EXPECT_EQ(signup->getWebView()->getURL(), SignupScene::agreementUrl());
    // Checks only the page and its query, so the test does not depend on the host in front of
    // them.
    EXPECT_NE(SignupScene::agreementUrl().find("/agreement.html?mode=1"), std::string::npos);
    // Sent through the dispatcher rather than to the scene, so the scene's registration for the
    // back key is covered too.
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_FALSE(signup->getWebView()->isVisible());
    EXPECT_EQ(shown<SignupScene>(), signup) << "the scene stays";
}

TEST_F(SignupRulesTest, ThePasswordResetScreenChecksBothEntries) {
    // Puts a plain scene under the reset scene, giving a stack of two for the support button to
    // clear at the end.
    director()->runWithScene(eng::Scene::create());
    frame();
    director()->pushScene(ResetPwdScene::scene(""));
    frame();
    auto* reset = shown<ResetPwdScene>();
    ASSERT_NE(reset, nullptr);
    EXPECT_STREQ(reset->getNameBox()->getText(), "");
    testsupport::saveGalleryShot("password_reset");
    struct Case {
        const char* name;
        const char* password;
        std::string message;
    };
    // Each row is meant for one check. "player" with "player" also satisfies the contained-in-name
    // rule, so the expected message requires equality to be tested first. In the third row
    // "player" lies inside "player77" and its 6 characters pass the length rule; "ab12" has 4 and
    // falls below the minimum of 6.
    const Case cases[] = {
        {"", "abcdef12", text("HLS_NAMELEN_EMPTY")},
        {"player", "player", text("HLS_PWD_SAME_USERNAME")},
        {"player77", "player", text("HLS_PWD_IN_USERNAME")},
        {"player", "ab12", formatTextId("HLS_PASSWORDLEN_LIMIT", {6, 16})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        reset->removeChildByTag(BaseScene::kTagMessageBox);
        reset->getNameBox()->setText(c.name);
        reset->getPasswordBox()->setText(c.password);
        // Serves as a probe: the flag is set before each submit, and finding it still set
        // afterwards is taken as proof that the refusal came before anything was sent. Setting it
        // in every pass keeps the cases independent.
        HallCore::sharedHallCore()->setFlag(HallCore::kFlagReloginAfterReset);
        reset->menuSubmitCallback(nullptr);
        EXPECT_EQ(boxText(reset), c.message);
        ASSERT_NE(reset->getChildByTag(BaseScene::kTagMessageBox), nullptr);
        EXPECT_EQ(reset->getChildByTag(BaseScene::kTagMessageBox)->getZOrder(), 100);
        EXPECT_TRUE(HallCore::sharedHallCore()->hasFlag(HallCore::kFlagReloginAfterReset)) << "nothing was sent";
    }
    // The support button leaves the reset scene and the scene below for the
    // customer-service help.
    reset->menuSupportCallback(nullptr);
    frame();
    ASSERT_NE(shown<CustomHelpScene>(), nullptr);
    EXPECT_EQ(shown<CustomHelpScene>()->getPage(), 0);
    // The stack went from two scenes to one, so the help scene replaced both instead of being
    // pushed on top of them.
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

}  // namespace
}  // namespace lobbytest
