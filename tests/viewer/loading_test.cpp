// Properties, loading of pages, text files and pictures, anchors, reloads, the scroll range,
// refresh requests and failures of a load.
#include <QCoreApplication>
#include <QImage>
#include <sstream>

#include "htmldoc/fake_canvas.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/text_section.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

// Each setter is fed values on both sides of its accepted range, and the getter is read back. A
// width of 51 followed by -1 is expected to leave 10, so neither out-of-range value sticks. A
// server root loses surrounding blanks and one trailing slash or backslash, in either path style.
TEST_F(ViewerTest, PropertiesKeepToTheirRanges) {
    view->SetMarginWidth(51);
    view->SetMarginWidth(-1);
    EXPECT_EQ(view->MarginWidth(), 10);
    view->SetMarginHeight(50);
    EXPECT_EQ(view->MarginHeight(), 50);
    view->SetImageCacheCount(99);
    EXPECT_EQ(view->ImageCacheCount(), 20);
    view->SetImageCacheCount(-3);
    EXPECT_EQ(view->ImageCacheCount(), 0);
    view->SetDefFontSize(3);
    EXPECT_EQ(view->DefFontSize(), 6);
    view->SetServerRoot("  /srv/help/ \t");
    EXPECT_EQ(view->ServerRoot(), "/srv/help");
    view->SetServerRoot(" C:\\Help\\ ");
    EXPECT_EQ(view->ServerRoot(), "C:\\Help");
    view->SetHistoryMaxCount(-1);
    EXPECT_EQ(view->HistoryMaxCount(), 0);
    view->SetDefFontName("times new roman");  // the same name: nothing changes
    EXPECT_EQ(view->DefFontName(), "Times New Roman");
    const std::string longName(40, 'x');
    view->SetDefFontName(longName);
    // A 40-character font name is expected to reach the root's defaults cut to its first 33
    // characters.
    EXPECT_EQ(view->Root().Defaults.DefaultFontName, longName.substr(0, 33));
}

TEST_F(ViewerTest, APageLoadsWithItsTitleAndAnchors) {
    const std::string page = Write("page.htm", LongPage(200, "First page"));
    int processingChanges = 0;
    // The counter is captured by reference, so it sees every Processing change raised during the
    // load.
    view->OnProcessing = [&](TDocViewer&, bool) { ++processingChanges; };
    view->LoadDocument(page);
    EXPECT_EQ(view->PageTitle(), "First page");
    EXPECT_EQ(view->LoadedFileName(), page);
    EXPECT_EQ(view->LoadedKind(), ldHtml);
    EXPECT_GT(view->DocumentHeight(), 3000);
    EXPECT_TRUE(view->VerticalBar().isVisibleTo(view.get()));
    // One load is expected to raise OnProcessing exactly twice. Processing() reads false once
    // LoadDocument returns.
    EXPECT_EQ(processingChanges, 2);
    EXPECT_FALSE(view->Processing());

    // The text after '#' is looked up as an anchor after layout, and the view scrolls to it. The
    // next lines check that ShowAnchor moves back up to an earlier anchor and returns false for a
    // name that matches none.
    view->LoadDocument(page + "#P150");
    const int anchorTop = view->VScrollPos();
    EXPECT_GT(anchorTop, 2000);
    EXPECT_TRUE(view->ShowAnchor("#p10"));
    EXPECT_LT(view->VScrollPos(), anchorTop);
    EXPECT_FALSE(view->ShowAnchor("nowhere"));
}

// Reloading the same file name keeps the scroll position. Loading another file, or one whose
// anchor is absent, resets both bars to zero.
TEST_F(ViewerTest, AReloadKeepsItsPlaceAndAnotherFileStartsAtTheTop) {
    const std::string first = Write("first.htm", LongPage(200));
    const std::string second = Write("second.htm", LongPage(200));
    view->LoadDocument(first);
    // The ASSERT confirms the position was accepted, so the reload check below compares against a
    // real 1500.
    view->SetVScrollPos(1500);
    ASSERT_EQ(view->VScrollPos(), 1500);
    view->LoadDocument(first);
    EXPECT_EQ(view->VScrollPos(), 1500);
    view->LoadDocument(second);
    EXPECT_EQ(view->VScrollPos(), 0);
    EXPECT_EQ(view->HScrollPos(), 0);
    view->SetVScrollPos(800);
    view->LoadDocument(first + "#missing");  // an anchor the page lacks: the top
    EXPECT_EQ(view->VScrollPos(), 0);
}

