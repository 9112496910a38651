/*
 * Prepares a decoder for a scan: clears the bit and restart state, shapes the MCUs, ties each
 * component to its quantization table and lists the Huffman tables block by block. The setup
 * functions differ in where the Huffman tables come from: built from the image's definitions, or
 * borrowed as pointers from another entropy record, whose tables must then outlive this use. For
 * each component the order is fixed, because appendBlocks() reads the block counts set by
 * shapeMcus() and the table slots filled by buildTables() or copied from the lender.
 */
#include "jpeg/decoder/entropy/scan_setup.h"

#include <algorithm>
#include <functional>

#include "foundation/log.h"
#include "jpeg/decoder/entropy/entropy_state.h"

namespace korvo {
namespace {

constexpr char kSetupScan[] = "DRAVJ_SetupScan";

struct TableBuilder {
    bool toleratesMissing;
    bool reusesSlot;
    bool wantsSkipTable;
    int longestSkipCode;
};

// Decodes that pass over whole blocks or their high frequencies.
bool skipsCoefficients(const DecoderInfo& decoder) {
    return decoder.scaleIndex != kFullScale || decoder.keepDecoder;
}

bool prepareTable(DecoderInfo& decoder, const TableBuilder& builder, HuffClass kind, uint32_t number,
                  DerivedTbl** slot, EntropyDecoder& entropy) {
    if (number >= kMaxTables) return false;
    const HuffTable* source = (kind == HuffClass::Dc ? decoder.dcHuffTables : decoder.acHuffTables)[number];
    // A tolerated gap leaves the slot as it was, possibly null, so a reader of the slot must check
    // it, as canDecode() of the progressive decoders does.
    if (!source) return builder.toleratesMissing;
    // Without reusesSlot a new table replaces the one in the slot, and entries that already point
    // to the old one keep it unchanged.
    if (!*slot || !builder.reusesSlot) *slot = decoder.memory.make<DerivedTbl>();
    if (!*slot || !deriveTable(*source, kind, **slot)) return false;

    AcSkipTbl*& skip = entropy.acSkipTables[number];
    // A skip table is made once for a slot, and only for an AC table of a sequential image.
    if (kind == HuffClass::Dc || decoder.isProgressive() || !builder.wantsSkipTable || skip) return true;
    skip = decoder.memory.make<AcSkipTbl>();
    if (skip) buildSkipTable(**slot, builder.longestSkipCode, *skip);
    return skip != nullptr;
}

// A table number above 3 has no slot, and is refused by the builders.
bool buildTables(DecoderInfo& decoder, const ComponentInfo& component) {
    EntropyDecoder& entropy = *decoder.entropy;
    const bool interleaved = decoder.compsInScan > 1;
    const bool loneProgressive = !interleaved && decoder.isProgressive();
    const auto build = [&](int isDc, uint32_t number, DerivedTbl** slots, int failurePoint) {
        const auto prepare = loneProgressive ? DRAVJ_P_PrepareDerivedTbl : DRAVJ_PrepareDerivedTbl;
        // The modulo only keeps the slot address inside the array. Number 5 points at slot 1, but
        // prepareTable() gets the 5 itself and refuses it.
        if (prepare(&decoder, isDc, number, slots + number % kMaxTables, &entropy)) return true;
        return !loneProgressive && failAt(kSetupScan, failurePoint, false);
    };
    return build(1, component.dcTableId, entropy.dcTables, interleaved ? 17130 : 17014) &&
           build(0, component.acTableId, entropy.acTables, interleaved ? 17136 : 17019);
}

// Some encoders number their tables from 1 and still name table 0, so the first table stands in for those
// below it. A table that is missing even then is replaced when the multipliers are made.
bool substituteQuantTables(DecoderInfo& decoder) {
    QuantTable** const tables = decoder.quantTables;
    QuantTable** const first = std::find_if(tables, tables + kMaxTables, std::identity());
    // There is nothing to fill in when slot 0 is already present, and nothing to copy when there
    // is no table at all.
    if (first == tables || first == tables + kMaxTables) return false;
    // If slot 2 is the first one filled, slots 0 and 1 each get their own copy of it. A copy that
    // cannot be allocated is null, which ends the loop with false.
    return std::all_of(tables, first,
                       [&](QuantTable*& table) { return table = decoder.memory.makeCopy(**first); });
}

bool chooseQuantTable(DecoderInfo& decoder, ComponentInfo& component, bool borrowed) {
    if (component.quantId >= kMaxTables) return false;
    // With borrowed tables a missing quantization table is let through, and quantTable is then
    // null.
    if (!decoder.quantTables[component.quantId] && !borrowed) {
        const bool loneProgressive = decoder.compsInScan == 1 && decoder.isProgressive();
        if (loneProgressive || !substituteQuantTables(decoder)) return false;
    }
    component.quantTable = decoder.quantTables[component.quantId];
    return true;
}

// A component that has a scan to itself has one block to an MCU, whatever its sampling (T.81 A.2.2).
void shapeMcus(DecoderInfo& decoder, ComponentInfo& component) {
    const bool interleaved = decoder.compsInScan > 1;
    decoder.mcusPerRow =
        interleaved ? ceilDiv(decoder.imageWidth, decoder.mcuWidth) : component.widthInBlocks;
    decoder.mcuRows =
        interleaved ? ceilDiv(decoder.imageHeight, decoder.mcuHeight) : component.heightInBlocks;
    component.mcuBlocksWide = interleaved ? component.hSamp : 1;
    component.mcuBlocksHigh = interleaved ? component.vSamp : 1;
    component.mcuBlocks = component.mcuBlocksWide * component.mcuBlocksHigh;
    // Taking 1 off first and adding it back makes a full last MCU count as full, not as 0: with
    // MCUs 2 blocks wide, 14 blocks give 2 and 13 give 1.
    component.lastColWidth = (component.widthInBlocks - 1) % component.mcuBlocksWide + 1;
    // Divides by vSamp even when the component is alone, since this counts the block rows in the
    // last iMCU row, not in the last MCU.
    component.lastRowHeight = (component.heightInBlocks - 1) % component.vSamp + 1;
}

bool appendBlocks(DecoderInfo& decoder, const ComponentInfo& component, int member) {
    // Checked before anything is written, because the per-block arrays have room for
    // kMaxBlocksInMcu entries.
    if (decoder.blocksInMcu + component.mcuBlocks > kMaxBlocksInMcu) return failAt(kSetupScan, 17141, false);
    // The table builders refuse such numbers too, but they do not run when the tables are
    // borrowed.
    if (component.dcTableId >= kMaxTables || component.acTableId >= kMaxTables) return false;
    EntropyDecoder& entropy = *decoder.entropy;
    for (int count = 0; count < component.mcuBlocks; ++count) {
        const int block = decoder.blocksInMcu++;
        entropy.blockDcTable[block] = entropy.dcTables[component.dcTableId];
        entropy.blockAcTable[block] = entropy.acTables[component.acTableId];
        entropy.blockAcSkip[block] = entropy.acSkipTables[component.acTableId];
        decoder.mcuMembership[block] = static_cast<uint8_t>(member);
    }
    return true;
}

// With a lender, its tables are used and none are built.
DecodeResult setUpScan(DecoderInfo& decoder, const EntropyDecoder* lender) {
    EntropyDecoder& entropy = *decoder.entropy;
    entropy.insufficientData = false;
    entropy.bitBuffer = 0;
    entropy.bitCount = 0;
    entropy.restartsToGo = decoder.restartInterval;
    decoder.eobRun = 0;
    // Has to come before the component loop, where appendBlocks() copies these slots to the
    // blocks.
    if (lender) {
        std::ranges::copy(lender->dcTables, entropy.dcTables);
        std::ranges::copy(lender->acTables, entropy.acTables);
        std::ranges::copy(lender->acSkipTables, entropy.acSkipTables);
    }

    if (decoder.compsInScan < 1 || decoder.compsInScan > kMaxComponents) return kDecodeFailed;
    decoder.blocksInMcu = 0;
    for (int position = 0; position < decoder.compsInScan; ++position) {
        ComponentInfo& component = *decoder.scanComponents[position];
        shapeMcus(decoder, component);
        // A lone progressive component is filed under its own index, which also selects its lastDc
        // entry. Code that looks up scanComponents by member must therefore check compsInScan
        // first.
        const int member = decoder.compsInScan == 1 && decoder.isProgressive() ? component.index : position;
        if (!chooseQuantTable(decoder, component, lender != nullptr) ||
            !(lender || buildTables(decoder, component)) || !appendBlocks(decoder, component, member)) {
            return kDecodeFailed;
        }
    }
    return kDecodeOk;
}

// The later scans of a progressive image go on with the record of the first, and so with its tables.
bool obtainEntropyDecoder(DecoderInfo& decoder) {
    if (decoder.scanCount == 0 || !decoder.entropy) decoder.entropy = decoder.memory.make<EntropyDecoder>();
    return decoder.entropy != nullptr;
}

}  // namespace

// The records of earlier progressive scans still point at the table in the slot, so there it is never
// rebuilt.
int DRAVJ_PrepareDerivedTbl(DecoderInfo* decoder, int isDc, uint32_t tableNumber, DerivedTbl** slot,
                            EntropyDecoder* entropy) {
    const DecInfo& owner = *decoder->owner;
    const TableBuilder builder = {.toleratesMissing = decoder->isProgressive(),
                                  .reusesSlot = !decoder->isProgressive(),
                                  .wantsSkipTable = skipsCoefficients(*decoder) ||
                                                    decoder->firstIMcuRow > 0 || owner.regionFlag ||
                                                    (owner.options & KORVO_OPTION_SKIP_TABLES),
                                  .longestSkipCode = AcSkip::kIndexBits};
    return prepareTable(*decoder, builder, isDc ? HuffClass::Dc : HuffClass::Ac, tableNumber, slot, *entropy);
}

int DRAVJ_P_PrepareDerivedTbl(DecoderInfo* decoder, int isDc, uint32_t tableNumber, DerivedTbl** slot,
                              EntropyDecoder* entropy) {
    const TableBuilder builder = {.toleratesMissing = true,
                                  .reusesSlot = false,
                                  .wantsSkipTable = skipsCoefficients(*decoder),
                                  .longestSkipCode = DerivedTbl::kLookAheadBits};
    return prepareTable(*decoder, builder, isDc ? HuffClass::Dc : HuffClass::Ac, tableNumber, slot, *entropy);
}

DecodeResult DRAVJ_SetupScan(DecoderInfo* decoder) {
    if (!obtainEntropyDecoder(*decoder)) return failAt(kSetupScan, 16811, kDecodeFailed);
    if (decoder->regionMode != RegionMode::Clone) return setUpScan(*decoder, nullptr);
    // A clone takes its tables from the kept decoder. Without that decoder's entropy record the
    // setup fails; it does not fall back on building tables.
    const DecoderInfo* kept = decoder->owner->keptDecoder;
    if (!kept || !kept->entropy) return failAt(kSetupScan, 17174, kDecodeFailed);
    return setUpScan(*decoder, kept->entropy);
}

DecodeResult DRAVJ_SetupScanForMidPoint(DecoderInfo* decoder) {
    // Taken before the field is overwritten. The new record starts with clear bit state but shares
    // these tables; if there was no record, the lender is null and tables are built as in an
    // ordinary setup.
    const EntropyDecoder* original = decoder->entropy;
    decoder->entropy = decoder->memory.make<EntropyDecoder>();
    if (!decoder->entropy) return failAt("DRAVJ_SetupScanForMidPoint", 17232, kDecodeFailed);
    return setUpScan(*decoder, original);
}

}  // namespace korvo
