// The lobby's silver moves against the fake hall server: the safe box with
// and without its password and each failure's text, the salary, the offer
// after a room refused for the deposit, and the pay-task move that takes
// bought silver out of the box one try at a time.
#include <functional>
#include <string>

#include "core/InfoDialog.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/EditBox.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "hall_ui/SalaryDialog.h"
#include "hall_ui/tests/LobbyTest.h"
#include "pay/PayMain.h"

using namespace hallmsg;

namespace lobbytest {
namespace {

// The account on the fake server and the user remembered on the device must carry the same id.
constexpr int kUser = 301;

// The tests that talk to the hall start with loggedOn() and check the sums on the fake server
// itself. The others call runLobby() alone and feed the lobby its answers by calling its handlers,
// with the deposit set by hand in the shared core.
class LobbyDepositTest : public LobbyTest {
protected:
    // A logged-on lobby of an account with these sums; check-in and welfare
    // stay off so that only the hall is talked to.
    RoomScene* loggedOn(int safe, int game, bool locked, int salary = 100) {
        // The logon password and the safe box password are separate. The latter is set for an open
        // box as well; boxLocked decides whether it is asked for.
        testsupport::FakeHallServer::Account a;
        a.password = "boxpass1";
        a.userId = kUser;
        a.safeDeposit = safe;
        a.gameDeposit = game;
        a.boxLocked = locked;
        a.safePassword = "12345678";
        a.salary = salary;
        hall_.addAccount("boxer", a);
        // Name, id and password match the account added above. The account, the settings and the
        // server must all be in place before runLobby(), which makes use of them.
        remember("boxer", kUser, true, "boxpass1");
        configure({utility("checkin", 0), utility("welfare", 0), utility("safebox", 1), utility("salary", 1)});
        startServer();
        RoomScene* lobby = runLobby();
        EXPECT_TRUE(pump(gameInfoArrived));
        return lobby;
    }
    // Null once the box is closed; the tests wait for that as the sign of a successful move.
    static MoneyBoxPlane* box(RoomScene* lobby) {
        return dynamic_cast<MoneyBoxPlane*>(lobby->getChildByTag(RoomScene::kTagSafeBox));
    }
    // The safe box from its button, once the balance has arrived.
    MoneyBoxPlane* openBox(RoomScene* lobby, int expectedSum) {
        lobby->onSafeboxClicked(nullptr, 0);
        MoneyBoxPlane* open = box(lobby);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and null goes back for the caller to assert on. If just the balance fails to
        // arrive, the open box is still returned.
        EXPECT_NE(open, nullptr);
        if (!open) return nullptr;
        EXPECT_TRUE(pump([&] { return open->getSafeBoxSum() == expectedSum; }));
        return open;
    }
    // Sends a touch to the middle of the item, so the item has to be on screen and reachable by a
    // finger.
    static void press(eng::Node* item) { tap(worldCenterOf(item)); }
    static eng::Node* menuItem(MoneyBoxPlane* b, int tag) {
        return b->getChildByTag(MoneyBoxPlane::kTagMenu)->getChildByTag(tag);
    }
    // Asks the fake server for the account, not the lobby's labels. Where the sums are expected to
    // be unchanged, the first look already succeeds, so a test that nothing moved must wait for
    // the outcome by other means first.
    bool sums(int safe, int game) {
        return pump([&] {
            // The start value -1 matches no real sum, so a lookup that fills in nothing cannot
            // pass.
            int s = -1, g = -1;
            return hall_.accountSums("boxer", &s, &g) && s == safe && g == game;
        });
    }
    // The text of the first label inside the toast, or an empty string when the node shows no
    // toast.
    static std::string toastOn(eng::Node* node) {
        eng::Node* toast = node->getChildByTag(Toast::kToastTag);
        if (!toast) return "";
        for (eng::Node* child : toast->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l->getString();
        return "";
    }
};

TEST_F(LobbyDepositTest, TheSafeBoxSavesAndTakesWithAndWithoutItsPassword) {
    RoomScene* lobby = loggedOn(20000, 9000, false);
    ASSERT_NE(lobby, nullptr);
    MoneyBoxPlane* b = openBox(lobby, 20000);
    ASSERT_NE(b, nullptr);
    // Flag 0 means a box without a password, so the moves below need no prompt and no key.
    EXPECT_EQ(b->getPasswordFlag(), 0);
    b->getAmountBox()->setText("3000");
    press(menuItem(b, MoneyBoxPlane::kTagSaveItem));
    ASSERT_TRUE(pump([&] { return box(lobby) == nullptr; })) << "a successful save closes the box";
    // 20000 + 3000 in the box and 9000 - 3000 in the game. The take further down starts from these
    // sums and ends at 22000 and 7000.
    EXPECT_TRUE(sums(23000, 6000));
    EXPECT_EQ(toastOn(lobby), text("HLS_OPERATE_SUCCEED"));

    // An open box takes with the key result 0.
    b = openBox(lobby, 23000);
    ASSERT_NE(b, nullptr);
    b->getAmountBox()->setText("1000");
    press(menuItem(b, MoneyBoxPlane::kTagTakeItem));
    ASSERT_TRUE(pump([&] { return box(lobby) == nullptr; }));
    EXPECT_TRUE(sums(22000, 7000));
    EXPECT_EQ(hall_.requestCount(kRandomKey), 0);
}

TEST_F(LobbyDepositTest, ALockedBoxTakesOnlyAfterThePasswordAndItsKey) {
    RoomScene* lobby = loggedOn(20000, 9000, true);
    ASSERT_NE(lobby, nullptr);
    MoneyBoxPlane* b = openBox(lobby, 20000);
    ASSERT_NE(b, nullptr);
    // The take is pressed only after the flag has arrived, as a box with flag 0 is treated as one
    // without a password.
    ASSERT_TRUE(pump([&] { return b->getPasswordFlag() != 0; }));
    b->getAmountBox()->setText("500");
    press(menuItem(b, MoneyBoxPlane::kTagTakeItem));
    auto* prompt = dynamic_cast<PasswordPlane*>(b->getChildByTag(MoneyBoxPlane::kTagPasswordPrompt));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 0) << "nothing goes out before the password";

