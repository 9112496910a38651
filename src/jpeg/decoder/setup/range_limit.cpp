/*
 * Builds both clamping tables at compile time from one template, which differs only in the
 * function applied to each index.
 */
#include "jpeg/decoder/setup/range_limit.h"

#include <array>

#include "foundation/arithmetic.h"

namespace korvo {
namespace {

constexpr int kFirstIndex = -256;
constexpr int kFirstWrappedIndex = 640;
constexpr int kEndIndex = 1152;
constexpr int kWrap = 1024;

template <class Limit>
constexpr auto makeTable(Limit limit) {
    std::array<uint8_t, kEndIndex - kFirstIndex> table{};
    for (int index = kFirstIndex; index < kEndIndex; ++index) {
        // Index 1151 stands for 1151 - 1024 = 127, which is what a transform value of -1 looks up.
        table[index - kFirstIndex] = limit(index < kFirstWrappedIndex ? index : index - kWrap);
    }
    return table;
}

constexpr uint8_t compress(int sample) {
    constexpr int kNeutral = 128;
    constexpr int kReach = 112;  // of chroma in video range
    // The division truncates toward zero, so both sides shrink alike: 200 becomes 195 and 56
    // becomes 61.
    return static_cast<uint8_t>(kNeutral + std::clamp(sample - kNeutral, -kReach, kReach) * 15 / 16);
}

constexpr auto kPlain = makeTable(clampToByte);
constexpr auto kCompressed = makeTable(compress);

}  // namespace

// Points at the entry for index 0, so negative indices down to -256 are valid.
const uint8_t* rangeLimitTable() { return &kPlain[-kFirstIndex]; }
const uint8_t* compressedRangeLimitTable() { return &kCompressed[-kFirstIndex]; }

}  // namespace korvo
