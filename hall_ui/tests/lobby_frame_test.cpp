// The lobby's frame: its layout logged on and off, the back key with the
// exit, error and message dialogs (none ever stacks), and the daily local
// tasks.
#include <ctime>

#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "engine/Label.h"
#include "hall_ui/LoginLayer.h"
#include "hall_ui/QuickSignupResultDialog.h"
#include "hall_ui/tests/LobbyTest.h"

namespace lobbytest {
namespace {

// Drives the lobby through the engine's dispatchers and reads the outcome from its child nodes by
// tag. Ending the game is seen as a host call, so a test can press exit and go on.
class LobbyFrameTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // A void answer is registered for terminateProcess, so leaving the game becomes a recorded
        // call that terminations() can count while the test process lives on.
        eng::HostBridge::getInstance()->setResult(GameConfig::getMainClassName(), "terminateProcess", "()V",
                                                  eng::HostValue::null());
    }
    // The tests compare this with absolute numbers, 0 and then 1, so calls recorded by one test
    // must not carry over into the next.
    static std::size_t terminations() {
        return eng::HostBridge::getInstance()
            ->callsOf(GameConfig::getMainClassName(), "terminateProcess", "()V")
            .size();
    }
    // The press enters at the keypad dispatcher rather than at a lobby method, so the order in
    // which dialogs get the key is tested too.
    static void back() { director()->getKeypadDispatcher()->dispatchBackClicked(); }
    // The cast is unchecked: the lobby must hold a label under this tag. Logged off, the label is
    // still there and shows a placeholder text.
    static std::string nameShown(RoomScene* lobby) {
        return static_cast<eng::Label*>(lobby->getChildByTag(RoomScene::kTagNameLabel))->getString();
    }
};

TEST_F(LobbyFrameTest, LaysOutThePlayerBlockLoggedOffAndOn) {
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(nameShown(lobby), text("HLS_NOT_LOGIN"));
    eng::ControlButton* head = lobby->getHeadButton();
    ASSERT_NE(head, nullptr);
    const eng::Size hs = head->getContentSize();
    // Half the head's size plus a margin of 40 and 9. A head of 100 by 80 would sit at (90, 49),
    // and the name below would then be due at (90 + 50 + 4, 49 + 32) = (144, 81).
    EXPECT_EQ(head->getPosition(), eng::Point(hs.width / 2 + 40, hs.height / 2 + 9));
    // A deposit game (the shipped configuration): the name sits 2/5 of the head up.
    eng::Node* name = lobby->getChildByTag(RoomScene::kTagNameLabel);
    EXPECT_EQ(name->getPosition(),
              eng::Point(head->getPositionX() + hs.width / 2 + 4, head->getPositionY() + hs.height * 2 / 5));
    ASSERT_NE(lobby->getDepositLabel(), nullptr);
    EXPECT_EQ(lobby->getLevelLabel(), nullptr);
    eng::ControlButton* start = lobby->getStartButton();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getPosition(), eng::Point(1280 - 35, 27));
    // With the anchor at (1, 0) the position names the button's lower right corner, so the button
    // ends 35 short of the 1280 wide frame whatever its own width.
    EXPECT_EQ(start->getAnchorPoint(), eng::Point(1, 0));
    EXPECT_TRUE(lobby->getChildByTag(RoomScene::kTagOfficialBanner) != nullptr);
    EXPECT_FALSE(lobby->getChildByTag(RoomScene::kTagBackToAreas)->isVisible());
    EXPECT_EQ(games_.events.size(), 0u);
    testsupport::saveGalleryShot("lobby_logged_off");

    // Logged on: a new lobby shows the name; the game info fills the block.
    ICore::sharedCore()->setLastGbName("player");
    // The flag and the account name have to be set before the lobby is built, because the name is
    // expected right after runLobby. The deposit text is only checked after onQueryUserGameInfo
    // has been called.
    HallCore::sharedHallCore()->setFlag(HallCore::kFlagLoggedOn);
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 123456;
    CoreImpl::sharedCoreImpl()->logonResult().nUserType = 1;
    lobby = runLobby(true);
    EXPECT_EQ(nameShown(lobby), "player");
    lobby->onQueryUserGameInfo();
    EXPECT_EQ(lobby->getDepositLabel()->getString(), formatTextId("HLS_ROOM_DESPOIT_NOTITLE", {123456}));
    ASSERT_NE(lobby->getVipDiamond(), nullptr);
    EXPECT_TRUE(lobby->getVipDiamond()->isVisible());
    testsupport::saveGalleryShot("lobby_logged_on");
    // These values live in shared objects, not in the lobby, so they would outlast it if they were
    // not put back.
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 0;
    CoreImpl::sharedCoreImpl()->logonResult().nUserType = 0;
    ICore::sharedCore()->setLastGbName("");
}

