// The client against a fake server on 127.0.0.1: connection events,
// numbering, delivery, faults and reconnection in stepped engine time.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstring>
#include <random>
#include <thread>

#include "engine/Director.h"
#include "engine/Log.h"
#include "network/ZQChannel.h"
#include "network/ZQClientImpl.h"
#include "network/tests/ClientTestUtil.h"
#include "tests/support/FakeFrameServer.h"
#include "tests/support/MainLoopPump.h"

namespace {

using nettest::Event;
using nettest::pumpFrames;
using testsupport::FakeFrameServer;
using testsupport::pumpUntil;
using testsupport::WireFaults;
using testsupport::WireMessage;

// The same seed gives the same bytes in each run, and random content does not shrink when
// compressed, so the size on the wire stays close to n.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

double engineTime() { return eng::Director::getInstance()->getScheduler()->elapsed(); }

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        // Taken before the test makes a client, so TearDown compares with this count and not with
        // zero.
        baseline = ZQClientImpl::liveCount();
    }

    // destroy() does not free the client at once, because the network thread may still hold a
    // reference through a channel. The wait ends when that is released, while notify and the
    // server still exist.
    void TearDown() override {
        if (client) client->destroy();
        client = nullptr;
        // Every client is gone once its channels have been removed.
        EXPECT_TRUE(pumpUntil([&] { return ZQClientImpl::liveCount() == baseline; }));
        server.stop();
    }

    ZQClientImpl* create() {
        // Overwrites the pointer without destroying an earlier client. A test that creates a
        // second one must destroy the first itself, or TearDown will not reach it.
        client = ZQClientImpl::create("127.0.0.1", server.portText().c_str(), &notify);
        return client;
    }

    // Connected, and accepted by the server (the client may see its
    // connection before the server thread has accepted it).
    void connect() {
        // Read before the client is made, so the wait below is for this connection and is not met
        // by an earlier one.
        const int accepted = server.connectionCount();
        ASSERT_NE(create(), nullptr);
        ASSERT_TRUE(waitEvent(zq::kEventConnected));
        ASSERT_TRUE(server.waitForConnections(accepted + 1));
    }

    // Counts since the events were last cleared. A second connection must be awaited with count 2,
    // because count 1 is already met by the first.
    bool waitEvent(int event, int count = 1) {
        return pumpUntil([&] { return notify.connectionEvents(event) >= count; });
    }

    bool waitMessages(std::size_t n) {
        return pumpUntil([&] { return notify.messages().size() >= n; });
    }

    FakeFrameServer server;
    nettest::RecordingNotify notify;
    ZQClientImpl* client = nullptr;
    int baseline = 0;
};

TEST_F(ClientTest, ConnectsThroughTheFactoryAndNumbersRequestsInOrder) {
    zq::ZQClient* c = zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), &notify);
    ASSERT_NE(c, nullptr);
    client = static_cast<ZQClientImpl*>(c);
    // Not yet connected: refused, and no number is used.
    EXPECT_EQ(c->sendRequest(30001, nullptr, 0, false), -1);
    ASSERT_TRUE(waitEvent(zq::kEventConnected));
    // The refused request left no event behind: the connection is all that has been heard.
    EXPECT_EQ(notify.events.size(), 1u);

    const std::string logon(288, 'L');
    EXPECT_EQ(c->sendRequest(30002, nullptr, 0, true), 1);
    EXPECT_EQ(c->sendRequest(30100, logon.data(), static_cast<int>(logon.size()), true), 2);
    // An empty string with length 0 is a body that is present but empty, unlike the null pointer
    // of the first request. The hasBody checks below tell the two apart.
    EXPECT_EQ(c->sendRequest(30001, "", 0, false), 3);
    ASSERT_TRUE(server.waitForRequests(3));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    const int ids[] = {30002, 30100, 30001};
    for (int i = 0; i < 3; ++i) {
        // The sequence number travels as sessionId. It starts at 1 here, which also shows that the
        // request refused before the connection used none.
        EXPECT_EQ(reqs[i].sessionId, i + 1);
        EXPECT_EQ(reqs[i].request, ids[i]);
        EXPECT_EQ(reqs[i].msgType, 1);
        EXPECT_EQ(reqs[i].sysType, 1);
    }
    EXPECT_TRUE(reqs[0].echoWait);
    EXPECT_FALSE(reqs[0].hasBody);
    EXPECT_EQ(reqs[1].body, logon);
    EXPECT_FALSE(reqs[2].echoWait);
    EXPECT_TRUE(reqs[2].hasBody);
    EXPECT_EQ(reqs[2].body, "");
    EXPECT_EQ(server.decodeErrors(), 0);
}

