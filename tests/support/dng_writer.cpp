/*
 * Turns samples held as doubles into a complete DNG in memory. DngFile::write has imageDirectory
 * describe the raw image, whose data passes through encodeTiles (row order, cutting, padding),
 * encodeTile (plane order, compression) and encodeRow (predictor, packing). It then adds the CFA
 * pattern, opcode lists, camera tags and the caller's overrides, and writeTiff serialises the
 * result. One Storage steers both the tags and the encoding, so a new storage form has to change
 * the two together.
 */
#include "support/dng_writer.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <random>

namespace korvo::test {
namespace {

using namespace dng;

// The leading bits of a float with a narrower exponent. Values too small for it become 0.
uint32_t narrowFloat(double value, int exponentBits, int fractionBits) {
    const auto bits = std::bit_cast<uint32_t>(float(value));
    // Swaps the float's bias of 127 for that of the narrow format, 15 for 5 bits: 1.0 goes from
    // exponent 127 to 15 and ends as 0x3C00. The fraction is truncated, not rounded. A 16-bit
    // value must stay below 65536, where the exponent reaches 31, the code for infinity and NaN.
    const int exponent = int(bits >> 23 & 0xFF) - 127 + (1 << (exponentBits - 1)) - 1;
    if (exponent <= 0) return 0;
    return (bits >> 31 << exponentBits | exponent) << fractionBits | (bits & 0x7FFFFF) >> (23 - fractionBits);
}

uint32_t codeOf(double value, const Storage& storage) {
    if (!storage.isFloat) return uint32_t(std::llround(value));
    if (storage.bits == 16) return narrowFloat(value, 5, 10);
    return storage.bits == 24 ? narrowFloat(value, 7, 16) : narrowFloat(value, 8, 23);
}

template <class Value>
void takeDifferences(std::vector<Value>& values, size_t stride) {
    // Runs from the end, so that the value subtracted is still the original one: with stride 1,
    // {10, 12, 15} becomes {10, 2, 3}. The first `stride` values stay as they are, and negative
    // differences wrap around.
    for (size_t i = values.size(); i-- > stride;) values[i] -= values[i - stride];
}

// Packs from the highest bit down: 0xABC and 0xDEF at 12 bits become AB CD EF. The size rounds up,
// so a row of three such codes takes 5 bytes and ends in four zero bits, and the next row starts
// on a fresh byte.
Bytes packBits(const std::vector<uint32_t>& codes, int bits) {
    Bytes packed((codes.size() * bits + 7) / 8);
    for (size_t bit = 0; bit < codes.size() * bits; ++bit) {
        packed[bit / 8] |= (codes[bit / bits] >> (bits - 1 - bit % bits) & 1) << (7 - bit % 8);
    }
    return packed;
}

Bytes encodeRow(std::vector<uint32_t> codes, int planes, const Storage& storage) {
    // Maps a predictor to how many pixels back it looks. Times the planes this is the stride:
    // 34892 on three planes subtracts the sample six places earlier.
    const std::map<int, int> integerPredictors = {{2, 1}, {34892, 2}, {34893, 4}};
    const std::map<int, int> floatPredictors = {{3, 1}, {34894, 2}, {34895, 4}};
    const int size = storage.bits / 8;
    if (floatPredictors.contains(storage.predictor)) {
        Bytes bytePlanes;
        // Splits the row into byte planes, highest byte first whatever storage.bigEndian says. The
        // differences then run across the plane borders: 0x3C00 and 0x3D00 give 3C 3D 00 00, then
        // 3C 01 C3 00.
        for (int byte = size; byte-- > 0;) {
            for (const uint32_t code : codes) bytePlanes.push_back(uint8_t(code >> 8 * byte));
        }
        takeDifferences(bytePlanes, floatPredictors.at(storage.predictor) * planes);
        return bytePlanes;
    }
    if (integerPredictors.contains(storage.predictor)) {
        takeDifferences(codes, integerPredictors.at(storage.predictor) * planes);
    }
    // Integers of other widths are packed high bit first and ignore bigEndian. That includes 8
    // bits, where packBits also cuts a wrapped difference such as 0xFFFFFFFE down to 0xFE.
    if (!storage.isFloat && storage.bits != 16 && storage.bits != 32) return packBits(codes, storage.bits);
    NumberWriter row = {storage.bigEndian};
    for (const uint32_t code : codes) row.integer(code, size);
    return row.bytes;
}

Bytes deflated(const Bytes& bytes) {
    // Goes in as the capacity, enough for the worst case, and comes back as the compressed length.
    uLongf size = compressBound(bytes.size());
    Bytes compressed(size);
    compress(compressed.data(), &size, bytes.data(), bytes.size());
    compressed.resize(size);
    return compressed;
}

Bytes encodeTile(const RawSamples& tile, const Storage& storage) {
    if (storage.compression == kCompressionJpeg || storage.compression == kCompressionLossyJpeg) {
        // JPEG takes 8-bit samples whatever storage.bits says, so the values must lie in 0 to 255.
        Picture picture = {tile.width, tile.height, tile.planes};
        for (const double value : tile.values) picture.pixels.push_back(uint8_t(std::llround(value)));
        return run("cjpeg -quality 95 -sample 1x1", toPnm(picture));
    }
    // Row interleaving stores a row's planes one after another, two RGB pixels as RRGGBB instead
    // of RGBRGB. encodeRow then sees a single plane, which keeps the predictor's differences
    // within it.
    const int planesPerRun = storage.planarConfiguration == kPlanarRowInterleaved ? 1 : tile.planes;
    Bytes bytes;
    for (int y = 0; y < tile.height; ++y) {
        for (int first = 0; first < tile.planes; first += planesPerRun) {
            std::vector<uint32_t> codes;
            for (int i = 0; i < tile.width * planesPerRun; ++i) {
                codes.push_back(codeOf(tile.at(i / planesPerRun, y, first + i % planesPerRun), storage));
            }
            const Bytes row = encodeRow(codes, planesPerRun, storage);
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    }
    return storage.compression == kCompressionDeflate ? deflated(bytes) : bytes;
}

std::vector<Bytes> encodeTiles(const RawSamples& samples, const Storage& storage) {
    std::vector<int> storedRows;
    // Stores the rows field by field: a factor of 2 on five rows gives 0, 2, 4, 1, 3. Tiles are
    // cut from this order, not from the picture's.
    for (int field = 0; field < storage.rowInterleave; ++field) {
        for (int y = field; y < samples.height; y += storage.rowInterleave) storedRows.push_back(y);
    }
    const int width = storage.tileWidth ? storage.tileWidth : samples.width;
    const int length = storage.tileLength ? storage.tileLength : samples.height;
    const int planes = storage.planarConfiguration == kPlanarSeparate ? 1 : samples.planes;

    std::vector<Bytes> tiles;
    for (int first = 0; first < samples.planes; first += planes) {
        for (int top = 0; top < samples.height; top += length) {
            for (int left = 0; left < samples.width; left += width) {
                // The last strip is cut short, while a tile keeps its full size: ten rows at
                // length 4 make strips of 4, 4 and 2 rows, but three tiles of 4, the last one
                // ending in two rows of zeros.
                const int rows = storage.tileWidth ? length : std::min(length, samples.height - top);
                const auto sample = [&](int x, int y, int plane) {
                    const bool isInside = left + x < samples.width && top + y < samples.height;
                    return isInside ? samples.at(left + x, storedRows[top + y], first + plane) : 0;
                };
                tiles.push_back(encodeTile(makeSamples(width, rows, planes, sample), storage));
            }
        }
    }
    return tiles;
}

void overlay(TiffDirectory& directory, const TiffDirectory& extra) {
    for (const auto& [number, field] : extra.fields) directory.fields[number] = field;
    for (const auto& [number, blocks] : extra.blocks) directory.blocks[number] = blocks;
    // Fields and blocks replace those of the same number, but children are appended, so a preview
    // put under kSubIfds joins the raw image there.
    for (const auto& [number, children] : extra.children) {
        for (const TiffDirectory& child : children) directory.children[number].push_back(child);
    }
}

void describeCamera(TiffDirectory& directory, bool isColor) {
    constexpr double kD65 = 21;
    directory.set(tag::kDngVersion, kTypeByte, {1, 4, 0, 0})
        .set(tag::kDngBackwardVersion, kTypeByte, {1, 3, 0, 0});
    directory.setText(tag::kMake, "Korvo")
        .setText(tag::kModel, "Test")
        .setText(tag::kUniqueCameraModel, "Korvo Test");
    if (!isColor) return;
    directory.set(tag::kColorMatrix1, kTypeSRational,
                  {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570});
    directory.set(tag::kCalibrationIlluminant1, kTypeShort, {kD65})
        .set(tag::kAsShotNeutral, kTypeRational, {1, 1, 1});
}

}  // namespace

RawSamples makeSamples(int width, int height, int planes, const std::function<double(int, int, int)>& value) {
    RawSamples samples = {width, height, planes};
    samples.values.reserve(size_t(width) * height * planes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int plane = 0; plane < planes; ++plane) samples.values.push_back(value(x, y, plane));
        }
    }
    return samples;
}

