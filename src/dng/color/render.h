// The last stage of a decode: from linear camera colour to 8-bit sRGB.
#pragma once

#include <memory>

#include "dng/base/cancel.h"
#include "dng/color/color_space.h"
#include "dng/color/hue_sat_map.h"
#include "dng/pipeline/image.h"

namespace korvo::dng {

class KorvoDngCameraProfile;
struct KorvoDngNegative;

class KorvoDngRender {
public:
    // The profile may be null for a monochrome camera. Both must outlive the render.
    KorvoDngRender(const KorvoDngNegative& negative, const KorvoDngCameraProfile* profile);

    // Renders a 16-bit or float image at the origin, a quadrant on each of four threads, into a new image of
    // three 8-bit planes. After a cancellation some of its rows are unwritten.
    std::unique_ptr<KorvoDngImage> doRender(const KorvoDngImage& source, const CancelFlags& cancel);

private:
    // A hue/saturation map or a look table, with the encoding of its value axis.
    struct Correction {
        std::unique_ptr<KorvoDngHueSatMap> map;
        std::unique_ptr<KorvoDng1dTable> encode, decode;

        void apply(float* pixels, uint32_t count) const;
    };

    void prepareRender(const KorvoDngImage& source);
    void prepareColor();
    void prepareTone();

    // These run on the threads, and only read the render.
    void performRender(const KorvoDngImage& source, KorvoDngImage& destination, const KorvoDngRect& area,
                       const CancelFlags& cancel) const;
    void toWorkingSpace(const float* camera, uint32_t planes, float* pixels, uint32_t count) const;
    void toOutputSpace(float* pixels, uint32_t count) const;

    const KorvoDngNegative& negative_;
    const KorvoDngCameraProfile* profile_;
    const KorvoDngColorSpace& workingSpace_;
    const KorvoDngColorSpace& outputSpace_;

    // In the order in which a pixel meets them.
    KorvoDngVector cameraWhite_;
    KorvoDngMatrix cameraToWorking_;
    Correction hueSatMap_;
    KorvoDng1dTable exposureTable_;
    Correction lookTable_;
    KorvoDng1dTable toneTable_;
    KorvoDngMatrix workingToOutput_;
    KorvoDng1dTable gammaTable_;
};

}  // namespace korvo::dng
