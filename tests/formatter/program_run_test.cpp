// The built vornichtml program run headless on temporary copies, as a user runs it from a
// shell: jobs given on the command line, their files and the exit status.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <filesystem>

#include "engine/file_processing.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "formatter/command_line.h"
#include "formatter/unattended_run.h"
#include "tests/formatter/batch_fakes.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

struct RunResult {
    int exitStatus = -1;
    std::string errors;
};

// A program folder of its own (the executable and a copy of its data files), so the run never
// touches the build's prg.ini; the default style leaves out the date and time so that two runs
// give the same text.
class ProgramRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dataDir = std::getenv("TEST_DATA_DIR");
        ASSERT_NE(dataDir, nullptr);
        program = tmp.Dir() + "program/";
        if (!testing::MakeProgramFolder(dataDir, program))
            GTEST_SKIP() << "vornichtml is not built";
        const std::string options = program + "styles/_default/options.ini";
        std::string text = ReadBytes(options);
        for (const char* key : {"DoIncludeDate=1", "DoIncludeTime=1"})
            text.replace(text.find(key), std::string(key).size(), std::string(key, 14) + "0");
        tmp.Write("program/styles/_default/options.ini", text);
        page = tmp.Write("site/page.htm", testing::kPage);
    }
    void TearDown() override { engine::ResetEngineData(); }

    // Runs the program; with clean set, in an environment without any variable at all (no
    // display, no platform choice).
    RunResult Run(const QStringList& arguments, bool clean = false) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(clean ? QProcessEnvironment() : env);
        process.start(QString::fromStdString(program + "vornichtml"), arguments);
        EXPECT_TRUE(process.waitForFinished(120000)) << "the program did not end";
        RunResult result;
        result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errors = process.readAllStandardError().toStdString();
        return result;
    }

    // What the engine itself makes of the original page in the given modes, one after the
    // other, with the program folder's style.
    std::string EngineOutput(std::initializer_list<std::uint8_t> modes) {
        const std::string copy = tmp.Write("engine/page.htm", testing::kPage);
        engine::ResetEngineData();
        engine::EngineData& d = engine::Data();
        d.ProgramDir = tmp.Dir() + "engine/";
        d.StylesDir = program + "styles/";
        engine::ReadTrimTags(program);
        EXPECT_EQ(engine::LoadStyle("_default"), 1);
        engine::ResetTagCounters();
        for (std::uint8_t mode : modes) {
            d.RunMode = mode;
            d.CurrentFile = copy;
            EXPECT_EQ(engine::ProcessFile(copy), 1);
            EXPECT_TRUE(engine::SaveLinesToFile(copy, d.OutputLines));
        }
        return ReadBytes(copy);
    }

    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    engine::testing::TempDir tmp;
    std::string program;
    std::string page;
};

TEST_F(ProgramRunTest, FormatInPlaceWithBackup) {
    const auto date = fs::last_write_time(page);
    const RunResult run = Run({"-fab", Q(page)});
    EXPECT_EQ(run.exitStatus, kExitOk) << run.errors;
    EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
    EXPECT_EQ(fs::last_write_time(page + ".pbak"), date);
    EXPECT_EQ(ReadBytes(page), EngineOutput({engine::kFormat}));
    // The run's own backup switch leaves the stored setting alone.
    EXPECT_EQ(ReadBytes(program + "prg.ini").find("DoCreateBackUps=0"), std::string::npos);
}

TEST_F(ProgramRunTest, UnattendedRunNeedsNoDisplay) {
    const RunResult run = Run({"-fab", Q(page)}, true);
    EXPECT_EQ(run.exitStatus, kExitOk) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadBytes(page + ".pbak"), testing::kPage);
    EXPECT_EQ(ReadBytes(page), EngineOutput({engine::kFormat}));
    EXPECT_NE(ReadBytes(program + "prg.ini").find("[OPTIONS]"), std::string::npos);
}

