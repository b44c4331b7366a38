#include "formatter/batch_driver.h"

#include <filesystem>

#include "engine/file_collection.h"
#include "engine/file_processing.h"
#include "engine/line_files.h"
#include "engine/line_output.h"
#include "engine/page_rescue.h"
#include "engine/settings_storage.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "platform/directory.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

namespace formatter {

namespace {

using engine::Data;
using engine::EngineData;
namespace fs = std::filesystem;

constexpr std::string_view kStars = "\r\n********************************\r\n";
constexpr std::string_view kNothingSelected =
    "Vornic HTML:\r\nNo Files selected, nothing to do ...!";
constexpr std::string_view kUserBreakQuestion =
    "Vornic HTML - USER BREAK:\r\n Stop processing files?";

bool JobHasFiles() {
    const EngineData& d = Data();
    if (d.JobKind == engine::kSingleFile) return !d.CurrentFile.empty();
    if (d.JobKind == engine::kFileList || d.JobKind == engine::kDirTree) return !d.JobFiles.empty();
    return false;
}

bool BackupWanted() {
    const EngineData& d = Data();
    return d.Settings.DoCreateBackUps && d.RunMode != engine::kRestore;
}

// The engine's "... and saved" status, shown once the file really is saved; a single file's
// says why the page stayed as it was when its stylesheets keep all of it.
void ShowSavedStatus(const std::string& file) {
    const std::string note =
        Data().JobKind == engine::kSingleFile ? engine::WholePageKeptNote() : "";
    switch (Data().RunMode) {
        case engine::kCompress:
            engine::ShowStatusLine("Compressed and saved: " + file + note);
            break;
        case engine::kFormat:
            engine::ShowStatusLine("Formatted and saved: " + file + note);
            break;
        case engine::kTrim:
            engine::ShowStatusLine("Trimmed and saved: " + file + note);
            break;
        default:
            break;
    }
}

// Copies the file to its backup: beside it (name + BackupExt), or in a tree job to the same
// place below BackupDir. Sets BackupFile. False when no backup could be made.
bool MakeBackup(const std::string& file) {
    EngineData& d = Data();
    const bool tree = d.JobKind == engine::kDirTree;
    d.BackupFile = tree ? engine::MirrorPathInBackupDir(file)
                        : engine::MakeBackupName(file, d.Settings.BackupExt);
    if (d.BackupFile.empty()) return false;
    if (tree) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(d.BackupFile).parent_path(), ec);
        if (ec) return false;
    }
    // Only those who may read the page may read its backup, and it is its owner's to restore.
    return engine::CopyFileKeepDate(
        file, d.BackupFile,
        {.mode = platform::PermissionBits(file), .soleWriter = true, .ownerOf = file});
}

// A page that exists but may not be written is refused before anything is touched.
bool IsWriteProtected(const std::string& file) {
    return platform::IsRegularFile(file) && !platform::MayWrite(file);
}

// ProcessFile; the page's text is let go of once the result is made, so that a large page is
// not held twice while the result is written.
int ProcessAndLetGoOfSource(const std::string& file) {
    const int result = engine::ProcessFile(file);
    std::string().swap(Data().SourceText);
    return result;
}

// Why a file of a list or tree job was not processed, for its protocol line.
std::string SkipReason(const std::string& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return "not found";
    if (!fs::is_regular_file(status)) return "not a file";
    const EngineData& d = Data();
    if (d.RunMode == engine::kRestore && !platform::IsRegularFile(d.BackupFile))
        return "no backup found (" + d.BackupFile + ")";
    if (!platform::IsReadable(file)) return "could not be read";
    return "could not be read or is too large";
}

// A write that failed for want of space ends the program as the disk check does, naming the
// folder that is full.
bool EndsForFullDisk(const std::string& file) {
    if (!platform::LastErrorWasDiskFull()) return false;
    engine::EndForFullDisk(file);
    return true;
}

// What a write of the output came to: empty on success, else what failed; ended when a full
// disk ended the program.
struct Written {
    std::string failure;
    bool ended = false;
};

// Saves OutputLines to the snapshot and over the file, with the page's own line ends.
Written WriteOutput(const std::string& file) {
    const engine::LineList& out = Data().OutputLines;
    const std::string_view lineEnd = Data().PageLineEnd;
    if (!engine::SaveLinesToFile(SnapshotPath(), out, false, platform::WriteKind::kOwnFile,
                                 lineEnd)) {
        Written written{"the working copy " + SnapshotPath() +
                        " could not be written: " + platform::LastErrorText()};
        written.ended = EndsForFullDisk(SnapshotPath());
        return written;
    }
    Written written{engine::WriteKeepingOldBytes(file, [&] {
        return engine::SaveLinesToFile(
            file, out, {.kind = platform::WriteKind::kUserFile, .soleWriter = true}, lineEnd);
    })};
    written.ended = !written.failure.empty() && EndsForFullDisk(file);
    return written;
}

