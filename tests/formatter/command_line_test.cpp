// The command line: which lines start a run in which mode, and the run itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "formatter/command_line.h"
#include "formatter/text_codec.h"
#include "tests/formatter/batch_fakes.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::BatchFixture;
using testing::kPage;
using testing::ReadBytes;

// Fixture for the parse tests; pages are made with Page, whose returned path is what an accepted
// line's Path is compared against.
class ParseCommandLineTest : public BatchFixture {};

// Table-driven: each argument list is parsed and the row gives the resulting engine state, run
// mode, switch word and whether an unattended run was asked for but refused.
TEST_F(ParseCommandLineTest, SwitchWordsGiveModeAndState) {
    const std::string page = Page("page.htm");
    const std::string xml = Page("data.xml", "<root/>\r\n");
    const std::string plain = Page("plain.htm", "no tag here\r\n");
    const std::string text = Page("notes.txt", "<HTML></HTML>\r\n");
    // Short alias so the table rows stay on one line each.
    const std::string& p = page;
    // One row: the arguments, the expected CmdLineState and RunMode, the expected Switches text
    // (the word upper-cased in full, unknown letters like "!" included), and whether the outcome
    // reports a refused unattended request.
    struct Case {
        Arguments arguments;
        engine::CmdLineStates state;
        int mode;
        std::string switches;
        bool refusedUnattended;
    };
    using enum engine::CmdLineStates;
    // Refused rows include a lone "-a" or "-b", two modes together ("-cf"), two paths, a word
    // without its dash, a .txt name, a missing file and "-fa" with no path. "-ct" and "-tc" give
    // the same mode, so letter order does not matter.
    const Case cases[] = {
        {{}, kNone, 0, "", false},
        {{p}, kRun, 0, "", false},
        {{"-ct", p}, kRun, 1, "-CT", false},
        {{"-tc", p}, kRun, 1, "-TC", false},
        {{"-f", p}, kRun, 2, "-F", false},
        {{"-fa", p}, kUnattended, 2, "-FA", false},
        {{"-xAfb!", p}, kUnattended, 2, "-XAFB!", false},
        {{"-t", p}, kRun, 4, "-T", false},
        {{"-a", p}, kNone, 0, "", true},
        {{"-b", p}, kNone, 0, "", false},
        {{"-cf", p}, kNone, 0, "", false},
        {{"-cfa", p}, kNone, 0, "", true},
        {{"-f", p, p}, kNone, 0, "", false},
        {{"-fa", p, p}, kNone, 0, "", true},
        {{"f", p}, kNone, 0, "", false},
        {{"-f", text}, kNone, 0, "", false},
        {{"-fa", text}, kNone, 0, "", true},
        {{"-fa", SiteDir() + "missing.htm"}, kNone, 0, "", true},
        {{plain}, kNone, 0, "", false},  // no "<HTML" in it
        {{"-c", xml}, kRun, 1, "-C", false},
        {{"-fa"}, kNone, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Starts from non-empty "stale" values so each refused row also proves that parsing clears
        // Path and Switches instead of leaving old text.
        CommandLine line{"stale", "stale"};
        const ParseOutcome outcome = ParseCommandLine(c.arguments, line);
        EXPECT_EQ(engine::Data().CmdLineState, c.state);
        EXPECT_EQ(engine::Data().RunMode, c.mode);
        EXPECT_EQ(line.Switches, c.switches);
        // An accepted line always carries a path and a refused one never does.
        EXPECT_EQ(line.Path.empty(), c.state == kNone);
        EXPECT_EQ(outcome.refusedUnattended, c.refusedUnattended);
        // The reason is empty exactly when the line is accepted or there were no arguments at all;
        // an empty command line is not an error.
        EXPECT_EQ(outcome.reason.empty(), c.state != kNone || c.arguments.empty());
    }
}

// A page whose name looks like a switch word with the letter A is still a page to open when it
// is the only argument; without such a page the word asks for an unattended run.
TEST_F(ParseCommandLineTest, OnlyArgumentNamingAPageIsNeverASwitchWord) {
    // The page is really named "-a.htm", and the working folder is moved to the site so the bare
    // name resolves to it.
    const std::string page = Page("-a.htm");
    const fs::path kept = fs::current_path();
    fs::current_path(SiteDir());
    // As the only argument the existing page wins; with a mode word in front, the same name no
    // longer hides the A request.
    EXPECT_FALSE(AsksUnattended({"-a.htm"}));
    EXPECT_TRUE(AsksUnattended({"-fa"}));
    EXPECT_TRUE(AsksUnattended({"-fa", "-a.htm"}));
    CommandLine line;
    const ParseOutcome outcome = ParseCommandLine({"-a.htm"}, line);
    // Restored straight after the parse so the checks below and later tests run in the original
    // folder.
    fs::current_path(kept);
    EXPECT_EQ(engine::Data().CmdLineState, engine::CmdLineStates::kRun);
    EXPECT_EQ(line.Path, page);
    EXPECT_FALSE(outcome.refusedUnattended);
}

TEST_F(ParseCommandLineTest, PathIsMadeAbsoluteAndCleaned) {
    const std::string page = Page("sub/page.htm");
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(SiteDir()));
    CommandLine line;
    // The dot, the ".." and the double slash are resolved against the current folder, giving the
    // same absolute path Page returned.
    ParseCommandLine({"-f", "./sub/../sub//page.htm"}, line);
    QDir::setCurrent(saved);
    EXPECT_EQ(line.Path, page);
    // ExpandLongPath cleans a path text: "/a/./b/../c.htm" drops "." and cancels "b/.." to give
    // "/a/c.htm".
    EXPECT_EQ(ExpandLongPath("/a/./b/../c.htm"), "/a/c.htm");
}