    auto* typed = dynamic_cast<eng::EditBox*>(prompt->getChildByTag(PasswordPlane::kTagPasswordBox));
    ASSERT_NE(typed, nullptr);
    typed->setText("12345678");
    prompt->onSure(nullptr);
    ASSERT_TRUE(pump([&] { return box(lobby) == nullptr; }));
    // The password first buys a key from the server with one request; the take then goes out and
    // moves 500, leaving 19500 and 9500.
    EXPECT_EQ(hall_.requestCount(kRandomKey), 1);
    EXPECT_TRUE(sums(19500, 9500));

    // A wrong password: the server refuses the key, the lobby says so.
    b = openBox(lobby, 19500);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(pump([&] { return b->getPasswordFlag() != 0; }));
    b->getAmountBox()->setText("500");
    b->sureDeposit(nullptr);
    // The password is handed straight to the listener in place of being typed into the prompt. The
    // key request fails, so no take follows and the sums stay.
    b->onPasswordListener("87654321");
    ASSERT_TRUE(pump([&] { return boxText(lobby) == text("HLS_SECUREPWD_KEY_ERROR"); }));
    EXPECT_EQ(box(lobby), b) << "the box stays with its sums";
    EXPECT_EQ(b->getSafeBoxSum(), 19500);
}

TEST_F(LobbyDepositTest, EveryWayOfClosingTheSafeBoxDropsThePlannedRoomEntry) {
    RoomScene* lobby = loggedOn(20000, 900, false);
    ASSERT_NE(lobby, nullptr);
    const struct {
        const char* what;
        std::function<void(MoneyBoxPlane*)> close;
    } paths[] = {
        {"the close button", [](MoneyBoxPlane* b) { b->closeBox(nullptr); }},
        {"a touch outside", [](MoneyBoxPlane*) { tap(eng::Point(20, 20)); }},
        {"the back key", [lobby](MoneyBoxPlane*) { lobby->onKeyBackClicked(); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        // Accepting the offer to move silver opens the box and plans to enter the room once the
        // move is done. Each way of closing must drop that plan, or a later take would carry the
        // player into a room.
        lobby->onMoveDepositPositiveClick(4100);
        MoneyBoxPlane* b = box(lobby);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(lobby->isEnterAfterMove());
        path.close(b);
        EXPECT_EQ(box(lobby), nullptr);
        EXPECT_FALSE(lobby->isEnterAfterMove());
    }
    // A later ordinary take then enters no room.
    MoneyBoxPlane* b = openBox(lobby, 20000);
    ASSERT_NE(b, nullptr);
    b->getAmountBox()->setText("100");
    press(menuItem(b, MoneyBoxPlane::kTagTakeItem));
    ASSERT_TRUE(sums(19900, 1000));
    // The take is complete when the box has closed, so the room check comes after this wait.
    ASSERT_TRUE(pump([&] { return box(lobby) == nullptr; }));
    EXPECT_FALSE(lobby->isRoomEntering());
}

TEST_F(LobbyDepositTest, EverySafeBoxFailureShowsItsText) {
    RoomScene* lobby = loggedOn(20000, 9000, false);
    ASSERT_NE(lobby, nullptr);
    struct Case {
        int request;
        int code;
        std::string body;
        std::string shown;
    };
    // A take is kMoveSafeDeposit and a save is kTransferSafeDeposit. The last case carries two
    // numbers, 8000 at offset 0 and 5000 at offset 4: 5000 must stay in the game, so 8000 - 5000 =
    // 3000 can move. It has to remain last, because the code after the loop presses OK in its
    // message.
    const Case cases[] = {
        {kMoveSafeDeposit, kDepositNotEnough, "", text("HLS_MOVESAFEDEPOSIT_NOTENOUGH")},
        {kMoveSafeDeposit, kInvalidParam, "", text("HLS_SECUREPWD_KEY_ERROR")},
        {kMoveSafeDeposit, kContinuePwdWrong, "", text("HLS_CONTINUE_SECUREPWDERROR_TAKEDEPOSIT")},
        {kMoveSafeDeposit, kObjectNotExist, "", text("HLS_CHECK_USER_NAME")},
        {kTransferSafeDeposit, kDepositNotEnough, "", text("HLS_DEPOSIT_NOTENOUGH")},
        {kTransferSafeDeposit, kPlayingGame, "", text("HLS_PLAYING_GAME_NOTTRANS")},
        {kTransferSafeDeposit, kKeepDepositLimit, testsupport::BodyWriter(8).i32(0, 8000).i32(4, 5000),
         formatTextId("HLS_KEEP_DEPOSIT", {3000, 5000})},
    };
    for (const Case& c : cases) {
        // The message of the previous case must be gone first, or the wait below would end at once
        // with the old text.
        lobby->dismissDialog();
        // From here on the server answers this request with the given code and body and moves
        // nothing.
        hall_.setAnswer(c.request, c.code, c.body);
        MoneyBoxPlane* b = openBox(lobby, 20000);
        ASSERT_NE(b, nullptr);
        b->getAmountBox()->setText("100");
        if (c.request == kMoveSafeDeposit) b->sureDeposit(nullptr);
        else b->sureSave(nullptr);
        ASSERT_TRUE(pump([&] { return !boxText(lobby).empty(); })) << c.code;
        EXPECT_EQ(boxText(lobby), c.shown) << c.code;
        EXPECT_EQ(box(lobby), b) << "the box stays open, code " << c.code;
    }
    // The keep-deposit box's OK puts the movable amount into the safe box.
    auto* message = dynamic_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    ASSERT_NE(message, nullptr);
    // OK does not send the save; it fills in the amount the message named and leaves the sending
    // to the player.
    message->onPositiveClick(nullptr, 0);
    EXPECT_STREQ(box(lobby)->getAmountBox()->getText(), "3000");
    EXPECT_TRUE(sums(20000, 9000)) << "nothing moved";
}

TEST_F(LobbyDepositTest, TheSalaryCollectsIntoTheGameDeposit) {
    RoomScene* lobby = loggedOn(0, 9000, false, 700);
    ASSERT_NE(lobby, nullptr);
    lobby->onSalaryClicked(nullptr, 0);
    auto* dialog = dynamic_cast<SalaryDialog*>(lobby->getChildByTag(RoomScene::kTagSalary));
    ASSERT_NE(dialog, nullptr);
    // The dialog opens before its amount is known, so the test waits for the hall's 700 before it
    // presses the button.
    ASSERT_TRUE(pump([&] { return dialog->getSalaryDeposit() == 700; }));
    EXPECT_EQ(dialog->getAmountLabel()->getString(), formatTextId("HLS_SALARY_MONEY", {700}));
    EXPECT_TRUE(testsupport::saveGalleryShot("salary"));
    ASSERT_NE(dialog->getReceiveButton(), nullptr);
    press(dialog->getReceiveButton());
    ASSERT_TRUE(pump([&] { return lobby->getChildByTag(RoomScene::kTagSalary) == nullptr; }));
    EXPECT_EQ(toastOn(lobby), text("HLS_SALARY_GOT"));
    int salary = -1;
    ASSERT_TRUE(pump([&] {
        int g = 0;
        // 9000 + 700. The salary is written to the outer variable so that it can be checked once
        // the deposit is right.
        return hall_.accountSums("boxer", nullptr, &g, &salary) && g == 9700;
    }));
    EXPECT_EQ(salary, 0);
    // The request names the amount itself, as an integer at offset 12 of the body.
    EXPECT_EQ(testsupport::bodyInt(hall_.lastRequest(kTakeSalaryDeposit).body, 12), 700);
}

TEST_F(LobbyDepositTest, TheSalaryDialogSendsNothingWithoutSalaryAndClosesFromOutside) {
    ASSERT_NE(runLobby(), nullptr);
    RoomScene* lobby = shown<RoomScene>();
    SalaryDialog* dialog = SalaryDialog::create(5);
    ASSERT_NE(dialog, nullptr);
    // The dialog is added by hand under the lobby's own tag, so no hall server is needed and its
    // amount can be set freely.
    lobby->addChild(dialog, RoomScene::kZSalary, RoomScene::kTagSalary);
    ASSERT_NE(dialog->getReceiveButton(), nullptr);
    // Zero and a negative amount are both treated as no salary: the button answers with a toast on
    // the dialog.
    for (int received : {0, -40}) {
        dialog->setSalaryDeposit(received);
        press(dialog->getReceiveButton());
        EXPECT_EQ(toastOn(dialog), text("HLS_NO_SALARY")) << received;
    }
    // Begun on the button, ended outside the box: nothing pressed, closed.
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    // A positive amount, so that a press, had there been one, would not be stopped for lack of
    // salary.
    dialog->setSalaryDeposit(50);
    touches->touchBegan(1, worldCenterOf(dialog->getReceiveButton()));
    touches->touchEnded(1, eng::Point(5, 5));
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagSalary), nullptr);
}

// The deposit-not-enough offer: the shortfall to the current room's minimum.
TEST_F(LobbyDepositTest, ARoomRefusedForTheDepositOffersTheShortfall) {
    configure({utility("welfare", 0), utility("checkin", 0)});
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    // No hall is running here, so the player's deposit is written straight into the shared core.
    // It goes back to 0 at the end because the core outlives the test.
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 1200;
    _tagROOM record{};
    record.nRoomID = 77;
    record.nAreaID = 7;
    record.nMinDeposit = 5000;
    record.nMaxDeposit = 90000;
    IArea* area = IArea::create(7);
    area->addRoom(IRoom::createWithData(&record, sizeof record));
    // The area with its room has to be in the HallCore before the room can be made the current one
    // by its id.
    HallCore::sharedHallCore()->insertArea(area);
    HallCore::sharedHallCore()->setCurrentRoomById(77);

    lobby->showDepositNotEnoughDialog(5000, 1200);
    // The refusal alone shows no offer; it waits for the safe box balance, which is delivered here
    // by calling the handler. The shortfall is 5000 - 1200 = 3800, and the 9000 in the box cover
    // it.
    lobby->onQuerySafeDepositSucceed(9000, 0);
    EXPECT_EQ(boxText(lobby), formatTextId("HLS_DEPOSIT_NOTENOUGH_ROOM", {5000, 3800}));
    auto* offer = dynamic_cast<DepositNotDlg*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    ASSERT_NE(offer, nullptr);
    offer->onPositiveClick(nullptr, 0);
    MoneyBoxPlane* b = box(lobby);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getAmountBox()->getText(), "3800") << "the shortfall is proposed";
    EXPECT_TRUE(lobby->isEnterAfterMove());
    b->closeBox(nullptr);
    EXPECT_FALSE(lobby->isEnterAfterMove()) << "closing the box drops the planned entry";

