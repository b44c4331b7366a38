// The batch driver: single-file, list and tree jobs with their protocol, backups and report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/line_files.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "tests/formatter/batch_fakes.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::BatchFixture;
using testing::kPage;
using testing::ReadBytes;

// The protocol lines that open every list job.
engine::Lines JobHeader() {
    // The four lines that open each list job's protocol, the last carrying the fake window's fixed
    // date text; tree jobs put their directory lines between the second blank and the start line,
    // so there the header is seven lines long.
    return {"", "********************************", "", "--> Started: 12.12.26 13:00"};
}

// Copies the lines from index from to the end; from must not exceed lines.size(). Tail(protocol,
// 4) skips a list job's header and leaves only the per-file lines and what follows them.
engine::Lines Tail(const engine::Lines& lines, std::size_t from) {
    return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

class BatchDriverTest : public BatchFixture {};

// No job files and no current file are set after the fixture's reset, so each of the three job
// kinds is refused before any confirmation is asked or any protocol line is written.
TEST_F(BatchDriverTest, NothingSelectedIsRefusedWithTheMessage) {
    for (std::uint8_t kind : {engine::kSingleFile, engine::kFileList, engine::kDirTree}) {
        engine::Data().JobKind = kind;
        engine::Data().RunMode = engine::kFormat;
        EXPECT_EQ(LetsGo(window).status, JobStatus::kRefused);
    }
    // One message is shown for each refused kind, and all three tests share the window; only the
    // first text is compared.
    ASSERT_EQ(window.messages.size(), 3u);
    EXPECT_EQ(window.messages[0], "Vornic HTML:\r\nNo Files selected, nothing to do ...!");
    EXPECT_EQ(window.confirmations, 0);
    EXPECT_TRUE(window.protocol.empty());
}

TEST_F(BatchDriverTest, FileListCompressWritesProtocolAndReport) {
    const std::string a = Page("a.htm");
    const std::string b = Page("b.htm", "<HTML>\r\n<BODY>\r\n  <P>x</P>\r\n</BODY>\r\n</HTML>\r\n");
    const std::string gone = SiteDir() + "gone.htm";
    const std::string originalA = ReadBytes(a);
    const auto dateA = fs::last_write_time(a);
    // A line that is already in the protocol before the job stays at its top, which is why the
    // expected lines begin with it.
    window.AppendProtocol("Files to process:");
    // The middle path was never written, so the job has to skip it and still go on to b.
    ListJob(engine::kCompress, {a, gone, b});

    const JobResult result = LetsGo(window);

    EXPECT_EQ(result.status, JobStatus::kDone);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.failed, 1);
    // The backup holds the original bytes and keeps the original's modification time.
    EXPECT_EQ(ReadBytes(a + ".pbak"), originalA);
    EXPECT_EQ(fs::last_write_time(a + ".pbak"), dateA);
    EXPECT_EQ(ReadBytes(a + ".pbak").size(), originalA.size());
    // a's size before the job comes from the original bytes, and b's from its backup. The sum of
    // the sizes before and the sum after must appear in the totals line.
    const std::int64_t a1 = static_cast<std::int64_t>(originalA.size());
    const std::int64_t a2 = engine::QueryFileSize(a);
    const std::int64_t b1 = engine::QueryFileSize(b + ".pbak");
    const std::int64_t b2 = engine::QueryFileSize(b);
    EXPECT_LT(a2, a1);
    // The working copy holds the result of the last file processed, here b, and that result is
    // what was written to the page.
    EXPECT_EQ(ReadBytes(b), ReadBytes(SnapshotPath()));
    const std::string saved = " " + std::to_string(a1 + b1) + "->" + std::to_string(a2 + b2);

    engine::Lines expected = {"Files to process:"};
    for (const std::string& line : JobHeader())
        expected.push_back(line);
    expected.push_back("==> Compressed: " + a + " Size: " + std::to_string(a1) + "->" +
                       std::to_string(a2) + " byte   ==> Backup: " + a + ".pbak");
    // A missing file gets a skip line with no backup part, yet the result counts it as failed.
    expected.push_back("==> " + gone + "   -  skip: not found");
    expected.push_back("==> Compressed: " + b + " Size: " + std::to_string(b1) + "->" +
                       std::to_string(b2) + " byte   ==> Backup: " + b + ".pbak");
    expected.push_back("--> Finished: 12.12.26 13:00");
    expected.push_back("");
    expected.push_back("Overall compressing performance: " +
                       engine::MakeSavingsText(a1 + b1, a2 + b2));
    expected.push_back("");
    expected.push_back("Job done...");
    // A list job saves its report in the program folder.
    expected.push_back("Report saved ==> " + tmp.Dir() + "report.txt");
    EXPECT_EQ(window.protocol, expected);
    // Index 10 is the totals line: one pre-job line, four header lines, three file lines, the
    // finish line and a blank come before it.
    EXPECT_NE(window.protocol[10].find(saved), std::string::npos);

    // The report file holds every protocol line except its own "Report saved" line, joined into
    // one text.
    expected.pop_back();
    EXPECT_EQ(ReadBytes(tmp.Dir() + "report.txt"), engine::JoinLines(expected));
    EXPECT_TRUE(engine::Data().OutputLines.empty());
    EXPECT_FALSE(window.panelEnabled);  // the calling command enables it again
}

