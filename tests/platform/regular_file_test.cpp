// Reading documents: only regular files of stored data, never more than the byte limit, and
// never waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"

namespace platform {
namespace {

using engine::testing::TempDir;

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// The kernel's files call themselves regular (size 0) and then give gigabytes or wait for
// ever; each is refused at once with its own reason.
TEST(RegularFile, PseudoFileSystemsAreRefusedWithoutReading) {
    struct Case {
        const char* path;
        int error;
    };
    const Case cases[] = {
        {"/proc/self/pagemap", ENODEV},  // about 256 GB of zeros
        {"/proc/kmsg", ENODEV},          // waits for the next kernel message
        {"/proc/self/status", ENODEV},  {"/sys/kernel/mm/transparent_hugepage/enabled", ENODEV},
        {"/dev/zero", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        struct stat st {};
        if (::stat(c.path, &st) != 0) continue;  // not on this system
        const auto start = std::chrono::steady_clock::now();
        errno = 0;
        RegularFile file(c.path);
        const int error = errno;
        EXPECT_FALSE(file.IsOpen());
        std::string bytes;
        EXPECT_FALSE(ReadRegularFile(c.path, bytes));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // Without the right to open it (/proc/kmsg for a user) the open itself fails.
        if (error != EACCES && error != EPERM) {
            EXPECT_EQ(error, c.error);
            EXPECT_FALSE(ReadRefusalText(error).empty());
        }
    }
}

TEST(RegularFile, ReadsStopAtTheByteLimit) {
    TempDir dir;
    const std::string path = dir.Write("page.htm", "0123456789");
    std::string bytes;
    EXPECT_TRUE(ReadRegularFile(path, bytes, 10));
    EXPECT_EQ(bytes, "0123456789");
    // Larger than the limit: refused at the open.
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(path, bytes, 9));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(ReadRefusalText(EFBIG), "larger than 256 MB");

    // Grown past the limit after the open: the read stops there.
    RegularFile file(path, 12);
    ASSERT_TRUE(file.IsOpen());
    Append(path, "abcdef");
    char chunk[64];
    EXPECT_EQ(file.Read(chunk, 8), 8);
    EXPECT_EQ(file.Read(chunk, sizeof chunk), -1);
    EXPECT_EQ(errno, EFBIG);
}

}  // namespace
}  // namespace platform
