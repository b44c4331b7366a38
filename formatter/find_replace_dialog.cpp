/*
 * Runs find, replace and replace-all on a QPlainTextEdit's document, driven from a non-modal
 * dialog. Each button calls Run, which reads the two texts and the check boxes and passes them,
 * with the dialog's SearchState, to FindAndReplace. Run then stores the texts in the program
 * settings. SearchState carries the span of the last Find so that a following Replace works on
 * that span; FindAndReplace clears it on every call, and only a successful Find sets it again.
 */
#include "formatter/find_replace_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "engine/engine_data.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

// When both options are unchecked the flags stay empty, which gives a case-insensitive search that
// also matches parts of words.
QTextDocument::FindFlags FlagsOf(const SearchOptions& options) {
    QTextDocument::FindFlags flags;
    if (options.matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord) flags |= QTextDocument::FindWholeWords;
    return flags;
}

// Where the search starts: the top, the end of the selection, or the start of the occurrence
// that the last Find selected when a replacement is asked for it.
int SearchStart(const QTextCursor& cursor, SearchAction action, const SearchState& state) {
    if (!cursor.hasSelection()) return 0;
    // Example: after Find selected 10..14, a Replace starts at 10 and takes that occurrence, while
    // another Find starts at 14 and moves on. A selection the user made elsewhere starts both at
    // its end.
    if (action != SearchAction::kFind && cursor.selectionStart() == state.foundStart &&
        cursor.selectionEnd() == state.foundEnd)
        return state.foundStart;
    return cursor.selectionEnd();
}

void SelectRange(QPlainTextEdit& editor, int start, int end) {
    QTextCursor cursor(editor.document());
    cursor.setPosition(start);
    // The anchor stays at start, so the found or inserted text ends up selected and scrolled into
    // view.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

// Replaces the occurrence under cursor and every later one; answers the count.
int ReplaceEveryOccurrence(QTextDocument& document, QTextCursor cursor, const QString& find,
                           const QString& replacement, QTextDocument::FindFlags flags) {
    int count = 0;
    // This cursor only opens and closes the edit block; the changes themselves go through cursor,
    // the hit handed in.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    while (!cursor.isNull()) {
        const int start = cursor.selectionStart();
        cursor.insertText(replacement);
        ++count;
        // The next search begins after the inserted text. Finding "a" and putting "aa" at 10
        // searches on from 12, so the new text is never matched again; the null cursor from a
        // failed find ends the loop.
        cursor = document.find(find, start + static_cast<int>(replacement.size()), flags);
    }
    edit.endEditBlock();
    return count;
}

}  // namespace

SearchResult FindAndReplace(QPlainTextEdit& editor, const QString& find, const QString& replacement,
                            SearchAction action, const SearchOptions& options, SearchState& state,
                            Messages& messages) {
    SearchResult result;
    // An empty find text answers "not found" without a message.
    if (find.isEmpty()) return result;
    // A replace in a read-only editor answers "not found" without searching or showing a message;
    // Find still works there.
    if (action != SearchAction::kFind && editor.isReadOnly()) return result;
    QTextDocument& document = *editor.document();
    const QTextDocument::FindFlags flags = FlagsOf(options);
    const int from = SearchStart(editor.textCursor(), action, state);
    // The old state is cleared once the start has been chosen. After any action other than a
    // successful Find, a Replace no longer claims the earlier span.
    state = SearchState{};
    QTextCursor hit = document.find(find, from, flags);
    if (hit.isNull()) {
        // Nothing is changed when nothing is found, and state stays empty.
        messages.Information(QStringLiteral("\"") + find + QStringLiteral("\" not found."));
        return result;
    }
    result.found = true;
    editor.setFocus();
    const int start = hit.selectionStart();
    switch (action) {
        case SearchAction::kFind:
            SelectRange(editor, start, hit.selectionEnd());
            state = {start, hit.selectionEnd()};
            break;
        case SearchAction::kReplace:
            hit.insertText(replacement);
            result.replaced = 1;
            // The inserted text is selected and state stays empty, so the next Replace searches
            // from after it.
            SelectRange(editor, start, start + static_cast<int>(replacement.size()));
            break;
        case SearchAction::kReplaceAll: {
            result.replaced = ReplaceEveryOccurrence(document, hit, find, replacement, flags);
            // The cursor goes to the start of the first replaced occurrence without a selection,
            // so the next search starts from the top.
            QTextCursor end(&document);
            end.setPosition(start);
            editor.setTextCursor(end);
            messages.Information(QStringLiteral("\"") + find +
                                 QStringLiteral("\", Replace done: ") +
                                 QString::number(result.replaced) + QStringLiteral(" times"));
            break;
        }
    }
    return result;
}

