#include "engine/tokenizer.h"

#include <filesystem>
#include <tuple>

#include "engine/checks/tag_reading_check.h"
#include "engine/formatter.h"
#include "engine/line_output.h"
#include "platform/file_system.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;

class TokenizerTest : public EngineTest {
  protected:
    void Parse(const std::string& source) {
        Data().SourceText = source;
        ParseSource(SourceRules());
    }
    const LineList& Parsed() const { return Data().ParsedLines; }
    const LineList& Blocks() const { return Data().NoFormatBlocks; }
    TagRecord& Inline(const std::string& open, const std::string& close) {
        TagRecord& r = AddRule(open, close);
        r.TreatAsText = true;
        return r;
    }
};

TEST_F(TokenizerTest, StandaloneTagsAndTextWithTagCase) {
    struct Case {
        int tagCase;
        std::string source;
        Lines expected;
    };
    const Case cases[] = {
        {1, "<p>Hello   world</p>", {"<P>", "Hello world", "</P>"}},
        {2, "<P CLASS=X>\n\tText\n</P >", {"<p CLASS=X> ", "Text ", "</p>"}},
        {3, "<Font color=Red> x </FONT>", {"<Font color=Red> ", "x ", "</FONT>"}},
        {1, "<b > x", {"<B> ", "x"}},
        // A tag that touches the text stays on its line: on a line of its own it would
        // show as a blank.
        {3, "<Font color=Red>x</FONT>", {"<Font color=Red>x</FONT>"}},
        {1, "<p>a<b >x<!-- c -->y<br>z", {"<P>", "a<B>x<!-- c -->y", "<BR>", "z"}},
        {1, "text<", {"text<"}},
        // What follows a "/" after the name keeps its case, however the tag is read.
        {1, "<a/Href=Xy> and more text", {"<A/Href=Xy> ", "and more text"}},
        {1, "<a/Href=Xy>", {"<A/Href=Xy>"}},
        {1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Data().Style.TagCase = c.tagCase;
        Parse(c.source);
        EXPECT_EQ(Parsed(), c.expected);
        EXPECT_TRUE(Blocks().empty());
    }
}

TEST_F(TokenizerTest, InlineTagsStayInTheTextLine) {
    Inline("<B>", "</B>");
    Parse("a <b>bold</b>\n\ntext <i> x </i>\ny");
    EXPECT_EQ(Parsed(), (Lines{"a <B>bold</B> text ", "<I> ", "x ", "</I> ", "y"}));
}

TEST_F(TokenizerTest, BlankKeptAfterTagsButNotAfterBlockTags) {
    Parse("<b>\nx </b>\n<td>y</td>\n<tr>\nz");
    EXPECT_EQ(Parsed(), (Lines{"<B> ", "x ", "</B> ", "<TD>", "y", "</TD>", "<TR>", "z"}));
}

TEST_F(TokenizerTest, InlineRuleWithLineBreaksStartsAndEndsTextLines) {
    TagRecord& h = Inline("<H1>", "</H>");
    h.CRLFLeading = 1;
    h.CRLFFollowed = 1;
    Parse("before <h1>Title</h3> after");
    EXPECT_EQ(Parsed(), (Lines{"before ", "<H1>Title</H3>", "after"}));
    // The rule's breaks hold also where the text touches the tag: the style says so.
    TagRecord& b = Inline("<B>", "</B>");
    b.CRLFLeading = 1;
    b.CRLFFollowed = 1;
    Parse("x<b>y</b>z and <b>w</b> v<h>u</h>t");
    EXPECT_EQ(Parsed(), (Lines{"x", "<B>y</B>", "z and ", "<B>w</B> ", "v<H>u</H>", "t"}));
}

// A stand-alone rule puts its tag on a line of its own wherever it stands; a tag without a rule
// that touches the text stays with it, as a comment does.
TEST_F(TokenizerTest, StandaloneRuleHoldsWhereTheTagTouchesText) {
    AddRule("<A>", "</A>");
    AddRule("<TEXTAREA>", "</TEXTAREA>");
    const std::pair<const char*, Lines> cases[] = {
        {"Next: <a href=\"#i\">Intro</a>, then",
         {"Next: ", "<A href=\"#i\">", "Intro", "</A>", ", then"}},
        {"x<a>y</a>z", {"x", "<A>", "y", "</A>", "z"}},
        {"x<span>y</span>z<!-- c -->w", {"x<SPAN>y</SPAN>z<!-- c -->w"}},
        {"x<textarea>t</textarea>y<script>s</script>z",
         {"x", "###<TEXTAREA>:1", "y<script>s</script>z"}},
        // A tag whose name goes on past the rule's is another tag.
        {"x<a-b>y", {"x<A-B>y"}},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        Parse(source);
        EXPECT_EQ(Parsed(), expected);
    }
}

// A block element that the page's stylesheets lay out inline keeps the whitespace at its edges
// as written, whatever the style's rule for its tag; its content is read as before. An element
// of the same name that they do not name stays a block where it opens. 100,000 of them open (never
// closed) are followed at a bounded cost, and their closings count as inline from then on.
TEST_F(TokenizerTest, BlockElementsThePageLaysOutInlineKeepTheirEdges) {
    struct Case {
        std::string source;
        Lines expected;
    };
    const std::string sheet = "<style>.nav li, p.t { display: inline }</style>\n";
    const Case cases[] = {
        {"<ul class=nav><li>A</li><li>B</li>\n<li>C</li></ul>",
         {"<UL class=nav>", "<LI>A</LI><LI>B</LI> <LI>C</LI>", "</UL>"}},
        {"<p class=t>Note</p>\ntext <p>x</p>\ny",
         {"<P class=t>Note</P> text ", "<P>", "x", "</P>", "y"}},
        // A closing counts as inline while an element of its name laid out inline is open:
        // more than a browser, never less.
        {"<p class=t>a<p>b</p> c</p> d", {"<P class=t>a", "<P>", "b</P> c</P> d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SetUp();
        AddRule("<LI>", "</LI>").CRLFLeading = 2;
        AddRule("<P>", "</P>");
        Parse(sheet + c.source);
        Lines parsed(Parsed().begin() + 1, Parsed().end());  // the STYLE block's marker first
        EXPECT_EQ(parsed, c.expected);
    }
    std::string many = sheet;
    for (int i = 0; i < 100000; ++i)
        many += "<p class=t>x";
    for (int i = 0; i < 100000; ++i)
        many += "</p> y";
    Parse(many);
    EXPECT_EQ(Parsed().size(), 2u) << "all on one text line behind the STYLE block's marker";
}

// A TITLE's tags take their rule and the tag case; its text is folded (its blank before the
// closing kept), and what looks like a tag in it is characters, kept as written. A TITLE that no
// closing ends stays a raw block.
TEST_F(TokenizerTest, TitleTakesItsRuleAndItsTextIsFolded) {
    struct Case {
        bool asText;
        const char* source;
        Lines expected;
    };
    const Case cases[] = {
        {false, "<title>Case   one</title>", {"<TITLE>", "Case one", "</TITLE>"}},
        {false,
         "<head><title>\n A <b>x</b>\t</title ></head>",
         {"<HEAD>", "<TITLE>", "A <b>x</b> ", "</TITLE>", "</HEAD>"}},
        // A text line that began with "<" would be read as a tag line.
        {false, "<title> <b>x</b>  y</title>", {"<TITLE><b>x</b> y", "</TITLE>"}},
        {false, "<title></title>", {"<TITLE>", "</TITLE>"}},
        {true, "<title>Case   one</title>x", {"<TITLE>Case one</TITLE>", "x"}},
        // The blank before its closing stays, as before any closing.
        {true, "<title> a < b <i </title>", {"<TITLE>a < b <i </TITLE>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SetUp();
        TagRecord& title = AddRule("<TITLE>", "</TITLE>");
        title.TreatAsText = c.asText;
        title.CRLFLeading = title.CRLFFollowed = 1;
        Parse(c.source);
        EXPECT_EQ(Parsed(), c.expected);
        EXPECT_TRUE(Blocks().empty());
    }
    Parse("<title>a  <b>\nb");
    EXPECT_EQ(Blocks(), (Lines{"###<TITLE>:1", "<title>a  <b>", "b"}));
}

// The DOCTYPE keyword takes the tag case; the rest of the declaration, other declarations and
// CDATA keep every byte.
TEST_F(TokenizerTest, DoctypeKeywordTakesTheTagCase) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {2, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD\">", "<!doctype HTML PUBLIC \"-//W3C//DTD\">"},
        {1, "<!doctype html>", "<!DOCTYPE html>"},
        {1, "<!doctype\nhtml>", "<!DOCTYPE html>"},
        {1, "<!doctype>", "<!DOCTYPE>"},
        {3, "<!DocType html>", "<!DocType html>"},
        {1, "<!doctypes html>", "<!doctypes html>"},
        {1, "<!element x>", "<!element x>"},
        {1, "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>"},
    };
    for (const auto& [tagCase, source, expected] : cases) {
        SCOPED_TRACE(source);
        Data().Style.TagCase = tagCase;
        Parse(source);
        EXPECT_EQ(Parsed(), (Lines{expected}));
    }
    Data().Style.TagCase = 1;
    Parse("<p><![CDATA[x  y]]>");
    EXPECT_EQ(Blocks(), (Lines{"###<![CDATA[:1", "<![CDATA[x  y]]>"}));
}

// An end tag of an inline element glued to a block's end stays on the block's last line, in the
// tag case; whitespace between them, a block's end tag or a stand-alone rule part them.
TEST_F(TokenizerTest, InlineEndTagGluedToABlockStaysGlued) {
    Inline("<CODE>", "</CODE>");
    AddRule("<A>", "</A>");
    const std::pair<const char*, Lines> cases[] = {
        {"<pre><code>a\nb</pre></code></span>x", {"<pre><code>a", "b</pre></CODE></SPAN>"}},
        {"<pre>a</pre> </code>", {"<pre>a</pre>"}},
        {"<pre>a</pre></div></code>", {"<pre>a</pre>"}},
        {"<pre>a</pre></a>", {"<pre>a</pre>"}},
    };
    for (const auto& [source, block] : cases) {
        SCOPED_TRACE(source);
        Parse(source);
        ASSERT_FALSE(Blocks().empty());
        EXPECT_EQ(Lines(Blocks().begin() + 1, Blocks().end()), block);
    }
}

// A tag whose name goes on past a known name ("<td)>", "<p-x>") is no block: it stays with the
// text it touches, keeps the blank after it and opens no cell or raw-text block.
TEST_F(TokenizerTest, TagsWithOddNamesAreNoBlocks) {
    const std::pair<const char*, Lines> cases[] = {
        {"a<p-x>b</p-x>c", {"a<P-X>b</P-X>c"}}, {"a<td)>b", {"a<TD)>b"}},
        {"a<pre\x01>b  c", {"a<PRE\x01>b c"}},  {"<td\xff> b", {"<TD\xff> ", "b"}},
        {"a<p>b", {"a", "<P>", "b"}},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        Parse(source);
        EXPECT_EQ(Parsed(), expected);
        EXPECT_TRUE(Blocks().empty());
    }
}

// Inside a PRE, a "</pre>" in a comment, a script or a quoted value ends nothing.
TEST_F(TokenizerTest, PreEndsWhereHtmlEndsIt) {
    Parse("<pre>a<!-- </pre> --><script>\"</pre>\"</script><b title=\"</pre>\">b</b>\n c</pre>d");
    ASSERT_EQ(Parsed().size(), 2u);
    EXPECT_EQ(Parsed()[1], "d");
    EXPECT_EQ(Blocks()[1],
              "<pre>a<!-- </pre> --><script>\"</pre>\"</script><b title=\"</pre>\">b</b>");
    EXPECT_EQ(Blocks()[2], " c</pre>");
}

TEST_F(TokenizerTest, EveryKindOfBlockIsKeptRawBehindItsMarker) {
    Parse(
        "<p><!-- one\n  two --> <% x %>\n<pre>\n\ta  b\n</pre ><script>if (a<b) {}</SCRIPT>\n"
        "<style>p{}</style> <textarea>\n t </textarea>");
    EXPECT_EQ(Parsed(), (Lines{"<P>", "###<!--:1", "###<%:2", "###<PRE>:3", "###<SCRIPT>:4",
                               "###<STYLE>:5", "###<TEXTAREA>:6"}));
    EXPECT_EQ(Blocks(), (Lines{"###<!--:1", "<!-- one", "  two -->", "###<%:2", "<% x %>",
                               "###<PRE>:3", "<pre>", "\ta  b", "</pre >", "###<SCRIPT>:4",
                               "<script>if (a<b) {}</SCRIPT>", "###<STYLE>:5", "<style>p{}</style>",
                               "###<TEXTAREA>:6", "<textarea>", " t </textarea>"}));
    for (std::size_t i = 0; i < Parsed().size(); ++i)
        EXPECT_EQ(IsParsedMarker(i), i > 0);
    const auto pre = NoFormatBlockLines("###<PRE>:3");
    ASSERT_TRUE(pre.has_value());
    EXPECT_EQ(Lines(pre->begin(), pre->end()), (Lines{"<pre>", "\ta  b", "</pre >"}));
    EXPECT_FALSE(NoFormatBlockLines("###<PRE>:9").has_value());
}

TEST_F(TokenizerTest, UnterminatedBlockRunsToTheEnd) {
    Parse("<script>\nvar a;\n<p>x");
    EXPECT_EQ(Parsed(), (Lines{"###<SCRIPT>:1"}));
    EXPECT_EQ(Blocks(), (Lines{"###<SCRIPT>:1", "<script>", "var a;", "<p>x"}));
}

TEST_F(TokenizerTest, TagOnlyTableCellsBecomeOneFoldedLine) {
    Parse("<td><img\nsrc=a.gif><br></td><td>x</td>");
    EXPECT_EQ(Parsed(), (Lines{"###<TD>:1", "<TD>", "x", "</TD>"}));
    EXPECT_EQ(Blocks(), (Lines{"###<TD>:1", "<TD><IMG src=a.gif><BR></TD>"}));
    // A closing inside another tag closes no cell.
    Parse("<td><img </td>x");
    EXPECT_EQ(Parsed(), (Lines{"<TD>", "<IMG </td>x"}));
    // A "<!--" or "<![CDATA[" inside a tag of the cell opens nothing: the tag is folded.
    Parse("<td><i<![CDATA[\n  x></td>");
    EXPECT_EQ(Blocks(), (Lines{"###<TD>:1", "<TD><I<![CDATA[ x></TD>"}));
}

// The ends of nested PREs, comment-escaped scripts, comments ended by "--!>" and values
// holding ">" are found in time linear in the page, 100,000 of each.
TEST_F(TokenizerTest, BlockAndTagEndsAtScale) {
    constexpr int kMany = 100000;
    std::string pres;
    for (int i = 0; i < kMany; ++i)
        pres += "<pre>";
    for (int i = 0; i < kMany; ++i)
        pres += "</pre>";
    Parse(pres + "x");
    EXPECT_EQ(Parsed(), (Lines{"###<PRE>:1", "x"}));
    std::string script = "<script>";
    for (int i = 0; i < kMany; ++i)
        script += "<!-- <script> </script> -->";
    Parse(script + "</script>\nx");
    EXPECT_EQ(Parsed(), (Lines{"###<SCRIPT>:1", "x"}));
    std::string glued;
    std::string values = "<p";
    for (int i = 0; i < kMany; ++i) {
        glued += "a<!-- c --!>";
        values += " t='>'";
    }
    Parse(glued);
    EXPECT_EQ(Parsed(), (Lines{glued}));
    Parse(values + ">x");
    EXPECT_EQ(Parsed(), (Lines{"<P" + values.substr(2) + ">", "x"}));
}

TEST_F(TokenizerTest, TableCellWithoutClosingIsScannedOnce) {
    // Many cells without "</td" and text at the very end: each cell holds text.
    std::string source;
    for (int i = 0; i < 20000; ++i)
        source += "<td>";
    source += "x";
    Parse(source);
    EXPECT_EQ(Parsed().size(), 20001u);
    EXPECT_EQ(Parsed().back(), "x");
}

TEST_F(TokenizerTest, GeneratedCommentsAreDroppedOtherTildeCommentsKept) {
    Parse("<!--~**** TABLE1 ****~-->\n<p>\n<!--~ user --> x <!--~ open");
    EXPECT_EQ(Parsed(), (Lines{"<P> ", "###<!--:1", "x ", "###<!--:2"}));
    EXPECT_EQ(Blocks(), (Lines{"###<!--:1", "<!--~ user -->", "###<!--:2", "<!--~ open"}));
    // Between two words one of ours goes as if it never was there; others stay on the line.
    Parse("a<!--~ x ~-->b<!--~ y -->c");
    EXPECT_EQ(Parsed(), (Lines{"ab<!--~ y -->c"}));
}

TEST_F(TokenizerTest, TextAfterTheLastTagIsKept) {
    Parse("<p>x</p>y");
    EXPECT_EQ(Parsed(), (Lines{"<P>", "x", "</P>", "y"}));
}

TEST_F(TokenizerTest, TextBeginningWithHashesIsNotAMarker) {
    Parse("<p>### not a marker<pre>a</pre>");
    EXPECT_EQ(Parsed(), (Lines{"<P>", "### not a marker", "###<PRE>:1"}));
    EXPECT_FALSE(IsParsedMarker(1));
    EXPECT_TRUE(IsParsedMarker(2));
}

TEST_F(TokenizerTest, TextLeftBeforeABlockIsFoldedAndWhitespaceDropped) {
    Inline("<PRE>", "</PRE>");
    Parse("some\n\ntext  <pre>\n a</pre>\n   <!-- c -->");
    EXPECT_EQ(Parsed(), (Lines{"some text ", "###<PRE>:1", "###<!--:2"}));
    EXPECT_EQ(Blocks(), (Lines{"###<PRE>:1", "<pre>", " a</pre>", "###<!--:2", "<!-- c -->"}));
}

// Text lines are checked eight characters at a time before they are folded: whitespace and
// control characters must be found at every offset, across the eight-character words too.
TEST_F(TokenizerTest, TextIsFoldedWhateverTheOffsetOfItsWhitespace) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        std::string insert;
        std::string folded;  // what the insert becomes inside the text
    };
    const Case cases[] = {
        {" ", " "},       {"  ", " "},  {"\t", " "},      {"\n", " "},
        {" \t\n  ", " "}, {"\r", "\r"}, {"\x01", "\x01"}, {"\xA0\xFF", "\xA0\xFF"},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= 20; ++at) {
            const std::string head = letters.substr(0, at);
            const std::string tail = letters.substr(at);
            SCOPED_TRACE(::testing::PrintToString(head + c.insert + tail));
            Parse(head + c.insert + tail);
            const bool dropped = at == 0 && c.folded == " ";  // leading blanks go
            EXPECT_EQ(Parsed(), (Lines{head + (dropped ? "" : c.folded) + tail}));
        }
    }
}

