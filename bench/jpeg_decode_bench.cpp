// JPEG decoding to RGBA. The peer always decodes the whole picture on one thread, at the scale in question.
#include <korvo/jpeg_decode.h>
#include <turbojpeg.h>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

constexpr int kTileSide = 512;

using Handle = std::shared_ptr<DecInfo>;

// One row's picture and scale. `step` divides both sides: 8 gives 500 x 375 and a buffer of
// 750,000 bytes. The steps in use, 1, 2, 4 and 8, divide the scene without a remainder.
struct Input {
    Scene scene;
    const char* coding;
    int step = 1;

    int width() const { return kWidth / step; }
    int height() const { return kHeight / step; }
    SharedBytes newOutput() const { return share(Bytes(size_t{4} * width() * height())); }
};

// The deleter holds the file, whose bytes the handle was given by pointer, so they outlast it. The
// JPEG state is released first, as that call still needs the DecInfo.
Handle open(const SharedBytes& file, uint32_t options = 0) {
    const auto release = [file](DecInfo* info) {
        ZIRUDEROR_DestroyJpegInfo(info);
        ZIRUDEROR_DestroyDecInfo(info);
    };
    return {ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file->data(), int32_t(file->size()),
                                    KORVO_PIXEL_RGBA8888, options),
            release};
}

Work peerDecode(const Input& input) {
    return [input, file = jpeg(input.scene, input.coding), output = input.newOutput()] {
        tjhandle handle = tjInitDecompress();
        // libjpeg-turbo picks its scaling factor from the width and height asked for. A pitch of 0
        // means rows without padding.
        const int result = tjDecompress2(handle, file->data(), file->size(), output->data(), input.width(), 0,
                                         input.height(), TJPF_RGBA, TJFLAG_ACCURATEDCT | TJFLAG_FASTUPSAMPLE);
        tjDestroy(handle);
        return result == 0;
    };
}

// The handle is a temporary that lasts until the return expression is done, so opening and closing
// it are timed, as the peer's are.
Work decode(const Input& input) {
    return [input, file = jpeg(input.scene, input.coding), output = input.newOutput()] {
        return ZIRUDEROR_DecodeJPEG(open(file).get(), output->data(), input.width(), input.height()) == 1;
    };
}

// The next two do more than the peer, which neither rotates nor resamples.
Work decodeTurned(const Input& input) {
    return [input, file = jpeg(input.scene, input.coding), output = input.newOutput()] {
        // Width and height change places, as the turned picture is 3000 x 4000. It has as many
        // bytes, so the same buffer fits.
        return ZIRUDEROR_DecodeJPEG(open(file, KORVO_OPTION_ROTATE_90).get(), output->data(), input.height(),
                                    input.width()) == 1;
    };
}

Work decodeToThreeQuarters(const Input& input) {
    return [input, file = jpeg(input.scene, input.coding), output = input.newOutput()] {
        // At full size this asks for 3000 x 2250, which uses only part of the buffer.
        return ZIRUDEROR_DecodeJPEG(open(file).get(), output->data(), input.width() * 3 / 4,
                                    input.height() * 3 / 4) == 1;
    };
}

Work decodeStrips(const Input& input) {
    constexpr int kRows = 64;
    // The strip holds two rows more than are asked for in a call: 66 rows of 16,000 bytes.
    return [file = jpeg(input.scene, input.coding), strip = share(Bytes(4 * kWidth * (kRows + 2)))] {
        const Handle info = open(file);
        // Preparing answers FINISHED on success. In the loop below MORE asks for another call, and
        // any other answer ends it, with FINISHED alone as success.
        if (ZIRUDEROR_PrepareJPEGIter(info.get(), kWidth, kHeight) != KORVO_STRIP_FINISHED) return false;
        int answer = KORVO_STRIP_MORE;
        while (answer == KORVO_STRIP_MORE)
            answer = ZIRUDEROR_DecodeJPEGIter4PXN(info.get(), strip->data(), kWidth, kHeight,
                                                  KORVO_STRIP_FLAG_STRIP_BUFFER, kRows);
        return answer == KORVO_STRIP_FINISHED;
    };
}

Work decodeInParallel(const Input& input) {
    return [input, file = jpeg(input.scene, input.coding), output = input.newOutput()] {
        return ZIRUDEROR_PDecodeJPEG(open(file).get(), output->data(), input.width(), input.height(),
                                     input.step) == 1;
    };
}

