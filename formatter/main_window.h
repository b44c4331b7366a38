#pragma once
// TForm1: the formatter's main window. It owns what lives for the whole run (paths, skins,
// the editor, the protocol page, the status line and both progress bars, the button panels),
// implements the engine's host interface, and guards every entry point: while a job runs
// (JobGuard) no command, key, menu, drop or close starts anything; Esc only sets UserBreak.
//
// The command handlers (buttons, keys, file selection, the batch driver) live in
// main_window_commands.cpp; start-up, the host interface and the editor support live in
// main_window.cpp.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/elided_label.h"
#include "engine/engine_host.h"
#include "formatter/text_codec.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace components {
class TQelPanel;
class TrsFlyOverButton;
}  // namespace components

namespace formatter {

class FindReplaceDialog;
class HtmlHighlighter;
class JobProgressBar;
class Messages;
class Shell;
class TFormMsg;
class TFormTree;
class FileChooser;
struct JobResult;

// Page indexes of Notebook1.
enum NotebookPage { kPageHtml = 0, kPageProtocol = 1 };

// What the program block hands the main window.
struct StartOptions {
    // The program's folder, with or without its trailing "/"; empty: the executable's folder.
    QString programDir;
    // The command-line parameters after the program name.
    QStringList arguments;
    // Message boxes and the desktop shell; null: the window's own (tests inject scripted ones).
    Messages* messages = nullptr;
    Shell* shell = nullptr;
    // Deletes the program's global atom; called once, on the first activation (or at the end).
    std::function<void()> releaseAtom;
};

class TForm1 : public QWidget, public engine::EngineHost {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate (paths, settings, command line, skins).
    explicit TForm1(StartOptions options = {}, QWidget* parent = nullptr);
    // FormDestroy.
    ~TForm1() override;

    // --- Job guard --------------------------------------------------------------------------
    // While one exists: both button panels disabled, the editor read-only, and every command,
    // key, menu, drop and close refused (Esc only sets UserBreak). Nested guards are fine.
    class JobGuard {
      public:
        explicit JobGuard(TForm1& form);
        ~JobGuard();
        JobGuard(const JobGuard&) = delete;
        JobGuard& operator=(const JobGuard&) = delete;

      private:
        TForm1& form_;
        bool buttonsEnabled_;
        bool editorEnabled_;
        bool editorReadOnly_;
    };
    bool JobRunning() const { return jobDepth_ > 0; }

    // Runs an entry point's work unless a job runs; an exception is reported through the
    // messages and never leaves. False when refused or failed.
    bool RunCommand(const std::function<void()>& work);

    // --- Lifecycle (event handlers; public so tests can drive them) ------------------------
    void FormCreate();
    void FormShow();      // first showing
    void FormActivate();  // first activation
    // The close question and prg.ini. False when the close is cancelled.
    bool FormClose();
    void FormResize();

    // --- Status interface ------------------------------------------------------------------
    void ShowStatusLine(const std::string& text) override;
    void AppendStatusLine(const std::string& text);
    void InitProgressBar(int bar, int maximum) override;
    void SetProgressPos(int bar, int position) override;
    // One protocol line (CR LF inside the text makes several lines).
    void AddReportLine(const std::string& line) override;
    void AddProtocolLine(const QString& text);
    // Shows the protocol lines that wait (AddProtocolLine shows them at a steady pace).
    void FlushProtocol();
    // Moves the protocol's size column (after a TAB) right of the widest text before it.
    void AlignProtocolColumn(const QString& lines);
    void ProcessMessages() override;
    void SetCaption(const std::string& text) override;
    void SetTrimHint(const std::string& text) override;
    void SetStylePopup(const std::vector<std::string>& captions) override;
    void ApplyColorScheme(int scheme) override;
    void ShowMessage(const std::string& text, int kind) override;
    int Confirm(const std::string& text, bool withCancel) override;
    // Ends the program once no job runs any more: the window closes (prg.ini is written) and
    // the event loop ends with the status.
    void EndProgram(int exitStatus) override;
    void SetWindowGeometry(int top, int left, int width, int height) override;
    bool GetWindowGeometry(int& top, int& left, int& width, int& height) override;
    bool GetScreenSize(int& width, int& height) override;

    // Clears CurrentFile and JobFiles and starts the protocol afresh ("Files to process:").
    void ResetJobDisplay();

