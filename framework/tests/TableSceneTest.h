// A card table on screen against the fake game server on 127.0.0.1: the
// widget fixture's director and art, the session, a table scene on SkGame
// over a real client, and helpers that step frames until the server or the
// scene has seen something.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InfoDialog.h"
#include "core/Toast.h"
#include "engine/Label.h"
#include "framework/CardManager.h"
#include "framework/SkTable.h"
#include "framework/tests/GameTestScene.h"
#include "framework/tests/WidgetTest.h"
#include "network/ZQClient.h"
#include "network/ZQClientImpl.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/MainLoopPump.h"

namespace fwtest {

// The table scene of the tests: SkGame with a 54-card rule table.
class TestTable : public SkGame {
public:
    TestWinApp* app = nullptr;
    CSkTable table{-1,
                   -1,
                   1,
                   3,
                   0,
                   0,
                   3,
                   54,
                   1,
                   64,
                   0,
                   0,
                   0,
                   0,
                   nullptr,
                   30,
                   4,
                   2,
                   400,
                   0,
                   100,
                   SK_GetCardIndex,
                   SK_GetCardShape,
                   SK_GetCardValue,
                   SK_GetCardScore,
                   SK_GetCardPRI,
                   SK_GetIndexPRI};
    Strings calls;
    unsigned char publicInfo[sizeof(int) + sizeof(_tagUNITE_TYPE)] = {};

    CGameWinApp* GetGameWinApp() override { return app; }
    CSkTable* getTable() override { return &table; }
    void* GetPublicInfo() override { return publicInfo; }
    void NTF_CardsThrow(_tagCARDS_THROW* t) override {
        calls.push_back("NTF_CardsThrow(" + std::to_string(t->nChairNO) + ")");
        SkGame::NTF_CardsThrow(t);
    }
    void updatePlayer(int tag, int chair) override {
        calls.push_back("updatePlayer(" + std::to_string(tag) + "," + std::to_string(chair) + ")");
        SkGame::updatePlayer(tag, chair);
    }
    bool called(const std::string& s) const {
        for (const auto& c : calls)
            if (c == s) return true;
        return false;
    }
};

class TableSceneTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        CGameNotify::resetReconnectTries();
        ASSERT_TRUE(server.start());
        server.setVersion(1, 2, 3);
        session.setUp(roomConfigs(), testsupport::GameSession::kOptionPlayDeposit, 1, 2, 3);
        StringUtils::loadString(StringUtils::kGameStringsFile);
    }
    void TearDown() override {
        if (scene) {
            scene->removeFromParent();
            scene->release();  // the request object and its client go with it
            delete notify;
        }
        // The network thread hands the removed channel back before the
        // client goes; wait for it (bounded) so nothing is left behind.
        testsupport::pumpUntil([] { return ZQClientImpl::liveCount() == 0; });
        server.stop();
        session.tearDown();
        WidgetTest::TearDown();
    }
    virtual int roomConfigs() { return 0; }

    // Builds the table on screen and connects it.
    void open() {
        scene = new TestTable();
        scene->app = &app;
        notify = new TestNotify(scene);
        notify->app = &app;
        connect = new TestConnect(zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), notify));
        connect->app = &app;
        scene->setConnect(connect);
        if (withCards()) scene->setCardManager(new CCardManager(scene, 32, 54, 3, 1, 0, 90, 120, 80, 110, 29, 17));
        ASSERT_TRUE(scene->init());
        runWith(scene);
    }
    virtual bool withCards() { return true; }
    // Connects and enters on the normal path.
    void enter() {
        open();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kEnterGame) >= 1; }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return entered(); }));
    }
    bool entered() {
        return eng::Director::getInstance()->getScheduler()->isScheduled(schedule_selector(BaseGame::sendPluse), scene);
    }
    bool waitRequests(int id, int n) {
        return testsupport::pumpUntil([&] { return server.countOf(id) >= n; });
    }
    // A player of the table besides the own one.
    void seatPlayer(int userId, int chair, const std::string& gbName) {
        const std::string rec = testsupport::FakeGameServer::soloPlayer(
            testsupport::FakeGameServer::Player(userId, chair, testsupport::GameSession::kTable, gbName, 2000));
        session.data()->addGamePlayerBySoloPlayer(reinterpret_cast<const _tagSOLO_PLAYER*>(rec.data()));
    }
    bool waitFor(const std::function<bool()>& done) { return testsupport::pumpUntil(done); }
    // The text of the message dialog on the table, or "(none)".
    std::string dialogText() {
        auto* dialog = dynamic_cast<InfoDialog*>(scene->getChildByTag(BaseGame::kTagDialog));
        return dialog ? dialog->getTextLabel()->getString() : "(none)";
    }
    std::string toastText() {
        eng::Node* toast = scene->getChildByTag(Toast::kToastTag);
        if (!toast) return "(none)";
        for (eng::Node* child : toast->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child)) return label->getString();
        return "";
    }
    static std::string record(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

    testsupport::FakeGameServer server;
    testsupport::GameSession session;
    TestWinApp app;
    TestTable* scene = nullptr;
    TestConnect* connect = nullptr;
    TestNotify* notify = nullptr;
};

}  // namespace fwtest
