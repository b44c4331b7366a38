// Where the program writes when its own folder is read-only: a folder of the user's, seeded
// from the shipped files, and the program run end to end from such a folder, also as
// `cmake --install` lays it out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "formatter/batch_driver.h"
#include "formatter/command_line.h"
#include "formatter/unattended_run.h"
#include "formatter/writable_folder.h"
#include "platform/user_config_dir.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/platform/scoped_env.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

using platform::testing::ScopedEnv;

// Takes every write permission away below root (or gives the owner's back).
void MakeReadOnly(const fs::path& root, bool readOnly) {
    const auto change = [readOnly](const fs::path& p) {
        constexpr fs::perms kWrite =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(p, readOnly ? kWrite : fs::perms::owner_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
    };
    change(root);
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_symlink()) change(e.path());
}

std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files.insert(fs::relative(e.path(), root).string() + " " +
                     std::to_string(e.is_regular_file() ? e.file_size() : 0));
    return files;
}

class WritableFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.CopyShippedData());
        program = tmp.Dir();
    }
    void TearDown() override { MakeReadOnly(tmp.path(), false); }

    engine::testing::TempDir tmp;
    engine::testing::TempDir home;
    std::string program;
};

TEST_F(WritableFolderTest, WritableProgramFolderIsUsedAsItIs) {
    std::string error;
    EXPECT_EQ(WritableProgramFolder(program, error), program);
    EXPECT_TRUE(error.empty());
}

TEST_F(WritableFolderTest, ReadOnlyProgramFolderGivesTheUsersSeededFolder) {
    const std::string config = home.Dir() + "config/";
    ScopedEnv env("XDG_CONFIG_HOME", config);
    home.Write("config/vornichtml/trim.ini", "[TRIMTAGS]\r\n<B>=1\r\n");  // the user's own
    MakeReadOnly(tmp.path(), true);
    std::string error;
    const std::string folder = WritableProgramFolder(program, error);
    EXPECT_EQ(folder, config + "vornichtml/");
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(ReadBytes(folder + "trim.ini"), "[TRIMTAGS]\r\n<B>=1\r\n");
    EXPECT_EQ(ReadBytes(folder + "styles/_default/tag.ini"),
              ReadBytes(program + "styles/_default/tag.ini"));
    // A file the user removed comes back from the shipped ones; the rest stays.
    fs::remove(folder + "styles/compact/options.ini");
    EXPECT_EQ(WritableProgramFolder(program, error), folder);
    EXPECT_TRUE(fs::is_regular_file(folder + "styles/compact/options.ini"));
    EXPECT_EQ(ReadBytes(folder + "trim.ini"), "[TRIMTAGS]\r\n<B>=1\r\n");

    ScopedEnv noConfig("XDG_CONFIG_HOME", "relative/path");
    ScopedEnv homeEnv("HOME", home.Dir() + "h");
    EXPECT_EQ(platform::UserConfigFolder(), home.Dir() + "h/.config/vornichtml/");
}

TEST_F(WritableFolderTest, ListJobWritesItsReportToTheUsersFolder) {
    ScopedEnv env("XDG_CONFIG_HOME", home.Dir() + "config");
    MakeReadOnly(tmp.path(), true);
    std::string error;
    const std::string folder = WritableProgramFolder(program, error);
    engine::ResetEngineData();
    engine::EngineData& d = engine::Data();
    d.ProgramDir = folder;
    d.StylesDir = folder + "styles/";
    d.Settings.StyleName = "_default";
    testing::FakeWindow window;
    engine::SetHost(&window);
    const std::string page = home.Write("site/page.htm", testing::kPage);
    d.RunMode = engine::kFormat;
    d.JobKind = engine::kFileList;
    d.JobDir = home.Dir() + "site/";
    d.JobFiles = {page};
    const JobResult result = LetsGo(window);
    engine::SetHost(nullptr);
    engine::ResetEngineData();
    EXPECT_TRUE(result.Succeeded());
    EXPECT_NE(ReadBytes(page), testing::kPage);
    EXPECT_EQ(window.protocol.back(), "Report saved ==> " + folder + "report.txt");
    EXPECT_TRUE(fs::is_regular_file(folder + "report.txt"));
}

// The program installed read-only: it formats a page, keeps its settings and work files in the
// user's folder and leaves its own folder exactly as it was.
TEST_F(WritableFolderTest, ProgramRunsFromAReadOnlyFolder) {
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    const fs::path exe = fs::path(dataDir) / "vornichtml";
    if (!fs::exists(exe)) GTEST_SKIP() << "vornichtml is not built";
    fs::copy(exe, program + "vornichtml");
    const std::string page = home.Write("site/page.htm", testing::kPage);
    MakeReadOnly(tmp.path(), true);
    const std::set<std::string> before = FilesBelow(tmp.path());

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Dir() + "config"));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program + "vornichtml"),
                  {"-fab", QString::fromStdString(page)});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), kExitOk) << process.readAllStandardError().toStdString();

    const std::string folder = home.Dir() + "config/vornichtml/";
    EXPECT_NE(ReadBytes(page), testing::kPage);
    EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
    EXPECT_EQ(ReadBytes(folder + "$tmp.htm"), ReadBytes(page));
    EXPECT_NE(ReadBytes(folder + "prg.ini").find("[POSITION_MAIN]"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(folder + "styles/_default/options.ini"));
    EXPECT_EQ(FilesBelow(tmp.path()), before);
}

