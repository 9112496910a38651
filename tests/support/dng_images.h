// Between the samples of fixtures and the images of the DNG pipeline.
#pragma once

#include "dng/pipeline/image.h"
#include "dng/pipeline/samples.h"
#include "support/dng_errors.h"
#include "support/dng_writer.h"
#include "support/log_capture.h"

namespace korvo::test {

// The values are copied in one run, so their order must be that of the image's memory. Each is
// converted by plain assignment, without rounding or clamping, and must fit pixelType.
inline dng::KorvoDngImage toImage(const RawSamples& samples, uint32_t pixelType = dng::kTypeShort) {
    dng::KorvoDngImage image({0, 0, samples.height, samples.width}, samples.planes, pixelType);
    dng::withSampleType(pixelType, [&]<class Sample>() {
        std::copy(samples.values.begin(), samples.values.end(), image.view.at<Sample>(0, 0));
    });
    return image;
}

// Reading starts at (0, 0), whatever the bounds say, and takes the samples as one unbroken run.
// The image must therefore begin at the origin and have no gaps between rows.
inline RawSamples toSamples(const dng::KorvoDngImage& image) {
    RawSamples samples = {image.bounds.size().h, image.bounds.size().v, int(image.planes)};
    dng::withSampleType(image.pixelType, [&]<class Sample>() {
        const Sample* first = image.view.at<Sample>(0, 0);
        samples.values.assign(first, first + size_t(samples.width) * samples.height * samples.planes);
    });
    return samples;
}

inline RawSamples flatSamples(int width, int height, double value, int planes = 1) {
    return makeSamples(width, height, planes, [=](int, int, int) { return value; });
}

// The area is in the coordinates of `samples` and must lie inside them. With left 2 and top 1, the
// new (0, 0) is the old (2, 1).
inline RawSamples crop(const RawSamples& samples, const dng::KorvoDngRect& area) {
    return makeSamples(area.size().h, area.size().v, samples.planes, [&](int x, int y, int plane) {
        return samples.at(area.left + x, area.top + y, plane);
    });
}

inline testing::AssertionResult sameSamples(const RawSamples& actual, const RawSamples& expected,
                                            double tolerance = 0) {
    // Shapes come first because the loop uses one index for both lists.
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.planes != expected.planes) {
        return testing::AssertionFailure()
               << "the shape is " << actual.width << " x " << actual.height << " x " << actual.planes;
    }
    for (size_t i = 0; i < actual.values.size(); ++i) {
        // A NaN difference fails this comparison and is reported as a mismatch.
        if (std::abs(actual.values[i] - expected.values[i]) <= tolerance) continue;
        // With width 4 and 3 planes, index 17 is pixel 5: x 1, y 1, plane 2.
        const size_t pixel = i / actual.planes;
        return testing::AssertionFailure()
               << "x " << pixel % actual.width << ", y " << pixel / actual.width << ", plane "
               << i % actual.planes << " is " << actual.values[i] << ", not " << expected.values[i];
    }
    return testing::AssertionSuccess();
}

// Whether `operation` raises the bad-format error, and logs it as coming from `where`.
template <class Operation>
testing::AssertionResult isRefused(Operation operation, const std::string& where) {
    // Must exist before the operation runs, or its log lines would be missed.
    const LogCapture log;
    const int code = errorOf(operation);
    // The parentheses make the whole name match, not just a part of a longer one.
    if (code == KORVO_DNG_ERROR_BAD_FORMAT && log.contains("(" + where + ")"))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << where << ", got " << code << " "
                                       << (log.lines().empty() ? "" : log.lines().back().text);
}

}  // namespace korvo::test
