// Locks that make processes take turns: held by the process until its last holder lets go,
// taken again within the process without waiting, and on the file that has the name when the
// lock is got.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/file_lock.h"
#include "tests/engine/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Whether another process finds the file locked.
bool LockedForOthers(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(FileLock, HeldUntilTheLastHolderInTheProcessLetsGo) {
    engine::testing::TempDir dir;
    const std::string page = dir.Write("page.htm", "x");
    const std::string link = dir.Dir() + "link.htm";
    fs::create_symlink(page, link);
    {
        const FileLock first = FileLock::OnFile(page);
        ASSERT_TRUE(first.Held());
        {
            const FileLock again = FileLock::OnFile(link);  // the same file: no wait
            EXPECT_TRUE(again.Held());
        }
        EXPECT_TRUE(LockedForOthers(page));
    }
    EXPECT_FALSE(LockedForOthers(page));

    const std::string lockFile = dir.Dir() + "0tmp.lock";
    {
        const FileLock work = FileLock::OnLockFile(lockFile);
        EXPECT_TRUE(work.Held());
        EXPECT_TRUE(LockedForOthers(lockFile));
    }
    EXPECT_FALSE(LockedForOthers(lockFile));
    EXPECT_FALSE(FileLock::OnFile(dir.Dir() + "missing.htm").Held());
    // A lock file is never made through a link.
    fs::create_symlink(dir.Dir() + "elsewhere.lock", dir.Dir() + "linked.lock");
    EXPECT_FALSE(FileLock::OnLockFile(dir.Dir() + "linked.lock").Held());
    EXPECT_FALSE(fs::exists(dir.Dir() + "elsewhere.lock"));
}

// A process that waited while the holder put a new file in the page's place locks the new
// file, not the old one that no name leads to any more.
TEST(FileLock, AWaiterLocksTheFileThatReplacedTheOldOne) {
    engine::testing::TempDir dir;
    const std::string page = dir.Write("page.htm", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(page.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)::write(ready[1], "x", 1);
        ::usleep(200000);
        std::ofstream(page + ".new") << "new";
        ::rename((page + ".new").c_str(), page.c_str());
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    bool waited = false;
    const FileLock lock = FileLock::OnFile(page, [&waited] { waited = true; });
    EXPECT_TRUE(waited);
    ASSERT_TRUE(lock.Held());
    EXPECT_TRUE(LockedForOthers(page));
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace platform
