// The MCU decoders of progressive scans (T.81 G.2): a class for each kind of scan, and one walk along a row.
#include <algorithm>
#include <functional>

#include "jpeg/decoder/entropy/ac_refinement.h"
#include "jpeg/decoder/entropy/block_reading.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/entropy/restart.h"
#include "jpeg/decoder/entropy/snapshot.h"

namespace korvo {
namespace {

using enum ProgressiveForm;

// Every kind of scan has canDecode(), which checks what its readMcu() relies on. MCUs are counted from the
// one whose blocks the constructor is given.

class DcScan {
public:
    // Works out how far each block pointer moves from one MCU to the next. In an interleaved scan
    // that is the component's hSamp blocks, so with hSamp 2 the block of MCU 3 starts 6 blocks
    // along.
    DcScan(DecoderInfo& decoder, Coef* const* blocks) : decoder_(decoder), blocks_(blocks) {
        for (int index = 0; index < decoder.blocksInMcu; ++index) {
            // mcuMembership holds a position in scanComponents only when the scan is interleaved.
            // For a lone progressive component it holds the component's own index, so it must not
            // be looked up there.
            const int blocksWide =
                decoder.compsInScan > 1 ? decoder.scanComponents[decoder.mcuMembership[index]]->hSamp : 1;
            steps_[index] = blocksWide * kBlockCoefs;
        }
    }

protected:
    Coef& dc(int mcu, int index) const { return blocks_[index][mcu * steps_[index]]; }

    DecoderInfo& decoder_;

private:
    Coef* const* blocks_;
    int steps_[kMaxBlocksInMcu] = {};
};

struct DcFirst : DcScan {
    using DcScan::DcScan;

    // Scan setup accepts a progressive image whose Huffman tables are missing, so a null table has
    // to be caught here, before readMcu() dereferences it.
    static bool canDecode(const DecoderInfo& decoder) {
        return std::ranges::all_of(std::span(decoder.entropy->blockDcTable, decoder.blocksInMcu),
                                   std::identity());
    }

    KORVO_INLINE void readMcu(BitReader& reader, int mcu, uint32_t&) const {
        EntropyDecoder& entropy = *decoder_.entropy;
        for (int index = 0; index < decoder_.blocksInMcu; ++index) {
            const Coef value = predictDc(entropy.lastDc[decoder_.mcuMembership[index]],
                                         readDcDifference(reader, *entropy.blockDcTable[index]));
            // The shift is for the stored coefficient only, and the prediction works on unshifted
            // values. With Al 1, a value of 5 is stored as 10.
            dc(mcu, index) = static_cast<Coef>(value << decoder_.Al);
        }
    }
};

struct DcRefine : DcScan {
    using DcScan::DcScan;

    static bool canDecode(const DecoderInfo&) { return true; }

    KORVO_INLINE void readMcu(BitReader& reader, int mcu, uint32_t&) const {
        reader.refill();
        for (int index = 0; index < decoder_.blocksInMcu; ++index) {
            // In a well-formed image the earlier scans left bit Al at zero, so an OR is enough,
            // even for negative values. With Al 0 and a bit of 1, 10 becomes 11 and -10 becomes
            // -9.
            dc(mcu, index) = static_cast<Coef>(dc(mcu, index) | reader.take(1) << decoder_.Al);
        }
    }
};

// An AC scan has one component, and so one block to an MCU (T.81 G.1.1.1.1).
struct AcScan {
    // The band must start after the DC coefficient and end within the block, because the AC
    // decoders use these bounds as they stand. The constructor of AcFirst also dereferences the
    // table, so this check has to come first.
    static bool canDecode(const DecoderInfo& decoder) {
        return decoder.blocksInMcu == 1 && decoder.entropy->blockAcTable[0] && decoder.Ss > 0 &&
               decoder.Ss <= decoder.Se && decoder.Se <= kLastCoefficient;
    }
};

class AcFirst : public AcScan {
public:
    AcFirst(const DecoderInfo& decoder, Coef* const* blocks)
        : table_(*decoder.entropy->blockAcTable[0]),
          row_(blocks[0]),
          first_(decoder.Ss),
          last_(decoder.Se),
          shift_(decoder.Al) {}

