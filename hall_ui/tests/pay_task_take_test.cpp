// The take of bought silver out of the safe box after a purchase, alike for
// the three hall screens that sell it (the lobby, the hall task scene and the
// pay scene): one take waits for its own answer, whatever else the hall
// answers meanwhile; a refused take is tried again at the next tick; an
// exchange of coins takes nothing and reports no paid task.
#include <atomic>
#include <string>

#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "hall_ui/HallTaskScene.h"
#include "hall_ui/TaskDepositMove.h"
#include "hall_ui/tests/LobbyTest.h"
#include "network/DeploymentKeys.h"
#include "pay/PayScene.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PackedPriceCards.h"

namespace lobbytest {
namespace {

constexpr int kUser = 5150;
constexpr int kTaskGainId = 19840359;

// The task scene with its task connection over a capturing client.
class CapturedTaskScene : public CHallTaskScene {
public:
    ENG_CREATE_FUNC(CapturedTaskScene)
    static testsupport::CapturingClient* s_client;

protected:
    zq::ZQClient* createTaskClient(const std::string&, const std::string&, zq::ZQClientNotify*) override {
        return s_client;
    }
};
testsupport::CapturingClient* CapturedTaskScene::s_client = nullptr;

enum class Host { kLobby, kTaskScene, kPayScene };

std::string hostName(const ::testing::TestParamInfo<Host>& info) {
    switch (info.param) {
    case Host::kLobby: return "Lobby";
    case Host::kTaskScene: return "TaskScene";
    case Host::kPayScene: return "PayScene";
    }
    return "";
}

class PayTaskTakeTest : public LobbyTest, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        tasks_.server().Get("/baas/save", [this](const httplib::Request&, httplib::Response& res) {
            ++reports_;
            res.set_content("{}", "application/json");
        });
        ASSERT_TRUE(tasks_.start());
        zq::keys::setSetting(zq::keys::kTaskServer, tasks_.url("/"));
        // One free room, for the task scene's own connection.
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(7);
        const std::string rec = testsupport::FakeHallServer::roomRecord(7, 72, 72, "room", 26470, 0);
        IRoom* room = IRoom::createWithData(rec.data(), rec.size());
        room->setMinDeposit(0);
        area->addRoom(room);
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        CapturedTaskScene::s_client = &taskClient_;
    }
    void TearDown() override {
        if (eng::Scene* running = director()->getRunningScene()) running->removeAllChildrenWithCleanup(true);
        eng::AutoreleasePool::current()->clear();
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        CoreImpl::sharedCoreImpl()->clearStatus();
        CoreImpl::sharedCoreImpl()->setClients(nullptr, nullptr);
        CapturedTaskScene::s_client = nullptr;
        zq::keys::resetKeys();
        LobbyTest::TearDown();
    }

    // The host on the stage, its hall requests captured.
    MobilePayListener* open() {
        MobilePayListener* host = nullptr;
        switch (GetParam()) {
        case Host::kLobby: host = runLobby(); break;
        case Host::kTaskScene: {
            auto* scene = CapturedTaskScene::create();
            runWith(scene);
            host = scene;
            break;
        }
        case Host::kPayScene: {
            PayScene* scene = PayScene::create(1);
            runWith(scene);
            host = scene;
            break;
        }
        }
        ICore::sharedCore()->destroyClients();
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = kUser;
        CoreImpl::sharedCoreImpl()->setClients(&hall_, nullptr);
        return host;
    }
    int takes() const {
        int n = 0;
        for (const auto& sent : hall_.sent) n += sent.id == hallmsg::kMoveSafeDeposit ? 1 : 0;
        return n;
    }
    // Paid tasks reported: to the task service, or claimed on the task
    // scene's connection.
    int reports() {
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        int n = reports_;
        for (const auto& sent : taskClient_.sent) n += sent.id == kTaskGainId ? 1 : 0;
        return n;
    }
    // The hall's answer of that kind to the request of that number.
    void answer(int sequence, int id, const std::string& body = std::string()) {
        REQUEST reply{};
        reply.kind = 2;
        reply.id = id;
        reply.body = body.empty() ? nullptr : const_cast<char*>(body.data());
        reply.bodyLength = static_cast<int>(body.size());
        _tagCONTEXT_HEAD context{};
        context.sequence = sequence;
        CoreImpl::sharedCoreImpl()->onDataReceived(&hall_, &context, &reply);
    }
    static void tick() { advance(1.0); }
    static bool underWay() { return eng::UserDefault::getInstance()->getBoolForKey(TaskDepositMove::kMoveKey, false); }

