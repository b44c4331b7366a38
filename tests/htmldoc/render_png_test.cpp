// A sample page drawn through the Qt canvas into a PNG under the build tree
// (test-output/sample_page.png), for people to look at; the test checks only that the picture
// was written and shows text, rules and markers.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "htmldoc/document_builder.h"
#include "htmldoc/qt_canvas_render.h"

namespace htmldoc {
namespace {

const char kSamplePage[] = R"(<HTML><HEAD><TITLE>Sample</TITLE></HEAD>
<BODY BGCOLOR=white>
<H1 ALIGN=center>A sample page</H1>
<P>Text in <B>bold</B>, <I>italic</I>, <U>underlined</U>, <TT>typewriter</TT>,
<FONT COLOR=red SIZE=+1>red and larger</FONT>, x<SUP>2</SUP> and H<SUB>2</SUB>O,
and <A HREF="other.htm">a link</A> that goes on long enough to wrap around onto a second line.
<IMG ALIGN=right WIDTH=80 HEIGHT=60 ALT="Floating picture">
<HR WIDTH=60% SIZE=4>
<H2>Lists</H2>
<UL><LI>First item<LI>Second item<UL><LI>Nested item</UL><LI>Third item</UL>
<OL TYPE=i><LI>one<LI>two<LI>three</OL>
<DL><DT>Term<DD>Its definition, indented under the term.</DL>
<PRE>
preformatted   text
    keeps  its blanks
</PRE>
<BLOCKQUOTE>A quoted paragraph, indented one level.</BLOCKQUOTE>
<HR NOSHADE>
<P ALIGN=right>Right-aligned closing line.
</BODY></HTML>)";

TEST(RenderPngTest, ASamplePageIsDrawnIntoAPicture) {
    QtCanvas canvas;
    TSectionList root(canvas);
    root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
    DocumentInfo info;
    ReadDocumentBuffer(root, kSamplePage, ParseHandlers{}, info);
    const QImage image = RenderDocument(root, canvas, 640, 4000);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    int dark = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80) ++dark;
            if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
        }
    EXPECT_GT(dark, 2000);  // text
    EXPECT_GT(red, 20);     // red text and the first-level bullets
    const std::filesystem::path out = std::filesystem::path(HTMLDOC_TEST_OUTPUT_DIR);
    std::filesystem::create_directories(out);
    const std::string file = (out / "sample_page.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace htmldoc
