/*
 * Checks how the engine gathers pages from a folder tree, which files count as HTML, and which
 * folders count as styles, all inside a fresh temporary folder. The fixture installs a host that
 * records ShowMessage and EndProgram calls instead of acting on them. This lets tests assert on
 * refusals and error ends. Collected strips the temporary folder's prefix so expectations read as
 * relative paths.
 */
#include "engine/file_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_helpers.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// The message level passed to ShowMessage is ignored; only the text is kept.
class MessageHost : public EngineHost {
  public:
    std::vector<std::string> messages;
    std::vector<int> endStatus;
    void ShowMessage(const std::string& text, int) override { messages.push_back(text); }
    void EndProgram(int status) override { endStatus.push_back(status); }
};

class CollectionTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first, and the recording host is installed afterwards.
        EngineTest::SetUp();
        SetHost(&host);
    }
    // JobFiles relative to the temporary folder.
    std::vector<std::string> Collected() const {
        // Each collected path is assumed to start with temp.Dir(), which ends with a separator, so
        // cutting that prefix leaves a relative name.
        std::vector<std::string> out;
        for (const std::string& f : Data().JobFiles)
            out.push_back(f.substr(temp.Dir().size()));
        return out;
    }
    MessageHost host;
    TempDir temp;
};

// Folders named _vti_cnf, or containing it in any case, are skipped along with hidden files and
// folders. Filter 0 takes .htm and .html in any case. Filter 1 adds .shtml, .asp and .cfm but not
// .xml. Filters 2, 3, 5 and 6 each take one type, and 7 takes none.
TEST_F(CollectionTest, TreeFiltersByTypeAndSkipsVtiAndHiddenEntries) {
    for (const char* f :
         {"a.htm", "sub/b.html", "_vti_cnf/a.htm", "x/My_VTI_CNF_old/c.htm", "c.txt", ".hidden.htm",
          ".hid/d.htm", "x.asp", "y.cfm", "z.xml", "w.shtml", "noext", "page.h", "sub/deep/e.HTM"})
        temp.Write(f, "<html>");
    struct Case {
        int filter;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, {"a.htm", "sub/b.html", "sub/deep/e.HTM"}},
        {1, {"a.htm", "sub/b.html", "sub/deep/e.HTM", "w.shtml", "x.asp", "y.cfm"}},
        {2, {"x.asp"}},
        {3, {"w.shtml"}},
        {5, {"y.cfm"}},
        {6, {"z.xml"}},
        {7, {}},
    };
    for (const Case& c : cases) {
        // Collection appends to JobFiles, so each case starts from an empty list.
        Data().JobFiles.clear();
        Data().TreeFilterIndex = c.filter;
        ASSERT_TRUE(CollectFilesRecursive(temp.Dir()));
        EXPECT_EQ(Collected(), c.expected) << "filter " << c.filter;
    }
}

// "C/d.htm" sorts before "c.htm" because, ignoring case, "c" is a prefix of "c.htm". The folder's
// files come at the folder's place in the order.
TEST_F(CollectionTest, WalkVisitsNamesInOrderWithoutRegardToCaseAndAppends) {
    for (const char* f : {"B.htm", "a.htm", "C/d.htm", "c.htm"})
        temp.Write(f);
    Data().JobFiles = {"/earlier.htm"};
    // The root is passed without its trailing separator to show that form works too.
    ASSERT_TRUE(CollectFilesRecursive(temp.Dir().substr(0, temp.Dir().size() - 1)));
    ASSERT_EQ(Data().JobFiles.size(), 5u);
    EXPECT_EQ(Data().JobFiles[0], "/earlier.htm");
    Data().JobFiles.erase(Data().JobFiles.begin());
    EXPECT_EQ(Collected(), (std::vector<std::string>{"a.htm", "B.htm", "C/d.htm", "c.htm"}));
}

// The folder link back to the root is not descended into, so sub/a.htm appears once. A link to a
// file is still collected.
TEST_F(CollectionTest, SymbolicLinkLoopIsNotFollowed) {
    temp.Write("sub/a.htm");
    fs::create_directory_symlink(temp.path(), temp.path() / "sub" / "loop");
    fs::create_symlink(temp.path() / "sub" / "a.htm", temp.path() / "link.htm");
    ASSERT_TRUE(CollectFilesRecursive(temp.Dir()));
    EXPECT_EQ(Collected(), (std::vector<std::string>{"link.htm", "sub/a.htm"}));
}

