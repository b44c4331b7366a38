/*
 * Tests GlobalAtomTable, which stores string-to-atom entries with use counts in the file named at
 * construction, so separate table objects on one file share them. Each test gets a fresh folder
 * under the temp directory with a random name, removed afterwards, and opens its tables on the
 * same "atoms" file there. The tests cover case-insensitive lookup, counted deletion, damaged
 * lines, planted links and the folder of the session table.
 */
#include "platform/global_atom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

class GlobalAtomTest : public ::testing::Test {
  protected:
    GlobalAtomTest() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("atom_test_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~GlobalAtomTest() override {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing from the
        // destructor.
        fs::remove_all(dir_, ec);
    }
    std::string File() const { return (dir_ / "atoms").string(); }

    fs::path dir_;
};

TEST_F(GlobalAtomTest, AddFindAndDeleteWithUseCounts) {
    GlobalAtomTable table(File());
    EXPECT_EQ(table.Find("Vornic HTML v3.7 "), 0);
    const Atom first = table.Add("Vornic HTML v3.7 ");
    ASSERT_NE(first, 0);
    // The test requires added string atoms to be at least 0xC000.
    EXPECT_GE(first, 0xC000);
    // A second start gets the same atom (and is not refused); another table object sees it.
    EXPECT_EQ(table.Add("vornic html V3.7 "), first);
    // A second table object on the same file finds the atom, so Add must reach the file; the
    // lookup ignores case.
    EXPECT_EQ(GlobalAtomTable(File()).Find("VORNIC HTML v3.7 "), first);
    const Atom other = table.Add("Other");
    EXPECT_NE(other, first);

    // Two adds of the same string left a use count of two: the first delete only lowers it, the
    // second removes the entry, and a third finds nothing.
    EXPECT_TRUE(table.Delete(first));
    EXPECT_EQ(table.Find("Vornic HTML v3.7 "), first);  // one use left
    EXPECT_TRUE(table.Delete(first));
    EXPECT_EQ(table.Find("Vornic HTML v3.7 "), 0);
    EXPECT_FALSE(table.Delete(first));
    EXPECT_EQ(table.Find("Other"), other);
}

TEST_F(GlobalAtomTest, DamagedTableLinesAreDroppedAndMissingFolderFailsQuietly) {
    // The line without a number is dropped, 49152 (0xC000) is kept, and the line numbered 7 is
    // dropped.
    std::ofstream(File()) << "garbage\n49152 1\tKept\n7 1\tBadNumber\n";
    GlobalAtomTable table(File());
    EXPECT_EQ(table.Find("Kept"), 49152);
    EXPECT_EQ(table.Find("BadNumber"), 0);
    // A new atom must not reuse the number already taken by a loaded line.
    EXPECT_NE(table.Add("New"), 49152);

    GlobalAtomTable nowhere((dir_ / "missing" / "atoms").string());
    // With the folder missing, Add and Find both report 0 instead of failing loudly.
    EXPECT_EQ(nowhere.Add("x"), 0);
    EXPECT_EQ(nowhere.Find("x"), 0);
}

// A link planted at the table's name is neither read through nor written through: the table
// becomes a plain file of its own and the link's target stays as it was.
TEST_F(GlobalAtomTest, PlantedLinkIsReplacedNotFollowed) {
    const std::string victim = (dir_ / "victim").string();
    std::ofstream(victim) << "49152 1\tStolen\n";
    fs::create_symlink(victim, File());
    GlobalAtomTable table(File());
    EXPECT_EQ(table.Find("Stolen"), 0);
    EXPECT_NE(table.Add("Mine"), 0);
    EXPECT_FALSE(fs::is_symlink(File()));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "49152 1\tStolen\n");
}

TEST_F(GlobalAtomTest, SessionTableLivesInThePrivateRuntimeFolder) {
    // The variable is unset so Session() uses its fallback folder, and it is restored before any
    // expectation runs.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved != nullptr ? saved : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string file = GlobalAtomTable::Session().File();
    if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    const fs::path folder = fs::path(file).parent_path();
    EXPECT_EQ(fs::path(file).filename(), "vornic_atoms");
    EXPECT_NE(folder, fs::path("/tmp"));
    EXPECT_FALSE(fs::is_symlink(folder));
    // The fallback folder must be a real folder with exactly owner read, write and execute rights.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace platform
