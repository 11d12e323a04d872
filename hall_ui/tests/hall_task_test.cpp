// The hall task scene against the fake game server on 127.0.0.1: its own
// connection to the first free room's game server, the five configured tasks
// with their actions, claims and the claimed reward's move out of the safe
// box, the share and do-task actions, the pay task and its silver move that
// waits for each answer, the back key, and its gallery picture.
#include <cstring>

#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/plugin/PluginRegistry.h"
#include "engine/plugin/ShareKit.h"
#include "hall_ui/HallTaskScene.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "hall_ui/tests/LobbyTest.h"
#include "pay/PayMain.h"
#include "pay/PayScene.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/FakeGameServer.h"

namespace lobbytest {
namespace {

using testsupport::FakeGameServer;
using Task = FakeGameServer::HallTask;

constexpr int kUser = 4242;
constexpr int kFreeRoom = 72;

// The scene with its task client pointed at the fake game server; it keeps
// the address it was asked for.
class TestTaskScene : public CHallTaskScene {
public:
    ENG_CREATE_FUNC(TestTaskScene)
    static int s_port;
    static std::string s_host, s_askedPort;

protected:
    zq::ZQClient* createTaskClient(const std::string& host, const std::string& port,
                                   zq::ZQClientNotify* notify) override {
        s_host = host;
        s_askedPort = port;
        return CHallTaskScene::createTaskClient("127.0.0.1", std::to_string(s_port), notify);
    }
};
int TestTaskScene::s_port = 0;
std::string TestTaskScene::s_host, TestTaskScene::s_askedPort;

// A game delegate that picks a quick-start room and records the starts.
class QuickStartGames : public screens::RecordingGameDelegate {
public:
    int GetQuickStartRoomID(eng::Array*) override { return quickRoom; }
    void onStart(const char* port) override { starts.push_back(port ? port : ""); }
    int quickRoom = -2000;
    std::vector<std::string> starts;
};

class HallTaskTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        StringUtils::loadString(StringUtils::kGameStringsFile);
        HallCore::sharedHallCore()->init(&quick_);
        ASSERT_TRUE(game_.start());
        TestTaskScene::s_port = game_.port();
        TestTaskScene::s_host.clear();
        TestTaskScene::s_askedPort.clear();
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = kUser;
        CoreImpl::sharedCoreImpl()->setClients(&hallClient_, nullptr);
        configureTasks({1, 2, 5, 10, 3});
        // Two rooms of the listed game port; the first asks for a deposit
        // below zero and is passed over.
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(7);
        for (int room : {71, kFreeRoom}) {
            const std::string rec = testsupport::FakeHallServer::roomRecord(7, room, room, "room", 26470, 0);
            IRoom* r = IRoom::createWithData(rec.data(), rec.size());
            r->setMinDeposit(room == kFreeRoom ? 0 : -1);
            area->addRoom(r);
        }
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        HallInterface::loadAnalyticsPlugin();
        eng::ShareKit::getInstance()->reset();
        eng::ShareKit::getInstance()->open("share-key", false);
        game_.setHallTasks(tasks());
    }
    void TearDown() override {
        if (eng::Scene* running = director()->getRunningScene()) running->removeAllChildrenWithCleanup(true);
        eng::AutoreleasePool::current()->clear();
        testsupport::pumpUntil([] { return ZQClientImpl::liveCount() == 0; });
        game_.stop();
        CoreImpl::sharedCoreImpl()->clearStatus();
        CoreImpl::sharedCoreImpl()->setClients(nullptr, nullptr);
        eng::PluginRegistry::getInstance()->unloadPlugin("AnalyticsUmeng");
        HallInterface::g_pAnalytics = nullptr;
        eng::ShareKit::getInstance()->reset();
        LobbyTest::TearDown();
    }