TEST_F(BatchDriverTest, RestoreListCopiesBackupsBackAndSkipsTheRest) {
    const std::string a = Page("a.htm", "<HTML>changed</HTML>\r\n");
    tmp.Write("site/a.htm.pbak", "<HTML>original</HTML>\r\n");
    const std::string b = Page("b.htm", "<HTML>no backup</HTML>\r\n");
    ListJob(engine::kRestore, {a, b});

    EXPECT_EQ(LetsGo(window).status, JobStatus::kDone);

    EXPECT_EQ(ReadBytes(a), "<HTML>original</HTML>\r\n");
    EXPECT_EQ(ReadBytes(b), "<HTML>no backup</HTML>\r\n");
    // A restore never creates a backup for a file that has none.
    EXPECT_FALSE(fs::exists(b + ".pbak"));
    const engine::Lines lines = Tail(window.protocol, 4);
    EXPECT_EQ(lines[0], "==> " + a + "   -  RESTORED   ==> Backup: " + a + ".pbak");
    EXPECT_EQ(lines[1], "==> " + b + "   -  skip: no backup found (" + b + ".pbak)");
    EXPECT_EQ(lines[2], "--> Finished: 12.12.26 13:00");
}

TEST_F(BatchDriverTest, CancelInTheConfirmationIsLoggedAndTouchesNothing) {
    const std::string a = Page("a.htm");
    ListJob(engine::kFormat, {a});
    window.confirmAnswer = false;
    EXPECT_EQ(LetsGo(window).status, JobStatus::kCancelled);
    // Cancelling writes only the cancel line; no header is written and no file is touched.
    EXPECT_EQ(window.protocol, engine::Lines{"--> canceled ..."});
    EXPECT_EQ(ReadBytes(a), kPage);
    EXPECT_FALSE(fs::exists(a + ".pbak"));
}

TEST_F(BatchDriverTest, UserBreakAnsweredYesStopsBeforeWritingAnything) {
    const std::string a = Page("a.htm");
    const std::string b = Page("b.htm");
    tmp.Write("report.txt", "old report");
    ListJob(engine::kFormat, {a, b});
    // The hook runs inside the job at the moment the status line names a, so the break request
    // arrives while a is being processed.
    window.onStatus = [&](const std::string& text) {
        if (text == "Processing: " + a) engine::Data().UserBreak = true;
    };
    // With the scripted answer 6, the driver ends the job as aborted.
    window.answers = {6};

    EXPECT_EQ(LetsGo(window).status, JobStatus::kAborted);

    EXPECT_EQ(window.questions,
              std::vector<std::string>{"Vornic HTML - USER BREAK:\r\n Stop processing files?"});
    // After the header come only a blank and the abort line, so a has no result line and b is
    // never reached.
    EXPECT_EQ(Tail(window.protocol, 4), (engine::Lines{"", "==> aborted: USER BREAK ..."}));
    EXPECT_EQ(ReadBytes(a), kPage);
    EXPECT_EQ(ReadBytes(b), kPage);
    // An aborted job does not overwrite an existing report.
    EXPECT_EQ(ReadBytes(tmp.Dir() + "report.txt"), "old report");
}

