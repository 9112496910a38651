// When the operations use threads, and what they do when threads or memory are short.
#include "imaging/strips.h"

#include <atomic>
#include <functional>
#include <thread>

#include "imaging/images.h"

namespace korvo::test {
namespace {

struct Operation {
    const char* name;
    // The smallest row count at which the operation starts threads; with one row less it must
    // start none.
    int threadedFrom;  // rows
    std::function<void(const uint8_t* src, uint8_t* dst, int rows)> run;
};

constexpr size_t kImageBytes = 4 * 4 * 1200;  // enough for any of these

// The row count goes to whichever side the operation is tested on. The first entries resize a
// source of that height to a fixed size, while the Lanczos, bilinear and transform entries produce
// an output of that height from 30 source rows.
const Operation kOperations[] = {
    {"rgba", 1024, [](auto src, auto dst, int rows) { korvo_resize_rgba8888(src, dst, 4, rows, 3, 300); }},
    {"i420", 1024, [](auto src, auto dst, int rows) { korvo_resize_yuv420(src, dst, 4, rows, 3, 301); }},
    {"i420 in two strips", 48,
     [](auto src, auto dst, int rows) { korvo_resize_yuv420_tps(src, dst, 4, rows, 4, 40); }},
    {"nv21 to rgba", 1024,
     [](auto src, auto dst, int rows) { korvo_resize_y_nv21_to_rgba(src, src, dst, 4, rows, 3, 9); }},
    {"lanczos", 48, [](auto src, auto dst, int rows) { korvo_resize_lanczos(src, dst, 4, 30, 3, rows, 4); }},
    {"bilinear", 1024,
     [](auto src, auto dst, int rows) { kv_bilinear(src, dst, 4, 30, 3, rows, kRgba, nullptr); }},
    {"transform", 1024,
     [](auto src, auto dst, int rows) {
         KvTransformDesc desc{
             .src = src, .src_width = 4, .src_height = 30, .src_stride = 4, .src_format = kRgba};
         desc.dst = dst;
         desc.dst_format = kNv21;
         desc.scaled_width = desc.canvas_width = 3;
         desc.scaled_height = desc.canvas_height = rows;
         korvo_image_transform(&desc);
     }},
    {"to nv12", 1200, [](auto src, auto dst, int rows) { rgba8888_to_nv12(4, rows, src, dst); }},
    {"to rgb565", 1200,
     [](auto src, auto dst, int rows) {
         rgba8888_to_rgb565(4, rows, src, reinterpret_cast<uint16_t*>(dst));
     }},
    {"from nv21", 1200, [](auto src, auto dst, int rows) { nv21_to_rgba8888(4, rows, src, dst); }},
    {"rotate", 513,
     [](auto src, auto dst, int rows) {
         // Rotation works in place, so the input is first copied to the output. After a failure
         // that copy would still be there, so it is overwritten with the unwritten mark; the
         // shortage test can then recognise the missing result as it does for the other
         // operations.
         std::copy_n(src, kImageBytes, dst);
         if (!korvo_rotate(dst, 4, rows, kRgba, 90)) std::fill_n(dst, kImageBytes, kUnwritten);
     }},
};

// The counter is a running total, so the difference gives the threads that the operation started.
size_t threadsUsed(auto operation) {
    const size_t before = threadsStarted();
    operation();
    return threadsStarted() - before;
}

TEST(Strips, FourWorkersStartAtEachThreshold) {
    const Bytes src = randomBytes(kImageBytes);
    Bytes dst(kImageBytes);
    for (const Operation& op : kOperations) {
        EXPECT_EQ(threadsUsed([&] { op.run(src.data(), dst.data(), op.threadedFrom - 1); }), 0U) << op.name;
        EXPECT_EQ(threadsUsed([&] { op.run(src.data(), dst.data(), op.threadedFrom); }), 4U) << op.name;
    }
    // Sized for the taller of the two pictures, so that both calls can share it. At 2048 x 2048 no
    // thread may start, and one more row must bring four.
    const Bytes large(bytesOf(kNv12, {2048, 2049}));
    dst.resize(large.size());
    EXPECT_EQ(threadsUsed([&] { yuv_nv_reverse(2048, 2048, large.data(), dst.data()); }), 0U);
    EXPECT_EQ(threadsUsed([&] { yuv_nv_reverse(2048, 2049, large.data(), dst.data()); }), 4U);
}

TEST(Strips, ShortagesGiveTheSameResultOrNone) {
    const Bytes src = randomBytes(kImageBytes);
    for (const Operation& op : kOperations) {
        // The reference comes from a run without shortages. It starts from the unwritten mark, as
        // each later run does, so bytes beyond the operation's output compare equal.
        Bytes expected = untouched(kImageBytes), dst(kImageBytes);
        op.run(src.data(), expected.data(), op.threadedFrom);
        for (const Resource resource : {Resource::Threads, Resource::Memory}) {
            const auto run = [&] {
                std::fill(dst.begin(), dst.end(), kUnwritten);
                op.run(src.data(), dst.data(), op.threadedFrom);
                return dst == expected;
            };
            // Without threads the result must still be complete. Without memory the operation may
            // also give up, but then it must not have written a single byte; a partly written
            // output fails in both cases.
            failEachInTurn(resource, run, [&](bool same, bool) {
                EXPECT_TRUE(same || (resource == Resource::Memory && dst == untouched(kImageBytes)))
                    << op.name;
            });
        }
    }
}

TEST(Strips, RecordsBeyondTheAddressSpaceAreRefused) {
    struct Huge {
        // With 65536 bytes for each record, INT32_MAX records come to 140737488289792 bytes.
        uint8_t bytes[1 << 16];
    };
    // More than a 32-bit size can count, and more than any machine will grant.
    EXPECT_FALSE((imaging::StripCrew<Huge, void (*)(Huge*)>(INT32_MAX, nullptr)));
}

TEST(Strips, EveryStripRunsWhenThePoolIsFull) {
    constexpr int kCount = KORVO_POOL_TASKS + 100;
    std::atomic<int> finished = 0;
    // There are 100 more strips than the pool's task limit. A strip on a worker waits until some
    // strip has finished, while one on the posting thread goes straight on and so releases the
    // workers. If the poster ran none itself, the test would hang.
    const std::thread::id poster = std::this_thread::get_id();
    // The workers hold on to their first strips until the poster has had to run one itself.
    const auto task = [&](int*) {
        while (std::this_thread::get_id() != poster && finished == 0) kv_sleep(100);
        ++finished;
    };
    EXPECT_TRUE(imaging::runStrips({kCount, 1, kCount}, task, [](int first, int) { return first; }));
    EXPECT_EQ(finished, kCount);
}

TEST(Strips, OrderedNeighboursNeverOverlap) {
    struct Strip {
        int index;
        int32_t done;
    };
    for (const int count : {2, 3, 4, 9}) {
        std::vector<int> shared(count + 1);  // strip k adds into entries k and k + 1, slowly
        const auto task = [&](Strip* strip) {
            // Both entries are read before the pause and written after it, so if a neighbour ran
            // in between, one of the two additions to their common entry would be lost. The strip
            // is reported as done after both writes, since its neighbour may start from then on.
            const int left = shared[strip->index], right = shared[strip->index + 1];
            kv_sleep(1000);
            shared[strip->index] = left + 1;
            shared[strip->index + 1] = right + 1;
            imaging::raiseDone(strip->done);
        };
        EXPECT_TRUE(imaging::runOrderedStrips(count, task, Strip{}, [](Strip& strip) {
            return Strip{strip.index + 1, 0};
        }));
        // Inner entries belong to two strips and the outer ones to one, so three strips leave 1,
        // 2, 2, 1.
        std::vector<int> expected(count + 1, 2);
        expected.front() = expected.back() = 1;
        EXPECT_EQ(shared, expected);
    }
}

}  // namespace
}  // namespace korvo::test
