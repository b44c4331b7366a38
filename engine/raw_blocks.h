#pragma once
// Where the blocks end whose content a browser reads as written: comments, CDATA sections,
// scripts, PRE and the raw-text elements, and the elements that a page's stylesheets keep whole.
// Also how a tag's end and name are found in a text: the tokenizer, the trimmer, the formatter,
// the compressor and the reading of a page's stylesheets share these.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text_routines.h"

namespace engine {

// What the end of a block asks of the page's own rules (WhiteSpaceRules): whether the element
// that the opening tag raw ("<div class=line>") starts keeps its content as written.
class KeptElementRules {
  public:
    virtual bool KeepsElement(std::string_view raw) const = 0;

  protected:
    ~KeptElementRules() = default;
};

// The element name of an opening tag as written ("<Div class=x>" gives "Div").
std::string_view TagNameOf(std::string_view raw);
// The element name of an opening tag ("<Div class=x>" gives "DIV"), upper case; empty when the
// tag has none.
std::string ElementNameOf(std::string_view raw);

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
                        bool& unclosedPre, const KeptElementRules* kept = nullptr);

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

inline bool IsAsciiLetter(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'z';
}

// The position after the comment that begins at at ("-->" or "--!>"), npos when it runs to the
// end.
std::size_t CommentEnd(std::string_view s, std::size_t at);
bool CommentAt(std::string_view s, std::size_t at);
bool CdataAt(std::string_view s, std::size_t at);
// For a comment or CDATA section at at: the position after it (npos when it runs to the end);
// 0 when none starts there.
std::size_t RawPartEnd(std::string_view s, std::size_t at);
// The next closing of a block at or after from ("</SCRIPT" as a whole tag name, any case, or a
// closing such as "]]>" as it stands).
std::size_t FindClosing(std::string_view s, std::string_view closing, std::size_t from);
// The ">" of the "</SCRIPT>" that ends the script opened at at; npos when the text ends first.
std::size_t ScriptEnd(std::string_view s, std::size_t at);
// The ">" of the "</PRE>" that ends the PRE opened at at; npos when the text ends first.
std::size_t PreEnd(std::string_view s, std::size_t at);
// The ">" that ends the element at at kept whole by the page's stylesheets; npos when the tag at
// at opens no such element.
std::size_t KeptElementEnd(std::string_view s, std::size_t at, const KeptElementRules& kept);

}  // namespace engine