    KORVO_INLINE void readMcu(BitReader& reader, int mcu, uint32_t& eobRun) const {
        if (eobRun == 0) {
            const int run = readBand(reader, table_, row_ + mcu * kBlockCoefs, first_, last_, shift_).run;
            if (run <= 0) return;
            // A run category of 3 followed by the bits 101 gives 8 + 5 = 13 blocks, this one
            // included, so 12 remain after the decrement. A category of zero or less has already
            // returned with eobRun at 0, and the next block is read from the stream.
            eobRun = (1u << run) + reader.read(run);
        }
        --eobRun;
    }

private:
    const DerivedTbl& table_;
    Coef* row_;
    int first_, last_, shift_;
};

class AcRefine : public AcScan {
public:
    AcRefine(const DecoderInfo& decoder, Coef* const* blocks) : refinement_(decoder), row_(blocks[0]) {}

    // An end-of-band run does not let a block be skipped here, because coefficients that are
    // already nonzero still have correction bits in the stream. Hence refine() is called whatever
    // eobRun is.
    KORVO_INLINE void readMcu(BitReader& reader, int mcu, uint32_t& eobRun) const {
        refinement_.refine(reader, row_ + mcu * kBlockCoefs, eobRun);
    }

private:
    AcRefinement refinement_;
    Coef* row_;
};

// Reads MCUs between which no restart and no snapshot falls. Answers `end`, or the MCU at which the input
// ended.
template <class Scan>
int readStretch(DecoderInfo& decoder, const Scan scan, int first, int end) {
    // Answering end counts the MCUs as passed with their coefficients untouched. That keeps
    // restartsToGo falling until the next restart marker, where the flag can be cleared.
    if (decoder.entropy->insufficientData) return end;
    BitReader reader(decoder);
    uint32_t eobRun = decoder.eobRun;
    int mcu = first;
    while (mcu < end && !reader.starved()) scan.readMcu(reader, mcu++, eobRun);
    decoder.eobRun = eobRun;
    // mcu is already one past the MCU that was being read when the input ended: if that was MCU 5,
    // mcu is 6 and the answer is 5.
    return reader.finish() ? end : mcu - 1;
}

bool record(DecoderInfo& decoder) {
    // A reference, so that a grid made on the first visit to the scan stays in progRegionMaps for
    // the later ones.
    RegionGrid*& grid = decoder.progRegionMaps[decoder.regionMapScan];
    if (!grid) grid = _createEntropyState(&decoder);
    return grid && (!atSnapshotColumn(decoder) || recordSnapshot(decoder));
}

bool resume(DecoderInfo& decoder) {
    // Between snapshot columns nothing is loaded: the decoder goes on from the state it has,
    // provided the grid has a cell for the position.
    return atSnapshotColumn(decoder) ? resumeFromSnapshot(decoder) : snapshotCell(decoder) != nullptr;
}

// Readies the decoder for the published MCU, and answers the column at which it must be readied again, or 0
// when it fails. Unlike those of sequential scans, these snapshots are taken before restart processing.
int beginStretch(DecoderInfo& decoder, ProgressiveForm form, int endColumn) {
    const int column = decoder.mcuColumn;
    if ((form == Record && !record(decoder)) || (form == Resume && !resume(decoder))) return 0;
    if (!restartIfDue(decoder)) return 0;
    // The + 1 sends a column that is itself on a boundary to the next one: with groups of 16,
    // column 16 stops at 32, and so does column 20.
    if (form == Record) endColumn = std::min(endColumn, roundUp(column + 1, decoder.snapshotGroup));
    // After restartIfDue() at least one MCU is left in the interval, so the stop lies beyond
    // column and 0 stays free to mean failure.
    if (decoder.restartInterval != 0) endColumn = std::min(endColumn, column + decoder.entropy->restartsToGo);
    return endColumn;
}

template <class Scan>
int decodeRun(DecoderInfo& decoder, Coef* const* blocks, int firstColumn, int endColumn,
              ProgressiveForm form) {
    if (!Scan::canDecode(decoder)) return firstColumn;
    const Scan scan(decoder, blocks);
    for (int column = firstColumn; column < endColumn;) {
        // Published first, because the snapshot lookup in beginStretch() takes its position from
        // mcuColumn.
        decoder.mcuColumn = column;
        const int stop = beginStretch(decoder, form, endColumn);
        if (stop == 0) return column;
        // The scan counts MCUs from firstColumn. With firstColumn 10, column 26 and stop 32 it
        // reads MCUs 16 to 21, and a full stretch answers 22, which is column 32 again.
        const int reached =
            firstColumn + readStretch(decoder, scan, column - firstColumn, stop - firstColumn);
        decoder.entropy->restartsToGo -= reached - column;
        if (reached != stop) return reached;
        // Only the first stretch loads a snapshot; the later ones follow on from it in the stream.
        if (form == Resume) form = Plain;
        column = stop;
    }
    return endColumn;
}

template <class Scan>
bool decodeOne(DecoderInfo* decoder, Coef* const* blocks, ProgressiveForm form) {
    const int column = decoder->mcuColumn;
    return decodeRun<Scan>(*decoder, blocks, column, column + 1, form) != column;
}

}  // namespace

int decodeProgressiveMcus(DecoderInfo& decoder, Coef* const* blocks, int firstColumn, int endColumn,
                          ProgressiveForm form) {
    const bool refines = decoder.Ah != 0;
    const auto decode = decoder.Ss == 0 ? (refines ? decodeRun<DcRefine> : decodeRun<DcFirst>)
                                        : (refines ? decodeRun<AcRefine> : decodeRun<AcFirst>);
    return decode(decoder, blocks, firstColumn, endColumn, form);
}

// Among the entry points from here on, those ending in Scan record snapshots, those ending in
// Region resume from one, and the rest do neither. Each decodes the single MCU at mcuColumn.
int DRAVJ_ProgDecodeMcu_DC(DecoderInfo* d, Coef* const* b) { return decodeOne<DcFirst>(d, b, Plain); }
int DRAVJ_ProgDecodeMcu_DCScan(DecoderInfo* d, Coef* const* b) { return decodeOne<DcFirst>(d, b, Record); }
int DRAVJ_ProgDecodeMcu_DCRegion(DecoderInfo* d, Coef* const* b) { return decodeOne<DcFirst>(d, b, Resume); }
int DRAVJ_ProgDecodeMcu_AC(DecoderInfo* d, Coef* const* b) { return decodeOne<AcFirst>(d, b, Plain); }
int DRAVJ_ProgDecodeMcu_ACScan(DecoderInfo* d, Coef* const* b) { return decodeOne<AcFirst>(d, b, Record); }
int DRAVJ_ProgDecodeMcu_ACRegion(DecoderInfo* d, Coef* const* b) { return decodeOne<AcFirst>(d, b, Resume); }

int DRAVJ_ProgDecodeMcuRefine_DC(DecoderInfo* d, Coef* const* b) { return decodeOne<DcRefine>(d, b, Plain); }
int DRAVJ_ProgDecodeMcuRefine_DCScan(DecoderInfo* d, Coef* const* b) {
    return decodeOne<DcRefine>(d, b, Record);
}
int DRAVJ_ProgDecodeMcuRefine_DCRegion(DecoderInfo* d, Coef* const* b) {
    return decodeOne<DcRefine>(d, b, Resume);
}
int DRAVJ_ProgDecodeMcuRefine_AC(DecoderInfo* d, Coef* const* b) { return decodeOne<AcRefine>(d, b, Plain); }
int DRAVJ_ProgDecodeMcuRefine_ACScan(DecoderInfo* d, Coef* const* b) {
    return decodeOne<AcRefine>(d, b, Record);
}
int DRAVJ_ProgDecodeMcuRefine_ACRegion(DecoderInfo* d, Coef* const* b) {
    return decodeOne<AcRefine>(d, b, Resume);
}

int DRAVJ_ProgDecodeMcu(DecoderInfo* d, Coef* const* b) {
    return d->Ss == 0 ? DRAVJ_ProgDecodeMcu_DC(d, b) : DRAVJ_ProgDecodeMcu_AC(d, b);
}

int DRAVJ_ProgDecodeMcuRefine(DecoderInfo* d, Coef* const* b) {
    return d->Ss == 0 ? DRAVJ_ProgDecodeMcuRefine_DC(d, b) : DRAVJ_ProgDecodeMcuRefine_AC(d, b);
}

}  // namespace korvo
