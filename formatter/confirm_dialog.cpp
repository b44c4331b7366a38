/*
 * Builds the text of the run confirmation dialog from the engine's shared data and shows it in
 * TFormMsg. MakeConfirmText picks single-file or batch wording by JobKind, and WordsOf supplies
 * the caption and verb for the RunMode. TFormMsg fills its read-only memo when shown (Execute →
 * FormShow → MakeMsg). Ticking the backup box writes straight into
 * engine::Data().Settings.DoCreateBackUps and rebuilds the text, so the warning on screen always
 * matches the setting the run will use.
 */
#include "formatter/confirm_dialog.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

using components::TrsFlyOverButton;

struct ModeWords {
    const char* caption;
    const char* verb;
};

// Caption and verb of each run mode (1 compress, 2 format, 3 restore, 4 trim).
ModeWords WordsOf(int mode) {
    // Row index equals the mode, so row 0 is only the fallback: mode 0 or 7 gives "Message" and "
    // processed ".
    static constexpr ModeWords kWords[] = {{"Message", " processed "},
                                           {"Compress", " compressed "},
                                           {"Format", " formatted "},
                                           {"Restore", " processed "},
                                           {"Trim", " trimmed "}};
    return mode >= 1 && mode <= 4 ? kWords[mode] : kWords[0];
}

// Uses the error_code overload, so an unreadable path reads as false instead of throwing; a folder
// with the backup's name also gives false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string SingleFileText(const engine::EngineData& d) {
    std::string text = std::string("\r\nThe current file will be") + WordsOf(d.RunMode).verb +
                       "now.\r\n\r\nNote: following files will be overwritten:\r\nSOURCE:  \"" +
                       d.CurrentFile + "\"\r\n";
    // The backup name is the source path with BackupExt appended; with BackupExt ".bak", "a.htm"
    // gives "a.htm.bak".
    const std::string backup = d.CurrentFile + d.Settings.BackupExt;
    // Three cases: backups off gives a warning, an existing backup is named as about to be
    // overwritten, and otherwise it is named as new.
    if (!d.Settings.DoCreateBackUps)
        text += "\r\n ******** WARNING: *********\r\n  No Backup File will be created!";
    else if (FileExists(backup))
        text += "BACKUP:  \"" + backup + "\"";
    else
        text += "\r\nBackup will be saved first time:\r\n\"" + backup + "\"";
    return text;
}

constexpr const char* kNoBackupsWarning =
    "******  WARNING: ******\r\nNo Backup Files will be created!";

// Batch wording: a file list names backups beside each file (none for Restore), while a directory
// tree names the one backup folder the sources are copied to.
std::string BatchText(const engine::EngineData& d) {
    std::string text = "\r\n" + std::to_string(d.JobFiles.size()) + " files will be" +
                       WordsOf(d.RunMode).verb + "now.\r\n\r\n";
    if (d.JobKind == engine::kFileList) {
        if (d.RunMode == engine::kRestore)
            text +=
                "HTML-Files without a corresponding\r\nBackup File will be skipped.\r\n\r\n"
                "Note: Restore doesn't generate new Backup Files!";
        else if (d.Settings.DoCreateBackUps)
            text += "Backup Files will be created.\r\n\r\nExisting Backups will be overwritten.";
        else
            text += kNoBackupsWarning;
    } else if (d.Settings.DoCreateBackUps) {
        // The folder name is looked up each time the text is built, so it follows ticking the box
        // on and off.
        text += "Backup enabled.\r\nSource Files will be copied to:\r\n\"" +
                engine::FindFreeBackupDirName() + "\"";
    } else {
        text += kNoBackupsWarning;
    }
    return text;
}

}  // namespace

// Any JobKind other than single file, file list or directory tree answers an empty text.
QString MakeConfirmText() {
    const engine::EngineData& d = engine::Data();
    if (d.JobKind == engine::kSingleFile) return FromEngineText(SingleFileText(d));
    if (d.JobKind == engine::kFileList || d.JobKind == engine::kDirTree)
        return FromEngineText(BatchText(d));
    return {};
}

TFormMsg::TFormMsg(Messages& messages, const QImage& skin, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("FormMsg"));
    setWindowTitle(QStringLiteral("Message"));
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);
    MemoMsg = new QPlainTextEdit(panel);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    // The memo and the check box take no keyboard focus.
    MemoMsg->setFocusPolicy(Qt::NoFocus);
    MemoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MemoMsg);
    CBBackup = new QCheckBox(QStringLiteral("Create/overwrite existing Backup File(s)"), panel);
    CBBackup->setObjectName(QStringLiteral("CBBackup"));
    CBBackup->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(CBBackup);
    AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrOk, components::mrCancel);
    resize(460, 300);
    components::DialogKeyRouter::Install(this);
    connect(CBBackup, &QCheckBox::clicked, this,
            [this] { RunGuarded(messages_, [this] { CBBackupClick(); }); });
}

// Use this, not exec() alone, so the box and text reflect the current engine data each time the
// reused dialog opens.
int TFormMsg::Execute() {
    FormShow();
    return exec();
}

void TFormMsg::FormShow() {
    CBBackup->setChecked(engine::Data().Settings.DoCreateBackUps);
    MakeMsg();
}

void TFormMsg::MakeMsg() {
    const engine::EngineData& d = engine::Data();
    setWindowTitle(QString::fromLatin1(WordsOf(d.RunMode).caption));
    MemoMsg->setPlainText(NormalizeLineEnds(MakeConfirmText()));
    // Restore creates no backups, so the box is disabled in that mode while still showing the
    // setting.
    CBBackup->setEnabled(d.RunMode != engine::kRestore);
}

void TFormMsg::CBBackupClick() {
    // Changes the program-wide setting immediately, even if the dialog is then cancelled.
    engine::Data().Settings.DoCreateBackUps = CBBackup->isChecked();
    MakeMsg();
}

}  // namespace formatter
