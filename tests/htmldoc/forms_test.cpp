// Forms: controls sized from "A" and the host's style, given fake widgets while they are drawn,
// reset, submitted in order, grouped, submitted by Enter, reached by Tab and printed as
// likenesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/form_controls.h"
#include "htmldoc/image_object.h"
#include "htmldoc/text_section.h"

namespace htmldoc {
namespace {

// A widget that keeps what it is given and answers it back.
class FakeWidget : public ControlWidget {
  public:
    FakeWidget(ControlWidgetKind kind, int& live) : Kind(kind), Live(live) { ++Live; }
    ~FakeWidget() override { --Live; }
    ControlWidgetKind Kind;
    int& Live;
    bool ReadOnly = false;
    int W = 50, H = 21, L = 0, T = -400;
    bool Visible = true;
    bool Focused = false;
    std::string TextValue;
    std::vector<std::string> LineValues;
    bool CheckedValue = false;
    std::vector<std::string> Items;
    std::set<int> Selected;
    int Index = -1;
    int TopItem = 0;
    int MaxLength = 0;
    bool Multi = false;
    bool Wrap = false;
    FontSpec Font;

    int Width() const override { return W; }
    int Height() const override { return H; }
    void SetSize(int w, int h) override { W = w, H = h; }
    void MoveTo(int l, int t) override { L = l, T = t; }
    int Left() const override { return L; }
    int Top() const override { return T; }
    void SetVisible(bool v) override { Visible = v; }
    bool HasFocus() const override { return Focused; }
    void TakeFocus() override {
        Focused = true;
        if (OnEnter) OnEnter();
    }
    void SetReadOnly(bool r) override { ReadOnly = r; }
    void SetBackground(Color) override {}
    void Repaint() override {}
    void SetFont(const FontSpec& f) override { Font = f; }
    void SetText(const std::string& t) override { TextValue = t; }
    std::string Text() const override { return TextValue; }
    void SetMaxLength(int n) override { MaxLength = n; }
    void SetLines(const std::vector<std::string>& l) override { LineValues = l; }
    std::vector<std::string> Lines() const override { return LineValues; }
    void SetWordWrap(bool w) override { Wrap = w; }
    void SetChecked(bool c) override { CheckedValue = c; }
    bool Checked() const override { return CheckedValue; }
    void SetMultiSelect(bool m) override { Multi = m; }
    void SetItems(const std::vector<std::string>& i) override {
        Items = i;
        Selected.clear();
        Index = -1;
    }
    int ItemCount() const override { return static_cast<int>(Items.size()); }
    std::string ItemText(int i) const override { return Items.at(static_cast<std::size_t>(i)); }
    void SetItemSelected(int i, bool s) override {
        if (s)
            Selected.insert(i);
        else
            Selected.erase(i);
    }
    bool ItemSelected(int i) const override { return Selected.count(i) > 0; }
    void SetItemIndex(int i) override { Index = i; }
    int ItemIndex() const override { return Index; }
    void SetTopIndex(int i) override { TopItem = i; }
    int TopIndex() const override { return TopItem; }

    // What a user does: a click (a check box toggles, a radio button checks itself), typing,
    // choosing an item, editing the lines.
    void Click() {
        const bool before = CheckedValue;
        if (Kind == ControlWidgetKind::CheckBox) CheckedValue = !CheckedValue;
        if (Kind == ControlWidgetKind::RadioButton) CheckedValue = true;
        if (CheckedValue != before && OnChange) OnChange();
        if (OnClick) OnClick();
    }
    void Type(const std::string& text) {
        Change([&] { TextValue = text; });
    }
    void Choose(int index) {
        Change([&] { Index = index; });
    }
    void Edit(const std::vector<std::string>& lines) {
        Change([&] { LineValues = lines; });
    }

