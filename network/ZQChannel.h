// Non-blocking IPv4 TCP channel driven by the network thread: name
// resolution, a background connect with a time-out counted in loop turns,
// reading in chunks and sending the buffers of its send queue.
#pragma once

#include <deque>
#include <string>

#include "network/ZQAsyncNobTask.h"

struct addrinfo;
class CBuffer;

class ZQSocket {
public:
    // Null when the socket cannot be created or made non-blocking.
    static ZQSocket* createWithNoBlockTcp();
    static ZQSocket* createWithTcp();
    ~ZQSocket();
    ZQSocket(const ZQSocket&) = delete;
    ZQSocket& operator=(const ZQSocket&) = delete;

    bool init(int family, int type, int protocol);
    bool initWithTcp();
    bool initWithNoBlock(int family, int type, int protocol);
    bool initWithNoBlockTcp();
    void close();

    // Thin wrappers over the POSIX calls; send never raises SIGPIPE, and
    // send and recv are retried when a signal interrupts them.
    long send(const void* data, std::size_t len, int flags);
    long recv(void* buffer, std::size_t size, int flags);
    int connect(const void* address, unsigned length);
    // The socket's pending error (SO_ERROR); -1 when the query fails.
    int pendingError();
    static int getError();
    static int startUp() { return 0; }
    static void cleanUp() {}

    int fd() const { return fd_; }

private:
    ZQSocket() = default;
    int fd_ = -1;
};

// Unused error record of the socket layer.
class ZQSocketException {
public:
    explicit ZQSocketException(int code) : code_(code) {}
    int code() const { return code_; }
    static const char* getErrorMessage(int) { return ""; }

private:
    int code_;
    std::string message_;
};

class ZQChannel {};

// A channel and its state; the operations are empty defaults.
class MZQcpChannel : public ZQChannel {
public:
    enum State { kFailed = 1, kNew = 2, kConnecting = 3, kConnected = 4, kSendBlocked = 5 };
    static constexpr int kConnectTurns = 1000;  // idle loop turns before a connect fails
    static constexpr int kRecvChunk = 2047;

    virtual int initWithHostPort(const char* host, const char* port);
    virtual int sendData();
    virtual int recvData();
    virtual ~MZQcpChannel();
    virtual int connect();
    virtual int reConnect();
    virtual void estimateConnectingTime();
    // The pending connect failed: tries the next address. Returns 0 when
    // another connect is under way or done, 1 when none is left.
    virtual int connectFailed();

    // Sets state 1 and tells the delegate once; later calls do nothing.
    void exception(int code);

    int getChannelId() const { return channelId_; }
    int getState() const { return state_; }
    void setState(int s) { state_ = s; }
    int getFd() const;
    // The socket's pending error (0 none, -1 when it cannot be read).
    int pendingError() const;
    ZQDataSource* getDataSource() const { return source_; }
    void setDataSource(ZQDataSource* s) { source_ = s; }
    ZQChannelDelegate* getDelegate() const { return delegate_; }
    void setDelegate(ZQChannelDelegate* d) { delegate_ = d; }

protected:
    MZQcpChannel() = default;

    ZQSocket* socket_ = nullptr;
    int state_ = kNew;
    ZQDataSource* source_ = nullptr;
    ZQChannelDelegate* delegate_ = nullptr;
    std::string host_;
    std::string port_;
    addrinfo* addresses_ = nullptr;
    addrinfo* current_ = nullptr;
    int countdown_ = kConnectTurns;
    int channelId_ = 0;
    const CBuffer* sentOf_ = nullptr;  // the front buffer being sent
    unsigned sent_ = 0;                // and how much of it has gone out
};

class ZQNoBlockTcpChannel : public MZQcpChannel {
public:
    // Null when the socket cannot be created.
    static ZQNoBlockTcpChannel* createWithHostPort(const char* host, const char* port);

    int initWithHostPort(const char* host, const char* port) override;
    int sendData() override;
    int recvData() override;
    ~ZQNoBlockTcpChannel() override = default;
    int connect() override;
    int reConnect() override;
    void estimateConnectingTime() override;
    int connectFailed() override;

private:
    ZQNoBlockTcpChannel();
    // Tries addresses from `from` on, each with a fresh socket except the
    // one already unused. Returns 0 connected, 1 in progress, -1 none left.
    int tryAddresses(addrinfo* from, bool freshSocket);
};

// The send queue: buffers owned by the queue, filled and cleared through
// messages to the network thread.
class ZQAsyncNobDataSource : public ZQDataSource {
public:
    explicit ZQAsyncNobDataSource(ZQHandler* networkThread) : handler_(networkThread) {}
    ~ZQAsyncNobDataSource() override;

    CBuffer* waitingData() override;
    bool isEmpty() override;
    int dataPushBack(CBuffer* buffer) override;
    int dataPopFront() override;
    // Deletes the held buffers too.
    void clear() override;
    void holdQueued() override;
    void releaseHeld() override;
    // Main thread: post the frame (taken), a clear, a hold or a release to
    // the network thread.
    virtual int dataPushBackAsync(CBuffer* buffer);
    int clearAsync();
    int holdAsync();
    int releaseAsync();

private:
    std::deque<CBuffer*> queue_;
    std::deque<CBuffer*> held_;
    ZQHandler* handler_;
};
