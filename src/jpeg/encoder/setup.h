// Creating an encoder that is ready for its first row, and releasing it.
#pragma once

#include <memory>

#include "jpeg/encoder/encoder.h"

// Returns null with `raw->error` set on failure. `params` may be null. The caller releases the
// encoder with __rav_jpeg_enc_release_mem and then frees the record with ZIRUDEROR_OsFree.
KORVO_API JEInfo* __rav_jpeg_enc_initiaize(RawInfo* raw, const EncDestRequest* request,
                                           const EncTableInfo* tables, const EncParamBlock* params);

// Checks the limits, then builds the tables, components, buffers and first scan.
KORVO_API int __rav_jpeg_enc_initail_setup(JEInfo* encoder);

// Defines the component at `index`, and raises the encoder's largest sampling factors to its own.
KORVO_API void __rav_jpeg_enc_set_component_info(JEInfo* encoder, int id, int index, int hSampling,
                                                 int vSampling, int quantTable, int dcTable, int acTable);

// Frees all that the encoder owns, which leaves out the record and a memory destination's block.
KORVO_API void __rav_jpeg_enc_release_mem(JEInfo* encoder);

// Does nothing: errors travel in the RawInfo.
KORVO_API void rav_SetError(int error);

namespace korvo::encoder {

struct EncoderDeleter {
    void operator()(JEInfo* encoder) const;
};

using EncoderPtr = std::unique_ptr<JEInfo, EncoderDeleter>;

enum class Coding { AsRequested, Baseline };

// A copy of a caller's record for the entry points that ignore its part flags. Its error is copied back.
class WholeImage {
public:
    WholeImage(RawInfo& original, Coding coding) : raw(original), original_(original) {
        raw.partMode = 0;
        if (coding == Coding::Baseline) raw.progressive = 0;
    }
    WholeImage(const WholeImage&) = delete;
    WholeImage& operator=(const WholeImage&) = delete;
    ~WholeImage() {
        if (raw.error != original_.error) original_.error = raw.error;
    }

    RawInfo raw;

private:
    RawInfo& original_;
};

constexpr bool isEncodableSide(int side) { return side >= 1 && side <= KORVO_ENCODE_MAX_SIDE; }

}  // namespace korvo::encoder