RawSamples randomSamples(int width, int height, int planes, int bits, uint32_t seed) {
    std::mt19937 random(seed);
    // Keeps the top bits, for values from 0 to 2^bits - 1; `bits` must lie in 1 to 32. The
    // standard fixes the output of mt19937, so a seed gives the same samples everywhere.
    return makeSamples(width, height, planes, [&](int, int, int) { return double(random() >> (32 - bits)); });
}

int cfaColorAt(const CfaRows& cfa, int x, int y) {
    // The pattern repeats: in kRggb, x = 3 and y = 2 fall on the second letter of row 0, a G,
    // hence 1. A letter outside the list gives -1.
    const std::string& row = cfa[y % cfa.size()];
    return int(std::string_view("RGBCMYW").find(row[x % row.size()]));
}

RawSamples photograph(const Picture& scene, const CfaRows& cfa, double white) {
    return makeSamples(scene.width, scene.height, cfa.empty() ? 3 : 1, [&](int x, int y, int plane) {
        // Scales 0 to 255 up to `white`: 128 becomes 32896 at 65535. With a white of 1 it stays a
        // fraction, about 0.502, since rounding would leave just 0 and 1.
        const double value = scene.at(x, y)[cfa.empty() ? plane : cfaColorAt(cfa, x, y)] * white / UINT8_MAX;
        return white > 1 ? std::round(value) : value;
    });
}

