// One more bit of a band of AC coefficients (T.81 G.1.2.3).
#pragma once

#include <bit>

#include "jpeg/decoder/entropy/bit_reader.h"

namespace korvo {

// A run in a refinement scan counts only coefficients that are still zero, and every other one that it passes
// takes a correction bit. Testing coefficient after coefficient mispredicts all the time, so the zeros of a
// block are listed first; a run is then an index into the list, and its correction bits are read together.
class AcRefinement {
public:
    explicit AcRefinement(const DecoderInfo& decoder)
        : table_(*decoder.entropy->blockAcTable[0]),
          first_(decoder.Ss),
          last_(decoder.Se),
          band_(~uint64_t{0} << first_ & ~uint64_t{0} >> (kLastCoefficient - last_)),
          bit_(1 << decoder.Al) {}

    KORVO_INLINE void refine(BitReader& reader, Coef* block, uint32_t& eobRun) const {
        const uint64_t nonZero = nonZeroPositions(block) & band_;
        Corrections corrections;
        if (eobRun == 0) eobRun = placeNewCoefficients(reader, block, band_ & ~nonZero, corrections);
        if (eobRun > 0) --eobRun;
        if (nonZero == 0) return;
        corrections.readUpTo(reader, std::popcount(nonZero));
        applyCorrections(block, nonZero, corrections);
    }

private:
    // One bit for each coefficient that was not zero, the last one lowest.
    struct Corrections {
        KORVO_INLINE void readUpTo(BitReader& reader, int total) {
            while (total - count > reader.available()) [[unlikely]] {
                    append(reader, reader.available());
                    reader.refill();
                }
            append(reader, total - count);
        }

        KORVO_INLINE void append(BitReader& reader, int more) {
            bits = bits << more | reader.take(more);
            count += more;
        }

        uint64_t bits = 0;
        int count = 0;
    };

    // Bit k stands for zig-zag position k.
    static uint64_t nonZeroPositions(const Coef* block);

    // Lists the set bits from the lowest, and answers their number. It may write 8 entries more.
    static int listPositions(uint64_t positions, uint8_t* list);

    // Answers the length of the end-of-band run that starts with this block, or 0.
    KORVO_INLINE uint32_t placeNewCoefficients(BitReader& reader, Coef* block, uint64_t zeroPositions,
                                               Corrections& corrections) const {
        uint8_t zeros[kLastCoefficient + 9];
        const int zeroCount = listPositions(zeroPositions, zeros);
        zeros[zeroCount] = static_cast<uint8_t>(last_ + 1);  // where a run that is too long ends

        uint32_t eobRun = 0;
        for (int index = 0, position = 0; position < last_; ++index) {
            reader.refill();
            const AcSymbol ac(reader.takeSymbol(table_));
            if (ac.endsBlock()) {
                eobRun = (1u << ac.run) + reader.read(ac.run);
                break;
            }
            index = std::min(index + ac.run, zeroCount);
            position = zeros[index];
            if (ac.size > 0) [[likely]] {
                const auto isPositive = static_cast<int>(reader.take(1));
                block[kNaturalOrder[position]] = static_cast<Coef>((2 * isPositive - 1) * bit_);
            }
            corrections.readUpTo(reader, position - first_ - index);
        }
        // What was made of padding is taken back.
        if (reader.passedEndOfInput()) [[unlikely]] {
            for (int index = 0; index < zeroCount; ++index) block[kNaturalOrder[zeros[index]]] = 0;
        }
        return eobRun;
    }

    KORVO_INLINE void applyCorrections(Coef* block, uint64_t positions, Corrections corrections) const {
        uint64_t bits = corrections.bits << (64 - corrections.count);
        for (; bits != 0; bits <<= 1, positions &= positions - 1) {
            Coef& value = block[kNaturalOrder[std::countr_zero(positions)]];
            const int step = bit_ & ~value & static_cast<int>(static_cast<int64_t>(bits) >> 63);
            const int sign = value >> 15;
            value = static_cast<Coef>(value + ((step ^ sign) - sign));
        }
    }

    const DerivedTbl& table_;
    int first_, last_;
    uint64_t band_;
    int bit_;
};

}  // namespace korvo
