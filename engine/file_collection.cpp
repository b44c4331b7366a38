/*
 * Walks a directory tree with an explicit stack to gather a tree job's page files into JobFiles,
 * and checks single files by extension and, where asked, by an "<HTML" in their text. Each
 * candidate in the walk must pass MatchesTypeFilter for the dialog's choice and then
 * IsAcceptedHtmlFile. A page that is read during that check is handed to KeepPage for the run that
 * later loads it. WhyNotAcceptedHtmlFile puts a refusal into words, and RemoveStaleTemporaries and
 * ListStyleDirs look after the program and style folders.
 */
#include "engine/file_collection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/line_output.h"
#include "engine/page_reads.h"
#include "engine/text_routines.h"
#include "platform/directory.h"
#include "platform/file_system.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

bool IsHidden(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// Upper-cased extension of the name, dot included; empty when there is none.
std::string UpperExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot is no extension: ".htaccess" gives "", while "Index.html" gives ".HTML".
    if (dot == std::string_view::npos || dot == 0) return {};
    return UpperCaseText(name.substr(dot));
}

// Matching is by prefix, so ".HTM" covers both ".HTM" and ".HTML".
bool ExtensionBeginsWithAny(std::string_view ext, std::initializer_list<std::string_view> list) {
    for (std::string_view prefix : list)
        if (ext.starts_with(prefix)) return true;
    return false;
}

bool IsFileSystemRoot(const std::string& dir) {
    std::error_code ec;
    // weakly_canonical resolves ".." and links, so "/tmp/.." is also seen as the root; on error
    // the lexical form is judged instead.
    fs::path p = fs::weakly_canonical(fs::path(dir), ec);
    if (ec) p = fs::path(dir).lexically_normal();
    return p.has_root_path() && p == p.root_path();
}

// Reads the page; it is kept for the run that goes on to load it.
bool HoldsHtmlTag(const std::string& path) {
    std::string bytes;
    const std::string identity = PageIdentity(path);
    if (!platform::ReadFileBytes(path, bytes)) return false;
    // FindTextFrom answers 0 when "<HTML" is absent; any other answer means the page holds it.
    const bool holds = FindTextFrom("<HTML", bytes, 1) != 0;
    if (holds) KeepPage(path, identity, std::move(bytes));
    return holds;
}

// One open folder of the walk: its listing and the index of the entry to look at next.
struct WalkFrame {
    std::string dir;  // with trailing "/"
    std::vector<platform::DirEntry> entries;
    std::size_t next = 0;
};

WalkFrame OpenFrame(const std::string& dir) {
    WalkFrame frame{EnsureTrailingSlash(dir), {}, 0};
    platform::ListDirectory(frame.dir, frame.entries);
    return frame;
}

}  // namespace

bool MatchesTypeFilter(std::string_view fileName) {
    const std::string ext = UpperExtension(fileName);
    if (ext.empty()) return false;
    // Each index is a choice of the tree dialog. Index 1 takes every page extension but ".XML",
    // and an index outside 0..6 accepts nothing; ".SHTML" passes both 1 and 3.
    switch (Data().TreeFilterIndex) {
        case 0:
            return ext.starts_with(".HTM");
        case 1:
            return ExtensionBeginsWithAny(ext, {".HTM", ".ASP", ".SHT", ".DHT", ".CFM"});
        case 2:
            return ext.starts_with(".ASP");
        case 3:
            return ext.starts_with(".SHT");
        case 4:
            return ext.starts_with(".DHT");
        case 5:
            return ext.starts_with(".CFM");
        case 6:
            return ext.starts_with(".XML");
        default:
            return false;
    }
}

bool IsAcceptedHtmlFile(const std::string& path) {
    if (!platform::IsRegularFile(path)) return false;
    const std::string ext = UpperExtension(fs::path(path).filename().string());
    if (!ExtensionBeginsWithAny(ext, {".HTM", ".ASP", ".SHT", ".DHT", ".CFM", ".XML"}))
        return false;
    // With validation off, and outside a command-line run, the extension alone decides and the
    // file is not read.
    if (!Data().Settings.DoValidate && Data().CmdLineState == CmdLineStates::kNone) return true;
    // XML files are taken without reading; every other page is read here to look for its tag.
    return ext.starts_with(".XML") || HoldsHtmlTag(path);
}