// Each run reuses the memory of the lines of the run before; what a run leaves must not
// depend on what was there.
TEST_F(TokenizerTest, ARunLeavesTheSameListsWhateverRanBefore) {
    const auto freshStyle = [this] {
        SetUp();
        Inline("<B>", "</B>");
        AddRule("<TD>", "</TD>").isContentIndent = 1;
    };
    const auto run = [this](const std::string& source) {
        Parse(source);
        FormatParsedLines(SourceRules());
        return std::tuple(Parsed(), Blocks(), Data().OutputLines);
    };
    const std::string longText(3000, 'x');
    const std::string big = "<td>" + longText + " <b>a</b>\n<pre>\n" + longText +
                            "\n  short\n</pre><td><img src=a.gif></td>" + std::string(500, 'y') +
                            "<!-- c\n -->";
    const std::string small = "<td>ab<pre> \n</pre>";
    freshStyle();
    const auto bigAlone = run(big);
    freshStyle();
    const auto smallAlone = run(small);
    for (const std::string* first : {&big, &small}) {
        for (const std::string* second : {&big, &small}) {
            run(*first);
            EXPECT_EQ(run(*second), second == &big ? bigAlone : smallAlone);
        }
    }
}

TEST_F(TokenizerTest, TabsPassedOverBecomeBlanksInTheSource) {
    Parse("a\tb<pre>\t</pre>");
    EXPECT_EQ(Data().SourceText, "a b<pre>\t</pre>");
}

