/*
 * Runs the process's TCP channels on one thread and lets the main thread steer them by messages.
 * Each turn of run() lets the looper handle a message, then pollChannels waits on the sockets and
 * drives each ready channel through connect, receive and send. The channel table and the stop flag
 * belong to the network thread, so they need no lock; other threads reach them by posting. A
 * failed channel stays in the table, unpolled, until a remove message deletes it.
 */
#include "network/ZQAsyncNobTask.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cstring>
#include <vector>

#include "engine/Director.h"
#include "network/Buffer.h"
#include "network/ZQChannel.h"

ZQAsyncNobTask* ZQAsyncNobTask::s_Instance = nullptr;

namespace {
ZQThread* s_Thread = nullptr;
}  // namespace

// s_Instance is set last, so a failure at any step returns null and leaves the next call free to
// try again.
ZQAsyncNobTask* ZQAsyncNobTask::getSharedAsyncNobTask() {
    assertInMainThread();
    if (s_Instance) return s_Instance;
    ZQSocket::startUp();
    auto* task = new ZQAsyncNobTask();
    if (!task->init()) {
        delete task;
        return nullptr;
    }
    s_Thread = ZQThread::create(task);
    if (!s_Thread) {  // without its thread nothing would ever be handled
        delete task;
        return nullptr;
    }
    s_Instance = task;
    return s_Instance;
}

bool ZQAsyncNobTask::isInMainThread() { return !s_Instance || std::this_thread::get_id() == s_Instance->mainThread_; }

// The order matters: the stop message ends the loop, join waits until the thread has left run(),
// and only then may the destructor delete channels and close the wake-up descriptor that the
// thread was using.
void ZQAsyncNobTask::pugeAsyncNobTask() {
    assertInMainThread();
    if (!s_Instance) return;
    s_Instance->stopAsync();
    if (s_Thread) {
        s_Thread->join();
        delete s_Thread;
        s_Thread = nullptr;
    }
    delete s_Instance;
    s_Instance = nullptr;
    ZQSocket::cleanUp();
}

bool ZQAsyncNobTask::init() {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) return false;
    looper_ = ZQLooper::create();
    if (!looper_) return false;
    looper_->setWakeFd(wakeFd_);
    return true;
}

