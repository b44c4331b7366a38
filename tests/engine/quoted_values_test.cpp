// Quoted attribute values come out of every run exactly as they went in, in every kind of tag,
// under the shipped styles: blanks, TABs and line breaks inside them are never folded, cut or
// trimmed (a line break takes the page's line end, as every line end does).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/line_files.h"
#include "engine/settings_storage.h"
#include "platform/file_system.h"
#include "tests/engine/quoted_values.h"
#include "tests/engine/temp_dir.h"

namespace engine {
namespace {

using testing::FirstDifference;
using testing::QuotedValues;

constexpr const char* kShippedStyles[] = {"_default", "compact"};
constexpr int kModes[] = {kFormat, kCompress, kTrim};

class QuotedValuesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tmp.CopyShippedData()) << "TEST_DATA_DIR is not set"; }
    void TearDown() override { ResetEngineData(); }

    // Loads a shipped style and the shipped trim list into fresh working data.
    void UseShippedStyle(const std::string& style) {
        ResetEngineData();
        Data().StylesDir = tmp.Dir() + "styles/";
        ASSERT_EQ(LoadStyle(style), 1);
        ReadTrimTags(tmp.Dir());
    }

    // The page through the file processing in one mode, as it would be saved.
    std::string Run(int mode, const std::string& page) {
        const std::string file = tmp.Write("page.htm", page);
        Data().RunMode = mode;
        Data().CurrentFile = file;
        EXPECT_EQ(ProcessFile(file), 1);
        return JoinLines(Data().OutputLines, Data().PageLineEnd);
    }

    // Every run of the page under every shipped style keeps its quoted values.
    void ExpectValuesKept(const std::string& page, std::size_t atLeast) {
        const std::vector<std::string> before = QuotedValues(page);
        ASSERT_GE(before.size(), atLeast);
        for (const char* style : kShippedStyles) {
            UseShippedStyle(style);
            for (const int mode : kModes) {
                SCOPED_TRACE(std::string(style) + " mode " + std::to_string(mode));
                const std::vector<std::string> after = QuotedValues(Run(mode, page));
                EXPECT_TRUE(after == before) << FirstDifference(before, after);
            }
        }
    }

    testing::TempDir tmp;
};

// Every tag name that a shipped style knows, each in a text line long enough to be wrapped,
// after a quote of the text, with values in double and single quotes that hold double blanks,
// a TAB, a line break and many single blanks.
std::string EveryTagPage(const std::set<std::string>& names, const std::string& lineEnd) {
    std::string page;
    for (const std::string& name : names) {
        page += "say \"hi <" + name + " title=\"a  b\" alt='c\td' onclick=\"f(); // c" + lineEnd +
                " g();\" lang = 'e f g h i j k l m n o p q r s t u v w x y z'>inner text</" + name +
                "> more text" + lineEnd;
    }
    page += "<table><tr><td><img alt=\"a  b\" title='c\td'></td></tr></table>" + lineEnd;
    return page;
}

TEST_F(QuotedValuesTest, EveryTagOfTheShippedStylesKeepsItsValues) {
    std::set<std::string> names;
    for (const char* style : kShippedStyles) {
        UseShippedStyle(style);
        const TagTableData& table = Data().TagTable;
        for (int i = 1; i <= table.TagCount; ++i) {
            const std::string& open = table[i].TagOpen;
            if (open.size() > 2) names.insert(open.substr(1, open.size() - 2));
        }
    }
    ASSERT_GE(names.size(), 90u);
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        ExpectValuesKept(EveryTagPage(names, lineEnd), 4 * names.size() + 2);
    }
}

TEST_F(QuotedValuesTest, TheReportedPagesKeepTheirValues) {
    const std::string page =
        "<p>x <a href=\"a  b\">y</a></p>\n"
        "<p><a onclick=\"f(); // c\n g();\">y</a></p>\n"
        "<INPUT VALUE=\"a  b\"> <img alt=\"a  b\" src=x> <font face=\"a  b\">z</font>\n"
        "<b title='x'>  <a title='it''s  x' x='a  </td>'>w</a> <span x=\"=\" \"not  a value\">\n";
    ExpectValuesKept(page, 8);
    UseShippedStyle("_default");
    const std::string formatted = Run(kFormat, page);
    EXPECT_NE(formatted.find("<A href=\"a  b\">"), std::string::npos) << formatted;
    EXPECT_NE(formatted.find("<A onclick=\"f(); // c\n g();\">"), std::string::npos) << formatted;
    // A value is no part of the tag's name, after a blank or a "/": it keeps its case. A quote
    // right after the name is part of it, as HTML reads it, and opens no value.
    EXPECT_NE(Run(kCompress, "<b x='y'><a/x='b  C'><i/x=Y>").find("<B x='y'><A/x='b  C'><I/x=Y>"),
              std::string::npos);
    EXPECT_EQ(QuotedValues("<a='x  y'> <p=\"a>\"> <p =\"b>\"> <p a= =\"c>\">"),
              std::vector<std::string>{});
}

// The text of SCRIPT, STYLE, TEXTAREA, TITLE and XMP holds no tags, so no values either: a quote
// there opens nothing that runs on past the element's end.
TEST_F(QuotedValuesTest, RawTextHoldsNoValues) {
    const std::string page =
        "<STYLE>\n<span class=\"m {\n</style>\n<p id=\"x\"><title>a=\"</TITLE>"
        "<xmp><b c=\"d\"></xmp><b c=\"e\">";
    EXPECT_EQ(QuotedValues(page), (std::vector<std::string>{"\"x\"", "\"e\""}));
    ExpectValuesKept(page, 2);
}

// Real documentation pages (REAL_PAGES_DIR) under the shipped styles.
TEST_F(QuotedValuesTest, RealPagesKeepTheirValues) {
    const char* dir = std::getenv("REAL_PAGES_DIR");
    if (dir == nullptr || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "REAL_PAGES_DIR";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".html") continue;
        SCOPED_TRACE(entry.path().string());
        std::string page;
        ASSERT_TRUE(platform::ReadFileBytes(entry.path().string(), page));
        ExpectValuesKept(page, 1);
    }
}

}  // namespace
}  // namespace engine
