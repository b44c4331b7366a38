/*
 * Runs the engine on the editor's selection and puts the result back in its place. PopMenPoP
 * widens the selection before the menu opens and stores TextBefore and TextAfter on the window.
 * PopupMenuItemClick then takes the mode and style from the chosen action's data, loads that
 * style, and hands RunOnSelection the widened text, its line's indentation and the whole page.
 * RunOnSelection fills the shared engine data, runs one mode and joins OutputLines. The menu
 * items' data come from StylePopupItemData, which derives each style from the item's position
 * among the captions.
 */
#include "formatter/selection_run.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/compressor.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/formatter.h"
#include "engine/settings_storage.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "formatter/editor_ranges.h"
#include "formatter/main_window.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

bool AllBlank(const QString& text) {
    for (QChar c : text)
        if (!IsBlank(c)) return false;
    return true;
}

// Sets PartialRun for the lifetime of the object, whatever ends the run.
class PartialRunFlag {
  public:
    PartialRunFlag() { engine::Data().PartialRun = true; }
    ~PartialRunFlag() { engine::Data().PartialRun = false; }
    PartialRunFlag(const PartialRunFlag&) = delete;
    PartialRunFlag& operator=(const PartialRunFlag&) = delete;
};

}  // namespace

WidenedSelection WidenSelection(const QTextDocument& doc, int s0, int e0) {
    // Starts tied with both ends unchanged; an empty or reversed selection is answered as it is.
    WidenedSelection w{s0, e0, false, false, true};
    if (e0 <= s0) return w;
    const int length = TextLength(doc);
    const QString selected = GetTextRange(doc, s0, e0 - s0);

    // If the selection is all blanks, first stays a null QChar, so the start is looked for in a
    // tag around s0.
    QChar first;
    for (QChar c : selected)
        if (!IsBlank(c)) {
            first = c;
            break;
        }
    int start = s0;
    if (first != QLatin1Char('<')) {
        const TagSpan span = FindTagAround(doc, s0, true);
        // No tag around the start: the original ends come back untied, with textBefore and
        // textAfter false.
        if (span.kind == kSpanNone) return {s0, e0, false, false, false};
        start = span.start;
    }

    QChar last;
    int lastAt = e0;
    // lastAt drops with each step; at the break it is the index of the last non-blank character.
    // For "<br> " at 10..15: the blank steps it to 14, then '>' is found and it becomes 13.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it, --lastAt)
        if (!IsBlank(*it)) {
            last = *it;
            --lastAt;
            break;
        }
    // The end is kept within the document's length.
    int end = std::min(e0, length);
    if (last != QLatin1Char('>')) {
        const TagSpan span = FindTagAround(doc, e0, true);
        if (span.kind == kSpanNone) return {s0, e0, false, false, false};
        end = std::min(span.end, length);
    } else if (int open = FindBackward(doc, QStringLiteral("<"), lastAt, kTagSearchLimit);
               open >= 0) {
        // A ">" inside a quoted value ends no tag: the selection goes on to the tag's end.
        const int close = EnclosingTagEnd(doc, open, lastAt);
        // close is the index of the closing '>', and end is exclusive, hence close + 1.
        if (close > lastAt) end = std::min(close + 1, length);
    }

    const LineInfo startLine = GetLineInfoAt(doc, start);
    // Only blanks before the start on its line: the start moves to the line's first character, so
    // the line's indentation is replaced too.
    w.textBefore = !AllBlank(GetTextRange(doc, startLine.first, start - startLine.first));
    if (!w.textBefore) start = startLine.first;

    // Skipped when the character before the end is already a line break; end > 0 keeps end - 1 a
    // valid index.
    if (end > 0 && GetTextRange(doc, end - 1, 1) != QStringLiteral("\n")) {
        const LineInfo endLine = GetLineInfoAt(doc, end);
        // The text from the end up to the end of its line decides whether anything follows on that
        // line.
        w.textAfter = !AllBlank(GetTextRange(doc, end, endLine.end - end));
        if (!w.textAfter) end = std::min(endLine.end + 1, length);  // the line break too
    }
    w.start = start;
    w.end = end;
    return w;
}

