/*
 * Lists a folder into DirEntry records sorted by a case-folded name, and answers free-space and
 * file-type questions through the error-code overloads of std::filesystem, so no call throws and
 * failures come back as false or an empty optional.
 */
#include "platform/directory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ini_file.h"

namespace platform {

namespace fs = std::filesystem;

// The listing is read first, then re-sorted by an AsciiFold key computed once per entry; an error
// partway still returns the entries read so far, sorted, with false.
bool ListDirectory(const std::string& dir, std::vector<DirEntry>& entries) {
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        DirEntry e;
        e.name = it->path().filename().string();
        std::error_code typeEc;
        e.isSymlink = it->is_symlink(typeEc);
        // typeEc is not checked here: a dangling link gives neither isDirectory nor isFile.
        const fs::file_status status = it->status(typeEc);  // follows links
        e.isDirectory = !e.isSymlink && fs::is_directory(status);
        e.isFile = fs::is_regular_file(status);
        entries.push_back(std::move(e));
    }
    std::vector<std::pair<std::string, DirEntry>> keyed;
    keyed.reserve(entries.size());
    for (DirEntry& e : entries)
        keyed.emplace_back(AsciiFold(e.name), std::move(e));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    entries.clear();
    for (auto& k : keyed)
        entries.push_back(std::move(k.second));
    return !ec;
}

std::optional<std::uintmax_t> FreeSpaceForFile(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    // A bare name has no parent folder: "notes.txt" asks about ".", while "/a/b.txt" asks about
    // "/a".
    return FreeSpaceInFolder(folder.empty() ? std::string(".") : folder.string());
}

std::optional<std::uintmax_t> FreeSpaceInFolder(const std::string& folder) {
    std::error_code ec;
    const fs::space_info info = fs::space(folder, ec);
    // std::filesystem fills a field it cannot tell with -1.
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return info.available;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace platform