  private:
    template <typename F>
    void Change(F change) {
        change();
        if (OnChange) OnChange();
    }
};

// Widgets sized as a style would: check boxes 15 x 15, radio buttons 15 x 16, combo boxes 30
// wider than their text and 22 high, a frame of 2 around lists and memos and 16 for a bar.
class FakeHost : public NullDocumentHost {
  public:
    std::unique_ptr<ControlWidget> CreateWidget(ControlWidgetKind kind) override {
        return std::make_unique<FakeWidget>(kind, Live);
    }
    WidgetSize SizeWidget(const WidgetSizeRequest& r) override {
        using Kind = ControlWidgetKind;
        switch (r.Kind) {
            case Kind::CheckBox:
                return {15, 15};
            case Kind::RadioButton:
                return {15, 16};
            case Kind::ComboBox:
                return {r.ClientWidth + 30, 22};
            case Kind::ListBox:
            case Kind::Memo:
                return {r.ClientWidth + 4 + (r.VerticalBar ? 16 : 0),
                        r.ClientHeight + 4 + (r.HorizontalBar ? 16 : 0)};
            default:
                return {r.ClientWidth, r.ClientHeight};
        }
    }
    bool FocusInDocumentControl() override { return false; }
    int Live = 0;  // widgets in existence
};

struct Submission {
    std::string Action, Target, EncType, Method;
    std::vector<std::string> Results;
};

class FormsTest : public ::testing::Test {
  protected:
    FormsTest() {
        root.Events.OnFormSubmit = [this](const std::string& action, const std::string& target,
                                          const std::string& encType, const std::string& method,
                                          std::vector<std::string> results) {
            submissions.push_back({action, target, encType, method, std::move(results)});
        };
        root.Events.OnObjectClick = [this](void*, const std::string& onClick) {
            clicks.push_back(onClick);
        };
    }
    void Parse(const std::string& html) {
        root.ClearDocument();
        submissions.clear();
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
        ReadDocumentBuffer(root, html, handlers, info);
    }
    TFormControlObj& Control(std::size_t index, std::size_t form = 0) {
        return *root.Forms.at(form)->Controls.at(index);
    }
    FakeWidget& Widget(std::size_t index, std::size_t form = 0) {
        return dynamic_cast<FakeWidget&>(*Control(index, form).WindowControl);
    }
    std::vector<std::string> LastResults() {
        return submissions.empty() ? std::vector<std::string>{"(none)"}
                                   : submissions.back().Results;
    }
    int Layout() {
        int widest = 0;
        return root.LayoutDocument(canvas, 0, 800, widest);
    }
    // Lays the page out and draws the view from top to top + 600, as a paint does.
    void Show(int top = 0) {
        if (root.LayoutGeneration == 0) Layout();
        root.SetViewTop(top);
        root.DrawContents(canvas, {0, 0, 800, 600}, 800, 0, 0);
    }
    using Lines = std::vector<std::string>;

    FakeCanvas canvas;
    FakeHost host;
    TSectionList root{canvas, &host};
    ParseHandlers handlers;
    DocumentInfo info;
    std::vector<Submission> submissions;
    std::vector<std::string> clicks;
};

TEST_F(FormsTest, ASubmitButtonSendsEveryPairInOrderThenItsOwn) {
    Parse(
        "<FORM ACTION=find.htm METHOD=postal TARGET=main ENCTYPE=text/plain>"
        "<INPUT TYPE=hidden NAME=h VALUE=1><INPUT NAME=q VALUE=tables>"
        "<INPUT TYPE=checkbox NAME=c CHECKED><INPUT TYPE=checkbox NAME=off VALUE=x>"
        "<INPUT TYPE=radio NAME=r VALUE=one><INPUT TYPE=radio NAME=r VALUE=two CHECKED>"
        "<INPUT TYPE=submit NAME=go VALUE=Find ONCLICK=check()><INPUT TYPE=submit></FORM>");
    Show();
    Widget(1).Type("typed");  // values are sent as typed
    Widget(6).Click();
    ASSERT_EQ(submissions.size(), 1u);
    const Submission& s = submissions[0];
    EXPECT_EQ(s.Action, "find.htm");
    EXPECT_EQ(s.Target, "main");
    EXPECT_EQ(s.EncType, "text/plain");
    EXPECT_EQ(s.Method, "post");
    EXPECT_EQ(s.Results, (Lines{"h=1", "q=typed", "c=On", "r=two", "go=Find"}));
    EXPECT_EQ(clicks, Lines{"check()"});
    // A submit button without a name adds nothing; its caption is "Submit".
    Widget(7).Click();
    EXPECT_EQ(LastResults(), (Lines{"h=1", "q=typed", "c=On", "r=two"}));
    EXPECT_EQ(Widget(7).TextValue, "Submit");
}

TEST_F(FormsTest, AnImageControlSubmitsItsClickOnce) {
    Parse("<FORM><INPUT TYPE=image NAME=map SRC=m.gif><INPUT TYPE=image SRC=n.gif></FORM>");
    auto& named = dynamic_cast<TImageFormControlObj&>(Control(0));
    EXPECT_EQ(named.WindowControl, nullptr);
    named.SetPendingPoint(3, 4);
    named.SubmitClickPoint();
    EXPECT_EQ(LastResults(), (Lines{"map.x=3", "map.y=4"}));
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults(), Lines{});
    auto& unnamed = dynamic_cast<TImageFormControlObj&>(Control(1));
    unnamed.SetPendingPoint(7, 8);
    unnamed.SubmitClickPoint();
    EXPECT_EQ(LastResults(), (Lines{"x=7", "y=8"}));

