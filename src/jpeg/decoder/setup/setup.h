// Making a decoder ready: header, geometry, output stage and first scan. Decoders that these calls answer are
// released with DRAVJ_DeleteDecoderInfo and ZIRUDEROR_OsFree, or by a DecoderPtr.
#pragma once

#include "jpeg/decoder/decoder_info.h"

struct OutputInfo {
    uint32_t imageWidth, imageHeight;  // written by the set-up
    uint8_t* output;                   // null when the cursors are aimed later
    int32_t requestedWidth, requestedHeight;
};

// The whole set-up, from a stream that stands at the image; null on failure. The stream must outlive it.
KORVO_API DecoderInfo* DRAVJ_Initialize(DecInfo* info, StreamContext* stream, OutputInfo* request);
// The same for a clone of the sequential decoder `kept`, whose header, tables and index it borrows.
KORVO_API DecoderInfo* DRAVJ_RegionInitialize(DecInfo* info, StreamContext* stream, OutputInfo* request,
                                              DecoderInfo* kept);
// Whichever of the two suits the handle's kept decoder, made to read its index; null without an index.
KORVO_API DecoderInfo* DRAVJ_GetJpegRegionInfo(DecInfo* info, StreamContext* stream, OutputInfo* request);

// The first half: a decoder that knows the header.
KORVO_API DecoderInfo* DRAVJ_PreInitialize(DecInfo* info, StreamContext* stream);
KORVO_API DecoderInfo* DRAVJ_RegionPreInitialize(DecInfo* info, StreamContext* stream, DecoderInfo* kept);

// The second half: the decoder, or null. A plain decoder is then still the caller's to release, while a clone
// has been released.
KORVO_API DecoderInfo* DRAVJ_PostInitialize(DecInfo* info, OutputInfo* request, DecoderInfo* decoder);
KORVO_API DecoderInfo* DRAVJ_RegionPostInitialize(DecInfo* info, OutputInfo* request, DecoderInfo* clone);

// The step of the second half that follows the geometry. A failure clears the decoder.
KORVO_API korvo::DecodeResult DRAVJ_StartDecompression(DecoderInfo* decoder);

// Prepares the scan whose header was read last, and installs the row decoders. Defined beside those, with the
// drivers, so that set-up does not reach up to them.
KORVO_API korvo::DecodeResult DRAVJ_InitDecBeforeScan(DecoderInfo* decoder);
// The same without building Huffman tables, for a copy of a decoder that is to resume at a midpoint.
KORVO_API korvo::DecodeResult DRAVJ_InitDecBeforeScanForMidPoint(DecoderInfo* decoder);

// Releases the handle's kept decoder, if any: 1, or 0 for null.
KORVO_API int DRAVJ_DestroyJpegInfo(DecInfo* info);
// DRAVJ_DeleteDecoderInfo under another name: what a clone borrows is never its to free.
KORVO_API void DRAVJ_RegionDeleteDecoderInfo(DecoderInfo* clone);
// Does nothing.
KORVO_API void SetMidPoint();

namespace korvo {

// Whether the image's chroma is in a second sequential scan, which a second decoder must read alongside.
inline bool needsSecondDecoder(const DecoderInfo& decoder) {
    return !decoder.isProgressive() && decoder.compsInScan < decoder.numComponents;
}

}  // namespace korvo
