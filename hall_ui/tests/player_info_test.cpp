// The player info scene against the fake hall server: the account it shows
// with the safe box and the membership the hall answers, the rows the
// switches choose, the sex change, the one-time name change with the
// remembered accounts, the portrait arrows, the pay centre and the way back.
#include <algorithm>
#include <ctime>

#include "core/Charset.h"
#include "core/RadioMenu.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "hall_ui/PlayerInfoScene.h"
#include "hall_ui/tests/LobbyTest.h"
#include "pay/PayMain.h"
#include "pay/PayScene.h"

using namespace hallmsg;

namespace lobbytest {
namespace {

// The same id goes into the server account, the remembered entry and the membership answer, so all
// three speak of one player; the id row is checked against it too.
constexpr int kUser = 3300;

// The server's account names and the core's last name are held in GBK, while labels and the
// remembered list are compared in UTF-8. For plain ASCII names the two forms are the same bytes.
std::string gbk(const std::string& utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }

// Gives a local calendar date packed as yyyymmdd, shifted by whole days; a negative count goes
// back. tm_year counts from 1900 and tm_mon from 0, hence the two additions: 5 March 2024 becomes
// 2024 * 10000 + 3 * 100 + 5 = 20240305. Packed this way, later dates are larger numbers.
int todayDate(int days = 0) {
    std::time_t t = std::time(nullptr) + days * 86400;
    std::tm local{};
    localtime_r(&t, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Fixture for the scene in two settings. Tests that need the hall's answers call openAs, which
// goes through the lobby and returns null when a step fails, so they assert on the result first.
// Tests about layout, arrows or buttons create the scene themselves without a logon.
class PlayerInfoTest : public LobbyTest {
protected:
    // The player logged on through the lobby with a remembered account, then
    // the player info scene in its place (as the header opens it).
    PlayerInfoScene* openAs(const std::string& utf8Name, int deposit = 2500, int safe = 700) {
        // The account and the remembered entry have to carry the same name, id and password, and
        // both are in place before the server starts and the lobby runs, since the logon draws on
        // them.
        testsupport::FakeHallServer::Account a;
        a.password = "secret1";
        a.userId = kUser;
        a.gameDeposit = deposit;
        a.safeDeposit = safe;
        hall_.addAccount(gbk(utf8Name), a);
        remember(utf8Name.c_str(), kUser, true, "secret1");
        startServer();
        RoomScene* lobby = runLobby();
        // The lobby must have its game info before the header's action is imitated; a failed wait
        // ends the helper with null instead of going on with a half-ready lobby.
        if (!lobby || !pump(gameInfoArrived)) return nullptr;
        frame();
        lobby->showPlayerInfo();
        frame();
        frame();
        PlayerInfoScene* info = shown<PlayerInfoScene>();
        // The safe box and the membership are asked on entering: their answers end the wait.
        if (!info || !pump([] { return hallIdle(); })) return nullptr;
        return info;
    }
    // Reads the waiting layer of the scene on display, so it may run only while a PlayerInfoScene
    // is shown; openAs tests the pointer before it pumps on this.
    static bool hallIdle() { return !shown<PlayerInfoScene>()->isUnexpectionLayerVisible(); }
    // Null when the tag is absent or belongs to something other than a label. Callers use the
    // result directly, so the row they name must exist under the switches in force.
    static eng::Label* labelAt(eng::Node* scene, int tag) {
        return dynamic_cast<eng::Label*>(scene->getChildByTag(tag));
    }
    // Finds the portrait by elimination: each of the 3 levels and 2 sexes is turned into its frame
    // name, and the first cached frame the sprite displays wins. A missing portrait, or a frame
    // not in the cache, ends in "?", which then fails the comparison readably.
    static std::string frameName(eng::Node* scene) {
        auto* portrait = dynamic_cast<eng::Sprite*>(scene->getChildByTag(PlayerInfoScene::kTagPortrait));
        for (int level = 0; level < 3; ++level)
            for (int sex = 0; sex < 2; ++sex) {
                const std::string name = PlayerInfoScene::portraitFrame(level, sex);
                eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName(name);
                if (portrait && f && portrait->isFrameDisplayed(f)) return name;
            }
        return "?";
    }
    // Reads the stored account list back as names. The array is zeroed first, and the loop stops
    // at kMaxAccounts even if the reported count is larger, so it cannot run past the array.
    static std::vector<std::string> remembered() {
        _tagUSERLIST_USER20 users[UserData::kMaxAccounts] = {};
        int count = 0, last = 0;
        UserData::getUserList20(count, last, users);
        std::vector<std::string> names;
        for (int i = 0; i < count && i < UserData::kMaxAccounts; ++i) names.push_back(users[i].szUsername);
        return names;
    }
};

TEST_F(PlayerInfoTest, ShowsTheAccountTheSafeBoxAndTheMembershipTheHallAnswers) {
    // The 20-byte answer holds the user id at 0, the member flag at 4, the first day at 12 and the
    // last day at 16. It must be set before openAs, because the scene asks as it enters. The range
    // runs from 30 days ago to today, so the last day itself is put to the test.
    testsupport::BodyWriter member(20);
    member.i32(0, kUser).i32(4, 1).i32(12, todayDate(-30)).i32(16, todayDate());
    hall_.setAnswer(kQueryMember, kSuccess, member);
    PlayerInfoScene* info = openAs("player1");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(pump([&] { return labelAt(info, PlayerInfoScene::kTagSafeBoxValue)->getString() == "700"; }));
    // The end date is taken apart again for the text: 20240305 gives 2024 by / 10000, 3 by / 100 %
    // 100 and 5 by % 100.
    const int end = todayDate();
    ASSERT_TRUE(pump([&] {
        return labelAt(info, PlayerInfoScene::kTagVipText)->getString() ==
               formatTextId("HLS_VIP_TIP_VIP_INFO", {end / 10000, end / 100 % 100, end % 100});
    })) << "a membership ending today still shows";
    // Exactly one request: a second query for the same entry would fail here.
    EXPECT_EQ(hall_.requestCount(kQuerySafeDeposit), 1);
    EXPECT_EQ(info->getNameLabel()->getString(), "player1");
    EXPECT_FALSE(info->isNameChangeable());
    EXPECT_FALSE(info->getModifyButton()->isVisible()) << "a name of the player's own is kept";
    EXPECT_EQ(labelAt(info, PlayerInfoScene::kTagRowValue + 1)->getString(), std::to_string(kUser));
    EXPECT_EQ(labelAt(info, PlayerInfoScene::kTagRowValue + 2)->getString(), "2500");
    EXPECT_EQ(labelAt(info, PlayerInfoScene::kTagWinRate)->getString(), "0.00%") << "no game played";
    EXPECT_EQ(frameName(info), PlayerInfoScene::portraitFrame(info->getPortraitLevel(), 0));
    testsupport::saveGalleryShot("player_info");

    // A membership that starts tomorrow is not shown.
    auto* vip = labelAt(info, PlayerInfoScene::kTagVipText);
    // The dash is a marker. Both calls below should leave the label alone, and any text they wrote
    // would replace it.
    vip->setString("-");
    info->onQueryMemberSucceed(1, todayDate(1), todayDate(30));
    EXPECT_EQ(vip->getString(), "-");
    // Here the dates do cover today, so only the member flag of 0 can keep the text away.
    info->onQueryMemberSucceed(0, todayDate(-1), todayDate(30));
    EXPECT_EQ(vip->getString(), "-") << "not a member";
}

TEST_F(PlayerInfoTest, TheSwitchesChooseTheRows) {
    struct Case {
        int member, safebox;
        bool depositGame;
        int rows;
        float firstY;
    };
    // Four rows are there in every case, and each switch that is on adds one: 4 + 0 for the first,
    // 4 + 1 + 1 + 1 = 7 for the second, 4 + 1 + 1 = 6 for the third. With seven rows the first
    // label starts 30 units higher, at 538 instead of 508.
    const Case cases[] = {{0, 0, false, 4, 508}, {1, 1, true, 7, 538}, {0, 1, true, 6, 508}};
    for (const Case& c : cases) {
        // The switches are set before create, and a new scene is built for each case, as the rows
        // are checked right after it is run.
        configure({{{"utils", "pay", "vipmember", "support"}, c.member},
                   utility("safebox", c.safebox),
                   {{"gameconfig", "gametype", "isdepositgame"}, c.depositGame}});
        PlayerInfoScene* info = PlayerInfoScene::create();
        ASSERT_NE(info, nullptr);
        runWith(info);
        EXPECT_EQ(info->getRowCount(), c.rows);
        const float bottom = visible_area::origin().y;
        for (int i = 0; i < c.rows; ++i) {
            eng::Node* label = info->getChildByTag(PlayerInfoScene::kTagRowLabel + i);
            eng::Node* strip = info->getChildByTag(PlayerInfoScene::kTagRow + i);
            ASSERT_NE(strip, nullptr) << i;
            // Rows lie 70 apart and a strip sits 14 above its label's position. In the seven-row
            // case row 3 has its label at 538 - 210 = 328 and its strip at 342, both counted from
            // the bottom of the visible area.
            EXPECT_FLOAT_EQ(strip->getPositionY(), bottom + c.firstY + 14 - 70 * i) << i;
            // With the membership on, the last row is left out of the label check: c.rows -
            // c.member is 6 of 7, so rows 0 to 5 need a label and row 6 only its strip.
            if (i < c.rows - c.member) {
                ASSERT_NE(label, nullptr) << i;
                EXPECT_FLOAT_EQ(label->getPositionY(), bottom + c.firstY - 70 * i) << i;
            }
        }
        EXPECT_EQ(info->getChildByTag(PlayerInfoScene::kTagVipText) != nullptr, c.member == 1);
        EXPECT_EQ(info->getChildByTag(PlayerInfoScene::kTagSafeBoxValue) != nullptr, c.safebox == 1);
    }
}

TEST_F(PlayerInfoTest, TheSexChangesOnlyForTheOtherItemAndThePortraitFollows) {
    PlayerInfoScene* info = openAs("player1");
    ASSERT_NE(info, nullptr);
    eng::Node* man = info->getSexMenu()->getChildByTag(PlayerInfoScene::kTagManItem);
    ASSERT_NE(man, nullptr);
    info->changeSex(man);
    frame();
    EXPECT_EQ(hall_.requestCount(kRegNick), 0) << "the selected sex sends nothing";
    eng::Node* woman = nullptr;
    // The woman item is found as the menu child that is not the man item, so the test needs no tag
    // for it; the search relies on the menu holding just these two.
    for (eng::Node* child : info->getSexMenu()->getChildren())
        if (child != man) woman = child;
    info->changeSex(woman);
    // The core's value turns to 1 only some frames after the press, so the request body and the
    // portrait are looked at after this wait.
    ASSERT_TRUE(pump([] { return ICore::sharedCore()->getNickSex() == 1; }));
    // The integer at offset 20 of the request carries the chosen sex, 1 for the woman item.
    EXPECT_EQ(testsupport::bodyInt(hall_.lastRequest(kRegNick).body, 20), 1);
    EXPECT_EQ(frameName(info), PlayerInfoScene::portraitFrame(info->getPortraitLevel(), 1));
}

TEST_F(PlayerInfoTest, AServerMadeNameChangesOnceAndTheRememberedAccountFollows) {
    // The guest name holds the mask text, so its GBK and UTF-8 forms differ.
    const std::string guest = std::string(text("HLS_QR_MASK")) + "8812";
    PlayerInfoScene* info = openAs(guest);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isNameChangeable());
    ASSERT_TRUE(info->getModifyButton()->isVisible());
    EXPECT_EQ(remembered(), std::vector<std::string>{guest});

    info->editCallback(nullptr, 0);
    testsupport::saveGalleryShot("player_info_editing");
    EXPECT_TRUE(info->getNameBox()->isVisible());
    EXPECT_TRUE(info->getFinishButton()->isVisible());
    EXPECT_FALSE(info->getNameLabel()->isVisible());
    // A touch elsewhere ends editing without a request.
    tap(eng::Point(5, 5));
    EXPECT_FALSE(info->getNameBox()->isVisible());
    EXPECT_TRUE(info->getNameLabel()->isVisible());

    // A name the rules refuse is not sent.
    info->editCallback(nullptr, 0);
    info->getNameBox()->setText("a");
    info->editDoneCallback(nullptr, 0);
    EXPECT_NE(boxText(info), "");
    EXPECT_EQ(hall_.requestCount(kModifyUserName), 0);
    // The message box is taken away because a later wait ends as soon as any box text is there; a
    // leftover one would satisfy it before the server had answered.
    info->removeChildByTag(BaseScene::kTagMessageBox);

    // A name someone has: the text with the name, and the box emptied.
    testsupport::FakeHallServer::Account other;
    // The other account has an id different from kUser, so the name counts as somebody else's. It
    // is added while the server is already running.
    other.userId = 1;
    hall_.addAccount("taken01", other);
    info->editCallback(nullptr, 0);
    info->getNameBox()->setText("taken01");
    info->editDoneCallback(nullptr, 0);
    ASSERT_TRUE(pump([&] { return !boxText(info).empty(); }));
    EXPECT_EQ(boxText(info), formatTextId("HLS_USERNAME_EXIST_EX", {"taken01"}));
    EXPECT_STREQ(info->getNameBox()->getText(), "");
    // After a refusal the core still holds the guest name; the new one is taken over only on
    // success.
    EXPECT_EQ(ICore::sharedCore()->getLastGbName(), gbk(guest));
    info->removeChildByTag(BaseScene::kTagMessageBox);

    info->editCallback(nullptr, 0);
    info->getNameBox()->setText("myname77");
    info->editDoneCallback(nullptr, 0);
    ASSERT_TRUE(pump([&] { return info->getNameLabel()->getString() == "myname77"; }));
    // The new name travels in the 32-byte field at offset 44 of the request.
    EXPECT_EQ(testsupport::bodyText(hall_.lastRequest(kModifyUserName).body, 44, 32), "myname77");
    EXPECT_EQ(ICore::sharedCore()->getLastGbName(), "myname77");
    EXPECT_FALSE(info->isNameChangeable());
    EXPECT_FALSE(info->getModifyButton()->isVisible());
    EXPECT_FALSE(info->getNameBox()->isVisible());
    // The old entry is really gone: only the new name is remembered.
    EXPECT_EQ(remembered(), std::vector<std::string>{"myname77"});
}

TEST_F(PlayerInfoTest, ArrowsStepThePortraitAndTheWayBackKeepsIt) {
    // The scene starts at the stored level, so the key is set to 0 to free the test from what an
    // earlier run left there.
    eng::UserDefault::getInstance()->setIntegerForKey(PlayerInfoScene::kLevelKey, 0);
    PlayerInfoScene* info = PlayerInfoScene::create();
    ASSERT_NE(info, nullptr);
    runWith(info);
    eng::Node* arrows = info->getChildByTag(PlayerInfoScene::kTagArrowMenu);
    auto* left = dynamic_cast<eng::MenuItem*>(arrows->getChildByTag(PlayerInfoScene::kTagLeftArrow));
    auto* right = dynamic_cast<eng::MenuItem*>(arrows->getChildByTag(PlayerInfoScene::kTagRightArrow));
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    // The handler is called directly although the left arrow is disabled, which shows that the
    // level itself stops at 0 and does not depend on the button alone.
    info->changeSwicthLeft(left);
    EXPECT_EQ(info->getPortraitLevel(), 0);
    // Two steps lead from 0 to 2, the last of the three levels, where the right arrow goes off.
    // One step back to 1 must turn both arrows on.
    info->changeSwicthRight(right);
    info->changeSwicthRight(right);
    EXPECT_EQ(info->getPortraitLevel(), 2);
    EXPECT_FALSE(right->isEnabled());
    info->changeSwicthLeft(left);
    EXPECT_EQ(info->getPortraitLevel(), 1);
    EXPECT_TRUE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    EXPECT_EQ(frameName(info), PlayerInfoScene::portraitFrame(1, 0));

    info->onKeyBackClicked();
    frame();
    frame();
    EXPECT_NE(shown<RoomScene>(), nullptr);
    // The key was set to 0 at the start and the fallback here is 0 as well, so reading 1 proves
    // that the level was written on the way.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(PlayerInfoScene::kLevelKey, 0), 1);
}

TEST_F(PlayerInfoTest, ThePayButtonsOpenThePayCentreOnTheirTab) {
    for (int tab : {1, 2}) {
        PlayerInfoScene* info = PlayerInfoScene::create();
        ASSERT_NE(info, nullptr);
        runWith(info);
        auto* button = dynamic_cast<eng::ControlButton*>(
            info->getChildByTag(tab == 1 ? PlayerInfoScene::kTagPayButton : PlayerInfoScene::kTagVipButton));
        ASSERT_NE(button, nullptr) << tab;
        // Emptied in each round, so that event 80 can only come from the press that follows. The
        // deposit button records it and the VIP button must not.
        games_.events.clear();
        if (tab == 1) info->onPayClicked(button, eng::kControlEventTouchUpInside);
        else info->onVipPayClicked(button, eng::kControlEventTouchUpInside);
        frame();
        auto* pay = shown<PayScene>();
        ASSERT_NE(pay, nullptr) << tab;
        ASSERT_NE(pay->getPayCentre(), nullptr);
        // Tabs count from 0 in the pay centre, so round 1 expects index 0 and round 2 index 1.
        EXPECT_EQ(pay->getPayCentre()->getCurTabIndex(), tab - 1) << "the deposit tab first, the VIP tab second";
        const bool recorded = std::find(games_.events.begin(), games_.events.end(), 80) != games_.events.end();
        EXPECT_EQ(recorded, tab == 1);
        // The pay scene is popped before the next round, which otherwise would find this one still
        // shown and pass on the wrong scene.
        director()->popScene();
        frame();
    }
}

}  // namespace
}  // namespace lobbytest
