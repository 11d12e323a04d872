// Messages between the main thread and the network thread: a message, the
// handler that receives it, and a mutex-guarded first-in first-out list.
#pragma once

#include <pthread.h>
#include <deque>

class ZQHandler;

// Adds one to an eventfd's counter, so that a thread polling it wakes up.
void signalWakeFd(int fd);

// A POSIX mutex with its attribute object.
class ZQMutex {
public:
    // Null when the mutex or its attributes cannot be initialised.
    static ZQMutex* create();
    ~ZQMutex();
    ZQMutex(const ZQMutex&) = delete;
    ZQMutex& operator=(const ZQMutex&) = delete;
    // Both return the POSIX result, 0 on success.
    int lock();
    int unLock();

private:
    ZQMutex() = default;
    pthread_mutex_t mutex_;
    pthread_mutexattr_t attr_;
    bool mutexReady_ = false;
    bool attrReady_ = false;
};

// One queued message. The buffer is owned by the message while freeBuffer is
// set: a message deleted unhandled frees it; a handler that takes the
// buffer sets it to null.
struct ZQMessage {
    int type = 0;
    int arg1 = 0;
    int arg2 = 0;
    void* obj = nullptr;
    void* buffer = nullptr;
    ZQHandler* target = nullptr;
    void (*freeBuffer)(void*) = nullptr;

    ZQMessage() = default;
    ZQMessage(int t, int a1, int a2, void* o) : type(t), arg1(a1), arg2(a2), obj(o) {}
    ~ZQMessage() {
        if (buffer && freeBuffer) freeBuffer(buffer);
    }
    ZQMessage(const ZQMessage&) = delete;
    ZQMessage& operator=(const ZQMessage&) = delete;
};

class ZQLooper {
public:
    // Null when the mutex cannot be made.
    static ZQLooper* create();
    // Deletes every message still queued.
    ~ZQLooper();
    ZQLooper(const ZQLooper&) = delete;
    ZQLooper& operator=(const ZQLooper&) = delete;

    // Appends at the tail and takes the message; returns 0, or 1 when the
    // lock fails (the message is then deleted, not queued). A queued
    // message also signals the wake-up descriptor, when there is one.
    int pushMessage(ZQMessage* msg);
    // An eventfd the looper's reader waits on (-1: none); not owned.
    void setWakeFd(int fd) { wakeFd_ = fd; }
    // Removes and returns the oldest message; null when empty or on a lock failure.
    ZQMessage* popMessage();
    // Runs one message through handler->handleMessage, deletes it and
    // returns the result; 0 when there is none.
    int excute(ZQHandler* handler);
    bool isEmpty();

private:
    ZQLooper() = default;
    ZQMutex* mutex_ = nullptr;
    std::deque<ZQMessage*> messages_;
    int wakeFd_ = -1;
};

// The receiver of messages; sendMessage posts to the handler's looper.
class ZQHandler {
public:
    virtual ~ZQHandler() = default;
    virtual int handleMessage(ZQMessage* msg);
    int sendMessage(ZQMessage* msg);

protected:
    ZQLooper* looper_ = nullptr;
};
