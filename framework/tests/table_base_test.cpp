// The table scene base on screen against the fake game server, with
// stepped frames: the pulse, the request spinner, the return from the
// background, the safe box, chat, settings, the back key and leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/DepositPackages.h"
#include "core/GameData.h"
#include "core/TextFormat.h"
#include "core/UnexpectionLayer.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "framework/CocoUtil.h"
#include "framework/SettingUpPlane.h"
#include "framework/SkyPayPlane.h"
#include "framework/tests/TableSceneTest.h"
#include "hall/HallCore.h"
#include "hall_ui/MoneyBoxPlane.h"

using namespace fwtest;
using namespace gamemsg;
using testsupport::BodyWriter;
using testsupport::GameSession;

namespace {

// Drives a running table scene from outside: a test sets answers on the fake server, enters or
// merely opens the scene, calls its handlers, and then checks the requests counted by the server,
// the dialog text and the child nodes found by tag. Network results are waited for with
// waitRequests() or waitFor(), while timers are probed by advancing engine time to just short of a
// limit and then just past it. The scene, the server and the app with its pending operation are
// shared through the fixture, so answers have to be set before the call that triggers the request.
std::string gbk(const std::string& utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }

class TableBaseTest : public TableSceneTest {};

// Changes the room setup to kConfigSolo through the roomConfigs() override; the resume test needs
// this kind of room, the other tests keep the default.
class SoloTableBaseTest : public TableSceneTest {
protected:
    int roomConfigs() override { return GameSession::kConfigSolo; }
};

TEST_F(TableBaseTest, EnteringShowsTheTableAndSendsThePulseEveryMinute) {
    enter();
    EXPECT_TRUE(testsupport::saveGalleryShot("table_base_entered"));
    EXPECT_NE(scene->getChildByTag(BaseGame::kTagTopBar), nullptr);
    EXPECT_NE(scene->getTopItem(BaseGame::kTagQuitItem), nullptr);
    EXPECT_EQ(server.countOf(kGamePulse), 0);
    // 59.5 s and one frame stay short of the minute, so no pulse may have gone out. The next 0.6 s
    // brings the total past 60 s, and a further 60 s makes the second pulse due.
    advance(59.5);
    frame();
    EXPECT_EQ(server.countOf(kGamePulse), 0);
    advance(0.6);
    ASSERT_TRUE(waitRequests(kGamePulse, 1));
    advance(60.0);
    ASSERT_TRUE(waitRequests(kGamePulse, 2));
}

TEST_F(TableBaseTest, AnAnswerWithinTwoSecondsShowsNoSpinnerSilenceShowsItAndGivesUp) {
    // The 32-bit value at offset 8 of this answer is the lock state: 0 here leaves
    // isSafeBoxLocked() false, while the safe box test sends 1 and expects true.
    server.setAnswer(kLookSafeDeposit, kOperateSucceeded, BodyWriter(64).i32(4, 7000).i32(8, 0));
    enter();
    scene->onQueryDeposit();
    // The answer has to be handled before time moves on. Advancing 2.5 s with the request still
    // open would bring up the spinner and hide what is tested here.
    ASSERT_TRUE(waitFor([&] { return app.GetPendingOp() == kOpNone; }));
    advance(2.5);
    EXPECT_FALSE(scene->isUnexpectionShown());
    EXPECT_FALSE(scene->isSafeBoxLocked());

    // With the answer removed the second query stays open. The steps then bracket the delay:
    // nothing at 1.9 s, board and wheel at 2.1 s.
    server.clearAnswer(kLookSafeDeposit);
    scene->onQueryDeposit();
    advance(1.9);
    EXPECT_FALSE(scene->isUnexpectionShown());
    advance(0.2);
    EXPECT_TRUE(scene->isUnexpectionShown());
    EXPECT_TRUE(scene->getChildByTag(BaseGame::kTagSpinnerBoard)->isVisible());
    EXPECT_TRUE(scene->getChildByTag(BaseGame::kTagSpinnerWheel)->isVisible());
    EXPECT_TRUE(testsupport::saveGalleryShot("table_base_spinner"));
    // Counted from the query, this reaches 21.9 s with the spinner still waiting; the next 0.3 s
    // passes 22 s, where the dialog replaces the spinner. That is twenty seconds of spinner after
    // the two silent ones.
    advance(19.8);
    EXPECT_EQ(dialogText(), "(none)");
    advance(0.3);
    EXPECT_EQ(dialogText(), text("G_NETWORKSPEED_SLOW"));
    EXPECT_FALSE(scene->getChildByTag(BaseGame::kTagSpinnerBoard)->isVisible());
}

TEST_F(SoloTableBaseTest, ResumeReportsTheReturnAndResyncsWithTableNoticesHeldBack) {
    // The answer must be in place before the resume, because the test later waits for
    // isResyncPending() to turn false, which follows the table info reply.
    server.setAnswer(kGetTableInfo, kOperateSucceeded, std::string(64, '\0'));
    enter();
    scene->pause();
    ASSERT_TRUE(waitRequests(kAppEnterBackground, 1));
    scene->resume();
    // Waited for in real time without stepping frames: frames stepped while
    // a busy machine delays the server would run the 0.4 s resync timer.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPumpGuard;
    while (server.countOf(kAppEnterForeground) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server.countOf(kAppEnterForeground), 1);
    EXPECT_TRUE(scene->isResyncPending());
    _tagCARDS_THROW t{};
    t.nChairNO = 0;
    t.nNextChair = 2;
    server.pushNotify(kCardsThrow, record(&t, kCardsThrowHead));
    // Real time, without frames, until the client holds the notice (nothing
    // else is sent to it now), then frames that take no engine time deliver
    // (and drop) it before the resync goes out, however busy the machine.
    auto* client = dynamic_cast<ZQClientImpl*>(connect->getClient());
    ASSERT_NE(client, nullptr);
    const auto held = std::chrono::steady_clock::now() + testsupport::kPumpGuard;
    while (client->undeliveredBytes() == 0 && std::chrono::steady_clock::now() < held)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(testsupport::pumpUntilStill([&] { return client->undeliveredBytes() == 0; }));
    // These frames show that dropping the notice does not start the resync early. The request is
    // left to the 0.4 s timer, which the advance below runs out.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(server.countOf(kGetTableInfo), 0);
    advance(0.4);
    ASSERT_TRUE(waitRequests(kGetTableInfo, 1));
    // The flag has to clear before the same notice is pushed again. The first copy must never have
    // reached NTF_CardsThrow, and the second must, which shows that the record itself is
    // deliverable and that only the pending resync held it back.
    ASSERT_TRUE(waitFor([&] { return !scene->isResyncPending(); }));
    EXPECT_FALSE(scene->called("NTF_CardsThrow(0)"));
    server.pushNotify(kCardsThrow, record(&t, kCardsThrowHead));
    ASSERT_TRUE(waitFor([&] { return scene->called("NTF_CardsThrow(0)"); }));
}

TEST_F(TableBaseTest, SafeBoxOpensWithItsLookAndATakeFailureShowsItsText) {
    server.setAnswer(kLookSafeDeposit, kOperateSucceeded, BodyWriter(64).i32(4, 7000).i32(8, 1));
    server.setAnswer(kTakeRndKey, 60019);
    enter();
    scene->menuMoneyBoxCallback(nullptr);
    auto* box = dynamic_cast<MoneyBoxPlane*>(scene->getChildByTag(BaseGame::kTagSafeBox));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitRequests(kLookSafeDeposit, 1));
    // The lock flag comes with the answer to the look, so it can be read only after the pending
    // operation has ended.
    ASSERT_TRUE(waitFor([&] { return app.GetPendingOp() == kOpNone; }));
    EXPECT_TRUE(scene->isSafeBoxLocked());
    EXPECT_TRUE(testsupport::saveGalleryShot("table_base_safe_box"));
    scene->onGetRndKey();
    // dialogText() gives "(none)" while no dialog is up. Waiting for any text and comparing
    // afterwards makes a wrong message show up as a mismatch instead of a timeout.
    ASSERT_TRUE(waitFor([&] { return dialogText() != "(none)"; }));
    EXPECT_EQ(dialogText(), text("G_SAFEBOX_SYSTEM_LOCKED"));
}