    static void configureTasks(const std::vector<int>& ids) {
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        for (std::size_t i = 0; i < ids.size(); ++i)
            settings->setIntegerForKey(("localTask" + std::to_string(i + 1)).c_str(), ids[i]);
    }
    // The server's list: in the configured order, one of each kind of row.
    static std::vector<Task> tasks() {
        return {
            {1, 3, 0, 300, 5},    // under way: do it
            {2, 5, 0, 800, 3},    // done, above its target: claim
            {5, 0, 0, 200, 1},    // share
            {10, 0, 0, 1000, 1},  // pay
            {3, 2, 1, 500, 2},    // claimed
        };
    }

    // The task scene on the stage, its list arrived.
    CHallTaskScene* open() {
        eng::Scene* scene = eng::Scene::create();
        auto* layer = TestTaskScene::create();
        if (!layer) return nullptr;
        scene->addChild(layer);
        if (director()->getRunningScene()) director()->replaceScene(scene);
        else director()->runWithScene(scene);
        frame();
        if (!pump([&] { return layer->hasTaskInfo(); })) return nullptr;
        frame();
        return layer;
    }

    static eng::Node* part(CHallTaskScene* s, int row, int tag) {
        eng::Node* background = s->rowBackground(row);
        return background ? background->getChildByTag(tag) : nullptr;
    }
    static eng::MenuItem* button(CHallTaskScene* s, int row, int tag) {
        eng::Node* menu = part(s, row, CHallTaskScene::kTagRowMenu);
        return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    // The one action a row shows: a button tag, or the claimed mark's.
    static int shownAction(CHallTaskScene* s, int row) {
        int shown = -1, count = 0;
        eng::Node* menu = part(s, row, CHallTaskScene::kTagRowMenu);
        if (!menu) return -2;
        for (eng::Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<eng::MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled()) {
                shown = item->getTag();
                ++count;
            }
        }
        if (eng::Node* mark = part(s, row, CHallTaskScene::kTagClaimedMark))
            if (mark->isVisible()) shown = CHallTaskScene::kTagClaimedMark, ++count;
        return count == 1 ? shown : -3;
    }
    static std::string textOf(CHallTaskScene* s, int row, int tag) {
        auto* l = dynamic_cast<eng::Label*>(part(s, row, tag));
        return l ? l->getString() : "<none>";
    }
    static void press(eng::MenuItem* item) {
        ASSERT_NE(item, nullptr);
        tap(item->getParent()->convertToWorldSpace(item->getPosition()));
    }
    std::vector<std::string> events() const {
        return HallInterface::g_pAnalytics ? HallInterface::g_pAnalytics->loggedEvents() : std::vector<std::string>{};
    }
    static std::string toastText(eng::Node* s) {
        auto* toast = s->getChildByTag(Toast::kToastTag);
        if (!toast) return "";
        for (eng::Node* child : toast->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l->getString();
        return "";
    }
    int claimsSent() const { return game_.countOf(FakeGameServer::kHallTaskGainId); }
    int movesSent() const {
        int n = 0;
        for (const auto& sent : hallClient_.sent) n += sent.id == hallmsg::kMoveSafeDeposit ? 1 : 0;
        return n;
    }

    QuickStartGames quick_;
    FakeGameServer game_;
    testsupport::CapturingClient hallClient_;
};

TEST_F(HallTaskTest, ConnectsToTheFreeRoomsGameServerAndListsTheFiveTasks) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), kFreeRoom);
    EXPECT_EQ(TestTaskScene::s_host, "127.0.0.1");
    EXPECT_EQ(TestTaskScene::s_askedPort, "46470") << "the room's game port + 20000";
    // The list is asked for once connected: the user id and zeros.
    ASSERT_EQ(game_.countOf(FakeGameServer::kHallTaskInfoId), 1);
    const std::string asked = game_.lastRequest(FakeGameServer::kHallTaskInfoId).body;
    ASSERT_EQ(asked.size(), 328u);
    EXPECT_EQ(testsupport::bodyInt(asked, 0), kUser);
    EXPECT_EQ(asked.substr(4), std::string(324, '\0'));
    // And the safe box, so that a claimed reward can be moved.
    EXPECT_NE(hallClient_.lastOf(hallmsg::kQuerySafeDeposit), nullptr);

    eng::TableView* table = tasks->getTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(tasks->numberOfCellsInTableView(table), 5u);
    EXPECT_EQ(tasks->getTaskInfo().nTaskCount, 5);
    EXPECT_EQ(table->getViewSize(), eng::Size(1280, 620));
    EXPECT_EQ(table->getPosition(), eng::Point(25, -5));
    struct Row {
        int row;
        int action;
        const char* title;
        const char* progress;
    };
    const Row rows[] = {
        {0, CHallTaskScene::kTagDoButton, "G_Hall_TASK_Title1", "3/5"},
        {1, 1 + CHallTaskScene::kTagClaimBase, "G_Hall_TASK_Title2", "3/3"},
        {2, CHallTaskScene::kTagShareButton, "G_Hall_TASK_Title5", "0/1"},
        {3, CHallTaskScene::kTagPayButton, "G_Hall_TASK_Title10", "0/1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(shownAction(tasks, r.row), r.action);
        const int target = tasks->getTaskInfo().tasks[r.row].nTarget;
        EXPECT_EQ(textOf(tasks, r.row, CHallTaskScene::kTagTitle), formatTextId(r.title, {target}));
        EXPECT_EQ(textOf(tasks, r.row, CHallTaskScene::kTagProgressText), r.progress);
    }
    // A progress above its target shows a full bar; one under way a part.
    auto fillWidth = [&](int row) {
        auto* fill = dynamic_cast<eng::Sprite*>(part(tasks, row, CHallTaskScene::kTagProgressFill));
        auto* track = dynamic_cast<eng::Sprite*>(part(tasks, row, CHallTaskScene::kTagProgressTrack));
        return fill && track ? fill->getTextureRect().size.width / track->getTextureRect().size.width : -1.0f;
    };
    EXPECT_FLOAT_EQ(fillWidth(1), 1.0f);
    EXPECT_FLOAT_EQ(fillWidth(0), 0.6f);
    EXPECT_FLOAT_EQ(fillWidth(2), 0.0f);
    // The last row, scrolled into view, shows its claimed mark.
    table->setContentOffset(eng::Point(0, 0));
    EXPECT_EQ(shownAction(tasks, 4), CHallTaskScene::kTagClaimedMark);

    // A second list changes nothing.
    game_.push(FakeGameServer::kHallTaskInfoId, FakeGameServer::hallTaskInfo({{1, 0, 0, 0, 9}}));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(tasks->getTaskInfo().tasks[0].nTarget, 5);
    EXPECT_EQ(tasks->getTaskInfo().nTaskCount, 5);
}