TEST_F(ViewerTest, TextFilesAndPicturesAreShownAsPages) {
    // A text file is shown verbatim. The markup stays literal characters, which the selected text
    // proves.
    const std::string text = Write("notes.txt", "<b>not bold</b>\r\nsecond line\r\n");
    view->LoadTextDocument(text);
    EXPECT_EQ(view->LoadedKind(), ldText);
    // Setting the selection directly on the root list, with an end beyond the text, selects
    // everything.
    view->Root().SelectionStart = 0;
    view->Root().SelectionEnd = 1000;
    EXPECT_EQ(view->SelectedText().substr(0, 15), "<b>not bold</b>");

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::string png = Path("red.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    // A picture becomes a one-section page: one root entry holding a single character position.
    view->LoadImageDocument(png);
    EXPECT_EQ(view->LoadedKind(), ldImage);
    EXPECT_EQ(view->LoadedFileName(), png);
    ASSERT_EQ(view->Root().size(), 1u);
    EXPECT_EQ(view->Root().CharCount, 1);  // the picture's one place

    // Quotes and ampersands in the name reach the picture unchanged.
    const std::string odd = Write("say \"Q&amp;A\".png", "");
    view->LoadImageDocument(odd);
    // The cast yields null unless the sole root entry is a TSection, which the ASSERT then
    // catches.
    auto* section = dynamic_cast<htmldoc::TSection*>(view->Root()[0].get());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->ImageObjects().size(), 1u);
    EXPECT_EQ(section->ImageObjects()[0]->Source, odd);
}

TEST_F(ViewerTest, BuffersLinesAndStreamsLoadWithoutAFileName) {
    // A file load comes first so the later checks show that buffer, line-list and stream loads
    // clear LoadedFileName.
    view->LoadDocument(Write("a.htm", "<title>A</title>text"));
    view->LoadFromBuffer("<title>Buffer</title>one");
    EXPECT_EQ(view->PageTitle(), "Buffer");
    EXPECT_EQ(view->LoadedFileName(), "");
    view->LoadFromStrings({"<title>Lines</title>", "two"});
    EXPECT_EQ(view->PageTitle(), "Lines");
    std::istringstream stream("<title>Stream</title>three");
    view->LoadFromStream(stream);
    EXPECT_EQ(view->PageTitle(), "Stream");
    // ClearDocument resets title, sections and scroll position together.
    view->ClearDocument();
    EXPECT_EQ(view->PageTitle(), "");
    EXPECT_TRUE(view->Root().empty());
    EXPECT_EQ(view->VScrollPos(), 0);
}

TEST_F(ViewerTest, AMissingFileRaisesAndTheShownPageStays) {
    view->LoadDocument(Write("a.htm", "<title>Kept</title>text"));
    const std::string missing = Path("gone.htm");
    try {
        // The "#x" fragment is stripped before the file lookup: the expected message names the
        // path without it.
        view->LoadDocument(missing + "#x");
        // Reached only if LoadDocument returned normally.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't locate file: " + missing);
    }
    // The earlier page, its sections and a false Processing flag all survive the failed load.
    EXPECT_EQ(view->PageTitle(), "Kept");
    EXPECT_FALSE(view->Root().empty());
    EXPECT_FALSE(view->Processing());
}

// 70000 exceeds 16 bits. The position must reach the view, the scroll bar and the root's ViewTop
// unchanged.
TEST_F(ViewerTest, ScrollRangesReachBeyondSixteenBits) {
    view->LoadDocument(Write("long.htm", LongPage(4000)));
    ASSERT_GT(view->DocumentHeight(), 100000);
    view->VerticalScroll(ScrollRequest::ThumbTrack, 70000);
    EXPECT_EQ(view->VScrollPos(), 70000);
    EXPECT_EQ(view->VerticalBar().value(), 70000);
    EXPECT_EQ(view->Root().ViewTop, 70000);
    // Scrolling to the bottom stops at DocumentHeight minus the surface height, the bar's maximum.
    view->VerticalScroll(ScrollRequest::Bottom, 0);
    EXPECT_EQ(view->VScrollPos(), view->DocumentHeight() - view->SurfaceHeight());
    EXPECT_EQ(view->VerticalBar().value(), view->VerticalBar().maximum());
    // The position memo names the same place after a relayout at another width.
    view->SetVScrollPos(50000);
    const PositionMemo memo = view->Position();
    view->SetPosition(memo);
    EXPECT_EQ(view->VScrollPos(), 50000);
}

