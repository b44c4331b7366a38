/*
 * Checks how the help browser settles on a language. A code is trimmed and folded, and anything
 * but eng or ger becomes eng. The choice is read from and written to the Language key of the
 * OPTIONS section of an ini file, and the start page is index.htm in the language's subfolder.
 */
#include "helpbrowser/language.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/engine/temp_dir.h"

namespace helpbrowser {
namespace {

TEST(LanguageTest, OnlyEngAndGerAreLanguages) {
    // Blanks are trimmed and case folded. A longer word or a path-like code falls back to eng.
    const std::pair<const char*, const char*> cases[] = {
        {"eng", "eng"}, {"ger", "ger"}, {"GER", "ger"},    {" ger ", "ger"},
        {"fra", "eng"}, {"", "eng"},    {"german", "eng"}, {"../ger", "eng"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(CheckedLanguage(code), expected) << code;
}

TEST(LanguageTest, ReadsTheStoredLanguageWithEnglishAsDefault) {
    engine::testing::TempDir dir;
    // A missing file gives the default, eng.
    EXPECT_EQ(ReadLanguage(dir.Dir() + "missing.ini"), "eng");
    EXPECT_EQ(ReadLanguage(dir.Write("a.ini", "[OPTIONS]\r\nLanguage=ger\r\n")), "ger");
    // Section and key match regardless of case, and blanks around '=' are allowed.
    EXPECT_EQ(ReadLanguage(dir.Write("b.ini", "[options]\nlanguage = GER\n")), "ger");
    EXPECT_EQ(ReadLanguage(dir.Write("c.ini", "[OPTIONS]\nLanguage=fra\n")), "eng");
    // A Language key outside OPTIONS is not read.
    EXPECT_EQ(ReadLanguage(dir.Write("d.ini", "[OTHER]\nLanguage=ger\n")), "eng");
}

TEST(LanguageTest, WritingKeepsTheRestOfTheFile) {
    engine::testing::TempDir dir;
    const std::string ini =
        dir.Write("help.ini", "; help browser\r\n[OPTIONS]\r\nLanguage=eng\r\nZoom=2\r\n");
    ASSERT_TRUE(WriteLanguage(ini, "ger"));
    EXPECT_EQ(ReadLanguage(ini), "ger");
    std::string bytes;
    ASSERT_TRUE(platform::ReadFileBytes(ini, bytes));
    // A byte-for-byte comparison shows that only the value changed. The comment line, CRLF line
    // ends and the Zoom key are kept.
    EXPECT_EQ(bytes, "; help browser\r\n[OPTIONS]\r\nLanguage=ger\r\nZoom=2\r\n");
    // An unknown code is stored as English; a new file is created.
    ASSERT_TRUE(WriteLanguage(ini, "klingon"));
    EXPECT_EQ(ReadLanguage(ini), "eng");
    ASSERT_TRUE(WriteLanguage(dir.Dir() + "new.ini", "ger"));
    EXPECT_EQ(ReadLanguage(dir.Dir() + "new.ini"), "ger");
    // Writing fails when the folder does not exist; no folders are created.
    EXPECT_FALSE(WriteLanguage(dir.Dir() + "no/such/folder/help.ini", "ger"));
}

TEST(LanguageTest, StartPageLiesInTheLanguageFolder) {
    EXPECT_EQ(StartPagePath("/opt/vornic/help/", "ger"), "/opt/vornic/help/ger/index.htm");
    // A missing trailing slash is supplied, and an unknown code leads to the English folder.
    EXPECT_EQ(StartPagePath("/opt/vornic/help", "xx"), "/opt/vornic/help/eng/index.htm");
}

TEST(LanguageTest, TheShippedHelpFolderHasBothStartPagesAndEnglishAsItsLanguage) {
    const std::string help = HELP_DIR;
    // The shipped help.ini must name English.
    EXPECT_EQ(ReadLanguage(help + "/" + kHelpIniName), "eng");
    for (const char* language : {kEnglish, kGerman}) {
        std::string page;
        EXPECT_TRUE(platform::ReadFileBytes(StartPagePath(help, language), page)) << language;
        EXPECT_NE(page.find("<TITLE>"), std::string::npos) << language;
    }
}

}  // namespace
}  // namespace helpbrowser
