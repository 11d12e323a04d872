// The daily check-in against a fake activity server on 127.0.0.1: the
// period fetched once per day and user and cached in the user's record, the
// page of cells, the signed receive request and what its reply shows, and
// servers that answer 500, garbage or nothing.
#include <string>

#include "core/TextFormat.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/CheckInLayer.h"
#include "hall_ui/tests/LobbyTest.h"
#include "network/Qem.h"
#include "tests/support/FakeWebServices.h"

using testsupport::FakeWebServices;

namespace lobbytest {
namespace {

// The two requests spell their parameters differently: the period sends UserId and Key, the
// receive sends userid and key. The tests look them up by these exact spellings.
constexpr const char* kPeriodPath = "/checkin/GetCheckInByPeriod";
constexpr const char* kReceivePath = "/checkin/addcheckin";

// A period of n rewards from day `first`, today at index `today`, the days
// before it received.
std::string period(int n, int today, int first = 1, bool todayReceived = false) {
    std::string rewards;
    for (int i = 0; i < n; ++i) {
        if (i) rewards += ",";
        // With period(7, 3, 11), indexes 0 to 2 count as received and 4 to 6 do not; index 3 is
        // today and follows todayReceived.
        const bool received = i < today || (i == today && todayReceived);
        // IsCheck marks today's entry alone, whether or not it was received. The amounts grow by
        // 100 a day, so index 2 pays 300, the sum the receive replies in this file name.
        rewards += formatText(
            "{\"ContinueJoinNum\":%d,\"IsCheck\":%s,\"IsRewarded\":%s,\"ItemCode\":\"S\",\"SilverNum\":%d,\"Type\":1}",
            {first + i, i == today ? "true" : "false", received ? "true" : "false", 100 * (i + 1)});
    }
    // TotalJoinNum carries the index of today, not its day number: period(7, 3, 11) sends 3
    // although today is day 14.
    return formatText("{\"Status\":1,\"Message\":\"ok\",\"TotalJoinNum\":%d,\"Reward\":[%s]}", {today, rewards});
}

// Each test gets its own fake server, so its request counts start at zero. The user id, the
// check-in state and the stored settings live in shared objects and outlast a test, which is why
// set-up and tear-down put the first two in order.
class LobbyCheckInTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        web_ = std::make_unique<FakeWebServices>();
        ASSERT_TRUE(web_->started());
        configure({utility("checkin", 1), utility("welfare", 0)});
        user(7001);
        // The CheckIn belongs to the shared HallCore, so what an earlier test loaded would
        // otherwise still be there when the first dialog opens.
        HallCore::sharedHallCore()->getCheckIn().CleanCheckInInfo();
    }
    void TearDown() override {
        // Requests still under way are waited for before their server is destroyed, and the user
        // id goes back to 0 before the base class takes the rest down.
        settle();
        web_.reset();
        user(0);
        LobbyTest::TearDown();
    }
    static void user(int id) { CoreImpl::sharedCoreImpl()->logonResult().nUserID = id; }
    RoomScene* lobby() {
        RoomScene* lobby = runLobby();
        eng::HttpClient::getInstance()->setTimeoutForConnectMs(1000);
        // The short read time-out bounds the wait for a server that accepts a request and stays
        // silent; without it settle() would have to outlast the client's usual one.
        eng::HttpClient::getInstance()->setTimeoutForReadMs(300);
        return lobby;
    }
    // Returns false when requests are still pending as the pump gives up. The tests that depend on
    // a receive reply assert the result.
    static bool settle() {
        return pump([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }
    static CheckInLayer* dialog(RoomScene* lobby) {
        return dynamic_cast<CheckInLayer*>(lobby->getChildByTag(RoomScene::kTagCheckIn));
    }
    // Opens the check-in as its button does and lets the reply arrive.
    CheckInLayer* open(RoomScene* lobby) {
        // An earlier dialog has to go first: dialog() searches by tag and would return the old one
        // even if this opening showed nothing.
        lobby->removeChildByTag(RoomScene::kTagCheckIn);
        lobby->checkIn();
        settle();
        frame();
        return dialog(lobby);
    }
    static std::string record() {
        // The path goes in as the writable folder and comes back as the file of the user now
        // logged on, so the result changes with user().
        std::string path = eng::FileUtils::getInstance()->getWritablePath();
        CheckIn::GetCheckInRecordFilePath(path);
        return eng::FileUtils::getInstance()->getFileData(path);
    }
    static void writeRecord(const std::string& text) {
        std::string folder;
        CheckIn::GetCheckInRecordFolderPath(folder);
        // The folder is made first because a test may write a record for a user who has not opened
        // the check-in yet. The assertion below leaves this helper alone, not the calling test.
        eng::FileUtils::getInstance()->createDirectory(folder);
        std::string path = eng::FileUtils::getInstance()->getWritablePath();
        CheckIn::GetCheckInRecordFilePath(path);
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeFileAtomically(path, text));
    }
    static CCheckInCell* cell(CheckInLayer* d, int tag) { return dynamic_cast<CCheckInCell*>(d->getChildByTag(tag)); }

    std::unique_ptr<FakeWebServices> web_;
};

TEST_F(LobbyCheckInTest, ThePeriodIsFetchedOncePerDayAndUserAndShownAsAPage) {
    // Days 11 to 17 with today at index 3, which is day 14 and not yet received.
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 3, 11)));
    RoomScene* l = lobby();
    ASSERT_NE(l, nullptr);
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(web_->count(kPeriodPath), 1u);
    // The key covers activity, user and time, and nothing else.
    const FakeWebServices::Hit hit = web_->hits(kPeriodPath).front();
    // The time is taken from the request itself, since the key can be recomputed only with the
    // very text that was signed.
    const std::string time = hit.params.at("time");
    ASSERT_EQ(time.size(), 13u);
    EXPECT_EQ(hit.params.at("UserId"), "7001");
    EXPECT_EQ(hit.params.at("actid"), "11");
    EXPECT_EQ(hit.params.at("Key"), QemMD5Hex("11|7001|" + time));

    // Seven cells, days 11..17, today's the fourth waiting with its button.
    for (int i = 0; i < 7; ++i) {
        CCheckInCell* c = cell(d, CheckInLayer::kTagFirstCell + i);
        ASSERT_NE(c, nullptr) << i;
        // The expected kinds are 1 for a received day, 2 for today while it waits and 0 for a day
        // to come: three cells of kind 1, one of kind 2, three of kind 0.
        EXPECT_EQ(c->getKind(), i < 3 ? 1 : i == 3 ? 2 : 0) << i;
        auto* day = dynamic_cast<eng::Label*>(c->getChildByTag(CCheckInCell::kTagDay));
        EXPECT_EQ(day->getString(), formatTextId("HLS_CHECKIN_DAY", {11 + i}));
    }
    EXPECT_NE(cell(d, CheckInLayer::kTagMoreCell), nullptr);
    EXPECT_NE(d->getMenu()->getChildByTag(CheckInLayer::kTagReceiveItem), nullptr);
    EXPECT_NE(d->getChildByTag(CheckInLayer::kTagAnimation), nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("checkin_week"));
    EXPECT_EQ(record(), period(7, 3, 11)) << "the reply is kept as it came";

    // Reopened the same day: from the record, nothing asked.
    EXPECT_NE(open(l), nullptr);
    EXPECT_EQ(web_->count(kPeriodPath), 1u);

    // Another user on the same device has a record and a day of his own.
    user(7002);
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 0)));
    ASSERT_NE(open(l), nullptr);
    // The server's count runs on over both users, so 2 means one fetch for each of them.
    EXPECT_EQ(web_->count(kPeriodPath), 2u);
    EXPECT_EQ(record(), period(7, 0));
}

