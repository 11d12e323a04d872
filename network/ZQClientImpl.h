// The client implementation and its delivery object, which carries channel
// events from the network thread to the main thread, one per frame.
#pragma once

#include <atomic>
#include <string>

#include "engine/Ref.h"
#include "network/ProtobufCodec.h"
#include "network/ZQAsyncNobTask.h"
#include "network/ZQClient.h"

class ZQAsyncNobDataSource;

// Channel events queued on the network thread and delivered to one client
// by the engine's per-frame update, at most one per frame. It counts the
// received bytes not yet delivered, so the network thread can stop reading
// while too many wait.
class ZQNetworkTask : public eng::Ref, public ZQHandler, public ZQChannelDelegate {
public:
    enum { kEvData = 1, kEvSent = 2, kEvException = 3, kEvConnected = 4, kEvRemoved = 5 };

    // Autoreleased; null when the looper cannot be made.
    static ZQNetworkTask* create(ZQChannelDelegate* client);
    ~ZQNetworkTask() override;

    void update(float dt) override;
    int handleMessage(ZQMessage* msg) override;

    // Network thread: queue the event.
    void onDataRecived(const char* data, int len, int channelId) override;
    void onDataSent(int channelId) override;
    void onException(int channelId, int code) override;
    void onConnected(int channelId) override;
    void onChannelRemoved(int channelId) override;
    // Pausing changes nothing: a paused client keeps its delivery.
    void onResume() override {}
    void onPause() override {}
    bool isPaused() override { return false; }
    std::size_t pendingBytes() override { return pending_.load(std::memory_order_relaxed); }

    // Stops delivery to the client (main thread).
    void detach() { client_ = nullptr; }
    bool hasPendingEvents() { return looper_ && !looper_->isEmpty(); }

private:
    explicit ZQNetworkTask(ZQChannelDelegate* client) : client_(client) {}
    bool init();
    void queue(int type, int arg1, int arg2);

    ZQChannelDelegate* client_;
    std::atomic<std::size_t> pending_{0};
};

class ZQClientImpl : public eng::Ref,
                     public zq::ZQClient,
                     public qv::mobile_proxy::protobuf_codec_delegate,
                     public ZQChannelDelegate {
public:
    static constexpr int kDelayCount = 3;
    static const float kReconnectDelays[kDelayCount];  // 0, 2 and 5 s

    // Null when the client cannot be set up. Holds one reference for its creator.
    static ZQClientImpl* create(const char* host, const char* port, zq::ZQClientNotify* notify);

    // Codec results.
    int onProtobufDecodeSuccess(int msgType, CBuffer* body, int request, int sessionId, bool echoWait) override;
    int onProtobufEncodeSuccess(CBuffer* frame) override;

    // Channel events, delivered on the main thread.
    void onDataRecived(const char* data, int len, int channelId) override;
    void onDataSent(int channelId) override;
    void onException(int channelId, int code) override;
    void onConnected(int channelId) override;
    void onChannelRemoved(int channelId) override;

    int sendRequest(int id, const char* data, int len, bool needEcho) override;
    int reconnection(int maxTimes) override;
    int disconnect() override;
    int destroy() override;

    void onResume() override {}
    void onPause() override {}
    bool isPaused() override { return false; }
    int resume() override;
    int pause() override;

    // The reconnection timer.
    void _reconnection(float dt);

    // State, for owners and tests.
    int getChannelId() const { return channelId_; }
    int getLastSequence() const { return lastSequence_; }
    int getAttempt() const { return attempt_; }
    bool isConnected() const { return connected_; }
    bool isReconnectionTimerPending() const;
    bool hasPendingEvents() const { return task_ && task_->hasPendingEvents(); }
    // Received bytes waiting for their frames to be delivered.
    std::size_t undeliveredBytes() const { return task_ ? task_->pendingBytes() : 0; }
    // Clients alive in the process (main thread).
    static int liveCount() { return s_live; }

protected:
    ZQClientImpl();
    ~ZQClientImpl() override;

private:
    bool init(const char* host, const char* port, zq::ZQClientNotify* notify);
    // Adds a channel for host and port; false when it cannot be created.
    bool addChannel();
    // "host:port, channel N", for the debug log.
    std::string describe(int channelId) const;
    // A failed connection: the next scheduled attempt while attempts remain,
    // else the event to the notify and the channel dropped.
    void connectionFailed(int code);
    void deliverEvent(int event);

    ZQAsyncNobTask* net_ = nullptr;  // the network thread
    ZQAsyncNobDataSource* sendQueue_ = nullptr;
    ZQNetworkTask* task_ = nullptr;
    int channelId_ = -1;
    qv::mobile_proxy::protobuf_codec codec_;
    zq::ZQClientNotify* notify_ = nullptr;
    int lastSequence_ = 0;
    int attempt_ = 0;
    int maxAttempts_ = kDelayCount;
    bool reconnectionScheduled_ = false;
    bool connected_ = false;
    bool destroyed_ = false;
    int decodingChannel_ = -1;
    bool hadChannel_ = false;
    std::string host_;
    std::string port_;

    static int s_live;
};
