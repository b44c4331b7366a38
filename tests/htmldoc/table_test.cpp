// Tables: attributes, the grid of spans and fillers, column widths, row heights, placement,
// drawing and hit tests, all on the fake canvas (Times 12 = 16 px: "a" 8 px wide, lines 17 px
// high) unless a picture is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/qt_canvas_render.h"
#include "htmldoc/table_model.h"
#include "htmldoc/text_section.h"

namespace htmldoc {
namespace {

class RecordingHost : public NullDocumentHost {
  public:
    void ShowErrorMessage(const std::string& message) override { Messages.push_back(message); }
    std::vector<std::string> Messages;
};

class TableTest : public ::testing::Test {
  protected:
    void Parse(const std::string& html) {
        root.ClearDocument();
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
        ReadDocumentBuffer(root, html, handlers, info);
    }
    // The first table of the page.
    ThtmlTable& Build(const std::string& html) {
        Parse(html);
        for (const auto& s : root)
            if (auto* t = dynamic_cast<ThtmlTable*>(s.get())) return *t;
        throw std::logic_error("no table in " + html);
    }
    int Layout(int width = 800) {
        int widest = 0;
        return root.LayoutDocument(canvas, 0, width, widest);
    }
    // Rows separated by "/": a cell's first character, "." for a place another cell spans.
    static std::string Grid(const ThtmlTable& t) {
        std::string out;
        for (const auto& row : t.Rows) {
            if (!out.empty()) out += "/";
            for (const auto& cell : *row) {
                if (!cell) {
                    out += '.';
                    continue;
                }
                auto* text = cell->Cell.empty()
                                 ? nullptr
                                 : dynamic_cast<const TSection*>(cell->Cell[0].get());
                out += text && !text->TextBuffer.empty() ? text->TextBuffer[0] : '?';
            }
        }
        return out;
    }
    int Widths(const ThtmlTable& t) const {
        int sum = 0;
        for (int c = 0; c < t.ColumnCount; ++c)
            sum += t.ColumnWidths[static_cast<std::size_t>(c)];
        return sum;
    }