TEST_F(LobbyFrameTest, ScoreAndDepositGamesPlaceTheirLines) {
    struct Case {
        bool score, deposit;
        bool levelLabel, depositLabel;
        // For a head 100 high the name is due 40 above the head's position with one line under it,
        // 50 with two lines, and level with it when there is neither.
        float nameRise;  // of the head height
    };
    const Case cases[] = {{false, true, false, true, 0.4f},
                          {true, false, true, false, 0.4f},
                          {true, true, true, true, 0.5f},
                          {false, false, false, false, 0}};
    for (const Case& c : cases) {
        // The trace prints the two switches as digits, score first: "10" is a score game without a
        // deposit.
        SCOPED_TRACE(std::to_string(c.score) + std::to_string(c.deposit));
        // The configuration must be in place before runLobby, since the lobby decides while it is
        // built which labels exist. An absent line is a null pointer, not a hidden label.
        configure({{{"gameconfig", "gametype", "isscoregame"}, c.score},
                   {{"gameconfig", "gametype", "isdepositgame"}, c.deposit}});
        RoomScene* lobby = runLobby();
        EXPECT_EQ(lobby->getLevelLabel() != nullptr, c.levelLabel);
        EXPECT_EQ(lobby->getDepositLabel() != nullptr, c.depositLabel);
        const eng::Node* head = lobby->getHeadButton();
        EXPECT_FLOAT_EQ(lobby->getChildByTag(RoomScene::kTagNameLabel)->getPositionY(),
                        head->getPositionY() + c.nameRise * head->getContentSize().height);
        // Only this combination has both labels. In the other three cases at least one pointer is
        // null and must not be followed.
        if (c.score && c.deposit) {
            EXPECT_LT(lobby->getDepositLabel()->getPositionY(), lobby->getLevelLabel()->getPositionY());
        }
    }
}

TEST_F(LobbyFrameTest, TheExitDialogTogglesAndTheMessageBoxClosesFirst) {
    RoomScene* lobby = runLobby();
    back();
    // The cast gives null both for a missing child and for one of another type, so the assertion
    // below covers the two at once.
    auto* exit = dynamic_cast<LoginInfoDialog*>(lobby->getChildByTag(RoomScene::kTagExitDialog));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->getTextLabel()->getString(), text("HLS_EXIT_CONTENT"));
    EXPECT_TRUE(exit->getNegativeButton()->isVisible());
    EXPECT_EQ(exit->getTouchPriority(), -20128);
    testsupport::saveGalleryShot("lobby_exit_dialog");

    // While it shows, message boxes and the overlay are held back.
    lobby->showDialog("held back", nullptr, nullptr);
    EXPECT_EQ(lobby->getChildByTag(BaseScene::kTagMessageBox), nullptr);
    lobby->showWaitingProcess(0, 15, 0);
    // One frame runs before the check, so an overlay that only turned up on the next step would be
    // noticed as well.
    frame();
    EXPECT_FALSE(lobby->getUnexpectionLayer()->isVisible());
    back();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr) << "a second press removes it";

    // A message box takes the back key first, then the exit dialog comes.
    lobby->showDialog("one", nullptr, nullptr);
    lobby->showDialog("two", nullptr, nullptr);
    // getChildByTag returns a single match and would hide a second box, so the children are
    // counted one by one. The later text wins: "two" replaces "one".
    int boxes = 0;
    for (eng::Node* child : lobby->getChildren()) boxes += child->getTag() == BaseScene::kTagMessageBox;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(boxText(lobby), "two");
    back();
    EXPECT_EQ(lobby->getChildByTag(BaseScene::kTagMessageBox), nullptr);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
    back();
    ASSERT_NE(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);

    // Its exit button ends the process; continue only closes it.
    exit = static_cast<LoginInfoDialog*>(lobby->getChildByTag(RoomScene::kTagExitDialog));
    // The negative button is the one that continues: the dialog goes and no terminateProcess call
    // is recorded. The positive button further down is the one that ends the process.
    tap(worldCenterOf(exit->getNegativeButton()));
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
    EXPECT_EQ(terminations(), 0u);
    back();
    exit = static_cast<LoginInfoDialog*>(lobby->getChildByTag(RoomScene::kTagExitDialog));
    tap(worldCenterOf(exit->getPositiveButton()));
    EXPECT_EQ(terminations(), 1u);
}

