// Releasing a handle from inside a call that uses it: from its stream's read, skip and rewind, its progress
// reports and its cancel checks, every release is refused and leaves the handle whole, whatever the decode.
#include <gtest/gtest.h>
#include <korvo/bmp.h>
#include <korvo/dec_handle.h>
#include <korvo/gif.h>
#include <korvo/image_util.h>
#include <korvo/jpeg_decode.h>
#include <korvo/probe.h>

#include <algorithm>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "formats/fixtures.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

enum class Callback { Read, Skip, Rewind, Progress, Cancel };
constexpr Callback kCallbacks[] = {Callback::Read, Callback::Skip, Callback::Rewind, Callback::Progress,
                                   Callback::Cancel};
const char* nameOf(Callback callback) {
    // The names are indexed by the enum's value, so they must stay in its order.
    constexpr const char* kNames[] = {"read", "skip", "rewind", "progress", "cancel check"};
    return kNames[static_cast<int>(callback)];
}

// One row of a table: the callback that makes the release, once, while the row is current.
struct Row {
    Callback callback;
    std::function<void()> release;
    // Tells a callback that was never reached from one whose release was made.
    bool ran = false;

    void reached(Callback kind) {
        if (ran || kind != callback) return;
        // Set before the release is made, so that a callback reached from within the release does
        // not start another.
        ran = true;
        release();
    }
};

// Each thread has its own pointer, so a callback that a decode makes on a worker thread sees null
// and does nothing. A release is therefore made only from the thread that called the decode. The
// pointer must be cleared before its row goes out of scope.
thread_local Row* currentRow = nullptr;

// A stream over a file that tells the row of each call.
class HookedStream {
public:
    explicit HookedStream(ByteSpan file) : bytes_(file.begin(), file.end()) {}

    DecInfo* open(uint32_t options) {
        // The handle keeps this object as the stream's self pointer, so the stream has to stay
        // where it is until the handle is destroyed.
        return ZIRUDEROR_CreateDecInfoWithStream(this, static_cast<int32_t>(bytes_.size()), read, skip,
                                                 rewind, KORVO_PIXEL_RGBA8888, options);
    }

private:
    static int32_t move(void* self, void* destination, int32_t count) {
        auto& stream = *static_cast<HookedStream*>(self);
        // Keeps the count between 0 and what is left, so a negative count moves nothing and the
        // end of the file answers 0. With 10 bytes, position 8 and a count of 5, the result is 2.
        // A null destination moves on without copying.
        count = std::clamp(count, 0, static_cast<int32_t>(stream.bytes_.size()) - stream.position_);
        if (destination)
            std::copy_n(stream.bytes_.data() + stream.position_, count, static_cast<uint8_t*>(destination));
        stream.position_ += count;
        return count;
    }
    static int32_t read(void* self, void* destination, int32_t count) {
        if (currentRow) currentRow->reached(Callback::Read);
        return move(self, destination, count);
    }
    static int32_t skip(void* self, void* destination, int32_t count) {
        if (currentRow) currentRow->reached(Callback::Skip);
        return move(self, destination, count);
    }
    static int32_t rewind(void* self, void*, int32_t) {
        if (currentRow) currentRow->reached(Callback::Rewind);
        // The assignment's value is the answer, so a rewind returns the new position, 0.
        return static_cast<HookedStream*>(self)->position_ = 0;
    }

    Bytes bytes_;
    int32_t position_ = 0;
};

int reportProgress(void*, uint32_t) {
    if (currentRow) currentRow->reached(Callback::Progress);
    return 1;
}

int checkCancel(DecInfo* info, uint32_t rowsDone) {
    if (currentRow) currentRow->reached(Callback::Cancel);
    // The usual check still decides, so apart from the row's release the decode behaves as it
    // would without the hook.
    return ZIRUDEROR_CheckFn(info, rowsDone);
}

void attachCallbacks(DecInfo& info) {
    info.checkFn = checkCancel;
    // The record is given up to the handle, and the tests keep no pointer of their own to it.
    info.progress = allocateRecord<KorvoProgress>().release();
    *info.progress = {nullptr, reportProgress};
}

constexpr int kSide = 256;

