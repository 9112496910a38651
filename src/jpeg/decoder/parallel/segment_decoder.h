// Decoding at 1/8 on several threads, without restart markers to divide the data.
//
// Workers pre-scan segments of the file, each from its first byte, and list the DC differences of the MCUs
// that they believe they read. The decoder goes through the lists in file order, and replays each from where
// it is in step (see entropy/sync_list.h). What no list supplies it reads itself, so a bad pre-scan costs
// only time. Its driver, DRAVJ_Decode_Dualcore_8to1_NoWait, is declared with the row drivers.
#pragma once

#include "jpeg/decoder/drivers/parallel_calls.h"

namespace korvo {

// Its pool task: pre-scans one segment, and then merges what it can unless another thread is doing so.
KORVO_API void scan_n_merge_jpeg(void* segment);

}  // namespace korvo
