/*
 * Turns the coefficients of each MCU into the symbols and bits of a progressive scan. Starting a
 * pass picks one of four MCU coders and either the counting or the writing finish; the coder then
 * runs once per MCU, and the finish flushes what is left. Counting and writing share their code
 * through a sink, so that both passes yield the same symbols, which the fitted tables depend on.
 * The run of ended bands and its waiting correction bits live in PhuffEntropy between blocks,
 * whereas pending bits and the last DC values live in the bit state.
 */
#include "jpeg/encoder/progressive_coder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "jpeg/encoder/baseline.h"
#include "jpeg/encoder/neon/position_sets.h"

namespace korvo::encoder {
namespace {

// A run of 32767 has size 14. One more would need size 15, whose symbol with no value bits already
// stands for sixteen zeros.
constexpr int kMaxEndOfBandRun = 0x7FFF;

// Leaves room in the buffer for the correction bits of one more block.
constexpr int kMaxBufferedCorrections = static_cast<int>(sizeof PhuffEntropy::corrections) - kLastCoefficient;

// Bits that one BitWriter::put() is given at most.
constexpr int kBitsPerPut = 24;

// A scan uses DC tables or AC tables, never both.
HuffmanTables& tablesOfScan(JEInfo& encoder) { return encoder.scan.script.hasDc() ? encoder.dc : encoder.ac; }

int tableNumberOf(JEInfo& encoder, int scanIndex) {
    const Component& component = encoder.scanComponent(scanIndex);
    return encoder.scan.script.hasDc() ? component.dcTable : component.acTable;
}

// Runs `code` with a sink that counts or one that writes, as the pass requires. The result is
// false if there is no coder yet.
template <class Code>
[[gnu::always_inline]] inline bool withSink(JEInfo& encoder, JEBitState& state, Code&& code) {
    const PhuffEntropy* coder = encoder.progression.coder;
    return coder && countOrWriteSymbols(coder->gathering, encoder.stream.dest, state.pending,
                                        roomForBlocks(encoder.scan.blockCount), code);
}

// The correction bits of one block, first bit highest, and the positions that they belong to.
class Corrections {
public:
    explicit Corrections(PositionSet positions) : positions_(positions) {}

    void read(const JEBlock& block, int shift) {
        for (PositionSet left = positions_; left != 0; ++count_) {
            const int magnitude = std::abs(block[kNaturalOrder[takeFirst(left)]]);
            // The sign is not sent, since it went out with the symbol that made the coefficient
            // known: -11 at shift 1 gives 1, and -13 gives 0. An AC band has at most 63 positions,
            // so 64 bits hold them.
            bits_ = bits_ << 1 | static_cast<uint64_t>(magnitude >> shift & 1);
        }
    }

    template <class Sink>
    void emitBefore(Sink& sink, int position) {
        // Done while counting too, because remaining() goes by the positions.
        positions_ &= ~positionsBefore(position);
        if constexpr (Sink::kWrites) {
            // Bits for later positions stay behind. If 30 are due now, they go out as 24 and 6.
            const int later = std::popcount(positions_);
            while (count_ - later > kBitsPerPut) emit(sink, kBitsPerPut);
            emit(sink, count_ - later);
        }
    }

    int remaining() const { return std::popcount(positions_); }

    void storeRemaining(uint8_t* out) const {
        for (int i = count_ - 1; i >= 0; --i) *out++ = bits_ >> i & 1;
    }

private:
    void emit(BitWriter& writer, int count) {
        // Lowered first, so that the shift brings the next `count` bits to the bottom. Bits
        // already sent can remain above them.
        count_ -= count;
        writer.put(static_cast<uint32_t>(bits_ >> count_), count);
    }

    PositionSet positions_;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// Codes the band of one block of an AC scan. The end of a band is put off until the next symbol,
// so that a run of blocks can share it.
template <class Sink>
class BandCoder {
public:
    BandCoder(JEInfo& encoder, Sink& sink)
        : sink_(sink),
          coder_(*encoder.progression.coder),
          scan_(encoder.scan.script),
          table_(Sink::viewOf(encoder.ac[encoder.scanComponent(0).acTable])) {}

    [[gnu::always_inline]] void codeFirst(const JEBlock& block) {
        const int shift = scan_.shift;
        int previous = scan_.firstCoefficient - 1;
        PositionSet nonZero = positionsReaching(block, 1 << shift) & band();
        // The waiting run covers earlier blocks, so it has to precede this block's first symbol.
        if (nonZero != 0) emitRun();
        while (nonZero != 0) {
            const int position = takeFirst(nonZero);
            // Coefficients at 3 and 20 have 16 zeros between them: codeLongRun sends one symbol
            // for sixteen and leaves a run of 0.
            const int run = codeLongRun(sink_, table_, position - std::exchange(previous, position) - 1);
            const ValueBits value = valueBitsOf(shiftTowardZero(block[kNaturalOrder[position]], shift));
            sink_.add(table_, runSizeSymbol(run, value.size), value);
            sink_.flush();
        }
        if (previous != scan_.lastCoefficient) extendRun();
    }