TEST_F(ClientTest, ReplyCarriesTheSequenceItAnswersAndPushesCarryNone) {
    server.setHandler(FakeFrameServer::replyWith(60090, std::string(104, 'R')));
    connect();
    ASSERT_EQ(client->sendRequest(30002, nullptr, 0, true), 1);
    ASSERT_EQ(client->sendRequest(30100, "abc", 3, true), 2);
    ASSERT_TRUE(waitMessages(2));
    ASSERT_TRUE(server.push(30210, "notice"));
    ASSERT_TRUE(waitMessages(3));
    auto msgs = notify.messages();
    ASSERT_EQ(msgs.size(), 3u);
    // The two replies look the same except for their sequence, which ties each to its request: 1
    // for 30002 and 2 for 30100.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(msgs[i].kind, 2);
        EXPECT_EQ(msgs[i].id, 60090);
        EXPECT_EQ(msgs[i].sequence, i + 1);
        EXPECT_EQ(msgs[i].body, std::string(104, 'R'));
    }
    // A push shares kind 1 with the connection events. messages() still keeps it because it has a
    // body and its id is outside 2 to 4.
    EXPECT_EQ(msgs[2].kind, 1);
    EXPECT_EQ(msgs[2].id, 30210);
    EXPECT_EQ(msgs[2].sequence, 0);
    EXPECT_EQ(msgs[2].body, "notice");
}

TEST_F(ClientTest, ReplyLargerThanOneReadArrivesIntact) {
    const std::string body = randomBytes(5000, 11);  // incompressible: about three 2047-byte reads
    server.setHandler(FakeFrameServer::replyWith(10, body));
    connect();
    ASSERT_EQ(client->sendRequest(30011, nullptr, 0, true), 1);
    ASSERT_TRUE(waitMessages(1));
    auto msgs = notify.messages();
    EXPECT_EQ(msgs[0].body, body);
    EXPECT_EQ(msgs[0].sequence, 1);
}

TEST_F(ClientTest, FramesSentBytewiseOrTwoInOneWriteBothDecode) {
    // The request number picks the way of sending: 1 sends both frames byte by byte, so a frame is
    // spread over many writes, and 2 joins them in a single write.
    server.setHandler([](FakeFrameServer::Peer& peer, const WireMessage& req) {
        const WireMessage a = testsupport::makeReply(req.sessionId, 70000, "first");
        const WireMessage b = testsupport::makeReply(req.sessionId, 10, "second");
        if (req.request == 1) {
            peer.sendBytewise(testsupport::encodeFrame(a));
            peer.sendBytewise(testsupport::encodeFrame(b));
        } else {
            peer.send(testsupport::encodeFrame(a) + testsupport::encodeFrame(b));
        }
    });
    connect();
    for (int mode = 1; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        // Without this, the two messages of the first pass would already satisfy the wait in the
        // second.
        notify.events.clear();
        // The number is taken from the call because it runs on across the passes: 1 in the first
        // and 2 in the second.
        int seq = client->sendRequest(mode, nullptr, 0, true);
        ASSERT_GT(seq, 0);
        ASSERT_TRUE(waitMessages(2));
        auto msgs = notify.messages();
        ASSERT_EQ(msgs.size(), 2u);
        EXPECT_EQ(msgs[0].id, 70000);
        EXPECT_EQ(msgs[0].body, "first");
        EXPECT_EQ(msgs[1].id, 10);
        EXPECT_EQ(msgs[1].body, "second");
        EXPECT_EQ(msgs[1].sequence, seq);
    }
}

