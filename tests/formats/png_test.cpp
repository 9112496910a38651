/*
 * Checks the PNG decoder and its region reader: colours, scaling, damaged files and the memory and
 * input they use. PngFile builds the images, decodePng reads whole pictures, and PngRegions builds
 * an index once and then serves rectangles from it. Colours are checked against ImageMagick, while
 * scaled, cropped and cut images are compared with pixels picked from a full decode, so they rely
 * on that one being right. The last tests call the row-level functions directly; there libpng
 * reports errors by a jump, so a jump target must be set before the calls.
 */
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "decoding.h"
#include "fixtures.h"
#include "formats/png/reader.h"
#include "foundation/byte_reader.h"

namespace korvo::test {
namespace {

using Indices = std::vector<int>;

Picture plain(const PngFile& file) { return decodePng(file.write(), file.width, file.height).picture; }

// Builds the expected result of scaling from lists of source columns and rows, so that a test
// states which pixels are chosen instead of repeating the decoder's arithmetic.
Picture picked(const Picture& picture, const Indices& columns, const Indices& rows) {
    return draw(int(columns.size()), int(rows.size()),
                [&](int x, int y) { return pixelOf(picture, columns[x], rows[y]); });
}

// Every colour type at every depth, with and without a tRNS chunk.
std::vector<PngFile> everyLayout(int width, int height) {
    std::vector<PngFile> files;
    // Every second file added is interlaced, which covers both row orders without doubling the
    // list.
    const auto add = [&](int colorType, std::initializer_list<int> depths, const Bytes& transparency = {}) {
        for (const int depth : depths) {
            files.push_back({width, height, colorType, depth, files.size() % 2 == 1, 97, transparency});
        }
    };
    add(PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16});
    add(PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8}, {0, 1});
    add(PNG_COLOR_TYPE_RGB, {8, 16});
    add(PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8});
    // Depth 1 is left out because its palette has at most two entries, too few for three alpha
    // values.
    add(PNG_COLOR_TYPE_PALETTE, {2, 4, 8}, {128, 0, 7});
    add(PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16});
    add(PNG_COLOR_TYPE_RGB_ALPHA, {8, 16});
    return files;
}

TEST(Png, EveryLayoutEqualsImageMagickPremultiplied) {
    for (const PngFile& layout : everyLayout(21, 13)) {
        SCOPED_TRACE(testing::Message() << "type " << layout.colorType << ", depth " << layout.depth);
        const Bytes file = layout.write();
        saveFuzzSeed("png", file);
        // The reference is converted once and premultiplied before it is put into each format:
        // RGB565 has no alpha, so transparency must already be in the colours.
        const Picture expected = premultiplied(reference("png", file, 21, 13));
        for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565}) {
            const Decoded decoded = decodePng(file, 21, 13, 1, format);
            EXPECT_EQ(decoded.result, 1);
            EXPECT_TRUE(samePixels(decoded.picture, inFormat(expected, format)));
        }
    }
}

// Only the key's own samples are transparent, not others that share their high bytes.
TEST(Png, ASixteenBitKeyMatchesOnAllItsBits) {
    // Four pixels after the filter byte: the key itself, two that share only its high bytes, and
    // one that differs from it in the last bit of blue. Only the first may become transparent; the
    // others all keep 12 56 9A, the high bytes of their samples.
    const Bytes rgb =
        PngFile{.width = 4,
                .height = 1,
                .colorType = PNG_COLOR_TYPE_RGB,
                .depth = 16,
                .transparency = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
                .rows = Bytes{0,    0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x12, 0xFF, 0x56, 0xFF, 0x9A, 0xFF,
                              0x12, 0x00, 0x56, 0x00, 0x9A, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBD}}
            .write();
    const Bytes grey = PngFile{.width = 4,
                               .height = 1,
                               .colorType = PNG_COLOR_TYPE_GRAY,
                               .depth = 16,
                               .transparency = {0x12, 0x34},
                               .rows = Bytes{0, 0x12, 0x34, 0x12, 0xFF, 0x12, 0x00, 0x13, 0x34}}
                           .write();
    const Bytes opaque{0x12, 0x56, 0x9A, 0xFF};
    Bytes rgba(4, 0);
    for (int i = 0; i < 3; ++i) append(rgba, opaque);
    EXPECT_EQ(decodePng(rgb, 4, 1).picture.pixels, rgba);
    const Bytes bgra{0, 0, 0, 0, 0x9A, 0x56, 0x12, 0xFF, 0x9A, 0x56, 0x12, 0xFF, 0x9A, 0x56, 0x12, 0xFF};
    EXPECT_EQ(decodePng(rgb, 4, 1, 1, KORVO_PIXEL_BGRA8888).picture.pixels, bgra);
    // Regions go through a row reader of their own, so the key is checked there as well.
    EXPECT_EQ(PngRegions(rgb, KORVO_PIXEL_BGRA8888).decode(0, 0, 4, 1).picture.pixels, bgra);

    const Bytes greys{0, 0, 0, 0, 0x12, 0x12, 0x12, 0xFF, 0x12, 0x12, 0x12, 0xFF, 0x13, 0x13, 0x13, 0xFF};
    EXPECT_EQ(decodePng(grey, 4, 1).picture.pixels, greys);
    EXPECT_EQ(PngRegions(grey).decode(0, 0, 4, 1).picture.pixels, greys);
}

