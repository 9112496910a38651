/*
 * Builds BMP, GIF and PNG files in memory, appending each part in the order in which the format
 * stores it. BMP and GIF numbers go through appendLe(), and PNG sizes and checksums through its
 * big-endian counterpart. GIF indices become LZW codes, then packed bits, then sub-blocks; PNG
 * rows become one zlib stream, which is then cut into IDAT chunks. The content that write() makes
 * up also comes from public functions such as GifFrame::indices() and randomFilteredRows(), so a
 * test can work out what a file holds.
 */
#include "fixtures.h"

#include <png.h>
#include <zlib.h>

#include "support/picture.h"

namespace korvo::test {
namespace {

// Keeps the low `size` bytes of each value, lowest first, so negative numbers come out in two's
// complement: -5 in four bytes is FB FF FF FF.
void appendLe(Bytes& file, int size, std::initializer_list<int64_t> values) {
    for (const int64_t value : values) {
        for (int i = 0; i < size; ++i) file.push_back(uint8_t(value >> 8 * i));
    }
}

void appendBe32(Bytes& file, uint32_t value) { appendLe(file, 4, {__builtin_bswap32(value)}); }

// Follows the growth of the decoder's table, so that any sequence of codes gets the right widths.
Bytes packCodes(const std::vector<int>& codes) {
    Bytes packed;
    size_t bit = 0;
    int sinceClear = 0;
    for (const int code : codes) {
        // The first code after a clear adds no table entry, hence the max. Later codes add one
        // each, so the 16th code after a clear sees 17 + 15 = 32 and is the first to take 6 bits.
        // Widths stop at 12.
        const int nextFree = GifFile::kEnd + std::max(sinceClear, 1);
        const int width = std::min<int>(std::bit_width(unsigned(nextFree)), 12);
        for (int i = 0; i < width; ++i, ++bit) {
            packed.resize(bit / 8 + 1);
            // Codes fill each byte from its lowest bit and may cross into the next: 16 and then 3,
            // at five bits each, start with the byte 16 + (3 << 5) = 0x70.
            packed.back() |= (code >> i & 1) << bit % 8;
        }
        sinceClear = code == GifFile::kClear ? 0 : sinceClear + 1;
    }
    return packed;
}

// Writes no terminating empty block, so that a frame's `after` can follow its codes; appendFrame()
// adds the terminator.
void appendSubBlocks(Bytes& file, ByteSpan data) {
    constexpr size_t kSize = 23;
    for (size_t i = 0; i < data.size(); i += kSize) {
        const ByteSpan block = data.subspan(i, std::min(kSize, data.size() - i));
        file.push_back(uint8_t(block.size()));
        append(file, block);
    }
}

void appendFrame(Bytes& file, const GifFrame& frame) {
    append(file, frame.before);
    appendLe(file, 1, {0x21, 0xF9, 4, frame.disposal << 2 | (frame.transparentIndex >= 0)});
    // A `transparentIndex` of -1 is stored as 0xFF, which has no effect because the flag written
    // above is then clear.
    appendLe(file, 1, {frame.delay, frame.delay >> 8, frame.transparentIndex, 0, 0x2C});
    appendLe(file, 2, {frame.left, frame.top, frame.width, frame.height});
    // 0x83 announces a local table of 2 << 3 = 16 colours.
    file.push_back((frame.localColors ? 0x83 : 0) | (frame.interlaced ? 0x40 : 0));
    if (frame.localColors) append(file, randomBytes(3 * GifFile::kColors, 7));
    file.push_back(4);

    std::vector<int> literals{GifFile::kClear};
    for (const uint8_t index : frame.indices()) literals.push_back(index);
    literals.push_back(GifFile::kEnd);
    appendSubBlocks(file, packCodes(frame.codes.value_or(literals)));
    appendSubBlocks(file, frame.after);
    file.push_back(0);
}

void appendChunk(Bytes& file, std::string_view type, ByteSpan data) { append(file, pngChunk(type, data)); }

Bytes withDeflated(Bytes head, ByteSpan data) {
    uLongf size = compressBound(data.size());
    Bytes deflated(size);
    // `size` goes in as the worst case and comes out as the length really written.
    compress(deflated.data(), &size, data.data(), data.size());
    append(head, ByteSpan(deflated).first(size));
    return head;
}

}  // namespace

Bytes randomFilteredRows(const PngFile& image) {
    // Indexed by PNG colour type; types 1 and 5 do not exist.
    const int channels = std::array{1, 0, 3, 1, 2, 0, 4}[image.colorType];
    Bytes rows;
    uint32_t count = 0;
    for (int pass = 0; pass < (image.interlaced ? 7 : 1); ++pass) {
        const int width = image.interlaced ? PNG_PASS_COLS(image.width, pass) : image.width;
        const int height = image.interlaced ? PNG_PASS_ROWS(image.height, pass) : image.height;
        // A pass without columns has no rows at all, not even filter bytes, as with the second
        // pass of an image four pixels wide.
        for (int y = 0; y < height && width > 0; ++y) {
            // The count runs on through the passes, giving filters 1, 2, 3, 4, 0 and so on, and
            // varies the bytes of each row.
            rows.push_back(++count % 5);
            append(rows, randomBytes((width * channels * image.depth + 7) / 8, count));
        }
    }
    return rows;
}

void append(Bytes& file, ByteSpan bytes) {
    for (const uint8_t byte : bytes) file.push_back(byte);
}

Bytes BmpFile::write() const {
    const bool os2 = infoSize == 12;
    Bytes info;
    appendLe(info, 4, {infoSize});
    appendLe(info, os2 ? 2 : 4, {width, height});
    appendLe(info, 2, {1, depth});
    if (!os2) appendLe(info, 4, {compression, 0, 0, 0, 0, 0});
    for (const uint32_t mask : masks) appendLe(info, 4, {mask});
    // Only ever grows: a 40-byte header with three masks stays at 52 bytes, while a larger
    // `infoSize` is filled up with zeros and takes the masks inside the header.
    info.resize(std::max<size_t>(info.size(), infoSize));
    if (depth <= 8) append(info, randomBytes((os2 ? 3 : 4) << depth));
    info.resize(info.size() + gap);

    const Bytes pixels =
        data ? *data : randomBytes((std::abs(width) * depth + 31) / 32 * 4 * std::abs(height), 2);
    // Needs the finished `info`, since masks, colour table and gap all move the pixels.
    const int64_t offset = 14 + int64_t(info.size());
    Bytes file = toBytes("BM");
    appendLe(file, 4, {offset + int64_t(pixels.size()), 0, offset});
    append(file, info);
    append(file, pixels);
    return file;
}

Bytes GifFrame::indices() const {
    // Position and width enter the second argument so that frames of one file can differ.
    Bytes values = randomBytes(width * height, left + 3 * top + width);
    for (uint8_t& value : values) value %= GifFile::kColors;
    return values;
}

Bytes GifFile::globalColors() { return randomBytes(3 * kColors, 3); }

Bytes GifFile::write() const {
    Bytes file = toBytes("GIF89a");
    appendLe(file, 2, {width, height});
    appendLe(file, 1, {0x83, kBackground, 0});
    append(file, globalColors());
    for (const GifFrame& frame : frames) appendFrame(file, frame);
    file.push_back(0x3B);
    return file;
}

Bytes pngChunk(std::string_view type, ByteSpan data, std::optional<uint32_t> length) {
    Bytes body = toBytes(type);
    append(body, data);
    Bytes chunk;
    // The checksum covers the type and the real data but not the length, so a false `length`
    // leaves it unchanged.
    appendBe32(chunk, length.value_or(uint32_t(data.size())));
    append(chunk, body);
    appendBe32(chunk, uint32_t(crc32(0, body.data(), uInt(body.size()))));
    return chunk;
}

Bytes PngFile::write() const {
    Bytes header;
    appendBe32(header, width);
    appendBe32(header, height);
    appendLe(header, 1, {depth, colorType, 0, 0, interlaced});
    Bytes file = toBytes("\x89PNG\r\n\x1A\n");
    appendChunk(file, "IHDR", header);
    // A full palette, 48 bytes at depth 4, makes every index valid. It must come before tRNS, and
    // both before IDAT.
    if (colorType == PNG_COLOR_TYPE_PALETTE) appendChunk(file, "PLTE", randomBytes(3 << depth));
    if (!transparency.empty()) appendChunk(file, "tRNS", transparency);

    if (!comment.empty()) {
        appendChunk(file, "zTXt", withDeflated({'C', 0, 0}, comment));
        // After the keyword and its zero come the compression flag 1, method 0, and an empty
        // language and translated keyword.
        appendChunk(file, "iTXt", withDeflated({'C', 0, 1, 0, 0, 0}, comment));
    }
    append(file, before);

    const Bytes data = withDeflated({}, rows ? *rows : randomFilteredRows(*this));
    for (size_t i = 0; i < data.size(); i += chunkSize) {
        appendChunk(file, "IDAT", ByteSpan(data).subspan(i, std::min(chunkSize, data.size() - i)));
    }
    appendChunk(file, "IEND", {});
    return file;
}

}  // namespace korvo::test
