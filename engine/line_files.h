#pragma once
// Whole files as lists of lines, the way the engine reads and writes them.

#include <string>
#include <string_view>

#include "engine/engine_data.h"
#include "platform/file_system.h"

namespace engine {

// The lines joined with CR LF after every line, the last included.
std::string JoinLinesCrLf(const Lines& lines);
// Writes the lines (CR LF after each) over the file, atomically (see WriteFileAtomic for the
// kinds of file). False on any failure.
bool SaveLinesToFile(const std::string& path, const Lines& lines, bool durable = true,
                     platform::WriteKind kind = platform::WriteKind::kOwnFile);
// Splits text into lines at CR LF, CR or LF; a last line without an end still counts.
Lines SplitLines(std::string_view text);

}  // namespace engine