TEST_F(HallTaskTest, TheListLooksAsLaidOut) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    frame();
    EXPECT_TRUE(testsupport::saveGalleryShot("hall_task_scene"));
}

TEST_F(HallTaskTest, EntriesFollowTheConfiguredOrderAndAnEmptyRowOffersAClaim) {
    configureTasks({1, 2, 0, 10, 3});
    // Task 9 is not configured, task 1 comes again after the list has moved
    // on, and a count above 15 is cut.
    game_.setHallTasks({{1, 1, 0, 100, 2}, {9, 0, 0, 0, 1}, {2, 0, 0, 0, 1}, {1, 2, 0, 0, 2}, {10, 0, 0, 0, 1}});
    game_.setAnswer(FakeGameServer::kHallTaskInfoId, FakeGameServer::kHallTaskInfoId,
                    FakeGameServer::hallTaskInfo(game_.hallTasks(), 40));
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    const tagHALL_TASK_INFO& info = tasks->getTaskInfo();
    ASSERT_EQ(info.nTaskCount, 3);
    EXPECT_EQ(info.tasks[0].nTaskID, 1);
    EXPECT_EQ(info.tasks[1].nTaskID, 2);
    EXPECT_EQ(info.tasks[2].nTaskID, 10);
    // Row 3 (task 10 configured) has no entry: no progress, the claim button.
    EXPECT_EQ(shownAction(tasks, 3), 3 + CHallTaskScene::kTagClaimBase);
    EXPECT_EQ(textOf(tasks, 3, CHallTaskScene::kTagProgressText), "0/0");
    // Row 2's configured id is none: no icon.
    EXPECT_EQ(part(tasks, 2, CHallTaskScene::kTagIcon), nullptr);
    EXPECT_NE(part(tasks, 0, CHallTaskScene::kTagIcon), nullptr);
    press(button(tasks, 3, 3 + CHallTaskScene::kTagClaimBase));
    ASSERT_TRUE(pump([&] { return claimsSent() == 1; }));
    EXPECT_EQ(testsupport::bodyInt(game_.lastRequest(FakeGameServer::kHallTaskGainId).body, 28), 10);
}

