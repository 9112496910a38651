// The steps beneath DRAVJ_CreatExifInfo, and the readers of the directories that it does not visit. A `block`
// is TIFF data of `size` bytes, from whose start all offsets count.
#pragma once

#include <korvo/exif.h>

#include "jpeg/decoder/header/tiff_view.h"

namespace korvo {

struct ExifField {
    uint16_t tag;
    TiffType type;
    uint32_t count;
    uint32_t byteLength;
    uint32_t value;  // a single number of 16 or 32 bits, or else the offset of the data
};

// Find the EXIF segment of the JPEG at which the cursor stands, and read it: 1, or 0 when there is none.
KORVO_API int DRAVJ_GetExifInfo(StreamContext* stream, ExifInfo* exif);
KORVO_API int DRAVJ_GetTiffInfo(StreamContext* stream, ExifInfo* exif);

// Reads the orientation: 1, or 0 when the block has no TIFF header.
KORVO_API int DRAVJ_ReadExifInfo(const uint8_t* block, uint32_t unused, uint32_t size, ExifInfo* exif);

// Answers 1, or 0 for an entry of an unknown type or with data outside the block.
KORVO_API int DRAVJ_ReadExifField(const uint8_t* block, uint32_t entry, uint32_t size, int littleEndian,
                                  ExifField* field);

// Each reads one directory, and answers the offset of the next, or 0.
KORVO_API uint32_t DRAVJ_Read0thIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size,
                                        int littleEndian, ExifInfo* exif);
KORVO_API uint32_t DRAVJ_ReadExifIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size,
                                         int littleEndian, ExifInfo* exif);
KORVO_API uint32_t DRAVJ_ReadGpsIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size,
                                        int littleEndian, ExifGpsInfo* gps);

// Point the handle's jpegOffset at the JPEG preview of a TIFF file, searching the first directory and its
// first sub-directories. The first answers 1, 0 for a file that is not TIFF, or kDecodeFailed for one that
// cannot be read; the second the offset of the next directory, or 0.
KORVO_API int DRAVJ_ReadTiffInfo(DecInfo* info, StreamContext* stream, uint32_t size);
KORVO_API uint32_t DRAVJ_ReadTiffIFDInfo(DecInfo* info, StreamContext* stream, uint32_t directory,
                                         uint32_t size, int littleEndian);

}  // namespace korvo