    // A deposit above the minimum proposes nothing negative.
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 8000;
    // With 8000 held and a minimum of 5000 the shortfall is 5000 - 8000 = -3000. The box opens all
    // the same, with an empty field and a planned amount of 0.
    lobby->onMoveDepositPositiveClick(-3000);
    ASSERT_NE(box(lobby), nullptr);
    EXPECT_STREQ(box(lobby)->getAmountBox()->getText(), "");
    EXPECT_EQ(lobby->getMoveAmount(), 0);
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 0;
}

TEST_F(LobbyDepositTest, ThePayCentreOpensUnderTheCheckInSuccessAndGivesTheBackKeyBack) {
    configure({utility("welfare", 0), utility("checkin", 0)});
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    // What the pay button opens once its gate lets it through.
    lobby->showPayCentre();
    auto* pay = dynamic_cast<PayMain*>(lobby->getChildByTag(RoomScene::kTagPayCentre));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->getZOrder(), RoomScene::kZPayCentre);
    EXPECT_EQ(pay->getTabMask(), 3) << "deposit and membership";
    // The lobby gives up the back key while the pay centre is open and takes it again in
    // onLayerRemoved().
    EXPECT_FALSE(lobby->isKeypadEnabled());
    lobby->onLayerRemoved();
    EXPECT_TRUE(lobby->isKeypadEnabled());

