// Scoped locks, threads and pools.
#pragma once

#include <korvo/os.h>
#include <korvo/threadpool.h>

#include "foundation/owning.h"

namespace korvo {

class MutexLock {
public:
    explicit MutexLock(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t& mutex_;
};

// A thread that is joined, at the latest, when it goes out of scope.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { join(); }

    // False when no thread can be started.
    [[nodiscard]] bool start(void* (*body)(void*), void* argument) {
        running_ = ZIRUDEROR_OsThreadCreate(body, argument, &id_) != 0;
        return running_;
    }

    // Runs job(), which must outlive the thread and throw nothing.
    template <class Job>
    [[nodiscard]] bool start(Job& job) {
        const auto body = [](void* argument) -> void* {
            (*static_cast<Job*>(argument))();
            return nullptr;
        };
        return start(body, const_cast<std::remove_const_t<Job>*>(&job));
    }

    void join() {
        if (std::exchange(running_, false)) ZIRUDEROR_OsThreadWait(id_, 0);
    }

private:
    pthread_t id_{};
    bool running_ = false;
};

// Runs pending tasks on the calling thread, as a worker would, until none is left.
void runPendingTasks(korvo_threadpool& pool);

inline void finishPool(korvo_threadpool* pool) { korvo_threadpool_free(pool, 1); }

// Going out of scope waits for every task that a worker can take.
using PoolPtr = Owned<korvo_threadpool, finishPool>;

}  // namespace korvo