TEST_F(ClientTest, DroppedFramesDoNotStopTheStream) {
    // Indexed by request number: request 0 gets the wrong checksum, 1 and 2 get a false original
    // length for the encrypted and the compressed data.
    const WireFaults bad[] = {
        [] {
            WireFaults f;
            f.corruptCrc = true;
            return f;
        }(),
        [] {
            WireFaults f;
            f.encryptOriginLen = 5000;
            return f;
        }(),
        [] {
            WireFaults f;
            f.compressOriginLen = 1;
            return f;
        }(),
    };
    server.setHandler([&](FakeFrameServer::Peer& peer, const WireMessage& req) {
        // The damaged frame goes first, so the arrival of the good one shows that the decoder got
        // past it on the same connection.
        peer.reply(req, 66666, "damaged", bad[req.request]);
        peer.reply(req, 10, "good");
    });
    connect();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        notify.events.clear();
        ASSERT_GT(client->sendRequest(i, nullptr, 0, true), 0);
        ASSERT_TRUE(waitMessages(1));
        // A few more frames give a message that should have been dropped the chance to appear
        // before the count is checked.
        pumpFrames(5);
        auto msgs = notify.messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].id, 10);
        EXPECT_EQ(msgs[0].body, "good");
    }
    EXPECT_TRUE(client->isConnected());
}

TEST_F(ClientTest, UnframableStreamIsAConnectionError) {
    // One length is too small and the other, 67,108,864, too large. Unlike a damaged frame, a bad
    // length leaves no way to find where the next frame starts, so the connection has to end.
    const uint32_t lengths[] = {3, 64u << 20};
    for (uint32_t len : lengths) {
        SCOPED_TRACE(len);
        notify.events.clear();
        server.setHandler([len](FakeFrameServer::Peer& peer, const WireMessage& req) {
            WireFaults f;
            f.lengthField = len;
            peer.reply(req, 10, "x", f);
        });
        // The first pass connects. The second reuses the client whose connection has just failed,
        // which also shows that it can recover. The events were cleared above, so the wait sees
        // the new connection.
        if (!client) connect();
        else {
            client->reconnection(1);
            ASSERT_TRUE(waitEvent(zq::kEventConnected));
        }
        ASSERT_GT(client->sendRequest(1, nullptr, 0, true), 0);
        ASSERT_TRUE(waitEvent(zq::kEventFailed));
        EXPECT_FALSE(client->isConnected());
        // With the channel given up the id is -1, and the request below is refused like one sent
        // before the first connection.
        EXPECT_EQ(client->getChannelId(), -1);
        EXPECT_TRUE(notify.messages().empty());
        EXPECT_EQ(client->sendRequest(1, nullptr, 0, true), -1);
    }
}

TEST_F(ClientTest, TruncatedFrameThenCloseGivesOnlyTheCloseEvent) {
    server.setHandler([](FakeFrameServer::Peer& peer, const WireMessage& req) {
        std::string frame = testsupport::encodeFrame(testsupport::makeReply(req.sessionId, 10, "cut short"));
        // Half of the frame is less than the decoder needs, so the bytes stay waiting until the
        // close. They must not come out as a message.
        peer.send(frame.substr(0, frame.size() / 2));
        peer.close();
    });
    connect();
    ASSERT_EQ(client->sendRequest(1, nullptr, 0, true), 1);
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    EXPECT_TRUE(notify.messages().empty());
}

TEST_F(ClientTest, PeerCloseGivesEventFourAndRefusedPortEventTwo) {
    connect();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    EXPECT_EQ(notify.connectionEvents(zq::kEventFailed), 0);
    EXPECT_FALSE(client->isConnected());
    client->destroy();
    client = nullptr;

    server.setRefusing(true);
    // A second recorder keeps this client's counts apart from the close event that the first
    // client reported to notify.
    nettest::RecordingNotify refused;
    client = ZQClientImpl::create("127.0.0.1", server.portText().c_str(), &refused);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return refused.connectionEvents(zq::kEventFailed) == 1; }));
    EXPECT_EQ(refused.connectionEvents(zq::kEventConnected), 0);
    EXPECT_EQ(refused.connectionEvents(zq::kEventClosed), 0);
}

TEST_F(ClientTest, UnknownServiceFailsAtOnce) {
    client = ZQClientImpl::create("127.0.0.1", "no-such-service", &notify);
    // A service name that cannot be resolved still gives a client; the failure arrives later, as
    // an event.
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(waitEvent(zq::kEventFailed));
    EXPECT_EQ(notify.connectionEvents(zq::kEventConnected), 0);
}

