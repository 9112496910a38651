// What the four decoders have in common: short files, failing allocations and little memory.
#include "decoding.h"
#include "fixtures.h"
#include "support/failure_injection.h"

namespace korvo::test {
namespace {

constexpr int kSide = 12;

// Decodes at the image's own size.
using Call = std::function<Decoded(ByteSpan)>;

// The decoder and the source type are copied into the closure, since both parameters are gone by
// the time it is called.
Call through(Decoder decoder, InputSourceType source) {
    return [=](ByteSpan file) {
        return decode(decoder, file, {.width = kSide, .height = kSide, .source = source});
    };
}

TEST(Hardship, ACutFileFailsOrGivesTheRowsBeforeTheCut) {
    // The negative height stores the top row first, so a cut loses rows from the bottom, as in the
    // other formats.
    const Bytes bmp = BmpFile{kSide, -kSide, 4}.write();
    const Bytes gif = GifFile{kSide, kSide, {{0, 0, kSide, kSide}}}.write();
    const std::pair<Call, Bytes> cases[] = {
        {through(ZIRUDERORI_DecodeBMP, KORVO_SOURCE_MEMORY), bmp},
        {through(ZIRUDERORI_DecodeBMP, KORVO_SOURCE_CALLBACKS), bmp},
        {through(ZIRUDERORI_DecodeGIF, KORVO_SOURCE_MEMORY), gif},
        {[](ByteSpan file) { return decodePng(file, kSide, kSide); },
         PngFile{.width = kSide, .height = kSide, .chunkSize = 30}.write()},
    };
    for (const auto& [call, file] : cases) {
        const Picture full = call(file).picture;
        int goodRows = 0;
        int partialResults = 0;
        for (size_t length = 1; length < file.size(); ++length) {
            const Decoded cut = call(ByteSpan(file).first(length));
            if (cut.result == 0) continue;
            // The count carries over from one length to the next: a longer file may add good rows
            // but never lose one that a shorter file gave.
            while (goodRows < kSide && crop(cut.picture, 0, goodRows, kSide, 1).pixels ==
                                           crop(full, 0, goodRows, kSide, 1).pixels) {
                ++goodRows;
            }
            // Everything below the good rows must be of one colour, which is taken from the last
            // pixel because it differs between the formats.
            const Pixel rest = pixelOf(cut.picture, kSide - 1, kSide - 1);
            ASSERT_TRUE(
                samePixels(cut.picture, placed(crop(full, 0, 0, kSide, goodRows), kSide, kSide, 0, 0, rest)))
                << length;
            partialResults += goodRows > 0 && goodRows < kSide;
        }
        // Without this a decoder that refused every cut file would pass.
        EXPECT_GT(partialResults, 0);
    }
}

// Ends the play after one frame, so that each repeated attempt starts again at the first frame
// with nothing left allocated from the one before.
int decodeFrame(DecInfo* info, void* out, int width, int height) {
    const int result = ZIRUDERORI_DecodeAGIF(info, out, width, height);
    ZIRUDERORI_DeleteGIFInfo(info);
    return result;
}

// The operation must return 0 exactly when one of its allocations was made to fail. The count
// shows that there was an allocation to fail at all.
void expectFailureOnlyWhenDisturbed(const std::function<int()>& operation) {
    const int requests = failEachInTurn(
        Resource::Memory, operation, [](int result, bool disturbed) { EXPECT_EQ(result == 0, disturbed); });
    EXPECT_GT(requests, 0);
}

TEST(Hardship, EveryFailedAllocationFailsTheCall) {
    const GuardedBuffer out(4 * 4 * 4);
    // Four bytes of header, then eight rows of eight pixels at one bit each: 12 bytes in all.
    Bytes wbmp{0, 0, 8, 8};
    wbmp.resize(12);
    const std::pair<Decoder, Bytes> cases[] = {
        {ZIRUDERORI_DecodeBMP, BmpFile{8, 8, 8}.write()},
        {ZIRUDERORI_DecodeBMP, BmpFile{8, 8, 8, 1}.write()},
        {ZIRUDERORI_DecodeWBMP, wbmp},
        {decodeFrame, GifFile{8, 8, {{0, 0, 8, 8}}}.write()},
    };
    for (const auto& [decoder, file] : cases) {
        TestSource source(file, KORVO_SOURCE_PATH);
        const DecInfoPtr info = source.open();
        expectFailureOnlyWhenDisturbed([&, call = decoder] { return call(info.get(), out.data(), 4, 4); });
    }

    const TempFile png(PngFile{.width = 8, .height = 8, .interlaced = true}.write());
    const char* path = png.path().c_str();
    expectFailureOnlyWhenDisturbed(
        [&] { return decodeKPNG(path, 0, nullptr, out.data(), 4, 4, 2, KORVO_PIXEL_RGB565); });
    // Index and region are one operation, so a failure in either must give 0, including a region
    // asked of an index that could not be built.
    expectFailureOnlyWhenDisturbed([&] {
        const Owned<PngTileIndex, PngRegions::release> index(
            onBuildTileIndexKPNG(path, 0, nullptr, KORVO_PIXEL_RGBA8888));
        return onDecodeKPNGSubset(index.get(), out.data(), 1, 1, 4, 4, 1);
    });
}

TEST(Hardship, PlainImagesNeedOnlyRowBuffers) {
    constexpr int kWidth = 64, kHeight = 2000;
    const GuardedBuffer out(kWidth * kHeight * 4);
    // The limit is 64 * 2000 / 2 = 64000 bytes. A copy of the whole image would break it even at
    // one byte per pixel, which takes 128000, while buffers for a few rows stay far below.
    const auto expectFrugal = [](const std::function<int()>& operation) {
        const size_t before = bytesRequested();
        EXPECT_EQ(operation(), 1);
        EXPECT_LT(bytesRequested() - before, size_t{kWidth} * kHeight / 2);
    };
    const std::pair<Decoder, Bytes> cases[] = {
        {ZIRUDERORI_DecodeBMP, BmpFile{kWidth, kHeight}.write()},
        {ZIRUDERORI_DecodeGIF, GifFile{kWidth, kHeight, {{0, 0, kWidth, kHeight}}}.write()},
    };
    for (const auto& [decoder, file] : cases) {
        TestSource source(file, KORVO_SOURCE_PATH);
        const DecInfoPtr info = source.open();
        expectFrugal([&, call = decoder] { return call(info.get(), out.data(), kWidth, kHeight); });
    }
    const TempFile png(PngFile{kWidth, kHeight}.write());
    expectFrugal([&] {
        return decodeKPNG(png.path().c_str(), 0, nullptr, out.data(), kWidth, kHeight, 1,
                          KORVO_PIXEL_RGBA8888);
    });
}

}  // namespace
}  // namespace korvo::test
