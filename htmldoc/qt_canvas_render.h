#pragma once
// A laid-out document drawn into an image through a QtCanvas (the render_page tool and the
// tests that write pictures of pages for people to look at).

#include <QImage>

#include "htmldoc/qt_canvas.h"
#include "htmldoc/section_model.h"

namespace htmldoc {

// Margins of the picture around the document, as the viewer keeps them.
inline constexpr int kRenderMarginWidth = 10;
inline constexpr int kRenderMarginHeight = 5;

// Lays root out at the picture's width (less the margins) on canvas and draws it into a
// picture of that width, as tall as the document but at most maxHeight pixels. canvas must
// measure for the screen (96 dpi) and have no painter. Form controls with widgets of a
// PaperDocumentHost are drawn as their printed likenesses.
QImage RenderDocument(TSectionList& root, QtCanvas& canvas, int width, int maxHeight);

// The drawing half of RenderDocument, for a root the caller has laid out on canvas itself
// (LayoutDocument at y kRenderMarginHeight, the width less the margins), which answered
// documentHeight.
QImage DrawLaidOutDocument(TSectionList& root, QtCanvas& canvas, int width, int documentHeight,
                           int maxHeight);

}  // namespace htmldoc
