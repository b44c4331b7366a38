#pragma once
// The timed loop the engine benchmarks share.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/formatter.h"
#include "engine/tokenizer.h"

namespace engine_bench {

// The rules of the page in SourceText, read as a run of the program reads them.
inline engine::WhiteSpaceRules SourceRules() {
    return engine::PageRules(engine::Data().SourceText, engine::Data().CurrentFile);
}

// Tokenizes and formats page once a run with the current style; counts page's bytes a run.
inline void TokenizeAndFormatRuns(benchmark::State& state, const std::string& page) {
    for (auto _ : state) {
        engine::Data().SourceText = page;
        const engine::WhiteSpaceRules rules = SourceRules();
        engine::ParseSource(rules);
        engine::FormatParsedLines(rules);
        benchmark::DoNotOptimize(engine::Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

}  // namespace engine_bench
