// The built vornichtml against what happens to files on a real system: private pages stay
// private, a kill at any moment leaves the page whole (or its old text kept where the next run
// puts it back), runs on one page take turns, runs on different pages do not mix the working
// files, and a full disk ends the run with status 3 and the page as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "engine/file_processing.h"
#include "formatter/command_line.h"
#include "platform/file_system.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/program_folder.h"
#include "tests/platform/small_disk.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

constexpr uid_t kOtherUser = 65534;  // a user who owns nothing here

// A page of parts holding headings, paragraphs and tables: about 260 bytes a part.
std::string LargePage(int parts) {
    const std::string row =
        "<tr><td class=a>cell <b>bold</b> text</td><td><a href=\"x.htm\">link</a></td></tr>";
    std::string page = "<html><head><title>big</title></head><body>\n";
    for (int i = 0; i < parts; ++i) {
        page += "<h2>Part " + std::to_string(i) +
                "</h2><p>Some text of the part, with <i>words</i> and more.</p><table>" + row +
                row + "</table>\n";
    }
    return page + "</body></html>\n";
}

// Tables nested depth deep: formatting indents every level, so the result is far larger.
std::string DeepPage(int depth) {
    std::string page = "<html><body>";
    for (int i = 0; i < depth; ++i)
        page += "<table><tr><td>";
    page += "x";
    for (int i = 0; i < depth; ++i)
        page += "</td></tr></table>";
    return page + "</body></html>\n";
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every temporary file in the folders.
std::vector<std::string> TemporariesIn(std::initializer_list<std::string> folders) {
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            if (e.path().extension() == ".tmp") found.push_back(e.path().string());
        }
    }
    return found;
}

// How the program is started.
struct Launch {
    Launch(std::vector<std::string> words, std::optional<uid_t> runAs = std::nullopt,
           std::string homeFolder = "", std::string programFolder = "")
        : arguments(std::move(words)),
          user(runAs),
          home(std::move(homeFolder)),
          folder(std::move(programFolder)) {}

    std::vector<std::string> arguments;
    std::optional<uid_t> user;  // run as this user (the test runs as root)
    std::string home;           // HOME, with XDG_CONFIG_HOME unset, when given
    std::string folder;         // the program folder, when not the test's own
};

class FileSafetyRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::MakeProgramFolder(tmp, "program/")) GTEST_SKIP() << "vornichtml is not built";
        program = tmp.Dir() + "program/";
        errorsFile = tmp.Dir() + "errors.txt";
        ::chmod(tmp.Dir().c_str(), 0755);
    }

    // Starts the program; its stderr goes to errorsFile.
    pid_t Start(const Launch& launch) const {
        std::vector<std::string> words = {(launch.folder.empty() ? program : launch.folder) +
                                          "vornichtml"};
        words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
        const char* home = std::getenv("HOME");
        env.push_back("HOME=" +
                      (launch.home.empty() ? std::string(home ? home : "/") : launch.home));
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (launch.home.empty() && xdg != nullptr)
            env.push_back(std::string("XDG_CONFIG_HOME=") + xdg);
        std::vector<char*> argv, envp;
        for (std::string& w : words)
            argv.push_back(w.data());
        for (std::string& e : env)
            envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const int errors =
            ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(errors, 2);
            if (launch.user && (::setgroups(0, nullptr) != 0 || ::setgid(*launch.user) != 0 ||
                                ::setuid(*launch.user) != 0))
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(errors);
        return pid;
    }
    // The exit status, or -1 when the program was killed.
    static int WaitFor(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Run(const Launch& launch) const { return WaitFor(Start(launch)); }
    std::string Errors() const { return ReadBytes(errorsFile); }

    // What a run alone makes of the page with the switches (in a program folder of its own).
    std::string Output(const std::string& switches, const std::string& page) {
        if (!fs::exists(tmp.Dir() + "reference")) testing::MakeProgramFolder(tmp, "reference/");
        const std::string copy = tmp.Write("scratch/page.htm", page);
        EXPECT_EQ(Run({{switches, copy}, std::nullopt, "", tmp.Dir() + "reference/"}), kExitOk)
            << Errors();
        return ReadBytes(copy);
    }

    engine::testing::TempDir tmp;
    std::string program;
    std::string errorsFile;
};

