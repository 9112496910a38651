/*
 * Times whole decodes of PNG, GIF and BMP, the decode of one PNG tile, and the opening of region
 * handles. The set-up has command-line tools code the scene, and the two sides of a contest then
 * decode from memory, by turns. Where both sides fill a whole picture they share one output
 * buffer, since neither reads what the other left. The peers are libpng and giflib, a memcpy, or
 * another path of our own.
 */
#include <gif_lib.h>
#include <korvo/bmp.h>
#include <korvo/gif.h>
#include <korvo/kv.h>
#include <korvo/png.h>

#include <cstdlib>
#include <cstring>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

// 16,000 bytes, with no padding. As a size_t it also keeps the row offsets below out of int
// arithmetic.
constexpr size_t kRowSize = size_t{kWidth} * 4;
constexpr int kTile = 512;
// Reads a PPM from standard input, as `coded` pipes it. The colours are cut to 256 first because
// pamtogif takes no more. It comes last in the pipe, so options appended to this string go to it.
constexpr char kGifCommand[] = "convert ppm:- +dither -colors 256 ppm:- | pamtogif -quiet";

SharedBytes rgbaBuffer() { return share(Bytes(kRowSize * kHeight)); }
const char* asSource(const Bytes& file) { return reinterpret_cast<const char*>(file.data()); }

// Serves a file in memory to a peer's read callback.
size_t takeBytes(void* rest, uint8_t* destination, size_t count) {
    // The span is the reader's position: it is changed through the reference, so the next call
    // goes on where this one stopped. With 10 bytes left and 4096 asked for, 10 are copied and 10
    // is the answer; after that the answer is 0.
    auto& bytes = *static_cast<ByteSpan*>(rest);
    count = std::min(count, bytes.size());
    std::memcpy(destination, bytes.data(), count);
    bytes = bytes.subspan(count);
    return count;
}

// The span is passed by value, so the reads use up this call's copy and the next run starts at the
// first byte again.
bool decodeWithLibpng(ByteSpan file, uint8_t* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &file, [](png_structp reader, png_bytep destination, size_t count) {
        takeBytes(png_get_io_ptr(reader), destination, count);
    });
    png_read_info(png, info);
    // Transformations must be set before the first row is read. Together these two turn RGB rows
    // into four bytes for each pixel with an opaque alpha, which is what kRowSize counts on.
    png_set_expand(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    for (int y = 0; y < kHeight; ++y) png_read_row(png, out + y * kRowSize, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool decodeWithGiflib(ByteSpan file, uint8_t* out) {
    const InputFunc read = [](GifFileType* gif, GifByteType* destination, int count) {
        return int(takeBytes(gif->UserData, destination, count));
    };
    GifFileType* gif = DGifOpen(&file, read, nullptr);
    GifRecordType record;
    // The first record must be the image itself. A file that puts an extension before it, as one
    // with transparency does, fails here.
    bool ok = DGifGetRecordType(gif, &record) && record == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif);

    // Entries past the colour map stay zero, so an index beyond it still reads a defined value.
    uint32_t palette[256] = {};
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType color = gif->SColorMap->Colors[i];
        // Red goes to the lowest byte, so on a little-endian machine the stored bytes run R, G, B,
        // A: red 0x11, green 0x22 and blue 0x33 make 0xFF332211.
        palette[i] = color.Red | color.Green << 8 | color.Blue << 16 | 0xFF000000;
    }
    GifPixelType line[kWidth];
    for (int y = 0; ok && y < kHeight; ++y) {
        ok = DGifGetLine(gif, line, kWidth);
        for (int x = 0; x < kWidth; ++x) storeUnaligned(out + y * kRowSize + x * 4, palette[line[x]]);
    }
    // The close comes first in the condition so that it runs even when a line has failed.
    return DGifCloseFile(gif, nullptr) && ok;
}

// Serves as our side of the whole decodes and as the peer of the tile, which is measured against
// it.
Work wholePng(const SharedBytes& file, const SharedBytes& out) {
    return [file, out] {
        return decodeKPNG(asSource(*file), file->size(), kpng_read_fn, out->data(), kWidth, kHeight, 1,
                          KORVO_PIXEL_RGBA8888);
    };
}

// Fits any decoder of this signature into a Work. The handle is made and destroyed within the run,
// so both are timed, and the answer is kept in `ok` so that the handle can go before the return.
// Any answer but 0 counts as success.
Work throughHandle(int (*decoder)(DecInfo*, void*, int, int), const SharedBytes& file,
                   const SharedBytes& out) {
    return [decoder, file, out] {
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file->data(), int32_t(file->size()),
                                                KORVO_PIXEL_RGBA8888, 0);
        const bool ok = decoder(info, out->data(), kWidth, kHeight);
        ZIRUDEROR_DestroyDecInfo(info);
        return ok;
    };
}

