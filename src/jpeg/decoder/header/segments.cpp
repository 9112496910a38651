/*
 * Turns the segments of a JPEG header into decoder fields. The readers make their own cursors on
 * the decoder's one stream, so taking bytes in one moves the start of the next. The frame header
 * must come before a scan header, which looks up its components by the identifiers stored there,
 * while tables may come in any order and replace earlier ones. A refusal is logged and passed up
 * as false or Malformed, and fields written before it are not rolled back.
 */
#include "jpeg/decoder/header/segments.h"

#include <algorithm>
#include <numeric>

#include "foundation/jpeg_markers.h"
#include "foundation/log.h"
#include "jpeg/decoder/entropy/huffman_tables.h"
#include "jpeg/decoder/header/whole_stream.h"

// Logs the failing check, with the values that `details` formats, and is false.
#define KORVO_REFUSE(details, ...)                                           \
    (KORVO_LOG_INFO(kTagJpeg, "[%s:%d" details "]", "DRAVJ_ParseNextMarker", \
                    __LINE__ __VA_OPT__(, ) __VA_ARGS__),                    \
     false)

namespace korvo {
namespace {

// Most header bytes hold two numbers.
struct Nibbles {
    // For example, 0x21 splits into high 2 and low 1.
    explicit Nibbles(uint8_t byte) : high(byte >> 4), low(byte & 0xF) {}

