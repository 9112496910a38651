// The inner loops: reading and passing over the coefficients of one block (T.81 F.2.2).
#pragma once

#include "jpeg/decoder/entropy/bit_reader.h"

namespace korvo {

// Calls step() until it answers false. Each call may consume StepBits, and one refill serves as many calls as
// fit.
template <int StepBits>
KORVO_INLINE void repeatWithRefills(BitReader& reader, auto step) {
    constexpr int kSteps = BitReader::kFullBits / StepBits;
    for (;;) {
        const bool full = reader.refill();
        if (!step()) return;
        if (!full) continue;
#pragma GCC unroll 4
        for (int i = 1; i < kSteps; ++i) {
            if (!step()) return;
        }
    }
}

KORVO_INLINE int32_t readDcDifference(BitReader& reader, const DerivedTbl& table) {
    reader.refill();
    return reader.readValue(reader.takeSymbol(table));
}

// Damaged data can push a prediction anywhere, so it wraps like the coefficient that it gives.
KORVO_INLINE Coef predictDc(int32_t& prediction, int32_t difference) {
    return static_cast<Coef>(prediction = static_cast<Coef>(prediction + difference));
}

struct BandEnd {
    static constexpr int kOpen = -1;

    int position;  // the first that no code covered
    int run;       // of the symbol that ended the block, or kOpen
};

// Stores, shifted left, the coefficients of the codes that start at zig-zag positions `first` to `last`.
KORVO_INLINE BandEnd readBand(BitReader& reader, const DerivedTbl& table, Coef* block, int first, int last,
                              int shift = 0) {
    size_t position = first;
    const size_t end = last + 1;
    while (position < end) {
        CoefficientCode code;
        repeatWithRefills<CoefficientCode::kMaxBits>(
            reader, [&]() __attribute__((always_inline)) {
                code = table.coefficients[reader.peek(CoefficientCode::kIndexBits)];
                const size_t target = position + code.run;
                if (target > kLastCoefficient) return false;
                block[kNaturalOrder[target]] =
                    static_cast<Coef>((reader.peek(code.bits) + code.bias) << shift);
                reader.drop(code.bits);
                position = target + 1;
                return position < end;
            });
        if (position >= end) break;

        if (code.run & CoefficientCode::kEndOfBlock) [[likely]] {
            reader.drop(code.bits);
            return {static_cast<int>(position), code.run - CoefficientCode::kEndOfBlock};
        }
        reader.refill();
        const AcSymbol ac(reader.takeSymbol(table));
        if (ac.endsBlock()) return {static_cast<int>(position), ac.run};
        position += ac.run;
        if (ac.size > 0)
            block[kNaturalOrder[position]] = static_cast<Coef>(reader.readValue(ac.size) << shift);
        ++position;
    }
    return {static_cast<int>(position), BandEnd::kOpen};
}

// Passes over the rest of a block from a zig-zag position on. Without a skip table it goes code by code.
KORVO_INLINE void skipBand(BitReader& reader, const DerivedTbl& table, const AcSkipTbl* skipTable,
                           int position) {
    while (position <= kLastCoefficient) {
        if (skipTable) {
            // A block that reaches its last coefficient has no end symbol, so a run that gets that far may
            // hold codes of the next block.
            AcSkip run;
            repeatWithRefills<kMaxLookupBits>(
                reader, [&]() __attribute__((always_inline)) {
                    run = skipTable->entries[reader.peek(AcSkip::kIndexBits)];
                    if (position + run.positions > kLastCoefficient || run.bits == 0) return false;
                    reader.drop(run.bits);
                    position += run.positions;
                    return true;
                });
            if ((run.positions & AcSkip::kEndOfBlock) &&
                position + run.positions - AcSkip::kEndOfBlock <= kLastCoefficient) [[likely]] {
                reader.drop(run.bits);
                return;
            }
        }
        reader.refill();
        const AcSymbol ac(reader.takeSymbol(table));
        if (ac.endsBlock()) return;
        reader.read(ac.size);
        position += ac.run + 1;
    }
}

// The frame of one MCU of a sequential scan: calls readBlock(reader, index) for each block, unless the data
// has ended at a marker. False when the input ends.
KORVO_INLINE bool readMcu(DecoderInfo& decoder, auto readBlock) {
    if (!decoder.entropy->insufficientData) {
        BitReader reader(decoder);
        for (int index = 0, count = decoder.blocksInMcu; index < count; ++index) readBlock(reader, index);
        if (!reader.finish()) return false;
    }
    --decoder.entropy->restartsToGo;
    return true;
}

}  // namespace korvo
