// Tag hints and dropped files: two small services of the main window.

#include "formatter/tag_hints.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "formatter/editor_ranges.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

// Builds an upper-case key from the tag at the start of tagText and returns the trimmed text after
// the first colon of the first hint line that starts with it. Example: "</TABLE border=1>" is cut
// after its first ">", loses the slash to become "<TABLE border=1>", and its name ends at the
// blank after six characters, so the key is "<TABLE>".
QString TagHintFor(const QStringList& hints, const QString& tagText) {
    QString tag = tagText;
    const int close = tag.indexOf(QLatin1Char('>'));
    if (close >= 0) tag.truncate(close + 1);
    if (tag.size() > 1 && tag[1] == QLatin1Char('/')) tag.remove(1, 1);
    int n = 0;
    while (n < tag.size() && !tag[n].isSpace() && tag[n] != QLatin1Char('>'))
        ++n;
    const QString key = (tag.left(n) + QLatin1Char('>')).toUpper();
    for (const QString& line : hints) {
        if (!line.toUpper().startsWith(key)) continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        // A matching line without a colon ends the search with an empty hint; later lines are not
        // tried.
        if (colon < 0) return {};
        return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString HintLineToolTip(const QString& hintLine) {
    if (hintLine.isEmpty() || !hintLine.startsWith(QLatin1Char('<'))) return {};
    return QStringLiteral(
        "Press <SHIFT>-<F1> to insert this hintline at cursor position.\r\nOr use <CTRL>-C and "
        "<CTRL>-V to copy some parts via clipboard.");
}

// --- The main window's side --------------------------------------------------------------------

void TForm1::ShowTagHint() {
    if (TagHintList.isEmpty() || loadingEditor_ || JobRunning()) return;
    const int caret = REScreen->textCursor().position();
    const TagSpan span = FindTagAround(*REScreen->document(), caret, false);
    if (span.text.isEmpty()) return;
    // Only a caret inside the tag or right after it: text between two tags keeps the hint.
    const int end = QuotedTagEnd(*REScreen->document(), span.start);
    // close is the offset of the tag's ">" from span.start, taken from QuotedTagEnd when it finds
    // an end, else from the first ">" in the span's text. Example: span.start 10 and "<B>" give
    // close 2, so a caret at 13, just after ">", shows the hint and a caret at 14 returns; with no
    // ">" (close -1) the caret position is not checked.
    const int close = end >= 0 ? end - span.start : static_cast<int>(span.text.indexOf('>'));
    if (close >= 0 && caret > span.start + close + 1) return;
    Edit1->setText(TagHintFor(TagHintList, span.text));
    Edit1->setCursorPosition(0);
}

void TForm1::Edit1Change() {
    const QString tip = HintLineToolTip(Edit1->text());
    // convertFromPlainText makes the tooltip rich text with "<SHIFT>" and the other key names
    // escaped, so they are shown instead of being read as markup; an empty tip clears the tooltip.
    Edit1->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip));
}

void TForm1::CopyFromEditToRichEdit() {
    const QString hint = Edit1->text();
    if (!EditorMode || hint.isEmpty() || Notebook1->currentIndex() != kPageHtml ||
        !hint.startsWith(QLatin1Char('<')))
        return;
    if (!Edit1->hasSelectedText()) Edit1->selectAll();
    const QString text = Edit1->selectedText();
    QTextCursor cursor = REScreen->textCursor();
    const int start = cursor.selectionStart();
    // insertText replaces any selection in the editor; the inserted text is then selected from its
    // start so it stands out, and the page is marked modified.
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    REScreen->setTextCursor(cursor);
    REScreen->setFocus();
    SetREToModified();
}

void TForm1::FormDropFiles() {
    if (DropList.isEmpty()) return;
    activateWindow();
    const QString name = DropList.first();  // only the first file of a drop opens
    if (!engine::IsAcceptedHtmlFile(ToEngineText(name))) {
        QApplication::beep();
        Msgs().Error(QStringLiteral("Vornic HTML:\r\nFile not accepted.\r\n") + name);
        return;
    }
    // Unsaved changes are asked about only while the HTML page is showing; Yes saves first, No
    // goes on without saving, Cancel stops the drop.
    if (Notebook1->currentIndex() == kPageHtml && EditorModified()) {
        const int answer = Msgs().ConfirmYesNoCancel(
            QStringLiteral("Save:\r\n") + FromEngineText(engine::Data().CurrentFile) +
                QStringLiteral("\r\nbefore opening another one?"),
            kAnswerYes);
        if (answer == kAnswerCancel) return;
        if (answer == kAnswerYes) {
            BSaveClick();
            if (EditorModified()) return;  // not saved: the changes stay in the editor
        }
    }
    // The job kind is set before the file selection runs; the editor gets focus only when the
    // selection comes back as a single-file job.
    engine::Data().JobKind = engine::kSingleFile;
    if (ShowFileSelection(-3) == engine::kSingleFile) REScreen->setFocus();
    PanelState(true);
}

}  // namespace formatter
