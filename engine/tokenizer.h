#pragma once
// The source tokenizer: splits SourceText into ParsedLines (one stand-alone tag, one run of text
// with its inline tags, or one block marker per line) and NoFormatBlocks (the raw lines of
// blocks whose content is never reformatted, each block behind its marker).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/raw_blocks.h"
#include "engine/text_routines.h"

namespace engine {

class WhiteSpaceRules;

// One tokenizer run over Data().SourceText, by the page's own rules (ReadPageWhiteSpace).
// Empties OutputLines and refills ParsedLines, ParsedIsMarker, NoFormatBlocks and
// NoFormatMarkerRows.
void ParseSource(const WhiteSpaceRules& rules);

// True when ParsedLines row i is a block marker written by the tokenizer (a text line that
// merely begins with "###" is not one).
bool IsParsedMarker(std::size_t i);

// The lines of the block behind a marker ("###<PRE>:3"), without the marker itself;
// nullopt when the marker is not among NoFormatBlocks.
std::optional<LineRange> NoFormatBlockLines(std::string_view marker);

// A tag's text as it stands on a line: TAB and LF read as blanks and every run of blanks made
// one outside its quoted values, which stay as written; the blanks inside the brackets trimmed
// ("< B >" gives "<B>"), one trailing blank kept ("<B> " stays).
std::string TidyTagText(std::string_view tag);

// True when the tag's key is one after which following whitespace is not kept as a blank (and
// the tag's name ends with its key, TagNameGoesOn), as a run reads the tag.
bool IsBlockTag(std::string_view tag);

// Writes ParsedLines to ProgramDir + "0tmp_htm.htm" and NoFormatBlocks to
// ProgramDir + "0tmp_nftags.htm" (CR LF after every line). False when ProgramDir is not set or
// a file cannot be written.
// Runs on other pages (other programs) write the same files: they are written under the lock
// of the working files (kWorkLockName), which a file run holds already.
bool SaveWorkFiles();
// The lock of the program's working files (the work files, the snapshot), in its folder.
inline constexpr const char* kWorkLockName = "0tmp.lock";

}  // namespace engine
