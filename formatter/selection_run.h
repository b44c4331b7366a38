#pragma once
// Running the engine on the editor's selection: the selection is widened to whole tags (and,
// where only blanks lie beside it, to whole lines), formatted, compressed or trimmed, and the
// result is put in its place so that it fits into the text around it.

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

class QTextDocument;

namespace formatter {

struct WidenedSelection {
    int start = 0;
    int end = 0;
    bool textBefore = false;  // non-blank text precedes the selection on its first line
    bool textAfter = false;   // non-blank text follows it on its last line
    bool tied = true;         // false: an end could not be tied to a tag; nothing changed
};

// The selection start..end widened. An empty selection stays empty.
WidenedSelection WidenSelection(const QTextDocument& doc, int start, int end);

// The blanks and TABs that begin the line holding the index.
QString GetBaseIndent(const QTextDocument& doc, int index);

// Every CR LF becomes LF; a lone CR stays.
QString CrLfToLf(QString text);

// The engine run of one mode (1 compress, 2 format, 4 trim) on the selected text, with the
// base indentation; answers the replacement text (lines ended by "\n", a line break in front
// when text precedes the selection, the base indentation behind when text follows it). page is
// the whole page around the selection: its stylesheets say which elements keep their
// whitespace, as in a run on the page (empty: the selection alone).
QString RunOnSelection(const QString& selected, const QString& baseIndent, bool textBefore,
                       bool textAfter, int mode, const QString& page = {});

// What an item of the "Format selection with" menu does: {mode, style name}. The captions are
// those of engine::StylePopupCaptions; the names come from the settings and the style list,
// so a name holding a double quote or "&" still names its style.
QVariant StylePopupItemData(const std::vector<std::string>& captions, std::size_t index);
int PopupItemMode(const QVariant& data);
QString PopupItemStyle(const QVariant& data);

}  // namespace formatter
