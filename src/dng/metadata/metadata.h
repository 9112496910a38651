// The metadata that belongs to the negative rather than to one directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dng/base/orientation.h"
#include "dng/metadata/exif.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

// A decode sets the orientation and the two blocks. The other fields reach callers with their defaults.
struct KorvoDngMetadata {
    void setBaseOrientation(const KorvoDngOrientation& orientation) {
        HasBaseOrientation = true;
        BaseOrientation = orientation;
    }

    bool HasBaseOrientation = false;
    KorvoDngOrientation BaseOrientation;
    bool IsMakerNoteSafe = false;
    std::vector<uint8_t> MakerNote;
    std::unique_ptr<KorvoDngExif> Exif = std::make_unique<KorvoDngExif>();
    std::unique_ptr<KorvoDngExif> Exif2;
    std::vector<uint8_t> IPTCData;
    uint64_t IPTCOffset = kNoOffset;
    KorvoDngFingerPrint EmbeddedXMPDigest;
    bool XMPinSidecar = false;
    bool XMPisNewer = false;
    std::string SourceMIME;
};

}  // namespace korvo::dng