QString GetBaseIndent(const QTextDocument& doc, int index) {
    const LineInfo line = GetLineInfoAt(doc, index);
    const QString text = GetTextRange(doc, line.first, line.length);
    int n = 0;
    // Only blanks and TABs count; for a line of nothing but blanks the whole line is answered.
    while (n < text.size() && (text[n] == QLatin1Char(' ') || text[n] == QLatin1Char('\t')))
        ++n;
    return text.left(n);
}

QString CrLfToLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString RunOnSelection(const QString& selected, const QString& baseIndent, bool textBefore,
                       bool textAfter, int mode, const QString& page) {
    engine::EngineData& d = engine::Data();
    std::string result;
    {
        // The flag is cleared when this block ends, normally or by an exception, before the result
        // is converted back.
        const PartialRunFlag partial;
        // The engine sees only LF line ends.
        d.SourceText = ToEngineText(CrLfToLf(selected));
        d.SourceLength = static_cast<std::int64_t>(d.SourceText.size());
        d.BaseIndent = ToEngineText(baseIndent);
        // The rules of the whole page around the selection (whose STYLE blocks the selection may
        // not hold), its linked sheets beside the edited page.
        const engine::WhiteSpaceRules rules =
            engine::PageRules(page.isEmpty() ? d.SourceText : ToEngineText(page), d.CurrentFile);
        // Trim mode skips the parse; compress and format work on the parsed lines.
        if (mode != engine::kTrim) engine::ParseSource(rules);
        engine::SaveWorkFiles();  // the same work files as a file run; a failure hurts nothing
        if (mode == engine::kCompress)
            engine::CompressParsedLines(rules);
        else if (mode == engine::kFormat)
            engine::FormatParsedLines(rules);
        else
            engine::TrimAroundTags(rules);
        // Each output line, the last too, is ended by "\n", so the replacement ends with a line
        // break.
        for (const std::string_view line : d.OutputLines) {
            result += line;
            result += '\n';
        }
        // The selection's text and indentation are cleared so that they do not stay in the shared
        // engine data.
        d.SourceText.clear();
        d.BaseIndent.clear();
    }
    QString text = FromEngineText(result);
    // With text before the selection, the result starts on a line of its own.
    if (textBefore) text.prepend(QLatin1Char('\n'));
    // With text after it, that text keeps the base indentation on the line it now starts.
    if (textAfter) text += baseIndent;
    return text;
}

QVariant StylePopupItemData(const std::vector<std::string>& captions, std::size_t index) {
    const engine::EngineData& d = engine::Data();
    // Separators and out-of-range indices answer a null QVariant, which PopupItemMode turns into
    // mode 0.
    if (index >= captions.size() || captions[index] == "-") return {};
    if (captions[index] == "Compress Selection") return QVariantList{engine::kCompress, QString()};
    if (captions[index] == "Trim Selection") return QVariantList{engine::kTrim, QString()};
    // Item 0 formats with the style last chosen from the popup.
    std::string style = d.Settings.PopUpStyleName;
    if (index > 0) {
        // The style items follow the second separator, in style-list order.
        std::size_t separators = 0, styleIndex = 0;
        for (std::size_t i = 0; i < index; ++i)
            if (captions[i] == "-") ++separators;
        // Counts the style items before index. For captions {"A", "-", "Compress Selection", "Trim
        // Selection", "-", "S1", "S2"} and index 6: two separators, and "S1" at 5 counts, so
        // styleIndex is 1 and StyleList[1] is answered.
        for (std::size_t i = 0; i < index; ++i)
            if (separators >= 2 && i > 0 && captions[i] != "-" &&
                captions[i] != "Compress Selection" && captions[i] != "Trim Selection")
                ++styleIndex;
        if (styleIndex >= d.StyleList.size()) return {};
        style = d.StyleList[styleIndex];
    }
    return QVariantList{engine::kFormat, FromEngineText(style)};
}