// A backup has the page's permission bits; the working files, which hold copies of the page,
// are the user's alone even where they were not; a settings folder the program makes in the
// user's home is closed to others.
TEST_F(FileSafetyRunTest, PrivatePagesStayPrivate) {
    for (const char* name : {"$tmp.htm", "0tmp_htm.htm", "0tmp_nftags.htm"})
        ::chmod(tmp.Write("program/" + std::string(name), "an older copy").c_str(), 0644);
    for (const mode_t mode : {0600u, 0640u}) {
        SCOPED_TRACE(mode);
        const std::string page = tmp.Write("site/page.htm", testing::kPage);
        ::chmod(page.c_str(), mode);
        ::chmod((page + ".pbak").c_str(), 0644);  // an older backup, where there is one
        ASSERT_EQ(Run({{"-fab", page}}), kExitOk) << Errors();
        EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
        EXPECT_EQ(ModeOf(page + ".pbak"), mode);
        EXPECT_EQ(ModeOf(page), mode);
    }
    for (const char* name : {"$tmp.htm", "0tmp_htm.htm", "0tmp_nftags.htm"})
        EXPECT_EQ(ModeOf(program + name), 0600u) << name;

    // An installed, read-only program keeps the user's settings in his home.
    const std::string page = tmp.Write("site/page.htm", testing::kPage);
    const std::string home = tmp.Dir() + "home";
    fs::create_directories(home);
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    const int status = Run({{"-fa", page}, std::nullopt, home});
    ::chmod(program.c_str(), 0755);
    ASSERT_EQ(status, kExitOk) << Errors();
    EXPECT_EQ(ModeOf(home + "/.config"), 0700u);
    EXPECT_EQ(ModeOf(home + "/.config/vornichtml"), 0700u);
    EXPECT_EQ(ModeOf(home + "/.config/vornichtml/$tmp.htm"), 0600u);
}

// The program is killed at moments spread over a whole run on a large page that is rewritten
// in place. After every kill the page is its old or its new text, or its old text is kept in
// the program's rescue folder, and the next run puts it back and does the job; every
// temporary file left is the user's alone, and the next run removes those of the page and its
// backup.
class KillTest : public FileSafetyRunTest {
  protected:
    struct Case {
        std::string page;    // the name the run is given
        std::string folder;  // where temporaries of the page may be left
        std::string switches;
        std::optional<uid_t> user;
        std::function<void(const std::string&)> reset;  // puts the old text in place
    };

    static void WaitUntilWritingBegins(pid_t pid, const Case& c, std::uintmax_t size,
                                       std::chrono::steady_clock::duration limit) {
        const std::string temp = platform::TemporaryNameOf(fs::canonical(c.page).string());
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            if (fs::file_size(c.page, ec) != size || fs::exists(temp, ec)) return;
            siginfo_t info{};
            if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return;
        }
    }

    void KillAtManyMoments(const Case& c) {
        const std::string before = LargePage(20000);
        const std::string after = Output(c.switches, before);
        ASSERT_NE(after, before);
        c.reset(before);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Run({{c.switches, c.page}, c.user}), kExitOk) << Errors();
        const auto whole = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(ReadBytes(c.page), after);
        // Half the kills are spread over the whole run, half fall in the first milliseconds
        // after the page's writing begins (its size changes, or a temporary file appears).
        constexpr int kKills = 40;
        int kept = 0;
        for (int k = 0; k < kKills; ++k) {
            SCOPED_TRACE(k);
            c.reset(before);
            const pid_t pid = Start({{c.switches, c.page}, c.user});
            if (k % 2 == 0) {
                std::this_thread::sleep_for(whole * (k + 0.5) / kKills);
            } else {
                WaitUntilWritingBegins(pid, c, before.size(), whole * 3);
                std::this_thread::sleep_for(std::chrono::microseconds(150) * k);
            }
            ::kill(pid, SIGKILL);
            WaitFor(pid);
            // A temporary is the user's alone until, written in full, it takes the mode of the
            // page it will become just before its rename: a kill in between leaves it so.
            const mode_t pageMode = ModeOf(fs::canonical(c.page).string());
            for (const std::string& temp : TemporariesIn({c.folder, program})) {
                const mode_t mode = ModeOf(temp);
                EXPECT_TRUE(mode == 0600u || mode == pageMode) << temp << " " << mode;
            }
            const std::string now = ReadBytes(c.page);
            if (now == before || now == after) continue;
            ++kept;
            std::vector<std::string> rescued;
            for (const fs::directory_entry& e : fs::directory_iterator(program + "rescue"))
                if (e.path().extension() == ".htm") rescued.push_back(e.path().string());
            ASSERT_EQ(rescued.size(), 1u);
            ASSERT_EQ(ReadBytes(rescued[0]), before);
            ASSERT_EQ(Run({{c.switches, c.page}, c.user}), kExitOk) << Errors();
            EXPECT_NE(Errors().find("its text from before that run was put back"),
                      std::string::npos);
            EXPECT_EQ(ReadBytes(c.page), after);
            EXPECT_TRUE(fs::is_empty(program + "rescue"));
        }
        ASSERT_EQ(Run({{c.switches, c.page}, c.user}), kExitOk) << Errors();
        EXPECT_TRUE(TemporariesIn({c.folder}).empty());
        RecordProperty("kills_with_old_text_kept", kept);
    }
};