TEST(Png, ScalesByChoosingRowsAndColumns) {
    const struct {
        // The lists name the source column and row that each output pixel shows, and their lengths
        // give the requested size.
        int width, height, sampleSize;
        Indices columns, rows;
    } cases[] = {
        // Each cell takes its middle column and its last row, the last cell too, whether the image fills it
        // or ends in it, when the last row and column of the image stand in.
        {10, 10, 1, {1, 5, 8}, {1, 4, 6, 9}},
        {11,
         10,
         3,
         {1, 4, 7, 10},
         {2, 5, 8}},  // rounded down: a cell the image goes on past takes its last row
        {3, 10, 4, {1}, {3, 7, 9}},
        {5, 5, 2, {1, 3, 4}, {1, 3, 4}},  // rounded up
        {6, 6, 2, {1, 3, 5}, {1, 3, 5}},
        {16, 16, 8, {4, 12}, {7, 15}},
        {16, 17, 8, {4, 12}, {7, 15, 16}},
        {10, 10, 2, {1, 5, 8}, {1, 4, 6, 9}},   // not the sampled size, so resampled
        {3, 2, 4, {0, 1, 2}, {0, 1}},           // its own size
        {2, 2, 1, {0, 0, 1, 1, 1}, {0, 1, 1}},  // enlarged
    };
    // In the first case columns are (x * 10 + 5) / 3 = 1, 5, 8 and rows (y + 1) * 10 / 4 - 1 = 1,
    // 4, 6, 9. With a sample size of 2, five columns give 1, 3 and then 5, which is past the end,
    // so that column 4 stands in.
    for (const auto& c : cases) {
        // Interlacing changes the order in which rows arrive but must not change which of them are
        // chosen.
        for (const bool interlaced : {false, true}) {
            const PngFile file{.width = c.width, .height = c.height, .interlaced = interlaced};
            const Picture expected = picked(plain(file), c.columns, c.rows);
            for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
                const Decoded decoded =
                    decodePng(file.write(), expected.width, expected.height, c.sampleSize, format);
                EXPECT_TRUE(samePixels(decoded.picture, inFormat(expected, format)))
                    << c.width << " by " << c.sampleSize;
            }
        }
    }
}

TEST(Png, DamagedImagesDeliverWhatCameFirstFinished) {
    // Cut inside a chunk of the last pass, which holds the odd rows, after the bytes of row 5.
    const PngFile interlaced{.width = 8, .height = 8, .interlaced = true, .chunkSize = 10};
    Bytes file = interlaced.write();
    file.erase(file.end() - 100, file.end());
    const Picture full = plain(interlaced);
    // Only row 7 is lost: the even rows were complete before the last pass, and of the odd ones 1,
    // 3 and 5 had arrived.
    const Picture expected = draw(8, 8, [&](int x, int y) { return y == 7 ? Pixel{} : pixelOf(full, x, y); });
    EXPECT_TRUE(samePixels(decodePng(file, 8, 8).picture, expected));
    // Halving takes the second row of each pair, hence only rows from the damaged pass, and the
    // lost row 7 must come out as zeros here too.
    EXPECT_TRUE(samePixels(decodePng(file, 4, 4, 2, KORVO_PIXEL_RGB565).picture,
                           inFormat(picked(expected, {1, 3, 5, 7}, {1, 3, 5, 7}), KORVO_PIXEL_RGB565)));

    // The error comes only after the last row.
    const PngFile unchecked{8, 8};
    file = unchecked.write();
    // Fourteen bytes are the 12 of the end chunk and two of the image data's CRC, so all pixels
    // are still there.
    file.erase(file.end() - 14, file.end());
    EXPECT_TRUE(samePixels(decodePng(file, 8, 8).picture, plain(unchecked)));

    // Two rows are declared but only one is supplied, a red pixel. Red in RGB565 is 0xF800, stored
    // low byte first, and the missing row is zero.
    const Bytes short565 =
        decodePng(PngFile{.width = 1, .height = 2, .rows = Bytes{0, 255, 0, 0, 255}}.write(), 1, 2, 1,
                  KORVO_PIXEL_RGB565)
            .picture.pixels;
    EXPECT_EQ(short565, (Bytes{0, 0xF8, 0, 0}));
}

