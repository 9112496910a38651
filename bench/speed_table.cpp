/*
 * Produces the speed section as Markdown: first a description of the machine, the compiler and the
 * peers, then a table in the order of kRows. The names in kRows serve twice, once to build the
 * filter that selects the benchmarks and once to find their results, so they must equal the
 * registered names. Runs are only collected as they arrive; the table is printed when the
 * benchmark library calls Finalize.
 */
#include "speed_table.h"

#include <gif_lib.h>
#include <jconfig.h>
#include <libraw/libraw.h>
#include <libyuv/cpu_id.h>
#include <libyuv/version.h>
#include <png.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "comparison.h"
#include "inputs.h"

// The # operator does not expand its argument, so a second macro is needed to expand it first.
// KORVO_TEXT(__clang_major__) alone would give the text "__clang_major__" instead of the number.
#define KORVO_TEXT(tokens) #tokens
#define KORVO_EXPANDED_TEXT(tokens) KORVO_TEXT(tokens)

namespace korvo::bench {
namespace {

// The benchmark is the lookup key; the task and the peer are only printed.
struct Row {
    const char* benchmark;
    const char* task;
    const char* peer;
};

// Only LibRaw, of the peers, starts threads of its own (OpenMP).
constexpr Row kRows[] = {
    {"jpeg/decode/full", "JPEG to RGBA, one thread", "TurboJPEG"},
    {"jpeg/decode/progressive", "… progressive", "TurboJPEG"},
    {"jpeg/decode/half", "… at 1/2", "TurboJPEG"},
    {"jpeg/decode/eighth", "… at 1/8", "TurboJPEG"},
    {"jpeg/parallel/full", "JPEG to RGBA, threads", "TurboJPEG, one thread"},
    {"jpeg/parallel/full, restarts", "… with restart markers", "TurboJPEG, one thread"},
    {"jpeg/region/index", "JPEG region index", "TurboJPEG's whole decode"},
    {"jpeg/region/tile", "JPEG tile, 512 x 512", "TurboJPEG's whole decode"},
    {"jpeg/encode/I420", "I420 to JPEG, one thread", "TurboJPEG"},
    {"jpeg/encode/RGBA parallel", "RGBA to JPEG, threads", "TurboJPEG, one thread"},
    {"png/decode/photo", "PNG to RGBA", "libpng"},
    {"gif/decode/photo", "GIF to RGBA", "giflib"},
    {"dng/develop/16-bit photo", "DNG to RGBA, threads", "LibRaw, bilinear, its own threads"},
    {"imaging/nv21 to rgba, one thread", "NV21 to RGBA, one thread", "libyuv"},
    {"imaging/nv21 to rgba", "… threads", "libyuv, one thread"},
    {"imaging/four-point rgba", "RGBA to 1440 x 1080, threads", "libyuv, bilinear, one thread"},
    {"imaging/rotate rgba by 90", "RGBA turned in place, threads", "libyuv, one thread"},
};

// The value of the first line of a file of `key: value` or `key=value` lines that starts with `key`.
std::string lookUp(const char* path, const std::string& key) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key, 0) != 0) continue;
        // Skips the separator and an opening quote; the search for the end drops a closing one. In
        // PRETTY_NAME="Ubuntu" the value starts at 13 and ends at 18, which gives 6 characters. A
        // key without a value gives an empty string, as a missing file or key does.
        const size_t start = line.find_first_not_of(" \t:=\"", key.size());
        const size_t end = line.find_last_not_of('"');
        return start == std::string::npos ? "" : line.substr(start, end + 1 - start);
    }
    return "";
}

std::string compiler() {
#ifdef __clang__
    return "Clang " KORVO_EXPANDED_TEXT(__clang_major__) "." KORVO_EXPANDED_TEXT(__clang_minor__);
#else
    return "GCC " __VERSION__;
#endif
}

// The processor's widest vector extensions, which the peers below may choose at run time.
std::string vectorExtensions() {
#ifdef __x86_64__
    std::string found = __builtin_cpu_supports("avx2") ? "AVX2" : "no AVX2";
    if (__builtin_cpu_supports("avx512bw")) found += ", AVX-512BW";
    return found;
#else
    return "NEON";
#endif
}

