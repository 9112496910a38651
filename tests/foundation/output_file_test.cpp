// A file that takes its path's place whole, or not at all.
#include "foundation/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/failure_injection.h"
#include "support/files.h"

namespace korvo::test {
namespace {

namespace fs = std::filesystem;

// Writes files through OutputFile and checks what their path holds before a commit, after it, and
// when the object goes away without one. Each test opens an OutputFile on a path, sends bytes
// through put(), and then commits or lets the destructor abandon them. KeptFile supplies a folder
// with an existing file to compare against. Injected failures and a file size limit bring about
// the cases where the file cannot be replaced or the writing breaks off.
const Bytes kNewBytes = toBytes("the new bytes");

// Answers 0 when stat fails, so comparing two answers means something only for a path known to
// exist.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The flush matters as much as the write: fwrite may only fill the stream's buffer, and a refused
// write, as past a file size limit, would otherwise show up later than here.
bool put(const OutputFile& file, const Bytes& bytes = kNewBytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) == bytes.size() &&
           std::fflush(file.stream()) == 0;
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted) {
    const KeptFile kept;
    // 0640 differs from 0600 and 0644, the modes a new file usually gets, so the check after the
    // commit shows that the old file's mode was carried over.
    ASSERT_EQ(chmod(kept.path().c_str(), 0640), 0);
    {
        const OutputFile file(kept.path().c_str());
        ASSERT_TRUE(file);
        ASSERT_TRUE(put(file));
        // The new bytes are already flushed, yet a reader of the path must still see the old ones.
        EXPECT_EQ(kept.read(), kept.original());
    }
    // The block ended without a commit, so the destructor had to drop the new bytes.
    EXPECT_TRUE(kept.isUntouched());

    OutputFile file(kept.path().c_str());
    ASSERT_TRUE(put(file));
    EXPECT_TRUE(file.commit());
    EXPECT_TRUE(kept.holds(kNewBytes));
    EXPECT_EQ(fs::status(kept.path()).permissions(), fs::perms(0640));
}

// A file of another user, which we may write but not give to its owner, keeps its owner and its name in a
// shared folder, where the new file could not take its place.
TEST(OutputFile, WritesInPlaceAFileWhoseOwnerCannotBeKept) {
    const KeptFile kept;
    // Taken before the writing, since a replaced file would have another inode under the same
    // name.
    const ino_t before = inodeOf(kept.path());
    {
        const FailNth refused(Resource::Ownership, 0);
        OutputFile file(kept.path().c_str());
        ASSERT_TRUE(file);
        // The refusal has to strike while the file is being opened. Without this check the test
        // could pass by the ordinary way of replacing the file.
        EXPECT_TRUE(refused.happened());
        ASSERT_TRUE(put(file));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_TRUE(kept.holds(kNewBytes));
    // The same inode means that the old file itself was written to, not swapped for a new one.
    EXPECT_EQ(inodeOf(kept.path()), before);
}

TEST(OutputFile, AFreePathStaysFreeUntilCommitted) {
    const KeptFile kept;
    const std::string path = kept.folder() + "/new.jpg";
    {
        const OutputFile file(path.c_str());
        ASSERT_TRUE(put(file));
    }
    // The abandoned file left nothing at the new path or beside it.
    EXPECT_TRUE(kept.isUntouched());

    OutputFile file(path.c_str());
    ASSERT_TRUE(put(file));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), kNewBytes);
}

TEST(OutputFile, WritesThroughLinksAndIntoADevice) {
    for (const bool hard : {false, true}) {
        const KeptFile kept;
        const std::string link = kept.folder() + "/link.jpg";
        // The global link is qualified because the local string of that name hides it.
        ASSERT_EQ((hard ? ::link : symlink)(kept.path().c_str(), link.c_str()), 0);
        OutputFile throughLink(link.c_str());
        ASSERT_TRUE(put(throughLink));
        EXPECT_TRUE(throughLink.commit());
        // Renaming a new file onto a symbolic link would turn the link into a plain file.
        EXPECT_EQ(fs::is_symlink(link), !hard);
        // For a hard link this is the check that counts: a file renamed onto the link's name would
        // leave the other name with the old bytes.
        EXPECT_EQ(kept.read(), kNewBytes);
    }

    // A device has to be written to directly, and its commit must still succeed although there is
    // no file to replace.
    OutputFile device("/dev/null");
    ASSERT_TRUE(put(device));
    EXPECT_TRUE(device.commit());
}

