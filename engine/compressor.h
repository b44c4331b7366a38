#pragma once
// The compressor: joins the tokenizer's lines into as few output lines as possible. Comments
// are kept (with their inner line breaks) or purged by the style; blocks whose layout matters
// (PRE, SCRIPT, STYLE, TEXTAREA, server script, tag-only table cells) stay lines of their own.

namespace engine {

class WhiteSpaceRules;

// One compressor run over ParsedLines and NoFormatBlocks into OutputLines (or the preview box), by
// the page's own rules (those its tokenizer run followed).
void CompressParsedLines(const WhiteSpaceRules& rules);

}  // namespace engine
