// The state that Huffman decoding carries from MCU to MCU, and the records from which it can resume.
#pragma once

#include <cstdint>

#include "jpeg/decoder/entropy/huffman_tables.h"

namespace korvo {

// The most bits that are kept between MCUs.
inline constexpr int kMaxStoredBits = 31;

// A plain value: the tables belong to the decoder that built them.
struct EntropyDecoder {
    bool insufficientData;  // the data ended at a marker; MCUs are passed over until a restart consumes it
    uint32_t bitBuffer;     // its low bitCount bits are fetched and not yet consumed
    int32_t bitCount;
    int32_t lastDc[kMaxComponents];  // by mcuMembership; only the low 16 bits reach a block
    int32_t restartsToGo;

    // By table number
    DerivedTbl* dcTables[kMaxTables];
    DerivedTbl* acTables[kMaxTables];
    AcSkipTbl* acSkipTables[kMaxTables];

    // By block of the MCU
    const DerivedTbl* blockDcTable[kMaxBlocksInMcu];
    const DerivedTbl* blockAcTable[kMaxBlocksInMcu];
    const AcSkipTbl* blockAcSkip[kMaxBlocksInMcu];
};

// Where the reader stands between two MCUs.
struct ReaderState {
    static constexpr uint8_t kInsufficientData = 1;
    static constexpr uint8_t kNoRestarts = 2;
    static constexpr uint8_t kValid = 4;

    // The offset in the source of the first byte that is not in bitBuffer.
    int32_t offset() const { return static_cast<int32_t>(position - bytesLeft); }

    uint32_t position;  // of the source, which is bytesLeft ahead of the reader
    uint32_t unreadMarker;
    uint32_t bitBuffer;
    uint32_t eobRun;
    uint16_t bytesLeft;
    uint16_t restartsToGo;
    uint8_t nextRestart;
    uint8_t bitCount;
    uint8_t flags;
};

// One snapshot of the region map.
struct EntropyState : ReaderState {
    int16_t lastDc[kMaxComponents];
};

// One MCU of a pre-scan that began at a guessed position, and so knows differences but no predictions.
struct McuSyncInfo : ReaderState {
    int16_t dcDiff[kMaxBlocksInMcu];
};

}  // namespace korvo