FindReplaceDialog::FindReplaceDialog(QPlainTextEdit& editor, Messages& messages, QWidget* parent)
    : QDialog(parent), editor_(editor), messages_(messages) {
    setWindowTitle(QStringLiteral("Search and Replace"));
    setModal(false);
    findEdit_ = new QLineEdit(this);
    replaceEdit_ = new QLineEdit(this);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    findButton_ = new QPushButton(QStringLiteral("Find &Next"), this);
    replaceButton_ = new QPushButton(QStringLiteral("&Replace"), this);
    replaceAllButton_ = new QPushButton(QStringLiteral("Replace &All"), this);
    auto* closeButton = new QPushButton(QStringLiteral("Cl&ose"), this);
    // The default button answers Enter in the dialog, so Enter runs Find Next.
    findButton_->setDefault(true);

    auto* fields = new QFormLayout;
    // Each label underlines the letter that moves the focus to its field.
    fields->addRow(QStringLiteral("&Find what:"), findEdit_);
    fields->addRow(QStringLiteral("Re&place with:"), replaceEdit_);
    fields->addRow(wholeWord_);
    fields->addRow(matchCase_);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {findButton_, replaceButton_, replaceAllButton_, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // The three action buttons are enabled only while the find text is not empty.
    connect(findEdit_, &QLineEdit::textChanged, this, &FindReplaceDialog::UpdateButtons);
    connect(findButton_, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { Replace(); });
    connect(replaceAllButton_, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    UpdateButtons();
}

void FindReplaceDialog::OpenSeeded() {
    const engine::ProgramSettings& s = engine::Data().Settings;
    findEdit_->setText(FromEngineText(s.LastSearch));
    replaceEdit_->setText(FromEngineText(s.LastReplace));
    UpdateButtons();
    show();
    raise();
    activateWindow();
    findEdit_->setFocus();
    // The whole find text is selected, so typing replaces the seeded text.
    findEdit_->selectAll();
}

SearchResult FindReplaceDialog::FindNext() {
    return Run(SearchAction::kFind);
}
SearchResult FindReplaceDialog::Replace() {
    return Run(SearchAction::kReplace);
}
SearchResult FindReplaceDialog::ReplaceAll() {
    return Run(SearchAction::kReplaceAll);
}

SearchResult FindReplaceDialog::Run(SearchAction action) {
    SearchResult result;
    RunGuarded(messages_, [&] {
        // result is set only inside the lambda. An empty find text therefore answers the default
        // (not found, nothing replaced) and leaves the settings untouched.
        if (findEdit_->text().isEmpty()) return;
        const SearchOptions options{matchCase_->isChecked(), wholeWord_->isChecked()};
        result = FindAndReplace(editor_, findEdit_->text(), replaceEdit_->text(), action, options,
                                state_, messages_);
        // The texts are stored after every run, found or not, so the next OpenSeeded starts with
        // them.
        StoreTexts();
        // Only an actual replacement signals a change; a Find does not, even when it succeeds.
        if (result.replaced > 0) Q_EMIT EditorChanged();
    });
    return result;
}

void FindReplaceDialog::UpdateButtons() {
    const bool any = !findEdit_->text().isEmpty();
    findButton_->setEnabled(any);
    replaceButton_->setEnabled(any);
    replaceAllButton_->setEnabled(any);
}

void FindReplaceDialog::StoreTexts() {
    engine::ProgramSettings& s = engine::Data().Settings;
    s.LastSearch = ToEngineText(findEdit_->text());
    s.LastReplace = ToEngineText(replaceEdit_->text());
}

}  // namespace formatter