TEST_F(HallTaskTest, AClaimSendsTheTaskIdAndMovesTheRewardOutOfAnOpenSafeBox) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    tasks->onQuerySafeDepositSucceed(100000, 0);
    eng::MenuItem* claim = button(tasks, 1, 1 + CHallTaskScene::kTagClaimBase);
    press(claim);
    EXPECT_FALSE(claim->isEnabled()) << "one press, one claim";
    ASSERT_TRUE(pump([&] { return claimsSent() == 1; }));
    const std::string body = game_.lastRequest(FakeGameServer::kHallTaskGainId).body;
    ASSERT_EQ(body.size(), 336u);
    EXPECT_EQ(testsupport::bodyInt(body, 0), kUser);
    EXPECT_EQ(testsupport::bodyInt(body, 28), 2);
    EXPECT_EQ(body.substr(4, 24), std::string(24, '\0'));
    ASSERT_TRUE(pump([&] { return shownAction(tasks, 1) == CHallTaskScene::kTagClaimedMark; }));
    EXPECT_EQ(toastText(tasks), StringUtils::getStringById("G_TASK_SUCCED"));
    advance(0.5);  // the toast has grown in
    EXPECT_TRUE(testsupport::saveGalleryShot("hall_task_scene_claimed"));
    const auto* move = hallClient_.lastOf(hallmsg::kMoveSafeDeposit);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(testsupport::bodyInt(move->body, 12), 800) << "the claimed task's reward";
    const std::vector<std::string> logged = events();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "hall_hall_doget"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Game_Hall_task_ThreeWin"), logged.end());

    // A claim the server refuses says so and moves nothing.
    const int moves = movesSent();
    CHallTaskScene::REQ_GetTaskGain(2);
    ASSERT_TRUE(pump([&] { return toastText(tasks) == StringUtils::getStringById("G_TASK_FAILED"); }));
    EXPECT_EQ(movesSent(), moves);
}

TEST_F(HallTaskTest, TheClaimedRewardMovesOnlyOutOfAnOpenBoxThatHoldsMore) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    struct Case {
        int balance;
        int protectedFlag;
        int reward;
        bool moved;
    };
    const Case cases[] = {{100000, 0, 800, true}, {100000, 1, 800, false}, {800, 0, 800, false}, {500, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance + c.protectedFlag + c.reward);
        tasks->onQuerySafeDepositSucceed(c.balance, c.protectedFlag);
        const int before = movesSent();
        const std::string reply = FakeGameServer::hallTaskGain(2, 1, {{1, 0, 0, 5, 1}, {2, 3, 1, c.reward, 3}});
        tasks->NTF_TaskGain(reply.data(), static_cast<int>(reply.size()));
        EXPECT_EQ(movesSent() - before, c.moved ? 1 : 0);
        CoreImpl::sharedCoreImpl()->clearStatus();
    }
    // A short or empty reply is read as zeros: a failed claim.
    tasks->NTF_TaskGain("\x02", 1);
    tasks->NTF_TaskGain(nullptr, 0);
    EXPECT_EQ(toastText(tasks), StringUtils::getStringById("G_TASK_FAILED"));
}

