#pragma once
// The quoted attribute values of a page, read without the engine: what formatting,
// compressing and trimming must hand on byte for byte. Used by the tests and the fuzz target.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// The text with every line end as LF, without those at its very end (a page gets one after its
// last line).
inline std::string WithLfLineEnds(std::string_view text) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lf += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            lf += '\n';
        }
    }
    while (!lf.empty() && lf.back() == '\n')
        lf.pop_back();
    return lf;
}

// Whether the character after a "<" makes it the start of a tag.
inline bool StartsTagWithChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?' ||
           c == '%';
}

namespace quoted_detail {

inline bool IsTagBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Passes over the characters from i while none of them is a blank, "/", ">" or one of more.
inline std::size_t SkipName(std::string_view s, std::size_t i, std::string_view more = "") {
    while (i < s.size() && !IsTagBlank(s[i]) && s[i] != '/' && s[i] != '>' &&
           more.find(s[i]) == std::string_view::npos)
        ++i;
    return i;
}

// A quoted value from the quote at i through the same quote (through the text's end when none
// closes it) into values; answers the position after it.
inline std::size_t TakeQuoted(std::string_view s, std::size_t i, std::vector<std::string>& values) {
    const std::size_t end = s.find(s[i], i + 1);
    values.push_back(std::string(s.substr(i, end == std::string_view::npos ? end : end + 1 - i)));
    return end == std::string_view::npos ? s.size() : end + 1;
}

// The attributes of a tag as HTML reads them, from just after its name: a quote opens a value
// only right after the "=" that follows an attribute's name. Answers the position of its ">".
inline std::size_t ReadAttributes(std::string_view s, std::size_t i,
                                  std::vector<std::string>& values) {
    while (i < s.size() && s[i] != '>') {
        if (IsTagBlank(s[i]) || s[i] == '/') {
            ++i;
            continue;
        }
        i = SkipName(s, i + 1, "=");  // a name's first character may be anything, "=" too
        while (i < s.size() && IsTagBlank(s[i]))
            ++i;
        if (i >= s.size() || s[i] != '=') continue;
        ++i;
        while (i < s.size() && IsTagBlank(s[i]))
            ++i;
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            i = TakeQuoted(s, i, values);
        } else {
            while (i < s.size() && !IsTagBlank(s[i]) && s[i] != '>')
                ++i;
        }
    }
    return i;
}

// Server code and processing instructions ("<%", "<?"): any quote after an "=" (blanks
// between) opens a value.
inline std::size_t ReadLoosely(std::string_view s, std::size_t i,
                               std::vector<std::string>& values) {
    char lastSeen = '<';
    for (; i < s.size() && s[i] != '>'; ++i) {
        if ((s[i] == '"' || s[i] == '\'') && lastSeen == '=') {
            i = TakeQuoted(s, i, values) - 1;
            lastSeen = s[i];
            continue;
        }
        if (!IsTagBlank(s[i])) lastSeen = s[i];
    }
    return i;
}

// The last position of the comment at i: its "-->" (which may share the comment's "--", as in
// "<!-->") or "--!>" (which may not: "<!--!>" goes on); the text's size when it runs to the end.
inline std::size_t CommentEnd(std::string_view s, std::size_t i) {
    for (std::size_t k = s.find("--", i + 2); k != std::string_view::npos;
         k = s.find("--", k + 1)) {
        if (s.compare(k + 2, 1, ">") == 0) return k + 2;
        if (s.compare(k + 2, 2, "!>") == 0 && k >= i + 4) return k + 3;
    }
    return s.size();
}

inline bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool SameNameNoCase(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if ((a[k] | 0x20) != lower[k]) return false;
    }
    return true;
}

inline bool IsPlaintext(std::string_view name) {
    return SameNameNoCase(name, "plaintext");
}

// Elements whose content HTML reads as text up to their end tag, never as tags.
inline bool IsRawTextName(std::string_view name) {
    for (const std::string_view raw : {"script", "style", "textarea", "title", "xmp"}) {
        if (SameNameNoCase(name, raw)) return true;
    }
    return false;
}

// Where the raw text that follows an opening tag named name ends: at the "</" of an end tag of
// the same name (case aside), else at the end of the text.
inline std::size_t RawTextEnd(std::string_view s, std::size_t from, std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(c | 0x20);
    for (std::size_t k = s.find("</", from); k != std::string_view::npos; k = s.find("</", k + 1)) {
        if (SameNameNoCase(s.substr(k + 2, SkipName(s, k + 2) - (k + 2)), lower)) return k;
    }
    return s.size();
}

}  // namespace quoted_detail

// The quoted values of every tag of the text, in order, read as HTML reads them: a tag runs
// from a "<" that starts one through the next ">" outside its values; in a tag with a name a
// quote opens a value right after the "=" that follows an attribute's name (blanks between),
// and the value runs through the same quote (to the end of the text when none closes it). A
// declaration or "</" without a name holds none; server code and processing instructions take
// any quote after an "=", and the text inside SCRIPT, STYLE, TEXTAREA, TITLE and XMP holds none.
// Every line end in them reads as LF; the line ends at the end of the
// text are left out (a page gets one after its last line, even inside a value left open there).
inline std::vector<std::string> QuotedValues(std::string_view text) {
    using namespace quoted_detail;
    const std::string lf = WithLfLineEnds(text);
    const std::string_view s = lf;
    std::vector<std::string> values;
    for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
        if (i + 1 >= s.size() || !StartsTagWithChar(s[i + 1])) continue;
        if (s.compare(i, 4, "<!--") == 0) {  // a comment holds no values
            i = CommentEnd(s, i);
            if (i >= s.size()) break;
            continue;
        }
        const std::size_t name = s[i + 1] == '/' ? i + 2 : i + 1;
        if (s[i + 1] == '?' || s[i + 1] == '%') {
            i = ReadLoosely(s, i + 1, values);
        } else if (name < s.size() && IsLetter(s[name])) {
            const std::size_t nameEnd = SkipName(s, name);
            const std::string_view tagName = s.substr(name, nameEnd - name);
            const bool opening = name == i + 1;
            i = ReadAttributes(s, nameEnd, values);
            if (opening && IsPlaintext(tagName)) break;  // all that follows a PLAINTEXT is text
            // The content of SCRIPT, STYLE, TEXTAREA, TITLE and XMP holds no tags.
            if (opening && IsRawTextName(tagName) && i < s.size())
                i = RawTextEnd(s, i, tagName) - 1;
        } else {
            i = std::min(s.find('>', i), s.size());
        }
        if (i >= s.size()) break;
    }
    return values;
}

// The first value that differs, for a failure message.
inline std::string FirstDifference(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            return "value " + std::to_string(i) + ": [" + before[i] + "] became [" + after[i] + "]";
    }
    return std::to_string(before.size()) + " values became " + std::to_string(after.size());
}

}  // namespace engine::testing
