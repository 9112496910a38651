#include "imaging/strips.h"

#include <korvo/imaging.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace korvo::imaging {
namespace {

constexpr unsigned kPollMicroseconds = 5;

}  // namespace

StripLayout StripLayout::nearest(int totalRows, int height) {
    const auto count = static_cast<int>((int64_t{totalRows} + height / 2) / height);
    return {totalRows, height, std::max(count, 1)};
}

int scalerStripHeight(int sourceHeight, int outputHeight) {
    int height = std::max(sourceHeight / outputHeight, 1);
    while (height < kStripHeight) height *= 2;
    return height;
}

void raiseDone(int32_t& flag) { std::atomic_ref(flag).store(1, std::memory_order_release); }

void awaitDone(int32_t& flag) {
    while (std::atomic_ref(flag).load(std::memory_order_acquire) == 0) usleep(kPollMicroseconds);
}

}  // namespace korvo::imaging

int kv_sleep(unsigned useconds) { return usleep(useconds); }
