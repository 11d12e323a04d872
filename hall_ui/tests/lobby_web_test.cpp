// The lobby's web services against fake services on 127.0.0.1: the signed
// welfare queries and the decision they lead to, the welfare application
// and today's receipts, the promotion present, the paid-task report, the
// scrolling announcement, the pay-activity poll with its badge and the
// feedback badge; every query survives a 500, garbage, a reply missing a
// field or carrying it with another type, and silence.
#include <ctime>
#include <functional>

#include "core/Charset.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Sprite.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "engine/ui/ControlButton.h"
#include "hall_ui/ActivityScene.h"
#include "hall_ui/WelfareLayer.h"
#include "hall_ui/tests/LobbyTest.h"
#include "network/Qem.h"
#include "tests/support/FakeWebServices.h"

using testsupport::FakeWebServices;

namespace lobbytest {
namespace {

// The tests write this id out as the text "4711" in expected parameters, in hashed strings and as
// the storage key of the welfare receipts, so a change here has to be carried into those literals
// as well.
constexpr int kUser = 4711;
// These paths serve twice: a test hands one to answer() to choose what that service replies, and
// to count() or hits() to pick out the requests that reached it. A path that differs from the one
// the lobby requests would leave the prepared reply unused.
constexpr const char* kPresentPath = "/FloorReward/GetPresent";
constexpr const char* kConfigPath = "/FloorReward/GetFAConfig";
constexpr const char* kApplyPath = "/FloorReward/SendSilver";
constexpr const char* kAnnouncementPath = "/Lottery/GetTelChargeUser";
constexpr const char* kPayActivityPath = "/MobileGameActivity/HasAwardByGameAbbr";
constexpr const char* kPromotionPath = "/Promote/EActiveAwardPrizes";
constexpr const char* kTaskPath = "/baas/save";
constexpr const char* kFeedbackPath = "/client/mobilegameapi.aspx";

// The two floor counts are sent as text, "7" and "3", while Count is a number. Tests that expect 7
// and 3 from the room therefore also cover the reading of a number out of a string.
std::string presentReply(int count, bool open) {
    return formatText("{\"Count\":%d,\"status\":%s,\"floorRewardCount\":\"7\",\"floorRewardUserCount\":\"3\"}",
                      {count, open ? "true" : "false"});
}

// The parameters run status, lower, upper, daily, but the format string takes daily, upper, lower
// after the status, so the argument list below is deliberately in another order. configReply(1,
// 1000, 500, 2) gives LowerLimit 1000, UpperLimit 500 and DailyLimitNum 2.
std::string configReply(int status, int lower, int upper, int daily) {
    return formatText(
        "{\"Status\":%d,\"Limit\":{\"DailyLimitNum\":%d,\"UpperLimit\":%d,\"LowerLimit\":%d,"
        "\"UserDailyLimitNum\":1,\"StartDate\":1700000000000,\"EndData\":1800000000000}}",
        {status, daily, upper, lower});
}

// Builds the number under which the welfare receipts of one day are stored: the date in the upper
// digits, the count in the last two. tm_mon runs from 0, so one receipt on 5 March 2024 gives (24
// * 10000 + 2 * 100 + 5) * 100 + 1 = 24020501. The stored value is compared with this directly, so
// both must keep the same layout.
int today(int count) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return ((t.tm_year % 100) * 10000 + t.tm_mon * 100 + t.tm_mday) * 100 + count;
}

class LobbyWebTest : public LobbyTest {
protected:
    // Puts a logged-on player into the process-wide singletons without a hall logon. These objects
    // outlive a single test, so what is set here has to be put back in TearDown.
    void SetUp() override {
        LobbyTest::SetUp();
        web_ = std::make_unique<FakeWebServices>();
        ASSERT_TRUE(web_->started());
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = kUser;
        // The name is kept in GBK while the queries must carry UTF-8, so a Chinese name with a
        // space in it exercises both the conversion and the URL escaping.
        ICore::sharedCore()->setLastGbName(Charset::convertToString(Charset::kUtf8ToGbk, "玩家 1").c_str());
        // A deposit of 100 lies below the lower limit of 1000 used in most config replies, which
        // makes the player poor unless the safe box holds enough.
        CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 100;
        // The feedback state sits in a shared object; without this reset the 3 left by the
        // feedback test would be the starting state of the next one.
        HallCore::sharedHallCore()->setFeedbackState(0);
    }

    void TearDown() override {
        // Requests still out are finished while the fake services can answer them; only then is
        // the server destroyed.
        settle();
        web_.reset();
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = 0;
        CoreImpl::sharedCoreImpl()->userGameInfo().nDeposit = 0;
        ICore::sharedCore()->setLastGbName("");
        LobbyTest::TearDown();
    }

    // A lobby on the stage whose requests give up on silence quickly.
    RoomScene* lobby() {
        // The lobby sends requests of its own on entering. They are let finish and their hits
        // dropped, so a test counts just what it triggers itself. Tests about the requests sent on
        // entering call runLobby() directly and set their answers beforehand.
        RoomScene* lobby = runLobby();
        eng::HttpClient::getInstance()->setTimeoutForConnectMs(1000);
        // A silent service costs a test about this long: the request fails at the read timeout,
        // and settle() can then see nothing pending.
        eng::HttpClient::getInstance()->setTimeoutForReadMs(300);
        settle();
        web_->clearHits();
        return lobby;
    }

