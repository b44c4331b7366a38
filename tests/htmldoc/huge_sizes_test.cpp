// Pages whose sizes add up past 32 bits: heights and widths stop at the largest extent instead
// of wrapping round, and the text at the end of such a page is still found, placed and drawn.
#include <gtest/gtest.h>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/table_model.h"
#include "tests/htmldoc/page_layout.h"

namespace htmldoc {
namespace {

using namespace page_test;

std::string Repeated(const std::string& piece, int n) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

class HugeSizesTest : public ::testing::Test {
  protected:
    // The drawn text pieces that start with prefix.
    std::vector<DrawRecord> TextsStartingWith(const std::string& prefix) const {
        std::vector<DrawRecord> found;
        for (const DrawRecord& r : canvas.records())
            if (r.kind == DrawRecord::Kind::Text && r.text.rfind(prefix, 0) == 0)
                found.push_back(r);
        return found;
    }

    ThtmlTable& FirstTable() {
        for (const auto& section : root)
            if (auto* table = dynamic_cast<ThtmlTable*>(section.get())) return *table;
        throw std::logic_error("no table");
    }

    FakeCanvas canvas;
    TSectionList root{canvas};
};

TEST_F(HugeSizesTest, ATallPageStopsAtTheLargestExtentAndItsEndStaysReachable) {
    struct Case {
        const char* name;
        std::string page;
    } cases[] = {
        // 67,200 x 32,000 pixels: 2^31 and more.
        {"pictures", Repeated("<img height=32000 width=10><br>", 67200) + "<p>the end"},
        {"table rows", "<table>" + Repeated("<tr><td height=32000>x", 70000) + "</table>the end"},
    };
    for (const Case& c : cases) {
        ReadPage(root, c.page);
        ASSERT_EQ(LayOutPage(root, canvas, 800), kMaxExtent) << c.name;

        const int found = root.SearchFrom(0, "the end", false);
        ASSERT_GE(found, 0) << c.name;
        int x = 0;
        int y = 0;
        ASSERT_TRUE(root.PointOfPosition(canvas, found, x, y)) << c.name;
        EXPECT_GT(y, kMaxExtent - 100000) << c.name;
        EXPECT_LE(y, kMaxExtent) << c.name;

        // The view at the end of the page shows it.
        canvas.clearRecords();
        root.SetViewTop(y - 100);
        root.DrawContents(canvas, Rect{0, 0, 800, 600}, 800, 0, 0);
        const auto end = TextsStartingWith("the end");
        ASSERT_EQ(end.size(), 1u) << c.name;
        EXPECT_GT(end[0].points[0].y, 100) << c.name;
        EXPECT_LT(end[0].points[0].y, 200) << c.name;
    }
}

// A list open over more than ten million pixels keeps its indent to its last item.
TEST_F(HugeSizesTest, AListIndentsItsItemsAtAnyHeight) {
    ReadPage(root,
             "<ul><li>first" + Repeated("<li><img height=30000 width=10>", 500) + "<li>last</ul>");
    ASSERT_GT(LayOutPage(root, canvas, 800), 15'000'000);
    int firstX = 0;
    int lastX = 0;
    int y = 0;
    ASSERT_TRUE(root.PointOfPosition(canvas, root.SearchFrom(0, "first", false), firstX, y));
    ASSERT_TRUE(root.PointOfPosition(canvas, root.SearchFrom(0, "last", false), lastX, y));
    EXPECT_GT(y, 15'000'000);
    EXPECT_EQ(lastX, firstX);
}

TEST_F(HugeSizesTest, TableWidthsStopAtTheLargestExtent) {
    // Four cells of 20,000 pictures 32,000 pixels wide: each wants 640 million pixels.
    const std::string cell = "<td>" + Repeated("<img width=32000 height=1>", 20000);
    const std::string cells = Repeated(cell, 3) + cell + "tail";
    const std::string pages[] = {
        "<table border=1><tr>" + cells + "</table>",
        "<table border=1 width=100%><tr>" + Repeated("<td width=10%>x", 3) + cells + "</table>",
        "<table><tr><td><table cellspacing=9><tr>" + cells + "</table><td>" + cells + "</table>",
    };
    for (const std::string& page : pages) {
        ReadPage(root, page);
        const int height = LayOutPage(root, canvas, 800);
        ThtmlTable& table = FirstTable();
        int minWidth = 0;
        int maxWidth = 0;
        table.MeasureWidths(canvas, minWidth, maxWidth);
        EXPECT_GE(minWidth, 32000);
        EXPECT_EQ(maxWidth, kMaxExtent);
        EXPECT_GE(table.TotalWidth, 32000);
        EXPECT_LE(table.TotalWidth, kMaxExtent);
        for (int c = 0; c < table.ColumnCount; ++c)
            EXPECT_GE(table.ColumnWidths[static_cast<std::size_t>(c)], 0) << c;
        EXPECT_GT(height, 0);

        const int found = root.SearchFrom(0, "tail", false);
        ASSERT_GE(found, 0);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(root.PointOfPosition(canvas, found, x, y));
        EXPECT_GE(x, 0);
        EXPECT_LE(x, kMaxExtent);
    }
}

}  // namespace
}  // namespace htmldoc