    uint8_t high, low;
};

// The length of a segment's body.
bool readLength(Cursor cursor, int& remaining) {
    const auto length = cursor.be16();
    if (!length) return KORVO_REFUSE("");
    // The length counts its own two bytes: 67 leaves a body of 65, while 0 or 1 gives a negative
    // number and is refused.
    remaining = *length - kLengthFieldSize;
    return remaining >= 0 || KORVO_REFUSE(", length : %d", *length);
}

// A table that is defined again keeps its place.
template <class Table>
Table* tableIn(DecoderInfo& decoder, Table*& slot) {
    // When memory runs out the slot stays null, so callers test the result before they write to
    // it.
    if (!slot) slot = decoder.memory.make<Table>();
    return slot;
}

bool readFrameComponent(DecoderInfo& decoder, int index) {
    const uint8_t* bytes = Cursor(*decoder.stream).take(FrameHeader::kComponentSize);
    if (!bytes) return KORVO_REFUSE("");
    const Nibbles sampling(bytes[1]);
    if (!FrameHeader::isSamplingFactor(sampling.high) || !FrameHeader::isSamplingFactor(sampling.low)) {
        return KORVO_REFUSE(", h : %d, v : %d", sampling.high, sampling.low);
    }
    // A lone component is never interleaved, so its factors mean nothing (T.81 A.2.2).
    const bool alone = decoder.numComponents == 1;
    ComponentInfo& component = decoder.components[index];
    // The identifier is kept twice: scans look it up in the component, and colorSpaceOf compares
    // the copy in frameInfo with the letters R, G and B.
    component.id = decoder.frameInfo.componentIds[index] = bytes[0];
    component.index = static_cast<uint8_t>(index);
    component.hSamp = alone ? 1 : sampling.high;
    component.vSamp = alone ? 1 : sampling.low;
    component.quantId = bytes[2];
    // The largest factors build up over the components: 2x2, 1x1 and 1x1 end with 2 and 2.
    decoder.maxHSamp = std::max<int>(decoder.maxHSamp, component.hSamp);
    decoder.maxVSamp = std::max<int>(decoder.maxVSamp, component.vSamp);
    return true;
}

constexpr int kHuffmanHeaderSize = 1 + kMaxCodeLength;  // class and number, then the counts

bool readHuffmanTable(DecoderInfo& decoder, int& remaining) {
    constexpr int kAcClass = 0x10;
    Cursor cursor(*decoder.stream);
    const uint8_t* header = cursor.take(kHuffmanHeaderSize);
    if (!header) return KORVO_REFUSE("");
    // Clearing just the class bit leaves other high bits in the number, where the range check sees
    // them: 0x11 is AC table 1, but 0x20 counts as number 32.
    const int number = header[0] & ~kAcClass;
    if (number >= kMaxTables) return KORVO_REFUSE(", tableIndex : %d", number);
    HuffTable* table =
        tableIn(decoder, (header[0] & kAcClass ? decoder.acHuffTables : decoder.dcHuffTables)[number]);
    if (!table) return KORVO_REFUSE("");

    // The table is put together in a local copy, so a bad count or a short read leaves an earlier
    // table with this number as it was.
    HuffTable read = {};
    // The counts start at index 1, so that the index is the code length; entry 0 stays zero and
    // adds nothing to the sum.
    std::copy_n(header + 1, kMaxCodeLength, read.counts + 1);
    const int symbols = std::accumulate(std::begin(read.counts), std::end(read.counts), 0);
    // The first test keeps the read inside read.symbols. The second does not yet count the header;
    // the check after the subtraction does.
    if (symbols >= kMaxHuffSymbols || symbols > remaining) return KORVO_REFUSE(", count : %d", symbols);
    if (cursor.read(std::span(read.symbols).first(symbols)) != static_cast<size_t>(symbols))
        return KORVO_REFUSE("");
    *table = read;
    // A segment with tables of 12 and 162 symbols has a body of 208 bytes: 208 - 29 leaves 179,
    // and 179 - 179 leaves 0.
    remaining -= kHuffmanHeaderSize + symbols;
    return remaining >= 0 || KORVO_REFUSE(", length : %d", remaining);
}

bool readQuantTable(DecoderInfo& decoder, int& remaining) {
    Cursor cursor(*decoder.stream);
    const auto header = cursor.u8();
    if (!header) return KORVO_REFUSE("");
    const auto [isWide, number] = Nibbles(*header);
    if (number >= kMaxTables) return KORVO_REFUSE(", tq : %d", number);

    // Any high nibble other than 0 selects 16-bit values, which makes 128 bytes instead of 64.
    const int size = isWide ? 2 * kBlockCoefs : kBlockCoefs;
    QuantTable* table = tableIn(decoder, decoder.quantTables[number]);
    const uint8_t* values = cursor.take(size);
    if (!table || !values) return KORVO_REFUSE("");
    // The file lists the values in zigzag order; kNaturalOrder gives the place in the block for
    // each position.
    for (int position = 0; position < kBlockCoefs; ++position) {
        table->values[kNaturalOrder[position]] = isWide ? loadBe16(values + 2 * position) : values[position];
    }
    // May go below zero, which readQuantTables refuses: a body of 65 bytes fits one 8-bit table
    // exactly, but a 16-bit one leaves 65 - 129 = -64.
    remaining -= 1 + size;
    return true;
}

bool readAdobeSegment(DecoderInfo& decoder, int length) {
    constexpr std::string_view kSignature = "Adobe";
    constexpr int kTransformOffset = 11;
    // A body of fewer than 12 bytes has no transform byte. It is passed over like any other
    // application segment, not refused.
    if (length <= kTransformOffset) return true;
    // Peeking leaves the position at the start of the body, from which readOtherSegment skips the
    // full length.
    const uint8_t* body = Cursor(*decoder.stream).peek(kTransformOffset + 1);
    if (!body) return KORVO_REFUSE(", length : %d", length);
    if (std::equal(kSignature.begin(), kSignature.end(), body)) {
        decoder.frameInfo.adobeSeen = true;
        decoder.frameInfo.adobeTransform = body[kTransformOffset];
    }
    return true;
}

bool readScanComponent(DecoderInfo& decoder, int position, uint8_t id, Nibbles tables) {
    const std::span components(decoder.components, decoder.numComponents);
    const auto component = std::ranges::find(components, id, &ComponentInfo::id);
    if (component == components.end()) {
        return KORVO_REFUSE(", compId : %d, id : %d, no : %d", id, decoder.numComponents,
                            decoder.numComponents);
    }
    // `position` is the number of slots already filled, so this finds a component named twice in
    // the scan. If two components of the frame share an identifier, the search stops at the first,
    // and the second mention is refused here too.
    if (std::count(decoder.scanComponents, decoder.scanComponents + position, &*component))
        return KORVO_REFUSE("");
    decoder.scanComponents[position] = &*component;
    // After a scan of several components this holds the index of the last; it identifies the
    // component when the scan has just one.
    decoder.scanCompIndex = component->index;
    component->dcTableId = tables.high;
    component->acTableId = tables.low;
    return true;
}

constexpr int kScanPrefixSize = kLengthFieldSize + 1;  // with the component count

// What follows that prefix.
bool readScanBody(DecoderInfo& decoder, int length, int count) {
    constexpr int kComponentSize = 2;    // identifier, table numbers
    constexpr int kProgressionSize = 3;  // Ss, Se, Ah and Al
    // Three components need 3 * 2 + 3 = 9 bytes, so the length field must say 3 + 9 = 12.
    const int bodySize = count * kComponentSize + kProgressionSize;
    if (count < 1 || count > kMaxComponents || length != kScanPrefixSize + bodySize) {
        return KORVO_REFUSE(", length : %d, compInScan : %d", length, count);
    }
    // A sequential image may come in two scans only when the first has one component.
    const bool partial = count > 1 && count < decoder.numComponents;
    // Two of three components in a sequential scan are accepted just for the second decoder, which
    // has passed over the scan of the lone one.
    if (partial && !decoder.isProgressive() && !decoder.owner->secondDecoder) return KORVO_REFUSE("");

    const uint8_t* bytes = Cursor(*decoder.stream).take(bodySize);
    if (!bytes) return KORVO_REFUSE("");
    // The loop leaves `bytes` at the three progression bytes read below. A count above the frame's
    // fails inside it, since the identifiers must name different components.
    for (int position = 0; position < count; ++position, bytes += kComponentSize) {
        if (!readScanComponent(decoder, position, bytes[0], Nibbles(bytes[1]))) return false;
    }
    decoder.compsInScan = count;
    // Zero means not yet set, so later scans do not change it. With three components, a first scan
    // of one stores 1, and a scan of three stores kAllComponents.
    if (decoder.firstScanComps == 0)
        decoder.firstScanComps = count == decoder.numComponents ? kAllComponents : count;

    // Some encoders leave these blank in a sequential scan, where they have only one possible value.
    const bool progressive = decoder.isProgressive();
    const Nibbles approximation(progressive ? bytes[2] : 0);
    decoder.Ss = progressive ? bytes[0] : 0;
    decoder.Se = progressive ? bytes[1] : kLastCoefficient;
    decoder.Ah = approximation.high;
    decoder.Al = approximation.low;
    // From here on, an EOI ends the walk in DRAVJ_ParseNextMarker.
    decoder.frameInfo.sosSeen = true;
    return true;
}

}  // namespace

bool readFrameHeader(DecoderInfo& decoder, Process process) {
    const bool progressive = process == Process::Progressive;
    // A second frame header is refused, since it would replace the components that scans and
    // tables refer to.
    if (decoder.frameInfo.process != Process::None) return KORVO_REFUSE("");
    // Comes before the header is taken, so that `bytes` points into the stream as this call leaves
    // it.
    if (progressive && !loadWholeStream(decoder)) return KORVO_REFUSE("");
    const uint8_t* bytes = Cursor(*decoder.stream).take(FrameHeader::kSize);
    if (!bytes) return KORVO_REFUSE("");

    const auto [length, precision, height, width, count] = FrameHeader::at(bytes);
    if (precision != FrameHeader::kPrecision) return KORVO_REFUSE(", val : %d", precision);
    // Bounds the count before it serves as an index into the decoder's components.
    if (width > KORVO_MAX_SIDE || height > KORVO_MAX_SIDE || count > kMaxComponents) return KORVO_REFUSE("");
    if (length != FrameHeader::lengthFor(count)) {
        return progressive ? KORVO_REFUSE(", length : %d, no : %d", length, count) : KORVO_REFUSE("");
    }

    decoder.imageWidth = width;
    decoder.imageHeight = height;
    decoder.numComponents = count;
    for (int index = 0; index < count; ++index) {
        if (!readFrameComponent(decoder, index)) return false;
    }
    // Set last, because readScanHeader takes it as the sign that the frame and its components have
    // been read.
    decoder.frameInfo.process = process;
    return true;
}

bool readHuffmanTables(DecoderInfo& decoder) {
    decoder.frameInfo.dhtSeen = true;
    int remaining = 0;
    if (!readLength(Cursor(*decoder.stream), remaining)) return false;
    // Fewer than 17 bytes cannot hold another table and end the loop without a refusal, whereas
    // readQuantTables insists on a remainder of zero.
    while (remaining >= kHuffmanHeaderSize) {
        if (!readHuffmanTable(decoder, remaining)) return false;
    }
    return true;
}

bool readQuantTables(DecoderInfo& decoder) {
    int remaining = 0;
    if (!readLength(Cursor(*decoder.stream), remaining)) return false;
    while (remaining > 0) {
        if (!readQuantTable(decoder, remaining)) return false;
    }
    if (remaining != 0) return KORVO_REFUSE(", length : %d", remaining);
    decoder.frameInfo.dqtSeen = true;
    return true;
}

bool readRestartInterval(DecoderInfo& decoder) {
    constexpr int kSize = 4;
    const uint8_t* bytes = Cursor(*decoder.stream).take(kSize);
    if (!bytes) return KORVO_REFUSE("");
    // The length is fixed: two bytes for itself and two for the interval. An interval of 0 turns
    // restarts off.
    if (loadBe16(bytes) != kSize) return KORVO_REFUSE(", length : %d", loadBe16(bytes));
    decoder.restartInterval = loadBe16(bytes + kLengthFieldSize);
    return true;
}

bool readOtherSegment(DecoderInfo& decoder, uint8_t code) {
    Cursor cursor(*decoder.stream);
    int length = 0;
    if (!readLength(cursor, length)) return false;
    if (code == marker::kApp14 && !readAdobeSegment(decoder, length)) return false;
    // Any APP0 segment counts, as its signature is not compared.
    if (code == marker::kApp0) decoder.frameInfo.jfifSeen = true;
    // The last byte of the segment must not be the last of the stream, since another marker has to
    // follow.
    return (cursor.skip(length) && cursor.need(1)) || KORVO_REFUSE("");
}

ScanHeader readScanHeader(DecoderInfo& decoder) {
    const uint8_t* bytes = Cursor(*decoder.stream).take(kScanPrefixSize);
    const bool started = (bytes && decoder.frameInfo.process != Process::None) || KORVO_REFUSE("");
    if (!started) return ScanHeader::Malformed;
    // The second decoder of an image in two scans leaves the lone component to the first.
    const int count = bytes[kLengthFieldSize];
    // Nothing is stored for such a scan, not even sosSeen; the rest of its header and its data are
    // left to the caller's search for the next marker.
    if (count == 1 && decoder.owner->secondDecoder) return ScanHeader::PassedOver;
    return readScanBody(decoder, loadBe16(bytes), count) ? ScanHeader::Read : ScanHeader::Malformed;
}

}  // namespace korvo
