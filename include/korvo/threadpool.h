/* A fixed pool of worker threads. Any thread, a running task included, may post; posting never allocates.
 * The records are public because a caller may run pending tasks itself: dequeue from `pending` under
 * `pendingMutex`, call the task, and clear it with korvo_threadpool_task_init. */
#pragma once

#include <korvo/api.h>
#include <pthread.h>

enum { KORVO_POOL_TASKS = 2000 };

/* Answers of korvo_threadpool_add_task. */
enum { KORVO_POOL_POSTED = 1, KORVO_POOL_FAILED = -1, KORVO_POOL_FULL = -2 };

typedef struct korvo_threadpool_task {
    void (*fn)(void*);
    void* arg;
} korvo_threadpool_task;

typedef struct korvo_threadpool_queue {
    uint32_t head, tail, count;
    korvo_threadpool_task* slots[KORVO_POOL_TASKS];
} korvo_threadpool_queue;

typedef struct korvo_threadpool {
    korvo_threadpool_queue pending;
    korvo_threadpool_queue freeRing;
    korvo_threadpool_task records[KORVO_POOL_TASKS];
    uint16_t threadCount;
    uint16_t shutdown; /* guarded by pendingMutex */
    pthread_t* threads;
    pthread_mutex_t freeMutex;
    pthread_mutex_t pendingMutex;
    pthread_cond_t freeCond;    /* a record came free */
    pthread_cond_t pendingCond; /* work was posted, or the pool is shutting down */
} korvo_threadpool;

/* A pool with that many workers (0 is allowed), or null. */
KORVO_API korvo_threadpool* korvo_threadpool_init(int32_t workers);
/* Posts fn(arg). With every record in use it waits for one, or without `wait` answers KORVO_POOL_FULL. */
KORVO_API int korvo_threadpool_add_task(korvo_threadpool* pool, void (*fn)(void*), void* arg, uint32_t wait);
/* Lets the workers finish every pending task, joins them, runs what they left (everything, for a pool without
 * workers) and frees the pool: before returning, or without `wait` on a thread of its own. From this call on
 * only running tasks may post. Called from one of the pool's own tasks, whether a worker runs it or a
 * shutdown does, it is refused and does nothing, for it would wait for itself: the pool is then the caller's
 * to free from outside. A second call while another frees the pool touches it no more, and returns once
 * that one has (at once, without `wait`), or at once when the pool is gone by then; a call after another
 * pool has been made at the freed one's address is a caller's error. A task
 * that a caller runs by dequeuing it itself counts as the caller's, not the pool's. */
KORVO_API void korvo_threadpool_free(korvo_threadpool* pool, uint32_t wait);

/* The rings. These take no lock. */
KORVO_API int korvo_threadpool_queue_enqueue(korvo_threadpool_queue* ring,
                                             korvo_threadpool_task* task); /* 0 or -1 */
KORVO_API korvo_threadpool_task* korvo_threadpool_queue_dequeue(
    korvo_threadpool_queue* ring); /* null if empty */
KORVO_API int korvo_threadpool_queue_is_empty(const korvo_threadpool_queue* ring);
KORVO_API int korvo_threadpool_queue_getsize(const korvo_threadpool_queue* ring);
KORVO_API void korvo_threadpool_task_init(korvo_threadpool_task* task);

/* Waits for the next pending task; null once the pool is shutting down and none is left. */
KORVO_API korvo_threadpool_task* korvo_threadpool_task_get_task(korvo_threadpool* pool);
/* The thread bodies of a worker and of the shutdown; each is given the pool. The shutdown is what
 * korvo_threadpool_free runs, refused and shared as it says. */
KORVO_API void* korvo_threadpool_worker(void* pool);
KORVO_API void* korvo_threadpool_shutdown(void* pool);
