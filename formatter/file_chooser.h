#pragma once
// How the main window asks for file names: the files to open for Select File(s) and the name
// for Save As. The window holds one FileChooser (the desktop's file dialogs); tests hand it a
// ScriptedFileChooser.

#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

namespace formatter {

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // One or more files of one folder, full paths; empty when cancelled.
    virtual QStringList ChooseFilesToOpen(QWidget* parent, const QString& startDir);
    // The name to save under (overwriting confirmed); empty when cancelled.
    virtual QString ChooseFileToSave(QWidget* parent, const QString& startPath);
};

// Answers from queues; an empty queue answers "cancelled". Records how often it was asked.
class ScriptedFileChooser : public FileChooser {
  public:
    QStringList ChooseFilesToOpen(QWidget* parent, const QString& startDir) override;
    QString ChooseFileToSave(QWidget* parent, const QString& startPath) override;

    std::deque<QStringList> openAnswers;
    std::deque<QString> saveAnswers;
    int openRequests = 0;
    int saveRequests = 0;
};

}  // namespace formatter
