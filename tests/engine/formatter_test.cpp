/*
 * Exercises formatting: source text is parsed with ParseSource and the rules from SourceRules,
 * then FormatParsedLines fills OutputLines, or the preview box on a preview run. Covered are
 * indentation with and without tabs, rule lookup order, blank lines around tags, counted and
 * filled start and end comments, word wrapping that protects quoted values or tags, clamping of
 * absurd style values, the header comment, selection and preview runs, and that formatting the
 * output again changes nothing. Two checks build their expectations from independent models:
 * PiecesByTheCutRules for wrapping, and TagRuleIndex::Find for rule lookup. The fixture fixes the
 * clock, so header dates and times stay constant.
 */
#include "engine/formatter.h"

#include "engine/line_output.h"
#include "engine/tag_rule_index.h"
#include "engine/tag_rules.h"
#include "engine/tokenizer.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::RecordingHost;

class FormatterTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Data().Clock = [] { return ClockTime{2001, 5, 17, 9, 30}; };
    }
    // Returns a reference to OutputLines, which the next Format call overwrites, so compare before
    // formatting again.
    const LineList& Format(const std::string& source) {
        Data().SourceText = source;
        ParseSource(SourceRules());
        FormatParsedLines(SourceRules());
        return Data().OutputLines;
    }
    // Ends every line with "\n", the last included, giving text that can be fed back into Format.
    static std::string Joined(const LineList& lines) {
        std::string text;
        for (const std::string_view line : lines) {
            text += line;
            text += '\n';
        }
        return text;
    }
    TagRecord& Table() {
        // The TABLE rule indents both the tag and its content by one level each.
        TagRecord& t = AddRule("<TABLE>", "</TABLE>");
        t.isSelfIndent = 1;
        t.isContentIndent = 1;
        return t;
    }
    static void CommentOn(TagRecord& r, const std::string& start, const std::string& end) {
        r.DoGenerateSComment = true;
        r.DoGenerateEComment = true;
        r.StartComment = start;
        r.EndComment = end;
    }
};

// At Spacing 4, level 1 stays four blanks. Level 2 has eight blanks, which become one tab when
// tabs are allowed. The stray "</P>" has no rule and sits at column 0. Tag names come out
// upper-cased.
TEST_F(FormatterTest, IndentationWithAndWithoutTabs) {
    Table();
    Data().Style.Spacing = 4;
    const std::string source = "<table><tr><td>x</td></tr></table></p>";
    EXPECT_EQ(Format(source), (Lines{"    <TABLE>", "\t<TR>", "\t<TD>", "\tx", "\t</TD>", "\t</TR>",
                                     "    </TABLE>", "</P>"}));
    Data().Settings.DoAllowTabs = false;
    EXPECT_EQ(Format(source), (Lines{"    <TABLE>", "        <TR>", "        <TD>", "        x",
                                     "        </TD>", "        </TR>", "    </TABLE>", "</P>"}));
}

TEST_F(FormatterTest, RuleLookupTakesLowerSlotsAndOpeningsFirst) {
    // Both rules match "<p>" and "</p>". The lower slot wins, and an opening match is taken before
    // a closing one. So "</p>" opens and indents "x" by four blanks, and the second rule's three
    // leading breaks never show.
    AddRule("</P>", "<P>").isContentIndent = 1;  // "</p>" opens, "<p>" closes
    AddRule("<P>", "</P>").CRLFLeading = 3;      // never reached
    EXPECT_EQ(Joined(Format("</p>\nx\n<p>")), "</P>\n    x\n<P>\n");
}

TEST_F(FormatterTest, BlankLinesAroundTags) {
    TagRecord& p = AddRule("<P>", "</P>");
    // A count of N breaks gives N-1 empty lines: 3 leading gives two before <P>, and 2 following
    // gives one after </P>.
    p.CRLFLeading = 3;
    p.CRLFFollowed = 2;
    EXPECT_EQ(Format("<p>x</p><br>"), (Lines{"", "", "<P>", "x", "</P>", "", "<BR>"}));
}

