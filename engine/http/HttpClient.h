// The engine's HTTP client: requests run one after another on a worker
// thread over libcurl, and every reply reaches its handler on the main thread
// during a frame. The request (and through it the handler's target) is
// retained from send() until the handler has run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/HttpRequest.h"

namespace eng {

class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker (a transfer under way is aborted) and frees the client;
    // replies not yet handled are dropped and their requests released.
    static void destroyInstance();

    // Main thread. A request without a URL or of type UNKNOWN fails at once
    // (its handler runs at the next frame with an error).
    void send(HttpRequest* request);
    // Sends a GET of the URL with the tag (and user data) whose reply
    // reaches the selector of target (retained until the reply has been
    // handled).
    void sendGet(const std::string& url, const std::string& tag, Ref* target, SEL_HttpResponse selector,
                 void* userData = nullptr);

    // Time-outs taken by each request when it is sent. Connect: establishing
    // the connection; read: the whole transfer. 0 means none.
    void setTimeoutForConnect(int seconds) { setTimeoutForConnectMs(static_cast<long>(seconds) * 1000); }
    int getTimeoutForConnect() const { return static_cast<int>(connectMs_ / 1000); }
    void setTimeoutForRead(int seconds) { setTimeoutForReadMs(static_cast<long>(seconds) * 1000); }
    int getTimeoutForRead() const { return static_cast<int>(readMs_ / 1000); }
    void setTimeoutForConnectMs(long ms) { connectMs_ = ms < 0 ? 0 : ms; }
    long getTimeoutForConnectMs() const { return connectMs_; }
    void setTimeoutForReadMs(long ms) { readMs_ = ms < 0 ? 0 : ms; }
    long getTimeoutForReadMs() const { return readMs_; }

    // Largest response body accepted; a longer one fails the request.
    void setMaxResponseSize(std::size_t bytes) { maxResponse_ = bytes; }
    std::size_t getMaxResponseSize() const { return maxResponse_; }

    // Requests sent whose handler has not run yet.
    std::size_t pendingCount() const { return pending_; }

private:
    HttpClient();
    ~HttpClient();

    struct Job {
        HttpResponse* response;  // touched only on the main thread
        std::string url;
        HttpRequest::Type type;
        std::vector<char> body;
        std::vector<std::string> headers;
        long connectMs;
        long readMs;
        std::size_t maxResponse;
    };
    struct Result {
        bool transferOk = false;
        long code = 0;
        std::vector<char> data;
        std::vector<char> header;
        std::string error;
    };

    void workerLoop();
    Result perform(const Job& job);
    void deliver(HttpResponse* response, Result result);
    bool stopping() const;

    long connectMs_ = 30000;
    long readMs_ = 60000;
    std::size_t maxResponse_ = 64u << 20;
    std::size_t pending_ = 0;
    uint64_t generation_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace eng