// Counts what a decode takes from its buffer.
size_t bytesRead = 0;
// Counts the bytes asked for and leaves the copying to kpng_read_fn. The counter is a global
// because libpng's read callback has a fixed signature, so a test must reset it before each
// decode.
void countingRead(png_structp png, uint8_t* dst, size_t length) {
    bytesRead += length;
    kpng_read_fn(png, dst, length);
}

// Zeros past the last row deflate a thousandfold; a decode reads none of them, at any sample size. The file
// stays within what the fuzz target is given.
TEST(Png, ReadsNoImageDataPastTheLastRow) {
    constexpr size_t kExtraZeros = 60 << 20;
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        // Deflate shrinks at best about 1032 to 1, so the added 60 MB still take some 60000 bytes,
        // spread over several chunks of this size. A decoder can thus stop at a chunk long before
        // the end.
        PngFile image{.width = 16, .height = 16, .interlaced = interlaced, .chunkSize = 8192};
        image.rows = randomFilteredRows(image);
        // Written before the zeros are added, so it holds the same picture with nothing after it
        // and serves as the reference.
        const Bytes sound = image.write();
        image.rows->resize(image.rows->size() + kExtraZeros);
        const Bytes file = image.write();
        saveFuzzSeed("png", file);
        for (const int sampleSize : {1, 2}) {
            const int side = 16 / sampleSize;
            const GuardedBuffer bytes(file);
            bytesRead = 0;
            const Decoded decoded = decodeInto(side, side, KORVO_PIXEL_RGBA8888, [&](uint8_t* out) {
                return decodeKPNG(reinterpret_cast<const char*>(bytes.data()), bytes.size(), countingRead,
                                  out, side, side, sampleSize, KORVO_PIXEL_RGBA8888);
            });
            EXPECT_EQ(decoded.result, 1);
            EXPECT_TRUE(samePixels(decoded.picture, decodePng(sound, side, side, sampleSize).picture));
            EXPECT_LT(bytesRead, file.size() / 4) << "of " << file.size();
        }
    }
}

// The file with the last byte of its image data changed, which is the last of the zlib checksum.
Bytes withWrongChecksum(Bytes file) {
    // The end is moved back by one so that the literal's closing zero is not searched for. Only
    // the first such chunk is found, so the image data must be in a single one for its last byte
    // to be that of the checksum.
    const auto type = std::search(file.begin(), file.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    const auto offset = static_cast<size_t>(type - file.begin());
    const uint32_t length = loadBe32(&file[offset - 4]);
    file[offset + 4 + length - 1] ^= 1;
    // The chunk's CRC covers its type and its data, hence 4 + length. It is renewed so that the
    // zlib checksum is the only thing wrong with the file.
    const uint32_t crc = crc32(0, &file[offset], 4 + length);
    // Stores the CRC with its high byte first: i = 0 puts the low byte in the last place.
    for (int i = 0; i < 4; ++i) file[offset + 8 + length - 1 - i] = uint8_t(crc >> 8 * i);
    return file;
}

// Rows that damage leaves undecoded are transparent black, whatever the buffer held; those decoded are kept.
TEST(Png, DamageKeepsEveryDecodedRowAndClearsTheRest) {
    const PngFile image{.width = 8, .height = 4, .chunkSize = 100000};
    const Bytes sound = image.write();
    Bytes badFilter = randomFilteredRows(image);
    // A row takes 1 + 8 * 4 = 33 bytes, so byte 66 is the filter of the third row. PNG defines
    // filters 0 to 4, and 5 makes that row undecodable.
    badFilter[2 * (1 + 8 * 4)] = 5;
    const Bytes twoRows(badFilter.begin(), badFilter.begin() + 2 * (1 + 8 * 4));
    const struct {
        const char* name;
        Bytes file;
        int rowsKept;
    } cases[] = {
        {"wrong checksum", withWrongChecksum(sound), 4},
        {"filter 5 on the third row", PngFile{.width = 8, .height = 4, .rows = badFilter}.write(), 2},
        {"data that end after two rows", PngFile{.width = 8, .height = 4, .rows = twoRows}.write(), 2},
    };
    for (const auto& c : cases) {
        for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565}) {
            SCOPED_TRACE(testing::Message() << c.name << ", format " << format);
            const Picture whole = decodePng(sound, 8, 4, 1, format).picture;
            Picture expected = whole;
            const size_t rowSize = whole.pixels.size() / 4;
            std::fill(expected.pixels.begin() + c.rowsKept * rowSize, expected.pixels.end(), 0);
            // A fill and its complement differ in every bit, so a byte the decoder leaves
            // untouched cannot equal the expected one in both runs.
            for (const uint8_t fill : {kUnwritten, uint8_t(~kUnwritten)}) {
                const GuardedBuffer bytes(c.file), out(whole.pixels.size(), fill);
                // The result stays 1 in spite of the damage, so a caller learns of lost rows only
                // from the cleared pixels.
                EXPECT_EQ(decodeKPNG(reinterpret_cast<const char*>(bytes.data()), bytes.size(), kpng_read_fn,
                                     out.data(), 8, 4, 1, format),
                          1);
                EXPECT_TRUE(sameBytes(out.bytes(), expected.pixels)) << "over " << int(fill);
            }
        }
    }
}

