// Which elements a page's stylesheets keep as written: selectors, declarations, the places the
// rules come from (STYLE blocks, style attributes, linked local sheets) and their bounds.
#include "engine/white_space_rules.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"

namespace engine {
namespace {

WhiteSpaceRules RulesOf(const std::string& css) {
    WhiteSpaceRules rules;
    rules.AddStylesheet(css);
    return rules;
}

TEST(WhiteSpaceRulesTest, TheLastCompoundOfARuleThatKeepsBlanksNamesTheElements) {
    struct Case {
        const char* css;
        const char* tag;
        bool kept;
    };
    const Case cases[] = {
        {"div.line { font: x; white-space: pre-wrap; line-height: 1.3 }", "<div class=\"line\">",
         true},
        // More elements than a browser shows preformatted, never fewer: a class decides alone.
        {"div.line { white-space: pre }", "<span class='a line'>", true},
        {".fragment .line{white-space:pre}", "<DIV CLASS=LINE>", true},
        {".RktBlk { white-space: pre; }", "<table class=\"RktBlk\" cellspacing=0>", true},
        {"#code > span { WHITE-SPACE : Pre-Line !important }", "<span>", true},
        {"p#sig { white-space: break-spaces }", "<div id=sig>", true},
        {"code { white-space: pre-wrap }", "<Code>", true},
        {"x { white-space-collapse: preserve }", "<x>", true},
        {".c { white-space /* the code */ : /* kept */ pre }", "<i class=c>", true},
        {".c { font: 'a; .d { white-space: pre }\n }", "<i class=d>", false},  // in a string
        {".c { font: 'a\r; } .d { white-space: pre }", "<i class=d>", true},   // a CR ends it
        {"* { white-space: pre }", "<b>", true},
        {"[lang] { white-space: pre }", "<i>", true},
        {"@media print { div.line { white-space: pre } }", "<div class=line>", true},
        {"a { color: red } .b, .c:hover { white-space: pre }", "<i class=c>", true},
        {"/* { */ .c { content: \"}\"; white-space: pre }", "<i class=c>", true},
        {".a { white-space: pre", "<i class=a>", true},  // left open at the sheet's end
        // A "(" or "," in a string or comment of the selectors opens no group.
        {"\"(\nspan { white-space: pre }", "<span>", true},
        {"i[title=\"a(b\"] { white-space: pre }", "<i>", true},
        {"/* ( */ .c { white-space: pre }", "<i class=c>", true},
        // What keeps no blanks, or keeps them in generated content only.
        {".option { white-space: nowrap }", "<i class=option>", false},
        {".c { white-space: normal } .d { white-space: pre }", "<i class=c>", false},
        {"div.line:after { white-space: pre }", "<div class=line>", false},
        {"li::before, li::marker { white-space: pre-wrap }", "<li>", false},
        {"@font-face { white-space: pre }", "<i>", false},
        {".c { white-space: pre }", "<i class=cc>", false},
        {".c { white-space: pre }", "<i id=c>", false},
        // Elements without content keep nothing.
        {"* { white-space: pre }", "<br class=c>", false},
        {".c { white-space: pre }", "<img class=c>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulesOf(c.css).KeepsElement(c.tag), c.kept) << c.css << " | " << c.tag;
    EXPECT_TRUE(RulesOf(".option { white-space: nowrap }").Empty());
}

TEST(WhiteSpaceRulesTest, APageGivesItsStyleBlocksStyleAttributesAndLocalLinkedSheets) {
    testing::TempDir dir;
    dir.Write("css/site.css", ".linked { white-space: pre }");
    dir.Write("big.css", ".big { white-space: pre }" + std::string(kMaxStylesheetBytes, ' '));
    const std::string page =
        dir.Write("docs/page.htm",
                  "<html><head><style>.own{white-space:pre-wrap}</style>"
                  "<link rel=\"StyleSheet\" href=\"../css/site.css?v=2\">"
                  "<link rel=stylesheet href=../big.css>"
                  "<link rel=\"stylesheet\" href=\"https://example.org/remote.css\">"
                  "<link rel=\"icon\" href=\"../css/site.css\"></head></html>");
    std::string text;
    ASSERT_TRUE(platform::ReadFileBytes(page, text));
    StylesheetCache cache;
    const WhiteSpaceRules rules = ReadPageWhiteSpace(text, page, cache);
    EXPECT_TRUE(rules.KeepsElement("<p class=own>"));
    EXPECT_TRUE(rules.KeepsElement("<p class=linked>"));
    EXPECT_FALSE(rules.KeepsElement("<p class=big>"));  // over the size cap: not read
    EXPECT_TRUE(rules.KeepsElement("<span style=\"color: red; white-space: pre\">"));
    EXPECT_FALSE(rules.KeepsElement("<span style=\"white-space: nowrap\">"));
    EXPECT_FALSE(rules.KeepsElement("<p class=other>"));

    // A page without the words keeps nothing, whatever its tags.
    EXPECT_TRUE(ReadPageWhiteSpace("<p style=\"color:red\">a  b</p>", page, cache).Empty());

    // A text that is no file (a sample, an unsaved page) names no sheet, not even one beside
    // the program's working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    StylesheetCache fresh;
    const bool read =
        !ReadPageWhiteSpace("<link rel=stylesheet href=css/site.css>", "", fresh).Empty();
    std::filesystem::current_path(before);
    EXPECT_FALSE(read);
}

// A STYLE element's sheet counts where HTML reads one; a "<style>" that HTML reads as text (in a
// comment, declaration, processing instruction, server code, value or another element's raw
// text) names no element.
TEST(WhiteSpaceRulesTest, OnlyStyleElementsThatHtmlReadsGiveRules) {
    const std::string sheet = "<style>.k { white-space: pre }</style>";
    const std::pair<std::string, bool> cases[] = {
        {sheet, true},
        {"<!-- a -->" + sheet, true},
        {"<script>a</script><title>t</title>" + sheet, true},
        {"<pre>" + sheet + "</pre>", true},
        {"<p title='a>b'>" + sheet, true},
        {"<style\f>.k { white-space: pre }</style>", true},
        {"<STYLE media=\"a>b\">.k { white-space: pre }", true},  // left open
        {"<?" + sheet, false},
        {"<?x a=\">\" " + sheet + "?>", false},
        {"<!DOCTYPE " + sheet, false},
        {"<!-- " + sheet + " -->", false},
        {"<!--!>" + sheet + "-->", false},
        {"<![CDATA[" + sheet + "]]>", false},
        {"<% " + sheet + " %>", false},
        {"<p title=\"" + sheet + "\">", false},
        {"<script>w('" + sheet + "');</script>", false},
        {"<textarea>" + sheet + "</textarea>", false},
        {"<title>" + sheet + "</title>", false},
        {"<xmp>" + sheet + "</xmp>", false},
        {"<styles>.k { white-space: pre }</styles>", false},
        // A form feed or CR ends a tag's name as a blank does.
        {"<script\f>w('" + sheet + "');</script>", false},
        {"<textarea\r>" + sheet + "</textarea>", false},
        {"<title\f>" + sheet + "</title>", false},
        {"<title>" + std::string("</title\f>") + sheet, true},
    };
    StylesheetCache cache;
    for (const auto& [page, kept] : cases)
        EXPECT_EQ(ReadPageWhiteSpace(page, "", cache).KeepsElement("<i class=k>"), kept) << page;
}

// A LINK element names a sheet where HTML reads one, not in a comment, a script, a value or the
// text of a TEXTAREA or TITLE; and links that HTML does not read use up no part of the cap.
TEST(WhiteSpaceRulesTest, OnlyLinkElementsThatHtmlReadsNameSheets) {
    testing::TempDir dir;
    dir.Write("s.css", ".k { white-space: pre }");
    const std::string page = dir.Dir() + "p.htm";
    const std::string link = "<link rel=stylesheet href=s.css>";
    const std::pair<std::string, bool> cases[] = {
        {link, true},
        {"<LINK\frel=stylesheet href=s.css>", true},
        {"<!-- " + link + " -->", false},
        {"<script>w('" + link + "');</script>", false},
        {"<p title='" + link + "'>", false},
        {"<textarea>" + link + "</textarea>", false},
        {"<title>" + link + "</title>", false},
        {"<?x " + link + "?>", false},
        {"<links rel=stylesheet href=s.css>", false},
    };
    std::vector<std::string> reads;
    platform::LogReadsForTests(&reads);
    for (const auto& [text, kept] : cases) {
        StylesheetCache cache;
        EXPECT_EQ(ReadPageWhiteSpace(text, page, cache).KeepsElement("<i class=k>"), kept) << text;
    }
    platform::LogReadsForTests(nullptr);
    EXPECT_EQ(reads.size(), 2u);

    std::string commented;
    for (std::size_t i = 0; i <= kMaxLinkedSheets; ++i)
        commented += "<!-- <link rel=stylesheet href=x" + std::to_string(i) + ".css> -->";
    StylesheetCache cache;
    const WhiteSpaceRules rules = ReadPageWhiteSpace(commented + link, page, cache);
    EXPECT_TRUE(rules.KeepsElement("<i class=k>"));
    EXPECT_FALSE(rules.KeepsElement("<i class=other>"));
}

// A page's linked sheets are read within a cap on their number and one byte budget for all of
// them; a sheet that either leaves unread counts as keeping every element (the reading is
// stopped, never narrowed).
TEST(WhiteSpaceRulesTest, LinkedSheetsPastTheirCapOrBudgetKeepEveryElement) {
    testing::TempDir dir;
    const std::string page = dir.Dir() + "p.htm";
    const auto links = [](std::size_t n, const std::string& prefix) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += "<link rel=stylesheet href=" + prefix + std::to_string(i) + ".css>";
        return text;
    };
    for (std::size_t i = 0; i <= kMaxLinkedSheets; ++i)
        dir.Write("e" + std::to_string(i) + ".css", ".e { white-space: pre }");
    StylesheetCache cache;
    EXPECT_FALSE(ReadPageWhiteSpace(links(kMaxLinkedSheets, "e"), page, cache)
                     .KeepsElement("<i class=other>"));
    EXPECT_TRUE(ReadPageWhiteSpace(links(kMaxLinkedSheets + 1, "e"), page, cache)
                    .KeepsElement("<i class=other>"));

    const std::string padding(kMaxLinkedSheetBytes / 2 - 100, ' ');
    for (int i = 0; i < 3; ++i)
        dir.Write("b" + std::to_string(i) + ".css", ".b { white-space: pre }" + padding);
    // Two of them fit the budget, the third does not: read now or from the cache alike.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) ReadPageWhiteSpace("<link rel=stylesheet href=b2.css>", page, cache);
        EXPECT_FALSE(ReadPageWhiteSpace(links(2, "b"), page, cache).KeepsElement("<i class=o>"));
        EXPECT_TRUE(ReadPageWhiteSpace(links(3, "b"), page, cache).KeepsElement("<i class=o>"));
    }
}

// A sheet swapped for a FIFO between its check and its open is never waited on: every reading
// ends at once, whichever of the two it met.
TEST(WhiteSpaceRulesTest, ASheetSwappedForAFifoIsNeverWaitedOn) {
    testing::TempDir dir;
    const std::string sheet = dir.Dir() + "s.css";
    const std::string file = dir.Write("file.css", ".k { white-space: pre }");
    const std::string fifo = dir.Dir() + "fifo.css";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), sheet.c_str()), 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const std::string next = dir.Dir() + "next.css";
        for (int i = 0; !done; ++i) {
            ::unlink(next.c_str());
            if (::symlink(i % 2 != 0 ? fifo.c_str() : file.c_str(), next.c_str()) == 0)
                ::rename(next.c_str(), sheet.c_str());
        }
    });
    // A reading that waits on the FIFO is set free by a writer after a while, and counted.
    std::atomic<bool> waited{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            waited = true;
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (fd >= 0) ::close(fd);
        }
    });
    int found = 0;
    for (int i = 0; i < 3000 || (found == 0 && i < 300000); ++i) {
        StylesheetCache cache;
        found += ReadPageWhiteSpace("<link rel=stylesheet href=s.css>", dir.Dir() + "p.htm", cache)
                     .KeepsElement("<i class=k>");
    }
    done = true;
    swapper.join();
    watchdog.join();
    EXPECT_FALSE(waited);
    EXPECT_GT(found, 0);
}

