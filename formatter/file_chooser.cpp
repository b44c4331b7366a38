#include "formatter/file_chooser.h"

#include <QFileDialog>

namespace formatter {

namespace {

// The file types the formatter works on, as the tree dialog offers them.
const char* const kOpenFilter =
    "HTM(L) only (*.htm *.html);;All HTML file types (*.htm *.html *.asp *.sht *.shtml *.dht "
    "*.dhtml *.cfm);;ASP (*.asp);;SSI Files (*.sht *.shtml);;Dynamic HTML (*.dht *.dhtml);;"
    "Cold Fusion (*.cfm);;XML (*.xml);;All files (*)";

}  // namespace

QStringList FileChooser::ChooseFilesToOpen(QWidget* parent, const QString& startDir) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Select File(s)"), startDir,
                                         QString::fromLatin1(kOpenFilter));
}

QString FileChooser::ChooseFileToSave(QWidget* parent, const QString& startPath) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), startPath,
                                        QString::fromLatin1(kOpenFilter));
}

QStringList ScriptedFileChooser::ChooseFilesToOpen(QWidget*, const QString&) {
    ++openRequests;
    if (openAnswers.empty()) return {};
    QStringList answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedFileChooser::ChooseFileToSave(QWidget*, const QString&) {
    ++saveRequests;
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

}  // namespace formatter
