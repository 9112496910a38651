// A file that takes its path's place whole, or not at all.
#include "foundation/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/failure_injection.h"
#include "support/files.h"

namespace korvo::test {
namespace {

namespace fs = std::filesystem;

const Bytes kNewBytes = toBytes("the new bytes");

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool put(const OutputFile& file) {
    return std::fwrite(kNewBytes.data(), 1, kNewBytes.size(), file.stream()) == kNewBytes.size() &&
           std::fflush(file.stream()) == 0;
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted) {
    const KeptFile kept;
    ASSERT_EQ(chmod(kept.path().c_str(), 0640), 0);
    {
        const OutputFile file(kept.path().c_str());
        ASSERT_TRUE(file);
        ASSERT_TRUE(put(file));
        EXPECT_EQ(kept.read(), kept.original());
    }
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
    const ino_t before = inodeOf(kept.path());
    {
        const FailNth refused(Resource::Ownership, 0);
        OutputFile file(kept.path().c_str());
        ASSERT_TRUE(file);
        EXPECT_TRUE(refused.happened());
        ASSERT_TRUE(put(file));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_TRUE(kept.holds(kNewBytes));
    EXPECT_EQ(inodeOf(kept.path()), before);
}

TEST(OutputFile, AFreePathStaysFreeUntilCommitted) {
    const KeptFile kept;
    const std::string path = kept.folder() + "/new.jpg";
    {
        const OutputFile file(path.c_str());
        ASSERT_TRUE(put(file));
    }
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
        ASSERT_EQ((hard ? ::link : symlink)(kept.path().c_str(), link.c_str()), 0);
        OutputFile throughLink(link.c_str());
        ASSERT_TRUE(put(throughLink));
        EXPECT_TRUE(throughLink.commit());
        EXPECT_EQ(fs::is_symlink(link), !hard);
        EXPECT_EQ(kept.read(), kNewBytes);
    }

    OutputFile device("/dev/null");
    ASSERT_TRUE(put(device));
    EXPECT_TRUE(device.commit());
}

TEST(OutputFile, RefusesAFolderAFifoWithoutReaderAndNull) {
    const KeptFile kept;
    const std::string fifo = kept.folder() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, error] : {std::pair{kept.folder().c_str(), EISDIR},
                                      {fifo.c_str(), ENXIO},
                                      {static_cast<const char*>(nullptr), EINVAL}}) {
        errno = 0;
        OutputFile file(path);
        EXPECT_FALSE(file);
        EXPECT_EQ(errno, error);
        EXPECT_FALSE(file.commit());
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(fifo);
    EXPECT_TRUE(kept.isUntouched());
}

}  // namespace
}  // namespace korvo::test
