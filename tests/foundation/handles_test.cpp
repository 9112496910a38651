/*
 * Exercises decoder infos directly, then through the numbered handles that own a slot each. The
 * first cases cover progress reports and how cancelling a parent reaches its linked children, also
 * while two threads create and destroy them. The rest check that a handle is probed on first use,
 * that failures use up no slot, and that numbers are reused from the lowest. The handle cases
 * share one table, so each must close what it opens: later ones expect number 1 to be free.
 */
#include <gtest/gtest.h>
#include <korvo/dec_handle.h>

#include <thread>

#include "support/failure_injection.h"
#include "support/sources.h"

namespace korvo::test {
namespace {

// A black WBMP of 128 x 64: its header, then 64 rows of 16 bytes.
const Bytes kImage = [] {
    Bytes image = {0, 0, 0x81, 0, 0x40};
    image.resize(image.size() + 64 * 16);
    return image;
}();

TEST(DecInfo, ReportsProgressOnEveryThirdCheckUntilToldToStop) {
    TestSource source(kImage);
    const DecInfoPtr info = source.open();
    std::vector<uint32_t> reports;
    info->outputHeight = 50;
    info->progress = allocateRecord<KorvoProgress>().release();
    *info->progress = {&reports, [](void* context, uint32_t percent) -> int {
                           static_cast<std::vector<uint32_t>*>(context)->push_back(percent);
                           return percent < 20;
                       }};
    // With a height of 50 a row is 2 percent, so the reports come at rows 4, 7 and 10. The
    // callback returns 0 at 20, which makes checkFn return 0 and ends the loop.
    uint32_t row = 1;
    while (info->checkFn(info.get(), row)) ++row;
    EXPECT_EQ(reports, (std::vector<uint32_t>{8, 14, 20}));
}

TEST(DecInfo, AChildWithoutASlotLeavesTheOthersLinked) {
    TestSource source(kImage, KORVO_SOURCE_OWNED_MEMORY);
    const DecInfoPtr parent = source.open();
    std::vector<DecInfoPtr> children;
    // One child more than there are slots; the last finds none, and destroying it must not unlink
    // the others.
    for (int i = 0; i <= KORVO_MAX_CHILDREN; ++i)
        linkChild(*parent, *children.emplace_back(duplicateDecInfo(*parent)));
    children.pop_back();
    cancelDecInfo(*parent);
    for (const DecInfoPtr& child : children) EXPECT_TRUE(isCancelled(*child));
}

TEST(DecInfo, CancellingReachesChildrenThatComeAndGo) {
    TestSource source(kImage);
    const DecInfoPtr parent = source.open();
    const auto work = [&] {
        // A thread leaves only once its own child reads as cancelled, so a child linked after the
        // cancel must see it too, or the loop would never end.
        for (bool cancelled = false; !cancelled;) {
            const DecInfoPtr child = duplicateDecInfo(*parent);
            linkChild(*parent, *child);
            cancelled = isCancelled(*child);
        }
    };
    {
        // Both threads are joined at the closing brace, so the slots are counted when no child is
        // left.
        const std::jthread first(work), second(work);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancelDecInfo(*parent);
    }
    EXPECT_EQ(std::ranges::count(parent->children, nullptr), KORVO_MAX_CHILDREN);
}

TEST(DecHandle, ProbesOnFirstUseWithOrWithoutASetter) {
    const TempFile file(kImage);
    const int path = ZIRUDEROR_OpenDecHandle(file.path().c_str(), 0, KORVO_SOURCE_PATH);
    const int memory =
        ZIRUDEROR_OpenDecHandle(kImage.data(), static_cast<uint32_t>(kImage.size()), KORVO_SOURCE_MEMORY);
    EXPECT_EQ(ZIRUDEROR_GetDecInfoFromHandle(path)->imageWidth, 128u);
    EXPECT_EQ(ZIRUDEROR_SetDecInfoFromHandle(path, KORVO_PIXEL_BGRA8888)->outputFormat, KORVO_PIXEL_BGRA8888);
    // This handle has had no getter call, so the setter itself must probe the image.
    EXPECT_EQ(ZIRUDEROR_SetDecInfoFromHandle(memory, KORVO_PIXEL_RGB565)->imageHeight, 64u);
    EXPECT_EQ(rav_dec_handle_get_struct(memory)->parseResult, KORVO_IMAGE_WBMP);
    EXPECT_EQ(ZIRUDEROR_CloseDecHandle(path), 1);
    EXPECT_EQ(ZIRUDEROR_CloseDecHandle(memory), 1);
    EXPECT_EQ(ZIRUDEROR_GetDecInfoFromHandle(path), nullptr);
}

TEST(DecHandle, AFailedAllocationLeavesItsSlotFree) {
    const TempFile file(kImage);
    const auto probeWidth = [&] {
        const int handle = ZIRUDEROR_OpenDecHandle(file.path().c_str(), 0, KORVO_SOURCE_PATH);
        const DecInfo* info = ZIRUDEROR_GetDecInfoFromHandle(handle);
        const uint32_t width = info ? info->imageWidth : 0;
        ZIRUDEROR_CloseDecHandle(handle);
        return width;
    };
    failEachInTurn(Resource::Memory, probeWidth, [](uint32_t width, bool disturbed) {
        // A width of 128 is also accepted after a failure, but 0 only when the run was disturbed.
        EXPECT_TRUE(width == 128 || (disturbed && width == 0));
        EXPECT_EQ(rav_dec_handle_get_struct(1), nullptr);
    });
}

TEST(DecHandle, TakesTheLowestFreeOf255) {
    const auto open = [] {
        return ZIRUDEROR_OpenDecHandle(kImage.data(), static_cast<uint32_t>(kImage.size()),
                                       KORVO_SOURCE_MEMORY);
    };
    // Neither refused open may take a slot, since the loop below expects to start at 1.
    EXPECT_EQ(ZIRUDEROR_OpenDecHandle("/", 0, KORVO_SOURCE_PATH), 0);
    EXPECT_EQ(ZIRUDEROR_OpenDecHandle(kImage.data(), 8, KORVO_SOURCE_OWNED_MEMORY), 0);
    for (int handle = 1; handle <= KORVO_MAX_DEC_HANDLE; ++handle) ASSERT_EQ(open(), handle);
    EXPECT_EQ(open(), 0);
    ZIRUDEROR_CloseDecHandle(7);
    EXPECT_EQ(open(), 7);
    // 0 and 256 lie just outside the valid numbers and are refused; the rest are closed here,
    // which empties the table.
    for (int handle = 0; handle <= 256; ++handle)
        EXPECT_EQ(ZIRUDEROR_CloseDecHandle(handle), handle % 256 != 0);
}

}  // namespace
}  // namespace korvo::test
