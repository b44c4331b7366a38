// The built vornichtml program reads a page's stylesheets as HTML reads them and within bounds:
// only LINK and STYLE elements that HTML reads count, a tag's name ends where HTML ends it, a
// sheet is read from a checked file of stored data, and the caps on names, name lengths, linked
// sheets and their bytes keep more of the page as written once they are reached, never less.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "engine/white_space_rules.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/program_folder.h"

namespace formatter {
namespace {

using testing::ReadBytes;

// An element of the class whose blanks (and its cell's, which trimming would take) are kept
// when its rules keep it.
std::string Element(const std::string& klass) {
    return "<div class=" + klass + ">a   b<table><tr><td>  x  </td></tr></table></div>";
}
const std::string kKept = Element("k");

// The linked sheets of a page, each a file beside it.
struct Sheet {
    std::string name;
    std::string text;
};

class StylesheetRunTest : public testing::ProgramFolderTest {
  protected:
    // The page after the program ran the switches on it, with the sheets beside it. The run
    // may use at most a gigabyte of memory.
    std::string Run(const std::string& switches, const std::string& body,
                    const std::vector<Sheet>& sheets = {}) {
        for (const Sheet& sheet : sheets)
            tmp_.Write("site/" + sheet.name, sheet.text);
        const std::string page =
            tmp_.Write("site/page.htm",
                       "<html><head><title>t</title></head><body>\n" + body + "\n</body></html>\n");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([] {
            const rlimit limit{std::size_t{1} << 30, std::size_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        process.start(QString::fromStdString(program_ + "vornichtml"),
                      {QString::fromStdString(switches), QString::fromStdString(page)});
        EXPECT_TRUE(process.waitForFinished(60000)) << switches << " " << body.substr(0, 80);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), kExitOk) << process.readAllStandardError().toStdString();
        return ReadBytes(page);
    }

    // Whether formatting, compressing and trimming keep the Element's blanks as written.
    void ExpectKept(const std::string& body, const std::vector<Sheet>& sheets, bool kept) {
        for (const char* switches : {"-fa", "-ca", "-ta"}) {
            const std::string out = Run(switches, body, sheets);
            const char* blanks = switches[1] == 't' ? "<td>  x  </td>" : "a   b";
            EXPECT_EQ(out.find(blanks) != std::string::npos, kept)
                << switches << " " << body.substr(0, 200) << "\n"
                << out.substr(0, 600);
        }
    }
};

const Sheet kSheet{"s.css", ".k { white-space: pre }"};

// Links that HTML reads as text (in a comment, a script, a value, a TEXTAREA or TITLE) name no
// sheet, and use up nothing of the cap: the real link after 65 of them still counts.
TEST_F(StylesheetRunTest, OnlyLinksThatHtmlReadsNameSheets) {
    const std::string link = "<link rel=stylesheet href=s.css>";
    ExpectKept(link + kKept, {kSheet}, true);
    for (const std::string& hidden :
         {"<!-- " + link + " -->", "<script>w('" + link + "')</script>", "<p title='" + link + "'>",
          "<textarea>" + link + "</textarea>", "<title>" + link + "</title>"})
        ExpectKept(hidden + kKept, {kSheet}, false);
    std::string commented;
    for (std::size_t i = 0; i <= engine::kMaxLinkedSheets; ++i)
        commented += "<!-- <link rel=stylesheet href=x" + std::to_string(i) + ".css> -->\n";
    ExpectKept(commented + link + kKept, {kSheet}, true);
}

// A form feed ends a tag's name as a blank does: the DIV inside the kept one is counted, so the
// kept one ends at its own end tag; a SCRIPT opened so holds no sheet.
TEST_F(StylesheetRunTest, AFormFeedEndsATagNameEverywhere) {
    const std::string style = "<style>.k{white-space:pre}</style>";
    const std::string nested = "<div class=k>a  <div\fid=x>b  </div>  c      d\n   e  </div>";
    for (const char* switches : {"-fa", "-ca", "-ta"}) {
        const std::string out = Run(switches, style + nested);
        EXPECT_NE(out.find(nested), std::string::npos) << switches << "\n" << out;
    }
    ExpectKept("<script\f>w('" + style + "')</script>" + kKept, {}, false);
}

// A sheet that is a file of /proc (it calls itself a regular file of size 0 and gives gigabytes)
// is no sheet: the run ends well within a gigabyte, the page formatted as without it.
TEST_F(StylesheetRunTest, AFileOfProcIsNoSheet) {
    std::filesystem::create_directories(tmp_.Dir() + "site");
    std::filesystem::create_symlink("/proc/self/pagemap", tmp_.Dir() + "site/pm.css");
    std::string up;
    for (int i = 0; i < 20; ++i)
        up += "../";
    ExpectKept("<link rel=stylesheet href=pm.css>" + kKept, {}, false);
    ExpectKept("<link rel=stylesheet href=" + up + "proc/self/pagemap>" + kKept, {}, false);
}

// Past each cap the rules keep more elements, never fewer: an element of a class that no rule
// names is kept once a sheet names more than the names the rules hold, once a page links more
// sheets than are read or more bytes of them, and an element whose class differs from a rule's
// only past the length that names are compared by is kept too.
TEST_F(StylesheetRunTest, PastEachCapMoreIsKeptNeverLess) {
    const std::string other = Element("other");
    std::string names;
    for (int i = 0; i <= 20000; ++i)
        names += ".c" + std::to_string(i) + ",";
    ExpectKept("<link rel=stylesheet href=n.css>" + other,
               {{"n.css", names + ".c { white-space: pre }"}}, true);
    ExpectKept("<link rel=stylesheet href=n.css>" + other,
               {{"n.css", names.substr(0, 1000) + ".c { white-space: pre }"}}, false);

    const std::string prefix(128, 'x');
    const std::vector<Sheet> longName{{"l.css", "." + prefix + "A { white-space: pre }"}};
    ExpectKept("<link rel=stylesheet href=l.css>" + Element(prefix + "B"), longName, true);
    ExpectKept("<link rel=stylesheet href=l.css>" + Element(prefix.substr(1) + "B"), longName,
               false);

    std::vector<Sheet> sheets;
    std::string links;
    for (std::size_t i = 0; i <= engine::kMaxLinkedSheets; ++i) {
        sheets.push_back({"e" + std::to_string(i) + ".css", ".e { white-space: pre }"});
        links += "<link rel=stylesheet href=e" + std::to_string(i) + ".css>\n";
    }
    ExpectKept(links + other, sheets, true);
    ExpectKept(links.substr(links.find('\n') + 1) + other, sheets, false);

    const std::string padding(engine::kMaxLinkedSheetBytes / 2 - 100, ' ');
    const std::vector<Sheet> big{
        {"b0.css", ".b { white-space: pre }" + padding}, {"b1.css", padding}, {"b2.css", padding}};
    const std::string two = "<link rel=stylesheet href=b0.css><link rel=stylesheet href=b1.css>";
    ExpectKept(two + other, big, false);
    ExpectKept(two + "<link rel=stylesheet href=b2.css>" + other, big, true);
}

}  // namespace
}  // namespace formatter
