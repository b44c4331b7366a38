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

// Root of the help folder, taken from the HELP_DIR macro. The tests expect its language subfolders
// eng and ger beneath it.
const fs::path kHelp = HELP_DIR;

// One attribute found in a page. The attribute name is stored folded and without its "=", so it is
// one of "href", "src", "file" or "name".
struct Reference {
    std::string attribute;  // HREF, SRC, FILE (include directive)
    // The value as written in the page, with its case kept and without the surrounding quotes.
    std::string value;
};

// EXPECT_TRUE records a failed read but does not stop the test, so the caller carries on with
// whatever the call left in bytes.
std::string ReadAll(const fs::path& file) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(file.string(), bytes)) << file;
    return bytes;
}

// True when the position lies inside a real tag (not in text such as "&lt;IMG SRC=...&gt;").
bool InsideTag(const std::string& page, std::size_t at) {
    // rfind searches from the position itself backwards. In "<A HREF=x>" the HREF position has a
    // '<' before it and no '>', so it counts. In "&lt;IMG SRC=x&gt;" there is no raw '<', so it
    // does not.
    const std::size_t open = page.rfind('<', at);
    const std::size_t close = page.rfind('>', at);
    return open != std::string::npos && (close == std::string::npos || close < open);
}

// The attribute values of HREF, SRC and NAME in tags, and FILE in include directives.
std::vector<Reference> References(const std::string& page) {
    std::vector<Reference> refs;
    // The search runs on the folded copy while values are cut from page, so the fold must keep
    // every character at the same position.
    const std::string lower = platform::AsciiFold(page);
    for (const char* name : {"href=", "src=", "file=", "name="}) {
        for (std::size_t at = lower.find(name); at != std::string::npos;
             at = lower.find(name, at + 1)) {
            // A letter before the match means it is the end of a longer name: "filename=" is not
            // taken as "name=".
            if (at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1]))) continue;
            if (!InsideTag(page, at)) continue;
            // The value must start right after the '='; a blank before it is not skipped.
            std::size_t start = at + std::string(name).size();
            std::string value;
            // Quoted value: it runs to the next quote. If there is none, end is npos and substr
            // takes the rest of the page.
            if (start < page.size() && page[start] == '"') {
                const std::size_t end = page.find('"', start + 1);
                value = page.substr(start + 1, end - start - 1);
            } else {
                // Unquoted value: it ends at a blank, '>' or line end, or at the end of the page.
                const std::size_t end = page.find_first_of(" >\r\n", start);
                value = page.substr(start, end - start);
            }
            // The attribute name is the search string without its trailing '='.
            std::string attribute(name);
            attribute.pop_back();
            refs.push_back({platform::AsciiFold(attribute), value});
        }
    }
    return refs;
}

// The attributes (lower-case names) of every tag of that name ("img") in the page.
std::vector<std::map<std::string, std::string>> Tags(const std::string& page,
                                                     const std::string& tag) {
    std::vector<std::map<std::string, std::string>> tags;
    const std::string lower = platform::AsciiFold(page);
    // A blank is required after the tag name, so "<img>" or "<img" followed by a line end is never
    // found.
    const std::string open = "<" + tag + " ";
    for (std::size_t at = lower.find(open); at != std::string::npos;
         at = lower.find(open, at + 1)) {
        // text is what lies between the tag name and the closing '>'.
        const std::size_t end = page.find('>', at);
        const std::string text = page.substr(at + open.size(), end - at - open.size());
        std::map<std::string, std::string> attributes;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t eq = text.find('=', i);
            if (eq == std::string::npos) break;
            // The name starts after the last blank before the '='. In `SRC="a.png" WIDTH=32` the
            // second '=' is at 17 and the blank at 11, so the name is "WIDTH".
            const std::size_t name_start = text.find_last_of(' ', eq) == std::string::npos
                                               ? 0
                                               : text.find_last_of(' ', eq) + 1;
            std::string value;
            std::size_t next = 0;
            // Quoted value: next moves past the closing quote, so the scan goes on after it.
            if (eq + 1 < text.size() && text[eq + 1] == '"') {
                next = text.find('"', eq + 2);
                value = text.substr(eq + 2, next - eq - 2);
                ++next;
            } else {
                // Unquoted value: it runs to the next blank or to the end of the text.
                next = std::min(text.find(' ', eq), text.size());
                value = text.substr(eq + 1, next - eq - 1);
            }
            // Names are folded and values kept as written. A repeated attribute keeps its last
            // value.
            attributes[platform::AsciiFold(text.substr(name_start, eq - name_start))] = value;
            i = next;
        }
        tags.push_back(attributes);
    }
    return tags;
}

