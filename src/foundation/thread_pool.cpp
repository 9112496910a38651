// Every task record is on the free ring, on the pending ring, or held by exactly one thread, and the two
// mutexes of a pool are never held together, nor either with the list of live pools. A pool is shut down
// once, by the first call that asks, and never from one of its own tasks.
#include "foundation/threads.h"

namespace korvo {
namespace {

using Pool = korvo_threadpool;
using Task = korvo_threadpool_task;

// The tasks running on this thread, innermost first, whether a worker or a caller that drains runs them.
// Waiting for one of their pools here would join this thread, or free the pool under the task.
struct RunningTask {
    const Pool* pool;
    const RunningTask* outer;
};

thread_local const RunningTask* runningTasks = nullptr;

bool runsATaskOf(const Pool* pool) {
    for (const RunningTask* task = runningTasks; task; task = task->outer) {
        if (task->pool == pool) return true;
    }
    return false;
}

// Every pool from its making until it is freed, and whether a call is shutting it down, which later calls for
// it wait for. The list is beside the pools rather than in them, for a pool may be gone by the time a second
// call looks: that one then finds nothing, and touches nothing.
struct LivePool {
    const Pool* pool;
    LivePool* next;
    bool claimed;
    bool finished;
    int waiters;
};

pthread_mutex_t livePoolsMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t livePoolsChanged = PTHREAD_COND_INITIALIZER;
LivePool* livePools = nullptr;

bool enlist(const Pool& pool) {
    auto* live = static_cast<LivePool*>(std::calloc(1, sizeof(LivePool)));
    if (!live) return false;
    const MutexLock lock(livePoolsMutex);
    *live = {&pool, livePools};
    livePools = live;
    return true;
}

// The record of the pool for the call that is to shut it down; null for any other, once the one that does
// has finished.
LivePool* claimShutdown(const Pool* pool) {
    const MutexLock lock(livePoolsMutex);
    LivePool* live = livePools;
    while (live && live->pool != pool) live = live->next;
    if (!live) return nullptr;
    if (!std::exchange(live->claimed, true)) return live;
    ++live->waiters;
    while (!live->finished) pthread_cond_wait(&livePoolsChanged, &livePoolsMutex);
    if (--live->waiters == 0) pthread_cond_broadcast(&livePoolsChanged);
    return nullptr;
}

// Once the pool is freed: lets the calls that wait go, and then forgets it.
void releaseShutdown(LivePool* live) {
    const MutexLock lock(livePoolsMutex);
    live->finished = true;
    pthread_cond_broadcast(&livePoolsChanged);
    while (live->waiters > 0) pthread_cond_wait(&livePoolsChanged, &livePoolsMutex);
    LivePool** link = &livePools;
    while (*link != live) link = &(*link)->next;
    *link = live->next;
    std::free(live);
}

uint32_t nextSlot(uint32_t slot) { return (slot + 1) % KORVO_POOL_TASKS; }

// Waiters sleep only on an empty ring, so only the first entry needs to wake them.
bool publish(korvo_threadpool_queue& ring, pthread_mutex_t& mutex, pthread_cond_t& filled, Task* task) {
    const MutexLock lock(mutex);
    if (korvo_threadpool_queue_enqueue(&ring, task) != 0) return false;
    if (ring.count == 1) pthread_cond_broadcast(&filled);
    return true;
}

// A record posted without a function is recycled too, or the pool would lose it for good.
void runAndRecycle(Pool& pool, Task* task) {
    if (task->fn) {
        const RunningTask running{&pool, runningTasks};
        runningTasks = &running;
        task->fn(task->arg);
        runningTasks = running.outer;
    }
    korvo_threadpool_task_init(task);
    publish(pool.freeRing, pool.freeMutex, pool.freeCond, task);
}

Task* takeFreeRecord(Pool& pool, bool wait) {
    const MutexLock lock(pool.freeMutex);
    while (wait && pool.freeRing.count == 0) pthread_cond_wait(&pool.freeCond, &pool.freeMutex);
    return korvo_threadpool_queue_dequeue(&pool.freeRing);
}

Task* takePendingTask(Pool& pool) {
    const MutexLock lock(pool.pendingMutex);
    return korvo_threadpool_queue_dequeue(&pool.pending);
}

void announceShutdown(Pool& pool) {
    const MutexLock lock(pool.pendingMutex);
    pool.shutdown = 1;
    pthread_cond_broadcast(&pool.pendingCond);
}

}  // namespace

void runPendingTasks(Pool& pool) {
    while (Task* task = takePendingTask(pool)) runAndRecycle(pool, task);
}

}  // namespace korvo

