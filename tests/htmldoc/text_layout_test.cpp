// Line breaking, floats, clearance, alignment, the simple sections, drawing, hit tests,
// selection copy and search, on the fake canvas: 12 points are 16 pixels, lines 17 pixels
// (ascent 12, descent 4, leading 1), "a" 8 pixels wide, blank, "i", "l" and "." 4.
#include <gtest/gtest.h>

#include <algorithm>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/simple_sections.h"
#include "htmldoc/viewer_utils.h"
#include "tests/htmldoc/page_layout.h"

namespace htmldoc {
namespace {

// One laid-out line as the tests see it: its text and its left x. Whole vectors of these are
// compared with EXPECT_EQ.
struct Line {
    std::string text;
    int x;
    friend bool operator==(const Line&, const Line&) = default;
};

// Prints a line as {"text", x}, so a failed EXPECT_EQ on vectors of lines shows each line
// readably.
std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "{\"" << l.text << "\", " << l.x << "}";
}

class TextLayoutTest : public ::testing::Test {
  protected:
    // Reads the page into root, then lays it out at the width. Returns LayOutPage's result
    // unchanged, which the float test compares with the float's height.
    int Layout(const std::string& html, int width) {
        page_test::ReadPage(root, html);
        return Relayout(width);
    }
    // Lays out the page already read, without reading it again. Tests use it to change width, or
    // to check that nothing is measured anew.
    int Relayout(int width) { return page_test::LayOutPage(root, canvas, width); }
    // Clears the records first, so each check sees only the records of the latest draw.
    void Draw() {
        canvas.clearRecords();
        page_test::DrawPage(root, canvas);
    }
    // The first section with text (the builder always starts with an empty one).
    TSection& Text(int n = 0) {
        // n is decremented only when the section is a TSection with text, because &&
        // short-circuits. Empty and non-text sections therefore do not count toward n; n = 1 is
        // the second section with text.
        for (const auto& s : root)
            if (auto* t = dynamic_cast<TSection*>(s.get()); t && !t->TextBuffer.empty() && n-- == 0)
                return *t;
        // Throws instead of returning a reference when there are fewer than n + 1 text sections.
        throw std::runtime_error("no such section");
    }
    // Cuts each line's text out of TextBuffer by the record's LineStart and LineChars, and pairs
    // it with LineX.
    static std::vector<Line> Lines(const TSection& s) {
        std::vector<Line> lines;
        for (const LineRec& l : s.LineRecords) {
            std::string t = s.TextBuffer.substr(static_cast<std::size_t>(l.LineStart),
                                                static_cast<std::size_t>(l.LineChars));
            // The character '\x04' stands where an image sits in the text, as the float test shows
            // with its "@aaaa". It is replaced here so that expected lines can be written as plain
            // strings.
            std::replace(t.begin(), t.end(), '\x04', '@');
            lines.push_back({t, l.LineX});
        }
        return lines;
    }
    // Positions count characters across the whole document, not within one section.
    std::string Selected(int start, int end) {
        root.SelectionStart = start;
        root.SelectionEnd = end;
        return root.SelectedText();
    }

