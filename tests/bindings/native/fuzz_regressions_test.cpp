// The inputs on which a fuzz target once failed, through the gallery's interface: each call gives its
// documented answer, and under the sanitizers touches nothing that it should not. The fuzz runs replay them
// too, with their cap on allocations.
#include <gtest/gtest.h>
#include <korvo/kv.h>

#include <cstring>
#include <utility>

#include "foundation/owning.h"
#include "support/files.h"

namespace korvo::test {
namespace {

constexpr int kTile = 16;

// What the gallery's interface answers for each kept input: the probe's type and size, whether the whole
// image decodes, and whether a region decoder opens. Each input must be listed.
struct Answer {
    const char* name;
    int type;
    int width, height;
    bool decodes;
    bool opensRegions;
};

constexpr Answer kAnswers[] = {
    // The PNGs claim 2 GB for a chunk that the file does not hold: the header is read, the image refused.
    {"front_end/splt-claims-2gb", KORVO_IMAGE_PNG, 16, 16, false, false},
    {"png/scal-claims-2gb", KORVO_IMAGE_PNG, 16, 16, false, false},
    // A small DNG, whose short side a reduced decode would round to nothing.
    {"dng_decode/side-rounds-to-nothing", KORVO_IMAGE_DNG, 19, 3, true, true},
};

const Answer* answerFor(const std::string& path) {
    for (const Answer& answer : kAnswers) {
        if (path.ends_with(std::string("/") + answer.name)) return &answer;
    }
    return nullptr;
}

TEST(FuzzRegressions, EveryKeptInputGetsItsAnswerFromEveryEntry) {
    const std::vector<std::string> paths = fuzzRegressions();
    ASSERT_EQ(paths.size(), std::size(kAnswers));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Answer* expected = answerFor(path);
        ASSERT_NE(expected, nullptr) << "an input without its answer";
        const Bytes file = readFile(path);
        const int size = static_cast<int>(file.size());
        int width = 0, height = 0;
        EXPECT_EQ(KvParserImageCodec(file.data(), size, &width, &height), expected->type);
        EXPECT_EQ(width, expected->width);
        EXPECT_EQ(height, expected->height);

        for (const int format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
            SCOPED_TRACE(format);
            KvDecodeParam param{.sampleSize = 1, .colorFormat = format};
            const MallocPtr<void> fromBytes(decodeByteArray(file.data(), size, &param));
            EXPECT_EQ(fromBytes != nullptr, expected->decodes);
            if (fromBytes) {
                EXPECT_EQ(std::pair(param.width, param.height), std::pair(width, height));
            }
            const MallocPtr<void> fromFile(decodeFile(path.c_str(), &param));
            EXPECT_EQ(fromFile != nullptr, expected->decodes);
        }

        MallocPtr<uint8_t> copy(static_cast<uint8_t*>(std::malloc(file.size())));
        std::memcpy(copy.get(), file.data(), file.size());
        KvDecodeParam param{.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Owned<KvRegionHandle, recycle> handle(newInstanceByteArray(copy.get(), size, &param));
        EXPECT_EQ(handle != nullptr, expected->opensRegions);
        if (!handle) {
            copy.release();  // freed by the failed call
            continue;
        }
        const MallocPtr<void> tile(decodeRegion(handle.get(), 0, kTile, 0, kTile, &param));
        EXPECT_NE(tile, nullptr);
    }
}

}  // namespace
}  // namespace korvo::test