// The counter nests per rule: outer TABLE is 1, inner 2, the next opening 3. Each end comment
// repeats its opening's number. Stars fill both sides evenly: 41 minus the 9-char frame minus "
// TABLE1 " (8) leaves 12 each side. " /TABLE2 " (9) leaves 23, giving 11 each side and a 40-char
// line.
TEST_F(FormatterTest, CountedStartAndEndComments) {
    TagRecord& t = AddRule("<TABLE>", "</TABLE>");
    CommentOn(t, "TABLE", "/TABLE");
    t.EnableCounter = true;
    const std::string t1 = "<!--~************ TABLE1 ************~-->";
    EXPECT_EQ(t1.size(), 41u);
    EXPECT_EQ(Format("<table><table></table></table><table>"),
              (Lines{t1, "<TABLE>", "<!--~************ TABLE2 ************~-->", "<TABLE>",
                     "</TABLE>", "<!--~*********** /TABLE2 ***********~-->", "</TABLE>",
                     "<!--~*********** /TABLE1 ***********~-->",
                     "<!--~************ TABLE3 ************~-->", "<TABLE>"}));
    // Every file starts counting at 1 again.
    EXPECT_EQ(Format("<table>")[0], t1);
}

TEST_F(FormatterTest, CommentFillAndDisabling) {
    TagRecord& t = AddRule("<HR>", "</HR>");
    CommentOn(t, "", "");
    const std::string stars30(30, '*');
    EXPECT_EQ(Format("<hr>")[0], "<!--~" + stars30 + "~-->");
    t.EnableCounter = true;
    // With empty texts the fill is 30 stars, and turning the counter on takes two of them.
    EXPECT_EQ(Format("<hr>")[0], "<!--~" + std::string(28, '*') + "~-->");
    t.EnableCounter = false;
    // "<!--~ HR ~-->" is already 13 characters, more than 8, so it is written without stars.
    t.CommentLength = 8;  // no room: no fill at all
    t.StartComment = "HR";
    EXPECT_EQ(Format("<hr>")[0], "<!--~ HR ~-->");
    // DoDisableComments drops the rule's comment. UseWhileFormat puts the header comment above the
    // output.
    Data().Style.DoDisableComments = true;
    Data().Style.UseWhileFormat = true;
    EXPECT_EQ(Format("<hr>"),
              (Lines{"<!--~ Unknown User, DATE:2001-05-17, TIME:09:30 am, STYLE: default, "
                     "Vornic HTML v3.7  ~-->",
                     "<HR>"}));
}

TEST_F(FormatterTest, CommentsAreIndentedWithTheTagUnlessCindentIsOff) {
    TagRecord& t = Table();
    CommentOn(t, "T", "");
    t.CommentLength = 12;
    Data().Settings.DoAllowTabs = false;
    // Cindent is on unless turned off, and then the comment takes the tag's indentation. "<!--~ T
    // ~-->" is exactly 12 characters, so no stars are added.
    EXPECT_EQ(Format("<table>"), (Lines{"    <!--~ T ~-->", "    <TABLE>"}));
    t.Cindent = false;
    EXPECT_EQ(Format("<table>"), (Lines{"<!--~ T ~-->", "    <TABLE>"}));
}

TEST_F(FormatterTest, InlineLineGetsTheClosingRulesCommentAndBlankLines) {
    TagRecord& b = AddRule("<B>", "</B>");
    b.TreatAsText = true;
    b.CRLFLeading = 1;
    b.CRLFFollowed = 2;
    CommentOn(b, "B", "/B");
    b.CommentLength = 0;
    TagRecord& i = AddRule("<I>", "</I>");
    i.TreatAsText = true;
    CommentOn(i, "I", "/I");
    // TreatAsText keeps "<B>bold</B>" on one line. That line gets B's start comment, B's end
    // comment and one empty line from two following breaks. B's single leading break adds no empty
    // line, and the <I> line gets no comments.
    EXPECT_EQ(
        Format("<p><b>bold</b></p><i>x</i>"),
        (Lines{"<P>", "<!--~ B ~-->", "<B>bold</B>", "<!--~ /B ~-->", "", "</P>", "<I>x</I>"}));
}