std::string WhyNotAcceptedHtmlFile(const std::string& path) {
    // The acceptance check comes first, so an accepted file yields "" and the tests below only
    // explain a refusal; errno is read right after the call that failed.
    if (IsAcceptedHtmlFile(path)) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "not found" : std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    const std::string ext = UpperExtension(fs::path(path).filename().string());
    if (!ExtensionBeginsWithAny(ext, {".HTM", ".ASP", ".SHT", ".DHT", ".CFM", ".XML"}))
        return "not an HTML file (the name must end in .htm, .html, .asp, .sht, .dht, .cfm or "
               ".xml)";
    // Size is tested only after the extension, so an empty "x.txt" is reported for its name, not
    // as empty.
    if (st.st_size == 0) return "empty";
    // stat, access and the extension all passed, so the content test is what failed.
    return "not an HTML file (no line with \"<HTML\" in it)";
}

bool IsLinkOutside(const std::string& file, const std::string& root) {
    std::error_code ec;
    // Only links are judged, and a plain file is never outside; a target or folder that cannot be
    // resolved counts as outside.
    if (!fs::is_symlink(file, ec)) return false;
    const fs::path target = fs::weakly_canonical(file, ec);
    if (ec) return true;
    const fs::path folder = fs::weakly_canonical(root, ec);
    if (ec) return true;
    // The link is inside when the folder's components all match the start of the target. A folder
    // whose last component is empty (a trailing separator) may miss on that one alone:
    // "/data/site/" against "/data/site/a.htm" is inside.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    return end != folder.end() && !(std::next(end) == folder.end() && end->empty());
}

bool CollectFilesRecursive(const std::string& dir) {
    if (dir.empty()) return false;
    if (IsFileSystemRoot(dir)) {
        Host().ShowMessage("The root folder \"" + dir +
                               "\" cannot be processed as a directory tree.\r\n"
                               "Please choose a folder below it.",
                           1);
        return false;
    }
    // One frame per open folder replaces recursion, so a deep tree does not deepen the call stack.
    std::vector<WalkFrame> stack;
    stack.push_back(OpenFrame(dir));
    while (!stack.empty()) {
        WalkFrame& frame = stack.back();
        // A folder whose entries are used up is dropped, and the walk resumes in its parent at the
        // parent's next entry, which gives depth-first order.
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        const platform::DirEntry& entry = frame.entries[frame.next++];
        PumpMessages();
        if (IsHidden(entry.name)) continue;
        const std::string path = frame.dir + entry.name;
        // The path is built before push_back, because the push may move both frame and entry.
        if (entry.isDirectory) {
            if (UpperCaseText(entry.name).find("_VTI_CNF") == std::string::npos)
                stack.push_back(OpenFrame(path));  // invalidates frame
            continue;
        }
        if (entry.isFile && MatchesTypeFilter(entry.name) && IsAcceptedHtmlFile(path))
            Data().JobFiles.push_back(path);
    }
    // True even when no file was found; JobFiles is only appended to here, never cleared.
    return true;
}

namespace {
// Age in seconds, ten minutes, past which a temporary counts as left over.
constexpr long kStaleSeconds = 600;
}  // namespace

void RemoveStaleTemporaries() {
    const EngineData& d = Data();
    if (!d.ProgramDir.empty()) platform::RemoveStaleTemporaries(d.ProgramDir, kStaleSeconds);
    if (d.StylesDir.empty()) return;
    std::vector<platform::DirEntry> styles;
    platform::ListDirectory(EnsureTrailingSlash(d.StylesDir), styles);
    // Only the direct sub-folders of StylesDir are swept.
    for (const platform::DirEntry& style : styles) {
        if (style.isDirectory)
            platform::RemoveStaleTemporaries(EnsureTrailingSlash(d.StylesDir) + style.name,
                                             kStaleSeconds);
    }
}

bool IsValidStyleDir(const std::string& dir) {
    const std::string d = EnsureTrailingSlash(dir);
    return platform::IsRegularFile(d + "options.ini") && platform::IsRegularFile(d + "tag.ini");
}

int ListStyleDirs(const std::string& stylesDir, Lines& list) {
    list.clear();
    std::vector<platform::DirEntry> entries;
    const std::string dir = EnsureTrailingSlash(stylesDir);
    // An empty stylesDir lists nothing and so ends in the no-style message below.
    if (!stylesDir.empty()) platform::ListDirectory(dir, entries);
    for (const platform::DirEntry& e : entries) {
        if (IsHidden(e.name) || !platform::IsDirectory(dir + e.name)) continue;
        if (IsValidStyleDir(dir + e.name)) list.push_back(e.name);
    }
    if (list.empty()) {
        Host().ShowMessage(
            "No valid Formatting-Style found!\r\nPlease reinstall VORNIC HTML.\r\n"
            "Program terminated...",
            1);
        // EndProgram may return (the quiet host does nothing), so the caller still gets 0 and must
        // stop by itself.
        Host().EndProgram(1);
        return 0;
    }
    return static_cast<int>(list.size());
}

}  // namespace engine
