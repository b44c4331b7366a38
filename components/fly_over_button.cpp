/*
 * Paints a flat button from a glyph strip and a caption, and lets a click end the dialog that
 * holds it with a modal result. A click routed through RunClick raises clickRouting_, so the
 * clicked() lambda connected in the constructor only sets clickSeen_, and RunClick applies the
 * result after every handler has returned; other clicks queue ApplyModalResult instead. The enter,
 * leave and mouse-release handlers set mouseInside_, drawState_ and edgeErased_, which PaintButton
 * reads to choose the edge, the glyph cell and the caption colours. DialogKeyRouter filters a
 * window's key presses and, through RouteKey, clicks the visible button that owns Enter, Esc or a
 * letter.
 */
#include "components/fly_over_button.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>

#include "components/widget_support.h"

namespace components {

// Example: "A&&B&c" gives "A&Bc"; a "&" at the very end is dropped, because it has no following
// "&" to pair with.
QString StripAccelerators(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // "&&" keeps one "&"; a single "&" vanishes.
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// The loop stops one short of the end, so a trailing "&" yields a null QChar. "&&" pairs are
// skipped, so "A&&B&c" gives 'c'. The letter keeps its case; RouteKey compares in upper case.
QChar AcceleratorOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return {};
}

// The cell width is an integer division, so columns left over at the right are never used.
// Example: a strip 41 pixels wide with 2 glyphs gives width 20, cell 1 covers x 20..39, and column
// 40 is ignored. A strip narrower than numGlyphs gives width 0 and an empty image.
QImage ExtractGlyph(const QImage& strip, int numGlyphs, int cell) {
    if (numGlyphs <= 0 || strip.isNull() || cell < 0 || cell >= numGlyphs) return {};
    const int width = strip.width() / numGlyphs;
    if (width <= 0) return {};
    return strip.copy(width * cell, 0, width, strip.height());
}

// Example, blGlyphLeft on a 100x40 button with a 16x16 glyph, 30x14 text, margin 2 and spacing 2:
// the glyph stands at (2,12) and the text at (20,13). With no glyph (width 0) the text is centred
// instead, at x 35. An unknown layout leaves both rectangles at (0,0). Nothing is clipped, so
// content larger than the button gets negative coordinates.
GlyphTextPlacement PlaceGlyphAndText(int layout, QSize button, QSize glyph, QSize text, int margin,
                                     int spacing) {
    const int W = button.width(), H = button.height();
    const int gw = glyph.width(), gh = glyph.height();
    const int tw = text.width(), th = text.height();
    QPoint g, t;
    switch (layout) {
        case blGlyphLeft:
            g = {margin, (H - gh) / 2};
            t = {g.x() + gw + spacing, (H - th) / 2};
            if (gw <= 0) t.setX((W - tw) / 2);
            break;
        case blGlyphRight:
            g = {W - gw - margin, (H - gh) / 2};
            t = {g.x() - tw - spacing, (H - th) / 2};
            if (gw <= 0) t.setX((W - tw) / 2);
            break;
        case blGlyphTop:
            g = {(W - gw) / 2, margin};
            t = {(W - tw) / 2, g.y() + gh + spacing};
            if (gh <= 0) t.setY((H - th) / 2);
            break;
        case blGlyphBottom:
            g = {(W - gw) / 2, H - margin - gh};
            t = {(W - tw) / 2, g.y() - spacing - th};
            if (gh <= 0) t.setY((H - th) / 2);
            break;
        default:
            break;
    }
    return {QRect(g, glyph), QRect(t, text)};
}

namespace {

// The cell with every pixel of its bottom-left colour made fully transparent.
QImage WithoutKeyColour(const QImage& cell) {
    // Converted to ARGB32 so that the alpha channel exists to be cleared; callers pass only
    // non-null cells.
    QImage out = cell.convertToFormat(QImage::Format_ARGB32);
    // The key is read from the bottom-left pixel with alpha masked off, and matching pixels become
    // 0, which is fully transparent.
    const QRgb key = out.pixel(0, out.height() - 1) & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
        }
    }
    return out;
}

}  // namespace

