#include <gtest/gtest.h>

#include "bindings/native/encodings.h"
#include "bindings/native/samples.h"
#include "foundation/pixel_format.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

constexpr int kQuality = 85;

Bytes input(PixelFormat format, int width = kWidth, int height = kHeight) {
    return randomBytes(*pictureSize(format, width, height));
}

Bytes plainEncode(Bytes pixels, int width, int height, int format) {
    RawInfo raw = {.width = width, .height = height, .pixels = pixels.data(), .format = format};
    const Bytes file = encoded([&](uint8_t** buffer, int* size) {
        return ZIRUDEROR_EncodeJpegToBuffer(&raw, buffer, size, kQuality);
    });
    EXPECT_EQ(referenceDecode(file).width, width);
    return file;
}

TEST(FrontEndEncode, EveryPlainFormWritesTheEncodersBytes) {
    for (const int format : {KORVO_PIXEL_I420, KORVO_PIXEL_NV21, KORVO_PIXEL_BGRA8888}) {
        const GuardedBuffer pixels(input(format));
        const Bytes expected = plainEncode(pixels.bytes(), kWidth, kHeight, format);
        const uint8_t* y = pixels.data();
        const uint8_t* cb = y + kWidth * kHeight;
        const uint8_t* cr = cb + (pixels.end() - cb) / 2;
        const Bytes ifPlanar = format == KORVO_PIXEL_I420 ? expected : Bytes();
        const Bytes ifPaired = format == KORVO_PIXEL_NV21 ? expected : Bytes();

        EXPECT_EQ(
            written([&](auto path) { return compressToFile(path, y, kWidth, kHeight, format, kQuality); }),
            expected);
        EXPECT_EQ(
            written([&](auto path) { return encodeJPEGToFile(y, kWidth, kHeight, format, path, kQuality); }),
            expected);
        EXPECT_EQ(written([&](auto path) {
                      return encodeJPEGToFileOpt(y, kWidth, kHeight, format, path, kQuality);
                  }),
                  expected);
        EXPECT_EQ(written([&](auto path) {
                      return KjpgEncodeToFile_NV(path, y, cb, kWidth, kHeight, format, kQuality);
                  }),
                  ifPaired);
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return compressToByte(to, size, y, kWidth, kHeight, format, kQuality);
                  }),
                  expected);
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return encodeJPEGToBufferOpt(y, kWidth, kHeight, format, to, size, kQuality);
                  }),
                  expected);
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return KjpgEncodeToBuffer_NV(to, size, y, cb, kWidth, kHeight, format, kQuality);
                  }),
                  ifPaired);
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return KjpgEncodeToBuffer_YUV(to, size, y, cb, cr, kWidth, kHeight, format, kQuality);
                  }),
                  ifPlanar);
    }
}

TEST(FrontEndEncode, RotatesAndScalesACopyAtOddSizes) {
    for (const int format : {KORVO_PIXEL_I420, KORVO_PIXEL_NV21, KORVO_PIXEL_RGBA8888}) {
        const GuardedBuffer pixels(input(format));
        Bytes turned = pixels.bytes();
        ASSERT_EQ(korvo_rotate(turned.data(), kWidth, kHeight, format, 270), 1);
        EXPECT_EQ(written([&](auto path) {
                      return encodeJPEGToFile2(pixels.data(), kWidth, kHeight, format, path, kQuality, 270);
                  }),
                  plainEncode(turned, kHeight, kWidth, format));

        Bytes expected;
        if (format != KORVO_PIXEL_RGBA8888) {
            Bytes small = input(format, 33, 21);
            (format == KORVO_PIXEL_I420 ? korvo_resize_yuv420 : korvo_resize_nv21)(
                pixels.data(), small.data(), kWidth, kHeight, 33, 21);
            expected = plainEncode(small, 33, 21, format);
        }
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return encodeScaledJPEGToBuffer(pixels.data(), kWidth, kHeight, 33, 21, format, to,
                                                      size, kQuality);
                  }),
                  expected);
    }
}

TEST(FrontEndEncode, ScalingWithoutMemoryEncodesNothing) {
    const Bytes pixels = input(KORVO_PIXEL_NV21);
    const TempFile file;
    const auto encode = [&] {
        return encodeScaledJPEGToFile(pixels.data(), kWidth, kHeight, 33, 21, KORVO_PIXEL_NV21,
                                      file.path().c_str(), kQuality);
    };
    failEachInTurn(Resource::Memory, encode,
                   [](int result, bool disturbed) { EXPECT_EQ(result, !disturbed); });
}