TEST_F(KillTest, PageWithASecondHardLink) {
    const std::string page = tmp.Dir() + "site/page.htm";
    const std::string other = tmp.Dir() + "site/other-name.htm";
    const auto reset = [&](const std::string& bytes) {
        fs::remove(page + ".pbak");
        tmp.Write("site/page.htm", bytes);  // written over: both names stay one file
        if (!fs::exists(other)) fs::create_hard_link(page, other);
    };
    KillAtManyMoments({page, tmp.Dir() + "site", "-fab", std::nullopt, reset});
    EXPECT_EQ(fs::hard_link_count(page), 2u);
    EXPECT_EQ(ReadBytes(other), ReadBytes(page));
}

// The page is the user's, its folder is not: the run is made as another user than the
// administrator the tests run as (who may write anywhere), or with the folder write-protected.
TEST_F(KillTest, PageInAFolderTheUserMayNotWrite) {
    const bool root = ::geteuid() == 0;
    const std::string page = tmp.Write("site/page.htm");
    if (root) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(program))
            ASSERT_EQ(::lchown(e.path().c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(program.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(page.c_str(), kOtherUser, kOtherUser), 0);
        ::chmod((tmp.Dir() + "site").c_str(), 0755);
    }
    const auto reset = [&](const std::string& bytes) {
        if (!root) ::chmod((tmp.Dir() + "site").c_str(), 0755);
        tmp.Write("site/page.htm", bytes);
        if (!root) ::chmod((tmp.Dir() + "site").c_str(), 0555);
    };
    KillAtManyMoments({page, tmp.Dir() + "site", "-fa",
                       root ? std::optional<uid_t>(kOtherUser) : std::nullopt, reset});
    ::chmod((tmp.Dir() + "site").c_str(), 0755);
}

// A page behind a symbolic link is replaced beside the file the link names; what a kill left
// there goes with the next run.
TEST_F(KillTest, PageBehindALink) {
    const std::string target = tmp.Dir() + "elsewhere/target.htm";
    const std::string link = tmp.Dir() + "site/page.htm";
    const auto reset = [&](const std::string& bytes) {
        fs::remove(link + ".pbak");
        tmp.Write("elsewhere/target.htm", bytes);
        if (!fs::is_symlink(link)) {
            fs::create_directories(tmp.Dir() + "site");
            fs::create_symlink(target, link);
        }
    };
    KillAtManyMoments({link, tmp.Dir() + "elsewhere", "-fab", std::nullopt, reset});
    EXPECT_TRUE(TemporariesIn({tmp.Dir() + "site"}).empty());
}

// Runs started together take turns: on one page the second run works on the first one's
// result and backs that up; on two pages the working files all come from one run.
TEST_F(FileSafetyRunTest, RunsTakeTurns) {
    const std::string original = LargePage(4000);
    const std::string formatted = Output("-fa", original);
    const std::string compressed = Output("-ca", original);
    const std::string formattedThenCompressed = Output("-ca", formatted);
    const std::string compressedThenFormatted = Output("-fa", compressed);
    const std::string page = tmp.Dir() + "site/page.htm";
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        tmp.Write("site/page.htm", original);
        fs::remove(page + ".pbak");
        const pid_t format = Start({{"-fab", page}});
        const pid_t compress = Start({{"-cab", page}});
        ASSERT_EQ(WaitFor(format), kExitOk) << Errors();
        ASSERT_EQ(WaitFor(compress), kExitOk) << Errors();
        const std::string result = ReadBytes(page);
        const std::string backup = ReadBytes(page + ".pbak");
        if (result == formattedThenCompressed) {
            EXPECT_EQ(backup, formatted);
        } else {
            EXPECT_EQ(result, compressedThenFormatted);
            EXPECT_EQ(backup, compressed);
        }
    }

    const std::string pages[] = {LargePage(3000), DeepPage(200) + LargePage(3000)};
    const char* const working[] = {"$tmp.htm", "0tmp_htm.htm", "0tmp_nftags.htm"};
    std::vector<std::string> alone[2];
    for (int i = 0; i < 2; ++i) {
        const std::string file = tmp.Write("site/page" + std::to_string(i) + ".htm", pages[i]);
        ASSERT_EQ(Run({{"-fa", file}}), kExitOk) << Errors();
        for (const char* name : working)
            alone[i].push_back(ReadBytes(program + name));
    }
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        pid_t runs[2];
        for (int i = 0; i < 2; ++i) {
            const std::string name = "site/page" + std::to_string(i) + ".htm";
            tmp.Write(name, pages[i]);
            runs[i] = Start({{"-fa", tmp.Dir() + name}});
        }
        for (const pid_t run : runs)
            ASSERT_EQ(WaitFor(run), kExitOk) << Errors();
        std::vector<std::string> now;
        for (const char* name : working)
            now.push_back(ReadBytes(program + name));
        EXPECT_TRUE(now == alone[0] || now == alone[1]);
    }
}