// The file cut after `dataBytes` bytes of its image data, and the CRC of the chunk they end in if they end
// one.
Bytes cutInsideImageData(const Bytes& file, size_t dataBytes) {
    // Walks the chunks from behind the 8-byte signature, taking the data of each image chunk off
    // the count. With chunks of 10 bytes and a count of 25, two pass whole and the third is cut
    // after 5.
    size_t position = 8;
    while (position + 8 <= file.size()) {
        const uint32_t length = loadBe32(&file[position]);
        if (std::equal(&file[position + 4], &file[position + 8], "IDAT")) {
            if (dataBytes < length) return Bytes(file.begin(), file.begin() + position + 8 + dataBytes);
            // A cut that falls on the end of a chunk keeps its CRC: 12 bytes are the length, the
            // type and the CRC around the data.
            if (dataBytes == length) return Bytes(file.begin(), file.begin() + position + 12 + length);
            dataBytes -= length;
        }
        position += 12 + length;
    }
    return file;
}

// How many whole rows, filter byte included, zlib makes of the first `dataBytes` bytes of a stream.
int wholeRows(const Bytes& rows, size_t dataBytes, size_t rowSize) {
    uLongf size = compressBound(rows.size());
    Bytes deflated(size);
    // The count holds for a PngFile only as long as its write() compresses the same rows to the
    // same stream as this call does.
    compress(deflated.data(), &size, rows.data(), rows.size());
    z_stream stream{};
    inflateInit(&stream);
    Bytes inflated(rows.size());
    stream.next_in = deflated.data();
    stream.avail_in = uInt(std::min<size_t>(dataBytes, size));
    stream.next_out = inflated.data();
    stream.avail_out = uInt(inflated.size());
    // The sync flush makes zlib hand out all that the shortened input can yield, instead of
    // waiting for more.
    inflate(&stream, Z_SYNC_FLUSH);
    inflateEnd(&stream);
    // Division drops a row that was only begun: 200 bytes at 81 a row are two whole rows.
    return int(stream.total_out / rowSize);
}

// A cut inside one chunk that claims more than the input holds keeps the rows before it, as a cut between
// chunks does: reads are bounded by the input, not by the claim.
TEST(Png, ACutInsideOneChunkKeepsTheRowsBeforeIt) {
    for (const bool interlaced : {false, true}) {
        // One chunk holds all the image data here, while the second file has one byte in each, so
        // that the same cut falls inside a chunk in the first and between chunks in the second.
        const PngFile one{.width = 20, .height = 28, .interlaced = interlaced, .chunkSize = 1 << 20};
        PngFile many = one;
        many.chunkSize = 1;
        const Bytes rows = randomFilteredRows(one);
        // Cut after 0 bytes, the file ends with the length and type of its image chunk, so the
        // fourth to last pair of bytes backwards, at -8, starts the length: the size of the whole
        // stream.
        const size_t deflated = loadBe32(&cutInsideImageData(one.write(), 0).end()[-8]);
        for (const size_t cut : {deflated / 8, deflated / 2, deflated - 20}) {
            const Bytes whole = cutInsideImageData(one.write(), cut);
            const Bytes pieces = cutInsideImageData(many.write(), cut);
            for (const PixelFormat format :
                 {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565}) {
                for (const int sampleSize : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << (interlaced ? "interlaced" : "sequential") << ", cut "
                                                    << cut << ", format " << format << ", 1/" << sampleSize);
                    const int width = 20 / sampleSize, height = 28 / sampleSize;
                    // The file cut between chunks sets the expectation at each size and format;
                    // the one cut inside its chunk has to match it.
                    const Decoded expected = decodePng(pieces, width, height, sampleSize, format);
                    const Decoded decoded = decodePng(whole, width, height, sampleSize, format);
                    EXPECT_EQ(expected.result, 1);
                    EXPECT_EQ(decoded.result, 1);
                    EXPECT_TRUE(samePixels(decoded.picture, expected.picture));
                }
            }
            const TempFile path(whole);
            const Decoded fromPath = decodeInto(20, 28, KORVO_PIXEL_RGBA8888, [&](uint8_t* out) {
                return decodeKPNG(path.path().c_str(), 0, nullptr, out, 20, 28, 1, KORVO_PIXEL_RGBA8888);
            });
            EXPECT_TRUE(samePixels(fromPath.picture, decodePng(pieces, 20, 28).picture));
            // The stream of an interlaced image is ordered by passes, so a count of rows in it
            // says nothing about rows of the picture.
            if (interlaced) continue;
            // A guard against a trivial match: with no row kept, two empty pictures would agree.
            const int kept = wholeRows(rows, cut, 1 + 20 * 4);
            ASSERT_GT(kept, 0);
            const Picture sound = plain(one);
            Picture expected = sound;
            std::fill(expected.pixels.begin() + kept * 20 * 4, expected.pixels.end(), 0);
            EXPECT_TRUE(samePixels(decodePng(whole, 20, 28).picture, expected)) << kept << " rows";
        }
    }
}

