/*
 * Helpers for page names that work on the text alone, except FullPathOf and RequireExistingFile,
 * which ask the file system through an error_code so a file-system failure comes back in ec rather
 * than as a filesystem_error.
 */
#include "viewer/file_names.h"

#include <filesystem>
#include <stdexcept>

namespace viewer {

std::string FullPathOf(const std::string& name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(name), ec);
    // When absolute fails, the name is normalized as given, so a relative name stays relative.
    if (ec) p = std::filesystem::path(name);
    return p.lexically_normal().string();
}

std::string FolderOf(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string ExtensionOf(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "a.b/c" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

void RequireExistingFile(const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(name), ec))
        throw std::runtime_error("Can't locate file: " + name);
}

}  // namespace viewer
