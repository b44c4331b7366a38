// The viewer on a long real page (R-exts.html from REAL_PAGES_DIR): loading the file and painting
// the first screen, scrolling by a line (only the strip that comes into view is painted), and a
// resize that lays the page out again without parsing it. Then hostile pages: framesets whose
// frames load their own page or fan out, an animation painted again and again, and a page of
// huge animations (time and memory).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/real_pages_folder.h"
#include "bench/viewer_bench_window.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/qt_canvas.h"
#include "tests/htmldoc/gif_builder.h"
#include "viewer/doc_viewer.h"
#include "viewer/frame_viewer.h"
#include "viewer/frames.h"
#include "viewer/paint_panel.h"
#include "viewer/printing.h"

namespace {

using viewer::TDocViewer;

std::string PagePath() {
    const std::string path = bench_pages::Folder() + "/R-exts.html";
    return std::filesystem::exists(path) ? path : std::string();
}

void BM_LoadAndPaintFirstScreen(benchmark::State& state) {
    const std::string page = PagePath();
    if (page.empty()) return state.SkipWithError(bench_pages::kNoPages);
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
    if (page.empty()) return state.SkipWithError(bench_pages::kNoPages);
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
    if (page.empty()) return state.SkipWithError(bench_pages::kNoPages);
    auto view = ShownViewer();
    view->LoadDocument(page);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        view->resize(narrow ? 700 : 800, 600);
    }
}
BENCHMARK(BM_ResizeRelayout)->Unit(benchmark::kMillisecond);

// ---- framesets that fan out

