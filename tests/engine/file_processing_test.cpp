/*
 * Exercises the file-processing step and the line-file helpers beneath it: loading a page with its
 * line ends normalised, running every mode through ProcessFile, restoring from a ".pbak" backup,
 * report lines with running totals, the free-space guard, backup folder naming and mirrored paths,
 * and putting back a rewrite that was stopped midway. Each FileProcessingTest gets its own
 * temporary folder keyed by process id. ProgramDir points at its "prog" subfolder, so dump files
 * land there. A host records shown messages and the exit status instead of ending the program.
 * TearDown clears the free-space hook before deleting the folder, so a fake query set in one test
 * never reaches the next.
 */
#include "engine/file_processing.h"

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/line_files.h"
#include "engine/page_rescue.h"
#include "engine/text_routines.h"
#include "platform/file_system.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Keeps every shown message in order and stores the status passed to EndProgram. The start value
// -1 means EndProgram was never called, which the disk check relies on.
class ExitRecordingHost : public testing::RecordingHost {
  public:
    std::vector<std::string> messages;
    int exitStatus = -1;
    void ShowMessage(const std::string& text, int) override { messages.push_back(text); }
    void EndProgram(int status) override { exitStatus = status; }
};

class FileProcessingTest : public testing::EngineTest {
  protected:
    fs::path dir;
    ExitRecordingHost host;

    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps parallel test processes apart, and remove_all first clears
        // leftovers from an earlier run that stopped before TearDown.
        dir = fs::temp_directory_path() / ("vh_process_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "prog");
        // The trailing slash matters because tests build paths by plain concatenation, such as
        // ProgramDir + "0tmp_htm.htm".
        Data().ProgramDir = (dir / "prog").string() + "/";
        SetHost(&host);
    }
    void TearDown() override {
        // Resetting to nullptr restores the real free-space query after a test that installed a
        // fake one.
        SetFreeSpaceQuery(nullptr);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Parent folders are created so nested names such as "site/page.htm" work. Binary mode writes
    // "\r\n" to disk unchanged. The full path is returned for use as a job file.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Returns the raw bytes with no line-end conversion, so expectations can compare CR LF
    // exactly.
    static std::string Read(const std::string& path) {
        std::string bytes;
        platform::ReadFileBytes(path, bytes);
        return bytes;
    }
};

// CR LF, a lone CR and LF each become LF, and a missing final LF is added: "a\r\nb\rc\nd" becomes
// "a\nb\nc\nd\n". A missing file or a folder gives 0. An empty file loads with 1 and gains no LF.
TEST_F(FileProcessingTest, LoadSourceFileNormalisesLineEnds) {
    const std::string f = Write("a.htm", "a\r\nb\rc\nd");
    EXPECT_EQ(LoadSourceFile(f), 1);
    EXPECT_EQ(Data().SourceText, "a\nb\nc\nd\n");
    EXPECT_EQ(LoadSourceFile((dir / "missing.htm").string()), 0);
    EXPECT_EQ(LoadSourceFile(dir.string()), 0);  // a folder is not a readable file
    EXPECT_EQ(LoadSourceFile(Write("empty.htm", "")), 1);
    EXPECT_EQ(Data().SourceText, "");
}

TEST_F(FileProcessingTest, EveryModeFillsOutputAndWritesTheDumps) {
    const std::string f = Write("page.htm", "<html><body><p>Hello   world</p></body></html>\r\n");
    // OutputLines is cleared on each pass, so a non-empty result proves that this mode produced
    // it.
    for (int mode : {kCompress, kFormat, kTrim}) {
        Data().OutputLines.clear();
        Data().RunMode = static_cast<std::uint8_t>(mode);
        EXPECT_EQ(ProcessFile(f), 1) << mode;
        EXPECT_FALSE(Data().OutputLines.empty()) << mode;
    }
    // Both dump files appear in ProgramDir. The page itself keeps its CR LF bytes, so ProcessFile
    // does not write the result back.
    EXPECT_TRUE(fs::exists(Data().ProgramDir + "0tmp_htm.htm"));
    EXPECT_TRUE(fs::exists(Data().ProgramDir + "0tmp_nftags.htm"));
    EXPECT_EQ(Read(f), "<html><body><p>Hello   world</p></body></html>\r\n");  // caller saves
    Data().RunMode = kFormat;
    EXPECT_EQ(ProcessFile((dir / "gone.htm").string()), 0);
}

TEST_F(FileProcessingTest, RestoreCopiesTheBackupBackWithItsDate) {
    const std::string f = Write("r.htm", "changed");
    const std::string backup = Write("r.htm.pbak", "original");
    // The backup is dated 100 hours back, so a copied timestamp can be told apart from the time of
    // the restore write.
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(100);
    fs::last_write_time(backup, date);
    Data().RunMode = kRestore;
    Data().CurrentFile = f;
    EXPECT_EQ(ProcessFile(f), 1);
    EXPECT_EQ(Read(f), "original");
    EXPECT_EQ(fs::last_write_time(f), date);
    EXPECT_TRUE(fs::exists(backup));  // the backup stays
    EXPECT_EQ(Data().BackupFile, backup);

    const std::string lone = Write("lone.htm", "mine");
    Data().BackupFile = "stale";
    // With no "lone.htm.pbak" beside the page, restore returns 0 and leaves the page's bytes
    // alone.
    EXPECT_EQ(ProcessFile(lone), 0);
    EXPECT_EQ(Read(lone), "mine");
}

// Each case reports 100 bytes before and 60 after. Four cases succeed, giving totals of 4×100 =
// 400 and 4×60 = 240. Only compress shows sizes, and the Backup part appears only when backups are
// on and the file was processed: the skipped restore shows none.
TEST_F(FileProcessingTest, ReportLinesAndTotals) {
    EngineData& d = Data();
    d.CurrentFile = "/w/a.htm";
    d.BackupFile = "/w/a.htm.pbak";
    struct Case {
        int mode, result;
        bool backups;
        const char* line;
    } cases[] = {
        {kCompress, 1, false, "==> Compressed: /w/a.htm Size: 100->60 byte"},
        {kFormat, 1, true, "==> Formatted: /w/a.htm   ==> Backup: /w/a.htm.pbak"},
        {kRestore, 1, true, "==> /w/a.htm   -  RESTORED   ==> Backup: /w/a.htm.pbak"},
        {kRestore, 0, true, "==> /w/a.htm   -  skip"},
        {kTrim, 1, false, "==> Trimmed: /w/a.htm"},
        {kFormat, 0, false, "==> /w/a.htm   -  skip"},
    };
    for (const Case& c : cases) {
        d.RunMode = static_cast<std::uint8_t>(c.mode);
        d.Settings.DoCreateBackUps = c.backups;
        AddReportLine(100, 60, c.result);
        EXPECT_EQ(host.report.back(), c.line);
    }
    EXPECT_EQ(d.TotalBefore, 400);  // skipped files add nothing
    EXPECT_EQ(d.TotalAfter, 240);
}

// The saving is before minus after, as a percent of before: 2000→1500 saves 500 bytes, 25%. With
// before 0 the percent is 0 and the saving is -10. In the last case 5e18 times 100 does not fit in
// int64, yet the percent still comes out as 50.
TEST(SavingsTextTest, FiguresAndPercent) {
    EXPECT_EQ(MakeSavingsText(2000, 1500), " 2000->1500 (500 bytes, 25%)  saved ");
    EXPECT_EQ(MakeSavingsText(2000, 0), " 2000->0 (2000 bytes, 100%)  saved ");
    EXPECT_EQ(MakeSavingsText(0, 10), " 0->10 (-10 bytes, 0%)  saved ");
    const std::int64_t big = 5'000'000'000'000'000'000;
    EXPECT_EQ(MakeSavingsText(big, big / 2),
              " 5000000000000000000->2500000000000000000 (2500000000000000000 bytes, 50%)  saved ");
}

// A 1000-byte page needs at least 4000 free bytes: 4000 passes and 3999 stops. Stopping shows one
// message naming the page's folder, ends with kExitDiskFull, returns 0 and leaves OutputLines
// empty.
TEST_F(FileProcessingTest, DiskCheckStopsBelowFourTimesTheSize) {
    const std::string f = Write("k.htm", std::string(1000, 'x'));
    Data().RunMode = kFormat;
    SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(4000); });
    EXPECT_EQ(ProcessFile(f), 1);
    EXPECT_EQ(host.exitStatus, -1);
    SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(3999); });
    Data().OutputLines.clear();
    EXPECT_EQ(ProcessFile(f), 0);
    EXPECT_EQ(host.exitStatus, kExitDiskFull);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Disk full: " + dir.string() + "\r\nProgram terminated.");
    EXPECT_TRUE(Data().OutputLines.empty());
    // An empty optional means the free space is unknown, and the check passes.
    SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(); });
    EXPECT_TRUE(CheckDiskSpace(f));  // an unknown figure skips the check
}

