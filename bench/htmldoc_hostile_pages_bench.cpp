// Pages that once cost far more than their size, on the Qt canvas:
// - BM_FontFaces: 20,000 FONT FACE runs built, laid out at 800 pixels and their first screen
//   painted, with one face name for all runs against a distinct name for each. The names are
//   new in every iteration (a process meets them for the first time, as a window loading the
//   page does). Faces that no installed family matches share the default font, so the
//   distinct names cost about what one name costs.
// - BM_PlaceholderWithLongAlt: painting the placeholder of a missing picture whose ALT text is
//   10 MB of words: only what the box can show is measured and drawn, so a paint costs what a
//   short ALT costs.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/qt_canvas.h"

namespace {

using namespace htmldoc;

void BuildAndLayOut(TSectionList& root, QtCanvas& canvas, const std::string& page) {
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    int widest = 0;
    benchmark::DoNotOptimize(root.LayoutDocument(canvas, 0, 800, widest));
}

void PaintFirstScreen(TSectionList& root, QtCanvas& canvas, QImage& screen) {
    QPainter painter(&screen);
    canvas.setPainter(&painter);
    root.DrawContents(canvas, Rect{0, 0, screen.width(), screen.height()}, 2000, 0, 0);
    canvas.setPainter(nullptr);
}

constexpr int kRuns = 20'000;

std::string FacesPage(int iteration, bool distinct) {
    std::string page;
    page.reserve(kRuns * 48);
    const std::string prefix = "NoSuchFace" + std::to_string(iteration) + "x";
    for (int i = 0; i < kRuns; ++i) {
        page += "<font face=\"" + prefix;
        if (distinct) page += std::to_string(i);
        page += "\">word</font> ";
    }
    return page;
}

void BM_FontFaces(benchmark::State& state) {
    const bool distinct = state.range(0) != 0;
    QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
    int iteration = distinct ? 0 : 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string page = FacesPage(++iteration, distinct);
        state.ResumeTiming();
        QtCanvas canvas;
        TSectionList root(canvas);
        BuildAndLayOut(root, canvas, page);
        PaintFirstScreen(root, canvas, screen);
    }
}
BENCHMARK(BM_FontFaces)->ArgName("distinct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlaceholderWithLongAlt(benchmark::State& state) {
    const auto altBytes = static_cast<std::size_t>(state.range(0));
    std::string alt;
    alt.reserve(altBytes);
    while (alt.size() < altBytes)
        alt += "word ";
    QtCanvas canvas;
    TSectionList root(canvas);
    BuildAndLayOut(
        root, canvas,
        "<p>before<img src=\"no such picture.gif\" alt=\"" + alt + "\" height=300>after");
    QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintFirstScreen(root, canvas, screen);
}
BENCHMARK(BM_PlaceholderWithLongAlt)
    ->ArgName("alt_bytes")
    ->Arg(20)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