    // Every reply out has been handled; the frames waited take no engine
    // time, so the lobby's timers do not run on while a slow machine answers.
    static bool settle() {
        // Returns whether the pending count came down to zero, which is why callers wrap it in an
        // assertion wherever the following checks depend on the replies having been handled.
        return testsupport::pumpUntilStill([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }

    // The welfare check run to the safe-box sum the hall would answer.
    void welfareChain(RoomScene* lobby, int safe) {
        // The two web queries must be answered before the safe-box sum is handed in, because the
        // decision uses the counts and limits they bring. The sum is passed by a direct call in
        // place of a hall server's answer. A failed assertion here leaves this helper, not the
        // test that called it.
        lobby->OnGetWelfareConfig();
        ASSERT_TRUE(settle());
        lobby->onQueryWelfareConfigSucceed(safe);
    }

    static std::string deviceId() { return ActivityScene::deviceId(); }

    // Held by pointer so that TearDown can end the services at a chosen moment, before the base
    // fixture is taken down.
    std::unique_ptr<FakeWebServices> web_;
};

// What the welfare service must see: act, time, key over them, user, name,
// location and device, nothing else.
void expectWelfareQuery(const FakeWebServices::Hit& hit) {
    // A missing Time becomes an empty string, so the size check below fails with the request's
    // target in its message instead of at() throwing.
    const std::string time = hit.params.count("Time") ? hit.params.at("Time") : "";
    ASSERT_EQ(time.size(), 13u) << hit.target;
    // The time is in whole seconds written as milliseconds: thirteen digits, of which the last
    // three are zero.
    EXPECT_EQ(time.substr(10), "000");
    const std::map<std::string, std::string> expected = {
        {"ActId", "12"},
        {"Time", time},
        {"Key", QemMD5Hex("12|4711|" + time)},
        {"UserId", "4711"},
        {"UserName", "玩家 1"},
        {"SilverLocation", "0"},
        {"DeviceId", ActivityScene::deviceId()},
        {"input_charset", "UTF-8"},
    };
    // Comparing the whole map also fails on a parameter too many, not just on a missing or wrong
    // one.
    EXPECT_EQ(hit.params, expected);
    EXPECT_EQ(hit.method, "GET");
    // The name is escaped; the commas of the device are not.
    EXPECT_NE(hit.target.find("&UserName=" + eng::urlEscape("玩家 1") + "&"), std::string::npos) << hit.target;
    EXPECT_NE(hit.target.find("&DeviceId=" + ActivityScene::deviceId() + "&"), std::string::npos) << hit.target;
}

// The order of the hits matters: the config query follows the present query, and both must pass
// the same signature check. The values of the two replies are then read back from the room, each
// from a different field, so a mix-up of the limits would show.
TEST_F(LobbyWebTest, TheWelfareCheckSendsItsTwoSignedQueriesThenAsksTheHallForTheSafeBox) {
    RoomScene* room = lobby();
    web_->answer(kPresentPath, FakeWebServices::json(presentReply(3, true)));
    web_->answer(kConfigPath, FakeWebServices::json(configReply(1, 1000, 500, 2)));
    room->OnGetWelfareConfig();
    ASSERT_TRUE(settle());
    const auto hits = web_->hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].path, kPresentPath);
    EXPECT_EQ(hits[1].path, kConfigPath);
    expectWelfareQuery(hits[0]);
    expectWelfareQuery(hits[1]);
    EXPECT_EQ(room->getWelfarePresentCount(), 3);
    EXPECT_EQ(room->getFloorRewardCount(), 7);
    EXPECT_EQ(room->getFloorRewardUserCount(), 3);
    EXPECT_EQ(room->getWelfareLowerLimit(), 1000);
    EXPECT_EQ(room->getWelfareUpperLimit(), 500);
    EXPECT_EQ(room->getWelfareDailyLimit(), 2);

