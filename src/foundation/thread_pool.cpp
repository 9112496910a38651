// Every task record is on the free ring, on the pending ring, or held by exactly one thread, and the two
// mutexes are never held together.
#include "foundation/threads.h"

namespace korvo {
namespace {

using Pool = korvo_threadpool;
using Task = korvo_threadpool_task;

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
    if (task->fn) task->fn(task->arg);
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
    const MallocPtr<Pool> pool(static_cast<Pool*>(argument));
    announceShutdown(*pool);
    for (const pthread_t thread : std::span(pool->threads, pool->threadCount)) pthread_join(thread, nullptr);
    // What the workers left, which is everything when there are none, runs here.
    runPendingTasks(*pool);
    std::free(pool->threads);
    return nullptr;
}

Pool* korvo_threadpool_init(int32_t workers) {
    if (workers < 0 || workers > UINT16_MAX) return nullptr;
    auto record = allocateRecord<Pool>();
    auto threads = Buffer<pthread_t>::uninitialized(workers);
    if (!record || !threads) return nullptr;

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
    if (!pool) return;
    pthread_t thread;
    if (!wait && pthread_create(&thread, nullptr, korvo_threadpool_shutdown, pool) == 0) {
        pthread_detach(thread);
    } else {
        korvo_threadpool_shutdown(pool);
    }
}
