#include "formats/bmp/header.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "formats/common/reading.h"
#include "foundation/byte_reader.h"
#include "foundation/log.h"
#include "foundation/owning.h"

namespace korvo::formats::bmp {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kOs2InfoSize = 12;
constexpr uint32_t kWindowsInfoSize = 40;
constexpr uint32_t kHeaderSize = kFileHeaderSize + kWindowsInfoSize;
constexpr int kMaxColors = 256;
constexpr size_t kColorSize = 4;
constexpr size_t kOs2ColorSize = 3;

// Bit fields with alpha (6) give a fourth mask, which does not matter here: alpha is never read.
enum Compression : uint32_t { kNone = 0, kRle8 = 1, kBitFields = 3, kAlphaBitFields = 6 };

using RgbWords = std::array<uint32_t, 3>;

struct BitFields {
    RgbWords masks;
    RgbWords shifts;
};

constexpr BitFields kFields555{{0x7C00, 0x03E0, 0x001F}, {1, 1, 0}};
constexpr BitFields kFields565{{0xF800, 0x07E0, 0x001F}, {0, 0, 0}};
constexpr BitFields kFields444{{0x0F00, 0x00F0, 0x000F}, {4, 3, 1}};
constexpr RgbWords kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

bool isReadable(const InputIO& source) {
    switch (source.type) {
        case KORVO_SOURCE_MEMORY: return source.source != nullptr;
        case KORVO_SOURCE_PATH:
        case KORVO_SOURCE_STDIO:
        case KORVO_SOURCE_CALLBACKS: return true;
        default: return false;
    }
}

bool refuseRowSize() {
    KORVO_LOG_INFO(kTagJpeg, "DRAVI_BMP_Initialize : lineBytes is zero");
    return false;
}

// All zero, which no layout uses, when the file ends early.
RgbWords readMasks(InputIO& source) {
    uint8_t bytes[sizeof(RgbWords)];
    if (readAt(source, kHeaderSize, bytes, sizeof bytes) != sizeof bytes) return {};
    return {loadLe32(bytes), loadLe32(bytes + 4), loadLe32(bytes + 8)};
}

bool chooseBitFields(BMPDecoderInfo& state, const RgbWords& masks) {
    for (const BitFields& fields : {kFields555, kFields565, kFields444}) {
        if (fields.masks != masks) continue;
        state.redMask = masks[0];
        state.greenMask = masks[1];
        state.blueMask = masks[2];
        state.redShift = fields.shifts[0];
        state.greenShift = fields.shifts[1];
        state.blueShift = fields.shifts[2];
        return true;
    }
    return false;
}

// The table is whatever lies between the headers and the pixels; the count in the header is too
// often wrong to be used. Pixels that start before the first entry would be read from the table itself,
// and every colour would be black: such a file is refused.
bool readColorTable(BMPDecoderInfo& state, uint32_t infoSize) {
    state.colorTable = Buffer<uint8_t>::zeroed(kMaxColors * kColorSize).release();
    if (!state.colorTable) return false;

    const size_t entrySize = infoSize == kOs2InfoSize ? kOs2ColorSize : kColorSize;
    const uint64_t offset = uint64_t{kFileHeaderSize} + infoSize;
    if (state.dataOffset < offset + entrySize) return false;
    state.colorCount =
        static_cast<uint16_t>(std::min<uint64_t>((state.dataOffset - offset) / entrySize, kMaxColors));

    uint8_t stored[kMaxColors * kColorSize];
    const size_t size = state.colorCount * entrySize;
    if (readAt(*state.source, offset, stored, size) != size) return false;
    for (size_t i = 0; i < state.colorCount; ++i) {
        std::memcpy(state.colorTable + i * kColorSize, stored + i * entrySize, entrySize);
    }
    return true;
}

// Masks that each take a whole byte of a 32-bit pixel, in any order; each byte is shifted down to be read.
bool chooseByteFields(BMPDecoderInfo& state, const RgbWords& masks) {
    RgbWords shifts{};
    for (size_t i = 0; i < masks.size(); ++i) {
        if (masks[i] == 0) return false;
        shifts[i] = static_cast<uint32_t>(std::countr_zero(masks[i]));
        if (shifts[i] % 8 != 0 || masks[i] != uint32_t{0xFF} << shifts[i]) return false;
    }
    if (shifts[0] == shifts[1] || shifts[1] == shifts[2] || shifts[0] == shifts[2]) return false;
    state.redMask = masks[0];
    state.greenMask = masks[1];
    state.blueMask = masks[2];
    state.redShift = shifts[0];
    state.greenShift = shifts[1];
    state.blueShift = shifts[2];
    return true;
}

bool readColorModel(BMPDecoderInfo& state, uint32_t infoSize, uint32_t compression) {
    const bool bitFields = compression == kBitFields || compression == kAlphaBitFields;
    switch (state.bitsPerPixel) {
        case 1:
        case 4:
        case 8: return !bitFields && readColorTable(state, infoSize);
        case 16: return chooseBitFields(state, bitFields ? readMasks(*state.source) : kFields555.masks);
        case 24: return !bitFields || readMasks(*state.source) == kMasks888;
        case 32: return chooseByteFields(state, bitFields ? readMasks(*state.source) : kMasks888);
        default: return true;
    }
}

}  // namespace

