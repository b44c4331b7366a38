#pragma once
// How the main window asks for file names: the files to open for Select File(s) and the name
// for Save As. The window holds one FileChooser (the program's own file dialog, TFormFile);
// tests hand it a ScriptedFileChooser.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace formatter {

class Messages;
class TFormFile;

// Writes the page to the file; false when it could not be written.
using PageWriter = std::function<bool(const QString& file)>;

class FileChooser {
  public:
    // Messages: null gives the chooser its own. The skin is the dialog's background.
    explicit FileChooser(Messages* messages = nullptr, QImage skin = {});
    virtual ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // One or more files of one folder, full paths; empty when cancelled. The dialog starts in
    // the folder opened last (prg.ini [PATHS] Multi).
    virtual QStringList ChooseFilesToOpen(QWidget* parent, const QString& startDir);
    // Asks for a name (proposing the file name of startPath), confirms overwriting and writes
    // the page there; answers the path written, empty when nothing was. A failed write is
    // reported and the dialog stays open.
    virtual QString SaveFileAs(QWidget* parent, const QString& startPath, const PageWriter& write);

    // The dialog, made on first use as a child of that use's parent window.
    TFormFile& Dialog(QWidget* parent);

  private:
    std::unique_ptr<Messages> ownMessages_;
    Messages* messages_;
    QImage skin_;
    // Owned by its parent window too: whichever goes first takes it along.
    QPointer<TFormFile> dialog_;
};

// Answers from queues; an empty queue answers "cancelled". Records how often it was asked.
class ScriptedFileChooser : public FileChooser {
  public:
    QStringList ChooseFilesToOpen(QWidget* parent, const QString& startDir) override;
    // Writes to the queued name; a failed write answers empty and is counted.
    QString SaveFileAs(QWidget* parent, const QString& startPath, const PageWriter& write) override;

    std::deque<QStringList> openAnswers;
    std::deque<QString> saveAnswers;
    int openRequests = 0;
    int saveRequests = 0;
    int failedWrites = 0;
};

}  // namespace formatter