    // --- Editor support ----------------------------------------------------------------------
    // Loads a file into the editor (coloured when colouring is on and the run is not
    // unattended), not modified, caret at the top. False when the file cannot be read or the editor
    // cannot hold it (PageTooLarge() then tells the second; the editor stays empty and nothing can
    // save it over the page). With sayWhy the user is told in a message box, else in the status
    // line. With snapshot set, the snapshot gets the page's text as a save would write it.
    bool LoadFileColoured(const QString& file, bool sayWhy = true, bool snapshot = false);
    // Cancel All's reload: the file's text in place of the edited one as one step of the undo
    // history, so that Ctrl+Z brings the typing back; not modified afterwards. A file that
    // cannot be read or shown is reported and leaves the editor as it is.
    bool RevertEditorTo(const QString& file);
    // Whether the snapshot is still the one this window wrote last.
    bool SnapshotIsOurs() const;
    bool PageTooLarge() const { return pageTooLarge_; }
    // Writes the editor's text to the file in the encoding and with the line ends it was loaded
    // with, atomically; a character without a Windows-1252 byte in a Windows-1252 page is
    // written as a numeric character reference (*referenced is then set). A page is written as
    // the user's file (platform::WriteKind), the snapshot and the browser copy as the program's
    // own. The snapshot is written only when the editor changed since it was last written;
    // withSnapshot writes the same bytes to the snapshot too. False on failure.
    bool SaveEditorTo(const QString& file, platform::WriteKind kind = platform::WriteKind::kOwnFile,
                      bool* referenced = nullptr, bool withSnapshot = false);
    // Puts a text into the editor (a new page): not modified, encoding UTF-8.
    void SetEditorText(const QString& text);
    bool EditorModified() const;
    void SetEditorModified(bool modified);
    // The text shown at one of savedTextSteps_ is the page as saved: not modified.
    void MarkSavedTextUnmodified();
    // Recolours the whole text with the current colours, keeping caret and scroll position.
    void RepaintSyntaxColours();
    void BRepaint1Click(int scheme);  // Alt+1..5 and the five repaint buttons
    void BSearchRepClick();           // Ctrl+F, Ctrl+R and Search-Repl.
    void REScreenChange();            // every edit of the editor's text

    // --- Command handlers (main_window_commands.cpp) ----------------------------------------
    void BFilesClick();
    void BTreeClick();
    void BFormatClick();
    void BCompressClick();
    void BTrimClick();
    void BRestoreClick();
    void BOptionsClick();
    void BHelpClick();
    void BEarthClick();
    void BSaveClick();
    void BSaveAsClick();
    void BNewClick();
    void BCancelClick();
    void BUndoClick();
    void BBrowserClick();
    void SetButtonState();
    void BadFilesMode();
    void PanelState(bool enabled);
    void SetREToModified();
    int ShowFileSelection(int kind);
    void LoadSingleFile(const QString& name);
    // "File: " with the edited file's name and size.
    void ShowFileStatus();
    void DeleteBrowserTemp();
    void ParseCommandLine();
    void RunCommandLineJob();
    // Format, Compress and Trim: the run mode, the batch driver, the button panel enabled.
    void RunInMode(std::uint8_t mode);
    // The batch driver's run with the job guard held, and its outcome.
    JobResult RunJob();
    // The parts of ShowFileSelection after its dialogs: the files chosen for Select File(s)
    // (kept when they are accepted HTML files), and the tree chosen in the tree dialog.
    int SelectFileList(const QStringList& files);
    int SelectTree();
    // Restore of the edited file from its backup, after the restore dialog.
    void RestoreEditedFile();
    // True for a page never saved under a name of its own (New, or nothing loaded).
    bool IsNewPage() const;
    // The keys of the commands: shortcuts acting on key press, refused while a job runs and
    // while the command's button is disabled. Made once, by the constructor.
    void InstallKeys();
    // Where Select File(s) and Save As get their file names; null: the desktop's dialogs.
    void SetFileChooser(FileChooser* chooser);
    FileChooser& Chooser();
    // Files dropped on the window (DropList filled); not called while a job runs.
    void FormDropFiles();
    // A drop of files on any part of the window: refused before the first activation and
    // while a job runs; else the local files go to DropList and FormDropFiles runs.
    bool TakeDroppedFiles(const QList<QUrl>& urls);
    bool DropsWelcome() const;
    // The editor's "Format selection with" menu: before it opens, the selection is widened
    // and the items are offered only for a non-empty one (selection_run.cpp).
    void PopMenPoP();
    // An item of that menu (index into its actions): the selection formatted with the item's
    // style, compressed or trimmed in place, as one undo step.
    void PopupMenuItemClick(int index);
    // The hint line: the hint of the tag under the caret, its own hint, and Shift+F1
    // inserting it into the editor (tag_hints.cpp).
    void ShowTagHint();
    void Edit1Change();
    void CopyFromEditToRichEdit();