// Backup folders are named after the job folder plus "_BAK" and two digits. With 00 to 09 taken,
// the first free name is web_BAK10. With 00 to 99 all taken, CreateBackupDir fails and shows the
// message.
TEST_F(FileProcessingTest, BackupDirectoriesAndMirroredPaths) {
    EngineData& d = Data();
    d.JobDir = (dir / "web").string() + "/";
    fs::create_directories(dir / "web");
    for (int k = 0; k < 10; ++k)
        fs::create_directories(dir / ("web_BAK0" + std::to_string(k)));
    EXPECT_EQ(FindFreeBackupDirName(), (dir / "web_BAK10").string() + "/");
    ASSERT_TRUE(CreateBackupDir());
    EXPECT_TRUE(fs::is_directory(d.BackupDir));
    // A path under JobDir keeps its relative part under BackupDir. A path outside JobDir, or one
    // escaping it through "..", maps to "".
    EXPECT_EQ(MirrorPathInBackupDir(d.JobDir + "sub/a.htm"), d.BackupDir + "sub/a.htm");
    EXPECT_EQ(MirrorPathInBackupDir((dir / "other/a.htm").string()), "");
    EXPECT_EQ(MirrorPathInBackupDir(d.JobDir + "../x.htm"), "");

    for (int k = 10; k < 100; ++k)
        fs::create_directories(dir / ("web_BAK" + std::to_string(k)));
    EXPECT_FALSE(CreateBackupDir());
    EXPECT_EQ(host.messages.back(), "Too many existing BACKUP-Directories");
}