TEST_F(TokenizerTest, WorkFilesHoldBothListsWithCrLf) {
    const auto dir = std::filesystem::temp_directory_path() / "tokenizer_work_files";
    std::filesystem::create_directories(dir);
    Data().ProgramDir = dir.string() + "/";
    Parse("<p>x<pre>a\nb</pre>");
    ASSERT_TRUE(SaveWorkFiles());
    std::string parsed, blocks;
    ASSERT_TRUE(platform::ReadFileBytes(Data().ProgramDir + "0tmp_htm.htm", parsed));
    ASSERT_TRUE(platform::ReadFileBytes(Data().ProgramDir + "0tmp_nftags.htm", blocks));
    EXPECT_EQ(parsed, "<P>\r\nx\r\n###<PRE>:1\r\n");
    EXPECT_EQ(blocks, "###<PRE>:1\r\n<pre>a\r\nb</pre>\r\n");
    std::filesystem::remove_all(dir);
    Data().ProgramDir.clear();
    EXPECT_FALSE(SaveWorkFiles());
}

TEST_F(TokenizerTest, BlockTagsAndRawTags) {
    EXPECT_TRUE(IsBlockTag("</td >"));
    EXPECT_TRUE(IsBlockTag("<table border=1>"));
    EXPECT_FALSE(IsBlockTag("<B>"));
    EXPECT_FALSE(IsBlockTag("<td)>"));  // as the tokenizer reads it
    EXPECT_EQ(RawTagAt("a<b c>d", 1), "<b c>");
    EXPECT_EQ(RawTagAt("a<b c", 1), "<b c");
    // A ">" inside a quoted value ends no tag; a quote after no "=" opens no value.
    const std::pair<const char*, const char*> ends[] = {
        {"<a href=\"x#<n>_B\">t", "<a href=\"x#<n>_B\">"},
        {"<a t = 'a>b' u=\"'\">t", "<a t = 'a>b' u=\"'\">"},
        {"<a t=\r\n\"a>b\">t", "<a t=\r\n\"a>b\">"},
        {"<a b\"c>d\">", "<a b\"c>"},
        {"<a t=x\"y>z\">", "<a t=x\"y>"},
        {"<a t=\"open>", "<a t=\"open>"},
        // As HTML reads a tag: a quote in the name, one that begins a name, or one in a value
        // without quotes opens no value; a declaration ends at its first ">".
        {"<p=\">\"", "<p=\">"},
        {"<p =\"a>b\">", "<p =\"a>"},
        {"<p a= =\"a>b\">", "<p a= =\"a>"},
        {"<p/a=\"x>y\">", "<p/a=\"x>y\">"},
        {"</p a=\"x>y\">", "</p a=\"x>y\">"},
        {"<!DOCTYPE x=\"a>b\">", "<!DOCTYPE x=\"a>"},
        {"</ a=\"x>y\">", "</ a=\"x>"},
        {"<?php $a = \"x>y\"; ?>", "<?php $a = \"x>y\"; ?>"},
    };
    for (const auto& [text, tag] : ends)
        EXPECT_EQ(RawTagAt(text, 0), tag) << text;
}

