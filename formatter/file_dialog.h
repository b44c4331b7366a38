#pragma once
// TFormFile: the program's own file dialog. Open mode ("File Selection") picks one or more
// HTML files of one folder; save mode ("Save file as:") takes a name and writes the page there
// itself. Made once and reused; opening starts in the folder opened last (prg.ini [PATHS]
// "Multi"), saving in the page's folder.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include "formatter/file_chooser.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace components {
class ElidedLabel;
class TKvFileListBox;
class TrsFlyOverButton;
}  // namespace components

namespace formatter {

class Messages;

// The roots a user can start from: "/", the home folder and the mounted volumes.
QStringList DriveRoots();
// Labels and masks of the file-type box, in pairs.
QStringList FileFilterLabels();
QStringList FileFilterMasks();
// The program's working files in its folder: never offered as a choice.
QStringList ProgramWorkingFiles();

class TFormFile : public QDialog {
    Q_OBJECT
  public:
    TFormFile(Messages& messages, const QImage& skin, QWidget* parent = nullptr);

    // Shows the dialog modally in the mode; Accepted or Rejected.
    int Execute(bool saveMode);
    bool SaveMode() const { return saveMode_; }
    // Save mode: the page's current file (its name is proposed, its folder shown first; a
    // folder alone for a new page) and how the page is written.
    void SetSaveTarget(const QString& currentFile, PageWriter write);
    // The file written by the last successful save.
    QString SavedPath() const { return savedPath_; }
    // Open mode: the selected files, full paths, in list order.
    QStringList SelectedPaths() const;

    QString Directory() const { return directory_; }
    // Opens a folder in the folder and file lists; false (nothing changes) when it is missing.
    bool SetDirectory(const QString& dir);

    void FormShow();
    void SomethingChange();
    void EFNameChange();
    void LBDirClick(QListWidgetItem* item);
    void LBFileDblClick();
    void FilterComboBox1Change(int index);
    void BOKClick();
    // Writes the page to directory/name (the name without blanks around it), after the
    // overwrite question; answers the path, or empty when nothing was written.
    QString SaveEditorAs(const QString& directory, const QString& name);

    QLabel* Label1;
    QComboBox* CBDrive;
    components::ElidedLabel* LabelDir;
    QListWidget* LBDir;
    QComboBox* FilterComboBox1;
    components::TKvFileListBox* LBFile;
    QLabel* Label2;
    QLineEdit* EFName;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void LinkFileEdit(bool linked);

    Messages& messages_;
    bool saveMode_ = false;
    bool linked_ = false;
    QString directory_;
    QString currentFile_;
    QString savedPath_;
    PageWriter write_;
};

}  // namespace formatter
