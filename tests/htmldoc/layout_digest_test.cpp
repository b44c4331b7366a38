// The layout and drawing of pages stay exactly what they were: every page is laid out on the
// fake canvas at several widths (and again at the first, as a resized window does), drawn
// with a selection, asked for the points of its positions and the positions under a grid of
// points. For the pages in the tree all of it is kept as text and compared with its text in
// layout_expected/ (a diff of the lines is printed when it differs); for the real pages, which
// cannot be committed, it is reduced to a digest compared with layout_digests.txt. Work on the
// engine's speed and memory must not move a pixel.
//
// The pages: nested tables of every kind (spans, captions, alignments, widths, floats,
// forms), the shipped help pages, and the real pages when REAL_PAGES_DIR names their folder.
// After a change that means to alter the layout, UPDATE_EXPECTED=1 writes the expected texts
// and the digests anew from the current program (run it with REAL_PAGES_DIR set; then review
// them with git diff).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "htmldoc/fake_canvas.h"
#include "tests/digest_file.h"
#include "tests/expected_text.h"
#include "tests/htmldoc/page_layout.h"
#include "tests/real_pages.h"

namespace htmldoc {
namespace {

using namespace page_test;

// The pieces of what a page shows, as a digest (each piece ends with a byte no text holds, so
// that "ab" "c" and "a" "bc" differ) and, when asked for, as text: a line is a label (which
// the digest leaves out) and pieces separated by blanks; a run of equal triples is written
// once with its count ("3*(1 20 30)"), and a line whose pieces are those of the line before
// as "same".
class Digest {
  public:
    explicit Digest(bool keepText) : keepText_(keepText) {}

    void Add(std::string_view bytes) {
        FlushRun();
        AddToDigest(bytes);
        AddToText(bytes);
    }
    void Add(int value) { Add(std::to_string(value)); }
    void AddTriple(int a, int b, int c) {
        for (const int value : {a, b, c})
            AddToDigest(std::to_string(value));
        if (!keepText_) return;
        const std::array<int, 3> triple{a, b, c};
        if (run_ > 0 && triple == last_) {
            ++run_;
            return;
        }
        FlushRun();
        last_ = triple;
        run_ = 1;
    }
    void Label(std::string_view label) {
        if (!keepText_) return;
        text_.append(label);
        contentStart_ = text_.size();
    }
    void EndLine() {
        FlushRun();
        if (!keepText_ || text_.size() == lineStart_) return;
        const std::string_view content = std::string_view(text_).substr(contentStart_);
        if (!content.empty() && content == previous_) {
            text_.resize(contentStart_);
            text_ += "same";
        } else {
            previous_ = content;
        }
        text_ += '\n';
        lineStart_ = contentStart_ = text_.size();
    }
    std::string Hex() const { return digest_.Hex(); }
    const std::string& Text() const { return text_; }
    // The text from position at (a line's start) replaced by the line.
    void ReplaceText(std::size_t at, std::string_view line) {
        if (!keepText_) return;
        text_.resize(at);
        text_.append(line).append("\n");
        lineStart_ = contentStart_ = text_.size();
        previous_.clear();
    }

  private:
    void AddToDigest(std::string_view bytes) {
        digest_.Add(bytes);
        digest_.Add("\xFF");
    }
    void AddToText(std::string_view bytes) {
        if (!keepText_) return;
        if (text_.size() > contentStart_) text_ += ' ';
        text_.append(bytes);
    }
    void FlushRun() {
        if (run_ == 0) return;
        std::string piece = std::to_string(last_[0]) + " " + std::to_string(last_[1]) + " " +
                            std::to_string(last_[2]);
        if (run_ > 1) piece = std::to_string(run_) + "*(" + piece + ")";
        run_ = 0;
        AddToText(piece);
    }

