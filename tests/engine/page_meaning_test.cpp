// What a page means to its reader stays as it was through formatting, compressing and trimming
// with the shipped styles and trim list; and the reader of that meaning sees the faults it guards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "tests/engine/page_meaning.h"
#include "tests/engine/temp_dir.h"
#include "tests/real_pages.h"

namespace engine {
namespace {

using testing::MeaningDifference;

// Pairs of pages that a browser shows alike, and pairs it shows differently.
TEST(PageMeaningTest, SeesWhatABrowserShows) {
    const std::pair<const char*, const char*> alike[] = {
        {"<p>a  b\n c</p>", "<P>\n  a b c\n</P>"},
        {"<table><tr><td>x</td></tr></table>", "<TABLE>\n <TR>\n  <TD>x</TD>\n </TR>\n</TABLE>"},
        {"a<br>b", "a\n<BR>\n  b"},
        {"<div>a</div><div>b</div>", "<div>a</div>\n\n<div>b</div>"},
        {"x <!-- note --> y", "x <!-- note -->\ny"},
        {"<a href=\"u>v\">t</a>", "<A HREF=\"u>v\">t</A>"},
        {"<pre>a\r\n b</pre>", "<PRE>a\n b</PRE>"},
        {"<script>if (a<b) x();</script>", "<SCRIPT>if (a<b) x();</SCRIPT>"},
        {"<title> A  <b>x</b>\n b </title>", "<TITLE>\n  A <b>x</b> b\n</TITLE>"},
        {"<!DOCTYPE html>", "<!doctype  html >"},
    };
    for (const auto& [a, b] : alike)
        EXPECT_EQ(MeaningDifference(a, b), "") << a << " | " << b;
    const std::pair<const char*, const char*> unlike[] = {
        {"advise<!-- /@w -->)", "advise\n<!-- /@w -->\n)"},
        {"rtree(<column-names>)", "rtree(\n<COLUMN-NAMES>\n)"},
        {"<textarea>t</textarea><input>", "<textarea>t</textarea>\n<input>"},
        {"<a href=\"x#A_<name>_B\">", "<a href=\"x#A_<NAME>_B\">"},
        {"<p onclick=\"go('x  y')\">", "<p onclick=\"go('x y')\">"},
        {"<pre><pre>code</pre></pre>", "<pre><pre>code</pre>\n  </pre>"},
        {"<pre>a\n \nb</pre>", "<pre>a\n\nb</pre>"},
        {"<title>A <b>bold</b></title>", "<title>A <B>bold</B></title>"},
        {"<xmp> <b>x</b></xmp>", "<xmp>\n<b>x</b></xmp>"},
        {"<![CDATA[x<y]]>", "<![CDATA[X<Y]]>"},
        {"<script><!-- w(\"<script>x</script>\"); --></script>",
         "<script><!-- w(\"<script>x</script>\n\"); --></script>"},
        {"a<!-- x --!>b<p>c<!-- y -->d", "a<!-- x --!>b<p>c<!-- y -->\nd"},
        {"<textarea> a  </textarea>", "<textarea>a</textarea>"},
        {"<td>a <b>x</b>", "<td>a<b>x</b>"},
    };
    for (const auto& [a, b] : unlike)
        EXPECT_NE(MeaningDifference(a, b), "") << a << " | " << b;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string MemoryFolder(const testing::TempDir& fallback) {
    char name[] = "/dev/shm/page_meaning_XXXXXX";
    if (::mkdtemp(name) == nullptr) return fallback.Dir();
    return std::string(name) + "/";
}

// A page run through the engine in the given modes one after the other, each result saved
// over the page as the program saves it, with one of the shipped styles and the shipped trim
// list.
class ShippedStyleRun {
  public:
    explicit ShippedStyleRun(const std::string& style) {
        ResetEngineData();
        SetHost(nullptr);
        EngineData& d = Data();
        d.ProgramDir.clear();  // no working files
        d.StylesDir = std::string(SHIPPED_DATA_DIR) + "/styles/";
        ReadTrimTags(std::string(SHIPPED_DATA_DIR) + "/");
        loaded_ = LoadStyle(style) == 1;
        d.Clock = [] { return ClockTime{2001, 5, 17, 9, 30}; };
    }
    ~ShippedStyleRun() {
        ResetEngineData();
        if (folder_ != tmp_.Dir()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

    bool Loaded() const { return loaded_; }
    // Where Run writes the page, and a file beside it (a stylesheet it links).
    std::string PagePath() const { return folder_ + "page.htm"; }
    void WriteBeside(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder_ + name, std::ios::binary) << bytes;
    }

    std::string Run(const std::string& page, std::initializer_list<std::uint8_t> modes) {
        const std::string file = folder_ + "page.htm";
        std::ofstream(file, std::ios::binary) << page;
        for (const std::uint8_t mode : modes) {
            ResetTagCounters();
            // As the command line runs a pass that a trim pass follows.
            Data().TrimFollows = mode != kTrim && modes.size() > 1;
            Data().RunMode = mode;
            Data().CurrentFile = file;
            if (ProcessFile(file) != 1 ||
                !SaveLinesToFile(file, Data().OutputLines, false, platform::WriteKind::kOwnFile,
                                 Data().PageLineEnd))
                return "(the run failed)";
        }
        return ReadFile(file);
    }

  private:
    testing::TempDir tmp_;
    // Thousands of runs write the page: in memory where the machine has such a folder.
    std::string folder_ = MemoryFolder(tmp_);
    bool loaded_ = false;
};

struct Job {
    const char* name;
    std::initializer_list<std::uint8_t> modes;
};
const Job kJobs[] = {{"format", {kFormat}},
                     {"compress", {kCompress}},
                     {"trim", {kTrim}},
                     {"format then trim", {kFormat, kTrim}},
                     {"compress then trim", {kCompress, kTrim}}};

std::string WithCrLf(const std::string& lf) {
    std::string out;
    for (const char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Elements whose whitespace the page's own stylesheets keep (a STYLE block, a linked sheet, a
// style attribute) keep every byte of their content in every job with both shipped styles, as
// the reader of the meaning sees it; a second run changes nothing.
TEST(PageMeaningTest, WhitespaceThePagesStylesheetsKeepStaysAsWritten) {
    const std::string listing =
        "<div class=\"fragment\"><div class=\"line\"><span class=\"lineno\">    1</span>int "
        "main()  {</div>\n<div class=\"line\"><span class=\"lineno\">    2</span>    for (int "
        "i = 0; i &lt; n; ++i)   call(i, \"two  blanks\");     // a comment long enough to be "
        "wrapped</div>\n<div class=\"line\">  <div class=line>nested  </div>  after</div>\n</div>";
    const std::string pages[] = {
        // Doxygen: div.line in a linked sheet.
        "<html><head><link rel=\"stylesheet\" href=\"doxygen.css\"></head><body>\n" + listing +
            "\n<p>Some   text.</p></body></html>",
        // javadoc: .member-signature in a STYLE block, an inline element touching the text and
        // longer than a line, and comments in it that compressing keeps.
        "<html><head><style>\n.member-signature{white-space:pre-wrap}\ncode.x { white-space: "
        "pre }\n</style></head><body><div class=\"member-signature\"><span>public static</span>"
        "&nbsp;void&nbsp;run(int&nbsp;times,\n        String&nbsp;name)\n   throws "
        "IOException</div>\n<p>Call it as<code class=\"x\">run(3,   \"x\")  with a long "
        "argument list   that goes on <!-- past --> the line   width   of every   style</code>, "
        "then   wait.</p></body></html>",
        // Racket: a table of class RktBlk, tags alone in its cells; a style attribute.
        "<html><body><table class=\"RktBlk\"><tr><td><span>(</span><span>define</span></td>"
        "</tr>\n<tr><td>  <span>x</span>  </td></tr></table>\n<table><tr><td><table "
        "class=RktBlk><tr><td></td></tr></table></td></tr></table>\n<p>An <span "
        "style=\"white-space: "
        "pre\">a    b</span>c.</p><td class=open>left   open</body></html>",
    };
    const std::string sheet =
        "div.line { font-family: monospace; white-space: pre-wrap; }\n"
        "td.open { white-space: pre }\n.RktBlk { white-space: pre }\n";
    for (const char* style : {"_default", "compact"}) {
        ShippedStyleRun run(style);
        ASSERT_TRUE(run.Loaded()) << style;
        run.WriteBeside("doxygen.css", sheet);
        for (const std::string& lf : pages) {
            const std::string page =
                lf.find("<table") != std::string::npos
                    ? "<html><head><link rel=stylesheet href=doxygen.css>" + lf.substr(6)
                    : lf;
            for (const Job& job : kJobs) {
                const std::string once = run.Run(page, job.modes);
                EXPECT_EQ(MeaningDifference(page, once, run.PagePath()), "")
                    << style << ", " << job.name << ":\n"
                    << once;
                EXPECT_EQ(run.Run(once, job.modes), once) << style << ", " << job.name;
            }
        }
    }
}

// 100,000 kept elements one after the other, 100,000 nested in one and 100,000 left open are
// each read once: the page comes out in one run, every kept byte as it was.
TEST(PageMeaningTest, HundredThousandKeptElementsAreReadOnce) {
    std::string page = "<html><head><style>.k { white-space: pre }</style></head><body>\n";
    for (int i = 0; i < 100000; ++i)
        page += "<div class=k> " + std::to_string(i) + "  x</div>\n";
    for (int i = 0; i < 100000; ++i)
        page += "<span class=k> a";
    for (int i = 0; i < 100000; ++i)
        page += "</span>";
    for (int i = 0; i < 100000; ++i)
        page += "<b class=k>  open ";
    ShippedStyleRun run("_default");
    ASSERT_TRUE(run.Loaded());
    for (const Job& job : {kJobs[0], kJobs[1]}) {
        const std::string once = run.Run(page, job.modes);
        EXPECT_EQ(MeaningDifference(page, once), "") << job.name;
    }
}

// The reader of the meaning sees whitespace changed in an element that the page's stylesheets
// keep, and only there.
TEST(PageMeaningTest, SeesWhitespaceThePagesStylesheetsKeep) {
    const std::string style =
        "<style>div.line { white-space: pre-wrap } .a:after { "
        "white-space: pre }</style>";
    const std::pair<std::string, std::string> unlike[] = {
        {style + "<div class=line>a  b</div>", style + "<div class=line>a b</div>"},
        {style + "<div class=line><div>x</div> </div>",
         style + "<div class=line><div>x</div></div>"},
        {"<p>x<span style='white-space:pre-line'>a\nb</span>",
         "<p>x<span style='white-space:pre-line'>a b</span>"},
        {"<pre><style>.k { white-space: pre }</style></pre><p class=k>a  b",
         "<pre><style>.k { white-space: pre }</style></pre><p class=k>a b"},
    };
    for (const auto& [a, b] : unlike)
        EXPECT_NE(MeaningDifference(a, b), "") << a << " | " << b;
    const std::pair<std::string, std::string> alike[] = {
        {style + "<div class=a>a  b</div>", style + "<div class=a>a b</div>"},
        {style + "<div class=line>x</div>  <div>a  b</div>",
         style + "<DIV class=line>x</DIV>\n<DIV>a b</DIV>"},
        // A selector with a "." or "#" that names nothing keeps nothing.
        {"<style>..k, # { white-space: pre }</style><p>a  b",
         "<style>..k, # { white-space: pre }</style><p>a b"},
        // A "<style>" that HTML reads as text is no sheet.
        {"<!-- <style>.k { white-space: pre }</style> --><p class=k>a  b",
         "<!-- <style>.k { white-space: pre }</style> --><p class=k>a b"},
        {"<p title='<style>.k { white-space: pre }</style>' class=k>a  b",
         "<p title='<style>.k { white-space: pre }</style>' class=k>a b"},
    };
    for (const auto& [a, b] : alike)
        EXPECT_EQ(MeaningDifference(a, b), "") << a << " | " << b;
    // A linked sheet is read beside the page.
    testing::TempDir dir;
    dir.Write("s.css", ".k { white-space: pre }");
    const std::string link = "<link rel=stylesheet href=s.css><p class=k>";
    EXPECT_NE(MeaningDifference(link + "a  b", link + "a b", dir.Dir() + "p.htm"), "");
    EXPECT_EQ(MeaningDifference(link + "a  b", link + "a b"), "");
}

// Every page of REAL_PAGES_DIR (other authors' documentation pages) in every job with both
// shipped styles, with LF and CR LF line ends: the page means what it meant, and the job run
// again on its result changes nothing.
TEST(PageMeaningTest, RealPagesKeepTheirMeaningWithTheShippedStyles) {
    const std::filesystem::path dir = real_pages::Folder();
    if (dir.empty()) GTEST_SKIP() << "REAL_PAGES_DIR";
    const std::vector<std::filesystem::path> pages = real_pages::HtmlFilesBelow(dir);
    std::vector<std::string> faults;
    std::size_t runs = 0;
    for (const char* style : {"_default", "compact"}) {
        ShippedStyleRun run(style);
        ASSERT_TRUE(run.Loaded()) << style;
        for (const std::filesystem::path& path : pages) {
            const std::string lf = ReadFile(path);
            for (const std::string& page : {lf, WithCrLf(lf)}) {
                for (const Job& job : kJobs) {
                    const std::string where = path.string() + ", " + style + ", " + job.name +
                                              (page.size() > lf.size() ? ", CR LF" : "");
                    const std::string once = run.Run(page, job.modes);
                    ++runs;
                    const std::string difference = MeaningDifference(page, once);
                    if (!difference.empty()) faults.push_back(where + ": " + difference);
                    if (run.Run(once, job.modes) != once)
                        faults.push_back(where + ": a second run changes the page again");
                }
            }
        }
    }
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i)
        ADD_FAILURE() << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << runs << " runs";
}

}  // namespace
}  // namespace engine
