// Each encoding front end takes the quality as its header says: the single-threaded encoder's clamp, or the
// parallel encoder's rule, under which a negative quality means 100; the background encode refuses below 1.
#include <gtest/gtest.h>

#include "bindings/native/encodings.h"
#include "bindings/native/samples.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

enum class Rule { Clamped, NegativeIsBest, RefusedBelowOne };

// The quality to hand the plain encoder so that it matches a front end under the given rule: -5
// gives 100 under NegativeIsBest and 1 under Clamped, while 0 gives 1 and 101 gives 100 under
// both.
int ruled(Rule rule, int quality) {
    // This has to precede the clamp, which would turn a negative quality into 1.
    if (rule == Rule::NegativeIsBest && quality < 0) return 100;
    return std::clamp(quality, 1, 100);
}

// Compares each front end's output, byte for byte, with that of the single-threaded encoder at the
// quality the rule yields.
TEST(EncodeQuality, EveryFrontEndFollowsItsRuleAtEveryQuality) {
    // Short and tall, so that the parallel encoder both cuts strips and does not.
    for (const Size size : {Size{48, 32}, Size{16, 520}}) {
        const auto [w, h] = size;
        const GuardedBuffer i420(randomBytes(*pictureSize(KORVO_PIXEL_I420, w, h)));
        const GuardedBuffer nv21(randomBytes(*pictureSize(KORVO_PIXEL_NV21, w, h)));
        const uint8_t* y = i420.data();
        // The three planes lie end to end: for 48 x 32 the first takes 1536 bytes and each chroma
        // plane 24 x 16 = 384, so cr starts at byte 1920.
        const uint8_t* cb = y + size.area();
        const uint8_t* cr = cb + size.chroma().area();
        // The reference encode. It is given a quality already brought into 1 to 100 by ruled, so
        // its own handling of values outside that range plays no part.
        const auto plain = [&](const GuardedBuffer& pixels, int format, int quality) {
            RawInfo raw = {.width = w, .height = h, .pixels = pixels.data(), .format = format};
            return encoded(
                [&](uint8_t** b, int* s) { return ZIRUDEROR_EncodeJpegToBuffer(&raw, b, s, quality); });
        };
        // The encode members capture the planes and sizes of this pass by reference, so the table
        // has to stay inside the loop body.
        const struct {
            const char* name;
            Rule rule;
            // Whether the form reads the NV21 picture, with its interleaved chroma, instead of the
            // I420 one; the reference must be made from the same picture.
            bool paired;
            std::function<Bytes(int)> encode;
        } forms[] = {
            {"KjpgEncodeToBuffer", Rule::NegativeIsBest, false,
             [&](int q) {
                 // The quality is passed on untouched here and in the other forms, since what the
                 // front end makes of it is under test.
                 return encoded([&](uint8_t** b, int* s) {
                     return KjpgEncodeToBuffer(b, s, y, w, h, KORVO_PIXEL_I420, q);
                 });
             }},
            {"KjpgEncodeToBuffer_YUV", Rule::Clamped, false,
             [&](int q) {
                 return encoded([&](uint8_t** b, int* s) {
                     return KjpgEncodeToBuffer_YUV(b, s, y, cb, cr, w, h, KORVO_PIXEL_I420, q);
                 });
             }},
            {"KjpgEncodeToBuffer_NV", Rule::NegativeIsBest, true,
             [&](int q) {
                 return encoded([&](uint8_t** b, int* s) {
                     // The interleaved chroma plane follows the luma directly, one byte per pixel
                     // further on.
                     return KjpgEncodeToBuffer_NV(b, s, nv21.data(), nv21.data() + size.area(), w, h,
                                                  KORVO_PIXEL_NV21, q);
                 });
             }},
            {"KjpgEncodeToFile_NV", Rule::Clamped, true,
             [&](int q) {
                 return written([&](const char* path) {
                     return KjpgEncodeToFile_NV(path, nv21.data(), nv21.data() + size.area(), w, h,
                                                KORVO_PIXEL_NV21, q);
                 });
             }},
            {"KjpgEncodeToFile_YUV", Rule::NegativeIsBest, false,
             [&](int q) {
                 return written([&](const char* path) {
                     return KjpgEncodeToFile_YUV(path, y, cb, cr, w, h, KORVO_PIXEL_I420, q);
                 });
             }},
            {"compressToByte", Rule::NegativeIsBest, false,
             [&](int q) {
                 return encoded(
                     [&](uint8_t** b, int* s) { return compressToByte(b, s, y, w, h, KORVO_PIXEL_I420, q); });
             }},
            {"encodeJPEGToBuffer", Rule::NegativeIsBest, false,
             [&](int q) {
                 return encoded([&](uint8_t** b, int* s) {
                     return encodeJPEGToBuffer(y, w, h, KORVO_PIXEL_I420, b, s, q);
                 });
             }},
            {"encodeJPEGToFile2", Rule::NegativeIsBest, false,
             [&](int q) {
                 return written([&](const char* path) {
                     return encodeJPEGToFile2(y, w, h, KORVO_PIXEL_I420, path, q, 0);
                 });
             }},
            {"encodeJPEGToBufferAsync", Rule::RefusedBelowOne, false,
             [&](int q) {
                 // The encode runs on a pool of its own, made anew for each call.
                 korvo_threadpool* pool = initTask(1);
                 int bytes = 64;
                 auto* buffer = static_cast<uint8_t*>(std::malloc(bytes));
                 // The addresses of two locals go to the task, so buffer and bytes may both differ
                 // once it has run. Only an answer of 1 counts as posted.
                 const bool posted =
                     encodeJPEGToBufferAsync(y, w, h, KORVO_PIXEL_I420, &buffer, &bytes, q, pool) == 1;
                 // Nothing may read the buffer or its size, or leave this frame, before the task
                 // has finished with them.
                 waitTask(pool);
                 // When the call was refused the buffer is still handed over, but with a length of
                 // 0, which gives the empty result expected below.
                 return adopt(buffer, posted ? bytes : 0);
             }},
        };
        for (const auto& form : forms) {
            // Both ends of the range, one value inside and the nearest ones outside; -5 and 0 are
            // both needed, as NegativeIsBest treats them differently.
            for (const int quality : {-5, 0, 1, 60, 100, 101}) {
                // Under RefusedBelowOne, -5 and 0 must yield no bytes at all, so ruled is not
                // consulted for them.
                const bool refused = form.rule == Rule::RefusedBelowOne && quality < 1;
                const Bytes expected = refused ? Bytes()
                                               : plain(form.paired ? nv21 : i420,
                                                       form.paired ? KORVO_PIXEL_NV21 : KORVO_PIXEL_I420,
                                                       ruled(form.rule, quality));
                EXPECT_EQ(form.encode(quality), expected)
                    << form.name << ", quality " << quality << ", " << w << "x" << h;
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