    digest_file::Digest digest_;
    bool keepText_;
    std::string text_;
    std::size_t lineStart_ = 0;
    std::size_t contentStart_ = 0;
    std::string previous_;  // the pieces of the line before
    std::array<int, 3> last_{};
    int run_ = 0;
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

// Everything the layout of the page at these widths shows, as a digest and, with keepText,
// as text.
Digest LayoutOf(const std::string& html, bool keepText) {
    FakeCanvas canvas;
    TSectionList root(canvas);
    ReadPage(root, html);
    Digest digest(keepText);
    std::map<int, std::string> blocks;  // the text of the first layout at a width
    for (const int width : {800, 300, 2000, 800}) {
        const std::size_t blockStart = digest.Text().size();
        int widest = 0;
        digest.Label("width " + std::to_string(width) + ": height, widest ");
        digest.Add(root.LayoutDocument(canvas, 8, width, widest));
        digest.Add(widest);
        digest.EndLine();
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
            digest.EndLine();
        }
        // Found, x and y of every step-th position; position, caret x and line top under the
        // points of a grid, a row of it a line.
        const int step = std::max(1, root.CharCount / 500);
        for (int pos = 0; pos <= root.CharCount; pos += step) {
            if ((pos / step) % 10 == 0) {
                digest.EndLine();
                digest.Label("points from " + std::to_string(pos) + ": ");
            }
            int x = -1, y = -1;
            const bool found = root.PointOfPosition(canvas, pos, x, y);
            digest.AddTriple(found ? 1 : 0, x, y);
        }
        digest.EndLine();
        for (int y = 0; y < 3000; y += 37) {
            digest.Label("hits at y " + std::to_string(y) + ": ");
            for (int x = 0; x < width; x += 53) {
                TextHit hit;
                const int position = root.PositionAtPoint(canvas, x, y, hit);
                digest.AddTriple(position, hit.CaretX, hit.LineTop);
            }
            digest.EndLine();
        }
        if (!keepText) continue;
        const std::string block = digest.Text().substr(blockStart);
        if (const auto [first, isFirst] = blocks.emplace(width, block);
            !isFirst && first->second == block)
            digest.ReplaceText(blockStart, "width " + std::to_string(width) +
                                               ": all as at the first layout at this width");
    }
    return digest;
}

// The layout of a page in the tree, compared with its expected text.
void CheckLayout(const std::string& name, const std::string& html) {
    SCOPED_TRACE(name);
    expected_text::Check(LayoutOf(html, true).Text(), std::string(EXPECTED_LAYOUT_DIR) + "/" +
                                                          expected_text::FileNameOf(name) + ".txt");
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LayoutDigestTest, LayoutAndDrawingStayPixelForPixel) {
    for (const int depth : {1, 2, 3, 6, 12, 40})
        CheckLayout("nested" + std::to_string(depth), NestedTables(depth));
    CheckLayout("rows-of-tables", RowsOfTables(20));
    for (const char* language : {"eng", "ger"}) {
        const std::filesystem::path dir = std::filesystem::path(HELP_PAGES_DIR) / language;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".htm")
                CheckLayout(
                    std::string("help/") + language + "/" + entry.path().filename().string(),
                    FileBytes(entry.path()));
    }
    std::map<std::string, std::string> digests;
    if (const std::filesystem::path real = real_pages::Folder(); !real.empty())
        for (const char* name : {"R-exts.html", "bashref.html", "pgtree/sql-select.html",
                                 "pgtree/functions-json.html", "pgtree/index.html"})
            if (std::filesystem::exists(real / name))
                digests[name] = LayoutOf(FileBytes(real / name), false).Hex();

    // Every real page found is compared.
    const int found = static_cast<int>(digests.size());
    if (digest_file::WriteOrCompare(digests, LAYOUT_DIGESTS, "UPDATE_LAYOUT_DIGESTS", found))
        GTEST_SKIP() << "digests written to " << LAYOUT_DIGESTS;
}

}  // namespace
}  // namespace htmldoc