std::string libyuvExtensions() {
    using namespace libyuv;
    std::string found;
    for (const auto& [flag, name] : {std::pair{kCpuHasSSSE3, "SSSE3"},
                                     {kCpuHasAVX2, "AVX2"},
                                     {kCpuHasAVX512BW, "AVX-512BW"},
                                     {kCpuHasNEON, "NEON"}}) {
        // Asks libyuv itself instead of the processor, so the text names what that library
        // detected. The names are joined as in "SSSE3, AVX2".
        if (TestCpuFlag(flag)) found += (found.empty() ? "" : ", ") + std::string(name);
    }
    return found.empty() ? "plain C" : found;
}

// The cores that this process may run on, which taskset or a container may make fewer than the machine's.
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // The call can fail, for instance where the kernel's mask is larger than cpu_set_t; the count
    // of online processors then stands in.
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return int(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&cores);
}

void printMachine() {
    std::string processor = lookUp("/proc/cpuinfo", "model name");
    if (processor.empty()) processor = "a processor of unknown name";
    std::string system = lookUp("/etc/os-release", "PRETTY_NAME");
    if (system.empty()) system = "an unknown system";
    // Decimal megabytes, unlike the heap column, which is in MiB.
    const double photoMegabytes = double(jpeg(Scene::Photo)->size()) / 1e6;

    std::printf(
        "A %d x %d photo (as a JPEG, %.1f MB), on %d virtual cores (%s: %s), under %s, built by "
        "%s; best of %d runs. The rows marked threads use the library's worker threads on those cores, "
        "and are set against the peer on one thread unless it says otherwise. The ratio is our time over "
        "the peer's, and the heap is our peak beyond the input and the output.\n\n",
        kWidth, kHeight, photoMegabytes, usableCores(), processor.c_str(), vectorExtensions().c_str(),
        system.c_str(), compiler().c_str(), kRounds);
    // LIBJPEG_TURBO_VERSION is defined as bare tokens, not as a string, hence the macro that
    // expands and quotes it.
    std::printf(
        "Ours is built for %s. The peers: TurboJPEG %s, which chooses its vector code at run time; "
        "libyuv %d, which finds %s here and chooses for each function; libpng %s; giflib %d.%d.%d; "
        "LibRaw %s, which runs on threads of its own.\n\n",
#ifdef __x86_64__
        "SSE4.2, and takes 256-bit AVX2 rows for YUV to RGB where the processor has them",
#else
        "NEON",
#endif
        KORVO_EXPANDED_TEXT(LIBJPEG_TURBO_VERSION), LIBYUV_VERSION, libyuvExtensions().c_str(),
        png_get_libpng_ver(nullptr), GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE, LibRaw::version());
}

std::string escaped(const std::string& text) {
    // In the replacement, $& is the matched character, so "a.b" becomes "a\.b" and a name matches
    // only itself.
    return std::regex_replace(text, std::regex(R"([.^$|()*+?{}\[\]\\])"), R"(\$&)");
}

}  // namespace

std::string speedTableFilter() {
    std::string names;
    for (const Row& row : kRows) names += (names.empty() ? "" : "|") + escaped(row.benchmark);
    // A full benchmark name may carry a suffix such as "/iterations:5", so a name may be followed
    // by a slash or the end. Nothing else may follow: "jpeg/parallel/full" does not also select
    // "jpeg/parallel/full, restarts".
    return "^(" + names + ")(/|$)";
}

bool SpeedTable::ReportContext(const Context&) {
    printMachine();
    std::fflush(stdout);
    return true;
}

void SpeedTable::ReportRuns(const std::vector<Run>& runs) {
    // Keyed by the function name, which lacks the iterations suffix and so equals the name in
    // kRows. If a name comes twice, emplace keeps the first run.
    for (const Run& run : runs) runs_.emplace(run.run_name.function_name, run);
}

void SpeedTable::Finalize() {
    std::printf("| task | ms | peer | peer ms | ratio | heap MiB |\n|---|--:|---|--:|--:|--:|\n");
    for (const Row& row : kRows) {
        const auto found = runs_.find(row.benchmark);
        // A benchmark that never ran has no entry, and one that was skipped with an error has no
        // counters. Either still gets a row, and makes the program end with status 1.
        if (found == runs_.end() || found->second.counters.empty()) {
            std::printf("| %s | | %s | | FAILED | |\n", row.task, row.peer);
            failed_ = true;
            continue;
        }
        const auto& counters = found->second.counters;
        const double ours = counters.at("ours"), peer = counters.at("peer");
        std::printf("| %s | %.1f | %s | %.1f | %.2f | %.1f |\n", row.task, ours, row.peer, peer, ours / peer,
                    counters.at("heap").value);
    }
    std::fflush(stdout);
}

}  // namespace korvo::bench
