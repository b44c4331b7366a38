// The built vornichtml, run from a shell on pages whose look a browser takes from more than HTML
// alone (a stylesheet that lays list items out in a line, a <wbr>), with both shipped styles
// and a hand-made one of stand-alone inline rules: what the page shows stays as it was, read by
// the test reader of a page's meaning, and a second run of the job changes nothing.
#include <gtest/gtest.h>

#include "tests/engine/page_meaning.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/program_folder.h"

namespace formatter {
namespace {

using testing::ReadBytes;

struct Page {
    const char* what;
    const char* page;
    const char* sheet;  // nav.css beside the page, when not null
};

const Page kPages[] = {
    {"list items a STYLE element lays out in a line",
     "<html><head><style>#nav li,#nav2 li{display:inline}</style></head><body>\n"
     "<ul id=\"nav\"><li>A</li><li>B</li><li>C</li></ul>\n"
     "<ul id=\"nav2\"><li>Home &#187;</li>\n<li>Docs</li></ul></body></html>\n",
     nullptr},
    {"list items a linked sheet lays out in a line",
     "<html><head><link rel=\"stylesheet\" href=\"nav.css\"></head><body>\n"
     "<div class=\"related\"><ul><li>Home</li> <li>Docs &#187;</li>\n"
     "    <li>API</li></ul></div><p>x</p></body></html>\n",
     "div.related li { display: inline; }\n"},
    {"style attributes and a class of paragraphs",
     "<html><head><style>p.admonition-title{display:inline-block}</style></head><body>\n"
     "<div><p class=\"admonition-title\">Note</p>\ntext after it.</div>\n"
     "<dl><dt style=\"display: inline\">Term</dt><dd style=\"display:inline\">said</dd>\n"
     "<dd style='display:inline-flex'>twice</dd></dl></body></html>\n",
     nullptr},
    {"a table laid out in a line",
     "<html><head><style>.bar td,.bar tr,.bar table,.bar tbody{display:inline}</style></head>"
     "<body>\n<table class=\"bar\"><tr class=\"bar\"><td><b>Up</b></td>\n<td><i>Next</i></td>"
     "</tr></table>after</body></html>\n",
     nullptr},
    {"a <wbr> beside line ends and blanks",
     "<html><body><p>static &lt;R,<wbr>\nE extends a <wbr> b, c\n<wbr>d, e <wbr>\n f <b>x</b>\n"
     "<wbr><i>g</i>, <span>h</span>\n   <wbr>\n i, and a long line that runs on and on: j <wbr>k "
     "l <wbr>m n <wbr>o p <wbr>q r <wbr>s t <wbr>u v <wbr>w.</p></body></html>\n",
     nullptr},
    {"a STYLE opened by <style/>, a cell of a comment and a \"<\" of text",
     "<html><head><style/>p{color:red}\n  x   y</style></head><body><table><tr>"
     "<td><!--\"><g )='--><-d></td></tr></table></body></html>\n",
     nullptr},
    {"a \"<\" of text that touches the block tag after it",
     "<html><body>\n<div>\n<<div>y</div></div>\n<table>\n<<td>z</td></table>\n<<p>w\n"
     "</body></html>\n",
     nullptr},
};

class BrowserViewRunTest : public testing::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (IsSkipped()) return;
        // A style of the user's own: inline tags on lines of their own, block tags indenting.
        tmp_.Write(
            "program/styles/hand/tag.ini",
            testing::TagRule("A", false, 1, 1, 0) + testing::TagRule("SPAN", false, 1, 1, 1) +
                testing::TagRule("LI", false, 2, 2, 1) + testing::TagRule("P", false, 2, 1, 1) +
                testing::TagRule("TD", false, 1, 1, 1) + testing::TagRule("B", true, 1, 1, 0));
        tmp_.Write("program/styles/hand/options.ini",
                   "[OPTIONS]\r\nStyleName=hand\r\nSpacing=2\r\nTagCase=1\r\nLineSize=60\r\n"
                   "DoIncludeUser=0\r\nDoIncludeVersion=0\r\nDoIncludeDate=0\r\n"
                   "DoIncludeTime=0\r\nDoIncludeStyle=0\r\n");
    }

    void UseStyle(const std::string& style) {
        tmp_.Write("program/prg.ini",
                   "[OPTIONS]\r\nStyleName=" + style + "\r\nPopUpStyleName=" + style + "\r\n");
    }

    // The program run from a shell on the page in its folder; answers the page afterwards.
    std::string Run(const char* switches, const std::string& path, const std::string& page) {
        tmp_.Write("site/" + std::filesystem::path(path).filename().string(), page);
        testing::RunProgramOn(program_, switches, path);
        return ReadBytes(path);
    }

    // Every job with every style on the page: its meaning stays, a second run changes nothing.
    void ExpectShownAsBefore(const Page& page) {
        if (page.sheet != nullptr) tmp_.Write("site/nav.css", page.sheet);
        const std::string path = tmp_.Dir() + "site/page.htm";
        for (const char* style : {"_default", "compact", "hand"}) {
            UseStyle(style);
            for (const char* switches : {"-fa", "-ca", "-fta", "-cta"}) {
                SCOPED_TRACE(std::string(page.what) + ", " + style + " " + switches);
                const std::string once = Run(switches, path, page.page);
                EXPECT_EQ(engine::testing::MeaningDifference(page.page, once, path), "") << once;
                EXPECT_EQ(Run(switches, path, once), once) << "a second run changes nothing";
            }
        }
    }
};

TEST_F(BrowserViewRunTest, BlockElementsThePageLaysOutInlineKeepTheWhitespaceAtTheirEdges) {
    for (const Page& page : kPages)
        ExpectShownAsBefore(page);
}

// The blank before a TITLE's closing stays where the page had one, as before any closing.
TEST_F(BrowserViewRunTest, TheBlankBeforeTheClosingOfATitleStays) {
    const std::string path = tmp_.Dir() + "site/page.htm";
    const std::string page = "<html><head><title>A  title </title></head><body>x</body></html>\n";
    UseStyle("compact");
    EXPECT_EQ(Run("-ca", path, page),
              "<html><head><title>A title </title></head><body>x</body></html>\n");
    UseStyle("_default");
    EXPECT_NE(Run("-fa", path, page).find("<TITLE>A title </TITLE>"), std::string::npos);
}

// With a rule that puts A on lines of its own, a second run of any job changes nothing: a
// comment or an element kept as written right after such a tag stays where the first run put it.
TEST_F(BrowserViewRunTest, ASecondRunWithStandAloneInlineRulesChangesNothing) {
    const std::string path = tmp_.Dir() + "site/page.htm";
    const char* const pages[] = {
        "<html><body>\n<div><a name=\"x\"><!-- c --></a></div>\n</body></html>\n",
        "<html><head><style>code{white-space:pre-wrap}</style></head><body>\n"
        "<p>see <a href=\"x\"><code>M  1</code></a>.</p>\n</body></html>\n",
    };
    UseStyle("hand");
    for (const char* page : pages) {
        for (const char* switches : {"-fa", "-ca", "-fta", "-cta"}) {
            SCOPED_TRACE(std::string(page) + switches);
            const std::string once = Run(switches, path, page);
            EXPECT_EQ(Run(switches, path, once), once);
        }
    }
}

}  // namespace
}  // namespace formatter
