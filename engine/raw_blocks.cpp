#include "engine/raw_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/tag_reading.h"
#include "engine/text_routines.h"

namespace engine {

namespace {

constexpr std::size_t kNone = std::string::npos;

// First position at or after from where needle occurs without regard to case (needle is
// upper case and begins with a character that has no case); kNone when there is none.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    while (from + needle.size() <= hay.size()) {
        const void* hit = std::memchr(hay.data() + from, needle.front(), hay.size() - from);
        if (hit == nullptr) return kNone;
        const auto q = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
        if (q + needle.size() > hay.size()) return kNone;
        std::size_t k = 1;
        while (k < needle.size() && AsciiUpper(hay[q + k]) == needle[k])
            ++k;
        if (k == needle.size()) return q;
        from = q + 1;
    }
    return kNone;
}

// Whether what follows a tag name at position at ends it (IsTagNameEnd) or the text ends there.
bool NameEndsAt(std::string_view s, std::size_t at) {
    return at >= s.size() || IsTagNameEnd(s[at]);
}

// The next tag in s at or after from whose name is name ("<PRE" or "</PRE", any case), whole;
// npos when there is none.
std::size_t FindNamedTag(std::string_view s, std::string_view name, std::size_t from) {
    for (std::size_t k = FindNoCase(s, name, from); k != std::string_view::npos;
         k = FindNoCase(s, name, k + 1)) {
        if (NameEndsAt(s, k + name.size())) return k;
    }
    return std::string_view::npos;
}

// For a STYLE, TEXTAREA, TITLE, XMP or (with listing) LISTING that opens at at: the ">" of its
// closing tag, npos when the text ends first; 0 when none of them opens there.
std::size_t RawTextTagEnd(std::string_view s, std::size_t at, bool listing) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRaw{{
        {"<STYLE", "</STYLE"},
        {"<TEXTAREA", "</TEXTAREA"},
        {"<TITLE", "</TITLE"},
        {"<XMP", "</XMP"},
        {"<LISTING", "</LISTING"},
    }};
    for (std::size_t k = 0; k < (listing ? kRaw.size() : kRaw.size() - 1); ++k) {
        if (!NamedTagAt(s, at, kRaw[k].first)) continue;
        const std::size_t closing = FindNamedTag(s, kRaw[k].second, at);
        return closing == std::string_view::npos ? closing : TagEndAt(s, closing);
    }
    return 0;
}

// The last position of the tag at at (a "<" that starts one) inside a PRE, or of the comment,
// CDATA section, script or other raw-text block it opens (whose "</PRE>" ends nothing); npos
// when the text ends first.
std::size_t PreItemEnd(std::string_view s, std::size_t at) {
    if (const std::size_t end = RawPartEnd(s, at); end != 0)
        return end == std::string_view::npos ? end : end - 1;
    if (NamedTagAt(s, at, "<SCRIPT")) return ScriptEnd(s, at);
    // A LISTING is no raw text to HTML, only to the formatter.
    if (const std::size_t end = RawTextTagEnd(s, at, false); end != 0) return end;
    return TagEndAt(s, at);
}

// The ">" of the closing tag (close, "</PRE") that ends the element opened at at (open, "<PRE"),
// the same elements inside it counted, read as HTML reads its content (a closing tag in a
// comment, script or quoted value ends nothing); npos when the text ends first. Each character
// is looked at once.
[[gnu::always_inline]] inline std::size_t ElementEndIn(std::string_view s, std::size_t at,
                                                       std::string_view open,
                                                       std::string_view close) {
    const std::size_t npos = std::string_view::npos;
    std::size_t i = TagEndAt(s, at);
    for (int depth = 1; i != npos;) {
        i = s.find('<', i + 1);
        if (i == npos) break;
        if (!StartsTagAt(s, i)) continue;
        if (NamedTagAt(s, i, close)) {
            i = TagEndAt(s, i);
            if (--depth == 0) return i;
            continue;
        }
        if (NamedTagAt(s, i, open)) ++depth;
        // Only a comment, CDATA section or an S, T or X tag may open a block to pass over.
        const char c = static_cast<char>(s[i + 1] | 0x20);
        i = c == '!' || c == 's' || c == 't' || c == 'x' ? PreItemEnd(s, i) : TagEndAt(s, i);
    }
    return npos;
}

}  // namespace