TrsFlyOverButton::TrsFlyOverButton(QWidget* parent) : QAbstractButton(parent) {
    // Keyboard focus never lands on the button; Enter, Esc and letters reach it through
    // DialogKeyRouter, and Alt+letter through event().
    setFocusPolicy(Qt::NoFocus);
    // Qt sends no hover repaints; the button tracks the mouse itself in enterEvent and leaveEvent.
    setAttribute(Qt::WA_Hover, false);
    resize(50, 40);
    // Runs before the owner's handlers: it only notes that a click happened, so the
    // modal result can be applied after every clicked() handler has run.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (clickRouting_ > 0) {
            clickSeen_ = true;
        } else {
            // The queued call runs after the current event has finished, so all clicked() handlers
            // come first; with this as context object, Qt drops the call if the button is
            // destroyed in the meantime.
            QMetaObject::invokeMethod(
                this, [this] { ApplyModalResult(); }, Qt::QueuedConnection);
        }
    });
}

TrsFlyOverButton::~TrsFlyOverButton() = default;

void TrsFlyOverButton::SetGlyphActive(const QImage& strip) {
    // copy() makes a deep copy, so later changes to the caller's image do not reach the button.
    glyphActive_ = strip.copy();
    update();
}

void TrsFlyOverButton::SetNumGlyphs(int count) {
    numGlyphs_ = count;
    update();
}

void TrsFlyOverButton::SetSpacing(int pixels) {
    StoreAndUpdate(this, spacing_, pixels);
}

void TrsFlyOverButton::SetMargin(int pixels) {
    StoreAndUpdate(this, margin_, pixels);
}

void TrsFlyOverButton::SetLayout(int layout) {
    StoreAndUpdate(this, layout_, layout);
}

void TrsFlyOverButton::SetTransparent(bool on) {
    StoreAndUpdate(this, transparent_, on);
}

template <class Trigger>
void TrsFlyOverButton::RunClick(Trigger&& trigger) {
    // A clicked() handler may delete the button; the QPointer detects this so that no member is
    // touched afterwards.
    QPointer<TrsFlyOverButton> self(this);
    ++clickRouting_;
    // Raising the counter before the trigger makes the clicked() lambda only record the click.
    // With nested calls on the same button, the count is 2 inside and 1 after the inner call, so
    // only the outermost call applies the result, and only once.
    clickSeen_ = false;
    try {
        trigger();
    } catch (...) {
        // The counter is unwound even on an exception, or later clicks would never apply a result.
        if (self) --clickRouting_;
        throw;
    }
    if (!self) return;  // a handler deleted the button
    --clickRouting_;
    if (clickSeen_ && clickRouting_ == 0) {
        clickSeen_ = false;
        ApplyModalResult();
    }
}

void TrsFlyOverButton::Click() {
    RunClick([this] { click(); });
}

void TrsFlyOverButton::ApplyModalResult() {
    // mrNone means that a click leaves the dialog open. A button whose top-level window is not a
    // QDialog ignores its modal result.
    if (modalResult_ == mrNone) return;
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
}

bool TrsFlyOverButton::event(QEvent* e) {
    // The caption's mnemonic (Alt+letter) clicks at once instead of Qt's animated click.
    if (e->type() == QEvent::Shortcut) {
        GuardEvent("TrsFlyOverButton shortcut", [this] {
            if (isEnabled()) Click();
        });
        // Consuming the shortcut keeps QAbstractButton's own handling from running; a disabled
        // button swallows its mnemonic without a click.
        return true;
    }
    return QAbstractButton::event(e);
}

QImage TrsFlyOverButton::GlyphForState() const {
    const bool disabled = drawState_ == dsDisabled;
    // Cell 1 of the strip is the disabled image. With NumGlyphs 1, ExtractGlyph returns an empty
    // image for cell 1, and the fallback below is used.
    QImage cell = ExtractGlyph(glyphActive_, numGlyphs_, disabled ? 1 : 0);
    if (!disabled || !cell.isNull())
        return transparent_ && !cell.isNull() ? WithoutKeyColour(cell) : cell;
    // A strip without a disabled cell: the normal cell, greyed by the style.
    QImage normal = ExtractGlyph(glyphActive_, numGlyphs_, 0);
    if (normal.isNull()) return {};
    // The key colour is removed before the style greys the cell, so the background stays
    // transparent in the greyed result.
    if (transparent_) normal = WithoutKeyColour(normal);
    QStyleOption option;
    option.initFrom(this);
    return style()
        ->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(normal), &option)
        .toImage();
}