    eng::Layer* success = eng::Layer::create();
    // An empty layer under the success animation's tag is enough, since the pay centre takes its
    // place from that layer's order: 100 - 1 = 99.
    lobby->addChild(success, 100, RoomScene::kTagCheckInSuccess);
    lobby->createPayLayer();
    pay = dynamic_cast<PayMain*>(lobby->getChildByTag(RoomScene::kTagPayCentre));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->getZOrder(), 99) << "directly under the success animation";
}

TEST_F(LobbyDepositTest, AnOverflowOffersToSaveTheSurplus) {
    configure({utility("welfare", 0), utility("checkin", 0)});
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 8000;
    struct Case {
        int surplus;
        const char* prefill;
    };
    // The proposal is capped by the 8000 the player holds: a surplus of 3000 is proposed whole,
    // 12000 becomes 8000, and a negative one leaves the field empty.
    for (const Case& c : {Case{3000, "3000"}, Case{12000, "8000"}, Case{-50, ""}}) {
        lobby->onTransferDepositPositiveClick(c.surplus);
        ASSERT_NE(box(lobby), nullptr);
        EXPECT_STREQ(box(lobby)->getAmountBox()->getText(), c.prefill) << c.surplus;
    }
    CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 0;
}

TEST_F(LobbyDepositTest, WithWelfareLeftTheRefusalMakesTheWelfareOfferInstead) {
    configure({utility("welfare", 1), utility("checkin", 0)});
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->setWelfareLimits(3, 10000);
    lobby->showDepositNotEnoughDialog(5000, 0);
    // The total is 100 in the box and 0 in the game, below the limit of 10000, so the welfare
    // question takes the place of the message box.
    lobby->onQuerySafeDepositSucceed(100, 0);
    EXPECT_EQ(boxText(lobby), "");
    EXPECT_EQ(lobby->getWelfareState(), RoomScene::kWelfareAsked);

    // A total at the upper limit: the shortfall offer.
    lobby->showDepositNotEnoughDialog(5000, 0);
    // The limit itself no longer qualifies: with a total of exactly 10000 the ordinary offer
    // appears.
    lobby->onQuerySafeDepositSucceed(10000, 0);
    EXPECT_NE(boxText(lobby), "");
}

