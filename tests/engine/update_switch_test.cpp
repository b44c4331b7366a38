// The switches that turn the tests of expected output from comparing to writing: on when set
// to anything but "" or "0", the same for every one of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/digest_file.h"
#include "tests/engine/temp_dir.h"
#include "tests/expected_text.h"
#include "tests/platform/scoped_env.h"

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(UpdateSwitches, OnlyAValueOtherThanEmptyOrZeroWrites) {
    if (expected_text::Updating()) GTEST_SKIP() << "UPDATE_EXPECTED is on for this run";
    const struct {
        std::optional<std::string> value;
        bool writes;
    } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const char* name : {"UPDATE_EXPECTED", "UPDATE_TEST_DIGESTS"}) {
        for (const auto& [value, writes] : cases) {
            const std::string label = std::string(name) + "=" + value.value_or("(unset)");
            std::optional<platform::testing::ScopedEnv> env;
            if (value) env.emplace(name, *value);
            EXPECT_EQ(expected_text::Switched(name), writes) << label;

            // A digest file records a page; this run also has one it does not record.
            const engine::testing::TempDir dir;
            const std::string path = dir.Write("digests.txt", "page 0123\n");
            const std::map<std::string, std::string> digests{{"new", "4567"}, {"page", "0123"}};
            // UPDATE_EXPECTED writes the digests too, beside the expected texts.
            EXPECT_EQ(digest_file::WriteOrCompare(digests, path, "UPDATE_TEST_DIGESTS", 1), writes)
                << label;
            EXPECT_EQ(FileText(path), writes ? "new 4567\npage 0123\n" : "page 0123\n") << label;
        }
    }
}

}  // namespace
