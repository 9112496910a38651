// Builds one directory of a TIFF structure: its entry count, entries, next offset and longer values.
#pragma once

#include <korvo/exif.h>

#include <span>

#include "jpeg/encoder/tiff_entries.h"

namespace korvo::encoder {

// A directory is described by a function that calls the methods below, and that runs twice: on a
// DirectoryMeter, because the values start where the entries end, and then on a DirectoryWriter.
class DirectoryMeter {
public:
    void byte(uint16_t /*tag*/, uint8_t /*value*/) { add(0); }
    void shortValue(uint16_t /*tag*/, uint32_t /*value*/) { add(0); }
    void longValue(uint16_t /*tag*/, uint32_t /*value*/) { add(0); }
    void rationals(uint16_t /*tag*/, std::span<const ExifRational> values) { add(values.size_bytes()); }
    void ascii(uint16_t /*tag*/, const char* text) { add(__rav_GetStringSize(text)); }

    void undefined(uint16_t /*tag*/, const char* text) {
        const uint32_t size = __rav_GetStringSize(text);
        add(size > kTiffInlineSize ? size : 0);
    }

    uint16_t entryCount() const { return entryCount_; }
    uint32_t tableSize() const { return sizeof(uint16_t) + entryCount_ * kTiffEntrySize + sizeof(uint32_t); }
    uint64_t size() const { return tableSize() + dataSize_; }

private:
    void add(uint64_t dataSize) {
        ++entryCount_;
        dataSize_ += dataSize;
    }

    uint16_t entryCount_ = 0;
    uint64_t dataSize_ = 0;
};

class DirectoryWriter {
public:
    DirectoryWriter(uint8_t* tiff, uint64_t offset, const DirectoryMeter& measured, uint32_t nextOffset)
        : tiff_(tiff),
          entry_(__rav_WriteSHORT_LE(tiff + offset, measured.entryCount())),
          data_(__rav_WriteLONG_LE(entry_ + measured.entryCount() * kTiffEntrySize, nextOffset)) {}

    void byte(uint16_t tag, uint8_t value) { entry_ = __rav_WriteBYTESTag(entry_, tag, value); }
    void shortValue(uint16_t tag, uint32_t value) {
        entry_ = __rav_WriteSHORTTag(entry_, tag, static_cast<uint16_t>(value));
    }
    void longValue(uint16_t tag, uint32_t value) { entry_ = __rav_WriteLONGTag(entry_, tag, value); }
    void rationals(uint16_t tag, std::span<const ExifRational> values) {
        entry_ = __rav_WriteGPSInfoTag(tiff_, entry_, &data_, tag, values.data(), values.size());
    }
    void ascii(uint16_t tag, const char* text) {
        entry_ = __rav_WriteASCIITag(tiff_, entry_, &data_, tag, text);
    }
    void undefined(uint16_t tag, const char* text) {
        entry_ = __rav_WriteUNDEFINEDTag(tiff_, entry_, &data_, tag, text);
    }

private:
    const uint8_t* tiff_;
    uint8_t* entry_;
    uint8_t* data_;
};

}  // namespace korvo::encoder
