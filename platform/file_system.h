#pragma once
// File access with error codes: whole-file reads and writes that never leave half a file.

#include <string>

namespace platform {

// Reads the whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Writes the bytes to a temporary file in the target's folder and renames it over the target,
// so a crash or a full disk never leaves the target half written. Keeps the target's
// permissions when it existed; a symbolic link is written through to the file it points to.
// False on any failure (the target is then unchanged).
// With durable set the data is also flushed to the disk before the rename. Working files
// that are written anew for every page leave it off: they are written under the name itself
// (a link of that name is replaced by the file, never written through).
bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool durable = true);

}  // namespace platform