TEST_F(TableBaseTest, EachSafeBoxFailureCodeHasItsText) {
    open();
    // Packs two 64-bit amounts at offsets 0 and 8, in the machine's own byte order, for the codes
    // whose amounts do not fit into 32 bits.
    auto body64 = [](int64_t a, int64_t b) {
        std::string s(64, '\0');
        std::memcpy(&s[0], &a, 8);
        std::memcpy(&s[8], &b, 8);
        return s;
    };
    const std::string none(64, '\0');
    // 9000 at offset 0 and 3000 at offset 4 give the text for code 60092 its numbers: 9000 - 3000
    // = 6000 may be moved out and 3000 has to stay.
    const std::string limits = BodyWriter(64).i32(0, 9000).i32(4, 3000);
    struct Case {
        unsigned code;
        int pendingOp;
        std::string body;
        std::string expected;
    };
    // Code 60005 appears three times because its text depends on the pending operation, and for
    // kOpTakeSafeDepositEx it is empty. Code 60095 has two texts: 1000 used of 5000000000 leaves
    // 4999999000 to move, while an amount used equal to the limit leaves nothing and selects the
    // other sentence. The last row is a code without a text of its own.
    const Case cases[] = {
        {1011, 0, none, text("G_SAFEBOX_SECUREPWD_KEY_ERROR")},
        {60005, kOpSaveDeposit, none, text("G_SAFEBOX_TRANSFER_NOTENOUGH")},
        {60005, kOpTakeSafeDeposit, none, text("G_SAFEBOX_MOVESAFEDEPOSIT_NOTENOUGH")},
        {60005, kOpTakeSafeDepositEx, none, ""},
        {60101, 0, none, text("G_SAFEBOX_USER_FORBIDDEN")},
        {60070, 0, BodyWriter(64).i32(0, 12), formatTextId("G_SAFEBOX_OUTPUT_BOUT_NOTENOUGH", {12})},
        {60092, 0, limits, "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出6000两。(至少保留3000两)"},
        // 64-bit amounts above the 32-bit range, printed in full.
        {60095, 0, body64(1000, 5000000000LL),
         "系统限定每月划入游戏总额不能超过5000000000两，\r\n本月您最多还可以划入4999999000两。"},
        {60095, 0, body64(5000000000LL, 5000000000LL),
         "系统限定每月划入游戏不能超过5000000000两，\r\n本月您已经超限，到下个月才能划银。"},
        {229603, 0, none, formatTextId("G_SAFEBOX_MIN_DEPOSIT", {GameData::sharedGameData()->getRoomMinDeposit()})},
        {4242, 0, none, text("G_SAFEBOX_OPERATE_FAILD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Sets the operation that safeBoxFailureText() reads. The request number is non-zero only
        // for rows that name an operation.
        app.SetPending(c.pendingOp ? 9 : 0, c.pendingOp);
        EXPECT_EQ(scene->safeBoxFailureText(c.code, c.body.data()), c.expected);
        // Guards the table itself: if text() gave an empty string for a key, both sides above
        // could be empty and still match. Only 60005 may expect no text.
        EXPECT_FALSE(c.expected.empty() && c.code != 60005);
    }
    app.ClearPending();
    // With no operation pending, 60005 must not open a dialog at all.
    scene->safeBoxFailed(60005, const_cast<char*>(none.data()));
    EXPECT_EQ(dialogText(), "(none)");
}

TEST_F(TableBaseTest, ChatGoesOutAndAReceivedMessageShowsAtTheSendersSeatForSixSeconds) {
    enter();
    scene->chatToTable(gbk("你好").c_str());
    ASSERT_TRUE(waitRequests(kChatToTableEx, 1));
    // The chat text starts at byte 48 of the request body, and the two characters take two bytes
    // each in GBK, hence a length of 4.
    EXPECT_EQ(server.lastRequest(kChatToTableEx).body.substr(48, 4), gbk("你好"));

    seatPlayer(1002, 2, "other");  // the chair after the own one: the left-top seat
    // Only the middle part may be shown: the sender's name up to the ">" is cut off, and so is
    // everything from the line break on.
    const std::string msg = gbk("other>下一局\r\nignored");
    server.pushNotify(kChatFromTable, BodyWriter(36 + 256).i32(0, 1002).i32(8, 8).raw(36, msg.data(), msg.size()));
    auto* left = dynamic_cast<ChatTip*>(scene->getChildByTag(BaseGame::kTagChatTipLeft));
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(waitFor([&] { return left->isVisible(); }));
    EXPECT_EQ(left->getLabel()->getString(), "下一局");
    EXPECT_FALSE(scene->getChildByTag(BaseGame::kTagChatTipOwn)->isVisible());
    EXPECT_TRUE(testsupport::saveGalleryShot("table_base_chat_bubble"));
    advance(5.9);
    EXPECT_TRUE(left->isVisible());
    advance(0.2);
    EXPECT_FALSE(left->isVisible());
}

TEST_F(TableBaseTest, ChatBubbleTagsGoByDrawingIndexAndAnUnmappedSeatHasNone) {
    open();
    // Own chair 1 of 3: chair 1 is the own seat, 2 the left-top, 0 the right-top.
    EXPECT_EQ(scene->getChatTagByChair(1), BaseGame::kTagChatTipOwn);
    EXPECT_EQ(scene->getChatTagByChair(2), BaseGame::kTagChatTipLeft);
    EXPECT_EQ(scene->getChatTagByChair(0), BaseGame::kTagChatTipRight);
    // Chairs run from 0 to 2 at this table, so chair 3 has no seat and must give the invalid tag.
    EXPECT_EQ(scene->getChatTagByChair(3), eng::Node::kInvalidTag);
    // The drawing index counts chairs onwards from the own one. From own chair 1, chair 0 is 2
    // steps away among 3 chairs but 3 steps away among 4.
    app.chairs = 4;  // drawing index 3 of a 4-seat table has no bubble (tag 0 is the dialog)
    EXPECT_EQ(scene->getChatTagByChair(0), eng::Node::kInvalidTag);
}

TEST_F(TableBaseTest, SettingsAreSavedWhenTheDialogClosesAndTheBackKeyClosesThePanelFirst) {
    enter();
    scene->menuSettingCallback(nullptr);
    auto* settings = dynamic_cast<SettingUpPlane*>(scene->getChildByTag(BaseGame::kTagSetting));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("table_base_settings"));
    // Moving the slider is not enough to store the volume; the value is read back only after the
    // back key has closed the panel. The fallback 0 in that read differs from 0.3, so a missing
    // entry fails the check.
    settings->getSlider(SettingUpPlane::kTagMusicSlider)->setValue(0.3f);
    scene->keyBackClicked();
    frame();
    EXPECT_EQ(scene->getChildByTag(BaseGame::kTagSetting), nullptr);
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey(AudioEngine::kBackgroundVolumeKey, 0), 0.3f);
    // The first press was used up by the panel, so no leave request may have gone out yet.
    EXPECT_EQ(server.countOf(kLeaveGameEx), 0);
    // No panel open: the back key leaves like the quit item.
    scene->keyBackClicked();
    ASSERT_TRUE(waitRequests(kLeaveGameEx, 1));
}

