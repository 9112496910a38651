// Opcodes that correct a lens's distortion and the fall-off of its brightness, both around an optical centre.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dng/base/matrix.h"
#include "dng/opcodes/opcode.h"

namespace korvo::dng {

// Centres are given in units of the picture's height and width, and must lie inside it.
inline constexpr KorvoDngPointReal64 kMiddleOfPicture = {0.5, 0.5};

using PerPlaneCoefficients = std::array<KorvoDngVector, kMaxColorPlanes>;

struct KorvoDngWarpParams {
    KorvoDngWarpParams() = default;
    KorvoDngWarpParams(uint32_t planes, const KorvoDngPointReal64& centre)
        : mPlanes(planes), mCenter(centre) {}
    KorvoDngWarpParams(const KorvoDngWarpParams&) = default;
    KorvoDngWarpParams& operator=(const KorvoDngWarpParams&) = default;
    virtual ~KorvoDngWarpParams() = default;

    virtual bool isValid() const;

    uint32_t mPlanes = 1;  // sets of coefficients; the last one also serves any further planes
    KorvoDngPointReal64 mCenter = kMiddleOfPicture;
};

// These two take arrays of `planes` vectors.
struct KorvoDngWarpParamsRectilinear final : KorvoDngWarpParams {
    KorvoDngWarpParamsRectilinear();
    KorvoDngWarpParamsRectilinear(uint32_t planes, const KorvoDngVector* radial,
                                  const KorvoDngVector* tangential, const KorvoDngPointReal64& centre);
    bool isValid() const override;

    PerPlaneCoefficients mRadial;
    PerPlaneCoefficients mTangential;
};

struct KorvoDngWarpParamsFisheye final : KorvoDngWarpParams {
    KorvoDngWarpParamsFisheye();
    KorvoDngWarpParamsFisheye(uint32_t planes, const KorvoDngVector* radial,
                              const KorvoDngPointReal64& centre);
    bool isValid() const override;

    PerPlaneCoefficients mRadial;
};

struct KorvoDngVigetteRadialParams {
    static constexpr size_t kTerms = 5;

    bool isValid() const;

    std::vector<double> mCoefficients = std::vector<double>(kTerms);
    KorvoDngPointReal64 mCenter = kMiddleOfPicture;
};

// The lens models' coordinates: from the optical centre, in units of its distance to the furthest corner.
struct LensFrame {
    LensFrame() = default;
    LensFrame(const KorvoDngRect& bounds, const KorvoDngPointReal64& relativeCentre);

    KorvoDngPointReal64 centre;  // in pixels
    double maxDistance = 1;
};

// A warp gives each pixel the sample nearest to where the lens put it. It needs the whole picture, so it
// fails in a region decode.
class KorvoDngOpcodeWarpRectilinear final : public KorvoDngOpcode {
public:
    explicit KorvoDngOpcodeWarpRectilinear(KorvoDngStream& stream);

    static uint32_t getParamBytes(uint32_t planes);
    void init(const KorvoDngRect& bounds) { frame_ = {bounds, params_.mCenter}; }
    void doApply(const StageContext& context, KorvoDngImage& image) override;

private:
    KorvoDngWarpParamsRectilinear params_;
    LensFrame frame_;
};

class KorvoDngOpcodeWarpFisheye final : public KorvoDngOpcode {
public:
    explicit KorvoDngOpcodeWarpFisheye(KorvoDngStream& stream);

    static uint32_t getParamBytes(uint32_t planes);
    void init(const KorvoDngRect& bounds) { frame_ = {bounds, params_.mCenter}; }
    void doApply(const StageContext& context, KorvoDngImage& image) override;

private:
    KorvoDngWarpParamsFisheye params_;
    LensFrame frame_;
};

class KorvoDngOpcodeFixVignetteRadial final : public KorvoDngInplaceOpcode {
public:
    explicit KorvoDngOpcodeFixVignetteRadial(KorvoDngStream& stream);
    KorvoDngOpcodeFixVignetteRadial(KorvoDngVigetteRadialParams params, uint32_t flags);

    static uint32_t getParamBytes();
    void init(const KorvoDngRect& bounds) { frame_ = {bounds, params_.mCenter}; }

    uint32_t getBufferPixelType(uint32_t) const override { return kTypeFloat; }
    void doPrepare(const StageContext& context, const KorvoDngImage& image) override {
        init(context.lensBounds(image.bounds));
    }
    void processArea(const StageContext& context, KorvoDngImage& image,
                     const KorvoDngRect& quadrant) const override;

private:
    double gainAt(int32_t row, int32_t col) const;

    KorvoDngVigetteRadialParams params_;
    LensFrame frame_;
};

}  // namespace korvo::dng