// The receive reply has been read: today's reward is this, which the
// server has put in the safe box when it is silver.
void receiveCheckIn(RoomScene* lobby, int type, int amount) {
    // The record is shared through HallCore, and onCheckInReceived() reads today's reward from it.
    // The list, the index and the status must therefore be set before the call; with a single
    // reward, today is index 0.
    CheckIn& record = HallCore::sharedHallCore()->getCheckIn();
    CheckIn::Reward reward;
    reward.isCheck = reward.isRewarded = true;
    reward.silverNum = amount;
    reward.type = type;
    record.m_rewards = {reward};
    record.m_nTodayIndex = 0;
    record.m_nAddStatus = 1;
    lobby->onCheckInReceived();
}

TEST_F(LobbyDepositTest, ACheckInRewardOfSilverIsTakenOutOfTheSafeBoxAndOneOfScoreRaisesTheScore) {
    RoomScene* lobby = loggedOn(100000, 9000, false);
    ASSERT_NE(lobby, nullptr);
    // Type 1 is silver. The server has already put it in the box, so the lobby takes 300 out
    // again: 100000 - 300 = 99700 and 9000 + 300 = 9300.
    receiveCheckIn(lobby, 1, 300);
    EXPECT_TRUE(sums(99700, 9300));
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1);
    // The server's sums change before the lobby has its answer, so the label is waited for
    // separately, with a frame drawn at each look.
    EXPECT_TRUE(pump([&] {
        frame();
        return lobby->getDepositLabel()->getString() == formatTextId("HLS_ROOM_DESPOIT_NOTITLE", {9300});
    })) << "the player block shows the deposit the server holds";

    // A score reward moves no silver; in a score game it raises the score.
    const int score = ICore::sharedCore()->getUserGameInfo()->getScore();
    // Type 6 is score. This lobby has no level label, so the reward changes neither score nor
    // silver.
    receiveCheckIn(lobby, 6, 40);
    EXPECT_EQ(ICore::sharedCore()->getUserGameInfo()->getScore(), score) << "no level label: not a score game";
    // The score game setting takes effect with a new lobby, which then has the level label; the
    // same 40 now count.
    configure({{{"gameconfig", "gametype", "isscoregame"}, true}, utility("checkin", 0), utility("welfare", 0)});
    lobby = runLobby();
    ASSERT_NE(lobby->getLevelLabel(), nullptr);
    receiveCheckIn(lobby, 6, 40);
    EXPECT_EQ(ICore::sharedCore()->getUserGameInfo()->getScore(), score + 40);
    // Still the single take of the silver reward: neither score reward asked for a move.
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1);
}