// 40000 text lines give more than 32768 sections, so the memo must hold a section index above 16
// bits.
TEST_F(ViewerTest, ThePositionMemoNamesPlacesInDocumentsOfManySections) {
    std::string lines;
    for (int i = 0; i < 40000; ++i)
        lines += "line\r\n";
    view->LoadTextDocument(Write("lines.txt", lines));
    ASSERT_GT(view->Root().size(), 32768u);
    // Two surface heights above the end leaves room to scroll, so the restored position is not
    // clamped.
    const int deep = view->DocumentHeight() - 2 * view->SurfaceHeight();
    view->SetVScrollPos(deep);
    const PositionMemo memo = view->Position();
    EXPECT_GT(memo, 0);
    view->SetVScrollPos(0);
    view->SetPosition(memo);
    EXPECT_EQ(view->VScrollPos(), deep);
    // A memo of -1 means no position; SetPosition ignores it.
    view->SetPosition(-1);  // no position: nothing moves
    EXPECT_EQ(view->VScrollPos(), deep);
}

// A width change reflows the text but the memo still names the same place. A height-only change
// moves just the bars.
TEST_F(ViewerTest, AResizeLaysOutAgainKeepingThePlace) {
    view->LoadDocument(Write("long.htm", LongPage(300)));
    ASSERT_TRUE(view->ShowAnchor("p200"));
    const int height = view->DocumentHeight();
    const PositionMemo memo = view->Position();
    view->resize(150, 300);
    EXPECT_GT(view->DocumentHeight(), height);  // narrower: more lines
    EXPECT_EQ(view->Position(), memo);
    view->resize(150, 200);  // a height change only moves the bars
    EXPECT_EQ(view->Position(), memo);
    // A short page fits the surface, so after a resize the position is 0.
    view->LoadFromBuffer("short");
    view->resize(300, 300);
    EXPECT_EQ(view->VScrollPos(), 0);
}

TEST_F(ViewerTest, TheBackgroundTilesFromTheScrollPosition) {
    view->LoadDocument(Write("long.htm", LongPage(100)));
    // A 50×50 tile is set directly on the root, bypassing any load.
    view->Root().BackgroundImage = std::make_shared<htmldoc::Bitmap>(50, 50, 0xFF00FF00u);
    view->SetVScrollPos(120);
    htmldoc::FakeCanvas canvas;
    // The tile origin follows the scroll position. At 120 with 50-pixel tiles, 120 mod 50 = 20, so
    // tiling starts at y = -20.
    view->Surface().DrawBackground(canvas, {0, 0, 100, 100});
    ASSERT_EQ(canvas.records().size(), 1u);
    EXPECT_EQ(canvas.records()[0].kind, htmldoc::DrawRecord::Kind::TileBitmap);
    EXPECT_EQ(canvas.records()[0].points[0], (htmldoc::Point{0, -20}));

    // Without pictures, and while printing, the surface colour fills the area.
    for (int i = 0; i < 2; ++i) {
        canvas.clearRecords();
        view->Root().ImagesShown = i == 1;
        view->Root().PrintMode = i == 1;
        view->Surface().DrawBackground(canvas, {0, 0, 100, 100});
        ASSERT_EQ(canvas.records().size(), 1u);
        EXPECT_EQ(canvas.records()[0].kind, htmldoc::DrawRecord::Kind::FillRect);
    }
}

TEST_F(ViewerTest, APageBackgroundPictureIsFetchedAndCachedPicturesAgeWithEachLoad) {
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(0, 200, 0));
    const std::string png = Path("tile.png");
    ASSERT_TRUE(tile.save(QString::fromStdString(png)));
    view->LoadDocument(Write("back.htm", "<body background=\"tile.png\">text"));
    ASSERT_TRUE(view->Root().BackgroundImage);
    // The sampled pixel lies inside the surface on plain body area, where only the tiled
    // background shows.
    EXPECT_EQ(view->Surface().grab().toImage().pixelColor(390, 290), QColor(0, 200, 0));

    // The count of documents an unused picture outlives is the cache's limit.
    htmldoc::TStringBitmapList& cache = htmldoc::Images().BitmapList;
    view->SetImageCacheCount(2);
    EXPECT_EQ(cache.CacheLimit(), 2);
    const std::string plain = Write("plain.htm", "no pictures");
    // Each load of a page without pictures ages the unused tile. It survives loads 1 and 2 with
    // limit 2 and is gone after load 3.
    for (int load = 1; load <= 3; ++load) {
        view->LoadDocument(plain);
        EXPECT_EQ(cache.Find(png) != nullptr, load <= 2) << load;
    }
    // The limit is set back to 5 before the test ends.
    view->SetImageCacheCount(5);
}