// A folder of pages for one benchmark, gone with it.
struct PageFolder {
    QTemporaryDir dir;
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

std::unique_ptr<viewer::TFrameViewer> ShownFrameViewer() {
    auto fv = std::make_unique<viewer::TFrameViewer>();
    fv->resize(800, 600);
    fv->SetHistoryMaxCount(6);
    fv->ShowMessage = [](const std::string&) {};
    fv->show();
    return fv;
}

std::string FramesOf(const std::string& src, int count) {
    std::string page = "<frameset rows=\"*";
    for (int i = 1; i < count; ++i)
        page += ",*";
    page += "\">";
    for (int i = 0; i < count; ++i)
        page += "<frame src=\"" + src + "\">";
    return page + "</frameset>";
}

// The 278-byte page of ten frames of itself: each frame shows the error page (it once made
// 11,000 viewers in 3 minutes and 270 MB).
void BM_FramesOfTheirOwnPage(benchmark::State& state) {
    PageFolder folder;
    const std::string page = folder.Write("itself.htm", FramesOf("itself.htm", 10));
    auto fv = ShownFrameViewer();
    for (auto _ : state) {
        fv->LoadDocument(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["viewers"] = static_cast<double>(fv->CurrentFrameSet().Viewers.size());
}
BENCHMARK(BM_FramesOfTheirOwnPage)->Unit(benchmark::kMillisecond);

// Four levels of pages of ten frames each (10,000 leaves): the top frameset stops at its budget
// of frames.
void BM_FramesFanningOut(benchmark::State& state) {
    PageFolder folder;
    folder.Write("leaf.htm", "<title>Leaf</title><p>A leaf page.");
    for (int level = 3; level >= 0; --level)
        folder.Write(
            "level" + std::to_string(level) + ".htm",
            FramesOf(level == 3 ? "leaf.htm" : "level" + std::to_string(level + 1) + ".htm", 10));
    const std::string page = folder.dir.path().toStdString() + "/level0.htm";
    auto fv = ShownFrameViewer();
    for (auto _ : state) {
        fv->LoadDocument(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["frames"] = static_cast<double>(fv->CurrentFrameSet().Frames.size());
    state.counters["viewers"] = static_cast<double>(fv->CurrentFrameSet().Viewers.size());
}
BENCHMARK(BM_FramesFanningOut)->Unit(benchmark::kMillisecond);

// ---- pictures

// A transparent animation of width x height: a first frame over the whole picture, a small
// second one.
std::vector<std::uint8_t> BigAnimation(int width, int height) {
    gif_test::GifSpec desc;
    desc.width = width;
    desc.height = height;
    desc.loopCount = 0;
    gif_test::FrameSpec first = gif_test::Solid(0, 0, width, height, 1);
    first.control = true;
    first.transparent = true;
    first.delay = 1;
    gif_test::FrameSpec second = gif_test::Solid(1, 1, 2, 2, 2);
    second.control = true;
    second.delay = 1;
    desc.frames = {first, second};
    return gif_test::BuildGif(desc);
}

// Paints of a transparent 1000 x 1000 animation on the Qt canvas, ten per frame shown (as
// paints come for scrolling and other pictures): only the first paint of a frame makes its
// painting form. With the argument 1 every paint copies the picture through its mask, as every
// paint did before.
void BM_PaintAnimation(benchmark::State& state) {
    const bool throughMask = state.range(0) == 1;
    const auto bytes = BigAnimation(1000, 1000);
    htmldoc::TGIFImage gif([] { return 0u; });
    gif.LoadFromStream(bytes.data(), bytes.size());
    QImage target(800, 600, QImage::Format_RGB32);
    QPainter painter(&target);
    htmldoc::QtCanvas canvas(htmldoc::DeviceInfo{}, &painter);
    int paints = 0;
    for (auto _ : state) {
        if (++paints % 10 == 0) gif.SetCurrentFrame(gif.CurrentFrame() % 2 + 1);
        if (throughMask)
            canvas.drawBitmap(gif.Picture(), htmldoc::Rect{0, 0, 800, 600}, gif.PictureMask());
        else
            gif.Draw(canvas, 0, 0, 800, 600);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintAnimation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A page of eight images of one 4000 x 4000 transparent animation, shown in the viewer: the
// document keeps its pictures within its budget of 512 MB (eight copies once took 2.7 GB).
void BM_PageOfHugeAnimations(benchmark::State& state) {
    PageFolder folder;
    folder.Write("big.gif", [] {
        const auto bytes = BigAnimation(4000, 4000);
        return std::string(bytes.begin(), bytes.end());
    }());
    std::string page;
    for (int i = 0; i < 8; ++i)
        page += "<img src=big.gif width=90 height=90 alt=\"big\">";
    const std::string path = folder.Write("page.htm", page);
    auto view = ShownViewer();
    long grown = 0;
    for (auto _ : state) {
        view->ClearDocument();
        htmldoc::Images().BitmapList.PurgeUnused();
        const long before = ResidentMegabytes();
        view->LoadDocument(path);
        view->Surface().repaint();
        grown = std::max(grown, ResidentMegabytes() - before);
    }
    state.counters["picture_MB"] = static_cast<double>(view->Root().PictureBytes() >> 20);
    state.counters["resident_MB"] = static_cast<double>(grown);
}
BENCHMARK(BM_PageOfHugeAnimations)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- long pages

// A page of n paragraphs "<p>x".
std::string ParagraphsPage(int n) {
    std::string page;
    page.reserve(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i)
        page += "<p>x";
    return page;
}

// A table of n rows "<tr><td>x".
std::string RowsPage(int n) {
    std::string page = "<table border=1>";
    page.reserve(static_cast<std::size_t>(n) * 9 + 32);
    for (int i = 0; i < n; ++i)
        page += "<tr><td>x";
    return page + "</table>";
}

// The page of n paragraphs, or with kind 1 the table of n rows.
std::string LongPage(int n, std::int64_t kind) {
    return kind == 1 ? RowsPage(n) : ParagraphsPage(n);
}

// A PageDown (and its paint) on a page of 30,000 and of 3 million paragraphs, and (second
// argument 1) in a table of 30,000 and 1 million rows: a paint visits the sections and rows
// it shows, so the long pages cost what the short ones do.
void BM_PageDownOnLongPage(benchmark::State& state) {
    PageFolder folder;
    const std::string path =
        folder.Write("long.htm", LongPage(static_cast<int>(state.range(0)), state.range(1)));
    auto view = ShownViewer();
    view->LoadDocument(path);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (view->VScrollPos() + 2 * view->SurfaceHeight() >= view->DocumentHeight())
            view->SetVScrollPos(0);
        view->VerticalScroll(viewer::ScrollRequest::PageDown, 0);
        QCoreApplication::processEvents();
    }
    state.counters["height"] = view->DocumentHeight();
    state.counters["paints"] = view->Surface().PaintCount();
}
BENCHMARK(BM_PageDownOnLongPage)
    ->Args({30000, 0})
    ->Args({3000000, 0})
    ->Args({30000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// Printing a page of n paragraphs, or with the second argument 1 a table of n rows (every
// page is drawn; none is wanted, so no PDF is written and the time is the drawing's): the
// time per page stays the same however long the page.
void BM_PrintLongPage(benchmark::State& state) {
    PageFolder folder;
    const int n = static_cast<int>(state.range(0));
    const std::string path = folder.Write("long.htm", LongPage(n, state.range(1)));
    auto view = ShownViewer();
    view->LoadDocument(path);
    QPrinter& printer = viewer::SelectedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.dir.path().toStdString() + "/o.pdf"));
    int pages = 0;
    for (auto _ : state) {
        view->PrintPages(1 << 30, 1 << 30);
        pages = view->PrintedPageCounter();
    }
    state.counters["pages"] = pages;
    state.counters["us_per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintLongPage)
    ->Args({100000, 0})
    ->Args({200000, 0})
    ->Args({400000, 0})
    ->Args({100000, 1})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// viewer_window_budget_bench.cpp: a scenario run in a child process of its own.
int RunWindowBudgetScenario(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--window-scenario")
        return RunWindowBudgetScenario(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