void TrsFlyOverButton::DrawGlyph(QPainter& painter, const QImage& cell, QPoint at) const {
    if (!cell.isNull()) painter.drawImage(at, cell);
}

void TrsFlyOverButton::DrawCaption(QPainter& painter, const QRect& where) const {
    // TextShowMnemonic underlines the accelerator and hides single "&"s, which matches the width
    // measured with StripAccelerators. The alignment is top-left because PlaceGlyphAndText has
    // already placed the rectangle.
    constexpr int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    if (drawState_ == dsNormal) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(where, flags, text());
        return;
    }
    // Disabled captions are embossed: dark text first, then light text offset by one pixel, drawn
    // on top of it.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(where, flags, text());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(where.translated(1, 1), flags, text());
}

void TrsFlyOverButton::DrawEdge(QPainter& painter, const QColor& topLeft,
                                const QColor& bottomRight) const {
    // With W and H of at least 2, the corner pixels (W-1,0) and (0,H-1) are left unpainted.
    const int W = width(), H = height();
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, 0, W - 1, 1), topLeft);          // top, to W-2
    painter.fillRect(QRect(0, 0, 1, H - 1), topLeft);          // left, to H-2
    painter.fillRect(QRect(W - 1, 1, 1, H - 1), bottomRight);  // right, from 1
    painter.fillRect(QRect(1, H - 1, W - 2, 1), bottomRight);  // bottom, 1 to W-2
}

QRegion TrsFlyOverButton::EdgeRegion() const {
    const int W = width(), H = height();
    // Covers the full one-pixel border, corners included, so it is a superset of what DrawEdge
    // paints and can limit a repaint to the edge.
    QRegion region(0, 0, W, 1);
    region += QRect(0, 0, 1, H);
    region += QRect(W - 1, 0, 1, H);
    region += QRect(0, H - 1, W, 1);
    return region;
}

void TrsFlyOverButton::PaintButton(QPainter& painter) {
    // The state is recomputed on every paint, so the values set in the enter and release handlers
    // only last until the next paint.
    drawState_ = isEnabled() ? dsNormal : dsDisabled;
    painter.setFont(font());
    const QImage cell = GlyphForState();
    if (drawState_ == dsNormal && mouseInside_) {
        DrawEdge(painter, palette().color(QPalette::Light), palette().color(QPalette::Dark));
    } else if (edgeErased_ && !autoClear_) {
        const QColor face = palette().color(QPalette::Button);
        DrawEdge(painter, face, face);
    }
    // Measuring without "&"s keeps "A&&B" at the width of "A&B", the text that DrawCaption
    // actually shows.
    const QString measured = StripAccelerators(text());
    const QFontMetrics metrics(font());
    const QSize textSize(metrics.horizontalAdvance(measured), metrics.height());
    const auto place = PlaceGlyphAndText(layout_, size(), cell.size(), textSize, margin_, spacing_);
    DrawGlyph(painter, cell, place.glyph.topLeft());
    DrawCaption(painter, place.text);
}

void TrsFlyOverButton::paintEvent(QPaintEvent*) {
    GuardEvent("TrsFlyOverButton paint", [this] {
        QPainter painter(this);
        PaintButton(painter);
    });
}

void TrsFlyOverButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    GuardEvent("TrsFlyOverButton enter", [this] {
        mouseInside_ = true;
        // mouseInside_ is still tracked on a disabled button, so the edge appears once the button
        // becomes enabled while the mouse is over it.
        if (!isEnabled()) return;
        emit OnFlyOver();
        drawState_ = dsNormal;
        edgeErased_ = false;
        // update() schedules a paint; repaint() paints at once.
        if (autoClear_)
            update();
        else
            repaint();
    });
}

void TrsFlyOverButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    GuardEvent("TrsFlyOverButton leave", [this] {
        mouseInside_ = false;
        if (!isEnabled()) return;
        if (autoClear_) {
            update();
        } else {
            // Only the edge lines change: they are painted over in the face colour.
            edgeErased_ = true;
            repaint(EdgeRegion());
        }
    });
}

void TrsFlyOverButton::mouseReleaseEvent(QMouseEvent* e) {
    GuardEvent("TrsFlyOverButton mouse up", [this, e] {
        QPointer<TrsFlyOverButton> self(this);
        // QAbstractButton::mouseReleaseEvent emits clicked() when the release completes a press,
        // so the modal result is applied after the owner's handlers. The self check below covers a
        // handler that deleted the button.
        RunClick([this, e] { QAbstractButton::mouseReleaseEvent(e); });
        if (!self || !mouseInside_) return;
        drawState_ = dsNormal;
        update();
    });
}

// ----- dialog keys ---------------------------------------------------------------------------

DialogKeyRouter::DialogKeyRouter(QWidget* window) : QObject(window), window_(window) {
    // The filter is installed on the window only, so it sees only the key presses delivered to the
    // window object itself. As a child of the window, the router is deleted with it.
    window->installEventFilter(this);
}

DialogKeyRouter* DialogKeyRouter::Install(QWidget* window) {
    return new DialogKeyRouter(window);  // owned by the window
}

namespace {

// A control that takes typed letters itself (a text field, a list, a combo box) keeps them, even
// one it leaves unused (a read-only field): a letter typed there is no button's accelerator.
bool TakesLetters(const QWidget* widget, const QWidget* window) {
    // The walk goes from the focus widget up to the window, which is not checked itself; with no
    // focus widget the result is false.
    for (; widget != nullptr && widget != window; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
            qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<const QTextEdit*>(widget) != nullptr ||
            qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
            qobject_cast<const QComboBox*>(widget) != nullptr)
            return true;
    }
    return false;
}

QList<TrsFlyOverButton*> ButtonsOf(QWidget* window) {
    QList<TrsFlyOverButton*> result;
    // findChildren searches recursively. Buttons whose top-level window is another window (for
    // example a child dialog) are skipped, and so are hidden buttons. The first owner in
    // findChildren order wins.
    for (auto* button : window->findChildren<TrsFlyOverButton*>()) {
        if (button->window() == window && button->isVisibleTo(window)) result << button;
    }
    return result;
}

}  // namespace

bool DialogKeyRouter::RouteKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text) {
    const auto held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    // KeypadModifier is outside the mask, so keypad Enter still counts. Enter and Esc need no
    // modifier at all, and a letter needs either none or Shift alone. Example: Shift+S passes,
    // while Shift+Enter and Ctrl+S return false.
    if (held != Qt::NoModifier && (enter || escape || held != Qt::ShiftModifier)) return false;
    // Focus matters only for letters; Enter and Esc reach the Default and Cancel buttons even from
    // a text field.
    if (!enter && !escape && TakesLetters(window->focusWidget(), window)) return false;
    for (auto* button : ButtonsOf(window)) {
        bool owns = false;
        if (enter || escape) {
            owns = (enter && button->Default()) || (escape && button->Cancel());
        } else {
            const QChar accel = AcceleratorOf(button->text());
            // The comparison ignores case, so a typed "S" matches the caption "&save". Keys
            // producing more than one character never match.
            owns = text.size() == 1 && !accel.isNull() && accel.toUpper() == text[0].toUpper();
            // If every button carrying the letter is disabled, the loop ends and the key is
            // reported as not owned.
            if (owns && !button->isEnabled()) continue;  // another button may carry the letter
        }
        if (!owns) continue;
        if (button->isEnabled()) button->Click();
        return true;
    }
    return false;
}

bool DialogKeyRouter::eventFilter(QObject* watched, QEvent* e) {
    // Returning false lets the event take its normal path; true consumes it before the window's
    // own key handling.
    if (watched != window_ || e->type() != QEvent::KeyPress) return false;
    bool handled = false;
    GuardEvent("DialogKeyRouter", [&] {
        auto* key = static_cast<QKeyEvent*>(e);
        handled = RouteKey(window_, key->key(), key->modifiers(), key->text());
    });
    return handled;
}

}  // namespace components