TEST(WhiteSpaceRulesTest, ATreeJobReadsEachLinkedSheetOnceUntilItChanges) {
    testing::TempDir dir;
    const std::string sheet = dir.Write("s.css", ".a { white-space: pre }");
    const std::string page = "<link rel=stylesheet href=s.css>";
    std::vector<std::string> reads;
    platform::LogReadsForTests(&reads);
    StylesheetCache cache;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadPageWhiteSpace(page, dir.Dir() + "p" + std::to_string(i) + ".htm", cache)
                        .KeepsElement("<i class=a>"));
    EXPECT_EQ(reads.size(), 1u);
    dir.Write("s.css", ".b { white-space: pre-line }");
    const WhiteSpaceRules changed = ReadPageWhiteSpace(page, dir.Dir() + "p.htm", cache);
    platform::LogReadsForTests(nullptr);
    EXPECT_EQ(reads.size(), 2u);
    EXPECT_TRUE(changed.KeepsElement("<i class=b>"));
    EXPECT_FALSE(changed.KeepsElement("<i class=a>"));
}

// The page is sifted many characters at a time for the places to look at: a declaration or a
// link is found wherever it stands, among characters that the sift lets through and that are
// neither, and up to the page's last character.
TEST(WhiteSpaceRulesTest, ADeclarationOrLinkIsFoundAtEveryPlaceOfThePage) {
    testing::TempDir dir;
    const std::string sheet = dir.Write("s.css", ".a { white-space: pre }");
    // (No "<" of them starts a tag, which would hold the link as HTML reads it.)
    const std::string lookalikes =
        std::string("x-sss<{{{-3<=-cc<+++\0\0\0\x80\xFF\xFF\xFF\x01", 27);
    const auto filler = [&lookalikes](std::size_t n) {
        std::string text;
        while (text.size() < n)
            text += lookalikes;
        return text.substr(0, n);
    };
    StylesheetCache cache;
    for (std::size_t before = 0; before < 300; ++before) {
        for (const std::size_t after : {std::size_t{0}, std::size_t{5}, std::size_t{70}}) {
            const std::string attribute = "<p style='White-SPACE:pre'>";
            const std::string link = "<LinK rel=stylesheet href=s.css>";
            EXPECT_FALSE(
                ReadPageWhiteSpace(filler(before) + attribute + filler(after), sheet, cache)
                    .Empty())
                << before << " " << after;
            EXPECT_TRUE(ReadPageWhiteSpace(filler(before) + link + filler(after), sheet, cache)
                            .KeepsElement("<i class=a>"))
                << before << " " << after;
            EXPECT_TRUE(ReadPageWhiteSpace(filler(before + after), sheet, cache).Empty());
        }
    }
}

