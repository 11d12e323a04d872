// A client connection to one server, as the rest of the program sees it:
// created for a host and a port, it connects in the background, numbers and
// frames the requests it is given, and hands every decoded message and
// every connection event to its notify object on the main thread.
#pragma once

#include "network/Request.h"

namespace zq {

// Connection events, delivered as the id of a REQUEST of kind 1.
enum ConnectionEvent {
    kEventFailed = 2,  // the connection failed or was lost
    kEventConnected = 3,
    kEventClosed = 4,  // closed by the peer
};

class ZQClient {
public:
    // The new sequence number (1, 2, 3 ... never reset), or -1 while there is
    // no connection. The data is copied; null sends no body.
    virtual int sendRequest(int id, const char* data, int len, bool needEcho) = 0;
    // Tries to connect again, up to maxTimes (at most 3) attempts 0, 2 and 5 s
    // apart; a second call while one is scheduled does nothing.
    virtual int reconnection(int maxTimes) = 0;
    // Drops the connection and any queued frames; no event follows.
    virtual int disconnect() = 0;
    // Disconnects, cancels a scheduled reconnection and gives up the
    // creator's reference: the client must not be used afterwards.
    virtual int destroy() = 0;
    virtual int resume() = 0;
    virtual int pause() = 0;

protected:
    virtual ~ZQClient() = default;
};

class ZQClientNotify {
public:
    virtual ~ZQClientNotify() = default;
    // Both records belong to the client and live only during the call.
    virtual void onDataReceived(ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) = 0;
};

class ZQClientFactory {
public:
    // port is decimal text. Null when the client cannot be created.
    static ZQClient* createClient(const char* host, const char* port, ZQClientNotify* notify);
};

}  // namespace zq