    // Coefficients that earlier scans have sent get one correction bit each, which follows the next
    // symbol, and do not count in the runs of zeros (T.81 G.1.2.3).
    [[gnu::always_inline]] void codeRefinement(const JEBlock& block) {
        // At shift 1, magnitudes of 4 and more are known, 2 and 3 are fresh, and 0 and 1 count as
        // zeros.
        const PositionSet known = positionsReaching(block, 2 << scan_.shift) & band();
        PositionSet fresh = positionsReaching(block, 1 << scan_.shift) & band() & ~known;
        PositionSet zeros = band() & ~known & ~fresh;
        Corrections corrections(known);
        if constexpr (Sink::kWrites) corrections.read(block, scan_.shift);

        if (fresh != 0) emitRun();
        while (fresh != 0) {
            const int position = takeFirst(fresh);
            int run = std::popcount(zeros & positionsBefore(position));
            for (; run > kMaxRun; run -= kMaxRun + 1) {
                // Drops fifteen zeros; the sixteenth, taken below, marks how far the correction
                // bits go with this symbol. A run of 20 sends one such symbol and leaves 4.
                for (int i = 0; i < kMaxRun; ++i) takeFirst(zeros);
                sink_.add(table_, kSixteenZeros);
                corrections.emitBefore(sink_, takeFirst(zeros));
            }
            zeros &= ~positionsBefore(position);
            const bool positive = block[kNaturalOrder[position]] > 0;
            // A fresh coefficient is 1 or -1 at this shift, so its sign is the whole value.
            sink_.add(table_, runSizeSymbol(run, 1), {.bits = positive, .size = 1});
            corrections.emitBefore(sink_, position);
        }

        if (zeros != 0 || corrections.remaining() != 0) {
            corrections.storeRemaining(&coder_.corrections[coder_.correctionCount]);
            // Counted in both passes, though storeRemaining() stores nothing while gathering.
            // Otherwise the buffer limit would break the runs at different places, and symbols
            // could be written that were never counted.
            coder_.correctionCount += corrections.remaining();
            extendRun();
        }
    }

    [[gnu::always_inline]] void emitRun() {
        const auto run = static_cast<unsigned>(std::exchange(coder_.endOfBandRun, 0));
        // Correction bits are stored just before a run is extended, so an empty run has none
        // waiting.
        if (run == 0) return;
        // A run of 5 has size 2 and sends 5 - 4 = 1 in two bits; a run of 1 has size 0 and sends
        // no value bits.
        const auto size = static_cast<uint16_t>(std::bit_width(run) - 1);
        sink_.add(table_, runSizeSymbol(size, 0), {static_cast<uint16_t>(run - (1U << size)), size});
        sink_.flush();
        const int count = std::exchange(coder_.correctionCount, 0);
        for (int i = 0; i < count; ++i) sink_.put(coder_.corrections[i], 1);
    }

private:
    static int shiftTowardZero(int value, int shift) {
        const int sign = value >> 31;
        // The added bias makes -5 at shift 1 give -2, where a bare shift gives -3.
        return (value + (sign & ((1 << shift) - 1))) >> shift;
    }

    PositionSet band() const { return positionsBetween(scan_.firstCoefficient, scan_.lastCoefficient); }

    [[gnu::always_inline]] void extendRun() {
        // Checked after a block has joined the run, so that the correction bits of the next one
        // still fit.
        if (++coder_.endOfBandRun == kMaxEndOfBandRun || coder_.correctionCount > kMaxBufferedCorrections) {
            emitRun();
        }
    }