// What a page controls stays bounded: 100,000 rules, a selector of 100,000 characters, blocks
// nested 100,000 deep and 100,000 links are read in one pass each, and what no longer fits keeps
// more elements, never fewer.
TEST(WhiteSpaceRulesTest, HugeSheetsStayBoundedAndKeepMoreNeverFewer) {
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += ".c" + std::to_string(i) + " { white-space: pre }\n";
    const WhiteSpaceRules rules = RulesOf(many);
    EXPECT_TRUE(rules.KeepsElement("<i class=c99999>"));
    EXPECT_TRUE(rules.KeepsElement("<i class=c7>"));

    const std::string longName(100000, 'x');
    const WhiteSpaceRules longRule = RulesOf("." + longName + " { white-space: pre }");
    EXPECT_TRUE(longRule.KeepsElement("<i class=" + longName + ">"));

    const std::string deep = std::string(100000, '{') + ".d { white-space: pre }";
    EXPECT_TRUE(RulesOf(deep).KeepsElement("<i class=other>"));

    // Past the cap the sheets left unread may name any element.
    std::string links;
    for (int i = 0; i < 100000; ++i)
        links += "<link rel=stylesheet href=missing" + std::to_string(i) + ".css>";
    StylesheetCache cache;
    EXPECT_TRUE(
        ReadPageWhiteSpace(links, "/nonexistent/page.htm", cache).KeepsElement("<i class=x>"));
}

