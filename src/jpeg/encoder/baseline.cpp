/*
 * Turns quantised blocks into Huffman symbols, which are written to a stream or, in a pre-scan,
 * only counted. codeBlock is a template over the sink, so both uses share one order of symbols.
 * codeBaselineMcu runs the restart step and then codeBlock for each block of the MCU, and
 * codePreparedMcu puts a range check in front for blocks that a caller supplies. DC predictors,
 * pending bits and the restart count carry over from one MCU to the next, so MCUs must arrive in
 * scan order.
 */
#include "jpeg/encoder/baseline.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "jpeg/encoder/neon/position_sets.h"

namespace korvo::encoder {
namespace {

constexpr int kMaxBitsPerWrite = 24;

template <class Sink>
[[gnu::always_inline]] inline void codeBlock(Sink& sink, const int16_t* block, int lastDc,
                                             typename Sink::Table dc, typename Sink::Table ac) {
    // Position 0 is masked out because the DC difference is coded even when it is zero. With
    // coefficients at positions 1 and 5, the loop below codes runs of 0 and 3.
    PositionSet nonZero = nonZeroPositions(block) & positionsBetween(1, kLastCoefficient);

    const ValueBits difference = valueBitsOf(block[0] - lastDc);
    sink.add(dc, difference.size, difference);

    int previous = 0;
    const auto addCoefficient = [&](int position) __attribute__((always_inline)) {
        int run = position - previous - 1;
        previous = position;
        if (run > kMaxRun) [[unlikely]] {
            // One symbol cannot express a run above kMaxRun, so part of it is coded first and the
            // rest goes into the symbol below.
            run = codeLongRun(sink, ac, run);
        }
        const ValueBits value = valueBitsOf(block[kNaturalOrder[static_cast<unsigned>(position)]]);
        sink.add(ac, static_cast<unsigned>(runSizeSymbol(run, value.size)), value);
    };

    // Symbols are flushed in pairs; the DC difference is the first of the first pair.
    while (nonZero != 0) {
        addCoefficient(takeFirst(nonZero));
        // A baseline DC symbol takes at most 16 + 11 bits and an AC symbol 16 + 10, so a pair
        // stays within the 56 bits that BitWriter accepts between flushes.
        sink.flush();
        if (nonZero == 0) break;
        addCoefficient(takeFirst(nonZero));
    }
    // A block whose last coefficient is nonzero is already complete. With no AC coefficients,
    // previous is still 0 and the end-of-block symbol is coded.
    if (previous != kLastCoefficient) sink.add(ac, kEndOfBlock);
    sink.flush();
}

template <class Sink>
void restartIfDue(Sink& sink, RestartSchedule& restarts, JEBitState& state) {
    if (restarts.markerDue()) {
        sink.putMarker(restarts.takeMarker());
        // A decoder predicts from zero after a marker, so the coder has to do the same.
        state.lastDc = {};
    }
    restarts.countMcu();
}

// The limit is strict: size 10 admits -1023 to 1023.
bool fitsBits(int value, int size) { return std::abs(value) < 1 << size; }

bool isInBaselineRange(const Scan& scan, const EntropyStream& stream, JEBlock* const* blocks) {
    // A copy, so that a refused MCU leaves the predictors alone. It gets the same reset that
    // restartIfDue will make, and so yields the differences that codeBlock will code.
    auto lastDc = stream.state.lastDc;
    if (stream.restarts.markerDue()) lastDc = {};
    for (const McuBlock& member : scan.mcuBlocks()) {
        if (!*blocks) return false;
        const JEBlock& block = **blocks++;
        const int difference = block[0] - std::exchange(lastDc[member.scanIndex], block[0]);
        const auto fitsAc = [](int value) { return fitsBits(value, kMaxAcSize); };
        if (!fitsBits(difference, kMaxDcSize) || !std::all_of(block + 1, std::end(block), fitsAc)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool codeBaselineMcu(const JEInfo& encoder, EntropyStream& stream, JEBlock* const* blocks) {
    const auto code = [&]<class Sink>(Sink& sink) {
        restartIfDue(sink, stream.restarts, stream.state);
        for (const McuBlock& member : encoder.scan.mcuBlocks()) {
            const JEBlock& block = **blocks++;
            // The exchange returns the old predictor and stores this block's DC. Several blocks of
            // one component in an MCU are thus each predicted from the one before.
            codeBlock(sink, block, std::exchange(stream.state.lastDc[member.scanIndex], block[0]),
                      Sink::viewOf(encoder.dc[member.component->dcTable]),
                      Sink::viewOf(encoder.ac[member.component->acTable]));
        }
    };
    // Room for the whole MCU is asked for up front, since BitWriter checks no bounds.
    return countOrWriteSymbols(encoder.prescanning, stream.dest, stream.state.pending,
                               roomForBlocks(encoder.scan.blockCount), code);
}

bool codePreparedMcu(const JEInfo& encoder, EntropyStream& stream, JEBlock* const* blocks) {
    return isInBaselineRange(encoder.scan, stream, blocks) && codeBaselineMcu(encoder, stream, blocks);
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

int __rav_jpeg_enc_encode_1mcu_blk(JEInfo* encoder, JEBlock* const* blocks) {
    return codePreparedMcu(*encoder, encoder->stream, blocks);
}

int __rav_jpeg_enc_encode_htest_one_block(JEInfo* encoder, JEBlock* const* blocks) {
    return encoder->prescanning && codePreparedMcu(*encoder, encoder->stream, blocks);
}

int encode_mcu_gather(JEInfo* encoder, JEBlock* const* blocks, int /*unused*/) {
    __rav_jpeg_enc_encode_htest_one_block(encoder, blocks);
    return 1;
}

int __rav_jpeg_write_restart_marker(JEInfo* encoder, JEBitState* state) {
    if (!encoder || !state) return 0;
    // Only the predictors and pending bits come from `state`; the restart schedule is still the
    // encoder's and moves on.
    EntropyStream& stream = encoder->stream;
    return countOrWriteSymbols(encoder->prescanning, stream.dest, state->pending, kRoomAroundBlocks,
                               [&](auto& sink) { restartIfDue(sink, stream.restarts, *state); });
}

uint8_t* huff_encode_one_block_neon(JEBitState* state, uint8_t* out, const int16_t* block, int lastDc,
                                    const JEDerivedTbl* dcTable, const JEDerivedTbl* acTable) {
    // The writer runs ahead of its output, which the caller's buffer need not allow for.
    uint8_t bytes[kRoomPerBlock + BitWriter::kOverrun];
    SymbolWriter writer(state->pending, bytes);
    // Leaves at most 7 bits pending, so that codeBlock starts with its full allowance for the
    // first pair.
    writer.flush();
    codeBlock(writer, block, lastDc, dcTable, acTable);
    state->pending = writer.pending();
    return std::copy(bytes, writer.position(), out);
}

int encode_one_block(JEInfo* encoder, JEBitState* state, const int16_t* block, int lastDc,
                     const JEDerivedTbl* dcTable, const JEDerivedTbl* acTable) {
    JEDest& dest = encoder->stream.dest;
    // Reserving may empty or move the block, so the cursor is read only afterwards.
    if (!dest.reserve(kRoomPerBlock)) return 0;
    dest.advanceTo(huff_encode_one_block_neon(state, dest.cursor(), block, lastDc, dcTable, acTable));
    return 1;
}

int __rav_jpeg_enc_write_bits(JEInfo* encoder, JEBitState* state, uint32_t bits, int length) {
    if (length < 0 || length > kMaxBitsPerWrite) return 0;
    return writeSymbols(encoder->stream.dest, state->pending, kRoomAroundBlocks,
                        [&](SymbolWriter& writer) { writer.put(bits, length); });
}

int __rav_jpeg_enc_flush_buffer(JEInfo* encoder) {
    // A pre-scan writes nothing and needs no room.
    return encoder->prescanning || encoder->stream.dest.reserve(roomForBlocks(encoder->scan.blockCount));
}