TEST_F(BatchDriverTest, UserBreakAnsweredNoFinishesTheFileAndGoesOn) {
    const std::string a = Page("a.htm");
    const std::string b = Page("b.htm");
    ListJob(engine::kFormat, {a, b});
    window.onStatus = [&](const std::string& text) {
        if (text == "Processing: " + a) engine::Data().UserBreak = true;
    };
    // With the scripted answer 7, the driver finishes the current file and processes the rest.
    window.answers = {7};

    EXPECT_EQ(LetsGo(window).status, JobStatus::kDone);

    EXPECT_EQ(window.questions.size(), 1u);
    // The driver clears the break request once it has been answered, so it does not stop the next
    // file as well.
    EXPECT_FALSE(engine::Data().UserBreak);
    EXPECT_NE(ReadBytes(a), kPage);
    EXPECT_NE(ReadBytes(b), kPage);
    EXPECT_EQ(window.protocol[4], "==> Formatted: " + a + "   ==> Backup: " + a + ".pbak");
    EXPECT_EQ(window.protocol.back(), "Report saved ==> " + tmp.Dir() + "report.txt");
}

TEST_F(BatchDriverTest, TreeJobsMakeNumberedBackupFoldersWithMirroredPaths) {
    const std::string top = Page("top.htm");
    const std::string deep = Page("sub/deep/page.htm");
    engine::EngineData& d = engine::Data();
    // The same tree job runs twice. Each run makes the next numbered backup folder beside the site
    // folder and mirrors the page paths under it.
    for (const char* expectedDir : {"site_BAK00/", "site_BAK01/"}) {
        window.protocol.clear();
        d.RunMode = engine::kFormat;
        d.JobKind = engine::kDirTree;
        d.JobDir = SiteDir();
        d.JobFiles = {top, deep};
        const std::string backupDir = tmp.Dir() + expectedDir;

        ASSERT_EQ(LetsGo(window).status, JobStatus::kDone);

        // The driver records the folder it made in BackupDir.
        EXPECT_EQ(d.BackupDir, backupDir);
        EXPECT_TRUE(fs::is_regular_file(backupDir + "top.htm"));
        EXPECT_TRUE(fs::is_regular_file(backupDir + "sub/deep/page.htm"));
        const engine::Lines head(window.protocol.begin(), window.protocol.begin() + 7);
        EXPECT_EQ(head,
                  (engine::Lines{"", "********************************", "",
                                 "Source-Directory: " + SiteDir(), "Backup-Directory: " + backupDir,
                                 "", "--> Started: 12.12.26 13:00"}));
        // Index 8 is the second file, since tree lines follow JobFiles order after the seven
        // header lines.
        EXPECT_EQ(window.protocol[8],
                  "==> Formatted: " + deep + "   ==> Backup: " + backupDir + "sub/deep/page.htm");
        // A tree job with backups saves its report inside that run's backup folder.
        EXPECT_EQ(window.protocol.back(), "Report saved ==> " + backupDir + "report.txt");
        EXPECT_TRUE(fs::is_regular_file(backupDir + "report.txt"));
    }
    // The first backups hold the original pages, the second ones the formatted pages.
    EXPECT_EQ(ReadBytes(tmp.Dir() + "site_BAK00/sub/deep/page.htm"), kPage);
    // The second backup was taken after the first formatting. Its equality with the current page
    // also shows that the second formatting left the page unchanged.
    EXPECT_EQ(ReadBytes(tmp.Dir() + "site_BAK01/sub/deep/page.htm"), ReadBytes(deep));
}

