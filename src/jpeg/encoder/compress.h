// The step that takes one iMCU row from pixels to coded or stored blocks.
#pragma once

#include "jpeg/encoder/encoder.h"

// Reads the next iMCU row and passes it to one of the two functions below.
KORVO_API int __rav_jpeg_enc_process_image_data(JEInfo* encoder);

// `samples` holds the row pointers of each component. The first form codes, or in a pre-scan counts,
// baseline MCUs. The second stores the blocks of a progressive encode and counts its first scan.
KORVO_API int __rav_jpeg_enc_compress_data(JEInfo* encoder, uint8_t* const* const* samples);
KORVO_API int __rav_jpeg_enc_compress_first_pass(JEInfo* encoder, uint8_t* const* const* samples);

// Transforms and quantises `blockCount` blocks that lie side by side in a component's samples.
KORVO_API void __rav_jpeg_enc_do_forward_dct(JEInfo* encoder, const korvo::encoder::Component* component,
                                             uint8_t* const* rows, JEBlock* blocks, int startRow,
                                             int startColumn, int blockCount);

namespace korvo::encoder {

bool processAllRows(JEInfo& encoder);

}  // namespace korvo::encoder
