// A quick look at a JPEG's header for its size and for a thumbnail that can be shown before the image.
#pragma once

#include "foundation/jpeg_markers.h"

namespace korvo {

// Values of ThumbnailInfo.kind; TIFF's Compression tag may give any other.
inline constexpr uint32_t kThumbnailTiffStrip = 0;
inline constexpr uint32_t kThumbnailUncompressed = 1;
inline constexpr uint32_t kThumbnailJpeg = 6;
inline constexpr uint32_t kThumbnailResourceJpeg = 7;  // in an APP13 segment

// Nothing here is checked against the file.
struct ThumbnailInfo {
    uint32_t present;
    uint32_t thumbWidth, thumbHeight;
    uint32_t kind;
    uint32_t photometric;
    uint32_t dataLength;
    uint32_t tag104D;
    uint32_t planarConfig;
    uint32_t dataOffset;  // in the source
    uint32_t reserved;
    const uint8_t* dataPointer;  // left to the caller
    uint32_t moreReserved[4];
};

struct FileHeaderInfo {
    uint32_t width, height;
    uint32_t progressive;
    uint32_t reserved[4];
    ThumbnailInfo thumb;
};

// Walks to the first scan, in either mode. It writes only what it finds, so the caller clears `info`.
KORVO_API DecodeResult DRAVJ_ParseFileHeader(StreamContext* stream, int mode, FileHeaderInfo* info);

// Always fails.
KORVO_API DecodeResult DRAVJ_ParseExifThumbnail();

// The size in the SOF0 or SOF2 segment of a file in memory.
KORVO_API DecodeResult DRAVJ_GetJPEGResolution(const uint8_t* file, int32_t size, uint32_t* width,
                                               uint32_t* height);

// The thumbnail of one segment, whose body is at `offset` in the source. Each leaves the record alone when it
// finds none.
void findJfifThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb);
void findExifThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb);
void findResourceThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb);

}  // namespace korvo