using namespace korvo;

int korvo_threadpool_queue_enqueue(korvo_threadpool_queue* ring, Task* task) {
    if (ring->count == KORVO_POOL_TASKS || ring->slots[ring->tail]) return -1;
    ring->slots[ring->tail] = task;
    ring->tail = nextSlot(ring->tail);
    ++ring->count;
    return 0;
}

Task* korvo_threadpool_queue_dequeue(korvo_threadpool_queue* ring) {
    if (!ring || ring->count == 0) return nullptr;
    Task* task = std::exchange(ring->slots[ring->head], nullptr);
    ring->head = nextSlot(ring->head);
    if (--ring->count == 0) ring->head = ring->tail = 0;
    return task;
}

int korvo_threadpool_queue_is_empty(const korvo_threadpool_queue* ring) { return ring->count == 0; }
int korvo_threadpool_queue_getsize(const korvo_threadpool_queue* ring) {
    return static_cast<int>(ring->count);
}
void korvo_threadpool_task_init(Task* task) { *task = {}; }

Task* korvo_threadpool_task_get_task(Pool* pool) {
    const MutexLock lock(pool->pendingMutex);
    while (pool->pending.count == 0 && !pool->shutdown)
        pthread_cond_wait(&pool->pendingCond, &pool->pendingMutex);
    return korvo_threadpool_queue_dequeue(&pool->pending);
}

void* korvo_threadpool_worker(void* argument) {
    auto* pool = static_cast<Pool*>(argument);
    while (Task* task = korvo_threadpool_task_get_task(pool)) runAndRecycle(*pool, task);
    return nullptr;
}

void* korvo_threadpool_shutdown(void* argument) {
    auto* pool = static_cast<Pool*>(argument);
    LivePool* live = pool && !runsATaskOf(pool) ? claimShutdown(pool) : nullptr;
    if (!live) return nullptr;
    {
        const MallocPtr<Pool> owned(pool);
        announceShutdown(*pool);
        for (const pthread_t thread : std::span(pool->threads, pool->threadCount))
            pthread_join(thread, nullptr);
        // What the workers left, which is everything when there are none, runs here.
        runPendingTasks(*pool);
        std::free(pool->threads);
    }
    releaseShutdown(live);
    return nullptr;
}

Pool* korvo_threadpool_init(int32_t workers) {
    if (workers < 0 || workers > UINT16_MAX) return nullptr;
    auto record = allocateRecord<Pool>();
    auto threads = Buffer<pthread_t>::uninitialized(workers);
    if (!record || !threads || !enlist(*record)) return nullptr;

    record->threads = threads.release();
    record->freeMutex = PTHREAD_MUTEX_INITIALIZER;
    record->pendingMutex = PTHREAD_MUTEX_INITIALIZER;
    record->freeCond = PTHREAD_COND_INITIALIZER;
    record->pendingCond = PTHREAD_COND_INITIALIZER;
    for (Task& task : record->records) korvo_threadpool_queue_enqueue(&record->freeRing, &task);

    PoolPtr pool(record.release());
    for (; pool->threadCount < workers; ++pool->threadCount) {
        pthread_t* thread = &pool->threads[pool->threadCount];
        if (pthread_create(thread, nullptr, korvo_threadpool_worker, pool.get()) != 0) return nullptr;
    }
    return pool.release();
}

int korvo_threadpool_add_task(Pool* pool, void (*fn)(void*), void* arg, uint32_t wait) {
    if (!pool) return KORVO_POOL_FAILED;
    Task* task = takeFreeRecord(*pool, wait != 0);
    if (!task) return KORVO_POOL_FULL;
    *task = {fn, arg};
    return publish(pool->pending, pool->pendingMutex, pool->pendingCond, task) ? KORVO_POOL_POSTED
                                                                               : KORVO_POOL_FAILED;
}

void korvo_threadpool_free(Pool* pool, uint32_t wait) {
    if (!pool || runsATaskOf(pool)) return;
    pthread_t thread;
    if (!wait && pthread_create(&thread, nullptr, korvo_threadpool_shutdown, pool) == 0) {
        pthread_detach(thread);
    } else {
        korvo_threadpool_shutdown(pool);
    }
}
