// An encoder that its caller feeds one iMCU row at a time, with samples or with prepared blocks.
#include <algorithm>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/baseline.h"
#include "jpeg/encoder/compress.h"
#include "jpeg/encoder/exif_writer.h"
#include "jpeg/encoder/markers.h"
#include "jpeg/encoder/scan_geometry.h"
#include "jpeg/encoder/sequence.h"
#include "jpeg/encoder/setup.h"

using namespace korvo;
using namespace korvo::encoder;

namespace {

// Rows that a caller's band holds in each plane, as for one iMCU row of 4:2:0.
constexpr int kBandLumaRows = 16;
constexpr int kBandChromaRows = 8;

// Aims the reader at a band, unless it would read past the band's planes. RGB readers keep to the RawInfo's
// pixels.
bool pointAtBand(JEInfo& encoder, const uint8_t* band) {
    const InputFormat& format = *encoder.format;
    // Grey is the packed format that does come from the band.
    if (format.layout == Layout::Packed && format.code != KORVO_PIXEL_GRAY8) return true;

    // The planes follow each other without padding. A width of 99 gives chroma rows of 50 and
    // planes of 8 * 50 = 400 bytes, so Cb starts at 16 * 99 = 1584 and Cr at 1984.
    const int chromaSize = kBandChromaRows * ceilDiv(encoder.width, 2);
    const auto fitsBand = [&](const Component& chroma) {
        return chroma.width * chroma.rowsPerImcuRow() <= chromaSize;
    };
    // Semi-planar readers want chroma pairs, which a band of separate planes cannot give. A frame
    // with one component has no chroma to test and passes.
    if (!band || format.layout == Layout::SemiPlanar ||
        !std::ranges::all_of(encoder.frameComponents().subspan(1), fitsBand)) {
        return false;
    }
    const uint8_t* cb = band + kBandLumaRows * encoder.width;
    encoder.source = {band, cb, cb + chromaSize};
    return true;
}

void reportRows(const JEInfo& encoder, uint16_t* rowsDone) {
    // Counts from the top of the image, not for this call alone, and in whole iMCU rows: three
    // rows of height 16 report 48 even if the image has only 40 lines.
    if (rowsDone) *rowsDone = static_cast<uint16_t>(encoder.position.imcuRow * encoder.imcuHeight());
}

}  // namespace

JEInfo* rav_jpeg_enc_mcu_init(RawInfo* raw, const EncDestRequest* request, const EncTableInfo* tables,
                              const EncParamBlock* params) {
    if (!raw || !request || !tables) return nullptr;
    WholeImage image(*raw, Coding::Baseline);
    if (request->kind != KORVO_DEST_MEMORY && (request->kind != KORVO_DEST_FILE || !request->file)) {
        image.raw.error = KORVO_ENCODE_FILE_ERROR;
        return nullptr;
    }
    // The smart pointer owns the encoder until release(), so the early returns below do not leak
    // it.
    EncoderPtr encoder(__rav_jpeg_enc_initiaize(&image.raw, request, tables, params));
    if (!encoder) return nullptr;

    // Once the caller's block has moved, a failure could not give it back; so all that can fail comes first.
    const size_t exifSize = exifSegmentSize(raw->exif);
    // A size of 0 for a block that is present means failure. Room for the whole header is reserved
    // here: 500 bytes of EXIF would ask for 2048 + 500.
    if ((raw->exif && exifSize == 0) || !encoder->stream.dest.reserve(kMaxHeaderSize + exifSize)) {
        image.raw.error = KORVO_ENCODE_OUT_OF_MEMORY;
        return nullptr;
    }
    __rav_jpeg_enc_make_header(encoder.get());
    // Ownership passes to the caller, who gives it back through rav_jpeg_enc_mcu_finish().
    return encoder.release();
}

int rav_jpeg_enc_muc_process(JEInfo* encoder, const uint8_t* band, uint16_t* rowsDone) {
    // The checks run in order, so a refused band codes nothing and leaves `rowsDone` untouched.
    if (!encoder || !pointAtBand(*encoder, band) || !__rav_jpeg_enc_process_image_data(encoder)) return 0;
    reportRows(*encoder, rowsDone);
    return 1;
}

int rav_jpeg_enc_col_muc_process(JEInfo* encoder, const uint8_t* band, uint16_t* rowsDone) {
    return rav_jpeg_enc_muc_process(encoder, band, rowsDone);
}

int __rav_jpeg_enc_entroy_encoder(JEInfo* encoder, JEBlock* const* mcus, uint16_t* rowsDone) {
    if (!encoder || !mcus) return 0;
    // A reference, not a copy: the lambda below must see the position of the MCU being coded.
    const JECoefCtl& at = encoder->position;
    const bool coded = forEachMcu(*encoder, [&] {
        const int mcu = at.mcuRowOffset * encoder->scan.mcusPerRow + at.mcuColumn;
        // Each MCU has kMaxBlocksInMcu pointers in the list, however many blocks it uses. With 10
        // MCUs to a row, offset 1 and column 3 select MCU 13.
        return __rav_jpeg_enc_encode_1mcu_blk(encoder, mcus + mcu * kMaxBlocksInMcu);
    });
    if (coded) reportRows(*encoder, rowsDone);
    return coded;
}

int __TrelvinJpegEncEntroyEncoder(JEInfo* encoder, JEBlock* const* mcus, uint16_t* rowsDone) {
    return __rav_jpeg_enc_entroy_encoder(encoder, mcus, rowsDone);
}

int rav_jpeg_enc_mcu__get_encdata(JEInfo* encoder, uint8_t** buffer, int* size) {
    if (!encoder) return 0;
    const JEDest& dest = encoder->stream.dest;
    // Counts what is buffered now, whereas rav_jpeg_enc_mcu_finish() reports the destination's
    // total.
    const auto count = static_cast<int>(dest.buffered().size());
    if (buffer) *buffer = dest.buffer();
    if (size) *size = count;
    return count;
}

int rav_jpeg_enc_mcu_finish(JEInfo* encoder, uint8_t** buffer, int* size) {
    if (!encoder) return 0;
    // Destroys the encoder on return, whether or not the stream is intact, so the caller must not
    // use it again.
    const EncoderPtr owner(encoder);
    const JEDest& dest = encoder->stream.dest;
    // The end mark comes first, so that a failure while writing it is seen too.
    const bool intact = __rav_jpeg_enc_make_end_mark(encoder) && encoder->failure() == 0;
    if (buffer) *buffer = dest.kind() == KORVO_DEST_MEMORY ? dest.buffer() : nullptr;
    if (size) *size = intact ? dest.total() : 0;
    // Missing rows make the result 0 but leave `size` as it was set, since the bytes written are
    // still intact.
    return intact && encoder->allRowsCoded();
}
