// Formatting and compressing change whitespace only where the page allows it: text, quoted
// attribute values, processing instructions and comments come out as they went in.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/compressor.h"
#include "engine/file_processing.h"
#include "engine/formatter.h"
#include "engine/line_files.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "tests/engine/test_helpers.h"

namespace engine {
namespace {

using testing::EngineTest;

// Line ends as the loader gives them to the engine.
std::string AsLoaded(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

class TextKeptTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Data().Style.DoIncludeUser = Data().Style.DoIncludeDate = false;
        Data().Style.DoIncludeTime = Data().Style.DoIncludeStyle = false;
        Data().Style.DoIncludeVersion = false;
        Data().PageLineEnd = "\r\n";  // pages with CR LF line ends
        AddRule("<P>", "</P>");
        TagRecord& b = AddRule("<B>", "</B>");
        b.TreatAsText = true;
    }
    // The page through one run, its output lines joined as they are saved.
    std::string Run(int mode, const std::string& source, const std::string& file = "page.htm") {
        Data().CurrentFile = file;
        Data().SourceText = source;
        ParseSource(SourceRules());
        if (mode == kCompress) {
            CompressParsedLines(SourceRules());
        } else {
            FormatParsedLines(SourceRules());
        }
        return JoinLines(Data().OutputLines);
    }
};

TEST_F(TextKeptTest, TextAndValuesComeOutAsTheyWentIn) {
    struct Case {
        int mode;
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        // A "<" that starts no tag is text; blanks before ">" in text stay.
        {kCompress, "if a < b and c > d", "if a < b and c > d\r\n"},
        {kFormat, "<p>x < y >= z</p>", "<P>\r\nx < y >= z\r\n</P>\r\n"},
        {kCompress, "1 <2 <= 3<", "1 <2 <= 3<\r\n"},
        {kCompress, "a <<b>x</b>", "a <<B>x</B>\r\n"},
        // Quoted values keep blanks, TABs and line breaks; the rest of the tag is tidied.
        {kCompress, "<p   title=\"a  b\"  class='c\td'>", "<P title=\"a  b\" class='c\td'>\r\n"},
        {kCompress, "<p onclick=\"foo(); // note\nbar();\">x",
         "<P onclick=\"foo(); // note\r\nbar();\">x\r\n"},
        {kFormat, "<p title=\"a  b\" >x", "<P title=\"a  b\">\r\nx\r\n"},
        {kCompress, "<td><img alt=\"a  b\"   src=x></td>", "<TD><IMG alt=\"a  b\" src=x></TD>\r\n"},
        {kCompress, "<p title=\"open  >x", "<P title=\"open  >x\r\n"},
        // Processing instructions keep their case.
        {kCompress, "<?xml version=\"1.0\"?><p>", "<?xml version=\"1.0\"?><P>\r\n"},
        // Whitespace beside a comment stays one blank, the comment kept or purged.
        {kCompress, "position 2<!-- note --> of the path, see<!-- x -->\nthis.",
         "position 2 of the path, see this.\r\n"},
        {kCompress, "a <!-- x -->b<!-- y -->c", "a bc\r\n"},
        {kCompress, "<!-- x -->\n<p>y", "<P>y\r\n"},
        // An unterminated comment is never purged.
        {kCompress, "<p>a<!-- open\n<p>b  c\n", "<P>a<!-- open\r\n<p>b  c\r\n"},
        // "--!>" ends a comment only past its "<!--": "<!--!>" and "<!---!>" open one that goes
        // on.
        {kCompress, "a<!--!>b-->c<!---!>d-->e<!----!>f", "acef\r\n"},
        {kCompress, "<p>a<!--!>", "<P>a<!--!>\r\n"},
        {kCompress, "<p>a\n<!---!>", "<P>a <!---!>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Run(c.mode, c.source), c.expected);
    }
}

TEST_F(TextKeptTest, XmlPagesKeepEveryTagsCase) {
    for (const char* file : {"a/feed.xml", "b/FEED.XML", "c/x.xmlt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Run(kCompress, "<?xml v?><Item><b>x</b></Item>", file),
                  "<?xml v?><Item><b>x</b></Item>\r\n");
    }
    EXPECT_EQ(Run(kCompress, "<Item><td><Img></td>", "x.xml.htm"), "<ITEM><TD><IMG></TD>\r\n");
}

TEST_F(TextKeptTest, CompressingCompressedOutputChangesNothing) {
    const std::string pages[] = {
        "<p>a <!-- c --> b\n<pre> x\n  y</pre>\n<p>z <b>w</b>\n<td> <img> </td> t",
        "see<!-- x -->\nthis <pre>p</pre> <!-- y --> q\n\n<p>r</p>",
        "<p title=\"a\n b\">t<script>s</script>\n u",
        "<tr><td><table>\n</table></td> x <td><img alt=\"x\n</td",
        "<p>a<!-- open\n\n",
        "<td><!-- x --> more</td>",
        "<table><td><tr></table>\n<p><!)\t</td>",
        "<td><tr></table>\n<p><l\n</td>\nx",
        "[<<!-->r!-#<<!-- x -->%<p>x<<!--~ y ~-->z",
        "<td><tr></table>\n<p><!)</td x>\n<p>",
        // A cell that holds tags alone once compressed keeps its comments as written, and a
        // comment that runs on past the cell's end makes it no such cell.
        "<td><tr>\n<!--t",
        "<td><!-->\n<!--l",
        "<td><tr>\n<!--note  in\n two lines--></td>",
        "<td><table>\n<!--<><l",
        "<td><tr>\n<!--x</td><b>",
        "<td><!-- x -->\n<% y",
        "<td><!-->\n<script src=x",
        // A quote right after an "=" in a tag's name opens a value wherever the tag stands.
        "<td><table>\n</td=\"=\"  x>",
    };
    for (const bool purge : {true, false}) {
        Data().Style.DoPurgeComments = purge;
        for (const std::string& page : pages) {
            SCOPED_TRACE(page);
            const std::string once = Run(kCompress, page);
            EXPECT_EQ(Run(kCompress, AsLoaded(once)), once);
        }
    }
}

// Real documentation pages (REAL_PAGES_DIR): with tag case kept and comments kept, formatting
// and compressing change whitespace only, and compressing the compressed page changes nothing.
TEST_F(TextKeptTest, RealPagesChangeOnlyInWhitespace) {
    const char* dir = std::getenv("REAL_PAGES_DIR");
    if (dir == nullptr || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "REAL_PAGES_DIR";
    Data().Style.TagCase = 3;
    Data().Style.DoPurgeComments = false;
    Data().Style.DoDisableComments = true;
    const auto withoutWhitespace = [](std::string_view text) {
        std::string out;
        for (const char c : text)
            if (!IsBlankChar(c)) out += c;
        return out;
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".html") continue;
        SCOPED_TRACE(entry.path().string());
        ASSERT_EQ(LoadSourceFile(entry.path().string()), 1);
        const std::string page = Data().SourceText;
        const std::string formatted = Run(kFormat, page);
        const std::string compressed = Run(kCompress, page);
        EXPECT_TRUE(withoutWhitespace(formatted) == withoutWhitespace(page));
        EXPECT_TRUE(withoutWhitespace(compressed) == withoutWhitespace(page));
        EXPECT_TRUE(Run(kCompress, AsLoaded(compressed)) == compressed);
        Data().Style.DoPurgeComments = true;
        const std::string purged = Run(kCompress, page);
        EXPECT_TRUE(Run(kCompress, AsLoaded(purged)) == purged);
        Data().Style.DoPurgeComments = false;
    }
}

}  // namespace
}  // namespace engine
