// Finding the JPEG preview inside a raw file that is built on TIFF.
#include "foundation/jpeg_markers.h"
#include "foundation/log.h"
#include "jpeg/decoder/header/exif_reader.h"

namespace korvo {
namespace {

constexpr uint16_t kSubIfds = 0x014A;
constexpr uint16_t kJpegInterchangeFormat = 0x0201;

// Directories may point at each other, so the walk visits only so many.
constexpr int kMaxDirectories = 16;

class PreviewSearch {
public:
    PreviewSearch(DecInfo& info, StreamContext& stream, uint32_t size, bool littleEndian)
        : info_(info),
          cursor_(stream),
          size_(std::min<uint32_t>(size, INT32_MAX)),
          littleEndian_(littleEndian) {}

    // Answers the offset of the next directory, or 0.
    uint32_t walk(uint32_t directory) {
        ByteReader header = read(directory, TiffView::kCountSize);
        const uint32_t count = header.u16();
        if (!header.ok() || ++visited_ > kMaxDirectories) return failAt("DRAVJ_ReadTiffIFDInfo", __LINE__, 0);
        for (uint32_t index = 0; index < count; ++index) {
            ByteReader entry = read(TiffView::entryOffset(directory, index), TiffView::kEntrySize);
            const uint16_t tag = entry.u16();
            entry.skip(sizeof(TiffType));
            const uint32_t values = entry.u32();
            const uint32_t value = entry.u32();
            if (!entry.ok()) return failAt("DRAVJ_ReadTiffIFDInfo", __LINE__, 0);
            if (tag == kJpegInterchangeFormat && value < size_)
                info_.jpegOffset = static_cast<int32_t>(value);
            // A single offset lies in the entry itself. Past the last visit a walk would only fail, but
            // each try would cost a seek away and back, so a directory of such entries is just read through.
            if (tag == kSubIfds && visited_ < kMaxDirectories)
                walk(values == 1 ? value : read(value, TiffView::kOffsetSize).u32());
        }
        return read(TiffView::entryOffset(directory, count), TiffView::kOffsetSize).u32();
    }

private:
    // Valid until the next read; empty when the bytes cannot be had.
    ByteReader read(uint32_t offset, uint32_t length) {
        const auto start = static_cast<int32_t>(offset);
        const bool inFile = uint64_t{offset} + length <= size_;
        const uint8_t* bytes =
            inFile && (cursor_.offset() == start || cursor_.seek(start)) ? cursor_.take(length) : nullptr;
        return TiffView({bytes, bytes ? length : 0}, littleEndian_).at(0);
    }

    DecInfo& info_;
    Cursor cursor_;
    uint32_t size_;
    bool littleEndian_;
    int visited_ = 0;
};

}  // namespace

uint32_t DRAVJ_ReadTiffIFDInfo(DecInfo* info, StreamContext* stream, uint32_t directory, uint32_t size,
                               int littleEndian) {
    return PreviewSearch(*info, *stream, size, littleEndian).walk(directory);
}

int DRAVJ_ReadTiffInfo(DecInfo* info, StreamContext* stream, uint32_t size) {
    if (size < TiffView::kHeaderSize) return failAt(__func__, __LINE__, 0);
    const uint8_t* header = Cursor(*stream).take(TiffView::kHeaderSize);
    if (!header) return failAt<int>(__func__, __LINE__, kDecodeFailed);
    const auto tiff = TiffView::byOrderMark({header, TiffView::kHeaderSize});
    if (!tiff || !tiff->hasMagic() || tiff->firstDirectory() >= size) return failAt(__func__, __LINE__, 0);
    DRAVJ_ReadTiffIFDInfo(info, stream, tiff->firstDirectory(), size, tiff->littleEndian());
    return 1;
}

}  // namespace korvo
