/*
 * Checks how the marker parser turns header segments into decoder state, and what it refuses.
 * Small helpers build segments, and Header joins them into a minimal file in which a test replaces
 * the part it is about. Opening a decoder parses up to the first scan header; further calls of
 * DRAVJ_ParseNextMarker go from scan to scan until the end marker. The last test decodes a whole
 * progressive image from a stream without a way back.
 */
#include "jpeg/decoder/header/marker_parser.h"

#include "jpeg/decoder/entropy/huffman_tables.h"
#include "support/jpeg_parts.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

using namespace marker;

Bytes frameOf(const Bytes& ids, int code = kSof0, uint8_t sampling = 0x11, uint8_t precision = 8,
              int width = 9) {
    // The height is fixed at 7. A sampling byte holds the horizontal factor in its upper four bits
    // and the vertical one in the lower, so 0x51 means 5 and 1.
    Bytes body = joined({{precision, 0, 7}, bigEndian16(width), {static_cast<uint8_t>(ids.size())}});
    for (const uint8_t id : ids) body = joined({body, {id, sampling, 0}});
    return jpegSegment(code, body);
}

Bytes scanOf(const Bytes& ids) {
    Bytes body = {static_cast<uint8_t>(ids.size())};
    for (const uint8_t id : ids) body = joined({body, {id, 0}});
    // The closing bytes are Ss = 1, Se = 5 and Ah = 2 with Al = 1. They show whether the parser
    // keeps them, as for a progressive frame, or replaces them.
    return jpegSegment(kSos, joined({body, {1, 5, 0x21}}));
}

// Codes of 16 bits only.
Bytes huffmanTable(uint8_t classAndNumber, uint8_t count = 1, uint8_t shorterCount = 0) {
    // The upper four bits choose DC or AC and the lower four the table. Of the 16 counts the last
    // two are used, for codes of 15 and 16 bits, and every symbol is 3.
    return joined({{classAndNumber}, Bytes(14), {shorterCount, count}, Bytes(count + shorterCount, 3)});
}

Bytes adobe(uint8_t transform, size_t padding = 0) {
    return jpegSegment(kApp14, joined({toBytes("Adobe"), Bytes(6), {transform}, Bytes(padding)}));
}

const Bytes kYcc = {1, 2, 3};

// The defaults make a header that is accepted, so a refusal comes from the part that a test
// replaces.
struct Header {
    Bytes other = {};
    Bytes quant = jpegSegment(kDqt, Bytes(65, 1));
    Bytes huffman = jpegSegment(kDht, huffmanTable(0));
    Bytes frame = frameOf(kYcc);
    Bytes scan = scanOf(kYcc);

    Bytes file() const { return joined({markerBytes(kSoi), other, quant, huffman, frame, scan}); }
};

