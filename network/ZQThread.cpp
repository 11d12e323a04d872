/*
 * Starts a joinable POSIX thread whose entry point receives the heap-allocated object and calls
 * run() on its runnable, ending when run() returns.
 */
#include "network/ZQThread.h"

ZQThread* ZQThread::create(ZQRunnable* runnable) {
    auto* t = new ZQThread(runnable);
    if (pthread_create(&t->thread_, nullptr, &ZQThread::procedure, t) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

void* ZQThread::procedure(void* self) {
    auto* t = static_cast<ZQThread*>(self);
    if (t->runnable_) t->runnable_->run();
    return nullptr;
}

int ZQThread::join(void** result) { return pthread_join(thread_, result); }