bool parseHeaders(BMPDecoderInfo& state) {
    uint8_t header[kHeaderSize];
    if (!isReadable(*state.source)) return false;
    if (readAt(*state.source, 0, header, kHeaderSize) != kHeaderSize) return false;
    if (header[0] != 'B' || header[1] != 'M') return false;

    state.dataOffset = loadLe32(header + 10);
    const uint32_t infoSize = loadLe32(header + 14);
    uint32_t compression = kNone;
    if (infoSize == kOs2InfoSize) {
        state.width = loadLe16(header + 18);
        state.height = loadLe16(header + 20);
        state.bitsPerPixel = loadLe16(header + 24);
    } else if (infoSize >= kWindowsInfoSize) {
        state.width = static_cast<int32_t>(loadLe32(header + 18));
        state.height = static_cast<int32_t>(loadLe32(header + 22));
        state.bitsPerPixel = loadLe16(header + 28);
        compression = loadLe32(header + 30);
    } else {
        return refuseRowSize();
    }

    if (state.width < 0 || state.height == INT32_MIN) return false;
    state.topDown = state.height < 0;
    if (state.topDown) state.height = -state.height;
    if (rowSize(state) == 0) return refuseRowSize();
    if (rowSize(state) > INT32_MAX || state.height == 0) return false;

    // Other codings, run lengths of nibbles among them, would be painted as rows of noise.
    if (compression != kNone && compression != kRle8 && compression != kBitFields &&
        compression != kAlphaBitFields) {
        return false;
    }
    state.runLength = compression == kRle8;
    return readColorModel(state, infoSize, compression);
}

std::optional<StoredPicture> storedPicture(InputIO& source) {
    constexpr int kQuarteredDepth = 32;
    BMPDecoderInfo state{};
    state.source = &source;
    const bool parsed = parseHeaders(state);
    std::free(state.colorTable);
    if (!parsed) return {};

    // Runs may end anywhere; what they leave out is as the whole picture has it.
    const int32_t height = state.height;
    if (state.runLength) return StoredPicture{true, 0, height};
    // A source of unknown size is taken to hold every row.
    const int64_t data = source.size > 0 ? int64_t{source.size} - state.dataOffset : INT64_MAX;
    const auto held = static_cast<int32_t>(
        std::clamp<int64_t>(data / static_cast<int64_t>(rowSize(state)), 0, int64_t{height}));
    const bool quartered = state.bitsPerPixel == kQuarteredDepth;
    return state.topDown ? StoredPicture{quartered, 0, held}
                         : StoredPicture{quartered, height - held, height};
}

}  // namespace korvo::formats::bmp
