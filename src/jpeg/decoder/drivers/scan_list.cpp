#include "jpeg/decoder/drivers/scan_list.h"

#include <algorithm>
#include <array>
#include <span>

#include "foundation/error.h"
#include "foundation/jpeg_markers.h"
#include "foundation/log.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/header/marker_parser.h"
#include "jpeg/decoder/idct/selection.h"
#include "jpeg/decoder/setup/setup.h"

namespace korvo {
namespace {

constexpr int kMaxPointTransform = 13;

// T.81 G.1.1.1
bool hasValidProgression(const DecoderInfo& scan) {
    const bool validBand =
        scan.Ss == 0 ? scan.Se == 0 : scan.Ss <= scan.Se && scan.Se < kBlockCoefs && scan.compsInScan == 1;
    return validBand && (scan.Ah == 0 || scan.Al == scan.Ah - 1) && scan.Al <= kMaxPointTransform;
}

// The zig-zag positions that a scan sends.
uint64_t bandOf(const ScanInfo& scan) {
    return ((uint64_t(2) << scan.Se) - 1) & ~((uint64_t(1) << scan.Ss) - 1);
}

// A scan adds nothing to the picture when its band lies beyond what the transforms of its components read and
// no later scan that does add to it refines that band, since a refinement needs the whole history of its
// band.
uint32_t scansLeftOut(const DecoderInfo& decoder) {
    std::array<uint64_t, kMaxComponents> wanted{};
    for (int c = 0; c < decoder.numComponents; ++c)
        wanted[c] = (uint64_t(2) << lastPositionRead(decoder, c)) - 1;
    uint32_t leftOut = 0;
    for (int scan = decoder.scanCount - 1; scan >= 0; --scan) {
        const ScanInfo& info = *decoder.scanInfos[scan];
        const uint64_t band = bandOf(info);
        const std::span components(info.components, info.compsInScan);
        if (std::ranges::none_of(components,
                                 [&](const ComponentInfo& c) { return (wanted[c.index] & band) != 0; })) {
            leftOut |= uint32_t(1) << scan;
        } else if (info.Ah != 0) {
            for (const ComponentInfo& component : components) wanted[component.index] |= band;
        }
    }
    return leftOut;
}

// The number of leading scans after which every component has the coefficients that the scale reads to
// their last bit, the refinements of successive approximation included; 0 when the listed ones fall short of
// that, or the scale reads every coefficient.
int scansUpToBand(const DecoderInfo& decoder) {
    if (decoder.onePass || decoder.scaleIndex < kHalfScale || decoder.scaleIndex > kEighthScale) return 0;
    // The corner of coefficients that the transforms of a reduced scale read.
    const uint64_t wanted = (uint64_t(2) << cornerEnd(kBlockSide >> decoder.scaleIndex)) - 1;
    std::array<uint64_t, kMaxComponents> finished{};
    for (int scan = 0; scan < decoder.scanCount; ++scan) {
        const ScanInfo& info = *decoder.scanInfos[scan];
        // A scan whose point transform is 0 sends the last bit of every coefficient of its band.
        if (info.Al != 0) continue;
        for (int position = 0; position < info.compsInScan; ++position)
            finished[info.components[position].index] |= bandOf(info);
        const auto complete = [wanted](uint64_t positions) { return (positions & wanted) == wanted; };
        if (std::all_of(finished.begin(), finished.begin() + decoder.numComponents, complete))
            return scan + 1;
    }
    return 0;
}

// Of the listed scans, those that the whole picture at this scale is made from.
int scansForScale(const DecoderInfo& decoder) {
    const int upToBand = scansUpToBand(decoder);
    return upToBand ? upToBand : decoder.scanCount;
}

bool registerScan(DecoderInfo& decoder) {
    const int scan = decoder.scanCount;
    if (decoder.keepDecoder) {
        decoder.progRegionMaps[scan] = _createEntropyState(&decoder);
        if (!decoder.progRegionMaps[scan]) return false;
    }
    DRAVJ_SetupScanInfo(&decoder, &decoder.scanInfos[scan]);
    if (!decoder.scanInfos[scan]) return false;
    ++decoder.scanCount;
    return true;
}

ScanList endList(const DecoderInfo& decoder, const ScanListPoints& points) {
    if (!points.noTables) return ScanList::Complete;
    // Only the tables that the last scan reads: a file may hold nothing but its DC scans.
    const bool readsDc = decoder.Ss == 0 && decoder.Ah == 0, readsAc = decoder.Ss > 0;
    for (int block = 0; block < decoder.blocksInMcu; ++block) {
        if ((readsDc && !decoder.entropy->blockDcTable[block]) ||
            (readsAc && !decoder.entropy->blockAcTable[block]))
            return failAt(points.operation, *points.noTables, ScanList::Failed);
    }
    return ScanList::Complete;
}

}  // namespace

bool firstScanSuffices(const DecoderInfo& decoder) {
    return decoder.scaleIndex == kEighthScale && !decoder.onePass && decoder.firstScanComps == kAllComponents;
}

bool needsScanList(const DecoderInfo& decoder) {
    if (!decoder.isProgressive()) return false;
    const bool whole = decoder.regionMode == RegionMode::None && !decoder.owner->regionFlag;
    return !(whole && firstScanSuffices(decoder) && decoder.scanCount == 0 && decoder.Se == 0 &&
             decoder.Al == 0);
}

bool allocateCoefficients(DecoderInfo& decoder, const ScanListPoints& points) {
    decoder.coefRowStride = ceilDiv(decoder.imageWidth, decoder.mcuWidth) * decoder.maxHSamp * kBlockCoefs;
    for (int c = 0; c < decoder.numComponents; ++c) {
        decoder.coefComponentStart[c] =
            decoder.memory.makeArray<Coef>(decoder.components[c].vSamp, decoder.coefRowStride);
        if (!decoder.coefComponentStart[c]) {
            setError(KORVO_ERROR_OUT_OF_MEMORY);
            return failAt(points.operation, points.noMemory, false);
        }
    }
    return true;
}

ScanList listScan(DecoderInfo& decoder, const ScanListPoints& points) {
    if (!hasValidProgression(decoder)) return failAt(points.operation, points.badHeader, ScanList::Failed);
    if (!registerScan(decoder)) return failWith(KORVO_ERROR_OUT_OF_MEMORY, ScanList::Failed);
    if (decoder.scanCount == kMaxScans || scansUpToBand(decoder) != 0) return endList(decoder, points);

    DecodeResult status = kDecodeOk;
    const int lastMarker = DRAVJ_ParseNextMarker(&decoder, &status);
    if (status != kDecodeOk) {
        if (decoder.memory.ranOut()) return failWith(KORVO_ERROR_OUT_OF_MEMORY, ScanList::Failed);
        // A truncated image is shown from the scans it has, but not one that runs into another image.
        if (lastMarker == marker::kSof0 && points.secondFrame)
            return failAt(points.operation, *points.secondFrame, ScanList::Failed);
        return endList(decoder, points);
    }
    if (DRAVJ_InitDecBeforeScan(&decoder) == kDecodeOk) return ScanList::Growing;
    setError(KORVO_ERROR_DECODE_FAILED);
    return failAt(points.operation, points.badSetUp, ScanList::Failed);
}

bool listAllScans(DecoderInfo& decoder, const ScanListPoints& points) {
    if (!allocateCoefficients(decoder, points)) return false;
    if (decoder.regionMode == RegionMode::None) {
        ScanList list = ScanList::Growing;
        while (list == ScanList::Growing) list = listScan(decoder, points);
        if (list != ScanList::Complete) return false;
    }
    // An index lists every scan. Regions and parts take those of the whole picture, so that they tile it.
    decoder.scanCount = scansForScale(decoder);
    decoder.scansLeftOut = scansLeftOut(decoder);
    return true;
}

}  // namespace korvo