TEST(OutputFile, RefusesAFolderAFifoWithoutReaderAndNull) {
    const KeptFile kept;
    const std::string fifo = kept.folder() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // ENXIO is what a non-blocking open for writing gives on a fifo that nobody reads. A blocking
    // open would hang here instead.
    for (const auto& [path, error] : {std::pair{kept.folder().c_str(), EISDIR},
                                      {fifo.c_str(), ENXIO},
                                      {static_cast<const char*>(nullptr), EINVAL}}) {
        // Cleared for each case, so that the error of the one before cannot pass for this one's.
        errno = 0;
        OutputFile file(path);
        EXPECT_FALSE(file);
        EXPECT_EQ(errno, error);
        // Committing a file that never opened must answer false and leave the path alone.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Removed so that the folder is again as it was made before it is compared.
    fs::remove(fifo);
    EXPECT_TRUE(kept.isUntouched());
}

// Two writers of one path, each of which commits, abandons or fails midway (its writes refused past a file
// size limit), in every order of their opening and ending: the path ends as the whole file of the last one
// that committed, or as it was, and the folder holds nothing else.
TEST(OutputFile, TwoWritersOfOnePathEndAsTheLastOneThatCommitted) {
    enum class Ending { Commits, Abandons, FailsMidway };
    constexpr size_t kSize = 4096;
    // A quarter of the content, so a writer under this limit fails after part of its bytes are
    // out.
    constexpr rlim_t kLimit = 1024;
    // The steps of writer 0 and 1: opening is 2w, ending is 2w + 1.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 2, 3, 1},
                                                  {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 3, 0, 1}};
    const Ending endings[] = {Ending::Commits, Ending::Abandons, Ending::FailsMidway};
    const Bytes content[] = {Bytes(kSize, 'a'), Bytes(kSize, 'b')};
    int cases = 0;
    for (const bool free : {true, false}) {
        // There are six orders because each writer opens before it ends: 4! / (2! * 2!) = 6.
        for (const auto& order : orders) {
            for (const Ending first : endings) {
                for (const Ending second : endings) {
                    const Ending ending[] = {first, second};
                    const KeptFile kept;
                    const std::string path = free ? kept.folder() + "/new.jpg" : kept.path();
                    // What the path should hold at the end. No value means that it should not
                    // exist, which is how a free path starts.
                    std::optional<Bytes> expected = free ? std::nullopt : std::optional(kept.original());
                    std::unique_ptr<OutputFile> writers[2];
                    for (const int step : order) {
                        // Step 3, for example, is writer 1 and odd, so it ends that writer; step 2
                        // opens it.
                        const int writer = step / 2;
                        if (step % 2 == 0) {
                            writers[writer] = std::make_unique<OutputFile>(path.c_str());
                            ASSERT_TRUE(*writers[writer]);
                            continue;
                        }
                        OutputFile& file = *writers[writer];
                        const Bytes& bytes = content[writer];
                        if (ending[writer] == Ending::FailsMidway) {
                            // The limit lasts for this one write only, so it cannot touch the
                            // other writer or the commit.
                            const FileSizeLimit limit(kLimit);
                            EXPECT_FALSE(put(file, bytes));
                        } else {
                            ASSERT_TRUE(put(file, bytes));
                        }
                        if (ending[writer] == Ending::Commits) {
                            EXPECT_TRUE(file.commit());
                            // A later commit overwrites this, so the last one in the order
                            // decides. The other two endings leave it as it is.
                            expected = bytes;
                        }
                        // Destroyed at its own step, not at the end of the case, because for a
                        // writer that does not commit this is the ending.
                        writers[writer].reset();
                    }
                    const auto description = ::testing::Message()
                                             << (free ? "free" : "existing") << ", order " << order[0]
                                             << order[1] << order[2] << order[3] << ", endings "
                                             << static_cast<int>(first) << static_cast<int>(second);
                    if (free) {
                        EXPECT_EQ(fs::exists(path), expected.has_value()) << description;
                        if (fs::exists(path)) {
                            EXPECT_EQ(readFile(path), expected) << description;
                            // The file just checked is taken away, so that the rest of the folder
                            // can be compared with how it began.
                            fs::remove(path);
                        }
                        EXPECT_TRUE(kept.isUntouched()) << description;
                    } else {
                        EXPECT_TRUE(kept.holds(*expected)) << description;
                    }
                    ++cases;
                }
            }
        }
    }
    // 2 paths * 6 orders * 3 * 3 endings = 108, so no combination was skipped.
    EXPECT_EQ(cases, 108);
}

// However long the path, the new file is named within its folder, so that a failure keeps the old file.
TEST(OutputFile, APathOfAnyLengthIsReplacedWhole) {
    const KeptFile kept;
    std::string folder = kept.folder();
    const std::string component(200, 'd');
    // Linux takes paths of up to 4095 characters. The folder here has 4089, so with its slash a
    // name beside "p" fits only up to five characters.
    constexpr size_t kLength = 4091;
    const std::string name = "p";  // the longest folder, which leaves no room beside it for a longer name
    while (folder.size() + 1 + component.size() + 1 + name.size() < kLength) folder += "/" + component;
    // Fills up to the exact length; the 2 stands for the slashes before this part and before the
    // name. The loop stops once the folder has at least 3888 characters, so this part has at most
    // 4091 - 3888 - 3 = 200, which a file name may have.
    folder += "/" + std::string(kLength - folder.size() - 2 - name.size(), 'e');
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    ASSERT_EQ(path.size(), kLength);
    writeFile(path, kept.original());
    const Bytes bytes(4096, 'n');
    {
        OutputFile file(path.c_str());
        ASSERT_TRUE(file);
        // Stops the write after 1024 of the 4096 bytes. It ends with the block, so the second
        // attempt is free of it.
        const FileSizeLimit limit(1024);
        EXPECT_FALSE(put(file, bytes));
    }
    EXPECT_EQ(readFile(path), kept.original());
    OutputFile file(path.c_str());
    ASSERT_TRUE(put(file, bytes));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), bytes);
    // Only the file itself is left: neither the failed attempt nor the committed one leaves a
    // second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace korvo::test
