#pragma once
// The engine's one window on the outside world: status line, progress bars, protocol,
// message pumping and the user-break flag. The formatter's main window implements it, an
// unattended command-line run its WindowlessRun (formatter/unattended_run.cpp); where none is
// installed (most tests), the engine reports to QuietHost.

#include <string>
#include <vector>

namespace engine {

// Answers of EngineHost::Confirm.
enum ConfirmAnswer : int { kConfirmCancel = 2, kConfirmYes = 6, kConfirmNo = 7 };

class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // Status label of the main window.
    virtual void ShowStatusLine(const std::string& /*text*/) {}
    // Bar 0: progress within the current file; bar 1: progress over the job's files.
    virtual void InitProgressBar(int /*bar*/, int /*maximum*/) {}
    virtual void SetProgressPos(int /*bar*/, int /*position*/) {}
    // One line appended to the protocol page.
    virtual void AddReportLine(const std::string& /*line*/) {}
    // One line appended to the options editor's preview box (during a preview run).
    virtual void AddPreviewLine(const std::string& /*line*/) {}
    // Hands pending window messages to the event loop; called throttled by PumpMessages().
    virtual void ProcessMessages() {}
    // Main window caption, Trim button hint and the editor's "Format selection with" menu.
    virtual void SetCaption(const std::string& /*text*/) {}
    virtual void SetTrimHint(const std::string& /*text*/) {}
    virtual void SetStylePopup(const std::vector<std::string>& /*captions*/) {}
    // Resets the editor colours to a scheme before the settings are written.
    virtual void ApplyColorScheme(int /*scheme*/) {}
    // Message boxes. kind: 0 information, 1 error. Confirm answers 6 (yes), 7 (no), 2 (cancel).
    virtual void ShowMessage(const std::string& /*text*/, int /*kind*/) {}
    virtual int Confirm(const std::string& /*text*/, bool /*withCancel*/) { return 6; }
    // Ends the program after a fatal condition (no style, disk full) with the exit status.
    virtual void EndProgram(int /*exitStatus*/) {}
    // Main window placement: applied once the program settings are read, and asked for before
    // they are written (false: no window, the values read at start are written back).
    virtual void SetWindowGeometry(int /*top*/, int /*left*/, int /*width*/, int /*height*/) {}
    virtual bool GetWindowGeometry(int& /*top*/, int& /*left*/, int& /*width*/, int& /*height*/) {
        return false;
    }
    // Size of the screen that shows the main window; false when there is none.
    virtual bool GetScreenSize(int& /*width*/, int& /*height*/) { return false; }
};

// Does nothing: the engine's host when none was installed.
class QuietHost : public EngineHost {};

}  // namespace engine