    // --- Accessors ---------------------------------------------------------------------------
    Messages& Msgs() { return *messages_; }
    Shell& Desktop() { return *shell_; }
    void SetShell(Shell* shell);
    QPlainTextEdit* Editor() const { return REScreen; }
    QPlainTextEdit* Protocol() const { return RichProtokoll; }
    // The protocol's text, with the lines still waiting to be shown.
    QString ProtocolText();
    QString StatusText() const;
    JobProgressBar* ProgressBar(int bar) const;
    components::TrsFlyOverButton* Button(const QString& name) const;
    QMenu* StylePopup() const { return PopMenRE; }
    QTabWidget* Notebook() const { return Notebook1; }
    void ShowPage(NotebookPage page);
    HtmlHighlighter* Highlighter() const { return highlighter_.get(); }
    FindReplaceDialog* FindDialog();
    TFormMsg& FormMsg();
    TFormTree& FormTree();
    const QImage& MainSkin() const { return mainSkin_; }
    const QImage& StatusSkin() const { return statusSkin_; }
    const QImage& OptionSkin() const { return optionSkin_; }
    const QStringList& CommandLineArguments() const { return arguments_; }
    bool EndRequested() const { return endRequested_; }
    int ExitStatus() const { return exitStatus_; }
    const FileEncoding& EditorEncoding() const { return editorEncoding_; }

    // --- Paths and state (FormCreate) -------------------------------------------------------
    QString ProgramDir;  // with trailing "/"
    QString TemplateFile;
    QString BrowserTempName;
    QString SkinDir;
    QString PreviewDir;
    QString StylesDir;
    QString SnapshotFile;
    // The browser copy written last ($vornichtml_tmp.htm beside the edited file); exactly
    // this file is deleted by DeleteBrowserTemp.
    QString BrowserTempWritten;
    bool EditorMode = false;
    bool FirstActivation = true;
    std::string CmdLinePath;
    std::string CmdLineSwitches;
    // The command line asked for a run without questions (the letter A).
    bool Unattended() const { return CmdLineSwitches.find('A') != std::string::npos; }
    QStringList DropList;
    QStringList TagHintList;
    // After widening the selection: text precedes it on its first line, follows it on its last.
    bool TextBefore = false;
    bool TextAfter = false;