// Runs the installed program with the user's folders of the test and no display but the
// offscreen one.
class InstalledProgram {
  public:
    InstalledProgram(const std::string& prefix, const std::string& home) : prefix_(prefix) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "config"));
        fs::create_directories(home + "runtime");
        fs::permissions(home + "runtime", fs::perms::owner_all);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home + "runtime"));
        process.setProcessEnvironment(env);
    }
    void Start(const QStringList& arguments) {
        process.start(QString::fromStdString(prefix_ + "bin/vornichtml"), arguments);
    }
    QProcess process;

  private:
    std::string prefix_;
};

// cmake --install into a prefix of the test's: the program folder with every data file, the
// help browser beside the help pages, the command on bin/ and the desktop entry with its icons.
// Made read-only, the installed program formats a page unattended and starts its window on
// another from there; the prefix stays exactly as it was.
TEST_F(WritableFolderTest, InstalledProgramRunsFromAReadOnlyPrefix) {
    const std::string prefix = tmp.Dir() + "usr/";
    QProcess install;
    install.start(CMAKE_COMMAND,
                  {"--install", BUILD_DIR, "--prefix", QString::fromStdString(prefix)});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const fs::path folder = prefix + "lib/vornichtml";
    ASSERT_TRUE(fs::is_symlink(prefix + "bin/vornichtml"));
    EXPECT_EQ(fs::canonical(prefix + "bin/vornichtml"), fs::canonical(folder / "vornichtml"));
    std::set<std::string> installed;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) installed.insert(fs::relative(e.path(), folder).string());
    std::set<std::string> expected = {"vornichtml", kWindowProgram, "help/Tolmer"};
    for (const auto& e : fs::recursive_directory_iterator(SOURCE_DATA_DIR))
        if (e.is_regular_file() && e.path().filename() != ".keep")
            expected.insert(fs::relative(e.path(), SOURCE_DATA_DIR).string());
    EXPECT_EQ(installed, expected);
    for (const char* program : {"vornichtml", kWindowProgram, "help/Tolmer"})
        EXPECT_EQ(::access((folder / program).c_str(), X_OK), 0) << program;

    const std::string entry = ReadBytes(prefix + "share/applications/vornichtml.desktop");
    for (const char* line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nName=vornichtml\n",
          "\nExec=vornichtml %f\n", "\nIcon=vornichtml\n", "\nMimeType=text/html;\n",
          "\nCategories=Development;WebDevelopment;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const QImage icon(QString::fromStdString(prefix + "share/icons/hicolor/" + side + "x" +
                                                 side + "/apps/vornichtml.png"));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    MakeReadOnly(prefix, true);
    const std::set<std::string> before = FilesBelow(prefix);
    const std::string snapshot = home.Dir() + "config/vornichtml/$tmp.htm";

    // Unattended, through the command on bin/.
    const std::string page = home.Write("site/page.htm", testing::kPage);
    InstalledProgram unattended(prefix, home.Dir());
    unattended.Start({"-fab", QString::fromStdString(page)});
    ASSERT_TRUE(unattended.process.waitForFinished(120000));
    EXPECT_EQ(unattended.process.exitCode(), kExitOk)
        << unattended.process.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
    EXPECT_NE(ReadBytes(page), testing::kPage);
    EXPECT_EQ(ReadBytes(snapshot), ReadBytes(page));

    // The window on a page: it is the window program of the installed folder, and it opens the
    // page (its editor text is saved as the snapshot). It does not end by itself.
    const std::string shown =
        home.Write("site/shown.htm", "<html><body>shown here</body></html>\n");
    InstalledProgram window(prefix, home.Dir());
    window.Start({QString::fromStdString(shown)});
    ASSERT_TRUE(window.process.waitForStarted(30000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadBytes(snapshot).find("shown here") == std::string::npos &&
           window.process.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(window.process.state(), QProcess::Running)
        << window.process.readAllStandardError().toStdString();
    EXPECT_NE(ReadBytes(snapshot).find("shown here"), std::string::npos);
    if (window.process.state() == QProcess::Running) {
        const fs::path exe =
            fs::read_symlink("/proc/" + std::to_string(window.process.processId()) + "/exe");
        EXPECT_EQ(exe, fs::canonical(folder / kWindowProgram));
        window.process.kill();
        window.process.waitForFinished(30000);
    }
    EXPECT_EQ(FilesBelow(prefix), before);
}

}  // namespace
}  // namespace formatter