const Bytes& jpegFile() {
    // Built on first use and kept, so the references handed out stay valid for the whole run.
    static const Bytes file = sampleJpeg(kSide, kSide, "-restart 1");
    return file;
}
const Bytes& gifFile() {
    // There are two frames, the second covering only part of the first, so an animated decode has
    // to answer once that more follows and then that it is done.
    static const Bytes file = GifFile{64, 64, {{0, 0, 64, 64}, {8, 8, 32, 32}}}.write();
    return file;
}
const Bytes& bmpFile() {
    static const Bytes file = BmpFile{64, 64}.write();
    return file;
}

// One kind of decode: the file it reads, the options of its handle, what it does before its row is current,
// and the decode itself.
struct Decode {
    const char* name;
    const Bytes& (*file)();
    // The region decodes need KORVO_OPTION_KEEP_DECODER and a scan beforehand, as they read the
    // index that the scan leaves on the handle.
    uint32_t options;
    // Runs with no row current, so the callbacks it causes release nothing. An answer of false
    // stops the test.
    std::function<bool(DecInfo& info)> prepare;
    std::function<void(DecInfo& info)> run;
};

GuardedBuffer& canvas() {
    // One output buffer serves all decodes. At 256 * 256 * 4 bytes it holds the largest of them, a
    // full RGBA picture. What is written there is not looked at, so later decodes may overwrite
    // it.
    static GuardedBuffer buffer(kSide * kSide * 4);
    return buffer;
}
uint8_t* out() { return canvas().data(); }

std::vector<Decode> decodes() {
    const auto none = [](DecInfo&) { return true; };
    const auto scan = [](DecInfo& info) { return ZIRUDEROR_ScanHuffmanInfo(&info) == 1; };
    // Prepares the handle, then asks for strips until the answer is anything but KORVO_STRIP_MORE,
    // so a failure ends the loop as well as the last strip.
    const auto strips = [](DecInfo& info, auto decodeStrip) {
        if (ZIRUDEROR_PrepareJPEGIter(&info, kSide, kSide) == KORVO_STRIP_FAILED) return;
        while (decodeStrip() == KORVO_STRIP_MORE) {
        }
    };
    return {
        {"whole", jpegFile, 0, none, [](DecInfo& info) { ZIRUDEROR_DecodeJPEG(&info, out(), kSide, kSide); }},
        {"threaded", jpegFile, 0, none,
         [](DecInfo& info) { ZIRUDEROR_PDecodeJPEG(&info, out(), kSide, kSide, 1); }},
        {"restart quarters", jpegFile, 0, none,
         [](DecInfo& info) { ZIRUDEROR_PDecodeJPEG_RST(&info, out(), kSide, kSide, 1); }},
        {"sixty-forty", jpegFile, 0, none,
         [](DecInfo& info) { ZIRUDEROR_PDecodeJPEG_No_RST(&info, out(), kSide, kSide, 1); }},
        {"two-phase", jpegFile, 0, none,
         [](DecInfo& info) {
             if (ZIRUDEROR_SkiaInitializeJPEG(&info, 1)) ZIRUDEROR_SkiaDecodeJPEG(&info, out(), 1);
         }},
        {"index", jpegFile, KORVO_OPTION_KEEP_DECODER, none,
         [](DecInfo& info) { ZIRUDEROR_ScanHuffmanInfo(&info); }},
        {"region", jpegFile, KORVO_OPTION_KEEP_DECODER, scan,
         [](DecInfo& info) { ZIRUDEROR_DecodeRegion(&info, out(), kSide, kSide, 16, 16, 64, 64, 1); }},
        {"halved region", jpegFile, KORVO_OPTION_KEEP_DECODER, scan,
         [](DecInfo& info) { ZIRUDEROR_PDecodeRegion(&info, out(), kSide, kSide, 0, 0, 200, 200, 1); }},
        {"region jobs", jpegFile, KORVO_OPTION_KEEP_DECODER, scan,
         [](DecInfo& info) { ZIRUDEROR_P2DecodeRegion(&info, out(), kSide, kSide, 0, 0, 200, 200, 1); }},
        {"region instance", jpegFile, KORVO_OPTION_KEEP_DECODER, scan,
         [](DecInfo& info) {
             // The instance is a handle of its own, with its own callbacks, but the row releases
             // the parent. So this case checks that the parent is held while an instance decodes
             // from its index.
             DecInfo* instance = ZIRUDEROR_CreateRegionDecoderInstance(&info, 16, 16, 64, 64, 1);
             ASSERT_NE(instance, nullptr);
             attachCallbacks(*instance);
             ZIRUDEROR_DecodeRegionBase(instance, out(), kSide, kSide);
             // The instance goes before the run ends, because the test that called it knows only
             // the parent.
             EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(instance), 1);
         }},
        {"strips", jpegFile, 0, none,
         [strips](DecInfo& info) {
             strips(info, [&] { return ZIRUDEROR_DecodeJPEGIter(&info, out(), kSide, kSide, 0, 32); });
         }},
        {"margin strips", jpegFile, 0, none,
         [strips](DecInfo& info) {
             strips(info, [&] {
                 return ZIRUDEROR_DecodeJPEGIter4PXN(&info, out(), kSide, kSide,
                                                     KORVO_STRIP_FLAG_STRIP_BUFFER, 32);
             });
         }},
        {"midpoint strips", jpegFile, 0,
         [](DecInfo& info) {
             // The midpoint strips come after a whole decode with one midpoint, which has to
             // succeed first.
             info.midpointCount = 1;
             return ZIRUDEROR_DecodeJPEG(&info, out(), kSide, kSide) == 1;
         },
         [strips](DecInfo& info) {
             strips(info, [&] {
                 return ZIRUDEROR_DecodeJPEGMidpIter4PXN(&info, out(), kSide, kSide,
                                                         KORVO_STRIP_FLAG_STRIP_BUFFER, 2, 32);
             });
         }},
        {"thumbnail strips", jpegFile, KORVO_OPTION_STRIP_THUMBNAIL, none,
         [](DecInfo& info) { ZIRUDEROR_InitJPEGIter(&info, out(), kSide, kSide); }},
        {"probe", jpegFile, 0, none,
         [](DecInfo& info) {
             ParseInfo result{};
             ZIRUDEROR_Parser(&info, &result);
         }},
        {"gif", gifFile, 0, none, [](DecInfo& info) { ZIRUDERORI_DecodeGIF(&info, out(), 64, 64); }},
        {"animated gif", gifFile, 0, none,
         [](DecInfo& info) {
             while (ZIRUDERORI_DecodeAGIF(&info, out(), 64, 64) == KORVO_GIF_MORE_FRAMES) {
             }
         }},
        {"bmp", bmpFile, 0, none, [](DecInfo& info) { ZIRUDERORI_DecodeBMP(&info, out(), 64, 64); }},
    };
}