TEST(Png, ReadsFilesAndLeavesNoneOpen) {
    // The system gives out the lowest free descriptor, and this one is closed again at once. If
    // anything opened in between is left open, the number is higher the next time.
    const auto nextDescriptor = [] { return fileno(FilePtr(std::fopen("/dev/null", "rb")).get()); };
    const PngFile image{9, 300};
    const TempFile good(image.write());
    const TempFile bad(toBytes("no signature here"));
    const int before = nextDescriptor();
    const GuardedBuffer out(9 * 300 * 4);
    // A size of 0 and no read function make the first argument a path instead of a buffer.
    const auto decodePath = [&](const std::string& path, PixelFormat format = KORVO_PIXEL_RGBA8888) {
        return decodeKPNG(path.c_str(), 0, nullptr, out.data(), 9, 300, 1, format);
    };
    EXPECT_EQ(decodePath(good.path()), 1);
    EXPECT_TRUE(samePixels(out, plain(image)));
    EXPECT_EQ(decodePath(good.path(), KORVO_PIXEL_RGB888), 0);
    EXPECT_EQ(decodePath(bad.path()), 0);
    EXPECT_EQ(decodePath(bad.path() + ".missing"), 0);
    EXPECT_TRUE(samePixels(PngRegions(good).decode(2, 260, 5, 9).picture, crop(plain(image), 2, 260, 5, 9)));
    EXPECT_EQ(PngRegions(bad).index(), nullptr);
    EXPECT_EQ(nextDescriptor(), before);
}

// The whole image comes from libpng's row reader and a region from ours.
TEST(PngRegion, EqualsTheCropInAnyOrder) {
    std::vector<PngFile> files = everyLayout(11, 520);
    files.push_back({.width = 13,
                     .height = 2100,
                     .colorType = PNG_COLOR_TYPE_RGB,
                     .interlaced = true,
                     .chunkSize = 50000});
    // The second pass of an interlaced PNG starts at column 4, so images up to four wide have no
    // pixels in it, and such a pass has no bytes in the stream. One byte per chunk also makes
    // every read cross a chunk border.
    for (int width = 1; width < 5; ++width)
        files.push_back({.width = width, .height = 300, .interlaced = true, .chunkSize = 1});
    for (const PngFile& file : files) {
        SCOPED_TRACE(testing::Message()
                     << "type " << file.colorType << ", depth " << file.depth << ", width " << file.width);
        const Picture full = plain(file);
        const PngRegions regions(file.write());
        // The order jumps back and forth, so no region can rely on where the previous one left the
        // reader.
        for (const int top : {254, 2032, 0, 509, 253, 2031, 255, 299}) {
            if (top >= file.height) continue;
            // The corner moves with the top: for width 11 and top 254 the region starts at column
            // 1, is (11 - 1 + 1) / 2 = 5 wide and has 19 rows.
            const int left = top % file.width;
            const int width = (file.width - left + 1) / 2;
            const int height = std::min(19, file.height - top);
            EXPECT_TRUE(samePixels(regions.decode(left, top, width, height).picture,
                                   crop(full, left, top, width, height)))
                << top;
        }
        // The whole image comes last, so it also shows that the earlier regions left the index
        // usable.
        EXPECT_TRUE(samePixels(regions.decode(0, 0, file.width, file.height).picture, full));
    }
}

