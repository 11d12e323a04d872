// Shared pieces of the network tests: a notify that records what it hears.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "network/ZQClient.h"

namespace nettest {

struct Event {
    int kind;
    int id;
    int sequence;
    bool hasBody;
    std::string body;
};

class RecordingNotify : public zq::ZQClientNotify {
public:
    std::vector<Event> events;
    // Called after recording, inside the notify call.
    std::function<void(zq::ZQClient*, const Event&)> onEvent;

    void onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) override {
        Event e{
            request->kind, request->id, context->sequence, request->body != nullptr,
            request->body ? std::string(request->body, static_cast<std::size_t>(request->bodyLength)) : std::string()};
        events.push_back(e);
        if (onEvent) onEvent(client, e);
    }

    // Connection events: kind 1, no body, no sequence.
    int connectionEvents(int event) const {
        int n = 0;
        for (const Event& e : events)
            if (e.kind == 1 && e.id == event && e.sequence == 0 && !e.hasBody) ++n;
        return n;
    }
    std::vector<Event> messages() const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (!(e.kind == 1 && e.id >= 2 && e.id <= 4 && !e.hasBody && e.sequence == 0)) out.push_back(e);
        return out;
    }
};

// Steps n frames with a short real sleep after each.
inline void pumpFrames(int n, std::chrono::microseconds sleep = std::chrono::microseconds(1000)) {
    for (int i = 0; i < n; ++i) {
        eng::Director::getInstance()->mainLoop();
        std::this_thread::sleep_for(sleep);
    }
}

}  // namespace nettest
