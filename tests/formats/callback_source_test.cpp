// Decodes through callbacks that answer as little as their rules allow give what the same bytes give from
// memory.
#include <random>

#include "decoding.h"
#include "fixtures.h"

namespace korvo::test {
namespace {

constexpr uint32_t kRle8 = 1;

// Callbacks over a file: skip and read may answer short, reads that reach `failsFrom` answer -1, and
// rewind may be missing.
struct Stingy {
    int32_t skipAtMost = INT32_MAX;
    int32_t readAtMost = INT32_MAX;
    int32_t failsFrom = INT32_MAX;
    bool rewinds = true;

    ByteSpan file;
    int32_t position = 0;

    // Gives the part of `count` that may be handed over: at most `atMost`, and nothing beyond the
    // file's end or `failsFrom`, whichever is nearer. The inner max keeps clamp's upper bound from
    // falling below 0. In a file of 100 bytes, at position 98, a request for 10 with `atMost` 5
    // gives 2.
    int32_t available(int32_t count, int32_t atMost) const {
        const int32_t end = std::min(static_cast<int32_t>(file.size()), failsFrom);
        return std::clamp(std::min(count, atMost), 0, std::max(end - position, 0));
    }

    // A read that starts before `failsFrom` is cut short there, and the next one answers -1. With
    // `failsFrom` left at its default, the file's end answers 0 instead.
    static int32_t read(void* self, void* destination, int32_t count) {
        auto& source = *static_cast<Stingy*>(self);
        if (source.position >= source.failsFrom) return -1;
        count = source.available(count, source.readAtMost);
        std::copy_n(source.file.data() + source.position, count, static_cast<uint8_t*>(destination));
        source.position += count;
        return count;
    }

    // Has no answer for failure: at `failsFrom` it moves by 0 bytes, so that only a read can
    // report the error.
    static int32_t skip(void* self, void*, int32_t count) {
        auto& source = *static_cast<Stingy*>(self);
        count = source.available(count, source.skipAtMost);
        source.position += count;
        return count;
    }

    static int32_t rewind(void* self, void*, int32_t) { return static_cast<Stingy*>(self)->position = 0; }

    Decoded decode(Decoder decoder, ByteSpan bytes, int width, int height) {
        file = bytes;
        position = 0;
        // `this` comes back to the callbacks as `self`. The size given is that of the whole file,
        // even if `failsFrom` lies before its end.
        const DecInfoPtr info(ZIRUDEROR_CreateDecInfoWithStream(this, static_cast<int32_t>(file.size()), read,
                                                                skip, rewinds ? rewind : nullptr,
                                                                KORVO_PIXEL_RGBA8888, 0));
        return decodeInto(width, height, KORVO_PIXEL_RGBA8888,
                          [&](uint8_t* out) { return decoder(info.get(), out, width, height); });
    }
};

// Runs and literals that fill each row, with a delta now and then.
Bytes runLengthData(int width, int height) {
    // A fixed seed and the generator's raw output give the same bytes on every platform.
    std::mt19937 random(7);
    Bytes data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int count = std::min<int>(random() % 9 + 3, width - x);
            if (random() % 2 == 0) {
                append(data, Bytes{uint8_t(count), uint8_t(random())});
            } else {
                append(data, Bytes{0, uint8_t(count)});
                for (int i = 0; i < count; ++i) data.push_back(uint8_t(random()));
                // Literals are padded to an even length: five of them take 2 + 5 + 1 = 8 bytes.
                if (count % 2 == 1) data.push_back(0);
            }
            x += count;
        }
        // Rows 3, 10, 17 and so on end in a delta of three columns right and one row down, in
        // place of the end-of-line escape 0 0.
        append(data, y % 7 == 3 ? Bytes{0, 2, 3, 1} : Bytes{0, 0});
    }
    append(data, Bytes{0, 1});
    return data;
}

struct Case {
    const char* name;
    Decoder decoder;
    Bytes file;
    int width, height;
};

// Widths 161 and 37 leave padding bytes after each row: 161 pixels of 24 bits take 483 bytes,
// stored as 484. The 1-bit file is top-down, so its height is -5 in the file and 5 for the
// decoder.
std::vector<Case> everyCase() {
    return {
        {"24-bit BMP", ZIRUDERORI_DecodeBMP, BmpFile{161, 97}.write(), 161, 97},
        {"4-bit BMP", ZIRUDERORI_DecodeBMP, BmpFile{23, 9, 4}.write(), 23, 9},
        {"1-bit BMP", ZIRUDERORI_DecodeBMP, BmpFile{37, -5, 1}.write(), 37, 5},
        {"16-bit BMP", ZIRUDERORI_DecodeBMP, BmpFile{30, 7, 16}.write(), 30, 7},
        {"run-length BMP", ZIRUDERORI_DecodeBMP,
         BmpFile{.width = 97, .height = 61, .depth = 8, .compression = kRle8, .data = runLengthData(97, 61)}
             .write(),
         97, 61},
        {"GIF", ZIRUDERORI_DecodeGIF, GifFile{30, 20, {{0, 0, 30, 20}}}.write(), 30, 20},
    };
}

TEST(CallbackSource, ShortSkipsShortReadsAndNoRewindGiveWhatMemoryGives) {
    const Stingy kinds[] = {
        {.skipAtMost = 3}, {.skipAtMost = 0}, {.skipAtMost = 1, .readAtMost = 5}, {.rewinds = false}};
    for (const Case& c : everyCase()) {
        SCOPED_TRACE(c.name);
        const Decoded expected = decode(c.decoder, c.file, {c.width, c.height});
        // Without this, two decodes that fail alike would pass as equal.
        ASSERT_EQ(expected.result, 1);
        // A copy, since decode() changes the source's file and position.
        for (Stingy source : kinds) {
            const Decoded decoded = source.decode(c.decoder, c.file, c.width, c.height);
            EXPECT_EQ(decoded.result, 1) << "skip " << source.skipAtMost << ", read " << source.readAtMost;
            EXPECT_TRUE(samePixels(decoded.picture, expected.picture));
        }
    }
}

// Cut in the headers, in the colour table and among the pixels. A GIF tells a source that fails from a file
// that ends, and is left out.
TEST(CallbackSource, AFailedReadGivesWhatTheFileCutThereGives) {
    for (const Case& c : everyCase()) {
        if (c.decoder == ZIRUDERORI_DecodeGIF) continue;
        SCOPED_TRACE(c.name);
        // The steps grow with the offset, 1, 2, 3, 5, 7, 10, 14, 19, so cuts are dense in the
        // headers and sparse among the pixels.
        for (size_t cut = 1; cut < c.file.size(); cut += 1 + cut / 3) {
            // The result may be success or failure, depending on the cut; what counts is that both
            // ways agree, down to the bytes left unwritten.
            const Decoded expected = decode(c.decoder, ByteSpan(c.file).first(cut), {c.width, c.height});
            Stingy source{.skipAtMost = 2, .failsFrom = static_cast<int32_t>(cut)};
            const Decoded decoded = source.decode(c.decoder, c.file, c.width, c.height);
            EXPECT_EQ(decoded.result, expected.result) << "cut at " << cut;
            EXPECT_TRUE(samePixels(decoded.picture, expected.picture)) << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace korvo::test
