/*
 * Pins the results of size arithmetic, the exported integer helpers and ByteReader at the edges
 * where plain integer code would overflow, divide by zero or read past the end.
 */
#include <gtest/gtest.h>
#include <korvo/os.h>

#include "foundation/byte_reader.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"

namespace korvo::test {
namespace {

TEST(Arithmetic, SizesThatDoNotFitAreRefused) {
    EXPECT_EQ(checkedProduct(3, 5u, size_t{7}), 105u);
    EXPECT_FALSE(checkedProduct(-2, -2));
    EXPECT_FALSE(checkedProduct(PTRDIFF_MAX / 2 + 1, 2));
    EXPECT_FALSE(checkedSum(PTRDIFF_MAX, 1));
    // Four bytes for each of these elements would wrap a 64-bit size to 4.
    EXPECT_FALSE(Buffer<uint32_t>::uninitialized(SIZE_MAX / 4 + 2));
    // 3,600,000,000 bytes fit an unsigned 32-bit size but exceed its PTRDIFF_MAX.
    EXPECT_EQ(pictureSize(KORVO_PIXEL_RGBA8888, 30000, 30000).has_value(), sizeof(size_t) == 8);
}

TEST(Arithmetic, ChromaRoundsUp) {
    // For 5 x 3, NV21 is 15 + 2 * 3 * 2 = 27, I440 is 15 + 2 * 5 * 2 = 35, and YUYV widens the row
    // to 6 pixels.
    const std::pair<PixelFormat, size_t> sizes[] = {{KORVO_PIXEL_RGB565, 30},
                                                    {KORVO_PIXEL_NV21, 27},
                                                    {KORVO_PIXEL_I422, 33},
                                                    {KORVO_PIXEL_I440, 35},
                                                    {KORVO_PIXEL_YUYV, 36}};
    for (const auto& [format, size] : sizes) EXPECT_EQ(pictureSize(format, 5, 3), size) << format;
    EXPECT_FALSE(pictureSize(6, 5, 3));
}

TEST(Arithmetic, ExportedHelpersAreDefinedEverywhere) {
    EXPECT_EQ(GCD(12, 18), 6);
    // INT32_MIN % -1 overflows in plain C++.
    EXPECT_EQ(GCD(INT32_MIN, -1), -1);
    EXPECT_EQ(LCM(4, 6), 12);
    EXPECT_EQ(LCM(0, 0), 0);
    EXPECT_EQ(LCM(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(round_up_pow2(17, 16), 32u);
}

TEST(ByteReader, FailsForGoodAtTheEnd) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.u16(), 0x0102);
    reader.setOrder(std::endian::little);
    EXPECT_EQ(reader.u16(), 0x0403);
    EXPECT_TRUE(reader.ok());
    // One byte is left, so the read gives 0, and even a seek back to the start then fails.
    EXPECT_EQ(reader.u16(), 0);
    EXPECT_FALSE(reader.seek(0));
    EXPECT_FALSE(ByteReader(bytes).skip(SIZE_MAX));
}

}  // namespace
}  // namespace korvo::test
