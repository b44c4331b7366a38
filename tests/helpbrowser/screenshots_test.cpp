// Pictures of the browser on the shipped help pages, written under the build tree for people
// to look at: the English start page, a page of tables, the form at the end of the command line
// page and the page with the contents frame.
// Checks that each page loads without a message and that the picture is not blank.

#include <QDir>
#include <QImage>
#include <QPixmap>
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

}  // namespace
}  // namespace helpbrowser
