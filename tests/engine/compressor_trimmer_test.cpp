/*
 * Exercises the compressor and the tag trimmer through the EngineTest fixture's shared data.
 * Compress loads SourceText, parses it, then compresses, and reads the result from OutputLines.
 * Trim runs TrimAroundTags on SourceText, returns the trimmed text and leaves the same text split
 * into OutputLines. The last test runs parse, format, compress and trim in turn over repeatable
 * random tag soup, checking only that nothing fails and that trimming never lengthens the text.
 */
#include "engine/compressor.h"
#include "engine/formatter.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::RecordingHost;

class CompressorTest : public EngineTest {
  protected:
    // Parsing must come first because compression reads the parsed lines. The returned reference
    // is the shared OutputLines, so it changes with the next call and must be compared at once.
    const LineList& Compress(const std::string& source) {
        Data().SourceText = source;
        ParseSource(SourceRules());
        CompressParsedLines(SourceRules());
        return Data().OutputLines;
    }
};

// Tag names come out upper-cased. A line break plus indent between text parts turns into one space
// ("x</B> y"), while tags alone on their lines join with nothing between them. An empty source
// gives no lines at all.
TEST_F(CompressorTest, StandaloneTagsJoinWithoutBlanks) {
    EXPECT_EQ(Compress("<P>a</P>\n<P>b</P>\n"), (Lines{"<P>a</P><P>b</P>"}));
    EXPECT_EQ(Compress("<b>x</b>\n  y"), (Lines{"<B>x</B> y"}));
    EXPECT_EQ(Compress(""), (Lines{}));
}

// PRE content passes through untouched, with its inner spaces and empty line, one output line per
// source line.
TEST_F(CompressorTest, BlocksStayLinesOfTheirOwn) {
    EXPECT_EQ(Compress("<p>before\n<pre>\n  a  \n\n</pre>\n<p>after <td><img></td>"),
              (Lines{"<P>before", "<pre>", "  a  ", "", "</pre>", "<P>after <TD><IMG></TD>"}));
}

TEST_F(CompressorTest, CommentsKeptWithTheirLineBreaksOrPurged) {
    const std::string source = "<p>a<!-- one\ntwo\nthree -->b";
    Data().Style.DoPurgeComments = false;
    // The comment keeps its line breaks, written with the page's own line end.
    Data().PageLineEnd = "\r\n";
    EXPECT_EQ(Compress(source), (Lines{"<P>a<!-- one\r\ntwo\r\nthree -->b"}));
    Data().PageLineEnd = "\n";
    EXPECT_EQ(Compress(source), (Lines{"<P>a<!-- one\ntwo\nthree -->b"}));
    Data().Style.DoPurgeComments = true;
    EXPECT_EQ(Compress(source), (Lines{"<P>ab"}));
}

TEST_F(CompressorTest, ServerSideIncludesAreNeverPurged) {
    Data().Style.DoPurgeComments = true;
    EXPECT_EQ(Compress("<p><!--#include file=\"x.htm\" --><!-- note -->x"),
              (Lines{"<P><!--#include file=\"x.htm\" -->x"}));
}

// The fixed clock makes the header repeatable: hour 21, minute 7 show as "09:07 pm". With user,
// date, style and version off, only the time is left in the header. Text starting with ### stays
// ordinary text.
TEST_F(CompressorTest, HeaderLineAndTextBeginningWithHashes) {
    Data().Clock = [] { return ClockTime{2001, 5, 17, 21, 7}; };
    StyleOptions& s = Data().Style;
    s.UseWhileCompress = true;
    s.DoIncludeUser = s.DoIncludeDate = s.DoIncludeStyle = s.DoIncludeVersion = false;
    EXPECT_EQ(Compress("<p>### not a block"),
              (Lines{"<!--~ TIME:09:07 pm,  ~-->", "<P>### not a block"}));
}

// With PartialRun set, even UseWhileCompress adds no header line, and the host's status record
// stays empty.
TEST_F(CompressorTest, SelectionRunShowsNoStatus) {
    RecordingHost host;
    SetHost(&host);
    Data().PartialRun = true;
    Data().Style.UseWhileCompress = true;
    EXPECT_EQ(Compress("<p>x"), (Lines{"<P>x"}));
    EXPECT_TRUE(host.status.empty());
}

class TrimmerTest : public EngineTest {
  protected:
    std::string Trim(const std::string& source) {
        Data().SourceText = source;
        return TrimAroundTags(SourceRules());
    }
};

// Only enabled entries trim. "0<TR>" is off, so the line breaks around <tr> stay. Each TD loses
// the whitespace and line breaks just inside it, while its attributes and the space in "</td >"
// are kept.
TEST_F(TrimmerTest, CellOverThreeLinesBecomesOneKeepingAttributes) {
    Data().TrimTagList = {"1<TD>", "1</TD>", "0<TR>"};
    const std::string trimmed =
        Trim("<tr>\n  <td align=\"left\">\n    text\n  </td >\n</tr>\n<TD> a </TD>");
    EXPECT_EQ(trimmed, "<tr>\n  <td align=\"left\">text</td >\n</tr>\n<TD>a</TD>");
    EXPECT_EQ(Data().OutputLines,
              (Lines{"<tr>", "  <td align=\"left\">text</td >", "</tr>", "<TD>a</TD>"}));
}

