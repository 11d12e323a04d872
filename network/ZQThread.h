// A joinable POSIX thread running a runnable.
#pragma once

#include <pthread.h>

class ZQRunnable {
public:
    virtual ~ZQRunnable() = default;
    virtual void run() = 0;
};

class ZQThread {
public:
    // Starts the thread; null when it cannot be started.
    static ZQThread* create(ZQRunnable* runnable);
    ZQThread(const ZQThread&) = delete;
    ZQThread& operator=(const ZQThread&) = delete;
    // Waits for the thread to end.
    int join(void** result = nullptr);

private:
    explicit ZQThread(ZQRunnable* r) : runnable_(r) {}
    static void* procedure(void* self);

    pthread_t thread_{};
    ZQRunnable* runnable_;
};