// A disk too full for the run ends it with status 3 and the page as it was: too little room
// before the run, no room for the backup (the file system has no file left to give), no room
// for the result.
TEST_F(FileSafetyRunTest, AFullDiskIsExitStatus3) {
    struct Case {
        const char* what;
        std::size_t bytes;
        std::string mountOptions;
        std::string page;
        const char* switches;
    };
    const Case cases[] = {
        {"checked before", 1 << 20, "", LargePage(1500), "-fa"},
        {"backup", 4 << 20, "nr_inodes=2", testing::kPage, "-fab"},
        {"result", 1 << 20, "", DeepPage(1000), "-fa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::testing::SmallDisk disk(c.bytes, c.mountOptions);
        if (!disk.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
        const std::string page = disk.Write("page.htm", c.page);
        fs::remove(errorsFile);
        EXPECT_EQ(Run({{c.switches, page}}), engine::kExitDiskFull) << Errors();
        EXPECT_NE(Errors().find("Disk full: " + disk.Dir().substr(0, disk.Dir().size() - 1)),
                  std::string::npos)
            << Errors();
        EXPECT_EQ(ReadBytes(page), c.page);
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.Dir()), fs::directory_iterator()), 1);
    }
}

// A backup that the administrator makes of another user's page belongs to the page's owner and
// group, so that he may read it and restore from it; a user who may not give files away keeps
// his backup as his own.
TEST_F(FileSafetyRunTest, ABackupBelongsToThePagesOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the right to give files away";
    constexpr gid_t kOtherGroup = 65533;
    struct Case {
        const char* what;
        uid_t pageUser;
        gid_t pageGroup;
        mode_t mode;
        std::optional<uid_t> runAs;
        uid_t backupUser;
        gid_t backupGroup;
    };
    const Case cases[] = {
        {"administrator, another's page", kOtherUser, kOtherGroup, 0640, std::nullopt, kOtherUser,
         kOtherGroup},
        {"user, the administrator's page", 0, 0, 0666, kOtherUser, kOtherUser, kOtherUser},
    };
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(program))
        ASSERT_EQ(::lchown(e.path().c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chown(program.c_str(), kOtherUser, kOtherUser), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string page = tmp.Write("site/page.htm", testing::kPage);
        fs::remove(page + ".pbak");
        ::chmod((tmp.Dir() + "site").c_str(), 0777);
        ASSERT_EQ(::chown(page.c_str(), c.pageUser, c.pageGroup), 0);
        ASSERT_EQ(::chmod(page.c_str(), c.mode), 0);
        ASSERT_EQ(Run({{"-fab", page}, c.runAs}), kExitOk) << Errors();
        struct stat st {};
        ASSERT_EQ(::stat((page + ".pbak").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.backupUser);
        EXPECT_EQ(st.st_gid, c.backupGroup);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
    }
}

// "Disk full" names the folder that is full: the settings folder when the working files (the
// parsed page, or the result's working copy) do not fit there; the page stays as it was.
TEST_F(FileSafetyRunTest, AFullSettingsFolderIsNamed) {
    const std::string text = LargePage(1500);
    struct Case {
        std::size_t bytes;
        bool parsedPageFits;  // the working copy of the result is what does not fit
    };
    for (const Case c : {Case{256 << 10, false}, Case{768 << 10, true}}) {
        SCOPED_TRACE(c.bytes);
        platform::testing::SmallDisk disk(c.bytes);
        if (!disk.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
        const std::string page = tmp.Write("site/page.htm", text);
        const std::string home = disk.Dir() + "home";
        fs::create_directories(home);
        fs::remove(errorsFile);
        // A program folder the user may not write keeps its settings in his home, on the disk.
        ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
        const int status = Run({{"-fab", page}, std::nullopt, home});
        ::chmod(program.c_str(), 0755);
        EXPECT_EQ(status, engine::kExitDiskFull) << Errors();
        EXPECT_NE(Errors().find("Disk full: " + home + "/.config/vornichtml\n"), std::string::npos)
            << Errors();
        EXPECT_EQ(fs::exists(home + "/.config/vornichtml/0tmp_htm.htm"), c.parsedPageFits);
        EXPECT_EQ(ReadBytes(page), text);
        EXPECT_EQ(ReadBytes(page + ".pbak"), text);
    }
}

}  // namespace
}  // namespace formatter
