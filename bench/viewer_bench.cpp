// The viewer on a long real page (R-exts.html from REAL_PAGES_DIR): loading the file and painting
// the first screen, scrolling by a line (only the strip that comes into view is painted), and a
// resize that lays the page out again without parsing it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "viewer/doc_viewer.h"
#include "viewer/paint_panel.h"

namespace {

using viewer::TDocViewer;

std::string PagePath() {
    const char* dir = std::getenv("REAL_PAGES_DIR");
    const std::string path = std::string(dir ? dir : "/work/pages") + "/R-exts.html";
    return std::filesystem::exists(path) ? path : std::string();
}

std::unique_ptr<TDocViewer> ShownViewer() {
    auto view = std::make_unique<TDocViewer>();
    view->resize(800, 600);
    view->show();
    // Paints happen once the offscreen window is exposed.
    for (int i = 0; i < 100 && !view->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return view;
}

void BM_LoadAndPaintFirstScreen(benchmark::State& state) {
    const std::string page = PagePath();
    if (page.empty()) return state.SkipWithError("R-exts.html not found (REAL_PAGES_DIR)");
    auto view = ShownViewer();
    for (auto _ : state) {
        view->ClearDocument();
        view->LoadDocument(page);
        view->Surface().repaint();
    }
    state.counters["height"] = view->DocumentHeight();
    state.counters["sections"] = static_cast<double>(view->Root().size());
    state.counters["paints"] = view->Surface().PaintCount();
}
BENCHMARK(BM_LoadAndPaintFirstScreen)->Unit(benchmark::kMillisecond);

void BM_ScrollByALine(benchmark::State& state) {
    const std::string page = PagePath();
    if (page.empty()) return state.SkipWithError("R-exts.html not found (REAL_PAGES_DIR)");
    auto view = ShownViewer();
    view->LoadDocument(page);
    QCoreApplication::processEvents();
    int painted = 0;
    for (auto _ : state) {
        if (view->VScrollPos() + view->SurfaceHeight() >= view->DocumentHeight())
            view->SetVScrollPos(0);
        view->VerticalScroll(viewer::ScrollRequest::LineDown, 0);
        QCoreApplication::processEvents();
        painted = view->Surface().LastPaintArea().height();
    }
    state.counters["painted_rows"] = painted;
}
BENCHMARK(BM_ScrollByALine)->Unit(benchmark::kMicrosecond);

void BM_ResizeRelayout(benchmark::State& state) {
    const std::string page = PagePath();
    if (page.empty()) return state.SkipWithError("R-exts.html not found (REAL_PAGES_DIR)");
    auto view = ShownViewer();
    view->LoadDocument(page);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        view->resize(narrow ? 700 : 800, 600);
    }
}
BENCHMARK(BM_ResizeRelayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
