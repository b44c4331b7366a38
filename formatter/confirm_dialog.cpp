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

const char* Verb(int mode) {
    switch (mode) {
        case engine::kCompress:
            return " compressed ";
        case engine::kFormat:
            return " formatted ";
        case engine::kRestore:
            return " processed ";
        case engine::kTrim:
            return " trimmed ";
        default:
            return " processed ";
    }
}

const char* Caption(int mode) {
    switch (mode) {
        case engine::kCompress:
            return "Compress";
        case engine::kFormat:
            return "Format";
        case engine::kRestore:
            return "Restore";
        case engine::kTrim:
            return "Trim";
        default:
            return "Message";
    }
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string SingleFileText(const engine::EngineData& d) {
    std::string text = std::string("\r\nThe current file will be") + Verb(d.RunMode) +
                       "now.\r\n\r\nNote: following files will be overwritten:\r\nSOURCE:  \"" +
                       d.CurrentFile + "\"\r\n";
    const std::string backup = d.CurrentFile + d.Settings.BackupExt;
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

std::string BatchText(const engine::EngineData& d) {
    std::string text = "\r\n" + std::to_string(d.JobFiles.size()) + " files will be" +
                       Verb(d.RunMode) + "now.\r\n\r\n";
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
        text += "Backup enabled.\r\nSource Files will be copied to:\r\n\"" +
                engine::FindFreeBackupDirName() + "\"";
    } else {
        text += kNoBackupsWarning;
    }
    return text;
}

}  // namespace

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
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = MakeSkinPanel(this, skin);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    MemoMsg = new QPlainTextEdit(panel);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    MemoMsg->setFocusPolicy(Qt::NoFocus);
    MemoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MemoMsg);
    CBBackup = new QCheckBox(QStringLiteral("Create/overwrite existing Backup File(s)"), panel);
    CBBackup->setObjectName(QStringLiteral("CBBackup"));
    CBBackup->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(CBBackup);
    auto* buttons = new QHBoxLayout;
    BOK = MakeDialogButton(panel, "BOK", QStringLiteral(" OK"), components::gkOk, components::mrOk);
    BOK->SetDefault(true);
    BCancel = MakeDialogButton(panel, "BCancel", QStringLiteral("Cancel"), components::gkCancel,
                               components::mrCancel);
    BCancel->SetCancel(true);
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(460, 300);
    components::DialogKeyRouter::Install(this);
    connect(CBBackup, &QCheckBox::clicked, this,
            [this] { RunGuarded(messages_, [this] { CBBackupClick(); }); });
}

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
    setWindowTitle(QString::fromLatin1(Caption(d.RunMode)));
    MemoMsg->setPlainText(NormalizeLineEnds(MakeConfirmText()));
    CBBackup->setEnabled(d.RunMode != engine::kRestore);
}

void TFormMsg::CBBackupClick() {
    engine::Data().Settings.DoCreateBackUps = CBBackup->isChecked();
    MakeMsg();
}

}  // namespace formatter
