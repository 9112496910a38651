// Encodes any size, format, quality and flags, whole or piece by piece, with the input's bytes as pixels,
// EXIF texts, tables and coefficients.
#include <korvo/jpeg_encode_advanced.h>

#include <string>
#include <vector>

#include "foundation/jpeg_markers.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"
#include "fuzz_input.h"
#include "jpeg/encoder/encoder.h"

using namespace korvo;
using fuzz::FuzzInput;

namespace {

using Bytes = std::vector<uint8_t>;
using RawPtr = Owned<RawInfo, ZIRUDEROR_DestroyRawInfo>;

constexpr int kMaxSide = 70;  // a few MCUs, and enough for both rules of the restart interval
// From this height the threaded encoder is compared too. Tall images start one row below it, so
// both sides of the limit are reached.
constexpr int kThreadedRows = 512;

// Repeats the file until the bytes are full: 5 bytes into 12 are copied as 5, 5 and 2. The file
// must not be empty, or the loop would never advance. An empty target is left alone.
void fillFrom(ByteSpan file, std::span<uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size(); done += file.size()) {
        std::copy_n(file.begin(), std::min(file.size(), bytes.size() - done), &bytes[done]);
    }
}

// Threads are slow to start under the sanitizers, so few images are tall enough for them.
RawPtr anyImage(FuzzInput& input) {
    const bool tall = input.byte() % 16 == 15;
    const int height = tall ? input.between(kThreadedRows - 1, 700) : input.between(1, kMaxSide);
    const int width = input.between(1, tall ? 20 : kMaxSide);
    RawPtr raw(ZIRUDEROR_CreateRawInfo(width, height, input.between(0, 20)));
    // A format without a known picture size gets no bytes filled in.
    fillFrom(input.file(), {raw->pixels, pictureSize(raw->format, width, height).value_or(0)});
    raw->progressive = input.flag();
    raw->optimise = input.flag();
    return raw;
}

// The description is passed by value, so the entry works on a copy, though its pointers still lead
// to the same pixels and EXIF data. A failed encode gives an empty result.
Bytes encode(decltype(ZIRUDEROR_EncodeJpegToBuffer) entry, RawInfo raw, int quality, int size) {
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    const bool encoded = entry(&raw, &block, &size, quality);
    // Ownership is taken only after the call, because the entry receives the address of the
    // pointer and may replace the block. The vector is copied out before the owner frees it.
    const MallocPtr<uint8_t> owner(block);
    return {block, block + (encoded ? size : 0)};
}

void encodeWhole(FuzzInput& input) {
    const RawPtr raw = anyImage(input);
    const ByteSpan file = input.file();
    // At most 255 bytes of the file. The string adds the closing zero that raw file bytes lack.
    std::string text(file.begin(), file.begin() + std::min<size_t>(file.size(), input.byte()));
    ExifGpsInfo gps = {.latitudeRef = {'N', 'N', 'N', static_cast<char>(input.byte())},
                       .latitude = {{input.byte(), 0}},
                       .altitudeRef = input.byte(),
                       .processingMethod = text.data()};
    ExifInfo exif = {
        .make = text.data(),
        .orientation = input.byte(),
        .xResolution = {input.byte(), 0},
        .thumbnail = {.present = input.flag(), .length = uint32_t(file.size()), .data = file.data()},
        .gps = input.flag() ? &gps : nullptr};
    if (input.flag()) raw->exif = &exif;

    const int quality = input.between(0, 110);
    // Often too small for the result. As success is required below whatever the capacity, the
    // entry has to cope with a block of a single byte.
    const int capacity = input.between(1, 8000);
    const Bytes jpeg = encode(ZIRUDEROR_EncodeJpegToBuffer, *raw, quality, capacity);
    const bool encodable = raw->format != KORVO_PIXEL_ARGB8888 && raw->format != KORVO_PIXEL_RGB565_ALPHA;
    // Two formats must be refused. Any other must encode at each quality drawn, even above 100,
    // and end with the second byte of the end marker.
    fuzz::require(encodable ? !jpeg.empty() && jpeg.back() == marker::kEoi : jpeg.empty());

    if (raw->height < kThreadedRows) return;
    const bool tablesMayDiffer =
        raw->optimise && (raw->format == KORVO_PIXEL_NV21 || raw->format == KORVO_PIXEL_NV12);
    // The encode stands on the left of the operator, so it runs even when its result is allowed to
    // differ.
    fuzz::require(encode(ZIRUDEROR_PEncodeJpegToBuffer, *raw, quality, capacity) == jpeg || tablesMayDiffer);
}

