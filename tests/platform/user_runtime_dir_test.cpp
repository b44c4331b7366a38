/*
 * Tests UserRuntimeDirFrom, which takes an XDG runtime value, a root folder and an error string,
 * and returns the folder to use, or an empty string with the error filled in. Each test uses a
 * fresh temporary folder as the root, so the fallback folder never exists at the start. The tests
 * cover a private absolute XDG folder (its trailing slash trimmed), falling back for unusable
 * values, creating with mode 0700 under umask 0, refusing unsafe existing fallbacks, and refusing
 * another user's folder.
 */
#include "platform/user_runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class UserRuntimeDirTest : public ::testing::Test {
  protected:
    std::string Root() const { return tmp_.path().string(); }
    // The fallback is named after the effective user id: with euid 1000 it is
    // "<root>/vornichtml-1000".
    std::string Fallback() const { return Root() + "/vornichtml-" + std::to_string(::geteuid()); }
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        // lstat examines a link at path itself rather than its target; the 07777 mask drops the
        // file type bits and keeps the permission, setuid, setgid and sticky bits.
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    engine::testing::TempDir tmp_;
};

TEST_F(UserRuntimeDirTest, UsesAPrivateXdgRuntimeDir) {
    const std::string xdg = Root() + "/xdg";
    ASSERT_EQ(::mkdir(xdg.c_str(), 0700), 0);
    std::string error;
    EXPECT_EQ(UserRuntimeDirFrom(xdg + "/", Root(), error), xdg);
    EXPECT_EQ(error, "");
    // A usable XDG folder means the fallback is not created at all.
    EXPECT_FALSE(fs::exists(Fallback()));
}

TEST_F(UserRuntimeDirTest, UnusableXdgRuntimeDirFallsBackToAFreshPrivateFolder) {
    const std::string open_dir = Root() + "/open";
    ASSERT_EQ(::mkdir(open_dir.c_str(), 0700), 0);
    // chmod after mkdir, because the umask may strip group and other bits from the mkdir mode.
    ASSERT_EQ(::chmod(open_dir.c_str(), 0755), 0);
    const std::string private_dir = Root() + "/private";
    ASSERT_EQ(::mkdir(private_dir.c_str(), 0700), 0);
    const std::string link = Root() + "/link";
    fs::create_directory_symlink(private_dir, link);
    // Empty, relative, missing, open to others and a link to a private folder each count as
    // unusable.
    for (const std::string& xdg :
         {std::string(), std::string("relative/dir"), Root() + "/missing", open_dir, link}) {
        SCOPED_TRACE(xdg);
        std::string error;
        EXPECT_EQ(UserRuntimeDirFrom(xdg, Root(), error), Fallback());
        EXPECT_EQ(error, "");
        // The first iteration creates the fallback, and later iterations accept that same folder.
        EXPECT_EQ(ModeOf(Fallback()), 0700u);
    }
}

TEST_F(UserRuntimeDirTest, CreatesWithMode0700DespiteALooseUmask) {
    // Under umask 0 nothing masks a loose creation mode; the old umask is restored before any
    // ASSERT could return early.
    const mode_t old = ::umask(0);
    std::string error;
    const std::string dir = UserRuntimeDirFrom("", Root(), error);
    ::umask(old);
    ASSERT_EQ(dir, Fallback()) << error;
    EXPECT_EQ(ModeOf(dir), 0700u);
    // A second call accepts the folder it made.
    EXPECT_EQ(UserRuntimeDirFrom("", Root(), error), dir);
}

TEST_F(UserRuntimeDirTest, RefusesAnUnsafeFallbackFolder) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& root);
        const char* reason;
    };
    const Case cases[] = {
        {"folder others may enter",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0700);
             ::chmod(p.c_str(), 0711);
         },
         "open to other users"},
        {"plain file", [](const std::string& p, const std::string&) { std::ofstream(p) << "x"; },
         "not a folder"},
        {"link to a private folder",
         [](const std::string& p, const std::string& root) {
             const std::string target = root + "/elsewhere";
             ::mkdir(target.c_str(), 0700);
             fs::create_directory_symlink(target, p);
         },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Clears what the previous case made; the error_code overload does not throw when the path
        // is missing.
        fs::remove_all(Fallback(), ec);
        fs::remove_all(Root() + "/elsewhere", ec);
        c.make(Fallback(), Root());
        std::string error;
        EXPECT_EQ(UserRuntimeDirFrom("", Root(), error), "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(Fallback()), std::string::npos) << error;
    }
    // The link (the last case) was not followed: its target kept its mode.
    EXPECT_EQ(ModeOf(Root() + "/elsewhere"), 0700u);
}

TEST_F(UserRuntimeDirTest, RefusesAFolderOfAnotherUser) {
    // Only root can chown a folder to another uid.
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_EQ(::mkdir(Fallback().c_str(), 0700), 0);
    ASSERT_EQ(::chown(Fallback().c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_EQ(UserRuntimeDirFrom("", Root(), error), "");
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