TEST(PngRegion, SamplesAndToleratesAnyRectangle) {
    for (const bool interlaced : {false, true}) {
        const PngFile file{.width = 20, .height = 30, .interlaced = interlaced};
        const Picture full = plain(file);
        const PngRegions regions(file.write());
        // Cells are counted from the region's corner: columns 10 + 1, 12 + 1 and 14 + 1, rows 20 +
        // 1 and 22 + 1. The odd column and row left over make no cell.
        EXPECT_TRUE(
            samePixels(regions.decode(10, 20, 7, 5, 2).picture, picked(full, {11, 13, 15}, {21, 23})));
        // The region reaches past the image. Its third row of cells covers rows 29 to 31 and takes
        // 29, the last there is; its third column of cells would begin at 21, outside the 20
        // columns, and stays blank.
        EXPECT_TRUE(samePixels(regions.decode(15, 23, 12, 12, 3).picture,
                               placed(picked(full, {16, 19}, {25, 28, 29}), 4, 4, 0, 0)));
        EXPECT_TRUE(samePixels(regions.decode(0, 0, 100, 100, 50).picture,
                               placed(picked(full, {10}, {29}), 2, 2, 0, 0)));
        // A left edge at the top of the integer range must not wrap round into the image: the call
        // succeeds and the output is blank.
        EXPECT_TRUE(samePixels(regions.decode(UINT32_MAX, 0, 3, 3).picture, placed({}, 3, 3, 0, 0)));
        EXPECT_EQ(regions.decode(0, 0, 8, 3, 4).result, 1);
        // A top edge at the image's height is refused, unlike a left edge beyond its width.
        EXPECT_EQ(regions.decode(0, 30, 1, 1).result, 0);
        uint8_t pixel[4];
        EXPECT_EQ(onDecodeKPNGSubset(regions.index(), pixel, 0, 0, 1, 1, 0), 0);
        EXPECT_EQ(PngRegions(file.write(), KORVO_PIXEL_RGB888).decode(0, 0, 1, 1).result, 0);
    }
}

TEST(PngRegion, ToleratesBadChecksumsAndSurvivesAFailedRequest) {
    const PngFile image{.width = 5, .height = 300, .chunkSize = 100000};
    Bytes file = image.write();
    // Counted from the end: 12 bytes of end chunk, 4 of CRC, then the last byte of data.
    file[file.size() - 12 - 4 - 1] ^= 1;  // zlib's checksum, and with it the chunk's
    const PngRegions regions(file);
    ASSERT_NE(regions.index(), nullptr);

    // A shortened buffer makes the request run out of input. Once the length is restored the same
    // region must decode, so the failure may not leave the index in a broken state.
    const uint32_t length = kpng_get_buffer_len(regions.index()->png);
    kpng_set_buffer_len(regions.index()->png, 100);
    EXPECT_EQ(regions.decode(0, 280, 5, 20).result, 0);
    kpng_set_buffer_len(regions.index()->png, length);
    EXPECT_TRUE(samePixels(regions.decode(0, 280, 5, 20).picture, crop(plain(image), 0, 280, 5, 20)));

    // Building the index already meets a bad filter or a missing row, so there is no index for
    // such images, whereas a whole decode keeps the rows it has.
    EXPECT_EQ(PngRegions(PngFile{.width = 1, .height = 1, .rows = Bytes{5, 0, 0, 0, 0}}.write()).index(),
              nullptr);
    EXPECT_EQ(PngRegions(PngFile{.width = 1, .height = 2, .rows = Bytes{0, 0, 0, 0, 0}}.write()).index(),
              nullptr);
}

TEST(PngReader, RestoresThePointAboveARowOfEachPass) {
    const PngRegions regions(
        PngFile{.width = 9, .height = 3000, .interlaced = true, .chunkSize = 5000}.write());
    png_structp png = regions.index()->png;
    // Errors in the calls below jump back to this point. The jump target has to be set before the
    // first of them.
    if (setjmp(png_jmpbuf(png))) FAIL();
    // Each value is a multiple of 254 rows of the pass, times the distance between its rows: 254 *
    // 8 and 508 * 4 are 2032, 1270 * 2 is 2540. They are the nearest such points above row 2999.
    const uint32_t rows[] = {2032, 2032, 2032, 2032, 2032, 2540, 2540};
    // The pixels that nine columns have in each pass: the first takes columns 0 and 8, the second
    // only column 4, and the last all nine.
    const uint32_t widths[] = {2, 1, 3, 2, 5, 4, 9};
    for (uint32_t pass = 0; pass < 7; ++pass) {
        uint32_t row = 2999;
        kpng_configure_decoder(png, &row, pass);
        EXPECT_EQ(row, rows[pass]);
        EXPECT_EQ(kpng_get_row_number(png, regions.index()->info), row);
        EXPECT_EQ(png_set_interlaced_pass(png, pass), widths[pass]);
    }

    // The signature takes 8 bytes and the header chunk 25, so the image data begin at 33.
    constexpr uint32_t kFirstChunk = 33;
    kpng_set_read_offset(png, kFirstChunk, 5000);
    EXPECT_EQ(png_opt_crc_finish(png, 5000), 0);
    // With a length of 10 the four bytes read as the CRC are really data, and the mismatch is
    // reported as 1 instead of raising an error.
    kpng_set_read_offset(png, kFirstChunk, 10);
    EXPECT_EQ(png_opt_crc_finish(png, 10), 1);
    // The position is expected behind the whole chunk, at 33 + 12 + 5000 = 5045, and not behind
    // the 10 bytes named last.
    EXPECT_EQ(kpng_get_io_buff_pos(png), kFirstChunk + 12 + 5000);
}

