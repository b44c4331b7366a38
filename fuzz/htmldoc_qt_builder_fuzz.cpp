// Any bytes as an HTML page on the Qt canvas (offscreen), as the viewer shows it: built, laid
// out at two widths, drawn on a picture, hit-tested, selected and searched, and a print copy
// laid out and drawn page by page. The mutator below also repeats a piece of the page many
// times, and the dictionary (htmldoc_qt_builder_fuzz.dict) holds tags and large numbers, so
// that runs reach the scale where costs that grow faster than the page show: thousands of
// rows, spans, floats, font faces and huge sizes. The size, time and memory each input may take
// are libFuzzer's flags in htmldoc_qt_builder_fuzz.flags (-max_len, -timeout, -rss_limit_mb).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "htmldoc/document_builder.h"
#include "htmldoc/qt_canvas.h"
#include "fuzz/qt_leak_suppressions.h"

namespace {

constexpr int kWidths[] = {120, 900};
constexpr int kPaintHeight = 400;

// A small deterministic generator seeded by libFuzzer, so that a mutation can be replayed.
struct Random {
    unsigned state;
    unsigned Next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }
};

// Repeats a piece of the input (a few bytes up to a few hundred, often a whole tag) in place,
// as many times as fit, up to tens of thousands of copies.
std::size_t RepeatPiece(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& r) {
    if (size == 0 || size >= maxSize) return 0;
    std::size_t start = r.Below(size);
    std::size_t length = 1 + r.Below(std::min<std::size_t>(size - start, 256));
    // Prefer a piece that starts at a tag, so that whole tags are repeated.
    for (std::size_t back = start; back > 0 && start - back < 256; --back)
        if (data[back] == '<') {
            length += start - back;
            start = back;
            break;
        }
    length = std::min(length, size - start);
    const std::size_t room = (maxSize - size) / length;
    const std::size_t wanted = std::size_t{1} << r.Below(17);  // 1 .. 65536 copies
    const std::size_t copies = std::min(room, wanted);
    if (copies == 0) return 0;
    const std::string piece(reinterpret_cast<const char*>(data) + start, length);
    const std::size_t insertAt = start + length;
    std::memmove(data + insertAt + copies * length, data + insertAt, size - insertAt);
    for (std::size_t i = 0; i < copies; ++i)
        std::memcpy(data + insertAt + i * length, piece.data(), length);
    return size + copies * length;
}

void Exercise(htmldoc::TSectionList& root, htmldoc::QtCanvas& canvas, QImage& picture) {
    using namespace htmldoc;
    for (int width : kWidths) {
        int widest = 0;
        const int height = root.LayoutDocument(canvas, 0, width, widest);
        {
            QPainter painter(&picture);
            canvas.setPainter(&painter);
            root.SetViewTop(0);
            root.DrawContents(canvas, Rect{0, 0, width, kPaintHeight}, 2000, 0, 0);
            // And the last screen of the document, where sizes are largest.
            root.SetViewTop(std::max(0, height - kPaintHeight));
            root.DrawContents(canvas, Rect{0, 0, width, kPaintHeight}, 2000, 0, 0);
            canvas.setPainter(nullptr);
        }
        root.SetViewTop(0);
        for (int y = 0; y < kPaintHeight; y += 29) {
            LinkHit link;
            root.UrlAtPoint(canvas, (y * 13) % (width + 20), y, link);
            TextHit hit;
            const int pos = root.PositionAtPoint(canvas, (y * 7) % (width + 20), y, hit);
            int px = 0, py = 0;
            if (pos >= 0) root.PointOfPosition(canvas, pos, px, py);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    Random r{seed};
    if (r.Below(4) == 0)
        if (const std::size_t grown = RepeatPiece(data, size, maxSize, r)) return grown;
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace htmldoc;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    QtCanvas canvas;
    QImage picture(kWidths[1], kPaintHeight, QImage::Format_ARGB32_Premultiplied);
    TSectionList root(canvas);
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    try {
        ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    } catch (const EParseError&) {
    }
    Exercise(root, canvas, picture);
    root.SelectionStart = 0;
    root.SelectionEnd = root.CharCount;
    root.SelectedText();
    root.SearchFrom(0, "x", false);

    TSectionList copy(root);
    copy.PrintMode = true;
    int widest = 0;
    const int height = copy.LayoutDocument(canvas, 0, 600, widest);
    QPainter painter(&picture);
    canvas.setPainter(&painter);
    for (int top = 0, pages = 0; top < height && pages < 20; top += kPaintHeight, ++pages) {
        copy.ViewTop = top;
        copy.DrawContents(canvas, Rect{0, 0, 600, kPaintHeight}, 2000, 0, 0);
    }
    canvas.setPainter(nullptr);
    return 0;
}
