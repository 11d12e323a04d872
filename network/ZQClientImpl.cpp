#include "network/ZQClientImpl.h"

#include <algorithm>
#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/RefPtr.h"
#include "network/Qem.h"
#include "network/ZQChannel.h"

namespace {

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

void freeChars(void* p) { delete[] static_cast<char*>(p); }

}  // namespace

// ---- ZQNetworkTask ----

ZQNetworkTask* ZQNetworkTask::create(ZQChannelDelegate* client) {
    auto* t = new ZQNetworkTask(client);
    if (!t->init()) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool ZQNetworkTask::init() {
    looper_ = ZQLooper::create();
    return looper_ != nullptr;
}

ZQNetworkTask::~ZQNetworkTask() { delete looper_; }

void ZQNetworkTask::update(float) {
    if (looper_) looper_->excute(this);
}

int ZQNetworkTask::handleMessage(ZQMessage* msg) {
    ZQAsyncNobTask::assertInMainThread();
    if (msg->type == kEvData) {
        const auto len = static_cast<std::size_t>(msg->arg1);
        const std::size_t before = pending_.fetch_sub(len, std::memory_order_relaxed);
        // Back under the bound: the network thread reads this channel again.
        if (before >= ZQAsyncNobTask::kReceiveBound && before - len < ZQAsyncNobTask::kReceiveBound)
            if (ZQAsyncNobTask* net = ZQAsyncNobTask::getSharedAsyncNobTask()) net->wake();
    }
    if (!client_) return 0;
    switch (msg->type) {
    case kEvData: client_->onDataRecived(static_cast<const char*>(msg->buffer), msg->arg1, msg->arg2); break;
    case kEvSent: client_->onDataSent(msg->arg1); break;
    case kEvException: client_->onException(msg->arg2, msg->arg1); break;
    case kEvConnected: client_->onConnected(msg->arg1); break;
    case kEvRemoved: client_->onChannelRemoved(msg->arg1); break;
    default: break;
    }
    return 0;
}

void ZQNetworkTask::queue(int type, int arg1, int arg2) { sendMessage(new ZQMessage(type, arg1, arg2, nullptr)); }

void ZQNetworkTask::onDataRecived(const char* data, int len, int channelId) {
    char* copy = zq_memndup(data, len);
    if (!copy) return;  // no memory: the chunk is dropped
    auto* m = new ZQMessage(kEvData, len, channelId, nullptr);
    m->buffer = copy;
    m->freeBuffer = &freeChars;
    pending_.fetch_add(static_cast<std::size_t>(len), std::memory_order_relaxed);
    if (sendMessage(m) != 0) pending_.fetch_sub(static_cast<std::size_t>(len), std::memory_order_relaxed);
}

void ZQNetworkTask::onDataSent(int channelId) { queue(kEvSent, channelId, 0); }
void ZQNetworkTask::onException(int channelId, int code) { queue(kEvException, code, channelId); }
void ZQNetworkTask::onConnected(int channelId) { queue(kEvConnected, channelId, 0); }
void ZQNetworkTask::onChannelRemoved(int channelId) { queue(kEvRemoved, channelId, 0); }

// ---- ZQClientImpl ----

const float ZQClientImpl::kReconnectDelays[kDelayCount] = {0.0f, 2.0f, 5.0f};
int ZQClientImpl::s_live = 0;

ZQClientImpl::ZQClientImpl() : codec_(this) { ++s_live; }

ZQClientImpl::~ZQClientImpl() {
    --s_live;
    scheduler()->unschedule(schedule_selector(ZQClientImpl::_reconnection), this);
    if (task_) {
        scheduler()->unscheduleUpdate(task_);
        task_->detach();
    }
    // The network thread may still hold messages that name the send queue
    // or the delivery object: it deletes the queue and hands the object back
    // once it has handled them.
    if (net_ && (sendQueue_ || task_)) {
        net_->retireAsync(sendQueue_, task_);
    } else {
        delete sendQueue_;
        if (task_) task_->release();
    }
}

ZQClientImpl* ZQClientImpl::create(const char* host, const char* port, zq::ZQClientNotify* notify) {
    auto* c = new ZQClientImpl();
    if (!c->init(host, port, notify)) {
        c->release();
        return nullptr;
    }
    return c;
}

bool ZQClientImpl::init(const char* host, const char* port, zq::ZQClientNotify* notify) {
    if (!host || !port) return false;
    host_ = host;
    port_ = port;
    notify_ = notify;
    net_ = ZQAsyncNobTask::getSharedAsyncNobTask();
    if (!net_) return false;
    sendQueue_ = new ZQAsyncNobDataSource(net_);
    task_ = ZQNetworkTask::create(this);
    if (!task_) return false;
    task_->retain();
    scheduler()->scheduleUpdate(task_, 0, false);
    // Without a channel the client stays idle until reconnection() is called.
    addChannel();
    return true;
}

bool ZQClientImpl::addChannel() {
    // Bytes of a frame left unfinished by an earlier channel would corrupt
    // the new stream.
    codec_.reset();
    // Frames still waiting from the last connection go out on the new one
    // after the first message the notify sends there (see onConnected).
    if (hadChannel_) sendQueue_->holdAsync();
    channelId_ = net_->addChannelAsync(host_.c_str(), port_.c_str(), task_, sendQueue_);
    if (channelId_ == -1) {
        eng::logDebug("network: cannot open a socket for %s:%s", host_.c_str(), port_.c_str());
        return false;
    }
    hadChannel_ = true;
    eng::logDebug("network: connecting to %s (attempt %d)", describe(channelId_).c_str(), attempt_);
    retain();  // the channel's reference, given back when it is reported removed
    return true;
}

std::string ZQClientImpl::describe(int channelId) const {
    return host_ + ":" + port_ + ", channel " + std::to_string(channelId);
}

bool ZQClientImpl::isReconnectionTimerPending() const {
    return scheduler()->isScheduled(schedule_selector(ZQClientImpl::_reconnection), this);
}

void ZQClientImpl::deliverEvent(int event) {
    _tagCONTEXT_HEAD context;
    std::memset(&context, 0, sizeof context);
    REQUEST request;
    std::memset(&request, 0, sizeof request);
    request.kind = 1;
    request.id = event;
    if (notify_) notify_->onDataReceived(this, &context, &request);
}

int ZQClientImpl::onProtobufDecodeSuccess(int msgType, CBuffer* body, int request, int sessionId, bool) {
    // A notify that dropped the connection hears nothing more of it, not
    // even the rest of the chunk being decoded.
    if (channelId_ == -1 || channelId_ != decodingChannel_) {
        delete body;
        return 1;
    }
    _tagCONTEXT_HEAD context;
    std::memset(&context, 0, sizeof context);
    context.sequence = sessionId;
    REQUEST record;
    std::memset(&record, 0, sizeof record);
    record.kind = msgType == 2 ? 2 : 1;
    record.id = request;
    if (body && body->GetBufferLen() > 0) {
        record.bodyLength = static_cast<int>(body->GetBufferLen());
        record.body = new char[body->GetBufferLen()];
        std::memcpy(record.body, body->GetBuffer(), body->GetBufferLen());
    }
    delete body;
    if (notify_) notify_->onDataReceived(this, &context, &record);
    QemClearRequest(&record);
    return 1;
}

int ZQClientImpl::onProtobufEncodeSuccess(CBuffer* frame) {
    if (sendQueue_->dataPushBackAsync(frame) != 0) return 0;
    return 1;
}

void ZQClientImpl::onDataRecived(const char* data, int len, int channelId) {
    ZQAsyncNobTask::assertInMainThread();
    // Bytes of a channel that has been replaced are ignored.
    if (channelId_ == -1 || channelId != channelId_) return;
    const eng::KeepAlive self(this);  // a callback may give up the last reference
    decodingChannel_ = channelId;
    int rc = codec_.decode(data, len);
    decodingChannel_ = -1;
    if (rc == qv::mobile_proxy::protobuf_codec::kProtocolError && channelId_ == channelId) {
        // The stream cannot be framed any more: treat it as a broken connection.
        connectionFailed(kChannelError);
    }
}

void ZQClientImpl::onDataSent(int) {}

void ZQClientImpl::onException(int channelId, int code) {
    ZQAsyncNobTask::assertInMainThread();
    if (channelId_ == -1 || channelId != channelId_) return;  // a replaced channel
    const eng::KeepAlive self(this);
    connectionFailed(code);
}

void ZQClientImpl::connectionFailed(int code) {
    reconnectionScheduled_ = false;
    connected_ = false;
    if (attempt_ > 0 && attempt_ < maxAttempts_) {
        eng::logDebug("network: attempt %d on %s failed, trying again", attempt_, describe(channelId_).c_str());
        if (channelId_ != -1) net_->removeChannelAsync(channelId_);
        channelId_ = -1;
        reconnection(maxAttempts_);  // the next try, silently
        return;
    }
    attempt_ = 0;
    int failed = channelId_;
    eng::logDebug("network: connection to %s %s", describe(failed).c_str(),
                  code == kChannelClosedByPeer ? "closed by the peer" : "failed");
    deliverEvent(code == kChannelClosedByPeer ? zq::kEventClosed : zq::kEventFailed);
    // The notify may have dropped or replaced the channel itself.
    if (failed != -1 && channelId_ == failed) {
        net_->removeChannelAsync(failed);
        channelId_ = -1;
    }
}

void ZQClientImpl::onConnected(int channelId) {
    ZQAsyncNobTask::assertInMainThread();
    if (channelId_ == -1 || channelId != channelId_) return;
    const eng::KeepAlive self(this);
    reconnectionScheduled_ = false;
    attempt_ = 0;
    connected_ = true;
    eng::logDebug("network: connected to %s", describe(channelId).c_str());
    deliverEvent(zq::kEventConnected);
    // What the notify sent from its handler went first; frames held over
    // from the last connection follow, in their order.
    sendQueue_->releaseAsync();
}

void ZQClientImpl::onChannelRemoved(int) {
    autorelease();  // the removed channel's reference, dropped at the end of the frame
}

int ZQClientImpl::sendRequest(int id, const char* data, int len, bool needEcho) {
    ZQAsyncNobTask::assertInMainThread();
    if (destroyed_ || channelId_ == -1 || !connected_) return -1;
    if (data && len < 0) return -1;
    int sequence = lastSequence_ + 1;
    if (!codec_.encode(1, id, data, data ? len : 0, 1, sequence, needEcho)) return -1;
    lastSequence_ = sequence;
    return sequence;
}

int ZQClientImpl::reconnection(int maxTimes) {
    if (destroyed_ || reconnectionScheduled_) return 0;
    maxAttempts_ = std::clamp(maxTimes, 1, kDelayCount);
    float delay = kReconnectDelays[std::clamp(attempt_, 0, kDelayCount - 1)];
    scheduler()->scheduleOnce(schedule_selector(ZQClientImpl::_reconnection), this, delay);
    reconnectionScheduled_ = true;
    return 0;
}

void ZQClientImpl::_reconnection(float) {
    const eng::KeepAlive self(this);
    ++attempt_;
    if (channelId_ != -1) net_->removeChannelAsync(channelId_);
    channelId_ = -1;
    connected_ = false;
    // The mark stays set until the attempt ends, so a second request for a
    // reconnection meanwhile does nothing.
    if (!addChannel()) connectionFailed(kChannelError);  // cannot even make a socket
}

int ZQClientImpl::disconnect() {
    sendQueue_->clearAsync();
    if (channelId_ != -1) net_->removeChannelAsync(channelId_);
    channelId_ = -1;
    connected_ = false;
    // A scheduled attempt still runs; one already under way ends here (its
    // channel will report nothing), so a later reconnection starts afresh.
    if (reconnectionScheduled_ && !isReconnectionTimerPending()) {
        reconnectionScheduled_ = false;
        attempt_ = 0;
    }
    return 0;
}

int ZQClientImpl::destroy() {
    ZQAsyncNobTask::assertInMainThread();
    if (destroyed_) return 0;
    destroyed_ = true;
    if (channelId_ != -1) disconnect();
    scheduler()->unschedule(schedule_selector(ZQClientImpl::_reconnection), this);
    reconnectionScheduled_ = false;
    release();  // the creator's reference
    return 0;
}

int ZQClientImpl::pause() {
    net_->notifyPauseAsync(task_);
    return 0;
}

int ZQClientImpl::resume() {
    net_->notifyResumeAsync(task_);
    return 0;
}

namespace zq {
ZQClient* ZQClientFactory::createClient(const char* host, const char* port, ZQClientNotify* notify) {
    return ZQClientImpl::create(host, port, notify);
}
}  // namespace zq