ZQAsyncNobTask::~ZQAsyncNobTask() {
    for (auto& kv : channels_) delete kv.second;
    channels_.clear();
    delete looper_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ZQAsyncNobTask::wake() {
    if (wakeFd_ >= 0) signalWakeFd(wakeFd_);
}

int ZQAsyncNobTask::post(int type, int arg1, void* obj) { return sendMessage(new ZQMessage(type, arg1, 0, obj)); }

int ZQAsyncNobTask::addChannelAsync(const char* host, const char* port, ZQChannelDelegate* delegate,
                                    ZQDataSource* source) {
    assertInMainThread();
    ZQNoBlockTcpChannel* c = ZQNoBlockTcpChannel::createWithHostPort(host, port);
    if (!c) return -1;
    c->setDelegate(delegate);
    c->setDataSource(source);
    // Read before posting, because from then on the channel belongs to the network thread.
    // Delegate and source are set before it for the same reason: connect() may already report to
    // the delegate.
    int id = c->getChannelId();
    if (post(kMsgAddChannel, 0, c) != 0) {
        delete c;  // never reached the network thread
        return -1;
    }
    return id;
}

int ZQAsyncNobTask::removeChannelAsync(int channelId) {
    assertInMainThread();
    return post(kMsgRemoveChannel, channelId, nullptr);
}

int ZQAsyncNobTask::notifyPauseAsync(ZQChannelDelegate* delegate) { return post(kMsgPause, 0, delegate); }

int ZQAsyncNobTask::notifyResumeAsync(ZQChannelDelegate* delegate) { return post(kMsgResume, 0, delegate); }

int ZQAsyncNobTask::stopAsync() { return post(kMsgStop, 0, nullptr); }

int ZQAsyncNobTask::retireAsync(ZQDataSource* source, eng::Ref* object) {
    assertInMainThread();
    auto* m = new ZQMessage(kMsgRetire, 0, 0, source);
    m->buffer = object;
    return sendMessage(m);
}

int ZQAsyncNobTask::handleMessage(ZQMessage* msg) {
    assertInNetworkThread();
    switch (msg->type) {
    case kMsgAddChannel: {
        auto* c = static_cast<MZQcpChannel*>(msg->obj);
        channels_[c->getChannelId()] = c;
        // connect() returns 1 only when the name lookup fails. If every address fails at once, it
        // has called exception() itself and returns 0.
        if (c->connect() == 1) c->exception(kChannelError);
        break;
    }
    case kMsgRemoveChannel: {
        auto it = channels_.find(msg->arg1);
        if (it == channels_.end()) break;
        MZQcpChannel* c = it->second;
        // Delegate and id are copied out because the channel is deleted before the callback runs;
        // onChannelRemoved therefore finds the channel already gone from the table.
        ZQChannelDelegate* d = c->getDelegate();
        int id = it->first;
        delete c;
        channels_.erase(it);
        if (d) d->onChannelRemoved(id);
        break;
    }
    case kMsgPushData:
        if (static_cast<ZQDataSource*>(msg->obj)->dataPushBack(static_cast<CBuffer*>(msg->buffer)) == 0)
            msg->buffer = nullptr;  // the queue owns it now
        break;
    case kMsgClearData: static_cast<ZQDataSource*>(msg->obj)->clear(); break;
    case kMsgHoldData: static_cast<ZQDataSource*>(msg->obj)->holdQueued(); break;
    case kMsgReleaseData: static_cast<ZQDataSource*>(msg->obj)->releaseHeld(); break;
    case kMsgStop: stop_ = true; break;
    case kMsgPause: static_cast<ZQChannelDelegate*>(msg->obj)->onPause(); break;
    case kMsgResume: static_cast<ZQChannelDelegate*>(msg->obj)->onResume(); break;
    case kMsgRetire: {
        // A channel in the table may still have its source read by pollChannels, so the remove
        // message for that channel has to be posted before this one.
        delete static_cast<ZQDataSource*>(msg->obj);
        if (auto* ref = static_cast<eng::Ref*>(msg->buffer)) {
            msg->buffer = nullptr;
            eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([ref] { ref->release(); });
        }
        break;
    }
    default: break;
    }
    return 0;
}

void ZQAsyncNobTask::run() {
    // Stored before the first message is handled, since handleMessage asserts that it runs on this
    // thread.
    networkThread_.store(std::this_thread::get_id());
    while (!stop_) {
        looper_->excute(this);
        // The message just handled may have been the stop; without this test the thread would
        // still go through one more poll.
        if (stop_) break;
        pollChannels();
    }
}

// Builds the poll set anew on each pass, because states, queues and even descriptors change
// between passes. Slot 0 is the wake-up descriptor, so watches[i] belongs to fds[i + 1]. The
// channel pointers hold for the whole pass, since on this thread a channel is deleted only by a
// remove message, between passes.
void ZQAsyncNobTask::pollChannels() {
    struct Watch {
        MZQcpChannel* channel;
        bool read;
        bool write;
    };
    std::vector<pollfd> fds;
    std::vector<Watch> watches;
    fds.reserve(channels_.size() + 1);
    watches.reserve(channels_.size());
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (auto& kv : channels_) {
        MZQcpChannel* c = kv.second;
        int state = c->getState();
        if (state == MZQcpChannel::kFailed || c->getFd() < 0) continue;
        Watch w{c, false, false};
        // A non-blocking connect shows its outcome as writability, and a blocked send waits for
        // room in the socket.
        if (state == MZQcpChannel::kConnecting || state == MZQcpChannel::kSendBlocked) {
            w.write = true;
        } else if (state == MZQcpChannel::kConnected) {
            // Watched for writing only with something queued: an idle connection is nearly always
            // writable and would make poll() return at once on every turn.
            w.write = c->getDataSource() && !c->getDataSource()->isEmpty();
            // Read while sending too, but not while the owner has more than
            // the bound still to take: the peer then waits in TCP.
            w.read = !c->getDelegate() || c->getDelegate()->pendingBytes() < kReceiveBound;
            // Nothing to do on it until the owner catches up (which wakes
            // this thread); a hang-up alone would make every poll return.
            if (!w.read && !w.write) continue;
        }
        short events = POLLPRI;
        if (w.read) events |= POLLIN;
        if (w.write) events |= POLLOUT;
        fds.push_back(pollfd{c->getFd(), events, 0});
        watches.push_back(w);
    }
    // Messages still queued are run first; otherwise wait for a socket or a
    // new message (a channel table without pollable channels waits longer).
    const int wait = !looper_->isEmpty() ? 0 : watches.empty() ? kIdleTimeoutMs : kPollTimeoutMs;
    int n = ::poll(fds.data(), fds.size(), wait);
    if (n < 0) return;  // interrupted: next turn
    // One read resets the eventfd counter however many messages signalled it; left unread, it
    // would end every later wait at once. Taking it off n leaves the number of ready channels: a
    // wake-up plus one socket gives 2, then 1.
    if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
        --n;
    }
    if (n == 0) {
        // Only a turn that waited its full time counts towards a connect time-out.
        if (wait == kPollTimeoutMs && !(fds[0].revents & POLLIN)) {
            for (Watch& w : watches)
                if (w.channel->getState() == MZQcpChannel::kConnecting) w.channel->estimateConnectingTime();
        }
        return;
    }

    for (std::size_t i = 0; i < watches.size(); ++i) {
        MZQcpChannel* c = watches[i].channel;
        const pollfd& pfd = fds[i + 1];
        short re = pfd.revents;
        if (!re) continue;
        // A hang-up or error makes the watched direction ready, so the
        // read or write below meets it and reports it.
        bool readable = watches[i].read && (re & (POLLIN | POLLHUP | POLLERR));
        bool writable = watches[i].write && (re & (POLLOUT | POLLHUP | POLLERR));
        // Reading comes first, so bytes that arrived before a hang-up are delivered before the
        // failure is reported.
        if (readable) {
            int code = c->recvData();
            if (code != 0) {
                c->exception(code);
                continue;
            }
        }
        if (writable) {
            int state = c->getState();
            if (state == MZQcpChannel::kConnecting) {
                // 0 means the connection stands. A positive value is the connect error and moves
                // on to the next address; a negative one means the socket could not be asked,
                // which fails the channel directly.
                int err = c->pendingError();
                if (err != 0) {
                    // Refused or unreachable: the next address, if any.
                    if (err < 0 || c->connectFailed() != 0) c->exception(kChannelError);
                    continue;
                }
                // The new connection goes straight on to sendData below, so a frame queued while
                // connecting leaves in this same turn.
                c->setState(MZQcpChannel::kConnected);
                if (c->getDelegate()) c->getDelegate()->onConnected(c->getChannelId());
                state = MZQcpChannel::kConnected;
            } else if (state == MZQcpChannel::kSendBlocked) {
                // Set back before sending, because sendData marks the channel blocked again if the
                // socket fills up once more.
                c->setState(MZQcpChannel::kConnected);
                state = MZQcpChannel::kConnected;
            }
            if (state == MZQcpChannel::kConnected) {
                // Sends at most one queued buffer, so a channel with a long queue takes turns with
                // the others.
                int code = c->sendData();
                if (code != 0) {
                    c->exception(code);
                    continue;
                }
            }
        }
        // Urgent data or an invalid descriptor (the old exception set).
        if ((re & (POLLPRI | POLLNVAL | POLLERR)) && c->getState() != MZQcpChannel::kFailed && c->getFd() == pfd.fd)
            c->exception(kChannelError);
    }
}

// The copy is by length, so zero bytes inside the data survive. A len of 0 gives an empty string
// without touching src; a negative len or failed allocation gives null. The caller frees the
// result with delete[].
char* zq_memndup(const char* src, int len) {
    if (len < 0) return nullptr;
    char* p = new (std::nothrow) char[static_cast<std::size_t>(len) + 1];
    if (!p) return nullptr;
    if (len) std::memcpy(p, src, static_cast<std::size_t>(len));
    p[len] = 0;
    return p;
}

char* zq_strdup(const char* s) { return s ? zq_memndup(s, static_cast<int>(std::strlen(s))) : nullptr; }

namespace zq {
void ZQLibaray::pugeZqLibaray() { ZQAsyncNobTask::pugeAsyncNobTask(); }
}  // namespace zq