    // The hit test on the drawn picture stores the point.
    Layout();
    root.DrawContents(canvas, {0, 0, 800, 600}, 800, 0, 0);
    auto& section = dynamic_cast<TSection&>(*root[0]);
    const TImageObj& image = *section.ImageObjects()[0];
    LinkHit hit;
    ASSERT_TRUE(root.UrlAtPoint(canvas, image.DrawnLeft + 5, image.DrawnDocY + 6, hit));
    EXPECT_EQ(hit.Control, &named);
    named.SubmitClickPoint();
    EXPECT_EQ(LastResults(), (Lines{"map.x=5", "map.y=6"}));
}

TEST_F(FormsTest, TextAreasSubmitALinePerPair) {
    Parse("<FORM><TEXTAREA NAME=t ROWS=2 COLS=8 WRAP=Soft>first\nsecond</TEXTAREA></FORM>");
    Show();
    auto& area = dynamic_cast<TTextAreaFormControlObj&>(Control(0));
    EXPECT_EQ(area.InitialLines, (Lines{"first", "second"}));
    EXPECT_EQ(Widget(0).LineValues, (Lines{"first", "second"}));
    EXPECT_TRUE(Widget(0).Wrap);
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults(), (Lines{"t=first", "t=second"}));
    root.Forms[0]->Submit("extra=1");
    EXPECT_EQ(LastResults(), (Lines{"t=first", "t=second", "extra=1"}));
}

TEST_F(FormsTest, SelectsBecomeComboOrListBoxes) {
    Parse(
        "<FORM><SELECT NAME=a><OPTION>One<OPTION VALUE=2 SELECTED>Two</SELECT>"
        "<SELECT NAME=b SIZE=1><OPTION>x</SELECT>"
        "<SELECT NAME=c SIZE=2><OPTION>p<OPTION VALUE=q>r</SELECT>"
        "<SELECT NAME=d MULTIPLE><OPTION SELECTED>m<OPTION>n<OPTION SELECTED VALUE=v>o"
        "</SELECT></FORM>");
    EXPECT_EQ(Control(0).Kind, FormControlKind::ComboBox);
    EXPECT_EQ(Control(1).Kind, FormControlKind::ComboBox);
    EXPECT_EQ(Control(2).Kind, FormControlKind::ListBox);
    EXPECT_EQ(Control(3).Kind, FormControlKind::ListBox);
    Show();
    EXPECT_EQ(Widget(0).Items, (Lines{"One", "Two"}));
    EXPECT_EQ(Widget(0).Index, 1);
    EXPECT_EQ(Widget(2).Index, 0);  // nothing selected: the first item
    EXPECT_TRUE(Widget(3).Multi);
    Widget(2).Choose(1);
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults(), (Lines{"a=2", "b=x", "c=q", "d=m", "d=v"}));
}

