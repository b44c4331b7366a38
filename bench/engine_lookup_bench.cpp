// Tag-rule and trim-list lookups stay constant time: the throughput over pages with ever more
// distinct tag names, and over ever longer trim lists, stays flat.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/engine_bench_runs.h"
#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "platform/ini_file.h"
#include "tests/engine/rule_fixture.h"

namespace {

using engine::Data;

void SetUpStyle() {
    engine::ResetEngineData();
    engine::ClearTagTable();
    Data().TagTable.TagCount = 0;
    Data().Style.UseWhileFormat = false;
    for (int i = 0; i < 100; ++i)
        engine::testing::AppendRule("<R" + std::to_string(i) + ">",
                                    "</R" + std::to_string(i) + ">");
}

// About 4 MB of "<Qn>x</Qn>" with n running through the given number of names.
std::string DistinctTagPage(int names) {
    std::string page;
    for (int i = 0; page.size() < (4u << 20); i = (i + 1) % names) {
        const std::string n = std::to_string(i);
        page += "<Q" + n + ">x</Q" + n + ">\n";
    }
    return page;
}

void BM_FormatDistinctTagNames(benchmark::State& state) {
    SetUpStyle();
    const std::string page = DistinctTagPage(static_cast<int>(state.range(0)));
    engine_bench::TokenizeAndFormatRuns(state, page);
}
BENCHMARK(BM_FormatDistinctTagNames)
    ->RangeMultiplier(16)
    ->Range(16, 1 << 20)
    ->Unit(benchmark::kMillisecond);

// A 4 MB page of n distinct tag names trimmed with a trim list of those n keys, read once from a
// trim.ini before the timing: the time is that of the run (its set of the list's tags and a
// lookup per tag of the page), not that of reading the list.
void BM_TrimListOfManyTags(benchmark::State& state) {
    SetUpStyle();
    const auto n = static_cast<int>(state.range(0));
    const std::string dir = std::filesystem::temp_directory_path().string() + "/trim_bench/";
    std::filesystem::create_directories(dir);
    {
        platform::IniFile ini(dir + "trim.ini");
        for (int i = 0; i < n; ++i)
            ini.WriteInteger("TRIMTAGS", "<Q" + std::to_string(i) + ">", 1);
    }
    engine::ReadTrimTags(dir);
    const std::string page = DistinctTagPage(n);
    for (auto _ : state) {
        state.PauseTiming();
        Data().SourceText = page;
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::TrimAroundTags(engine_bench::SourceRules()).data());
    }
    state.counters["keys"] = static_cast<double>(Data().TrimTagList.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TrimListOfManyTags)
    ->RangeMultiplier(8)
    ->Range(64, 40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
