// Every real page in REAL_PAGES_DIR (skipped when it is not set) is built into a document, laid
// out at 300, 800 and 2000 pixels and drawn whole without an error.
#include <gtest/gtest.h>

#include <filesystem>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "tests/real_pages.h"

namespace htmldoc {
namespace {

TEST(RealPagesLayoutTest, EveryPageIsBuiltLaidOutAndDrawn) {
    const std::filesystem::path dir = real_pages::Folder();
    if (dir.empty()) GTEST_SKIP() << "REAL_PAGES_DIR is not set or not a folder";
    std::size_t pages = 0;
    for (const std::filesystem::path& page : real_pages::HtmlFilesBelow(dir)) {
        SCOPED_TRACE(page.string());
        FakeCanvas canvas;
        TSectionList root(canvas);
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
        DocumentInfo info;
        ASSERT_NO_THROW(ReadDocumentFile(root, page.string(), ParseHandlers{}, info));
        EXPECT_FALSE(root.empty());
        for (int width : {300, 800, 2000}) {
            int widest = 0;
            const int height = root.LayoutDocument(canvas, 0, width, widest);
            EXPECT_GT(height, 0);
            EXPECT_EQ(root.DrawContents(canvas, Rect{0, 0, width, height}, 2000, 0, 0), height);
            canvas.clearRecords();
        }
        ++pages;
    }
    EXPECT_GT(pages, 0u);
}

}  // namespace
}  // namespace htmldoc