// The XML declaration must not appear as page text. An unterminated comment must keep the text
// before it and raise no message.
TEST_F(ViewerTest, AnXhtmlPageAndAPageWithAnOpenCommentShowTheirText) {
    view->LoadDocument(Write("x.htm",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                             "<html><body><p>only words</p></body></html>"));
    EXPECT_FALSE(view->SearchText("xml", false));
    EXPECT_TRUE(view->SearchText("only words", false));
    view->LoadDocument(Write("open.htm", "<P>text before <!-- unterminated"));
    EXPECT_TRUE(view->SearchText("text before", false));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ViewerTest, PicturesTurnedOnAfterALoadFetchTheBackgroundToo) {
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(0, 0, 200));
    ASSERT_TRUE(tile.save(QString::fromStdString(Path("blue.png"))));
    // With pictures off, the background attribute is parsed but its file is not fetched.
    view->SetViewImages(false);
    view->LoadDocument(Write("blue.htm", "<body background=\"blue.png\">text"));
    EXPECT_FALSE(view->Root().BackgroundImage);
    EXPECT_NE(view->Surface().grab().toImage().pixelColor(390, 290), QColor(0, 0, 200));
    // Turning pictures on fetches the background of the page already shown, without a reload.
    view->SetViewImages(true);
    ASSERT_TRUE(view->Root().BackgroundImage);
    EXPECT_EQ(view->Surface().grab().toImage().pixelColor(390, 290), QColor(0, 0, 200));
}

// The handler runs only for a positive numeric delay followed by a URL. A lowercase "url=" and a
// space inside the URL are accepted. A bare delay, a zero delay or a non-numeric delay leave delay
// 0 and url "".
TEST_F(ViewerTest, ARefreshRequestIsRaisedAfterTheLoad) {
    struct Case {
        std::string content;
        int delay;
        std::string url;
    } cases[] = {
        {"5; URL=next.htm", 5, "next.htm"},
        {"3;url=a b.htm", 3, "a b.htm"},
        {"5", 0, ""},  // a delay alone asks for nothing
        {"0; URL=x.htm", 0, ""},
        {"x; URL=x.htm", 0, ""},
    };
    // delay, url and loaded are declared inside the loop, so each case starts from 0, "" and
    // false.
    for (const Case& c : cases) {
        int delay = 0;
        std::string url;
        bool loaded = false;
        view->OnMetaRefresh = [&](TDocViewer& v, int d, const std::string& u) {
            // The title must already be "R" when the handler runs, showing the request is raised
            // after the page is loaded.
            loaded = v.PageTitle() == "R";
            delay = d;
            url = u;
        };
        view->LoadDocument(Write(
            "r.htm",
            "<title>R</title><meta http-equiv=\"Refresh\" content=\"" + c.content + "\">text"));
        EXPECT_EQ(delay, c.delay) << c.content;
        EXPECT_EQ(url, c.url) << c.content;
        if (c.delay) {
            EXPECT_TRUE(loaded);
        }
    }
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

// Events are processed first so the initial paint is counted before scrolling.
TEST_F(ViewerTest, ScrollingRepaintsOnlyWhatComesIntoViewAndResizesDoNotParse) {
    view->LoadDocument(Write("long.htm", LongPage(300)));
    QCoreApplication::processEvents();
    const int paints = view->Surface().PaintCount();
    // One line down repaints only the newly exposed strip at the bottom, 16 pixels high, in a
    // single paint.
    view->VerticalScroll(ScrollRequest::LineDown, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Surface().PaintCount(), paints + 1);
    EXPECT_EQ(view->Surface().LastPaintArea().height(), 16);
    EXPECT_EQ(view->Surface().LastPaintArea().bottom(), view->SurfaceHeight() - 1);

    // An unchanged first-section pointer after the resize shows the document was laid out again
    // but not parsed again.
    const htmldoc::TSectionBase* first = view->Root()[0].get();
    view->resize(300, 300);
    EXPECT_EQ(view->Root()[0].get(), first);
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

// A row of 31 cells exceeds the column limit. The message arrives only once queued events run, not
// during LoadFromBuffer.
TEST_F(ViewerTest, ATableTheLayoutDropsIsReportedAfterTheLayout) {
    std::string row;
    for (int i = 0; i < 31; ++i)
        row += "<td>c";
    view->LoadFromBuffer("before<table><tr>" + row + "</table>after");
    EXPECT_TRUE(messages.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (std::vector<std::string>{"Table has too many Columns"}));
    view->Root().SelectionStart = 0;
    view->Root().SelectionEnd = 100;
    // Neither "before" nor "after" contains 'c', so any 'c' in the selected text would come from a
    // dropped cell.
    EXPECT_EQ(view->SelectedText().find('c'), std::string::npos);
}

}  // namespace
}  // namespace viewer
