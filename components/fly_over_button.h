#pragma once
// TrsFlyOverButton: the flat push button of the formatter's windows. It never takes focus,
// draws a glyph cell of its strip and a one-line caption on its parent's background, and
// shows a raised edge only while the mouse is over it. As a dialog button it carries a
// modal result and reacts to Enter (Default), Esc (Cancel) and its caption's accelerator;
// DialogKeyRouter delivers those keys from the dialog to the buttons.

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <QString>

namespace components {

enum TButtonLayout { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };

// Modal results as the dialogs use them (QDialog::exec returns them).
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

enum TDrawState { dsNormal = 0, dsDisabled = 1 };

// "&Save" -> "Save", "A&&B" -> "A&B": the caption as it is measured.
QString StripAccelerators(const QString& caption);

// The accelerator letter of a caption (the character after the first single "&"), or a
// null QChar when it has none.
QChar AcceleratorOf(const QString& caption);

// Cell `cell` of a strip of `numGlyphs` equal cells side by side. Empty when there are no
// cells or the cell lies beyond the strip.
QImage ExtractGlyph(const QImage& strip, int numGlyphs, int cell);

// Where glyph and caption stand on a button of the given size.
struct GlyphTextPlacement {
    QRect glyph;
    QRect text;
};
GlyphTextPlacement PlaceGlyphAndText(int layout, QSize button, QSize glyph, QSize text, int margin,
                                     int spacing);

class TrsFlyOverButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QImage GlyphActive READ GlyphActive WRITE SetGlyphActive)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool AutoClear READ AutoClear WRITE SetAutoClear)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

  public:
    explicit TrsFlyOverButton(QWidget* parent = nullptr);
    ~TrsFlyOverButton() override;

    const QImage& GlyphActive() const { return glyphActive_; }
    // Keeps its own copy of the strip; the caller keeps its image.
    void SetGlyphActive(const QImage& strip);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    int Spacing() const { return spacing_; }
    void SetSpacing(int pixels);
    int Margin() const { return margin_; }
    void SetMargin(int pixels);
    int Layout() const { return layout_; }
    void SetLayout(int layout);
    bool AutoClear() const { return autoClear_; }
    void SetAutoClear(bool on) { autoClear_ = on; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TDrawState DrawState() const { return drawState_; }
    bool MouseInside() const { return mouseInside_; }
    // The edge lines were painted over in the button face colour (AutoClear off).
    bool EdgeErased() const { return edgeErased_; }

    // Clicks an enabled button: clicked() handlers run, then a non-zero ModalResult ends
    // the dialog that holds the button (QDialog::done).
    void Click();

    QSize sizeHint() const override { return {50, 40}; }

  Q_SIGNALS:
    // The mouse entered the enabled button.
    void OnFlyOver();

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    template <class Trigger>
    void RunClick(Trigger&& trigger);
    void ApplyModalResult();
    QImage GlyphForState() const;
    void PaintButton(QPainter& painter);
    void DrawGlyph(QPainter& painter, const QImage& cell, QPoint at) const;
    void DrawCaption(QPainter& painter, const QRect& where) const;
    void DrawEdge(QPainter& painter, const QColor& topLeft, const QColor& bottomRight) const;
    QRegion EdgeRegion() const;

    QImage glyphActive_;
    int numGlyphs_ = 1;
    int spacing_ = 2;
    int margin_ = 2;
    int layout_ = blGlyphTop;
    bool autoClear_ = true;
    bool transparent_ = false;
    bool cancel_ = false;
    bool default_ = false;
    int modalResult_ = mrNone;

    TDrawState drawState_ = dsNormal;
    bool mouseInside_ = false;
    bool edgeErased_ = false;
    int clickRouting_ = 0;
    bool clickSeen_ = false;
};

// Delivers a window's dialog keys to its fly-over buttons: Enter clicks the Default button,
// Esc the Cancel button (no Shift, Ctrl or Alt held), and a plain letter that no control
// took clicks the button whose caption has it as accelerator, unless the focus is in a control
// that takes letters (a text field, a list, a combo box). Alt+letter reaches the
// buttons through Qt's own mnemonic shortcuts. A disabled button never clicks, but it
// still owns its key, so the dialog does not fall back to its own Enter/Esc handling.
class DialogKeyRouter : public QObject {
    Q_OBJECT
  public:
    // Installs a router on the window; the window owns it.
    static DialogKeyRouter* Install(QWidget* window);

    // True when the key belonged to one of the window's fly-over buttons.
    static bool RouteKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers,
                         const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    explicit DialogKeyRouter(QWidget* window);
    QWidget* window_;
};

}  // namespace components
