#pragma once
// TFormMsg: confirms a run and tells what will be overwritten and backed up. Created once at
// start and reused; OK answers 1 (components::mrOk), Cancel 2.

#include <QDialog>
#include <QImage>
#include <QString>

class QCheckBox;
class QPlainTextEdit;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

class Messages;

// The confirmation text for the current RunMode, JobKind, JobFiles, CurrentFile and backup
// setting (lines separated by CR LF).
QString MakeConfirmText();

class TFormMsg : public QDialog {
    Q_OBJECT
  public:
    TFormMsg(Messages& messages, const QImage& skin, QWidget* parent = nullptr);

    // FormShow, then the dialog modally; answers its modal result.
    int Execute();

    void FormShow();
    void MakeMsg();
    // Switches the program-wide backup setting and rewrites the text.
    void CBBackupClick();

    QPlainTextEdit* MemoMsg;
    QCheckBox* CBBackup;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;

  private:
    Messages& messages_;
};

}  // namespace formatter
