/*
 * Takes two-dimensional arrays from the encoder's pool as a table of row pointers over one
 * contiguous block, so callers can index rows while a whole array can still be filled in one pass.
 */
#include "jpeg/encoder/storage.h"

#include <korvo/os.h>

#include <algorithm>

#include "foundation/arithmetic.h"

namespace korvo::encoder {
namespace {

constexpr int kRowMultiple = 16;
constexpr int kMaxArraySide = 1 << 20;

template <class Element>
Element** allocateRows(BlockPool& pool, int length, int rowCount, int* paddedLength) {
    // These limits keep the rounded length within int and the byte count within 64 bits.
    if (length < 1 || length > kMaxArraySide || rowCount < 1 || rowCount > kMaxArraySide) {
        return nullptr;
    }
    // A length of 50 takes 64 elements, and 64 stays 64.
    const int padded = roundUp(length, kRowMultiple);
    const auto count = static_cast<uint64_t>(rowCount);
    auto** rows = static_cast<Element**>(pool.allocate(count * sizeof(Element*)));
    auto* next =
        static_cast<Element*>(pool.allocate(count * static_cast<uint64_t>(padded) * sizeof(Element)));
    // If just one request succeeds, its block stays in the pool until the encoder goes.
    if (!rows || !next) return nullptr;
    for (int row = 0; row < rowCount; ++row, next += padded) rows[row] = next;
    if (paddedLength) *paddedLength = padded;
    return rows;
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo;
using namespace korvo::encoder;

void* __rav_enc_fake_malloc(JEInfo* encoder, uint32_t size) { return encoder->pool.allocate(size); }

void __rav_enc_fake_free(JEInfo* encoder, void* block) { encoder->pool.free(block); }

uint8_t** __rav_jpeg_enc_alloc_sample_arry(JEInfo* encoder, int samplesPerRow, int rows, int* paddedLength) {
    auto** array = allocateRows<uint8_t>(encoder->pool, samplesPerRow, rows, paddedLength);
    if (!array) {
        encoder->failAllocation(__func__, 4065);
        return nullptr;
    }
    // The rows are adjacent, so one fill reaches from the first sample to the end of the last
    // row's padding.
    std::fill(array[0], array[rows - 1] + roundUp(samplesPerRow, kRowMultiple), kCentreSample);
    return array;
}

JEBlock** __rav_jpeg_enc_alloc_block_arry(JEInfo* encoder, int blocksPerRow, int rows, int* paddedLength) {
    auto** array = allocateRows<JEBlock>(encoder->pool, blocksPerRow, rows, paddedLength);
    if (!array) encoder->failAllocation(__func__, 4141);
    return array;
}

JEBlockArray* request_virt_barray(int preZero, int blocksPerRow, int rows, int rowsPerAccess) {
    // This record does not come from the pool, so the encoder does not free it.
    void* memory = ZIRUDEROR_OsMalloc(sizeof(JEBlockArray));
    if (!memory) return nullptr;
    return new (memory) JEBlockArray{nullptr, rows, blocksPerRow, rowsPerAccess, preZero != 0};
}
