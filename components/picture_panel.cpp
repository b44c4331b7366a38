/*
 * Paints a panel: it fills the panel colour, draws an optional picture stretched or tiled, then
 * draws an outer and an optional inner bevel. DrawFrame3D draws rings moving inward and returns
 * the rectangle left inside them, which DrawBevels uses to place the inner bevel past the border
 * width.
 */
#include "components/picture_panel.h"

#include <QPainter>

#include "components/widget_support.h"

namespace components {

QRect DrawFrame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight,
                  int width) {
    // Example: rect (0,0,10,10) with width 2 draws two rings and returns (2,2,6,6). The loop stops
    // early once the rectangle is empty.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
        // The top-left colour owns the bottom-left corner, the other the top-right one.
        painter.fillRect(QRect(l, t, w - 1, 1), topLeft);
        painter.fillRect(QRect(l, t, 1, h), topLeft);
        painter.fillRect(QRect(l + w - 1, t, 1, h), bottomRight);
        painter.fillRect(QRect(l + 1, t + h - 1, w - 1, 1), bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

void DrawPanelPicture(QPainter& painter, const QRect& client, const QPixmap& picture, int style) {
    const int w = picture.width(), h = picture.height();
    if (picture.isNull() || w <= 0 || h <= 0) return;
    // Stretch scales the whole picture to the client rectangle; any style other than stretch or
    // tile draws nothing.
    if (style == tpsStretch) {
        painter.drawPixmap(client, picture, picture.rect());
        return;
    }
    if (style != tpsTile) return;
    // Tiles step by the picture size from the client's top-left. Example: a client 100 wide and a
    // picture 30 wide give tiles at x 0, 30, 60 and 90, the last one 10 pixels wide.
    for (int y = client.top(); y <= client.bottom(); y += h) {
        for (int x = client.left(); x <= client.right(); x += w) {
            const QRect tile = QRect(x, y, w, h).intersected(client);
            if (tile.isEmpty()) continue;
            // Unscaled: a tile cut off at an edge shows the picture's top-left part.
            painter.drawPixmap(tile.topLeft(), picture, QRect(QPoint(0, 0), tile.size()));
        }
    }
}

TQelPanel::TQelPanel(QWidget* parent) : QWidget(parent) {
    // The colours are read from the palette once, so a later palette change does not alter them.
    highlight_ = palette().color(QPalette::Light);
    shadow_ = palette().color(QPalette::Dark);
    color_ = palette().color(QPalette::Button);
}

void TQelPanel::SetPicture(const QPixmap& picture) {
    picture_ = picture.copy();
    update();
}

namespace {

QRect DrawCut(QPainter& painter, const QRect& rect, int cut, const QColor& highlight,
              const QColor& shadow, int width) {
    // Lowered swaps the colours so the shadow is top-left. Any other value draws nothing and
    // returns the rectangle unchanged.
    if (cut == bvLowered) return DrawFrame3D(painter, rect, shadow, highlight, width);
    if (cut == bvRaised) return DrawFrame3D(painter, rect, highlight, shadow, width);
    return rect;
}

}  // namespace

void TQelPanel::DrawBevels(QPainter& painter) const {
    QRect r = rect().adjusted(bevelMargin_, bevelMargin_, -bevelMargin_, -bevelMargin_);
    r = DrawCut(painter, r, bevelOuter_, highlight_, shadow_, bevelWidth_);
    if (bevelInner_ == bvNone) return;
    // The gap between the bevels is borderWidth_. With no outer bevel, r is unchanged, so the
    // inner bevel starts at the margin plus the border width.
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    DrawCut(painter, r, bevelInner_, highlight_, shadow_, bevelWidth_);
}

void TQelPanel::paintEvent(QPaintEvent*) {
    GuardEvent("TQelPanel paint", [this] {
        QPainter painter(this);
        painter.fillRect(rect(), color_);  // every repaint starts from the panel colour
        DrawPanelPicture(painter, rect(), picture_, pictureStyle_);
        DrawBevels(painter);
    });
}

}  // namespace components
