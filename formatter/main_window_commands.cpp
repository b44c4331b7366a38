// The main window's commands, keys, file selection, and its side of the batch driver and the
// command line.

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <iostream>

#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "engine/file_processing.h"
#include "engine/page_rescue.h"
#include "engine/settings_storage.h"
#include "engine/text_routines.h"
#include "formatter/batch_driver.h"
#include "formatter/command_line.h"
#include "formatter/confirm_dialog.h"
#include "formatter/dialog_support.h"
#include "formatter/file_chooser.h"
#include "formatter/file_list_dialog.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/options_dialog.h"
#include "formatter/restore_dialog.h"
#include "formatter/shell_facade.h"
#include "formatter/text_codec.h"
#include "formatter/tree_dialog.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace formatter {

namespace {

using components::TrsFlyOverButton;

// The product page; a reserved example address until the project has a page of its own.
constexpr const char* kProductAddress = "https://www.example.org/vornichtml/";
// Closing text that FinishSelection adds to the protocol once a selection holds at least one file,
// with "\r\n" line breaks like the other protocol texts.
constexpr const char* kNowCheckOptions =
    "\r\nNow check your options.\r\nThen press <Format>, <Compress>, <Trim> or <Restore> to "
    "process.";

// Paths between the engine's bytes and the window's texts, every byte kept.
QString Q(const std::string& text) {
    return FromFileName(text);
}

std::string E(const QString& text) {
    return ToFileName(text);
}

// The folder of a file, with its trailing "/".
QString FolderOf(const QString& file) {
    // QFileInfo::absolutePath gives the folder without its trailing separator, and a relative name
    // is resolved against the current directory; WithSlash adds the "/": "/home/a/page.htm" gives
    // "/home/a/".
    return WithSlash(QFileInfo(file).absolutePath());
}

// Integer division by 1000, not 1024: 2999 bytes shows as "2K", and any file under 1000 bytes as
// "0K".
QString KiloBytes(const QString& file) {
    return QString::number(engine::QueryFileSize(E(file)) / 1000) + 'K';
}

// Gives every listed button the same state; each pointer in the list must be non-null.
void SetEnabled(std::initializer_list<TrsFlyOverButton*> buttons, bool enabled) {
    for (TrsFlyOverButton* button : buttons)
        button->setEnabled(enabled);
}

// The window as the batch driver sees it.
class WindowBatchView : public BatchView {
  public:
    // Holds a reference to the form, so it must not outlive it; RunJob keeps it as a local for the
    // length of one LetsGo call.
    explicit WindowBatchView(TForm1& form) : form_(form) {}

    // Only the OK result of the form's message dialog counts as consent; any other way of closing
    // it declines the run.
    bool ConfirmRun() override { return form_.FormMsg().Execute() == components::mrOk; }
    void AppendProtocol(const std::string& text) override { form_.AddProtocolLine(Q(text)); }
    // Splits on '\n' only, so a '\r' before a break stays at the end of its line; an empty
    // protocol yields one empty line, not none.
    engine::Lines ProtocolLines() const override {
        engine::Lines lines;
        for (const QString& line : form_.ProtocolText().split('\n'))
            lines.push_back(E(line));
        return lines;
    }
    void PanelState(bool enabled) override { form_.PanelState(enabled); }
    void ClearEditor() override { form_.SetEditorText(QString()); }
    // The modified flag is cleared whether or not the load succeeded, so a page the driver puts
    // into the editor never counts as unsaved typing.
    bool LoadEditor(const std::string& file) override {
        const bool loaded = form_.LoadFileColoured(Q(file), false);
        form_.SetEditorModified(false);
        return loaded;
    }
    void SetEditorModified(bool modified) override { form_.SetEditorModified(modified); }
    void AppendStatusLine(const std::string& text) override { form_.AppendStatusLine(text); }
    void SetButtonState() override { form_.SetButtonState(); }
    // The current local time in the locale's short date and time format.
    std::string DateTimeText() const override {
        return E(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    }
    bool ProgramEnding() const override { return form_.EndRequested(); }

  private:
    TForm1& form_;
};

// The window as a command-line run sees it.
class WindowCommandLineView : public CommandLineView {
  public:
    explicit WindowCommandLineView(TForm1& form) : form_(form) {}