TEST_F(LobbyFrameTest, WithTheUpdateErrorABackPressOnlyArmsTheQuitTip) {
    RoomScene* lobby = runLobby();
    back();  // the exit dialog shows; the update error closes it
    lobby->OnCloseLayerWithError("download failed");
    // A second error leaves the first dialog and its text in place, so "download failed" is still
    // expected below. Message boxes behave the other way round and show the latest text.
    lobby->OnErrorDialogShow("again");
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
    int errors = 0;
    for (eng::Node* child : lobby->getChildren()) errors += child->getTag() == RoomScene::kTagUpdateErrorDialog;
    EXPECT_EQ(errors, 1) << "the error dialog is never stacked";
    auto* error = static_cast<LoginInfoDialog*>(lobby->getChildByTag(RoomScene::kTagUpdateErrorDialog));
    EXPECT_EQ(error->getTextLabel()->getString(), "download failed");
    EXPECT_FALSE(error->getNegativeButton()->isVisible());

    back();
    EXPECT_TRUE(lobby->isQuitTipArmed());
    EXPECT_EQ(terminations(), 0u);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
    advance(3.1);
    EXPECT_FALSE(lobby->isQuitTipArmed()) << "the tip disarms after 3 s";
    // The tip had lapsed, so this press arms it again instead of quitting. The last press comes
    // 5.1 s after the first one but 2 s after this one, which shows that the time counts from the
    // latest arming.
    back();
    advance(2.0);
    back();
    EXPECT_EQ(terminations(), 1u) << "a second press within 3 s ends the process";
}

TEST_F(LobbyFrameTest, TheBackKeyClosesTheLobbysPanelsInOrder) {
    RoomScene* lobby = runLobby();
    lobby->createLoginLayer();
    lobby->createLoginLayer();
    int panels = 0;
    for (eng::Node* child : lobby->getChildren()) panels += child->getTag() == RoomScene::kTagLoginLayer;
    EXPECT_EQ(panels, 1);
    // The result dialog is added by hand on top of the login panel. Each press may close just one
    // of them, the result first, and the exit dialog only comes once both are gone.
    QuickSignupResultDialog* result = QuickSignupResultDialog::create(nullptr, nullptr);
    lobby->addChild(result, 1000, RoomScene::kTagQuickSignupResult);
    back();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagQuickSignupResult), nullptr);
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagLoginLayer), nullptr);
    back();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagLoginLayer), nullptr);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
    back();
    EXPECT_NE(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr);
}

