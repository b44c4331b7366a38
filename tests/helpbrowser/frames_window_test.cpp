// The window over the shipped contents frameset, as a reader uses it: the frame a contents link
// fills is the one Find, Print and the keys act on; Edit > Find follows the frame the reader is
// in; the status line forgets the link of the page before; Alt+F opens the File menu; the
// compressing page's example is reached whole (its picture goes under the build tree).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <optional>
#include <set>

#include "htmldoc/section_model.h"
#include "tests/helpbrowser/browser_fixture.h"
#include "viewer/frames.h"
#include "viewer/paint_panel.h"
#include "viewer/printing.h"

namespace helpbrowser {
namespace {

class FramesWindowTest : public BrowserTest {
  protected:
    void OpenContents(int width = 900, int height = 640) {
        Open(HELP_DIR, width, height);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->FrameViewer->LoadDocument(help + "eng/frames.htm");
        Settle();
        toc = form->FrameViewer->CurrentFrameSet().FrameNamed("toc");
        page = form->FrameViewer->CurrentFrameSet().FrameNamed("page");
        ASSERT_TRUE(toc && toc->Viewer && page && page->Viewer);
    }
    // Where the contents show the link to url, on their surface.
    std::optional<QPoint> LinkInContents(const std::string& url) {
        viewer::TDocViewer& v = *toc->Viewer;
        for (int y = 0; y < v.Surface().height(); y += 2)
            for (int x = 0; x < v.Surface().width(); x += 4) {
                htmldoc::TFormControlObj* control = nullptr;
                std::optional<htmldoc::TUrlTarget> target;
                if (v.LinkAtPoint(x, y, control, target) && target && target->Url == url)
                    return QPoint(x, y);
            }
        return std::nullopt;
    }
    // The Edit menu as it opens.
    bool FindEnabled() {
        emit form->Edit1->aboutToShow();
        const bool enabled = form->Find1->isEnabled();
        emit form->Edit1->aboutToHide();
        return enabled;
    }
    bool Finds(const std::string& word) {
        const std::size_t before = messages.shown.size();
        form->FindDialog->FindText->setText(QString::fromStdString(word));
        form->FindDialog->FindNext->click();
        return messages.shown.size() == before;
    }

