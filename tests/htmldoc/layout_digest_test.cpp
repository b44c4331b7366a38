// The layout and drawing of pages stay exactly what they were: every page is laid out on the
// fake canvas at several widths (and again at the first, as a resized window does), drawn
// with a selection, asked for the points of its positions and the positions under a grid of
// points, and all of it is reduced to a digest compared with layout_digests.txt. Work on the
// engine's speed and memory must not move a pixel.
//
// The pages: nested tables of every kind (spans, captions, alignments, widths, floats,
// forms), the shipped help pages, and the real pages when REAL_PAGES_DIR names their folder.
// After a change that means to alter the layout, UPDATE_LAYOUT_DIGESTS=1 writes the file
// anew (then review it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "htmldoc/fake_canvas.h"
#include "tests/digest_file.h"
#include "tests/htmldoc/page_layout.h"
#include "tests/real_pages.h"

namespace htmldoc {
namespace {

using namespace page_test;

// Each piece ends with a byte no text holds, so that "ab" "c" and "a" "bc" differ.
class Digest {
  public:
    void Add(std::string_view bytes) {
        digest_.Add(bytes);
        digest_.Add("\xFF");
    }
    void Add(int value) { Add(std::to_string(value)); }
    std::string Hex() const { return digest_.Hex(); }

  private:
    digest_file::Digest digest_;
};

// The kinds of table level, in turn: the start of the level (up to the cell that holds the
// next level) and its end; "@" stands for the level's number.
struct TableLevel {
    const char* open;
    const char* close;
};
constexpr TableLevel kTableLevels[] = {
    {"<TABLE BORDER=1 CELLPADDING=3><CAPTION>caption @</CAPTION><TR><TD VALIGN=bottom>level @ "
     "with some words to wrap<TD ROWSPAN=2>",
     "<TR><TD>below</TABLE>"},
    {"<TABLE WIDTH=90%><TR><TD WIDTH=30%>thirty percent<TD>", "<TD WIDTH=100>a hundred</TABLE>"},
    {"<TABLE ALIGN=right BORDER><TR><TD>floating @</TABLE>Text beside the float, long enough to "
     "flow round it in the cell.<TABLE CELLSPACING=5><CAPTION ALIGN=bottom>under</CAPTION><TR>"
     "<TD COLSPAN=2>two columns<TR><TD VALIGN=middle>mid<TD>",
     "</TABLE>"},
    {"<TABLE BORDER=2 WIDTH=400><TR><TD>fixed<TD><UL><LI>one<LI>two</UL><INPUT TYPE=text NAME=t "
     "VALUE=x><TD>",
     "</TABLE>"},
    {"<TABLE><TR><TD><PRE>  kept\n    as it is</PRE><TD ROWSPAN=3>",
     "<TR><TD>r2<TR><TD>r3<TR><TD COLSPAN=2>last</TABLE>"},
    {"<TABLE BGCOLOR=#E0E0FF><TR><TD WIDTH=50>narrow<TD>", "<TD>after</TABLE>"},
};

std::string Numbered(std::string text, int number) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, std::to_string(number));
    return text;
}

// Tables nested depth deep, each level another kind: spans, captions above and below,
// vertical alignments, pixel and percent widths, a floating table with text around it, a
// form control, a list and preformatted text inside cells.
std::string NestedTables(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        const TableLevel& level =
            kTableLevels[static_cast<std::size_t>(i) % std::size(kTableLevels)];
        open += Numbered(level.open, i);
        close = level.close + close;
    }
    return "<P>Before the tables.<P>" + open + "innermost <B>bold</B> <A HREF=x.htm>link</A>" +
           close + "<P>After the tables.";
}

std::string RowsOfTables(int rows) {
    std::string page = "<TABLE BORDER=1>";
    for (int r = 0; r < rows; ++r)
        page += "<TR><TD VALIGN=top>" + std::to_string(r) + "<TD>" + NestedTables(3) +
                "<TD VALIGN=bottom>end";
    return page + "</TABLE>";
}

// Everything the layout of the page at these widths shows.
std::string DigestOf(const std::string& html) {
    FakeCanvas canvas;
    TSectionList root(canvas);
    ReadPage(root, html);
    Digest digest;
    for (const int width : {800, 300, 2000, 800}) {
        int widest = 0;
        digest.Add(root.LayoutDocument(canvas, 8, width, widest));
        digest.Add(widest);
        root.SelectionStart = root.CharCount / 3;
        root.SelectionEnd = root.CharCount / 2;
        canvas.clearRecords();
        root.DrawContents(canvas, Rect{0, 0, width, 1 << 30}, width, 10, 8);
        for (DrawRecord r : canvas.records()) {
            // Fonts by their description: their numbers follow the order in which they
            // were first asked for, which is no part of the picture.
            if (r.font.valid()) {
                const FontSpec& f = canvas.desc(r.font);
                digest.Add(f.family);
                digest.Add(f.pointSize * 16 + f.bold * 8 + f.italic * 4 + f.underline * 2 +
                           f.strikeOut);
                r.font = FontId{};
            }
            digest.Add(r.ToString());
        }
        const int step = std::max(1, root.CharCount / 500);
        for (int pos = 0; pos <= root.CharCount; pos += step) {
            int x = -1, y = -1;
            digest.Add(root.PointOfPosition(canvas, pos, x, y) ? 1 : 0);
            digest.Add(x);
            digest.Add(y);
        }
        for (int y = 0; y < 3000; y += 37)
            for (int x = 0; x < width; x += 53) {
                TextHit hit;
                digest.Add(root.PositionAtPoint(canvas, x, y, hit));
                digest.Add(hit.CaretX);
                digest.Add(hit.LineTop);
            }
    }
    return digest.Hex();
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LayoutDigestTest, LayoutAndDrawingStayPixelForPixel) {
    std::map<std::string, std::string> digests;
    for (const int depth : {1, 2, 3, 6, 12, 40})
        digests["nested" + std::to_string(depth)] = DigestOf(NestedTables(depth));
    digests["rows-of-tables"] = DigestOf(RowsOfTables(20));
    for (const char* language : {"eng", "ger"}) {
        const std::filesystem::path dir = std::filesystem::path(HELP_PAGES_DIR) / language;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".htm")
                digests[std::string("help/") + language + "/" + entry.path().filename().string()] =
                    DigestOf(FileBytes(entry.path()));
    }
    if (const std::filesystem::path real = real_pages::Folder(); !real.empty())
        for (const char* name : {"R-exts.html", "bashref.html", "pgtree/sql-select.html",
                                 "pgtree/functions-json.html", "pgtree/index.html"})
            if (std::filesystem::exists(real / name))
                digests[name] = DigestOf(FileBytes(real / name));

    // At least the generated pages and some help pages are compared.
    if (digest_file::WriteOrCompare(digests, LAYOUT_DIGESTS, "UPDATE_LAYOUT_DIGESTS", 10))
        GTEST_SKIP() << "digests written to " << LAYOUT_DIGESTS;
}

}  // namespace
}  // namespace htmldoc