// Width and height from a PNG or GIF header; (0, 0) for anything else.
std::pair<int, int> PictureSize(const fs::path& file) {
    // PNG is recognised by "PNG" at bytes 1 to 3. Its big-endian width and height fields end at
    // bytes 19 and 23, and only their low two bytes are used; 0x02,0x80 gives 640. GIF stores
    // little-endian sizes at bytes 6 to 9, so 0x80,0x02 gives 640.
    const std::string b = ReadAll(file);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() >= 24 && b.compare(1, 3, "PNG") == 0)
        return {(byte(18) << 8) | byte(19), (byte(22) << 8) | byte(23)};
    if (b.size() >= 10 && b.compare(0, 3, "GIF") == 0)
        return {byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8)};
    return {0, 0};
}

bool IsOutside(const std::string& link) {
    const std::string l = platform::AsciiFold(link);
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("mailto:", 0) == 0;
}

// Every NAME value in a tag counts as an anchor, frame and form names included. Anchors are
// folded, so they match links without regard to case.
std::set<std::string> Anchors(const std::string& page) {
    std::set<std::string> anchors;
    for (const Reference& r : References(page))
        if (r.attribute == "name") anchors.insert(platform::AsciiFold(r.value));
    return anchors;
}

// The files of the help folder; the browser program that the build puts there is none of them.
std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "Tolmer")
            files.push_back(entry.path());
    // Sorting gives the same order, and the same failure order, on every file system.
    std::sort(files.begin(), files.end());
    return files;
}

// Only file names are compared, not paths, so two files of the same name in different subfolders
// count once.
TEST(HelpPagesTest, BothLanguagesHoldTheSamePages) {
    std::set<std::string> eng, ger;
    for (const fs::path& f : Files(kHelp / "eng"))
        eng.insert(f.filename().string());
    for (const fs::path& f : Files(kHelp / "ger"))
        ger.insert(f.filename().string());
    EXPECT_EQ(eng, ger);
    // These pages must exist in eng; because the two sets are equal, they then exist in ger too.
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
        // Only the contents of .htm and .inc files are checked; every file must still have a
        // lower-case name.
        if (ext != ".htm" && ext != ".inc") continue;
        const std::string page = ReadAll(file);
        const auto odd = std::find_if(page.begin(), page.end(), [](char c) {
            // The byte is cast to unsigned, so bytes above 126 are caught whether char is signed
            // or not. Control bytes other than CR and LF fail, a tab included.
            return static_cast<unsigned char>(c) > 126 || (c < 32 && c != '\r' && c != '\n');
        });
        EXPECT_TRUE(odd == page.end())
            << file << " has a byte outside printable ASCII at " << (odd - page.begin());
        if (ext == ".htm") {
            // The search is case-sensitive, so a title must be written as "<TITLE>".
            EXPECT_NE(page.find("<TITLE>"), std::string::npos) << file;
        }
    }
}

