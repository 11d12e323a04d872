// The network thread and its channels, seen from a channel delegate.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <random>

#include "network/Buffer.h"
#include "network/ZQChannel.h"
#include "tests/support/FakeFrameServer.h"
#include "tests/support/MainLoopPump.h"

namespace {

using testsupport::FakeFrameServer;
using testsupport::WireMessage;

// Records the calls it gets on the network thread.
class RecordingDelegate : public ZQChannelDelegate {
public:
    // Keeps each chunk's length beside the joined bytes, so a test can check how the reads were
    // split as well as what they carried. The data is taken by length, so zero bytes in it are
    // kept.
    void onDataRecived(const char* data, int len, int) override {
        std::lock_guard<std::mutex> l(m_);
        chunks_.push_back(len);
        bytes_.append(data, static_cast<std::size_t>(len));
    }
    void onDataSent(int) override { bump(sent_); }
    void onException(int, int code) override {
        std::lock_guard<std::mutex> l(m_);
        exceptions_.push_back(code);
    }
    void onConnected(int) override { bump(connected_); }
    void onChannelRemoved(int) override { bump(removed_); }
    void onResume() override {}
    void onPause() override {}
    bool isPaused() override { return false; }

    // Returns a copy made under the lock, as the other getters do, so the test thread can go
    // through it while the network thread keeps appending.
    std::vector<int> chunks() {
        std::lock_guard<std::mutex> l(m_);
        return chunks_;
    }
    std::string bytes() {
        std::lock_guard<std::mutex> l(m_);
        return bytes_;
    }
    std::vector<int> exceptions() {
        std::lock_guard<std::mutex> l(m_);
        return exceptions_;
    }
    int sent() {
        std::lock_guard<std::mutex> l(m_);
        return sent_;
    }
    int connected() {
        std::lock_guard<std::mutex> l(m_);
        return connected_;
    }
    int removed() {
        std::lock_guard<std::mutex> l(m_);
        return removed_;
    }

private:
    void bump(int& n) {
        std::lock_guard<std::mutex> l(m_);
        ++n;
    }
    std::mutex m_;
    std::vector<int> chunks_;
    std::string bytes_;
    std::vector<int> exceptions_;
    int sent_ = 0, connected_ = 0, removed_ = 0;
};

bool waitFor(const std::function<bool()>& done) { return testsupport::pumpUntil(done); }

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        net = ZQAsyncNobTask::getSharedAsyncNobTask();
        ASSERT_NE(net, nullptr);
        source = new ZQAsyncNobDataSource(net);
    }
    // Removal is asynchronous. Waiting for onChannelRemoved keeps the source and the delegate
    // alive until the network thread has let go of the channel. A test that has removed its own
    // channel sets id to -1 to skip this.
    void TearDown() override {
        if (id > 0) {
            net->removeChannelAsync(id);
            EXPECT_TRUE(waitFor([&] { return delegate.removed() == 1; }));
        }
        delete source;  // the channel is gone: nothing on the network thread uses it now
        server.stop();
    }
    int open(const std::string& port) {
        id = net->addChannelAsync("127.0.0.1", port.c_str(), &delegate, source);
        return id;
    }

    FakeFrameServer server;
    ZQAsyncNobTask* net = nullptr;
    ZQAsyncNobDataSource* source = nullptr;
    RecordingDelegate delegate;
    int id = -1;
};

TEST_F(ChannelTest, ReadsInChunksOfAtMost2047Bytes) {
    std::mt19937 rng(4);
    std::string raw(5000, '\0');
    // The generator has a fixed seed, so each run sends the same 5000 bytes.
    for (char& c : raw) c = static_cast<char>(rng());
    ASSERT_GT(open(server.portText()), 0);
    ASSERT_TRUE(waitFor([&] { return delegate.connected() == 1; }));
    // The client can see its connection before the server has accepted it, and lastPeer() needs
    // the accepted one.
    ASSERT_TRUE(server.waitForConnections(1));
    ASSERT_TRUE(server.lastPeer()->send(raw));
    ASSERT_TRUE(waitFor([&] { return delegate.bytes().size() == raw.size(); }));
    EXPECT_EQ(delegate.bytes(), raw);
    auto chunks = delegate.chunks();
    // 5000 bytes at up to 2047 a read take at least three reads: 2047 + 2047 + 906. TCP may split
    // them further, hence "at least".
    EXPECT_GE(chunks.size(), 3u);
    // Equality asks for more than the upper limit: at least one read must also have filled the
    // whole chunk.
    EXPECT_EQ(*std::max_element(chunks.begin(), chunks.end()), MZQcpChannel::kRecvChunk);
}

