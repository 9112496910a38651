/*
 * Parses a TIFF held in memory during construction, so that tests can read the container's fields
 * at once.
 */
#pragma once

#include "dng/container/container.h"
#include "support/tiff_writer.h"

namespace korvo::test {

// A file after the directory walk and postParse.
struct ParsedFile : dng::KorvoDngContainer {
    explicit ParsedFile(Bytes file) : bytes(std::move(file)) {
        saveFuzzSeed("dng_metadata", bytes);
        mStream =
            std::make_unique<dng::KorvoDngStream>(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        isTiff = parse();
        postParse();
    }
    explicit ParsedFile(const TiffDirectory& ifd0, bool bigEndian = false)
        : ParsedFile(writeTiff({ifd0}, bigEndian)) {}

    // The stream was given a bare pointer into these bytes, so they must not be resized
    // afterwards.
    Bytes bytes;
    bool isTiff;
};

}  // namespace korvo::test
