// The standard colour spaces: constant, process-wide, and built on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "dng/base/matrix.h"
#include "dng/color/function_1d.h"

namespace korvo::dng {

enum class StandardSpace { Srgb, AdobeRgb, ColorMatch, ProPhoto, GrayGamma18, GrayGamma22, FakeRgb };

class KorvoDngColorSpace {
public:
    explicit KorvoDngColorSpace(StandardSpace space);

    // From linear to coded values.
    const KorvoDng1dFunction& getGammaFunction() const { return *gamma_; }

    // The space's ICC profile, which lives as long as the space; false, 0 and null when it has none.
    bool resetICCProfile(uint32_t& size, const uint8_t*& data) const;

    // Between linear values and the profile connection space: 3 x 3, or 3 x 1 and 1 x 3 for gray.
    KorvoDngMatrix mMatrixToPCS;
    KorvoDngMatrix mMatrixFromPCS;

private:
    // Scales the rows so that (1, 1, 1) is exactly the PCS white.
    void setMatrixToPCS(const KorvoDngMatrix3x3& matrix);
    void setMonochrome();

    const KorvoDng1dFunction* gamma_;
    std::vector<uint8_t> profile_;
};

template <StandardSpace Space>
struct SharedSpace {
    static const KorvoDngColorSpace& GET() {
        static const KorvoDngColorSpace instance(Space);
        return instance;
    }
};

using KorvoDngSpace_sRGB = SharedSpace<StandardSpace::Srgb>;
using KorvoDngSpace_AdobeRGB = SharedSpace<StandardSpace::AdobeRgb>;
using KorvoDngSpace_ColorMatch = SharedSpace<StandardSpace::ColorMatch>;
using KorvoDngSpace_ProPhoto = SharedSpace<StandardSpace::ProPhoto>;
using KorvoDngSpace_GrayGamma18 = SharedSpace<StandardSpace::GrayGamma18>;
using KorvoDngSpace_GrayGamma22 = SharedSpace<StandardSpace::GrayGamma22>;
using KorvoDngSpace_fakeRGB = SharedSpace<StandardSpace::FakeRgb>;

}  // namespace korvo::dng
