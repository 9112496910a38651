// The directory walk, and the tags of image directories and of IFD0.
#include <gtest/gtest.h>

#include "dng/container/negative.h"
#include "dng/container/parsed_file.h"
#include "support/dng_errors.h"
#include "support/dng_writer.h"
#include "support/failure_injection.h"

namespace korvo::dng {
namespace {

using namespace test;

constexpr uint16_t kColorMatrix2 = 50722, kCameraCalibration1 = 50723, kAnalogBalance = 50727,
                   kAsShotWhiteXY = 50729, kShadowScale = 50739, kCalibrationIlluminant2 = 50779,
                   kMaskedAreas = 50830, kColorimetricReference = 50879, kExtraCameraProfiles = 50933,
                   kProfileName = 50936, kHueSatMapDims = 50937, kHueSatMapData1 = 50938,
                   kHueSatMapData2 = 50939;
const std::vector<double> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Has no strips or tiles: these tests read directories, not pixels. The subfile type is always
// written, so a test that needs it absent has to erase it.
TiffDirectory image(uint32_t subFileType, int width = 40, int height = 30) {
    return TiffDirectory()
        .set(tag::kNewSubFileType, kTypeLong, {double(subFileType)})
        .set(tag::kImageWidth, kTypeShort, {double(width)})
        .set(tag::kImageLength, kTypeLong, {double(height)});
}

TiffDirectory dngRoot(uint32_t subFileType = kSubFileMainImage) {
    return image(subFileType).set(tag::kDngVersion, kTypeByte, {1, 3, 2, 1});
}

// Nine values make a 3 by 3 matrix and so a camera of three channels, which the per-channel tags
// in the tests below have to match.
TiffDirectory colorRoot() { return dngRoot().set(tag::kColorMatrix1, kTypeSRational, kIdentity); }

TEST(DngDirectories, TheMainImageIsTheFirstThatSaysSo) {
    TiffDirectory root = dngRoot(kSubFilePreview);
    TiffDirectory untagged = image(0, 7);
    untagged.fields.erase(tag::kNewSubFileType);
    // The list is filled level by level: the root is 0, its three children are 1 to 3 and these
    // two grandchildren 4 and 5. That is why the mask is found at 4, and why width 8 at index 2
    // comes before width 9 at index 5. The untagged directory at index 1 precedes both but does
    // not count as a main image.
    untagged.children[tag::kSubIfds] = {image(kSubFileTransparencyMask), image(kSubFileMainImage, 9)};
    root.children[tag::kSubIfds] = {
        untagged, image(kSubFileMainImage, 8),
        image(kSubFileAlternatePreview).set(tag::kSamplesPerPixel, kTypeShort, {3})};
    for (const bool bigEndian : {false, true}) {
        ParsedFile file(root, bigEndian);
        ASSERT_TRUE(file.isValidDng());
        EXPECT_EQ(file.mIfdList.size(), 6U);
        EXPECT_EQ(file.mainIfd().mImageWidth, 8U);
        EXPECT_EQ(file.mMaskIndex, 4);
        // Without a color space tag the number of samples decides: one sample, as in the root,
        // means gray, and three mean sRGB.
        EXPECT_EQ(file.mIfdList[0].mPreviewInfo.colorSpace, KorvoDngPreviewInfo::kGrayGamma22);
        EXPECT_EQ(file.mIfdList[3].mPreviewInfo.colorSpace, KorvoDngPreviewInfo::kSrgb);
    }
}

TEST(DngDirectories, OnlyADngOfAKnownVersionIsValid) {
    EXPECT_FALSE(ParsedFile(toBytes("GIF89a..")).isTiff);
    const ParsedFile plainTiff(image(kSubFileMainImage));
    EXPECT_TRUE(plainTiff.isTiff && !plainTiff.isValidDng());
    // The version is there, but the only directory is a preview, so there is no main image.
    EXPECT_FALSE(ParsedFile(dngRoot(kSubFilePreview)).isValidDng());
    // The balance has a zero gain for the second channel.
    EXPECT_FALSE(ParsedFile(colorRoot().set(kAnalogBalance, kTypeRational, {1, 0, 1})).isValidDng());
    // Nine ones make three equal rows, a singular matrix that has no inverse.
    EXPECT_FALSE(ParsedFile(colorRoot().set(kCameraCalibration1, kTypeSRational, std::vector<double>(9, 1)))
                     .isValidDng());

    Bytes otherRawFormat = writeTiff({dngRoot()});
    // In a little-endian file, byte 2 is the low half of the magic number 42. With 85 the file
    // still passes as a TIFF but not as a DNG.
    otherRawFormat[2] = 85;
    const ParsedFile other(otherRawFormat);
    EXPECT_TRUE(other.isTiff && !other.isValidDng());

    TiffDirectory newer = dngRoot().set(tag::kDngVersion, kTypeByte, {1, 5, 0, 0});
    // A version that is too new is reported by an exception and not by false, so callers can tell
    // it from a file that is no DNG.
    EXPECT_EQ(errorOf([&] { ParsedFile(newer).isValidDng(); }), KORVO_DNG_ERROR_UNSUPPORTED_VERSION);
    // The backward version decides what a reader needs: 1.5 with a backward version of 1.4 is
    // accepted.
    EXPECT_TRUE(ParsedFile(newer.set(tag::kDngBackwardVersion, kTypeByte, {1, 4, 0, 0})).isValidDng());
    EXPECT_EQ(ParsedFile(dngRoot()).mShared.mDNGBackwardVersion, kDngVersion1_3);
}

TEST(DngDirectories, ListsAndLoopsEndAtTheirLimits) {
    TiffDirectory crowded = dngRoot();
    crowded.children[tag::kSubIfds].assign(30, image(kSubFilePreview));
    // Fourteen directories in a chain, each with 30 SubIFDs. The first keeps 21 of them, 22 with
    // itself; of the 13 that follow, 10 are kept, each with 21 SubIFDs.
    const ParsedFile file(writeTiff(std::vector(14, crowded)));
    EXPECT_EQ(file.mIfdList.size(), 22U);
    ASSERT_EQ(file.mChainIfdList.size(), 10U);
    EXPECT_EQ(file.mChainSubIfdLists[9].size(), 21U);

    // One directory at offset 8, which is its own SubIFD and its own successor.
    NumberWriter loop = {.bigEndian = true, .bytes = toBytes("MM")};
    loop.integer(42, 2).integer(8, 4).integer(1, 2);
    // The entry names offset 8 as SubIFD, and the last number is the link to the next directory,
    // again 8. Since no visit is remembered, only the limit of 22 ends the walk.
    loop.integer(tag::kSubIfds, 2).integer(kTypeLong, 2).integer(1, 4).integer(8, 4).integer(8, 4);
    EXPECT_EQ(ParsedFile(loop.bytes).mIfdList.size(), 22U);

    // The file has 8 + 2 + 12 + 4 = 26 bytes, so the link becomes 26, the first offset past the
    // end.
    loop.bytes.back() = static_cast<uint8_t>(loop.bytes.size());  // a damaged link only ends the chain
    EXPECT_TRUE(ParsedFile(loop.bytes).mChainIfdList.empty());
    // A SubIFD outside the file fails the whole parse, unlike a damaged link in the chain.
    EXPECT_EQ(errorOf([] { ParsedFile(dngRoot().set(tag::kSubIfds, kTypeLong, {5000})); }),
              KORVO_DNG_ERROR_BAD_FORMAT);
}

TEST(DngDirectories, HugeCountsFailBeforeAnythingIsAllocated) {
    for (const uint16_t code : {tag::kBitsPerSample, tag::kSampleFormat, tag::kMake, kExtraCameraProfiles}) {
        // With four-byte values, the size wraps to 4 in 32 bits.
        for (const uint32_t type : {kTypeUndefined, kTypeLong}) {
            TiffDirectory root = dngRoot();
            // The field claims 0x40000001 values but brings only one, so the count has to be
            // checked against the file and not believed. As bytes that is about 1 GiB; as longs, 4
            // GiB and 4 bytes.
            root.fields[code] = {type, {1}, 0x40000001};
            const Bytes file = writeTiff({root});
            // Taken after the file is written, so that only the reader's requests count. The bound
            // of 100000 leaves room for the copy of the file and for the reader's own objects.
            const size_t before = bytesRequested();
            EXPECT_EQ(errorOf([&] { ParsedFile{file}; }), KORVO_DNG_ERROR_BAD_FORMAT) << code;
            EXPECT_LT(bytesRequested() - before, 100000U);
        }
    }
}

TEST(DngDirectories, EntriesThatAllShareOneLongTextAreGivenUp) {
    constexpr uint32_t kEntries = 20000, kTextSize = 200000;
    NumberWriter file = {.bigEndian = true, .bytes = toBytes("MM")};
    // The text lies at offset 8 and the directory right behind it, at 8 + 200000.
    file.integer(42, 2).integer(8 + kTextSize, 4).bytes.resize(8 + kTextSize, 'x');
    file.integer(kEntries, 2);
    // Every entry is valid by itself and lies inside the file, so no bounds check stops it.
    // Together they ask for 20000 * 200000 bytes, 4 GB of reading from a file of 440 KB, and only
    // a limit on the total work can refuse that.
    for (uint32_t i = 0; i < kEntries; ++i)
        file.integer(tag::kMake, 2).integer(kTypeAscii, 2).integer(kTextSize, 4).integer(8, 4);
    file.integer(0, 4);
    KorvoDngStream stream(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    EXPECT_EQ(errorOf([&] { KorvoDngContainer().parse(stream); }), KORVO_DNG_ERROR_BAD_FORMAT);
}

// The bytes of a long file would pay for millions of entries, and so of seeks.
TEST(DngDirectories, OneFullDirectoryIsReadButNotOverAndOver) {
    const auto parseWithSubIfds = [](uint32_t subIfds) {
        NumberWriter file = {.bigEndian = true, .bytes = toBytes("MM")};
        file.integer(42, 2).integer(8, 4).integer(UINT16_MAX, 2);
        // The value 8 is the offset of this very directory. With a count of 0 it is read once;
        // with 1 it becomes its own SubIFD, and a walk up to 22 directories would read 22 * 65535
        // entries, about 1.4 million.
        file.integer(tag::kSubIfds, 2).integer(kTypeLong, 2).integer(subIfds, 4).integer(8, 4);
        for (uint32_t i = 1; i < UINT16_MAX; ++i)
            file.integer(tag::kOrientation, 2).integer(kTypeLong, 2).integer(1, 4).integer(1, 4);
        // The padding to 8 MiB is zero, and its first four bytes serve as the link that ends the
        // chain.
        file.bytes.resize(8 << 20);
        KorvoDngStream stream(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        KorvoDngContainer().parse(stream);
    };
    EXPECT_NO_THROW(parseWithSubIfds(0));
    EXPECT_EQ(errorOf([&] { parseWithSubIfds(1); }), KORVO_DNG_ERROR_BAD_FORMAT);
}

TEST(DngImageDirectory, DerivesWhatTheFileLeavesOut) {
    // Held by value because the ParsedFile is a temporary that is gone after this statement.
    const KorvoDngIFD ifd = ParsedFile(dngRoot()
                                           .set(tag::kBitsPerSample, kTypeShort, {12, 40, 1, 1, 1})
                                           .set(tag::kCompression, kTypeShort, {0})
                                           .set(tag::kRowsPerStrip, kTypeLong, {UINT32_MAX})
                                           .set(tag::kActiveArea, kTypeLong, {2, 4, 28, 39})
                                           .set(tag::kCfaRepeatPatternDim, kTypeShort, {2, 2})
                                           .set(tag::kCfaPattern, kTypeShort, {0, 1, 1, 2}))
                                .mainIfd();
    // The 40 bits given for the second sample are cut to 32.
    EXPECT_EQ(ifd.mBitsPerSample[1], 32U);
    // The white level comes from the 12 bits of the first sample, 2^12 - 1 = 4095, for the later
    // samples too, although the tag gives those 1 bit.
    EXPECT_EQ(ifd.mWhiteLevel[3], 4095);
    // Without a crop tag the size is that of the active area, given as top 2, left 4, bottom 28,
    // right 39: 39 - 4 = 35 wide and 28 - 2 = 26 high.
    EXPECT_EQ(ifd.mDefaultCropSize.h, (KorvoDngUrational{35, 1}));
    EXPECT_EQ(ifd.mDefaultCropSize.v, (KorvoDngUrational{26, 1}));
    EXPECT_EQ(ifd.mCFAPattern, emptyCfaPattern()) << "a pattern must be bytes";
    // Rows per strip of UINT32_MAX means a single strip, which is then cut to the 30 rows of the
    // image.
    EXPECT_EQ(ifd.TilesDown(), 1U);
    EXPECT_EQ(ifd.getTileArea(0, 0), (KorvoDngRect{0, 0, 30, 40}));
    // Each row is padded to whole bytes: 3 pixels of 12 bits are 36 bits, so 5 bytes, times 8
    // rows.
    EXPECT_EQ(ifd.getTileByteCount({0, 0, 8, 3}), 8U * 5);
}

TEST(DngImageDirectory, KeepsMaskedAreasOnlyIfAllAreSound) {
    // Areas are top, left, bottom, right, with bottom and right exclusive, so two areas that meet
    // at row 1 do not overlap. One bad area discards the others with it, and so do six values,
    // which are no whole number of areas. The last case lists five areas: four are kept, and the
    // empty fifth does not spoil them.
    const std::pair<std::vector<double>, uint32_t> cases[] = {
        {{0, 0, 1, 40, 1, 0, 2, 40}, 2},
        {{0, 0, 2, 40, 1, 0, 3, 40}, 0},   // overlap each other
        {{0, 0, 1, 40, 9, 0, 11, 40}, 0},  // overlaps the active area
        {{0, 0, 1, 41}, 0},                // leaves the image
        {{0, 0, 1, 40, 1, 0}, 0},
        {{0, 0, 1, 9, 1, 0, 2, 9, 2, 0, 3, 9, 3, 0, 4, 9, 0, 0, 0, 0}, 4},
    };
    for (const auto& [values, count] : cases) {
        ParsedFile file(dngRoot()
                            .set(tag::kActiveArea, kTypeShort, {10, 0, 30, 40})
                            .set(kMaskedAreas, kTypeShort, values));
        EXPECT_EQ(file.mainIfd().mMaskedAreaCount, count) << testing::PrintToString(values);
    }
}

TEST(DngSharedTags, ASecondColorMatrixNeedsAnIlluminantOfItsOwn) {
    TiffDirectory root = dngRoot().set(kColorMatrix2, kTypeSRational, std::vector<double>(12, 0.5));
    const KorvoDngCameraProfileInfo alone = ParsedFile(root).mShared.mCameraProfileInfo;
    // A second matrix without a first takes the first one's place. Its 12 values are read as 4
    // rows of 3, a camera of four channels.
    EXPECT_TRUE(alone.mColorMatrix1.hasShape(4, 3) && alone.mColorMatrix2.isEmpty());

    root = colorRoot()
               .set(kColorMatrix2, kTypeSRational, kIdentity)
               .set(tag::kCalibrationIlluminant1, kTypeShort, {21});
    // The first illuminant is 21. Only 17 differs from it and is set, so the second matrix
    // survives with 17 and is dropped with 21 and 0.
    for (const double second : {17, 21, 0}) {
        const ParsedFile file(root.set(kCalibrationIlluminant2, kTypeShort, {second}));
        EXPECT_EQ(file.mShared.mCameraProfileInfo.mColorMatrix2.isEmpty(), second != 17);
    }
}

TEST(DngSharedTags, MapDataMustFitItsDivisions) {
    // Two hues by three saturations are 18 floats in full, with one value division as the third
    // dimension is left out. The first table has 12, enough for two saturations per hue, and is
    // accepted; the 24 of the second are refused, which leaves its count at 0.
    const ParsedFile file(colorRoot()
                              .set(kHueSatMapDims, kTypeLong, {2, 3})
                              .set(kHueSatMapData1, kTypeFloat, std::vector<double>(2 * 2 * 3))
                              .set(kHueSatMapData2, kTypeFloat, std::vector<double>(2 * 4 * 3)),
                          true);
    const KorvoDngCameraProfileInfo& info = file.mShared.mCameraProfileInfo;
    EXPECT_EQ(info.mHueSatMapData1Count, 12U);
    EXPECT_EQ(info.mHueSatMapData2Count, 0U);
    EXPECT_TRUE(info.mBigEndian);
}

TEST(DngSharedTags, DamagedExtraProfilesAreSkipped) {
    const Bytes wrongMagic = writeTiff({TiffDirectory().setText(kProfileName, "Portrait")}, true);
    Bytes sound = wrongMagic;
    // An embedded profile is a small big-endian TIFF with 0x4352 in place of the magic number 42.
    sound[2] = 0x43, sound[3] = 0x52;
    Bytes outside = sound;
    // Byte 4 is the top byte of the directory offset, which now points about 2 GB into the block.
    // The copy is made after the magic number is set, so the offset is its only fault.
    outside[4] = 0x7F;
    // Tag 50934 follows the profiles, 50933, in the directory. Its text comes out right only if
    // the reader returns to its entry after it has followed the blocks elsewhere.
    TiffDirectory root = colorRoot().setText(50934, "read after the profiles");
    root.blocks[kExtraCameraProfiles] = {wrongMagic, outside, sound};
    const ParsedFile file(root);
    ASSERT_EQ(file.mShared.mExtraCameraProfiles.size(), 1U);
    EXPECT_EQ(file.mShared.mExtraCameraProfiles[0].mProfileName, "Portrait");
    EXPECT_EQ(file.mShared.mAsShotProfileName, "read after the profiles");
}

// Fills a negative from the shared tags and the main image's directory. The ParsedFile ends with
// this function, so the negative must not depend on it afterwards.
KorvoDngNegative negativeOf(const TiffDirectory& root) {
    ParsedFile file(root);
    KorvoDngNegative negative;
    negative.takeTags(file.mShared, file.mainIfd());
    negative.takeWhiteBalance(file.mShared);
    return negative;
}

TEST(DngNegative, NormalisesTheBalanceAndPicksOneWhite) {
    TiffDirectory root = colorRoot().set(kAsShotWhiteXY, kTypeDouble, {0.31270049, 0.329});
    // The coordinates are rounded on the way in: 0.31270049 becomes 0.3127.
    EXPECT_EQ(negativeOf(root).getCameraWhiteXY(), (KorvoDngXYCoord{0.3127, 0.329}));
    EXPECT_EQ(negativeOf(root).getAnalogBalance(2), 1);

    root.set(tag::kAsShotNeutral, kTypeRational, {1, 2, 1.5}).set(kAnalogBalance, kTypeRational, {4, 2, 8});
    const KorvoDngNegative negative = negativeOf(root.set(kShadowScale, kTypeRational, {2}));
    // The neutral is scaled so that its largest entry is 1: 1.5 / 2 = 0.75, kept in millionths.
    // The white point from the first part is still in root, but the neutral takes precedence and
    // leaves it invalid.
    EXPECT_EQ(negative.getCameraNeutralR(2), (KorvoDngUrational{750000, 1000000}));
    EXPECT_FALSE(negative.getCameraWhiteXY().isValid());
    // The balance is scaled so that its smallest gain is 1: 8 / 2 = 4.
    EXPECT_DOUBLE_EQ(negative.getAnalogBalance(2), 4);
    EXPECT_FALSE(negative.mShadowScale.isSet());

    // Both the neutral and the white point are still in root, yet neither is used for
    // output-referred data: the white is that of the connection space.
    const KorvoDngNegative outputReferred = negativeOf(root.set(kColorimetricReference, kTypeShort, {1}));
    EXPECT_TRUE(outputReferred.mCameraNeutral.isEmpty());
    EXPECT_EQ(outputReferred.getCameraWhiteXY(), PCStoXY());
}

}  // namespace
}  // namespace korvo::dng
