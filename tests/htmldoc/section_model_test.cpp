// The document root: sections stacked by the cell, positions assigned in document order, a
// section that fails its layout dropped, the height of the first sections, anchors that go
// with their sections, and print copies.
#include <gtest/gtest.h>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/simple_sections.h"

namespace htmldoc {
namespace {

class FailingSection : public TSectionBase {
  public:
    int ComputeLayout(Canvas&, int, IndentManager&, int&, int&) override {
        throw EProcessError("Table has too many Columns");
    }
};

class RecordingHost : public NullDocumentHost {
  public:
    void ShowErrorMessage(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

class SectionModelTest : public ::testing::Test {
  protected:
    std::unique_ptr<TSection> Text(const std::string& text) {
        TMyFont font;
        font.SetHtmlSize(root.Defaults, 12);
        auto s = std::make_unique<TSection>(0, font, nullptr, 1, style, canvas);
        s->AppendText(text);
        return s;
    }

    FakeCanvas canvas;
    RecordingHost host;
    TSectionList root{canvas, &host};
    TextStyleState style;
};

TEST_F(SectionModelTest, SectionsStackAndTakeConsecutivePositions) {
    root.AddSection(Text("aaaa bbbb cccc"));
    root.AddSection(std::make_unique<TParagraphSpace>());
    root.AddSection(Text("dd"));
    int maxWidth = 0;
    const int h = root.LayoutDocument(canvas, 0, 80, maxWidth);
    // Two lines of 17 pixels, a 14-pixel space, one line.
    EXPECT_EQ(h, 17 + 17 + 14 + 17);
    EXPECT_EQ(root[0]->FirstPos, 0);
    EXPECT_EQ(root[0]->CharCount, 14);
    EXPECT_EQ(root[2]->FirstPos, 14);
    EXPECT_EQ(root.CharCount, 16);
    int top = 0;
    int index = 0;
    EXPECT_EQ(root.SectionAtY(48, top, index), root[2].get());
    EXPECT_EQ(top, 48);
    EXPECT_EQ(root.SectionAtY(65, top, index), nullptr);
}

TEST_F(SectionModelTest, ASectionThatCannotBeLaidOutIsReportedAndDropped) {
    root.AddSection(Text("aa"));
    root.AddSection(std::make_unique<FailingSection>());
    root.AddSection(Text("bb"));
    int maxWidth = 0;
    EXPECT_EQ(root.LayoutDocument(canvas, 0, 200, maxWidth), 34);
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[1]->FirstPos, 2);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Table has too many Columns"});
}

TEST_F(SectionModelTest, HeightOfFirstSectionsNeverCountsTheLast) {
    for (int i = 0; i < 3; ++i)
        root.AddSection(std::make_unique<TParagraphSpace>());
    struct Case {
        int n, height;
    } cases[] = {{-1, 0}, {0, 0}, {1, 14}, {2, 28}, {3, 28}, {9, 28}};
    for (const Case& c : cases)
        EXPECT_EQ(root.HeightOfFirstSections(c.n), c.height) << c.n;
}

TEST_F(SectionModelTest, AnchorsGoWithTheirSections) {
    root.AddSection(Text("aa"));
    root.NameList.Add("TOP", root[0].get());
    EXPECT_EQ(root.NameList.Find("TOP"), root[0].get());
    root.ClearDocument();
    EXPECT_EQ(root.NameList.Find("TOP"), nullptr);
    root.AddSection(Text("bb"));
    root.NameList.Add("B", root[0].get());
    root.erase(root.begin());
    EXPECT_TRUE(root.NameList.Entries().empty());
}

TEST_F(SectionModelTest, AppendedTextFoldsLeadingBlanksAndStopsPast20000Characters) {
    auto s = Text("");
    s->AppendText(" a");  // empty section: the blank goes
    s->AppendText(" ");
    s->AppendText(" b");  // after a blank: it goes
    EXPECT_EQ(s->TextBuffer, "a b");
    auto big = Text(std::string(20000, 'x'));
    big->AppendText("yy");  // exactly 20000 still takes one more piece
    big->AppendText("z");
    EXPECT_EQ(big->Length(), 20002);
}

TEST_F(SectionModelTest, SectionsGrowingInTheRootsTextBufferKeepTheirOwnText) {
    // The builder's sections grow their text in a buffer of the root: one after another, or
    // two at a time (a paragraph that goes on past a table's cells), each keeping its own text
    // once it is added, while the next one takes the buffer over.
    auto open = [&] {
        auto s = Text("");
        s->RootList = &root;
        return s;
    };
    auto outer = open();
    auto inner = open();
    std::string outerText;
    std::string innerText;
    std::vector<std::string> added;
    for (int i = 0; i < 300; ++i) {
        const std::string word = "w" + std::to_string(i) + " ";
        outer->AppendText(word);
        outerText += word;
        inner->AppendText(word + word);
        innerText += word + word;
        if (i % 70 == 69) {  // the inner section ends and another starts
            added.push_back(innerText);
            root.AddSection(std::move(inner));
            inner = open();
            innerText.clear();
        }
    }
    added.push_back(innerText);
    root.AddSection(std::move(inner));
    added.push_back(outerText);
    root.AddSection(std::move(outer));
    ASSERT_EQ(root.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(static_cast<TSection&>(*root[i]).TextBuffer, added[i]) << i;
}

// A section 10 pixels high that notes where it is drawn; one may paint further down than it
// reaches in the flow (as a float does).
class BandSection : public TSectionBase {
  public:
    BandSection(int index, int paintHeight, std::vector<std::pair<int, int>>& drawn)
        : index_(index), paintHeight_(paintHeight), drawn_(drawn) {
        ContentHeight = 10;
    }
    int ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                      int& pos) override {
        const int h = TSectionBase::ComputeLayout(canvas, y, indents, maxWidth, pos);
        PaintHeight = paintHeight_;
        return h;
    }
    int DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x,
                    int y) override {
        drawn_.emplace_back(index_, y);
        return TSectionBase::DrawSection(canvas, clip, indents, x, y);
    }