TEST_F(LobbyCheckInTest, ALongPeriodShowsThePageOfToday) {
    // Ten rewards with today at index 8. A page holds seven, so today falls on the second page,
    // which starts at index 7 and shows days 8, 9 and 10.
    web_->answer(kPeriodPath, FakeWebServices::json(period(10, 8, 1)));
    RoomScene* l = lobby();
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* day = dynamic_cast<eng::Label*>(cell(d, CheckInLayer::kTagFirstCell + i)->getChildByTag(1));
        EXPECT_EQ(day->getString(), formatTextId("HLS_CHECKIN_DAY", {8 + i}));
    }
    EXPECT_EQ(cell(d, CheckInLayer::kTagFirstCell + 3), nullptr);

    // An empty answer: the dialog without cells (title, texts and close
    // only), kept as an empty record that counts as none.
    HallCore::sharedHallCore()->getCheckIn().RemoveCurrentRecord();
    web_->answer(kPeriodPath, FakeWebServices::json(""));
    // Since the empty record counts as none, the second opening asks the server again: one fetch
    // from the long period, then the second and the third here.
    for (std::size_t asked : {2u, 3u}) {
        CheckInLayer* empty = open(l);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(web_->count(kPeriodPath), asked);
        EXPECT_EQ(empty->getChildByTag(CheckInLayer::kTagFirstCell), nullptr);
        EXPECT_EQ(empty->getChildByTag(CheckInLayer::kTagMoreCell), nullptr);
        EXPECT_EQ(empty->getMenu()->getChildren().size(), 1u);
        EXPECT_EQ(record(), "");
    }
    EXPECT_TRUE(testsupport::saveGalleryShot("checkin_empty"));
}

