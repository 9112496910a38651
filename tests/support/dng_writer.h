// Writing DNG files of a camera that sees linear sRGB, in every storage form.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "support/picture.h"
#include "support/tiff_writer.h"

namespace korvo::test {

namespace tag {
inline constexpr uint16_t kNewSubFileType = 254, kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                          kCompression = 259, kPhotometric = 262, kMake = 271, kModel = 272,
                          kStripOffsets = 273, kOrientation = 274, kSamplesPerPixel = 277,
                          kRowsPerStrip = 278, kStripByteCounts = 279, kPlanarConfiguration = 284,
                          kPredictor = 317, kTileWidth = 322, kTileLength = 323, kTileOffsets = 324,
                          kTileByteCounts = 325, kSubIfds = 330, kSampleFormat = 339,
                          kCfaRepeatPatternDim = 33421, kCfaPattern = 33422, kExifIfd = 34665,
                          kGpsIfd = 34853;
inline constexpr uint16_t kDngVersion = 50706, kDngBackwardVersion = 50707, kUniqueCameraModel = 50708,
                          kCfaPlaneColor = 50710, kCfaLayout = 50711, kLinearizationTable = 50712,
                          kBlackLevelRepeatDim = 50713, kBlackLevel = 50714, kBlackLevelDeltaH = 50715,
                          kBlackLevelDeltaV = 50716, kWhiteLevel = 50717, kDefaultScale = 50718,
                          kDefaultCropOrigin = 50719, kDefaultCropSize = 50720, kColorMatrix1 = 50721,
                          kAsShotNeutral = 50728, kCalibrationIlluminant1 = 50778, kActiveArea = 50829,
                          kSubTileBlockSize = 50974, kRowInterleaveFactor = 50975, kOpcodeList1 = 51008,
                          kOpcodeList2 = 51009, kOpcodeList3 = 51022;
}  // namespace tag

// Interleaved samples of any type.
struct RawSamples {
    int width = 0;
    int height = 0;
    int planes = 1;
    std::vector<double> values;

    double& at(int x, int y, int plane = 0) { return values[(size_t(y) * width + x) * planes + plane]; }
    double at(int x, int y, int plane = 0) const { return values[(size_t(y) * width + x) * planes + plane]; }
    bool operator==(const RawSamples&) const = default;
};

RawSamples makeSamples(int width, int height, int planes,
                       const std::function<double(int x, int y, int plane)>& value);
RawSamples randomSamples(int width, int height, int planes = 1, int bits = 16, uint32_t seed = 1);

// The rows of a colour filter array, in the letters R, G, B, C, M, Y and W. No rows means linear raw data.
using CfaRows = std::vector<std::string>;
inline const CfaRows kRggb = {"RG", "GB"};
inline const CfaRows kSixBySix = {"GGRGGB", "GGBGGR", "BRGRBG", "GGBGGR", "GGRGGB", "RBGBRG"};

// 0 for red, 1 for green, 2 for blue and so on.
int cfaColorAt(const CfaRows& cfa, int x, int y);

// What a sensor whose white is `white` records of an RGB picture, taken as linear.
RawSamples photograph(const Picture& scene, const CfaRows& cfa = kRggb, double white = UINT16_MAX);

struct Storage {
    int bits = 16;
    bool isFloat = false;
    bool bigEndian = false;
    uint32_t compression = dng::kCompressionNone;  // other than Deflate and JPEG, only the tag changes
    int predictor = 1;
    int tileWidth = 0;   // 0 for strips
    int tileLength = 0;  // 0 for all rows
    uint32_t planarConfiguration = dng::kPlanarInterleaved;
    int rowInterleave = 1;
};

// The tags and data of an image. Of a preview, say: add it to `DngFile::tags.children[tag::kSubIfds]`.
TiffDirectory imageDirectory(const RawSamples& samples, const Storage& storage, uint32_t subFileType,
                             uint32_t photometric);

struct Opcode {
    uint32_t id = 0;
    Bytes parameters;
    uint32_t version = 0x01030000;
    uint32_t flags = 0;
};

Bytes opcodeList(const std::vector<Opcode>& opcodes);

struct DngFile {
    RawSamples raw;
    Storage storage;
    CfaRows cfa = kRggb;
    bool inSubIfd = false;                       // beneath an uncompressed thumbnail
    std::array<std::vector<Opcode>, 3> opcodes;  // lists 1 to 3
    TiffDirectory rawTags;                       // added to the raw directory, replacing the writer's own
    TiffDirectory tags;                          // the same for the first directory

    Bytes write() const;
};

}  // namespace korvo::test