// Every release of a DecInfo, refused from inside a call that uses it, with what it then answers.
struct Release {
    const char* name;
    int (*call)(DecInfo*);
    // The refusal is 0 for most releases, but the strip abort has its own failure code, so each
    // row carries the answer expected of it.
    int refused;
};

// The index test further down picks its releases from here by position, 1 and 3, so new rows
// belong at the end.
const Release kReleases[] = {
    {"ZIRUDEROR_DestroyDecInfo", ZIRUDEROR_DestroyDecInfo, 0},
    {"ZIRUDEROR_DestroyJpegInfo", ZIRUDEROR_DestroyJpegInfo, 0},
    {"destroyExif", destroyExif, 0},
    {"ZIRUDEROR_AbortJPEGIter", ZIRUDEROR_AbortJPEGIter, KORVO_STRIP_FAILED},
    {"ZIRUDERORI_DeleteGIFInfo", ZIRUDERORI_DeleteGIFInfo, 0},
    {"ZIRUDERORI_AbortBMPIter", ZIRUDERORI_AbortBMPIter, 0},
};

// What is left on a handle once its decode is over: each release in turn, as its owner makes them.
void releaseAll(DecInfo* info) {
    // The format releases come first because the last call frees the handle itself, and nothing
    // may touch it afterwards. Their answers are not checked, since what there is to release
    // depends on the decode.
    ZIRUDEROR_AbortJPEGIter(info);
    ZIRUDEROR_DestroyJpegInfo(info);
    ZIRUDERORI_DeleteGIFInfo(info);
    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(info), 1);
}

std::string nameOf(const Decode& decode) {
    std::string name = decode.name;
    // GoogleTest allows only letters, digits and underscores in test names, so "two-phase" becomes
    // "two_phase".
    std::ranges::replace_if(
        name, [](char c) { return c == ' ' || c == '-'; }, '_');
    return name;
}

const std::vector<Decode>& allDecodes() {
    // Built on the first call, because the list is already needed while the test suite is being
    // registered, before main runs.
    static const std::vector<Decode> list = decodes();
    return list;
}