    // --- Controls (owned by the window) ----------------------------------------------------
    components::TQelPanel* PanelButtons = nullptr;
    components::TQelPanel* PanelEditor = nullptr;
    components::TQelPanel* PanelMsg = nullptr;
    QTabWidget* Notebook1 = nullptr;
    QPlainTextEdit* REScreen = nullptr;
    QPlainTextEdit* RichProtokoll = nullptr;
    components::ElidedLabel* Label1 = nullptr;
    JobProgressBar* ProgressActFile = nullptr;
    JobProgressBar* ProgressAll = nullptr;
    components::ElidedLineEdit* Edit1 = nullptr;
    QMenu* PopMenRE = nullptr;
    components::TrsFlyOverButton* BFiles = nullptr;
    components::TrsFlyOverButton* BTree = nullptr;
    components::TrsFlyOverButton* BFormat = nullptr;
    components::TrsFlyOverButton* BCompress = nullptr;
    components::TrsFlyOverButton* BTrim = nullptr;
    components::TrsFlyOverButton* BRestore = nullptr;
    components::TrsFlyOverButton* BOptions = nullptr;
    components::TrsFlyOverButton* BHelp = nullptr;
    components::TrsFlyOverButton* BEarth = nullptr;
    components::TrsFlyOverButton* BSave = nullptr;
    components::TrsFlyOverButton* BSaveAs = nullptr;
    components::TrsFlyOverButton* BNew = nullptr;
    components::TrsFlyOverButton* BCancel = nullptr;
    components::TrsFlyOverButton* BUndo = nullptr;
    components::TrsFlyOverButton* BSearchRep = nullptr;
    components::TrsFlyOverButton* BBrowser = nullptr;
    components::TrsFlyOverButton* BRepaint1 = nullptr;
    components::TrsFlyOverButton* BRepaint2 = nullptr;
    components::TrsFlyOverButton* BRepaint3 = nullptr;
    components::TrsFlyOverButton* BRepaint4 = nullptr;
    components::TrsFlyOverButton* BRepaint5 = nullptr;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    // Records the snapshot just written (or not); answers written.
    bool NoteSnapshot(bool written);
    void BuildControls();
    void BuildButtons();
    components::TrsFlyOverButton* AddButton(components::TQelPanel* panel, const char* name,
                                            const QString& caption, const QString& hint, int glyph,
                                            void (TForm1::*handler)());
    // The end of a list or tree selection: the job of that kind with its files, or (no files)
    // none. Answers the kind, or 0.
    int FinishSelection(int jobKind);
    // Save and Save As: the editor written to the file, or an error message (false).
    bool SaveEditorOrSay(const QString& file);
    // Where Save As of a new page starts: the folder of the last page, else the home folder.
    QString LastPageFolder() const;
    // After a save: the snapshot follows, the page is no longer modified, the status says so.
    void PageSaved();
    // The editor's caret and first visible line, put back after a reload or a recolouring.
    struct EditorView {
        int caret = 0;
        int firstLine = 0;
    };
    EditorView SaveEditorView() const;
    void RestoreEditorView(const EditorView& view);
    void LoadSkins();
    // The least width at which no two buttons of a panel overlap.
    int MinimumWidth() const;
    void LoadTagHints();
    void PutEditorText(const QString& text);
    // The whole text replaced as one undo step; not modified afterwards.
    void ReplaceEditorText(const QString& text);
    // The highlighter on the editor's document, unless an unattended run shows nothing; answers
    // whether the text is shown.
    bool ColourEditorDocument();
    void ReleaseAtom();
    // FormActivate's work, once: on the first activation, or right after the first showing.
    void RunFirstActivation();
    // The page named alone on the command line, opened right after the first showing.
    void OpenPendingFile();
    void QuitProgram();
    bool FilterKey(QObject* watched, QKeyEvent* key);
    // Drags and drops of files over any part of the window; true when the event is dealt with.
    bool FilterDrag(QDropEvent* drag);
    void EnterJob();
    void LeaveJob();

    std::unique_ptr<Messages> ownMessages_;
    std::unique_ptr<Shell> ownShell_;
    Messages* messages_ = nullptr;
    Shell* shell_ = nullptr;
    std::unique_ptr<HtmlHighlighter> highlighter_;
    FindReplaceDialog* findDialog_ = nullptr;  // child of the window
    std::unique_ptr<TFormMsg> formMsg_;
    std::unique_ptr<TFormTree> formTree_;
    QImage statusSkin_;
    QImage mainSkin_;
    QImage optionSkin_;
    QStringList arguments_;
    std::function<void()> releaseAtom_;
    std::shared_ptr<FileChooser> ownChooser_;
    FileChooser* chooser_ = nullptr;
    FileEncoding editorEncoding_;
    int jobDepth_ = 0;
    bool shown_ = false;
    bool fileOpenPending_ = false;
    bool loadingEditor_ = false;
    bool snapshotCurrent_ = false;  // the snapshot holds the editor's text as it stands
    // The snapshot as this window wrote it last (engine::PageIdentity); another program run
    // from the same folder may write it too.
    std::string snapshotIdentity_;
    bool pageTooLarge_ = false;  // the selected page is processed without the editor
    // The steps of the editor's undo history (counted as QTextDocument::availableUndoSteps) at
    // which it shows the page as saved: the load or save, and each Cancel All after it.
    std::vector<int> savedTextSteps_;
    bool protocolStarted_ = false;
    QString pendingProtocol_;  // protocol lines not shown yet
    int protocolColumn_ = 0;   // where the protocol's size column stands, in pixels
    QTimer protocolPace_;      // running: the protocol was changed less than a pace ago
    bool closing_ = false;
    bool endRequested_ = false;
    bool quitQueued_ = false;
    int exitStatus_ = 0;
};

}  // namespace formatter