TEST_F(TableBaseTest, QuitDuringAGameOnlyToastsAndARefusedLeaveGivesTheItemBack) {
    enter();
    eng::MenuItem* quit = scene->getTopItem(BaseGame::kTagQuitItem);
    ASSERT_NE(quit, nullptr);
    app.GameRun();
    scene->menuQuitCallback(quit);
    EXPECT_TRUE(quit->isEnabled());
    EXPECT_EQ(toastText(), text("G_DISABLE_BACKTOROOM"));
    app.GameStop();
    // The item must be enabled again when the request cannot be sent, or the player could not try
    // a second time. It stays disabled only after the last click, when the leave really goes out.
    app.SetPending(99, kOpLookSafeDeposit);  // an operation is pending: the leave cannot go out
    scene->menuQuitCallback(quit);
    EXPECT_TRUE(quit->isEnabled());
    app.ClearPending();
    scene->menuQuitCallback(quit);
    EXPECT_FALSE(quit->isEnabled());
    ASSERT_TRUE(waitRequests(kLeaveGameEx, 1));
}

TEST_F(TableBaseTest, AQuickPurchaseWithoutAPayChannelSaysSo) {
    open();
    scene->onStartupSkyPay();
    SkyPayPlane* board = nullptr;
    // onStartupSkyPay() hands back no pointer, so the board is looked up by type among the scene's
    // children, and its menu likewise below.
    for (eng::Node* child : scene->getChildren())
        if (auto* b = dynamic_cast<SkyPayPlane*>(child)) board = b;
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("quick_pay_board"));
    eng::Node* menu = nullptr;
    for (eng::Node* child : board->getChildren())
        if (dynamic_cast<eng::Menu*>(child)) menu = child;
    ASSERT_NE(menu, nullptr);
    // 1210 is the tag of the button with price 6. Pressing it closes the board first; without a
    // channel the dialog then appears and the trade-waiting node stays hidden.
    static_cast<eng::MenuItem*>(menu->getChildByTag(1210))->activate();
    EXPECT_EQ(board->getParent(), nullptr);
    EXPECT_EQ(dialogText(), text("G_PAY_NO_CHANNEL"));
    EXPECT_FALSE(text("G_PAY_NO_CHANNEL").empty());
    EXPECT_FALSE(scene->getChildByTag(BaseGame::kTagTradeWaiting)->isVisible());
}