TEST_F(HallTaskTest, TheShareTaskSharesThePictureAndClaimsOnlyWhenShared) {
    const std::string common = files_.dir() + "/common/";
    std::filesystem::create_directories(common);
    eng::HostBridge::getInstance()->setResult(GameConfig::getMainClassName(), "getCommonFilePath",
                                              "()Ljava/lang/String;", eng::HostValue::ofString(common));
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    press(button(tasks, 2, CHallTaskScene::kTagShareButton));
    EXPECT_TRUE(eng::ShareKit::getInstance()->shares().empty()) << "the share waits 0.1 s";
    advance(0.1);
    ASSERT_EQ(eng::ShareKit::getInstance()->shares().size(), 1u);
    const eng::ShareKit::Share share = eng::ShareKit::getInstance()->shares()[0];
    EXPECT_EQ(share.platform, eng::kShareWeChatMoments);
    EXPECT_EQ(share.content.at("type"), "2");
    EXPECT_EQ(share.content.at("imagePath"), common + text("HLS_GAME_NICKNAME") + "_shareLogoCopy.png");
    EXPECT_EQ(share.content.at("image"), share.content.at("imagePath"));
    EXPECT_EQ(share.content.at("url"), formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {0}));
    EXPECT_EQ(share.content.at("title").empty(), false);
    EXPECT_TRUE(testsupport::FileEnv::exists(share.content.at("imagePath")));

    // Cancelled: nothing claimed; nor when a second share fails.
    EXPECT_TRUE(eng::ShareKit::getInstance()->fireShareResult(eng::kShareCancel, share.id));
    press(button(tasks, 2, CHallTaskScene::kTagShareButton));
    advance(0.1);
    EXPECT_TRUE(eng::ShareKit::getInstance()->fireShareResult(eng::kShareFail, 0));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(claimsSent(), 0);
    EXPECT_EQ(tasks->getTaskInfo().tasks[2].nProgress, 0);

    // Shared: the share task is claimed and its step shown at once.
    press(button(tasks, 2, CHallTaskScene::kTagShareButton));
    advance(0.1);
    ASSERT_EQ(eng::ShareKit::getInstance()->shares().size(), 3u);
    EXPECT_TRUE(eng::ShareKit::getInstance()->fireShareResult(eng::kShareSuccess, 0));
    // The step shows in the frame that handles the result, before the
    // claim's answer brings the server's own figures, however late.
    ASSERT_TRUE(pump([&] { return tasks->getTaskInfo().tasks[2].nProgress == 1; }));
    ASSERT_TRUE(pump([&] { return claimsSent() == 1; }));
    EXPECT_EQ(testsupport::bodyInt(game_.lastRequest(FakeGameServer::kHallTaskGainId).body, 28), 5);
    const std::vector<std::string> logged = events();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Game_task_share"), logged.end());
}

TEST_F(HallTaskTest, AShareAnsweredAfterTheSceneWentReachesNothing) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    press(button(tasks, 2, CHallTaskScene::kTagShareButton));
    advance(0.1);
    ASSERT_EQ(eng::ShareKit::getInstance()->shares().size(), 1u);
    director()->getRunningScene()->removeAllChildrenWithCleanup(true);
    eng::AutoreleasePool::current()->clear();
    EXPECT_EQ(CHallTaskScene::shareHallTaskScene(), nullptr);
    eng::ShareKit::getInstance()->fireShareResult(eng::kShareSuccess, 0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(claimsSent(), 0);
}

