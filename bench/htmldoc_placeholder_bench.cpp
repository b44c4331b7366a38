// Painting the placeholder of a missing picture whose ALT text is 10 MB of words on the Qt
// canvas: only what the box can show is measured and drawn, so a paint costs what a short ALT
// costs.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/qt_canvas.h"

namespace {

using namespace htmldoc;

void BM_PlaceholderWithLongAlt(benchmark::State& state) {
    const std::size_t altBytes = static_cast<std::size_t>(state.range(0));
    std::string alt;
    alt.reserve(altBytes);
    while (alt.size() < altBytes)
        alt += "word ";
    const std::string page =
        "<p>before<img src=\"no such picture.gif\" alt=\"" + alt + "\" height=300>after";
    QtCanvas canvas;
    TSectionList root(canvas);
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    int widest = 0;
    root.LayoutDocument(canvas, 0, 800, widest);
    QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&screen);
        canvas.setPainter(&painter);
        root.DrawContents(canvas, Rect{0, 0, 800, 600}, 2000, 0, 0);
        canvas.setPainter(nullptr);
    }
}
BENCHMARK(BM_PlaceholderWithLongAlt)
    ->ArgName("alt_bytes")
    ->Arg(20)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
