// Pictures of the browser on the shipped help pages, written under the build tree for people
// to look at: the English start page, a page of tables, the form at the end of the command line
// page and the page with the contents frame.
// Checks that each page loads without a message and that the picture is not blank.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <set>

#include "tests/helpbrowser/browser_fixture.h"

namespace helpbrowser {
namespace {

int DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(BrowserTest, ScreenshotsOfTheHelpPages) {
    const QDir out(QStringLiteral(BROWSER_SCREENSHOTS_DIR));
    ASSERT_TRUE(out.mkpath("."));
    Open(HELP_DIR, 900, 640);
    const std::string help = std::string(HELP_DIR) + "/";
    ASSERT_EQ(Loaded(), help + "eng/index.htm");
    const std::pair<const char*, const char*> shots[] = {
        {"", "start_page.png"},
        {"eng/keys.htm", "table_page.png"},
        {"eng/commandline.htm", "form_page.png"},
        {"eng/frames.htm", "frameset_page.png"},
    };
    for (const auto& [page, file] : shots) {
        SCOPED_TRACE(file);
        if (*page) form->FrameViewer->LoadDocument(help + page);
        if (std::string(file) == "form_page.png")  // the form ends its page
            form->FrameViewer->CurrentViewer()->SetVScrollPos(1 << 30);
        Settle();
        const QImage shot = form->grab().toImage();
        EXPECT_GT(DistinctColours(shot), 20);
        const QString path = out.filePath(file);
        QFile::remove(path);
        EXPECT_TRUE(shot.save(path));
    }
    EXPECT_EQ(form->FrameViewer->CurrentFrameSet().Frames.size(), 2u);
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.text.toStdString();
}

// A form on a white page, with and without the page's own BGCOLOR: every radio button stands on
// the white of the page, as its check boxes do, with no grey square around its circle.
TEST_F(BrowserTest, RadioButtonsOnAWhitePageHaveNoGreySquare) {
    const QDir out(QStringLiteral(BROWSER_SCREENSHOTS_DIR));
    ASSERT_TRUE(out.mkpath("."));
    WriteHelpFolder();
    const std::string controls =
        "<FORM><P>Job: <INPUT TYPE=RADIO NAME=job VALUE=F CHECKED> F format "
        "<INPUT TYPE=RADIO NAME=job VALUE=C> C compress "
        "<INPUT TYPE=CHECKBOX NAME=b CHECKED> B backup</P>"
        "<TABLE BORDER=1><TR><TD><INPUT TYPE=RADIO NAME=x CHECKED> in a cell</TD></TR></TABLE>"
        "</FORM>";
    const std::pair<const char*, std::string> pages[] = {
        {"radio_form_page.png", "<BODY BGCOLOR=\"#FFFFFF\">" + controls},
        {"radio_form_default_page.png", "<BODY>" + controls},
    };
    Open();
    for (const auto& [file, html] : pages) {
        SCOPED_TRACE(file);
        form->FrameViewer->LoadDocument(Page("eng/form.htm", "<HTML>" + html + "</BODY></HTML>"));
        Settle();
        const QImage shot = form->grab().toImage();
        EXPECT_TRUE(shot.save(out.filePath(file)));
        QList<const QRadioButton*> radios;
        for (const QRadioButton* radio : form->FrameViewer->findChildren<QRadioButton*>())
            if (radio->isVisible()) radios << radio;
        ASSERT_EQ(radios.size(), 3);
        for (const QRadioButton* radio : radios) {
            // The corners of the button's square lie outside its circle: the page shows there.
            const QRect box(radio->mapTo(form.get(), QPoint(0, 0)), radio->size());
            for (const QPoint corner :
                 {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                EXPECT_EQ(QColor(shot.pixel(corner)), QColor(Qt::white))
                    << corner.x() << "," << corner.y();
        }
    }
}

}  // namespace
}  // namespace helpbrowser
