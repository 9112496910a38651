// Paths that name something other than a regular file: each entry point refuses them at once.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>

#include "bindings/native/samples.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

namespace fs = std::filesystem;

// A folder of its own, holding a FIFO that nobody writes.
class SpecialFiles {
public:
    // The process id keeps parallel runs apart. Within one process the path is always the same and
    // mkfifo fails on an existing name, so one object must be gone before the next is made.
    SpecialFiles() : folder_(fs::temp_directory_path() / ("korvo-special-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        if (mkfifo(fifo().c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO");
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;
    ~SpecialFiles() { fs::remove_all(folder_); }

    std::string fifo() const { return (folder_ / "fifo").string(); }
    std::string folder() const { return folder_.string(); }

private:
    fs::path folder_;
};

// A parameter block for one call.
class Block {
public:
    // In a call such as decodeFile(path, Block().get()) the temporary lives until the full
    // expression ends, so the pointer holds for the call but not beyond it.
    KvDecodeParam* get() { return &param_; }

private:
    KvDecodeParam param_ = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
};

// refuses returns true when the call gives its own sign of refusal, which may be null, zero, a
// negative code or a particular error value.
struct EntryPoint {
    const char* name;
    std::function<bool(const char*)> refuses;
};

// Waiting on a thread that never returns would hang the run, so a late answer ends the program.
bool answersSoon(const EntryPoint& entry, const std::string& path) {
    // The task refers to entry and path by reference. That holds because this function either
    // waits for the answer or ends the process.
    std::packaged_task<bool()> task([&] { return entry.refuses(path.c_str()); });
    std::future<bool> answer = task.get_future();
    // Detached, since joining would wait without limit. The future of a packaged_task, unlike that
    // of std::async, does not block when it is destroyed.
    std::thread(std::move(task)).detach();
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        std::cerr << entry.name << " still waits on " << path << '\n';
        // _Exit runs no destructors, so nothing is torn down under the thread that is still
        // waiting; the temporary folder stays behind.
        std::_Exit(EXIT_FAILURE);
    }
    // An exception thrown inside the call is rethrown here, on the test's thread.
    return answer.get();
}

// Every entry point that takes a path, with whether it refuses the path.
std::vector<EntryPoint> pathEntryPoints() {
    // Static, so the lambdas can use it after this function returns: a [&] capture takes no
    // reference to a static. The calls share it one at a time, as answersSoon waits for each.
    static uint8_t out[64];
    return {
        {"decodeFile", [](const char* path) { return !decodeFile(path, Block().get()); }},
        {"newInstanceFile", [](const char* path) { return !newInstanceFile(path, Block().get()); }},
        {"KvDecodeImage", [&](const char* path) { return !KvDecodeImage(path, out, 0, 7, Block().get()); }},
        {"KvDecodeDNGFile",
         [&](const char* path) {
             return KvDecodeDNGFile(path, out, 0, KORVO_PIXEL_RGBA8888, Block().get()) < 0;
         }},
        {"KvParserImageCodec",
         [](const char* path) { return !KvParserImageCodec(path, 0, nullptr, nullptr); }},
        {"KvParseMetadata",
         [](const char* path) {
             // Zero or a negative result counts as refusal, and the summary must also stay marked
             // as not valid.
             DngMetaDataSummary summary{};
             return KvParseMetadata(path, &summary) <= 0 && !summary.valid;
         }},
        {"KorvoGetImageInfoFromFile",
         [](const char* path) { return !KorvoGetImageInfoFromFile(path, 0, 0, nullptr, nullptr); }},
        {"KjpgGetImageInfoFromFile",
         [](const char* path) { return !KjpgGetImageInfoFromFile(path, 0, 0, nullptr, nullptr); }},
        {"KorvoDecodeFile", [&](const char* path) { return !KorvoDecodeFile(path, out, 0, 7, 1); }},
        {"KjpgDecodeFile", [&](const char* path) { return !KjpgDecodeFile(path, out, 0, 7, 1); }},
        {"KorvoGetFileSize", [](const char* path) { return KorvoGetFileSize(path) == 0; }},
        {"KDngDecodeFile", [](const char* path) { return !KDngDecodeFile(path, 1, Block().get()); }},
        {"DngNewInstanceFile",
         [](const char* path) {
             // Named, unlike the temporaries above, because activeHandle is read after the call: a
             // refusal must leave no handle behind.
             Block block;
             return DngNewInstanceFile(path, block.get()) < 0 && !block.get()->activeHandle;
         }},
        {"parseDNGImageFile_for_RD",
         [](const char* path) {
             decInfo request{};
             return parseDNGImageFile_for_RD(path, &request) < 0 && !request.handle;
         }},
        {"decodeKPNG", [&](const char* path) { return !decodeKPNG(path, 0, nullptr, out, 4, 4, 1, 7); }},
        {"onBuildTileIndexKPNG", [](const char* path) { return !onBuildTileIndexKPNG(path, 0, nullptr, 7); }},
        {"ZIRUDEROR_CreateDecInfo",
         [](const char* path) {
             // Null alone is not enough here. The error variable is read straight after the call,
             // before another entry point can run.
             const bool refused = !ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_PATH, path, 0, 7, 0);
             return refused && gZIRUDEROR_Error == KORVO_ERROR_CANNOT_OPEN;
         }},
        {"ZIRUDEROR_OpenFile",
         [](const char* path) { return ZIRUDEROR_OpenFile(path) == KORVO_INVALID_FILE; }},
        {"ZIRUDEROR_OsFopen", [](const char* path) { return !ZIRUDEROR_OsFopen(path, "r+b"); }},
        {"ZIRUDEROR_OpenDecHandle", [](const char* path) { return !ZIRUDEROR_OpenDecHandle(path, 0, 0); }},
    };
}

