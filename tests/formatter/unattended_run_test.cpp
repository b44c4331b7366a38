// The windowless unattended run: it always ends, with a non-zero status after any error, and
// says what went wrong on its error stream.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/file_collection.h"
#include "engine/file_processing.h"
#include "engine/page_reads.h"
#include "formatter/unattended_run.h"
#include "platform/file_system.h"
#include "tests/formatter/batch_fakes.h"

namespace formatter {
namespace {

using testing::kPage;
using testing::ReadBytes;

class UnattendedRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetEngineData();
        ASSERT_TRUE(tmp.CopyShippedData()) << "TEST_DATA_DIR is not set";
        page = tmp.Write("site/page.htm", kPage);
    }
    void TearDown() override {
        engine::SetFreeSpaceQuery({});
        engine::ResetEngineData();
    }
    int Run(const Arguments& arguments) {
        engine::ResetEngineData();
        return RunUnattended(tmp.Dir(), arguments, errors);
    }

    engine::testing::TempDir tmp;
    std::string page;
    std::ostringstream errors;
};

TEST_F(UnattendedRunTest, FormatsWithBackupAndWritesTheSettings) {
    EXPECT_EQ(Run({"-fab", page}), kExitOk) << errors.str();
    EXPECT_EQ(ReadBytes(page + ".pbak"), kPage);
    EXPECT_NE(ReadBytes(page), kPage);
    EXPECT_NE(ReadBytes(tmp.Dir() + "prg.ini").find("Multi=" + tmp.Dir() + "site/"),
              std::string::npos);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(UnattendedRunTest, AnExceptionDuringTheJobEndsTheRunWithAnError) {
    engine::SetFreeSpaceQuery(
        [](const std::string&) -> std::optional<std::uint64_t> { throw std::bad_alloc(); });
    EXPECT_EQ(Run({"-fa", page}), kExitJobFailed);
    EXPECT_NE(errors.str().find("An internal error stopped this action"), std::string::npos)
        << errors.str();
    EXPECT_EQ(ReadBytes(page), kPage);
}

TEST_F(UnattendedRunTest, SettingsThatCannotBeWrittenEndTheRunWithAnError) {
    std::filesystem::create_directories(tmp.Dir() + "prg.ini");  // no file can go there
    EXPECT_EQ(Run({"-fa", page}), kExitJobFailed);
    EXPECT_NE(errors.str().find("The settings could not be written to:\n" + tmp.Dir() + "prg.ini"),
              std::string::npos)
        << errors.str();
    EXPECT_NE(ReadBytes(page), kPage);  // the job itself was done
}

TEST_F(UnattendedRunTest, ExitStatusesOfFailures) {
    EXPECT_EQ(Run({"-ca", page, page}), kExitRefused);
    EXPECT_NE(errors.str().find("command line refused: Too many parameters."), std::string::npos);
    engine::SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(0); });
    EXPECT_EQ(Run({"-fa", page}), engine::kExitDiskFull);
    EXPECT_NE(errors.str().find("Disk full"), std::string::npos);
    EXPECT_EQ(ReadBytes(page), kPage);
    engine::SetFreeSpaceQuery({});
    std::filesystem::remove_all(tmp.Dir() + "styles");
    EXPECT_EQ(Run({"-fa", page}), kExitJobFailed);
    const std::string said = errors.str();
    const std::size_t first = said.find("No valid Formatting-Style found!");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("No valid Formatting-Style found!", first + 1), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(page), kPage);
}

// A run that changes nothing in the settings leaves prg.ini alone (the same file, not written
// again); the page is read from the disk once, though it is checked before it is processed.
TEST_F(UnattendedRunTest, ARunReadsThePageOnceAndLeavesUnchangedSettingsAlone) {
    ASSERT_EQ(Run({"-fa", page}), kExitOk);  // the first run writes the settings it misses
    const std::string ini = tmp.Dir() + "prg.ini";
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    const std::string settings = ReadBytes(ini);
    tmp.Write("site/page.htm", kPage);
    std::vector<std::string> reads;
    platform::LogReadsForTests(&reads);
    const int status = Run({"-fab", page});
    platform::LogReadsForTests(nullptr);
    EXPECT_EQ(status, kExitOk);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), page), 1);
    EXPECT_NE(ReadBytes(page), kPage);
    EXPECT_EQ(ReadBytes(page + ".pbak"), kPage);
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadBytes(ini), settings);
}

// The kept page serves only the file as it was read: a page written again after its check
// is read again.
TEST_F(UnattendedRunTest, APageChangedAfterItsCheckIsReadAgain) {
    engine::Data().CmdLineState = engine::CmdLineStates::kUnattended;
    ASSERT_TRUE(engine::IsAcceptedHtmlFile(page));
    tmp.Write("site/page.htm", "<HTML><P>new</P></HTML>");
    std::string bytes;
    ASSERT_TRUE(engine::ReadPage(page, bytes));
    EXPECT_EQ(bytes, "<HTML><P>new</P></HTML>");
}

// The temporary files a run killed while it wrote the page or its backup left are found by
// their one name and removed, also beside the file a link names; nothing else goes.
TEST_F(UnattendedRunTest, ARunRemovesTheTemporariesAKilledRunLeftForThePage) {
    namespace fs = std::filesystem;
    const std::string target = tmp.Write("elsewhere/target.htm", kPage);
    const std::string link = tmp.Dir() + "site/link.htm";
    fs::create_symlink(target, link);
    const auto leave = [](const std::string& path) {
        std::ofstream(path) << "left by a killed run";
        return path;
    };
    const std::string left[] = {
        leave(platform::TemporaryNameOf(page)),
        leave(platform::TemporaryNameOf(page + ".pbak")),
        leave(platform::TemporaryNameOf(target)),
        leave(platform::TemporaryNameOf(link + ".pbak")),
    };
    const std::string kept[] = {
        leave(platform::TemporaryNameOf(tmp.Dir() + "site/other.htm")),
        leave(page + ".0123456789abcdef.tmp"),  // a save outside a run, maybe going on
        leave(tmp.Dir() + "site/apage.htm.0123456789abcdef.tmp"),
    };
    ASSERT_EQ(Run({"-fab", page}), kExitOk) << errors.str();
    ASSERT_EQ(Run({"-fab", link}), kExitOk) << errors.str();
    for (const std::string& path : left)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(UnattendedRunTest, QuotedValuesComeOutAsWritten) {
    // Inline tags of the shipped style, on a page with CR LF line ends.
    const std::string values[] = {"href=\"a  b\"", "onclick=\"f(); // c\r\n g();\"",
                                  "VALUE=\"a  b\"", "alt=\"a  b\"", "face=\"a\tb\""};
    const std::string written = "<html><body>\r\n<p>x <a " + values[0] + ">y</a></p>\r\n<p><a " +
                                values[1] + ">y</a></p>\r\n<INPUT " + values[2] + "> <img " +
                                values[3] + " src=x> <font " + values[4] +
                                ">z</font>\r\n</body></html>\r\n";
    for (const char* job : {"-fa", "-ca"}) {
        SCOPED_TRACE(job);
        tmp.Write("site/page.htm", written);
        ASSERT_EQ(Run({job, page}), kExitOk) << errors.str();
        const std::string out = ReadBytes(page);
        EXPECT_NE(out, written);
        for (const std::string& value : values)
            EXPECT_NE(out.find(value), std::string::npos) << value << " in\n" << out;
    }
}

}  // namespace
}  // namespace formatter
