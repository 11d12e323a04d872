// An HTTP server on 127.0.0.1 at a port picked by the system (or a given
// one), for tests.
// Add handlers through server(), then start(); the destructor stops it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class LocalHttpServer {
public:
    LocalHttpServer() = default;
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    ~LocalHttpServer() { stop(); }

    httplib::Server& server() { return server_; }

    // Binds (a free port, or that port) and starts serving; false when no
    // port could be bound. The port accepts connections as soon as this
    // returns.
    bool start(int port = 0) {
        if (port > 0) port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
        else port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the listening loop runs would be lost and leave the
        // thread waiting for ever: wait until it runs.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testsupport
