// A scriptable server that speaks the framed protocol as a peer, for tests.
// It listens on 127.0.0.1 on a port the system picks, decodes every request
// frame of every connection on its own thread and hands it to a handler
// (or the next step of a script), which answers through the connection's
// Peer: replies carry message type 2 and the request's session id,
// unsolicited messages type 1. Faults: stay silent, close, refuse new
// connections, send a frame byte by byte, several frames in one write, and
// damaged frames (see WireFaults).
//
// Fake hall and game servers derive from it and override onRequest; a
// derived server calls stop() in its own destructor, so that the server
// thread is gone before the derived part is.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FrameWire.h"

namespace testsupport {

class FakeFrameServer {
public:
    // One accepted connection. Safe to use from any thread.
    class Peer {
    public:
        explicit Peer(int fd, int id) : fd_(fd), id_(id) {}
        int id() const { return id_; }
        bool isOpen() const { return open_; }

        // One write of all the bytes.
        bool send(const std::string& bytes);
        // Each byte in a write of its own, with a short pause between them.
        bool sendBytewise(const std::string& bytes, std::chrono::microseconds gap = std::chrono::microseconds(300));
        bool sendFrame(const WireMessage& msg, const WireFaults& faults = {});
        // The answer to request: message type 2 and its session id.
        bool reply(const WireMessage& request, int code, const std::string& body = {}, const WireFaults& faults = {});
        // An unsolicited message: type 1, session id 0.
        bool push(int code, const std::string& body = {}, const WireFaults& faults = {});
        // Closes the connection (the client sees a close by the peer).
        void close();

    private:
        friend class FakeFrameServer;
        std::mutex writeMutex_;
        int fd_;
        int id_;
        std::atomic<bool> open_{true};
        std::string inbox_;  // server thread only
    };

    using Handler = std::function<void(Peer& peer, const WireMessage& request)>;

    FakeFrameServer();
    virtual ~FakeFrameServer();
    FakeFrameServer(const FakeFrameServer&) = delete;
    FakeFrameServer& operator=(const FakeFrameServer&) = delete;

    // Binds 127.0.0.1 on a free port (or on that port) and starts serving;
    // false when the port cannot be had.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

    // When set (before start), connections are reset instead of closed in
    // order when they close or the process dies, as a crashed server's are.
    void setResetOnClose(bool reset) { resetOnClose_ = reset; }

    // The handler for requests that no script step takes (default: silent).
    void setHandler(Handler handler);
    // Steps used one per request, in order, before the handler.
    void script(std::vector<Handler> steps);
    // While refusing, connections to the port are refused (the port stays
    // reserved); set back to false to accept again.
    void setRefusing(bool refusing);

    // Observations, from any thread.
    std::vector<WireMessage> requests() const;
    std::size_t requestCount() const;
    int connectionCount() const;
    // Client frames with a bad CRC, length or body.
    int decodeErrors() const;
    // Bounded waits; the default bound is only a guard against a hang.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool waitForConnections(int n, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The most recent connection (null before the first).
    std::shared_ptr<Peer> lastPeer() const;
    // Sends an unsolicited message on the chosen connection while it is
    // open (see choosePeer), else on the most recent one.
    bool push(int code, const std::string& body = {});
    // The connection pushes go to from now on, as a server sends to the
    // client it serves rather than to whoever connected last.
    void choosePeer(const Peer& peer);
    void closeConnections();

    // Handlers for common answers.
    static Handler silent();
    // Answers every request with its own id as the code and its body.
    static Handler echo();
    // Answers every request with the given code and body.
    static Handler replyWith(int code, std::string body = {});
    static Handler closeConnection();

protected:
    // Called on the server thread for every decoded request.
    virtual void onRequest(Peer& peer, const WireMessage& request);
    // Called on the server thread for every accepted connection.
    virtual void onConnect(Peer&) {}

private:
    void serve();
    bool openListener();
    void applyRefusing(bool refusing);
    void readFrom(const std::shared_ptr<Peer>& peer);
    void wake();

    int listenFd_ = -1;
    int placeholderFd_ = -1;  // holds the port while refusing
    int wakePipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    bool resetOnClose_ = false;
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Handler handler_;
    std::deque<Handler> script_;
    std::vector<WireMessage> requests_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::weak_ptr<Peer> chosen_;
    int connections_ = 0;
    int decodeErrors_ = 0;
    int refusingWanted_ = -1;  // pending change for the server thread
    bool refusing_ = false;
};

}  // namespace testsupport
