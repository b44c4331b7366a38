#pragma once
// Reading, laying out and drawing a whole page in the tests: Times New Roman 12 points, black
// text on white, the link colour as given.

#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/section_model.h"

namespace htmldoc::page_test {

// Empties root and reads html into it with the test defaults.
inline void ReadPage(TSectionList& root, const std::string& html, Color linkColor = 0xFF0000) {
    root.ClearDocument();
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, linkColor, 0xFFFFFF);
    DocumentInfo info;
    ReadDocumentBuffer(root, html, ParseHandlers{}, info);
}

// Lays the page out width pixels wide; answers its height.
inline int LayOutPage(TSectionList& root, Canvas& canvas, int width) {
    int widest = 0;
    return root.LayoutDocument(canvas, 0, width, widest);
}

// Draws the page's top left 2000 x 2000 pixels.
inline void DrawPage(TSectionList& root, Canvas& canvas) {
    root.DrawContents(canvas, Rect{0, 0, 2000, 2000}, 2000, 0, 0);
}

}  // namespace htmldoc::page_test