    void ShowHtmlPage() override { form_.ShowPage(kPageHtml); }
    // The file argument is not used: ShowFileSelection(-1) takes CmdLinePath, which
    // ParseCommandLine stored, and this is true only when that ends as a single page.
    bool LoadCommandLineFile(const std::string&) override {
        return form_.ShowFileSelection(-1) == engine::kSingleFile;
    }
    // Re-enables the button panel after the job, as RunInMode does for the buttons.
    JobResult RunJob() override {
        const JobResult result = form_.RunJob();
        form_.PanelState(true);
        return result;
    }
    // Same order as after a single file is picked through Select Files: focus the editor, then
    // write the snapshot that Cancel All reverts to.
    void FocusEditorAndSnapshot() override {
        form_.Editor()->setFocus();
        form_.SaveEditorTo(form_.SnapshotFile);
    }
    void EndProgram(int exitStatus) override {
        // A program already ending (disk full) keeps the status it was given.
        if (!form_.EndRequested()) form_.EndProgram(exitStatus);
    }

  private:
    TForm1& form_;
};

}  // namespace

// --- Keys -------------------------------------------------------------------------------------

// Keys beside the buttons' own Alt+letter (the letter underlined in a caption; Alt+B is the
// Browser's).
void TForm1::InstallKeys() {
    // A row of the key table: a row with no handler runs BRepaint1Click with its scheme number; a
    // row with no button is never blocked by a button's state.
    struct Key {
        QKeySequence keys;
        TrsFlyOverButton* button;  // the key works only while this button is enabled
        void (TForm1::*handler)();
        int scheme;  // Alt+1..5: the colour scheme
    };
    const Key keys[] = {
        {QKeySequence(Qt::Key_F3), BFiles, &TForm1::BFilesClick, 0},
        {QKeySequence(Qt::Key_F4), BTree, &TForm1::BTreeClick, 0},
        {QKeySequence(Qt::Key_F5), BFormat, &TForm1::BFormatClick, 0},
        {QKeySequence(Qt::Key_F6), BCompress, &TForm1::BCompressClick, 0},
        {QKeySequence(Qt::Key_F7), BTrim, &TForm1::BTrimClick, 0},
        {QKeySequence(Qt::Key_F8), BRestore, &TForm1::BRestoreClick, 0},
        {QKeySequence(Qt::Key_F9), BOptions, &TForm1::BOptionsClick, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_N), BNew, &TForm1::BNewClick, 0},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), BSaveAs, &TForm1::BSaveAsClick, 0},
        {QKeySequence(Qt::Key_F1), BHelp, &TForm1::BHelpClick, 0},
        {QKeySequence(Qt::ALT | Qt::Key_1), BRepaint1, nullptr, 1},
        {QKeySequence(Qt::ALT | Qt::Key_2), BRepaint2, nullptr, 2},
        {QKeySequence(Qt::ALT | Qt::Key_3), BRepaint3, nullptr, 3},
        {QKeySequence(Qt::ALT | Qt::Key_4), BRepaint4, nullptr, 4},
        {QKeySequence(Qt::ALT | Qt::Key_5), BRepaint5, nullptr, 5},
        {QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, &TForm1::BSearchRepClick, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_R), nullptr, &TForm1::BSearchRepClick, 0},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), nullptr, &TForm1::CopyFromEditToRichEdit, 0},
    };
    // Each QShortcut is parented to the window, which owns it; auto-repeat is off so a held key
    // fires once. The row is copied into the lambda because the table is a local array that is
    // gone after this method returns.
    for (const Key& key : keys) {
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, key] {
            RunCommand([this, key] {
                // The button's state is checked at press time, so each key follows its button as
                // SetButtonState enables and disables it.
                if (key.button != nullptr && !key.button->isEnabled()) return;
                if (key.handler != nullptr)
                    (this->*key.handler)();
                else
                    BRepaint1Click(key.scheme);
            });
        });
    }
    // Escape while a job runs sets the break flag at once, outside RunCommand. Otherwise it acts
    // as Cancel All in editor mode while Cancel is enabled, and in every other case it still sets
    // the break flag.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setAutoRepeat(false);
    connect(escape, &QShortcut::activated, this, [this] {
        if (JobRunning()) {
            engine::Data().UserBreak = true;
            return;
        }
        RunCommand([this] {
            if (EditorMode && BCancel->isEnabled())
                BCancelClick();
            else
                engine::Data().UserBreak = true;
        });
    });
}