TEST_F(FormsTest, RadioGroupsIgnoreLetterCaseAndStayInTheirForm) {
    Parse(
        "<FORM><INPUT TYPE=radio NAME=Size CHECKED><INPUT TYPE=radio NAME=sIZE>"
        "<INPUT TYPE=radio NAME=other CHECKED><INPUT TYPE=radio></FORM>"
        "<FORM><INPUT TYPE=radio NAME=size CHECKED></FORM>");
    Show();
    Widget(1).Click();
    EXPECT_FALSE(Widget(0).CheckedValue);
    EXPECT_TRUE(Widget(1).CheckedValue);
    EXPECT_TRUE(Widget(2).CheckedValue);
    EXPECT_TRUE(Widget(0, 1).CheckedValue);
    // A radio button without a name forms no group.
    Widget(3).Click();
    EXPECT_TRUE(Widget(1).CheckedValue);
    EXPECT_TRUE(Widget(3).CheckedValue);
}

TEST_F(FormsTest, EnterSubmitsOnlyTheOnlyVisibleTextField) {
    Parse(
        "<FORM><INPUT NAME=q VALUE=a><INPUT TYPE=hidden NAME=h VALUE=b></FORM>"
        "<FORM><INPUT NAME=q><INPUT TYPE=submit></FORM>"
        "<FORM><TEXTAREA NAME=t>x</TEXTAREA></FORM>");
    Show();
    Widget(0).OnKeyDown(65);
    EXPECT_TRUE(submissions.empty());
    Widget(0).OnKeyDown(kEnterKey);
    EXPECT_EQ(LastResults(), (Lines{"q=a", "h=b"}));
    submissions.clear();
    Widget(0, 1).OnKeyDown(kEnterKey);
    Widget(0, 2).OnKeyDown(kEnterKey);
    EXPECT_TRUE(submissions.empty());
}

TEST_F(FormsTest, ResetRestoresEveryControl) {
    Parse(
        "<FORM><INPUT NAME=q VALUE=start MAXLENGTH=9><INPUT TYPE=password NAME=p>"
        "<INPUT TYPE=checkbox NAME=c CHECKED><SELECT NAME=s><OPTION>a<OPTION SELECTED>b"
        "</SELECT><TEXTAREA NAME=t>x</TEXTAREA><INPUT TYPE=reset ONCLICK=r></FORM>");
    Show();
    EXPECT_EQ(Widget(0).MaxLength, 9);
    EXPECT_EQ(Widget(1).Kind, ControlWidgetKind::Password);
    Widget(0).Type("changed");
    Widget(2).Click();
    Widget(3).Choose(0);
    Widget(4).Edit({"y", "z"});
    Widget(5).Click();
    EXPECT_EQ(Widget(5).TextValue, "Reset");
    EXPECT_TRUE(submissions.empty());
    EXPECT_EQ(Widget(0).TextValue, "start");
    EXPECT_TRUE(Widget(2).CheckedValue);
    EXPECT_EQ(Widget(3).Index, 1);
    EXPECT_EQ(Widget(4).LineValues, Lines{"x"});
    EXPECT_EQ(clicks, (Lines{"", "r"}));  // the check box's click, then the reset button's
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults(), (Lines{"q=start", "p=", "c=On", "s=b", "t=x"}));
}

