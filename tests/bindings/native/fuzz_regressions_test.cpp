// The inputs on which a fuzz target once failed, through the gallery's interface: each call gives its
// documented answer, and under the sanitizers touches nothing that it should not. The fuzz runs replay them
// too, with their cap on allocations.
#include <gtest/gtest.h>
#include <korvo/kv.h>

#include <cstring>

#include "foundation/owning.h"
#include "support/files.h"

namespace korvo::test {
namespace {

constexpr int kTile = 16;

TEST(FuzzRegressions, EveryKeptInputGetsAnAnswerFromEveryEntry) {
    const std::vector<std::string> paths = fuzzRegressions();
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Bytes file = readFile(path);
        const int size = static_cast<int>(file.size());
        int width = 0, height = 0;
        const int type = KvParserImageCodec(file.data(), size, &width, &height);
        EXPECT_GE(type, KORVO_IMAGE_UNKNOWN);

        for (const int format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
            KvDecodeParam param{.sampleSize = 1, .colorFormat = format};
            std::free(decodeByteArray(file.data(), size, &param));
            std::free(decodeFile(path.c_str(), &param));
        }

        MallocPtr<uint8_t> copy(static_cast<uint8_t*>(std::malloc(file.size())));
        std::memcpy(copy.get(), file.data(), file.size());
        KvDecodeParam param{.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Owned<KvRegionHandle, recycle> handle(newInstanceByteArray(copy.get(), size, &param));
        if (!handle) {
            copy.release();  // freed by the failed call
            continue;
        }
        std::free(decodeRegion(handle.get(), 0, kTile, 0, kTile, &param));
    }
}

}  // namespace
}  // namespace korvo::test
