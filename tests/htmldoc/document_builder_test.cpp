// The builder: small pages become the expected sections (spaces, headings, lists, fonts,
// links, anchors), and the faults of careless builders stay mended.
#include <gtest/gtest.h>

#include <sstream>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/form_controls.h"
#include "htmldoc/image_map.h"
#include "htmldoc/simple_sections.h"
#include "htmldoc/table_model.h"

namespace htmldoc {
namespace {

// One line per section: P (paragraph space), H<n> (heading space), HR, PAGE, or the kind of
// text section (T text, PRE, UL/OL/DL items) with its level, alignment and text; runs that
// are not in the first font add [size/flags/link].
// A table gives TABLE, then TR per row and TD per cell with the cell's sections indented, and
// CAPTION (with "below" when it goes under the rows) before the rows when it has content.
std::string Describe(const TCell& cell);

std::string Indented(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        out += "  " + line + "\n";
    return out;
}

std::string DescribeTable(const ThtmlTable& table) {
    std::string out = "TABLE\n";
    if (!table.Caption->Cell.empty())
        out += std::string(table.CaptionAbove ? "CAPTION\n" : "CAPTION below\n") +
               Indented(Describe(table.Caption->Cell));
    for (const auto& row : table.Rows) {
        out += "TR\n";
        for (const auto& cell : *row)
            out += "TD\n" + Indented(Describe(cell->Cell));
    }
    return out;
}

std::string Describe(const TCell& root) {
    std::ostringstream out;
    for (const auto& s : root) {
        if (auto* table = dynamic_cast<const ThtmlTable*>(s.get())) {
            out << DescribeTable(*table);
            continue;
        }
        if (dynamic_cast<const TParagraphSpace*>(s.get())) {
            out << "P\n";
        } else if (auto* h = dynamic_cast<const THeadingSpace*>(s.get())) {
            out << "H" << h->Level << "\n";
        } else if (dynamic_cast<const THorzLine*>(s.get())) {
            out << "HR\n";
        } else if (dynamic_cast<const TPage*>(s.get())) {
            out << "PAGE\n";
        } else if (auto* t = dynamic_cast<const TSection*>(s.get())) {
            const char* kind = dynamic_cast<const TPreFormated*>(t) ? "PRE"
                               : dynamic_cast<const TOListItem*>(t) ? "OL"
                               : dynamic_cast<const TDListItem*>(t) ? "DL"
                               : dynamic_cast<const TUListItem*>(t) ? "UL"
                                                                    : "T";
            out << kind << t->ListLevel;
            if (t->Alignment != 1) out << "a" << int{t->Alignment};
            if (auto* o = dynamic_cast<const TOListItem*>(t))
                out << "#" << o->ListNumber() << o->Numbering;
            out << " '";
            for (std::size_t i = 0; i < t->TextBuffer.size(); ++i) {
                for (const auto& run : t->FontRuns)
                    if (run.RunStart == static_cast<int>(i) &&
                        (i > 0 || run.RunFont().HtmlSize != 12 || run.RunFont().Style() != 0 ||
                         !run.LinkTarget().Url.empty())) {
                        out << "[" << run.RunFont().HtmlSize;
                        if (run.RunFont().Style() & fsBold) out << "b";
                        if (run.RunFont().Style() & fsItalic) out << "i";
                        if (run.RunFont().Style() & fsUnderline) out << "u";
                        if (!run.LinkTarget().Url.empty()) out << " " << run.LinkTarget().Url;
                        out << "]";
                    }
                const char c = t->TextBuffer[i];
                out << (c == 4 ? '@' : c == 2 ? '#' : c);
            }
            out << "'\n";
        } else {
            out << "?\n";
        }
    }
    return out.str();
}

class BuilderTest : public ::testing::Test {
  protected:
    std::string Parse(const std::string& html) {
        root.ClearDocument();
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
        ReadDocumentBuffer(root, html, handlers, info);
        return Describe(root);
    }