// With backups off, no backup folder is made, the header says so, and the report goes to the
// program folder.
TEST_F(BatchDriverTest, TreeJobWithoutBackupsReportsToTheProgramFolder) {
    const std::string top = Page("top.htm");
    engine::EngineData& d = engine::Data();
    d.Settings.DoCreateBackUps = false;
    // The driver must clear this value rather than reuse it; the emptiness check below depends on
    // that.
    d.BackupDir = tmp.Dir() + "stale_BAK00/";  // left over from an earlier job
    d.RunMode = engine::kTrim;
    d.JobKind = engine::kDirTree;
    d.JobDir = SiteDir();
    d.JobFiles = {top};

    ASSERT_EQ(LetsGo(window).status, JobStatus::kDone);

    EXPECT_TRUE(d.BackupDir.empty());
    EXPECT_FALSE(fs::exists(tmp.Dir() + "site_BAK00"));
    EXPECT_EQ(window.protocol[4], "Backup-Directory: (no backups)");
    // Without a backup, the result line has no backup part.
    EXPECT_EQ(window.protocol[7], "==> Trimmed: " + top);
    EXPECT_EQ(window.protocol.back(), "Report saved ==> " + tmp.Dir() + "report.txt");
    EXPECT_TRUE(fs::is_regular_file(tmp.Dir() + "report.txt"));
}

// A page whose own stylesheets keep all of it as written is left as it was, and its protocol
// line (and the status line of a single file) says why; a tree job reads the sheets of each
// page as HTML reads them, a link in a comment naming none.
TEST_F(BatchDriverTest, APageItsStylesheetsKeepWholeSaysSoInItsLines) {
    // The suffix added to a kept page's protocol line and to the single-file status text.
    const std::string note =
        "   (kept as written: the page's stylesheets keep its whitespace everywhere)";
    // all.css keeps whitespace on the whole body; k.css keeps it only for elements of class k.
    Page("all.css", "body { white-space: pre-wrap }");
    Page("k.css", ".k { white-space: pre }");
    const std::string shown = "<div class=k>a   b</div>\n<p>c   d</p>";
    const std::string body = shown + "</body></html>\n";
    const std::string whole = Page("sub/whole.htm",
                                   "<html><head><style>*{white-space:pre}</style>"
                                   "</head><body>" +
                                       body);
    // A page linking all.css is kept whole through the linked sheet alone.
    const std::string linked =
        Page("linked.htm", "<html><head><link rel=stylesheet href=all.css></head><body>" + body);
    // The link inside the comment must be ignored. Only k.css applies, so only the k div keeps its
    // blanks and the page gets no note.
    const std::string part = Page("part.htm",
                                  "<html><head><!-- <link rel=stylesheet href=all.css> --><link "
                                  "rel=stylesheet href=k.css></head><body>" +
                                      body);
    const std::string originalWhole = ReadBytes(whole);
    engine::EngineData& d = engine::Data();
    d.Settings.DoCreateBackUps = false;
    // Each run mode is tried on the same three pages. Since the whole page is left as it was, each
    // round starts from its original bytes.
    for (const std::uint8_t mode : {engine::kFormat, engine::kCompress, engine::kTrim}) {
        window.protocol.clear();
        d.RunMode = mode;
        d.JobKind = engine::kDirTree;
        d.JobDir = SiteDir();
        d.JobFiles = {whole, linked, part};
        ASSERT_EQ(LetsGo(window).status, JobStatus::kDone);
        EXPECT_EQ(ReadBytes(whole), originalWhole);
        EXPECT_NE(ReadBytes(linked).find(shown), std::string::npos);
        EXPECT_NE(ReadBytes(part).find("a   b"), std::string::npos);
        // The run of blanks in the paragraph is only checked for removal in the format and
        // compress modes.
        if (mode != engine::kTrim) {
            EXPECT_EQ(ReadBytes(part).find("c   d"), std::string::npos);
        }
        const std::pair<std::string, bool> lines[] = {{whole, true}, {linked, true}, {part, false}};
        for (std::size_t i = 0; i < 3; ++i) {
            // Tree protocol lines for files start at index 7, after the seven header lines.
            const std::string& line = window.protocol[7 + i];
            EXPECT_NE(line.find(lines[i].first), std::string::npos) << line;
            EXPECT_EQ(line.ends_with(note), lines[i].second) << line;
        }
    }
    // A single-file job on the kept page puts the same note at the end of the status line.
    d.RunMode = engine::kFormat;
    d.JobKind = engine::kSingleFile;
    d.CurrentFile = whole;
    ASSERT_EQ(LetsGo(window).status, JobStatus::kDone);
    EXPECT_EQ(window.status, "Formatted and saved: " + whole + note);
}