TEST_F(TableBaseTest, AShortfallAboveTheQuickPayBoardGoesToThePayCentreAtACoveringPackage) {
    // The pairs sit at the package edges: 12000 is still covered by price 2, one more needs price
    // 6. A shortfall larger than every package gets the largest price, 1000.
    const struct {
        int silver;
        int price;
    } packages[] = {{1, 2}, {12000, 2}, {12001, 6}, {150001, 20}, {11700000, 1000}, {99999999, 1000}};
    for (const auto& p : packages) EXPECT_EQ(depositpackages::priceCovering(p.silver), p.price) << p.silver;

    enter();
    _tagGAMEPLAYER* me = app.GetGamePlayerByUserID(app.GetUserID());
    ASSERT_NE(me, nullptr);
    auto boards = [&] {
        int n = 0;
        for (eng::Node* child : scene->getChildren())
            if (dynamic_cast<SkyPayPlane*>(child)) ++n;
        return n;
    };
    // Up to the limit the quick-pay board offers its small packages.
    HallCore::sharedHallCore()->getCurrentRoom()->setMinDeposit(me->nDeposit + BaseGame::kQuickPayLimit);
    // The shortfall here equals kQuickPayLimit exactly, which still counts as within the limit.
    scene->onSkyPayNegativeClick();
    EXPECT_EQ(boards(), 1);
    // Above it the pay centre is asked (here it has no channel and says so).
    HallCore::sharedHallCore()->getCurrentRoom()->setMinDeposit(me->nDeposit + BaseGame::kQuickPayLimit + 1);
    scene->onSkyPayNegativeClick();
    // The first board is still open, so an unchanged count of 1 means that the second click added
    // none.
    EXPECT_EQ(boards(), 1);
    EXPECT_EQ(dialogText(), text("G_PAY_NO_CHANNEL"));
}

TEST_F(TableBaseTest, TheScreenshotUtilityWritesAPictureOfTheRunningScene) {
    open();
    const std::string path = testsupport::galleryPath("table_base_screenshot");
    // A picture left by an earlier run would make the check after the refused capture fail.
    std::filesystem::remove(path);
    // A negative scale is refused before anything is written.
    EXPECT_FALSE(CCocoUtil::CaptureCurrentScene(path.c_str(), -1, 1));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(CCocoUtil::CaptureCurrentScene(path.c_str(), 0.5f, 0.5f));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    // The capture at half size must leave the running scene at its normal scale.
    EXPECT_EQ(director()->getRunningScene()->getScale(), 1);
}

}  // namespace
