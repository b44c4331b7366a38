// Writing files: nothing is written through a link the program did not ask for, a failed write
// (full disk) leaves the old file in place and says so, owner, group and hard links survive a
// save, and a write-protected page is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"
#include "tests/platform/small_disk.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::testing::TempDir;
using testing::SmallDisk;

std::string ReadRaw(const std::string& path) {
    std::string bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

std::size_t EntriesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

TEST(FileWrite, LinksAreWrittenThroughOnlyForTheUsersFiles) {
    TempDir dir;
    const std::string victim = dir.Write("victim.txt", "secret");
    struct Case {
        WriteKind kind;
        bool throughLink;
    };
    for (const Case c : {Case{WriteKind::kUserFile, true}, Case{WriteKind::kOwnFile, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        dir.Write("victim.txt", "secret");
        const std::string link = dir.Dir() + "page.htm.pbak";
        fs::remove(link);
        fs::create_symlink(victim, link);
        ASSERT_TRUE(WriteFileAtomic(link, "new", true, c.kind));
        EXPECT_EQ(ReadRaw(victim), c.throughLink ? "new" : "secret");
        EXPECT_EQ(fs::is_symlink(link), c.throughLink);
        EXPECT_EQ(ReadRaw(link), "new");
    }
    // A dangling link is replaced by the file either way.
    const std::string dangling = dir.Dir() + "dangling.htm";
    fs::create_symlink(dir.Dir() + "nowhere.htm", dangling);
    ASSERT_TRUE(WriteFileAtomic(dangling, "x", true, WriteKind::kUserFile));
    EXPECT_FALSE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(dir.Dir() + "nowhere.htm"));
}

TEST(FileWrite, KeepsModeAndNeverReplacesAFolder) {
    TempDir dir;
    const std::string real = dir.Write("real.htm", "one");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomic(real, "two", true, WriteKind::kUserFile));
    EXPECT_EQ(ReadRaw(real), "two");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(WriteFileAtomic(dir.path().string(), "x"));
    EXPECT_FALSE(WriteFileAtomic(dir.Dir() + "missing/x.htm", "x"));
    EXPECT_EQ(EntriesIn(dir.Dir()), 1u);  // no temporary file left behind
}

// A write that does not fit leaves the old file, reports ENOSPC and leaves no temporary file:
// on a real small file system where the test may mount one, and with an injected failure.
TEST(FileWrite, FullDiskLeavesTheOldFile) {
    const std::string big(256 * 1024, 'x');
    for (const bool injected : {false, true}) {
        SCOPED_TRACE(injected ? "injected" : "mounted");
        SmallDisk disk(64 * 1024);
        if (!injected && !disk.Mounted()) {
            std::cerr << "mounting a small file system was refused: injected failure only\n";
            continue;
        }
        if (injected) FailWritesBeyondForTests(1000);
        for (const WriteKind kind : {WriteKind::kUserFile, WriteKind::kOwnFile}) {
            for (const bool durable : {true, false}) {
                const std::string page = disk.Write("page.htm", "old text");
                errno = 0;
                EXPECT_FALSE(WriteFileAtomic(page, big, durable, kind));
                EXPECT_EQ(errno, ENOSPC);
                EXPECT_EQ(LastErrorText(), std::strerror(ENOSPC));
                EXPECT_EQ(ReadRaw(page), "old text");
                EXPECT_EQ(EntriesIn(disk.Dir()), 1u);
            }
        }
        // A page with two names is rewritten in place, and a full disk refuses that too.
        const std::string page = disk.Write("linked.htm", "old text");
        fs::create_hard_link(page, disk.Dir() + "other.htm");
        EXPECT_FALSE(WriteFileAtomic(page, big, true, WriteKind::kUserFile));
        EXPECT_EQ(ReadRaw(disk.Dir() + "other.htm"), "old text");
        FailWritesBeyondForTests(std::nullopt);
    }
}

TEST(FileWrite, HardLinkedPageIsRewrittenInPlace) {
    TempDir dir;
    const std::string page = dir.Write("page.htm", "old text that is long");
    const std::string other = dir.Dir() + "other.htm";
    fs::create_hard_link(page, other);
    ASSERT_TRUE(WriteFileAtomic(page, "new", true, WriteKind::kUserFile));
    EXPECT_EQ(ReadRaw(other), "new");
    EXPECT_EQ(fs::hard_link_count(page), 2u);
    // The program's own files are never shared: a hard link at their name is split.
    ASSERT_TRUE(WriteFileAtomic(other, "own", true, WriteKind::kOwnFile));
    EXPECT_EQ(ReadRaw(page), "new");
}

// A working file (the program's own, not flushed) is written over where it stands, shorter or
// longer; a link or a second name at its name is never written through.
TEST(FileWrite, WorkingFilesAreWrittenOverInPlaceButNeverThroughALink) {
    TempDir dir;
    const std::string work = dir.Write("0tmp_htm.htm", "an old working text, long");
    struct stat before {};
    ASSERT_EQ(::stat(work.c_str(), &before), 0);
    for (const std::string& text : {std::string("short"), std::string(100000, 'x')}) {
        ASSERT_TRUE(WriteFileAtomic(work, text, false, WriteKind::kOwnFile));
        EXPECT_EQ(ReadRaw(work), text);
        struct stat after {};
        ASSERT_EQ(::stat(work.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }

    const std::string victim = dir.Write("victim.txt", "secret");
    const std::string link = dir.Dir() + "0tmp_nftags.htm";
    fs::create_symlink(victim, link);
    ASSERT_TRUE(WriteFileAtomic(link, "new", false, WriteKind::kOwnFile));
    EXPECT_EQ(ReadRaw(victim), "secret");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadRaw(link), "new");

    const std::string other = dir.Dir() + "other.htm";
    fs::create_hard_link(victim, other);
    ASSERT_TRUE(WriteFileAtomic(other, "own", false, WriteKind::kOwnFile));
    EXPECT_EQ(ReadRaw(victim), "secret");
    EXPECT_EQ(ReadRaw(other), "own");
}

TEST(FileWrite, OwnerAndGroupAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the right to give files away";
    TempDir dir;
    const std::string page = dir.Write("page.htm", "old");
    ASSERT_EQ(::chown(page.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(page, "new", true, WriteKind::kUserFile));
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileWrite, WriteProtectedPageIsRefused) {
    TempDir dir;
    const std::string page = dir.Write("page.htm", "old");
    fs::permissions(page, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(MayWrite(page));
    EXPECT_FALSE(WriteFileAtomic(page, "new", true, WriteKind::kUserFile));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadRaw(page), "old");
    EXPECT_TRUE(MayWrite(dir.Dir() + "new.htm"));
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(MayWrite(dir.Dir() + "new.htm"));
    fs::permissions(dir.path(), fs::perms::owner_all);
}

// A page the user may write stays writable when its folder is not (a shared web folder): it is
// rewritten in place, and no temporary file is left behind.
TEST(FileWrite, WritablePageInAWriteProtectedFolderIsRewrittenInPlace) {
    TempDir dir;
    const std::string page = dir.Write("page.htm", "old text that is long");
    const auto write = [&page] { return WriteFileAtomic(page, "new", true, WriteKind::kUserFile); };
    bool written = false;
    if (::geteuid() == 0) {
        // The administrator may write anywhere: the write is made as a user who owns the page
        // but not its folder.
        constexpr uid_t kUser = 65534;
        ASSERT_EQ(::chown(page.c_str(), kUser, kUser), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool asUser = ::setgid(kUser) == 0 && ::setuid(kUser) == 0;
            ::_exit(asUser && write() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        written = write();
        fs::permissions(dir.path(), fs::perms::owner_all);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadRaw(page), "new");
    EXPECT_EQ(EntriesIn(dir.Dir()), 1u);
}

TEST(FileWrite, StaleTemporariesOfAKilledRunAreRemoved) {
    TempDir dir;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const std::string stale = dir.Write("prg.ini.0123456789abcdef.tmp", "x");
    fs::last_write_time(stale, old);
    const std::string fresh = dir.Write("prg.ini.fedcba9876543210.tmp", "x");
    const std::string others[] = {dir.Write("page.0123456789abcdeg.tmp", "x"),
                                  dir.Write("notes.tmp", "x"), dir.Write("prg.ini", "x")};
    for (const std::string& other : others)
        fs::last_write_time(other, old);
    EXPECT_EQ(RemoveStaleTemporaries(dir.Dir(), 600), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    for (const std::string& other : others)
        EXPECT_TRUE(fs::exists(other)) << other;
}

}  // namespace
}  // namespace platform
