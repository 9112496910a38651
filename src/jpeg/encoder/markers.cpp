/*
 * Builds the marker segments of a JPEG stream and strings them into a whole baseline header, or
 * into the separate frame and scan headers of a progressive one. A segment's payload is gathered
 * in a fixed array first, so that marker, length and payload can then go to the encoder's
 * destination in order. Quantisation and Huffman tables carry a sent flag, and the encoder
 * remembers the restart interval it last declared, so repeated calls write only what has not been
 * announced yet. The header functions return no status.
 */
#include "jpeg/encoder/markers.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "jpeg/encoder/exif_writer.h"

namespace korvo::encoder {
namespace {

using namespace std::string_view_literals;

constexpr int kSamplePrecision = 8;

// Collects the payload of a segment, so that its length need not be known beforehand.
class Segment {
public:
    explicit Segment(uint8_t code) : code_(code) {}

    // Keeps only the low eight bits, and does not check for room: a caller's payload must fit the
    // array.
    Segment& byte(int value) {
        payload_[size_++] = static_cast<uint8_t>(value);
        return *this;
    }

    // Sampling factors 2 and 1 give 2 * 16 + 1 = 0x21. Both halves must lie within 0 to 15, or one
    // spills into the other.
    Segment& nibbles(int high, int low) { return byte(high * 16 + low); }
    // High byte first; byte() cuts off the rest, so 0x0102 goes out as 0x01, 0x02.
    Segment& word(int value) { return byte(value >> 8).byte(value); }

    template <class Range>
    Segment& bytes(const Range& values) {
        for (const auto value : values) byte(value);
        return *this;
    }

    void writeTo(JEInfo& encoder) const {
        // The declared length counts its own two bytes but not the marker: a DRI payload of two
        // bytes declares 4.
        __rav_jpeg_enc_write_4bytes(&encoder, marker::withPrefix(code_),
                                    static_cast<uint16_t>(sizeof(uint16_t) + size_));
        encoder.stream.dest.write({payload_.data(), size_});
    }

private:
    uint8_t code_;
    std::array<uint8_t, 1 + kMaxCodeLength + kSymbolCount> payload_{};  // a full DHT is the largest
    size_t size_ = 0;
};

void writeAdobeSegment(JEInfo& encoder, bool yCbCr) {
    constexpr int kVersion = 0x0100;
    // The two zero words are flags, and the last byte is the transform: 1 for YCbCr, 0 for none.
    // The payload is 5 + 2 + 2 + 2 + 1 = 12 bytes, so the declared length is 14.
    Segment(marker::kApp14).bytes("Adobe"sv).word(kVersion).word(0).word(0).byte(yCbCr).writeTo(encoder);
}

}  // namespace

void writeFileStart(JEInfo& encoder) {
    __rav_jpeg_enc_write_2bytes(&encoder, marker::withPrefix(marker::kSoi));
    __rav_jpeg_enc_write_app0_marker(&encoder);
}

}  // namespace korvo::encoder

using namespace korvo;
using namespace korvo::encoder;

void __rav_jpeg_enc_make_header(JEInfo* encoder) {
    writeFileStart(*encoder);
    __rav_jpeg_enc_write_app1_marker(encoder);
    const int ownTables = encoder->componentCount == 1 ? 1 : 2;
    // A parameter block decides how many tables to offer; without one, a single component needs
    // table 0 alone and colour needs a second for chroma. Offering too many does no harm, since
    // the DQT writer skips absent ones.
    const int tableCount = encoder->params ? encoder->params->quantTableCount : ownTables;
    for (int table = 0; table < tableCount; ++table) __rav_jpeg_enc_write_dqt_marker(encoder, table);
    __rav_jpeg_enc_write_sof_marker(encoder, marker::withPrefix(marker::kSof0));
    kjpeg_wirte_scan_header(encoder);
}

void kjpeg_write_frame_header(JEInfo* encoder) {
    for (const Component& component : encoder->frameComponents()) {
        // Components may share a table; the sent flag lets only the first request through.
        __rav_jpeg_enc_write_dqt_marker(encoder, component.quantTable);
    }
    __rav_jpeg_enc_write_sof_marker(encoder, marker::withPrefix(marker::kSof2));
}

void kjpeg_wirte_scan_header(JEInfo* encoder) {
    const ScanScriptEntry& scan = encoder->scan.script;
    for (int i = 0; i < scan.componentCount; ++i) {
        const Component& component = encoder->scanComponent(i);
        if (scan.usesDcTable()) __rav_jpeg_enc_write_dht_marker(encoder, component.dcTable, 0);
        if (scan.usesAcTable()) __rav_jpeg_enc_write_dht_marker(encoder, component.acTable, 1);
    }
    const int interval = encoder->stream.restarts.interval();
    // The new interval is stored in the same step that compares it. If 4 was declared last,
    // another 4 writes nothing, while 0 writes a DRI that turns restarts off.
    if (std::exchange(encoder->declaredRestartInterval, interval) != interval) {
        Segment(marker::kDri).word(interval).writeTo(*encoder);
    }
    __rav_jpeg_enc_write_sos_marker(encoder);
}

