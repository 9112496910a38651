// One plane of samples, as the noise filters take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace korvo::dng {

enum class ArrayType { Uint8 = 1, Uint16 = 2, Uint32 = 3, Float = 4, Double = 5 };

// Owns packed rows. Conversions to integers round, and keep only the low bits of a value that does not fit.
class KorvoDngImageArray {
public:
    // The samples are not cleared.
    KorvoDngImageArray(int width, int height, ArrayType type);
    KorvoDngImageArray(std::unique_ptr<uint8_t[]> data, int width, int height, ArrayType type);

    static size_t getPixelSize(ArrayType type);

    // Converted copies of `width` x `height` samples of `type`.
    static KorvoDngImageArray getDoubleImageArray(const void* data, int width, int height, ArrayType type);
    static KorvoDngImageArray getByteImageArray(const void* data, int width, int height, ArrayType type);

    // Copies an array of bytes; does nothing unless `type` is bytes too.
    void convertBufferFromByte(void* dst, ArrayType type) const;
    // Converts an array of doubles.
    void convertBufferFromDouble(void* dst, ArrayType type) const;

    // Of an array of doubles, remembered once found. The minimum is at most 1e7 and the maximum at least 0.
    double getMinValue();
    double getMaxValue();

    int width() const { return width_; }
    int height() const { return height_; }
    ArrayType type() const { return type_; }

    // `Sample` is the array's type.
    template <typename Sample>
    std::span<Sample> samples() const {
        return {reinterpret_cast<Sample*>(data_.get()), static_cast<size_t>(width_) * height_};
    }

private:
    static constexpr double kUnknown = -1;

    void findRange();

    std::unique_ptr<uint8_t[]> data_;
    int width_;
    int height_;
    ArrayType type_;
    double minimum_ = kUnknown;
    double maximum_ = kUnknown;
};

}  // namespace korvo::dng
