#pragma once
// The formatter: turns the tokenizer's lines into formatted output lines by the style's tag
// rules (indentation, blank lines, generated comments, wrapping, the documentation header).

#include <string>

#include "engine/engine_data.h"

namespace engine {

class WhiteSpaceRules;

// One formatter run over ParsedLines and NoFormatBlocks into OutputLines (or the preview box), by
// the page's own rules (those its tokenizer run followed).
void FormatParsedLines(const WhiteSpaceRules& rules);

// The documentation header line of the current style options; empty when all five header
// flags are off. The date and time come from Data().Clock, or the local clock when it is empty.
std::string BuildDokuComment();
std::string BuildDokuComment(const ClockTime& now);

}  // namespace engine
