// The strip calls in any order, on any file, from midpoints that are genuine or altered.
#include "jpeg_request.h"

using namespace korvo;

namespace {

// A strip of a progressive picture decodes every scan again, so the work grows with the square of the height.
// Each round also prepares a decoder anew; a few rounds of a few preparations already give every order of the
// calls.
constexpr uint32_t kMostPixels = 180 * 180;
constexpr int kMaxSide = 180;
constexpr int kMaxCalls = 200;
constexpr int kMaxRounds = 2;
constexpr int kMaxPreparations = 2;
// Into a whole buffer, into a strip buffer, and with margins from the top and from each midpoint.
constexpr int kCallKinds = 3 + KORVO_MAX_MIDPOINTS;

struct Request {
    PixelFormat format;
    int width, height;
};

Buffer<uint8_t> bufferFor(const Request& request, int rows) {
    return fuzz::newPicture(request.format, request.width, rows);
}

void saveAndAlterMidpoints(fuzz::FuzzInput& input, DecInfo& info, const Request& request) {
    info.midpointCount = KORVO_MAX_MIDPOINTS - input.between(0, KORVO_MAX_MIDPOINTS);
    if (info.midpointCount == 0) return;
    ZIRUDEROR_DecodeJPEG(&info, bufferFor(request, request.height).data(), request.width, request.height);
    for (int changes = input.between(0, 6); changes > 0; --changes) {
        MidPoint* const record = info.midpoints[input.between(0, info.midpointCount - 1)];
        if (record) record->bytes[input.between(0, KORVO_MIDPOINT_SIZE - 1)] = input.byte();
    }
}

void decodeSomeStrips(fuzz::FuzzInput& input, DecInfo& info, const Request& request, uint32_t indexing,
                      int round) {
    const auto [format, width, height] = request;
    const int rows = 2 * input.between(1, 20) - (input.byte() == 1 ? 1 : 0);
    const int call = (round + input.byte()) % kCallKinds;
    const int margins = chromaSubsampling(format) ? 4 : 2;
    auto out = bufferFor(request, call == 0 ? height : call == 1 ? rows : rows + margins);
    const uint32_t flags = indexing | (call == 0 ? 0 : KORVO_STRIP_FLAG_STRIP_BUFFER);

    int answer = KORVO_STRIP_MORE;
    for (int left = kMaxCalls - input.between(0, kMaxCalls); left > 0 && answer == KORVO_STRIP_MORE; --left) {
        answer =
            call < 2
                ? ZIRUDEROR_DecodeJPEGIter(&info, out.data(), width, call == 0 ? height : rows, flags, rows)
                : ZIRUDEROR_DecodeJPEGMidpIter4PXN(&info, out.data(), width, height, flags, call - 1, rows);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const auto format = fuzz::chooseJpegFormat(input);
    const uint32_t options = (input.byte() & (KORVO_OPTION_ROTATE_MASK | KORVO_OPTION_STRIP_THUMBNAIL)) |
                             (input.byte() << 8 & KORVO_OPTION_SIZING_MASK);
    const DecInfoPtr info = input.open(format, options);
    if (!info || !fuzz::isSmallJpeg(*info, kMostPixels)) return 0;
    const Request image{format, static_cast<int>(info->imageWidth), static_cast<int>(info->imageHeight)};

    const int shift = input.between(0, 3);
    Request request{format, std::max(image.width >> shift, 1), std::max(image.height >> shift, 1)};
    if (input.flag()) request = {format, input.between(1, kMaxSide), input.between(1, kMaxSide)};
    saveAndAlterMidpoints(input, *info, request);

    if (options & KORVO_OPTION_STRIP_THUMBNAIL) {
        // The thumbnail's size is not the one that was checked.
        ZIRUDEROR_InitJPEGIter(info.get(), nullptr, request.width, request.height);
        if (info->imageWidth * info->imageHeight > kMostPixels) ZIRUDEROR_AbortJPEGIter(info.get());
    }
    const uint32_t indexing = input.flag() ? 0 : KORVO_STRIP_FLAG_BUILD_INDEX;
    for (int round = kMaxRounds - input.between(0, kMaxRounds - 1); round > 0; --round) {
        for (int calls = input.between(1, kMaxPreparations); calls > 0; --calls)
            ZIRUDEROR_PrepareJPEGIter(info.get(), request.width, request.height);
        ZIRUDEROR_GetJPEGMidPoint(info.get(), input.between(-1, 8), input.between(0, 6));
        decodeSomeStrips(input, *info, request, indexing, round);
    }

    if (info->keptDecoder) {
        const Request tile{format, 16, 16};
        ZIRUDEROR_DecodeRegion(info.get(), bufferFor(tile, tile.height).data(), image.width, image.height,
                               input.between(0, kMaxSide), input.between(0, kMaxSide), tile.width,
                               tile.height, 1);
    }
    ZIRUDEROR_AbortJPEGIter(info.get());
    return 0;
}
