// Checks and readers for the value of one directory entry. Readers expect the stream to stand at the value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "dng/base/matrix.h"
#include "dng/container/directory.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

// An entry without a type passes, since it has no value that could be misread.
constexpr bool CheckTagType(const TagEntry& entry, uint32_t type1, uint32_t type2 = kTypeNone,
                            uint32_t type3 = kTypeNone, uint32_t type4 = kTypeNone) {
    return entry.type == type1 || entry.type == type2 || entry.type == type3 || entry.type == type4;
}

// Without a `maxCount`, the count must be exactly `minCount`.
constexpr bool CheckTagCount(const TagEntry& entry, uint32_t minCount, uint32_t maxCount = 0) {
    return entry.count >= minCount && entry.count <= std::max(minCount, maxCount);
}

constexpr bool CheckCFA(uint32_t photometric) { return photometric == kPhotometricCfa; }
constexpr bool CheckRawIFD(uint32_t photometric) {
    return photometric == kPhotometricLinearRaw || CheckCFA(photometric);
}
constexpr bool CheckMainIFD(uint32_t newSubFileType) { return newSubFileType == kSubFileMainImage; }
constexpr bool CheckColorImage(uint32_t colorPlanes) { return colorPlanes > 1; }

// The text up to the first NUL.
void ParseStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& out);
// Two texts with a NUL between them. `second` is left alone when there is only one.
void ParseDualStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& first,
                        std::string& second);
// A text that starts with the name of its character code, like the EXIF UserComment. Unicode is skipped.
void ParseEncodedStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& out);
// Accepts a valid date, and a blank one as "no date". Any other text clears `out` and gives false.
bool ParseDateTimeTag(KorvoDngStream& stream, const TagEntry& entry, KorvoDngDateTime& out);
// These two read nothing and give false unless the entry has exactly the values wanted.
bool ParseMatrixTag(KorvoDngStream& stream, const TagEntry& entry, uint32_t rows, uint32_t cols,
                    KorvoDngMatrix& out);
bool ParseVectorTag(KorvoDngStream& stream, const TagEntry& entry, uint32_t count, KorvoDngVector& out);

// The value of an entry, converted to the type of the field that receives it. Each operation returns whether
// it took the entry, so that it can end a tag parser.
struct TagValue {
    KorvoDngStream& stream;
    const TagEntry& entry;

    bool read(uint32_t& field) const;
    bool read(int32_t& field) const;
    bool read(double& field) const;
    bool read(KorvoDngUrational& field) const;
    bool read(KorvoDngSrational& field) const;
    bool read(std::string& field) const;
    // Takes only an entry of sixteen bytes.
    bool read(KorvoDngFingerPrint& field) const;

    // Takes only an entry that has one value for each field.
    template <typename... Field>
    bool readExactly(Field&... fields) const {
        return CheckTagCount(entry, sizeof...(fields)) && (read(fields) && ...);
    }
    template <typename Field, size_t Count>
    bool readExactly(std::array<Field, Count>& fields) const {
        return CheckTagCount(entry, Count) && readLeading(fields);
    }

    // As many values as both the entry and `fields` have.
    template <typename Field, size_t Count>
    bool readLeading(std::array<Field, Count>& fields) const {
        for (Field& field : std::span(fields).first(std::min<size_t>(entry.count, Count))) read(field);
        return true;
    }

    // Four bytes as one number, the first highest: the form of every version tag.
    bool readPackedBytes(uint32_t& field) const;

    // Notes where the values are, without reading them.
    bool locate(uint32_t& count, uint64_t& offset) const;
    bool locate(uint32_t& type, uint32_t& count, uint64_t& offset) const;
};

// A tag whose value goes into one field of a record as it is.
template <typename Record>
struct PlainTag {
    uint32_t code;
    std::variant<uint32_t Record::*, double Record::*, KorvoDngUrational Record::*,
                 KorvoDngSrational Record::*, std::string Record::*, KorvoDngFingerPrint Record::*>
        field;
};

template <typename Record, size_t Count>
bool readPlainTag(const PlainTag<Record> (&tags)[Count], const TagValue& value, Record& record) {
    const auto* tag = std::ranges::find(tags, value.entry.code, &PlainTag<Record>::code);
    return tag != std::end(tags) &&
           std::visit([&](auto field) { return value.read(record.*field); }, tag->field);
}

}  // namespace korvo::dng
