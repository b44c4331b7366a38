#pragma once
// Whole files as lists of lines, the way the engine reads and writes them.

#include <string>
#include <string_view>

#include "engine/engine_data.h"
#include "platform/file_system.h"

namespace engine {

inline constexpr std::string_view kCrLf = "\r\n";

// The lines joined with the line end after every line, the last included.
std::string JoinLines(const Lines& lines, std::string_view lineEnd = kCrLf);
std::string JoinLines(const LineList& lines, std::string_view lineEnd = kCrLf);
// Writes the lines (the line end after each) over the file, atomically (see WriteFileAtomic for
// the kinds of file). False on any failure. The program's own files keep CR LF; pages are
// written with the line end they came with.
bool SaveLinesToFile(const std::string& path, const Lines& lines, bool durable = true,
                     platform::WriteKind kind = platform::WriteKind::kOwnFile,
                     std::string_view lineEnd = kCrLf);
bool SaveLinesToFile(const std::string& path, const LineList& lines, bool durable = true,
                     platform::WriteKind kind = platform::WriteKind::kOwnFile,
                     std::string_view lineEnd = kCrLf);
bool SaveLinesToFile(const std::string& path, const LineList& lines,
                     const platform::WriteOptions& options, std::string_view lineEnd = kCrLf);
// The text with every line end (CR LF, CR or LF) written as lineEnd; one pass.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);
// "\r\n" when the first line feed of the text follows a CR, else "\n" (also when it has none).
std::string_view FirstLineEndOf(std::string_view text);
// Splits text into lines at CR LF, CR or LF; a last line without an end still counts.
Lines SplitLines(std::string_view text);
// SplitLines into a line list (emptied first).
void SplitLinesInto(std::string_view text, LineList& lines);

}  // namespace engine
