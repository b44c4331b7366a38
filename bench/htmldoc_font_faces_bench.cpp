// A page of 20,000 FONT FACE runs on the Qt canvas: built, laid out at 800 pixels and its first
// screen painted, with one face name for all runs against a distinct name for each. The names
// are new in every iteration (a process meets them for the first time, as a window loading the
// page does). Faces that no installed family matches share the default font, so the distinct
// names cost about what one name costs.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "bench/qt_bench_main.h"
#include "htmldoc/document_builder.h"
#include "htmldoc/qt_canvas.h"

namespace {

using namespace htmldoc;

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
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
        DocumentInfo info;
        ReadDocumentBuffer(root, page, ParseHandlers{}, info);
        int widest = 0;
        benchmark::DoNotOptimize(root.LayoutDocument(canvas, 0, 800, widest));
        QPainter painter(&screen);
        canvas.setPainter(&painter);
        root.DrawContents(canvas, Rect{0, 0, 800, 600}, 2000, 0, 0);
        canvas.setPainter(nullptr);
    }
}
BENCHMARK(BM_FontFaces)->ArgName("distinct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
