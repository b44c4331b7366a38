#pragma once
// Find and replace in the editor: the search operations and the small non-modal dialog that
// drives them. Searching goes forward from the end of the selection (from the top when nothing
// is selected); a search that finds nothing says so and changes nothing.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace formatter {

class Messages;

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

enum class SearchAction { kFind, kReplace, kReplaceAll };

// The occurrence that the last Find selected. Replace takes that occurrence itself when it is
// still the editor's selection, instead of passing over it to the next one.
struct SearchState {
    int foundStart = -1;
    int foundEnd = -1;
};

struct SearchResult {
    bool found = false;
    int replaced = 0;
};

// One Find, Replace or Replace All on the editor. Replace puts the replacement over the
// occurrence and selects the inserted text; Replace All replaces every occurrence from there to
// the end, going on after each inserted text (so a replacement that holds the search text
// never loops), as one undo step, and reports the count. Nothing is replaced in a read-only
// editor.
SearchResult FindAndReplace(QPlainTextEdit& editor, const QString& find, const QString& replacement,
                            SearchAction action, const SearchOptions& options, SearchState& state,
                            Messages& messages);

class FindReplaceDialog : public QDialog {
    Q_OBJECT
  public:
    FindReplaceDialog(QPlainTextEdit& editor, Messages& messages, QWidget* parent = nullptr);

    // Takes the last search and replace texts from the program settings and shows the dialog
    // (not modal) in front.
    void OpenSeeded();

    // The buttons' actions; each stores the dialog's texts in the program settings.
    SearchResult FindNext();
    SearchResult Replace();
    SearchResult ReplaceAll();

    QLineEdit* FindEdit() const { return findEdit_; }
    QLineEdit* ReplaceEdit() const { return replaceEdit_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QCheckBox* WholeWordBox() const { return wholeWord_; }
    QPushButton* FindButton() const { return findButton_; }
    QPushButton* ReplaceButton() const { return replaceButton_; }
    QPushButton* ReplaceAllButton() const { return replaceAllButton_; }

  Q_SIGNALS:
    // Text in the editor was replaced.
    void EditorChanged();

  private:
    SearchResult Run(SearchAction action);
    void UpdateButtons();
    void StoreTexts();

    QPlainTextEdit& editor_;
    Messages& messages_;
    SearchState state_;
    QLineEdit* findEdit_;
    QLineEdit* replaceEdit_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QPushButton* findButton_;
    QPushButton* replaceButton_;
    QPushButton* replaceAllButton_;
};

}  // namespace formatter