TEST_F(HallTaskTest, TheDoTaskButtonEntersTheQuickStartRoomAndStartsTheGame) {
    testsupport::FakeHallServer room;
    ASSERT_TRUE(room.start());
    // The quick-start room lists the room server's port (its TCP port - 1000).
    eng::Array* areas = HallCore::sharedHallCore()->getAreas();
    IArea* area = dynamic_cast<IArea*>(areas->objectAtIndex(0));
    const std::string rec = testsupport::FakeHallServer::roomRecord(7, 80, 80, "quick", 26470, room.port() - 1000);
    area->addRoom(IRoom::createWithData(rec.data(), rec.size()));
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    quick_.quickRoom = -2000;
    press(button(tasks, 0, CHallTaskScene::kTagDoButton));
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), kFreeRoom) << "no quick-start room";
    quick_.quickRoom = 80;
    press(button(tasks, 0, CHallTaskScene::kTagDoButton));
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentRoom()->getRoomId(), 80);
    ASSERT_TRUE(room.waitForConnections(1));
    // The hall reports the room entered: the game starts on the room's game port.
    tasks->onEnterRoomOk();
    tasks->onGetNewTableSucceed();
    EXPECT_EQ(quick_.starts, (std::vector<std::string>{"46470", "46470"}));
    ICore::sharedCore()->impl()->destroyRoomClient();
    const std::vector<std::string> logged = events();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "hall_hall_dotask"), 2);
    room.stop();
}

TEST_F(HallTaskTest, ThePayTaskOpensThePayCentreAndItsPurchaseMovesTheSilverOneTryAtATime) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    press(button(tasks, 3, CHallTaskScene::kTagPayButton));
    eng::Node* pay = tasks->getChildByTag(CHallTaskScene::kTagPayLayer);
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->getZOrder(), 10);
    EXPECT_FALSE(tasks->isKeypadEnabled());

    // A deposit package bought: the pay task is claimed and stepped, the
    // silver moves with one request at a time.
    tasks->onSuccess("6", false);
    // Stepped at once, before the claim's answer brings the server's own
    // figures, however late.
    EXPECT_EQ(tasks->getTaskInfo().tasks[3].nProgress, 1);
    ASSERT_TRUE(pump([&] { return claimsSent() == 1; }));
    EXPECT_EQ(testsupport::bodyInt(game_.lastRequest(FakeGameServer::kHallTaskGainId).body, 28), 10);
    EXPECT_EQ(tasks->getDepositMove().amount(), 45000);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveKey));
    CoreImpl* impl = CoreImpl::sharedCoreImpl();
    for (int i = 0; i < 3; ++i) advance(1.0);
    EXPECT_EQ(movesSent(), 1) << "the first take has no answer yet";
    // Another request takes the awaited place: the take still has no answer.
    ICore::sharedCore()->querySafeDeposit(kUser);
    advance(1.0);
    EXPECT_EQ(movesSent(), 1);
    // An answer reaches the take's number (it was refused): the next tick
    // tries again.
    REQUEST refused{};
    refused.kind = 2;
    refused.id = hallmsg::kDepositNotEnough;
    _tagCONTEXT_HEAD context{};
    context.sequence = hallClient_.lastOf(hallmsg::kMoveSafeDeposit)->sequence;
    impl->onDataReceived(&hallClient_, &context, &refused);
    advance(1.0);
    EXPECT_EQ(movesSent(), 2);
    advance(1.0);
    EXPECT_EQ(movesSent(), 2) << "the second take waits";
    impl->clearStatus();  // and times out
    advance(1.0);
    EXPECT_EQ(movesSent(), 3);
    // Nine ticks may send at most: the tenth ends the move.
    for (int i = 0; i < 10; ++i) {
        impl->clearStatus();
        advance(1.0);
    }
    EXPECT_EQ(movesSent(), 5);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveKey));
    const int tries = movesSent();
    advance(5.0);
    EXPECT_EQ(movesSent(), tries);

    // An exchange of coins moves nothing it did not buy and claims nothing.
    tasks->onSuccess("7", true);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveKey));
    advance(1.0);
    EXPECT_EQ(claimsSent(), 1);
    EXPECT_EQ(movesSent(), tries);
    // The back key with the pay centre open closes only the pay centre.
    tasks->onKeyBackClicked();
    EXPECT_EQ(tasks->getChildByTag(CHallTaskScene::kTagPayLayer), nullptr);
    EXPECT_TRUE(tasks->isKeypadEnabled());
    EXPECT_EQ(shown<CHallTaskScene>(), tasks);
}

