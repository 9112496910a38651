#include <gtest/gtest.h>
#include <korvo/image_util.h>

#include <atomic>
#include <thread>

#include <unistd.h>

#include "foundation/threads.h"
#include "support/failure_injection.h"

namespace korvo::test {
namespace {

void increment(void* counter) { ++*static_cast<int*>(counter); }

TEST(ThreadPool, RunsEachOfMoreTasksThanRecordsOnce) {
    std::vector<int> runs(3 * KORVO_POOL_TASKS);
    PoolPtr pool(korvo_threadpool_init(3));
    for (int& counter : runs)
        ASSERT_EQ(korvo_threadpool_add_task(pool.get(), increment, &counter, 1), KORVO_POOL_POSTED);
    runPendingTasks(*pool);
    pool.reset();
    EXPECT_EQ(std::ranges::count(runs, 1), std::ssize(runs));
}

TEST(ThreadPool, TasksMayPostDuringShutdown) {
    struct Chain {
        korvo_threadpool* pool;
        int remaining;

        static void step(void* argument) {
            auto& chain = *static_cast<Chain*>(argument);
            if (--chain.remaining > 0) korvo_threadpool_add_task(chain.pool, step, &chain, 1);
        }
    } chain{korvo_threadpool_init(2), 500};
    korvo_threadpool_add_task(chain.pool, Chain::step, &chain, 1);
    korvo_threadpool_free(chain.pool, 1);
    EXPECT_EQ(chain.remaining, 0);
}

TEST(ThreadPool, WithoutWorkersFillsUpUntilTheCallerDrainsIt) {
    int runs = 0;
    const PoolPtr pool(korvo_threadpool_init(0));
    const auto post = [&] { return korvo_threadpool_add_task(pool.get(), increment, &runs, 0); };
    for (int i = 0; i < KORVO_POOL_TASKS; ++i) ASSERT_EQ(post(), KORVO_POOL_POSTED);
    EXPECT_EQ(post(), KORVO_POOL_FULL);
    runPendingTasks(*pool);
    EXPECT_EQ(runs, KORVO_POOL_TASKS);
    EXPECT_EQ(post(), KORVO_POOL_POSTED);
}

// Freeing the pool runs what is pending, on the calling thread or on a thread of its own.
TEST(ThreadPool, FreeingRunsEveryPendingTaskEvenWithoutWorkers) {
    for (const int workers : {0, 1}) {
        for (const uint32_t wait : {1u, 0u}) {
            std::atomic<int> runs = 0;
            korvo_threadpool* pool = korvo_threadpool_init(workers);
            ASSERT_TRUE(pool);
            const auto count = [](void* counter) { ++*static_cast<std::atomic<int>*>(counter); };
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(korvo_threadpool_add_task(pool, count, &runs, 0), KORVO_POOL_POSTED);
            korvo_threadpool_free(pool, wait);
            for (int tries = 0; runs < 5 && tries < 10'000; ++tries) usleep(1000);
            EXPECT_EQ(runs, 5) << workers << " workers, wait " << wait;
        }
    }
}

// A record posted without a function comes free again like any other.
TEST(ThreadPool, ARecordPostedWithoutAFunctionComesFree) {
    const PoolPtr pool(korvo_threadpool_init(0));
    for (int i = 0; i < KORVO_POOL_TASKS; ++i)
        ASSERT_EQ(korvo_threadpool_add_task(pool.get(), nullptr, nullptr, 0), KORVO_POOL_POSTED);
    runPendingTasks(*pool);
    EXPECT_EQ(korvo_threadpool_add_task(pool.get(), nullptr, nullptr, 0), KORVO_POOL_POSTED);
}

TEST(ThreadPool, CreationFailsCleanly) {
    EXPECT_EQ(korvo_threadpool_init(-1), nullptr);
    for (const Resource resource : {Resource::Memory, Resource::Threads}) {
        const int requests = failEachInTurn(
            resource, [] { return PoolPtr(korvo_threadpool_init(3)); },
            [](const PoolPtr& pool, bool disturbed) { EXPECT_EQ(pool == nullptr, disturbed); });
        EXPECT_GE(requests, 2);
    }
}

// The three ways to finish a pool, which answer alike but for when they return.
using Finish = void (*)(korvo_threadpool*);
const Finish kFinishes[] = {[](korvo_threadpool* pool) { korvo_threadpool_free(pool, 1); },
                            [](korvo_threadpool* pool) { korvo_threadpool_free(pool, 0); }, waitTask};
constexpr int kWorkerCounts[] = {0, 2};

void countAtomically(void* counter) { ++*static_cast<std::atomic<int>*>(counter); }

// Until `counter` reaches `target`, which a pool freed on a thread of its own reaches later.
bool awaitCount(const std::atomic<int>& counter, int target) {
    for (int tries = 0; counter < target && tries < 10'000; ++tries) usleep(1000);
    return counter == target;
}

// A task that finishes its own pool would wait for itself: each way of asking is refused, from a worker or
// from the shutdown that runs it, and the pool is freed once, by the caller's finish, with every task run.
TEST(ThreadPool, AFinishFromOneOfItsOwnTasksIsRefused) {
    for (const int workers : kWorkerCounts) {
        for (size_t in = 0; in < std::size(kFinishes); ++in) {
            for (size_t out = 0; out < std::size(kFinishes); ++out) {
                const Finish inner = kFinishes[in], outer = kFinishes[out];
                struct Job {
                    korvo_threadpool* pool;
                    Finish finish;
                    std::atomic<int> runs = 0;
                } job{korvo_threadpool_init(workers), inner};
                ASSERT_TRUE(job.pool);
                const auto finishOwnPool = [](void* argument) {
                    auto& running = *static_cast<Job*>(argument);
                    running.finish(running.pool);
                    ++running.runs;
                };
                ASSERT_EQ(korvo_threadpool_add_task(job.pool, finishOwnPool, &job, 0), KORVO_POOL_POSTED);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(korvo_threadpool_add_task(job.pool, countAtomically, &job.runs, 0),
                              KORVO_POOL_POSTED);
                outer(job.pool);
                EXPECT_TRUE(awaitCount(job.runs, 4)) << workers << " workers, " << in << " in " << out;
            }
        }
    }
}

// Two finishes of one pool at once: the pool is shut down and freed once, every task runs once, and both
// calls return. The second is one that returns only when it is done with the pool, since a later pool may be
// made where this one was, which a thread that is still on its way to this one would then free.
TEST(ThreadPool, TwoFinishesAtOnceShutItDownOnce) {
    for (const int workers : kWorkerCounts) {
        for (size_t one = 0; one < std::size(kFinishes); ++one) {
            for (const size_t two : {0, 2}) {
                const Finish first = kFinishes[one], second = kFinishes[two];
                korvo_threadpool* pool = korvo_threadpool_init(workers);
                ASSERT_TRUE(pool);
                std::atomic<bool> open = false;
                std::atomic<int> runs = 0;
                struct Gate {
                    std::atomic<bool>* open;
                    std::atomic<int>* runs;
                } gate{&open, &runs};
                const auto blocker = [](void* argument) {
                    const auto& shut = *static_cast<Gate*>(argument);
                    while (!*shut.open) usleep(100);
                    ++*shut.runs;
                };
                ASSERT_EQ(korvo_threadpool_add_task(pool, blocker, &gate, 0), KORVO_POOL_POSTED);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(korvo_threadpool_add_task(pool, countAtomically, &runs, 0), KORVO_POOL_POSTED);
                std::thread firstCaller([&] { first(pool); });
                // The pool stays while the blocker runs, so it may be looked at until the gate opens.
                const auto shuttingDown = [pool] {
                    const MutexLock lock(pool->pendingMutex);
                    return pool->shutdown != 0;
                };
                while (!shuttingDown()) usleep(100);
                std::thread secondCaller([&] { second(pool); });
                usleep(100'000);  // most often it waits by then; one that comes later finds the pool gone
                open = true;
                firstCaller.join();
                secondCaller.join();
                EXPECT_TRUE(awaitCount(runs, 4)) << workers << " workers, " << one << " and " << two;
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