TEST_F(ClientTest, SequenceNumbersSurviveAReconnection) {
    connect();
    EXPECT_EQ(client->sendRequest(1, nullptr, 0, false), 1);
    EXPECT_EQ(client->sendRequest(2, nullptr, 0, false), 2);
    // Both requests must have reached the server before it closes, or requests()[2] below would
    // not be the third.
    ASSERT_TRUE(server.waitForRequests(2));
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    // Refused, so it uses no number: the same request gets 3 once the connection is back.
    EXPECT_EQ(client->sendRequest(3, nullptr, 0, false), -1);
    client->reconnection(1);
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
    EXPECT_EQ(client->sendRequest(3, nullptr, 0, false), 3);
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.requests()[2].sessionId, 3);
    EXPECT_EQ(server.connectionCount(), 2);
}

// Steps a frame only while the client has an event to deliver or a timer to
// run, and otherwise waits in real time: engine time then measures only the
// client's own delays, not how long the sockets took.
bool stepClient(ZQClientImpl* c, const std::function<bool()>& done, const std::function<void()>& afterFrame) {
    // Bounds the wait. If each pass only sleeps, 40000 passes of 200 microseconds come to at least
    // 8 seconds.
    for (int i = 0; i < 40000; ++i) {
        if (done()) return true;
        if (c->hasPendingEvents() || c->isReconnectionTimerPending()) {
            eng::Director::getInstance()->mainLoop();
            // Called after each frame, so the observer sees the timer and channel state frame by
            // frame and can date a change to within one frame.
            afterFrame();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Checked once more for a condition that the last pass has just fulfilled.
    return done();
}

TEST_F(ClientTest, ReconnectionRetriesAfterZeroTwoAndFiveSecondsThenFailsOnce) {
    // Set before the client exists, so its first connection fails too. That is the first of the
    // two failure events counted below.
    server.setRefusing(true);
    const int maxTimes[] = {3, 7};  // a count beyond the delay table is clamped
    for (int max : maxTimes) {
        SCOPED_TRACE(max);
        notify.events.clear();
        // create() overwrites the pointer, so the second pass has to destroy the client of the
        // first.
        if (client) client->destroy();
        ASSERT_NE(create(), nullptr);
        ASSERT_TRUE(waitEvent(zq::kEventFailed));

        std::vector<double> timerStarts, attempts;
        int lastChannel = client->getChannelId();
        bool lastPending = false;
        auto observe = [&] {
            bool pending = client->isReconnectionTimerPending();
            // Records the moment the timer goes from idle to pending, not each frame in which it
            // is pending.
            if (pending && !lastPending) timerStarts.push_back(engineTime());
            lastPending = pending;
            int ch = client->getChannelId();
            // A new channel id marks an attempt. The -1 between attempts is passed over and does
            // not replace lastChannel.
            if (ch != -1 && ch != lastChannel) {
                attempts.push_back(engineTime());
                lastChannel = ch;
            }
        };
        client->reconnection(max);
        // The first timer starts inside reconnection(), before any frame. With its zero delay it
        // could be over after the next frame, and its start would be missed.
        observe();
        ASSERT_TRUE(stepClient(
            client, [&] { return notify.connectionEvents(zq::kEventFailed) == 2; }, observe));
        // Thirty frames at 1/60 s are half a second of engine time, in which a repeated failure
        // event would show up.
        pumpFrames(30);
        EXPECT_EQ(notify.connectionEvents(zq::kEventFailed), 2);
        EXPECT_EQ(notify.connectionEvents(zq::kEventConnected), 0);
        // Both maxima give three attempts, since the delay table has three entries and 7 is cut
        // down to that.
        ASSERT_EQ(attempts.size(), 3u);
        ASSERT_EQ(timerStarts.size(), 3u);
        const double delays[] = {0.0, 2.0, 5.0};
        const double frame = 1.0 / 60;
        for (int k = 0; k < 3; ++k) {
            // Starts and attempts are seen at frame ends, so each may be off by a frame. Two
            // frames are about 0.033 s: for the 2 s delay anything from about 1.967 to 2.033
            // passes.
            EXPECT_NEAR(attempts[k] - timerStarts[k], delays[k], 2 * frame + 1e-6) << "attempt " << k;
        }
        // Giving up puts the counter back, so a later reconnection starts from the first delay
        // again.
        EXPECT_EQ(client->getAttempt(), 0);
    }
}

TEST_F(ClientTest, RetrySucceedsWhenTheServerComesBack) {
    server.setRefusing(true);
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(waitEvent(zq::kEventFailed));
    client->reconnection(3);
    // The first try fails; let the server back in before the second.
    ASSERT_TRUE(pumpUntil([&] { return client->getAttempt() == 1 && client->isReconnectionTimerPending(); }));
    // The second try waits 2 s of engine time, about 120 frames, so the server is listening again
    // before it is made.
    server.setRefusing(false);
    ASSERT_TRUE(waitEvent(zq::kEventConnected));
    // The one failure is that of the first connection. A failed try is not reported while another
    // is still to come.
    EXPECT_EQ(notify.connectionEvents(zq::kEventFailed), 1);
    EXPECT_EQ(client->getAttempt(), 0);
    EXPECT_EQ(client->sendRequest(1, nullptr, 0, false), 1);
}

TEST_F(ClientTest, NotifyAskingTwiceForOneFailureSchedulesOneAttempt) {
    connect();
    int attemptsSeen = 0;
    // Both calls are made inside the notify, before a frame can run the first attempt, so the
    // second finds one already scheduled.
    notify.onEvent = [&](zq::ZQClient* c, const Event& e) {
        if (e.kind == 1 && e.id == zq::kEventClosed) {
            c->reconnection(3);
            c->reconnection(3);
        }
    };
    int before = client->getChannelId();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
    // Counts the channels opened since the close by the distance between ids: one attempt moves
    // the id on by 1, two would move it by 2.
    attemptsSeen = client->getChannelId() - before;
    EXPECT_EQ(attemptsSeen, 1);
    // The client may see the connection before the server thread accepts it.
    EXPECT_TRUE(server.waitForConnections(2));
    // Leaves time for a second connection, if one had been scheduled, to reach the server before
    // the count is checked.
    pumpFrames(20);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(ClientTest, DestroyCancelsAPendingReconnectionButDisconnectDoesNot) {
    connect();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    client->reconnection(3);
    EXPECT_TRUE(client->isReconnectionTimerPending());
    client->disconnect();
    EXPECT_TRUE(client->isReconnectionTimerPending());
    // No new reconnection was asked for after disconnect(), so this connection comes from the
    // timer that was left running.
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
    EXPECT_TRUE(server.waitForConnections(2));

    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed, 2));
    client->reconnection(3);
    client->destroy();
    EXPECT_FALSE(client->isReconnectionTimerPending());
    client = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return ZQClientImpl::liveCount() == baseline; }));
    // The first retry has no delay, so a timer that had survived destroy() would run within these
    // frames and show up as a third connection.
    pumpFrames(20);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(ClientTest, DisconnectDuringAnAttemptLetsAReconnectionStartAgain) {
    connect();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    client->reconnection(1);
    // Stop right after the frame in which the attempt opened its channel,
    // before that channel can report anything.
    ASSERT_TRUE(pumpUntil([&] { return !client->isReconnectionTimerPending(); }));
    // Gives up the channel in the middle of its attempt. No event will end that attempt, so
    // disconnect() itself has to clear it, or the next reconnection would be taken as already
    // under way.
    client->disconnect();
    // Lets late reports of the abandoned channel come in before the new attempt starts.
    pumpFrames(20);
    client->reconnection(1);
    EXPECT_TRUE(client->isReconnectionTimerPending());
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
    EXPECT_EQ(client->getAttempt(), 0);
}

