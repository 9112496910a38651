/*
 * Assembles a complete ICC profile as one string of bytes: a header, a tag table and then the tag
 * values. The values are built first as separate elements, because the table in front of them has
 * to give their offsets and lengths. Signatures within one element point to the same bytes, so the
 * three RGB curves are stored once. The description's size goes into the header and also sets the
 * final length, so the two agree.
 */
#include "dng/color/icc_profile.h"

#include <string>

#include "dng/base/rounding.h"
#include "dng/color/chromaticity.h"
#include "foundation/arithmetic.h"

namespace korvo::dng {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTagEntrySize = 12;
constexpr uint32_t kVersion = 0x02100000;
constexpr uint32_t kCurveEntries = 1024;

// Big-endian fields, appended one after another.
struct Fields {
    std::string bytes;

    Fields& zeros(size_t count) {
        bytes.append(count, '\0');
        return *this;
    }
    Fields& text(std::string_view characters) {
        bytes += characters;
        return *this;
    }
    // Writes the low 16 bits and drops the rest; u32 relies on this for its lower half.
    Fields& u16(uint32_t value) {
        bytes.push_back(static_cast<char>(value >> 8));
        bytes.push_back(static_cast<char>(value));
        return *this;
    }
    Fields& u32(size_t value) {
        return u16(static_cast<uint32_t>(value >> 16)).u16(static_cast<uint32_t>(value));
    }
    Fields& xyz(const KorvoDngVector& value) {
        // Signed 16.16 fixed point: 1.0 becomes 0x00010000, and -0.5 becomes 0xFFFF8000 because
        // the cast keeps the two's complement bits.
        for (const double component : value.entries())
            u32(static_cast<uint32_t>(roundToInt32(component * 65536)));
        return *this;
    }
};

Fields ofType(std::string_view type) { return Fields().text(type).zeros(4); }

Fields descriptionOf(std::string_view name) {
    constexpr size_t kEmptyTranslations = 78;  // the Unicode and ScriptCode forms
    // The stated length counts the terminating null, which is the 1 in the zeros that follow.
    return ofType("desc").u32(name.size() + 1).text(name).zeros(1 + kEmptyTranslations);
}

Fields curveOf(double gamma, const KorvoDng1dFunction& encoding) {
    // A count of one marks a bare exponent in 8.8 fixed point: 2.2 * 256 rounds to 563.
    if (gamma != 0) return ofType("curv").u32(1).u16(roundToUint32(gamma * 256));
    Fields curve = ofType("curv").u32(kCurveEntries);
    for (uint32_t i = 0; i < kCurveEntries; ++i) {
        // Dividing by 1023 puts the last entry at exactly 1. The inverse is tabulated because a
        // profile's curve leads from encoded values to linear ones.
        curve.u16(roundToUint32(encoding.evaluateInverse(i / (kCurveEntries - 1.0)) * UINT16_MAX));
    }
    return curve;
}

Fields headerOf(uint32_t size, bool gray) {
    Fields header;
    header.u32(size).zeros(4).u32(kVersion).text("mntr").text(gray ? "GRAY" : "RGB ").text("XYZ ");
    header.u16(2000).u16(1).u16(1).zeros(6);  // a fixed date of creation
    header.text("acsp").zeros(28).xyz(KorvoDngVector3(0.9642, 1, 0.8249));
    return header.zeros(kHeaderSize - header.bytes.size());
}

// One value, under all the signatures that share it.
struct Element {
    std::vector<std::string_view> signatures;
    Fields value;
};

}  // namespace

std::vector<uint8_t> buildIccProfile(const IccDescription& description, const KorvoDngMatrix& toPcs,
                                     const KorvoDng1dFunction& encoding) {
    const bool gray = toPcs.cols() == 1;
    const auto primary = [&](uint32_t i) {
        return ofType("XYZ ").xyz(KorvoDngVector3(toPcs[0][i], toPcs[1][i], toPcs[2][i]));
    };
    std::vector<Element> elements = {{{"desc"}, descriptionOf(description.name)},
                                     {{"cprt"}, ofType("text").text("No copyright").zeros(1)},
                                     {{"wtpt"}, ofType("XYZ ").xyz(XYtoXYZ(description.mediaWhite))}};
    if (gray) {
        elements.push_back({{"kTRC"}, curveOf(description.gamma, encoding)});
    } else {
        elements.insert(elements.end(), {{{"rXYZ"}, primary(0)},
                                         {{"gXYZ"}, primary(1)},
                                         {{"bXYZ"}, primary(2)},
                                         {{"rTRC", "gTRC", "bTRC"}, curveOf(description.gamma, encoding)}});
    }

    size_t tags = 0;
    for (const Element& element : elements) tags += element.signatures.size();
    Fields profile = headerOf(description.size, gray).u32(tags);
    // With nine RGB signatures the values start at 128 + 4 + 9 * 12 = 240.
    const size_t valuesStart = profile.bytes.size() + tags * kTagEntrySize;

    std::string values;
    for (const auto& [signatures, value] : elements) {
        for (const auto signature : signatures)
            profile.text(signature).u32(valuesStart + values.size()).u32(value.bytes.size());
        values += value.bytes;
        // Padding follows the table entry, so the stated length leaves it out: a gamma curve is
        // listed with 14 bytes but takes up 16.
        values.resize(roundUp(values.size(), 4));
    }
    // The description's size must cover the table and values, since a smaller one would cut off
    // the end.
    profile.text(values).bytes.resize(description.size);
    return {profile.bytes.begin(), profile.bytes.end()};
}

}  // namespace korvo::dng
