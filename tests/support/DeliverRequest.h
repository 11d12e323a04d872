// Hands a message to a notify object the way a client does: a REQUEST of
// the kind (2: an answer) with a copy of the body, and the sequence number
// it answers.
#pragma once

#include <string>

#include "network/ZQClient.h"

namespace testsupport {

inline void deliverRequest(zq::ZQClientNotify* notify, zq::ZQClient* client, int id, const std::string& body = {},
                           int kind = 1, int sequence = 0) {
    REQUEST req{};
    req.kind = kind;
    req.id = id;
    std::string copy = body;
    req.bodyLength = static_cast<int>(copy.size());
    req.body = copy.empty() ? nullptr : &copy[0];
    _tagCONTEXT_HEAD ctx{};
    ctx.sequence = sequence;
    notify->onDataReceived(client, &ctx, &req);
}

}  // namespace testsupport
