#pragma once
// File access with error codes: whole-file reads and writes that never leave half a file.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Whether the file can be opened for reading (and is no folder).
bool IsReadable(const std::string& path);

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

// A file's bytes given piece by piece: calls write for each piece in order and answers false
// as soon as write does.
using PieceWriter = std::function<bool(std::string_view piece)>;
using BytePieces = std::function<bool(const PieceWriter& write)>;
// WriteFileAtomic with the bytes given in pieces, so that a large file never needs to be held
// whole in memory.
bool WriteFileAtomic(const std::string& path, const BytePieces& pieces, bool durable = true);

}  // namespace platform
