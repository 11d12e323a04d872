// The network thread: one thread for every TCP connection of the process.
// The main thread posts messages to it (add or remove a channel, queue or
// clear send buffers, pause, resume, stop); the thread runs one message per
// loop turn, then waits in poll() over all its channels and a wake-up
// descriptor that every posted message signals: up to 10 ms while it has
// channels, up to 100 ms while it has none that can be polled, and not at
// all while messages wait. It reports what happens on a channel to the
// channel's delegate.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <map>
#include <thread>

#include "network/ZQLooper.h"
#include "network/ZQThread.h"

class CBuffer;
class MZQcpChannel;
namespace eng {
class Ref;
}

// Receiver of a channel's events (called on the network thread).
class ZQChannelDelegate {
public:
    virtual ~ZQChannelDelegate() = default;
    virtual void onDataRecived(const char* data, int len, int channelId) = 0;
    // One queued buffer went out whole.
    virtual void onDataSent(int channelId) = 0;
    // The channel failed: code 1 connection or socket error, 2 closed by the peer.
    virtual void onException(int channelId, int code) = 0;
    virtual void onConnected(int channelId) = 0;
    // The channel was deleted from the table.
    virtual void onChannelRemoved(int channelId) = 0;
    virtual void onResume() = 0;
    virtual void onPause() = 0;
    virtual bool isPaused() = 0;
    // Received bytes the owner has not taken yet: while they pass
    // ZQAsyncNobTask::kReceiveBound, the channel is not read.
    virtual std::size_t pendingBytes() { return 0; }
};

// The send queue of one channel; its contents are touched only on the
// network thread.
class ZQDataSource {
public:
    virtual ~ZQDataSource() = default;
    virtual CBuffer* waitingData() = 0;
    virtual bool isEmpty() = 0;
    // Takes the buffer; 1 for null (nothing queued), else 0.
    virtual int dataPushBack(CBuffer* buffer) = 0;
    // Deletes the front buffer.
    virtual int dataPopFront() = 0;
    virtual void clear() = 0;
    // Sets aside what is queued (for a new connection: the owner's first
    // message there goes out before it) and queues it again behind what
    // has been queued since.
    virtual void holdQueued() {}
    virtual void releaseHeld() {}
};

// Channel failure codes.
enum { kChannelError = 1, kChannelClosedByPeer = 2 };

class ZQAsyncNobTask : public ZQRunnable, public ZQHandler {
public:
    // Message kinds.
    enum {
        kMsgAddChannel = 1,     // obj: the new channel
        kMsgRemoveChannel = 2,  // arg1: channel id
        kMsgPushData = 4,       // obj: the send queue, buffer: the frame
        kMsgClearData = 6,      // obj: the send queue
        kMsgStop = 7,
        kMsgPause = 8,         // obj: a ZQChannelDelegate
        kMsgResume = 9,        // obj: a ZQChannelDelegate
        kMsgRetire = 10,       // obj: a send queue to delete, buffer: an engine object to release
        kMsgHoldData = 11,     // obj: the send queue
        kMsgReleaseData = 12,  // obj: the send queue
    };
    // Loop timings: the longest wait of a turn with channels and without.
    static constexpr int kPollTimeoutMs = 10;
    static constexpr int kIdleTimeoutMs = 100;
    // Received bytes a channel's owner may leave waiting before the channel
    // is no longer read.
    static constexpr std::size_t kReceiveBound = 4u << 20;

    // The instance, created (and its thread started) by the first call.
    // Main thread only: the thread of the first call is the main thread.
    static ZQAsyncNobTask* getSharedAsyncNobTask();
    // Whether the calling thread is the main thread (the one that made the
    // instance; any thread while there is none) or the network thread. The
    // members that belong to one of them assert it in a debug build.
    static bool isInMainThread();
    bool isInNetworkThread() const { return std::this_thread::get_id() == networkThread_.load(); }
    static void assertInMainThread() { assert(isInMainThread() && "main thread only"); }
    void assertInNetworkThread() const { assert(isInNetworkThread() && "network thread only"); }
    // Stops and joins the thread and deletes the instance; channels still in
    // the table are closed.
    static void pugeAsyncNobTask();

    ~ZQAsyncNobTask() override;

    void run() override;
    int handleMessage(ZQMessage* msg) override;

    // Creates a channel for host and port on the calling thread and posts it
    // to the network thread; returns its id, or -1 when the channel cannot
    // be created (nothing is posted then).
    int addChannelAsync(const char* host, const char* port, ZQChannelDelegate* delegate, ZQDataSource* source);
    int removeChannelAsync(int channelId);
    int notifyPauseAsync(ZQChannelDelegate* delegate);
    int notifyResumeAsync(ZQChannelDelegate* delegate);
    int stopAsync();
    // Hands a client's send queue and delivery object back once the network
    // thread has handled every message posted before: the queue is deleted
    // there, the object released on the main thread.
    int retireAsync(ZQDataSource* source, eng::Ref* object);

    // The next channel id (1, 2, 3 ... never reused). Main thread only.
    int nextChannelId() {
        assertInMainThread();
        return ++lastChannelId_;
    }
    // Wakes the thread from its wait (any thread).
    void wake();

private:
    ZQAsyncNobTask() = default;
    bool init();
    int post(int type, int arg1, void* obj);
    // One pass of the loop after the queued message.
    void pollChannels();

    int wakeFd_ = -1;
    std::map<int, MZQcpChannel*> channels_;
    bool stop_ = false;  // network thread only
    int lastChannelId_ = 0;
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::atomic<std::thread::id> networkThread_{};

    static ZQAsyncNobTask* s_Instance;
};

// A new array of len + 1 chars holding the bytes and a terminating NUL.
char* zq_memndup(const char* src, int len);
char* zq_strdup(const char* s);

namespace zq {
class ZQLibaray {
public:
    // Stops the network thread (nothing in the program needs to).
    static void pugeZqLibaray();
};
}  // namespace zq
