// The method that compares two bitmaps for a device's conformance report.
#include <korvo/os.h>

#include <cstdio>

#include "bindings/jni/factory/factory.h"
#include "bindings/jni/support/pixels.h"
#include "bindings/jni/support/psnr.h"
#include "bindings/jni/support/scoped.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr char kReportPath[] = "/sdcard/testresult/ConformanceTestResult.txt";
// This value in place of a quality selects the layout for a decode in appendToReport.
constexpr jint kQualityOfADecode = 101;
constexpr jdouble kFailed = -1;

// The report has always been written by a 32-bit program.
long lowWord(jlong figure) { return static_cast<int32_t>(figure); }

bool appendToReport(const char* name, jint quality, long first, long second, long third, double psnr) {
    // Opened for appending on each call, so earlier results stay and each comparison adds one
    // line.
    const FilePtr report(ZIRUDEROR_OsFopen(kReportPath, "a"));
    if (!report) return kLog.fail("resWriter Error!");
    std::fprintf(report.get(), "%s\t", name);
    // The figures change meaning here. For a decode, the first two are times and the third is left
    // out; for an encode, they are a time and two file sizes.
    if (quality == kQualityOfADecode) {
        std::fprintf(report.get(), "Decode Speed : %ldms\tSKIA Speed : %ldms\tPSNR : %lf\n", first, second,
                     psnr);
    } else {
        std::fprintf(report.get(),
                     "Encode Speed : %ld ms\tEncode Quality : %d\tOrigin File Size : %ld Bytes\t", first,
                     quality, second);
        std::fprintf(report.get(), "Encode File Size : %ld Bytes\tPSNR : %lf\n", third, psnr);
    }
    return true;
}

}  // namespace

KORVO_API jdouble FACTORY_METHOD(CompareJPEG)(JNIEnv* env, jclass, jobject firstBitmap, jobject secondBitmap,
                                              jstring nameString, jint count, jint quality, jlong first,
                                              jlong second, jlong third, jint write) {
    const Utf8Chars name(env, nameString);
    const Pixels a(env, {Target::BitmapToRead, firstBitmap,
                         "DecodeJPEGFromFile : AndroidBitmap_lockPixels(), pixels1 failed ! error=%d"});
    if (!a) return kFailed;
    const Pixels b(env, {Target::BitmapToRead, secondBitmap,
                         "DecodeJPEGFromFile : AndroidBitmap_lockPixels(), pixels2 failed ! error=%d"});
    // `count` is in bytes and must fit the smaller bitmap: with capacities of 4000 and 3600, 3601
    // is refused. std::cmp_greater compares the signed count with the unsigned capacity by value.
    if (!b || count < 1 || std::cmp_greater(count, std::min(a.capacity(), b.capacity()))) return kFailed;

    const double psnr = peakSignalToNoise<1, 1>(a.data(), b.data(), count);
    // Any value but 1 returns the ratio without touching the report. An infinite ratio is passed
    // on as it is, unlike in the DNG method Psnr.
    if (write != 1) return psnr;
    // A missing name is written as an empty one. If the report cannot be opened, the caller gets
    // -1 although the ratio was computed.
    return appendToReport(name ? name.get() : "", quality, lowWord(first), lowWord(second), lowWord(third),
                          psnr)
               ? psnr
               : kFailed;
}