// The index goes with its handle at the end of each run, so every run builds it from nothing.
Work buildIndex(const Input& input) {
    return [file = jpeg(input.scene, input.coding)] {
        return ZIRUDEROR_ScanHuffmanInfo(open(file, KORVO_OPTION_KEEP_DECODER).get()) == 1;
    };
}

// The worst place for a tile: as far from a snapshot as can be, and across the MCU grid.
Work decodeTile(const Input& input) {
    // The handle is opened and indexed in the set-up and shared by the runs, so only the region's
    // decode is timed.
    const Handle info = open(jpeg(input.scene, input.coding), KORVO_OPTION_KEEP_DECODER);
    ZIRUDEROR_ScanHuffmanInfo(info.get());
    return [info, output = share(Bytes(4 * kTileSide * kTileSide))] {
        // 2047 and 1503 are both 15 past a multiple of 16. On a grid of 16-pixel MCUs the tile
        // therefore touches 33 of them each way, where an aligned one would touch 32.
        return ZIRUDEROR_DecodeRegion(info.get(), output->data(), kWidth, kHeight, 2047, 1503, kTileSide,
                                      kTileSide, 1) == 1;
    };
}

// Each row pairs one of the functions above with an input and a goal. `coding` is passed to cjpeg,
// and a row without a step is decoded at full size.
bool addAll() {
    using enum Scene;
    const struct {
        const char* name;
        Work (*ours)(const Input&);
        Input input;
        double goal;
    } rows[] = {
        {"decode/full", decode, {Photo, ""}, 1.15},
        {"decode/full, smooth", decode, {Smooth, ""}, kNoGoal},
        {"decode/progressive", decode, {Photo, "-progressive"}, 1.1},
        {"decode/progressive, smooth", decode, {Smooth, "-progressive"}, kNoGoal},
        {"decode/half", decode, {Photo, "", 2}, 1.0},
        {"decode/half, smooth", decode, {Smooth, "", 2}, kNoGoal},
        {"decode/quarter", decode, {Photo, "", 4}, 1.0},
        {"decode/quarter, smooth", decode, {Smooth, "", 4}, kNoGoal},
        {"decode/eighth", decode, {Photo, "", 8}, 0.8},
        {"decode/eighth, smooth", decode, {Smooth, "", 8}, kNoGoal},
        {"decode/full, turned", decodeTurned, {Photo, ""}, kNoGoal},
        {"decode/full, resampled", decodeToThreeQuarters, {Photo, ""}, kNoGoal},
        {"decode/strips", decodeStrips, {Photo, ""}, kNoGoal},
        {"parallel/full, restarts", decodeInParallel, {Photo, "-restart 1"}, 0.33},
        {"parallel/full", decodeInParallel, {Photo, ""}, 0.65},
        {"parallel/half", decodeInParallel, {Photo, "", 2}, kNoGoal},
        {"parallel/quarter", decodeInParallel, {Photo, "", 4}, kNoGoal},
        {"parallel/eighth", decodeInParallel, {Photo, "", 8}, kNoGoal},
        {"parallel/eighth, restarts", decodeInParallel, {Photo, "-restart 1", 8}, kNoGoal},
        {"parallel/eighth, segments", decode, {Photo, "-sample 2x1", 8}, kNoGoal},  // whole MCUs
        {"region/index", buildIndex, {Photo, ""}, 0.7},
        {"region/tile", decodeTile, {Photo, ""}, 0.05},
        {"region/progressive index", buildIndex, {Photo, "-progressive"}, kNoGoal},
        {"region/progressive tile", decodeTile, {Photo, "-progressive"}, kNoGoal},
    };
    for (const auto& row : rows) {
        // The row is captured by value, because the table is gone once this function returns. Both
        // sides fetch the same scene and coding, so they decode equal bytes, each into its own
        // output.
        add({std::string("jpeg/") + row.name, "TurboJPEG", row.goal, [row] {
                 return Contest{row.ours(row.input), peerDecode(row.input)};
             }});
    }
    return true;
}

// Initialising this constant is what runs the registration, before anything asks for the
// benchmarks.
const bool registered = addAll();

}  // namespace
}  // namespace korvo::bench