// Only the space right after <td> goes. "y\t</td>" keeps its tab because </TD> is not listed, and
// \r\n line ends split OutputLines just like \n.
TEST_F(TrimmerTest, OtherTagsAndTheirWhitespaceStayByteForByte) {
    Data().TrimTagList = {"1<TD>"};
    const std::string source = "<p>\t x </p>\r\n<td> \r\n y\t</td>\n<b> z </b> < 1 <<<< ";
    EXPECT_EQ(Trim(source), "<p>\t x </p>\r\n<td>y\t</td>\n<b> z </b> < 1 <<<< ");
    EXPECT_EQ(Data().OutputLines, (Lines{"<p>\t x </p>", "<td>y\t</td>", "<b> z </b> < 1 <<<< "}));
    // A tag whose name goes on past the entry's is another tag.
    Data().TrimTagList = {"1<TD>", "1</TD>"};
    EXPECT_EQ(Trim("<td?> x </td-x> <td> y </td>"), "<td?> x </td-x> <td>y</td>");
}

// In this list, '1' and '7' enable an entry, '0' and 'x' disable it, and an empty entry or a bare
// flag is dropped. IsTrimTag gives a 1-based position among the enabled tags, or 0 if absent.
// Longest is 4, the length of "</B>" and "<TD>".
TEST_F(TrimmerTest, FlagsOfTheTrimList) {
    Data().TrimTagList = {"0<A>", "1<B>", "7</B>", "x<I>", "", "1", "1<TD>"};
    EXPECT_EQ(EnabledTrimTags(), (std::vector<std::string>{"<B>", "</B>", "<TD>"}));
    const TrimTags trimTags(EnabledTrimTags());
    EXPECT_EQ(trimTags.IsTrimTag("<B>"), 1);
    EXPECT_EQ(trimTags.IsTrimTag("</B>"), 2);
    EXPECT_EQ(trimTags.IsTrimTag("<A>"), 0);
    EXPECT_EQ(trimTags.Longest(), 4u);
    EXPECT_EQ(Trim("<a> x </a><b> y </b><i> z </i>"), "<a> x </a><b>y</b><i> z </i>");
}

// Trimming never edits inside a block whose content counts as written, a quoted value, or a PRE
// that the cell's end closes; each of 100,000 such cells is looked at once.
TEST_F(TrimmerTest, BlocksKeptAsWrittenAreNeverTrimmed) {
    Data().TrimTagList = {"1<TD>", "1</TD>"};
    const std::string kept =
        "<script> <td> s </td> </script><textarea> <td> t </td> </textarea>"
        "<a title=\" <td> v </td> \">x</a><!-- <td> c </td> -->";
    EXPECT_EQ(Trim(kept + "<td> a </td>"), kept + "<td>a</td>");
    // An open PRE stops trimming up to the cell's end, so "open  " keeps its spaces, but the space
    // before the PRE still goes.
    EXPECT_EQ(Trim("<td> <pre>open  </td> <td> b </td>"), "<td><pre>open  </td> <td>b</td>");
    std::string cells;
    for (int i = 0; i < 100000; ++i)
        cells += "<td> <pre>x </td>";
    std::string expected;
    for (int i = 0; i < 100000; ++i)
        expected += "<td><pre>x </td>";
    EXPECT_EQ(Trim(cells), expected);
    // This gives 500,000 spaces with every 5-character slot overwritten by "<pre>", for 100,000
    // nested PREs and no closing tag.
    std::string nested(100000 * 5, ' ');
    for (int i = 0; i < 100000; ++i)
        nested.replace(static_cast<std::size_t>(5 * i), 5, "<pre>");
    EXPECT_EQ(Trim(nested + " <td> "), nested + " <td> ");  // a PRE never closed runs on
}

// An unterminated tag is left as is. An empty source must also clear output left from an earlier
// run.
TEST_F(TrimmerTest, UnterminatedTagAndEmptySource) {
    Data().TrimTagList = {"1<TD>"};
    EXPECT_EQ(Trim("a <td  \n"), "a <td  \n");
    Data().OutputLines = {"old"};
    EXPECT_EQ(Trim(""), "");
    EXPECT_TRUE(Data().OutputLines.empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Tag soup from a small alphabet (unterminated tags, comments and blocks, stray brackets, tiny
// line widths): every engine gets through it, and trimming never adds anything.
TEST_F(TrimmerTest, TagSoupNeverBreaksAnyEngine) {
    // The fixed seed makes all 3000 sources the same on every run. Each next() yields state bits
    // 16..30, a value from 0 to 32767.
    const std::string alphabet = "<<>>/!-~%\"' \t\n\nabdtrpeSCRIPTDxyz#";
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    AddRule("<B>", "</B>").TreatAsText = true;
    AddRule("<TD>", "</TD>").isSelfIndent = 3;
    Data().TrimTagList = {"1<TD>", "1</TD>"};
    for (int round = 0; round < 3000; ++round) {
        std::string source;
        // Sources run from 0 to 119 characters, and line widths from 0 to 19, including the
        // degenerate width 0.
        const unsigned length = next() % 120;
        for (unsigned i = 0; i < length; ++i)
            source += alphabet[next() % alphabet.size()];
        SCOPED_TRACE(source);
        Data().SourceText = source;
        ParseSource(SourceRules());
        Data().Style.LineSize = static_cast<int>(next() % 20);
        FormatParsedLines(SourceRules());
        // Clearing the formatter's output makes the compressor start from empty output. SourceText
        // is set again so the trimmer reads the raw soup.
        Data().OutputLines.clear();
        CompressParsedLines(SourceRules());
        Data().SourceText = source;
        const std::string trimmed = TrimAroundTags(SourceRules());
        EXPECT_LE(trimmed.size(), source.size());
    }
}

}  // namespace
}  // namespace engine