    Sink& sink_;
    PhuffEntropy& coder_;
    const ScanScriptEntry& scan_;
    typename Sink::Table table_;
};

}  // namespace
}  // namespace korvo::encoder

using namespace korvo::encoder;

int kjpeg_start_pass_phuff(JEInfo* encoder, int gathering) {
    PhuffEntropy*& coder = encoder->progression.coder;
    if (!coder) coder = encoder->pool.create<PhuffEntropy>();
    if (!coder) return encoder->fail(KORVO_ENCODE_OUT_OF_MEMORY);

    const ScanScriptEntry& scan = encoder->scan.script;
    *coder = {};
    coder->encoder = encoder;
    coder->gathering = gathering != 0;
    coder->finishPass = gathering ? kjpeg_finish_pass_gather_phuff : kjpeg_finish_pass_phuff;
    if (scan.isRefinement()) {
        coder->encodeMcu = scan.hasDc() ? kjpeg_encode_mcu_DC_refine : kjpeg_encode_mcu_AC_refine;
    } else {
        coder->encodeMcu = scan.hasDc() ? kjpeg_encode_mcu_DC_first : kjpeg_encode_mcu_AC_first;
    }
    encoder->stream.state = {};

    for (int number = 0; number < kHuffmanTableCount; ++number) {
        HuffmanTable& table = tablesOfScan(*encoder)[number];
        // The counts belong to the coder, so they last no longer than it does; the reset above has
        // cleared them.
        table.counts = coder->counts[number].data();
        if (!gathering && !__rav_jpeg_enc_prepare_derived_tbl(encoder, scan.hasDc(), number, &table.codes)) {
            return 0;
        }
    }
    return 1;
}

int kjpeg_finish_pass_phuff(JEInfo* encoder) {
    // The run must go out before the padding, which closes the last byte.
    return kjpeg_emit_eobrun(&encoder->stream.state, encoder->progression.coder) &&
           padToByte(encoder->stream);
}

int kjpeg_finish_pass_gather_phuff(JEInfo* encoder) {
    if (!kjpeg_emit_eobrun(&encoder->stream.state, encoder->progression.coder)) return 0;
    const ScanScriptEntry& scan = encoder->scan.script;
    if (!scan.usesDcTable() && !scan.usesAcTable()) return 1;
    for (int i = 0; i < scan.componentCount; ++i) {
        // Components may share a table. It is then fitted again from the same counts, which
        // fitting leaves unchanged.
        const HuffmanTable& table = tablesOfScan(*encoder)[tableNumberOf(*encoder, i)];
        kjpeg_gen_optimal_table(nullptr, table.spec, table.counts);
    }
    return 1;
}

int kjpeg_encode_mcu_DC_first(JEInfo* encoder, JEBlock* const* blocks) {
    JEBitState& state = encoder->stream.state;
    return withSink(*encoder, state, [&]<class Sink>(Sink& sink) {
        for (const McuBlock& member : encoder->scan.mcuBlocks()) {
            // DC values round down, unlike AC ones: -5 at shift 1 is sent as -3, and a refinement
            // at shift 0 adds the low bit, -3 * 2 + 1 = -5.
            const int dc = (**blocks++)[0] >> encoder->scan.script.shift;
            const ValueBits difference = valueBitsOf(dc - std::exchange(state.lastDc[member.scanIndex], dc));
            sink.add(Sink::viewOf(encoder->dc[member.component->dcTable]), difference.size, difference);
            sink.flush();
        }
    });
}

int kjpeg_encode_mcu_DC_refine(JEInfo* encoder, JEBlock* const* blocks) {
    return withSink(*encoder, encoder->stream.state, [&](auto& sink) {
        for (int i = 0; i < encoder->scan.blockCount; ++i) {
            sink.put(static_cast<uint32_t>((*blocks[i])[0] >> encoder->scan.script.shift), 1);
        }
    });
}

int kjpeg_encode_mcu_AC_first(JEInfo* encoder, JEBlock* const* blocks) {
    // An AC scan has a single component and one block to an MCU.
    return blocks[0] && withSink(*encoder, encoder->stream.state,
                                 [&](auto& sink) { BandCoder(*encoder, sink).codeFirst(*blocks[0]); });
}

int kjpeg_encode_mcu_AC_refine(JEInfo* encoder, JEBlock* const* blocks) {
    return blocks[0] && withSink(*encoder, encoder->stream.state,
                                 [&](auto& sink) { BandCoder(*encoder, sink).codeRefinement(*blocks[0]); });
}

int kjpeg_emit_symbol(JEBitState* state, PhuffEntropy* coder, int table, int symbol) {
    if (!isHuffmanTable(table)) return 0;
    return withSink(*coder->encoder, *state, [&]<class Sink>(Sink& sink) {
        sink.add(Sink::viewOf(tablesOfScan(*coder->encoder)[table]), static_cast<uint8_t>(symbol));
        sink.flush();
    });
}

int kjpeg_emit_buffered_bits(JEBitState* state, PhuffEntropy* coder, const uint8_t* bits, uint32_t count) {
    const auto write = [&](uint8_t bit) { return __rav_jpeg_enc_write_bits(coder->encoder, state, bit, 1); };
    return coder->gathering || std::all_of(bits, bits + count, write);
}

// Also reached at the end of DC passes, where the run is 0 and nothing goes out.
int kjpeg_emit_eobrun(JEBitState* state, PhuffEntropy* coder) {
    return coder &&
           withSink(*coder->encoder, *state, [&](auto& sink) { BandCoder(*coder->encoder, sink).emitRun(); });
}

int __rav_prog_jpeg_write_restart_marker(JEInfo* encoder, JEBitState* state) {
    return withSink(*encoder, *state, [&](auto& sink) {
        // The run belongs to the blocks before the marker. DC prediction starts again from 0 after
        // it, as the decoder's does.
        BandCoder(*encoder, sink).emitRun();
        sink.putMarker(encoder->stream.restarts.takeMarker());
        state->lastDc = {};
    });
}

int __rav_jpeg_enc_phuff_write_bits(JEInfo* encoder, JEBitState* state, uint32_t bits, int length) {
    return __rav_jpeg_enc_write_bits(encoder, state, bits, length);
}