TEST_F(ClientTest, EventsOfAReplacedChannelAreIgnored) {
    server.setHandler(FakeFrameServer::echo());
    connect();
    const int old = client->getChannelId();
    client->reconnection(1);  // replaces the working channel
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
    ASSERT_NE(client->getChannelId(), old);
    const std::size_t heard = notify.events.size();

    const std::string frame = testsupport::encodeFrame(testsupport::makeReply(1, 10));
    // The callbacks are called directly with the old id, as a late report from the network thread
    // would arrive. The frame is a valid one, so the channel id is what must keep it out.
    client->onDataRecived(frame.data(), static_cast<int>(frame.size()), old);
    client->onException(old, 2);
    client->onConnected(old);
    EXPECT_EQ(notify.events.size(), heard);
    EXPECT_TRUE(client->isConnected());
    // The current channel still works.
    ASSERT_EQ(client->sendRequest(77, "ping", 4, true), 1);
    ASSERT_TRUE(waitMessages(1));
    // If the stale frame had been queued and delivered later, it would stand here in place of the
    // echo.
    EXPECT_EQ(notify.messages()[0].body, "ping");
}

TEST_F(ClientTest, NotifyThatDisconnectsHearsNothingMoreFromTheSameChunk) {
    server.setHandler([](FakeFrameServer::Peer& peer, const WireMessage& req) {
        const std::string frame = testsupport::encodeFrame(testsupport::makeReply(req.sessionId, 10));
        // One write, so that both frames can reach the client in the same chunk and the second is
        // already there when the notify disconnects.
        peer.send(frame + frame);
    });
    connect();
    notify.onEvent = [](zq::ZQClient* c, const Event& e) {
        // Kind 2 is a reply. Without the check the connected event, kind 1, would disconnect
        // before a request could be sent.
        if (e.kind == 2) c->disconnect();
    };
    ASSERT_EQ(client->sendRequest(1, nullptr, 0, true), 1);
    ASSERT_TRUE(waitMessages(1));
    // Time for the second reply to appear if it had not been discarded.
    pumpFrames(20);
    EXPECT_EQ(notify.messages().size(), 1u);
    EXPECT_EQ(client->getChannelId(), -1);
}

