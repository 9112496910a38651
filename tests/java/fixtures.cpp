// Writes the files that the Java tests read into the folder that is given.
#include <filesystem>

#include "bindings/native/samples.h"
#include "formats/fixtures.h"
#include "support/dng_opcodes.h"

using namespace korvo::dng;
using namespace korvo::test;

namespace {

// The picture reaches cjpeg as PNM on its standard input, and the options are passed on as they
// are.
Bytes jpegOfSize(int width, int height, const std::string& options = "") {
    return run("cjpeg " + options, toPnm(samplePicture(width, height)));
}

// With a crop, a black level, a preview, EXIF, XMP, a maker note, and a make that is not all UTF-8.
DngFile cameraDng() {
    constexpr uint16_t kXmp = 700, kExposureTime = 33434, kIsoSpeed = 34855, kDateTimeOriginal = 36867,
                       kMakerNote = 37500, kImageUniqueId = 42016, kMakerNoteSafety = 50741,
                       kGpsLatitudeRef = 1;
    constexpr uint32_t kPhotometricRgb = 2;
    DngFile file = {.raw = photograph(samplePicture(96, 72))};
    // The crop spans columns 5 to 84 and rows 3 to 62, inside the raw picture of 96 x 72. With
    // orientation 6, a quarter turn, it is shown as 60 x 80.
    file.rawTags.set(tag::kDefaultCropOrigin, kTypeLong, {5, 3})
        .set(tag::kDefaultCropSize, kTypeLong, {80, 60});
    file.rawTags.set(tag::kBlackLevel, kTypeLong, {64});
    // FF cannot occur in UTF-8, and E2 82 begins a three-byte sequence that the space cuts short.
    // The bytes around them are valid, so a reader has to cope with both kinds in one text.
    file.tags.setText(tag::kMake, "Caf\xC3\xA9 \xFF\xE2\x82 \xF0\x9F\x93\xB7").setText(tag::kModel, "One");
    file.tags.set(tag::kOrientation, kTypeShort, {6}).set(kMakerNoteSafety, kTypeShort, {1});
    file.tags.setBytes(kXmp, toBytes("<xmp/>"), kTypeByte);
    file.tags.children[tag::kExifIfd] = {TiffDirectory()
                                             .set(kExposureTime, kTypeRational, {0.004})
                                             .set(kIsoSpeed, kTypeShort, {200})
                                             .setText(kDateTimeOriginal, "2021:05:17 09:41:07")
                                             .setText(kImageUniqueId, "000102030405060708090a0b0c0d0e0f")
                                             .setBytes(kMakerNote, toBytes("a note"))};
    file.tags.children[tag::kGpsIfd] = {TiffDirectory().setText(kGpsLatitudeRef, "N")};
    file.tags.children[tag::kSubIfds] = {
        imageDirectory(randomSamples(32, 24, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricRgb)};
    return file;
}

// A raw image, or a JPEG preview, that claims a picture far larger than its few bytes could hold.
DngFile claimingDng(bool byPreview) {
    constexpr double kClaimedSide = 6000;
    DngFile file = {.raw = randomSamples(64, 48)};
    // The reference points into the file's own directories. It stays valid because no other
    // directory is added to that list before the function returns.
    TiffDirectory& claimant = byPreview ? file.tags.children[tag::kSubIfds].emplace_back() : file.rawTags;
    if (byPreview) {
        const Bytes jpeg = jpegOfSize(40, 24);
        // This assignment replaces the whole directory, so the tags that differ from it, among
        // them the claimed width and length, have to be set afterwards.
        claimant =
            imageDirectory(randomSamples(40, 24, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricYCbCr);
        // One strip covers all 6000 claimed rows, but its byte count is the true length of a JPEG
        // of 40 x 24. The claim is thus in the tags alone, and the data can be read in full.
        claimant.set(tag::kCompression, kTypeShort, {kCompressionJpeg})
            .set(tag::kRowsPerStrip, kTypeLong, {kClaimedSide})
            .set(tag::kStripByteCounts, kTypeLong, {double(jpeg.size())})
            .blocks[tag::kStripOffsets] = {jpeg};
    } else {
        claimant.set(tag::kDefaultCropSize, kTypeLong, {kClaimedSide, kClaimedSide});
    }
    // The claim is 36000000 pixels, against the 64 * 48 = 3072 samples of the raw image.
    claimant.set(tag::kImageWidth, kTypeLong, {kClaimedSide})
        .set(tag::kImageLength, kTypeLong, {kClaimedSide});
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto save = [&](const std::string& name, const Bytes& file) { writeFile(folder / name, file); };

    for (const auto& [suffix, sample] : {std::pair("jpg", kJpeg),
                                         {"png", kPng},
                                         {"bmp", kBmp},
                                         {"gif", kGif},
                                         {"wbmp", kWbmp},
                                         {"dng", kDng}}) {
        save(std::string("small.") + suffix, sample.file());
    }
    // The option -n makes exiftool take the orientation as a number, and the lone dash makes it
    // read the file from standard input and write it to standard output. The values stand for
    // turns of 180, 90 and 270 degrees clockwise.
    for (const std::string orientation : {"3", "6", "8"})
        save("turned" + orientation + ".jpg",
             run("exiftool -n -Orientation=" + orientation + " -", kJpeg.file()));
    // By default cjpeg halves the chroma both ways, which gives MCUs of 16 x 16 pixels. This
    // picture is narrower than one of them.
    save("narrow.jpg", jpegOfSize(15, 40));
    // The width is exactly 33 MCUs of 16 pixels, while the height is 40 and a half, so the last
    // MCU row is partly padding.
    save("large.jpg", run("exiftool -Make=Korvo -", jpegOfSize(528, 648)));
    save("progressive.jpg", jpegOfSize(528, 648, "-progressive"));
    // Without chroma subsampling an MCU is 8 x 8 pixels, and both sides are whole multiples of it.
    save("large444.jpg", jpegOfSize(528, 648, "-sample 1x1"));
    save("notes.txt", toBytes("This is not an image of any type."));
    // Images inside their screen whose transparent pixels have no colour but in RGB565, one and two of them.
    for (const auto& [name, frames] : {std::pair("transparent.gif", 1), {"animated.gif", 2}}) {
        // Each further frame starts one column to the right: the first covers columns 5 to 84, the
        // second 6 to 85.
        GifFile gif = {kWidth, kHeight, {}};
        for (int k = 0; k < frames; ++k)
            gif.frames.push_back({.left = 5 + k, .top = 3, .width = 80, .height = 60, .transparentIndex = 7});
        save(name, gif.write());
    }

    save("camera.dng", cameraDng().write());
    save("large.dng", DngFile{.raw = randomSamples(1200, 900)}.write());
    DngFile warped = cameraDng();
    // A radial factor of 1 with the other terms at zero maps each pixel onto itself, so the warp
    // is present without moving anything.
    warped.opcodes[2] = {opcode::warp(opcode::kWarpRectilinear, {{1, 0, 0, 0, 0, 0}})};
    save("warped.dng", warped.write());
    save("claiming.dng", claimingDng(false).write());
    save("claiming-preview.dng", claimingDng(true).write());
}