TiffDirectory imageDirectory(const RawSamples& samples, const Storage& storage, uint32_t subFileType,
                             uint32_t photometric) {
    TiffDirectory directory;
    const auto setLong = [&](uint16_t number, double value) { directory.set(number, kTypeLong, {value}); };
    const auto setShort = [&](uint16_t number, double value, int count = 1) {
        directory.set(number, value > UINT16_MAX ? kTypeLong : kTypeShort, std::vector(count, value));
    };
    setLong(tag::kNewSubFileType, subFileType);
    setLong(tag::kImageWidth, samples.width);
    setLong(tag::kImageLength, samples.height);
    setShort(tag::kBitsPerSample, storage.bits, samples.planes);
    setShort(tag::kCompression, storage.compression);
    setShort(tag::kPhotometric, photometric);
    setShort(tag::kSamplesPerPixel, samples.planes);
    setShort(tag::kPlanarConfiguration, storage.planarConfiguration);
    if (storage.isFloat) setShort(tag::kSampleFormat, kSampleFormatFloat, samples.planes);
    if (storage.predictor != 1) setShort(tag::kPredictor, storage.predictor);
    if (storage.rowInterleave != 1) setShort(tag::kRowInterleaveFactor, storage.rowInterleave);

    const bool isTiled = storage.tileWidth != 0;
    if (isTiled) setLong(tag::kTileWidth, storage.tileWidth);
    // The fallback to the full height has to match the one in encodeTiles, or tag and data
    // disagree.
    setLong(isTiled ? tag::kTileLength : tag::kRowsPerStrip,
            storage.tileLength ? storage.tileLength : samples.height);
    const auto& tiles = directory.blocks[isTiled ? tag::kTileOffsets : tag::kStripOffsets] =
        encodeTiles(samples, storage);
    std::vector<double> byteCounts;
    for (const Bytes& tile : tiles) byteCounts.push_back(double(tile.size()));
    directory.set(isTiled ? tag::kTileByteCounts : tag::kStripByteCounts, kTypeLong, byteCounts);
    return directory;
}

Bytes opcodeList(const std::vector<Opcode>& opcodes) {
    // Uses NumberWriter's default byte order, not the one in Storage. A lone trimBounds gives 4 +
    // 16 + 16 = 36 bytes: count, header and four words.
    NumberWriter list;
    list.integer(opcodes.size(), 4);
    for (const Opcode& opcode : opcodes) {
        list.integer(opcode.id, 4)
            .integer(opcode.version, 4)
            .integer(opcode.flags, 4)
            .integer(opcode.parameters.size(), 4);
        list.bytes.insert(list.bytes.end(), opcode.parameters.begin(), opcode.parameters.end());
    }
    return list.bytes;
}

Bytes DngFile::write() const {
    TiffDirectory image = imageDirectory(raw, storage, kSubFileMainImage,
                                         cfa.empty() ? kPhotometricLinearRaw : kPhotometricCfa);
    if (!cfa.empty()) {
        const RawSamples pattern = makeSamples(int(cfa[0].size()), int(cfa.size()), 1,
                                               [&](int x, int y, int) { return cfaColorAt(cfa, x, y); });
        image.set(tag::kCfaRepeatPatternDim, kTypeShort, {double(pattern.height), double(pattern.width)});
        image.set(tag::kCfaPattern, kTypeByte, pattern.values);
    }
    constexpr uint16_t kListTags[] = {tag::kOpcodeList1, tag::kOpcodeList2, tag::kOpcodeList3};
    for (size_t list = 0; list < opcodes.size(); ++list) {
        if (!opcodes[list].empty()) image.setBytes(kListTags[list], opcodeList(opcodes[list]));
    }
    const bool isColor = !cfa.empty() || raw.planes > 1;
    if (!inSubIfd) describeCamera(image, isColor);
    overlay(image, rawTags);

    if (inSubIfd) {
        constexpr uint32_t kPhotometricRgb = 2;
        TiffDirectory thumbnail =
            imageDirectory(randomSamples(8, 6, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricRgb);
        describeCamera(thumbnail, isColor);
        // The raw image has to be finished by now, as it moves into the thumbnail. `tags` is laid
        // over afterwards and so lands on the thumbnail, its own kSubIfds children following the
        // raw image.
        thumbnail.children[tag::kSubIfds].push_back(std::move(image));
        image = std::move(thumbnail);
    }
    overlay(image, tags);
    return writeTiff({image}, storage.bigEndian);
}

}  // namespace korvo::test
