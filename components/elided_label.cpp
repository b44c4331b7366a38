#include "components/elided_label.h"

#include <algorithm>

namespace components {

QString ElideKeepingName(const QFontMetrics& metrics, const QString& text, int width) {
    width = std::max(width, 0);
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = text.mid(slash);
        const int nameWidth = metrics.horizontalAdvance(name);
        if (nameWidth <= width * 2 / 3)
            return metrics.elidedText(text.left(slash), Qt::ElideMiddle, width - nameWidth) + name;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::SetFullText(const QString& text) {
    fullText_ = text;
    Elide();
}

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
    const int room = contentsRect().width() - 2 * margin();
    setText(ElideKeepingName(fontMetrics(), fullText_, room));
}

}  // namespace components
