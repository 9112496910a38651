// Writing the ICC profiles of the standard colour spaces.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dng/base/matrix.h"
#include "dng/base/pcs.h"
#include "dng/color/function_1d.h"

namespace korvo::dng {

struct IccDescription {
    std::string_view name;
    uint32_t size;  // bytes; the profile is padded to it
    KorvoDngXYCoord mediaWhite;
    double gamma;  // 0 tabulates the space's own transfer function instead
};

// An ICC 2.1 display profile (ICC.1:2001-04): gray when `toPcs` has one column, else RGB.
std::vector<uint8_t> buildIccProfile(const IccDescription& description, const KorvoDngMatrix& toPcs,
                                     const KorvoDng1dFunction& encoding);

}  // namespace korvo::dng
