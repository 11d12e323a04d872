/*
 * Runs a loopback TCP server for tests on one background thread. serve() polls a wake pipe, the
 * listening socket and the open connections; readFrom() cuts the received bytes into frames,
 * records the good ones and passes them to onRequest(), which runs a script step or the handler,
 * and that answers through the Peer. Test threads share the lists, counters and handlers with it
 * under mutex_ and hear of changes through changed_. A connection's descriptor is closed on the
 * server thread, or by stop() once that thread has been joined.
 */
#include "tests/support/FakeFrameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace testsupport {

namespace {

int boundSocket(uint16_t port, bool listening) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listening && ::listen(fd, 16) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// ---- Peer ----

bool FakeFrameServer::Peer::send(const std::string& bytes) {
    // Held for the whole loop, so frames sent by two threads cannot mix. A write may take only a
    // part: when 6000 of 10000 bytes are accepted, the next round sends the 4000 from offset 6000.
    std::lock_guard<std::mutex> lock(writeMutex_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!open_) return false;
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; a SIGPIPE
        // would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Each byte goes through send(), which takes writeMutex_ anew, so other threads must not send on
// this peer meanwhile or their bytes land inside the frame. With the default gap a 20-byte frame
// takes at least 6 ms.
bool FakeFrameServer::Peer::sendBytewise(const std::string& bytes, std::chrono::microseconds gap) {
    for (char c : bytes) {
        if (!send(std::string(1, c))) return false;
        std::this_thread::sleep_for(gap);
    }
    return true;
}

bool FakeFrameServer::Peer::sendFrame(const WireMessage& msg, const WireFaults& faults) {
    return send(encodeFrame(msg, faults));
}

bool FakeFrameServer::Peer::reply(const WireMessage& request, int code, const std::string& body,
                                  const WireFaults& faults) {
    return sendFrame(makeReply(request.sessionId, code, body), faults);
}

bool FakeFrameServer::Peer::push(int code, const std::string& body, const WireFaults& faults) {
    return sendFrame(makePush(code, body), faults);
}

void FakeFrameServer::Peer::close() {
    std::lock_guard<std::mutex> lock(writeMutex_);
    // exchange() lets just one caller shut the socket down. The shutdown makes poll() in serve()
    // report the socket, which wakes that thread to release it.
    if (open_.exchange(false)) ::shutdown(fd_, SHUT_RDWR);  // the server thread closes the descriptor
}

// ---- FakeFrameServer ----

FakeFrameServer::FakeFrameServer() : handler_(silent()) {}

FakeFrameServer::~FakeFrameServer() { stop(); }

bool FakeFrameServer::start(uint16_t port) {
    if (running_) return true;
    listenFd_ = boundSocket(port, true);
    if (listenFd_ < 0) return false;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // With port 0 the system chose the port. port_ must hold the real number, since
    // applyRefusing() binds it again later.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void FakeFrameServer::stop() {
    if (!running_) return;
    // The order matters: clear the flag, wake poll(), then join. Before the join, serve() could
    // still be polling the descriptors closed below.
    running_ = false;
    wake();
    if (thread_.joinable()) thread_.join();
    for (auto& p : peers_) {
        std::lock_guard<std::mutex> lock(p->writeMutex_);
        // A test may still hold this Peer through lastPeer(); with open_ false its later writes
        // fail instead of reaching a reused descriptor number.
        p->open_ = false;
        if (p->fd_ >= 0) ::close(p->fd_);
        p->fd_ = -1;
    }
    peers_.clear();
    for (int* fd : {&listenFd_, &placeholderFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void FakeFrameServer::wake() {
    if (wakePipe_[1] >= 0) {
        char c = 1;
        // The pipe does not block. When it is full the write fails, which does not matter, for the
        // bytes already in it wake poll() anyway.
        ssize_t n = ::write(wakePipe_[1], &c, 1);
        (void)n;
    }
}

void FakeFrameServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = handler ? std::move(handler) : silent();
}

void FakeFrameServer::script(std::vector<Handler> steps) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : steps) script_.push_back(std::move(s));
}

// Only asks for the change; serve() makes it, because that thread polls the listening socket. The
// call returns when serve() has put refusingWanted_ back to -1, or after 30 seconds. Use it while
// the server runs and not from a handler, which would keep serve() from getting there.
void FakeFrameServer::setRefusing(bool refusing) {
    std::unique_lock<std::mutex> lock(mutex_);
    refusingWanted_ = refusing ? 1 : 0;
    lock.unlock();
    wake();
    lock.lock();
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return refusingWanted_ < 0; });
}

void FakeFrameServer::applyRefusing(bool refusing) {
    if (refusing == refusing_) return;
    if (refusing) {
        ::close(listenFd_);
        listenFd_ = -1;
        // Bound but not listening: connections to the port are refused,
        // and no other server can take it meanwhile.
        placeholderFd_ = boundSocket(port_, false);
    } else {
        if (placeholderFd_ >= 0) ::close(placeholderFd_);
        placeholderFd_ = -1;
        listenFd_ = boundSocket(port_, true);
    }
    refusing_ = refusing;
}

std::vector<WireMessage> FakeFrameServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t FakeFrameServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