TEST_F(LobbyCheckInTest, ReceivingTodayRewritesTheRecordAndShowsTheSuccess) {
    // Today is index 2, worth 300, the same amount as the receive reply below.
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 2)));
    web_->answer(kReceivePath, FakeWebServices::json("{\"Status\":1,\"Message\":\"ok\",\"SilverNum\":300}"));
    RoomScene* l = lobby();
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    auto* receive = d->getMenu()->getChildByTag(CheckInLayer::kTagReceiveItem);
    ASSERT_NE(receive, nullptr);
    // A real touch on the button, so the menu's own path to the request is covered; the refused
    // receive further down calls the dialog directly.
    tap(worldCenterOf(receive));
    ASSERT_TRUE(settle());
    frame();
    ASSERT_EQ(web_->count(kReceivePath), 1u);
    const FakeWebServices::Hit hit = web_->hits(kReceivePath).front();
    EXPECT_EQ(hit.params.at("userid"), "7001");
    EXPECT_EQ(hit.params.at("key"), QemMD5Hex("11|7001|" + hit.params.at("time")));
    EXPECT_EQ(dialog(l), nullptr);
    EXPECT_NE(l->getChildByTag(RoomScene::kTagCheckInSuccess), nullptr);
    // The picture is taken 0.9 seconds in; by 1.1 seconds the animation must have removed itself.
    advance(0.9);
    EXPECT_TRUE(testsupport::saveGalleryShot("checkin_success"));
    advance(0.2);
    EXPECT_EQ(l->getChildByTag(RoomScene::kTagCheckInSuccess), nullptr) << "the animation goes by itself";

    // The record says received; reopened today the cell is covered.
    CheckIn probe;
    // A separate CheckIn parses the file, so the checks below show what was written to disk and
    // not what the shared object still holds in memory.
    ASSERT_TRUE(probe.parseGetCheckInData(record()));
    EXPECT_EQ(probe.m_nPeriodStatus, 3);
    EXPECT_TRUE(probe.m_rewards[2].isRewarded);
    d = open(l);
    ASSERT_NE(d, nullptr);
    // The count stays at 1, so the covered cell comes from the rewritten record. The server's
    // answer still has today unreceived and would have brought the button back.
    EXPECT_EQ(web_->count(kPeriodPath), 1u);
    EXPECT_EQ(cell(d, CheckInLayer::kTagFirstCell + 2)->getKind(), 1);
    EXPECT_EQ(d->getMenu()->getChildByTag(CheckInLayer::kTagReceiveItem), nullptr);
}

