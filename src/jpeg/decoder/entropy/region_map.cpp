/*
 * Sizes, allocates, addresses and frees the snapshot grids, and answers size queries about scans.
 * A grid gets its width from mcusPerRow and snapshotGroup, and snapshotCell() divides by the same
 * snapshotGroup, so the group must not change while a grid is in use. A sequential image uses one
 * grid, a progressive one a grid for each scan, chosen by regionMapScan.
 */
#include "jpeg/decoder/entropy/region_map.h"

#include <numeric>

#include "jpeg/decoder/entropy/entropy_state.h"
#include "jpeg/decoder/entropy/scan_info.h"

namespace korvo {
namespace {

constexpr int kLargestSnapshotGroup = 16;

void releaseGrid(DecoderInfo& decoder, RegionGrid*& grid) {
    if (grid) decoder.memory.release(grid->cells);
    decoder.memory.release(std::exchange(grid, nullptr));
}

}  // namespace

EntropyState* snapshotCell(const DecoderInfo& decoder) {
    const RegionGrid* grid =
        decoder.isProgressive() ? decoder.progRegionMaps[decoder.regionMapScan] : decoder.regionMap;
    if (!grid) return nullptr;
    // A lone component has vSamp MCU rows in an iMCU row: with vSamp 2, iMCU row 3 and inner row 1
    // give grid row 7.
    const int rowsPerIMcu = decoder.compsInScan == 1 ? decoder.scanComponents[0]->vSamp : 1;
    const int row = decoder.mcuRow * rowsPerIMcu + decoder.mcuRowInIMcu;
    const int column = decoder.mcuColumn / decoder.snapshotGroup;
    return row < grid->rows && column < grid->columns ? &grid->cells[row * grid->columns + column] : nullptr;
}

int chooseSnapshotGroup(int restartInterval, int mcusPerRow) {
    if (restartInterval == 0 || restartInterval == mcusPerRow) return kLargestSnapshotGroup;
    // An interval of 10 gives groups of 10, and one of 24 gives gcd(24, 16) = 8.
    return restartInterval < kLargestSnapshotGroup ? restartInterval
                                                   : std::gcd(restartInterval, kLargestSnapshotGroup);
}

}  // namespace korvo

using namespace korvo;

RegionGrid* _createEntropyState(DecoderInfo* decoder) {
    // The extra column holds a partial last group: 100 MCUs in groups of 16 need cells 0 to 6.
    const int columns = decoder->mcusPerRow / decoder->snapshotGroup + 1;
    auto* cells = decoder->memory.makeArray<EntropyState>(decoder->mcuRows, columns);
    return cells ? decoder->memory.makeCopy(RegionGrid{cells, decoder->mcuRows, columns}) : nullptr;
}

void _deleteEntropyState(DecoderInfo* decoder) { releaseGrid(*decoder, decoder->regionMap); }

void _deleteEntropyStateForProg(DecoderInfo* decoder) {
    for (RegionGrid*& grid : decoder->progRegionMaps) releaseGrid(*decoder, grid);
}

uint32_t DRAVJ_GetSnapshotNumber(DecoderInfo* decoder, int32_t scans) {
    uint32_t rows = 0;
    for (const ScanInfo* scan : std::span(decoder->scanInfos, std::clamp(scans, 0, decoder->scanCount))) {
        rows += scan->compsInScan > 1 ? 1 : decoder->components[scan->scanCompIndex].vSamp;
    }
    return rows;
}

uint32_t DRAVJ_GetCurrentSnapshotNumber(DecoderInfo* decoder) {
    return DRAVJ_GetSnapshotNumber(decoder, decoder->scanCount);
}

uint32_t DRAVJ_GetMcuSampleWidth(DecoderInfo* decoder) {
    const bool loneBlockOfSubsampledImage = decoder->numComponents == 3 && decoder->maxHSamp == 2 &&
                                            decoder->maxVSamp != 1 && decoder->blocksInMcu == 1;
    if (decoder->regionMode == RegionMode::None || !loneBlockOfSubsampledImage) return decoder->mcuWidth;
    // For an image 100 pixels wide with 16-pixel MCUs, 112 is shared out: a component with 13
    // blocks in a row gets 8 pixels each, one with 7 blocks gets 16.
    return roundDown(decoder->imageWidth + decoder->mcuWidth, decoder->mcuWidth) / decoder->mcusPerRow;
}

int32_t DRAVJ_GetGCD(int32_t a, uint32_t b) {
    return static_cast<int32_t>(std::gcd(int64_t{a}, int64_t{static_cast<int32_t>(b)}));
}
