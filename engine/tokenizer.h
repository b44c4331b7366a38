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
#include "engine/text_routines.h"

namespace engine {

class WhiteSpaceRules;

// One tokenizer run over Data().SourceText. Empties OutputLines and refills ParsedLines,
// ParsedIsMarker, NoFormatBlocks and NoFormatMarkerRows.
void ParseSource();

// True when ParsedLines row i is a block marker written by the tokenizer (a text line that
// merely begins with "###" is not one).
bool IsParsedMarker(std::size_t i);

// The lines of the block behind a marker ("###<PRE>:3"), without the marker itself;
// nullopt when the marker is not among NoFormatBlocks.
std::optional<LineRange> NoFormatBlockLines(std::string_view marker);

// Where the tag that starts at pos (a "<") ends: at its first ">" outside a quoted attribute
// value (read as HTML reads one, TagReading; the same quote closes it); npos when the text ends
// first. A ">" inside a value, as in href="a#<b>", does not end the tag.
std::size_t TagEndAt(std::string_view text, std::size_t pos);

// The tag that starts at pos (a "<") through the ">" that ends it (TagEndAt), or through the end
// of the text.
inline std::string_view RawTagAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {};
    const std::size_t gt = TagEndAt(text, pos);
    return text.substr(pos, gt == std::string_view::npos ? std::string_view::npos : gt - pos + 1);
}

// The characters that make a "<" before them the start of a tag: letters, "/", "!", "?" and "%".
// Looked up in a table rather than branched on.
inline constexpr std::array<bool, 256> kStartsTag = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) {
        t[static_cast<std::size_t>(c)] = true;
        t[static_cast<std::size_t>(c - 32)] = true;
    }
    for (const char c : {'/', '!', '?', '%'})
        t[static_cast<unsigned char>(c)] = true;
    return t;
}();

inline bool StartsTagWith(char c) {
    return kStartsTag[static_cast<unsigned char>(c)];
}

// Whether the "<" at p starts a tag (StartsTagWith the character after it). Any other "<" (as
// in "a < b") is text.
inline bool StartsTagAt(std::string_view s, std::size_t p) {
    return p + 1 < s.size() && StartsTagWith(s[p + 1]);
}

// For a comment, CDATA section or tag at pos that opens a block whose content a browser shows
// or runs as written (SCRIPT, STYLE, TEXTAREA, TITLE, PRE, XMP, LISTING, PLAINTEXT, and with
// kept an element that the page's white-space rules name): the position after the block's end,
// the text's size when it runs to the end; 0 when no such block opens at pos. cellEnd is where
// the next "</TD" or "</TH" begins (npos when none follows): a PRE not closed before it ends
// there, as the cell's end closes it, and unclosedPre tells so.
std::size_t RawBlockEnd(std::string_view text, std::size_t pos, std::size_t cellEnd,
                        bool& unclosedPre, const WhiteSpaceRules* kept = nullptr);

// Whether the name of the tag at p in s goes on past its key (a key read by KeyBuffer ends
// before the first character that is no letter, digit, "/" or "%"): then the tag, as "<td)>" or
// "<p-x>", is none that HTML knows, whatever its key.
bool TagNameGoesOnPastKey(std::string_view s, std::size_t p, std::string_view key);
[[gnu::always_inline]] inline bool TagNameGoesOn(std::string_view s, std::size_t p,
                                                 std::string_view key) {
    // Nearly always the key is followed by the ">" or a blank, and that settles it.
    const std::size_t after = p + key.size() - 1;
    if (key.empty() || after >= s.size()) return false;
    const char c = s[after];
    if (c != '/' && IsTagNameEnd(c)) return false;
    return TagNameGoesOnPastKey(s, p, key);
}

// Whether the tag at at is named name ("<SCRIPT", "</PRE": upper case, any case in s), its name
// ending there (IsTagNameEnd, or the end of the text).
bool NamedTagAt(std::string_view s, std::size_t at, std::string_view name);

// The next tag named name ("</TD", a whole tag name, any case in the text) at or after pos;
// npos when none follows.
std::size_t NextNamedTag(std::string_view text, std::string_view name, std::size_t pos);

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