// Every spelling of the root, including "/tmp/.." and "/.", is refused with exactly one message
// and adds nothing to JobFiles.
TEST_F(CollectionTest, FileSystemRootIsRefused) {
    for (const char* root : {"/", "//", "/.", "/tmp/.."}) {
        host.messages.clear();
        EXPECT_FALSE(CollectFilesRecursive(root)) << root;
        EXPECT_EQ(host.messages.size(), 1u) << root;
    }
    EXPECT_TRUE(Data().JobFiles.empty());
}

// Extensions match in any case. Short ones such as .h, .a or .ht are rejected, and so is a name
// that is only ".htm". A missing path and a folder named like a page are not accepted.
TEST_F(CollectionTest, AcceptedHtmlFilesByExtension) {
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case& c :
         {Case{"page.HTML", true}, Case{"p.htm", true}, Case{"p.shtml", true}, Case{"p.asp", true},
          Case{"p.dhtml", true}, Case{"p.cfm", true}, Case{"p.xml", true}, Case{"page.txt", false},
          Case{"noext", false}, Case{"x.h", false}, Case{"x.c", false}, Case{"x.a", false},
          Case{"x.ht", false}, Case{".htm", false}}) {
        const std::string path = temp.Write(c.name, "text");
        EXPECT_EQ(IsAcceptedHtmlFile(path), c.accepted) << c.name;
    }
    EXPECT_FALSE(IsAcceptedHtmlFile(temp.Dir() + "missing.htm"));
    fs::create_directory(temp.path() / "folder.htm");
    EXPECT_FALSE(IsAcceptedHtmlFile(temp.Dir() + "folder.htm"));
}

// With validation on, a page needs an html tag. It may follow a doctype and leading spaces and be
// written in any case. XML files pass without one.
TEST_F(CollectionTest, ValidationWantsAnHtmlTagExceptInXml) {
    const std::string plain = temp.Write("plain.htm", "just text\r\nno tag\r\n");
    const std::string page = temp.Write("page.htm", "<!DOCTYPE x>\r\n  <Html lang=en>\r\n");
    const std::string xml = temp.Write("data.xml", "<root/>");
    EXPECT_TRUE(IsAcceptedHtmlFile(plain));  // validation off
    Data().Settings.DoValidate = true;
    EXPECT_FALSE(IsAcceptedHtmlFile(plain));
    EXPECT_TRUE(IsAcceptedHtmlFile(page));
    EXPECT_TRUE(IsAcceptedHtmlFile(xml));
    Data().Settings.DoValidate = false;
    Data().CmdLineState = CmdLineStates::kRun;  // command-line runs always validate
    EXPECT_FALSE(IsAcceptedHtmlFile(plain));
}

// A style folder counts only when it holds both options.ini and tag.ini, so "broken", the hidden
// folder and the loose file are left out. The list is replaced rather than appended to, and sorted
// ignoring case, so "Beta" comes before "default". A trailing separator on the path is accepted.
TEST_F(CollectionTest, StyleListHoldsOnlyFoldersWithBothFiles) {
    temp.Write("styles/default/options.ini");
    temp.Write("styles/default/tag.ini");
    temp.Write("styles/Beta/options.ini");
    temp.Write("styles/Beta/tag.ini");
    temp.Write("styles/broken/options.ini");
    temp.Write("styles/.hidden/options.ini");
    temp.Write("styles/.hidden/tag.ini");
    temp.Write("styles/readme.txt");
    Lines list = {"stale"};
    EXPECT_EQ(ListStyleDirs(temp.Dir() + "styles", list), 2);
    EXPECT_EQ(list, (Lines{"Beta", "default"}));
    EXPECT_TRUE(IsValidStyleDir(temp.Dir() + "styles/default"));
    EXPECT_FALSE(IsValidStyleDir(temp.Dir() + "styles/broken/"));
    EXPECT_TRUE(host.messages.empty());

    // A missing folder and an empty path both give 0 and an empty list. By the end, EndProgram has
    // been asked twice, each time with status 1.
    EXPECT_EQ(ListStyleDirs(temp.Dir() + "nothing", list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ListStyleDirs("", list), 0);  // never the file-system root
    EXPECT_EQ(host.endStatus, (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace engine::testing
