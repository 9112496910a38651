// The limits, result codes and function slots that all stages of the JPEG decoder share.
#pragma once

#include <korvo/dec_info.h>

#include <bit>

#include "foundation/geometry.h"
#include "foundation/jpeg_markers.h"

namespace korvo {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockCoefs = kBlockSide * kBlockSide;
inline constexpr int kMaxComponents = 4;
inline constexpr int kMaxBlocksInMcu = 10;
inline constexpr int kMaxTables = 4;  // of each kind: quantisation, DC and AC
inline constexpr int kMaxScans = 30;  // later scans of a progressive image are ignored

enum RowResult : int {
    kRowPending = 0,  // the call ended inside an iMCU row
    kRowDone = 100,
    kLastRowDone = 101,  // nothing more to produce
    kRowDamaged = 102,   // the entropy data failed too far from the bottom to be tolerated
    kRowFailed = 201,
};

// A scale index k stands for 1 / 2^k of each side.
enum ScaleIndex : int {
    kFullScale,
    kHalfScale,
    kQuarterScale,
    kEighthScale,
    kSixteenthScale,
    kSmallestScale = 6
};

// Values of decodeMode. From kModeFaster on they decode smaller than is asked for, and enlarge.
enum DecodeMode : int {
    kModeExact = 0,
    kModeFast = 1,  // mild reductions take the nearest sample
    kModeFaster = 2,
    kModeFastest = 3,
    kModeEighth = 4,
    kModeThumbnail = 6,  // set by the strip decoder alone
};

// Of the rotations in a handle's options, whether it turns the picture on its side.
constexpr bool isQuarterTurn(uint32_t rotation) { return (rotation & KORVO_OPTION_ROTATE_90) != 0; }

// Past 1/8 every sample size is taken, and the picture is resampled from 1/8 as a whole one is.
inline constexpr uint32_t kFirstSampleSizePastEighth = (1u << kEighthScale) + 1;

// The sample sizes of regions: powers of two, and any past 1/8.
constexpr bool isRegionSampleSize(uint32_t sampleSize) {
    return std::has_single_bit(sampleSize) || sampleSize >= kFirstSampleSizePastEighth;
}

// The handle's region fields, whether or not its regionFlag is set.
inline Rect storedRegion(const DecInfo& info) {
    return {static_cast<int>(info.regionX), static_cast<int>(info.regionY),
            static_cast<int>(info.regionWidth), static_cast<int>(info.regionHeight)};
}

// A quantised DCT coefficient. A block is 64 of them in natural (row-major) order.
using Coef = int16_t;

using SampleRows = uint8_t* const*;       // the rows of one component
using ComponentRows = const SampleRows*;  // the same for each component, by frame index

// Handles the MCU at the decoder's published position: 1, or 0 when the data has failed.
using McuDecodeFunc = int (*)(DecoderInfo* decoder, Coef* const* blocks);
// Dequantises and transforms one block into rows[0...][column...]. `limit` is from idctRangeLimit.
using IdctFunc = void (*)(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                          uint32_t column);
using DctMethodFunc = IdctFunc (*)(DecoderInfo* decoder, int index);

using iMcuDecodeFunc = RowResult (*)(DecoderInfo* decoder, ComponentRows rows);
using PartialiMcuDecodeFunc = RowResult (*)(DecoderInfo* decoder, ComponentRows rows, McuDecodeFunc decodeMcu,
                                            DctMethodFunc chooseIdct);

using ConvertFunc = int (*)(DecoderInfo* decoder, SampleRows rowPosition, int32_t rowCount);
using WriteOutput1to1Func = int (*)(DecoderInfo* decoder, const uint8_t* yRow, const uint8_t* nextYRow,
                                    const uint8_t* cbRow, const uint8_t* crRow, int32_t width);

}  // namespace korvo
