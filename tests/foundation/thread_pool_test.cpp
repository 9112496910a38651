#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
}  // namespace korvo::test
