// Parse and layout of a long real page (R-exts.html from REAL_PAGES_DIR, about 1 MB) at 800
// pixels, and relayout at another width without parsing again, on the fake canvas and on the
// Qt canvas; the page repeated 1, 2 and 4 times shows that the cost grows linearly.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/qt_canvas.h"

namespace {

using namespace htmldoc;

// The page repeated copies times; the end tags of BODY and HTML go, so every copy is read.
const std::string* Page(int copies) {
    static std::string page;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const char* dir = std::getenv("REAL_PAGES_DIR");
        std::ifstream in(std::string(dir ? dir : "/work/pages") + "/R-exts.html", std::ios::binary);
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

template <class C>
void BM_ParseAndLayout(benchmark::State& state) {
    const std::string* page = Page(static_cast<int>(state.range(0)));
    if (!page) return state.SkipWithError("R-exts.html not found (REAL_PAGES_DIR)");
    auto canvas = MakeCanvas<C>();
    TSectionList root(*canvas);
    for (auto _ : state) {
        Build(root, *page);
        int widest = 0;
        benchmark::DoNotOptimize(root.LayoutDocument(*canvas, 0, 800, widest));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size()));
}

template <class C>
void BM_Relayout(benchmark::State& state) {
    const std::string* page = Page(static_cast<int>(state.range(0)));
    if (!page) return state.SkipWithError("R-exts.html not found (REAL_PAGES_DIR)");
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

BENCHMARK(BM_ParseAndLayout<FakeCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndLayout<QtCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout<FakeCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout<QtCanvas>)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// The Qt canvas needs a QGuiApplication; it lives on main's stack, so that it goes before Qt's
// own statics do (a static one would be destroyed after them and crash at exit).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
