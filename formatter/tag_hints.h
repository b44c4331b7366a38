#pragma once
// The hint line of the tag under the caret, taken from tagsyntax.txt: one hint per line,
// "<" + tag name + ">" + any text + ":" + hint text.

#include <QString>
#include <QStringList>

namespace formatter {

// The hint for the tag that the text begins with ("</TABLE border=1>" looks up "<TABLE>");
// empty when no line belongs to it. Lines are compared without regard to case; the first
// matching line wins; the hint is what follows the line's first ":", without the blanks
// around it.
QString TagHintFor(const QStringList& hints, const QString& tagText);

// The hint line's own hint: how to insert it (only for a hint that is a tag).
QString HintLineToolTip(const QString& hintLine);

}  // namespace formatter
