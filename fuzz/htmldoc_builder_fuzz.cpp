// Any bytes as an HTML page: built into a document, laid out at a narrow, a middle and a wide
// width, drawn, hit-tested, selected, copied, searched and cloned for printing; nothing may
// crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace htmldoc;
    FakeCanvas canvas;
    TSectionList root(canvas);
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ParseHandlers handlers;
    handlers.OnInclude = [](const std::string&, std::vector<std::string>) {
        return std::string("<B>included</B>");
    };
    try {
        ReadDocumentBuffer(root, std::string_view(reinterpret_cast<const char*>(data), size),
                           handlers, info);
    } catch (const EParseError&) {
    }
    for (int width : {1, 200, 1500}) {
        int widest = 0;
        const int height = root.LayoutDocument(canvas, 0, width, widest);
        root.DrawContents(canvas, Rect{0, 0, width, 600}, 2000, 0, 0);
        for (int y = 0; y < height && y < 600; y += 7) {
            LinkHit link;
            root.UrlAtPoint(canvas, (y * 13) % (width + 20), y, link);
            TextHit hit;
            root.PositionAtPoint(canvas, (y * 7) % (width + 20), y, hit);
        }
    }
    root.SelectionStart = 0;
    root.SelectionEnd = root.CharCount;
    root.SelectedText();
    root.SearchFrom(0, "a", false);
    root.SearchFrom(1, "The", true);
    TSectionList copy(root);
    copy.PrintMode = true;
    int widest = 0;
    copy.LayoutDocument(canvas, 0, 600, widest);
    copy.DrawContents(canvas, Rect{0, 0, 600, 800}, 2000, 0, 0);
    return 0;
}