void __rav_jpeg_enc_write_dqt_marker(JEInfo* encoder, int table) {
    if (table < 0 || table >= kMaxQuantTables) return;
    QuantTable* quant = encoder->quantTables[table];
    // The flag is touched only if the table exists, and it is set before the bytes go out,
    // whatever becomes of the write.
    if (!quant || std::exchange(quant->sent, true)) return;
    Segment segment(marker::kDqt);
    // The high half of this byte is the precision, and 0 there means eight-bit values.
    segment.byte(table);
    // Values are stored row by row but must be sent in zigzag order.
    for (const uint8_t index : kNaturalOrder) segment.byte(quant->values[index]);
    segment.writeTo(*encoder);
}

void __rav_jpeg_enc_write_dht_marker(JEInfo* encoder, int table, int isAc) {
    if (!isHuffmanTable(table)) return;
    JEHuffSpec* spec = (isAc ? encoder->ac : encoder->dc)[table].spec;
    if (!spec || std::exchange(spec->sent, 1)) return;
    Segment(marker::kDht)
        .nibbles(isAc != 0, table)
        .bytes(std::span(spec->counts).subspan(1))
        .bytes(std::span(spec->values, static_cast<size_t>(symbolCountOf(spec->counts))))
        .writeTo(*encoder);
}

void __rav_jpeg_enc_write_sof_marker(JEInfo* encoder, uint16_t code) {
    // Only the low byte is kept, because writeTo() adds the prefix again: 0xFFC0 becomes 0xC0
    // here.
    Segment segment(static_cast<uint8_t>(code));
    // The standard puts height before width.
    segment.byte(kSamplePrecision).word(encoder->frameHeight).word(encoder->width);
    segment.byte(encoder->componentCount);
    for (const Component& component : encoder->frameComponents()) {
        segment.byte(component.id).nibbles(component.sampling.h, component.sampling.v);
        segment.byte(component.quantTable);
    }
    segment.writeTo(*encoder);
}

void __rav_jpeg_enc_write_sos_marker(JEInfo* encoder) {
    const ScanScriptEntry& scan = encoder->scan.script;
    Segment segment(marker::kSos);
    segment.byte(scan.componentCount);
    for (int i = 0; i < scan.componentCount; ++i) {
        const Component& component = encoder->scanComponent(i);
        segment.byte(component.id);
        // A scan that does without one kind of table names table 0 in its place.
        segment.nibbles(scan.usesDcTable() ? component.dcTable : 0,
                        scan.usesAcTable() ? component.acTable : 0);
    }
    segment.byte(scan.firstCoefficient).byte(scan.lastCoefficient);
    // Successive approximation, previous position first: a pass that refines from shift 1 to shift
    // 0 writes 0x10.
    segment.nibbles(scan.previousShift, scan.shift).writeTo(*encoder);
}

void __rav_jpeg_enc_write_app0_marker(JEInfo* encoder) {
    constexpr int kVersion = 0x0101;
    constexpr int kDotsPerCentimetre = 2;
    constexpr int kDensity = 59;
    constexpr int kNoThumbnail = 0;
    Segment segment(marker::kApp0);
    // The view counts the NUL written in the literal, which JFIF requires, so the identifier takes
    // five bytes. The whole payload is 14 bytes and the declared length 16.
    segment.bytes("JFIF\0"sv).word(kVersion).byte(kDotsPerCentimetre).word(kDensity).word(kDensity);
    // One zero word covers both one-byte thumbnail dimensions.
    segment.word(kNoThumbnail).writeTo(*encoder);
}

void __rav_jpeg_enc_write_com_marker(JEInfo* encoder) {
    Segment(marker::kCom).bytes("File written by Adobe Photoshop\xA8 5.0"sv).writeTo(*encoder);
}

void __rav_jpeg_enc_write_app14_marker(JEInfo* encoder) { writeAdobeSegment(*encoder, true); }

void __rav_jpeg_enc_write_app14_marker_II(JEInfo* encoder) { writeAdobeSegment(*encoder, false); }

void __rav_jpeg_enc_write_appn_marker(JEInfo* /*encoder*/) {}

void __rav_jpeg_enc_write_2bytes(JEInfo* encoder, uint16_t value) { encoder->stream.dest.writeWord(value); }

void __rav_jpeg_enc_write_4bytes(JEInfo* encoder, uint16_t first, uint16_t second) {
    __rav_jpeg_enc_write_2bytes(encoder, first);
    __rav_jpeg_enc_write_2bytes(encoder, second);
}