// Mostly sound, and now and then one step out of range.
EncParamBlock anyParams(FuzzInput& input) {
    // Repeated entries are weights: of eight byte remainders, three give 3 components and one each
    // gives 2, 0 and 4.
    EncParamBlock params = {.componentCount = input.oneOf<uint8_t>({3, 3, 3, 1, 1, 2, 0, 4}),
                            .quantTableCount = input.oneOf({4, 4, 4, 4, 2, 1, -1, 5}),
                            .restartEachRow = !input.flag(),
                            .expectedSize = input.between(-1, 60000)};
    for (auto& table : params.quantTables) fillFrom(input.file(), table);
    // Of sixteen equally likely picks, eight give 1, six give 2, and 0 and 3 come up once each.
    const auto factor = [&] {
        return input.oneOf<uint8_t>({1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 3});
    };
    // Every slot is filled, whatever the component count says.
    for (EncComponentParam& component : params.components) {
        component = {input.oneOf<uint8_t>({0, 0, 0, 1, 1, 2, 3, 4}), factor(), factor()};
    }
    return params;
}

// Whatever codes they give, Huffman tables must not take the writer out of its room.
EncTableInfo anyTables(FuzzInput& input) {
    EncTableInfo tables = {.quality = input.between(-1, 101), .tablesPresent = input.flag()};
    if (!tables.tablesPresent) return tables;
    for (JEHuffSpec* spec : {&tables.dc[0], &tables.dc[1], &tables.ac[0], &tables.ac[1]}) {
        // One code length gets up to 255 codes and the longest gets its own count. If the first
        // draw is 16, the next line replaces it.
        spec->counts[input.between(1, 16)] = input.byte();
        spec->counts[16] = input.byte();
        fillFrom(input.file(), spec->values);
    }
    return tables;
}

// The calls may come in any order, and each sees a buffer of exactly the documented size.
void encodeInPieces(FuzzInput& input) {
    const RawPtr raw = anyImage(input);
    const EncParamBlock params = anyParams(input);
    const EncTableInfo tables = anyTables(input);
    const EncDestRequest request = {.kind = KORVO_DEST_MEMORY};
    JEInfo* encoder = rav_jpeg_enc_mcu_init(raw.get(), &request, &tables, input.flag() ? nullptr : &params);
    if (!encoder) return;

    // Sixteen rows of luma plus half as much chroma, rounded up per row: width 33 gives 16 * (33 +
    // 17) = 800 bytes.
    Bytes band(16 * (raw->width + ceilDiv(raw->width, 2)));
    fillFrom(input.file(), band);
    JEBlock block;
    fillFrom(input.file(), {reinterpret_cast<uint8_t*>(block), sizeof block});
    // The shift is drawn once for the whole block. At 4 the values lie within -2048 to 2047, and
    // at 15 only 0 and -1 remain.
    for (const int shift = input.between(4, 15); auto& value : block) value = int16_t(value >> shift);
    // Every pointer leads to the same block, so a long row costs only its pointers.
    const auto mcus = [&](int count) { return std::vector(count * KORVO_MAX_BLOCKS_IN_MCU, &block); };
    // Sized from the encoder's own layout, which is known only after it has been created.
    const auto row = mcus(encoder->scan.mcusPerRow * encoder->position.mcuRowsInImcuRow);
    const auto column = mcus(encoder->scan.mcuRows);

    // Results are ignored, since a call out of turn may be refused. The finish below still runs
    // exactly once.
    for (int step = input.between(0, 20); step > 0; --step) {
        switch (input.between(0, 4)) {
            case 0: rav_jpeg_enc_muc_process(encoder, band.data(), nullptr); break;
            case 1: __rav_jpeg_enc_entroy_encoder(encoder, row.data(), nullptr); break;
            case 2: __rav_jpeg_enc_col_encoder_init(encoder); break;
            case 3: __rav_jpeg_enc_col_entroy_encoder(encoder, column.data(), nullptr); break;
            default: __rav_jpeg_enc_col_encoder_finish(encoder);
        }
    }
    uint8_t* jpeg = nullptr;
    int size = 0;
    if (rav_jpeg_enc_mcu_finish(encoder, &jpeg, &size)) fuzz::require(jpeg[size - 1] == marker::kEoi);
    // The pointer stays null if nothing was handed over, and free accepts that.
    std::free(jpeg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input would make fillFrom loop forever.
    if (size == 0) return 0;
    FuzzInput input(data, size);
    input.oneOf({encodeWhole, encodeInPieces})(input);
    return 0;
}