// The parameters are positions, the first in allDecodes() and the second in kReleases.
class Reentry : public testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(Reentry, AReleaseFromACallbackOfACallOnItsHandleIsRefusedAndLeavesItWhole) {
    const Decode& decode = allDecodes()[std::get<0>(GetParam())];
    const Release& release = kReleases[std::get<1>(GetParam())];
    std::set<Callback> callbacksRun;
    // Each callback gets a stream and a handle of its own, so one that a release has harmed cannot
    // affect the next.
    for (const Callback callback : kCallbacks) {
        SCOPED_TRACE(nameOf(callback));
        HookedStream stream(decode.file());
        DecInfo* info = stream.open(decode.options);
        ASSERT_NE(info, nullptr);
        attachCallbacks(*info);
        ASSERT_TRUE(decode.prepare(*info));
        // Stays empty unless the release is made, so a refusal of 0 cannot be mistaken for a
        // release that never ran.
        std::optional<int> answer;
        bool whole = false;
        Row row{callback, [&] {
                    answer = release.call(info);
                    // Asked inside the callback, straight after the release, while the decode
                    // still depends on the handle.
                    whole = isListedDecInfo(info);
                }};
        // Set only now, so that the reads made in opening and preparing the handle do not use up
        // the row's one release.
        currentRow = &row;
        decode.run(*info);
        currentRow = nullptr;
        // Not every decode reaches every callback, so a row that did not run is passed over here,
        // and the checks after the loop name the callbacks that must have run.
        if (row.ran) {
            callbacksRun.insert(callback);
            EXPECT_EQ(answer, release.refused);
            EXPECT_TRUE(whole);
        }
        // The refused release must not count as done: with the decode over, the same calls are
        // made again and the destroy has to answer 1.
        releaseAll(info);
    }
    // Every decode reads its stream; the JPEG decodes of the handle itself report their progress too.
    EXPECT_TRUE(callbacksRun.contains(Callback::Read));
    if (std::string(decode.name) == "whole") {
        EXPECT_TRUE(callbacksRun.contains(Callback::Progress));
        EXPECT_TRUE(callbacksRun.contains(Callback::Cancel));
    }
}

// Makes one test of each pair, 18 decodes by 6 releases, so 108 in all.
INSTANTIATE_TEST_SUITE_P(EveryDecodeAndRelease, Reentry,
                         testing::Combine(testing::Range<size_t>(0, allDecodes().size()),
                                          testing::Range<size_t>(0, std::size(kReleases))),
                         [](const auto& test) {
                             // Gives names such as two_phase_destroyExif, so a failure shows both
                             // halves of the pair.
                             return nameOf(allDecodes()[std::get<0>(test.param)]) + "_" +
                                    kReleases[std::get<1>(test.param)].name;
                         });

// The integer handles: a close from inside a decode of the handle is refused, and the handle still serves.
TEST(IntegerHandle, IsNotClosedUnderItsOwnDecode) {
    const Bytes& file = jpegFile();
    // The source is memory, so there are no stream callbacks to release from.
    for (const Callback callback : {Callback::Progress, Callback::Cancel}) {
        SCOPED_TRACE(nameOf(callback));
        const int handle =
            ZIRUDEROR_OpenDecHandle(file.data(), static_cast<uint32_t>(file.size()), KORVO_SOURCE_MEMORY);
        DecInfo* info = ZIRUDEROR_SetDecInfoFromHandle(handle, KORVO_PIXEL_RGBA8888);
        ASSERT_NE(info, nullptr);
        attachCallbacks(*info);
        std::optional<int> answer;
        Row row{callback, [&] { answer = ZIRUDEROR_CloseDecHandle(handle); }};
        currentRow = &row;
        EXPECT_EQ(ZIRUDEROR_DecodeJPEG(info, out(), kSide, kSide), 1);
        currentRow = nullptr;
        EXPECT_TRUE(row.ran);
        EXPECT_EQ(answer, 0);
        // The refused close must leave the integer bound to the same DecInfo; the close after it,
        // made outside any decode, goes through.
        EXPECT_EQ(ZIRUDEROR_GetDecInfoFromHandle(handle), info);
        EXPECT_EQ(ZIRUDEROR_CloseDecHandle(handle), 1);
    }
}

using namespace std::chrono_literals;

// Long enough for a release that does not wait to have returned.
constexpr auto kWhile = 50ms;