// Reads an image of 10 x 10 as a caller would who scales it to four rows.
void readRowsByHand(png_structp png, png_infop info, bool indexed, const Picture& full) {
    // The decoder is set to the first row of the first pass after the index is built, because
    // building has read through the image.
    if (uint32_t top = 0; indexed) {
        kpng_build_index(png);
        kpng_configure_decoder(png, &top, 0);
    }
    kpng_read_update_info(png, info);
    // The second call must change nothing: the rows below are the same as after one.
    kpng_read_update_info(png, info);
    kpng_set_y_sample(png, 10);
    kpng_set_org_img_curr_y(png, 4);

    uint8_t row[10 * 4];
    uint8_t out[3 * 4];
    for (const int y : {1, 4, 6, 9}) {
        // Each round leaves the last row it read in the buffer. Rows 1, 4, 6 and 9 take 2, 3, 2
        // and 3 reads, which use up the ten rows exactly.
        skip_src_rows(png, row, skip_src_rows_count(png, info, 10, 4) + 1);
        substituteTranspColorResize(png, info, out, row, 3);
        EXPECT_TRUE(samePixels(out, picked(full, {1, 5, 8}, {y})));
    }
    // No more rows are read from here on: the remaining conversions all work on row 9, still in
    // the buffer.
    substituteTranspColorSampleSize(png, info, out, row, 3, 2);
    EXPECT_TRUE(samePixels(out, picked(full, {1, 3, 5}, {9})));
    substituteTranspColor_SampleSizeCrop(png, info, out, row, 2, 7, 2);
    EXPECT_TRUE(samePixels(out, picked(full, {3, 5, 7}, {9})));
    // Converts the row in place, so it comes last; the calls above need the row as it was read.
    substituteTranspColor(png, info, row);
    EXPECT_TRUE(samePixels(row, crop(full, 0, 9, 10, 1)));
}

TEST(PngReader, ServesCallersWhoReadRowsThemselves) {
    const PngFile image{.width = 10, .height = 10, .colorType = PNG_COLOR_TYPE_GRAY_ALPHA};
    const TempFile file(image.write());
    for (const bool indexed : {false, true}) {
        formats::kpng::OpenImage open;
        ASSERT_EQ(onDecodeKPNGInit(&open.png, &open.info, file.path().c_str(), nullptr, 0), 1);
        // Errors in the row functions leave by a jump, which needs the target that attempt
        // provides, and the test then fails instead of ending the program.
        EXPECT_TRUE(formats::kpng::attempt(
            open.png, [&] { readRowsByHand(open.png, open.info, indexed, plain(image)); }));
    }
}

TEST(PngReader, DoesNotInflateText) {
    const TempFile file(PngFile{.width = 1, .height = 1, .comment = Bytes(100000, 'x')}.write());
    formats::kpng::OpenImage open;
    ASSERT_EQ(onDecodeKPNGInit(&open.png, &open.info, file.path().c_str(), nullptr, 0), 1);
    png_unknown_chunkp stored = nullptr;
    // The comments are kept as raw unknown chunks, so libpng has no text to report and has not
    // expanded any.
    EXPECT_EQ(png_get_text(open.png, open.info, nullptr, nullptr), 0);
    EXPECT_EQ(png_get_unknown_chunks(open.png, open.info, &stored), 2);
}

// Reads a buffer as kpng_read_fn does, and on the first read hands libpng's allocations to `allocate`, which
// keeps the largest request.
struct LargestRequest {
    static inline size_t largest = 0;

    static png_voidp allocate(png_structp, png_alloc_size_t size) {
        // Recorded before the allocation, so a request counts even if it cannot be met.
        largest = std::max(largest, size_t(size));
        return std::malloc(size);
    }
    static void release(png_structp, png_voidp block) { std::free(block); }
    static void read(png_structp png, uint8_t* dst, size_t length) {
        // The address of the counter marks a reader whose allocator is already replaced. The
        // decoder creates its png_struct itself, so the first read is the earliest moment to do
        // this; release must therefore cope with blocks that came from libpng's default allocator.
        if (png_get_mem_ptr(png) != &largest) png_set_mem_fn(png, &largest, allocate, release);
        kpng_read_fn(png, dst, length);
    }
};

