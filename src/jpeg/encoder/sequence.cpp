// One encode on one thread, from creating the encoder to the end of the stream, for every destination.
#include "jpeg/encoder/sequence.h"

#include <korvo/os.h>

#include <utility>

#include "foundation/jpeg_markers.h"
#include "foundation/output_file.h"
#include "jpeg/encoder/compress.h"
#include "jpeg/encoder/markers.h"
#include "jpeg/encoder/progressive_passes.h"
#include "jpeg/encoder/setup.h"

namespace korvo::encoder {
namespace {

// The record starts afresh for each call, so no Huffman tables carry over between images. Callers
// that want to keep them use the _ex functions with a record of their own.
EncTableInfo tablesFor(int quality) { return {.quality = quality}; }

// Runs the pre-scan if the image asks for one, and creates the encoder.
EncoderPtr createEncoder(RawInfo& raw, const EncDestRequest& request, EncTableInfo& tables) {
    // This refusal is reported through the codec error, as there is no encoder yet to hold a
    // failure.
    if (!hasPixels(raw)) {
        setCodecError(KORVO_CODEC_ERROR_NULL_ARGUMENT);
        return nullptr;
    }
    // Tables left from another image may lack codes that this one needs, so a failed pre-scan drops them.
    if (raw.optimise) tables.tablesPresent = rav_get_scanning_huffman(&raw, tables.quality, &tables);
    return EncoderPtr(__rav_jpeg_enc_initiaize(&raw, &request, &tables, nullptr));
}

bool writeBaseline(JEInfo& encoder, const RawInfo& raw) {
    // An image may come in parts, each its own call. Only the first writes a header and only the
    // last an end mark, so that the outputs join into one stream.
    if (!raw.partMode || !raw.notFirstPart) __rav_jpeg_enc_make_header(&encoder);
    // The header's result is not looked at above, so a failure there is caught here, before any
    // rows are coded.
    if (encoder.failure() != 0 || !processAllRows(encoder)) return false;
    return raw.partMode && raw.notLastPart ? __rav_jpeg_enc_make_without_end_mark(&encoder)
                                           : __rav_jpeg_enc_make_end_mark(&encoder);
}

// The input pass has to finish before any scan is written, because the scans are coded from the
// stored coefficients of the whole image. The frame header also waits until then; only the start
// of the file goes out first.
bool writeProgressive(JEInfo& encoder) {
    writeFileStart(encoder);
    return processAllRows(encoder) && writeProgressiveScans(encoder) &&
           __rav_jpeg_enc_make_end_mark(&encoder);
}

bool writeImage(JEInfo& encoder, RawInfo& raw) {
    if (encoder.progressive ? writeProgressive(encoder) : writeBaseline(encoder, raw)) return true;
    // Copied now because the encoder, which holds the code, is gone once the caller returns. On
    // success raw.error is left as it was.
    raw.error = encoder.failure();
    return false;
}

// Everything that can be refused is refused here, before any file is touched.
EncoderPtr createFileEncoder(RawInfo& raw, FILE* file, EncTableInfo& tables) {
    EncoderPtr encoder = createEncoder(raw, {.kind = KORVO_DEST_FILE, .file = file}, tables);
    if (!encoder) logReason("rav_enc_jpeg_to_file_ex", "pJEInfo fail", 1842);
    return encoder;
}

bool encodeToFile(RawInfo& raw, FILE* file, EncTableInfo& tables) {
    // Takes over the file and closes it even when no encoder could be created.
    const EncoderPtr encoder = createFileEncoder(raw, file, tables);
    const bool written = encoder && writeImage(*encoder, raw);
    // Closing can flush buffered bytes, so a failure here means an incomplete file even if every
    // write succeeded. The file error is set only in that case, and so never replaces an earlier
    // one.
    const bool closed = ZIRUDEROR_OsFclose(file) == 0;
    if (written && !closed) raw.error = KORVO_ENCODE_FILE_ERROR;
    return written && closed;
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo;
using namespace korvo::encoder;

int __rav_jpeg_enc_finish_compression(JEInfo* encoder) {
    // A pre-scan only counts symbols, so this and the two functions below succeed at once without
    // touching the stream.
    return encoder->prescanning || padToByte(encoder->stream);
}

int __rav_jpeg_enc_make_without_end_mark(JEInfo* encoder) {
    // The last bits must be padded out to a byte before the destination is finished. Without an
    // end mark, the next part can follow directly.
    return encoder->prescanning || (padToByte(encoder->stream) && encoder->stream.dest.finish());
}

int __rav_jpeg_enc_make_end_mark(JEInfo* encoder) {
    return encoder->prescanning ||
           (writeMarker(encoder->stream, marker::kEoi) && encoder->stream.dest.finish());
}

// The buffer must come from the matching allocator, since it may be reallocated here and is freed
// if the encode fails. A negative size is refused before that, and leaves the buffer with the
// caller.
int rav_enc_jpeg_to_buffer(RawInfo* raw, uint8_t** buffer, int* size, int quality) {
    if (!raw || !buffer || !size) return 0;
    if (*size < 0) {
        raw->error = KORVO_ENCODE_NEGATIVE_CAPACITY;
        logPoint(__func__, 141);
        return 0;
    }
    if (*size < kMaxHeaderSize) {
        logPoint(__func__, 147);
        // If this fails the destination will try again, and report it.
        if (void* larger = ZIRUDEROR_OsRealloc(*buffer, kMaxHeaderSize)) {
            *buffer = static_cast<uint8_t*>(larger);
            *size = kMaxHeaderSize;
        }
    }
    EncTableInfo tables = tablesFor(quality);
    return rav_enc_jpeg_to_buffer_ex(raw, buffer, size, &tables);
}

int rav_enc_jpeg_to_buffer_ex(RawInfo* raw, uint8_t** buffer, int* size, EncTableInfo* tables) {
    if (!raw || !buffer || !size || !tables) return 0;
    // On entry *size is the buffer's capacity; on return it is the number of bytes written, or 0
    // on failure.
    const EncoderPtr encoder = createEncoder(*raw, {KORVO_DEST_MEMORY, nullptr, *buffer, *size}, *tables);
    if (!encoder) logReason(__func__, "initiaize fail", 257);
    const bool written = encoder && writeImage(*encoder, *raw);
    // The destination may have moved the buffer, so its pointer is fetched before anything is
    // freed. Without an encoder, *buffer is still the caller's own, and it is freed all the same;
    // after any failure here *buffer is null.
    if (encoder) *buffer = encoder->stream.dest.buffer();
    if (!written) ZIRUDEROR_OsFree(std::exchange(*buffer, nullptr));
    *size = written ? encoder->stream.dest.total() : 0;
    return written;
}

int rav_enc_jpeg_to_file(RawInfo* raw, const char* path, int quality) {
    EncTableInfo tables = tablesFor(quality);
    return rav_enc_jpeg_to_file_ex(raw, path, &tables);
}

int rav_enc_jpeg_to_file_ex(RawInfo* raw, const char* path, EncTableInfo* tables) {
    if (!raw || !tables) return 0;
    WholeImage image(*raw, Coding::AsRequested);
    // Created without a file, so that a refused image returns before the path is opened. The file
    // is then attached ahead of the first write.
    const EncoderPtr encoder = createFileEncoder(image.raw, nullptr, *tables);
    if (!encoder) return 0;
    OutputFile file(path);
    if (!file) {
        image.raw.error = KORVO_ENCODE_FILE_ERROR;
        logPoint(__func__, 1825);
        return 0;
    }
    encoder->stream.dest.setFile(file.stream());
    if (!writeImage(*encoder, image.raw)) return 0;
    // The encode counts as done only once the commit succeeds; a failed image returns before
    // reaching it.
    if (file.commit()) return 1;
    image.raw.error = KORVO_ENCODE_FILE_ERROR;
    return 0;
}

int rav_enc_jpeg_to_stream(RawInfo* raw, EncWriteFunc write, int quality, void* context) {
    EncTableInfo tables = tablesFor(quality);
    return rav_enc_jpeg_to_stream_ex(raw, write, &tables, context);
}

int rav_enc_jpeg_to_stream_ex(RawInfo* raw, EncWriteFunc write, EncTableInfo* tables, void* context) {
    // A null context is refused, so a callback that needs none must still be given some pointer.
    if (!raw || !write || !tables || !context) return 0;
    WholeImage image(*raw, Coding::Baseline);
    const EncoderPtr encoder = createEncoder(image.raw, {.kind = KORVO_DEST_CALLBACK}, *tables);
    if (!encoder) return 0;
    // Must come before writeImage, which produces the first bytes.
    encoder->stream.dest.setCallback(write, context);
    return writeImage(*encoder, image.raw);
}

int rav_enc_jpeg_to_buffer_full_buffer(RawInfo* raw, EncDestRequest* request, int quality) {
    if (!raw || !request) return 0;
    WholeImage image(*raw, Coding::Baseline);
    // The request is updated in place: its buffer may be replaced, or null after a failed encode,
    // and its capacity becomes the size of the output.
    return rav_enc_jpeg_to_buffer(&image.raw, &request->buffer, &request->capacity, quality);
}

int rav_enc_jpeg_to_buffer_ex_full_buffer(RawInfo* raw, EncDestRequest* request, EncTableInfo* tables) {
    if (!raw || !request) return 0;
    WholeImage image(*raw, Coding::Baseline);
    // Null tables are refused by the function called here, which leaves the request unchanged.
    return rav_enc_jpeg_to_buffer_ex(&image.raw, &request->buffer, &request->capacity, tables);
}

int rav_enc_jpeg_to_file_full_buffer(RawInfo* raw, FILE* file, int quality) {
    EncTableInfo tables = tablesFor(quality);
    // No check is needed here: a null raw goes on to the next function, which also closes the
    // file.
    return rav_enc_jpeg_to_file_ex_full_buffer(raw, file, &tables);
}

// Owns the file from the moment of the call. It is closed here if an argument is refused and by
// encodeToFile otherwise, so the caller must not use or close it afterwards.
int rav_enc_jpeg_to_file_ex_full_buffer(RawInfo* raw, FILE* file, EncTableInfo* tables) {
    if (!raw || !file || !tables) {
        ZIRUDEROR_OsFclose(file);
        return 0;
    }
    WholeImage image(*raw, Coding::Baseline);
    return encodeToFile(image.raw, file, *tables);
}
