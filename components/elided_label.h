#pragma once
// A one-line label that never asks for the width of its text: what does not fit is elided
// with "...". The status line shows link addresses of any length in it, and the window keeps
// the width the user gave it.

#include <QLabel>

namespace helpbrowser {

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text to show (cut to kMaxShownText characters first); text() is what is shown.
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

}  // namespace helpbrowser