TEST_F(ParseCommandLineTest, RefusedFileSaysWhatIsWrongWithIt) {
    const std::string locked = Page("locked.htm");
    // No permission bits, so opening the page fails with the system's "Permission denied" text.
    fs::permissions(locked, fs::perms::none);
    const std::string fifo = SiteDir() + "pipe.htm";
    // A named pipe with an .htm name exists, but is not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(SiteDir() + "folder.htm");
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {SiteDir() + "missing.htm", "not found"},
        {Page("empty.htm", ""), "empty"},
        {fifo, "not a regular file"},
        {SiteDir() + "folder.htm", "a folder, not a file"},
        {Page("notes.txt", "<html>"), "not an HTML file (the name must end in"},
        {Page("plain.htm", "no tags"), "not an HTML file (no line with \"<HTML\" in it)"},
        {Page("a\rb\xe9.htm"), ""},  // a CR and a byte that is no UTF-8 in the name
    };
    // One CommandLine is reused across all rows.
    CommandLine line;
    // Root ignores permission bits, so the locked-file check only means something for other users.
    if (::geteuid() != 0) {
        EXPECT_NE(ParseCommandLine({"-fa", locked}, line).reason.find("Permission denied"),
                  std::string::npos);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ParseOutcome outcome = ParseCommandLine({"-fa", c.path}, line);
        if (c.why.empty()) {
            EXPECT_TRUE(outcome.reason.empty()) << outcome.reason;
            EXPECT_EQ(line.Path, c.path);
        } else {
            // rfind at position 0 is a starts-with test; the reason may go on after the prefix, as
            // the .txt row shows by stopping at "end in".
            EXPECT_EQ(outcome.reason.rfind("Cannot process " + c.path + ": " + c.why, 0), 0u)
                << outcome.reason;
        }
    }
}

// Runs the command line's passes through the real batch driver on the fake window.
class FakeCommandLineView : public CommandLineView {
  public:
    explicit FakeCommandLineView(testing::FakeWindow& window) : window_(window) {}
    void ShowHtmlPage() override { htmlPageShown = true; }
    // Sets CurrentFile so later passes work on this path, and always reports success, so loading
    // never fails in these tests.
    bool LoadCommandLineFile(const std::string& path) override {
        engine::Data().CurrentFile = path;
        loaded = path;
        return true;
    }
    // Records the mode and backup setting in force as each pass starts, then runs the real LetsGo
    // on the fake window.
    JobResult RunJob() override {
        passes.push_back({engine::Data().RunMode, engine::Data().Settings.DoCreateBackUps});
        const JobResult result = LetsGo(window_);
        window_.PanelState(true);
        return result;
    }
    void FocusEditorAndSnapshot() override { ++snapshots; }
    void EndProgram(int exitStatus) override { endStatus = exitStatus; }

    bool htmlPageShown = false;
    std::string loaded;
    // One entry per pass: RunMode, then DoCreateBackUps at that moment.
    std::vector<std::pair<int, bool>> passes;  // mode, backups
    int snapshots = 0;
    // Stays -1 unless EndProgram was called, which shows whether the run ended the program.
    int endStatus = -1;

