// DecoderInfo, the state of one JPEG decode. One thread at a time uses it.
#pragma once

#include <korvo/jpeg_decode.h>

#include "foundation/dec_info.h"
#include "foundation/input_source.h"
#include "foundation/stream_cursor.h"
#include "jpeg/decoder/frame.h"
#include "jpeg/decoder/work_memory.h"

// Releases all that a decoder owns and clears it; the caller then frees the record with ZIRUDEROR_OsFree.
// May be repeated. Null is ignored.
KORVO_API void DRAVJ_DeleteDecoderInfo(DecoderInfo* decoder);

namespace korvo {

struct EntropyDecoder;
struct HuffTable;
struct MainRowBuffer;
struct McuSyncInfo;
struct RegionGrid;
struct ScanInfo;
struct StripState;
struct UpsamplerState;

enum class RegionMode {
    None,
    Indexed,  // a kept decoder whose index is complete, or a progressive decoder that reads such an index
    Clone,    // a sequential decoder that borrows the kept decoder's tables and index
};

inline constexpr int kIdctSlots = 29;
inline constexpr int kAllComponents = -1;      // a value of firstScanComps
inline constexpr int kThreeEighths = 3;        // the scaleNumerator of the 3/8 path
inline constexpr int kRangeLimitCentre = 128;  // transforms index the range-limit tables from this entry

struct CoefController {
    int mcuCounter, mcuRowOffset;  // column and row of the MCU that failed
    int mcuRowsPerIMcu;
    iMcuDecodeFunc iMcuDecoder;
    PartialiMcuDecodeFunc partialIMcuDecoder;
};

struct ColorConverter {
    ConvertFunc convert;
    WriteOutput1to1Func writeFused;  // null when upsampling and conversion are separate
};

// The frame and its tables, which are the same for every decoder of an image.
struct FrameState {
    FrameInfo frameInfo;
    ColorSpace colorSpace;
    int imageWidth, imageHeight;
    int numComponents;
    ComponentInfo components[kMaxComponents];
    int maxHSamp, maxVSamp;
    int mcuWidth, mcuHeight;  // of an iMCU, in image pixels
    int iMcuRows;
    QuantTable* quantTables[kMaxTables];
    HuffTable* dcHuffTables[kMaxTables];
    HuffTable* acHuffTables[kMaxTables];
    int firstScanComps;  // components of the first scan, or kAllComponents

    bool isProgressive() const { return frameInfo.process == Process::Progressive; }
    // Whether the image ends inside an iMCU, on the right or at the bottom.
    bool isRagged() const {
        return imageWidth % (kBlockSide * maxHSamp) != 0 || imageHeight % (kBlockSide * maxVSamp) != 0;
    }

    // Decoders that share buffers or scans must agree on this. Reading a header twice does not see to that: a
    // file can be replaced, and a forged one can hold a frame before its SOI.
    bool hasShapeOf(const FrameState& other) const;
};

// How the image is scaled and sized. Each stage feeds the next:
// image -> scaled (by the transforms) -> source (cropped) -> placed (resampled) -> on the requested canvas.
struct OutputGeometry {
    int scaleIndex;
    int scaleNumerator;  // 1, or kThreeEighths with kEighthScale
    int scaleFactor;     // 2^scaleIndex, or 3 on the 3/8 path
    bool onePass;        // subsampled components get larger transforms in place of upsampling
    int scaledWidth, scaledHeight;

    int cropX, cropY;
    int sourceWidth, sourceHeight;

    bool oneToOne;                  // no resampling
    int outputWidth, outputHeight;  // before the crop
    int placedWidth, placedHeight;

    uint32_t rotation;                    // KORVO_OPTION_ROTATE_..., applied last
    int requestedWidth, requestedHeight;  // the canvas, as the caller sees it
};

// Where the next output row goes. All steps are in bytes; rotation makes them negative or exchanges them.
struct OutputCursors {
    uint8_t* outPlane0;  // packed pixels, or Y
    uint8_t* outPlane1;  // Cr
    uint8_t* outPlane2;  // Cb, or the interleaved chroma
    ptrdiff_t pixelStep, rowStep, chromaRowStep;
    // Where the first pixel lies in its chroma sample of the buffer, across and down: 0, or 1 when it is the
    // second pixel that the sample covers.
    int chromaColumnPhase, chromaRowPhase;
    bool firstChromaRowShared;              // with the row above the window, which stores it
    int chromaColumnsLeft, chromaRowsLeft;  // samples that the buffer holds from the chroma cursors on
    bool padsLastPair;  // YUYV: the luma of a row's last pixel goes into the rest of its pair too
};

// Pixels of the window that the buffer does not hold. They complete the chroma pairs of a region whose edge
// lies inside a pair of the picture, so that the region takes the whole picture's chroma.
struct PairMargin {
    int left, right, top;
};

// Every field that may be copied. No pointer here owns what it points at: that is in the work memory of this
// decoder, or of one that outlives it.
struct DecoderState : FrameState, ScanParameters, OutputGeometry, OutputCursors {
    // The request
    DecInfo* owner;
    KorvoCheckFn checkFn;  // may be null
    PixelFormat pixelFormat;
    int decodeMode;
    bool keepDecoder;  // this decoder is building the region index, and writes no pixels
    RegionMode regionMode;
    bool settlesForHalf;  // data that fails after half the rows leaves the rest flat, as in the last rows

