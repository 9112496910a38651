// A file that the front ends refuse is told of at the info level, which is where to look when one is.
#include <korvo/korvo.h>

#include <algorithm>
#include <functional>

#include "formats/fixtures.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

// One way into the decoders. The path and the bytes passed to refuses hold the same file, and each
// entry uses whichever its call takes; true means that no picture came out.
struct FrontEnd {
    const char* name;
    std::function<bool(const std::string& path, const Bytes& file)> refuses;
};

std::vector<FrontEnd> frontEnds() {
    // Static because the returned lambdas use it after this function has ended; it holds one 8 x 8
    // picture of four bytes per pixel.
    static uint8_t out[8 * 8 * 4];
    // Each call gets a fresh block, so nothing that a decoder stores in it reaches the next one.
    const auto block = [] { return KvDecodeParam{.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888}; };
    const auto size = [](const Bytes& file) { return int(file.size()); };
    return {
        {"KvParserImageCodec+decodeFile",
         [=](const std::string& path, const Bytes&) {
             KvDecodeParam param = block();
             // Either step may do the refusing; when the type is already unknown, the decode is
             // not tried.
             return KvParserImageCodec(path.c_str(), 0, nullptr, nullptr) == KORVO_IMAGE_UNKNOWN ||
                    !decodeFile(path.c_str(), &param);
         }},
        {"decodeByteArray",
         [=](const std::string&, const Bytes& file) {
             KvDecodeParam param = block();
             return !decodeByteArray(file.data(), size(file), &param);
         }},
        {"KvDecodeImage",
         [=](const std::string& path, const Bytes&) {
             KvDecodeParam param = block();
             return !KvDecodeImage(path.c_str(), out, 0, KORVO_PIXEL_RGBA8888, &param);
         }},
        {"newInstanceFile",
         [=](const std::string& path, const Bytes&) {
             KvDecodeParam param = block();
             KvRegionHandle* handle = newInstanceFile(path.c_str(), &param);
             // Failing to open is a refusal in itself. If the file opens, the region decode must
             // fail instead.
             if (!handle) return true;
             const bool refused = decodeRegion2(handle, out, 8, 8, 0, 8, 0, 8, &param) != 1;
             // The result is taken first, so that the handle is given back whichever way the
             // decode went.
             recycle(handle);
             return refused;
         }},
        {"KorvoDecodeFile",
         [](const std::string& path, const Bytes&) {
             return !KorvoDecodeFile(path.c_str(), out, 0, KORVO_PIXEL_RGBA8888, 1);
         }},
        {"KorvoDecodeBufferOpt",
         [=](const std::string&, const Bytes& file) {
             KjpgDecodeOpt opt{};
             return !KorvoDecodeBufferOpt(file.data(), out, size(file), KORVO_PIXEL_RGBA8888, 1, &opt);
         }},
    };
}

TEST(RefusalsLogged, EveryFrontEndTellsWhyABmpWasRefused) {
    // The pixel data are explicitly empty: the expected message concerns only the dimensions, and
    // 40000 rows need not be stored.
    const auto tooTall = BmpFile{.width = 8, .height = 40000, .data = Bytes{}};
    // Each file is paired with the full text of the line it must produce, so rewording a message
    // means changing it here too.
    const std::pair<BmpFile, std::string> cases[] = {
        {tooTall, "ZIRUDEROR_Parser : 8 x 40000 is beyond the limits"},
        {{.width = 8, .height = 8, .depth = 7}, "ZIRUDERORI_DecodeBMP : 7 bits per pixel"},
        {{.width = 8, .height = 8, .compression = 2}, "DRAVI_BMP_Initialize : headers refused"},
        {{.width = 8, .height = 8, .infoSize = 20}, "[DRAV_Parse:577]"},
    };
    for (const auto& [bmp, told] : cases) {
        const Bytes file = bmp.write();
        // Lives through the inner loop, since several front ends reopen the file by its path.
        const TempFile stored(file, ".bmp");
        for (const FrontEnd& frontEnd : frontEnds()) {
            // Started before the call and renewed for each front end, so a line logged for an
            // earlier one cannot satisfy the check.
            const LogCapture log;
            // A file that was accepted ends the test, as looking for its refusal in the log would
            // mean nothing.
            ASSERT_TRUE(frontEnd.refuses(stored.path(), file)) << frontEnd.name << ' ' << told;
            // Other lines may surround it, but one must match in both priority and whole text.
            const auto found = std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& line) {
                return line.priority == ANDROID_LOG_INFO && line.text == told;
            });
            EXPECT_TRUE(found) << frontEnd.name << ": " << told;
        }
    }
}

}  // namespace
}  // namespace korvo::test