TEST_F(ChannelTest, BufferSentInManyPartsReportsOneSend) {
    // Larger than the socket buffers, so it goes out in several sends.
    std::mt19937 rng(5);
    WireMessage m;
    m.request = 1;
    m.hasBody = true;
    // 6 << 20 is 6,291,456 bytes. Compression and encryption are skipped below, so the body goes
    // into the frame as it is.
    m.body.resize(6 << 20);
    for (char& c : m.body) c = static_cast<char>(rng());
    testsupport::WireFaults plain;
    plain.skipCompression = true;
    plain.skipEncryption = true;
    const std::string frame = testsupport::encodeFrame(m, plain);
    ASSERT_GT(open(server.portText()), 0);
    ASSERT_TRUE(waitFor([&] { return delegate.connected() == 1; }));
    auto* buf = new CBuffer();
    buf->Write(frame.data(), static_cast<unsigned>(frame.size()));
    // The buffer is handed over here; the test neither deletes nor touches it afterwards.
    source->dataPushBackAsync(buf);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
    // The server already holds the whole frame at this point. Were each partial send reported, the
    // count would have passed 1 and this wait for exactly 1 would fail.
    ASSERT_TRUE(waitFor([&] { return delegate.sent() == 1; }));
    EXPECT_EQ(server.requests()[0].body, m.body);
    EXPECT_EQ(delegate.sent(), 1);
    EXPECT_TRUE(delegate.exceptions().empty());
}

TEST_F(ChannelTest, FailuresAreReportedOnceWithTheirCode) {
    // Closed by the peer: code 2.
    ASSERT_GT(open(server.portText()), 0);
    ASSERT_TRUE(waitFor([&] { return delegate.connected() == 1; }));
    ASSERT_TRUE(server.waitForConnections(1));
    server.closeConnections();
    ASSERT_TRUE(waitFor([&] { return !delegate.exceptions().empty(); }));
    // Comparing the whole vector checks the code and also that it was reported once.
    EXPECT_EQ(delegate.exceptions(), std::vector<int>{kChannelClosedByPeer});
    // A channel that has failed still has to be removed; the exception alone does not bring
    // onChannelRemoved.
    net->removeChannelAsync(id);
    ASSERT_TRUE(waitFor([&] { return delegate.removed() == 1; }));
    // Tells TearDown that no channel is left, so it does not remove this one again.
    id = -1;

    // Refused, and a service name that does not resolve: code 1, no connect.
    RecordingDelegate other;
    server.setRefusing(true);
    const std::string ports[] = {server.portText(), "no-such-service"};
    for (const std::string& port : ports) {
        // Counted before the channel exists: the network thread may report
        // the failure before addChannelAsync returns.
        std::size_t before = other.exceptions().size();
        int c = net->addChannelAsync("127.0.0.1", port.c_str(), &other, source);
        ASSERT_GT(c, 0);
        ASSERT_TRUE(waitFor([&] { return other.exceptions().size() == before + 1; }));
        EXPECT_EQ(other.exceptions().back(), kChannelError);
        // The removal is awaited in each pass because `other` is a local: its channels must be
        // gone before the test returns, and TearDown waits for the fixture's delegate only.
        int removedBefore = other.removed();
        net->removeChannelAsync(c);
        ASSERT_TRUE(waitFor([&] { return other.removed() == removedBefore + 1; }));
    }
    EXPECT_EQ(other.connected(), 0);
    // Totals over both ports: one failure each, and no connection in between.
    EXPECT_EQ(other.exceptions().size(), 2u);
}

}  // namespace
