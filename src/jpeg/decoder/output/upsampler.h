// The output stage of a decode: from the sample rows of one iMCU row to the caller's pixels.
//
// A row group is `maxVSamp` rows of the scaled image. Chroma is replicated, never interpolated, so
// no group depends on its neighbours and a decode may start at any iMCU row.
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/output/sample_points.h"

namespace korvo {

// Brings one row group of a component to full resolution, over the columns of `sourceWindow`.
// It fills the rows that `*colorRows` lists, or points it at `input` when nothing is to be done.
using Upsample = void(DecoderInfo* decoder, const ComponentInfo* component, uint8_t** input,
                      uint8_t*** colorRows);
using UpsampleFunc = Upsample*;

// The samples of the current iMCU row. Rows span the whole image, in whole MCUs, and every block
// lies at its true column, whatever part of the image is wanted.
struct MainRowBuffer {
    bool bufferFull;      // the row drivers' own: the iMCU row is not used up yet
    int rowGroupsAvail;   // row groups in an iMCU row
    int rowGroupCounter;  // those handed on so far; the row drivers zero it for each iMCU row
    uint8_t** sampleArrays[kMaxComponents];
};

// Upright rows that wait to be rotated into the output together. Stored one by one, each pixel of a
// quarter-turned row would touch a cache line and a page of its own.
struct HeldRows {
    uint8_t* pixels;
    int capacity, count;
    int width;
    uint8_t* corner;  // where the first pixel of the first row goes
};

struct UpsamplerState {
    uint8_t hExpand[kMaxComponents];
    uint8_t vExpand[kMaxComponents];
    int nextRowOut;                      // next row of the current group; 0 starts a new group
    int rowGroupHeight[kMaxComponents];  // sample rows of each component in a group
    uint8_t** colorBuf[kMaxComponents];  // the current group at full resolution
    UpsampleFunc method[kMaxComponents];

    // The resamplers' work.
    uint32_t* columnSums;         // by source column, over the rows that the next output row samples
    uint32_t* accumulator;        // by output pixel, over its four samples
    ColumnTable columnTables[2];  // the left and right points, or the middles alone

    // The writers' work rows, each as wide as the window.
    uint8_t* pixelRows[3];   // the three channels of an output row
    uint8_t* ycbcrRows[3];   // the same after conversion from RGB
    uint8_t* chromaRows[2];  // its Cb and Cr at the width that the pixel format stores
    HeldRows held;
};

// Hands on again the row, or fused group, that was handed on last. A caller that moves `window` down the
// picture gets from this the rows that those samples give to the new window.
void repeatLastRows(DecoderInfo& decoder);

// Chooses each component's block size, transform and upsampler, installs the fused writer where
// one serves, and allocates the stage's rows. Fails when memory is short or a component's
// resolution does not divide the image's.
KORVO_API DecodeResult DRAVJ_InitUpsampler(DecoderInfo* decoder);

// Hands on the next rows of the iMCU row, which start at `curOutputRow`, and adds their number to
// `*outRowCounter`: up to `outRowsAvail`, but always a whole row group with a fused writer.
// Rows outside the window are consumed without output.
KORVO_API void DRAVJ_SetupUpsample(DecoderInfo* decoder, SampleRows outputRows, uint32_t* outRowCounter,
                                   uint32_t outRowsAvail);

// Consumes rows as the separate path of DRAVJ_SetupUpsample does, but converts none.
KORVO_API void DRAVJ_SkipRowUpsample(DecoderInfo* decoder, SampleRows outputRows, uint32_t* outRowCounter,
                                     uint32_t outRowsAvail);

KORVO_API Upsample DRAVJ_DoFullsizeUpsample;
KORVO_API Upsample DRAVJ_DoH2V1Upsample;
KORVO_API Upsample DRAVJ_DoH2V2Upsample;
KORVO_API Upsample __DRAVJ_DoH2V2Upsample;
KORVO_API Upsample DRAVJ_DoIntegralUpsample;

// `rows` 16-byte-aligned rows of at least `width` samples, all 128; null when memory is short. They belong to
// the decoder, and are freed with it alone. Stores 0 through `flag` if given.
KORVO_API uint8_t** DRAVJ_AllocSampleArry(DecoderInfo* decoder, uint32_t width, uint32_t rows,
                                          uint32_t* flag);

}  // namespace korvo