TEST_F(FormsTest, ControlsAreSizedFromTheLetterAAndTheStyle) {
    Parse(
        "<FORM><INPUT SIZE=10><INPUT TYPE=submit VALUE=Go><SELECT><OPTION>long option"
        "<OPTION>b<OPTION>c</SELECT><SELECT SIZE=2><OPTION>a</SELECT>"
        "<TEXTAREA ROWS=3 COLS=4></TEXTAREA><INPUT TYPE=checkbox><INPUT TYPE=radio>"
        "<INPUT SIZE=2000000000></FORM>");
    Layout();
    const FontId fixed = canvas.createFont(FontSpec{"Courier New", 10});
    const int a = canvas.textWidth(fixed, "A");
    const int h = canvas.metrics(fixed).height;
    const FontId panel = canvas.createFont(FontSpec{"Arial", 8});
    EXPECT_EQ(Control(0).Width(), a * 10 + 5);
    EXPECT_EQ(Control(0).Height(), 20);
    EXPECT_EQ(Control(1).Width(), canvas.textWidth(panel, "Go") + 20);
    EXPECT_EQ(Control(1).Height(), canvas.metrics(panel).height + 8);
    // The combo box is as wide as its longest option in its own font, with the style's arrow.
    EXPECT_EQ(Control(2).Width(), a * 11 + 30);
    // A list box shows its SIZE, at least 3 characters wide, in the style's frame; a list
    // holding more items than it shows gets a scroll bar.
    EXPECT_EQ(Control(3).Width(), a * 3 + 15 + 4);
    EXPECT_EQ(Control(3).Height(), h * 2 + 4);
    EXPECT_EQ(Control(4).Width(), a * 4 + 5 + 4 + 16);  // a memo without WRAP has both bars
    EXPECT_EQ(Control(4).Height(), h * 3 + 5 + 4 + 16);
    EXPECT_EQ(Control(5).Width(), 15);  // the style's indicators
    EXPECT_EQ(Control(6).Height(), 16);
    EXPECT_EQ(Control(7).Width(), a * 500 + 5);  // a huge SIZE is held
    Show();
    EXPECT_EQ(Widget(2).W, Control(2).Width());  // a widget takes the control's size
    EXPECT_EQ(Widget(5).H, 15);
    // The edit's line is as tall as the edit.
    auto& section = dynamic_cast<TSection&>(*root[0]);
    EXPECT_GE(section.LineRecords[0].FullHeight(), 20);
}

TEST_F(FormsTest, ListBoxesWithoutSizeShowUpToEightRows) {
    std::string options;
    for (int i = 0; i < 12; ++i)
        options += "<OPTION>o";
    Parse("<FORM><SELECT MULTIPLE></SELECT><SELECT MULTIPLE>" + options + "</SELECT></FORM>");
    Layout();
    auto& empty = dynamic_cast<TListBoxFormControlObj&>(Control(0));
    auto& full = dynamic_cast<TListBoxFormControlObj&>(Control(1));
    EXPECT_EQ(empty.VisibleRows, 1);
    EXPECT_EQ(full.VisibleRows, 8);
}

// Only controls in view have widgets; a control keeps its state when its widget goes, and a
// widget made again shows it.
TEST_F(FormsTest, WidgetsLiveOnlyWhileTheirControlsAreInView) {
    std::string page = "<FORM>";
    for (int i = 0; i < 2000; ++i)
        page += "<P><INPUT TYPE=checkbox NAME=c" + std::to_string(i) + "> <INPUT NAME=t>";
    Parse(page + "</FORM>");
    EXPECT_EQ(host.Live, 0);  // loading makes none
    Show();
    const int shown = host.Live;
    EXPECT_GT(shown, 4);
    EXPECT_LT(shown, 100);
    Widget(0).Click();
    Widget(1).Type("kept");
    const int far = Control(3000).DocY;
    Show(far);
    EXPECT_EQ(Control(0).WindowControl, nullptr);
    EXPECT_NE(Control(3000).WindowControl, nullptr);
    EXPECT_LT(host.Live, shown + 4);
    Show(0);
    EXPECT_TRUE(Widget(0).CheckedValue);
    EXPECT_EQ(Widget(1).TextValue, "kept");
    EXPECT_EQ(Control(3000).WindowControl, nullptr);
    Widget(2).Click();
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults()[0], "c0=On");
    EXPECT_EQ(LastResults()[1], "t=kept");
    EXPECT_EQ(LastResults()[2], "c1=On");
    EXPECT_EQ(LastResults()[3], "t=");
}

