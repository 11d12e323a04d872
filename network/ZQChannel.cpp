/*
 * Wraps non-blocking sockets, connects them through the resolved addresses one by one, and moves
 * queued buffers out and received bytes in. The network thread calls connect, recvData and
 * sendData; each returns 0 when nothing is wrong, including when the socket would block, and a
 * nonzero code that the caller passes to exception(). The send queue is changed only on that
 * thread, so the Async methods at the end post messages instead of touching it.
 */
#include "network/ZQChannel.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "network/Buffer.h"

// ---- ZQSocket ----

ZQSocket* ZQSocket::createWithNoBlockTcp() {
    auto* s = new ZQSocket();
    if (!s->initWithNoBlockTcp()) {
        delete s;
        return nullptr;
    }
    return s;
}

ZQSocket* ZQSocket::createWithTcp() {
    auto* s = new ZQSocket();
    if (!s->initWithTcp()) {
        delete s;
        return nullptr;
    }
    return s;
}

ZQSocket::~ZQSocket() { close(); }

bool ZQSocket::init(int family, int type, int protocol) {
    // Closing first keeps a second init from leaking the descriptor already held.
    close();
    fd_ = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return fd_ >= 0;
}

bool ZQSocket::initWithTcp() { return init(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

bool ZQSocket::initWithNoBlock(int family, int type, int protocol) {
    if (!init(family, type, protocol)) return false;
    // F_SETFL replaces all status flags, which loses nothing on a new socket. Close-on-exec is a
    // descriptor flag and stays set.
    if (::fcntl(fd_, F_SETFL, O_NONBLOCK) != 0) {
        close();
        return false;
    }
    return true;
}

bool ZQSocket::initWithNoBlockTcp() { return initWithNoBlock(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

void ZQSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long ZQSocket::send(const void* data, std::size_t len, int flags) {
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the process. A call interrupted by a signal is repeated, so callers
        // need not handle EINTR.
        ssize_t n = ::send(fd_, data, len, flags | MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

long ZQSocket::recv(void* buffer, std::size_t size, int flags) {
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, flags);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

int ZQSocket::connect(const void* address, unsigned length) {
    return ::connect(fd_, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
}

int ZQSocket::pendingError() {
    int err = 0;
    socklen_t len = sizeof err;
    // Reading SO_ERROR also clears it, so a second call does not return the same error again.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -1;
    return err;
}

// Valid only directly after the failed call, before anything else can change errno.
int ZQSocket::getError() { return errno; }

// ---- MZQcpChannel: empty defaults ----

int MZQcpChannel::initWithHostPort(const char*, const char*) { return 0; }
int MZQcpChannel::sendData() { return 0; }
int MZQcpChannel::recvData() { return 0; }
int MZQcpChannel::connect() { return 0; }
int MZQcpChannel::reConnect() { return 0; }
void MZQcpChannel::estimateConnectingTime() {}
int MZQcpChannel::connectFailed() { return 1; }

// Deleting the socket closes its descriptor. current_ points into the address list and ends with
// it; delegate and source are not owned here.
MZQcpChannel::~MZQcpChannel() {
    delete socket_;
    if (addresses_) freeaddrinfo(addresses_);
}

// Only the first failure reaches the delegate. The state changes before the callback, so a further
// failure raised from inside it is ignored.
void MZQcpChannel::exception(int code) {
    if (state_ == kFailed) return;
    state_ = kFailed;
    if (delegate_) delegate_->onException(channelId_, code);
}

int MZQcpChannel::getFd() const { return socket_ ? socket_->fd() : -1; }

int MZQcpChannel::pendingError() const { return socket_ ? socket_->pendingError() : -1; }

// ---- ZQNoBlockTcpChannel ----

ZQNoBlockTcpChannel::ZQNoBlockTcpChannel() { channelId_ = ZQAsyncNobTask::getSharedAsyncNobTask()->nextChannelId(); }

ZQNoBlockTcpChannel* ZQNoBlockTcpChannel::createWithHostPort(const char* host, const char* port) {
    auto* c = new ZQNoBlockTcpChannel();
    if (c->initWithHostPort(host, port) != 0) {
        delete c;
        return nullptr;
    }
    return c;
}

int ZQNoBlockTcpChannel::initWithHostPort(const char* host, const char* port) {
    if (!host || !port) return 1;
    socket_ = ZQSocket::createWithNoBlockTcp();
    if (!socket_) return 1;
    host_ = host;
    port_ = port;
    return 0;
}

namespace {
bool inProgress(int err) { return err == EINPROGRESS || err == EAGAIN || err == EINTR; }
}  // namespace

// Returns 0 when connected at once, 1 when a connect is under way and -1 when no address is left.
// With three addresses, if the first fails immediately and the second is in progress, it returns 1
// with current_ on the second, and connectFailed later goes on from the third.
int ZQNoBlockTcpChannel::tryAddresses(addrinfo* from, bool freshSocket) {
    for (addrinfo* a = from; a; a = a->ai_next) {
        current_ = a;
        // A socket whose connect failed is in an unspecified state: every
        // further address gets a new one.
        if (freshSocket) {
            // Created while the old socket is still open, so the new descriptor gets a different
            // number, and a failure here leaves the old socket in place.
            ZQSocket* s = ZQSocket::createWithNoBlockTcp();
            if (!s) return -1;
            delete socket_;
            socket_ = s;
        }
        freshSocket = true;
        if (socket_->connect(a->ai_addr, a->ai_addrlen) == 0) return 0;
        if (inProgress(ZQSocket::getError())) return 1;
    }
    return -1;
}

int ZQNoBlockTcpChannel::connect() {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    if (addresses_) {
        freeaddrinfo(addresses_);
        addresses_ = current_ = nullptr;
    }
    // The lookup can block. Here on the network thread it does not hold up the main thread, but
    // the other channels wait for it.
    if (getaddrinfo(host_.c_str(), port_.c_str(), &hints, &addresses_) != 0) {
        addresses_ = nullptr;
        return 1;
    }
    switch (tryAddresses(addresses_, false)) {
    case 0:
        state_ = kConnected;
        if (delegate_) delegate_->onConnected(channelId_);
        break;
    case 1:
        // Set here and not in connectFailed, so all addresses of one connect share the same number
        // of turns.
        countdown_ = kConnectTurns;
        state_ = kConnecting;
        break;
    default: exception(kChannelError); break;
    }
    return 0;
}

// Returns 1 without reporting anything when no further address can be tried; the caller then
// raises the exception.
int ZQNoBlockTcpChannel::connectFailed() {
    if (!current_ || !current_->ai_next) return 1;
    switch (tryAddresses(current_->ai_next, true)) {
    case 0:
        state_ = kConnected;
        if (delegate_) delegate_->onConnected(channelId_);
        return 0;
    case 1: state_ = kConnecting; return 0;
    default: return 1;
    }
}

int ZQNoBlockTcpChannel::reConnect() {
    state_ = kNew;
    if (!current_) return 1;
    switch (tryAddresses(current_, true)) {
    case 0: state_ = kConnected; return 0;
    case 1: state_ = kConnecting; return 0;
    default: return 1;
    }
}

void ZQNoBlockTcpChannel::estimateConnectingTime() {
    // Called once per quiet poll turn: a countdown of 3 would fail the channel on the third call.
    if (--countdown_ <= 0) exception(kChannelError);
}

// Reads until the socket is empty, the peer closes, an error occurs or the owner has too much
// waiting. The chunks follow TCP's arrival, not the peer's messages, so the delegate has to put
// messages together itself.
int ZQNoBlockTcpChannel::recvData() {
    // The extra byte holds a NUL after the data, which is not counted in the length passed on.
    char buffer[kRecvChunk + 1];
    for (;;) {
        long n = socket_->recv(buffer, kRecvChunk, 0);
        if (n > 0) {
            buffer[n] = 0;
            if (!delegate_) continue;
            delegate_->onDataRecived(buffer, static_cast<int>(n), channelId_);
            // The rest waits in the socket until the owner has caught up.
            if (delegate_->pendingBytes() >= ZQAsyncNobTask::kReceiveBound) return 0;
            continue;
        }
        if (n == 0) return kChannelClosedByPeer;
        int err = ZQSocket::getError();
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS) return 0;
        return kChannelError;
    }
}

// Sends the front buffer, over several calls if need be. If the socket takes 600 of 1000 bytes and
// then blocks, sent_ stays at 600 and the next call goes on from there. The buffer is popped and
// reported only once all of it is out.
int ZQNoBlockTcpChannel::sendData() {
    if (!source_) return 0;
    CBuffer* buf = source_->waitingData();
    if (!buf) return 0;
    // What went out is counted, not cut from the buffer: the buffer stays
    // whole, so a later connection can send it again from its start.
    if (buf != sentOf_) {
        sentOf_ = buf;
        sent_ = 0;
    }
    while (sent_ < buf->GetBufferLen()) {
        long n = socket_->send(buf->GetBuffer(sent_), buf->GetBufferLen() - sent_, 0);
        if (n < 0) {
            int err = ZQSocket::getError();
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS) {
                state_ = kSendBlocked;  // the rest goes out when writable again
                return 0;
            }
            return kChannelError;
        }
        sent_ += static_cast<unsigned>(n);
    }
    // Cleared before the pop deletes the buffer: a later one may get the same address and must
    // start at byte 0.
    sent_ = 0;
    sentOf_ = nullptr;
    source_->dataPopFront();
    if (delegate_) delegate_->onDataSent(channelId_);
    return 0;
}

// ---- ZQAsyncNobDataSource ----

ZQAsyncNobDataSource::~ZQAsyncNobDataSource() { clear(); }

CBuffer* ZQAsyncNobDataSource::waitingData() { return queue_.empty() ? nullptr : queue_.front(); }

bool ZQAsyncNobDataSource::isEmpty() { return queue_.empty(); }

int ZQAsyncNobDataSource::dataPushBack(CBuffer* buffer) {
    if (!buffer) return 1;
    queue_.push_back(buffer);
    return 0;
}

int ZQAsyncNobDataSource::dataPopFront() {
    if (queue_.empty()) return 0;
    delete queue_.front();
    queue_.pop_front();
    return 0;
}

void ZQAsyncNobDataSource::clear() {
    while (!queue_.empty()) dataPopFront();
    // Buffers set aside by holdQueued are owned here too and would leak if only the queue were
    // emptied.
    for (CBuffer* b : held_) delete b;
    held_.clear();
}

// With A and B queued, holding empties the queue; if L is then pushed, releaseHeld gives L, A, B.
// Holding twice before a release appends, so the older buffers stay in front.
void ZQAsyncNobDataSource::holdQueued() {
    held_.insert(held_.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void ZQAsyncNobDataSource::releaseHeld() {
    queue_.insert(queue_.end(), held_.begin(), held_.end());
    held_.clear();
}

namespace {
// The message keeps its buffer as void*, and deleting through that type would not run the CBuffer
// destructor, hence the cast.
void deleteBuffer(void* p) { delete static_cast<CBuffer*>(p); }
}  // namespace

// A null buffer returns 1 and posts nothing. Otherwise the message carries the frame until
// handleMessage has queued it and clears the pointer.
int ZQAsyncNobDataSource::dataPushBackAsync(CBuffer* buffer) {
    ZQAsyncNobTask::assertInMainThread();
    if (!buffer) return 1;
    auto* m = new ZQMessage(ZQAsyncNobTask::kMsgPushData, 0, 0, this);
    m->buffer = buffer;
    m->freeBuffer = &deleteBuffer;
    return handler_->sendMessage(m);
}

// The message holds a plain pointer to this source, which must live until it is handled. Retiring
// the source with retireAsync after the last such post ensures that.
int ZQAsyncNobDataSource::clearAsync() {
    return handler_->sendMessage(new ZQMessage(ZQAsyncNobTask::kMsgClearData, 0, 0, this));
}

int ZQAsyncNobDataSource::holdAsync() {
    return handler_->sendMessage(new ZQMessage(ZQAsyncNobTask::kMsgHoldData, 0, 0, this));
}

int ZQAsyncNobDataSource::releaseAsync() {
    return handler_->sendMessage(new ZQMessage(ZQAsyncNobTask::kMsgReleaseData, 0, 0, this));
}