TEST_F(LobbyDepositTest, ACheckInRewardOfSilverStaysInABoxWithAPassword) {
    RoomScene* lobby = loggedOn(100000, 9000, true);
    ASSERT_NE(lobby, nullptr);
    // Counted beforehand because the logged-on lobby may already have asked for the balance; the
    // reward must add exactly one query.
    const int queries = hall_.requestCount(kQuerySafeDeposit);
    receiveCheckIn(lobby, 1, 300);
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kQuerySafeDeposit) == queries + 1; }));
    // The condition is never true, so each round waits its full 5 milliseconds. The twenty rounds
    // give an unwanted take time to reach the server before the count is checked.
    for (int i = 0; i < 20; ++i) {
        frame();
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(5));
    }
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 0) << "a take without the password's key is refused";
    EXPECT_EQ(boxText(lobby), "") << "no wrong-password message";
    EXPECT_TRUE(sums(100000, 9000));
}

// Works on the lobby of the class above, with a move that runs on engine time. The tests pass that
// time by hand, so they decide how many ticks happen before the hall's answer is looked for.
class PayTaskMoveTest : public LobbyDepositTest {
protected:
    // One tick of the move, with time for the hall to hear and answer.
    void tick() {
        advance(RoomScene::kMoveTickSeconds);
        // Nothing ends this wait early: it is a fixed 60 milliseconds of real time, while the
        // engine's clock stays at the one tick just made.
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(60));
    }
    // Waits for the hall's answer or for the tries to reach it, with frames
    // that take no engine time: a busy machine's delay runs no tick.
    static bool still(const std::function<bool()>& done) { return testsupport::pumpUntilStill(done); }
    // The move keeps its state in the stored settings, where the tests read it; a key that was
    // never set reads as false.
    static bool flag(const char* key) { return eng::UserDefault::getInstance()->getBoolForKey(key, false); }
};