TEST_F(FormatterTest, WrappingKeepsQuotedValuesOrTagsWhole) {
    Data().Style.LineSize = 20;
    AddRule("<A>", "</A>").TreatAsText = true;
    // "aaa bbb ccc ddd eee" is 19 characters; adding " fff" would pass 20. Blanks inside the
    // quoted title are not cut points, so the whole attribute stays on one line.
    EXPECT_EQ(Format("aaa bbb ccc ddd eee fff ggg"), (Lines{"aaa bbb ccc ddd eee", "fff ggg"}));
    const std::string quoted = "x <a title=\"one two three four five six\"> y";
    EXPECT_EQ(Format("<p>" + quoted),
              (Lines{"<P>", "x <A", "title=\"one two three four five six\">", "y"}));
    // A trailing blank before the next tag does not count toward the width.
    EXPECT_EQ(Format("<p>aaaaa bbbbb ccccc ee <br>"),
              (Lines{"<P>", "aaaaa bbbbb ccccc ee", "<BR>"}));
    const std::string longWord = std::string(30, 'w');
    EXPECT_EQ(Format("a " + longWord + " b"), (Lines{"a", longWord, "b"}));
    // With "<>" as the excluder, the whole tag stays on one line and blanks inside its quotes
    // become cut points.
    Data().Style.BreakExcluder = "<>";
    EXPECT_EQ(Format("<p>x <a title=\"one two\" href=u> y z"),
              (Lines{"<P>", "x", "<A title=\"one two\" href=u>", "y z"}));
    // Quotes do not protect anything in tag mode, and the piece is indented.
    Table();
    Data().Settings.DoAllowTabs = false;
    Data().Style.Spacing = 2;
    // The width counts text without its indentation: "\"aa bb cc dd ee ff" is 18 characters after
    // four blanks, and adding " gg" would make 21.
    EXPECT_EQ(Format("<table>\"aa bb cc dd ee ff gg hh\""),
              (Lines{"  <TABLE>", "    \"aa bb cc dd ee ff", "    gg hh\""}));
}

TEST_F(FormatterTest, TheLastWordWrapsAndFormattingAgainChangesNothing) {
    Data().Style.LineSize = 20;
    const std::string w30(30, 'w');
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc ddd eeeeeee", {"aaa bbb ccc ddd", "eeeeeee"}},  // the last word crosses
        {"aaa bbb ccc ddd eeeee", {"aaa bbb ccc ddd", "eeeee"}},      // one character over
        {"aaa bbb ccc ddd eeee", {"aaa bbb ccc ddd eeee"}},           // exactly LineSize
        {w30, {w30}},                                                 // one word, too long
        {"ab " + w30, {"ab", w30}},
        {w30 + " ab", {w30, "ab"}},
        {"a b c d e f g h i j k l m n o p q r s t u",
         {"a b c d e f g h i j", "k l m n o p q r s t", "u"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is formatted twice, the second time from its own output, which must come back
        // unchanged. "aaa bbb ccc ddd eeee" is exactly 20 characters and stays whole; one more e
        // wraps.
        EXPECT_EQ(Format(c.text), c.lines);
        std::string again;
        for (const std::string& line : c.lines)
            again += line + "\n";
        EXPECT_EQ(Format(again), c.lines);
    }
}

TEST_F(FormatterTest, QuotedValueWithAllBlanksInsideIsEmittedWhole) {
    Data().Style.LineSize = 40;
    std::string line = "v=\"";
    // Every blank in this 200-character line lies inside the quote that opens after v=, so no cut
    // point exists and the line stays whole despite LineSize 40.
    while (line.size() < 199)
        line += "ab ";
    line.resize(199);
    line += "\"";
    EXPECT_EQ(Format(line), (Lines{line}));
}

// The pieces that the cut rules make of a text line at indentation 0: what is left of the line
// is cut at its last blank within LineSize, else at its first blank beyond it; blanks inside
// quoted values (quotes) or inside tags are no cuts, and trailing blanks go.
Lines PiecesByTheCutRules(std::string line, std::size_t limit, bool quotes) {
    const auto stripped = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    // Trailing blanks are stripped first, so a line that fits after stripping is never cut.
    line = stripped(line);
    Lines pieces;
    while (line.size() > limit) {
        std::size_t cut = std::string::npos;
        bool inside = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // In quote mode each '"' toggles. In tag mode '<' always opens and '>' always closes,
            // with no nesting count.
            if (quotes && c == '"') inside = !inside;
            if (!quotes && (c == '<' || c == '>')) inside = c == '<';
            if (c != ' ' || inside) continue;
            // Blanks before the limit keep replacing cut, so the last one within the limit wins.
            // With none, the first blank at or beyond the limit is taken and the scan stops. For
            // "aaa bbb ccc" at limit 5: the blank at 3 is kept and the blank at 7 ends the scan,
            // giving "aaa" then "bbb ccc".
            if (i < limit || cut == std::string::npos) cut = i;
            if (i >= limit) break;
        }
        // With no usable blank, the rest of the line stays as one piece, however long.
        if (cut == std::string::npos) break;
        pieces.push_back(stripped(line.substr(0, cut + 1)));
        line.erase(0, cut + 1);
    }
    if (!line.empty()) pieces.push_back(line);
    return pieces;
}