TEST(FrontEndEncode, RefusesMissingPixelsAndReportsErrors) {
    const Bytes pixels = input(KORVO_PIXEL_YUYV);
    EXPECT_EQ(written([&](auto path) {
                  return encodeJPEGToFile2(pixels.data(), kWidth, kHeight, KORVO_PIXEL_YUYV, path, kQuality,
                                           90);
              }),
              Bytes());
    for (const int rotation : {0, 90}) {
        EXPECT_EQ(encoded([&](auto to, auto size) {
                      return encodeJPEGToBuffer2(nullptr, 8, 600, KORVO_PIXEL_I420, to, size, kQuality,
                                                 rotation);
                  }),
                  Bytes());
    }
    EXPECT_EQ(written([](auto path) {
                  return KjpgEncodeToFile_YUV(path, nullptr, nullptr, nullptr, 8, 600, KORVO_PIXEL_I420,
                                              kQuality);
              }),
              Bytes());

    int error = 0;
    EXPECT_EQ(KjpgEncodeToFile_Ex("/no/such/folder/x.jpg", pixels.data(), kWidth, kHeight, KORVO_PIXEL_YUYV,
                                  kQuality, &error),
              0);
    EXPECT_EQ(error, KORVO_ENCODE_FILE_ERROR);
}

TEST(FrontEndEncode, ARefusalLeavesTheFileAsItWasAndASuccessReplacesIt) {
    using Encode = std::function<int(const char*, const uint8_t*, int, int, int)>;
    const auto planes = [](const uint8_t* y, int width, int height) {
        return y + static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
    };
    const std::vector<int> everyFormat = {KORVO_PIXEL_RGB565,   KORVO_PIXEL_RGB888, KORVO_PIXEL_RGBA8888,
                                          KORVO_PIXEL_BGRA8888, KORVO_PIXEL_GRAY8,  KORVO_PIXEL_I420,
                                          KORVO_PIXEL_I422,     KORVO_PIXEL_I440,   KORVO_PIXEL_I444,
                                          KORVO_PIXEL_YUYV,     KORVO_PIXEL_NV21,   KORVO_PIXEL_NV12};
    const std::vector<int> utilityTypes = {KORVO_PIXEL_I420, KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888,
                                           KORVO_PIXEL_YUYV, KORVO_PIXEL_NV21,     KORVO_PIXEL_NV12};
    const struct {
        const char* name;
        std::vector<int> formats;
        Encode encode;
    } encoders[] = {
        {"compressToFile", everyFormat,
         [](auto path, auto pixels, int w, int h, int format) {
             return compressToFile(path, pixels, w, h, format, kQuality);
         }},
        {"KjpgEncodeToFile_Ex", everyFormat,
         [](auto path, auto pixels, int w, int h, int format) {
             int error = 0;
             return KjpgEncodeToFile_Ex(path, pixels, w, h, format, kQuality, &error);
         }},
        {"KjpgEncodeToFile_YUV",
         {KORVO_PIXEL_I420},
         [&](auto path, auto y, int w, int h, int format) {
             const uint8_t* cb = planes(y, w, h);
             return KjpgEncodeToFile_YUV(path, y, cb, planes(cb, w / 2, h / 2), w, h, format, kQuality);
         }},
        {"KjpgEncodeToFile_NV",
         {KORVO_PIXEL_NV21, KORVO_PIXEL_NV12},
         [&](auto path, auto y, int w, int h, int format) {
             return KjpgEncodeToFile_NV(path, y, planes(y, w, h), w, h, format, kQuality);
         }},
        {"encodeJPEGToFile", utilityTypes,
         [](auto path, auto pixels, int w, int h, int type) {
             return encodeJPEGToFile(pixels, w, h, type, path, kQuality);
         }},
        {"encodeJPEGToFileOpt", utilityTypes,
         [](auto path, auto pixels, int w, int h, int type) {
             return encodeJPEGToFileOpt(pixels, w, h, type, path, kQuality);
         }},
        {"encodeJPEGToFile2", utilityTypes,
         [](auto path, auto pixels, int w, int h, int type) {
             return encodeJPEGToFile2(pixels, w, h, type, path, kQuality, type == KORVO_PIXEL_YUYV ? 0 : 90);
         }},
        {"encodeScaledJPEGToFile",
         {KORVO_PIXEL_I420, KORVO_PIXEL_NV21},
         [](auto path, auto pixels, int w, int h, int type) {
             return encodeScaledJPEGToFile(pixels, w, h, w, h, type, path, kQuality);
         }},
    };
    // From 512 rows on, images go to strips.
    const std::pair<int, int> badSizes[] = {{0, 16},     {-16, 16},   {16, 0},  {16, -16},
                                            {50000, 16}, {16, 50000}, {0, 600}, {-16, 600}};
    const Bytes pixels = randomBytes(4 * 50000 * 16);
    for (const auto& [name, formats, encode] : encoders) {
        for (const int format : formats) {
            SCOPED_TRACE(std::string(name) + ", format " + std::to_string(format));
            for (const auto& [width, height] : badSizes) {
                const KeptFile kept;
                EXPECT_EQ(encode(kept.path().c_str(), pixels.data(), width, height, format), 0);
                EXPECT_TRUE(kept.isUntouched()) << width << " x " << height;
            }
            const KeptFile kept;
            EXPECT_EQ(encode(kept.path().c_str(), pixels.data(), kWidth, kHeight, 12345), 0);
            EXPECT_TRUE(kept.isUntouched());

            const Bytes expected =
                written([&](auto path) { return encode(path, pixels.data(), kWidth, kHeight, format); });
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(encode(kept.path().c_str(), pixels.data(), kWidth, kHeight, format), 1);
            EXPECT_TRUE(kept.holds(expected));
        }
    }
}

