// Printing to PDF files: page ranges, header and footer per printed page, stopping, margins,
// the job title, cancelled jobs, and the page cut that always moves on.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <cstdio>

#include "viewer/printing.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

// Margins are given in cm: 2 cm at 600 ppi is 472 pixels, 1 cm is 236 and 3 cm is 709. The
// device's unprintable band is subtracted from each. The right band is 4960 − 100 − 4760 = 100.
TEST(PrintGeometryTest, MarginsAreCountedFromTheSheetEdges) {
    PrintDevice d;
    d.ppiX = d.ppiY = 600;
    d.physicalWidth = 4960;
    d.physicalHeight = 7016;
    d.offsetX = 100;
    d.offsetY = 120;
    d.horizontalResolution = 4760;  // 100 pixels unprintable on the right
    d.verticalResolution = 6776;
    // The arguments are left, right, top and bottom margins, as the expected values show.
    const PrintGeometry g = ComputePrintGeometry(2.0, 2.0, 1.0, 3.0, d, 96);
    EXPECT_EQ(g.left, 472 - 100);
    EXPECT_EQ(g.right, 472 - 100);
    EXPECT_EQ(g.top, 236 - 120);
    EXPECT_EQ(g.bottom, 709 - 120);
    EXPECT_EQ(g.contentWidth, 4760 - 372 - 372);
    EXPECT_EQ(g.docLeft, 60);  // 372 x 96 / 600, rounded
    // 762 is the printable width 4760 scaled to 96 ppi (761.6, rounded).
    EXPECT_EQ(g.docPageWidth, 762);

    PrintDevice unknown = d;
    unknown.physicalWidth = unknown.physicalHeight = -1;  // no sheet size: no bands
    // With no sheet size the band is not subtracted, so the right margin is the full 472.
    EXPECT_EQ(ComputePrintGeometry(2.0, 2.0, 2.0, 2.0, unknown, 96).right, 472);
}

// A section of a fixed height; a stubborn one claims its page ends at the page top.
class FixedSection : public htmldoc::TSectionBase {
  public:
    // The height is fixed at construction; there is no content to lay out.
    FixedSection(int height, bool stubborn) : stubborn_(stubborn) { ContentHeight = height; }
    int DrawSection(htmldoc::Canvas& canvas, const htmldoc::Rect& clip,
                    htmldoc::IndentManager& indents, int x, int y) override {
        // Only in print mode, the clip bottom is pulled to the clip top, as if no part of the page
        // could be used.
        if (stubborn_ && RootList->PrintMode) RootList->ClipBottom = clip.top;
        return TSectionBase::DrawSection(canvas, clip, indents, x, y);
    }
    // A clone keeps the height and the stubborn flag, so a copy behaves like the original.
    std::unique_ptr<htmldoc::TSectionBase> CreateClone(htmldoc::TSectionList&) const override {
        return std::make_unique<FixedSection>(ContentHeight, stubborn_);
    }

  private:
    bool stubborn_;
};

class PrintingTest : public ViewerTest {
  protected:
    // PDF output at 150 dpi on A4 with 10 mm margins needs no real printer. The file path sits in
    // the fixture's directory.
    void SetUp() override {
        ViewerTest::SetUp();
        QPrinter& printer = SelectedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(150);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf = Path("out.pdf");
        printer.setOutputFileName(QString::fromStdString(pdf));
        view->OnPrintHeader = [this](TDocViewer&, htmldoc::Canvas&, int page, int, int,
                                     bool& stop) {
            headers.push_back(page);
            // stopAfter 0 never matches a page, since numbering starts at 1, so printing runs on
            // unless a test sets it.
            stop = page == stopAfter;
        };
        view->OnPrintFooter = [this](TDocViewer&, htmldoc::Canvas&, int page, int, int height,
                                     bool&) {
            footers.push_back(page);
            // Every footer must be given a positive height.
            EXPECT_GT(height, 0);
        };
    }