TEST_F(BatchDriverTest, FileWithoutPossibleBackupIsNotProcessedAndTheBatchGoesOn) {
    const std::string a = Page("a.htm");
    const std::string b = Page("b.htm");
    // A directory sitting at the backup name makes the backup fail, so a is counted as failed and
    // left as it was.
    fs::create_directories(a + ".pbak");  // a folder where the backup file should go
    ListJob(engine::kFormat, {a, b});

    const JobResult result = LetsGo(window);

    EXPECT_EQ(result.status, JobStatus::kDone);
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(ReadBytes(a), kPage);
    EXPECT_NE(ReadBytes(b), kPage);
    EXPECT_EQ(window.protocol[4],
              "==> ERROR: " + a + "   -  Backup failed (" + a + ".pbak), file not processed");
    EXPECT_EQ(window.protocol[5], "==> Formatted: " + b + "   ==> Backup: " + b + ".pbak");
}

TEST_F(BatchDriverTest, FailedWriteGivesAnErrorLineAndNoSavedText) {
    const std::string a = Page("a.htm");
    // A directory at the working copy's path makes the write fail. The error line carries the
    // system's reason text.
    fs::create_directories(SnapshotPath());  // the working copy cannot be written
    ListJob(engine::kCompress, {a});
    engine::Data().Settings.DoCreateBackUps = false;

    const JobResult result = LetsGo(window);

    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.written, 0);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(ReadBytes(a), kPage);
    EXPECT_EQ(window.protocol[4], "==> ERROR: " + a + "   -  the working copy " + SnapshotPath() +
                                      " could not be written: Is a directory");
    // No status text may claim a save after a failed write.
    for (const std::string& text : window.statusHistory)
        EXPECT_EQ(text.find("saved"), std::string::npos) << text;
    // Nothing was added to the totals.
    EXPECT_EQ(window.protocol[7],
              "Overall compressing performance: " + engine::MakeSavingsText(0, 0));
}

TEST_F(BatchDriverTest, ReportThatCannotBeSavedIsAnErrorLine) {
    const std::string a = Page("a.htm");
    // A directory at the report path makes saving the report fail. The job still ends as done,
    // with an error line in place of "Report saved".
    fs::create_directories(tmp.Dir() + "report.txt");
    ListJob(engine::kTrim, {a});
    EXPECT_EQ(LetsGo(window).status, JobStatus::kDone);
    EXPECT_EQ(window.protocol.back(),
              "--> ERROR: Report could not be saved: " + tmp.Dir() + "report.txt");
}

