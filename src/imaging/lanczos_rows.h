// The convolution of the Lanczos resampler.
#pragma once

#include <korvo/imaging/lanczos.h>

#include <cstddef>

namespace korvo::imaging {

// Makes the rows of `strip`, in images whose rows are the given numbers of bytes apart.
void resampleRows(const LanczosStrip& strip, ptrdiff_t sourcePitch, ptrdiff_t outputPitch);

}  // namespace korvo::imaging
