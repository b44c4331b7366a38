// Throughput of the engine on real pages (the folder named by REAL_PAGES_DIR) with the shipped
// _default style: tokenizing plus formatting, and tokenizing plus compressing, as a run of the
// program does them (SourceText as loaded, LF line ends).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/engine_bench_runs.h"
#include "bench/real_pages_folder.h"
#include "engine/compressor.h"
#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/line_files.h"
#include "engine/line_output.h"
#include "engine/settings_storage.h"
#include "engine/tokenizer.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;
using engine::Data;

// The page with LF line ends, as LoadSourceFile leaves it; empty when it cannot be read.
std::string LoadPage(const std::string& name) {
    const std::string dir = bench_pages::Folder();
    std::string bytes;
    if (dir.empty() || !platform::ReadFileBytes(dir + "/" + name, bytes)) return {};
    std::string text = engine::WithLineEnds(bytes, "\n");
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

// The shipped style of that name, from the data folder beside the benchmark.
bool LoadShippedStyle(const std::string& style) {
    engine::ResetEngineData();
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    Data().StylesDir = (exe.parent_path() / "styles").string() + "/";
    Data().Clock = [] { return engine::ClockTime{2001, 5, 17, 9, 30}; };
    return engine::LoadStyle(style) == 1;
}

// A fresh copy of the page for the next run (the tokenizer turns TABs of its text into blanks),
// made outside the timed part: a run of the program reads the page into place instead.
void SetSource(benchmark::State& state, const std::string& text) {
    state.PauseTiming();
    Data().SourceText = text;
    state.ResumeTiming();
}

template <bool kFormat>
void BM_RealPage(benchmark::State& state, const std::string& page, const std::string& style) {
    const std::string text = LoadPage(page);
    if (text.empty()) {
        state.SkipWithError("REAL_PAGES_DIR is not set or the page is missing");
        return;
    }
    if (!LoadShippedStyle(style)) {
        state.SkipWithError("the shipped styles are missing");
        return;
    }
    for (auto _ : state) {
        SetSource(state, text);
        const engine::WhiteSpaceRules rules = engine_bench::SourceRules();
        engine::ParseSource(rules);
        if constexpr (kFormat) {
            engine::FormatParsedLines(rules);
        } else {
            engine::CompressParsedLines(rules);
        }
        benchmark::DoNotOptimize(Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The tokenizer alone (kind 0) or the formatter alone on the tokenized page (kind 1).
void BM_RealStep(benchmark::State& state, const std::string& page, int kind) {
    const std::string text = LoadPage(page);
    if (text.empty() || !LoadShippedStyle("_default")) {
        state.SkipWithError("REAL_PAGES_DIR is not set, or a page or the styles are missing");
        return;
    }
    Data().SourceText = text;
    const engine::WhiteSpaceRules rules = engine_bench::SourceRules();
    engine::ParseSource(rules);
    for (auto _ : state) {
        if (kind == 0) {
            SetSource(state, text);
            engine::ParseSource(engine_bench::SourceRules());
        } else {
            // The output list is emptied as a run's tokenizer empties it, so that each run
            // writes the same lines rather than adding to the last run's.
            Data().OutputLines.clear();
            engine::FormatParsedLines(rules);
        }
        benchmark::DoNotOptimize(Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void RegisterAll() {
    benchmark::RegisterBenchmark("BM_RealTokenizeOnly/node-all.html", [](benchmark::State& s) {
        BM_RealStep(s, "node-all.html", 0);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RealFormatOnly/node-all.html", [](benchmark::State& s) {
        BM_RealStep(s, "node-all.html", 1);
    })->Unit(benchmark::kMillisecond);
    for (const char* page : {"node-all.html", "vim-version8.html", "R-exts.html"}) {
        for (const char* style : {"_default", "compact"}) {
            benchmark::RegisterBenchmark(
                (std::string("BM_RealFormat/") + page + "/" + style).c_str(),
                [page, style](benchmark::State& s) { BM_RealPage<true>(s, page, style); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(
            (std::string("BM_RealCompress/") + page).c_str(),
            [page](benchmark::State& s) { BM_RealPage<false>(s, page, "_default"); })
            ->Unit(benchmark::kMillisecond);
    }
}

const bool kRegistered = (RegisterAll(), true);

}  // namespace
