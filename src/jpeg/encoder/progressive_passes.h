// The passes of a progressive encode. Each scan is walked twice over the stored coefficients: once
// to count its symbols, and once to write them with tables fitted to those counts.
#pragma once

#include "jpeg/encoder/encoder.h"

namespace korvo::encoder {

// Writes the frame header and every scan, once all rows have been through the input pass.
bool writeProgressiveScans(JEInfo& encoder);

}  // namespace korvo::encoder

KORVO_API void kjpeg_init_c_master_control(JEInfo* encoder);

// Starts the pass that the master names; an output pass begins with its headers.
KORVO_API int kjpeg_prepare_for_pass(JEInfo* encoder);

// Counts or writes one iMCU row of the current scan.
KORVO_API int __rav_jpeg_enc_compress_output(JEInfo* encoder);

// Ends the current pass and moves the master to the next.
KORVO_API int kjpeg_finish_pass_master(JEInfo* encoder);

// Frees the coder and the stored coefficients ahead of the rest of the encoder.
KORVO_API void kjpeg_enc_release_prog_info(JEInfo* encoder);
