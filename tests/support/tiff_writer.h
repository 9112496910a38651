// Writing TIFF directories, sound or not.
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "dng/container/tiff_types.h"
#include "support/files.h"

namespace korvo::test {

// Appends numbers in one byte order.
struct NumberWriter {
    bool bigEndian = true;
    Bytes bytes;

    NumberWriter& integer(uint64_t value, size_t size);
    // Values of a TIFF field type. Rationals get a denominator that suits them.
    NumberWriter& numbers(uint32_t type, const std::vector<double>& values);
};

struct TiffField {
    uint32_t type = dng::kTypeUndefined;
    std::vector<double> values;
    std::optional<uint32_t> claimedCount;  // written in place of the true one
};

struct TiffDirectory {
    TiffDirectory& set(uint16_t tag, uint32_t type, std::vector<double> values);
    TiffDirectory& setText(uint16_t tag, std::string_view text);
    TiffDirectory& setBytes(uint16_t tag, ByteSpan bytes, uint32_t type = dng::kTypeUndefined);

    std::map<uint16_t, TiffField> fields;
    // What a tag holds the offsets of, unless `fields` has that tag too.
    std::map<uint16_t, std::vector<Bytes>> blocks;
    std::map<uint16_t, std::vector<TiffDirectory>> children;
};

// A file with these directories in its chain. Each comes after all that it points to.
Bytes writeTiff(const std::vector<TiffDirectory>& chain, bool bigEndian = false);

}  // namespace korvo::test
