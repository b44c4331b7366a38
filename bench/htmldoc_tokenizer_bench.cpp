// Throughput of the HTML tokenizer: a generated page of about 5 MB, and the real pages when
// REAL_PAGES_DIR names their folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/real_pages_folder.h"
#include "htmldoc/tokenizer.h"

namespace {

// Appends whole blocks until the page reaches the requested size, so it can overshoot by less than
// one block; reserving that much extra avoids reallocating. A size of 0 gives an empty page.
std::string GeneratedPage(std::size_t bytes) {
    const std::string block =
        "<TABLE BORDER=1 CELLPADDING=\"4\" WIDTH=\"90%\"><TR><TD ALIGN=left VALIGN=top>\r\n"
        "<P ALIGN=\"justify\">Some <B>bold</B> and <I>italic</I> text with &amp; entities "
        "&nbsp;&copy;&#169; and a <A HREF=\"page%20two.htm#anchor\" TARGET=\"_top\">link</A>."
        "<!-- a comment that goes away --> More words follow here to make up a paragraph.\r\n"
        "<IMG SRC=\"pics/pic.gif\" WIDTH=32 HEIGHT=32 ALT=\"a picture\" ALIGN=right>\r\n"
        "<FONT FACE=\"Arial\" SIZE=+1 COLOR=#FF0000>red</FONT><BR></TD></TR></TABLE>\r\n"
        "<UL><LI>one<LI>two<LI>three</UL><PRE>  kept   as\r\n  it is</PRE>\r\n";
    std::string page;
    page.reserve(bytes + block.size());
    while (page.size() < bytes)
        page += block;
    return page;
}

// Start has to set the first symbol, because the loop tests CurrentSymbol straight after it. The
// PRE flag is set from the current symbol before the next ReadSymbol, as a caller would do. The
// count leaves out the end-of-input symbol.
std::size_t Tokenize(std::string_view page) {
    htmldoc::HtmlTokenizer t;
    t.SetSourceBuffer(page);
    t.Start();
    std::size_t symbols = 0;
    while (t.CurrentSymbol != htmldoc::syEndOfInput) {
        if (t.CurrentSymbol == htmldoc::syPre) t.InPreformatted = true;
        if (t.CurrentSymbol == htmldoc::syPreEnd) t.InPreformatted = false;
        ++symbols;
        t.ReadSymbol();
    }
    return symbols;
}

void BM_TokenizeGeneratedPage(benchmark::State& state) {
    // 5 * 1024 * 1024 = 5,242,880 bytes is the minimum size; the page ends at the first block
    // boundary past it.
    const std::string page = GeneratedPage(5 * 1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenize(page));
    // Iterations times page size lets the library report bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TokenizeGeneratedPage)->Unit(benchmark::kMillisecond);

void BM_TokenizeRealPage(benchmark::State& state, const char* name) {
    const std::string dir = bench_pages::Folder();
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    std::ifstream in(path, std::ios::binary);
    // An empty folder would turn the path into the bare file name, relative to the working folder,
    // so that case is also skipped, not only a file that fails to open.
    if (dir.empty() || !in) {
        state.SkipWithError("REAL_PAGES_DIR not set or page missing");
        return;
    }
    // Reads the whole file into memory before timing, so disk reads stay out of the measurement.
    std::stringstream data;
    data << in.rdbuf();
    const std::string page = data.str();
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenize(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
// Each capture passes one file name inside the pages folder.
BENCHMARK_CAPTURE(BM_TokenizeRealPage, node_all, "node-all.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TokenizeRealPage, vim_version8, "vim-version8.html")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TokenizeRealPage, r_exts, "R-exts.html")->Unit(benchmark::kMillisecond);

}  // namespace