// The scene is a template argument so that png<Scene::Photo> is a plain function without
// parameters, as setUp requires.
template <Scene scene>
Contest png() {
    const SharedBytes file = coded(scene, "pnmtopng");
    const SharedBytes out = rgbaBuffer();
    return {wholePng(file, out), [file, out] { return decodeWithLibpng(*file, out->data()); }};
}

// The worst case: at the right edge, and as far below an index point as can be.
Contest pngRegion() {
    // This is row 2285, one short of a multiple of 254. The tile ends at row 2797, still inside
    // the picture's 3000.
    constexpr int kTop = 9 * 254 - 1;
    const SharedBytes file = coded(Scene::Photo, "pnmtopng");
    const SharedBytes out = rgbaBuffer();
    // The index is built in the set-up, so its cost stays out of the tile's time. The deleter
    // destroys the reader first, because the pointers to it lie in the block that free then
    // releases.
    const std::shared_ptr<PngTileIndex> index(
        onBuildTileIndexKPNG(asSource(*file), file->size(), kpng_read_fn, KORVO_PIXEL_RGBA8888),
        [](PngTileIndex* built) {
            kpng_destroy_read_struct(&built->png, &built->info, nullptr);
            std::free(built);
        });
    return {[index, out] {
                return onDecodeKPNGSubset(index.get(), out->data(), kWidth - kTile, kTop, kTile, kTile, 1);
            },
            wholePng(file, out)};
}

template <Scene scene>
Contest gif() {
    const SharedBytes file = coded(scene, kGifCommand);
    const SharedBytes out = rgbaBuffer();
    return {throughHandle(ZIRUDERORI_DecodeGIF, file, out),
            [file, out] { return decodeWithGiflib(*file, out->data()); }};
}

// No peer reads BMP, so it is set against the least that any decoder must do.
Contest bmp() {
    // `pixels` is a second buffer of the same size, so the peer moves 48,000,000 bytes. memcpy
    // answers its destination, which converts to true.
    const SharedBytes out = rgbaBuffer();
    return {throughHandle(ZIRUDERORI_DecodeBMP, coded(Scene::Photo, "ppmtobmp -quiet"), out),
            [out, pixels = rgbaBuffer()] { return std::memcpy(out->data(), pixels->data(), out->size()); }};
}

// Opens a region handle over a copy of the file, which opening takes, and recycles it.
Work openForRegions(const SharedBytes& file) {
    return [file] {
        // Each run needs a copy of its own, because opening takes the buffer. The allocation and
        // the copying are therefore part of the time.
        void* copy = std::malloc(file->size());
        if (!copy) return false;
        std::memcpy(copy, file->data(), file->size());
        KvDecodeParam param{};
        KvRegionHandle* handle = newInstanceByteArray(copy, int(file->size()), &param);  // frees it if not
        // A null handle is not recycled, and the run succeeds only when recycle answers 1.
        const bool opened = handle && recycle(handle) == 1;
        if (opened) std::free(copy);
        return opened;
    };
}

// A GIF with a transparent entry keeps an RGB565 of its own, which the handle makes only when asked.
Contest transparentGifRegions() {
    // The two files differ only in the option given to pamtogif, so the ratio shows what a
    // transparent entry adds to opening.
    return {openForRegions(coded(Scene::Photo, std::string(kGifCommand) + " -transparent=black")),
            openForRegions(coded(Scene::Photo, kGifCommand))};
}

// A WBMP's own RGB565 follows from its RGBA8888, so opening costs one decode to a new picture.
Contest wbmpRegions() {
    const SharedBytes file = coded(Scene::Photo, "ppmtopgm | pgmtopbm -threshold | pbmtowbmp");
    return {openForRegions(file), [file] {
                // Each call returns a new picture that the caller frees, so its allocation and
                // release count in the peer's time.
                KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
                void* picture = decodeByteArray(file->data(), int(file->size()), &param);
                std::free(picture);
                return picture != nullptr;
            }};
}

// What is passed is the functions, not their contests, so no picture is coded at registration. The
// && leaves out every entry after an add that answers false.
const bool registered = add({"png/decode/photo", "libpng", 1.1, png<Scene::Photo>}) &&
                        add({"png/decode/smooth", "libpng", 1.1, png<Scene::Smooth>}) &&
                        add({"png/region 512 x 512", "our whole decode", 0.3, pngRegion}) &&
                        add({"gif/decode/photo", "giflib", 0.7, gif<Scene::Photo>}) &&
                        add({"gif/decode/smooth", "giflib", kNoGoal, gif<Scene::Smooth>}) &&
                        add({"gif/region open/transparent", "an opaque GIF's", 1.1, transparentGifRegions}) &&
                        add({"wbmp/region open", "a whole decode to a new picture", 1.1, wbmpRegions}) &&
                        add({"bmp/decode/photo", "memcpy", kNoGoal, bmp});

}  // namespace
}  // namespace korvo::bench