// --- Buttons of PanelButtons ------------------------------------------------------------------

void TForm1::BFilesClick() {
    // The page shown before is kept so that a result of 0, whether cancelled or no valid files,
    // returns to it.
    const int page = Notebook1->currentIndex();
    // 20 selects the multi-file chooser; the result is 0, kSingleFile for one file, or kFileList
    // from SelectFileList.
    const int result = ShowFileSelection(20);
    if (result == 0) {
        Notebook1->setCurrentIndex(page);
    } else if (result == engine::kSingleFile) {
        engine::Data().JobKind = engine::kSingleFile;
        REScreen->setFocus();
        // The snapshot of the freshly loaded page is what Cancel All later reverts to.
        SaveEditorTo(SnapshotFile);
    } else {
        engine::Data().JobKind = engine::kFileList;
    }
    SetButtonState();
    PanelState(true);
}

void TForm1::BTreeClick() {
    const int page = Notebook1->currentIndex();
    // 30 opens the tree dialog; any nonzero result here comes from SelectTree and is kDirTree.
    if (ShowFileSelection(30) == 0)
        Notebook1->setCurrentIndex(page);
    else
        engine::Data().JobKind = engine::kDirTree;
    SetButtonState();
    PanelState(true);
}

void TForm1::RunInMode(std::uint8_t mode) {
    // The mode must be set before RunJob, because the batch driver reads it from the shared engine
    // data; the panel is re-enabled whatever the job returned.
    engine::Data().RunMode = mode;
    RunJob();
    PanelState(true);
}

void TForm1::BFormatClick() {
    RunInMode(engine::kFormat);
}

void TForm1::BCompressClick() {
    RunInMode(engine::kCompress);
}

void TForm1::BTrimClick() {
    RunInMode(engine::kTrim);
}

void TForm1::BRestoreClick() {
    engine::EngineData& d = engine::Data();
    // An edited single page is restored in place from its backup after a dialog; otherwise restore
    // runs as a batch job over the selection.
    if (d.JobKind == engine::kSingleFile) {
        RestoreEditedFile();
    } else {
        d.RunMode = engine::kRestore;
        RunJob();
    }
    SetButtonState();
    PanelState(true);
}

void TForm1::RestoreEditedFile() {
    engine::EngineData& d = engine::Data();
    // The backup name is derived from the page name and BackupExt and kept in the engine data;
    // with no regular file under that name, nothing happens and nothing is said.
    d.BackupFile = engine::MakeBackupName(d.CurrentFile, d.Settings.BackupExt);
    if (!platform::IsRegularFile(d.BackupFile)) return;
    TFormRestore dialog(MainSkin(), this);
    if (dialog.Execute() != components::mrOk) return;
    // A turn on the page as a job takes it; its old text is kept while it is rewritten in place.
    const PageTurn turn = TakeTurnOn(d.CurrentFile, [this, &d] {
        ShowStatusLine("Waiting for another run on: " + d.CurrentFile);
    });
    // Copies the backup over the page, keeping the file date, as the page's sole writer.
    const auto copyBack = [&d] {
        return engine::CopyFileKeepDate(
            d.BackupFile, d.CurrentFile,
            {.kind = platform::WriteKind::kUserFile, .soleWriter = true});
    };
    // A turn that never became ready, or a non-empty result from the write, ends in the error
    // message with the editor left as it was.
    if (!turn.ready || !engine::WriteKeepingOldBytes(d.CurrentFile, copyBack).empty()) {
        Msgs().Error(QStringLiteral("Could not restore:\r\n") + Q(d.CurrentFile) +
                     QStringLiteral("\r\nfrom its backup:\r\n") + Q(d.BackupFile));
        return;
    }
    // On a failed reload this returns before the modified flag and the snapshot are touched.
    if (!LoadFileColoured(Q(d.CurrentFile), true, true)) return;
    SetEditorModified(false);
    // The snapshot now holds the restored page, so a later Cancel All reverts to it and not to the
    // text from before the restore.
    SaveEditorTo(SnapshotFile);
    ShowStatusLine("Restored and saved: \"" + d.CurrentFile + "\"");
}

