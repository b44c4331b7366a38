/*
 * Tests IniFile, which reads sections and keys from a file and rewrites it in place, together with
 * the folder listing and free-space helpers. Every test works in a fresh TempDir. WriteRaw puts
 * exact bytes on disk and ReadRaw reads them back, so results can be compared byte for byte. Read
 * rules come as a table of ReadCase rows, each checked through ReadString against the default
 * "DEF". Write rules come as WriteCase rows, each applied through WriteString and Flush and
 * compared with the expected file. Other tests cover integers, name lists, scale, round trips,
 * refused names, erasing, an unreadable path and random garbage.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/file_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A uniquely named folder under the system temp directory that is removed with its contents when
// the object ends.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ =
            fs::temp_directory_path() / ("ini_test_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing in a destructor.
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void WriteRaw(const std::string& path, const std::string& bytes) {
    // Binary mode writes "\r\n" and stray bytes unchanged, so each case controls its line ends
    // exactly.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadRaw(const std::string& path) {
    std::string bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: the default "DEF"
};

// Without this, gtest would print the raw bytes of each case; the name is shorter and readable.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsValue) {
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteRaw(dir.File("t.ini"), c.file);
    const IniFile ini(dir.File("t.ini"));
    // A null expected field stands for "the key is not found".
    EXPECT_EQ(ini.ReadString(c.section, c.key, "DEF"), c.expected ? c.expected : "DEF");
}

// Each case's name becomes the test's suffix, so names must be unique and valid identifiers. The
// rows show that sections and keys match without regard to case. Only the first section of a
// repeated name is searched, and the first of repeated keys wins. The value is split at the first
// "=" and trimmed of blanks and tabs, and one enclosing pair of quotes is removed. CR, LF and CRLF
// line ends are all accepted, and a UTF-8 BOM is skipped.
INSTANTIATE_TEST_SUITE_P(
    Semantics, IniReadTest,
    ::testing::Values(
        ReadCase{"SectionCaseInsensitive", "[Options]\r\nKey=v\r\n", "OPTIONS", "key", "v"},
        ReadCase{"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        ReadCase{"FirstDuplicateSectionWins", "[S]\r\na=1\r\n[s]\r\na=2\r\nb=3\r\n", "S", "b",
                 nullptr},
        ReadCase{"SplitAtFirstEquals", "[S]\r\nk = a=b \r\n", "S", "k", "a=b"},
        ReadCase{"TrimsTabs", "[S]\r\n\tk\t=\tv\t\r\n", "S", "k", "v"},
        ReadCase{"QuotesStripped", "[S]\r\nk=\" x \"\r\n", "S", "k", " x "},
        ReadCase{"OnlyOnePairStripped", "[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "\"x\""},
        ReadCase{"LoneQuoteStays", "[S]\r\nBreakExcluder=\"\r\n", "S", "BreakExcluder", "\""},
        ReadCase{"EmptyQuotesGiveEmpty", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        ReadCase{"EmptyValueIsNotDefault", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"MissingKey", "[S]\r\nk=1\r\n", "S", "x", nullptr},
        ReadCase{"MissingSection", "[S]\r\nk=1\r\n", "T", "k", nullptr},
        ReadCase{"KeyBeforeAnySectionIgnored", "k=1\r\n[S]\r\n", "S", "k", nullptr},
        ReadCase{"CommentIgnored", "[S]\r\n;k=1\r\n", "S", ";k", nullptr},
        ReadCase{"LfOnlyLines", "[S]\nk=1\n", "S", "k", "1"},
        ReadCase{"CrOnlyLines", "[S]\rk=1\r", "S", "k", "1"},
        ReadCase{"NoFinalLineEnd", "[S]\r\nk=1", "S", "k", "1"},
        ReadCase{"Utf8Bom", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "1"},
        ReadCase{"HeaderWithBlanks", "  [ S ]  \r\nk=1\r\n", "S", "k", "1"},
        ReadCase{"TagKeysAndSections", "[<TABLE>]\r\nTagOpen=<TABLE>\r\n", "<table>", "tagopen",
                 "<TABLE>"},
        ReadCase{"LineWithoutEquals", "[S]\r\ngarbage\r\nk=1\r\n", "S", "garbage", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole trimmed value must be a signed decimal that fits in an int. For example "12x", "0x10",
// "-", an empty value and 99999999999 (above 2147483647) all give the default, while " 5 " gives
// 5.
TEST(IniFile, IntegersAreSignedDecimalOrDefault) {
    TempDir dir;
    WriteRaw(dir.File("t.ini"),
             "[S]\r\na=42\r\nb=-7\r\nc=+3\r\nd=12x\r\ne=\r\nf=0x10\r\ng=99999999999\r\nh= 5 \r\n"
             "i=-\r\n");
    const IniFile ini(dir.File("t.ini"));
    const std::vector<std::pair<const char*, int>> cases = {
        {"a", 42}, {"b", -7}, {"c", 3}, {"d", -1}, {"e", -1},
        {"f", -1}, {"g", -1}, {"h", 5}, {"i", -1}, {"missing", -1}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.ReadInteger("s", key, -1), expected) << key;
}

// Names come in file order, with duplicates dropped case-insensitively under their first spelling.
// So [b] adds no second section, and its x is not listed, since only the first [B] is read. The
// empty section [A] still counts.
TEST(IniFile, ListsNamesInFileOrderOnce) {
    TempDir dir;
    WriteRaw(dir.File("t.ini"), "[B]\r\nz=1\r\ny=2\r\nZ=3\r\n[A]\r\n[b]\r\nx=1\r\n");
    const IniFile ini(dir.File("t.ini"));
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(ini.KeyNames("b"), (std::vector<std::string>{"z", "y"}));
    EXPECT_TRUE(ini.KeyNames("none").empty());
}

struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

// The inner scope ends the IniFile before the file is read back.
TEST_P(IniWriteTest, WritesInPlace) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("t.ini");
    if (c.before) WriteRaw(path, c.before);
    {
        IniFile ini(path);
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        ASSERT_TRUE(ini.Flush());
    }
    EXPECT_EQ(ReadRaw(path), c.after);
}

// Existing lines keep their bytes and line ends, including LF-only files, and only the changed key
// is rewritten. New files and added lines use CRLF. A new key goes straight after the section's
// last key, ahead of any blank line. A new section is added at the end after a blank line, and a
// missing final line end is supplied first. A value with edge blanks is quoted. Each CR or LF in a
// value becomes one blank, so "a\r\nb" becomes "a  b".
INSTANTIATE_TEST_SUITE_P(
    Semantics, IniWriteTest,
    ::testing::Values(
        WriteCase{"CreatesFile", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"ReplacesInPlaceKeepingOthers", "; note \n[s]\nA = 1\n  junk  \nb=2\n", "S", "a",
                  "9", "; note \n[s]\nA=9\n  junk  \nb=2\n"},
        WriteCase{"NewKeyAfterLastKey", "[S]\r\na=1\r\n\r\n[T]\r\nx=1\r\n", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\nx=1\r\n"},
        WriteCase{"NewKeyInEmptySection", "[S]\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[T]\r\n"},
        WriteCase{"NewSectionAtEnd", "[S]\r\na=1", "T", "k", "v",
                  "[S]\r\na=1\r\n\r\n[T]\r\nk=v\r\n"},
        WriteCase{"FirstDuplicateSectionGetsKey", "[S]\r\na=1\r\n[S]\r\nb=1\r\n", "s", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n[S]\r\nb=1\r\n"},
        WriteCase{"ValueThatWouldLoseBlanksIsQuoted", nullptr, "S", "k", " x",
                  "[S]\r\nk=\" x\"\r\n"},
        WriteCase{"LoneQuoteWrittenAsIs", nullptr, "S", "k", "\"", "[S]\r\nk=\"\r\n"},
        WriteCase{"LineBreaksInValueBecomeBlanks", nullptr, "S", "k", "a\r\nb",
                  "[S]\r\nk=a  b\r\n"},
        WriteCase{"BinaryGarbageKept", "\x01\x02\xff\r\n[S]\r\n\x7fz\r\n", "S", "k", "v",
                  "\x01\x02\xff\r\n[S]\r\nk=v\r\n\x7fz\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 40000 writes check that the rewrite scales. k7 is updated in place on the first of its two
// spellings. New keys follow K7 and stay ahead of the trailing comment. Reading with "K" checks
// that key case is ignored.
TEST(IniFile, ManyKeysReadAndWrittenInPlace) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    WriteRaw(path, "[S]\r\nk7=first\r\nK7=second\r\n; tail\r\n");
    {
        IniFile ini(path);
        for (int i = 0; i < 40000; ++i)
            ASSERT_TRUE(ini.WriteInteger("S", "k" + std::to_string(i), i));
        ASSERT_TRUE(ini.Flush());
    }
    const IniFile ini(path);
    EXPECT_EQ(ini.KeyNames("S").size(), 40000u);
    for (int i = 0; i < 40000; i += 331)
        EXPECT_EQ(ini.ReadInteger("s", "K" + std::to_string(i), -1), i);
    EXPECT_EQ(ini.ReadInteger("S", "k7", -1), 7);  // the first of the duplicates got the value
    const std::string text = ReadRaw(path);
    EXPECT_TRUE(text.starts_with("[S]\r\nk7=7\r\nK7=second\r\nk0=0\r\n"));
    EXPECT_TRUE(text.ends_with("k39999=39999\r\n; tail\r\n"));
}

TEST(IniFile, RoundTripsAwkwardValues) {
    TempDir dir;
    // These values would change if written naively: lone or paired quotes, edge blanks or tabs, an
    // empty value, an "=" inside, and a leading ";".
    const std::vector<std::string> values = {"\"", "\"a\"", " lead", "trail\t", "", "a=b", ";x"};
    {
        IniFile ini(dir.File("t.ini"));
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(ini.WriteString("S", "k" + std::to_string(i), values[i]));
    }  // flushed by the destructor
    const IniFile ini(dir.File("t.ini"));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadString("S", "k" + std::to_string(i), "DEF"), values[i]) << i;
}

// A key containing "=" or a line break, an empty key, or a section containing "]" would not read
// back the same, so each is refused and nothing is marked changed.
TEST(IniFile, RefusesNamesThatCannotBeStored) {
    TempDir dir;
    IniFile ini(dir.File("t.ini"));
    EXPECT_FALSE(ini.WriteString("S", "a=b", "v"));
    EXPECT_FALSE(ini.WriteString("S", "", "v"));
    EXPECT_FALSE(ini.WriteString("S]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("S", "k\n", "v"));
    EXPECT_FALSE(ini.Dirty());
}

TEST(IniFile, EraseSectionRemovesItAndItsDuplicates) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    // The section is removed under both spellings along with every line inside it, the ";c"
    // comment included.
    WriteRaw(path, "[A]\r\nk=1\r\n;c\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
    IniFile ini(path);
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(ReadRaw(path), "[B]\r\nk=2\r\n");
}

TEST(IniFile, UnchangedWriteLeavesFileAlone) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    WriteRaw(path, "[S]\r\nk=v\r\n");
    IniFile ini(path);
    // Writing the stored value again, even through a key of different case, must not mark the file
    // changed.
    ini.WriteString("S", "K", "v");
    EXPECT_FALSE(ini.Dirty());
}

TEST(IniFile, UnreadableFileIsNeverWrittenOver) {
    TempDir dir;
    const std::string path = dir.File("sub");
    fs::create_directory(path);  // a folder where the file should be
    IniFile ini(path);
    // A folder at the path cannot be loaded, so Flush refuses rather than replace it.
    EXPECT_FALSE(ini.Loaded());
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.Flush());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(IniFile, MalformedFilesNeverCrash) {
    TempDir dir;
    // The fixed seed makes every round repeatable.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::string bytes;
        const int n = static_cast<int>(rng() % 400);
        const char alphabet[] = "[]=;\"\r\n \tab\0\xff";
        for (int i = 0; i < n; ++i)
            bytes += alphabet[rng() % (sizeof alphabet - 1)];
        const std::string path = dir.File("g.ini");
        WriteRaw(path, bytes);
        IniFile ini(path);
        for (const std::string& s : ini.SectionNames()) {
            for (const std::string& k : ini.KeyNames(s))
                ini.ReadString(s, k, "");
        }
        ini.WriteString("S", "k", "v");
        ini.EraseSection("a");
        ASSERT_TRUE(ini.Flush());
        const IniFile again(path);
        // Whatever garbage came before, a written key must survive the flush and a reload.
        EXPECT_EQ(again.ReadString("S", "k", ""), "v") << round;
    }
}

TEST(Directory, ListsSortedWithoutRegardToCase) {
    TempDir dir;
    for (const char* name : {"b.htm", "A.htm", "c", "a.htm"})
        WriteRaw(dir.File(name), "");
    fs::create_directory(dir.path() / "Sub");
    fs::create_directory_symlink(dir.path() / "Sub", dir.path() / "link");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path().string(), entries));
    std::vector<std::string> names;
    for (const DirEntry& e : entries)
        names.push_back(e.name);
    // The order ignores case, and "A.htm" comes before "a.htm"; "link" sorts before "Sub" since l
    // comes before s.
    EXPECT_EQ(names, (std::vector<std::string>{"A.htm", "a.htm", "b.htm", "c", "link", "Sub"}));
    EXPECT_TRUE(entries[5].isDirectory);
    EXPECT_FALSE(entries[4].isDirectory);  // a link to a folder is not walked as one
    EXPECT_TRUE(entries[4].isSymlink);
    // A missing folder fails and leaves the list empty.
    EXPECT_FALSE(ListDirectory(dir.File("missing"), entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Directory, FreeSpaceOfAFilesFolder) {
    TempDir dir;
    EXPECT_TRUE(FreeSpaceForFile(dir.File("x.htm")).has_value());
    // The file itself need not exist, but its folder must.
    EXPECT_FALSE(FreeSpaceForFile(dir.File("missing/x.htm")).has_value());
    EXPECT_TRUE(FreeSpaceInFolder(dir.path().string()).has_value());
}

}  // namespace
}  // namespace platform