TEST_F(ProgramRunTest, WindowRunsAreRefusedWithoutADisplay) {
    for (const QStringList& arguments :
         {QStringList{"-f", Q(page)}, QStringList{Q(page)}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const RunResult run = Run(arguments, true);
        EXPECT_EQ(run.exitStatus, kExitRefused);
        EXPECT_NE(run.errors.find("Add the letter A"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(ReadBytes(page), testing::kPage);
    EXPECT_FALSE(fs::exists(program + "prg.ini"));
}

// The line ends a page is written back with: CR LF when its first line end is CR LF, LF
// otherwise (also without any line end).
TEST_F(ProgramRunTest, PagesKeepTheirLineEnds) {
    struct Page {
        const char* name;
        std::string text;
        bool crLf;
    };
    const std::string body = "<HTML><BODY><P>one   two<!-- a\nb -->three</P>\n<PRE>x\n y\n</PRE>";
    const auto withEnds = [&body](const std::string& end) {
        std::string text;
        for (char c : body + "\n</BODY></HTML>\n")
            text += c == '\n' ? end : std::string(1, c);
        return text;
    };
    const Page pages[] = {
        {"lf", withEnds("\n"), false},
        {"crlf", withEnds("\r\n"), true},
        {"mixed-lf-first", "<HTML>\n<BODY>\r\n<P>a b\r</P></BODY></HTML>\r\n", false},
        {"mixed-crlf-first", "<HTML>\r\n<BODY>\n<P>a b\r</P></BODY></HTML>\n", true},
        {"none", "<HTML><BODY><P>a  <!-- c --> b</P></BODY></HTML>", false},
    };
    for (const Page& p : pages) {
        for (const char* mode : {"-fa", "-ca", "-ta"}) {
            SCOPED_TRACE(std::string(p.name) + " " + mode);
            const std::string file = tmp.Write(std::string("ends/") + p.name + ".htm", p.text);
            const RunResult run = Run({mode, Q(file)}, true);
            ASSERT_EQ(run.exitStatus, kExitOk) << run.errors;
            const std::string out = ReadBytes(file);
            ASSERT_FALSE(out.empty());
            std::size_t crLfs = 0;
            for (std::size_t i = out.find("\r\n"); i != std::string::npos;
                 i = out.find("\r\n", i + 2))
                ++crLfs;
            const auto count = [&out](char c) { return std::count(out.begin(), out.end(), c); };
            if (p.crLf) {
                EXPECT_EQ(count('\r'), static_cast<long>(crLfs)) << out;
                EXPECT_EQ(count('\n'), static_cast<long>(crLfs)) << out;
            } else {
                EXPECT_EQ(count('\r'), 0) << out;
            }
            EXPECT_EQ(out.back(), '\n');
            // The snapshot holds the same text.
            EXPECT_EQ(ReadBytes(program + "$tmp.htm"), out);
        }
    }
}

TEST_F(ProgramRunTest, CompressThenTrimWithoutBackup) {
    const RunResult run = Run({"-cta", Q(page)});
    EXPECT_EQ(run.exitStatus, kExitOk) << run.errors;
    EXPECT_FALSE(fs::exists(page + ".pbak"));
    EXPECT_EQ(ReadBytes(page), EngineOutput({engine::kCompress, engine::kTrim}));
}

TEST_F(ProgramRunTest, RefusedAndFailingRunsEndWithAnError) {
    const std::string notes = tmp.Write("site/notes.txt", "<HTML></HTML>\r\n");
    struct Case {
        QStringList arguments;
        int status;
    };
    const Case cases[] = {
        {{"-a", Q(page)}, kExitRefused},
        {{"-cfa", Q(page)}, kExitRefused},
        {{"-fa", Q(notes)}, kExitRefused},
        {{"-fa", Q(page), Q(page)}, kExitRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_NE(run.errors.find("refused"), std::string::npos) << run.errors;
    }
    fs::create_directories(page + ".pbak");  // the backup cannot be made
    const RunResult run = Run({"-fab", Q(page)});
    EXPECT_EQ(run.exitStatus, kExitJobFailed);
    EXPECT_NE(run.errors.find("Backup could not be made"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(page), testing::kPage);
}

TEST_F(ProgramRunTest, MissingStylesAreReportedOnce) {
    fs::remove_all(program + "styles");
    const RunResult run = Run({"-fa", Q(page)});
    EXPECT_NE(run.exitStatus, kExitOk);
    const std::string message = "No valid Formatting-Style found!";
    const std::size_t first = run.errors.find(message);
    ASSERT_NE(first, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(message, first + 1), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(page), testing::kPage);
}

}  // namespace
}  // namespace formatter