    const std::string help = std::string(HELP_DIR) + "/";
    viewer::TFrame* toc = nullptr;
    viewer::TFrame* page = nullptr;
};

TEST_F(FramesWindowTest, TheFrameAContentsLinkFillsIsTheOneFindAndTheKeysActOn) {
    OpenContents();
    // Find is there when there is a frame to search.
    EXPECT_EQ(FindEnabled(), form->FrameViewer->CurrentViewer() != nullptr);
    const std::optional<QPoint> keys = LinkInContents("keys.htm");
    ASSERT_TRUE(keys);

    // The reader points at the link, then clicks it.
    QTest::mouseMove(&toc->Viewer->Surface(), *keys);
    EXPECT_TRUE(form->StatusText->text().contains("keys.htm"))
        << form->StatusText->text().toStdString();
    QTest::mouseClick(&toc->Viewer->Surface(), Qt::LeftButton, {}, *keys);
    Settle();
    ASSERT_EQ(page->Viewer->LoadedFileName(), help + "eng/keys.htm");
    // The page came; the link it came through is no longer named.
    EXPECT_EQ(form->StatusText->text(), "");
    EXPECT_EQ(form->FrameViewer->CurrentViewer(), page->Viewer);
    EXPECT_TRUE(FindEnabled());

    // "Reload" stands on the keys page, not in the contents.
    form->Find1->trigger();
    EXPECT_TRUE(Finds("Reload"));
    EXPECT_GT(page->Viewer->SelLength(), 0);
    EXPECT_EQ(toc->Viewer->SelLength(), 0);

    // The keys scroll the page being read.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == page->Viewer || page->Viewer->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Home);
    EXPECT_EQ(page->Viewer->VScrollPos(), 0);
    QTest::keyClick(focused, Qt::Key_End);
    EXPECT_GT(page->Viewer->VScrollPos(), 0);

    // A click into the contents makes them the frame Find searches.
    QTest::mouseClick(&toc->Viewer->Surface(), Qt::LeftButton, {}, QPoint(2, 2));
    Settle();
    EXPECT_EQ(form->FrameViewer->CurrentViewer(), toc->Viewer);
    EXPECT_TRUE(Finds("Deutsch"));
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.text.toStdString();
}

TEST_F(FramesWindowTest, PrintPrintsThePageTheContentsLinkFilled) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    OpenContents();
    const std::optional<QPoint> keys = LinkInContents("keys.htm");
    ASSERT_TRUE(keys);
    QTest::mouseClick(&toc->Viewer->Surface(), Qt::LeftButton, {}, *keys);
    Settle();
    QPrinter& printer = viewer::SelectedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QString::fromStdString(dir.Dir() + "frame.pdf");
    printer.setOutputFileName(pdf);
    emit form->File1->aboutToShow();
    ASSERT_TRUE(form->Print1->isEnabled());
    form->Print1->trigger();
    printer.setOutputFileName(QString());
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess run;
    run.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(run.waitForFinished(10000));
    const QString text = QString::fromLocal8Bit(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Reload")) << text.toStdString();
    EXPECT_FALSE(text.contains("Close the contents")) << text.toStdString();
}

// The compressing page's example stands in a full-width table; its first line, wider than the
// page frame of the default window, widens the table, and the frame's scroll bar reaches its
// end: with the bar at its end, the line's last character is on the surface, drawn, and under
// the mouse there.
TEST_F(FramesWindowTest, TheCompressingExampleIsWholeInItsCell) {
    OpenContents(1024, 768);
    const std::optional<QPoint> link = LinkInContents("compressing.htm");
    ASSERT_TRUE(link);
    QTest::mouseClick(&toc->Viewer->Surface(), Qt::LeftButton, {}, *link);
    Settle();
    viewer::TDocViewer& v = *page->Viewer;
    ASSERT_EQ(v.LoadedFileName(), help + "eng/compressing.htm");
    const std::string end = "year:</P>...<TR>";
    const int last = v.Root().SearchFrom(0, end, true) + static_cast<int>(end.size()) - 1;
    ASSERT_GT(last, 0);
    int x = 0;
    int lineTop = 0;
    ASSERT_TRUE(v.Root().PointOfPosition(v.ScreenCanvas(), last, x, lineTop));
    v.SetVScrollPos(lineTop - 40);
    ASSERT_TRUE(v.HorizontalBar().isVisibleTo(&v));
    v.HorizontalBar().setValue(v.HorizontalBar().maximum());
    Settle();
    const QImage shot = v.Surface().grab().toImage();
    const QDir out(QStringLiteral(BROWSER_SCREENSHOTS_DIR));
    ASSERT_TRUE(out.mkpath("."));
    EXPECT_TRUE(form->grab().save(out.filePath("compressing_example_end.png")));

    // Where the hit test finds the last character, and whether text is drawn there.
    const int y = lineTop - v.VScrollPos() + 6;
    int found = -1;
    for (int column = 0; column < v.SurfaceWidth() && found < 0; ++column) {
        htmldoc::TextHit hit;
        const int docY = y + v.VScrollPos() - v.MarginHeight();
        if (v.Root().PositionAtPoint(v.ScreenCanvas(), column, docY, hit) == last) found = column;
    }
    ASSERT_GE(found, 0) << "the line's end is out of reach";
    int dark = 0;
    for (int row = y - 6; row < y + 10; ++row)
        for (int column = found; column < std::min(found + 6, shot.width()); ++column)
            dark += qGray(shot.pixel(column, row)) < 128;
    EXPECT_GT(dark, 2) << "the line's end is not drawn";
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.text.toStdString();
}

TEST_F(FramesWindowTest, AltFOpensTheFileMenu) {
    OpenContents();
    // Every mnemonic of the window (not of its dialogs) is its own.
    std::set<QKeySequence> mnemonics;
    for (QAction* menu : form->menuBar()->actions())
        EXPECT_TRUE(mnemonics.insert(QKeySequence::mnemonic(menu->text())).second)
            << menu->text().toStdString();
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->window() == form.get() && !QKeySequence::mnemonic(button->text()).isEmpty()) {
            EXPECT_TRUE(mnemonics.insert(QKeySequence::mnemonic(button->text())).second)
                << button->text().toStdString();
        }
    }
    EXPECT_TRUE(mnemonics.count(QKeySequence(Qt::ALT | Qt::Key_F)));

    QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
    Settle();
    EXPECT_TRUE(form->File1->isVisible());
    form->File1->close();
}

}  // namespace
}  // namespace helpbrowser