TEST_F(LobbyCheckInTest, ARefusedReceiveShowsTheServersMessageAndALateReplyIsDropped) {
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 1)));
    web_->answer(kReceivePath, FakeWebServices::json("{\"Status\":2,\"Message\":\"already\"}"));
    RoomScene* l = lobby();
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    d->addCheckIn();
    ASSERT_TRUE(settle());
    frame();
    // A refusal keeps the same dialog and puts the server's message where the cells were.
    ASSERT_EQ(dialog(l), d);
    auto* sorry = dynamic_cast<eng::Label*>(d->getChildByTag(CheckInLayer::kTagSorryText));
    ASSERT_NE(sorry, nullptr);
    EXPECT_EQ(sorry->getString(), "already");
    EXPECT_EQ(d->getChildByTag(CheckInLayer::kTagFirstCell), nullptr);

    // A success that comes after the dialog closed changes nothing.
    const std::string before = record();
    // The last check-in day is kept in the settings under a key ending in the user id. It is read
    // before the late reply so that a change to it would show.
    const std::string day = eng::UserDefault::getInstance()->getStringForKey("checkinkeylast_7001", "");
    web_->answer(kReceivePath, FakeWebServices::json("{\"Status\":1,\"Message\":\"ok\",\"SilverNum\":300}"));
    d->addCheckIn();
    // The request is already on its way when the dialog goes, so its reply finds no dialog. The
    // test does not use d after this line.
    d->removeFromParent();
    ASSERT_TRUE(settle());
    frame();
    EXPECT_EQ(record(), before);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("checkinkeylast_7001", ""), day);
    EXPECT_EQ(l->getChildByTag(RoomScene::kTagCheckInSuccess), nullptr);
    EXPECT_FALSE(l->isUnexpectionLayerVisible()) << "the lobby is not held until the overlay's time-out";
}

TEST_F(LobbyCheckInTest, ABadServerOpensNothingAndKeepsNothing) {
    RoomScene* l = lobby();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* what;
        FakeWebServices::Reply reply;
    };
    // The array is valid JSON but not the object a period has to be, and the silent server is
    // given up by the read time-out set in lobby().
    const Case cases[] = {{"500", FakeWebServices::status(500)},
                          {"garbage", FakeWebServices::garbage()},
                          {"an array", FakeWebServices::json("[1,2]")},
                          {"silence", FakeWebServices::silence()}};
    std::size_t asked = 0;
    for (const Case& c : cases) {
        web_->answer(kPeriodPath, c.reply);
        EXPECT_EQ(open(l), nullptr) << c.what;
        // As nothing was kept, every case costs one new request: the count goes 1, 2, 3, 4.
        EXPECT_EQ(web_->count(kPeriodPath), ++asked) << "asked again each time: " << c.what;
        EXPECT_EQ(record(), "") << c.what;
        EXPECT_FALSE(l->isUnexpectionLayerVisible()) << c.what;
    }
    // A receive that fails leaves the dialog with its cells to try again.
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 0)));
    web_->answer(kReceivePath, FakeWebServices::status(500));
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    d->menuReceiveCallback(nullptr);
    ASSERT_TRUE(settle());
    frame();
    EXPECT_EQ(dialog(l), d);
    EXPECT_NE(d->getMenu()->getChildByTag(CheckInLayer::kTagReceiveItem), nullptr);
    // The button is there for another try, while the animation the dialog opens with is expected
    // to be gone.
    EXPECT_EQ(d->getChildByTag(CheckInLayer::kTagAnimation), nullptr);
}

