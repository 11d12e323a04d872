/*
 * Carries messages between threads through a mutex-guarded queue: sendMessage stamps the target
 * and pushes, and the reader handles one message per excute call. Ownership moves with the
 * message, so a sender must not touch it after posting, even when the result is 1.
 */
#include "network/ZQLooper.h"

#include <unistd.h>
#include <cstdint>

void signalWakeFd(int fd) {
    const uint64_t one = 1;
    // A full counter already wakes the reader; nothing else can fail here.
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

ZQMutex* ZQMutex::create() {
    auto* m = new ZQMutex();
    if (pthread_mutexattr_init(&m->attr_) != 0) {
        delete m;
        return nullptr;
    }
    // Each flag records a finished step, so the destructor undoes only what succeeded when
    // creation stops halfway.
    m->attrReady_ = true;
    if (pthread_mutex_init(&m->mutex_, &m->attr_) != 0) {
        delete m;
        return nullptr;
    }
    m->mutexReady_ = true;
    return m;
}

ZQMutex::~ZQMutex() {
    if (mutexReady_) pthread_mutex_destroy(&mutex_);
    if (attrReady_) pthread_mutexattr_destroy(&attr_);
}

int ZQMutex::lock() { return pthread_mutex_lock(&mutex_); }

int ZQMutex::unLock() { return pthread_mutex_unlock(&mutex_); }

ZQLooper* ZQLooper::create() {
    ZQMutex* m = ZQMutex::create();
    if (!m) return nullptr;
    auto* l = new ZQLooper();
    l->mutex_ = m;
    return l;
}

ZQLooper::~ZQLooper() {
    // Takes no lock: other threads must have stopped using the looper by now.
    for (ZQMessage* m : messages_) delete m;
    delete mutex_;
}

int ZQLooper::pushMessage(ZQMessage* msg) {
    if (!msg) return 1;
    if (mutex_->lock() != 0) {
        delete msg;
        return 1;
    }
    messages_.push_back(msg);
    mutex_->unLock();
    // Signalled after unlocking, so the woken reader finds the message queued and the mutex
    // released.
    if (wakeFd_ >= 0) signalWakeFd(wakeFd_);
    return 0;
}

ZQMessage* ZQLooper::popMessage() {
    if (mutex_->lock() != 0) return nullptr;
    ZQMessage* m = nullptr;
    if (!messages_.empty()) {
        m = messages_.front();
        messages_.pop_front();
    }
    mutex_->unLock();
    return m;
}

int ZQLooper::excute(ZQHandler* handler) {
    ZQMessage* m = popMessage();
    if (!m) return 0;
    // The mutex is not held here, so a handler may post to this same looper without deadlocking.
    int rc = handler ? handler->handleMessage(m) : 0;
    delete m;
    return rc;
}

bool ZQLooper::isEmpty() {
    if (mutex_->lock() != 0) return true;
    bool empty = messages_.empty();
    mutex_->unLock();
    return empty;
}

int ZQHandler::handleMessage(ZQMessage*) { return 0; }

int ZQHandler::sendMessage(ZQMessage* msg) {
    if (!msg) return 1;
    msg->target = this;
    if (!looper_) {
        delete msg;
        return 1;
    }
    return looper_->pushMessage(msg);
}
