// Draws a sample page on screen into a PNG and prints it into a PDF, both under the build tree
// for people to look at; checks only that both came out.
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPixmap>

#include "viewer/printing.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

// The page holds a little of each kind of content, such as font changes, lists, preformatted
// blanks, form controls and alignment, so that a single picture and a single printout show how
// each one comes out.
const char* const kSamplePage = R"(<html><head><title>Sample page</title></head>
<body bgcolor="#FFFFF0">
<h1>The viewer</h1>
<p>A paragraph with <b>bold</b>, <i>italic</i>, <u>underlined</u> and <tt>fixed</tt> words,
and <a href="other.htm">a link</a> to another page. <font color="red" size="+1">Red and
larger</font>, then <font size="-1">smaller</font> text.</p>
<hr>
<ul><li>First item<li>Second item<ol><li>one<li>two</ol></ul>
<dl><dt>Term<dd>Its definition, long enough to wrap over more than one line when the window
is narrow.</dl>
<pre>
preformatted   text
    keeps its   blanks
</pre>
<form action="find.cgi">Find <input name=q value="words" size=12> <input type=checkbox name=c checked>
case <select name=s><option>all<option selected>titles</select> <input type=submit value="Go"></form>
<center>Centred line</center>
<p align="right">Right-aligned line</p>
</body></html>)";

TEST_F(ViewerTest, ASamplePageIsDrawnAndPrinted) {
    const QDir out(QStringLiteral(VIEWER_SAMPLES_DIR));
    ASSERT_TRUE(out.mkpath("."));
    view->resize(500, 420);
    view->LoadDocument(Write("sample.htm", kSamplePage));
    // Characters 20 to 40 of the root are marked as selected, so the grabbed picture shows
    // selected text as well.
    view->Root().SelectionStart = 20;
    view->Root().SelectionEnd = 40;
    const QString png = out.filePath("sample_page.png");
    // The old file is removed first, so the exists check proves that this run wrote it.
    QFile::remove(png);
    ASSERT_TRUE(view->grab().save(png));
    EXPECT_TRUE(QFile::exists(png));

    // The printer writes a PDF file at 300 dots per inch on A4 paper instead of sending the pages
    // to a device.
    QPrinter& printer = SelectedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = out.filePath("sample_page.pdf");
    QFile::remove(pdf);
    printer.setOutputFileName(pdf);
    // The footer draws the page title and the page number 200 pixels in from the right edge of
    // each printed page.
    view->OnPrintFooter = [](TDocViewer& v, htmldoc::Canvas& canvas, int page, int width, int,
                             bool&) {
        const htmldoc::FontId font = canvas.createFont({"Arial", 9});
        const std::string text = v.PageTitle() + " - page " + std::to_string(page);
        canvas.drawText(font, {width - 200, 20}, text, 0);
    };
    // A last page of 9999 takes in every page there is; the sample fits on one A4 page, so one
    // page is counted.
    view->PrintPages(1, 9999);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(view->PrintedPageCounter(), 1);
}

}  // namespace
}  // namespace viewer
