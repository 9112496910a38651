// The working record of one encode: of a whole image, of one strip, or of a pre-scan of either.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "jpeg/encoder/block.h"
#include "jpeg/encoder/block_pool.h"
#include "jpeg/encoder/diagnostics.h"
#include "jpeg/encoder/entropy_stream.h"
#include "jpeg/encoder/input_format.h"
#include "jpeg/encoder/progressive_state.h"
#include "jpeg/encoder/quantization.h"

namespace korvo::encoder {

inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;
inline constexpr int kMaxSampling = 2;
inline constexpr int kMaxBlocksInMcu = KORVO_MAX_BLOCKS_IN_MCU;

// The coefficients of a whole component, padded to whole MCUs.
struct JEBlockArray {
    JEBlock** rows = nullptr;
    int32_t rowCount = 0;
    int32_t blocksPerRow = 0;
    int32_t rowsPerAccess = 0;
    bool preZero = false;
};

struct Component {
    int id = 0;
    int index = 0;
    Sampling sampling;
    int quantTable = 0;
    int dcTable = 0;
    int acTable = 0;

    int width = 0;  // in samples
    int height = 0;
    int widthInBlocks = 0;
    int heightInBlocks = 0;

    uint8_t** rows = nullptr;   // the samples of the current iMCU row
    JEBlockArray coefficients;  // for progressive output

    int rowsPerImcuRow() const { return kBlockSide * sampling.v; }
};

// One block of an MCU.
struct McuBlock {
    const Component* component = nullptr;
    int scanIndex = 0;  // of that component in the scan
    int x = 0;          // in blocks, from the MCU's corner
    int y = 0;
    int mcuWidth = 1;  // of that component, in blocks
};

struct Scan {
    ScanScriptEntry script;
    int mcusPerRow = 0;
    int mcuRows = 0;
    int blockCount = 0;
    std::array<McuBlock, kMaxBlocksInMcu> blocks{};

    std::span<const McuBlock> mcuBlocks() const { return {blocks.data(), static_cast<size_t>(blockCount)}; }
};

// The next MCU to code. An iMCU row is 8 x the largest vertical factor image rows high. It holds
// one MCU row of an interleaved scan, and as many as the vertical factor of any other.
struct JECoefCtl {
    int imcuRow = 0;
    int mcuRowsInImcuRow = 0;
    int mcuRowOffset = 0;
    int mcuColumn = 0;
};

struct ColumnStreams {
    std::unique_ptr<EntropyStream[]> rows;  // one for each MCU row
    int nextRow = 0;
    int columnsDone = 0;
    uintptr_t firstSample = 0;  // only ever reported, and 0 for an encoder without pixels
};

using HuffmanTables = std::array<HuffmanTable, kHuffmanTableCount>;

struct EncoderState {
    // What the caller asked for.
    int width = 0;
    int height = 0;       // rows to encode
    int frameHeight = 0;  // rows of the whole image, of which those may be a strip
    const InputFormat* format = nullptr;
    const ExifInfo* exif = nullptr;
    bool progressive = false;
    EncTableInfo tables{};
    std::optional<EncParamBlock> params;

    // The frame.
    int componentCount = 0;
    std::array<Component, kMaxComponents> components{};
    Sampling maxSampling;
    int imcuRows = 0;
    std::array<QuantTable*, kMaxQuantTables> quantTables{};
    HuffmanTables dc{};
    HuffmanTables ac{};

    // Progress.
    PlanePointers source{};  // the next input row of each plane
    Scan scan;
    JECoefCtl position;
    EntropyStream stream;
    int declaredRestartInterval = 0;  // by the last DRI segment
    bool prescanning = false;         // count baseline symbols and write nothing
    ProgressiveState progression;
    ColumnStreams columns;

    BlockPool pool;
    int error = 0;

    std::span<Component> frameComponents() {
        return {components.data(), static_cast<size_t>(componentCount)};
    }

    Component& scanComponent(int i) { return components[scan.script.componentIndices[i]]; }

    // Whether there are three components, with this luma sampling and 1 x 1 chroma.
    bool isYCbCr(Sampling luma) const {
        constexpr Sampling kChroma;
        return componentCount == kMaxComponents && components[0].sampling == luma &&
               components[1].sampling == kChroma && components[2].sampling == kChroma;
    }

    int imcuHeight() const { return kBlockSide * maxSampling.v; }
    bool allRowsCoded() const { return position.imcuRow >= imcuRows; }

    // The first error, whether of the encoder or of its destination.
    int failure() const { return error != 0 ? error : stream.dest.error(); }

    // Both record an error and return false.
    bool fail(int code) {
        error = code;
        return false;
    }

    bool failAllocation(const char* function, int line) {
        logReason(function, "memalloc Fail", line);
        return fail(KORVO_ENCODE_OUT_OF_MEMORY);
    }
};

}  // namespace korvo::encoder

// The name by which callers hold an encoder.
struct JEInfo : korvo::encoder::EncoderState {};