// The region decodes that read an index, the instance's included, with the release that the owner of the
// index makes after them.
struct RegionDecode {
    const char* name;
    // Takes the parent that owns the index and answers 1 for a successful decode.
    int (*decode)(DecInfo* parent);
};

const RegionDecode kRegionDecodes[] = {
    {"ZIRUDEROR_DecodeRegion",
     [](DecInfo* parent) { return ZIRUDEROR_DecodeRegion(parent, out(), kSide, kSide, 16, 16, 64, 64, 1); }},
    {"ZIRUDEROR_PDecodeRegion",
     [](DecInfo* parent) { return ZIRUDEROR_PDecodeRegion(parent, out(), kSide, kSide, 16, 16, 64, 64, 1); }},
    {"ZIRUDEROR_P2DecodeRegion",
     [](DecInfo* parent) {
         return ZIRUDEROR_P2DecodeRegion(parent, out(), kSide, kSide, 16, 16, 64, 64, 1);
     }},
    {"ZIRUDEROR_DecodeRegionBase",
     [](DecInfo* parent) {
         DecInfo* instance = ZIRUDEROR_CreateRegionDecoderInstance(parent, 16, 16, 64, 64, 1);
         const int decoded = ZIRUDEROR_DecodeRegionBase(instance, out(), kSide, kSide);
         // The releases that were waiting may free the parent as soon as the decode above returns,
         // so destroying the instance must not depend on it.
         EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(instance), 1);
         return decoded;
     }},
};

// A release of the index on another thread waits until the region decodes that read it have returned, and
// a destroy of the handle meanwhile waits too, then frees it.
TEST(RegionDecode, ReleasesOfItsIndexOnOtherThreadsWaitForIt) {
    // These are ZIRUDEROR_DestroyJpegInfo and ZIRUDEROR_AbortJPEGIter, both of which can drop the
    // index.
    const Release releasesOfIndex[] = {kReleases[1], kReleases[3]};
    for (const RegionDecode& region : kRegionDecodes) {
        for (const Release& release : releasesOfIndex) {
            SCOPED_TRACE(std::string(region.name) + ", " + release.name);
            HookedStream stream(jpegFile());
            DecInfo* parent = stream.open(KORVO_OPTION_KEEP_DECODER);
            ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(parent), 1);
            // Declared outside the callback because a future from std::async waits in its
            // destructor. Inside, it would wait for a release that is itself waiting for the
            // decode, and the decode could not go on until the callback returned.
            std::future<int> released, destroyed;
            Row row{Callback::Read, [&] {
                        // Made on another thread, where a release waits. On the decoding thread
                        // itself it would be refused, as in the tests above.
                        released = std::async(std::launch::async, [&] { return release.call(parent); });
                        // Gives the release time to reach its wait before the destroy starts, for
                        // if the destroy came first, the release could be handed a freed handle.
                        std::this_thread::sleep_for(kWhile);
                        destroyed =
                            std::async(std::launch::async, [&] { return ZIRUDEROR_DestroyDecInfo(parent); });
                        // The decode is held up inside its read here, so both calls must still be
                        // blocked when the time runs out. With the sleep above, each case takes
                        // about 150 ms.
                        EXPECT_EQ(released.wait_for(kWhile), std::future_status::timeout);
                        EXPECT_EQ(destroyed.wait_for(kWhile), std::future_status::timeout);
                    }};
            currentRow = &row;
            // The decode has to succeed with both calls pending, so neither may have taken
            // anything from it.
            EXPECT_EQ(region.decode(parent), 1);
            currentRow = nullptr;
            // Without the callback the futures would be empty, and get() on an empty future is
            // undefined, so the test stops here.
            ASSERT_TRUE(row.ran);
            EXPECT_EQ(released.get(), 1);
            EXPECT_EQ(destroyed.get(), 1);
            EXPECT_FALSE(isListedDecInfo(parent));
        }
    }
}

