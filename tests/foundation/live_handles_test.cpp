#include "foundation/live_handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a release that does not wait to have returned.
constexpr auto kWhile = 50ms;

// A handle of its own for each test, listed for as long as the test needs it.
struct Listed {
    int record = 0;
    Listed() { EXPECT_TRUE(enlistHandle(&record, HandleKind::RegionHandle)); }
    ~Listed() { withdrawHandle(&record); }
};

TEST(LiveHandles, AReleaseFromAThreadThatUsesTheHandleIsRefusedWithoutWaiting) {
    Listed handle;
    {
        const Pin outer(&handle.record, HandleKind::RegionHandle);
        Pin inner(&handle.record, HandleKind::RegionHandle);
        ASSERT_TRUE(outer && inner);
        EXPECT_FALSE(withdrawListed(&handle.record, HandleKind::RegionHandle));
        EXPECT_FALSE(inner.release());  // the outer call still uses it
    }
    EXPECT_TRUE(withdrawListed(&handle.record, HandleKind::RegionHandle));
}

// The release waits for the pin; meanwhile the handle is gone for every other thread, cancels included, and
// still there for the thread that uses it.
TEST(LiveHandles, AReleaseWaitsForTheCallsThatUseTheHandle) {
    Listed handle;
    std::promise<void> pinned, letGo;
    std::atomic<bool> foundAgain = false;
    std::thread user([&] {
        const Pin pin(&handle.record, HandleKind::RegionHandle);
        pinned.set_value();
        letGo.get_future().wait();
        foundAgain = static_cast<bool>(Pin(&handle.record, HandleKind::RegionHandle));
    });
    pinned.get_future().wait();
    auto released = std::async(std::launch::async,
                               [&] { return withdrawListed(&handle.record, HandleKind::RegionHandle); });
    EXPECT_EQ(released.wait_for(kWhile), std::future_status::timeout);
    EXPECT_FALSE(Pin(&handle.record, HandleKind::RegionHandle));
    {
        const auto lock = lockLiveHandles();
        EXPECT_EQ(findListed(&handle.record, HandleKind::RegionHandle), nullptr);
    }
    letGo.set_value();
    user.join();
    EXPECT_TRUE(released.get());
    EXPECT_TRUE(foundAgain);
}

// A call waiting for its turn gives up when the handle is released, and the release waits for the call that
// has the turn.
TEST(LiveHandles, TurnsComeOneAtATimeUntilTheHandleIsReleased) {
    Listed handle;
    std::promise<void> turnTaken, letGo;
    std::thread first([&] {
        Pin pin(&handle.record, HandleKind::RegionHandle);
        EXPECT_TRUE(pin.takeTurn());
        EXPECT_TRUE(pin.takeTurn());  // again on this thread, as a nested call does
        turnTaken.set_value();
        letGo.get_future().wait();
    });
    turnTaken.get_future().wait();
    auto second = std::async(std::launch::async, [&] {
        Pin pin(&handle.record, HandleKind::RegionHandle);
        return pin.takeTurn();
    });
    EXPECT_EQ(second.wait_for(kWhile), std::future_status::timeout);
    auto released = std::async(std::launch::async,
                               [&] { return withdrawListed(&handle.record, HandleKind::RegionHandle); });
    EXPECT_FALSE(second.get());
    EXPECT_EQ(released.wait_for(kWhile), std::future_status::timeout);
    letGo.set_value();
    first.join();
    EXPECT_TRUE(released.get());
}

// A part release is refused on the thread that uses the handle, as from a callback of its call, and the
// handle stays listed; on another thread it waits.
TEST(LiveHandles, APartReleaseFromAThreadThatUsesTheHandleIsRefused) {
    Listed handle;
    {
        const Pin pin(&handle.record, HandleKind::RegionHandle);
        EXPECT_TRUE(usedOnThisThread(&handle.record, HandleKind::RegionHandle));
        EXPECT_FALSE(usedOnThisThread(&handle.record, HandleKind::DecInfo));
        EXPECT_FALSE(Hidden(&handle.record, HandleKind::RegionHandle));
        EXPECT_TRUE(Pin(&handle.record, HandleKind::RegionHandle));
    }
    EXPECT_TRUE(Hidden(&handle.record, HandleKind::RegionHandle));
}

// While one thread uses the handle and a second waits to release a part of it, a third's release and a
// fourth's part release wait too, instead of being refused: each then has its turn, and the release ends it.
TEST(LiveHandles, ReleasesDuringAnotherThreadsReleaseWaitForIt) {
    Listed handle;
    std::promise<void> pinned, letGo;
    std::thread user([&] {
        const Pin pin(&handle.record, HandleKind::RegionHandle);
        pinned.set_value();
        letGo.get_future().wait();
    });
    pinned.get_future().wait();
    std::atomic<int> partsReleased = 0;
    const auto releasePart = [&] {
        const Hidden alone(&handle.record, HandleKind::RegionHandle);
        if (alone) ++partsReleased;
    };
    auto firstPart = std::async(std::launch::async, releasePart);
    auto secondPart = std::async(std::launch::async, releasePart);
    std::this_thread::sleep_for(kWhile);  // both part releases now wait for the user
    auto released = std::async(std::launch::async,
                               [&] { return withdrawListed(&handle.record, HandleKind::RegionHandle); });
    auto again = std::async(std::launch::async, [&] { return withdrawHandle(&handle.record); });
    EXPECT_EQ(released.wait_for(kWhile), std::future_status::timeout);
    EXPECT_EQ(again.wait_for(kWhile), std::future_status::timeout);
    letGo.set_value();
    user.join();
    firstPart.get();
    secondPart.get();
    // A release that came first withdraws the handle from the part release that follows.
    EXPECT_GE(partsReleased, 1);
    EXPECT_NE(released.get(), again.get());  // one of the two releases frees it
    EXPECT_FALSE(withdrawHandle(&handle.record));
}

}  // namespace
}  // namespace korvo::test