    FakeCanvas canvas;
    TSectionList root{canvas};
    ParseHandlers handlers;
    DocumentInfo info;
};

TEST_F(BuilderTest, SmallPagesGiveTheirSections) {
    struct Case {
        const char* html;
        const char* sections;
    } cases[] = {
        {"a b", "T0 'a b'\n"},
        {"<P><P><P>text", "T0 ''\nP\nT0 'text'\n"},
        {"<P ALIGN=center>x<P ALIGN=bogus>y", "T0 ''\nP\nT0a2 'x'\nP\nT0 'y'\n"},
        {"<H1>Big</H1>after", "T0 ''\nH1\nT0 '[24b]Big'\nH1\nT0 'after'\n"},
        {"<H7>x</H7>", "T0 ''\nH0\nT0 'x'\nH0\n"},
        {"<UL><LI>a<LI><P>b</UL>c", "T0 ''\nUL1 'a'\nUL1 'b'\nT0 'c'\n"},
        {"<OL TYPE=A START=3><LI>a<LI>b</OL>", "T0 ''\nOL1#3A 'a'\nOL1#4A 'b'\n"},
        {"<DL><DT>term<DD>text</DL>", "T0 ''\nDL0 'term'\nDL1 'text'\n"},
        {"<UL><LI>a<UL><LI>b</UL><LI>c</UL>", "T0 ''\nUL1 'a'\nUL2 'b'\nUL1 'c'\n"},
        {"<LI>stray<DD>x</UL>y", "T0 'strayxy'\n"},
        {"x<FONT SIZE=+2>y</FONT>z", "T0 'x[18]y[12]z'\n"},
        {"<FONT SIZE=9>y", "T0 '[36]y'\n"},
        {"<BASEFONT SIZE=5><FONT SIZE=-1>y", "T0 '[14]y'\n"},
        {"<A HREF=x.htm>go</A> on", "T0 '[12u x.htm]go[12] on'\n"},
        {"a<BR>b<HR>c", "T0 'a'\nT0 'b'\nHR\nT0 'c'\n"},
        {"<CENTER>c</CENTER>d", "T0 ''\nT0a2 'c'\nT0 'd'\n"},
        {"<B>b</B><I>i", "T0 '[12b]b[12i]i'\n"},
        {"<PRE>a  b\nc</PRE>d", "T0 ''\nPRE0 '[10]a  b'\nPRE0 '[10]c'\nT0 'd'\n"},
        {"<PRE>x < y</PRE>", "T0 ''\nPRE0 '[10]x < y'\n"},
        // Line ends right after <PRE> and right before its end start and add no line.
        {"<PRE>\na\n</PRE>d", "T0 ''\nPRE0 '[10]a'\nT0 'd'\n"},
        {"<PRE>\r\na\r\n\r\n</PRE>", "T0 ''\nPRE0 '[10]a'\nPRE0 '[10] '\n"},
        {"<TABLE><TR><TD><PRE>a\n</TD></TABLE>", "T0 ''\nTABLE\nTR\nTD\n  PRE0 '[10]a'\n"},
        {"<PRE>a\n<B>b</B>\n</PRE>", "T0 ''\nPRE0 '[10]a'\nPRE0 '[10b]b'\n"},
        {"<PRE>a\n </PRE>", "T0 ''\nPRE0 '[10]a'\nPRE0 '[10] '\n"},
        {"<TEXTAREA>never shown</TEXTAREA>after", "T0 '#after'\n"},
        {"<SELECT><OPTION>A<OPTION>B</SELECT>z", "T0 '#z'\n"},
        {"<IMG SRC=a.gif ALT=x>", "T0 '@'\n"},
        {"<INPUT TYPE=hidden NAME=a VALUE=1>t", "T0 't'\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.html), c.sections) << c.html;
}

TEST_F(BuilderTest, TitleBaseMetaAndAnchors) {
    std::vector<std::string> metas;
    handlers.OnMeta = [&](const std::string& h, const std::string& n, const std::string& c) {
        metas.push_back(h + "|" + n + "|" + c);
    };
    Parse(
        "<TITLE>The  page</TITLE><BASE HREF=http://x/ TARGET=main>"
        "<META HTTP-EQUIV=refresh CONTENT=5><A HREF=y NAME=Top>t</A><A NAME=two>u");
    EXPECT_EQ(info.Title, "The page");
    EXPECT_EQ(info.Base, "http://x/");
    EXPECT_EQ(info.BaseTarget, "main");
    EXPECT_EQ(metas, std::vector<std::string>{"refresh||5"});
    ASSERT_NE(root.NameList.Find("TOP"), nullptr);
    EXPECT_EQ(root.NameList.Find("TOP"), root.NameList.Find("TWO"));
    // An anchor in the empty section that BODY drops goes with it.
    Parse("<A NAME=gone><BODY>text");
    EXPECT_EQ(root.NameList.Find("GONE"), nullptr);
}

// What the README says the engine does not do, as it does not do it.
TEST_F(BuilderTest, PagesAreReadAsSingleByteTextWithoutStylesScriptsOrIds) {
    struct Case {
        const char* html;
        const char* sections;
    } cases[] = {
        {"caf\xC3\xA9", "T0 'caf\xC3\xA9'\n"},  // UTF-8: two characters
        {"&rsquo;&#8364;&eacute;", "T0 '&rsquo;&#8364;\xE9'\n"},
        {"<style>p { color: red }</style>x", "T0 'p { color: red }x'\n"},
        {"<script>document.write('y')</script>x", "T0 'x'\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.html), c.sections) << c.html;
    Parse("<p id=here>x<a name=there>y</a>");
    EXPECT_EQ(root.NameList.Find("HERE"), nullptr);
    EXPECT_NE(root.NameList.Find("THERE"), nullptr);
}

TEST_F(BuilderTest, BodyColoursAndKeptTextBeforeIt) {
    Parse("<BODY BGCOLOR=#00FF00 TEXT=red LINK=blue>x");
    EXPECT_EQ(root.BackgroundColor, 0x0200FF00u);
    EXPECT_EQ(root.Defaults.DefaultTextColor, 0x020000FFu);
    EXPECT_EQ(root.Defaults.DefaultLinkColor, 0x02FF0000u);
    // Text before BODY is kept (only an empty open section gives way).
    EXPECT_EQ(Parse("early<BODY BGCOLOR=red>late"), "T0 'early'\nT0 'late'\n");
}

TEST_F(BuilderTest, BigAndSmallAlwaysPushSoTheirEndsKeepTheHeadingFont) {
    // H3 is 15, between the table's 14 and 18.
    EXPECT_EQ(Parse("<H3>a<BIG>b</BIG>c</H3>"), "T0 ''\nH3\nT0 '[15b]a[18b]b[15b]c'\nH3\n");
    EXPECT_EQ(Parse("<H3>a<SMALL>b</SMALL>c</H3>"), "T0 ''\nH3\nT0 '[15b]a[14b]b[15b]c'\nH3\n");
    EXPECT_EQ(Parse("<FONT SIZE=7><BIG>b</BIG>c"), "T0 '[36]b[36]c'\n");
}

TEST_F(BuilderTest, AListEndingOnItsCallersEndSymbolLeavesItToTheCaller) {
    // /CENTER ends the list and is then read by the CENTER block, so "b" is not centred.
    EXPECT_EQ(Parse("<CENTER><UL><LI>a</CENTER>b"), "T0 ''\nT0a2 ''\nUL1 'a'\nT0 'b'\n");
    // Two table cells stay two cells.
    EXPECT_EQ(Parse("<TABLE><TD><UL><LI>a<TD>b</TABLE>"),
              "T0 ''\nTABLE\nTR\nTD\n  UL1 'a'\nTD\n  T0 'b'\n");
}

TEST_F(BuilderTest, ListsInsideAListItemsBlockAreOneLevelDeeper) {
    EXPECT_EQ(Parse("<UL><LI>a<DIV><UL><LI>b</UL></DIV></UL>"),
              "T0 ''\nUL1 'a'\nT1 ''\nUL2 'b'\nT1 ''\n");
}

TEST_F(BuilderTest, TheParagraphGuardOfACellIsUpBeforeItsFirstSymbol) {
    // A P right at the cell's start gives no space; text first lets a later P give one.
    EXPECT_EQ(Parse("<TABLE><TD><P>a</TABLE>"), "T0 ''\nTABLE\nTR\nTD\n  T0 'a'\n");
    EXPECT_EQ(Parse("<TABLE><TD>a<P>b</TABLE>"), "T0 ''\nTABLE\nTR\nTD\n  T0 'a'\n  P\n  T0 'b'\n");
}

TEST_F(BuilderTest, TablesAreReadAsRowsOfCells) {
    struct Case {
        const char* html;
        const char* sections;
    } cases[] = {
        // Text between cells goes before the table.
        {"<TABLE>text<TR><TD>a</TABLE>", "T0 ''\nT0 'text'\nTABLE\nTR\nTD\n  T0 'a'\n"},
        // A TD before any TR opens a row.
        {"<TABLE><TD>a<TD>b</TABLE>", "T0 ''\nTABLE\nTR\nTD\n  T0 'a'\nTD\n  T0 'b'\n"},
        // Row alignment is the cells' default; a cell's own wins; TH is bold.
        {"<TABLE><TR ALIGN=right><TD>x<TD ALIGN=left>y<TH>z</TABLE>",
         "T0 ''\nTABLE\nTR\nTD\n  T0a3 'x'\nTD\n  T0 'y'\nTD\n  T0a3 '[12b]z'\n"},
        {"<TABLE><TH>h<TD>d</TABLE>after",
         "T0 ''\nTABLE\nTR\nTD\n  T0a2 '[12b]h'\nTD\n  T0 'd'\nT0 'after'\n"},
        {"<TABLE><CAPTION ALIGN=BOTTOM>c</CAPTION><TR><TD>a</TR><TR></TR></TABLE>",
         "T0 ''\nTABLE\nCAPTION below\n  T0a2 'c'\nTR\nTD\n  T0 'a'\nTR\n"},
        {"<TABLE><CAPTION>c<TD>a</TABLE>", "T0 ''\nTABLE\nCAPTION\n  T0a2 'c'\nTR\nTD\n  T0 'a'\n"},
        // Fonts and links opened in a cell end with it.
        {"<TABLE><TD><B><A HREF=x>a<TD>b</TABLE>c",
         "T0 ''\nTABLE\nTR\nTD\n  T0 '[12bu x]a'\nTD\n  T0 'b'\nT0 'c'\n"},
        {"<TABLE><TD>a<TABLE><TD>n</TABLE>b</TABLE>",
         "T0 ''\nTABLE\nTR\nTD\n  T0 'a'\n  TABLE\n  TR\n  TD\n    T0 'n'\n  T0 'b'\n"},
        // An unclosed table keeps what was read.
        {"<TABLE><TR><TD>a", "T0 ''\nTABLE\nTR\nTD\n  T0 'a'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(Parse(c.html), c.sections);
    }
    Parse("<TABLE><TR BGCOLOR=red VALIGN=top><TD>a<TD VALIGN=bottom>b</TABLE>");
    auto& table = dynamic_cast<ThtmlTable&>(*root[1]);
    EXPECT_TRUE(table.Rows[0]->HasBackground);
    EXPECT_EQ((*table.Rows[0])[0]->VAlign, 0);
    EXPECT_EQ((*table.Rows[0])[1]->VAlign, 2);
}

TEST_F(BuilderTest, AParseErrorInsideATableKeepsWhatWasRead) {
    for (const char* page : {"<TABLE><TD>a<TD>b<!-- open", "<TABLE><TD>a<TD>b<TABLE><TD>c<!--",
                             "<TABLE><TD>a<CAPTION>b<!--", "<TABLE><TD>a</TD>b<!--"}) {
        SCOPED_TRACE(page);
        EXPECT_THROW(Parse(page), EParseError);
        // Both texts stay, the one right before the open comment too.
        const std::string sections = Describe(root);
        EXPECT_NE(sections.find("TR\nTD\n  T0 'a'\n"), std::string::npos) << sections;
        EXPECT_NE(sections.find(" 'b'\n"), std::string::npos) << sections;
        int widest = 0;
        root.LayoutDocument(canvas, 0, 800, widest);
    }
}

TEST_F(BuilderTest, DeeplyNestedTablesAreCapped) {
    std::string page;
    for (int i = 0; i < 250; ++i)
        page += "<TABLE><TR><TD>x";
    Parse(page);
    int depth = 0;
    const TCell* cell = &root;
    for (;;) {
        const ThtmlTable* table = nullptr;
        for (const auto& s : *cell)
            if ((table = dynamic_cast<const ThtmlTable*>(s.get()))) break;
        if (!table) break;
        ++depth;
        cell = &(*table->Rows[0])[0]->Cell;
    }
    EXPECT_EQ(depth, 200);
    int widest = 0;
    EXPECT_GT(root.LayoutDocument(canvas, 0, 800, widest), 0);
}

TEST_F(BuilderTest, FormsMapsAndOptionsAreRead) {
    Parse(
        "<FORM ACTION=go METHOD=post><INPUT NAME=q><SELECT NAME=s><OPTION VALUE=1>One"
        "</SELECT></FORM><INPUT TYPE=checkbox><MAP NAME=Nav><AREA HREF=a COORDS=0,0,5,5>"
        "</MAP><MAP NAME=lost><AREA HREF=b COORDS=0,0,1,1>");
    ASSERT_EQ(root.Forms.size(), 2u);
    EXPECT_EQ(root.Forms[0]->ActionUrl, "go");
    EXPECT_EQ(root.Forms[0]->MethodName, "post");
    EXPECT_EQ(root.Forms[0]->Controls.size(), 2u);
    EXPECT_EQ(root.Forms[1]->MethodName, "Get");  // a control outside any form
    EXPECT_EQ(root.AllControls->size(), 3u);
    ASSERT_EQ(root.ImageMaps.size(), 1u);  // a MAP without its end is dropped
    EXPECT_EQ(root.ImageMaps[0]->MapName, "NAV");
}

TEST_F(BuilderTest, DeepNestingIsCappedInsteadOfExhaustingTheStack) {
    std::string page;
    for (const char* tag : {"<UL><LI>", "<DIV>", "<TABLE><TD>", "<BLOCKQUOTE>"})
        for (int i = 0; i < 50000; ++i)
            page += tag;
    Parse(page + "end");
    int deepest = 0;
    for (const auto& s : root)
        if (auto* t = dynamic_cast<const TSection*>(s.get()))
            deepest = std::max(deepest, t->ListLevel);
    EXPECT_EQ(deepest, 200);
    int widest = 0;
    EXPECT_GT(root.LayoutDocument(canvas, 0, 800, widest), 0);
}

TEST_F(BuilderTest, ParseErrorsAndPlainText) {
    EXPECT_THROW(Parse("kept<P><!-- open"), EParseError);
    EXPECT_EQ(Describe(root), "T0 'kept'\nP\n");
    EXPECT_THROW(Parse("<P>text before <!-- unterminated"), EParseError);
    EXPECT_EQ(Describe(root), "T0 ''\nP\nT0 'text before '\n");
    root.ClearDocument();
    ReadPlainTextStrings(root, {"a <b>", "", "  c"});
    EXPECT_EQ(Describe(root), "PRE0 '[10]a <b>'\nPRE0 '[10] '\nPRE0 '[10]  c'\nPRE0 '[10] '\n");
}

}  // namespace
}  // namespace htmldoc