    testsupport::CapturingClient hall_;
    testsupport::CapturingClient taskClient_;
    testsupport::LocalHttpServer tasks_;
    std::atomic<int> reports_{0};
};

TEST_P(PayTaskTakeTest, OneTakeWaitsForItsAnswerARefusalIsRetriedAndAnExchangeTakesNothing) {
    enum Meanwhile { kSilence, kOtherRequestAnswered, kTakeRefused };
    const struct Case {
        const char* what;
        bool exchange;
        Meanwhile meanwhile;
        int takesNextTick;
        int reports;
    } cases[] = {
        {"the server silent", false, kSilence, 1, 1},
        {"another hall request answered", false, kOtherRequestAnswered, 1, 1},
        {"the take refused", false, kTakeRefused, 2, 1},
        {"an exchange", true, kSilence, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hall_.sent.clear();
        taskClient_.sent.clear();
        reports_ = 0;
        MobilePayListener* host = open();
        ASSERT_NE(host, nullptr);
        host->onSuccess("6", c.exchange);
        tick();
        ASSERT_EQ(takes(), c.exchange ? 0 : 1);
        if (!c.exchange) {
            EXPECT_EQ(testsupport::bodyInt(hall_.lastOf(hallmsg::kMoveSafeDeposit)->body, 12), 45000)
                << "the package of 6 holds 45000";
        }
        const int takeSequence = hall_.lastSequence();
        if (c.meanwhile == kOtherRequestAnswered) {
            ICore::sharedCore()->querySafeDeposit(kUser);
            _tagSAFE_DEPOSIT_OK box{};
            box.deposit = 100000;
            answer(hall_.lastSequence(), 10, std::string(reinterpret_cast<const char*>(&box), sizeof box));
        }
        if (c.meanwhile == kTakeRefused) answer(takeSequence, hallmsg::kDepositNotEnough);
        tick();
        EXPECT_EQ(takes(), c.takesNextTick);
        // Silent from here on: nothing more goes out, and the tenth tick ends it.
        for (int i = 2; i < TaskDepositMove::kTicks; ++i) tick();
        EXPECT_EQ(takes(), c.takesNextTick);
        EXPECT_FALSE(underWay());
        EXPECT_EQ(reports(), c.reports);
        CoreImpl::sharedCoreImpl()->clearStatus();
    }
}

TEST_P(PayTaskTakeTest, EveryPackedPriceCardTakesWhatItsConfirmationPagePromises) {
    const std::vector<testsupport::PackedPriceCard> cards = testsupport::packedPriceCards();
    ASSERT_FALSE(cards.empty());
    MobilePayListener* host = open();
    ASSERT_NE(host, nullptr);
    for (const testsupport::PackedPriceCard& card : cards) {
        SCOPED_TRACE(card.price);
        hall_.sent.clear();
        CoreImpl::sharedCoreImpl()->clearStatus();
        host->onSuccess(std::to_string(card.price).c_str(), false);
        tick();
        ASSERT_NE(hall_.lastOf(hallmsg::kMoveSafeDeposit), nullptr);
        EXPECT_EQ(testsupport::bodyInt(hall_.lastOf(hallmsg::kMoveSafeDeposit)->body, 12), card.silver());
        HallCore::sharedHallCore()->onMoveSafeDepositSucceed();  // the take went through
        tick();
        EXPECT_FALSE(underWay());
        // The same card's coins exchanged: nothing is taken.
        hall_.sent.clear();
        host->onSuccess(std::to_string(card.price).c_str(), true);
        tick();
        EXPECT_EQ(takes(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHallSeller, PayTaskTakeTest,
                         ::testing::Values(Host::kLobby, Host::kTaskScene, Host::kPayScene), hostName);

}  // namespace
}  // namespace lobbytest
