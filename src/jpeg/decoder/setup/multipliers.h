// Turning quantisation tables into the multipliers that the transforms read.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Fills the component's dequantTable from its quantisation table. Without that table it falls back on the one
// numbered like the component, and then on a typical one.
void prepareMultipliers(const DecoderInfo& decoder, ComponentInfo& component);

}  // namespace korvo