// The same sheets, selectors and style attributes name the elements laid out inline: a display
// of inline, inline-block, inline-flex, inline-table, contents or run-in.
TEST(WhiteSpaceRulesTest, DisplayDeclarationsNameTheElementsLaidOutInline) {
    struct Case {
        const char* page;
        const char* tag;
        bool shown;
    };
    const Case cases[] = {
        {"<style>div.related li {display: inline}</style>", "<li>", true},
        {"<style>#alphabet li{DISPLAY:Inline-Block}</style>", "<LI class=x>", true},
        {"<style>p.admonition-title { display: inline; }</style>", "<p class=admonition-title>",
         true},
        {"<style>p.admonition-title { display: inline; }</style>", "<p class=other>", false},
        {"<style>.nav td { display: -webkit-inline-box }</style>", "<td class=nav>", true},
        {"<style>ul li { display: list-item }</style>", "<li>", false},
        {"<style>ul li { display: block } /* display: inline */</style>", "<li>", false},
        {"<style>li { white-space: normal }</style>", "<li>", false},
        {"<p style=\"display:inline-flex\">", "<p style='display: contents'>", true},
        {"<p style=\"display:inline-flex\">", "<p style='display: block'>", false},
        {"<p>no rules</p>", "<p style='display: inline'>", false},
        // Elements without content never are.
        {"<style>* { display: inline }</style>", "<br>", false},
        {"<style>* { display: inline }</style>", "<dd>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.tag);
        StylesheetCache cache;
        const WhiteSpaceRules rules = ReadPageWhiteSpace(c.page, "", cache);
        EXPECT_EQ(rules.ShowsInline(c.tag), c.shown);
        EXPECT_FALSE(rules.KeepsElement(c.tag)) << "display keeps no whitespace";
    }
    // A display found at every place of the page, in any case.
    for (std::size_t pad = 0; pad < 40; ++pad) {
        StylesheetCache cache;
        const std::string page = std::string(pad, 'd') + "<style>li{DiSpLaY:inline}</style>";
        EXPECT_TRUE(ReadPageWhiteSpace(page, "", cache).ShowsInline("<li>")) << pad;
    }
}

}  // namespace
}  // namespace engine