    // Without welfare support nothing is asked.
    configure({utility("welfare", 0)});
    web_->clearHits();
    room->OnGetWelfareConfig();
    settle();
    EXPECT_EQ(web_->count(), 0u);
}

// Runs the same chain for combinations of relief left, service open, silver held and whether the
// player asked. A player who asked gets a dialog whatever the outcome; one who did not gets at
// most the tip, and that needs all three: relief left, an open service and too little silver.
TEST_F(LobbyWebTest, TheWelfareDecisionGivesTheTipTheDialogStateOrNothing) {
    struct Case {
        const char* name;
        int count;
        bool open;
        int safe;
        bool asked;
        int state;  // welfare state after the decision
        bool tip;
    };
    // The deposit is 100, the lower limit 1000.
    const Case cases[] = {
        {"low deposit, open: the tip", 3, true, 50, false, RoomScene::kWelfareMayReceive, true},
        {"low deposit, open, asked: the dialog", 3, true, 50, true, RoomScene::kWelfareMayReceive, false},
        {"none left, asked", 0, true, 50, true, RoomScene::kWelfareUsedUp, false},
        {"enough silver, asked", 3, true, 5000, true, RoomScene::kWelfareNotEligible, false},
        {"low deposit, closed, asked", 3, false, 50, true, RoomScene::kWelfareInitial, false},
        {"low deposit, closed: nothing", 3, false, 50, false, RoomScene::kWelfareNotEligible, false},
        {"none left: nothing", 0, true, 50, false, RoomScene::kWelfareNotEligible, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own lobby, since the welfare state, the dialog and the tip belong to
        // the scene and would carry over from the case before.
        RoomScene* room = lobby();
        web_->answer(kPresentPath, FakeWebServices::json(presentReply(c.count, c.open)));
        web_->answer(kConfigPath, FakeWebServices::json(configReply(1, 1000, 500, 2)));
        // This stands for the player's press of the button. It has to come before the chain,
        // because the decision at its end looks at the state to choose between dialog and tip.
        if (c.asked) room->setWelfareState(RoomScene::kWelfareAsked);
        welfareChain(room, c.safe);
        EXPECT_EQ(room->getWelfareState(), c.state);
        auto* dialog = dynamic_cast<WelfareLayer*>(room->getChildByTag(RoomScene::kTagWelfareDialog));
        EXPECT_EQ(dialog != nullptr, c.asked);
        if (dialog) {
            EXPECT_EQ(dialog->getState(), c.state);
        }
        eng::Sprite* tip = room->getWelfareNotice();
        // The tip may either not exist or exist hidden; both count as not shown.
        EXPECT_EQ(tip != nullptr && tip->isVisible(), c.tip);
        if (c.tip) {
            // Under the welfare button, hanging from its top left corner.
            eng::ControlButton* button = room->getWelfareButton();
            ASSERT_NE(button, nullptr);
            const eng::Size b = button->getContentSize();
            // The offsets are fractions of the button's size. For a button of 100 by 100 at (200,
            // 300) the tip's top left corner lies at (230, 230).
            EXPECT_FLOAT_EQ(tip->getPositionX(), button->getPositionX() + b.width * 0.3f);
            EXPECT_FLOAT_EQ(tip->getPositionY(), button->getPositionY() - b.height * 0.7f);
            EXPECT_EQ(tip->getAnchorPoint(), eng::Point(0, 1));
        }
        EXPECT_EQ(boxText(room), "");
    }
}

// The config reply's Status 0 means closed. The same replies are used twice, so the asked state
// set between the two runs is the sole difference: the check that runs unasked stays quiet, the
// one the player waits for must explain itself.
TEST_F(LobbyWebTest, AClosedWelfareServiceTellsOnlyAPlayerWhoAsked) {
    RoomScene* room = lobby();
    web_->answer(kPresentPath, FakeWebServices::json(presentReply(3, true)));
    web_->answer(kConfigPath, FakeWebServices::json(configReply(0, 1000, 500, 2)));
    room->OnGetWelfareConfig();
    ASSERT_TRUE(settle());
    EXPECT_EQ(boxText(room), "");
    room->setWelfareState(RoomScene::kWelfareAsked);
    room->OnGetWelfareConfig();
    ASSERT_TRUE(settle());
    EXPECT_EQ(boxText(room), text("HLS_WELFARE_NOT_OPENED"));
}

TEST_F(LobbyWebTest, AnApplicationCountsTodaysReceiptAndTheNextDayStartsAgain) {
    RoomScene* room = lobby();
    web_->answer(kPresentPath, FakeWebServices::json(presentReply(3, true)));
    web_->answer(kConfigPath, FakeWebServices::json(configReply(1, 1000, 500, 2)));
    // The chain is run first because the application needs its result: the success message names
    // 500, the UpperLimit of the config reply.
    welfareChain(room, 0);
    // Status 0 grants the application and -1 below refuses it; the logon test further down has 1
    // as a grant too.
    web_->answer(kApplyPath, FakeWebServices::json("{\"status\":0}"));
    web_->clearHits();
    room->OnApplyWelfare();
    ASSERT_TRUE(settle());
    ASSERT_EQ(web_->count(kApplyPath), 1u);
    expectWelfareQuery(web_->hits(kApplyPath)[0]);
    EXPECT_EQ(boxText(room), formatTextId("HLS_WELFARE_GET_SUCCEEDED", {500}));
    EXPECT_EQ(room->getWelfareState(), RoomScene::kWelfareNotEligible);
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // The receipt is stored under the user id as text, with the date packed into the value, so
    // each player has a count of their own that lapses with the day.
    EXPECT_EQ(store->getIntegerForKey("4711", 0), today(1));
    EXPECT_EQ(room->GetWelfareCount(), 1);

    // A refusal counts nothing.
    web_->answer(kApplyPath, FakeWebServices::json("{\"status\":-1}"));
    room->OnApplyWelfare();
    ASSERT_TRUE(settle());
    EXPECT_EQ(boxText(room), text("HLS_WELFARE_UNSATISEFIED"));
    EXPECT_EQ(room->GetWelfareCount(), 1);

    // Yesterday's receipts are not today's.
    store->setIntegerForKey("4711", today(1) - 100);
    EXPECT_EQ(room->GetWelfareCount(), 0);
    // Adding to an outdated value must start again at 1 under today's date, not go on to 2.
    room->AddWelfareCount();
    EXPECT_EQ(store->getIntegerForKey("4711", 0), today(1));
}

// A broken reply (failed, not JSON, not an object, or no reply at all) of
// each welfare step ends the chain and leaves the lobby as it was.
TEST_F(LobbyWebTest, BrokenWelfareRepliesLeaveTheLobbyAsItWas) {
    // One of the two replies is broken in each case and the other is good, so the place where the
    // chain stops can be told from the values the room holds afterwards.
    struct Case {
        const char* name;
        FakeWebServices::Reply present;
        FakeWebServices::Reply config;
    };
    const auto good = [](const std::string& b) { return FakeWebServices::json(b); };
    const Case cases[] = {
        {"present 500", FakeWebServices::status(500), good(configReply(1, 1000, 500, 2))},
        {"present garbage", FakeWebServices::garbage(), good(configReply(1, 1000, 500, 2))},
        {"present silence", FakeWebServices::silence(), good(configReply(1, 1000, 500, 2))},
        {"present an array", good("[1,2]"), good(configReply(1, 1000, 500, 2))},
        {"config 500", good(presentReply(3, true)), FakeWebServices::status(500)},
        {"config garbage", good(presentReply(3, true)), FakeWebServices::garbage()},
        {"config silence", good(presentReply(3, true)), FakeWebServices::silence()},
        {"config a number", good(presentReply(3, true)), good("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomScene* room = lobby();
        web_->answer(kPresentPath, c.present);
        web_->answer(kConfigPath, c.config);
        room->setWelfareState(RoomScene::kWelfareAsked);
        room->OnGetWelfareConfig();
        ASSERT_TRUE(settle());
        // Works out from the case itself whether the present step succeeded: status 200, not
        // silent and exactly the good body. "[1,2]" arrives with status 200 but fails on the body,
        // so it counts as broken.
        const bool presentGood =
            c.present.status == 200 && !c.present.silent && c.present.body == presentReply(3, true);
        EXPECT_EQ(web_->count(kConfigPath), presentGood ? 1u : 0u) << "the chain ends at a broken reply";
        // The count is -1 until a present reply has been read, which keeps "not known" apart from
        // 0, "none left". When the config step is the broken one, the present values 3 and 7 are
        // already stored and stay.
        EXPECT_EQ(room->getWelfarePresentCount(), presentGood ? 3 : -1);
        EXPECT_EQ(room->getFloorRewardCount(), presentGood ? 7 : 0);
        EXPECT_EQ(room->getWelfareLowerLimit(), 0);
        EXPECT_EQ(room->getWelfareUpperLimit(), 0);
        EXPECT_EQ(room->getWelfareDailyLimit(), 0);
        // The state remains "asked": a broken reply must not pass for a decision.
        EXPECT_EQ(room->getWelfareState(), RoomScene::kWelfareAsked);
        EXPECT_EQ(boxText(room), "");
    }

    // The application: nothing counted, nothing shown, the state kept.
    for (const FakeWebServices::Reply& reply : {FakeWebServices::status(500), FakeWebServices::garbage(),
                                                FakeWebServices::silence(), FakeWebServices::json("[0]")}) {
        // A new lobby for each reply, so an unchanged state here means kWelfareInitial.
        RoomScene* room = lobby();
        web_->answer(kApplyPath, reply);
        room->OnApplyWelfare();
        ASSERT_TRUE(settle());
        EXPECT_EQ(boxText(room), "") << reply.body;
        EXPECT_EQ(room->getWelfareState(), RoomScene::kWelfareInitial);
        EXPECT_EQ(room->GetWelfareCount(), 0);
    }
}

// In a reply that is an object, a field missing or of another type reads as
// its default (a number 0) and the chain goes on.
TEST_F(LobbyWebTest, AFieldMissingOrOfAnotherTypeReadsAsItsDefault) {
    // Differs from the broken replies above in that the outer JSON is a valid object, so a bad
    // field costs that field alone. The expected numbers therefore mix defaults with the good
    // values standing beside them.
    struct Case {
        const char* name;
        std::string present, config;
        int count, floor, lower, upper;
        const char* box;  // what the player who asked is told
    };
    // Count missing gives 0, not the -1 of a lobby that had no reply. "7x" reads as 0 rather than
    // as its leading 7, and the text "1000" is not taken for the number LowerLimit. A missing
    // Status reads as 0, which is the closed service, hence the message for the player who asked.
    const Case cases[] = {
        {"present without Count", "{\"status\":true,\"floorRewardCount\":\"7\",\"floorRewardUserCount\":\"3\"}",
         configReply(1, 1000, 500, 2), 0, 7, 1000, 500, ""},
        {"present Count as text",
         "{\"Count\":\"3\",\"status\":true,\"floorRewardCount\":\"7\",\"floorRewardUserCount\":\"3\"}",
         configReply(1, 1000, 500, 2), 0, 7, 1000, 500, ""},
        {"present floor count not a number",
         "{\"Count\":3,\"status\":true,\"floorRewardCount\":\"7x\",\"floorRewardUserCount\":\"3\"}",
         configReply(1, 1000, 500, 2), 3, 0, 1000, 500, ""},
        {"config without Limit", presentReply(3, true), "{\"Status\":1}", 3, 7, 0, 0, ""},
        {"config lower limit as text", presentReply(3, true),
         "{\"Status\":1,\"Limit\":{\"DailyLimitNum\":2,\"UpperLimit\":500,\"LowerLimit\":\"1000\"}}", 3, 7, 0, 500, ""},
        {"config without Status", presentReply(3, true),
         "{\"Limit\":{\"DailyLimitNum\":2,\"UpperLimit\":500,\"LowerLimit\":1000}}", 3, 7, 1000, 500,
         "HLS_WELFARE_NOT_OPENED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomScene* room = lobby();
        web_->answer(kPresentPath, FakeWebServices::json(c.present));
        web_->answer(kConfigPath, FakeWebServices::json(c.config));
        room->setWelfareState(RoomScene::kWelfareAsked);
        room->OnGetWelfareConfig();
        ASSERT_TRUE(settle());
        EXPECT_EQ(web_->count(kConfigPath), 1u);
        EXPECT_EQ(room->getWelfarePresentCount(), c.count);
        EXPECT_EQ(room->getFloorRewardCount(), c.floor);
        EXPECT_EQ(room->getWelfareLowerLimit(), c.lower);
        EXPECT_EQ(room->getWelfareUpperLimit(), c.upper);
        // An empty id stands for no message box; text() is called just for a case that names one.
        EXPECT_EQ(boxText(room), *c.box ? text(c.box) : "");
    }

    // An application answered without a usable status reads status 0: granted.
    for (const char* body : {"{\"status\":\"0\"}", "{}"}) {
        RoomScene* room = lobby();
        web_->answer(kApplyPath, FakeWebServices::json(body));
        room->OnApplyWelfare();
        ASSERT_TRUE(settle());
        // No welfare check has run in this lobby, so the sum in the message is read from the room
        // instead of being fixed at 500.
        EXPECT_EQ(boxText(room), formatTextId("HLS_WELFARE_GET_SUCCEEDED", {room->getWelfareUpperLimit()})) << body;
        EXPECT_EQ(room->getWelfareState(), RoomScene::kWelfareNotEligible);
        EXPECT_EQ(room->GetWelfareCount(), 1);
        // The receipt lives in the user defaults and outlasts the lobby; left in place, it would
        // make the second body count 2 instead of 1.
        eng::UserDefault::getInstance()->setIntegerForKey("4711", 0);
    }
}

// Any answered request settles the matter: the button goes and the flag "lingjiang" is set to 1
// whether the gift was granted or not. Just the wording of the dialog depends on the result.
TEST_F(LobbyWebTest, ThePromotionPresentIsAskedOnceAndItsButtonGivesWayToTheCheckIn) {
    configure({utility("ditui", 1)});
    for (const char* body : {"{\"result\":true}", "{\"result\":false}"}) {
        SCOPED_TRACE(body);
        // The pass before left the flag at 1; it is cleared before the lobby is made so that the
        // button is there again.
        eng::UserDefault::getInstance()->setIntegerForKey("lingjiang", 0);
        RoomScene* room = lobby();
        ASSERT_NE(room->getPresentButton(), nullptr);
        EXPECT_TRUE(room->getPresentButton()->isVisible());
        web_->answer(kPromotionPath, FakeWebServices::json(body));
        room->onPresent(nullptr, 0);
        ASSERT_TRUE(settle());
        const auto hits = web_->hits(kPromotionPath);
        ASSERT_EQ(hits.size(), 1u);
        const std::map<std::string, std::string> expected = {
            {"actid", std::to_string(GameData::sharedGameData()->getGameConfig()->getDaituiID())},
            {"username", "玩家 1"}};
        EXPECT_EQ(hits[0].params, expected);
        EXPECT_FALSE(room->getPresentButton()->isVisible());
        // The check-in button may be absent from the lobby, so it is checked only where it exists.
        if (room->getCheckInButton()) {
            EXPECT_TRUE(room->getCheckInButton()->isVisible());
        }
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("lingjiang", 0), 1);
        // The result dialog says whether the gift was granted ("false" anywhere in the reply: not).
        eng::Node* dialog = room->getChildByTag(RoomScene::kTagPresentDialog);
        ASSERT_NE(dialog, nullptr);
        auto* said = dynamic_cast<eng::Label*>(dialog->getChildByTag(dituiDialog::kTagText));
        ASSERT_NE(said, nullptr);
        // Repeats the lobby's own rule, a search for the word in the raw text rather than a parsed
        // field, so a body holding "false" anywhere is expected to give the failure text.
        const bool granted = std::string(body).find("false") == std::string::npos;
        EXPECT_EQ(said->getString(), text(granted ? "HLS_ROOM_DITUI_SUCCEED" : "HLS_ROOM_DITUI_FAILED"));
    }

    // A failed or silent request changes nothing.
    for (const FakeWebServices::Reply& reply : {FakeWebServices::status(500), FakeWebServices::silence()}) {
        // With the flag still at 0 and the button still visible after the failure, the player can
        // ask again.
        eng::UserDefault::getInstance()->setIntegerForKey("lingjiang", 0);
        RoomScene* room = lobby();
        web_->answer(kPromotionPath, reply);
        room->onPresent(nullptr, 0);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(room->getPresentButton()->isVisible());
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("lingjiang", 0), 0);
    }
}

TEST_F(LobbyWebTest, ThePaidTaskReportIsSignedForTheUser) {
    RoomScene* room = lobby();
    // The reply plays no part in this test; the request is what is checked, so a 500 will do.
    web_->answer(kTaskPath, FakeWebServices::status(500));
    room->SaveTaskData();
    ASSERT_TRUE(settle());
    const auto hits = web_->hits(kTaskPath);
    ASSERT_EQ(hits.size(), 1u);
    // The raw target is compared as a whole, which fixes the order of the parameters too. The key
    // is the MD5 of the user id, the mgid value 26 and a 1, joined by bars.
    EXPECT_EQ(hits[0].target,
              formatText("/baas/save?uid=4711&mgid=26&task_progress_pay=1&issplit=1&key=%s", {QemMD5Hex("4711|26|1")}));
}

TEST_F(LobbyWebTest, TheAnnouncementScrollsRightToLeftForEver) {
    // The announcement is asked for when the lobby is entered, so its answer is set before
    // runLobby(). lobby() would not do here, as it drops the hits of that phase.
    web_->answer(kAnnouncementPath, FakeWebServices::json("{\"result_code\":1,\"result_msg\":\"news of the day\"}"));
    RoomScene* room = runLobby();
    ASSERT_TRUE(settle());
    frame();
    const auto hits = web_->hits(kAnnouncementPath);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, "/Lottery/GetTelChargeUser?GameCode=huzi");
    eng::Label* label = room->getAnnouncementLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "news of the day");
    const eng::Node* strip = label->getParent();
    EXPECT_EQ(strip->getContentSize(), eng::Size(visible_area::size().width, 40));
    // The strip is 40 high and lies against the top of the visible area: with the origin at 0 and
    // a height of 640 its lower edge is at 600.
    EXPECT_EQ(strip->getPosition(),
              eng::Point(visible_area::origin().x, visible_area::origin().y + visible_area::size().height - 40));
    // One unit a frame, and back to the right edge once wholly off the left.
    const float x = label->getPositionX();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(label->getPositionX(), x - 10);
    // Sets the label one step short of leaving. With a width of 200 it stands at -199; the next
    // frame takes it to -200, wholly off the left, and in that same frame it returns to the right
    // edge.
    label->setPositionX(-label->getContentSize().width + 1);
    frame();
    // The right edge is the visible width cut to a whole number, so a width of 1136.5 would put
    // the label at 1136.
    EXPECT_FLOAT_EQ(label->getPositionX(), static_cast<float>(static_cast<int>(visible_area::size().width)));
}

TEST_F(LobbyWebTest, AnAnnouncementThatIsNotOneShowsNothing) {
    for (const FakeWebServices::Reply& reply :
         {FakeWebServices::json("{\"result_code\":2,\"result_msg\":\"x\"}"),
          FakeWebServices::json("{\"result_code\":1}"), FakeWebServices::json("{\"result_code\":1,\"result_msg\":5}"),
          FakeWebServices::json("{\"result_code\":\"1\",\"result_msg\":\"x\"}"), FakeWebServices::status(500),
          FakeWebServices::garbage(), FakeWebServices::silence()}) {
        RoomScene* room = lobby();
        web_->answer(kAnnouncementPath, reply);
        room->getAnnouncement();
        ASSERT_TRUE(settle());
        // Shows that the query did go out, so the missing label comes from the reply and not from
        // a request never made.
        EXPECT_EQ(web_->count(kAnnouncementPath), 1u);
        EXPECT_EQ(room->getAnnouncementLabel(), nullptr) << reply.body;
        EXPECT_EQ(room->getAnnouncementText(), "");
    }
}

// The poll on entering is the one examined, so the answer is set first and runLobby() is used
// directly. The badge it brings up then holds back further polls until it is hidden.
TEST_F(LobbyWebTest, ThePayActivityPollIsSignedAndSetsTheBouncingBadge) {
    web_->answer(kPayActivityPath, FakeWebServices::json("{\"HasAward\":true}"));
    RoomScene* room = runLobby();
    ASSERT_TRUE(settle());
    frame();
    const auto hits = web_->hits(kPayActivityPath);
    ASSERT_EQ(hits.size(), 1u) << "the first poll runs on entering";
    const std::string stamp = hits[0].params.count("CreateTime") ? hits[0].params.at("CreateTime") : "";
    ASSERT_EQ(stamp.size(), 13u);
    const std::string device = ActivityScene::deviceId();
    const std::map<std::string, std::string> expected = {
        {"UID", "4711"},
        {"UserName", "玩家 1"},
        {"MobileGameAbbr", "huzi"},
        {"MobileDeviceID", device},
        {"AppClientID", GameData::sharedGameData()->getGameConfig()->getAppClientId()},
        {"Key", QemMD5Hex(zq::keys::getKeyText(zq::keys::kActivityKey) + "|" + device + "|4711|" + stamp)},
        {"CreateTime", stamp},
    };
    EXPECT_EQ(hits[0].params, expected);
    eng::Sprite* badge = room->getActivityBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    const float y = badge->getPositionY();
    // The badge rests for a second before each jump. At 1.05 s it is just off the ground, and 0.4
    // s later, at 1.45 s, it is back at the height noted before.
    advance(1.05);
    EXPECT_GT(badge->getPositionY(), y) << "it jumps after a second";
    advance(0.4);
    EXPECT_FLOAT_EQ(badge->getPositionY(), y);

    // While the badge shows no poll is sent; once hidden the next one asks.
    advance(5);
    EXPECT_EQ(web_->count(kPayActivityPath), 1u);
    room->hideActivitN();
    web_->answer(kPayActivityPath, FakeWebServices::json("{\"HasAward\":false}"));
    // Thirty seconds are the second wait, enough for the next poll to come due. Its answer is
    // false, so the badge stays hidden.
    advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(web_->count(kPayActivityPath), 2u);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(LobbyWebTest, ThePayActivityPollWaitsFiveThirtyThenSixHundredSeconds) {
    web_->answer(kPayActivityPath, FakeWebServices::json("{\"HasAward\":false}"));
    runLobby();
    ASSERT_TRUE(settle());
    // The waits between polls: after 5 and 30 s it settles at 600, and the repeated entries check
    // that it grows no further. Counted from entering, the polls fall at about 5, 35, 635, 1235
    // and 1835 s. The answer has no award, because a visible badge would suppress the polls.
    const double waits[] = {5, 30, 600, 600, 600};
    std::size_t polls = 1;
    for (double wait : waits) {
        // Each wait is approached in two steps, to half a second before it and then up to it, so a
        // poll that comes early is caught as well as one that is late or absent. polls starts at 1
        // for the poll on entering.
        advance(wait - 0.5);
        settle();
        EXPECT_EQ(web_->count(kPayActivityPath), polls) << "not before " << wait << " s";
        advance(0.5);
        ASSERT_TRUE(settle());
        EXPECT_EQ(web_->count(kPayActivityPath), ++polls) << "after " << wait << " s";
    }
}

TEST_F(LobbyWebTest, BrokenPayActivityRepliesLeaveTheBadgeHidden) {
    for (const FakeWebServices::Reply& reply :
         {FakeWebServices::json("{\"HasAward\":\"true\"}"), FakeWebServices::json("{}"), FakeWebServices::status(500),
          FakeWebServices::garbage(), FakeWebServices::silence()}) {
        RoomScene* room = lobby();
        web_->answer(kPayActivityPath, reply);
        room->getPayActivity(0);
        ASSERT_TRUE(settle());
        // The badge sprite exists from the start and is merely hidden, so its visibility is what
        // the replies could change.
        ASSERT_NE(room->getActivityBadge(), nullptr);
        EXPECT_FALSE(room->getActivityBadge()->isVisible()) << reply.body;
    }
    // Nobody logged on: no poll.
    CoreImpl::sharedCoreImpl()->logonResult().nUserID = 0;
    RoomScene* room = lobby();
    room->getPayActivity(0);
    settle();
    EXPECT_EQ(web_->count(kPayActivityPath), 0u);
}

// The state values seen here are 2 for a new reply, which hangs the badge on the service button,
// and 3 for a read one, which takes it off. The state is also kept in the hall core, and the test
// checks both places together.
TEST_F(LobbyWebTest, TheFeedbackBadgeFollowsTheNewReplyState) {
    web_->answer(kFeedbackPath, FakeWebServices::json("{\"is_success\":true,\"data\":2,\"message\":\"\"}"));
    RoomScene* room = lobby();
    ASSERT_NE(room->getServiceButton(), nullptr);
    // The first ask is on a timer and settle() takes no engine time, so nothing has been asked yet
    // although the answer is ready.
    EXPECT_EQ(room->getServiceButton()->getChildByTag(RoomScene::kTagFeedbackBadge), nullptr);
    // The player's game information gives the client the session's parameters.
    room->onQueryUserGameInfoSucceed();
    EXPECT_EQ(room->getFeedbackClient()->getParas().at("curLayer"), "RoomScene");
    EXPECT_EQ(room->getFeedbackClient()->getParas().at("uid"), "4711");
    // The first ask goes a second after the lobby is made.
    advance(1.0);
    ASSERT_TRUE(settle());
    frame();
    ASSERT_EQ(web_->count(kFeedbackPath), 1u);
    eng::Node* badge = room->getServiceButton()->getChildByTag(RoomScene::kTagFeedbackBadge);
    ASSERT_NE(badge, nullptr);
    const eng::Size s = room->getServiceButton()->getContentSize();
    // The badge sits near the button's upper right corner: for a button of 100 by 100 it is at
    // (71, 86).
    EXPECT_EQ(badge->getPosition(), eng::Point(0.76f * s.width - 5, 0.76f * s.height + 10));
    EXPECT_EQ(HallCore::sharedHallCore()->getFeedbackState(), 2);

    // A reply whose state is missing or not a number changes nothing.
    for (const char* body : {"{\"is_success\":true}", "{\"is_success\":true,\"data\":\"3\"}"}) {
        web_->answer(kFeedbackPath, FakeWebServices::json(body));
        // The query is called directly, so these replies are tried without moving the lobby's
        // timer on toward its next ask.
        room->obtainFeedbackState(0);
        ASSERT_TRUE(settle());
        EXPECT_NE(room->getServiceButton()->getChildByTag(RoomScene::kTagFeedbackBadge), nullptr) << body;
        EXPECT_EQ(HallCore::sharedHallCore()->getFeedbackState(), 2) << body;
    }

    // The next ask, 2400 s later: read, so the badge goes.
    web_->answer(kFeedbackPath, FakeWebServices::json("{\"is_success\":true,\"data\":3,\"message\":\"\"}"));
    advance(2400);
    ASSERT_TRUE(settle());
    EXPECT_EQ(room->getServiceButton()->getChildByTag(RoomScene::kTagFeedbackBadge), nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getFeedbackState(), 3);
}

// The whole chain against the hall server too: the logon's game information
// starts the check, the hall's safe-box sum ends it with the tip; the
// button then opens the dialog whose receive button applies.
TEST_F(LobbyWebTest, AfterTheLogonAPoorPlayerSeesTheTipAndTheButtonOpensTheDialog) {
    testsupport::FakeHallServer::Account a;
    a.password = "secret1";
    a.userId = kUser;
    a.gameDeposit = 100;
    a.safeDeposit = 50;
    hall_.addAccount("poor01", a);
    // The remembered account lets the lobby log on by itself. Account and web answers must be
    // ready before the server and the lobby start, since the logon sets off the whole chain.
    remember("poor01", kUser, true, "secret1");
    web_->answer(kPresentPath, FakeWebServices::json(presentReply(3, true)));
    web_->answer(kConfigPath, FakeWebServices::json(configReply(1, 1000, 500, 2)));
    startServer();
    RoomScene* room = runLobby();
    ASSERT_NE(room, nullptr);
    // Hall answers are not counted by the HTTP client, so settle() could return too early here;
    // the test waits for the visible result instead.
    ASSERT_TRUE(pump([&] { return room->getWelfareNotice() && room->getWelfareNotice()->isVisible(); }));
    EXPECT_EQ(hall_.requestCount(hallmsg::kQuerySafeDeposit), 1);
    EXPECT_EQ(room->getWelfareState(), RoomScene::kWelfareMayReceive);
    EXPECT_EQ(room->getChildByTag(RoomScene::kTagWelfareDialog), nullptr);
    // The query carries the name of the account that logged on, which has replaced the one put in
    // by SetUp.
    EXPECT_EQ(web_->hits(kPresentPath).at(0).params.at("UserName"), "poor01");
    testsupport::saveGalleryShot("lobby_welfare_tip");

    room->onWelfareClicked(room->getWelfareButton(), eng::kControlEventTouchUpInside);
    WelfareLayer* dialog = nullptr;
    // The dialog is looked up anew on each turn, as it appears some time after the click.
    ASSERT_TRUE(pump([&] {
        dialog = dynamic_cast<WelfareLayer*>(room->getChildByTag(RoomScene::kTagWelfareDialog));
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->getState(), WelfareLayer::kMayReceive);
    EXPECT_EQ(room->getWelfareNotice(), nullptr) << "the dialog takes the tip's place";
    // Here a status of 1 grants the application, as 0 does in the tests above.
    web_->answer(kApplyPath, FakeWebServices::json("{\"status\":1}"));
    dialog->onButton(nullptr, eng::kControlEventTouchUpInside);
    // By the time the message is up the lobby has let go of the dialog, so the pointer is not used
    // after this point.
    ASSERT_TRUE(pump([&] { return !boxText(room).empty(); }));
    EXPECT_EQ(boxText(room), formatTextId("HLS_WELFARE_GET_SUCCEEDED", {500}));
    EXPECT_EQ(room->GetWelfareCount(), 1);
    EXPECT_EQ(room->getChildByTag(RoomScene::kTagWelfareDialog), nullptr);
}

// The player's own request through queryWelfare(): the asked state is not set by hand, and the
// dialog that comes up shows that the call counts as asking. With Count 0 the used-up state wins
// although the player has too little silver.
TEST_F(LobbyWebTest, WithNoReliefLeftTheButtonShowsTheUsedUpDialogWithTheDailyLimit) {
    RoomScene* room = lobby();
    web_->answer(kPresentPath, FakeWebServices::json(presentReply(0, true)));
    web_->answer(kConfigPath, FakeWebServices::json(configReply(1, 1000, 500, 2)));
    room->queryWelfare();
    ASSERT_TRUE(settle());
    room->onQueryWelfareConfigSucceed(0);
    auto* dialog = dynamic_cast<WelfareLayer*>(room->getChildByTag(RoomScene::kTagWelfareDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getState(), WelfareLayer::kUsedUp);
}

}  // namespace
}  // namespace lobbytest