// The status line after a list or tree job: how many of its files were done.
std::string JobStatusText(const char* what, int done, std::size_t count) {
    static constexpr const char* kVerbs[] = {"processed", "compressed", "formatted", "restored",
                                             "trimmed"};
    const std::uint8_t mode = Data().RunMode;
    return std::string(what) + std::to_string(done) + " of " + std::to_string(count) +
           (count == 1 ? " file " : " files ") + kVerbs[mode < std::size(kVerbs) ? mode : 0];
}

std::function<void()> WaitingMessage(const std::string& file) {
    return [file] { engine::ShowStatusLine("Waiting for another run on: " + file); };
}

class BatchJob {
  public:
    explicit BatchJob(BatchView& view) : view_(view) {}

    JobResult Run() {
        EngineData& d = Data();
        if (!JobHasFiles()) {
            engine::Host().ShowMessage(std::string(kNothingSelected), 0);
            return result_;
        }
        d.TotalBefore = 0;
        d.TotalAfter = 0;
        d.UserBreak = false;
        d.BackupDir.clear();
        // A program already ending (no style at start) has said so once.
        if (view_.ProgramEnding()) return Finish(JobStatus::kEnded);
        if (engine::LoadStyle(d.Settings.StyleName) == 0) return Finish(JobStatus::kEnded);
        const JobResult result = d.JobKind == engine::kSingleFile ? RunSingleFile() : RunFileList();
        if (result.status == JobStatus::kDone) {
            d.OutputLines.clear();
            if (d.JobKind == engine::kSingleFile) view_.SetEditorModified(false);
            view_.SetButtonState();
        }
        return result;
    }

  private:
    enum class Step { kNext, kAbort, kEnd };

    JobResult Finish(JobStatus status) {
        result_.status = status;
        return result_;
    }

    void ClearForRun() {
        view_.PanelState(false);
        view_.ClearEditor();
    }

    JobResult RunSingleFile() {
        EngineData& d = Data();
        if (d.CmdLineState != engine::CmdLineStates::kUnattended && !view_.ConfirmRun())
            return Finish(JobStatus::kCancelled);
        ClearForRun();
        const std::string file = d.CurrentFile;
        PageTurn turn = TakeTurnOn(file, WaitingMessage(file));
        const std::int64_t before = engine::QueryFileSize(file);
        // A message waits for the user: other runs need not wait with it for the working files.
        const auto tell = [&turn](const std::string& text) {
            turn.work = platform::FileLock();
            engine::Host().ShowMessage(text, 1);
        };
        if (!turn.ready) {
            ++result_.failed;
        } else if (IsWriteProtected(file)) {
            ++result_.failed;
            tell("The file is write-protected:\r\n" + file + "\r\n\r\nThe file was not processed.");
        } else if (BackupWanted() && platform::IsRegularFile(file) && !MakeBackup(file)) {
            if (EndsForFullDisk(d.BackupFile)) return Finish(JobStatus::kEnded);
            ++result_.failed;
            tell("Backup could not be made:\r\n" + d.BackupFile +
                 "\r\n\r\nThe file was not processed.");
        } else if (ProcessAndLetGoOfSource(file) == 0) {
            if (view_.ProgramEnding()) return Finish(JobStatus::kEnded);
            ++result_.failed;
            tell("File could not be processed:\r\n" + file);
        } else if (d.RunMode == engine::kRestore) {
            ++result_.written;  // the backup was copied back; there is no output to write
        } else if (const Written w = WriteOutput(file); !w.failure.empty()) {
            if (w.ended) return Finish(JobStatus::kEnded);
            ++result_.failed;
            tell("The result was not saved to:\r\n" + file + "\r\n(" + w.failure +
                 "); the file is unchanged.");
        } else {
            ++result_.written;
            ShowSavedStatus(file);
        }
        view_.LoadEditor(file);
        if (result_.written > 0 && d.RunMode == engine::kCompress) {
            const std::int64_t after = engine::QueryFileSize(file);
            view_.AppendStatusLine("  Size: " + engine::MakeSavingsText(before, after));
        }
        return Finish(JobStatus::kDone);
    }

