// Writers of small BMP, GIF and PNG files, with the oddities that no tool will produce.
#pragma once

#include <optional>
#include <vector>

#include "support/files.h"

namespace korvo::test {

void append(Bytes& file, ByteSpan bytes);

struct BmpFile {
    int width = 0;
    int height = 0;  // negative for a top-down file
    int depth = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;
    uint32_t infoSize = 40;
    size_t gap = 0;             // bytes between the colour table and the pixels
    std::optional<Bytes> data;  // random rows by default

    // The colour table is random, but the same in every file of one depth.
    Bytes write() const;
};

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int disposal = 1;
    int transparentIndex = -1;
    int delay = 0;
    bool interlaced = false;
    bool localColors = false;
    Bytes before;                           // stands between the previous block and this frame
    std::optional<std::vector<int>> codes;  // by default, those of indices()
    Bytes after;                            // a further sub-block of image data

    // Random, and in the order stored.
    Bytes indices() const;
};

// Every colour table has 16 entries, and the minimum code size is 4.
struct GifFile {
    static constexpr int kColors = 16;
    static constexpr int kClear = 16;
    static constexpr int kEnd = 17;
    static constexpr int kBackground = 5;

    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames;

    static Bytes globalColors();
    Bytes write() const;
};

// With its checksum; `length` may claim more or less than `data` holds.
Bytes pngChunk(std::string_view type, ByteSpan data, std::optional<uint32_t> length = {});

// The filtered rows are random bytes, under each of the five filters in turn.
struct PngFile {
    int width = 0;
    int height = 0;
    int colorType = 6;
    int depth = 8;
    bool interlaced = false;
    size_t chunkSize = 1000;    // of each IDAT chunk
    Bytes transparency;         // the tRNS chunk, if any
    std::optional<Bytes> rows;  // replaces the filtered rows
    Bytes comment;              // compressed into a zTXt and an iTXt chunk, if any
    Bytes before;               // stands as it is between the other chunks and the image data

    Bytes write() const;
};

// The rows of `image`, each after its filter's number, as write() makes them.
Bytes randomFilteredRows(const PngFile& image);

}  // namespace korvo::test
