// The shipped help pages, as the build copies them beside the programs: both languages hold
// the same pages, every link and picture is relative and points at a file that exists (and at
// an anchor that exists), names are lower case, and the text is plain ASCII with entities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace helpbrowser {
namespace {

namespace fs = std::filesystem;

const fs::path kHelp = HELP_DIR;

struct Reference {
    std::string attribute;  // HREF, SRC, FILE (include directive)
    std::string value;
};

std::string ReadAll(const fs::path& file) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(file.string(), bytes)) << file;
    return bytes;
}

// True when the position lies inside a real tag (not in text such as "&lt;IMG SRC=...&gt;").
bool InsideTag(const std::string& page, std::size_t at) {
    const std::size_t open = page.rfind('<', at);
    const std::size_t close = page.rfind('>', at);
    return open != std::string::npos && (close == std::string::npos || close < open);
}

// The attribute values of HREF, SRC and NAME in tags, and FILE in include directives.
std::vector<Reference> References(const std::string& page) {
    std::vector<Reference> refs;
    const std::string lower = platform::AsciiFold(page);
    for (const char* name : {"href=", "src=", "file=", "name="}) {
        for (std::size_t at = lower.find(name); at != std::string::npos;
             at = lower.find(name, at + 1)) {
            if (at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1]))) continue;
            if (!InsideTag(page, at)) continue;
            std::size_t start = at + std::string(name).size();
            std::string value;
            if (start < page.size() && page[start] == '"') {
                const std::size_t end = page.find('"', start + 1);
                value = page.substr(start + 1, end - start - 1);
            } else {
                const std::size_t end = page.find_first_of(" >\r\n", start);
                value = page.substr(start, end - start);
            }
            std::string attribute(name);
            attribute.pop_back();
            refs.push_back({platform::AsciiFold(attribute), value});
        }
    }
    return refs;
}

bool IsOutside(const std::string& link) {
    const std::string l = platform::AsciiFold(link);
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("mailto:", 0) == 0;
}

std::set<std::string> Anchors(const std::string& page) {
    std::set<std::string> anchors;
    for (const Reference& r : References(page))
        if (r.attribute == "name") anchors.insert(platform::AsciiFold(r.value));
    return anchors;
}

std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(HelpPagesTest, BothLanguagesHoldTheSamePages) {
    std::set<std::string> eng, ger;
    for (const fs::path& f : Files(kHelp / "eng"))
        eng.insert(f.filename().string());
    for (const fs::path& f : Files(kHelp / "ger"))
        ger.insert(f.filename().string());
    EXPECT_EQ(eng, ger);
    for (const char* page : {"index.htm", "formatting.htm", "compressing.htm", "trimming.htm",
                             "restoring.htm", "styles.htm", "tagrules.htm", "batches.htm",
                             "commandline.htm", "keys.htm", "browser.htm", "frames.htm"})
        EXPECT_EQ(eng.count(page), 1u) << page;
}

TEST(HelpPagesTest, NamesAreLowerCaseAndTextIsAscii) {
    for (const fs::path& file : Files(kHelp)) {
        const std::string name = file.filename().string();
        EXPECT_EQ(name, platform::AsciiFold(name)) << file;
        const std::string ext = file.extension().string();
        if (ext != ".htm" && ext != ".inc") continue;
        const std::string page = ReadAll(file);
        const auto odd = std::find_if(page.begin(), page.end(), [](char c) {
            return static_cast<unsigned char>(c) > 126 || (c < 32 && c != '\r' && c != '\n');
        });
        EXPECT_TRUE(odd == page.end())
            << file << " has a byte outside printable ASCII at " << (odd - page.begin());
        if (ext == ".htm") {
            EXPECT_NE(page.find("<TITLE>"), std::string::npos) << file;
        }
    }
}

TEST(HelpPagesTest, EveryLinkPictureFrameAndIncludeIsRelativeAndExists) {
    std::map<fs::path, std::set<std::string>> anchors;
    for (const fs::path& file : Files(kHelp))
        if (file.extension() == ".htm")
            anchors[fs::weakly_canonical(file)] = Anchors(ReadAll(file));
    int checked = 0;
    for (const fs::path& file : Files(kHelp)) {
        if (file.extension() != ".htm" && file.extension() != ".inc") continue;
        for (const Reference& r : References(ReadAll(file))) {
            if (r.attribute == "name" || IsOutside(r.value)) continue;
            SCOPED_TRACE(file.string() + ": " + r.value);
            ASSERT_FALSE(r.value.empty());
            EXPECT_NE(r.value.front(), '/');
            EXPECT_EQ(r.value.find('\\'), std::string::npos);
            EXPECT_EQ(r.value.find(':'), std::string::npos);
            const std::size_t hash = r.value.find('#');
            const std::string name = r.value.substr(0, hash);
            const fs::path target =
                name.empty() ? file : fs::weakly_canonical(file.parent_path() / name);
            EXPECT_TRUE(fs::is_regular_file(target));
            EXPECT_EQ(name, platform::AsciiFold(name));
            if (hash != std::string::npos && r.attribute == "href" && name != "") {
                const std::string anchor = platform::AsciiFold(r.value.substr(hash + 1));
                EXPECT_EQ(anchors[target].count(anchor), 1u) << "no anchor " << anchor;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace helpbrowser
