// A request that waits while the game connection breaks goes out on the
// new connection once, after the first message sent there.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "framework/GameProtocol.h"
#include "network/ZQClientImpl.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/MainLoopPump.h"

namespace {

using testsupport::FakeGameServer;
using testsupport::pumpUntil;

// Like the game connection: checks the version first on every connection
// and asks for a new one when it is lost.
class TableNotify : public zq::ZQClientNotify {
public:
    int connections = 0;
    void onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD*, REQUEST* request) override {
        if (request->kind != 1) return;
        if (request->id == zq::kEventConnected) {
            ++connections;
            client->sendRequest(gamemsg::kCheckVersion, "v", 1, true);
        } else if (request->id == zq::kEventFailed || request->id == zq::kEventClosed) {
            client->reconnection(3);
        }
    }
};

TEST(ReconnectOrderTest, RequestWaitingAtABreakFollowsTheFirstMessageOfTheNewConnection) {
    FakeGameServer server;
    ASSERT_TRUE(server.start());
    TableNotify notify;
    const int live = ZQClientImpl::liveCount();
    ZQClientImpl* client = ZQClientImpl::create("127.0.0.1", server.portText().c_str(), &notify);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.countOf(gamemsg::kCheckVersion) == 1 && !client->hasPendingEvents(); }));

    // The server drops the connection; the network thread has seen it, the
    // main thread not yet, so the next request still finds the client
    // connected and waits in the send queue.
    server.closeConnections();
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPumpGuard;
    while (!client->hasPendingEvents() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(client->hasPendingEvents());
    ASSERT_EQ(client->sendRequest(gamemsg::kAppEnterForeground, nullptr, 0, false), 2);

    ASSERT_TRUE(pumpUntil([&] { return server.countOf(gamemsg::kAppEnterForeground) >= 1; }));
    // A little longer, to see that it does not come twice.
    for (int i = 0; i < 20; ++i) {
        eng::Director::getInstance()->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(notify.connections, 2);
    EXPECT_EQ(server.connectionCount(), 2);
    const std::vector<testsupport::WireMessage> sent = server.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].request, gamemsg::kCheckVersion);
    EXPECT_EQ(sent[1].request, gamemsg::kCheckVersion);
    EXPECT_EQ(sent[1].sessionId, 3);
    EXPECT_EQ(sent[2].request, gamemsg::kAppEnterForeground);
    EXPECT_EQ(sent[2].sessionId, 2);

    client->destroy();
    EXPECT_TRUE(pumpUntil([&] { return ZQClientImpl::liveCount() == live; }));
    server.stop();
}

}  // namespace