TEST(PngReader, RefusesAChunkLongerThanTheInputBeforeReservingIt) {
    constexpr int kSide = 16;
    // Tries the file as a whole image and as an index, each from memory and from a path. Only the
    // two from memory go through LargestRequest; the paths check the result alone.
    const auto entries = [](const Bytes& file) {
        const TempFile path(file);
        GuardedBuffer out(kSide * kSide * 4);
        const auto wholeImage = [&](const char* source, uint32_t size, png_rw_ptr read) {
            return decodeKPNG(source, size, read, out.data(), kSide, kSide, 1, KORVO_PIXEL_RGBA8888);
        };
        const auto regions = [&](const char* source, uint32_t size, png_rw_ptr read) {
            const Owned<PngTileIndex, PngRegions::release> index(
                onBuildTileIndexKPNG(source, size, read, KORVO_PIXEL_RGBA8888));
            return int(index != nullptr);
        };
        const auto* bytes = reinterpret_cast<const char*>(file.data());
        return std::vector<int>{wholeImage(bytes, uint32_t(file.size()), LargestRequest::read),
                                wholeImage(path.path().c_str(), 0, nullptr),
                                regions(bytes, uint32_t(file.size()), LargestRequest::read),
                                regions(path.path().c_str(), 0, nullptr)};
    };
    // Under the 8 MB that libpng is allowed for one chunk, so that only the check of the input's end refuses
    // it.
    constexpr uint32_t kClaimed = 7'000'000;
    constexpr size_t kMostReserved = 1 << 20;
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end after "ab".
    const Bytes text = toBytes(std::string_view("ab\0cd", 5));
    // Known and unknown, kept, inflated or ignored: libpng deals with each in its own way.
    for (const char* type : {"tEXt", "sPLT", "eXIf", "iCCP", "zTXt", "iTXt", "tIME", "bKGD", "prVt"}) {
        // The counter is shared by all readers, so it has to start from 0 for every chunk type.
        LargestRequest::largest = 0;
        const PngFile image{.width = kSide, .height = kSide, .before = pngChunk(type, text, kClaimed)};
        EXPECT_EQ(entries(image.write()), std::vector<int>(4, 0)) << type;
        EXPECT_LT(LargestRequest::largest, kMostReserved) << type;
    }
    // The counter-check: the same chunk with its true length opens in all four ways, so the
    // refusals above are due to the claim.
    LargestRequest::largest = 0;
    const PngFile truthful{.width = kSide, .height = kSide, .before = pngChunk("tEXt", text)};
    EXPECT_EQ(entries(truthful.write()), std::vector<int>(4, 1));
    EXPECT_GT(LargestRequest::largest, 0u);  // the allocations were seen
}

TEST(PngReader, OpensNoImageBeyondThePixelCap) {
    // 30000 x 7500 is 225,000,000 pixels and opens, while one more row does not. A side of 30001
    // is refused even for a single row, so sides have a limit of their own. Opening reads only the
    // header, which is why no image rows are supplied.
    const std::pair<PngFile, int> cases[] = {
        {{.width = 30000, .height = 7500, .colorType = PNG_COLOR_TYPE_GRAY, .rows = Bytes{}}, 1},
        {{.width = 30000, .height = 7501, .colorType = PNG_COLOR_TYPE_GRAY, .rows = Bytes{}}, 0},
        {{.width = 30001, .height = 1, .colorType = PNG_COLOR_TYPE_GRAY, .rows = Bytes{}}, 0},
    };
    for (const auto& [image, opens] : cases) {
        const Bytes file = image.write();
        formats::kpng::OpenImage open;
        EXPECT_EQ(onDecodeKPNGInit(&open.png, &open.info, reinterpret_cast<const char*>(file.data()),
                                   kpng_read_fn, uint32_t(file.size())),
                  opens)
            << image.width << " x " << image.height;
    }
}

TEST(PngReader, KeepsTheKeyAndAScratchBlock) {
    const Bytes key = {1, 2, 3, 4, 5, 6};
    const PngFile image{
        .width = 1, .height = 1, .colorType = PNG_COLOR_TYPE_RGB, .depth = 16, .transparency = key};
    const TempFile file(image.write());
    png_structp png = kpng_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) FAIL();
    png_init_io(png, std::fopen(file.path().c_str(), "rb"));
    png_read_info(png, info);
    EXPECT_EQ(kpng_get_num_trans(png, info), 1);
    // The key holds two bytes for each channel, high byte first, so bytes 3 and 4 are green.
    EXPECT_EQ(kpng_get_trans_color_green(png, info), 0x0304);
    EXPECT_EQ(kpng_get_trans_color_green(png, nullptr), UINT16_MAX);

    uint8_t bytes[] = {1, 2, 3};
    // Writing fails before a block exists and when the data are longer than the block; only the
    // two bytes that fit are taken.
    EXPECT_EQ(preBufferIterWrite(png, bytes, 2), 0);
    preBufferIterAlloc(png, 2);
    EXPECT_EQ(preBufferIterWrite(png, bytes, 3), 0);
    EXPECT_EQ(preBufferIterWrite(png, bytes, 2), 1);
    // Reading back one place further on turns 1, 2, 3 into 1, 1, 2, so the last byte shows that
    // the copy came from the block.
    EXPECT_EQ(preBufferIterRead(png, bytes + 1, 2), 1);
    EXPECT_EQ(bytes[2], 2);
    kpng_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace
}  // namespace korvo::test
