// An in-process zq::ZQClient for tests: keeps every request it is given
// (id, a copy of the body, the need-echo flag) and numbers them like a real
// client; while "disconnected" it refuses with -1.
#pragma once

#include <string>
#include <vector>

#include "network/ZQClient.h"

namespace testsupport {

class CapturingClient : public zq::ZQClient {
public:
    struct Sent {
        int id;
        std::string body;
        bool echo;
        int sequence;
    };

    bool connected = true;
    std::vector<Sent> sent;
    int reconnections = 0;
    int lastMaxTimes = 0;
    int disconnects = 0;
    int destroys = 0;

    int sendRequest(int id, const char* data, int len, bool needEcho) override {
        if (!connected) return -1;
        ++sequence_;
        sent.push_back({id, data && len > 0 ? std::string(data, static_cast<std::size_t>(len)) : std::string(),
                        needEcho, sequence_});
        return sequence_;
    }
    int reconnection(int maxTimes) override {
        ++reconnections;
        lastMaxTimes = maxTimes;
        return 0;
    }
    int disconnect() override {
        ++disconnects;
        return 0;
    }
    int destroy() override {
        ++destroys;
        return 0;
    }
    int resume() override { return 0; }
    int pause() override { return 0; }

    const Sent* last() const { return sent.empty() ? nullptr : &sent.back(); }
    // The last request with this id, or null.
    const Sent* lastOf(int id) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
    int lastSequence() const { return sequence_; }

    ~CapturingClient() override = default;

private:
    int sequence_ = 0;
};

}  // namespace testsupport
