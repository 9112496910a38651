/*
 * Completes a partial block by repeating its last unit; `rest` must hold at least one unit.
 */
#include "imaging/blocks.h"

namespace korvo::imaging {

void padBlock(std::span<const uint8_t> rest, size_t unitBytes, std::span<uint8_t> block) {
    std::memcpy(block.data(), rest.data(), rest.size());
    for (size_t i = rest.size(); i < block.size(); ++i) block[i] = block[i - unitBytes];
}

}  // namespace korvo::imaging
