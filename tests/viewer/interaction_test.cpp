// The mouse over links and text, clicks, drags and double-clicks, keys, link following, the
// viewer's history and find.
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "viewer_fixture.h"

namespace viewer {
namespace {

class InteractionTest : public ViewerTest {
  protected:
    // A point on the first line of the page (the link of LinkPage).
    QPoint FirstLine() const { return QPoint(view->MarginWidth() + 6, view->MarginHeight() + 6); }
    std::string LinkPage(const std::string& href) {
        return Write("links.htm", "<title>Links</title><a href=\"" + href +
                                      "\">follow me</a> plain text words<p>second para");
    }
};

TEST_F(InteractionTest, TheCursorShowsLinksAndText) {
    view->LoadDocument(LinkPage("target.htm"));
    std::vector<std::string> covered;
    view->OnHotSpotCovered = [&](TDocViewer&, const std::string& src) { covered.push_back(src); };
    view->PanelMouseMove(Qt::NoButton, {}, FirstLine().x(), FirstLine().y());
    EXPECT_EQ(view->Surface().cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view->HotSpotUrl(), "target.htm");
    // Past the link, over plain text.
    view->PanelMouseMove(Qt::NoButton, {}, 150, FirstLine().y());
    EXPECT_EQ(view->Surface().cursor().shape(), Qt::IBeamCursor);
    view->PanelMouseMove(Qt::NoButton, {}, 390, 280);
    EXPECT_EQ(view->Surface().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(covered, (std::vector<std::string>{"target.htm", ""}));
}

TEST_F(InteractionTest, AClickFollowsALinkButADragSelectsInstead) {
    Write("target.htm", "<title>Target</title>arrived");
    const std::string links = LinkPage("target.htm");
    view->LoadDocument(links);
    QTest::mouseClick(&view->Surface(), Qt::LeftButton, {}, FirstLine());
    EXPECT_EQ(view->PageTitle(), "Target");

    view->LoadDocument(links);
    const QPoint p = FirstLine();
    view->PanelMouseDown(Qt::LeftButton, {}, p.x(), p.y());
    view->PanelMouseMove(Qt::LeftButton, {}, p.x() + 40, p.y());
    view->PanelMouseUp(Qt::LeftButton, {}, p.x() + 40, p.y());
    EXPECT_EQ(view->PageTitle(), "Links");
    EXPECT_GT(view->SelLength(), 2);
    view->SetSelLength(4);  // only 0 changes the selection
    EXPECT_GT(view->SelLength(), 2);
    view->SetSelLength(0);
    EXPECT_EQ(view->SelLength(), 0);
}

TEST_F(InteractionTest, AFailedLinkIsReportedAndThePageStays) {
    view->LoadDocument(LinkPage("missing.htm"));
    QTest::mouseClick(&view->Surface(), Qt::LeftButton, {}, FirstLine());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't locate file: " + Path("missing.htm"));
    EXPECT_EQ(view->PageTitle(), "Links");
}

TEST_F(InteractionTest, ADoubleClickSelectsOneWord) {
    view->LoadFromBuffer("alpha well-known omega");
    const int y = view->MarginHeight() + 6;
    // Find the x of "known": walk right until the caret's word is selected.
    std::string word;
    for (int x = view->MarginWidth(); x < 300 && word != "known"; x += 3) {
        view->Root().SelectionStart = view->Root().SelectionEnd = 0;
        view->SelectWordAt(x, y);
        word = view->SelectedText();
    }
    EXPECT_EQ(word, "known");  // the hyphen ends the word
    view->Root().SelectionStart = view->Root().SelectionEnd = 0;
    view->SelectWordAt(395, y);  // past the end of the line
    EXPECT_EQ(view->SelectedText(), "");
    view->SetNoSelect(true);
    view->SelectWordAt(view->MarginWidth() + 4, y);
    EXPECT_EQ(view->SelLength(), 0);
}

TEST_F(InteractionTest, KeysScrollByLinesPagesAndEnds) {
    view->LoadDocument(Write("long.htm", LongPage(300)));
    const int last = view->DocumentHeight() - view->SurfaceHeight();
    struct Case {
        Qt::Key key;
        int from, to;
    } cases[] = {
        {Qt::Key_Down, 0, 16},      {Qt::Key_Up, 100, 84},
        {Qt::Key_Up, 5, 0},         {Qt::Key_PageDown, 0, view->VerticalBar().LargeChange},
        {Qt::Key_End, 0, last},     {Qt::Key_Home, 500, 0},
        {Qt::Key_Down, last, last},
    };
    for (const Case& c : cases) {
        view->SetVScrollPos(c.from);
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->VScrollPos(), c.to) << c.key;
        EXPECT_EQ(view->Root().ViewTop, c.to);
    }
    // The wheel scrolls through the bar: three lines of the bar's step per notch.
    view->SetVScrollPos(0);
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    EXPECT_GT(view->VScrollPos(), 0);
    EXPECT_EQ(view->Root().ViewTop, view->VScrollPos());
}

TEST_F(InteractionTest, LinksGoToAnchorsPagesAndPictures) {
    Write("other.htm", LongPage(100, "Other"));
    Write("pic.JPEG", "not really a picture");
    view->SetHistoryMaxCount(10);
    // Loads a page whose first line links to url, then clicks the link.
    auto follow = [&](const std::string& url) {
        view->LoadDocument(Write("start.htm", "<title>Start</title><a href=\"" + url +
                                                  "\">link</a>" + LongPage(100, "")));
        view->SetVScrollPos(0);
        QTest::mouseClick(&view->Surface(), Qt::LeftButton, {}, FirstLine());
    };
    follow("#p80");
    EXPECT_EQ(view->PageTitle(), "Start");
    EXPECT_GT(view->VScrollPos(), 1000);
    ASSERT_EQ(view->History().size(), 2u);  // the page's top, then the anchor
    EXPECT_EQ(view->History()[0].FileName, view->History()[1].FileName);

    follow("other.htm#p50");
    EXPECT_EQ(view->PageTitle(), "Other");
    EXPECT_GT(view->VScrollPos(), 1000);

    follow("pic.JPEG#dropped");
    EXPECT_EQ(view->LoadedKind(), ldImage);
    EXPECT_EQ(view->LoadedFileName(), Path("pic.JPEG"));

    follow("notes.pdf");  // nobody handles it: nothing happens
    EXPECT_EQ(view->PageTitle(), "Start");
    EXPECT_EQ(view->HotSpotUrl(), "notes.pdf");
    std::string handled;
    view->OnHotSpotClick = [&](TDocViewer&, const std::string& src, bool& h) {
        handled = src;
        h = true;
    };
    follow("other.htm");
    EXPECT_EQ(handled, "other.htm");
    EXPECT_EQ(view->PageTitle(), "Start");
}

TEST_F(InteractionTest, NamesExpandAgainstTheBaseOrTheShownFile) {
    view->LoadDocument(Write("start.htm", "text"));
    EXPECT_EQ(view->ExpandName(" sub/../b.htm "), Path("b.htm"));
    EXPECT_EQ(view->ExpandName("/abs/c.htm"), "/abs/c.htm");
    EXPECT_EQ(view->ExpandName("C:\\x.htm"), "C:\\x.htm");
    view->SetServerRoot("/srv/root/");
    EXPECT_EQ(view->ExpandName("/d.htm"), "/srv/root/d.htm");
    view->SetBase("/base/dir/index.htm");
    EXPECT_EQ(view->ExpandName("e.htm"), "/base/dir/e.htm");
    view->SetBase("/base/dir/");
    EXPECT_EQ(view->ExpandName("e.htm"), "/base/dir/e.htm");
    view->SetBase("DosPath");
    EXPECT_EQ(view->ExpandName("e.htm"), "e.htm");
}

TEST_F(InteractionTest, TheHistoryKeepsTheNewestEntries) {
    int changes = 0;
    view->OnHistoryChange = [&](TDocViewer&) { ++changes; };
    view->SetHistoryMaxCount(3);
    for (int i = 0; i < 5; ++i)
        view->LoadDocument(
            Write("f" + std::to_string(i) + ".htm", "<title>T" + std::to_string(i) + "</title>x"));
    ASSERT_EQ(view->History().size(), 3u);
    EXPECT_EQ(view->History()[0].FileName, Path("f4.htm"));
    EXPECT_EQ(view->History()[0].Title, "T4");
    EXPECT_EQ(view->History()[2].FileName, Path("f2.htm"));
    EXPECT_EQ(view->HistoryIndex(), 0);
    EXPECT_EQ(changes, 5);
    view->LoadDocument(Path("f4.htm"));  // the same file again: no entry
    EXPECT_EQ(changes, 5);
    view->SetHistoryMaxCount(2);  // lower: the history starts again
    EXPECT_TRUE(view->History().empty());
    view->SetHistoryMaxCount(0);
    view->LoadDocument(Path("f1.htm"));
    EXPECT_TRUE(view->History().empty());
}

TEST_F(InteractionTest, FindSelectsContinuesAndStopsAtTheEnd) {
    view->LoadDocument(Write("long.htm", LongPage(300)));
    EXPECT_FALSE(view->SearchText("", false));
    EXPECT_FALSE(view->SearchText("PARAGRAPH 250", true));
    ASSERT_TRUE(view->SearchText("PARAGRAPH 250", false));
    EXPECT_EQ(view->SelectedText(), "Paragraph 250");
    EXPECT_GT(view->VScrollPos(), 3000);  // scrolled into view
    ASSERT_TRUE(view->SearchText("words", true));
    const int first = view->Root().SelectionStart;
    ASSERT_TRUE(view->SearchText("words", true));
    EXPECT_GT(view->Root().SelectionStart, first);
    EXPECT_TRUE(view->SearchText("Paragraph 299", true));
    EXPECT_FALSE(view->SearchText("Paragraph 1 ", true));  // nothing after the caret
    EXPECT_EQ(view->SelectedText(), "Paragraph 299");
}

TEST_F(InteractionTest, DraggingBelowTheWindowScrollsAndSelects) {
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    view->LoadTextDocument(Write("lines.txt", lines));
    const QPoint p = FirstLine();
    view->PanelMouseDown(Qt::LeftButton, {}, p.x(), p.y());
    view->PanelMouseMove(Qt::LeftButton, {}, p.x(), view->height() + 40);
    EXPECT_TRUE(view->AutoScrolling());
    EXPECT_EQ(view->VScrollPos(), 8 * 16);  // the first step at once, eight lines far out
    // Further steps come from the 100 ms timer while the mouse stays out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->VScrollPos() >= 3 * 8 * 16; }, 5000));
    view->PanelMouseUp(Qt::LeftButton, {}, p.x(), view->height() + 40);
    EXPECT_FALSE(view->AutoScrolling());
    EXPECT_GT(view->SelLength(), 100);
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

TEST_F(ViewerTest, FormControlWidgetsLiveOnTheSurface) {
    using Kind = htmldoc::ControlWidgetKind;
    for (Kind kind : {Kind::Edit, Kind::Password, Kind::Button, Kind::CheckBox, Kind::RadioButton,
                      Kind::ListBox, Kind::ComboBox, Kind::Memo}) {
        std::unique_ptr<htmldoc::ControlWidget> w = view->CreateWidget(kind);
        ASSERT_TRUE(w);
        ASSERT_EQ(view->Surface().children().size(), 1u);
        EXPECT_EQ(w->Top(), -400);  // off view until its line is drawn
        w->SetSize(80, 22);
        w->MoveTo(10, 30);
        EXPECT_EQ(w->Width(), 80);
        EXPECT_EQ(w->Left(), 10);
        EXPECT_FALSE(view->FocusInDocumentControl());
        w.reset();
        EXPECT_TRUE(view->Surface().children().empty());
    }
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

TEST_F(ViewerTest, ASubmissionArrivesAfterTheClickAndALaterOneReplacesIt) {
    std::vector<std::string> delivered;
    view->OnFormSubmit = [&](TDocViewer&, const std::string& action, const std::string&,
                             const std::string&, const std::string& method,
                             std::vector<std::string> results) {
        delivered.push_back(action + " " + method + " " + results.at(0));
    };
    view->LoadFromBuffer("<form><input name=a></form>");
    const auto& submit = view->Root().Events.OnFormSubmit;
    ASSERT_TRUE(submit);
    submit("first.cgi", "", "", "Get", {"a=1"});
    submit("second.cgi", "", "", "Post", {"a=2"});
    EXPECT_TRUE(delivered.empty());  // not while the click is handled
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, (std::vector<std::string>{"second.cgi Post a=2"}));
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

TEST_F(ViewerTest, PicturesAnswerClicksAndRightClicksTellWhatIsThere) {
    view->LoadFromBuffer("<a href=\"pic.htm\"><img src=\"x.gif\" width=50 height=40></a> text");
    view->Surface().repaint();  // pictures know where they are once drawn
    const int x = view->MarginWidth() + 10;
    const int y = view->MarginHeight() + 10;
    htmldoc::TImageObj* clicked = nullptr;
    int clickX = -1;
    view->OnImageClick = [&](TDocViewer&, htmldoc::TImageObj* image, Qt::MouseButton,
                             Qt::KeyboardModifiers, int ix, int) {
        clicked = image;
        clickX = ix;
    };
    TRightClickParameters seen;
    view->OnRightClick = [&](TDocViewer&, const TRightClickParameters& p) { seen = p; };
    view->PanelMouseDown(Qt::RightButton, {}, x, y);
    view->PanelMouseUp(Qt::RightButton, {}, x, y);
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(seen.Image, clicked);
    EXPECT_EQ(seen.Url, "pic.htm");
    EXPECT_EQ(seen.ImageX, clickX);
    EXPECT_GE(clickX, 0);
}

TEST_F(ViewerTest, WideLinesScrollSideways) {
    view->LoadFromBuffer("<pre>" + std::string(300, 'W') + "</pre>");
    EXPECT_TRUE(view->HorizontalBar().isVisibleTo(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->HScrollPos(), 15);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->HScrollPos(), 0);
    view->HorizontalBar().setValue(100000);
    EXPECT_EQ(view->HScrollPos(), view->HorizontalBar().maximum());
}

// Content wider than 2,000 pixels is reached whole: with the bar at its end, the document's last
// pixel column stands one margin left of the surface's right edge, and is drawn there.
TEST_F(ViewerTest, TheWidestContentIsDrawnAtTheScrollBarsEnd) {
    QImage picture(3000, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < picture.height(); ++y)
        picture.setPixelColor(picture.width() - 1, y, Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("wide.png"))));
    // Whether the first line's last glyph, the only one drawn, lies within 12 pixels left of x.
    const auto glyphEndsAt = [](const QImage& shot, int x) {
        const QColor background = shot.pixelColor(x + 1, 5);
        int marked = 0;
        for (int y = 0; y < 40; ++y)
            for (int column = x - 11; column <= x; ++column)
                marked += shot.pixelColor(column, y) != background;
        return marked > 5;
    };
    std::string pictures;
    for (int i = 0; i < 1000; ++i)
        pictures += "x<img src=wide.png width=32000 height=20>";
    std::string table = "<table><tr>";
    for (int i = 0; i < 30; ++i)
        table += "<td><pre>" + std::string(3900, ' ') + (i == 29 ? "M" : "") + "</pre>";
    struct Case {
        std::string page;
        int widerThan;
        // Whether the surface column x (at rows of the first line) shows the content's end.
        std::function<bool(const QImage&, int x)> endsAt;
    } cases[] = {
        {"<img src=wide.png>", 2000,
         [](const QImage& shot, int x) {
             return shot.pixelColor(x, 15) == QColor(Qt::red) &&
                    shot.pixelColor(x - 1, 15) == QColor(Qt::blue);
         }},
        // A line of 260 characters.
        {"<pre>" + std::string(259, ' ') + "M</pre>", 2000, glyphEndsAt},
        // 30 columns of lines of 3,900 characters.
        {table + "</table>", 900000, glyphEndsAt},
        // A picture in a preformatted line widens its cell from the first layout on; the next
        // cell stands after it.
        {"<table><tr><td><pre>ab<img src=wide.png>cd</pre><td>b</table>", 3000, glyphEndsAt},
        // So does a control.
        {"<table><tr><td><pre>ab<input size=300>cd</pre><td>b</table>", 2000, glyphEndsAt},
        // So do 1,000 pictures, as wide as the line outside a table (which breaks at 32,000
        // pixels, so its end shows nothing).
        {"<table><tr><td><pre>" + pictures + "</pre></table>", 32'000'000,
         [](const QImage&, int) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.substr(0, 40));
        view->LoadDocument(Write("wide.htm", c.page));
        ASSERT_TRUE(view->HorizontalBar().isVisibleTo(view.get()));
        view->HorizontalBar().setValue(view->HorizontalBar().maximum());
        EXPECT_GT(view->HScrollPos() + view->SurfaceWidth(), c.widerThan);
        const QImage shot = view->Surface().grab().toImage();
        EXPECT_TRUE(c.endsAt(shot, view->SurfaceWidth() - view->MarginWidth() - 1));
    }
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

// Two viewers side by side in one window, as two frames hold them.
TEST_F(ViewerTest, ViewersInsideAnotherWindowRaiseTheirOwnEvents) {
    QWidget window;
    window.resize(600, 300);
    TDocViewer left(&window);
    TDocViewer right(&window);
    left.setGeometry(0, 0, 300, 300);
    right.setGeometry(300, 0, 300, 300);
    right.SetBorderStyle(htNone);
    right.SetScrollBars(ssNone);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    left.LoadFromBuffer("<a href=\"l.htm\">left link</a>");
    right.LoadFromBuffer("<a href=\"r.htm\">right link</a>");
    std::vector<std::string> clicks;
    std::vector<TDocViewer*> entered;
    for (TDocViewer* v : {&left, &right}) {
        v->OnHotSpotClick = [&](TDocViewer& sender, const std::string& src, bool& handled) {
            clicks.push_back((&sender == &left ? "left " : "right ") + src);
            handled = true;
        };
        v->OnEnter = [&](TDocViewer& sender) { entered.push_back(&sender); };
    }
    QTest::mouseClick(&right.Surface(), Qt::LeftButton, {}, QPoint(right.MarginWidth() + 5, 10));
    QTest::mouseClick(&left.Surface(), Qt::LeftButton, {}, QPoint(left.MarginWidth() + 6, 11));
    EXPECT_EQ(clicks, (std::vector<std::string>{"right r.htm", "left l.htm"}));
    EXPECT_EQ(entered, (std::vector<TDocViewer*>{&right, &left}));
    EXPECT_EQ(right.Surface().geometry(), QRect(0, 0, 300, 300));  // no border, no bars
}

}  // namespace
}  // namespace viewer