TEST_F(PayTaskMoveTest, AnUnansweredTakeIsNotRepeatedAndTheLoopStopsAtTheTenthTick) {
    RoomScene* lobby = loggedOn(100000, 9000, false);
    ASSERT_NE(lobby, nullptr);
    // The hall still receives and counts the take but never answers it, so neither success nor
    // failure can end the loop.
    hall_.setSilent(kMoveSafeDeposit, true);
    lobby->onSuccess("6", false);
    // The price "6" stands for 45000 silver, the amount the request must carry at offset 12.
    EXPECT_EQ(lobby->getMoveAmount(), 45000);
    EXPECT_TRUE(flag("tagsTaskMoveDeposit"));
    int ticks = 0;
    for (; ticks < RoomScene::kMoveTickLimit; ++ticks) tick();
    still([&] { return hall_.requestCount(kMoveSafeDeposit) >= 1; });
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1) << "the one take waits for its answer";
    EXPECT_FALSE(flag("tagsTaskMoveDeposit")) << "stopped at the tenth tick";
    // Reaching the limit clears the flag and sets the count back to 0.
    EXPECT_EQ(lobby->getMoveTicks(), 0);
    tick();
    tick();
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1) << "nothing after the stop";
    EXPECT_EQ(testsupport::bodyInt(hall_.lastRequest(kMoveSafeDeposit).body, 12), 45000);
}

TEST_F(PayTaskMoveTest, ATakeThatSucceedsEndsTheLoopAtTheNextTick) {
    RoomScene* lobby = loggedOn(100000, 9000, false);
    ASSERT_NE(lobby, nullptr);
    lobby->onSuccess("6", false);
    tick();
    // The answer sets the success flag; the loop itself notices it at the following tick, which
    // clears both flags and ends.
    ASSERT_TRUE(still([] { return flag("tagsTaskMoveDepositSuccess"); }));
    // 100000 - 45000 = 55000 in the box and 9000 + 45000 = 54000 in the game.
    EXPECT_TRUE(sums(55000, 54000));
    tick();
    EXPECT_FALSE(flag("tagsTaskMoveDeposit"));
    EXPECT_FALSE(flag("tagsTaskMoveDepositSuccess"));
    // One tick sent the take and one saw its success. Unlike the stop at the limit, this end
    // leaves the count standing.
    EXPECT_EQ(lobby->getMoveTicks(), 2);
    tick();
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1);

    // A price outside the table takes nothing; the loop still ends, and
    // only at its own tenth tick (the count starts again with the purchase).
    lobby->onSuccess("8", false);
    EXPECT_EQ(lobby->getMoveAmount(), 0);
    // Ticks are counted as they happen (a step may hold two).
    int ticks = 0;
    // Counts changes of the tick counter, not its value: it rises from 1 to 9 and falls back to 0
    // at the tenth tick, which is a change as well. The 200 steps of 0.1 seconds keep a loop that
    // never stops from hanging the test.
    for (int last = lobby->getMoveTicks(), i = 0; i < 200 && flag("tagsTaskMoveDeposit"); ++i) {
        advance(0.1);
        frame();
        if (lobby->getMoveTicks() != last) ++ticks;
        last = lobby->getMoveTicks();
    }
    EXPECT_EQ(ticks, RoomScene::kMoveTickLimit);
    // An amount of 0 sends no request in any of the ten ticks, so the count still shows the first
    // purchase alone.
    EXPECT_EQ(hall_.requestCount(kMoveSafeDeposit), 1);
    EXPECT_FALSE(flag("tagsTaskMoveDeposit"));
}

}  // namespace
}  // namespace lobbytest
