// The first step of every decode of a handle: a pass of its own over the source.
#pragma once

#include <memory>

#include "foundation/dec_info.h"
#include "foundation/stream_cursor.h"

namespace korvo {

// A pass that stands at the handle's image; null, with the failure logged, when there can be none.
std::unique_ptr<Pass> openPass(DecInfo& info, const char* operation, int noMemoryPoint, int seekPoint);

}  // namespace korvo