    // The document height of one printed page.
    int PageHeight() {
        // This uses the 2 cm margins the view prints with by default and converts the printable
        // height to 96-pixel document units.
        const PrintGeometry g = ComputePrintGeometry(2, 2, 2, 2, DeviceOf(SelectedPrinter()), 96);
        return g.docHeight;
    }
    // LayoutDocument must follow the additions, or the new sections would not count toward the
    // document height.
    void Sections(int count, int height, bool stubborn = false) {
        for (int i = 0; i < count; ++i)
            view->Root().AddSection(std::make_unique<FixedSection>(height, stubborn));
        view->LayoutDocument();
    }
    // pdfinfo's line for key ("Pages", "Title"), or "" without a file.
    std::string Info(const std::string& key) {
        // This runs the external pdfinfo tool. A missing file gives no matching line, and so an
        // empty string.
        QProcess p;
        p.start("pdfinfo", {QString::fromStdString(pdf)});
        p.waitForFinished();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith(QString::fromStdString(key + ":")))
                return line.mid(static_cast<int>(key.size()) + 1).trimmed().toStdString();
        return {};
    }
    bool PdfExists() const { return QFile::exists(QString::fromStdString(pdf)); }

    std::string pdf;
    std::vector<int> headers, footers;
    int stopAfter = 0;
};

TEST_F(PrintingTest, PageRangesPrintOnlyTheirPages) {
    // The from/to pairs are 1-based pages; 9999 stands for "to the end".
    Sections(5, PageHeight() / 2 + 10);  // three pages: two sections fit on none of them whole
    struct Case {
        int from, to;
        std::vector<int> pages;
    } cases[] = {{1, 9999, {1, 2, 3}}, {2, 2, {2}}, {3, 9999, {3}}, {1, 1, {1}}};
    for (const Case& c : cases) {
        headers.clear();
        footers.clear();
        view->PrintPages(c.from, c.to);
        EXPECT_EQ(headers, c.pages) << c.from << "-" << c.to;
        EXPECT_EQ(footers, c.pages) << c.from << "-" << c.to;
        EXPECT_EQ(Info("Pages"), std::to_string(c.pages.size())) << c.from << "-" << c.to;
    }
    // The counter reflects only the last job, the one-page range 1-1.
    EXPECT_EQ(view->PrintedPageCounter(), 1);
}

TEST_F(PrintingTest, APrintThatReachesNoWantedPageLeavesNoFile) {
    Sections(3, PageHeight() / 2 + 10);  // two pages
    // A start page of 5 or 3 lies past the two-page document. No page is printed, no header runs
    // and no file is left.
    for (int from : {5, 3}) {
        QFile::remove(QString::fromStdString(pdf));
        view->PrintPages(from, 9999);
        EXPECT_FALSE(PdfExists()) << from;
        EXPECT_TRUE(headers.empty());
    }
}

TEST_F(PrintingTest, ADocumentEndingOnAPageCutTakesNoExtraSheet) {
    // Two sections exactly one page high must give two sheets, with no empty third one.
    Sections(2, PageHeight());
    view->PrintPages(1, 9999);
    EXPECT_EQ(headers, (std::vector<int>{1, 2}));
    EXPECT_EQ(Info("Pages"), "2");
}

TEST_F(PrintingTest, ThePageCutAlwaysMovesOn) {
    // Stubborn sections claim each page ends at its top. The print must still advance and end
    // after three pages.
    Sections(3, PageHeight() - 5, true);
    view->PrintPages(1, 9999);
    EXPECT_EQ(Info("Pages"), "3");
}

TEST_F(PrintingTest, AHandlerStopsThePrintAfterItsPage) {
    Sections(5, PageHeight() / 2 + 10);
    // The header of page 2 sets stop, yet page 2 itself is still printed.
    stopAfter = 2;
    view->PrintPages(1, 9999);
    EXPECT_EQ(headers, (std::vector<int>{1, 2}));
    EXPECT_EQ(Info("Pages"), "2");
}

TEST_F(PrintingTest, MarginsThatLeaveNoRoomAreRefused) {
    Sections(2, 100);
    // 12 cm plus 12 cm exceed the A4 width of 21 cm, so the job is refused with one message and no
    // pages.
    view->PrintMarginLeft = 12;
    view->PrintMarginRight = 12;
    view->PrintPages(1, 9999);
    EXPECT_FALSE(PdfExists());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(view->PrintedPageCounter(), 0);
}

TEST_F(PrintingTest, TheTitleAndTheMarginsReachThePaper) {
    view->LoadFromBuffer("<title>" + std::string(40, 'T') + "</title>Printed text");
    view->PrintPages(1, 1);
    // The 40-character title reaches the PDF cut to 31 characters.
    EXPECT_EQ(Info("Title"), std::string(31, 'T'));
    QProcess render;
    const QString prefix = QString::fromStdString(Path("page"));
    render.start("pdftoppm",
                 {"-r", "150", "-png", "-singlefile", QString::fromStdString(pdf), prefix});
    ASSERT_TRUE(render.waitForFinished());
    const QImage page(prefix + ".png");
    ASSERT_FALSE(page.isNull());
    // Starting at the image size means a blank page leaves left and top there, failing the upper
    // bounds.
    int left = page.width();
    int top = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // 2 cm at 150 dpi is 118 pixels from the sheet's edge; the glyphs start a little inside.
    EXPECT_GE(left, 118);
    EXPECT_LE(left, 124);
    EXPECT_GE(top, 118);
    EXPECT_LE(top, 140);
}