TEST_F(LobbyCheckInTest, AfterALogonTheDialogOpensOnceAndOnlyWhenTodaysRewardWaits) {
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 2, 1, true)));
    RoomScene* l = lobby();
    // The shown flag belongs to the shared HallCore; clearing it lets the next game info reply try
    // the check-in again.
    HallCore::sharedHallCore()->setCheckInShown(false);
    l->onQueryUserGameInfoSucceed();
    EXPECT_FALSE(l->isUnexpectionLayerVisible()) << "the lobby is not held for it";
    ASSERT_TRUE(settle());
    frame();
    EXPECT_EQ(web_->count(kPeriodPath), 1u);
    EXPECT_EQ(dialog(l), nullptr) << "today's reward is taken";
    EXPECT_EQ(record(), period(7, 2, 1, true)) << "kept for the day all the same";

    // The record now says that today waits, and still the next reply opens nothing: the first try
    // used up the flag even though it showed no dialog.
    writeRecord(period(7, 2));
    l->onQueryUserGameInfoSucceed();
    EXPECT_EQ(dialog(l), nullptr) << "once in the hall's life";
    HallCore::sharedHallCore()->setCheckInShown(false);
    l->onQueryUserGameInfoSucceed();
    EXPECT_NE(dialog(l), nullptr) << "today waits";
    // The dialog that opened came from the record written above, not from a second fetch.
    EXPECT_EQ(web_->count(kPeriodPath), 1u);
}

TEST_F(LobbyCheckInTest, ACutOrDamagedRecordIsFetchedAgain) {
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 0)));
    RoomScene* l = lobby();
    ASSERT_NE(open(l), nullptr);
    ASSERT_EQ(web_->count(kPeriodPath), 1u);
    const std::string whole = record();
    // Half of the JSON, bytes that are not valid UTF-8, and an empty file. The user's day is
    // already today's after the first fetch, so the content alone makes the record unusable.
    for (const std::string& bad : {whole.substr(0, whole.size() / 2), std::string("\xff\xfe garbage"), std::string()}) {
        writeRecord(bad);
        EXPECT_NE(open(l), nullptr);
        EXPECT_EQ(record(), whole) << "replaced by the fetched period";
    }
    // One fetch for the first opening and one for each of the three bad records.
    EXPECT_EQ(web_->count(kPeriodPath), 4u);
}

TEST_F(LobbyCheckInTest, OneUsersCheckInDoesNotHideTheDialogOfAnother) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    web_->answer(kPeriodPath, FakeWebServices::json(period(7, 4)));
    RoomScene* l = lobby();
    // User 7001 checks in today.
    ASSERT_NE(open(l), nullptr);
    HallCore::sharedHallCore()->getCheckIn().SetLastCheckInDay();
    // A key that was never stored reads as the default, which passes too; the check fails only if
    // the device-wide day was set to today.
    EXPECT_NE(store->getStringForKey(CheckIn::kLastDayKey, "00000000"), CheckIn::todayText())
        << "no day for the whole device";
    // User 7002's record of another day is not trusted because of it.
    user(7002);
    // This record claims that today is received, but user 7002 has no day of his own. Were it
    // believed, the receive button checked below would be missing.
    writeRecord(period(7, 4, 1, true));
    CheckInLayer* d = open(l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(web_->count(kPeriodPath), 2u) << "a new day for this user";
    EXPECT_NE(d->getMenu()->getChildByTag(CheckInLayer::kTagReceiveItem), nullptr) << "today waits for him";

    // The device's day of an older version still counts for a user who has
    // none of his own.
    user(7003);
    // The device-wide day is written by hand here, because checking in no longer sets it.
    store->setStringForKey(CheckIn::kLastDayKey, CheckIn::todayText());
    writeRecord(period(7, 4, 1, true));
    ASSERT_NE(open(l), nullptr);
    EXPECT_EQ(web_->count(kPeriodPath), 2u) << "today's record of the old version";
}

}  // namespace
}  // namespace lobbytest
