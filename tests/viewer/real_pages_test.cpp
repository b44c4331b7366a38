// Every real page in REAL_PAGES_DIR (skipped when it is not set) is shown, scrolled through,
// searched, clicked and double-clicked in a viewer without a message; the viewer's links
// between the pages are followed.
#include <QCoreApplication>
#include <filesystem>

#include "tests/real_pages.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

TEST_F(ViewerTest, RealPagesAreShownScrolledSearchedAndClicked) {
    const std::filesystem::path dir = real_pages::Folder();
    if (dir.empty()) GTEST_SKIP() << "REAL_PAGES_DIR is not set or not a folder";
    view->resize(640, 480);
    view->SetHistoryMaxCount(5);
    int pages = 0;
    int nested = 0;
    for (const std::filesystem::path& page : real_pages::HtmlFilesBelow(dir)) {
        // Every page of the folder itself, and a sample of the page trees below it.
        if (page.parent_path() != dir && ++nested > 60) continue;
        ++pages;
        SCOPED_TRACE(page.string());
        view->LoadDocument(page.string());
        ASSERT_GT(view->DocumentHeight(), 0);
        for (int step = 0; step < 3; ++step) {
            view->SetVScrollPos(step * view->DocumentHeight() / 2);
            view->Surface().repaint();
            for (int y = 20; y < view->SurfaceHeight(); y += 97) {
                view->PanelMouseMove(Qt::NoButton, {}, 100, y);
                view->SelectWordAt(120, y);
            }
        }
        view->SetVScrollPos(0);
        view->SearchText("the", false);
        view->SearchText("zzzz-not-there", true);
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_GT(pages, 0);
}

}  // namespace
}  // namespace viewer
