#pragma once
// The compressor: joins the tokenizer's lines into as few output lines as possible. Comments
// are kept (with their inner line breaks) or purged by the style; blocks whose layout matters
// (PRE, SCRIPT, STYLE, TEXTAREA, server script, tag-only table cells) stay lines of their own.

#include <string>
#include <string_view>

namespace engine {

// One compressor run over ParsedLines and NoFormatBlocks into OutputLines (or the preview box).
void CompressParsedLines();

// The handling of one block marker; compressed is the joined line being built.
void CompressNoFormatBlock(std::string_view marker, std::string& compressed);

}  // namespace engine
