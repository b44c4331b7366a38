#pragma once
// A one-line label that never asks for the width of its text: what does not fit is cut in the
// middle with an ellipsis, so that a file's name stays readable. Status lines show paths and
// link addresses of any length in it, and the window keeps the width the user gave it.

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace components {

// The text cut to width with an ellipsis in the middle, both ends kept. A file's name (from
// the last "/" on, with what follows it) stays whole while it needs no more than two thirds of
// the width: the path before it is cut instead. Text that fits comes back as it is.
QString ElideKeepingName(const QFontMetrics& metrics, const QString& text, int width);

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text to show; text() is what is shown.
    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();

    QString fullText_;
};

// A one-line text field whose text, while the field has no focus, is cut at its end with an
// ellipsis when it does not fit, so that no word shows cut through. With the focus it shows the
// whole text as a line edit does, to be scrolled, selected and copied; text() is always whole.
class ElidedLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);

    // What the field shows while it has no focus.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect TextRect() const;
};

}  // namespace components
