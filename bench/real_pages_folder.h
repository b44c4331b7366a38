#pragma once
// The folder of the real pages that the benchmarks read: the one REAL_PAGES_DIR names, else the
// one ./test.sh fetches them into (real-pages/ in the build folder, beside this program's bin/).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_pages {

// What a benchmark says when it finds no pages.
inline constexpr const char* kNoPages =
    "no real pages: set REAL_PAGES_DIR, or run ./test.sh once to fetch them into build/real-pages";

// The folder; empty when REAL_PAGES_DIR is unset and ./test.sh has fetched nothing.
inline std::string Folder() {
    if (const char* dir = std::getenv("REAL_PAGES_DIR"); dir != nullptr && *dir != '\0') return dir;
    std::error_code ec;
    const std::filesystem::path fetched =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
        "real-pages";
    return !ec && std::filesystem::is_directory(fetched, ec) ? fetched.string() : std::string();
}

}  // namespace bench_pages
