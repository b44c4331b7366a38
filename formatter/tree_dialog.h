#pragma once
// TFormTree: chooses the root folder and the file types of a tree job. The "drives" are the
// mounted file systems; the folder list shows ".." and the sub-folders of the current folder,
// a click opens one. Every folder but "/" itself can be the root. Created once and reused;
// each showing starts in the folder last chosen (prg.ini [PATHS] Tree).

#include <QDialog>
#include <QImage>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace components {
class TrsFlyOverButton;
}

namespace formatter {

class Messages;

// Labels of the file-type choice, in TreeFilterIndex order.
QStringList TreeFilterLabels();

class TFormTree : public QDialog {
    Q_OBJECT
  public:
    TFormTree(Messages& messages, const QImage& skin, QWidget* parent = nullptr);

    int Execute();

    // The folder in the list (no trailing "/", except "/" itself).
    QString Directory() const { return directory_; }
    // Opens a folder in the list; a missing one is ignored (answers false).
    bool SetDirectory(const QString& dir);

    // Start of a showing: the last chosen folder (ProgramDir when it no longer exists) and
    // the current file-type choice.
    void FormActivate();
    void SomethingChange();
    void LBDirClick(QListWidgetItem* item);
    void FilterComboBox1Change(int index);
    // Refuses "/"; else stores the folder in prg.ini and ends the dialog with OK.
    void BOKClick();

    QComboBox* CBDrive;
    QListWidget* LBDir;
    QLabel* LabelDir;
    QComboBox* FilterComboBox1;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FillDrives();
    void FillList();
    void SelectDriveOf(const QString& dir);

    Messages& messages_;
    QString directory_;
};

}  // namespace formatter