// Tab goes to the next control of the page (Shift+Tab to the one before) even when it has no
// widget yet; the viewer is asked to scroll to it, and a focused widget stays when its line
// scrolls away.
TEST_F(FormsTest, TabReachesControlsOutOfView) {
    std::string page = "<FORM><INPUT NAME=a>";
    for (int i = 0; i < 100; ++i)
        page += "<P>line";
    Parse(page + "<INPUT TYPE=checkbox NAME=b><TEXTAREA NAME=m></TEXTAREA></FORM>");
    int enteredAt = -1;
    root.Events.OnControlEnter = [&](int y) { enteredAt = y; };
    Show();
    ASSERT_EQ(Control(1).WindowControl, nullptr);
    EXPECT_FALSE(Widget(0).OnTab(false));  // nothing before the first control
    ASSERT_TRUE(Widget(0).OnTab(true));
    Widget(0).Focused = false;
    EXPECT_TRUE(Widget(1).Focused);
    EXPECT_EQ(Widget(1).L, -4000);  // off the window until the view comes to it
    EXPECT_EQ(enteredAt, Control(1).DocY);
    EXPECT_GT(enteredAt, 600);
    Show(0);  // the viewer has not scrolled yet: the focused widget stays
    ASSERT_NE(Control(1).WindowControl, nullptr);
    ASSERT_TRUE(Widget(1).OnTab(true));
    EXPECT_TRUE(Widget(2).Focused);
    // A memo's Tab goes on as well; past the last control the window takes it.
    ASSERT_TRUE(Widget(2).OnTab);
    EXPECT_FALSE(Widget(2).OnTab(true));
    Widget(1).Focused = false;
    ASSERT_TRUE(Widget(2).OnTab(false));
    EXPECT_TRUE(Widget(1).Focused);
    EXPECT_TRUE(Widget(1).OnTab(false));
    EXPECT_TRUE(Widget(0).Focused);
}

// A value longer than a widget takes is shown cut and read-only; the control submits it
// whole.
TEST_F(FormsTest, LongValuesAreCutInTheWidgetOnly) {
    const std::string line(200000, 'x');
    Parse("<FORM><INPUT NAME=q VALUE=\"" + line + "\"><TEXTAREA NAME=t>" + line +
          "</TEXTAREA><INPUT NAME=s VALUE=short><INPUT TYPE=submit VALUE=\"" + line + "\"></FORM>");
    Show();
    EXPECT_EQ(Widget(0).TextValue.size(), kMaxWidgetLine);
    EXPECT_TRUE(Widget(0).ReadOnly);
    ASSERT_EQ(Widget(1).LineValues.size(), 1u);
    EXPECT_EQ(Widget(1).LineValues[0].size(), kMaxWidgetLine);
    EXPECT_TRUE(Widget(1).ReadOnly);
    EXPECT_FALSE(Widget(2).ReadOnly);
    // A printed likeness shows as much as the widget does, on every printed page.
    FakeCanvas printer(DeviceInfo{600, true, false});
    for (const int i : {0, 1, 3})
        Control(i).DrawOnCanvas(printer, 10, 10);
    for (const DrawRecord& r : printer.records()) {
        if (r.kind == DrawRecord::Kind::Text) {
            EXPECT_LE(r.text.size(), kMaxWidgetLine);
        }
    }
    root.Forms[0]->Submit();
    EXPECT_EQ(LastResults(), (Lines{"q=" + line, "t=" + line, "s=short"}));
}