// For a single file the backup is CurrentFile + ".pbak", and BackupFile is set to it. For a file
// list, any listed file with a backup is enough. A directory tree reports false even though
// b.htm.pbak exists.
TEST_F(FileProcessingTest, BackupExistsByJobKind) {
    EngineData& d = Data();
    const std::string a = Write("a.htm", "a");
    const std::string b = Write("b.htm", "b");
    Write("b.htm.pbak", "b");
    d.JobKind = kSingleFile;
    d.CurrentFile = a;
    EXPECT_FALSE(BackupExists());
    d.CurrentFile = b;
    EXPECT_TRUE(BackupExists());
    EXPECT_EQ(d.BackupFile, b + ".pbak");
    d.JobKind = kFileList;
    d.JobFiles = {a};
    EXPECT_FALSE(BackupExists());
    d.JobFiles = {a, b};
    EXPECT_TRUE(BackupExists());
    d.JobKind = kDirTree;
    EXPECT_FALSE(BackupExists());
}

TEST(LineFilesTest, SplitAndJoin) {
    // All three line ends split. One trailing end adds no empty line, so "a\n" is one line, while
    // inner empty lines stay. JoinLines puts the end after every line, CR LF unless another end is
    // given.
    EXPECT_EQ(SplitLines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
    EXPECT_EQ(SplitLines("a\n"), (Lines{"a"}));
    EXPECT_EQ(JoinLines(Lines{"a", ""}), "a\r\n\r\n");
    EXPECT_EQ(JoinLines(Lines{"a", ""}, "\n"), "a\n\n");
}

TEST(LineFilesTest, SavedLinesAreTheJoinedLinesWhateverTheirLengths) {
    // Lines that fill the write pieces exactly, cross them, and outgrow them.
    constexpr std::size_t kPiece = 256 * 1024;
    LineList lines;
    for (const std::size_t size : {kPiece - 2, std::size_t{0}, kPiece - 1, kPiece, kPiece + 7,
                                   std::size_t{5}, 3 * kPiece, std::size_t{1}}) {
        lines.push_back(std::string(size, static_cast<char>('a' + size % 26)));
    }
    const auto path = fs::temp_directory_path() / "line_files_saved.htm";
    for (const std::string_view end : {std::string_view("\n"), std::string_view("\r\n")}) {
        ASSERT_TRUE(
            SaveLinesToFile(path.string(), lines, false, platform::WriteKind::kOwnFile, end));
        std::string saved;
        ASSERT_TRUE(platform::ReadFileBytes(path.string(), saved));
        EXPECT_TRUE(saved == JoinLines(lines, end)) << "line end size " << end.size();
        // The file size must equal the text of all lines plus one line end per line.
        EXPECT_EQ(saved.size(), lines.Text().size() + lines.size() * end.size());
    }
    ASSERT_TRUE(SaveLinesToFile(path.string(), LineList{}, false));
    // The preset "x" shows that reading the empty file replaces the string's contents.
    std::string saved = "x";
    ASSERT_TRUE(platform::ReadFileBytes(path.string(), saved));
    EXPECT_TRUE(saved.empty());
    fs::remove(path);
}

TEST(LineFilesTest, PageLineEnds) {
    // The first CR LF or LF decides and a lone CR is passed over. With no decisive end, including
    // a final lone CR, the result is "\n".
    EXPECT_EQ(FirstLineEndOf("a\r\nb\nc"), "\r\n");
    EXPECT_EQ(FirstLineEndOf("a\nb\r\nc"), "\n");
    EXPECT_EQ(FirstLineEndOf("a\rb\r\n"), "\r\n");  // a lone CR does not decide
    EXPECT_EQ(FirstLineEndOf("a\rb\rc"), "\n");
    EXPECT_EQ(FirstLineEndOf("no end"), "\n");
    EXPECT_EQ(FirstLineEndOf("a\r"), "\n");
    EXPECT_EQ(WithLineEnds("a\r\nb\rc\n\nd", "\r\n"), "a\r\nb\r\nc\r\n\r\nd");
    EXPECT_EQ(WithLineEnds("a\r\nb\rc\n", "\n"), "a\nb\nc\n");
    // "\r\r\n" is a lone CR followed by a CR LF, so it gives two line ends.
    EXPECT_EQ(WithLineEnds("\r\r\n", "\n"), "\n\n");
}

// A run stopped while it rewrote a page in place (here: its write throws) leaves the page's
// old text in the rescue folder. The next run puts it back, unless the page was edited well
// after: then the page stays as it is and the old text stays in the folder, offered no more.
TEST_F(FileProcessingTest, AStoppedRewriteIsPutBackUnlessThePageWasEditedSince) {
    // Both passes share the setup. The hard link makes RewritesInPlace true, so
    // WriteKeepingOldBytes stores the old bytes in the rescue folder before calling the writer.
    // The writer leaves "torn" and throws, like a run killed mid-write.
    for (const bool editedSince : {false, true}) {
        SCOPED_TRACE(editedSince);
        const std::string page = Write("site/page.htm", "old text");
        fs::remove(dir / "site" / "link.htm");
        fs::create_hard_link(page, dir / "site" / "link.htm");  // rewritten in place
        ASSERT_TRUE(platform::RewritesInPlace(page));
        EXPECT_THROW(WriteKeepingOldBytes(page,
                                          [&]() -> bool {
                                              std::ofstream(page, std::ios::binary) << "torn";
                                              throw std::runtime_error("killed");
                                          }),
                     std::runtime_error);
        if (editedSince) {
            std::ofstream(page, std::ios::binary) << "edited later";
            // Moving the time five minutes forward marks the page as edited after the stopped run.
            fs::last_write_time(page, fs::last_write_time(page) + std::chrono::minutes(5));
        }
        host.messages.clear();
        // Either way exactly one message appears. Put back, the rescue folder ends empty. Edited
        // since, the old copy stays there with its ".htm" extension.
        EXPECT_TRUE(PutBackStoppedRewrite(page));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(Read(page), editedSince ? "edited later" : "old text");
        std::vector<std::string> left;
        for (const fs::directory_entry& e : fs::directory_iterator(RescueFolder()))
            left.push_back(e.path().filename().extension().string());
        EXPECT_EQ(left,
                  editedSince ? std::vector<std::string>{".htm"} : std::vector<std::string>{});
        // Offered no more: the next run leaves the page alone and says nothing.
        host.messages.clear();
        EXPECT_TRUE(PutBackStoppedRewrite(page));
        EXPECT_TRUE(host.messages.empty());
        // Clears the rescue folder so the second pass starts without the first pass's copy.
        fs::remove_all(RescueFolder());
    }
}

TEST_F(FileProcessingTest, LoadingTellsThePageLineEnd) {
    EngineData& d = Data();
    const struct {
        const char* bytes;
        std::string_view end;
    } cases[] = {{"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\n"}, {"a", "\n"}, {"", "\n"}};
    for (const auto& c : cases) {
        // The "?" preset proves that loading sets PageLineEnd every time, even for an empty file,
        // where it becomes "\n".
        d.PageLineEnd = "?";
        const std::string file = (dir / "p.htm").string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        ASSERT_EQ(LoadSourceFile(file), 1);
        EXPECT_EQ(d.PageLineEnd, c.end) << c.bytes;
    }
}

}  // namespace
}  // namespace engine