  private:
    testing::FakeWindow& window_;
};

class RunCommandLineTest : public BatchFixture {
  protected:
    // Requires the arguments to parse without a reason, then answers the run's exit status.
    int Run(const Arguments& arguments) {
        EXPECT_TRUE(ParseCommandLine(arguments, line).reason.empty());
        return RunCommandLineJob(line, view);
    }
    CommandLine line;
    // Bound to the fixture's window, so the view's passes and the window's confirmation count
    // describe the same run.
    FakeCommandLineView view{window};
};

// With backups off in the settings, the letter b turns them on for the compress pass only; the
// trim pass runs without them.
TEST_F(RunCommandLineTest, CompressThenTrimWithoutBackupOnTheSecondPass) {
    const std::string page = Page("page.htm");
    engine::Data().Settings.DoCreateBackUps = false;
    EXPECT_EQ(Run({"-ctb", page}), kExitOk);
    EXPECT_TRUE(view.htmlPageShown);
    EXPECT_EQ(view.passes, (std::vector<std::pair<int, bool>>{{engine::kCompress, true},
                                                              {engine::kTrim, false}}));
    // Each of the two passes asks once.
    EXPECT_EQ(window.confirmations, 2);
    // The backup holds the page as it was before the compress pass.
    EXPECT_EQ(ReadBytes(page + ".pbak"), kPage);
    EXPECT_FALSE(engine::Data().Settings.DoCreateBackUps);  // the setting is as before the run
    EXPECT_EQ(view.snapshots, 1);
    // An attended run leaves the program running and snapshots the editor once.
    EXPECT_EQ(view.endStatus, -1);
}

TEST_F(RunCommandLineTest, DecliningTheFirstPassStillOffersTheTrimPass) {
    const std::string page = Page("page.htm");
    // Every confirmation is declined, yet both passes are still asked and the page is left
    // untouched.
    window.confirmAnswer = false;
    Run({"-ft", page});
    EXPECT_EQ(view.passes, (std::vector<std::pair<int, bool>>{{engine::kFormat, false},
                                                              {engine::kTrim, false}}));
    EXPECT_EQ(window.confirmations, 2);
    EXPECT_EQ(ReadBytes(page), kPage);
}

// Without b no backup file is written; the backup setting reads true once the run is over.
TEST_F(RunCommandLineTest, TrimAloneRunsOnce) {
    const std::string page = Page("page.htm");
    EXPECT_EQ(Run({"-t", page}), kExitOk);
    EXPECT_EQ(view.passes.size(), 1u);
    EXPECT_FALSE(fs::exists(page + ".pbak"));
    EXPECT_TRUE(engine::Data().Settings.DoCreateBackUps);
}

// The upper-case word is accepted like the lower-case one; unattended means no questions, no
// snapshot, and the program ends with the run's status.
TEST_F(RunCommandLineTest, UnattendedFormatEndsTheProgramWithItsStatus) {
    const std::string page = Page("page.htm");
    EXPECT_EQ(Run({"-FA", page}), kExitOk);
    EXPECT_EQ(window.confirmations, 0);
    EXPECT_EQ(view.endStatus, kExitOk);
    EXPECT_EQ(view.snapshots, 0);
    EXPECT_NE(ReadBytes(page), kPage);
}

TEST_F(RunCommandLineTest, UnattendedRunThatCannotWriteEndsWithFailure) {
    const std::string page = Page("page.htm");
    // A folder where the backup should go makes the compress pass fail before the page is written.
    fs::create_directories(page + ".pbak");
    EXPECT_EQ(Run({"-ctab", page}), kExitJobFailed);
    EXPECT_EQ(view.passes.size(), 1u);  // no trim pass after a failed first pass
    EXPECT_EQ(view.endStatus, kExitJobFailed);
    EXPECT_EQ(ReadBytes(page), kPage);
}

// A path with no switch word only opens the page as a single-file job; no pass runs.
TEST_F(RunCommandLineTest, PathAloneOnlyLoadsTheFile) {
    const std::string page = Page("page.htm");
    EXPECT_EQ(Run({page}), kExitOk);
    EXPECT_EQ(view.loaded, page);
    EXPECT_TRUE(view.passes.empty());
    EXPECT_EQ(view.snapshots, 1);
    EXPECT_EQ(engine::Data().JobKind, engine::kSingleFile);
}

}  // namespace
}  // namespace formatter
