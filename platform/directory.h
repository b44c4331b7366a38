#pragma once
// Directory listings and free-space queries through std::filesystem, with error codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;          // plain name, no path
    bool isDirectory = false;  // a real folder (a symbolic link to a folder is not one)
    bool isFile = false;       // a regular file, or a symbolic link to one
    bool isSymlink = false;
};

// The entries of the folder sorted by name without regard to ASCII case (ties in byte order).
// "." and ".." are never listed. An unreadable or missing folder gives an empty list and false.
bool ListDirectory(const std::string& dir, std::vector<DirEntry>& entries);

// Free bytes on the file system that holds the file's folder; nothing when it cannot be told
// (missing folder, network file system that does not answer...).
std::optional<std::uintmax_t> FreeSpaceForFile(const std::string& file);
// Free bytes on the file system that holds the folder; nothing when it cannot be told.
std::optional<std::uintmax_t> FreeSpaceInFolder(const std::string& folder);

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

}  // namespace platform