    // The canvas is declared before root because root is built from it, and members are
    // initialised in declaration order.
    FakeCanvas canvas;
    TSectionList root{canvas};
};

// With "a" 8 pixels wide and a blank 4, "aaaa " takes 36 pixels, and "aaaa bbbb " takes 72. At
// width 80, "cccc" (32 more) goes to a new line. At 40 every word is on its own line. At 20 the
// words are wider than the line and are still kept whole. Centring "ab" (16 wide) in 100 gives
// (100 - 16) / 2 = 42.
TEST_F(TextLayoutTest, LinesBreakAfterBlanksAndLongWordsStayWhole) {
    struct Case {
        const char* html;
        int width;
        std::vector<Line> lines;
    } cases[] = {
        {"aaaa bbbb cccc", 200, {{"aaaa bbbb cccc", 0}}},
        {"aaaa bbbb cccc", 80, {{"aaaa bbbb ", 0}, {"cccc", 0}}},
        {"aaaa bbbb cccc", 40, {{"aaaa ", 0}, {"bbbb ", 0}, {"cccc", 0}}},
        {"aaaa bbbb cccc", 20, {{"aaaa ", 0}, {"bbbb ", 0}, {"cccc", 0}}},
        {"aaaaaaaaaa bb", 40, {{"aaaaaaaaaa ", 0}, {"bb", 0}}},
        {"<P ALIGN=right>ab", 100, {{"ab", 83}}},
        {"<P ALIGN=center>ab", 100, {{"ab", 42}}},
        // An unknown ALIGN is no ALIGN; a right-aligned line never starts left of the edge.
        {"<P ALIGN=middle>ab", 100, {{"ab", 0}}},
        {"<P ALIGN=right>aaaaaaaaaaaaaa", 50, {{"aaaaaaaaaaaaaa", 0}}},
        {"<UL><LI>aaaa bbbb</UL>", 80, {{"aaaa ", 35}, {"bbbb", 35}}},
    };
    // Each case reads a new page into the same fixture, which replaces the previous page.
    for (const Case& c : cases) {
        Layout(c.html, c.width);
        EXPECT_EQ(Lines(Text()), c.lines) << c.html << " at " << c.width;
    }
}

TEST_F(TextLayoutTest, FloatsNarrowTheLinesBesideThem) {
    // The float is 50 wide plus HSPACE 10, so the lines start at 60, leaving 90 pixels: "aaaa bbbb
    // " (72) fits, "cccc" would not. The call returns 40, the float's height.
    EXPECT_EQ(Layout("<IMG ALIGN=left WIDTH=50 HEIGHT=40 HSPACE=10>aaaa bbbb cccc dddd", 150), 40);
    EXPECT_EQ(Lines(Text()), (std::vector<Line>{{"@aaaa bbbb ", 60}, {"cccc dddd", 60}}));
    // The two lines take 2 × 17 = 34 pixels of content. The painted height reaches down to the
    // float's bottom at 40.
    EXPECT_EQ(Text().ContentHeight, 34);
    EXPECT_EQ(Text().PaintHeight, 40);

    // A right float 50 wide on a 150-wide page sits at x 100. At y 10 the right edge is pulled in
    // to 100. At y 40, the float's bottom, the edge is back at 150.
    Layout("<IMG ALIGN=right WIDTH=50 HEIGHT=40 HSPACE=0>aaaa", 150);
    EXPECT_EQ(Text().ImageObjects()[0]->FloatOffset, 100);
    EXPECT_EQ(root.Indents.RightEdgeAt(10), 100);
    EXPECT_EQ(root.Indents.RightEdgeAt(40), 150);
}

TEST_F(TextLayoutTest, BrClearStartsBelowTheFloat) {
    Layout("<IMG ALIGN=left WIDTH=50 HEIGHT=40>a<BR CLEAR=left>b", 200);
    EXPECT_EQ(Lines(Text(1)), (std::vector<Line>{{"", 0}, {"b", 0}}));
    // TopY plus the line's Top gives the line's page y. That y equals the float's bottom, 40.
    EXPECT_EQ(Text(1).TopY + Text(1).LineRecords[1].Top, 40);
    Layout("<IMG ALIGN=left WIDTH=50 HEIGHT=40>a<BR>b", 200);
    EXPECT_EQ(Lines(Text(1)), (std::vector<Line>{{"b", 55}}));
}

TEST_F(TextLayoutTest, EachFloatIsPlacedOncePerLayout) {
    // The second float does not fit beside the first and moves to the next line, which lies
    // at the same y (a line of floats alone has no height): still one box each.
    Layout("<IMG ALIGN=left WIDTH=50 HEIGHT=40><IMG ALIGN=left WIDTH=50 HEIGHT=40>text", 80);
    // One left box per float after the first layout.
    EXPECT_EQ(root.Indents.LeftBoxes.size(), 2u);
    Relayout(80);
    // Still two after a second layout, so laying out again does not add the same floats a second
    // time.
    EXPECT_EQ(root.Indents.LeftBoxes.size(), 2u);
}

// At every width from 1 to 300, including widths narrower than any character, the lines must split
// the text into pieces with no gaps and no overlap. Each line takes at least one character and
// starts where the one before it ended, and together they cover Length().
TEST_F(TextLayoutTest, EveryLineTakesACharacterAtEveryWidth) {
    const std::string html =
        "<IMG ALIGN=left WIDTH=30 HEIGHT=20>aaaaaaaaaaaa b <IMG WIDTH=25 HEIGHT=10>c "
        "<IMG ALIGN=right WIDTH=40 HEIGHT=50>dd<INPUT>eeeeeeee  ff";
    Layout(html, 300);
    const int length = Text().Length();
    for (int width = 1; width <= 300; ++width) {
        Relayout(width);
        int total = 0;
        for (const LineRec& l : Text().LineRecords) {
            EXPECT_GE(l.LineChars, 1) << width;
            EXPECT_EQ(l.LineStart, total) << width;
            total += l.LineChars;
        }
        EXPECT_EQ(total, length) << width;
    }
}

TEST_F(TextLayoutTest, RelayoutMatchesAFreshLayoutAndMeasuresNothingNew) {
    Layout("aaaa bbbb <B>cccc</B> dddd<UL><LI>eeee ffff</UL>", 60);
    Relayout(200);
    const auto wide = Lines(Text(0));
    // The count is taken after layouts at both widths. Laying out again at 60 and at 200 must then
    // ask the canvas for no new widths.
    const int calls = canvas.widthCalls();
    Relayout(60);
    Relayout(200);
    EXPECT_EQ(canvas.widthCalls(), calls);
    EXPECT_EQ(Lines(Text(0)), wide);
    Layout("aaaa bbbb <B>cccc</B> dddd<UL><LI>eeee ffff</UL>", 200);
    // A fresh read and layout at 200 breaks the lines exactly as the relayout did.
    EXPECT_EQ(Lines(Text(0)), wide);
}

TEST_F(TextLayoutTest, EachCanvasLaysOutWithItsOwnWidths) {
    // The same runs laid out on a screen and a canvas of twice its dpi, one after the other
    // and again: every layout breaks the lines as a document laid out on that canvas alone.
    const std::string html =
        "aaaa bbbb <B>cccc</B> <A HREF=x>dd<I>ee</I></A> ffff<P>gg <TT>hh</TT>";
    // A second fake canvas at 192 dpi.
    FakeCanvas sharp(DeviceInfo{192, false, false});
    auto linesOn = [&](Canvas& on) {
        // The fresh list is built on the screen canvas but laid out on the canvas it is given.
        TSectionList fresh(canvas);
        page_test::ReadPage(fresh, html);
        page_test::LayOutPage(fresh, on, 150);
        std::vector<std::vector<Line>> lines;
        for (const auto& s : fresh)
            if (auto* t = dynamic_cast<TSection*>(s.get()); t && !t->TextBuffer.empty())
                lines.push_back(Lines(*t));
        return lines;
    };
    const auto onScreen = linesOn(canvas);
    const auto onSharp = linesOn(sharp);
    // If the two canvases broke the lines alike, the loop below could not tell which widths were
    // used.
    ASSERT_NE(onScreen, onSharp);
    page_test::ReadPage(root, html);
    // Two rounds that alternate the canvases. Any widths left over from the other canvas would
    // show up as wrong lines.
    for (int round = 0; round < 2; ++round) {
        for (Canvas* on : {static_cast<Canvas*>(&canvas), static_cast<Canvas*>(&sharp)}) {
            page_test::LayOutPage(root, *on, 150);
            std::vector<std::vector<Line>> lines;
            for (int i = 0; i < 2; ++i)
                lines.push_back(Lines(Text(i)));
            EXPECT_EQ(lines, on == &canvas ? onScreen : onSharp) << round;
        }
    }
}

// Each case gives the base font size and the height of the block the tag makes. A <P> space
// doubles with the base, 14 to 28. A rule is 20 by default and 22 with SIZE=4. SIZE=30 gives the
// same 20 as no SIZE.
TEST_F(TextLayoutTest, SpacesAndRules) {
    struct Case {
        const char* html;
        int base;
        int height;
    } cases[] = {
        {"<P>", 12, 14},         {"<P>", 24, 28},          {"<H1></H1>", 12, 16},
        {"<H2></H2>", 12, 12},   {"<H3></H3>", 12, 10},    {"<H6></H6>", 12, 4},
        {"<H7></H7>", 12, 8},    {"<H1></H1>", 24, 32},    {"<HR>", 12, 20},
        {"<HR SIZE=4>", 12, 22}, {"<HR SIZE=30>", 12, 20}, {"<HR>", 24, 40},
    };
    for (const Case& c : cases) {
        // The document is cleared and the viewer defaults are set with this case's base size
        // before reading. This is why the case reads through ReadDocumentBuffer directly instead
        // of through ReadPage.
        root.ClearDocument();
        root.ApplyViewerDefaults("Times New Roman", "Courier New", c.base, 0, 0xFF0000, 0xFFFFFF);
        DocumentInfo info;
        ReadDocumentBuffer(root, c.html, ParseHandlers{}, info);
        // The element's block is at index 1, after the empty section the builder starts with.
        EXPECT_EQ(root[1]->ContentHeight, c.height) << c.html << " at " << c.base;
    }
}

// The bounds of the rule's fills, and their colours.
Rect RuleBounds(const FakeCanvas& canvas, std::vector<Color>& colors) {
    // The bounds start inverted, so the first fill sets them. If there are no fills, the inverted
    // rectangle comes back. Colours are appended and never cleared here; the caller clears them.
    Rect r{100000, 100000, -100000, -100000};
    for (const DrawRecord& d : canvas.records())
        if (d.kind == DrawRecord::Kind::FillRect) {
            r = {std::min(r.left, d.rect.left), std::min(r.top, d.rect.top),
                 std::max(r.right, d.rect.right), std::max(r.bottom, d.rect.bottom)};
            colors.push_back(d.color);
        }
    return r;
}

TEST_F(TextLayoutTest, RulesAreDrawnByWidthSizeAlignmentShadeAndColour) {
    std::vector<Color> colors;
    // Half of 200, aligned right, gives x 100 to 200. SIZE=4 makes the rule 4 pixels high, from 9
    // to 13.
    Layout("<HR WIDTH=50% ALIGN=right SIZE=4>", 200);
    Draw();
    EXPECT_EQ(RuleBounds(canvas, colors), (Rect{100, 9, 200, 13}));
    // A width over 100% gives a rule from 10 to 190.
    Layout("<HR WIDTH=150%>", 200);
    Draw();
    EXPECT_EQ(RuleBounds(canvas, colors), (Rect{10, 9, 190, 11}));
    // The colours of the two rules above are not checked; they are dropped here.
    colors.clear();
    Layout("<HR NOSHADE WIDTH=40 ALIGN=left>", 200);
    Draw();
    EXPECT_EQ(RuleBounds(canvas, colors), (Rect{0, 9, 40, 11}));
    // A NOSHADE rule is filled only in colour 0.
    EXPECT_TRUE(std::all_of(colors.begin(), colors.end(), [](Color c) { return c == 0; }));
    colors.clear();
    Layout("<HR COLOR=red WIDTH=40>", 200);
    Draw();
    // A 40-wide rule is centred by default: (200 - 40) / 2 = 80, so it spans 80 to 120. COLOR
    // gives a single fill in that colour.
    EXPECT_EQ(RuleBounds(canvas, colors), (Rect{80, 9, 120, 11}));
    EXPECT_EQ(colors, std::vector<Color>{0x020000FFu});
}

TEST_F(TextLayoutTest, APreformattedLineIsNeverBroken) {
    Layout("<PRE>" + std::string(2000, 'a') + "</PRE>", 300);
    ASSERT_EQ(Text().LineRecords.size(), 1u);
    int minWidth = 0;
    int maxWidth = 0;
    // Both widths of the section are measured on the canvas and returned through the two
    // references.
    Text().MeasureWidths(canvas, minWidth, maxWidth);
    // It needs its whole width: a cell holding it cannot be narrower.
    EXPECT_GT(maxWidth, 2000);
    EXPECT_EQ(minWidth, maxWidth);
}

TEST_F(TextLayoutTest, TextIsDrawnOnItsBaselineAndTheSelectionSwapsColours) {
    Layout("abc", 200);
    root.SelectionStart = 1;
    root.SelectionEnd = 2;
    Draw();
    // Every line's baseline is 13 pixels below its top. The selected "b" is drawn as a run of its
    // own, with its colours swapped.
    EXPECT_EQ(canvas.recordLines(), (std::vector<std::string>{
                                        R"(text F0 (0,13) "a" #000000)",
                                        R"(text F0 (8,13) "b" #FFFFFF on #000000)",
                                        R"(text F0 (16,13) "c" #000000)",
                                    }));
    // A selection that begins in an earlier section is drawn in every section it reaches.
    Layout("ab<BR>cd<BR>ef", 200);
    // The selection runs from "b" in the first section to "e" in the third.
    root.SelectionStart = 1;
    root.SelectionEnd = 5;
    Draw();
    // The baselines step down by the 17-pixel line height: 13, 30, 47.
    EXPECT_EQ(canvas.recordLines(), (std::vector<std::string>{
                                        R"(text F0 (0,13) "a" #000000)",
                                        R"(text F0 (8,13) "b" #FFFFFF on #000000)",
                                        R"(text F0 (0,30) "cd" #FFFFFF on #000000)",
                                        R"(text F0 (0,47) "e" #FFFFFF on #000000)",
                                        R"(text F0 (8,47) "f" #000000)",
                                    }));
}

TEST_F(TextLayoutTest, BlanksEndingALineAreDrawnOnlyWhenSelected) {
    Layout("aaaa bbbb cccc", 80);
    Draw();
    EXPECT_EQ(canvas.recordLines(), (std::vector<std::string>{
                                        R"(text F0 (0,13) "aaaa bbbb" #000000)",
                                        R"(text F0 (0,30) "cccc" #000000)",
                                    }));
    // Positions 5 to 14 cover "bbbb", the blank after it, and "cccc". Position 14 is the end of
    // the text.
    root.SelectionStart = 5;
    root.SelectionEnd = 14;
    Draw();
    // "bbbb" starts at 36, the width of "aaaa ". The selected trailing blank is drawn at 36 + 32 =
    // 68, though unselected it is left out.
    EXPECT_EQ(canvas.recordLines(), (std::vector<std::string>{
                                        R"(text F0 (0,13) "aaaa " #000000)",
                                        R"(text F0 (36,13) "bbbb" #FFFFFF on #000000)",
                                        R"(text F0 (68,13) " " #FFFFFF on #000000)",
                                        R"(text F0 (0,30) "cccc" #FFFFFF on #000000)",
                                    }));
}

TEST_F(TextLayoutTest, PrintingMovesThePageBreakToTheFirstLineThatDoesNotFit) {
    Layout("aaaa bbbb cccc", 40);  // three lines of 17 pixels
    root.PrintMode = true;
    canvas.clearRecords();
    // The page is 40 pixels high. The third line spans 34 to 51, so the break moves up to 34 and
    // only the two lines above it are drawn.
    root.DrawContents(canvas, Rect{0, 0, 800, 40}, 2000, 0, 0);
    EXPECT_EQ(root.ClipBottom, 34);
    EXPECT_EQ(canvas.records().size(), 2u);
    // Lines taller than the page are printed where they start.
    canvas.clearRecords();
    // On a 10-pixel page no line ends inside the page. The break stays at the page bottom, 10.
    root.DrawContents(canvas, Rect{0, 0, 800, 10}, 2000, 0, 0);
    EXPECT_EQ(root.ClipBottom, 10);
    EXPECT_EQ(canvas.records().size(), 3u);
}

TEST_F(TextLayoutTest, ListMarkers) {
    // Letters stop at Z: 30 gives "Z.".
    EXPECT_EQ(ListMarkerText(30, 'A'), "Z.");
    EXPECT_EQ(ListMarkerText(2, 'a'), "b.");
    // An 'I' type counts in roman numerals, upper case; 'i' counts in lower case.
    EXPECT_EQ(ListMarkerText(25, 'I'), "XX.");
    EXPECT_EQ(ListMarkerText(3, 'i'), "iii.");
    EXPECT_EQ(ListMarkerText(4, '1'), "4.");
    // A marker that long is cut to seven characters and loses its period.
    EXPECT_EQ(ListMarkerText(12345678, '1'), "1234567");
    Layout("<UL><LI>x</UL>", 200);
    Draw();
    ASSERT_EQ(canvas.records()[0].kind, DrawRecord::Kind::Ellipse);
    // The bullet is drawn as an ellipse before any text.
    EXPECT_EQ(canvas.records()[0].rect, (Rect{25, 7, 30, 12}));
    EXPECT_EQ(canvas.records()[0].brush.color, 0x800000u);  // navy at level 1
    Layout("<OL TYPE=A START=30><LI>x</OL>", 200);
    Draw();
    // START=30 with TYPE=A gives the "Z." shown in the first check, drawn left of the item text at
    // x 18.
    EXPECT_EQ(canvas.recordLines()[0], R"(text F0 (18,13) "Z." #000000)");
}

TEST_F(TextLayoutTest, CaretPositionsByX) {
    Layout("abcd", 200);
    Draw();
    struct Case {
        int x;
        int position;
        int caretX;
        bool inText;
    } cases[] = {{-1, 0, 0, false}, {3, 0, 0, true},    {11, 1, 8, true},
                 {13, 2, 16, true}, {31, 4, 32, false}, {90, 4, 32, false}};
    for (const Case& c : cases) {
        TextHit hit;
        EXPECT_EQ(root.PositionAtPoint(canvas, c.x, 5, hit), c.position) << c.x;
        EXPECT_EQ(hit.CaretX, c.caretX) << c.x;
        EXPECT_EQ(hit.InText, c.inText) << c.x;
        EXPECT_EQ(hit.LineTop, 0);
        EXPECT_EQ(hit.LineHeight, 17);
        EXPECT_EQ(hit.Cell, &root);
    }
    TextHit below;
    // y 17 is the first pixel below the only 17-pixel line, so no position is found.
    EXPECT_EQ(root.PositionAtPoint(canvas, 5, 17, below), -1);
    int x = 0;
    int y = 0;
    EXPECT_TRUE(root.PointOfPosition(canvas, 2, x, y));
    EXPECT_EQ(x, 16);
    char ch = 0;
    TSectionBase* section = nullptr;
    // The character at a position comes back with the section that holds it.
    EXPECT_TRUE(root.CharAtPosition(3, ch, section));
    EXPECT_EQ(ch, 'd');
}

TEST_F(TextLayoutTest, LinksAndServerSideMapsUnderAPoint) {
    Layout("x<A HREF=u.htm TARGET=f>link</A>y", 200);
    Draw();
    LinkHit hit;
    // A point on the link gives the link's URL and target. Points on the plain "x" and "y" around
    // it give none.
    ASSERT_TRUE(root.UrlAtPoint(canvas, 10, 5, hit));
    EXPECT_EQ(hit.Target, (TUrlTarget{"u.htm", "f"}));
    EXPECT_FALSE(root.UrlAtPoint(canvas, 4, 5, hit));
    EXPECT_FALSE(root.UrlAtPoint(canvas, 33, 5, hit));

    Layout("<A HREF=map.cgi><IMG ISMAP WIDTH=40 HEIGHT=30></A>", 200);
    Draw();
    // A click on a server-side map adds the point, relative to the image, to the URL: 12,5 for the
    // page point 13,6. ImageAtPoint reports the same x of 12.
    ASSERT_TRUE(root.UrlAtPoint(canvas, 13, 6, hit));
    EXPECT_EQ(hit.Target->Url, "map.cgi?12,5");
    TImageObj* image = nullptr;
    int ix = 0;
    int iy = 0;
    ASSERT_TRUE(root.ImageAtPoint(13, 6, image, ix, iy));
    EXPECT_EQ(image, Text().ImageObjects()[0].get());
    EXPECT_EQ(ix, 12);
}

TEST_F(TextLayoutTest, SelectionCopyKeepsLevelsAndLineEnds) {
    Layout("<UL><LI>one<LI>two</UL>", 200);
    // Each list level adds three blanks, and each line of the copy ends in CRLF.
    EXPECT_EQ(Selected(0, 6), "   one\r\n   two\r\n");
    EXPECT_EQ(Selected(1, 5), "ne\r\n   tw");
    // The count is for the last selection, 1 to 5: "ne" (2) + CRLF (2) + three blanks (3) + "tw"
    // (2) = 9.
    EXPECT_EQ(root.CountSelectedText(), 9);
    Layout("a<P>b", 200);
    // The paragraph break adds a blank line between "a" and "b".
    EXPECT_EQ(Selected(0, 2), "a\r\n\r\nb\r\n");
    EXPECT_EQ(Selected(2, 2), "");
    EXPECT_EQ(root.CountSelectedText(), 0);
    // Without a sink the copy does nothing.
    root.SelectionEnd = 2;
    // Copying with no sink set must not fail.
    root.TextSink = nullptr;
    Text().CopySelectionText();
}

TEST_F(TextLayoutTest, SearchWithAndWithoutCase) {
    // The text is "Hello World" then "world". The break between the two sections takes no
    // position, so the second "world" starts at 11.
    Layout("Hello World<P>world", 400);
    struct Case {
        int from;
        const char* pattern;
        bool matchCase;
        int found;
    } cases[] = {
        {0, "world", false, 6},   {0, "world", true, 11}, {7, "WORLD", false, 11},
        {0, "World", true, 6},    {0, "", false, -1},     {0, "xyz", false, -1},
        {12, "world", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.SearchFrom(c.from, c.pattern, c.matchCase), c.found) << c.pattern;

    // Without case only the first 255 characters of a pattern are compared.
    Layout("x" + std::string(300, 'a'), 400);
    const std::string longPattern = std::string(255, 'A') + "ZZZ";
    // Case-insensitive search compares only the 255 'A's, which match the 'a's at position 1. The
    // trailing "ZZZ" is ignored. Case-sensitive search compares the whole pattern and finds
    // nothing.
    EXPECT_EQ(root.SearchFrom(0, longPattern, false), 1);
    EXPECT_EQ(root.SearchFrom(0, longPattern, true), -1);
}

}  // namespace
}  // namespace htmldoc
