/*
 * Checks the engine's text and file routines against fixed expectations: blank and character
 * stripping, tag case, marker numbering, backup extensions, case-insensitive search, replacement
 * under flag bits, and copying a file with its date kept. Only the copy test touches the disk, in
 * a fixed-name folder under the system temp directory.
 */
#include "engine/text_routines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(TextRoutinesTest, BlankAndCharStripping) {
    // TrimSpaces drops blanks only, so the TABs at either end stay.
    EXPECT_EQ(TrimSpaces("  \ta b\t  "), "\ta b\t");
    EXPECT_EQ(StripLeadingChar("xxaxx", 'x'), "axx");
    EXPECT_EQ(StripTrailingChar("xxaxx", 'x'), "xxa");
    EXPECT_EQ(StripCharAll("a-b-c", '-'), "abc");
    EXPECT_EQ(EnsureTrailingSlash("/a/b//"), "/a/b/");
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_FALSE(IsBlankText(" x"));
}

TEST(TextRoutinesTest, TagNormalisation) {
    std::string s = "<font color=\"Red\">";
    // Cases 1 and 2 set the tag name upper or lower and leave attribute names and quoted values
    // alone; case 3 keeps the name as it is.
    ApplyTagCase(s, 1, 1);
    EXPECT_EQ(s, "<FONT color=\"Red\">");
    ApplyTagCase(s, 1, 2);
    EXPECT_EQ(s, "<font color=\"Red\">");
    ApplyTagCase(s, 1, 3);
    EXPECT_EQ(s, "<font color=\"Red\">");
    ApplyTagCase(s, 99, 1);
    EXPECT_EQ(s, "<font color=\"Red\">");
    EXPECT_EQ(LowerCaseChar('\xC4'), '\xE4');
    EXPECT_EQ(UpperCaseText("ab\xE4"), "AB\xC4");
}

TEST(TextRoutinesTest, MarkersExtensionsAndSearch) {
    std::string marker = "###<PRE>";
    // The new number is the one after the last ":" of the previous marker plus one: ":0" gives
    // ":1", ":41" gives ":42".
    AppendNextMarkerNumber(marker, "###:0");
    EXPECT_EQ(marker, "###<PRE>:1");
    marker = "###<!--";
    AppendNextMarkerNumber(marker, "###<PRE>:41");
    EXPECT_EQ(marker, "###<!--:42");
    // Blanks are trimmed, inner blanks and dots become "_" behind one leading "."; empty or "."
    // gives ".pbak".
    EXPECT_EQ(NormalizeBackupExt(" my bak "), ".my_bak");
    EXPECT_EQ(NormalizeBackupExt(".a.b"), ".a_b");
    EXPECT_EQ(NormalizeBackupExt("."), ".pbak");
    EXPECT_EQ(NormalizeBackupExt(""), ".pbak");
    // Positions are 1-based and 0 means not found: "ab" from 1 matches "AB" at 2, from 3 matches
    // at 5.
    EXPECT_EQ(FindTextFrom("ab", "xABxab", 1), 2u);
    EXPECT_EQ(FindTextFrom("ab", "xABxab", 3), 5u);
    EXPECT_EQ(FindTextFrom("zz", "xABxab", 1), 0u);
}

TEST(TextRoutinesTest, ReplaceInText) {
    struct Case {
        const char *text, *pattern, *replacement;
        // Flag 4 replaces every match instead of the first, 1 only whole words, 2 makes the match
        // case-sensitive.
        int flags;
        const char* expected;
    } cases[] = {
        {"<a><b>", "<", "</", 4, "</a></b>"},
        {"<a><b>", "<", "</", 0, "</a><b>"},
        {"cat, dog", "cat", "cow", 1, "cow, dog"},
        {"cats", "cat", "cow", 1, "cats"},
        {"cats cat", "cat", "cow", 1 | 4, "cats cow"},
        {"Abc abc", "ABC", "x", 4, "x x"},
        {"Abc abc", "abc", "x", 2 | 4, "Abc x"},
        {"aaa", "a", "aa", 4, "aaaaaa"},  // replaced text is not searched again
        {"abc", "", "x", 4, "abc"},       // an empty pattern changes nothing
        {"a-b-c", "-", "", 4, "abc"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        ReplaceInText(s, c.pattern, c.replacement, c.flags);
        EXPECT_EQ(s, c.expected) << c.text << " / " << c.pattern << " / " << c.flags;
    }
}

TEST(FileRoutinesTest, CopyKeepsDateAndRefusesSelfCopy) {
    const fs::path dir = fs::temp_directory_path() / "vh_copy_test";
    // Clearing first removes what an aborted earlier run left in the folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string src = (dir / "empty.htm").string();
    std::ofstream(src).close();
    // Two days back, so a copy stamped with the current time fails the date check.
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(src, date);
    const std::string dst = (dir / "copy.htm").string();
    ASSERT_TRUE(CopyFileKeepDate(src, dst));
    EXPECT_EQ(QueryFileSize(dst), 0);
    EXPECT_EQ(fs::last_write_time(dst), date);
    // Self-copy, a missing source or a missing target folder each give false.
    EXPECT_FALSE(CopyFileKeepDate(src, src));
    EXPECT_FALSE(CopyFileKeepDate((dir / "missing").string(), dst));
    EXPECT_FALSE(CopyFileKeepDate(src, (dir / "no/such/dir/x").string()));
    EXPECT_EQ(QueryFileSize((dir / "missing").string()), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
