// WBMP's integers: groups of seven bits, most significant first, with the top bit of a byte set
// when another follows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace korvo::formats::wbmp {

// Takes an integer, wrapped to 32 bits, off the front of `bytes`. Empty when it runs past their end.
std::optional<int32_t> takeMultibyte(std::span<const uint8_t>& bytes);

}  // namespace korvo::formats::wbmp
