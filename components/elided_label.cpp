/*
 * ElideKeepingName fits a line of text into a pixel width by cutting it in the middle, keeping the
 * part from the last "/" on whole while that part takes no more than two thirds of the width.
 * ElidedLabel keeps the full text apart from the shown text and cuts it again on every new text
 * and every resize. ElidedLineEdit paints its own text cut at the end only while it has no focus,
 * and otherwise leaves painting to QLineEdit.
 */
#include "components/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace components {

// Example: at width 300 with "/report.txt" 60 px wide, 60 <= 200, so the part before the slash is
// cut to 240 px and the name is appended whole.
QString ElideKeepingName(const QFontMetrics& metrics, const QString& text, int width) {
    width = std::max(width, 0);
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 leaves no path to cut, so that text is cut as a whole.
    if (slash > 0) {
        const QString name = text.mid(slash);
        const int nameWidth = metrics.horizontalAdvance(name);
        if (nameWidth <= width * 2 / 3)
            return metrics.elidedText(text.left(slash), Qt::ElideMiddle, width - nameWidth) + name;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Plain text keeps characters such as "<" in paths from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::SetFullText(const QString& text) {
    fullText_ = text;
    Elide();
}

// A width of 0 means layouts never widen the window for a long text; the height still follows the
// font.
QSize ElidedLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    // The room left after both side margins; ElideKeepingName turns a negative value into 0.
    const int room = contentsRect().width() - 2 * margin();
    setText(ElideKeepingName(fontMetrics(), fullText_, room));
}

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

QRect ElidedLineEdit::TextRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The contents rectangle for the line edit's current style, before its text margins are
    // removed.
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The two pixels a line edit keeps between its contents and its text.
    return inside.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
}

QString ElidedLineEdit::ShownText() const {
    // With the focus the whole text is returned, so the default painting below takes over.
    if (hasFocus()) return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    // Text that fits is painted by QLineEdit, with its cursor and selection.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Only the frame and background are drawn by the style; the cut text is then drawn without a
    // cursor.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace components