TEST_F(BatchDriverTest, DiskFullEndsTheJobAtOnce) {
    const std::string a = Page("a.htm");
    const std::string b = Page("b.htm");
    ListJob(engine::kFormat, {a, b});
    // Reporting a single free byte makes the disk check end the job. TearDown removes this query
    // so later tests see the real free space.
    engine::SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(1); });

    EXPECT_EQ(LetsGo(window).status, JobStatus::kEnded);

    EXPECT_EQ(window.endStatus, engine::kExitDiskFull);
    // Exactly one message is shown, and neither the second page, its backup nor a report is
    // written.
    EXPECT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(b), kPage);
    EXPECT_FALSE(fs::exists(b + ".pbak"));
    EXPECT_FALSE(fs::exists(tmp.Dir() + "report.txt"));
}

class SingleFileJobTest : public BatchFixture {
  protected:
    // Writes one.htm with the test page and sets up a single-file job on it; returns the page's
    // path.
    std::string SingleJob(std::uint8_t mode) {
        const std::string file = Page("one.htm");
        engine::EngineData& d = engine::Data();
        d.RunMode = mode;
        d.JobKind = engine::kSingleFile;
        d.CurrentFile = file;
        return file;
    }
};

TEST_F(SingleFileJobTest, CompressSavesReloadsAndShowsTheSavings) {
    const std::string file = SingleJob(engine::kCompress);
    const std::int64_t before = engine::QueryFileSize(file);

    const JobResult result = LetsGo(window);

    EXPECT_TRUE(result.Succeeded());
    // A single-file job asks for confirmation exactly once unless the run is unattended.
    EXPECT_EQ(window.confirmations, 1);
    EXPECT_EQ(ReadBytes(file + ".pbak"), kPage);
    EXPECT_EQ(ReadBytes(file), ReadBytes(SnapshotPath()));
    // After saving, the page is loaded into the editor again and marked unmodified.
    EXPECT_EQ(window.editorFile, file);
    EXPECT_FALSE(window.editorModified);
    EXPECT_GE(window.buttonStateCalls, 1);
    EXPECT_EQ(window.status, "Compressed and saved: " + file + "   Size: " +
                                 engine::MakeSavingsText(before, engine::QueryFileSize(file)));
    // Single-file jobs report through the status line and messages only, never the protocol.
    EXPECT_TRUE(window.protocol.empty());
}

// A refusing answer is scripted, yet the file still changes and no confirmation is counted, so an
// unattended run never asks.
TEST_F(SingleFileJobTest, UnattendedRunSkipsTheConfirmation) {
    const std::string file = SingleJob(engine::kFormat);
    engine::Data().CmdLineState = engine::CmdLineStates::kUnattended;
    window.confirmAnswer = false;
    EXPECT_TRUE(LetsGo(window).Succeeded());
    EXPECT_EQ(window.confirmations, 0);
    EXPECT_NE(ReadBytes(file), kPage);
}

TEST_F(SingleFileJobTest, CancelReturnsSilently) {
    const std::string file = SingleJob(engine::kFormat);
    window.confirmAnswer = false;
    // The editor's file is set beforehand to show that a cancelled job leaves the editor alone.
    window.editorFile = file;
    EXPECT_EQ(LetsGo(window).status, JobStatus::kCancelled);
    EXPECT_EQ(window.editorFile, file);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(ReadBytes(file), kPage);
}

TEST_F(SingleFileJobTest, BackupThatCannotBeMadeLeavesTheFileUnprocessed) {
    const std::string file = SingleJob(engine::kFormat);
    // A directory at the backup name makes the backup impossible.
    fs::create_directories(file + ".pbak");

    const JobResult result = LetsGo(window);

    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(ReadBytes(file), kPage);
    ASSERT_EQ(window.messages.size(), 1u);
    // The failed backup is reported through a message of kind 1.
    EXPECT_EQ(window.messageKinds[0], 1);
    EXPECT_NE(window.messages[0].find("Backup could not be made"), std::string::npos);
    EXPECT_EQ(window.editorFile, file);  // the editor shows the file again
}

