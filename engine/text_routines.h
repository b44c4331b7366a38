#pragma once
// Small text and file routines shared by the engine and the application.
// Text is single-byte; case changes use our own ASCII/Latin-1 tables, never the C locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace engine {

std::string TrimSpaces(std::string_view s);  // blanks only; TABs stay
std::string StripLeadingChar(std::string_view s, char ch);
std::string StripTrailingChar(std::string_view s, char ch);
std::string StripCharAll(std::string_view s, char ch);
// Path with exactly one trailing "/".
std::string EnsureTrailingSlash(std::string_view path);
// Whether c ends a tag's name, as HTML reads a tag: TAB, LF, FF, CR, blank, "/" or ">". Every
// reader of tag names in the engine asks this one, so that they all agree where a name ends.
constexpr bool IsTagNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>';
}
// Whether the name of the tag at s ends at its character i (IsTagNameEnd, a "/" only after the
// name's start; also a double quote, or a single quote that opens a value, as in "<a='x'>"): a
// value never takes the tag case ("<a/href=x>" and "<a\fhref=x>" have one).
inline bool EndsTagName(const char* s, std::size_t i) {
    const char c = s[i];
    if (c == '/') return i > 1;
    return IsTagNameEnd(c) || c == '"' || (c == '\'' && i > 0 && s[i - 1] == '=');
}
// From the 1-based position (a tag's "<") up to the end of its name (EndsTagName): case 1
// upper, case 2 lower, anything else leaves the text alone.
void ApplyTagCase(std::string& s, std::size_t from, int tagCase);
// The ASCII case of a character: A-Z to a-z (AsciiLower), a-z to A-Z (AsciiUpper); every other
// byte unchanged. HTML and CSS names take no other case mapping.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
// Whether a equals lower (in lower case) but for the ASCII case of a's letters.
constexpr bool EqualsNoCase(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != lower[i]) return false;
    }
    return true;
}

// The text's case as the style's tag case and the editor take it: A-Z to a-z and the German
// umlaut capitals to theirs; other characters unchanged.
constexpr char LowerCaseChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || c == 196 || c == 214 || c == 220)
        return static_cast<char>(c + 32);
    return ch;
}
char UpperCaseChar(char ch);
bool IsBlankChar(char ch);
bool IsBlankText(std::string_view s);
// 1-based position of pattern in s at or after from, without regard to case; 0 when none.
std::size_t FindTextFrom(std::string_view pattern, std::string_view s, std::size_t from);
// The number behind the first ":" of a block marker ("###<PRE>:3" gives 3; at most ten
// digits are read); 0 when there is none.
std::size_t MarkerNumber(std::string_view marker);
// Appends ":" and the number of the marker that follows previous to the marker's base
// ("###<PRE>" after "###:0" gives "###<PRE>:1").
void AppendNextMarkerNumber(std::string& marker, std::string_view previous);
std::string NormalizeBackupExt(std::string_view s);
int FlagToNumber(bool flag);
std::string UpperCaseText(std::string_view s);

enum ReplaceFlags { kWholeWord = 1, kMatchCase = 2, kReplaceAll = 4 };
void ReplaceInText(std::string& s, std::string_view pattern, std::string_view replacement,
                   int flags);

// Size of the file in bytes, 0 when there is none.
std::int64_t QueryFileSize(const std::string& path);
// Copies source to target and gives the target the source's modification date. The target is
// written to a temporary file beside it and renamed into place, so it is never left half
// written; options.kind tells how a link at the target is treated (a backup never writes
// through one, a restored page does). False when the source cannot be read, the target cannot
// be written, or both name the same file.
bool CopyFileKeepDate(const std::string& source, const std::string& target,
                      const platform::WriteOptions& options = {});

}  // namespace engine