int FakeFrameServer::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int FakeFrameServer::decodeErrors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decodeErrors_;
}

// Counts all requests recorded so far, not those since the call: with three recorded,
// waitForRequests(3) returns at once. A request is recorded before it is answered, so its reply
// may still be under way.
bool FakeFrameServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

bool FakeFrameServer::waitForConnections(int n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connections_ >= n; });
}

std::shared_ptr<FakeFrameServer::Peer> FakeFrameServer::lastPeer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peers_.empty() ? nullptr : peers_.back();
}

bool FakeFrameServer::push(int code, const std::string& body) {
    std::shared_ptr<Peer> p;
    {
        // The lock ends before lastPeer(), which takes mutex_ itself and would otherwise block.
        std::lock_guard<std::mutex> lock(mutex_);
        p = chosen_.lock();
    }
    if (!p || !p->open_) p = lastPeer();
    return p && p->push(code, body);
}

void FakeFrameServer::choosePeer(const Peer& peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Peer>& p : peers_)
        if (p.get() == &peer) chosen_ = p;
}

void FakeFrameServer::closeConnections() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        peers = peers_;
    }
    for (auto& p : peers) p->close();
}

FakeFrameServer::Handler FakeFrameServer::silent() {
    return [](Peer&, const WireMessage&) {};
}

FakeFrameServer::Handler FakeFrameServer::echo() {
    return [](Peer& peer, const WireMessage& req) { peer.reply(req, req.request, req.body); };
}

FakeFrameServer::Handler FakeFrameServer::replyWith(int code, std::string body) {
    return [code, body](Peer& peer, const WireMessage& req) { peer.reply(req, code, body); };
}

FakeFrameServer::Handler FakeFrameServer::closeConnection() {
    return [](Peer& peer, const WireMessage&) { peer.close(); };
}

void FakeFrameServer::onRequest(Peer& peer, const WireMessage& request) {
    // The handler is taken out under the lock but called without it, so it may use requestCount(),
    // push() or setHandler(). A script step is used up even when it is an empty function, and that
    // request gets no answer.
    Handler h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!script_.empty()) {
            h = std::move(script_.front());
            script_.pop_front();
        } else {
            h = handler_;
        }
    }
    if (h) h(peer, request);
}

void FakeFrameServer::readFrom(const std::shared_ptr<Peer>& peer) {
    char buf[8192];
    ssize_t n = ::recv(peer->fd_, buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        peer->open_ = false;
        return;
    }
    peer->inbox_.append(buf, static_cast<std::size_t>(n));
    for (;;) {
        WireMessage msg;
        WireResult r = decodeFrame(peer->inbox_, msg);
        if (r == WireResult::kNeedMore) break;
        if (r != WireResult::kOk) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++decodeErrors_;
            changed_.notify_all();
            // A wrong length hides where the next frame begins, so the connection is dropped.
            // After other errors the loop goes on with the rest of inbox_.
            if (r == WireResult::kBadLength) {
                peer->inbox_.clear();
                peer->close();
                break;
            }
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(msg);
            changed_.notify_all();
        }
        onRequest(*peer, msg);
    }
}

void FakeFrameServer::serve() {
    while (running_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (refusingWanted_ >= 0) {
                applyRefusing(refusingWanted_ == 1);
                refusingWanted_ = -1;
                changed_.notify_all();
            }
        }
        std::vector<pollfd> fds;
        std::vector<std::shared_ptr<Peer>> polled;
        fds.push_back({wakePipe_[0], POLLIN, 0});
        if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& p : peers_) {
                if (p->fd_ < 0) continue;
                fds.push_back({p->fd_, POLLIN, 0});
                polled.push_back(p);
            }
        }
        int n = ::poll(fds.data(), fds.size(), 50);
        if (n <= 0) continue;
        // i must step through fds in the order they were pushed: wake pipe, listener if there is
        // one, then the peers in polled. While refusing, the first peer is at index 1, otherwise
        // at 2.
        std::size_t i = 0;
        if (fds[i++].revents) {
            char drain[64];
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {}
        }
        if (listenFd_ >= 0 && fds[i++].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                int one = 1;
                // Without this the kernel could join the small writes of sendBytewise() into
                // larger segments.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                if (resetOnClose_) {
                    const linger abort{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                }
                std::shared_ptr<Peer> peer;
                {
                    // Listed before onConnect() runs, so that call can already push to this peer
                    // or choose it. It is not in polled, so it is first read in a later round.
                    std::lock_guard<std::mutex> lock(mutex_);
                    peer = std::make_shared<Peer>(fd, ++connections_);
                    peers_.push_back(peer);
                    changed_.notify_all();
                }
                onConnect(*peer);
            }
        }
        for (std::size_t k = 0; k < polled.size(); ++k, ++i) {
            if (!fds[i].revents) continue;
            auto& peer = polled[k];
            if (peer->open_) readFrom(peer);
            if (!peer->open_) {
                // Closed by either side: release the descriptor here, the
                // only thread that polls it.
                std::lock_guard<std::mutex> lock(peer->writeMutex_);
                ::close(peer->fd_);
                // The entry stays in peers_ until stop(); -1 keeps it out of the next poll.
                peer->fd_ = -1;
            }
        }
    }
}

}  // namespace testsupport