    // The input
    InputIO* io;
    StreamContext* stream;

    // The current scan
    ComponentInfo* scanComponents[kMaxComponents];
    int mcusPerRow, mcuRows;
    int blocksInMcu;
    uint8_t mcuMembership[kMaxBlocksInMcu];
    EntropyDecoder* entropy;
    uint32_t unreadMarker;
    uint32_t eobRun;

    // A progressive image: its scans, and one iMCU row of coefficients
    int scanCount;
    ScanInfo* scanInfos[kMaxScans];
    uint32_t scansLeftOut;  // a bit for each scan that adds nothing to the picture at the decode's scale
    Coef* coefComponentStart[kMaxComponents];
    int coefRowStride;  // coefficients between the block rows of a component

    Coef* dcSums;  // at 1/16: one sum for each block of each pair of MCU columns

    // Progress through the image
    int iMcuRowCounter;                   // the iMCU row that is decoded next
    int mcuRow, mcuRowInIMcu, mcuColumn;  // published before each MCU; mcuRow counts iMCU rows
    int curOutputRow;                     // the row of the scaled image that is handed on next
    int progressRow;                      // rows written

    // The part of the picture to produce: all of it, a region, or the band of one thread
    Rect window;        // in the placed picture
    Rect sourceWindow;  // the pixels of the scaled image that the window is made from
    PairMargin pairMargin;
    int firstIMcuRow;  // the first that sourceWindow touches

    StripState* strips;  // null unless the picture is decoded in strips

    // The region index
    int snapshotGroup;  // MCU columns between snapshots
    RegionGrid* regionMap;
    RegionGrid* progRegionMaps[kMaxScans];
    int regionMapScan;

    // Segment-parallel decoding: the list that a pre-scan fills, or that the decoder follows
    McuSyncInfo* syncList;
    int syncCapacity, syncCount, syncCursor;
    bool syncMode;  // searching the list for the decoder's own state
    bool jumpMode;  // replaying it

    // The stages that set-up installed
    CoefController coefController;
    McuDecodeFunc regionMcuDecoder, firstMcuDecoder, mcuDecoder;  // of one-pass decoding
    uint8_t keptCoefs[kMaxComponents];  // zig-zag positions that one pass keeps, by position in the scan
    IdctFunc idctSlots[kIdctSlots];
    IdctFunc edgeIdctSlots[kMaxComponents];
    const uint8_t* rangeLimit;     // clamps; valid from -256 to 1151
    const uint8_t* rangeLimitAlt;  // the same for the transforms of every component but the first
    MainRowBuffer* rowBuffer;
    UpsamplerState* upsampler;
    ColorConverter colorConverter;
    int fusedLayout;        // rows that the fused writer stores in a call; 0 without one
    bool outputSuppressed;  // rows are consumed without being written
};

void destroyDecoder(DecoderInfo* decoder);
using DecoderPtr = Owned<DecoderInfo, destroyDecoder>;

// A cleared decoder that is bound to nothing; null when memory runs out.
DecoderPtr newDecoder();

// A copy that borrows all that `original` points at, and owns nothing yet. Null when memory runs out.
DecoderPtr borrowDecoder(const DecoderInfo& original);

// Makes `decoder` read from `stream`.
void bindStream(DecoderInfo& decoder, StreamContext& stream);

}  // namespace korvo

struct DecoderInfo : korvo::DecoderState {
    korvo::WorkMemory memory;
    korvo::InputPtr ownedSource;             // of a decoder that cannot share its owner's position
    std::unique_ptr<korvo::Pass> ownedPass;  // when the decoder outlives the call that made it

    // A sequential image whose luma and chroma are in two scans: the second scan's handle and decoder.
    korvo::DecInfoPtr secondDecInfo;
    korvo::DecoderPtr secondDecoder;
};

namespace korvo {

// Moves on to the next iMCU row.
inline RowResult finishIMcuRow(DecoderInfo& decoder) {
    decoder.mcuRow = ++decoder.iMcuRowCounter;
    return decoder.iMcuRowCounter < decoder.iMcuRows ? kRowDone : kLastRowDone;
}

// The row of the scaled image at which an iMCU row begins.
inline int scaledRowOf(const DecoderInfo& decoder, int iMcuRow) {
    return iMcuRow * decoder.mcuHeight * decoder.scaleNumerator >> decoder.scaleIndex;
}

// Below 1/8 it takes several iMCU rows to fill the row buffer once.
inline int iMcuRowsPerFetch(const DecoderInfo& decoder) {
    return decoder.scaleIndex > kEighthScale ? 1 << (decoder.scaleIndex - kEighthScale) : 1;
}
inline int scaledRowsPerFetch(const DecoderInfo& decoder) {
    return scaledRowOf(decoder, iMcuRowsPerFetch(decoder));
}

// What the transforms of a component, by frame index, are given to clamp with.
inline const uint8_t* idctRangeLimit(const DecoderInfo& decoder, int component) {
    return (component == 0 ? decoder.rangeLimit : decoder.rangeLimitAlt) + kRangeLimitCentre;
}

}  // namespace korvo