// Each page draws only the paragraphs that reach it: over the whole print every paragraph is
// on paper exactly once, and the pages follow each other in order.
TEST_F(PrintingTest, EveryParagraphOfALongPageIsPrintedOnceInOrder) {
    constexpr int kParagraphs = 400;
    view->LoadDocument(Write("long.htm", LongPage(kParagraphs)));
    view->PrintPages(1, 9999);
    EXPECT_GT(headers.size(), 5u);
    QProcess p;
    p.start("pdftotext", {QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(p.waitForFinished());
    const std::string text = QString::fromUtf8(p.readAllStandardOutput()).toStdString();
    std::size_t from = 0;
    for (int i = 0; i < kParagraphs; ++i) {
        // The " with" suffix stops "Paragraph 1" from matching inside "Paragraph 10".
        const std::string line = "Paragraph " + std::to_string(i) + " with";
        const std::size_t at = text.find(line, from);
        ASSERT_NE(at, std::string::npos) << i;
        // A second occurrence would mean a paragraph was printed on two pages.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << i;
        // The search resumes after the match, so the paragraphs must also appear in order.
        from = at + line.size();
    }
}

// 67,200 pictures 32,000 pixels high add up past 2^31 pixels: the height stops at the largest
// extent, so the bar still reaches the end, the text there is found, and printing goes on.
TEST_F(PrintingTest, APageTallerThan32BitsKeepsItsEndReachableAndPrints) {
    std::string page;
    for (int i = 0; i < 67200; ++i)
        page += "<img height=32000 width=10><br>";
    view->LoadDocument(Write("huge.htm", page + "<p>the end"));
    // The document height is capped at kMaxExtent, and the bar's maximum equals that capped
    // height.
    EXPECT_GE(view->DocumentHeight(), htmldoc::kMaxExtent);
    EXPECT_TRUE(view->VerticalBar().isVisible());
    EXPECT_EQ(view->VerticalBar().Max(), view->DocumentHeight());
    view->VerticalScroll(ScrollRequest::Bottom, 0);
    EXPECT_EQ(view->VScrollPos(), view->DocumentHeight() - view->SurfaceHeight());

    view->SetVScrollPos(0);
    ASSERT_TRUE(view->SearchText("the end", false));
    // The search must scroll near the capped end, so text beyond the cap stays reachable.
    EXPECT_GT(view->VScrollPos(), htmldoc::kMaxExtent - view->SurfaceHeight());

    // Only the first three pages are printed, keeping the job short.
    view->PrintPages(1, 3);
    EXPECT_EQ(headers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Info("Pages"), "3");
}

TEST(PrinterTest, AJobIsUsedOnlyInItsOwnState) {
    QPrinter device;
    device.setOutputFormat(QPrinter::PdfFormat);
    const QString file = QDir::temp().filePath("viewer_printer_state.pdf");
    device.setOutputFileName(file);
    TvwPrinter printer(device);
    // Before OpenDocument, NextPage and PrintCanvas throw EPrinter; OpenDocument also throws if
    // called twice.
    EXPECT_THROW(printer.NextPage(), EPrinter);
    EXPECT_THROW(printer.PrintCanvas(), EPrinter);
    printer.OpenDocument();
    EXPECT_EQ(printer.PageNumber, 1);
    EXPECT_THROW(printer.OpenDocument(), EPrinter);
    printer.NextPage();
    EXPECT_EQ(printer.PageNumber, 2);
    // Cancelling clears Printing and leaves no output file.
    printer.CancelDocument();
    EXPECT_FALSE(printer.Printing);
    EXPECT_FALSE(QFile::exists(file));

    auto first = std::make_unique<TvwPrinter>(device);
    TvwPrinter* raw = first.get();
    // SwapPrinter installs the new printer and returns the previous one. Swapping back returns the
    // one just installed and restores the original.
    auto previous = SwapPrinter(std::move(first));
    EXPECT_EQ(&CurrentPrinter(), raw);
    EXPECT_EQ(SwapPrinter(std::move(previous)).get(), raw);
}

}  // namespace
}  // namespace viewer
