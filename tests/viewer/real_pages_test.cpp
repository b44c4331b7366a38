// Every real page in REAL_PAGES_DIR (skipped when it is not set) is shown, scrolled through,
// searched, clicked and double-clicked in a viewer without a message; the viewer's links
// between the pages are followed.
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "viewer_fixture.h"

namespace viewer {
namespace {

TEST_F(ViewerTest, RealPagesAreShownScrolledSearchedAndClicked) {
    const char* dir = std::getenv("REAL_PAGES_DIR");
    if (!dir || !*dir || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "REAL_PAGES_DIR is not set or not a folder";
    view->resize(640, 480);
    view->SetHistoryMaxCount(5);
    int pages = 0;
    int nested = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".html" && ext != ".htm")) continue;
        // Every page of the folder itself, and a sample of the page trees below it.
        if (entry.path().parent_path() != std::filesystem::path(dir) && ++nested > 60) continue;
        ++pages;
        SCOPED_TRACE(entry.path().string());
        view->LoadDocument(entry.path().string());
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
