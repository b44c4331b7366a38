// Pages drawn as they are written: processing instructions and unterminated comments, TABs and
// the line end after PRE. Each page is drawn through the fake canvas and compared with the
// page written without the construct; and the likenesses of form controls and pictures beside
// the page when a page is drawn into a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/paper_controls.h"
#include "htmldoc/qt_canvas_render.h"
#include "htmldoc/section_model.h"
#include "page_layout.h"

namespace htmldoc {
namespace {

// Everything the page draws, one record a line. A parse error is what the viewer swallows for
// a file: what was read stays.
std::string Drawn(const std::string& html, const std::string& folder = "") {
    FakeCanvas canvas;
    PaperDocumentHost host(folder);
    TSectionList root(canvas, &host);
    try {
        page_test::ReadPage(root, html);
    } catch (const EParseError&) {
    }
    page_test::LayOutPage(root, canvas, 600);
    page_test::DrawPage(root, canvas);
    DrawControlLikenesses(root, canvas);
    std::string out;
    for (const std::string& line : canvas.recordLines())
        out += line + "\n";
    return out;
}

struct SamePage {
    const char* written;
    const char* without;  // the same page without the construct
};

void ExpectDrawnAlike(const std::vector<SamePage>& cases) {
    for (const SamePage& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string drawn = Drawn(c.written);
        EXPECT_NE(drawn, "");
        EXPECT_EQ(drawn, Drawn(c.without));
    }
}

TEST(PageAsWrittenTest, ProcessingInstructionsAndOpenCommentsHideOnlyThemselves) {
    ExpectDrawnAlike({
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><p>x", "<p>x"},
        {"a<?php echo 1 ?>b", "ab"},
        {"<?xml version=\"1.0\"?><?xml-stylesheet href=\"a.css\"?><b>x</b>", "<b>x</b>"},
        // Left open at the end, the construct takes only itself.
        {"<P>text before <!-- unterminated", "<P>text before "},
        {"<P>text before <?xml never closed", "<P>text before "},
        {"<P>one <B>two <!DOCTYPE", "<P>one <B>two "},
    });
}

TEST(PageAsWrittenTest, AnOpenConstructStillRaisesTheParseErrorAfterTheTextBeforeIt) {
    for (const char* html : {"text <!-- never closed", "text <? never closed"}) {
        HtmlTokenizer t;
        t.SetSourceBuffer(html);
        t.Start();
        EXPECT_EQ(t.CurrentSymbol, syText) << html;
        EXPECT_EQ(t.TokenText, "text ") << html;
        EXPECT_THROW(t.ReadSymbol(), EParseError) << html;
    }
}

TEST(PageAsWrittenTest, TabsInPreformattedTextGoToTheNextMultipleOfEight) {
    ExpectDrawnAlike({
        {"<pre>a\tb</pre>", "<pre>a       b</pre>"},
        {"<pre>abcdefgh\tx</pre>", "<pre>abcdefgh        x</pre>"},
        {"<pre>\tx\ty</pre>", "<pre>        x       y</pre>"},
        {"<pre>ab\n\tc</pre>", "<pre>ab\n        c</pre>"},
        {"<pre>a\t\tb</pre>", "<pre>a               b</pre>"},
        // An entity is one column, a tag none.
        {"<pre>&lt;\tb</pre>", "<pre>&lt;       b</pre>"},
        {"<pre><b>ab</b>\tc</pre>", "<pre><b>ab</b>      c</pre>"},
        // Inside a tag, and outside preformatted text, a TAB is a blank.
        {"<pre><a\thref=x.htm\tname=n>l</a>\tm</pre>",
         "<pre><a href=x.htm name=n>l</a>       m</pre>"},
        {"<p>a\t\tb", "<p>a b"},
        {"<p>a\tb<pre>c</pre>\td", "<p>a b<pre>c</pre> d"},
    });
}

TEST(PageAsWrittenTest, ALineEndRightAfterThePreTagStartsNoLine) {
    ExpectDrawnAlike({
        {"<pre>\nline</pre>", "<pre>line</pre>"},
        {"<pre>\r\nline\r\nnext</pre>", "<pre>line\nnext</pre>"},
        {"<pre>\n\tx</pre>", "<pre>        x</pre>"},
    });
    // Only the first line end goes, and only right after the tag.
    EXPECT_NE(Drawn("<pre>\n\nx</pre>"), Drawn("<pre>x</pre>"));
    EXPECT_NE(Drawn("<pre><b>\nx</b></pre>"), Drawn("<pre><b>x</b></pre>"));
}

TEST(PageAsWrittenTest, PlainTextLinesUpItsTabsToo) {
    FakeCanvas canvas;
    TSectionList tabs(canvas), blanks(canvas);
    ReadPlainTextStrings(tabs, {"a\tb", "12345678\tc"});
    ReadPlainTextStrings(blanks, {"a       b", "12345678        c"});
    for (TSectionList* root : {&tabs, &blanks}) {
        page_test::LayOutPage(*root, canvas, 600);
        page_test::DrawPage(*root, canvas);
    }
    const std::vector<std::string> lines = canvas.recordLines();
    ASSERT_EQ(lines.size() % 2, 0u);
    const std::vector<std::string> first(lines.begin(), lines.begin() + lines.size() / 2);
    const std::vector<std::string> second(lines.begin() + lines.size() / 2, lines.end());
    EXPECT_EQ(first, second);
}

TEST(PageAsWrittenTest, FormControlsOnPaperDrawTheirLikenesses) {
    const std::string drawn = Drawn(
        "<form>Name <input name=q value=Smith> <input type=checkbox checked>"
        "<select size=2><option>one<option selected>two</select>"
        "<textarea rows=2>first\nsecond</textarea><input type=submit value=Go></form>");
    for (const char* text : {"Smith", "one", "two", "first", "second", "Go"})
        EXPECT_NE(drawn.find(std::string("\"") + text + "\""), std::string::npos) << text;
    // Without the likenesses only the text around the controls would be drawn.
    FakeCanvas canvas;
    TSectionList root(canvas);
    page_test::ReadPage(root, "<form>Name <input name=q value=Smith></form>");
    page_test::LayOutPage(root, canvas, 600);
    page_test::DrawPage(root, canvas);
    DrawControlLikenesses(root, canvas);
    for (const std::string& line : canvas.recordLines())
        EXPECT_EQ(line.find("Smith"), std::string::npos) << line;
}

TEST(PageAsWrittenTest, PicturesOnPaperAreFoundBesideThePage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    gif_test::GifSpec gif;
    gif.width = gif.height = 2;
    gif.frames = {gif_test::Solid(0, 0, 2, 2, 1)};
    const std::vector<std::uint8_t> bytes = gif_test::BuildGif(gif);
    std::ofstream(folder + "/dot.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string page = "<img src=\"dot.gif\" width=20 height=20> <body background=dot.gif>";
    const std::string beside = Drawn(page, folder);
    const std::string nowhere = Drawn(page, folder + "/elsewhere");
    EXPECT_NE(beside, nowhere);
    EXPECT_NE(beside.find("bitmap"), std::string::npos) << beside;
}

}  // namespace
}  // namespace htmldoc
