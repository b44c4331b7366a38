// Parse and layout of a long real page (R-exts.html from REAL_PAGES_DIR, about 1 MB) at 800
// pixels, and relayout at another width without parsing again, on the fake canvas and on the
// Qt canvas; the page repeated 1, 2 and 4 times shows that the cost grows linearly. Then the
// million paragraphs ("<p>x" a million times, 4 MB) with the memory the document keeps per
// paragraph, floating pictures side by side at one y, and the set-up of the fonts of a fresh Qt
// canvas for a small page.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/qt_bench_main.h"
#include "bench/real_pages_folder.h"
#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/measure.h"
#include "htmldoc/qt_canvas.h"

namespace {

using namespace htmldoc;

// The page repeated copies times; the end tags of BODY and HTML go, so every copy is read.
const std::string* Page(int copies) {
    static std::string page;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        std::ifstream in(bench_pages::Folder() + "/R-exts.html", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        page = s.str();
        for (const char* end : {"</body>", "</BODY>", "</html>", "</HTML>"})
            for (std::size_t at; (at = page.find(end)) != std::string::npos;)
                page.erase(at, std::char_traits<char>::length(end));
    }
    if (page.empty()) return nullptr;
    static std::string repeated[5];
    std::string& r = repeated[copies];
    if (r.empty())
        for (int i = 0; i < copies; ++i)
            r += page;
    return &r;
}

template <class C>
std::unique_ptr<C> MakeCanvas() {
    return std::make_unique<C>();
}

void Build(TSectionList& root, const std::string& page) {
    root.ClearDocument();
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ReadDocumentBuffer(root, page, ParseHandlers{}, info);
}

// Builds R-exts (repeated as the argument says) again and again, laying it out at 800 pixels
// each time when layOut is set.
template <class C>
void BuildRepeatedly(benchmark::State& state, bool layOut) {
    const std::string* page = Page(static_cast<int>(state.range(0)));
    if (!page) return state.SkipWithError(bench_pages::kNoPages);
    auto canvas = MakeCanvas<C>();
    TSectionList root(*canvas);
    for (auto _ : state) {
        Build(root, *page);
        int widest = 0;
        benchmark::DoNotOptimize(layOut ? root.LayoutDocument(*canvas, 0, 800, widest) : 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
}

template <class C>
void BM_ParseAndLayout(benchmark::State& state) {
    BuildRepeatedly<C>(state, true);
}

// The build of the document alone (tokenizer and builder, with the text measured as sections
// take it), without the layout.
template <class C>
void BM_Parse(benchmark::State& state) {
    BuildRepeatedly<C>(state, false);
}

template <class C>
void BM_Relayout(benchmark::State& state) {
    const std::string* page = Page(static_cast<int>(state.range(0)));
    if (!page) return state.SkipWithError(bench_pages::kNoPages);
    auto canvas = MakeCanvas<C>();
    TSectionList root(*canvas);
    Build(root, *page);
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 640 : 800;
        int widest = 0;
        benchmark::DoNotOptimize(root.LayoutDocument(*canvas, 0, width, widest));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
}

// Bytes the heap holds now.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_MillionParagraphs(benchmark::State& state) {
    std::string page;
    page.reserve(4'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        page += "<p>x";
    QtCanvas canvas;
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        {
            TSectionList root(canvas);
            Build(root, page);
            int widest = 0;
            benchmark::DoNotOptimize(root.LayoutDocument(canvas, 0, 800, widest));
            kept = HeapInUse() - before;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["heap_bytes_per_paragraph"] = static_cast<double>(kept) / 1e6;
}
BENCHMARK(BM_MillionParagraphs)->Unit(benchmark::kMillisecond)->Iterations(3);

// A fresh canvas measuring a small page's text in the default font, bold and fixed pitch:
// what a process pays for its fonts before the first line (Qt's own font database is read
// once per process, in the first iteration).
void BM_FontSetup(benchmark::State& state) {
    const std::string text =
        "A small page with some text in it, 100 bytes or so: bold words, a "
        "link and a line of code.";
    for (auto _ : state) {
        QtCanvas canvas;
        MeasureCache measures;
        int w = 0;
        for (FontSpec font : {FontSpec{"Times New Roman", 12}, FontSpec{"Times New Roman", 24},
                              FontSpec{"Courier New", 10}}) {
            w += measures.For(canvas, font).Sum(text);
            font.bold = true;
            w += measures.For(canvas, font).Sum(text);
        }
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_FontSetup)->Unit(benchmark::kMicrosecond);

// Small left-floating pictures each followed by a line break, 20,000 to 80,000 of them: the
// lines take no height, so every float stands at one y beside all the others, and the cost
// per float must not grow with their number.
void BM_FloatsSideBySide(benchmark::State& state) {
    std::string page;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        page += "<img width=3 height=3 align=left><br>";
    QtCanvas canvas;
    TSectionList root(canvas);
    for (auto _ : state) {
        Build(root, page);
        int widest = 0;
        benchmark::DoNotOptimize(root.LayoutDocument(canvas, 0, 800, widest));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloatsSideBySide)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ParseAndLayout<FakeCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndLayout<QtCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<FakeCanvas>)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<QtCanvas>)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout<FakeCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout<QtCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