TEST_F(FormsTest, PrintedControlsAreLikenesses) {
    Parse(
        "<FORM><INPUT TYPE=password VALUE=secret><INPUT TYPE=checkbox CHECKED>"
        "<INPUT TYPE=radio CHECKED><SELECT><OPTION>pick</SELECT><INPUT TYPE=submit VALUE=Go>"
        "<TEXTAREA ROWS=1>one\ntwo</TEXTAREA></FORM>");
    Show();
    FakeCanvas printer(DeviceInfo{600, true, false});
    auto texts = [&] {
        Lines out;
        for (const DrawRecord& r : printer.records())
            if (r.kind == DrawRecord::Kind::Text) out.push_back(r.text);
        return out;
    };
    Control(0).DrawOnCanvas(printer, 10, 10);
    EXPECT_EQ(texts(), Lines{"******"});
    printer.clearRecords();
    Control(1).DrawOnCanvas(printer, 10, 10);
    const DrawRecord& tick = printer.records().back();
    ASSERT_EQ(tick.kind, DrawRecord::Kind::Polyline);
    EXPECT_EQ(tick.points, (std::vector<Point>{{13, 17}, {15, 19}, {19, 15}}));  // 15 high
    printer.clearRecords();
    Control(2).DrawOnCanvas(printer, 10, 10);
    int arcs = 0;
    for (const DrawRecord& r : printer.records()) {
        if (r.kind == DrawRecord::Kind::Arc) ++arcs;
        // A radio button is its circle alone: no square around it on the page.
        EXPECT_TRUE(r.kind == DrawRecord::Kind::Arc || r.kind == DrawRecord::Kind::Ellipse)
            << static_cast<int>(r.kind);
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(printer.records().back().kind, DrawRecord::Kind::Ellipse);  // the dot
    printer.clearRecords();
    Control(3).DrawOnCanvas(printer, 10, 10);
    Control(4).DrawOnCanvas(printer, 10, 10);
    Control(5).DrawOnCanvas(printer, 10, 10);
    EXPECT_EQ(texts(), (Lines{"pick", "Go", "one"}));  // the text area shows ROWS lines

    // A print copy of the document draws the likenesses instead of moving the widgets.
    TSectionList copy(root);
    copy.PrintMode = true;
    int widest = 0;
    copy.LayoutDocument(printer, 0, 800, widest);
    printer.clearRecords();
    const int before = Widget(0).L;
    copy.DrawContents(printer, {0, 0, 800, 2000}, 800, 0, 0);
    EXPECT_EQ(Widget(0).L, before);
    const Lines printed = texts();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "pick"), printed.end());
}

// The text of a printed edit, list, combo box or text area keeps 4 pixels inside the control
// on every side, so a list box's rows and a combo box's item are not cut off at the bottom.
TEST_F(FormsTest, PrintedTextKeepsFourPixelsInsideTheControl) {
    Parse(
        "<FORM><INPUT VALUE=v><SELECT SIZE=2><OPTION>a<OPTION>b</SELECT>"
        "<SELECT><OPTION>c</SELECT><TEXTAREA ROWS=2>d</TEXTAREA></FORM>");
    Layout();
    FakeCanvas printer(DeviceInfo{600, true, false});
    for (std::size_t i = 0; i < 4; ++i) {
        printer.clearRecords();
        Control(i).DrawOnCanvas(printer, 10, 20);
        const int w = Control(i).Width();
        const int h = Control(i).Height();
        const int top = i == 0 ? 20 : 24;  // an edit's line is centred, its clip full height
        const int bottom = i == 0 ? 20 + h : 20 + h - 4;
        for (const DrawRecord& r : printer.records()) {
            if (r.kind == DrawRecord::Kind::Text) {
                EXPECT_EQ(r.textOptions.clip,
                          std::optional<Rect>(Rect{14, top, 10 + w - 4, bottom}))
                    << r.text;
            }
        }
    }
}

TEST_F(FormsTest, WithoutWidgetsControlsTakeNoRoomAndStillSubmitTheirValues) {
    TSectionList bare(canvas);
    bare.Events.OnFormSubmit = root.Events.OnFormSubmit;
    bare.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0xFFFFFF);
    ReadDocumentBuffer(bare,
                       "<FORM><INPUT NAME=q VALUE=v><INPUT TYPE=checkbox NAME=c CHECKED>"
                       "<SELECT NAME=s><OPTION>o</SELECT><INPUT TYPE=submit NAME=go></FORM>",
                       handlers, info);
    int widest = 0;
    bare.LayoutDocument(canvas, 0, 800, widest);
    auto& button = dynamic_cast<TButtonFormControlObj&>(*bare.Forms[0]->Controls[3]);
    EXPECT_EQ(button.Width(), 0);
    button.ButtonClicked();
    EXPECT_EQ(LastResults(), (Lines{"q=v", "c=On", "s=o", "go=Submit"}));
}

}  // namespace
}  // namespace htmldoc
