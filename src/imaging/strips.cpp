/*
 * Divides jobs into strips and lets one thread poll for another's completion flag.
 */
#include "imaging/strips.h"

#include <korvo/imaging.h>

#include <unistd.h>

#include <algorithm>

namespace korvo::imaging {
namespace {

constexpr unsigned kPollMicroseconds = 5;

}  // namespace

StripLayout StripLayout::nearest(int totalRows, int height) {
    // Adding half a height rounds to the nearest count: 100 rows at height 32 give 116 / 32 = 3
    // strips, the last of 36 rows.
    const auto count = static_cast<int>((int64_t{totalRows} + height / 2) / height);
    return {totalRows, height, std::max(count, 1)};
}

int scalerStripHeight(int sourceHeight, int outputHeight) {
    int height = std::max(sourceHeight / outputHeight, 1);
    while (height < kStripHeight) height *= 2;
    return height;
}

void raiseDone(int32_t& flag) { __atomic_store_n(&flag, 1, __ATOMIC_RELEASE); }

void awaitDone(int32_t& flag) {
    while (__atomic_load_n(&flag, __ATOMIC_ACQUIRE) == 0) usleep(kPollMicroseconds);
}

}  // namespace korvo::imaging

int kv_sleep(unsigned useconds) { return usleep(useconds); }
