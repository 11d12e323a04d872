// Fake web services for tests: one HTTP server on 127.0.0.1 that stands for
// every web service of the deployment (activity, welfare, task, user,
// feedback, ... servers: the deployment settings point at it while it
// lives). Each path answers what the test scripts: a status and a body,
// garbage, or silence (the connection is held open without an answer until
// the server goes, at most a few seconds). Every request is recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/DeploymentKeys.h"
#include "tests/support/LocalHttpServer.h"

namespace testsupport {

class FakeWebServices {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool silent = false;
    };
    struct Hit {
        std::string method;
        std::string path;
        std::string target;                         // path and query as sent
        std::map<std::string, std::string> params;  // query fields, unescaped
        std::string body;
    };

    static Reply json(const std::string& body) { return {200, body, false}; }
    static Reply status(int code) { return {code, "", false}; }
    static Reply garbage() { return {200, "\x01{not json\xff", false}; }
    static Reply silence() { return {200, "", true}; }

    explicit FakeWebServices(std::initializer_list<const char*> settings = {
                                 zq::keys::kActivityServer, zq::keys::kWelfareServer, zq::keys::kTaskServer,
                                 zq::keys::kUserServer, zq::keys::kFeedbackServer}) {
        auto serve = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        http_.server().Get(".*", serve);
        http_.server().Post(".*", serve);
        started_ = http_.start();
        for (const char* name : settings) {
            saved_.emplace_back(name, zq::keys::getSetting(name));
            zq::keys::setSetting(name, http_.url("/"));
        }
    }
    ~FakeWebServices() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        http_.stop();
        for (const auto& s : saved_) zq::keys::setSetting(s.first, s.second);
    }
    FakeWebServices(const FakeWebServices&) = delete;
    FakeWebServices& operator=(const FakeWebServices&) = delete;

    bool started() const { return started_; }
    std::string url(const std::string& path) const { return http_.url(path); }

    // What a path answers from now on (unscripted paths answer 404).
    void answer(const std::string& path, const Reply& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = reply;
    }

    // The requests of a path (every request for "").
    std::vector<Hit> hits(const std::string& path = "") const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Hit> out;
        for (const Hit& h : hits_)
            if (path.empty() || h.path == path) out.push_back(h);
        return out;
    }
    std::size_t count(const std::string& path = "") const { return hits(path).size(); }
    void clearHits() {
        std::lock_guard<std::mutex> lock(mutex_);
        hits_.clear();
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res) {
        Hit hit;
        hit.method = req.method;
        hit.path = req.path;
        hit.target = req.target;
        for (const auto& p : req.params) hit.params[p.first] = p.second;
        hit.body = req.body;
        Reply reply{404, "", false};
        std::unique_lock<std::mutex> lock(mutex_);
        hits_.push_back(hit);
        auto it = replies_.find(req.path);
        if (it != replies_.end()) reply = it->second;
        if (reply.silent) {
            // Held until the server goes; bounded so a stuck client cannot
            // keep a test's server alive.
            wake_.wait_for(lock, std::chrono::seconds(120), [this] { return closing_; });
            res.status = 200;
            return;
        }
        lock.unlock();
        res.status = reply.status;
        if (!reply.body.empty()) res.set_content(reply.body, "application/json");
    }

    LocalHttpServer http_;
    bool started_ = false;
    std::vector<std::pair<const char*, std::string>> saved_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<Hit> hits_;
};

}  // namespace testsupport
