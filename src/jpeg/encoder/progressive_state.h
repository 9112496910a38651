// The records that progressive encoding adds to an encoder.
#pragma once

#include <array>
#include <cstdint>

#include "jpeg/encoder/block.h"
#include "jpeg/encoder/entropy_stream.h"

namespace korvo::encoder {

// One scan. The defaults are those of a baseline scan.
struct ScanScriptEntry {
    int32_t componentCount = 0;
    std::array<int32_t, kMaxComponents> componentIndices{0, 1, 2};
    int32_t firstCoefficient = 0;                // Ss
    int32_t lastCoefficient = kLastCoefficient;  // Se
    int32_t previousShift = 0;                   // Ah: 0 in the first scan of a band
    int32_t shift = 0;                           // Al: low bits left for later scans

    bool isRefinement() const { return previousShift != 0; }
    bool hasDc() const { return firstCoefficient == 0; }
    bool usesDcTable() const { return hasDc() && !isRefinement(); }
    bool usesAcTable() const { return lastCoefficient != 0; }
};

enum class PassType : int32_t {
    Input,   // transforms the image, and counts the symbols of the first scan
    Gather,  // counts the symbols of a later scan
    Output,
};

struct ProgPassMaster {
    bool isLastPass = false;
    PassType passType = PassType::Input;
    int32_t passNumber = 0;
    int32_t totalPasses = 0;
    int32_t scanNumber = 0;
};

// The progressive Huffman coder. Its bits, DC predictions and tables are the encoder's own.
struct PhuffEntropy {
    int (*encodeMcu)(JEInfo*, JEBlock* const*);
    int (*finishPass)(JEInfo*);
    JEInfo* encoder;
    bool gathering;

    // Blocks whose band has ended early, and the correction bits that must follow their symbol, one
    // in each byte.
    int endOfBandRun;
    int correctionCount;
    std::array<uint8_t, 1000> corrections;

    std::array<SymbolCounts, kHuffmanTableCount> counts;
};

struct ProgressiveState {
    static constexpr int kMaxScans = 10;

    std::array<ScanScriptEntry, kMaxScans> script{};
    int scanCount = 0;
    ProgPassMaster master;
    PhuffEntropy* coder = nullptr;
};

}  // namespace korvo::encoder
