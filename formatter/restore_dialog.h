#pragma once
// TFormRestore: shows a backup's text before a single file is restored from it. Enter
// restores (OK, 1), Esc cancels (2). Created for each use.

#include <QDialog>
#include <QImage>

class QPlainTextEdit;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

class TFormRestore : public QDialog {
    Q_OBJECT
  public:
    explicit TFormRestore(const QImage& skin, QWidget* parent = nullptr);

    // Caption and text from BackupFile; the text is shown read-only as the file holds it.
    void FormActivate();
    int Execute();

    QPlainTextEdit* RERestore;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;
};

}  // namespace formatter
