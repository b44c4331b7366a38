/*
 * FileChooser builds one TFormFile on first use and reuses it for both opening and saving.
 * ScriptedFileChooser replays queued answers instead, for tests. A save sets the page writer on
 * the dialog for just one Execute and clears it afterwards, so no writer outlives its call.
 */
#include "formatter/file_chooser.h"

#include "formatter/file_dialog.h"
#include "formatter/message_box.h"

namespace formatter {

// ownMessages_ is declared before messages_, so it already exists when messages_ takes its
// pointer.
FileChooser::FileChooser(Messages* messages, QImage skin)
    : ownMessages_(messages ? nullptr : std::make_unique<Messages>()),
      messages_(messages ? messages : ownMessages_.get()),
      skin_(std::move(skin)) {}

FileChooser::~FileChooser() {
    // The QPointer is null if the parent window already deleted the dialog, and deleting null does
    // nothing.
    delete dialog_.data();
}

TFormFile& FileChooser::Dialog(QWidget* parent) {
    if (!dialog_) dialog_ = new TFormFile(*messages_, skin_, parent);
    return *dialog_;
}

// startDir is not used; FormShow picks the start folder itself.
QStringList FileChooser::ChooseFilesToOpen(QWidget* parent, const QString& /*startDir*/) {
    TFormFile& dialog = Dialog(parent);
    if (dialog.Execute(false) != TFormFile::Accepted) return {};
    return dialog.SelectedPaths();
}

QString FileChooser::SaveFileAs(QWidget* parent, const QString& startPath,
                                const PageWriter& write) {
    TFormFile& dialog = Dialog(parent);
    dialog.SetSaveTarget(startPath, write);
    const int result = dialog.Execute(true);
    dialog.SetSaveTarget(QString(), nullptr);
    return result == TFormFile::Accepted ? dialog.SavedPath() : QString();
}

QStringList ScriptedFileChooser::ChooseFilesToOpen(QWidget*, const QString&) {
    ++openRequests;
    if (openAnswers.empty()) return {};
    QStringList answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedFileChooser::SaveFileAs(QWidget*, const QString&, const PageWriter& write) {
    ++saveRequests;
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    // The caller's writer really runs on the queued name, so a test sees the actual file write.
    if (!write(answer)) {
        ++failedWrites;
        return {};
    }
    return answer;
}

}  // namespace formatter
