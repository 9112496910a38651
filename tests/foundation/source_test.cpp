/*
 * Opens sources from paths, memory and callbacks, and checks why opening fails, where seeks
 * arrive, and that reading gives the same bytes whatever the source. The Source tests call the
 * input functions directly, and carry the position from one seek to the next. The Cursor tests go
 * through the layers above: a Pass is made over an open source and hands out the Cursor or stream
 * that reads it.
 */
#include <gtest/gtest.h>
#include <korvo/os.h>

#include <filesystem>
#include <optional>

#include "foundation/input_source.h"
#include "foundation/stream_cursor.h"
#include "support/picture.h"
#include "support/sources.h"

namespace korvo::test {
namespace {

TEST(Source, OpeningSaysWhyItFails) {
    // A folder such as "/" can be opened for reading on Linux, so it takes more than a failed open
    // to refuse it. Callbacks are refused here because this call has no way to pass the functions.
    const std::tuple<InputSourceType, const void*, int32_t, int32_t> cases[] = {
        {KORVO_SOURCE_PATH, "/", 0, KORVO_ERROR_CANNOT_OPEN},
        {KORVO_SOURCE_PATH, "/no/such/file", 0, KORVO_ERROR_CANNOT_OPEN},
        {KORVO_SOURCE_PATH, nullptr, 0, KORVO_ERROR_CANNOT_OPEN},
        {KORVO_SOURCE_STDIO, nullptr, 0, KORVO_ERROR_CANNOT_OPEN},
        {KORVO_SOURCE_MEMORY, "x", 0, KORVO_ERROR_SOURCE_SIZE},
        {KORVO_SOURCE_MEMORY, "x", -1, KORVO_ERROR_SOURCE_SIZE},
        {KORVO_SOURCE_CALLBACKS, "x", 1, KORVO_ERROR_SOURCE_TYPE},
        {3, "x", 1, KORVO_ERROR_SOURCE_TYPE},
    };
    for (const auto& [type, source, size, error] : cases) {
        EXPECT_EQ(ZIRUDEROR_CreateDecInfo(type, source, size, KORVO_PIXEL_RGBA8888, 0), nullptr);
        EXPECT_EQ(gZIRUDEROR_Error, error) << "source " << type;
    }
}

TEST(Source, RefusesAFileOf2GiB) {
    const TempFile sparse;
    // Sets the length without writing data, so the file takes hardly any disk space. 2^31 is one
    // more than the largest int32_t, the type in which sources count their offsets.
    std::filesystem::resize_file(sparse.path(), uintmax_t{1} << 31);
    EXPECT_EQ(ZIRUDEROR_Open_IO(KORVO_SOURCE_PATH, sparse.path().c_str(), 0), nullptr);
}

TEST(Source, MemoryNeverMovesOutsideItsBytes) {
    const GuardedBuffer bytes(randomBytes(100));
    const InputPtr io(ZIRUDEROR_Open_IO(KORVO_SOURCE_MEMORY, bytes.data(), 100));
    // The seeks run in this order on one source. Too far forward stops at the end, 100, even where
    // 100 + INT32_MAX would overflow, but an offset past SEEK_END is refused. The last one, 90 -
    // 91, fails only because the two refused seeks before it left the position at 90.
    const std::tuple<int32_t, int, int32_t> seeks[] = {{150, SEEK_SET, 100}, {INT32_MAX, SEEK_CUR, 100},
                                                       {-10, SEEK_END, 90},  {5, SEEK_END, -1},
                                                       {-1, SEEK_SET, -1},   {-91, SEEK_CUR, -1}};
    for (const auto& [offset, whence, answer] : seeks)
        EXPECT_EQ(ZIRUDEROR_Seek_IO(io.get(), offset, whence), answer);

    // The position is still 90, so 10 of the 30 bytes asked for are left. The window points into
    // the caller's own memory instead of a copy.
    uint8_t* window = nullptr;
    EXPECT_EQ(ZIRUDEROR_Read_IO2(io.get(), &window, 30), 10);
    EXPECT_EQ(window, bytes.data() + 90);
    EXPECT_EQ(ZIRUDEROR_Read_IO2(io.get(), &window, 30), 0);
}

// Callbacks over 1000 bytes whose skip moves at most `skipAtMost` at a time, or answers `skipAnswer`.
struct Callbacks {
    int32_t skipAtMost = INT32_MAX;
    // When set, skip gives this answer and does not move, as a failing or misreporting callback
    // would.
    std::optional<int32_t> skipAnswer;
    int32_t position = 0;

