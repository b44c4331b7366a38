// Tables: layout of a page with one table of 2,000 rows and 10 columns at 800 pixels (first
// layout and relayout at another width), the column-width passes for growing tables (which
// must stay linear in the cells), tables nested 8, 16 and 32 deep (the cost must grow with the
// depth, not its square) and a page of 100,000 nested TABLE TR TD (the builder keeps 200
// levels; the rest become rows of the innermost table), all on the fake canvas. Then the pages
// whose spans cover millions of places (each must cost next to nothing) with the heap the
// document keeps per byte of the page, and a table of 1000 x 1000 cells that is dropped for
// its columns (nothing of it may be kept while it is read). Last, preformatted lines in cells:
// a block of up to 100,000 lines in one cell and a table of as many rows of one line each.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/table_model.h"

namespace {

using namespace htmldoc;

std::string TablePage(int rows, int columns) {
    std::string page = "<TABLE BORDER=1 CELLPADDING=2>";
    for (int r = 0; r < rows; ++r) {
        page += "<TR>";
        for (int c = 0; c < columns; ++c) {
            page += "<TD";
            if (r % 50 == 0 && c == 0) page += " COLSPAN=2";
            if (r % 40 == 1 && c == 3) page += " ROWSPAN=3";
            if (c == 5) page += " WIDTH=12%";
            page += ">cell " + std::to_string(r) + "." + std::to_string(c);
            if (c % 3 == 0) page += " with a few more words";
        }
    }
    return page + "</TABLE>";
}

std::string NestedPage(int depth) {
    std::string page;
    for (int i = 0; i < depth; ++i)
        page += "<TABLE BORDER><TR><TD>level " + std::to_string(i) + "<TD>";
    page += "innermost";
    for (int i = 0; i < depth; ++i)
        page += "</TABLE>";
    return page;
}

struct Document {
    FakeCanvas canvas;
    TSectionList root{canvas};
    explicit Document(const std::string& page) {
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
        DocumentInfo info;
        ReadDocumentBuffer(root, page, ParseHandlers{}, info);
    }
    int Layout(int width) {
        int widest = 0;
        return root.LayoutDocument(canvas, 0, width, widest);
    }
};

void BM_LayoutTable2000x10(benchmark::State& state) {
    const std::string page = TablePage(2000, 10);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>(page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc->Layout(800));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutTable2000x10)->Unit(benchmark::kMillisecond);

void BM_RelayoutTable2000x10(benchmark::State& state) {
    Document doc(TablePage(2000, 10));
    doc.Layout(800);
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 640 : 800;
        benchmark::DoNotOptimize(doc.Layout(width));
    }
}
BENCHMARK(BM_RelayoutTable2000x10)->Unit(benchmark::kMillisecond);

// The minimum and maximum widths of a table of state.range(0) rows of 10 cells.
void BM_ColumnWidthPasses(benchmark::State& state) {
    Document doc(TablePage(static_cast<int>(state.range(0)), 10));
    auto& table = dynamic_cast<ThtmlTable&>(*doc.root[1]);
    int mn = 0, mx = 0;
    for (auto _ : state) {
        table.MeasureWidths(doc.canvas, mn, mx);
        benchmark::DoNotOptimize(mn + mx);
    }
    state.SetComplexityN(state.range(0) * 10);
}
BENCHMARK(BM_ColumnWidthPasses)
    ->RangeMultiplier(4)
    ->Range(125, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_LayoutNestedTables(benchmark::State& state) {
    Document doc(NestedPage(static_cast<int>(state.range(0))));
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 640 : 800;
        benchmark::DoNotOptimize(doc.Layout(width));
    }
}
BENCHMARK(BM_LayoutNestedTables)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

std::string DeeplyNestedPage(int levels) {
    std::string page;
    for (int i = 0; i < levels; ++i)
        page += "<table><tr><td>";
    return page;
}

void BM_ParseHundredThousandNestedTables(benchmark::State& state) {
    const std::string page = DeeplyNestedPage(100'000);
    for (auto _ : state) {
        Document doc(page);
        benchmark::DoNotOptimize(doc.root.size());
    }
}
BENCHMARK(BM_ParseHundredThousandNestedTables)->Unit(benchmark::kMillisecond);

void BM_LayoutHundredThousandNestedTables(benchmark::State& state) {
    Document doc(DeeplyNestedPage(100'000));
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 640 : 800;
        benchmark::DoNotOptimize(doc.Layout(width));
    }
}
BENCHMARK(BM_LayoutHundredThousandNestedTables)->Unit(benchmark::kMillisecond);

// One cell spanning 30 columns and 100,000 rows over 100,000 empty rows (400 KB), or
// 100,000 rows of one cell spanning 30 columns (2 MB): built and laid out.
std::string SpanPage(bool rowSpan) {
    std::string page = "<table>";
    if (rowSpan) {
        page += "<tr><td colspan=30 rowspan=100000>x";
        for (int i = 0; i < 100'000; ++i)
            page += "<tr>";
    } else {
        for (int i = 0; i < 100'000; ++i)
            page += "<tr><td colspan=30>c";
    }
    return page;
}

void BuildAndLayOut(benchmark::State& state, const std::string& page) {
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        Document doc(page);
        benchmark::DoNotOptimize(doc.Layout(800));
        kept = mallinfo2().uordblks - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["heap_bytes_per_page_byte"] =
        static_cast<double>(kept) / static_cast<double>(page.size());
}

void BM_HundredThousandRowsSpanned(benchmark::State& state) {
    BuildAndLayOut(state, SpanPage(true));
}
BENCHMARK(BM_HundredThousandRowsSpanned)->Unit(benchmark::kMillisecond);

void BM_HundredThousandRowsOfThirtyColumns(benchmark::State& state) {
    BuildAndLayOut(state, SpanPage(false));
}
BENCHMARK(BM_HundredThousandRowsOfThirtyColumns)->Unit(benchmark::kMillisecond);

void BM_TableTooWideToKeep(benchmark::State& state) {
    std::string page = "<table>";
    for (int r = 0; r < 1000; ++r) {
        page += "<tr>";
        for (int c = 0; c < 1000; ++c)
            page += "<td>c";
    }
    BuildAndLayOut(state, page);
}
BENCHMARK(BM_TableTooWideToKeep)->Unit(benchmark::kMillisecond);

// Preformatted lines in cells, which are as wide as their widest line: one block of n lines
// in a cell, or a table of n rows of one line each, laid out at two widths in turn; the cost
// must grow with n, not its square.
std::string PreformattedCells(int lines, bool rows) {
    std::string page = rows ? "<table>" : "<table><td><pre>";
    for (int i = 0; i < lines; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(i % 97, '-');
        page += rows ? "<tr><td><pre>" + line + "</pre>" : line + "\n";
    }
    return page + (rows ? "</table>" : "</pre></table>");
}

void BM_LayoutPreformattedCells(benchmark::State& state, bool rows) {
    const int lines = static_cast<int>(state.range(0));
    Document doc(PreformattedCells(lines, rows));
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 640 : 800;
        benchmark::DoNotOptimize(doc.Layout(width));
    }
    state.SetComplexityN(lines);
}

void LineCounts(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(2)
        ->Range(12'500, 100'000)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_LayoutPreformattedCells, block_in_a_cell, false)->Apply(LineCounts);
BENCHMARK_CAPTURE(BM_LayoutPreformattedCells, rows, true)->Apply(LineCounts);

}  // namespace