  private:
    int index_;
    int paintHeight_;
    std::vector<std::pair<int, int>>& drawn_;
};

TEST_F(SectionModelTest, DrawingVisitsOnlyTheSectionsThatReachTheClip) {
    // 1,000 sections at document y 5 + 10 i; section 500 paints 100 pixels down.
    std::vector<std::pair<int, int>> drawn;
    for (int i = 0; i < 1000; ++i)
        root.AddSection(std::make_unique<BandSection>(i, i == 500 ? 100 : 10, drawn));
    int maxWidth = 0;
    ASSERT_EQ(root.LayoutDocument(canvas, 5, 100, maxWidth), 10000);
    struct Case {
        int viewTop, clipTop, clipBottom;
        std::vector<int> sections;
    } cases[] = {
        {0, 0, 30, {0, 1, 2}},    // the third starts at 25, inside
        {0, 0, 25, {0, 1}},       // ...and at the clip's bottom, outside
        {95, 0, 20, {8, 9, 10}},  // the 8th ends at 95, the clip's top: still drawn
        // The tall band of 500 reaches down to 5105 (those after it are asked, and draw
        // nothing above the clip).
        {5050, 0, 20, {500, 501, 502, 503, 504, 505, 506}},
        {9990, 0, 600, {998, 999}},
        {20000, 0, 600, {}},
        {0, 9000, 8000, {}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        root.SetViewTop(c.viewTop);
        EXPECT_EQ(root.DrawContents(canvas, Rect{0, c.clipTop, 100, c.clipBottom}, 100, 0, 5),
                  10005)
            << c.viewTop;
        std::vector<int> sections;
        for (const auto& [index, y] : drawn) {
            sections.push_back(index);
            EXPECT_EQ(y, 5 + 10 * index);
        }
        EXPECT_EQ(sections, c.sections) << c.viewTop << " " << c.clipTop << "-" << c.clipBottom;
    }
}

// A document counts itself against the window's budget as laid out (a narrow layout has more
// lines), shares the budget with the other documents given it, and gives it all back when
// cleared.
TEST_F(SectionModelTest, TheDocumentCountsItsLayoutInTheSharedBudget) {
    auto budget = std::make_shared<MemoryBudget>();
    root.SetBudget(budget);
    TSectionList other(canvas);
    other.SetBudget(budget);
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "ab ";
    for (int i = 0; i < 50; ++i)
        root.AddSection(Text(words));
    other.AddSection(Text("one line"));
    int maxWidth = 0;
    root.LayoutDocument(canvas, 0, 2000, maxWidth);
    other.LayoutDocument(canvas, 0, 2000, maxWidth);
    const std::size_t wide = root.DocumentBytes();
    EXPECT_GT(wide, 50 * 600u);
    EXPECT_EQ(budget->Used(), wide + other.DocumentBytes());
    root.LayoutDocument(canvas, 0, 40, maxWidth);
    EXPECT_GT(root.DocumentBytes(), wide + 50 * 40 * sizeof(LineRec));
    EXPECT_EQ(budget->Used(), root.DocumentBytes() + other.DocumentBytes());
    root.ClearDocument();
    EXPECT_EQ(budget->Used(), other.DocumentBytes());
}

TEST_F(SectionModelTest, ThePrintCopyKeepsTheTextAndSettings) {
    root.AddSection(Text("aaaa bbbb cccc"));
    root.ImagesShown = false;
    root.Defaults.BaseFontSize = 10;
    TSectionList copy(root);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(static_cast<TSection&>(*copy[0]).TextBuffer, "aaaa bbbb cccc");
    EXPECT_EQ(copy[0]->RootList, &copy);
    EXPECT_FALSE(copy.ImagesShown);
    EXPECT_FALSE(copy.AllControls.has_value());
    EXPECT_EQ(copy.Defaults.BaseFontSize, 10);
}

}  // namespace
}  // namespace htmldoc
