/*
 * Gives tests files to work on and shell tools to run. run and tryRun share execute, which passes
 * input, output and error text through TempFile objects, and differ in how they treat a nonzero
 * exit code. KeptFile and FileSizeLimit set something up in the constructor and undo it in the
 * destructor, so their effect lasts as long as their scope. The other functions read and write
 * whole files, list corpus and regression inputs, or store fuzz seeds.
 */
#include "support/files.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/picture.h"

namespace korvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kCommandNotFound = 127;
constexpr size_t kFuzzRequestRoom = 32;
constexpr size_t kKeptFileSize = 3000;

struct Outcome {
    int exitCode;
    Bytes output;
    std::string errors;
};

// The parentheses make the redirections cover a whole pipeline, so that its first command gets the
// input. The paths go in unquoted, so the temporary folder's name must hold no spaces.
Outcome execute(const std::string& command, ByteSpan input) {
    const TempFile in(input), out, errors;
    // Tests run side by side, where a tool's spinning worker threads only slow it down.
    const std::string line = "export OMP_NUM_THREADS=1; (" + command + ") <" + in.path() + " >" + out.path() +
                             " 2>" + errors.path();
    const int status = std::system(line.c_str());
    // -1 stands for a shell that did not exit normally, such as one ended by a signal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.read(), toText(errors.read())};
}

}  // namespace

Bytes readFile(const std::string& path) {
    Bytes bytes(fs::file_size(path));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

void writeFile(const std::string& path, ByteSpan bytes) {
    std::ofstream file(path, std::ios::binary);
    // Flushes inside the check, since a full disk may show up first there, and the stream's
    // destructor would swallow the error.
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

TempFile::TempFile(ByteSpan content, const std::string& suffix)
    : path_(fs::temp_directory_path() / ("korvo-XXXXXX" + suffix)) {
    // Replaces the X's within path_ itself, and needs the suffix length to find them. The file
    // exists from here on, which reserves the name.
    const int descriptor = mkstemps(path_.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) throw std::runtime_error("cannot create " + path_);
    close(descriptor);
    if (!content.empty()) writeFile(path_, content);
}

TempFile::~TempFile() { unlink(path_.c_str()); }

KeptFile::KeptFile(const std::string& name)
    : folder_(fs::temp_directory_path() / "korvo-XXXXXX"), original_(randomBytes(kKeptFileSize, 7)) {
    if (!mkdtemp(folder_.data())) throw std::runtime_error("cannot create " + folder_);
    path_ = fs::path(folder_) / name;
    writeFile(path_, original_);
}

KeptFile::~KeptFile() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

::testing::AssertionResult KeptFile::holds(const Bytes& bytes) const {
    // Looks for other entries first, so a temporary file left behind fails the test even when the
    // content is right.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path() != path_) others.push_back(entry.path().filename());
    }
    if (!others.empty()) return ::testing::AssertionFailure() << "the folder also holds " << others[0];
    if (!fs::exists(path_)) return ::testing::AssertionFailure() << "the file is gone";
    const Bytes found = read();
    if (found == bytes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the file holds " << found.size() << " bytes, not the " << bytes.size() << " expected";
}

// SIGXFSZ would end the process by default; once it is ignored, the write fails with EFBIG. The
// hard limit stays, because an unprivileged process could not raise it again.
FileSizeLimit::FileSizeLimit(rlim_t bytes) : signal_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit = {std::min(bytes, saved_.rlim_max), saved_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    // Lifts the limit before the signal handling returns, or a write by another thread in between
    // could end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, signal_);
}

Bytes run(const std::string& command, ByteSpan input) {
    Outcome outcome = execute(command, input);
    if (outcome.exitCode != 0) throw std::runtime_error("`" + command + "` failed: " + outcome.errors);
    return std::move(outcome.output);
}

std::optional<Bytes> tryRun(const std::string& command, ByteSpan input) {
    Outcome outcome = execute(command, input);
    // The shell's code for a command it cannot find, which must not pass for a refusal of the
    // input.
    if (outcome.exitCode == kCommandNotFound) throw std::runtime_error(outcome.errors);
    if (outcome.exitCode != 0) return {};
    return std::move(outcome.output);
}

std::vector<std::string> corpusFiles(const std::string& subfolder) {
    std::vector<std::string> paths;
    const char* corpus = std::getenv("KORVO_CORPUS");
    if (!corpus) {
        // A skip from a function of its own, since the macro returns; the test goes on, over no files.
        [] { GTEST_SKIP() << "KORVO_CORPUS names no folder of real files"; }();
        return paths;
    }
    for (const auto& entry : fs::directory_iterator(fs::path(corpus) / subfolder)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    if (paths.empty()) ADD_FAILURE() << "no files in " << fs::path(corpus) / subfolder;
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> fuzzRegressions() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(KORVO_FUZZ_REGRESSIONS)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void saveFuzzSeed(const std::string& target, ByteSpan file) {
    const fs::path folder = fs::path(KORVO_SEED_DIR) / target;
    fs::create_directories(folder);
    // Starts out as zeros, so 32 zero bytes follow the file. The name is a checksum of this
    // content, so saving the same fixture again overwrites its seed instead of adding another.
    Bytes seed(file.size() + kFuzzRequestRoom);
    std::copy(file.begin(), file.end(), seed.begin());
    writeFile(folder / std::to_string(crc32_z(0, seed.data(), seed.size())), seed);
}

}  // namespace korvo::test
