// Fonts sized from the document's default size, metrics that follow font changes, and the
// search for the run at a position.
#include <gtest/gtest.h>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/fonts.h"
#include "htmldoc/symbols.h"

namespace htmldoc {
namespace {

// Fixture whose canvas and root defaults are shared by every run it builds; tests change
// root.BaseFontSize before sizing fonts, so set it before calling Run.
class FontsTest : public ::testing::Test {
  protected:
    // Builds a run starting at character position start, with a font sized from root at htmlSize
    // and a link to url with an empty frame name.
    std::unique_ptr<TFontObj> Run(int start, int htmlSize = 12, std::string url = {}) {
        TMyFont font;
        font.SetHtmlSize(root, htmlSize);
        auto run = std::make_unique<TFontObj>(std::move(font), start, canvas);
        run->SetLinkTarget({std::move(url), ""});
        return run;
    }
    // Default-sized runs at the given starts, which should ascend because the run searches below
    // read them as sorted positions.
    TFontList List(std::initializer_list<int> starts) {
        TFontList list;
        for (int s : starts)
            list.Add(std::move(*Run(s)));
        return list;
    }

    FakeCanvas canvas;
    FontDefaults root;
};

TEST_F(FontsTest, SizesScaleWithTheDefaultSize) {
    // Every case equals html × base / 12 rounded to nearest, halves up: base 9, html 14 gives 10.5
    // and expects 11; base 10, html 8 gives 6.67 and expects 7.
    struct Case {
        int base, html, points;
    } cases[] = {
        {10, 12, 10}, {10, 18, 15}, {12, 8, 8},  {12, 36, 36}, {10, 8, 7},
        {10, 7, 6},   {10, 30, 25}, {9, 14, 11}, {9, 10, 8},   {16, 24, 32},
    };
    for (const Case& c : cases) {
        root.BaseFontSize = c.base;
        TMyFont font;
        font.SetHtmlSize(root, c.html);
        EXPECT_EQ(font.Size(), c.points) << c.base << " " << c.html;
        // HtmlSize keeps the requested size, not the scaled points.
        EXPECT_EQ(font.HtmlSize, c.html);
    }
}

TEST_F(FontsTest, EveryHtmlSizeAndItsScriptSize) {
    // FONT SIZE=1..7, proportional and fixed pitch: points at default sizes 12 and 10, and the
    // size of a sub- or superscript run in that font.
    struct Row {
        // Script sizes equal three quarters of the html size, rounded halves up: 14 gives 10.5, so
        // 11; 30 gives 22.5, so 23.
        int html, at12, at10, script;
    } proportional[] = {{8, 8, 7, 6},     {10, 10, 8, 8},   {12, 12, 10, 9}, {14, 14, 12, 11},
                        {18, 18, 15, 14}, {24, 24, 20, 18}, {36, 36, 30, 27}},
      fixed[] = {{7, 7, 6, 5},     {8, 8, 7, 6},     {10, 10, 8, 8},  {12, 12, 10, 9},
                 {15, 15, 13, 11}, {20, 20, 17, 15}, {30, 30, 25, 23}};
    // Ties both tables to the library's size constants, so the loop below covers every FONT SIZE
    // value.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(proportional[i].html, kProportionalFontSizes[i]);
        EXPECT_EQ(fixed[i].html, kFixedFontSizes[i]);
    }
    // Each table decays to a pointer to its first row; both hold exactly 7 rows.
    for (const auto* table : {proportional, fixed}) {
        for (int i = 0; i < 7; ++i) {
            const Row& r = table[i];
            TMyFont font;
            // The same font is resized twice, so SetHtmlSize must read root.BaseFontSize on every
            // call.
            root.BaseFontSize = 12;
            font.SetHtmlSize(root, r.html);
            EXPECT_EQ(font.Size(), r.at12) << r.html;
            root.BaseFontSize = 10;
            font.SetHtmlSize(root, r.html);
            EXPECT_EQ(font.Size(), r.at10) << r.html;
            EXPECT_EQ(SubSuperscriptSize(r.html), r.script) << r.html;
        }
    }
}

TEST_F(FontsTest, RunMetricsFollowEveryChangeOfTheFontButCopiesKeepTheirs) {
    auto run = Run(0);
    // Metrics at html size 12 on the fake canvas; they are re-read each time SetFont is called on
    // this run.
    EXPECT_EQ(run->CellHeight(), 16);
    EXPECT_EQ(run->LineHeight(), 17);
    EXPECT_EQ(run->FontDescent(), 4);
    EXPECT_EQ(run->ItalicOverhang(), 0);

    TMyFont font = run->RunFont();
    font.SetStyle(fsItalic | fsBold);
    run->SetFont(font);
    EXPECT_EQ(run->ItalicOverhang(), 2);
    font.SetHtmlSize(root, 18);
    run->SetFont(font);
    EXPECT_EQ(run->CellHeight(), 24);
    int descent = 0;
    // LineMetrics returns the line height and passes the descent back through its argument.
    EXPECT_EQ(run->LineMetrics(descent), 25);
    EXPECT_EQ(descent, 6);

    run->Script = 2;
    run->SetLinkTarget({"a.htm", "main"});
    // The copy keeps the metrics, script, link target and style it had when copied.
    TFontObj copy(*run);
    EXPECT_EQ(copy.CellHeight(), 24);
    EXPECT_EQ(copy.Script, 2);
    EXPECT_EQ(copy.LinkTarget(), (TUrlTarget{"a.htm", "main"}));
    EXPECT_EQ(copy.RunFont().Style(), fsItalic | fsBold);
    // Unlike the source run, a copy's SetFont changes its font but leaves its cell height at 24.
    font.SetHtmlSize(root, 8);
    copy.SetFont(font);
    EXPECT_EQ(copy.RunFont().Size(), 8);
    EXPECT_EQ(copy.CellHeight(), 24);  // not followed
    EXPECT_EQ(run->CellHeight(), 24);  // the source is untouched
}

// Assign must carry the fixed-pitch flag and HtmlSize, not just the name and point size.
TEST_F(FontsTest, AssignCopiesTheRelativeSizeAndFixedPitch) {
    TMyFont a;
    a.UsesFixedPitch = true;
    a.SetHtmlSize(root, 10);
    a.SetName("Courier New");
    TMyFont b;
    b.Assign(a);
    EXPECT_TRUE(b.UsesFixedPitch);
    EXPECT_EQ(b.HtmlSize, 10);
    EXPECT_EQ(b.Size(), 10);
    EXPECT_EQ(b.Name(), "Courier New");
}

TEST_F(FontsTest, DefaultsGiveLinkRunsTheLinkColourAndRescale) {
    TFontList list;
    list.Add(std::move(*Run(0, 12)));
    list.Add(std::move(*Run(5, 18, "x.htm")));
    TMyFont fixed = list.back().RunFont();
    fixed.UsesFixedPitch = true;
    list.back().SetFont(fixed);
    list.Add(std::move(*Run(9, 12)));
    // Root defaults change after the runs exist; ApplyDefaults alone must push them into the runs.
    root.BaseFontSize = 10;
    root.DefaultLinkColor = 0x00800080;
    root.DefaultTextColor = 0x00008000;
    root.DefaultFixedFontName = "Mono";
    root.DefaultCharset = 2;
    list.ApplyDefaults(root);
    EXPECT_EQ(list[0].RunFont().FontColor(), 0x02008000u);
    EXPECT_EQ(list[1].RunFont().FontColor(), 0x02800080u);
    EXPECT_EQ(list[2].RunFont().FontColor(), 0x02008000u);
    EXPECT_EQ(list[1].RunFont().Name(), "Mono");
    // Only the fixed-pitch run takes the fixed font name; the others keep the proportional face.
    EXPECT_EQ(list[0].RunFont().Name(), "Times New Roman");
    // Html size 18 at default size 10 gives 18 × 10 / 12 = 15 points.
    EXPECT_EQ(list[1].RunFont().Size(), 15);
    EXPECT_EQ(list[1].RunFont().Charset(), 2);
    EXPECT_EQ(list[1].CellHeight(), 20);  // 15 points at 96 dpi, metrics re-read
}

TEST_F(FontsTest, RunSearchFindsTheRunHoldingAPosition) {
    TFontList list = List({0, 5, 9});
    // runLength runs to the next start, or for the last run to the limit 20: position 9 gives 11,
    // position 3 gives 5 − 3 = 2, and 25 past the limit gives −5.
    struct Case {
        int position, index, runLength;
    } cases[] = {
        {0, 0, 5}, {3, 0, 2}, {4, 0, 1}, {5, 1, 4}, {8, 1, 1}, {9, 2, 11}, {19, 2, 1}, {25, 2, -5},
    };
    for (const Case& c : cases) {
        int index = -1;
        // ASSERT stops the case before the index is checked against the wrong run.
        ASSERT_EQ(list.RunAt(c.position, index), &list[c.index]) << c.position;
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(list.RunLengthAt(c.position, 20), c.runLength) << c.position;
    }
    TMyFont italic = list[1].RunFont();
    italic.SetStyle(fsItalic);
    list[1].SetFont(italic);
    int overhang = -1;
    // Position 6 lies in run 1 (5 to 8), whose italic font reports an overhang of 2 through the
    // argument.
    EXPECT_EQ(list.FontAt(6, overhang), &list[1].RunFont());
    EXPECT_EQ(overhang, 2);
    EXPECT_EQ(list.FontAt(2, overhang), &list[0].RunFont());
    EXPECT_EQ(overhang, 0);
}

// A document holds a run or more per paragraph: runs in one font and link share it, and a list
// holds its first run itself and moves every run along as it grows.
TEST_F(FontsTest, RunsInOneFontShareItAndListsKeepTheirRunsAsTheyGrowAndMove) {
    TMyFont bold;
    bold.SetStyle(fsBold);
    TFontObj a(bold, 0, canvas), b(bold, 3, canvas), plain(TMyFont{}, 0, canvas);
    // Runs built from equal fonts hold the same font object, compared by address.
    EXPECT_EQ(&a.RunFont(), &b.RunFont());
    EXPECT_NE(&a.RunFont(), &plain.RunFont());
    // Giving b a link target moves it to a font of its own, while a keeps the bold style and no
    // link.
    b.SetLinkTarget({"b.htm", ""});
    EXPECT_NE(&a.RunFont(), &b.RunFont());
    EXPECT_EQ(a.RunFont().Style(), fsBold);
    EXPECT_TRUE(a.LinkTarget().Url.empty());

    TFontList list;
    for (int start = 0; start < 40; start += 4) {
        // Starts 0, 4, …, 36: odd indexes get the bold font, and index 2 (start 8) gets the link.
        TFontObj& run = list.emplace_back(start % 8 ? bold : TMyFont{}, start, canvas);
        if (start == 8) run.SetLinkTarget({"c.htm", ""});
    }
    // Moving the list leaves the source empty.
    TFontList moved(std::move(list));
    EXPECT_TRUE(list.empty());
    TFontList one;
    one.Add(TFontObj(bold, 0, canvas));
    // Move assignment replaces the single run one held with the ten moved runs.
    one = std::move(moved);
    ASSERT_EQ(one.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(one[i].RunStart, 4 * i);
        EXPECT_EQ(one[i].RunFont().Style(), i % 2 ? fsBold : 0u) << i;
        EXPECT_EQ(one[i].LinkTarget().Url, i == 2 ? "c.htm" : "") << i;
    }
}

TEST_F(FontsTest, ListCopyIsDeep) {
    TFontList list = List({0, 4});
    list[1].SetLinkTarget({"a", ""});
    TFontList copy(list);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(&copy[1], &list[1]);
    EXPECT_EQ(copy[1].RunStart, 4);
    EXPECT_EQ(copy[1].LinkTarget().Url, "a");
    // Resizing the copy's run must leave the source run at 12 points.
    TMyFont large = copy[1].RunFont();
    large.SetSize(30);
    copy[1].SetFont(large);
    EXPECT_EQ(list[1].RunFont().Size(), 12);
    TFontList empty;
    // overhang starts at 5 so the test shows FontAt clears it to 0 when the list is empty.
    int index = 0, overhang = 5;
    EXPECT_EQ(empty.RunAt(0, index), nullptr);
    EXPECT_EQ(empty.FontAt(0, overhang), nullptr);
    EXPECT_EQ(overhang, 0);
}

}  // namespace
}  // namespace htmldoc
