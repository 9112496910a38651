// What the header says about the frame and its components.
#pragma once

#include "jpeg/decoder/types.h"

namespace korvo {

enum class ColorSpace : uint8_t { Unknown, Gray, Rgb, YCbCr, Cmyk, Ycck };

enum class Process : uint8_t { None, Sequential, Progressive };

struct FrameInfo {
    uint32_t discardedBytes;  // passed over in search of restart markers
    uint8_t nextRestart;      // 0..7
    Process process;
    bool sosSeen, dhtSeen, dqtSeen, jfifSeen, adobeSeen;
    uint8_t adobeTransform;
    uint8_t componentIds[kMaxComponents];
};

// What is fixed at the start of a scan, apart from its components.
struct ScanParameters {
    int compsInScan;
    int scanCompIndex;  // frame index of the component named last
    int Ss, Se, Ah, Al;
    int restartInterval;
};

struct QuantTable {
    uint16_t values[kBlockCoefs];  // natural order
};

// A component's multipliers in natural order. Both forms are always filled, so that any transform can be used
// at any time. Neither has more than its natural alignment.
struct DequantTable {
    int16_t narrow[kBlockCoefs];
    int32_t wide[kBlockCoefs];  // scaled by the AAN factors on the 3/8 path
};

struct ComponentInfo {
    // From the frame and scan headers
    uint8_t id;
    uint8_t index;  // position in the frame
    uint8_t hSamp, vSamp;
    uint8_t quantId, dcTableId, acTableId;

    // Sizes
    int dctHScaledSize, dctVScaledSize;       // samples that one block is transformed into
    int downsampledWidth, downsampledHeight;  // samples at full scale
    int widthInBlocks, heightInBlocks;

    // Its share of an MCU of the current scan, in blocks
    int mcuBlocksWide, mcuBlocksHigh, mcuBlocks;
    int lastColWidth, lastRowHeight;  // in the last MCU column and the last iMCU row

    const QuantTable* quantTable;
    DequantTable dequantTable;
};

}  // namespace korvo