void TForm1::BOptionsClick() {
    // Modal dialog; nothing from it is read back here once it closes.
    TFormOptions options(
        OptionsEnvironment{&Msgs(), MainSkin(), OptionSkin(), ProgramDir, PreviewDir, geometry()},
        this);
    options.exec();
}

void TForm1::BHelpClick() {
    // ProgramDir is joined directly to "help/Tolmer", so it is expected to end with a separator.
    // The program must be both a file and executable, and it is started detached, without waiting
    // for it.
    const QString program = ProgramDir + QStringLiteral("help/Tolmer");
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        Msgs().Information(QStringLiteral("The help browser is not installed:\r\n") + program);
        return;
    }
    Desktop().StartDetached(program, {});
}

void TForm1::BEarthClick() {
    // The address is passed to the desktop's handler, and its result is ignored.
    Desktop().OpenDocument(QString::fromLatin1(kProductAddress));
}

// --- Buttons of PanelEditor -------------------------------------------------------------------

bool TForm1::IsNewPage() const {
    const std::string& current = engine::Data().CurrentFile;
    // A page with no file yet, or the template itself, is new: saving it goes through Save As, so
    // the template is never written over.
    return current.empty() || Q(current) == TemplateFile;
}

void TForm1::BSaveClick() {
    // Any browser copy of the page is removed first, because it is no longer the page being saved.
    DeleteBrowserTemp();
    if (IsNewPage()) {
        BSaveAsClick();
        return;
    }
    const QString file = Q(engine::Data().CurrentFile);
    // A failed save has already told the user, and it leaves the modified flag and the snapshot as
    // they were.
    if (!SaveEditorOrSay(file)) return;
    PageSaved();
}

void TForm1::BSaveAsClick() {
    engine::EngineData& d = engine::Data();
    DeleteBrowserTemp();
    // A new page starts in the last used folder; an existing page starts at its own full path, so
    // the dialog opens beside it.
    const QString start = IsNewPage() ? LastPageFolder() : Q(d.CurrentFile);
    // The dialog asks for the name, the overwrite and writes the page there.
    const QString chosen = Chooser().SaveFileAs(
        this, start, [this](const QString& file) { return SaveEditorTo(file); });
    // An empty result means no file was written, and the current page stays as it was.
    if (chosen.isEmpty()) return;
    // The chosen name is made absolute and normalised, "/a/b/../c.htm" giving "/a/c.htm", before
    // it becomes the current file and its folder the job folder.
    const QString file = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    d.CurrentFile = E(file);
    d.JobDir = E(FolderOf(file));
    d.JobKind = engine::kSingleFile;
    PageSaved();
}