// The caller's buffer behind a memory source stays while a decode reads it.
TEST(MemorySource, ItsBufferIsNotFreedUnderItsOwnDecode) {
    const Bytes& file = jpegFile();
    for (const Callback callback : {Callback::Progress, Callback::Cancel}) {
        SCOPED_TRACE(nameOf(callback));
        auto copy = Buffer<uint8_t>::uninitialized(file.size());
        ASSERT_TRUE(copy);
        std::ranges::copy(file, copy.data());
        // Hands the copy over to the handle, and ZIRUDEROR_DestroyInputBuffer is what frees it
        // later. The shared file bytes could not be used for this, as they belong to a static.
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, copy.release(),
                                                static_cast<int32_t>(file.size()), KORVO_PIXEL_RGBA8888, 0);
        ASSERT_NE(info, nullptr);
        attachCallbacks(*info);
        std::optional<int> answer;
        Row row{callback, [&] { answer = ZIRUDEROR_DestroyInputBuffer(info); }};
        currentRow = &row;
        EXPECT_EQ(ZIRUDEROR_DecodeJPEG(info, out(), kSide, kSide), 1);
        currentRow = nullptr;
        EXPECT_TRUE(row.ran);
        EXPECT_EQ(answer, 0);
        // The same call goes through once the decode has returned, so the earlier refusal left the
        // buffer with its handle.
        EXPECT_EQ(ZIRUDEROR_DestroyInputBuffer(info), 1);
        releaseAll(info);
    }
}

// An instance made before its parent released the index is refused, not decoded from freed tables.
TEST(RegionInstance, IsRefusedOnceItsParentHasReleasedTheIndex) {
    HookedStream stream(jpegFile());
    DecInfo* parent = stream.open(KORVO_OPTION_KEEP_DECODER);
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(parent), 1);
    DecInfo* instance = ZIRUDEROR_CreateRegionDecoderInstance(parent, 16, 16, 64, 64, 1);
    ASSERT_NE(instance, nullptr);
    // No decode is running, so the mere existence of an instance does not hold the index back.
    EXPECT_EQ(ZIRUDEROR_DestroyJpegInfo(parent), 1);
    EXPECT_EQ(ZIRUDEROR_DecodeRegionBase(instance, out(), kSide, kSide), 0);
    // A refused instance can still be destroyed, and so can its parent after it.
    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(instance), 1);
    releaseAll(parent);
}

// The handle's format state is one format's: the releases of the others leave it to that one.
TEST(FormatState, EachFormatsReleaseLeavesAnothersState) {
    HookedStream bmp(bmpFile());
    DecInfo* info = bmp.open(0);
    BMPDecoderInfo* state = DRAVI_BMP_Initialize(info, 64, 64, out());
    ASSERT_NE(state, nullptr);
    // With no state of their own on the handle, the GIF release answers 1 and the strip abort
    // KORVO_STRIP_NOTHING, and the pointer stays as it was.
    EXPECT_EQ(ZIRUDERORI_DeleteGIFInfo(info), 1);
    EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(info), KORVO_STRIP_NOTHING);
    EXPECT_EQ(info->formatState, state);
    // The abort takes the state off the handle but does not free it, which is why the pointer kept
    // here is deleted separately two steps later.
    EXPECT_EQ(ZIRUDERORI_AbortBMPIter(info), 1);
    EXPECT_EQ(info->formatState, nullptr);
    DRAVI_BMP_DeleteDecInfo(state);
    releaseAll(info);

    HookedStream jpeg(jpegFile());
    info = jpeg.open(0);
    ASSERT_NE(ZIRUDEROR_PrepareJPEGIter(info, kSide, kSide), KORVO_STRIP_FAILED);
    EXPECT_EQ(ZIRUDERORI_DeleteGIFInfo(info), 1);
    EXPECT_EQ(ZIRUDERORI_AbortBMPIter(info), 1);
    // Running the strips to their end shows that the two foreign releases left the prepared decode
    // usable.
    int answer = KORVO_STRIP_MORE;
    while (answer == KORVO_STRIP_MORE) answer = ZIRUDEROR_DecodeJPEGIter(info, out(), kSide, kSide, 0, 32);
    EXPECT_EQ(answer, KORVO_STRIP_FINISHED);
    releaseAll(info);

    HookedStream gif(gifFile());
    info = gif.open(0);
    ASSERT_EQ(ZIRUDERORI_DecodeAGIF(info, out(), 64, 64), KORVO_GIF_MORE_FRAMES);
    EXPECT_EQ(ZIRUDERORI_AbortBMPIter(info), 1);
    EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(info), KORVO_STRIP_NOTHING);
    // The file has two frames. Had the GIF state been lost, this call would start again at the
    // first and answer that more follow.
    EXPECT_EQ(ZIRUDERORI_DecodeAGIF(info, out(), 64, 64), KORVO_GIF_LAST_FRAME);
    releaseAll(info);
}

}  // namespace
}  // namespace korvo::test