// Where the comment that begins at position at of the text ends: the position after its "-->"
// (which may share the comment's "--", as in "<!-->" and "<!--->") or "--!>" (which may not:
// "<!--!>" and "<!---!>" open a comment that goes on), npos when it runs to the end.
std::size_t CommentEnd(std::string_view s, std::size_t at) {
    for (std::size_t k = s.find("--", at + 2); k != std::string_view::npos;
         k = s.find("--", k + 1)) {
        if (k + 2 < s.size() && s[k + 2] == '>') return k + 3;
        if (k + 3 < s.size() && s[k + 2] == '!' && s[k + 3] == '>' && k >= at + 4) return k + 4;
    }
    return std::string_view::npos;
}

bool CommentAt(std::string_view s, std::size_t at) {
    return s.compare(at, 4, "<!--") == 0;
}

bool CdataAt(std::string_view s, std::size_t at) {
    return s.compare(at, 9, "<![CDATA[") == 0;
}

// For a comment or CDATA section at at: the position after it (npos when it runs to the end);
// 0 when none starts there.
std::size_t RawPartEnd(std::string_view s, std::size_t at) {
    if (CommentAt(s, at)) return CommentEnd(s, at);
    if (!CdataAt(s, at)) return 0;
    const std::size_t close = s.find("]]>", at + 9);
    return close == std::string_view::npos ? close : close + 3;
}

bool NamedTagAt(std::string_view s, std::size_t at, std::string_view name) {
    if (s.size() - at < name.size()) return false;
    for (std::size_t k = 1; k < name.size(); ++k) {
        const char c = s[at + k];
        if (AsciiUpper(c) != name[k]) return false;
    }
    return NameEndsAt(s, at + name.size());
}

// The next closing of a block at or after from: a closing tag ("</SCRIPT", any case) whose
// name ends there, as "</scriptx>" is another tag, or a closing such as "]]>" as it stands.
std::size_t FindClosing(std::string_view s, std::string_view closing, std::size_t from) {
    return closing.starts_with("</") ? FindNamedTag(s, closing, from)
                                     : FindNoCase(s, closing, from);
}

std::size_t PreEnd(std::string_view s, std::size_t at) {
    return ElementEndIn(s, at, "<PRE", "</PRE");
}

// For an element at at whose whitespace the page's stylesheets make significant: the position of
// the ">" that ends it (the last position of the text when nothing does); npos when the tag at
// at opens no such element.
std::size_t KeptElementEnd(std::string_view s, std::size_t at, const KeptElementRules& kept) {
    const std::string_view raw = RawTagAt(s, at);
    if (raw.size() < 2 || raw[1] == '/' || !kept.KeepsElement(raw)) return std::string_view::npos;
    const std::string name = ElementNameOf(raw);
    const std::size_t end = ElementEndIn(s, at, "<" + name, "</" + name);
    return end == std::string_view::npos ? s.size() - 1 : end;
}