// Whether another process could take the lock of the file now (flock, without waiting).
bool FreeForAnotherProcess(const std::string& path) {
    // The check runs in a forked child because a flock lock held by this process would not block
    // its own open. The child opens the file separately, tries an exclusive lock without waiting
    // and reports through its exit code, so 0 means the lock was free. Using _exit keeps the child
    // from running the test framework's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// While a message waits for the user, other runs may go on with other pages: the working files
// are let go of, the page is not.
TEST_F(SingleFileJobTest, AMessageHoldsThePageButNotTheWorkingFiles) {
    const std::string file = SingleJob(engine::kFormat);
    fs::create_directories(file + ".pbak");
    int shown = 0;
    window.onMessage = [&](const std::string&) {
        ++shown;
        // While the message is open, the program folder's work lock must be free for another run,
        // but the page itself must still be locked.
        EXPECT_TRUE(FreeForAnotherProcess(engine::Data().ProgramDir + engine::kWorkLockName));
        EXPECT_FALSE(FreeForAnotherProcess(file));
    };
    EXPECT_FALSE(LetsGo(window).Succeeded());
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleFileJobTest, FailedSaveIsAnErrorNotASavedText) {
    const std::string file = SingleJob(engine::kCompress);
    fs::create_directories(SnapshotPath());

    const JobResult result = LetsGo(window);

    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(ReadBytes(file), kPage);
    ASSERT_EQ(window.messages.size(), 1u);
    // The message states the page was not saved, and the status line shows no size result.
    EXPECT_NE(window.messages[0].find("not saved"), std::string::npos);
    for (const std::string& text : window.statusHistory)
        EXPECT_EQ(text.find("saved"), std::string::npos) << text;
    EXPECT_EQ(window.status.find("Size:"), std::string::npos);
}

TEST_F(SingleFileJobTest, VanishedFileIsReportedAsNotProcessed) {
    const std::string file = SingleJob(engine::kTrim);
    fs::remove(file);
    EXPECT_FALSE(LetsGo(window).Succeeded());
    ASSERT_EQ(window.messages.size(), 1u);
    // A file removed after the job was set up fails with this exact message instead of a disk or
    // write error.
    EXPECT_EQ(window.messages[0], "File could not be processed:\r\n" + file);
}

// Files a job must not touch: a write-protected page, a backup name that is a link planted in
// the folder, a page on a disk that is full.
TEST_F(SingleFileJobTest, WriteProtectedPageIsRefusedBeforeAnythingIsTouched) {
    const std::string file = SingleJob(engine::kFormat);
    // Only the owner may read; the job must refuse the page before making a backup.
    fs::permissions(file, fs::perms::owner_read);
    const JobResult result = LetsGo(window);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(ReadBytes(file), kPage);
    EXPECT_FALSE(fs::exists(file + ".pbak"));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0],
              "The file is write-protected:\r\n" + file + "\r\n\r\nThe file was not processed.");
}

TEST_F(SingleFileJobTest, BackupNeverWritesThroughALinkPlantedAtItsName) {
    const std::string file = SingleJob(engine::kFormat);
    const std::string victim = tmp.Write("victim.txt", "secret");
    // Symbolic links at both the backup name and the working copy name point to another file. The
    // job must replace the links with regular files and leave the target's bytes as they were.
    fs::create_symlink(victim, file + ".pbak");
    fs::create_symlink(victim, SnapshotPath());
    EXPECT_TRUE(LetsGo(window).Succeeded());
    EXPECT_EQ(ReadBytes(victim), "secret");
    EXPECT_FALSE(fs::is_symlink(file + ".pbak"));
    EXPECT_EQ(ReadBytes(file + ".pbak"), kPage);
    EXPECT_FALSE(fs::is_symlink(SnapshotPath()));
}

// When the page itself is named through a link, the link stays a link and the formatted text lands
// in its target.
TEST_F(SingleFileJobTest, PageNamedThroughALinkIsWrittenThroughIt) {
    const std::string real = Page("real.htm");
    const std::string link = SiteDir() + "link.htm";
    fs::create_symlink(real, link);
    engine::Data().RunMode = engine::kFormat;
    engine::Data().JobKind = engine::kSingleFile;
    engine::Data().CurrentFile = link;
    EXPECT_TRUE(LetsGo(window).Succeeded());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadBytes(real), kPage);
}

