/*
 * Opens the source of a stream, serves file reads through a small window, and converts stored
 * numbers of any TIFF type to the type a caller asks for. Reads go through GET, which checks the
 * range and the allowance before any byte is copied and moves the position only afterwards. The
 * window code relies on that check and does none of its own. Values of the other numeric types
 * pass through double, while rationals are kept as stored where the signs allow it.
 */
#include "dng/container/stream.h"

#include <korvo/os.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>

#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/container/tiff_types.h"
#include "foundation/log.h"
#include "foundation/regular_file.h"

namespace korvo::dng {
namespace {

// The INT32_MAX limit also keeps sums such as start + size in getFileData from wrapping in 32
// bits.
uint32_t checkedLength(uint64_t length) {
    if (length > INT32_MAX) ThrowBadFormat("Stream is too long");
    return static_cast<uint32_t>(length);
}

struct Decimal {
    double numerator;
    int32_t denominator;
};

// `value` over a power of ten: four decimals, or fewer where they would take the numerator past seven digits.
Decimal toDecimal(double value) {
    constexpr double kEnoughDigits = 1000000;
    constexpr int32_t kFinestDenominator = 10000;
    Decimal decimal = {value, 1};
    while (std::abs(decimal.numerator) < kEnoughDigits && decimal.denominator < kFinestDenominator) {
        decimal.numerator *= 10;
        decimal.denominator *= 10;
    }
    return decimal;
}

// Differing signs mean a negative value, which becomes 0/1; -3/-2 becomes 3/2. The magnitude is
// taken in 64 bits because that of INT32_MIN does not fit in an int32_t.
KorvoDngUrational toUnsigned(const KorvoDngSrational& value) {
    if ((value.numerator < 0) != (value.denominator < 0)) return {0, 1};
    const auto magnitude = [](int64_t part) { return static_cast<uint32_t>(std::abs(part)); };
    return {magnitude(value.numerator), magnitude(value.denominator)};
}

}  // namespace

// A null buffer gets length 0, so a read of one byte or more fails the range check before the
// pointer is used.
KorvoDngStream::KorvoDngStream(const char* buffer, uint32_t length)
    : mBuffer(buffer), mSourceLength(buffer ? checkedLength(length) : 0) {}

KorvoDngStream::KorvoDngStream(const std::string& path) : KorvoDngStream(openKeptFile(path.c_str())) {}

KorvoDngStream::KorvoDngStream(std::FILE* file) {
    if (!file) {
        // errno still has to be that of the failed open, so nothing that could change it may come
        // before this test.
        Throw_dng_error(errno == ENOMEM ? KORVO_DNG_ERROR_MEMORY : KORVO_DNG_ERROR_OPEN_FILE, nullptr,
                        "KorvoDngStream::KorvoDngStream");
    }
    // Ownership is taken before the length is measured, so the errors below still close the file.
    mFile.reset(file, [](std::FILE* open) { ZIRUDEROR_CloseFile(open); });
    const long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (length < 0) Throw_dng_error(KORVO_DNG_ERROR_READ_FILE);
    mSourceLength = checkedLength(static_cast<uint64_t>(length));
}

void KorvoDngStream::failPastEnd(uint64_t size) const {
    KORVO_LOG_ERROR(kLogTag, "size : %d mPosition : %d mBufferSize %d", static_cast<int>(size),
                    static_cast<int>(getPosition()), static_cast<int>(mSourceLength));
    ThrowBadFormat("Stream Buffer Overflow Error");
}

void KorvoDngStream::failOverAllowance() { ThrowBadFormat("Directories overlap too much"); }

void KorvoDngStream::readFile(void* destination, uint32_t size) {
    // Copies share the handle, so its own position means nothing.
    if (std::fseek(mFile.get(), static_cast<long>(mPosition), SEEK_SET) != 0 ||
        std::fread(destination, 1, size, mFile.get()) != size) {
        Throw_dng_error(KORVO_DNG_ERROR_READ_FILE);
    }
}

void KorvoDngStream::getFileData(void* destination, uint32_t size) {
    // Large reads go straight to the destination and leave the window as it was.
    if (size >= kWindowSize) return readFile(destination, size);
    const uint32_t start = getPosition();
    if (start < mWindowStart || start + size > mWindowEnd) {
        // Near the end the window is shorter: at 9000 in a source of 10000 bytes it holds 1000. It
        // still covers the request, whose range GET has checked.
        const uint32_t windowLength = std::min(mSourceLength - start, kWindowSize);
        mWindowStart = mWindowEnd = start;  // stays empty if the read fails
        readFile(mWindow.data(), windowLength);
        mWindowEnd += windowLength;
    }
    std::memcpy(destination, &mWindow[start - mWindowStart], size);
}

std::vector<uint8_t> KorvoDngStream::getBlock(uint64_t offset, uint32_t size) {
    if (size == 0) return {};
    mPosition = offset;
    // Checked before the allocation, so an oversized count from the file fails without reserving
    // memory.
    requireAvailable(size);
    std::vector<uint8_t> block(size);
    GET(block.data(), size);
    return block;
}

float KorvoDngStream::get_FLOAT() { return std::bit_cast<float>(get_UINT32()); }
double KorvoDngStream::get_DOUBLE() { return std::bit_cast<double>(getUnsigned<uint64_t>()); }

double KorvoDngStream::getTagValue_DOUBLE(uint32_t type) {
    switch (type) {
        case kTypeByte: return get_UINT8();
        case kTypeShort: return get_UINT16();
        case kTypeLong:
        case kTypeIfd: return get_UINT32();
        // The cast restores the sign of the raw byte: 0xFF is -1 here, not 255.
        case kTypeSByte: return static_cast<int8_t>(get_UINT8());
        case kTypeSShort: return static_cast<int16_t>(get_UINT16());
        case kTypeSLong: return static_cast<int32_t>(get_UINT32());
        case kTypeRational: return getRational<uint32_t>().getReal64();
        case kTypeSRational: return getRational<int32_t>().getReal64();
        case kTypeFloat: return get_FLOAT();
        case kTypeDouble: return get_DOUBLE();
        default: return 0;
    }
}

// A double holds every 32-bit integer exactly, so integers lose nothing on the way.
uint32_t KorvoDngStream::getTagValue_UINT32(uint32_t type) { return roundToUint32(getTagValue_DOUBLE(type)); }
int32_t KorvoDngStream::getTagValue_INT32(uint32_t type) { return roundToInt32(getTagValue_DOUBLE(type)); }

KorvoDngUrational KorvoDngStream::getTagValue_urational(uint32_t type) {
    if (type == kTypeRational) return getRational<uint32_t>();
    if (type == kTypeSRational) return toUnsigned(getRational<int32_t>());
    if (type != kTypeFloat && type != kTypeDouble) return {getTagValue_UINT32(type), 1};
    const double value = getTagValue_DOUBLE(type);
    // Written as a negated test so that NaN also ends up as 0/1.
    if (!(value > 0)) return {0, 1};
    const Decimal decimal = toDecimal(value);
    return {roundToUint32(decimal.numerator), static_cast<uint32_t>(decimal.denominator)};
}

KorvoDngSrational KorvoDngStream::getTagValue_srational(uint32_t type) {
    if (type == kTypeSRational) return getRational<int32_t>();
    // Every type but SRATIONAL takes the decimal route, so an unsigned 1/3 becomes 3333/10000.
    const Decimal decimal = toDecimal(getTagValue_DOUBLE(type));
    return {roundToInt32(decimal.numerator), decimal.denominator};
}

}  // namespace korvo::dng
