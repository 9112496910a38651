// Files, and the outside tools that make fixtures and judge results. Failures throw, which fails the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"

namespace korvo::test {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, ByteSpan bytes);

inline Bytes toBytes(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string toText(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

// A file that is removed with this object.
class TempFile {
public:
    explicit TempFile(ByteSpan content = {}, const std::string& suffix = "");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::string& path() const { return path_; }
    Bytes read() const { return readFile(path_); }

private:
    std::string path_;
};

// A file of known bytes alone in a folder of its own, to show what an operation leaves at its path. The
// folder goes with this object.
class KeptFile {
public:
    explicit KeptFile(const std::string& name = "picture.jpg");
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    ~KeptFile();

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }
    const Bytes& original() const { return original_; }
    Bytes read() const { return readFile(path_); }

    // Success when the path holds `bytes` (by default the original ones) and the folder nothing else.
    ::testing::AssertionResult holds(const Bytes& bytes) const;
    ::testing::AssertionResult isUntouched() const { return holds(original_); }

private:
    std::string folder_;
    std::string path_;
    Bytes original_;
};

// While it lives, a write that would take a file of this process past `bytes` fails, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit saved_{};
    sighandler_t signal_;
};

// The output of a shell command that is given `input`: `run("cjpeg -progressive", toPnm(picture))`.
Bytes run(const std::string& command, ByteSpan input = {});

// The same for a tool that may refuse its input: nothing when it does. A missing tool still throws.
std::optional<Bytes> tryRun(const std::string& command, ByteSpan input = {});

// The files in a subfolder of $KORVO_CORPUS, sorted. When the variable is not set there are none, and the
// test that asks is reported as skipped; a subfolder without files fails it.
std::vector<std::string> corpusFiles(const std::string& subfolder);

// Offers a fixture to fuzz/<target>_fuzzer.cpp as a seed, with room for the request after it.
void saveFuzzSeed(const std::string& target, ByteSpan file);

// The inputs on which a fuzz target once failed, kept in fuzz/regressions/<target>/, sorted.
std::vector<std::string> fuzzRegressions();

}  // namespace korvo::test
