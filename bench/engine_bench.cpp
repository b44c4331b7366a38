// Throughput of the engine's runs over a generated page of about 5 MB.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine_bench_runs.h"
#include "engine/compressor.h"
#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/tag_rules.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "tests/engine/rule_fixture.h"

namespace {

using engine::Data;
using engine::TagRecord;
using engine::testing::AppendRule;

// A style much like the shipped default: block tags indented, some with comments, the usual
// inline tags flowing with the text.
void SetUpStyle() {
    // The tag table is cleared and its count set to zero, so that AppendRule builds the style from
    // an empty table.
    engine::ResetEngineData();
    engine::ClearTagTable();
    Data().TagTable.TagCount = 0;
    // A fixed clock makes any date the engine writes the same on every run.
    Data().Clock = [] { return engine::ClockTime{2001, 5, 17, 9, 30}; };
    Data().Style.UseWhileFormat = true;
    // TABLE indents itself and its content, takes two line breaks before and after, gets start and
    // end comments and has its counter enabled.
    TagRecord& table = AppendRule("<TABLE>", "</TABLE>");
    table.isSelfIndent = 1;
    table.isContentIndent = 1;
    table.CRLFLeading = 2;
    table.CRLFFollowed = 2;
    table.DoGenerateSComment = table.DoGenerateEComment = true;
    table.StartComment = "TABLE";
    table.EndComment = "/TABLE";
    table.EnableCounter = true;
    AppendRule("<TR>", "</TR>").isContentIndent = 1;
    AppendRule("<TD>", "</TD>").isContentIndent = 1;
    AppendRule("<P>", "</P>").CRLFLeading = 2;
    AppendRule("<DIV>", "</DIV>").isContentIndent = 1;
    // These inline tags are marked TreatAsText.
    for (const char* tag : {"B", "I", "A", "FONT", "SPAN", "EM", "STRONG"}) {
        TagRecord& r = AppendRule(std::string("<") + tag + ">", std::string("</") + tag + ">");
        r.TreatAsText = true;
    }
}

// Appends whole sections until the page reaches target, so the result is at least target and may
// exceed it by up to one section. Each section mixes a two-line comment, runs of blanks, unquoted
// and quoted attributes, tabs, a PRE block and a script containing '<'.
std::string MakePage(std::size_t target) {
    std::string page = "<html>\n<head>\n<title>Benchmark page</title>\n";
    page +=
        "<style>\n  body { color: black; }\n  td\t{ padding: 2px; }\n</style>\n</head>\n<body>\n";
    std::size_t n = 0;
    while (page.size() < target) {
        const std::string k = std::to_string(n++);
        page += "<!-- section " + k + "\n     with a second line -->\n";
        page += "<p>Some <b>bold</b> and <i>italic</i> text with a <a href=\"page" + k +
                ".htm\">link</a>, written    over\n   two lines.</p>\n";
        page += "<table border=1 cellpadding=\"2\">\n";
        for (int row = 0; row < 4; ++row) {
            page += "  <tr>\n    <td><img src=\"pic" + k + ".gif\" alt=\"x\"></td>\n";
            page += "    <td align=left>Cell " + k + " <font color=red>red</font> text</td>\n";
            page += "    <td>\n\t<div>nested <span>span</span></div>\n    </td>\n  </tr>\n";
        }
        page += "</table>\n";
        page += "<pre>\n  preformatted   " + k + "\n\tindented with a tab\n</pre>\n";
        page += "<script language=\"JavaScript\">\nfunction f" + k +
                "(a, b) { if (a < b) return a; return b; }\n</script>\n";
        // n is already incremented here, so the long paragraph follows the sections with k = 7,
        // 15, 23, and so on, which is every eighth section.
        if (n % 8 == 0) {
            page += "<p>";
            for (int w = 0; w < 120; ++w)
                page += "word" + std::to_string(w) + " <em>emphasis</em> and a \"quoted value\" ";
            page += "</p>\n";
        }
    }
    page += "</body>\n</html>\n";
    return page;
}

const std::string& Page() {
    // 5u << 20 is 5,242,880 bytes. The static builds the page once, and every benchmark here then
    // shares it.
    static const std::string page = MakePage(5u << 20);
    return page;
}

void BM_TokenizeAndFormat(benchmark::State& state) {
    SetUpStyle();
    const std::string& page = Page();
    engine_bench::TokenizeAndFormatRuns(state, page);
    // The number of output lines from the last run.
    state.counters["lines"] = static_cast<double>(Data().OutputLines.size());
}
BENCHMARK(BM_TokenizeAndFormat)->Unit(benchmark::kMillisecond);

void BM_Tokenize(benchmark::State& state) {
    SetUpStyle();
    const std::string& page = Page();
    for (auto _ : state) {
        // The page is copied back in on each run, inside the timed part.
        Data().SourceText = page;
        engine::ParseSource(engine_bench::SourceRules());
        benchmark::DoNotOptimize(Data().ParsedLines.Text().data());
    }
    // Bytes processed is the iteration count times the page size; 10 runs count about 52 MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

void BM_Format(benchmark::State& state) {
    SetUpStyle();
    const std::string& page = Page();
    Data().SourceText = page;
    const engine::WhiteSpaceRules rules = engine_bench::SourceRules();
    // The page is tokenized once, before timing, so the loop measures formatting alone.
    engine::ParseSource(rules);
    for (auto _ : state) {
        // Emptied on each run so that each run writes the same lines rather than adding to the
        // last run's.
        Data().OutputLines.clear();
        engine::FormatParsedLines(rules);
        benchmark::DoNotOptimize(Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond);

void BM_Compress(benchmark::State& state) {
    SetUpStyle();
    // Comments are kept in the compressed output.
    Data().Style.DoPurgeComments = false;
    const std::string& page = Page();
    Data().SourceText = page;
    const engine::WhiteSpaceRules rules = engine_bench::SourceRules();
    engine::ParseSource(rules);
    for (auto _ : state) {
        Data().OutputLines.clear();
        engine::CompressParsedLines(rules);
        benchmark::DoNotOptimize(Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);

void BM_TokenizeAndCompress(benchmark::State& state) {
    SetUpStyle();
    const std::string& page = Page();
    for (auto _ : state) {
        Data().SourceText = page;
        // The rules are read again after SourceText is reset, as in a full run.
        const engine::WhiteSpaceRules rules = engine_bench::SourceRules();
        engine::ParseSource(rules);
        engine::CompressParsedLines(rules);
        benchmark::DoNotOptimize(Data().OutputLines.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TokenizeAndCompress)->Unit(benchmark::kMillisecond);

void BM_Trim(benchmark::State& state) {
    SetUpStyle();
    // Each entry is a digit followed by a tag.
    Data().TrimTagList = {"1<TD>", "1</TD>", "1<P>", "1</P>", "0<TR>", "1<PRE>", "1</DIV>"};
    const std::string& page = Page();
    Data().SourceText = page;
    for (auto _ : state) {
        // TrimAroundTags returns the trimmed text, and DoNotOptimize keeps that result from being
        // discarded.
        const std::string trimmed = engine::TrimAroundTags(engine_bench::SourceRules());
        benchmark::DoNotOptimize(trimmed.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond);

}  // namespace