TEST_F(ClientTest, PauseAndResumeKeepDeliveringAndDestroyRightAfterIsSafe) {
    server.setHandler(FakeFrameServer::echo());
    connect();
    client->pause();
    ASSERT_EQ(client->sendRequest(5, "a", 1, true), 1);
    // The reply has to arrive while the client is still paused: resume() comes after this wait.
    ASSERT_TRUE(waitMessages(1));
    client->resume();
    // Destroyed while the pause and resume messages may still be queued.
    client->pause();
    client->resume();
    client->destroy();
    // TearDown then checks the outcome: the live count must return to the baseline although
    // messages may still be queued.
    client = nullptr;
}

// Holds every free descriptor so that no socket can be made.
class DescriptorExhaustion {
public:
    DescriptorExhaustion() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // Finds the highest descriptor in use. The entries "." and ".." turn into 0 and do not
        // matter.
        int highest = 0;
        if (DIR* d = opendir("/proc/self/fd")) {
            while (dirent* e = readdir(d)) highest = std::max(highest, atoi(e->d_name));
            closedir(d);
        }
        rlimit low = saved_;
        // The limit is one above the highest usable number. With 0, 1, 2 and 7 open, it becomes 8,
        // the loop below takes 3 to 6, and the next open fails. Lowering the soft limit alone lets
        // the destructor restore it.
        low.rlim_cur = static_cast<rlim_t>(highest + 1);
        setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            held_.push_back(fd);
        }
    }
    // Runs at the end of the enclosing block, so sockets can be made again for whatever follows
    // there.
    ~DescriptorExhaustion() {
        for (int fd : held_) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> held_;
};

TEST_F(ClientTest, ReconnectionThatCannotMakeASocketFailsAtOnce) {
    connect();
    // Read while the channel exists and holds its reference to the client; a lower count later
    // means that the channel has let go.
    const unsigned withChannel = client->getReferenceCount();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    // The network thread closes the dropped channel's socket before it
    // hands the channel back (and with it the client's reference): once it
    // has, no descriptor comes free while they are all taken below, however
    // late a busy machine runs that thread.
    ASSERT_TRUE(pumpUntil([&] { return client->getReferenceCount() < withChannel; }));
    {
        DescriptorExhaustion noSockets;
        client->reconnection(1);
        // Fails as soon as the attempt runs, without waiting out a connect
        // time-out (the wait allows only for a busy machine's thread switch).
        ASSERT_TRUE(
            pumpUntil([&] { return notify.connectionEvents(zq::kEventFailed) >= 1; }, std::chrono::milliseconds(4000)));
        EXPECT_EQ(notify.connectionEvents(zq::kEventFailed), 1);
        EXPECT_EQ(client->getChannelId(), -1);
        // With a maximum of one there is no further try to wait for, so no timer may be left.
        EXPECT_FALSE(client->isReconnectionTimerPending());
    }
    // And the client is not left dead: a new request for a reconnection works.
    client->reconnection(1);
    // The second connection in total: the first came from connect(), and the attempt without
    // descriptors made none.
    ASSERT_TRUE(waitEvent(zq::kEventConnected, 2));
}