    JobResult RunFileList() {
        EngineData& d = Data();
        const bool tree = d.JobKind == engine::kDirTree;
        if (!view_.ConfirmRun()) {
            view_.AppendProtocol("--> canceled ...");
            return Finish(JobStatus::kCancelled);
        }
        if (tree && d.Settings.DoCreateBackUps && !engine::CreateBackupDir()) {
            view_.AppendProtocol("--> ERROR: Creating backup directory failed ...");
            view_.AppendProtocol("--> aborted ...");
            return Finish(JobStatus::kAborted);
        }
        if (!tree) ClearForRun();
        engine::InitProgressBar(1, static_cast<int>(d.JobFiles.size()) - 1);
        view_.AppendProtocol(std::string(kStars));
        if (tree) {
            view_.AppendProtocol("Source-Directory: " + d.JobDir);
            view_.AppendProtocol("Backup-Directory: " +
                                 (d.BackupDir.empty() ? std::string("(no backups)") : d.BackupDir) +
                                 "\r\n");
        }
        view_.AppendProtocol("--> Started: " + view_.DateTimeText());
        if (tree) ClearForRun();
        // The list may not change under the loop: a copy keeps the files of this job.
        const engine::Lines files = d.JobFiles;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Step step = RunListFile(files[i]);
            if (step == Step::kEnd) return Finish(JobStatus::kEnded);
            if (step == Step::kAbort) {
                engine::ShowStatusLine(JobStatusText("Stopped: ", result_.written, files.size()));
                return Finish(JobStatus::kAborted);
            }
            engine::SetProgressPos(1, static_cast<int>(i));
        }
        engine::SetProgressPos(1, 0);
        view_.AppendProtocol("--> Finished: " + view_.DateTimeText());
        if (d.RunMode == engine::kCompress) {
            view_.AppendProtocol("\r\nOverall compressing performance: " +
                                 engine::MakeSavingsText(d.TotalBefore, d.TotalAfter));
        }
        view_.AppendProtocol("\r\nJob done...");
        SaveReport(tree && !d.BackupDir.empty() ? d.BackupDir : d.ProgramDir);
        engine::ShowStatusLine(JobStatusText("Job done: ", result_.written, files.size()));
        return Finish(JobStatus::kDone);
    }

    // One file of a list or tree job: backup, process, user break, write, report line.
    Step RunListFile(const std::string& file) {
        EngineData& d = Data();
        d.CurrentFile = file;
        engine::ShowStatusLine("Processing: " + file);
        const std::int64_t before = engine::QueryFileSize(file);
        std::string failure;
        int processed = 0;
        if (d.JobKind == engine::kDirTree && engine::IsLinkOutside(file, d.JobDir)) {
            view_.AppendProtocol("==> " + file + "   -  skip: a link to a file outside the tree");
            return Step::kNext;
        }
        PageTurn turn = TakeTurnOn(file, WaitingMessage(file));
        if (!turn.ready) {
            failure = "its text from before a stopped run could not be put back";
        } else if (IsWriteProtected(file)) {
            failure = "write-protected, file not processed";
        } else if (BackupWanted() && platform::IsRegularFile(file) && !MakeBackup(file)) {
            if (EndsForFullDisk(d.BackupFile)) return Step::kEnd;
            failure = "Backup failed (" + d.BackupFile + "), file not processed";
        } else {
            processed = ProcessAndLetGoOfSource(file);
            if (processed == 0 && view_.ProgramEnding()) return Step::kEnd;
        }
        if (d.UserBreak) {
            turn.work = platform::FileLock();  // the question waits for the user, not other runs
            if (StopOnUserBreak()) return Step::kAbort;
        }
        if (failure.empty() && processed == 1 && d.RunMode != engine::kRestore) {
            const Written w = WriteOutput(file);
            if (w.ended) return Step::kEnd;
            failure = w.failure;
            if (failure.empty()) ShowSavedStatus(file);
        }
        if (!failure.empty()) {
            ++result_.failed;
            view_.AppendProtocol("==> ERROR: " + file + "   -  " + failure);
            return Step::kNext;
        }
        if (processed == 0) {
            ++result_.failed;
            view_.AppendProtocol("==> " + file + "   -  skip: " + SkipReason(file));
            return Step::kNext;
        }
        ++result_.written;
        engine::AddReportLine(before, engine::QueryFileSize(file), processed);
        return Step::kNext;
    }

    // Asks whether to stop; true (after the protocol line) when the user wants to.
    bool StopOnUserBreak() {
        if (engine::Host().Confirm(std::string(kUserBreakQuestion), false) == engine::kConfirmYes) {
            view_.AppendProtocol("\r\n==> aborted: USER BREAK ...");
            return true;
        }
        Data().UserBreak = false;
        return false;
    }

    void SaveReport(const std::string& dir) {
        const std::string path = dir + "report.txt";
        if (engine::SaveLinesToFile(path, view_.ProtocolLines())) {
            view_.AppendProtocol("Report saved ==> " + path);
        } else {
            view_.AppendProtocol("--> ERROR: Report could not be saved: " + path);
        }
    }

    BatchView& view_;
    JobResult result_;
};

}  // namespace

PageTurn TakeTurnOn(const std::string& file, const std::function<void()>& waiting) {
    const EngineData& d = Data();
    PageTurn turn;
    turn.page = platform::FileLock::OnFile(file, waiting);
    if (!d.ProgramDir.empty())
        turn.work = platform::FileLock::OnLockFile(d.ProgramDir + engine::kWorkLockName);
    if (turn.page.Held()) {
        turn.ready = engine::PutBackStoppedRewrite(file);
        engine::RemoveLeftoverTemporaryOf(file);
        engine::RemoveLeftoverTemporaryOf(engine::MakeBackupName(file, d.Settings.BackupExt));
    }
    return turn;
}

std::string SnapshotPath() {
    return Data().ProgramDir + kSnapshotName;
}

engine::Lines ProtocolLinesOf(std::string_view text) {
    engine::Lines lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

JobResult LetsGo(BatchView& view) {
    return BatchJob(view).Run();
}

}  // namespace formatter