TEST(MarkerParser, RefusesMalformedHeadersAndSaysWhy) {
    // The logged numbers follow from the bytes. Bytes(65, 4) starts with a table number of 4, one
    // too high. A table of 64 bytes lacks one of the 1 + 64 it needs, which leaves -1. The same
    // remainder comes from two Huffman codes with one symbol. 255 codes of 16 bits and one of 15
    // add up to 256. A restart segment has length 4, so three bytes of content give 5.
    const std::pair<Header, const char*> cases[] = {
        {{.other = {0xFF, kCom, 0, 1}}, "length : 1]"},
        {{.other = jpegSegment(kDri, {0, 1, 2})}, "length : 5]"},
        {{.other = frameOf(kYcc)}, "[DRAVJ_ParseNextMarker:"},
        {{.quant = {}}, "[DRAVJ_ParseHeader:"},
        {{.quant = jpegSegment(kDqt, Bytes(65, 4))}, "tq : 4]"},
        {{.quant = jpegSegment(kDqt, Bytes(64, 1))}, "length : -1]"},
        {{.huffman = {}}, "[DRAVJ_ParseHeader:"},
        {{.huffman = jpegSegment(kDht, huffmanTable(0x14))}, "tableIndex : 4]"},
        {{.huffman = jpegSegment(kDht, huffmanTable(0x20))}, "tableIndex : 32]"},
        {{.huffman = jpegSegment(kDht, huffmanTable(0x10, 255, 1))}, "count : 256]"},
        {{.huffman = jpegSegment(kDht, joined({{0}, Bytes(15), {2, 0}}))}, "length : -1]"},
        {{.frame = frameOf(kYcc, 0xC3)}, "[DRAVJ_ParseNextMarker:"},
        {{.frame = frameOf(kYcc, kSof0, 0x51)}, "h : 5, v : 1]"},
        {{.frame = frameOf(kYcc, kSof2, 0x10)}, "h : 1, v : 0]"},
        {{.frame = frameOf(kYcc, kSof1, 0x11, 12)}, "val : 12]"},
        {{.frame = frameOf(kYcc, kSof0, 0x11, 8, 30001)}, "[DRAVJ_ParseNextMarker:"},
        {{.frame = frameOf({1, 2, 3, 4, 5})}, "[DRAVJ_ParseNextMarker:"},
        {{.frame = frameOf({1, 2}), .scan = scanOf({1, 2})}, "[DRAVJ_ParseHeader:"},
        {{.frame = jpegSegment(kSof2, {8, 0, 7, 0, 9, 1})}, "length : 8, no : 1]"},
        {{.scan = scanOf({})}, "length : 6, compInScan : 0]"},
        {{.scan = scanOf({1, 2, 9})}, "compId : 9, id : 3, no : 3]"},
        {{.scan = scanOf({1, 2, 2})}, "[DRAVJ_ParseNextMarker:"},
        {{.scan = scanOf({1, 2})}, "[DRAVJ_ParseNextMarker:"},
        {{.scan = markerBytes(kEoi)}, "[DRAVJ_ParseNextMarker:"},
    };
    for (const auto& [header, line] : cases) {
        const LogCapture log;
        EXPECT_FALSE(OpenDecoder(header.file()).get()) << line;
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST(MarkerParser, RefusesAHeaderThatIsCutAnywhere) {
    // The Adobe and restart segments are added so that cuts fall inside them too. The whole file
    // ends with the scan header, and no scan data is needed to open it.
    const Bytes file = Header{.other = joined({adobe(1), jpegSegment(kDri, {0, 1})})}.file();
    for (size_t size = 1; size <= file.size(); ++size) {
        EXPECT_EQ(OpenDecoder(ByteSpan(file).first(size)).get() != nullptr, size == file.size()) << size;
    }
}

TEST(MarkerParser, DecidesTheColourSpace) {
    const Bytes jfif = jpegSegment(kApp0, {}), rgb = toBytes("RGB"), four = {1, 2, 3, 4};
    // Without other signs the component ids decide, so "RGB" means RGB. An APP0 segment, even an
    // empty one, outweighs both the ids and an Adobe transform of 0. An Adobe segment that ends
    // before its transform byte has no say, which leaves four components unknown. The 40000 bytes
    // of padding must be skipped on a source that is read through callbacks.
    const std::tuple<Bytes, Bytes, ColorSpace> cases[] = {
        {{}, {7}, ColorSpace::Gray},
        {{}, kYcc, ColorSpace::YCbCr},
        {{}, rgb, ColorSpace::Rgb},
        {jfif, rgb, ColorSpace::YCbCr},
        {adobe(1), rgb, ColorSpace::YCbCr},
        {adobe(0, 40000), kYcc, ColorSpace::Rgb},
        {joined({adobe(0), jfif}), kYcc, ColorSpace::YCbCr},
        {jpegSegment(kApp14, toBytes("Adobe")), four, ColorSpace::Unknown},
        {adobe(0), four, ColorSpace::Cmyk},
        {adobe(2), four, ColorSpace::Ycck},
    };
    for (const auto& [segments, ids, expected] : cases) {
        const Header header = {.other = segments, .frame = frameOf(ids), .scan = scanOf(ids)};
        const OpenDecoder decoder(header.file(), KORVO_SOURCE_CALLBACKS);
        ASSERT_TRUE(decoder.get());
        EXPECT_EQ(decoder->colorSpace, expected);
    }
}

TEST(MarkerParser, ReadsTablesAmongFillBytesAndStrayMarkers) {
    // 0x12 means table 2 with values of 16 bits. They are written in zigzag order as 300 +
    // position, so each tells where it came from: natural index 8 is second in the zigzag and must
    // hold 302.
    Bytes wide = {0x12};
    for (int position = 0; position < kBlockCoefs; ++position)
        wide = joined({wide, bigEndian16(300 + position)});
    // Tables 2 and AC 3 are each defined twice, and the later definition counts: 5 codes, not 9.
    // The single zero after the Huffman tables is too short to be another table and does no harm.
    const Header header = {
        .other = {0xFF, 0xFF, 0xFF, kEoi, 5, 6, 0xFF, kRst0},
        .quant = jpegSegment(kDqt, joined({Bytes(65, 2), wide})),
        .huffman = jpegSegment(
            kDht, joined({huffmanTable(0x13, 9), huffmanTable(1, 2), huffmanTable(0x13, 5), {0}})),
        .frame = frameOf({1}, kSof1, 0x22),
        .scan = scanOf({1})};
    const OpenDecoder decoder(joined({{0x00, 0xFF}, header.file()}));
    ASSERT_TRUE(decoder.get());
    const uint16_t* values = decoder->quantTables[2]->values;
    EXPECT_EQ(std::tuple(values[1], values[8], values[7], values[56], values[63]),
              std::tuple(301, 302, 328, 335, 363));
    EXPECT_EQ(decoder->dcHuffTables[1]->counts[16], 2);
    EXPECT_EQ(decoder->acHuffTables[3]->counts[16], 5);
    // The frame is not progressive, so the scan covers all coefficients whatever its header says.
    EXPECT_EQ(std::tuple(decoder->Ss, decoder->Se, decoder->Ah, decoder->Al), std::tuple(0, 63, 0, 0));
    // A lone component counts as 1 x 1, although its frame header says 2 x 2.
    EXPECT_EQ(std::pair(decoder->maxHSamp, decoder->maxVSamp), std::pair(1, 1));
}

TEST(MarkerParser, GoesFromScanToScanUntilTheImageEnds) {
    const Header header = {.other = jpegSegment(kDri, {0, 4}), .frame = frameOf(kYcc, kSof2)};
    // Before the next segments come scan data with a stuffed zero byte and a restart marker,
    // neither of which ends the search. A second image after the end marker must not be reached.
    const OpenDecoder decoder(joined({header.file(),
                                      {1, 0xFF, 0, 0xFF, kRst0},
                                      jpegSegment(kDri, {0, 0}),
                                      scanOf({3}),
                                      markerBytes(kEoi),
                                      Header().file()}));
    DecodeResult status;
    EXPECT_EQ(DRAVJ_ParseNextMarker(decoder.get(), &status), kSos);
    // Component id 3 has index 2, and the new restart interval of 0 has replaced the 4 from the
    // header.
    EXPECT_EQ(std::tuple(status, decoder->scanCompIndex, decoder->Se, decoder->Ah, decoder->restartInterval),
              std::tuple(kDecodeOk, 2, 5, 2, 0));
    EXPECT_EQ(DRAVJ_ParseNextMarker(decoder.get(), &status), kEoi);
    // The end of the image also reports a failed status, so a caller must look at the returned
    // marker to tell the two apart.
    EXPECT_EQ(status, kDecodeFailed);
}

// A stream that trickles in, cannot go back, and is shorter than it says.
TEST(MarkerParser, LoadsAProgressiveCallbackStreamIntoMemory) {
    const Bytes image = sampleJpeg(200, 200, "-progressive");
    const Bytes file = afterSoi(image, jpegSegment(kCom, Bytes(20000)));
    ByteSpan rest = file;
    // One function serves for reading and for skipping: without a destination it passes over count
    // bytes. Reads give at most 777 bytes, so the loader has to ask again until it has enough.
    const auto read = [](void* context, void* destination, int32_t count) {
        ByteSpan& bytes = *static_cast<ByteSpan*>(context);
        const size_t size = std::min<size_t>(destination ? std::min(count, 777) : count, bytes.size());
        if (destination) std::copy_n(bytes.data(), size, static_cast<uint8_t*>(destination));
        bytes = bytes.subspan(size);
        return static_cast<int32_t>(size);
    };
    const auto size = static_cast<int32_t>(file.size());
    // The null pointer leaves the stream without a way to rewind, and the stated size is 500 bytes
    // too large. After decoding, the source must have become memory of the size that really
    // arrived.
    const DecInfoPtr info(
        ZIRUDEROR_CreateDecInfoWithStream(&rest, size + 500, read, read, nullptr, KORVO_PIXEL_RGBA8888, 0));
    EXPECT_TRUE(samePixels(decodeWhole(*info, 200, 200).value(), referenceDecode(image)));
    EXPECT_EQ(info->source->type, KORVO_SOURCE_OWNED_MEMORY);
    EXPECT_EQ(info->source->size, size);
}

}  // namespace
}  // namespace korvo::test
