/*
 * Holds one plane of samples in a block of bytes and converts between sample types. A type known
 * only at run time is turned into a C++ type in one place, which the conversions and the sample
 * size share. Arrays are filled from raw memory, worked on through their typed samples, and
 * written back to raw memory.
 */
#include "dng/noise/image_array.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "dng/base/rounding.h"
#include "dng/pipeline/pixel_buffer.h"

namespace korvo::dng {
namespace {

// All branches have to return the same type. A value outside the enum is treated as bytes.
template <typename Body>
auto withArrayType(ArrayType type, Body body) {
    switch (type) {
        case ArrayType::Uint16: return body.template operator()<uint16_t>();
        case ArrayType::Uint32: return body.template operator()<uint32_t>();
        case ArrayType::Float: return body.template operator()<float>();
        case ArrayType::Double: return body.template operator()<double>();
        default: return body.template operator()<uint8_t>();
    }
}

template <typename From, typename To>
void convert(const From* from, size_t count, To* to) {
    std::transform(from, from + count, to, [](From value) {
        if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
            // 300.2 is rounded to 300 and then cut to its low eight bits, 44. Casting it straight
            // to a byte would be undefined.
            return static_cast<To>(roundToUint32(value));
        } else {
            return static_cast<To>(value);
        }
    });
}

// `Sample` must match the array's own type, while `type` describes `data`, which has to hold at
// least as many samples as the array.
template <typename Sample>
KorvoDngImageArray filledFrom(KorvoDngImageArray array, const void* data, ArrayType type) {
    const std::span<Sample> samples = array.samples<Sample>();
    withArrayType(type, [&]<typename From>() {
        convert(static_cast<const From*>(data), samples.size(), samples.data());
    });
    return array;
}

std::unique_ptr<uint8_t[]> allocate(int width, int height, size_t sampleBytes) {
    // The bytes of a sample are passed as planes: 100 x 50 doubles ask for 8 planes of one byte,
    // 40000 bytes in all.
    const auto bytesAsPlanes = static_cast<uint32_t>(sampleBytes);
    return std::make_unique_for_overwrite<uint8_t[]>(
        ComputeBufferSize(kTypeByte, {height, width}, bytesAsPlanes, PaddingType::None));
}

}  // namespace

KorvoDngImageArray::KorvoDngImageArray(int width, int height, ArrayType type)
    : KorvoDngImageArray(allocate(width, height, getPixelSize(type)), width, height, type) {}

KorvoDngImageArray::KorvoDngImageArray(std::unique_ptr<uint8_t[]> data, int width, int height, ArrayType type)
    : data_(std::move(data)), width_(width), height_(height), type_(type) {}

size_t KorvoDngImageArray::getPixelSize(ArrayType type) {
    return withArrayType(type, []<typename Sample>() { return sizeof(Sample); });
}

KorvoDngImageArray KorvoDngImageArray::getDoubleImageArray(const void* data, int width, int height,
                                                           ArrayType type) {
    return filledFrom<double>({width, height, ArrayType::Double}, data, type);
}

KorvoDngImageArray KorvoDngImageArray::getByteImageArray(const void* data, int width, int height,
                                                         ArrayType type) {
    return filledFrom<uint8_t>({width, height, ArrayType::Uint8}, data, type);
}

void KorvoDngImageArray::convertBufferFromByte(void* dst, ArrayType type) const {
    if (type == ArrayType::Uint8) std::ranges::copy(samples<uint8_t>(), static_cast<uint8_t*>(dst));
}

void KorvoDngImageArray::convertBufferFromDouble(void* dst, ArrayType type) const {
    const std::span<double> values = samples<double>();
    withArrayType(type, [&]<typename To>() { convert(values.data(), values.size(), static_cast<To*>(dst)); });
}

double KorvoDngImageArray::getMinValue() {
    // One search finds both ends, so asking for the maximum next costs no second one. A negative
    // minimum looks like an unknown one and is searched for again, with the same result.
    if (minimum_ < 0) findRange();
    return minimum_;
}

double KorvoDngImageArray::getMaxValue() {
    if (maximum_ < 0) findRange();
    return maximum_;
}

void KorvoDngImageArray::findRange() {
    // An empty array therefore reports 1e7 and 0. NaN loses each comparison and is passed over.
    constexpr double kLargestMinimum = 1e7;
    double lowest = kLargestMinimum;
    double highest = 0;
    for (const double value : samples<double>()) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    minimum_ = lowest;
    maximum_ = highest;
}

}  // namespace korvo::dng