TEST_F(ClientTest, FloodIsReadOnlyAsFastAsItIsDeliveredAndArrivesInOrder) {
    connect();
    // About 12 MiB of valid frames, each numbered in its body.
    constexpr int kFrames = 6000;
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        // Each body is the 4-byte number followed by 2000 random bytes, so 6000 bodies make
        // 12,024,000 bytes that compression cannot reduce much.
        std::string body(reinterpret_cast<const char*>(&i), sizeof i);
        body += randomBytes(2000, static_cast<unsigned>(i));
        stream += testsupport::encodeFrame(testsupport::makePush(5000, body));
    }
    std::shared_ptr<FakeFrameServer::Peer> peer = server.lastPeer();
    // The send blocks once the socket buffers are full, and this thread must be free to step the
    // frames that drain them. The shared pointer keeps the peer alive meanwhile.
    std::thread writer([&] { peer->send(stream); });
    // No frame is stepped: the network thread reads up to the bound and
    // leaves the rest to TCP.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPumpGuard;
    while (client->undeliveredBytes() < ZQAsyncNobTask::kReceiveBound && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Extra time in which reading beyond the bound would become visible.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(client->undeliveredBytes(), ZQAsyncNobTask::kReceiveBound);
    // A read that starts just below the bound can still add a full chunk, so the total may pass
    // the bound by up to one chunk.
    EXPECT_LE(client->undeliveredBytes(), ZQAsyncNobTask::kReceiveBound + MZQcpChannel::kRecvChunk);
    // Stepping frames drains it, and reading resumes until all have come.
    std::size_t most = 0;
    const bool all = pumpUntil(
        [&] {
            // messages() copies the recorded bodies, up to 12 MB, so the condition is checked once
            // per 200 frames and not after each.
            for (int k = 0; k < 200; ++k) eng::Director::getInstance()->mainLoop();
            most = std::max(most, client->undeliveredBytes());
            return notify.messages().size() >= static_cast<std::size_t>(kFrames);
        },
        std::chrono::seconds(60));
    if (!all) server.closeConnections();  // lets the writer give up
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the process.
    writer.join();
    ASSERT_TRUE(all);
    EXPECT_LE(most, ZQAsyncNobTask::kReceiveBound + MZQcpChannel::kRecvChunk);
    auto msgs = notify.messages();
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        int n = -1;
        // Copied out because the body's bytes need not be aligned for an int. The numbers must
        // come back as 0, 1, 2 and so on, without a gap or a repeat.
        std::memcpy(&n, msgs[static_cast<std::size_t>(i)].body.data(), sizeof n);
        ASSERT_EQ(n, i);
    }
    // What has been delivered is taken off the count, so it must be back at zero once all frames
    // have come.
    EXPECT_EQ(client->undeliveredBytes(), 0u);
}

TEST_F(ClientTest, DebugLogShowsConnectionAttemptsAndTheirOutcome) {
    std::vector<std::string> lines;
    eng::LogSink old = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    eng::setDebugLogging(true);
    connect();
    server.closeConnections();
    ASSERT_TRUE(waitEvent(zq::kEventClosed));
    server.setRefusing(true);
    client->reconnection(1);
    ASSERT_TRUE(waitEvent(zq::kEventFailed));
    eng::setDebugLogging(false);
    // The sink writes into the local `lines`, so the old one has to be back before the test
    // returns.
    eng::setLogSink(old);
    const std::string where = "127.0.0.1:" + server.portText();
    const std::string expected[] = {"connecting to " + where, "connected to " + where, "closed by the peer",
                                    "connecting to " + where, "failed"};
    // Looks for the expected texts in order: each line can move `at` on by one, and lines that do
    // not match are passed over. Reaching 5 means that all were seen in this order.
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < std::size(expected) && line.find(expected[at]) != std::string::npos) ++at;
    EXPECT_EQ(at, std::size(expected));
    // rfind with position 0 matches at the start of the line only, so this checks the prefix of
    // each line.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("network: ", 0), 0u) << line;
}

}  // namespace
