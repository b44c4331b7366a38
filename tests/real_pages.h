#pragma once
// The real pages of other authors that the robustness tests walk through: the folder the
// environment variable REAL_PAGES_DIR names (the tests are skipped without it).

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace real_pages {

// The folder REAL_PAGES_DIR names; an empty path when it is unset or not a folder.
inline std::filesystem::path Folder() {
    const char* dir = std::getenv("REAL_PAGES_DIR");
    if (!dir || !*dir || !std::filesystem::is_directory(dir)) return {};
    return dir;
}

// The .html and .htm files below dir, in the order a walk of the tree finds them.
inline std::vector<std::filesystem::path> HtmlFilesBelow(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".html" || ext == ".htm"))
            files.push_back(entry.path());
    }
    return files;
}

}  // namespace real_pages
