// Marker segments (T.81 annex B) and the headers made of them. A writer that finds no room leaves
// the error with the encoder's destination.
#pragma once

#include "jpeg/encoder/encoder.h"

namespace korvo::encoder {

// A baseline header without its EXIF segment is never longer.
inline constexpr int kMaxHeaderSize = 2048;

// SOI and the JFIF segment.
void writeFileStart(JEInfo& encoder);

}  // namespace korvo::encoder

// The whole baseline header, from SOI to SOS.
KORVO_API void __rav_jpeg_enc_make_header(JEInfo* encoder);

// Progressive headers: DQT and SOF2; the DHT segments that the current scan needs, DRI if the
// interval has changed, and SOS.
KORVO_API void kjpeg_write_frame_header(JEInfo* encoder);
KORVO_API void kjpeg_wirte_scan_header(JEInfo* encoder);

// A table that is absent or already sent is skipped.
KORVO_API void __rav_jpeg_enc_write_dqt_marker(JEInfo* encoder, int table);
KORVO_API void __rav_jpeg_enc_write_dht_marker(JEInfo* encoder, int table, int isAc);

KORVO_API void __rav_jpeg_enc_write_sof_marker(JEInfo* encoder, uint16_t code);
KORVO_API void __rav_jpeg_enc_write_sos_marker(JEInfo* encoder);
KORVO_API void __rav_jpeg_enc_write_app0_marker(JEInfo* encoder);

// Segments that no header of ours has. The Adobe segment declares YCbCr, or in its second form no
// colour transform; the APPn writer has nothing to write.
KORVO_API void __rav_jpeg_enc_write_com_marker(JEInfo* encoder);
KORVO_API void __rav_jpeg_enc_write_app14_marker(JEInfo* encoder);
KORVO_API void __rav_jpeg_enc_write_app14_marker_II(JEInfo* encoder);
KORVO_API void __rav_jpeg_enc_write_appn_marker(JEInfo* encoder);

// One and two big-endian values.
KORVO_API void __rav_jpeg_enc_write_2bytes(JEInfo* encoder, uint16_t value);
KORVO_API void __rav_jpeg_enc_write_4bytes(JEInfo* encoder, uint16_t first, uint16_t second);
