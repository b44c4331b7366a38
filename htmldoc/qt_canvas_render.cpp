/*
 * Lays out a document and draws it into a new RGB32 image. RenderDocument lays the root out
 * between the margins and passes the height on. DrawLaidOutDocument fills the page colour, tiles
 * the background, draws the sections and then the control likenesses, lending the canvas the
 * image's painter only while it draws.
 */
#include "htmldoc/qt_canvas_render.h"

#include <QPainter>
#include <algorithm>

#include "htmldoc/paper_controls.h"

namespace htmldoc {

QImage RenderDocument(TSectionList& root, QtCanvas& canvas, int width, int maxHeight) {
    int widest = 0;
    const int documentHeight =
        root.LayoutDocument(canvas, kRenderMarginHeight, width - 2 * kRenderMarginWidth, widest);
    return DrawLaidOutDocument(root, canvas, width, documentHeight, maxHeight);
}

QImage DrawLaidOutDocument(TSectionList& root, QtCanvas& canvas, int width, int documentHeight,
                           int maxHeight) {
    const int height = documentHeight + 2 * kRenderMarginHeight;
    // The height includes both margins and is clamped to 1..maxHeight (maxHeight must be at least
    // 1): a 1000-pixel document with a limit of 800 gets 800 rows.
    QImage image(width, std::clamp(height, 1, maxHeight), QImage::Format_RGB32);
    if (image.isNull()) return image;  // no memory for the picture
    // The palette-relative flag is cleared before the colour is resolved.
    const Color bg = canvas.resolveColor(root.BackgroundColor & ~kPaletteRelativeFlag);
    image.fill(QColor(RedOf(bg), GreenOf(bg), BlueOf(bg)));
    QPainter painter(&image);
    canvas.setPainter(&painter);
    // The page's background picture, tiled from the document's top left.
    if (const auto background = root.FetchBackgroundImage())
        canvas.tileBitmap(*background, Rect{0, 0, image.width(), image.height()}, Point{0, 0});
    // With the view at 0, the image's top is the document's top.
    root.SetViewTop(0);
    // Preformatted text is clipped only past the picture's right edge.
    root.DrawContents(canvas, Rect{0, 0, image.width(), image.height()}, image.width(),
                      kRenderMarginWidth, kRenderMarginHeight);
    // Drawn after DrawContents, since the likenesses stand where that drawing moved the widgets.
    DrawControlLikenesses(root, canvas);
    // Cleared before the painter on this stack frame is destroyed.
    canvas.setPainter(nullptr);
    return image;
}

}  // namespace htmldoc
