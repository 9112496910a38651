// The bytes that the encoding front ends give back, for the tests that compare them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "bindings/native/samples.h"
#include "support/files.h"

namespace korvo::test {

// The JPEG that `encode(&buffer, &size)` makes in a buffer that it may grow; empty on failure.
inline Bytes encoded(const std::function<int(uint8_t**, int*)>& encode) {
    int size = 64;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    const int result = encode(&buffer, &size);
    return adopt(buffer, result == 1 ? size : 0);
}

// The file that `encode(path)` writes; empty on failure.
inline Bytes written(const std::function<int(const char*)>& encode) {
    const TempFile file;
    return encode(file.path().c_str()) == 1 ? file.read() : Bytes();
}

}  // namespace korvo::test
