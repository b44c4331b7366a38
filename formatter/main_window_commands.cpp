// The main window's commands, keys, file selection and batch driver.
//
// PLACEHOLDERS: the bodies below are the least the window needs to start, close and be tested
// (BSaveClick saves the editor, SetREToModified marks it). The complete commands replace this
// file as a whole. Contract kept by the window (main_window.cpp):
//  - after BSaveClick the editor is unmodified exactly when the text was saved (the close
//    question relies on it);
//  - every handler runs through TForm1::RunCommand (refused while a job runs, exceptions
//    reported), FormKeyUp only when no job runs;
//  - a job holds a TForm1::JobGuard for its whole run.

#include <QLabel>
#include <QPlainTextEdit>

#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

// --- Buttons of PanelButtons ------------------------------------------------------------------
void TForm1::BFilesClick() {}
void TForm1::BTreeClick() {}
void TForm1::BFormatClick() {}
void TForm1::BCompressClick() {}
void TForm1::BTrimClick() {}
void TForm1::BRestoreClick() {}
void TForm1::BOptionsClick() {}
void TForm1::BHelpClick() {}
void TForm1::BEarthClick() {}

// --- Buttons of PanelEditor -------------------------------------------------------------------
void TForm1::BSaveClick() {
    const QString file = FromEngineText(engine::Data().CurrentFile);
    if (file.isEmpty() || !SaveEditorTo(file)) {
        Msgs().Error(QStringLiteral("Could not save:\r\n") + file);
        return;
    }
    SaveEditorTo(SnapshotFile);
    SetEditorModified(false);
    SetButtonState();
    ShowStatusLine("Saved: \"" + engine::Data().CurrentFile + "\"");
}
void TForm1::BSaveAsClick() {}
void TForm1::BNewClick() {}
void TForm1::BCancelClick() {}
void TForm1::BUndoClick() {}
void TForm1::BBrowserClick() {}

// --- Keys, states, selection ------------------------------------------------------------------
void TForm1::FormKeyUp(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {}

void TForm1::SetButtonState() {
    EditorMode = engine::Data().JobKind == engine::kSingleFile;
}

void TForm1::BadFilesMode() {}

void TForm1::PanelState(bool enabled) {
    PanelButtons->setEnabled(enabled);
}

void TForm1::SetREToModified() {
    ShowStatusLine("Unsaved: \"" + engine::Data().CurrentFile + "\"");
    SetEditorModified(true);
    SetButtonState();
}

int TForm1::ShowFileSelection(int /*kind*/) {
    return 0;
}

void TForm1::LoadSingleFile(const QString& name) {
    ResetJobDisplay();
    engine::Data().CurrentFile = ToEngineText(name);
    ShowPage(kPageHtml);
    LoadFileColoured(name);
    SetButtonState();
}

void TForm1::DeleteBrowserTemp() {}

// --- Batch driver, command line, drops, selection menu -----------------------------------------
void TForm1::LetsGo() {}
void TForm1::ParseCommandLine() {}
void TForm1::RunCommandLineJob() {}
void TForm1::FormDropFiles() {}
void TForm1::PopupMenuItemClick(int /*index*/) {}

}  // namespace formatter
