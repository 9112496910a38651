// The readers of EXIF, thumbnails and TIFF previews, on any bytes.
#include "fuzz_input.h"
#include "jpeg/decoder/header/exif_reader.h"
#include "jpeg/decoder/header/file_header.h"

using namespace korvo;

namespace {

using ExifPtr = Owned<ExifInfo, DRAVJ_DestroyExifInfo>;

// The block is whatever follows the first order mark, and the input chooses the directory.
void readDirectories(fuzz::FuzzInput& input) {
    const ByteSpan file = input.file();
    // Finds the first II or MM. Without one the mark is the end of the file and the block is
    // empty, which is why its size is tested before its first byte is read.
    const auto mark =
        std::ranges::adjacent_find(file, [](int a, int b) { return a == b && (a == 'I' || a == 'M'); });
    const ByteSpan block(mark, file.end());
    const auto size = static_cast<uint32_t>(block.size());
    const bool littleEndian = size > 0 && block[0] == 'I';

    const ExifPtr exif(allocateRecord<ExifInfo>().release());
    // Hung on the EXIF record, as no other owner here holds it.
    exif->gps = allocateRecord<ExifGpsInfo>().release();
    // The offset may lie beyond the block, such as 1000 in a block of 100 bytes, and the reader
    // has only the size to tell.
    DRAVJ_ReadExifIFDInfo(block.data(), input.between(0, 1023), size, littleEndian, exif.get());
    DRAVJ_ReadGpsIFDInfo(block.data(), input.between(0, 1023), size, littleEndian, exif->gps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const DecInfoPtr info = input.open(KORVO_PIXEL_RGBA8888, 0);
    if (!info) return 0;
    const auto length = static_cast<int32_t>(size);

    const ExifPtr fromFile(DRAVJ_CreatExifInfo(info.get()));
    // The reader starts after the first two bytes, and the test keeps its length above zero.
    if (size > 2) ExifPtr(DRAVJ_CreatExifInfoUseExifBuffer(data + 2, length - 2)).reset();
    readDirectories(input);

    Pass pass(*info->source);
    FileHeaderInfo header = {};
    // Each reader that shares this pass has to start at the beginning, so the cursor is put back
    // before each.
    pass.cursor().seek(0);
    DRAVJ_ParseFileHeader(&pass.stream(), kModeHeader, &header);
    DRAVJ_GetJPEGResolution(data, length, &header.width, &header.height);

    pass.cursor().seek(0);
    DRAVJ_ReadTiffInfo(info.get(), &pass.stream(), length);
    // Whatever the preview reader found, the offset it leaves must lie inside the file.
    fuzz::require(info->jpegOffset >= 0 && info->jpegOffset < length);
    return 0;
}
