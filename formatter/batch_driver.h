#pragma once
// The batch driver: runs one job (format, compress, trim or restore) over the edited file, a
// list of files or a directory tree, with confirmation, backups, protocol and report file.
// It talks to the window through BatchView; messages, status line and progress go through the
// engine's host as everywhere else.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/engine_data.h"
#include "platform/file_lock.h"

namespace formatter {

// What the driver needs from the main window.
class BatchView {
  public:
    virtual ~BatchView() = default;

    // The confirmation dialog for the job; true when the user chose OK.
    virtual bool ConfirmRun() = 0;
    // Appends text to the protocol page; every line break in it starts a new protocol line.
    virtual void AppendProtocol(const std::string& text) = 0;
    // The protocol's lines as they stand (what report.txt receives).
    virtual engine::Lines ProtocolLines() const = 0;
    // Enables or disables the panel of file and run commands.
    virtual void PanelState(bool enabled) = 0;
    virtual void ClearEditor() = 0;
    // Shows the file in the editor (coloured when colouring is on), caret at the start, not
    // modified. False when it could not be read.
    virtual bool LoadEditor(const std::string& file) = 0;
    virtual void SetEditorModified(bool modified) = 0;
    // Adds text to the status line, after a blank.
    virtual void AppendStatusLine(const std::string& text) = 0;
    virtual void SetButtonState() = 0;
    // The current date and time in the platform's short format.
    virtual std::string DateTimeText() const = 0;
    // True once the program has been asked to end (disk full): the job stops at once.
    virtual bool ProgramEnding() const { return false; }
};

enum class JobStatus {
    kRefused,    // nothing to do, or no style: nothing touched
    kCancelled,  // the user said no in the confirmation dialog
    kAborted,    // user break, or the tree's backup folder could not be made
    kEnded,      // the program is ending (disk full)
    kDone,
};

struct JobResult {
    JobStatus status = JobStatus::kRefused;
    int written = 0;  // files processed and written (restored, in restore mode)
    int failed = 0;   // files not processed (missing, no backup possible) or not written

    // Every file of the job was processed and written.
    bool Succeeded() const { return status == JobStatus::kDone && failed == 0 && written > 0; }
};

// The file every job's output also goes to, and that the editor reloads on Cancel All: this
// name in the program's folder.
inline constexpr const char* kSnapshotName = "$tmp.htm";
std::string SnapshotPath();

// A run's turn on a page: the page's lock (runs on one page take turns) and then the lock of
// the working files (engine::kWorkLockName), both held until it is let go of and let go of by the
// system when the program ends in any way. The page's text from before a stopped rewrite is put
// back and the temporary files a killed run left for the page and its backup are removed first.
struct PageTurn {
    platform::FileLock page;
    platform::FileLock work;
    bool ready = true;  // false when a stopped rewrite could not be put back
};
// waiting is called when another run holds the page.
PageTurn TakeTurnOn(const std::string& file, const std::function<void()>& waiting);

// Splits a protocol text into its lines at CR LF, CR or LF; "\r\nX\r\n" gives "", "X", "".
engine::Lines ProtocolLinesOf(std::string_view text);

// Runs Data().RunMode over the job selected by Data().JobKind.
JobResult LetsGo(BatchView& view);

}  // namespace formatter
