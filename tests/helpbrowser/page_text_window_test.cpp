// The window holds what a page says in bounds: a long link in the status line, long texts in
// message boxes, the submit dialog and the print header, and a page that reports the same
// fault a thousand times. A link to a missing page and a narrow window show what they should.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <optional>

#include "helpbrowser/browser_text.h"
#include "tests/helpbrowser/browser_fixture.h"
#include "viewer/frames.h"
#include "viewer/paint_panel.h"
#include "viewer/printing.h"

namespace helpbrowser {
namespace {

constexpr qsizetype kMaxCut = kMaxShownText + 3;  // the text and "..."

// Where viewer v shows a link, on its surface.
std::optional<QPoint> LinkOn(viewer::TDocViewer& v) {
    for (int y = 0; y < v.Surface().height(); y += 2)
        for (int x = 0; x < v.Surface().width(); x += 4) {
            htmldoc::TFormControlObj* control = nullptr;
            std::optional<htmldoc::TUrlTarget> target;
            if (v.LinkAtPoint(x, y, control, target) && target) return QPoint(x, y);
        }
    return std::nullopt;
}

TEST_F(BrowserTest, ALongLinkUnderTheMouseNeverWidensTheWindow) {
    const std::string url = std::string(5000, 'x') + ".htm";
    Open({}, 640, 480);
    form->FrameViewer->LoadDocument(Page("link.htm", "<A HREF=\"" + url + "\">the link</A>"));
    Settle();
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    const std::optional<QPoint> link = LinkOn(*v);
    ASSERT_TRUE(link);
    QTest::mouseMove(&v->Surface(), *link);
    Settle();
    EXPECT_EQ(form->StatusText->FullText().left(10), "URL: xxxxx");
    // What fits is shown and ends in "...".
    const QString shown = form->StatusText->text();
    EXPECT_TRUE(shown.startsWith("URL: xxx")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith("...")) << shown.toStdString();
    EXPECT_LE(form->StatusText->fontMetrics().horizontalAdvance(shown), form->StatusText->width());
    EXPECT_LT(form->minimumSizeHint().width(), 640);
    EXPECT_EQ(form->width(), 640);
}

TEST_F(BrowserTest, PageTextInMessagesAndTheSubmitDialogIsCut) {
    Open();
    form->FrameViewer->LoadDocument(Page("a.htm"));
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    messages.shown.clear();

    // An ONCLICK text of a megabyte, as the viewer raises it.
    form->FrameViewer->OnObjectClick(*v, nullptr, std::string(1 << 20, 'c'));
    // A link to a missing page of a megabyte's name.
    ClickLink(*form, std::string(1 << 20, 'm') + ".htm");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QString(kMaxShownText, 'c') + "...");
    EXPECT_TRUE(messages.shown[1].text.startsWith("Can't locate file: "));
    EXPECT_EQ(messages.shown[1].text.size(), kMaxCut);

    // A hidden value of two megabytes and an action of one.
    form->FrameViewer->OnFormSubmit(*v, std::string(1 << 20, 'a'), "", "", "post",
                                    {"short=1", "hidden=" + std::string(2 << 20, 'h')});
    ASSERT_TRUE(form->SubmitForm->isVisible());
    EXPECT_EQ(form->SubmitForm->ActionText->text().size(), kMaxCut);
    ASSERT_EQ(form->SubmitForm->ResultBox->count(), 2);
    EXPECT_EQ(form->SubmitForm->ResultBox->item(0)->text(), "short=1");
    EXPECT_EQ(form->SubmitForm->ResultBox->item(1)->text().left(8), "hidden=h");
    EXPECT_EQ(form->SubmitForm->ResultBox->item(1)->text().size(), kMaxCut);
}

TEST_F(BrowserTest, ALinkToAMissingPageSaysSoAndTheAddressBoxNamesThePageShown) {
    WriteHelpFolder();
    Page("eng/next.htm");
    Open();
    const std::string eng = dir.Dir() + "eng/";
    ClickLink(*form, "next.htm");
    ASSERT_EQ(Loaded(), eng + "next.htm");
    EXPECT_EQ(form->Edit2->text(), "next.htm");
    Settle();
    messages.shown.clear();

    ClickLink(*form, "missing.htm");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QString::fromStdString("Can't locate file: " + eng + "missing.htm"));
    EXPECT_EQ(Loaded(), eng + "next.htm");
    EXPECT_EQ(form->Edit2->text(), "next.htm");

