// Threads that cancel over and over while a test opens, decodes and releases.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace korvo::test {

// Runs `cancel` on three threads for as long as it lives.
class Cancellers {
public:
    template <class Cancel>
    explicit Cancellers(Cancel cancel) {
        for (int i = 0; i < kThreads; ++i) {
            threads_.emplace_back([this, cancel] {
                while (!done_.load(std::memory_order_relaxed)) {
                    cancel();
                    std::this_thread::yield();
                }
            });
        }
    }
    Cancellers(const Cancellers&) = delete;
    Cancellers& operator=(const Cancellers&) = delete;
    ~Cancellers() {
        done_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    static constexpr int kThreads = 3;

    std::atomic<bool> done_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace korvo::test