// The ">" of the "</SCRIPT>" that ends the script opened at at, as HTML reads a script: after
// "<!--" (its escaped part, up to "-->") a "<script" starts a part in which "</script>" ends
// nothing but that part. npos when the text ends first.
std::size_t ScriptEnd(std::string_view s, std::size_t at) {
    const std::size_t npos = std::string_view::npos;
    std::size_t i = TagEndAt(s, at);
    if (i == npos) return npos;
    enum { kData, kEscaped, kDoubleEscaped } state = kData;
    std::size_t dashes = 0;  // the next "-->" at or after i (looked for again once passed)
    bool dashesKnown = false;
    while (true) {
        const std::size_t lt = s.find('<', i);
        if (state != kData) {
            if (!dashesKnown || dashes < i) {
                dashes = s.find("-->", i);
                dashesKnown = true;
            }
            if (dashes != npos && dashes < lt) {
                state = kData;
                i = dashes + 3;
                continue;
            }
        }
        if (lt == npos) return npos;
        i = lt + 1;
        if (state == kData && s.compare(lt, 4, "<!--") == 0) {
            state = kEscaped;
            i = lt + 2;  // "<!-->" opens and ends at once
        } else if (state != kData && NamedTagAt(s, lt, "<SCRIPT")) {
            state = kDoubleEscaped;
        } else if (NamedTagAt(s, lt, "</SCRIPT")) {
            if (state != kDoubleEscaped) return TagEndAt(s, lt);
            state = kEscaped;
        }
    }
}

std::size_t TagEndAt(std::string_view s, std::size_t pos) {
    const char* const d = s.data();
    const std::size_t n = s.size();
    TagReading reading;
    for (std::size_t i = pos + 1; i < n; ++i) {
        const char c = d[i];
        if (c == '>') return i;
        if (reading.OpensValue(c)) {
            const void* close = std::memchr(d + i + 1, c, n - i - 1);
            if (close == nullptr) return kNone;
            i = static_cast<std::size_t>(static_cast<const char*>(close) - d);
            reading.CloseValue();
        } else {
            reading.Read(c);
        }
    }
    return kNone;
}

std::size_t NextNamedTag(std::string_view s, std::string_view name, std::size_t pos) {
    return FindNamedTag(s, name, pos);
}

std::size_t RawBlockEnd(std::string_view s, std::size_t pos, std::size_t cellEnd, bool& unclosedPre,
                        const KeptElementRules* kept) {
    unclosedPre = false;
    const auto after = [&s](std::size_t end) { return end == kNone ? s.size() : end + 1; };
    if (RawPartEnd(s, pos) != 0) {
        const std::size_t end = RawPartEnd(s, pos);
        return end == kNone ? s.size() : end;
    }
    if (NamedTagAt(s, pos, "<PRE")) {
        // Looked for before the cell's end only, so that each character is looked at once.
        const std::size_t end = PreEnd(s.substr(0, std::min(cellEnd, s.size())), pos);
        if (end != kNone) return end + 1;
        unclosedPre = cellEnd < s.size();
        return std::min(cellEnd, s.size());
    }
    if (NamedTagAt(s, pos, "<SCRIPT")) return after(ScriptEnd(s, pos));
    if (NamedTagAt(s, pos, "<PLAINTEXT")) return s.size();
    const std::size_t end = RawTextTagEnd(s, pos, true);
    if (end == 0 && kept != nullptr && pos + 1 < s.size() && IsAsciiLetter(s[pos + 1])) {
        const std::size_t keptEnd = KeptElementEnd(s, pos, *kept);
        return keptEnd == kNone ? 0 : keptEnd + 1;
    }
    return end == 0 ? 0 : after(end);
}

bool TagNameGoesOnPastKey(std::string_view s, std::size_t p, std::string_view key) {
    if (key.size() > 16 || key.back() != '>') return false;
    const std::size_t name = p + 1 < s.size() && s[p + 1] == '/' ? p + 2 : p + 1;
    return name < s.size() && ((s[name] | 0x20) >= 'a' && (s[name] | 0x20) <= 'z');
}

// The element name of an opening tag as written ("<Div class=x>" gives "Div").
std::string_view TagNameOf(std::string_view raw) {
    std::size_t end = 1;
    while (end < raw.size() && !IsTagNameEnd(raw[end]))
        ++end;
    return raw.substr(1, end - 1);
}

std::string ElementNameOf(std::string_view raw) {
    // In upper case as NamedTagAt compares (ASCII letters only).
    std::string name(TagNameOf(raw));
    for (char& c : name)
        c = AsciiUpper(c);
    return name;
}

}  // namespace engine