// A disk that fills while the result or the backup is written ends the program as the disk
// check does, and the page stays as it was.
TEST_F(SingleFileJobTest, FullDiskEndsTheProgramAndLeavesThePage) {
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup);
        // SingleJob rewrites the page with the test text on each round.
        const std::string file = SingleJob(engine::kFormat);
        engine::Data().Settings.DoCreateBackUps = backup;
        // The window is shared by both rounds. Clearing the messages and setting endStatus back to
        // -1 keeps the first round's ending from making the second job end before it starts.
        window.messages.clear();
        window.endStatus = -1;
        // Sets a write limit of 100 in the platform layer for this job, and lifts it right after
        // so later jobs and checks are unaffected.
        platform::FailWritesBeyondForTests(100);
        const JobResult result = LetsGo(window);
        platform::FailWritesBeyondForTests(std::nullopt);
        EXPECT_EQ(result.status, JobStatus::kEnded);
        EXPECT_EQ(window.endStatus, engine::kExitDiskFull);
        EXPECT_EQ(ReadBytes(file), kPage);
        EXPECT_FALSE(fs::exists(file + ".pbak"));
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_NE(window.messages[0].find("Disk full: "), std::string::npos) << window.messages[0];
    }
}

// The link pointing inside the tree is processed and logged under the link's name. The link
// pointing outside is skipped without counting as failed. The read-only page is the single
// failure.
TEST_F(BatchDriverTest, ListAndTreeJobsSkipWhatTheyMustNotTouch) {
    const std::string locked = Page("locked.htm");
    fs::permissions(locked, fs::perms::owner_read);
    const std::string outside = tmp.Write("elsewhere/page.htm", kPage);
    const std::string link = SiteDir() + "link.htm";
    fs::create_symlink(outside, link);
    const std::string inside = Page("inside.htm");
    const std::string innerLink = SiteDir() + "inner.htm";
    fs::create_symlink(inside, innerLink);
    engine::EngineData& d = engine::Data();
    d.Settings.DoCreateBackUps = false;
    d.RunMode = engine::kFormat;
    d.JobKind = engine::kDirTree;
    d.JobDir = SiteDir();
    d.JobFiles = {innerLink, link, locked};

    const JobResult result = LetsGo(window);

    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_NE(ReadBytes(inside), kPage);
    EXPECT_EQ(ReadBytes(outside), kPage);
    EXPECT_EQ(ReadBytes(locked), kPage);
    EXPECT_EQ(window.protocol[7], "==> Formatted: " + innerLink);
    EXPECT_EQ(window.protocol[8], "==> " + link + "   -  skip: a link to a file outside the tree");
    EXPECT_EQ(window.protocol[9],
              "==> ERROR: " + locked + "   -  write-protected, file not processed");
}

TEST_F(BatchDriverTest, EndingProgramRunsNoJobAndSaysNothingMore) {
    const std::string a = Page("a.htm");
    ListJob(engine::kFormat, {a});
    // Any endStatus of 0 or more makes the fake report that the program is ending, so the job ends
    // at once without messages.
    window.endStatus = 1;
    EXPECT_EQ(LetsGo(window).status, JobStatus::kEnded);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(ReadBytes(a), kPage);
}

TEST(ProtocolLines, EveryLineBreakStartsALine) {
    // Each CR-LF, LF or CR ends a line. A break at either end yields an empty line there, and an
    // empty text is one empty line.
    EXPECT_EQ(ProtocolLinesOf("\r\n**\r\n"), (engine::Lines{"", "**", ""}));
    EXPECT_EQ(ProtocolLinesOf("a\nb\rc"), (engine::Lines{"a", "b", "c"}));
    EXPECT_EQ(ProtocolLinesOf(""), engine::Lines{""});
}

}  // namespace
}  // namespace formatter
