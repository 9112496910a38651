/*
 * Times the development of a raw photo in memory to RGBA, against LibRaw or against our own plain
 * decode. A contest writes its DNG once, in the untimed set-up, and both of its sides read the
 * same shared bytes. Each Work reuses one output buffer for all its runs, so allocating the result
 * is not timed. The region contest opens its decoder in the set-up too, so that its runs time the
 * region alone.
 */
#include <korvo/dng.h>
#include <libraw/libraw.h>

#include "comparison.h"
#include "inputs.h"
#include "support/dng_opcodes.h"

namespace korvo::bench {
namespace {

using namespace test;

constexpr int kRgba = 1;
constexpr int kRegionSide = 512;

// The last argument to photograph is the largest value that the bits can hold: 65535 for 16 bits,
// 1023 for 10.
DngFile bayerFile(Scene scene, int bits = 16) {
    return {.raw = photograph(picture(scene), kRggb, (1 << bits) - 1), .storage = {.bits = bits}};
}

// What a phone writes: ten packed bits, a black level for each colour and four maps of the lens's shading.
DngFile phoneFile() {
    constexpr dng::KorvoDngPoint kGridPoints = {13, 17};
    DngFile file = bayerFile(Scene::Photo, 10);
    file.rawTags.set(tag::kBlackLevelRepeatDim, dng::kTypeShort, {2, 2});
    file.rawTags.set(tag::kBlackLevel, dng::kTypeShort, {16, 17, 17, 16});
    // The spacing is one over the points less one, so that the grid reaches both edges: 13 points
    // lie 1/12 apart, from 0 to 1. All 13 * 17 = 221 gains are 1.25.
    const opcode::GainGrid grid = {kGridPoints,
                                   opcode::Values(kGridPoints.v * kGridPoints.h, 1.25),
                                   1,
                                   {1.0 / (kGridPoints.v - 1), 1.0 / (kGridPoints.h - 1)}};
    // Sites 0 to 3 start at row and column (0, 0), (0, 1), (1, 0) and (1, 1) and step by 2 both
    // ways, so each map covers one site of the 2 x 2 colour pattern and no pixel is scaled twice.
    for (int site = 0; site < 4; ++site) {
        file.opcodes[1].push_back(opcode::gainMap({{site / 2, site % 2, kHeight, kWidth}, 0, 1, 2, 2}, grid));
    }
    return file;
}

// The output is a shared pointer because a Work must be copyable; copies of the Work write to the
// same 48,000,000 bytes.
Work develop(const SharedBytes& file, int noiseReductionRounds = 0) {
    return [=, out = share(Bytes(size_t{kWidth} * kHeight * 4))] {
        KvDecodeParam params = {.noiseReductionRounds = noiseReductionRounds};
        return KDngDecodeBuffer2Buf(reinterpret_cast<const char*>(file->data()), int(file->size()),
                                    out->data(), 0, kRgba, &params) == KORVO_DNG_OK;
    };
}

// Bilinear, with the camera's white balance, to 8-bit sRGB.
Work developWithLibRaw(const SharedBytes& file) {
    return [=, out = share(Bytes(size_t{kWidth} * kHeight * 3))] {
        // A new processor for each run, so that opening and unpacking are timed, as they are on
        // our side. The parameters must be set before dcraw_process, which reads them.
        const auto raw = std::make_unique<LibRaw>();
        raw->imgdata.params.user_qual = 0;
        raw->imgdata.params.use_camera_wb = 1;
        // LibRaw needs these four calls in this order, and && stops at the first that fails.
        return raw->open_buffer(file->data(), file->size()) == LIBRAW_SUCCESS &&
               raw->unpack() == LIBRAW_SUCCESS && raw->dcraw_process() == LIBRAW_SUCCESS &&
               raw->copy_mem_image(out->data(), kWidth * 3, 0) == LIBRAW_SUCCESS;
    };
}

Contest againstLibRaw(const DngFile& dng) {
    const SharedBytes file = share(dng.write());
    return {develop(file), developWithLibRaw(file)};
}

Contest regionAgainstWhole() {
    const SharedBytes file = share(bayerFile(Scene::Photo).write());
    const auto decoderOf = [](const KvDecodeParam* params) {
        return static_cast<KorvoDngDecoder*>(params->activeHandle);
    };
    // The deleter holds the file, so its bytes outlive the decoder. DngRdDestroy comes before the
    // delete because both of its arguments are read from the parameters.
    const std::shared_ptr<KvDecodeParam> opened(new KvDecodeParam(),
                                                [file, decoderOf](KvDecodeParam* params) {
                                                    DngRdDestroy(decoderOf(params), params->dngInstance);
                                                    delete params;
                                                });
    DngNewInstanceBuffer(reinterpret_cast<const char*>(file->data()), int(file->size()), opened.get());

    const auto region = [=, out = share(Bytes(kRegionSide * kRegionSide * 4))] {
        // Both are odd, so the region starts off the 2 x 2 colour pattern. It ends at row 1713 and
        // column 2215, inside the picture.
        constexpr int kTop = 1201, kLeft = 1703;
        return DngDecodeRegion2Buf(kTop, kTop + kRegionSide, kLeft, kLeft + kRegionSide, opened.get(),
                                   decoderOf(opened.get()), opened->dngInstance, out->data()) == KORVO_DNG_OK;
    };
    return {region, develop(file)};
}

Contest denoisedAgainstPlain() {
    // Both sides develop the same file and differ in one round of noise reduction, so the ratio is
    // the price of that round.
    const SharedBytes file = share(bayerFile(Scene::Photo).write());
    return {develop(file, 1), develop(file)};
}

// The heap may hold 16 bytes for each pixel beside the output's 4, which is 183 MiB.
const bool registered =
    add({"dng/develop/16-bit photo", "LibRaw", 0.7, [] { return againstLibRaw(bayerFile(Scene::Photo)); }}) &&
    add({"dng/develop/16-bit smooth", "LibRaw", 0.7,
         [] { return againstLibRaw(bayerFile(Scene::Smooth)); }}) &&
    add({"dng/develop/10-bit with gain maps", "LibRaw, which skips the maps", kNoGoal,
         [] { return againstLibRaw(phoneFile()); }}) &&
    add({"dng/develop/noise reduction", "ours without it", kNoGoal, denoisedAgainstPlain}) &&
    add({"dng/region/512 x 512", "our whole decode", 0.1, regionAgainstWhole});

}  // namespace
}  // namespace korvo::bench
