// Reads arbitrary bytes as the inside of a TABLE: builds the document, lays it out at two
// widths, draws it, asks for links and positions at a grid of points, prints a copy page by
// page, and resets and submits every form (with widgets that keep their values). The only
// errors allowed are the parse error of an open comment; a table with too many columns is
// dropped by the layout.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/form_controls.h"
#include "htmldoc/paper_controls.h"

using namespace htmldoc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;  // larger inputs only make the run slower
    const std::string page =
        "<TABLE>" + std::string(reinterpret_cast<const char*>(data), size) + "</TABLE>after";
    FakeCanvas canvas;
    PaperDocumentHost host("");  // widgets that keep their values
    TSectionList root(canvas, &host);
    int submitted = 0;
    root.Events.OnFormSubmit = [&](const std::string&, const std::string&, const std::string&,
                                   const std::string&, std::vector<std::string> results) {
        submitted += static_cast<int>(results.size());
    };
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
    DocumentInfo info;
    try {
        ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    } catch (const EParseError&) {
    }
    int widest = 0;
    for (int width : {700, 90}) {
        const int height = root.LayoutDocument(canvas, 0, width, widest);
        root.DrawContents(canvas, {0, 0, width, height + 1}, width, 0, 0);
        for (int y = 0; y < height; y += 23)
            for (int x = 0; x < width; x += 37) {
                LinkHit hit;
                root.UrlAtPoint(canvas, x, y, hit);
                TextHit text;
                const int pos = root.PositionAtPoint(canvas, x, y, text);
                int px = 0, py = 0;
                if (pos >= 0) root.PointOfPosition(canvas, pos, px, py);
            }
        canvas.clearRecords();
    }
    root.SelectionStart = 0;
    root.SelectionEnd = 1 << 30;
    root.SelectedText();
    root.SearchFrom(0, "after", false);

    TSectionList copy(root);
    copy.PrintMode = true;
    const int height = copy.LayoutDocument(canvas, 0, 500, widest);
    for (int top = 0; top < height && top < 100000; top += 300) {
        copy.ViewTop = top;
        copy.DrawContents(canvas, {0, 0, 500, 300}, 500, 0, 0);
        canvas.clearRecords();
    }
    for (const auto& form : root.Forms) {
        form->ResetAll();
        form->Submit("x=y");
    }
    return submitted < 0;
}