    static Callbacks& of(void* self) { return *static_cast<Callbacks*>(self); }
    // Moves the position but writes nothing to the buffer, so only positions can be checked with
    // these callbacks, not content.
    static int32_t read(void* self, void*, int32_t count) {
        count = std::min(count, 1000 - of(self).position);
        of(self).position += count;
        return count;
    }
    static int32_t skip(void* self, void*, int32_t count) {
        if (of(self).skipAnswer) return *of(self).skipAnswer;
        count = std::min({count, of(self).skipAtMost, 1000 - of(self).position});
        of(self).position += count;
        return count;
    }
    // Moves to the start and answers 0 in one assignment.
    static int32_t rewind(void* self, void*, int32_t) { return of(self).position = 0; }
};

// Each seek either arrives where it was asked, where the callbacks stand too, or answers -1.
TEST(Source, ACallbackSeekArrivesWhereItAskedOrFails) {
    // Without a rewind callback, going back from 500 to 20 fails, and the seek to 500 after it
    // shows that the position was kept. With a skip of at most 3, reaching 54 takes 18 calls. With
    // a skip that never moves, only reading can get there. An answer of 20 to a skip of 10 is an
    // error, and a size of 0 leaves the end unknown, so seeks from it fail.
    const struct {
        Callbacks callbacks;
        bool rewinds;
        int32_t size;
        std::vector<std::tuple<int32_t, int, int32_t>> seeks;  // offset, whence, answer
    } cases[] = {
        {{},
         false,
         1000,
         {{20, SEEK_CUR, 20}, {500, SEEK_SET, 500}, {20, SEEK_SET, -1}, {500, SEEK_SET, 500}}},
        {{}, false, 1000, {{0, SEEK_SET, 0}, {-10, SEEK_END, 990}, {-1, SEEK_CUR, -1}}},
        {{.skipAtMost = 3}, true, 1000, {{54, SEEK_SET, 54}, {100, SEEK_CUR, 154}, {-4, SEEK_CUR, 150}}},
        {{.skipAtMost = 0}, true, 1000, {{54, SEEK_SET, 54}, {-54, SEEK_END, 946}, {2000, SEEK_SET, -1}}},
        {{.skipAnswer = -1}, true, 1000, {{0, SEEK_SET, 0}, {10, SEEK_SET, -1}}},
        {{.skipAnswer = 20}, true, 1000, {{10, SEEK_SET, -1}}},
        {{}, true, 0, {{-10, SEEK_END, -1}, {0, SEEK_END, -1}, {10, SEEK_SET, 10}}},
    };
    // A copy, since the callbacks change their position and the table is const.
    for (auto c : cases) {
        const InputPtr io(ZIRUDEROR_Open_Stream(&c.callbacks, Callbacks::read, Callbacks::skip,
                                                c.rewinds ? Callbacks::rewind : nullptr, c.size));
        for (const auto& [offset, whence, answer] : c.seeks) {
            SCOPED_TRACE(testing::Message() << "seek " << offset << " from " << whence);
            ASSERT_EQ(ZIRUDEROR_Seek_IO(io.get(), offset, whence), answer);
            // After a failed seek only the answer is checked, not where the callbacks stand.
            if (answer < 0) continue;
            EXPECT_EQ(c.callbacks.position, answer);
            EXPECT_EQ(io->position, answer);
        }
    }

    TestSource file(randomBytes(10), KORVO_SOURCE_PATH);
    EXPECT_EQ(ZIRUDEROR_Seek_IO(file.open()->source, -1, SEEK_SET), -1);
}

TEST(Cursor, ReadsTheSameBytesFromEverySource) {
    // The 7 bytes beyond five whole blocks make the last block a short one.
    const Bytes file = randomBytes(5 * KORVO_STREAM_BLOCK_SIZE + 7);
    for (const InputSourceType type : kAllSourceTypes) {
        TestSource source(file, type);
        const DecInfoPtr original = source.open();
        // A second source made from the first, which stays open alongside it.
        const InputPtr io = reopenSource(*original->source);
        Pass pass(*io);
        Cursor cursor = pass.cursor();
        // An odd start, so that the steps below do not line up with the blocks.
        ASSERT_TRUE(cursor.seek(3));
        for (const uint32_t step : {1, 16000, 700, 16384}) {
            // Worked out before take(), which moves the offset on. The steps start at 3, 4, 16004
            // and 16704.
            const ByteSpan expected = ByteSpan(file).subspan(cursor.offset(), step);
            ASSERT_TRUE(sameBytes({cursor.take(step), step}, expected)) << "source " << type;
        }
        ASSERT_TRUE(cursor.skip(20000));
        const ByteSpan rest = ByteSpan(file).subspan(cursor.offset());
        // Larger than what is left, so the read must stop at the end of the file and say how much
        // it copied.
        Bytes copy(file.size());
        copy.resize(cursor.read(copy));
        EXPECT_TRUE(sameBytes(copy, rest)) << "source " << type;
        // Nothing is left, so reading one more byte must fail.
        EXPECT_FALSE(cursor.u8());
    }
}

TEST(Cursor, CheckBufferPromisesOnlyBytesThatExist) {
    TestSource source(randomBytes(20));
    const DecInfoPtr info = source.open();
    Pass pass(*info->source);
    // The order matters: the first check has to fill the buffer, and the second finds all 20 bytes
    // there already. One byte more than exist is short, and so is UINT32_MAX, which would wrap
    // around if it were added to a 32-bit position.
    EXPECT_EQ(DRAVJ_CheckBuffer(&pass.stream(), 8), KORVO_BUFFER_REFILLED);
    EXPECT_EQ(DRAVJ_CheckBuffer(&pass.stream(), 20), KORVO_BUFFER_READY);
    EXPECT_EQ(DRAVJ_CheckBuffer(&pass.stream(), 21), KORVO_BUFFER_SHORT);
    EXPECT_EQ(DRAVJ_CheckBuffer(&pass.stream(), UINT32_MAX), KORVO_BUFFER_SHORT);
}

}  // namespace
}  // namespace korvo::test