TEST_F(HallTaskTest, APurchaseOfAnUnknownPriceMovesNothingButStillClaims) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    tasks->onSuccess("15", false);
    EXPECT_EQ(tasks->getDepositMove().amount(), 0);
    ASSERT_TRUE(pump([&] { return claimsSent() == 1; }));
    for (int i = 0; i < 12; ++i) advance(1.0);
    EXPECT_EQ(movesSent(), 0);
    // A move that the hall records as done ends at the next tick.
    tasks->onSuccess("2", false);
    advance(1.0);
    EXPECT_EQ(movesSent(), 1);
    HallCore::sharedHallCore()->onMoveSafeDepositSucceed();
    EXPECT_EQ(tasks->getDepositMove().amount(), 0);
    advance(1.0);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveKey));
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveDoneKey));
}

TEST_F(HallTaskTest, BackClosesTheSafeBoxThenReturnsToTheLobby) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    tasks->onTransferDepositPositiveClick(300);
    auto* box = dynamic_cast<MoneyBoxPlane*>(tasks->getChildByTag(CHallTaskScene::kTagSafeBox));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), 101);
    tasks->hideWaitingProcess();  // the safe box's answer came
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(tasks->getChildByTag(CHallTaskScene::kTagSafeBox), nullptr);
    EXPECT_EQ(shown<CHallTaskScene>(), tasks);
    director()->getKeypadDispatcher()->dispatchBackClicked();
    frame();
    EXPECT_NE(shown<RoomScene>(), nullptr);
}

TEST_F(HallTaskTest, BackReturnsToTheLobbyThatOpenedItAndLeavesNoLobbyBehind) {
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    const std::size_t depth = director()->getSceneStackSize();
    for (int visit = 0; visit < 2; ++visit) {
        eng::Scene* scene = eng::Scene::create();
        auto* tasks = TestTaskScene::create();
        ASSERT_NE(tasks, nullptr);
        scene->addChild(tasks);
        director()->pushScene(scene);
        frame();
        EXPECT_EQ(shown<CHallTaskScene>(), tasks);
        director()->getKeypadDispatcher()->dispatchBackClicked();
        frame();
        EXPECT_EQ(shown<RoomScene>(), lobby) << visit;
        EXPECT_EQ(director()->getSceneStackSize(), depth) << visit;
    }
}

TEST_F(HallTaskTest, WithoutAFreeRoomThereIsNoConnectionAndNoList) {
    HallCore::sharedHallCore()->setAreas(nullptr);
    eng::Scene* scene = eng::Scene::create();
    auto* tasks = TestTaskScene::create();
    ASSERT_NE(tasks, nullptr);
    scene->addChild(tasks);
    director()->runWithScene(scene);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(tasks->getConnection(), nullptr);
    EXPECT_EQ(tasks->getTable(), nullptr);
    EXPECT_NE(tasks->getChildByTag(CHallTaskScene::kTagBackMenu), nullptr);
    EXPECT_EQ(TestTaskScene::s_askedPort, "");
    // The static claim has no connection to send on.
    CHallTaskScene::REQ_GetTaskGain(1);
    EXPECT_EQ(game_.connectionCount(), 0);
}

TEST_F(HallTaskTest, AClosedOrFailingConnectionLeavesTheListAsItIs) {
    CHallTaskScene* tasks = open();
    ASSERT_NE(tasks, nullptr);
    game_.closeConnections();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(tasks->hasTaskInfo());
    EXPECT_EQ(shownAction(tasks, 0), CHallTaskScene::kTagDoButton);
    // Events of another client reach nothing.
    REQUEST connected{};
    connected.id = zq::kEventConnected;
    testsupport::CapturingClient stranger;
    tasks->getNotify()->onDataReceived(&stranger, nullptr, &connected);
    EXPECT_EQ(game_.countOf(FakeGameServer::kHallTaskInfoId), 1);
}

}  // namespace
}  // namespace lobbytest