// A tag's text on its line: blanks folded and trimmed inside the brackets outside its quoted
// values, one blank kept behind.
TEST(TidyTagTextTest, FoldsAndTrimsOutsideValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"< b >", "<b>"},
        {"<B> ", "<B> "},
        {"<", "<>"},
        {"<a \t b>", "<a b>"},
        {"<<b>>", "<b>"},
        {"<a  title=\"x \t y\"  >", "<a title=\"x \t y\">"},
        {"<a t=\"open  x", "<a t=\"open  x"},  // a value left open: no ">" made up
    };
    for (const auto& [tag, tidied] : cases)
        EXPECT_EQ(TidyTagText(tag), tidied) << tag;
}

// The tokenizer reads a tag through the masks of its first sixteen characters where sixteen
// are left, else character by character: both readings give the same tag end, name case,
// folded text, quotes that open values, key and block-tag answer, in every tag case.
TEST_F(TokenizerTest, FastAndLongReadingsOfATagAgree) {
    Inline("<B>", "</B>").CRLFLeading = 1;
    Inline("<EM>", "</H>");
    const char* const tags[] = {
        "<p>",
        "</td >",
        "<td)>",
        "<p-x>",
        "<br/>",
        "<a/href=x>",
        "<A/HREF=X>",
        "<a\fhref=x>",
        "<TD\tx=1>",
        "<b>",
        "</h3>",
        "<table border=1>",
        "<pre>",
        "<!-- c -->",
        "<!--~x~-->",
        "<% x %>",
        "<?xml version=\"1.0\"?>",
        "<!DOCTYPE html>",
        "</ a=\"x>y\">",
        "<a href=\"x#<n>_B\">",
        "<a t = 'a>b' u=\"'\">",
        "<a t=\r\n\"a>b\">",
        "<a b\"c>d\">",
        "<a t=x\"y>z\">",
        "<p=\">\"",
        "<p =\"a>b\">",
        "<p a= =\"a>b\">",
        "<p/a=\"x>y\">",
        "</p a=\"x>y\">",
        "<!DOCTYPE x=\"a>b\">",
        "<?php $a = \"x>y\"; ?>",
        "<a  b='x  y'>",
        "<img src=\"a.gif\"\talt='a  b' width=10 height=20 title=\"long > value\">",
        "<div\n  class=\"x\"\n  id='y'>",
        "<script type=\"text/javascript\">",
        "<textarea>",
        "<x\xC4y>",
        "<abcdefghijklmnopqrstuvwxyz0123456789>",
        "<a title=\"open to the end",
        "<td colspan=2 title=\"a\"b=\"c>\">",
        "<font color=\"Red\">",
    };
    for (const char* tag : tags) {
        // Followed by text and by whitespace; and cut off by the end of the page.
        for (const std::string& page : {std::string(tag) + "text after the tag..",
                                        std::string(tag) + " \n\t and text after it.."}) {
            for (const int tagCase : {1, 2, 3}) {
                SCOPED_TRACE(::testing::PrintToString(page) + " case " + std::to_string(tagCase));
                const TagReadingResult fast = ReadTagForCheck(page, 0, true, tagCase);
                const TagReadingResult slow = ReadTagForCheck(page, 0, false, tagCase);
                ASSERT_GT(slow.length, 0u);
                EXPECT_EQ(slow.key, TagKey(page));
                EXPECT_TRUE(SameReading(fast, slow))
                    << "fast: " << fast.length << " " << fast.text << " " << fast.key << " "
                    << fast.blockTag << fast.htmlBlock << fast.pair << fast.inlineSlot << " "
                    << fast.quotes << "\nlong: " << slow.length << " " << slow.text << " "
                    << slow.key << " " << slow.blockTag << slow.htmlBlock << slow.pair
                    << slow.inlineSlot << " " << slow.quotes;
            }
        }
    }
    // What they agree on is what the rules say.
    const TagReadingResult slash = ReadTagForCheck("<a/href=x> and some text", 0, true, 1);
    EXPECT_EQ(slash.text, "<A/href=x>");  // the name ends at the "/"
    for (const char* tag : {"</td >", "<td)>", "<TD\tx=1>", "<tdx>", "</P"}) {
        const std::string page = std::string(tag) + " and some more text";
        EXPECT_EQ(ReadTagForCheck(page, 0, true, 1).blockTag, IsBlockTag(page)) << tag;
    }
    EXPECT_TRUE(ReadTagForCheck("</td > and some more text", 0, true, 1).blockTag);
    EXPECT_EQ(ReadTagForCheck("<h3 class=x> and some text", 0, true, 1).key, "<H3>");
    EXPECT_EQ(ReadTagForCheck("</h3> and some more text", 0, true, 1).inlineSlot, 2);
    EXPECT_EQ(ReadTagForCheck("<p a='x' b=\"y\" c=d\"e> and text", 0, true, 1).quotes, "110");
    // A "<" that starts no tag is text, and no tag is read there.
    EXPECT_EQ(ReadTagForCheck("< b > and some more text", 0, false, 1).length, 0u);
}

}  // namespace
}  // namespace engine