QString TForm1::LastPageFolder() const {
    // The folder saved to last, else opened last; never the program's own folders.
    const QStringList own = {QDir::cleanPath(ProgramDir),
                             QDir::cleanPath(Q(engine::Data().ProgramDir))};
    // The "Save" key is tried before "Multi", and the first usable folder wins; empty, ".", the
    // program folders and anything that is not a directory are passed over, with the home folder
    // as the last resort.
    for (const char* key : {"Save", "Multi"}) {
        const QString folder =
            QDir::cleanPath(Q(engine::ProgramIni().ReadString("PATHS", key, "")));
        if (!folder.isEmpty() && folder != QStringLiteral(".") && !own.contains(folder) &&
            QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

bool TForm1::SaveEditorOrSay(const QString& file) {
    bool referenced = false;
    // Writes as a user file; the flag reports whether any character was written as a numeric
    // reference. On failure the message carries the platform's last error text.
    if (!SaveEditorTo(file, platform::WriteKind::kUserFile, &referenced, true)) {
        Msgs().Error(QStringLiteral("Could not save:\r\n") + file + QStringLiteral("\r\n(") +
                     QString::fromStdString(platform::LastErrorText()) +
                     QStringLiteral("); the file is unchanged."));
        return false;
    }
    if (referenced)
        Msgs().Information(
            QStringLiteral("Characters that have no Windows-1252 byte were saved as numeric "
                           "character references (&#NNNN;), so the page keeps its "
                           "encoding:\r\n") +
            file);
    return true;
}

void TForm1::PageSaved() {
    // The order matters: the snapshot and the cleared flag come before SetButtonState, which reads
    // the flag to enable Save and Cancel.
    SaveEditorTo(SnapshotFile);
    SetEditorModified(false);
    SetButtonState();
    ShowStatusLine("Saved: \"" + engine::Data().CurrentFile + "\"");
}

void TForm1::BNewClick() {
    DeleteBrowserTemp();
    // The template path makes LoadSingleFile build a fresh page dated today and mark it unsaved.
    LoadSingleFile(TemplateFile);
    engine::Data().JobKind = engine::kSingleFile;
}

// What Cancel All throws away is one step of the editor's undo history: Ctrl+Z brings it back.
void TForm1::BCancelClick() {
    DeleteBrowserTemp();
    // Cancelling a new page empties the editor, resets the encoding and falls back to the buttons
    // used when nothing is loaded; CurrentFile still names the template.
    if (Q(engine::Data().CurrentFile) == TemplateFile) {
        ReplaceEditorText(QString());
        editorEncoding_ = FileEncoding{};
        BadFilesMode();
        ShowStatusLine("Click <Select File(s)> or <Select Tree> to process ...");
        return;
    }
    if (EditorModified()) {
        // The page itself must still be there: a working copy of a page that is gone is not
        // the page, and the typing may be all that is left of it.
        const QString page = Q(engine::Data().CurrentFile);
        if (!platform::IsReadable(engine::Data().CurrentFile)) {
            Msgs().Error(QStringLiteral("The file could not be read:\r\n") + page +
                         QStringLiteral("\r\nThe changes stay in the editor."));
            return;
        }
        // The caret and the first visible line come back after the reload (positions count
        // a line break as one character, as the editor does).
        const EditorView view = SaveEditorView();
        // Painting is held off while the text is replaced, and turned on again before the failure
        // return below as well.
        REScreen->setUpdatesEnabled(false);
        // Another run may have written its own page into the snapshot: the page as saved then.
        const bool reverted =
            RevertEditorTo(SnapshotIsOurs() ? SnapshotFile : Q(engine::Data().CurrentFile));
        if (reverted) RestoreEditorView(view);
        REScreen->setUpdatesEnabled(true);
        if (!reverted) return;  // the changes stay, and so do the commands for them
    }
    SetButtonState();
    ShowStatusLine("Reloaded: " + engine::Data().CurrentFile);
}

void TForm1::BUndoClick() {
    // SetButtonState follows the undo, because it reads the modified flag and the undo history
    // again.
    if (REScreen->document()->isUndoAvailable()) REScreen->undo();
    SetButtonState();
}

void TForm1::BBrowserClick() {
    const QString current = Q(engine::Data().CurrentFile);
    // Without a current file there is nothing to show.
    if (current.isEmpty()) return;
    QString shown = current;
    if (EditorModified()) {
        DeleteBrowserTemp();
        // A modified page is shown from a copy in the page's own folder; the earlier copy is
        // removed first, and the new path is remembered so DeleteBrowserTemp can remove it later.
        shown = FolderOf(current) + BrowserTempName;
        if (!SaveEditorTo(shown)) {
            Msgs().Error(QStringLiteral("Could not write the browser copy:\r\n") + shown);
            return;
        }
        BrowserTempWritten = shown;
    }
    // What the browser makes of the page is its own affair; only a desktop that cannot even
    // start its opener is worth a word.
    if (!Desktop().OpenDocument(shown))
        Msgs().Error(QStringLiteral("No default browser could be started to show:\r\n") + shown);
}

void TForm1::DeleteBrowserTemp() {
    if (BrowserTempWritten.isEmpty()) return;
    const QFileInfo info(BrowserTempWritten);
    // Only the very file that was written, and only while it still is a plain file.
    if (info.isFile() && !info.isSymLink()) QFile::remove(BrowserTempWritten);
    // The name is forgotten even when nothing was removed, so a later call never touches that
    // path.
    BrowserTempWritten.clear();
}

// --- States -----------------------------------------------------------------------------------

void TForm1::SetButtonState() {
    const engine::EngineData& d = engine::Data();
    // A page too large for the editor leaves it read-only, whatever the mode.
    REScreen->setReadOnly(pageTooLarge_);
    // Editor mode follows the job kind: only a single page uses the editor.
    EditorMode = d.JobKind == engine::kSingleFile;
    const bool backup = engine::BackupExists();
    if (EditorMode) {
        const bool m = EditorModified();
        // While the page is modified, every command that would replace or process it waits for
        // Save or Cancel All.
        SetEnabled({BFiles, BTree, BFormat, BCompress, BTrim, BNew}, !m);
        BRestore->setEnabled(backup && !m);
        SetEnabled({BSave, BCancel}, m);
        // Whatever Ctrl+Z would undo (after Cancel All: the typing it threw away).
        BUndo->setEnabled(REScreen->document()->isUndoAvailable());
        SetEnabled({BSaveAs, BSearchRep, BBrowser}, true);
        SetEnabled({BRepaint1, BRepaint2, BRepaint3, BRepaint4, BRepaint5}, d.Settings.DoColorTags);
        // A page too large for the editor: the empty editor must never be saved over it.
        if (pageTooLarge_)
            SetEnabled({BSave, BSaveAs, BCancel, BUndo, BSearchRep, BBrowser}, false);
    } else {
        SetEnabled({BFiles, BTree, BNew}, true);
        // Without a selection there is nothing for Format, Compress or Trim to work on.
        SetEnabled({BFormat, BCompress, BTrim}, d.JobKind != engine::kJobNone);
        BRestore->setEnabled(backup);
        SetEnabled({BSave, BCancel, BUndo, BSaveAs, BSearchRep, BBrowser, BRepaint1, BRepaint2,
                    BRepaint3, BRepaint4, BRepaint5},
                   false);
    }
}

void TForm1::BadFilesMode() {
    // Only New, Select Files and Select Tree stay usable, so the next step must be a new
    // selection.
    SetEnabled({BRestore, BFormat, BCompress, BTrim, BSaveAs, BSave, BSearchRep, BCancel, BUndo,
                BRepaint1, BRepaint2, BRepaint3, BRepaint4, BRepaint5, BBrowser},
               false);
    SetEnabled({BNew, BFiles, BTree}, true);
}

void TForm1::PanelState(bool enabled) {
    PanelButtons->setEnabled(enabled);
}

void TForm1::SetREToModified() {
    // The flag is set before SetButtonState, which reads it to turn on Save and Cancel.
    ShowStatusLine("Unsaved: \"" + engine::Data().CurrentFile + "\"");
    SetEditorModified(true);
    SetButtonState();
}

// --- Selection --------------------------------------------------------------------------------

int TForm1::ShowFileSelection(int kind) {
    engine::EngineData& d = engine::Data();
    QString name;
    QStringList chosen;
    // -1 takes the command-line path, -3 the first dropped file, 30 the tree dialog and 20 the
    // file chooser; any other kind returns 0. The result is 0 or the job kind.
    switch (kind) {
        case -1:
            name = Q(CmdLinePath);
            break;
        case -3:
            if (DropList.isEmpty()) return 0;
            name = DropList.first();
            break;
        case 30:
            if (FormTree().Execute() != QDialog::Accepted) return 0;
            break;
        case 20: {
            chosen = Chooser().ChooseFilesToOpen(
                this, Q(engine::ProgramIni().ReadString("PATHS", "Multi", d.ProgramDir)));
            if (chosen.isEmpty()) return 0;
            // A single chosen file goes to the editor as one page; two or more stay in the list
            // for SelectFileList.
            if (chosen.size() < 2) name = chosen.first();
            break;
        }
        default:
            return 0;
    }
    // The job display is reset only once a choice has been made, so cancelling leaves it as it
    // was.
    ResetJobDisplay();
    if (!name.isEmpty()) {
        LoadSingleFile(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
        // JobDir was set by LoadSingleFile, so it is the folder of the page just named.
        engine::ProgramIni().WriteString("PATHS", "Multi", d.JobDir);
        return engine::kSingleFile;
    }
    // Only the file chooser leads to a file list; the tree dialog ends in the tree search.
    if (kind == 20) return SelectFileList(chosen);
    return SelectTree();
}

int TForm1::SelectFileList(const QStringList& files) {
    engine::EngineData& d = engine::Data();
    ShowPage(kPageProtocol);
    ShowStatusLine("Checking HTML-Files: please wait ...");
    QString lines;
    {
        WaitCursor wait;
        PanelState(false);
        d.JobFiles.clear();
        for (const QString& file : files) {
            const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
            // JobDir is set for every file, accepted or not, so it ends as the folder of the last
            // one in the list.
            d.JobDir = E(FolderOf(path));
            if (!engine::IsAcceptedHtmlFile(E(path))) continue;
            d.JobFiles.push_back(E(path));
            // An accepted file adds a line such as "--> /a/p.htm<TAB>12K", followed by a note when
            // the file with BackupExt appended exists.
            lines += QStringLiteral("--> ") + path + '\t' + KiloBytes(path);
            const QString backup = path + Q(d.Settings.BackupExt);
            if (QFileInfo(backup).isFile())
                lines += QStringLiteral("  (Backup found: ") + backup + ')';
            lines += QStringLiteral("\r\n");
        }
        // Removes the last "\r\n"; with no accepted file the text is empty and stays empty.
        lines.chop(2);
        if (!lines.isEmpty()) AddProtocolLine(lines);
        PanelState(true);
    }
    // The folder is remembered only when at least one file was accepted.
    if (!d.JobFiles.empty()) engine::ProgramIni().WriteString("PATHS", "Multi", d.JobDir);
    return FinishSelection(engine::kFileList);
}

int TForm1::SelectTree() {
    engine::EngineData& d = engine::Data();
    ShowPage(kPageProtocol);
    ShowStatusLine("Searching for HTML-Files: please wait ...");
    PanelState(false);
    const QString dir = FormTree().Directory();
    {
        // The list dialog gets its lines into the protocol through the callback; it is closed at
        // the end of this block, before the panel is enabled again and JobFiles is read.
        TForm2 list(
            Msgs(), MainSkin(), dir, [this](const QString& text) { AddProtocolLine(text); }, this);
        list.Execute();
    }
    PanelState(true);
    if (!d.JobFiles.empty()) d.JobDir = E(WithSlash(dir));
    return FinishSelection(engine::kDirTree);
}

int TForm1::FinishSelection(int jobKind) {
    engine::EngineData& d = engine::Data();
    // An empty list turns the result into 0, with only the selection buttons left enabled.
    if (d.JobFiles.empty()) {
        ShowStatusLine("No valid HTML-Files found ...");
        BadFilesMode();
        return 0;
    }
    // The status shows the count, for example "3 files selected".
    ShowStatusLine(std::to_string(d.JobFiles.size()) + " files selected");
    AddProtocolLine(QString::fromLatin1(kNowCheckOptions));
    d.JobKind = static_cast<std::uint8_t>(jobKind);
    SetButtonState();
    return jobKind;
}

void TForm1::LoadSingleFile(const QString& name) {
    engine::EngineData& d = engine::Data();
    // The editor is emptied and the current file and folder are set before loading, so they
    // already name the new page.
    ResetJobDisplay();
    SetEditorText(QString());
    d.CurrentFile = E(name);
    d.JobDir = E(FolderOf(name));
    ShowPage(kPageHtml);
    if (name != TemplateFile) {
        // A page too large for the editor stays the current file for the jobs; any other failure
        // forgets the file.
        if (!LoadFileColoured(name, true, true)) {
            if (PageTooLarge()) {
                // The jobs still take the page from the disk; the editor, empty and read-only,
                // saves nothing over it.
                ShowFileStatus();
                SetButtonState();
                return;
            }
            // Nothing of the file is in the editor: it must not become the file that a later
            // save writes over.
            d.CurrentFile.clear();
            BadFilesMode();
            return;
        }
        SetEditorModified(false);
        ShowFileStatus();
        SetButtonState();
    } else {
        // The date is in ISO form, year-month-day.
        const QString title =
            QStringLiteral("New File: ") + QDate::currentDate().toString(Qt::ISODate);
        SetEditorText(QStringLiteral("\n<HTML>\n<HEAD>\n    <TITLE>") + title +
                      QStringLiteral("</TITLE>\n</HEAD>\n\n<BODY>\n\n\n</BODY>\n</HTML>"));
        // Colour scheme 1 is applied to the new page, and it is marked unsaved so Save is offered.
        BRepaint1Click(1);
        d.JobKind = engine::kSingleFile;
        SetREToModified();
    }
    // Only a page that loaded, or the template, reaches this line, so the snapshot always holds
    // text that was really in the editor.
    SaveEditorTo(SnapshotFile);
}

void TForm1::ShowFileStatus() {
    const std::string& file = engine::Data().CurrentFile;
    // The status reads, for example, "File: /a/p.htm  12K".
    ShowStatusLine("File: " + file + "  " + E(KiloBytes(Q(file))));
}

// --- Batch driver, command line ---------------------------------------------------------------

JobResult TForm1::RunJob() {
    // The guard lasts for the whole run, and the view lives only for the LetsGo call.
    JobGuard guard(*this);
    WindowBatchView view(*this);
    return formatter::LetsGo(view);
}

void TForm1::ParseCommandLine() {
    CommandLine line;
    Arguments arguments;
    for (const QString& argument : CommandLineArguments())
        arguments.push_back(ToFileName(argument));
    const ParseOutcome outcome = formatter::ParseCommandLine(arguments, line);
    // Path and switches are stored even when the line is refused.
    CmdLinePath = line.Path;
    CmdLineSwitches = line.Switches;
    if (!outcome.refusedUnattended) return;
    // A refused line goes to standard error on one line, its line breaks made spaces, and the
    // program ends with kExitRefused.
    std::cerr << "vornichtml: command line refused: "
              << E(NormalizeLineEnds(Q(outcome.reason)).replace('\n', ' ')) << std::endl;
    EndProgram(kExitRefused);
}

void TForm1::RunCommandLineJob() {
    WindowCommandLineView view(*this);
    // The command line is rebuilt from the path and switches that ParseCommandLine stored.
    formatter::RunCommandLineJob(CommandLine{CmdLinePath, CmdLineSwitches}, view);
}

// --- Choosers ---------------------------------------------------------------------------------

void TForm1::SetFileChooser(FileChooser* chooser) {
    // The pointer is not owned here; while it is set, Chooser uses it instead of a chooser of its
    // own.
    chooser_ = chooser;
}

FileChooser& TForm1::Chooser() {
    if (chooser_ != nullptr) return *chooser_;
    // The window's own chooser is created on first use and then reused.
    if (!ownChooser_) ownChooser_ = std::make_shared<FileChooser>(messages_, mainSkin_);
    return *ownChooser_;
}

}  // namespace formatter