// Long lines of words, runs of blanks, quotes and brackets, cut at widths around the 64
// characters that the formatter looks at in one step.
TEST_F(FormatterTest, LongLinesAreCutByTheCutRulesAtEveryWidth) {
    // A fixed seed gives the same 300 lines on every run.
    std::uint32_t state = 7;
    const auto next = [&state](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    std::vector<std::string> lines;
    for (int k = 0; k < 300; ++k) {
        // Each line starts with "x", so no line begins with a blank. About a quarter of the other
        // characters are blanks, with a few quotes and brackets among the 'a's.
        std::string line = "x";
        const std::size_t size = 1 + next(400);
        while (line.size() < size) {
            const std::uint32_t r = next(100);
            line += r < 25 ? ' ' : r < 29 ? '"' : r < 32 ? '<' : r < 35 ? '>' : 'a';
        }
        lines.push_back(line);
    }
    for (const bool quotes : {true, false}) {
        Data().Style.BreakExcluder = quotes ? "\"" : "<>";
        // Widths 0 and 1 make nearly every blank a cut point, and 1000 makes almost none.
        for (const int limit : {0, 1, 7, 20, 63, 64, 65, 80, 127, 128, 129, 1000}) {
            SCOPED_TRACE(std::to_string(limit) + (quotes ? " quotes" : " tags"));
            Data().Style.LineSize = limit;
            Lines expected;
            for (const std::string& line : lines) {
                for (std::string& piece : PiecesByTheCutRules(line, limit, quotes))
                    expected.push_back(std::move(piece));
            }
            // The lines go straight into ParsedLines with no markers, skipping the parser, so the
            // formatter sees exactly these text lines.
            Data().ParsedLines = LineList::From(lines);
            Data().ParsedIsMarker.assign(lines.size(), false);
            Data().OutputLines.clear();
            FormatParsedLines(SourceRules());
            EXPECT_EQ(Data().OutputLines, expected);
        }
    }
}

// Tags whose names end before, at and after eight and sixteen characters, cut off by the end
// of the line, or looked up again: each finds the rule that the table lookup finds.
TEST_F(FormatterTest, TagsOfEveryLengthFindTheRuleThatTheTableLookupFinds) {
    // Rules cover names of 1, 7, 8, 15 and 2 characters, plus "!--".
    for (const std::string name : {"A", "ABCDEFG", "ABCDEFGH", "ABCDEFGHIJKLMNO", "H1", "!--"}) {
        TagRecord& r = AddRule("<" + name + ">", "</" + name + ">");
        CommentOn(r, name, "/" + name);
        r.CommentLength = 0;
    }
    const std::vector<std::string> tags = {"<a href=x>",
                                           "</a>",
                                           "<abcdefg>",
                                           "<ABCDEFGH>",
                                           "<abcdefgh x=1>",
                                           "</abcdefgh>",
                                           "<abcdefghijklmno>",
                                           "<abcdefghijklmnop>",
                                           "<abcdefghijklmno",
                                           "<abc",
                                           "<a",
                                           "<",
                                           "</",
                                           "<h1>",
                                           "<H1 class=x>",
                                           "<a\tb>",
                                           std::string("<a\0b>", 5),
                                           "<!-- c -->",
                                           "<!--~x~-->",
                                           "<%x%>",
                                           "<a>  ",
                                           "<abcdefgh"};
    std::vector<std::string> lines = tags;
    // Each tag appears a second time, so any result kept from the first lookup must match a fresh
    // one.
    lines.insert(lines.end(), tags.begin(), tags.end());  // remembered lookups too
    Lines expected;
    for (const std::string& line : lines) {
        if (line == "<" || line.starts_with("<!--") || line.starts_with("<%")) {
            // A comment or server script on a text line (it touched the text) is text, and so
            // is a lone "<" (it starts no tag).
            expected.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
            continue;
        }
        // Slot 0 means no rule matched, and DefaultTag applies. Direction 1 is an opening, which
        // gets the start comment before the tag. Direction -1 is a closing, which gets the end
        // comment after it. With CommentLength 0, comments carry no stars.
        const auto [slot, direction] = TagRuleIndex(Data().TagTable).Find(line);
        const TagRecord& rule = slot > 0 ? Data().TagTable[slot] : Data().DefaultTag;
        const std::string tag = line.substr(0, line.find_last_not_of(' ') + 1);
        if (direction == 1 && rule.DoGenerateSComment)
            expected.push_back("<!--~ " + rule.StartComment + " ~-->");
        expected.push_back(tag);
        if (direction == -1 && rule.DoGenerateEComment)
            expected.push_back("<!--~ " + rule.EndComment + " ~-->");
    }
    Data().ParsedLines = LineList::From(lines);
    Data().ParsedIsMarker.assign(lines.size(), false);
    FormatParsedLines(SourceRules());
    EXPECT_EQ(Data().OutputLines, expected);
}

// Every part is on unless turned off. Hour 0 prints as 12 am and hour 12 as 12 pm. With only the
// time on, only TIME remains; with everything off the text is "". Even then, UseWhileFormat puts
// one empty line above the output.
TEST_F(FormatterTest, DocumentationHeader) {
    StyleOptions& s = Data().Style;
    EXPECT_EQ(BuildDokuComment(),
              "<!--~ Unknown User, DATE:2001-05-17, TIME:09:30 am, STYLE: default, Vornic HTML "
              "v3.7  ~-->");
    EXPECT_EQ(BuildDokuComment({2024, 12, 1, 0, 5}).substr(0, 60),
              "<!--~ Unknown User, DATE:2024-12-01, TIME:12:05 am, STYLE: d");
    s.DoIncludeUser = s.DoIncludeDate = s.DoIncludeStyle = s.DoIncludeVersion = false;
    EXPECT_EQ(BuildDokuComment({2024, 12, 1, 12, 0}), "<!--~ TIME:12:00 pm,  ~-->");
    s.DoIncludeTime = false;
    EXPECT_EQ(BuildDokuComment(), "");
    s.UseWhileFormat = true;
    EXPECT_EQ(Format("<br>"), (Lines{"", "<BR>"}));  // an all-off header is one empty line
}

// On a selection run BaseIndent " \t" is placed before each line, ahead of the formatter's own
// blanks. No header or status text appears, even with UseWhileFormat on.
TEST_F(FormatterTest, SelectionRunPutsBaseIndentInFrontAndWritesNoHeader) {
    Table();
    RecordingHost host;
    SetHost(&host);
    Data().Style.UseWhileFormat = true;
    Data().PartialRun = true;
    Data().BaseIndent = " \t";
    Data().Settings.DoAllowTabs = false;
    EXPECT_EQ(Format("<table>x</table>"),
              (Lines{" \t    <TABLE>", " \t        x", " \t    </TABLE>"}));
    EXPECT_TRUE(host.status.empty());
}

TEST_F(FormatterTest, StrayClosingTagsNeverIndentBelowZero) {
    Table();
    // Closing tags with no opening leave the level at 0, so they stay at column 0.
    EXPECT_EQ(Format("</table></table>x"), (Lines{"</TABLE>", "</TABLE>", "x"}));
    EXPECT_EQ(Data().IndentLevel, 0);
}

// TD's own indent adds one level inside the table's content: three levels of two blanks is six.
// The TD line keeps its content on one line and is followed by one empty line. The pre block is
// copied unchanged at column 0, lower case and inner blanks included.
TEST_F(FormatterTest, BlocksCopiedUnchangedAndTableCellsIndented) {
    TagRecord& td = AddRule("<TD>", "</TD>");
    td.isSelfIndent = 1;
    td.CRLFFollowed = 2;
    Table();
    Data().Settings.DoAllowTabs = false;
    Data().Style.Spacing = 2;
    EXPECT_EQ(Format("<table><td><img></td><pre>\n  a  \n\tb </pre></table>"),
              (Lines{"  <TABLE>", "      <TD><IMG></TD>", "", "<pre>", "  a  ", "\tb </pre>",
                     "  </TABLE>"}));
}

TEST_F(FormatterTest, TextLineBeginningWithHashesIsFormattedAsText) {
    // A line starting with "###" is treated as text. A comment after a blank moves to its own
    // line, while one touching the text stays on the text line.
    EXPECT_EQ(Format("<p>### hello <!-- c -->"), (Lines{"<P>", "### hello", "<!-- c -->"}));
    EXPECT_EQ(Format("<p>### hello<!-- c -->"), (Lines{"<P>", "### hello<!-- c -->"}));
}

// Absurd values are clamped. Two billion leading breaks give 99 empty lines and two-billion-long
// comments come out at 1000 characters. Negative following breaks add none, and negative Spacing
// leaves <TABLE> at column 0. A negative LineSize puts each word on its own line.
TEST_F(FormatterTest, AbsurdStyleValuesAreClamped) {
    TagRecord& t = Table();
    CommentOn(t, "T", "T");
    t.CommentLength = 2'000'000'000;
    t.CRLFLeading = 2'000'000'000;
    t.CRLFFollowed = -5;
    t.isSelfIndent = 2'000'000'000;
    Data().Style.Spacing = -3;
    Data().Style.LineSize = -10;
    const LineList& out = Format("<table>a b</table>");
    // 99 empty lines, comment, tag, one word per line, closing tag, comment.
    ASSERT_EQ(out.size(), 105u);
    EXPECT_EQ(out[99].size(), 1000u);
    EXPECT_EQ(out[104].size(), 1000u);
    EXPECT_EQ(out[100], "<TABLE>");
    EXPECT_EQ(out[101], "a");
    EXPECT_EQ(out[102], "b");
}

// Each of the 600 openings adds two levels (the tag's and its content's), giving IndentLevel 1200.
// The written indentation stops at 1024 blanks.
TEST_F(FormatterTest, EndlessUnclosedTagsStopIndentingAtACap) {
    Table();
    Data().Settings.DoAllowTabs = false;
    std::string source;
    for (int i = 0; i < 600; ++i)
        source += "<table>";
    const LineList& out = Format(source + "x");
    EXPECT_EQ(out.back(), std::string(1024, ' ') + "x");
    EXPECT_EQ(Data().IndentLevel, 1200);
}

TEST_F(FormatterTest, TagCountBeyondTheTableIsHarmless) {
    Table();
    // A TagCount larger than the table still gives the normal TABLE formatting.
    Data().TagTable.TagCount = 5000;
    EXPECT_EQ(Format("<table>x"), (Lines{"    <TABLE>", "\tx"}));
}

// A preview run sends its lines to the host's preview and leaves OutputLines as it was, with no
// status or progress reports.
TEST_F(FormatterTest, PreviewRunGoesToThePreviewBoxAndKeepsOutputLines) {
    Data().SourceText = "<p>x";
    ParseSource(SourceRules());
    RecordingHost host;
    SetHost(&host);
    Data().OutputLines = {"kept"};
    Data().PreviewRun = true;
    FormatParsedLines(SourceRules());
    EXPECT_EQ(host.preview, (Lines{"<P>", "x"}));
    EXPECT_EQ(Data().OutputLines, (Lines{"kept"}));
    EXPECT_TRUE(host.status.empty());
    EXPECT_TRUE(host.progress.empty());
}

TEST_F(FormatterTest, FormattingFormattedOutputAgainGivesTheSameOutput) {
    TagRecord& t = Table();
    CommentOn(t, "TABLE", "/TABLE");
    t.EnableCounter = true;
    t.CRLFLeading = 2;
    TagRecord& tr = AddRule("<TR>", "</TR>");
    tr.isContentIndent = 1;
    TagRecord& b = AddRule("<B>", "</B>");
    b.TreatAsText = true;
    Data().Style.UseWhileFormat = true;
    Data().Style.LineSize = 30;
    const std::string source =
        "<html><body><table border=1><tr><td><img src=a.gif></td><td>Some <b>bold</b> text "
        "that is long enough to wrap twice over</td></tr></table><pre>\n keep  \n</pre>"
        "<!-- user\n comment --></body></html>";
    // The first result must contain the wrapped long text. The second pass must reproduce counted
    // comments, blank lines, the pre block, the user comment and the header unchanged.
    const std::string once = Joined(Format(source));
    EXPECT_NE(once.find("long enough to wrap twice over\n"), std::string::npos);
    const std::string twice = Joined(Format(once));
    EXPECT_EQ(twice, once);
}

}  // namespace
}  // namespace engine