    // The same from a link into the other frame of a frameset.
    Page("eng/left.htm", "<BASE TARGET=\"r\">contents");
    Page("eng/frames.htm",
         "<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"left.htm\" NAME=\"l\">"
         "<FRAME SRC=\"next.htm\" NAME=\"r\"></FRAMESET>");
    form->FrameViewer->LoadDocument(eng + "frames.htm");
    Settle();
    viewer::TFrame* left = form->FrameViewer->CurrentFrameSet().FrameNamed("l");
    ASSERT_TRUE(left && left->Viewer);
    messages.shown.clear();
    left->Viewer->Guarded([&] {
        bool handled = false;
        form->FrameViewer->HotSpotClick(*left->Viewer, "gone.htm", handled);
    });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QString::fromStdString("Can't locate file: " + eng + "gone.htm"));
    EXPECT_EQ(form->FrameViewer->CurrentFrameSet().FrameNamed("r")->Viewer->LoadedFileName(),
              eng + "next.htm");
    form->FrameViewer->LoadDocument(eng + "next.htm");
    Settle();

    // A message the page raises later is no failed link: the address stays.
    std::string row;
    for (int i = 0; i < 31; ++i)
        row += "<TD>c";
    Page("eng/wide.htm", "<TABLE><TR>" + row + "</TABLE>");
    ClickLink(*form, "wide.htm");
    Settle();
    EXPECT_EQ(Loaded(), eng + "wide.htm");
    EXPECT_EQ(form->Edit2->text(), "wide.htm");
}

TEST_F(BrowserTest, APageOfManyFaultyTablesSaysItOncePerLoad) {
    std::string tables;
    for (int t = 0; t < 1000; ++t) {
        tables += "<TABLE><TR>";
        for (int i = 0; i < 31; ++i)
            tables += "<TD>c";
        tables += "</TABLE>";
    }
    const std::string page = Page("tables.htm", tables + "after");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(page);
    Settle();
    form->resize(form->width() - 50, form->height());  // laid out again: nothing new
    Settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Table has too many Columns");
    form->ReloadButton->click();  // the next load says it again
    Settle();
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(BrowserTest, PreformattedTextEndsWithItsLastLine) {
    std::string filler;
    for (int i = 0; i < 200; ++i)
        filler += "<P>more";
    Open();
    // The text after the block follows its last line whether a line end ends it or not.
    const auto anchorY = [&](const std::string& name, const std::string& pre) {
        form->FrameViewer->LoadDocument(
            Page(name, "<PRE>\n" + pre + "</PRE><A NAME=a>x</A>" + filler) + "#a");
        return form->FrameViewer->CurrentViewer()->VScrollPos();
    };
    const int unended = anchorY("a.htm", "one\ntwo");
    EXPECT_GT(unended, 0);
    EXPECT_EQ(anchorY("b.htm", "one\ntwo\n"), unended);
    EXPECT_EQ(anchorY("c.htm", "one\r\ntwo\r\n"), unended);
    EXPECT_GT(anchorY("d.htm", "one\ntwo\n\n"), unended);  // an empty line stays one
}

TEST_F(BrowserTest, ALongTitleIsElidedInThePrintHeader) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    std::string title;
    for (int i = 10000; title.size() < 100000; ++i)
        title += "Word" + std::to_string(i) + " ";
    const std::string page = Page("t.htm", "<TITLE>" + title + "</TITLE>Body text");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(page);
    const QString pdf = PrintToPdf();
    form->Button1->click();
    viewer::SelectedPrinter().setOutputFileName(QString());
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = PdfText(pdftotext, pdf);
    const QString header = text.section('\n', 0, 0);
    EXPECT_TRUE(header.startsWith("Word10000 Word10001")) << header.toStdString();
    EXPECT_TRUE(header.contains("...")) << header.toStdString();
    EXPECT_FALSE(header.contains("Word10100")) << header.toStdString();
    EXPECT_TRUE(header.endsWith(QString::fromStdString(page))) << header.toStdString();
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.text.toStdString();
}

TEST_F(BrowserTest, BothLanguageButtonsStayWholeInANarrowWindow) {
    const QDir out(QStringLiteral(BROWSER_SCREENSHOTS_DIR));
    ASSERT_TRUE(out.mkpath("."));
    Open(HELP_DIR, 640, 480);
    for (int width : {640, 900}) {
        SCOPED_TRACE(width);
        form->resize(width, 480);
        Settle();
        EXPECT_EQ(form->width(), width);
        for (QRadioButton* button : {form->RBEng, form->RBGer}) {
            const QRect shown(button->mapTo(form.get(), QPoint(0, 0)), button->size());
            EXPECT_LE(shown.right(), form->width() - 1) << button->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
        const QRect edit(form->Edit2->mapTo(form.get(), QPoint(0, 0)), form->Edit2->size());
        EXPECT_LT(edit.right(), form->RBEng->mapTo(form.get(), QPoint(0, 0)).x());
        const QString path = out.filePath(QStringLiteral("toolbar_%1.png").arg(width));
        QFile::remove(path);
        EXPECT_TRUE(form->grab().toImage().save(path));
    }
    // With room the address box has its full width.
    EXPECT_EQ(form->Edit2->width(), 337);
}

}  // namespace
}  // namespace helpbrowser
