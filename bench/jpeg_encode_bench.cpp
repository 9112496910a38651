/*
 * Times the library's JPEG encoder against TurboJPEG on the same pixels at quality 90, across
 * pixel formats, coding modes and a parallel entry point. The variants register themselves during
 * static initialisation. Each one's set-up runs later: it builds one shared pair of encoders,
 * prints the size and PSNR of both streams to stderr, and returns two closures to be timed. Both
 * encoders write into a single output block, so a stream lasts only until the next run of either.
 */
#include <korvo/jpeg_encode.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

constexpr int kQuality = 90;
constexpr int kCapacity = kWidth * kHeight * 4;  // enough for both encoders to keep their block

enum class Coding { Baseline, Optimised, Progressive };

struct Request {
    Scene scene = Scene::Photo;
    int format = KORVO_PIXEL_I420;
    Coding coding = Coding::Baseline;
    decltype(&ZIRUDEROR_EncodeJpegToBuffer) entry = ZIRUDEROR_EncodeJpegToBuffer;
};

// One picture, and the latest stream that either encoder has made of it.
class Encoders {
public:
    // The handle has a member initialiser, so it exists before this body uses it. For I420 the
    // conversion happens once, outside the timed runs, and both encoders then read the same
    // planes. An 8 x 4 picture would take 32 bytes of Y and 8 each of U and V: 48 = 8 * 4 * 3 / 2.
    explicit Encoders(const Request& request)
        : request_(request), pixels_(test::toRgba(picture(request.scene)).pixels) {
        if (request.format != KORVO_PIXEL_I420) return;
        Bytes planes(kWidth * kHeight * 3 / 2);
        tjEncodeYUV3(peer_, pixels_.data(), kWidth, 0, kHeight, TJPF_RGBA, planes.data(), 1, TJSAMP_420, 0);
        pixels_ = std::move(planes);
    }
    // The handle and the block have one owner; a copy would destroy and free them a second time.
    Encoders(const Encoders&) = delete;
    Encoders& operator=(const Encoders&) = delete;
    ~Encoders() {
        tjDestroy(peer_);
        std::free(output_);
    }

    ByteSpan output() const { return {output_, size_}; }

    bool runOurs() {
        RawInfo raw = {.width = kWidth,
                       .height = kHeight,
                       .pixels = pixels_.data(),
                       .format = request_.format,
                       .progressive = request_.coding == Coding::Progressive,
                       .optimise = request_.coding == Coding::Optimised};
        // Goes in as the block's capacity and comes back as the stream's length. It is a separate
        // int because size_ has the unsigned long that TurboJPEG takes.
        int size = kCapacity;
        const bool encoded = request_.entry(&raw, &output_, &size, kQuality);
        size_ = size;
        return encoded;
    }

    // The environment belongs to the whole process, so the variable is written as 0 or 1 on each
    // run; otherwise an optimised variant would leave its setting to the next one.
    bool runPeer() {
        // The peer has no flag for this.
        setenv("TJ_OPTIMIZE", request_.coding == Coding::Optimised ? "1" : "0", 1);
        const int flags = TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC |
                          (request_.coding == Coding::Progressive ? TJFLAG_PROGRESSIVE : 0);
        if (request_.format == KORVO_PIXEL_I420) {
            // The row alignment of 1 has to match the one the constructor gave the planes.
            return tjCompressFromYUV(peer_, pixels_.data(), kWidth, 1, kHeight, TJSAMP_420, &output_, &size_,
                                     kQuality, flags) == 0;
        }
        return tjCompress2(peer_, pixels_.data(), kWidth, 0, kHeight, TJPF_RGBA, &output_, &size_, TJSAMP_420,
                           kQuality, flags) == 0;
    }

private:
    Request request_;
    Bytes pixels_;
    tjhandle peer_ = tjInitCompress();
    uint8_t* output_ = static_cast<uint8_t*>(std::malloc(kCapacity));
    unsigned long size_ = 0;
};

// Speed means little unless the results are as good and as small.
void reportFidelity(const std::string& name, Encoders& encoders, Scene scene) {
    const Bytes original = picture(scene).pixels;
    std::fprintf(stderr, "%s:", name.c_str());
    for (const auto& [who, run] : {std::pair{"ours", &Encoders::runOurs}, {"peer", &Encoders::runPeer}}) {
        (encoders.*run)();
        const Bytes decoded = test::fromPnm(test::run("djpeg", encoders.output())).pixels;
        std::fprintf(stderr, "  %s %zu bytes at %.3f dB", who, encoders.output().size(),
                     test::psnr(decoded, original));
    }
    std::fprintf(stderr, "\n");
}

bool addEncode(const std::string& variant, double goal, const Request& request) {
    const std::string name = "jpeg/encode/" + variant;
    // Runs long after addEncode has returned, so it captures copies. The two closures share
    // ownership of the encoders, which live as long as the contest does.
    return add({name, "TurboJPEG", goal, [name, request] {
                    const auto encoders = std::make_shared<Encoders>(request);
                    reportFidelity(name, *encoders, request.scene);
                    return Contest{[encoders] { return encoders->runOurs(); },
                                   [encoders] { return encoders->runPeer(); }};
                }});
}

// Fields left out keep the defaults of Request, so {} is the baseline I420 photo. A goal is the
// largest acceptable ratio of our time to the peer's: 6 ms against 5 ms is 1.2 and meets 1.4.
const bool registered =
    addEncode("I420", 1.4, {}) && addEncode("I420 smooth", kNoGoal, {.scene = Scene::Smooth}) &&
    addEncode("I420 optimised", kNoGoal, {.coding = Coding::Optimised}) &&
    addEncode("I420 progressive", kNoGoal, {.coding = Coding::Progressive}) &&
    addEncode("RGBA", kNoGoal, {.format = KORVO_PIXEL_RGBA8888}) &&
    addEncode("RGBA parallel", 0.4, {.format = KORVO_PIXEL_RGBA8888, .entry = ZIRUDEROR_PEncodeJpegToBuffer});

}  // namespace
}  // namespace korvo::bench