TEST_F(LobbyFrameTest, LocalTasksAreDrawnOncePerDay) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    runLobby();
    EXPECT_TRUE(store->getBoolForKey("localConfig"));
    // The default of -1 lies outside the accepted range, so a key that was never written fails the
    // lower bound instead of passing as level 0.
    const int level = store->getIntegerForKey("localUserLevel", -1);
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 2);
    auto tasks = [&] {
        std::vector<int> t;
        for (const char* key : {"localTask1", "localTask2", "localTask3", "localTask4", "localTask5"})
            t.push_back(store->getIntegerForKey(key, -1));
        return t;
    };
    const std::vector<int> first = tasks();
    // The first two tasks are different numbers from 1 to 5 in rising order, the next two likewise
    // from 6 to 10, and the third is never 9. So 2, 5, 7, 10, 14 passes, while 2, 5, 9, 10, 14
    // does not.
    EXPECT_LT(first[0], first[1]);
    EXPECT_GE(first[0], 1);
    EXPECT_LE(first[1], 5);
    EXPECT_LT(first[2], first[3]);
    EXPECT_GE(first[2], 6);
    EXPECT_LE(first[3], 10);
    EXPECT_NE(first[2], 9);
    EXPECT_TRUE(first[4] == 12 || first[4] == 14 || first[4] == 15);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // The date is stored as the raw tm fields in local time: the year counts from 1900 and the
    // month from 0, so 12 May 2031 is kept as 131, 4 and 12.
    EXPECT_EQ(store->getIntegerForKey("localTimeYear"), today.tm_year);
    EXPECT_EQ(store->getIntegerForKey("localTimeMonth"), today.tm_mon);
    EXPECT_EQ(store->getIntegerForKey("localTimeDay"), today.tm_mday);

    // The same day: nothing changes, the level stays.
    for (const char* key : {"localTask1", "localTask2", "localTask3", "localTask4", "localTask5"})
        store->setIntegerForKey(key, 99);
    runLobby();
    // The round brackets make five elements of 99. No draw can give 99, as the highest task is 15,
    // so a task drawn again would show at once.
    EXPECT_EQ(tasks(), std::vector<int>(5, 99));
    EXPECT_EQ(store->getIntegerForKey("localUserLevel"), level);

    // A later day draws new tasks.
    store->setIntegerForKey("localTimeDay", today.tm_mday - 1);
    // On the 1st, one day less would be day 0, so the stored date moves to the 28th of the month
    // before. On the 12th it is simply the 11th.
    if (today.tm_mday == 1) {
        store->setIntegerForKey("localTimeMonth", today.tm_mon - 1);
        store->setIntegerForKey("localTimeDay", 28);
    }
    runLobby();
    EXPECT_NE(tasks(), std::vector<int>(5, 99));
    EXPECT_EQ(store->getIntegerForKey("localTimeDay"), today.tm_mday);
    EXPECT_EQ(store->getIntegerForKey("localUserLevel"), level);
}

TEST_F(LobbyFrameTest, AConnectionErrorKeepsTheLobbyAndLogsOutLocally) {
    RoomScene* lobby = runLobby();
    HallCore::sharedHallCore()->setFlag(HallCore::kFlagLoggedOn);
    lobby->processConnectError();
    EXPECT_FALSE(loggedOn());
    EXPECT_EQ(boxText(lobby), text("HLS_DISCONNECTION"));
    auto* box = static_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    tap(worldCenterOf(box->getOkButton()));
    frame();
    // Comparing pointers shows that the very same lobby is still running, not a new one built in
    // its place.
    EXPECT_EQ(shown<RoomScene>(), lobby) << "the lobby stays";
    EXPECT_EQ(lobby->getPendingButton(), 0);
}

}  // namespace
}  // namespace lobbytest

namespace lobbytest {
namespace {

TEST_F(LobbyFrameTest, TheHallsUpdateRequestOpensTheUpdateDialogOnce) {
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->updateApk("http://127.0.0.1:9/apkdl/", "3_2_0", 1, true, "notes");
    auto* update = dynamic_cast<CUpdateLayer*>(lobby->getChildByTag(RoomScene::kTagUpdateDialog));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->getZOrder(), 108);
    lobby->updateApk("http://127.0.0.1:9/apkdl/", "3_2_0", 1, true, "notes");
    int dialogs = 0;
    // Counting by type rather than by tag also finds a second dialog that was added under another
    // tag.
    for (eng::Node* child : lobby->getChildren()) dialogs += dynamic_cast<CUpdateLayer*>(child) ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    // Put off: the lobby removes it.
    update->onDownloadCancelClicked(nullptr);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagUpdateDialog), nullptr);
}

}  // namespace
}  // namespace lobbytest
