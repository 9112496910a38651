/*
 * Reads integers made of seven-bit groups in two ways. takeMultibyte yields the number directly,
 * while DRAVI_WBMPdecodeMultibyte packs the groups left-aligned into bytes, which
 * DRAVI_WBMPgetMultibyte2Int turns into a number. Packing n groups leaves n spare low bits, so the
 * shift that drops them equals the group count.
 */
#include "formats/wbmp/multibyte.h"

#include <korvo/bmp.h>

#include <algorithm>

namespace {

constexpr int kGroupBits = 7;
constexpr uint32_t kGroupMask = 0x7F;
constexpr uint32_t kMoreFollows = 0x80;

}  // namespace

std::optional<int32_t> korvo::formats::wbmp::takeMultibyte(std::span<const uint8_t>& bytes) {
    uint32_t value = 0;
    while (!bytes.empty()) {
        const uint8_t byte = bytes.front();
        bytes = bytes.subspan(1);
        // The bytes 0x81 0x00 give 1 << 7 | 0 = 128.
        value = value << kGroupBits | (byte & kGroupMask);
        if ((byte & kMoreFollows) == 0) return static_cast<int32_t>(value);
    }
    return {};
}

void DRAVI_WBMPdecodeMultibyte(const uint8_t* data, int length, int* index, int* count, uint8_t* packed) {
    *count = 0;
    for (bool more = true; more && *index >= 0 && *index < length;) {
        const uint8_t byte = data[(*index)++];
        more = (byte & kMoreFollows) != 0;

        // The group starts inside one packed byte and may spill into the next.
        const int64_t firstBit = int64_t{*count} * kGroupBits;
        // For 0x81 0x00 the shifts are 9 and 2, and packed becomes 0x02 0x00.
        const uint32_t pair = (byte & kGroupMask) << (16 - kGroupBits - firstBit % 8);
        packed[(*count)++] = 0;
        packed[firstBit / 8] |= static_cast<uint8_t>(pair >> 8);
        if (firstBit / 8 + 1 < *count) packed[firstBit / 8 + 1] |= static_cast<uint8_t>(pair);
    }
}

int32_t DRAVI_WBMPgetMultibyte2Int(const uint8_t* packed, int count, int shift) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | packed[i];
    // A shift of 32 needs the 64-bit divisor. Packed 0x02 0x00 with shift 2 gives 512 / 4 = 128.
    const int64_t divisor = int64_t{1} << std::clamp(shift, 0, 32);
    return static_cast<int32_t>(static_cast<int32_t>(value) / divisor);
}