TEST(SpecialFiles, EveryPathEntryPointRefusesThemAtOnce) {
    const SpecialFiles files;
    const LogCapture quiet;
    // Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never reaches an
    // end, so a plain read of either could go on for ever. The folder can be opened but not read
    // as a file.
    for (const std::string& path : {files.fifo(), std::string("/dev/zero"), files.folder()}) {
        for (const EntryPoint& entry : pathEntryPoints())
            EXPECT_TRUE(answersSoon(entry, path)) << entry.name << ' ' << path;
    }
}

// Where to look when a file is refused: the info level names the path, and why it was not read.
TEST(SpecialFiles, EveryPathEntryPointLogsThePathThatItCannotOpen) {
    const SpecialFiles files;
    const std::string missing = files.folder() + "/missing.jpg";
    // The first element spells out std::pair to fix the list's type, and the braced ones convert
    // to it.
    for (const auto& [path, reason] : {std::pair(missing, "there is no such file"),
                                       {files.folder(), "it is a folder"},
                                       {files.fifo(), "it is not a regular file"}}) {
        for (const EntryPoint& entry : pathEntryPoints()) {
            // A new capture for each entry point, so that a line logged by an earlier one cannot
            // pass for this one's.
            const LogCapture log;
            ASSERT_TRUE(answersSoon(entry, path)) << entry.name << ' ' << path;
            // The whole line must match, as in "<folder>/missing.jpg is not read: there is no such
            // file". Other lines may surround it.
            const auto told = std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& line) {
                return line.priority == ANDROID_LOG_INFO && line.text == path + " is not read: " + reason;
            });
            EXPECT_TRUE(told) << entry.name << ' ' << path;
        }
    }
}

// Writing waits for nobody either: a FIFO that nobody reads and a folder are refused, a device is written.
TEST(SpecialFiles, EncodersWriteADeviceAndRefuseAFifoThatNobodyReads) {
    // Four channels, to match the RGBA8888 that the encoder is told to read.
    const Picture picture = samplePicture(16, 16, 4);
    const auto encodes = [&](const char* path) {
        return KjpgEncodeToFile(path, picture.pixels.data(), 16, 16, KORVO_PIXEL_RGBA8888, 90) > 0;
    };
    // Wrapped as an entry point so that answersSoon puts its time limit on the write: opening a
    // FIFO to write normally waits for a reader.
    const EntryPoint encoder = {"KjpgEncodeToFile", [&](const char* path) { return !encodes(path); }};
    const SpecialFiles files;
    const LogCapture quiet;
    for (const std::string& path : {files.fifo(), files.folder()})
        EXPECT_TRUE(answersSoon(encoder, path)) << path;
    // Shows that the refusals above are not a ban on everything but regular files. It runs
    // directly, as a write to /dev/null does not wait.
    EXPECT_TRUE(encodes("/dev/null"));
}

}  // namespace
}  // namespace korvo::test
