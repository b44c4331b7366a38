// The reading of a page's stylesheets, as hostile pages drive it: 100,000 of each thing (unclosed
// LINK tags, repeated declarations in a style attribute, in a STYLE rule and in a linked sheet),
// and a tree of pages that share their sheets or link sheets of their own. Each is timed beside a
// page of the same size without CSS (BM_SheetsPlainPage); the tree job beside the same pages
// linking no sheet (BM_SheetsTreeJob/2).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/tokenizer.h"
#include "engine/white_space_rules.h"
#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"

namespace {

using engine::ReadPageWhiteSpace;
using engine::StylesheetCache;

constexpr int kCount = 100000;

std::string Repeated(const std::string& piece, int n = kCount) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

// "white-space:x " 100,000 times and one declaration that keeps blanks: none of them ends
// before the text does.
const std::string& Declarations() {
    static const std::string text = Repeated("white-space:x ") + "white-space:pre";
    return text;
}

// A page of the given size without CSS.
std::string PlainPage(std::size_t size) {
    std::string page = "<html><body>";
    while (page.size() < size)
        page += "<p class=x>some text</p>\n";
    return page;
}

// The tokenizer's run over the page, as a run of the program makes it: the page's white-space
// rules are read (its sheets beside file) and asked about each of its tags.
void ParseEach(benchmark::State& state, const std::string& page, const std::string& file) {
    engine::ResetEngineData();
    for (auto _ : state) {
        state.PauseTiming();
        engine::Data().SourceText = page;
        engine::Data().Stylesheets.reset();
        state.ResumeTiming();
        engine::ParseSource(engine::PageRules(engine::Data().SourceText, file));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
    engine::ResetEngineData();
}

void BM_SheetsPlainPage(benchmark::State& state) {
    ParseEach(state, PlainPage(Declarations().size() + 30), "");
}
BENCHMARK(BM_SheetsPlainPage)->Unit(benchmark::kMillisecond);

void BM_SheetsUnclosedLinks(benchmark::State& state) {
    ParseEach(state, "<html>" + Repeated("<link "), "");
}
BENCHMARK(BM_SheetsUnclosedLinks)->Unit(benchmark::kMillisecond);

void BM_SheetsDeclarationsInAStyleAttribute(benchmark::State& state) {
    ParseEach(state, "<html><p style=\"" + Declarations() + "\">a</p>", "");
}
BENCHMARK(BM_SheetsDeclarationsInAStyleAttribute)->Unit(benchmark::kMillisecond);

void BM_SheetsDeclarationsInAStyleRule(benchmark::State& state) {
    ParseEach(state, "<html><style>.k{" + Declarations() + "}</style><p class=k>a</p>", "");
}
BENCHMARK(BM_SheetsDeclarationsInAStyleRule)->Unit(benchmark::kMillisecond);

void BM_SheetsDeclarationsInALinkedSheet(benchmark::State& state) {
    engine::testing::TempDir dir;
    dir.Write("s.css", ".k{" + Declarations() + "}");
    ParseEach(state, "<html><link rel=stylesheet href=s.css><p class=k>a</p>", dir.Dir() + "p.htm");
}
BENCHMARK(BM_SheetsDeclarationsInALinkedSheet)->Unit(benchmark::kMillisecond);

// A tree job of 50 pages, each linking 64 sheets of a megabyte (sparse files, mostly NULs): the
// same 64 for all pages (shared) or 64 of its own (not shared); one cache for the job, as a tree
// job keeps it.
void BM_SheetsTreeJob(benchmark::State& state) {
    const bool shared = state.range(0) == 1;
    const int sheets = state.range(0) == 2 ? 0 : 64;
    constexpr int kPages = 50;
    engine::testing::TempDir dir;
    std::vector<std::string> pages;
    for (int p = 0; p < kPages; ++p) {
        std::string page = "<html><head>";
        for (int s = 0; s < sheets; ++s) {
            const std::string name =
                (shared ? "" : std::to_string(p) + "_") + std::to_string(s) + ".css";
            if (!std::filesystem::exists(dir.Dir() + name))
                std::filesystem::resize_file(dir.Write(name, ".a{color:red}"), 1 << 20);
            page += "<link rel=stylesheet href=" + name + ">";
        }
        pages.push_back(page + "</head><body><p>text</p></body></html>");
    }
    for (auto _ : state) {
        StylesheetCache cache;
        for (const std::string& page : pages)
            benchmark::DoNotOptimize(ReadPageWhiteSpace(page, dir.Dir() + "p.htm", cache));
    }
}
BENCHMARK(BM_SheetsTreeJob)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
