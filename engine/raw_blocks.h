#pragma once
// Where the blocks end whose content a browser reads as written: comments, CDATA sections,
// scripts, PRE and the raw-text elements, and the elements that a page's stylesheets keep whole.
// The public part (TagEndAt, NamedTagAt, RawBlockEnd, ...) is declared in tokenizer.h; the
// tokenizer's run (tokenizer_run.h) uses the rest declared here.

#include <cstddef>
#include <string_view>

namespace engine {

class WhiteSpaceRules;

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
std::size_t KeptElementEnd(std::string_view s, std::size_t at, const WhiteSpaceRules& kept);

}  // namespace engine
