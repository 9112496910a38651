/*
 * Compares the time that the library and TurboJPEG take to recognise a JPEG from memory, without
 * decoding it. Each probe creates and destroys its own handle, so that cost is counted on both
 * sides.
 */
#include <korvo/probe.h>
#include <turbojpeg.h>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

// One probe is too short to time.
Work thousandTimes(const Work& work) {
    // Stops at the first failure, which then fails the whole run. With 1000 probes a run, a
    // reported 1 ms means 1 microsecond for each.
    return [work] {
        for (int i = 0; i < 1000; ++i) {
            if (!work()) return false;
        }
        return true;
    };
}

Contest probeJpeg() {
    const SharedBytes file = jpeg(Scene::Photo);
    const auto ours = [file] {
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file->data(), int32_t(file->size()),
                                                KORVO_PIXEL_RGBA8888, 0);
        ParseInfo result;
        const bool ok = ZIRUDEROR_Parser(info, &result) == KORVO_IMAGE_JPEG;
        ZIRUDEROR_DestroyDecInfo(info);
        return ok;
    };
    const auto peer = [file] {
        tjhandle handle = tjInitDecompress();
        int width, height;
        const bool ok = tjDecompressHeader(handle, file->data(), file->size(), &width, &height) == 0;
        tjDestroy(handle);
        return ok;
    };
    return {thousandTimes(ours), thousandTimes(peer)};
}

const bool registered = add({"jpeg/probe x 1000", "TurboJPEG", kNoGoal, probeJpeg});

}  // namespace
}  // namespace korvo::bench
