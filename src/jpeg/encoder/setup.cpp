/*
 * Turns a RawInfo and its tables into an encoder that can take rows, and disposes of one again.
 * Creation fills in the size and component count, checks them, builds the components, buffers and
 * Huffman codes, and starts the first scan. Only then can the picture be placed, because restart
 * counts need the scan's MCUs per row. Failures are recorded in the encoder and copied to the
 * RawInfo before the encoder is destroyed.
 */
#include "jpeg/encoder/setup.h"

#include <korvo/os.h>

#include <algorithm>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/progressive_coder.h"
#include "jpeg/encoder/progressive_script.h"
#include "jpeg/encoder/scan_geometry.h"
#include "jpeg/encoder/storage.h"

namespace korvo::encoder {
namespace {

constexpr const char* kSetup = "__rav_jpeg_enc_initail_setup";
constexpr int kShortRestartInterval = 4;

bool refuse(JEInfo& encoder, int error, const char* reason, int line) {
    logReason(kSetup, reason, line);
    return encoder.fail(error);
}

// Only the first component follows the format's luma factors. The others are sampled 1x1 with
// quantisation table 1, so luma of 2x2 halves them both ways.
EncComponentParam defaultComponent(const InputFormat& format, int index) {
    if (index > 0) return {.quantTable = 1, .hSampling = 1, .vSampling = 1};
    return {0, static_cast<uint8_t>(format.luma.h), static_cast<uint8_t>(format.luma.v)};
}

bool defineComponents(JEInfo& encoder) {
    for (int i = 0; i < encoder.componentCount; ++i) {
        // The names bind by position, so they must keep the member order of EncComponentParam.
        const auto [quantTable, h, v] =
            encoder.params ? encoder.params->components[i] : defaultComponent(*encoder.format, i);
        if (std::min(h, v) < 1 || std::max(h, v) > kMaxSampling) {
            return refuse(encoder, KORVO_ENCODE_BAD_PARAMETERS, "big sampling factor", 2856);
        }
        if (quantTable >= kMaxQuantTables || !encoder.quantTables[quantTable]) {
            return encoder.fail(KORVO_ENCODE_BAD_PARAMETERS);
        }
        const int huffmanTable = i == 0 ? 0 : 1;
        __rav_jpeg_enc_set_component_info(&encoder, i + 1, i, h, v, quantTable, huffmanTable, huffmanTable);
    }

    // The maxima are final only after every component is defined, hence the second loop. With a
    // width of 101 and luma 2x2 over chroma 1x1, luma is 101 samples or 13 blocks wide, and chroma
    // is 51 samples or 7 blocks.
    const Sampling max = encoder.maxSampling;
    for (Component& component : encoder.frameComponents()) {
        component.width = ceilDiv(encoder.width * component.sampling.h, max.h);
        component.height = ceilDiv(encoder.height * component.sampling.v, max.v);
        component.widthInBlocks = ceilDiv(component.width, kBlockSide);
        component.heightInBlocks = ceilDiv(component.height, kBlockSide);
    }
    encoder.imcuRows = ceilDiv(encoder.height, encoder.imcuHeight());
    return true;
}

bool allocateSampleRows(JEInfo& encoder, Component& component) {
    const int length = component.widthInBlocks * kBlockSide;
    component.rows = __rav_jpeg_enc_alloc_sample_arry(&encoder, length, component.rowsPerImcuRow(), nullptr);
    return component.rows != nullptr;
}

// A progressive frame codes its coefficients in several scans, so the whole component is kept.
// Both counts are rounded up to complete MCUs: 13 luma blocks at a horizontal factor of 2 become
// 14.
bool allocateCoefficients(JEInfo& encoder, Component& component) {
    JEBlockArray& array = component.coefficients;
    array.rowCount = roundUp(component.heightInBlocks, component.sampling.v);
    array.blocksPerRow = roundUp(component.widthInBlocks, component.sampling.h);
    array.rowsPerAccess = component.sampling.v;
    array.rows = __rav_jpeg_enc_alloc_block_arry(&encoder, array.blocksPerRow, array.rowCount, nullptr);
    return array.rows != nullptr;
}

bool allocateBuffers(JEInfo& encoder) {
    for (Component& component : encoder.frameComponents()) {
        if (!allocateSampleRows(encoder, component)) {
            logReason(kSetup, "__rav_jpeg_enc_alloc_sample_arry Fail", 2925);
            return false;
        }
        if (encoder.progressive && !allocateCoefficients(encoder, component)) return false;
    }
    return true;
}

bool startFirstScan(JEInfo& encoder) {
    // One scan of all components, as baseline coding uses. The progressive calls below must come
    // before the scan's geometry is set up.
    encoder.scan.script = {.componentCount = encoder.componentCount};
    if (encoder.progressive) {
        kjpeg_simple_progression(&encoder);
        kjpeg_select_scan_parameters(&encoder);
        if (!kjpeg_start_pass_phuff(&encoder, 1)) return false;
    }
    if (!__rav_jpeg_enc_setup_scan(&encoder)) {
        logReason(kSetup, "__rav_jpeg_enc_setup_scan Fail", 2977);
        return false;
    }
    __rav_jpeg_enc_setup_imcu(&encoder);
    return true;
}

// Without a parameter block the interval divides an MCU row, so a strip can start at any row.
int restartIntervalOf(const JEInfo& encoder) {
    const int mcusPerRow = encoder.scan.mcusPerRow;
    // Zero means no restarts. Progressive is tested first, so it overrides restartEachRow.
    if (encoder.progressive) return 0;
    if (encoder.params) return encoder.params->restartEachRow ? mcusPerRow : 0;
    // A row of 12 MCUs gives 4, and a row of 10 gives 10.
    return mcusPerRow % kShortRestartInterval == 0 ? kShortRestartInterval : mcusPerRow;
}

// A parameter block may describe components that the RawInfo's pixels do not have.
bool inputMatchesComponents(const JEInfo& encoder) {
    return encoder.componentCount == 1 ||
           (encoder.format->componentCount == kMaxComponents && encoder.isYCbCr(encoder.format->luma));
}

// Only a strip that starts on an iMCU row has whole chroma rows and MCUs of its own.
bool isValidStrip(const JEInfo& encoder, const RawInfo& raw) {
    // The subtraction cannot overflow, as both heights have passed isEncodableSide, whereas
    // firstRow + height could. With iMCU rows of 16 lines, a strip may start at row 32 but not at
    // 40.
    return isEncodableSide(raw.fullHeight) && raw.firstRow >= 0 &&
           raw.firstRow <= raw.fullHeight - raw.height && raw.firstRow % encoder.imcuHeight() == 0;
}

bool placeInImage(JEInfo& encoder, const RawInfo& raw) {
    int mcusBefore = 0;
    const int interval = restartIntervalOf(encoder);
    if (raw.partMode) {
        if (!isValidStrip(encoder, raw)) return encoder.fail(KORVO_ENCODE_BAD_SIZE);
        encoder.frameHeight = raw.fullHeight;
        if (raw.notFirstPart && interval > 0) {
            // At row 32, with iMCU rows of 16 lines and 10 MCUs in each, 20 MCUs came before, and
            // the restart schedule starts from that count.
            mcusBefore = raw.firstRow / encoder.imcuHeight() * encoder.scan.mcusPerRow;
        }
    }
    encoder.stream.restarts = RestartSchedule(interval, mcusBefore);
    // Without matching pixels the source is left alone, and this is not an error.
    if (hasPixels(raw) && inputMatchesComponents(encoder)) {
        encoder.source = locatePlanes(*encoder.format, raw);
    }
    return true;
}

bool initialise(JEInfo& encoder, const RawInfo& raw, const EncDestRequest& request) {
    constexpr const char* kFunction = "__rav_jpeg_enc_initiaize";
    encoder.format = findInputFormat(raw.format);
    if (!encoder.format || !encoder.format->read) {
        logReason(kFunction, "Invaild Input ColorSpace", 2411);
        return encoder.fail(KORVO_ENCODE_BAD_FORMAT);
    }
    encoder.width = raw.width;
    encoder.height = encoder.frameHeight = raw.height;
    encoder.exif = raw.exif;
    // A strip is coded as baseline even if progressive was asked for.
    encoder.progressive = raw.progressive && !raw.partMode;
    encoder.componentCount = encoder.params ? encoder.params->componentCount : encoder.format->componentCount;
    if (!__rav_jpeg_enc_initail_setup(&encoder)) {
        logReason(kFunction, "__rav_jpeg_enc_initail_setup fail", 2435);
        return false;
    }
    // The destination is opened last, so a request refused earlier never opens it.
    return placeInImage(encoder, raw) && encoder.stream.dest.open(request);
}

}  // namespace

// The record comes from ZIRUDEROR_OsMalloc and placement new, so a plain delete would not match.
void EncoderDeleter::operator()(JEInfo* encoder) const {
    std::destroy_at(encoder);
    ZIRUDEROR_OsFree(encoder);
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

JEInfo* __rav_jpeg_enc_initiaize(RawInfo* raw, const EncDestRequest* request, const EncTableInfo* tables,
                                 const EncParamBlock* params) {
    void* memory = ZIRUDEROR_OsMalloc(sizeof(JEInfo));
    if (!memory) {
        raw->error = KORVO_ENCODE_OUT_OF_MEMORY;
        logReason(__func__, "pJEInfo malloc fail", 2160);
        return nullptr;
    }
    // From here the pointer owns the record, and each early return frees it.
    EncoderPtr encoder(new (memory) JEInfo);
    encoder->tables = *tables;
    if (params) encoder->params = *params;
    if (!initialise(*encoder, *raw, *request)) {
        // The error must be read now, because returning destroys the encoder.
        raw->error = encoder->failure();
        return nullptr;
    }
    return encoder.release();
}

int __rav_jpeg_enc_initail_setup(JEInfo* encoder) {
    if (!isEncodableSide(encoder->width) || !isEncodableSide(encoder->height)) {
        return refuse(*encoder, KORVO_ENCODE_BAD_SIZE, "invalid Image size", 2713);
    }
    if (encoder->componentCount < 1 || encoder->componentCount > kMaxComponents) {
        return refuse(*encoder, KORVO_ENCODE_BAD_PARAMETERS, "too many component", 2723);
    }
    if (!__rav_jpeg_enc_set_quality(encoder)) {
        logReason(__func__, "__rav_jpeg_enc_set_quality Fail", 2730);
        return 0;
    }
    // The chain stops at the first failure, and its order matters: the components' sizes decide
    // the buffers' sizes.
    return defineComponents(*encoder) && allocateBuffers(*encoder) &&
           __rav_jpeg_enc_prepare_huffman_code(encoder) && startFirstScan(*encoder);
}

void __rav_jpeg_enc_set_component_info(JEInfo* encoder, int id, int index, int hSampling, int vSampling,
                                       int quantTable, int dcTable, int acTable) {
    if (index < 0 || index >= kMaxComponents) return;
    Component& component = encoder->components[index];
    component.id = id;
    component.index = index;
    component.sampling = {hSampling, vSampling};
    component.quantTable = quantTable;
    component.dcTable = dcTable;
    component.acTable = acTable;
    encoder->maxSampling = {std::max(encoder->maxSampling.h, hSampling),
                            std::max(encoder->maxSampling.v, vSampling)};
}

void __rav_jpeg_enc_release_mem(JEInfo* encoder) {
    if (!encoder) return;
    // Building a fresh encoder in place leaves a valid, empty object, so a second release is
    // harmless. Unlike EncoderDeleter, this keeps the record's memory.
    std::destroy_at(encoder);
    std::construct_at(encoder);
}

void rav_SetError(int /*error*/) {}