int PopupItemMode(const QVariant& data) {
    const QVariantList list = data.toList();
    // Anything but a two-element list answers 0, which PopupMenuItemClick takes as no action.
    return list.size() == 2 ? list[0].toInt() : 0;
}

QString PopupItemStyle(const QVariant& data) {
    const QVariantList list = data.toList();
    return list.size() == 2 ? list[1].toString() : QString();
}

// --- The editor's menu -------------------------------------------------------------------------

void TForm1::PopMenPoP() {
    QTextCursor cursor = REScreen->textCursor();
    const WidenedSelection w =
        WidenSelection(*REScreen->document(), cursor.selectionStart(), cursor.selectionEnd());
    TextBefore = w.textBefore;
    TextAfter = w.textAfter;
    // The cursor is reset only when an end moved, so an unchanged selection keeps its anchor.
    if (w.start != cursor.selectionStart() || w.end != cursor.selectionEnd()) {
        cursor.setPosition(w.start);
        cursor.setPosition(w.end, QTextCursor::KeepAnchor);
        REScreen->setTextCursor(cursor);
    }
    // Items stay enabled for any non-empty result, an untied one included, whose ends are the
    // user's own.
    const bool selected = w.end > w.start;
    for (QAction* action : PopMenRE->actions())
        if (!action->isSeparator()) action->setEnabled(selected);
}

void TForm1::PopupMenuItemClick(int index) {
    const QList<QAction*> actions = PopMenRE->actions();
    if (index < 0 || index >= actions.size()) return;
    QTextCursor cursor = REScreen->textCursor();
    // The selection is still the one PopMenPoP widened, and TextBefore and TextAfter were set from
    // it.
    if (!cursor.hasSelection()) return;
    const QVariant data = actions[index]->data();
    const int mode = PopupItemMode(data);
    if (mode == 0) return;
    engine::EngineData& d = engine::Data();
    // Copied before LoadStyle replaces the current style.
    const std::string mainStyle = d.Style.StyleName;

    QString replacement;
    {
        JobGuard guard(*this);
        if (mode == engine::kFormat) {
            engine::LoadStyle(ToEngineText(PopupItemStyle(data)));
            // Remembered as the style of item 0.
            d.Settings.PopUpStyleName = d.Style.StyleName;
        }
        // The main style comes back however the run ends.
        struct RestoreStyle {
            bool on;
            std::string name;
            ~RestoreStyle() {
                if (on) engine::LoadStyle(name);
            }
        } restore{mode == engine::kFormat, mainStyle};
        const QTextDocument& doc = *REScreen->document();
        replacement = RunOnSelection(GetTextRange(doc, cursor.selectionStart(),
                                                  cursor.selectionEnd() - cursor.selectionStart()),
                                     GetBaseIndent(doc, cursor.selectionStart()), TextBefore,
                                     TextAfter, mode, doc.toPlainText());
    }

    // One undo step; the highlighter colours the new text like the rest.
    const int start = cursor.selectionStart();
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    cursor.setPosition(start);
    // Selects the inserted text; QString's size counts the same units as the cursor's positions.
    cursor.setPosition(start + static_cast<int>(replacement.size()), QTextCursor::KeepAnchor);
    REScreen->setTextCursor(cursor);
    REScreen->setFocus();
    SetREToModified();

    if (mode == engine::kFormat && !actions.isEmpty()) {
        const std::vector<std::string> captions = engine::StylePopupCaptions();
        // Item 0's caption and data are rebuilt for the style just used; "&" is doubled so Qt
        // shows it and does not take it as a shortcut marker.
        actions[0]->setText(FromEngineText(captions.front()).replace('&', QStringLiteral("&&")));
        actions[0]->setData(StylePopupItemData(captions, 0));
    }
}

}  // namespace formatter
