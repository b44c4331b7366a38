/*
 * Draws the viewer's document surface, passes its mouse input on, and drives the viewer's vertical
 * scroll bar. A paint runs paintEvent, then PaintArea, then the background and the document, on
 * the viewer's shared screen canvas, which borrows this widget's painter only while the paint
 * lasts. Mouse handlers call the viewer's panel handlers through Guarded. The scroll bar keeps its
 * own position, page and range, turns Qt slider actions into scroll requests for the viewer, and
 * then shows the position the viewer settled on.
 */
#include "viewer/paint_panel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include "htmldoc/qt_canvas.h"
#include "viewer/doc_viewer.h"

namespace viewer {

namespace {

// Qt rectangles hold a width and height, these hold right and bottom: (10, 20, 30x40) becomes 10,
// 20, 40, 60.
htmldoc::Rect ToRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

TPaintPanel::TPaintPanel(TDocViewer& viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
    // Every paint covers its whole area, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves reach PanelMouseMove even when no button is held.
    setMouseTracking(true);
}

void TPaintPanel::DrawBackground(htmldoc::Canvas& canvas, const htmldoc::Rect& area) {
    htmldoc::TSectionList& root = viewer_.Root();
    const htmldoc::Bitmap* picture = root.BackgroundImage.get();
    // Tiling needs pictures shown, screen output and a non-empty picture; the tile origin follows
    // the scroll position, so the picture moves with the document.
    if (root.ImagesShown && !root.PrintMode && picture && !picture->empty()) {
        try {
            const htmldoc::Point origin = BackgroundTileOrigin(
                viewer_.HScrollPos(), viewer_.VScrollPos(), picture->width, picture->height);
            canvas.tileBitmap(*picture, area, origin);
            return;
        } catch (const std::exception&) {
            // A picture that cannot be drawn leaves the plain colour.
        }
    }
    canvas.fillRect(area, viewer_.SurfaceColor());
}

void TPaintPanel::PaintArea(htmldoc::Canvas& canvas, const htmldoc::Rect& area) {
    DrawBackground(canvas, area);
    viewer_.DrawDocument(canvas, area);
}

void TPaintPanel::paintEvent(QPaintEvent* event) {
    // No paint runs while the viewer lays out; painting_ is put back by the rollback however the
    // paint ends.
    if (viewer_.LayingOut()) return;
    ++paintCount_;
    const QScopedValueRollback painting(painting_, true);
    lastPaintArea_ = event->rect();
    QPainter painter(this);
    htmldoc::QtCanvas& canvas = viewer_.ScreenCanvas();
    canvas.setPainter(&painter);
    viewer_.Guarded([&] { PaintArea(canvas, ToRect(event->rect())); });
    // The canvas is shared, so its painter is cleared before the QPainter goes out of scope.
    canvas.setPainter(nullptr);
}

void TPaintPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    viewer_.Guarded(
        [&] { viewer_.PanelMouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    viewer_.Guarded(
        [&] { viewer_.PanelMouseMove(event->buttons(), event->modifiers(), p.x(), p.y()); });
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    viewer_.Guarded(
        [&] { viewer_.PanelMouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}

void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Only a left double click selects a word.
    if (event->button() == Qt::LeftButton)
        viewer_.Guarded([&] { viewer_.SelectWordAt(p.x(), p.y()); });
}

// ---- T32ScrollBar

T32ScrollBar::T32ScrollBar(TDocViewer& viewer, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), viewer_(viewer) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Action(action); });
}

void T32ScrollBar::SetParams(int position, int page, int minimum, int maximum) {
    if (position == position_ && page == page_ && minimum == min_ && maximum == max_) return;
    position_ = position;
    page_ = page;
    min_ = minimum;
    max_ = maximum;
    Apply();
}

void T32ScrollBar::Apply() {
    // The bar scrolls over maximum - page + 1 positions, the thumb as long as the page.
    applying_ = true;
    // With max 1000 and page 100 the range is 0..901, so the last position shows the last page; a
    // max below the page keeps the range at min.
    setRange(min_, std::max(min_, max_ - page_ + 1));
    setPageStep(std::max(1, page_));
    setSingleStep(SmallChange);
    setValue(position_);
    applying_ = false;
}

void T32ScrollBar::Action(int action) {
    // Actions raised while Apply sets the bar are ignored.
    if (applying_) return;
    ScrollRequest request = ScrollRequest::EndScroll;
    switch (action) {
        case SliderSingleStepSub:
            request = ScrollRequest::LineUp;
            break;
        case SliderSingleStepAdd:
            request = ScrollRequest::LineDown;
            break;
        case SliderPageStepSub:
            request = ScrollRequest::PageUp;
            break;
        case SliderPageStepAdd:
            request = ScrollRequest::PageDown;
            break;
        case SliderToMinimum:
            request = ScrollRequest::Top;
            break;
        case SliderToMaximum:
            request = ScrollRequest::Bottom;
            break;
        case SliderMove:
            request = ScrollRequest::ThumbTrack;
            break;
        default:
            break;
    }
    // Where Qt holds the thumb at this action; ThumbTrack requests use it.
    const int track = sliderPosition();
    viewer_.Guarded([&] { viewer_.VerticalScroll(request, track); });
    // The viewer has set the position it settled on; the bar shows that one.
    setSliderPosition(position_);
}

}  // namespace viewer