TEST(FrontEndEncode, BackgroundJobsEndWithTheirJpegOrASizeOfZero) {
    const Bytes pixels = input(KORVO_PIXEL_NV12);
    const Bytes expected = plainEncode(pixels, kWidth, kHeight, KORVO_PIXEL_NV12);
    for (const int workers : {0, 2}) {
        std::vector<std::pair<uint8_t*, int>> results(6);
        korvo_threadpool* pool = initTask(workers);
        for (size_t i = 0; i < results.size(); ++i) {
            auto& [buffer, size] = results[i];
            buffer = static_cast<uint8_t*>(std::malloc(size = 100));
            const int type = i == 0 ? KORVO_PIXEL_RGB888 : KORVO_PIXEL_NV12;
            EXPECT_EQ(encodeJPEGToBufferAsync(pixels.data(), kWidth, kHeight, type, &buffer, &size,
                                              i == 1 ? 0 : kQuality, pool),
                      1);
        }
        waitTask(pool);
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(adopt(results[i].first, results[i].second), i < 2 ? Bytes() : expected) << i;
    }
}

TEST(FrontEndEncode, AFailedAllocationOrThreadGivesNothingOrTheRightJpeg) {
    const Bytes pixels = input(KORVO_PIXEL_NV21);
    const uint8_t* yuv = pixels.data();
    const std::function<int(uint8_t**, int*)> encodes[] = {
        [=](auto to, auto size) {
            return encodeJPEGToBuffer2(yuv, kWidth, kHeight, KORVO_PIXEL_NV21, to, size, kQuality, 90);
        },
        [=](auto to, auto size) {
            return encodeScaledJPEGToBuffer(yuv, kWidth, kHeight, 33, 21, KORVO_PIXEL_NV21, to, size,
                                            kQuality);
        },
        [=](auto to, auto size) {
            korvo_threadpool* pool = initTask(2);
            const int posted =
                encodeJPEGToBufferAsync(yuv, kWidth, kHeight, KORVO_PIXEL_NV21, to, size, kQuality, pool);
            waitTask(pool);
            return posted == KORVO_POOL_POSTED && *size > 0;
        },
    };
    for (const auto& encode : encodes) {
        const Bytes expected = encoded(encode);
        ASSERT_FALSE(expected.empty());
        const auto attempt = [&] {
            uint8_t* buffer = nullptr;
            int size = 0;
            const int result = encode(&buffer, &size);
            return std::pair(buffer, result == 1 ? size : 0);
        };
        for (const Resource resource : {Resource::Memory, Resource::Threads}) {
            failEachInTurn(resource, attempt, [&](std::pair<uint8_t*, int> jpeg, bool disturbed) {
                EXPECT_TRUE(adopt(jpeg.first, jpeg.second) == expected || (disturbed && jpeg.second == 0));
            });
        }
    }
}

TEST(FrontEndEncode, AnExifHandleLeadsToTheOrientationEvenOfATinyImage) {
    const Bytes file = run("exiftool -n -Orientation=6 -", sampleJpeg(5, 3));
    const Owned<DecInfo, destroyExif> handle(getExif(file.data(), int(file.size())));
    ASSERT_TRUE(handle);
    const Owned<ExifInfo, DRAVJ_DestroyExifInfo> exif(DRAVJ_CreatExifInfo(handle.get()));
    EXPECT_EQ(exif->orientation, 6u);

    const auto fitted = [&](uint8_t* out) {
        return decodeJPEG(file.data(), int(file.size()), out, 5, 3, KORVO_PIXEL_NV21);
    };
    EXPECT_EQ(decodeInto(KORVO_PIXEL_NV21, 5, 3, fitted), decodeWhole(file, 5, 3, KORVO_PIXEL_NV21));
}

}  // namespace
}  // namespace korvo::test