TEST(HelpPagesTest, EveryLinkPictureFrameAndIncludeIsRelativeAndExists) {
    // Keys are weakly_canonical paths, so a target reached as "../eng/x.htm" finds the same entry
    // as a direct path.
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
            // ASSERT ends the whole test at the first empty value. Later checks would misread an
            // empty value.
            ASSERT_FALSE(r.value.empty());
            // A relative reference has no leading '/', no backslash and no ':'. The last rule
            // rejects drive letters and schemes other than the outside ones skipped above.
            EXPECT_NE(r.value.front(), '/');
            EXPECT_EQ(r.value.find('\\'), std::string::npos);
            EXPECT_EQ(r.value.find(':'), std::string::npos);
            // An empty part before '#', as in "#top", means the page itself. Without a '#',
            // substr(0, npos) takes the whole value.
            const std::size_t hash = r.value.find('#');
            const std::string name = r.value.substr(0, hash);
            const fs::path target =
                name.empty() ? file : fs::weakly_canonical(file.parent_path() / name);
            EXPECT_TRUE(fs::is_regular_file(target));
            EXPECT_EQ(name, platform::AsciiFold(name));
            // anchors[target] adds an empty set for a target that is not a .htm file, so its count
            // is 0 and the check fails. Same-page "#x" links are not checked.
            if (hash != std::string::npos && r.attribute == "href" && name != "") {
                const std::string anchor = platform::AsciiFold(r.value.substr(hash + 1));
                EXPECT_EQ(anchors[target].count(anchor), 1u) << "no anchor " << anchor;
            }
            ++checked;
        }
    }
    // Guards against the parser silently finding nothing.
    EXPECT_GT(checked, 100);
}

TEST(HelpPagesTest, PicturesAreShownAtTheirOwnSize) {
    int pictures = 0;
    for (const fs::path& file : Files(kHelp)) {
        if (file.extension() != ".htm") continue;
        for (const auto& img : Tags(ReadAll(file), "img")) {
            // at() throws if an IMG has no SRC, and gtest reports that as a failure of this test.
            SCOPED_TRACE(file.string() + ": " + img.at("src"));
            const auto [width, height] = PictureSize(file.parent_path() / img.at("src"));
            // A missing WIDTH or HEIGHT counts as -1, which no size read from a file equals.
            // std::stoi throws on a value that is not a number.
            EXPECT_EQ(img.count("width") ? std::stoi(img.at("width")) : -1, width);
            EXPECT_EQ(img.count("height") ? std::stoi(img.at("height")) : -1, height);
            ++pictures;
        }
    }
    // Guards against Tags finding no pictures at all.
    EXPECT_GT(pictures, 10);
}

TEST(HelpPagesTest, EveryPageAndPictureCanBeReachedFromTheStartPages) {
    std::set<fs::path> seen;
    std::vector<fs::path> todo = {fs::weakly_canonical(kHelp / "eng" / "index.htm"),
                                  fs::weakly_canonical(kHelp / "ger" / "index.htm")};
    while (!todo.empty()) {
        const fs::path file = todo.back();
        todo.pop_back();
        // Already seen or not an existing file: skip it. This ends cycles and dead links. Pictures
        // are recorded here but never read.
        if (!seen.insert(file).second || !fs::is_regular_file(file)) continue;
        if (file.extension() != ".htm" && file.extension() != ".inc") continue;
        for (const Reference& r : References(ReadAll(file))) {
            if (r.attribute == "name" || IsOutside(r.value)) continue;
            // The '#' part is dropped. A same-page link leaves an empty name and adds nothing.
            const std::string name = r.value.substr(0, r.value.find('#'));
            if (!name.empty()) todo.push_back(fs::weakly_canonical(file.parent_path() / name));
        }
    }
    for (const fs::path& file : Files(kHelp)) {
        // help.ini is the only file that need not be linked.
        if (file.filename() == "help.ini") continue;
        // seen holds canonical paths, so the file is compared in the same form.
        EXPECT_EQ(seen.count(fs::weakly_canonical(file)), 1u) << file << " is never linked";
    }
}

}  // namespace
}  // namespace helpbrowser
