// The EXIF segment of a baseline header.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

namespace korvo::encoder {

// The bytes that __rav_jpeg_enc_write_app1_marker asks of the destination; 0 if it will write nothing.
size_t exifSegmentSize(const ExifInfo* exif);

}  // namespace korvo::encoder

// Writes the segment for the encoder's EXIF record, if it has one. A thumbnail that would take the segment
// past its 16-bit length is left out; texts that do so fail the encode.
KORVO_API void __rav_jpeg_enc_write_app1_marker(JEInfo* encoder);

// Writes the TIFF structure, without the thumbnail's bytes that must follow it, and returns its size. The
// caller sees to the room: 1 KiB more than the record's texts is enough.
KORVO_API uint32_t __rav_CreateExif(uint8_t* tiff, const ExifInfo* exif);