    FakeCanvas canvas;
    RecordingHost host;
    TSectionList root{canvas, &host};
    ParseHandlers handlers;
    DocumentInfo info;
};

TEST_F(TableTest, TableAttributesAreClamped) {
    struct Case {
        const char* attributes;
        int padding, spacing, hSpace, width;
        bool percent, border;
    } cases[] = {
        {"", 1, 2, 5, 0, false, false},
        {"BORDER=1", 1, 4, 5, 0, false, true},
        {"BORDER=0 CELLSPACING=100", 1, 40, 5, 0, false, false},
        {"BORDER CELLSPACING=100", 1, 42, 5, 0, false, true},
        {"CELLPADDING=99 CELLSPACING=-3", 50, 2, 5, 0, false, false},
        {"CELLPADDING=-1 HSPACE=-30", 1, 2, 20, 0, false, false},
        {"HSPACE=-2147483648", 1, 2, 20, 0, false, false},
        {"WIDTH=37%", 1, 2, 5, 370, true, false},
        {"WIDTH=150%", 1, 2, 5, 0, true, false},
        {"WIDTH=-40", 1, 2, 5, 0, false, false},
        {"WIDTH=2000000000", 1, 2, 5, kMaxTableDimension, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const ThtmlTable& t = Build(std::string("<TABLE ") + c.attributes + "><TD>x</TABLE>");
        EXPECT_EQ(t.CellPadding, c.padding);
        EXPECT_EQ(t.CellSpacing, c.spacing);
        EXPECT_EQ(t.HSpace, c.hSpace);
        EXPECT_EQ(t.GivenWidth, c.width);
        EXPECT_EQ(t.WidthInPercent, c.percent);
        EXPECT_EQ(t.Border, c.border);
    }
    const ThtmlTable& right = Build("<TABLE ALIGN=Right><TD>x</TABLE>");
    EXPECT_EQ(right.TableAlignment, 3);
    EXPECT_TRUE(right.IsFloating);
    const ThtmlTable& centred = Build("<TABLE ALIGN=center><TD>x</TABLE>");
    EXPECT_EQ(centred.TableAlignment, 2);
    EXPECT_FALSE(centred.IsFloating);
}

TEST_F(TableTest, CellAttributesAreClamped) {
    const ThtmlTable& t = Build(
        "<TABLE><TD COLSPAN=0 ROWSPAN=-2 WIDTH=50%>a<TD WIDTH=200% HEIGHT=-5>b"
        "<TD WIDTH=120 HEIGHT=99999999>c<TD WIDTH=0>d</TABLE>");
    const TCellList& row = *t.Rows[0];
    EXPECT_EQ(row[0]->ColSpan, 1);
    EXPECT_EQ(row[0]->RowSpan, 1);
    EXPECT_EQ(row[0]->GivenWidth, 500);
    EXPECT_TRUE(row[0]->WidthInPercent);
    EXPECT_EQ(row[1]->GivenWidth, 0);
    EXPECT_EQ(row[1]->GivenHeight, 0);
    EXPECT_EQ(row[2]->GivenWidth, 120);
    EXPECT_FALSE(row[2]->WidthInPercent);
    EXPECT_EQ(row[2]->GivenHeight, kMaxTableDimension);
    EXPECT_EQ(row[3]->GivenWidth, 0);
}

TEST_F(TableTest, GridsGetFillersForSpans) {
    struct Case {
        const char* rows;
        const char* grid;
        int columns;
    } cases[] = {
        {"<TR><TD>a<TD>b<TR><TD>c", "ab/c", 2},
        {"<TR><TD COLSPAN=2 ROWSPAN=2>A<TD>B<TR><TD>C", "A.B/..C", 3},
        // A row shorter than the spanning column gets fillers up to it.
        {"<TR><TD>A<TD>B<TD ROWSPAN=2>C<TR><TD>D", "ABC/D..", 3},
        {"<TR><TD ROWSPAN=3>A<TD>B<TR><TD>C<TR><TD>D", "AB/.C/.D", 2},
        // A huge span reaches only the rows that exist.
        {"<TR><TD ROWSPAN=99999>A<TD>B<TR><TD>C", "AB/.C", 2},
        // Cells pushed right by fillers are spanned too.
        {"<TR><TD ROWSPAN=2>a<TD ROWSPAN=2>b<TD>c<TR><TD>x<TD ROWSPAN=3>y<TR><TD>p",
         "abc/..xy/p...", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ThtmlTable& t = Build(std::string("<TABLE>") + c.rows + "</TABLE>");
        t.BuildGrid();
        EXPECT_EQ(Grid(t), c.grid);
        EXPECT_EQ(t.ColumnCount, c.columns);
        for (std::size_t r = 0; r < t.Rows.size(); ++r) {
            for (const auto& cell : *t.Rows[r]) {
                if (cell) {
                    EXPECT_LE(r + static_cast<std::size_t>(cell->RowSpan), t.Rows.size());
                }
            }
        }
        EXPECT_NO_THROW(Layout());
    }
}

// A table that needs more than 30 columns is seen while it is read: it keeps none of its
// cells, and its layout shows the message and drops it alone.
TEST_F(TableTest, TooManyColumnsRemovesOnlyThatTable) {
    std::string wide = "<TABLE><TR>";
    for (int i = 0; i < 31; ++i)
        wide += "<TD>x";
    wide += "<TR><TD>more</TABLE>";
    // Thirty cells spanning two rows push the one cell of the second row to column 31.
    std::string reaching = "<TABLE><TR>";
    for (int i = 0; i < 30; ++i)
        reaching += "<TD ROWSPAN=2>x";
    reaching += "<TR><TD>y</TABLE>";
    const std::string pages[] = {
        wide,
        reaching,
        "<TABLE><TR><TD COLSPAN=31>x</TABLE>",
        "<TABLE><TR><TD COLSPAN=2147483647>x</TABLE>",
        "<TABLE><TR><TD ROWSPAN=2147483647 COLSPAN=20>x<TR><TD COLSPAN=11>y</TABLE>",
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        ThtmlTable& t = Build("before" + page + "<P>after");
        EXPECT_TRUE(t.Rows.empty());
        EXPECT_THROW(t.BuildGrid(), EProcessError);
        EXPECT_THROW(t.BuildGrid(), EProcessError);
        EXPECT_FALSE(t.GridBuilt);
        host.Messages.clear();
        Layout();
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_EQ(host.Messages[0], "Table has too many Columns");
        for (const auto& s : root)
            EXPECT_EQ(dynamic_cast<ThtmlTable*>(s.get()), nullptr);
        EXPECT_EQ(root.CharCount, 11);  // "before", "after" and the line ends' blanks
    }
    // Thirty columns, reached through spans from above, are still a table.
    const std::string full[] = {
        "<TABLE><TR><TD ROWSPAN=2 COLSPAN=29>a<TD>b<TR><TD>c</TABLE>",
        "<TABLE><TR><TD ROWSPAN=2 COLSPAN=30>a<TR><TR><TD COLSPAN=30>c</TABLE>",
    };
    for (const std::string& page : full) {
        SCOPED_TRACE(page);
        ThtmlTable& t = Build(page);
        host.Messages.clear();
        Layout();
        EXPECT_TRUE(host.Messages.empty());
        EXPECT_EQ(t.ColumnCount, 30);
    }
}

TEST_F(TableTest, ANestedTablesErrorRemovesOnlyTheNestedTable) {
    std::string inner = "<TABLE><TR>";
    for (int i = 0; i < 31; ++i)
        inner += "<TD>i";
    inner += "</TABLE>";
    ThtmlTable& outer = Build("<TABLE><TD>a" + inner + "<TD>b</TABLE>");
    Layout();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Table has too many Columns"});
    ASSERT_EQ(outer.Rows[0]->size(), 2u);
    for (const auto& s : (*outer.Rows[0])[0]->Cell)
        EXPECT_EQ(dynamic_cast<ThtmlTable*>(s.get()), nullptr);
    EXPECT_GT(outer.ContentHeight, 0);
}

TEST_F(TableTest, BackgroundColoursGoCellThenRowThenTable) {
    ThtmlTable& t = Build(
        "<TABLE BGCOLOR=red><TR BGCOLOR=lime><TD BGCOLOR=blue>a<TD>b<TR><TD>c"
        "<TD><TABLE><TD>n</TABLE></TABLE>");
    Layout();
    auto colour = [&](std::size_t r, std::size_t c) {
        const TCell& cell = (*t.Rows[r])[c]->Cell;
        return cell.HasBackground ? cell.BackgroundColor : 0xFFFFFFFFu;
    };
    EXPECT_EQ(colour(0, 0), Rgb(0, 0, 255));
    EXPECT_EQ(colour(0, 1), Rgb(0, 255, 0));
    EXPECT_EQ(colour(1, 0), Rgb(255, 0, 0));
    // The nested table takes the colour of the cell it stands in, and so do its cells.
    auto& nested = dynamic_cast<ThtmlTable&>(*(*t.Rows[1])[1]->Cell[0]);
    EXPECT_TRUE(nested.HasBackground);
    EXPECT_EQ(nested.BackgroundColor, Rgb(255, 0, 0));

    // A print copy has no table, row or cell colours.
    TSectionList copy(root);
    copy.PrintMode = true;
    int widest = 0;
    copy.LayoutDocument(canvas, 0, 800, widest);
    for (const auto& s : copy)
        if (auto* printed = dynamic_cast<ThtmlTable*>(s.get())) {
            EXPECT_FALSE(printed->HasBackground);
            EXPECT_FALSE((*printed->Rows[0])[1]->Cell.HasBackground);
            auto& printedNested = dynamic_cast<ThtmlTable&>(*(*printed->Rows[1])[1]->Cell[0]);
            EXPECT_FALSE(printedNested.HasBackground);
        }
}

// ---- column widths

TEST_F(TableTest, APixelWidthCellSetsItsColumn) {
    // 200 + spacing 2 + padding 2 x 1; a wider content wins.
    ThtmlTable& t = Build("<TABLE><TD WIDTH=200>aa<TD>b</TABLE>");
    int mn = 0, mx = 0;
    t.MeasureWidths(canvas, mn, mx);
    EXPECT_EQ(t.ColumnMinima()[0], 204);
    EXPECT_EQ(t.ColumnMaxima()[0], 204);
    EXPECT_EQ(mn, 204 + 12 + 2);
    ThtmlTable& wide = Build("<TABLE><TD WIDTH=10>aaaaaaaaaa</TABLE>");
    wide.MeasureWidths(canvas, mn, mx);
    EXPECT_EQ(wide.ColumnMinima()[0], 84);
    EXPECT_EQ(wide.ColumnMaxima()[0], 84);
}

TEST_F(TableTest, PercentColumnsTakeTheirNaturalWidth) {
    // Columns of 30% and 70% with 12-pixel contents: the table is 40 wide, not 600.
    ThtmlTable& t = Build("<TABLE><TD WIDTH=30%>a<TD WIDTH=70%>a</TABLE>");
    Layout(600);
    EXPECT_EQ(t.ColumnWidths[0], 12);
    EXPECT_EQ(t.ColumnWidths[1], 28);
    EXPECT_EQ(t.TableWidth, 42);
}

TEST_F(TableTest, ASpecifiedWidthIsFilledExactly) {
    struct Case {
        const char* page;
        int width;  // of the table
        std::vector<int> columns;
    } cases[] = {
        // 100 pixels of 398 is 25.1%; the free column takes the rest.
        {"<TABLE WIDTH=400><TD WIDTH=100>a<TD>b</TABLE>", 400, {100, 298}},
        // Free columns without slack share the room evenly.
        {"<TABLE WIDTH=50%><TD>a<TD>aaa</TABLE>", 400, {191, 207}},
        {"<TABLE WIDTH=300><TD WIDTH=50%>a<TD WIDTH=25%>b<TD>c</TABLE>", 300, {149, 75, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ThtmlTable& t = Build(c.page);
        Layout(800);
        EXPECT_EQ(t.TableWidth, c.width);
        for (std::size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(t.ColumnWidths[i], c.columns[i]) << "column " << i;
    }
}

TEST_F(TableTest, PercentagesThatTakeEveryFreeColumnStillLayOut) {
    // The spanning cell's 100% is shared out to both free columns, which then have no free
    // column left to grow; the spanning cell's minimum still reaches them.
    ThtmlTable& t = Build("<TABLE><TR><TD COLSPAN=2 WIDTH=100%>wide<TR><TD>a<TD>b</TABLE>");
    Layout(800);
    EXPECT_EQ(t.ColumnPercents[0], 500);
    EXPECT_EQ(t.ColumnPercents[1], 500);
    EXPECT_GE(t.ColumnMinima()[0] + t.ColumnMinima()[1], 32);
    EXPECT_GT(t.ColumnWidths[0], 0);
    EXPECT_GT(t.ColumnWidths[1], 0);
    EXPECT_LE(t.TableWidth, 800);
}

TEST_F(TableTest, RandomGridsNeverGiveNegativeOrRunawayWidths) {
    std::mt19937 random(15);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* widths[] = {"", " WIDTH=50", " WIDTH=10%", " WIDTH=90%", " WIDTH=100%", " WIDTH=3"};
    const char* texts[] = {"a", "aaaa aaaa", "wwwwwwwwwwwwwwwwwww", "", "i i i i i i i i"};
    const char* tableWidths[] = {"", " WIDTH=300", " WIDTH=80%", " WIDTH=5"};
    for (int round = 0; round < 300; ++round) {
        std::string page = std::string("<TABLE") + tableWidths[pick(4)] + ">";
        const int rows = 1 + pick(5);
        for (int r = 0; r < rows; ++r) {
            page += "<TR>";
            const int cells = 1 + pick(6);
            for (int c = 0; c < cells; ++c) {
                page += "<TD";
                if (pick(4) == 0) page += " COLSPAN=" + std::to_string(2 + pick(3));
                if (pick(5) == 0) page += " ROWSPAN=" + std::to_string(2 + pick(4));
                page += widths[pick(6)];
                page += std::string(">") + texts[pick(5)];
            }
        }
        page += "</TABLE>";
        SCOPED_TRACE(page);
        ThtmlTable& t = Build(page);
        const int room = 50 + pick(800);
        ASSERT_NO_THROW(Layout(room));
        for (int c = 0; c <= kMaxTableColumns; ++c) {
            const auto i = static_cast<std::size_t>(c);
            ASSERT_GE(t.ColumnWidths[i], 0);
            ASSERT_GE(t.ColumnMaxima()[i], t.ColumnMinima()[i]);
        }
        EXPECT_EQ(t.TableWidth, t.CellSpacing + Widths(t));
        // A table never takes more than its room unless its minimum needs it (each column's
        // share of the room may round up by a pixel).
        const int minimum = t.TotalMinimum() + t.CellSpacing;
        EXPECT_LE(t.TableWidth, std::max({room, minimum, t.GivenWidth}) + t.ColumnCount) << room;
        if (t.GivenWidth > 0 && !t.WidthInPercent && t.GivenWidth - t.CellSpacing > minimum) {
            EXPECT_EQ(t.TableWidth, t.GivenWidth);
        }
    }
}

// ---- row heights and placement

TEST_F(TableTest, RowHeightsFollowHeightsSpansAndAlignment) {
    ThtmlTable& given = Build("<TABLE CELLPADDING=5><TD HEIGHT=100>a</TABLE>");
    Layout();
    EXPECT_EQ(given.Rows[0]->RowHeight, 100 + given.CellSpacing);

    // A cell spanning two rows that needs 101 pixels: 67 more, 33 to each row and the
    // remainder to the second.
    ThtmlTable& span = Build(
        "<TABLE CELLPADDING=0 CELLSPACING=0><TR><TD ROWSPAN=2 HEIGHT=101>A<TD>b<TR><TD>c</TABLE>");
    Layout();
    EXPECT_EQ(span.Rows[0]->RowHeight, 17 + 33);
    EXPECT_EQ(span.Rows[1]->RowHeight, 17 + 34);
    EXPECT_EQ((*span.Rows[0])[0]->SpanHeight, 101);
    EXPECT_EQ(span.Rows[0]->TallestSpan, 101);

    struct Case {
        const char* valign;
        int offset;
    } cases[] = {{"top", 0}, {"baseline", 0}, {"middle", 3}, {"bottom", 7}, {"bogus", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valign);
        ThtmlTable& t = Build(std::string("<TABLE CELLPADDING=0 CELLSPACING=0><TD VALIGN=") +
                              c.valign + ">a<TD HEIGHT=24>b</TABLE>");
        Layout();
        EXPECT_EQ((*t.Rows[0])[0]->ContentOffset, c.offset);
    }
    // A row's VALIGN is its cells' default.
    ThtmlTable& row = Build(
        "<TABLE CELLPADDING=0 CELLSPACING=0><TR VALIGN=bottom><TD>a<TD "
        "HEIGHT=24 VALIGN=top>b</TABLE>");
    Layout();
    EXPECT_EQ((*row.Rows[0])[0]->ContentOffset, 7);
    EXPECT_EQ((*row.Rows[0])[1]->ContentOffset, 0);
}

TEST_F(TableTest, TablesAreAlignedFloatedAndCaptioned) {
    // 22 wide: spacing 2 + (16 + 2 + 2).
    ThtmlTable& centred = Build("<TABLE ALIGN=center><TD>aa</TABLE>");
    Layout(800);
    EXPECT_EQ(centred.TotalWidth, 22);
    EXPECT_EQ(centred.CaptionOffset, (800 - 22) / 2);
    EXPECT_EQ(centred.RowsOffset, (800 - 22) / 2);

    ThtmlTable& right = Build("<TABLE ALIGN=right><TD>aa</TABLE>x");
    Layout(800);
    EXPECT_EQ(right.ContentHeight, 0);
    EXPECT_GT(right.PaintHeight, 0);
    EXPECT_EQ(right.CaptionOffset, 800 - 22);
    // The text beside it ends short of the float box (width + HSpace + 1).
    EXPECT_EQ(root.Indents.RightEdgeAt(right.TopY), 800 - (22 + 5 + 1));

    ThtmlTable& caption = Build("<TABLE><CAPTION>wwwwwwwwww</CAPTION><TD>a</TABLE>");
    Layout(800);
    EXPECT_EQ(caption.CaptionMinWidth, 80);
    EXPECT_EQ(caption.TotalWidth, 80);
    EXPECT_EQ(caption.RowsOffset, (80 - caption.TableWidth) / 2);
    EXPECT_EQ(caption.CaptionHeight, 17);
    EXPECT_EQ(caption.ContentHeight, 17 + caption.TableHeight);

    ThtmlTable& below = Build("<TABLE><CAPTION ALIGN=bottom>c</CAPTION><TD>a</TABLE>");
    Layout(800);
    EXPECT_FALSE(below.CaptionAbove);
    EXPECT_EQ(below.ContentHeight, below.TableHeight + 17);
}

// ---- drawing

TEST_F(TableTest, BorderColourFillsOnlyTheSpacingAndEmptyCellsHaveNoFrame) {
    Parse(
        "<TABLE BORDER=1 BORDERCOLOR=red CELLSPACING=6><TR><TD BGCOLOR=blue>aa<TD>"
        "<TD>b</TABLE>");
    QtCanvas qt;
    const QImage image = RenderDocument(root, qt, 300, 200);
    auto& t = dynamic_cast<ThtmlTable&>(*root[1]);
    ASSERT_EQ(t.CellSpacing, 8);
    const int left = t.DrawnLeft;  // the picture's coordinates: the view top is 0
    const int top = t.DrawnTop;
    auto pixel = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
    const TCellList& row = *t.Rows[0];
    // Between the table's edge and the first cell: border colour.
    EXPECT_EQ(pixel(left + 3, top + 10), 0xFF0000u);
    // Inside the blue cell, away from its text.
    const int firstRight = left + t.ColumnWidths[0];
    EXPECT_EQ(pixel(firstRight - 2, top + t.CellSpacing + 2), 0x0000FFu);
    // The empty middle cell shows the border colour all over, with no sunken frame.
    const int middle = firstRight + t.CellSpacing + 3;
    EXPECT_EQ(pixel(middle, top + t.CellSpacing + 3), 0xFF0000u);
    EXPECT_EQ(pixel(middle, top + t.CellSpacing - 1), 0xFF0000u);
    EXPECT_EQ(row[1]->Cell.size(), 0u);
    // The third cell has a white inside.
    const int third = firstRight + t.ColumnWidths[1] + t.CellSpacing + 2;
    EXPECT_EQ(pixel(third, top + t.CellSpacing + 2), 0xFFFFFFu);
}

TEST_F(TableTest, DrawingRecordsTheCellFramesAndRegion) {
    ThtmlTable& t = Build("<TABLE BORDER BORDERCOLOR=#00FF00><TD>a<TD></TABLE>");
    Layout(800);
    canvas.clearRecords();
    root.DrawContents(canvas, {0, 0, 800, 600}, 800, 0, 0);
    int regions = 0;
    for (const DrawRecord& r : canvas.records())
        if (r.kind == DrawRecord::Kind::FillRegion) {
            ++regions;
            EXPECT_EQ(r.color, 0x0200FF00u);
            ASSERT_EQ(r.holes.size(), 1u);  // only the cell with content is cut out
            EXPECT_EQ(r.holes[0].left, t.DrawnLeft + t.CellSpacing - 1);
            EXPECT_EQ(r.rect.width(), t.TableWidth);
        }
    EXPECT_EQ(regions, 1);
}

TEST_F(TableTest, PrintingMovesAShortTableToTheNextPage) {
    Parse("<P>x<P>x<P>x<TABLE><TR><TD>a<TR><TD>b</TABLE>");
    TSectionList copy(root);
    copy.PrintMode = true;
    int widest = 0;
    copy.LayoutDocument(canvas, 0, 800, widest);
    ThtmlTable* table = nullptr;
    for (const auto& s : copy)
        if (auto* t = dynamic_cast<ThtmlTable*>(s.get())) table = t;
    ASSERT_NE(table, nullptr);
    // A page ending inside the table, which starts in its lower half.
    const int pageBottom = table->TopY + table->ContentHeight - 5;
    const int pageTop = pageBottom - (2 * table->ContentHeight + 10);
    ASSERT_GT(table->TopY, (pageTop + pageBottom) / 2);
    copy.ViewTop = 0;
    canvas.clearRecords();
    copy.DrawContents(canvas, {0, pageTop, 800, pageBottom}, 800, 0, 0);
    EXPECT_EQ(copy.ClipBottom, table->TopY);
    for (const DrawRecord& r : canvas.records())
        EXPECT_TRUE(r.kind != DrawRecord::Kind::Text || r.text != "a") << r.ToString();
}

// 300 rows "r0" to "r299"; row 100 starts a cell that spans 50 rows and shows "tall" at its
// bottom, far below its own row.
std::string LongTable() {
    std::string html = "<TABLE BORDER=1>";
    for (int i = 0; i < 300; ++i)
        html +=
            "<TR><TD>r" + std::to_string(i) + (i == 100 ? "<TD ROWSPAN=50 VALIGN=bottom>tall" : "");
    return html + "</TABLE>";
}

TEST_F(TableTest, AViewInsideALongTableDrawsAndHitsTheRowsThatReachIt) {
    ThtmlTable& t = Build(LongTable());
    Layout(800);
    root.DrawContents(canvas, {0, 0, 800, 100000}, 800, 0, 0);
    Point tall{-1, -1};
    for (const DrawRecord& r : canvas.records())
        if (r.kind == DrawRecord::Kind::Text && r.text == "tall") tall = r.points[0];
    const int tallY = tall.y;
    ASSERT_GT(tallY, t.TopY + 100 * t.Rows[0]->RowHeight);
    // The point on "tall" finds its cell, though the cell's row starts far above it.
    TextHit hit;
    const int pos = root.PositionAtPoint(canvas, tall.x + 1, tallY - 2, hit);
    char ch = 0;
    TSectionBase* section = nullptr;
    ASSERT_TRUE(root.CharAtPosition(pos, ch, section));
    EXPECT_EQ(ch, 't');

    // A view of a few pixels round "tall": its cell's row starts far above the view.
    canvas.clearRecords();
    root.SetViewTop(tallY - 20);
    root.DrawContents(canvas, {0, 0, 800, 40}, 800, 0, 0);
    std::vector<std::string> texts;
    for (const DrawRecord& r : canvas.records())
        if (r.kind == DrawRecord::Kind::Text) texts.push_back(r.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "tall"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "r149"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "r100"), texts.end());
}

TEST_F(TableTest, PrintingALongTableShowsEveryRowOnAPage) {
    Parse(LongTable());
    TSectionList copy(root);
    copy.PrintMode = true;
    copy.ViewTop = 0;
    int widest = 0;
    const int length = copy.LayoutDocument(canvas, 0, 800, widest);
    // Page by page as the printer goes: each starts with the first row the last did not fit.
    std::set<std::string> shown;
    int pages = 0;
    for (int y = 0; y < length; ++pages) {
        ASSERT_LT(pages, 1000);
        canvas.clearRecords();
        copy.DrawContents(canvas, {0, y, 800, y + 300}, 800, 0, 0);
        ASSERT_GT(copy.ClipBottom, y);
        for (const DrawRecord& r : canvas.records())
            if (r.kind == DrawRecord::Kind::Text && r.points[0].y < copy.ClipBottom)
                shown.insert(r.text);
        y = copy.ClipBottom;
    }
    EXPECT_GT(pages, 10);
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(shown.count("r" + std::to_string(i))) << i;
    EXPECT_TRUE(shown.count("tall"));
}

// A preformatted line is never broken, so its cell, its column and its table grow to hold it,
// past the width the table was given, and the line is drawn whole in its cell.
TEST_F(TableTest, APreformattedLineWidensItsCellAndTable) {
    const std::string line(150, 'x');
    const std::string pages[] = {
        // As the help pages show an example: a full-width table of one shaded cell.
        "<TABLE WIDTH=100% CELLPADDING=6 CELLSPACING=0><TR><TD BGCOLOR=#F4F4F4>"
        "<PRE>a\n" +
            line + "\nb</PRE></TABLE>",
        "<TABLE><TD>a<TD WIDTH=50><PRE>" + line + "</PRE></TABLE>",
        "<TABLE WIDTH=300><TD><TABLE WIDTH=100%><TD><UL><LI><PRE>" + line +
            "</PRE></UL></TABLE></TABLE>",
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 60));
        Build(page);
        int widest = 0;
        root.LayoutDocument(canvas, 0, 400, widest);
        canvas.clearRecords();
        root.DrawContents(canvas, {0, 0, widest, 10000}, widest, 0, 0);
        const auto drawn = std::find_if(canvas.records().begin(), canvas.records().end(),
                                        [&](const DrawRecord& r) { return r.text == line; });
        ASSERT_NE(drawn, canvas.records().end());
        const int end = drawn->points[0].x + canvas.textWidth(drawn->font, line);
        EXPECT_GT(end, 1000);
        ASSERT_TRUE(drawn->textOptions.clip);
        EXPECT_GE(drawn->textOptions.clip->right, end);
        EXPECT_GE(widest, end);  // the viewer's scroll range reaches it
    }
}

// Widths stay linear in the lines: one preformatted block of 100,000 lines in a cell, and a
// table of 100,000 rows of one line each, are as wide as the table of their widest line alone.
TEST_F(TableTest, ManyPreformattedLinesInCellsLayOutAtTheirWidestLine) {
    const std::string wide(300, 'w');
    Build("<TABLE><TD><PRE>" + wide + "</PRE></TABLE>");
    int widest = 0;
    root.LayoutDocument(canvas, 0, 400, widest);
    const int expected = widest;
    ASSERT_GT(expected, 2000);
    std::string block = "<TABLE><TD><PRE>";
    std::string rows = "<TABLE>";
    for (int i = 0; i < 100000; ++i) {
        const std::string text = i == 54321 ? wide : std::to_string(i);
        block += text + "\n";
        rows += "<TR><TD><PRE>" + text + "</PRE>";
    }
    for (const std::string& page : {block + "</PRE></TABLE>", rows + "</TABLE>"}) {
        ThtmlTable& t = Build(page);
        root.LayoutDocument(canvas, 0, 400, widest);
        EXPECT_EQ(widest, expected);
        EXPECT_EQ(t.TotalWidth, expected);
    }
}

// ---- hit tests and positions

TEST_F(TableTest, PointsAndPositionsReachTheRightCell) {
    ThtmlTable& t = Build(
        "<TABLE CELLPADDING=0 CELLSPACING=0><TR><TD COLSPAN=2><A HREF=top.htm>top</A>"
        "<TR><TD>left<TD><A HREF=right.htm>right</A></TABLE>");
    Layout(800);
    root.DrawContents(canvas, {0, 0, 800, 600}, 800, 0, 0);
    LinkHit hit;
    ASSERT_TRUE(root.UrlAtPoint(canvas, 2, t.TopY + 2, hit));
    EXPECT_EQ(hit.Target->Url, "top.htm");
    const int secondRow = t.TopY + t.Rows[0]->RowHeight + 2;
    const int rightX = t.DrawnLeft + t.ColumnWidths[0] + 2;
    ASSERT_TRUE(root.UrlAtPoint(canvas, rightX, secondRow, hit));
    EXPECT_EQ(hit.Target->Url, "right.htm");
    EXPECT_FALSE(root.UrlAtPoint(canvas, 2, secondRow, hit));  // "left" is no link
    // The filler right of the spanning cell never answers; beyond the rows nothing does.
    EXPECT_FALSE(root.UrlAtPoint(canvas, t.DrawnLeft + t.TableWidth + 5, t.TopY + 2, hit));

    TextHit text;
    const int pos = root.PositionAtPoint(canvas, rightX, secondRow, text);
    char ch = 0;
    TSectionBase* section = nullptr;
    ASSERT_TRUE(root.CharAtPosition(pos, ch, section));
    EXPECT_EQ(ch, 'r');
    EXPECT_EQ(text.LineTop, t.Rows[0]->RowHeight);
    EXPECT_EQ(root.SearchFrom(0, "right", false), pos);
    int x = 0, y = 0;
    ASSERT_TRUE(root.PointOfPosition(canvas, pos, x, y));
    EXPECT_EQ(y, t.TopY + t.Rows[0]->RowHeight);
    // Positions run top cell, left, right.
    EXPECT_LT(root.SearchFrom(0, "top", false), root.SearchFrom(0, "left", false));
    root.SelectionStart = root.SearchFrom(0, "left", false);
    root.SelectionEnd = pos + 5;
    EXPECT_EQ(root.SelectedText(), "left\r\nright\r\n");
}

TEST_F(TableTest, FillersNeverAnswerTheirSpanningCellDoes) {
    ThtmlTable& t = Build(
        "<TABLE CELLPADDING=0 CELLSPACING=0><TR><TD ROWSPAN=2>a<BR>b<BR>c<BR>d<TD>x"
        "<TR><TD>y<TR><TD COLSPAN=2>wwwwwwwwwwwwwwwwwwwwwwwwwwwwww</TABLE>");
    Layout(800);
    root.DrawContents(canvas, {0, 0, 800, 600}, 800, 0, 0);
    auto charAt = [&](int x, int y) {
        TextHit hit;
        const int pos = root.PositionAtPoint(canvas, x, y, hit);
        char ch = '?';
        TSectionBase* section = nullptr;
        if (pos >= 0) root.CharAtPosition(pos, ch, section);
        return ch;
    };
    const int rowTwo = t.TopY + t.Rows[0]->RowHeight;
    // Below the row-spanning cell (a filler of the second row): its lower lines.
    EXPECT_EQ(charAt(t.DrawnLeft + 2, rowTwo + t.Rows[1]->RowHeight - 3), 'd');
    EXPECT_EQ(charAt(t.DrawnLeft + t.ColumnWidths[0] + 2, rowTwo + t.Rows[1]->RowHeight / 2), 'y');
    // Right of the column-spanning cell's start (its filler): the spanning cell.
    const int rowThree = rowTwo + t.Rows[1]->RowHeight;
    EXPECT_EQ(charAt(t.DrawnLeft + t.ColumnWidths[0] + 20, rowThree + 2), 'w');
}

}  // namespace
}  // namespace htmldoc
