#pragma once
// The formatter: turns the tokenizer's lines into formatted output lines by the style's tag
// rules (indentation, blank lines, generated comments, wrapping, the documentation header).

#include <string>
#include <string_view>

#include "engine/engine_data.h"

namespace engine {

// One formatter run over ParsedLines and NoFormatBlocks into OutputLines (or the preview box).
void FormatParsedLines();

// The documentation header line of the current style options; empty when all five header
// flags are off. The date and time come from Data().Clock, or the local clock when it is empty.
std::string BuildDokuComment();
std::string BuildDokuComment(const ClockTime& now);
ClockTime LocalClockTime();

// Puts the indentation of IndentLevel (and BaseIndent in a selection run) in front of the line;
// an empty line and one that begins with a TAB stay as they are.
void IndentLine(std::string& line);
std::string Indented(std::string_view line);
// Emits the line cut at blanks to LineSize columns, each piece indented; the line is emptied.
void EmitWrapped(int target, std::string& line);
void EmitWrappedText(int target, std::string_view line);
// CRLFLeading (direction 1) or CRLFFollowed (-1) of CurrentTag, less one, empty lines.
void EmitBlankLines(int direction);
void EmitBlankLinesOf(const TagRecord& rule, int direction);
bool CommentWanted(int direction, const TagRecord& record);
// The generated start (1) or end (-1) comment line of the rule, when the style wants one.
void EmitTagComment(int direction, TagRecord& record);
// Key of the tag that ends the line (trailing blanks ignored); empty when none does.
std::string LastTagOfLine(std::string_view line);

}  // namespace engine
