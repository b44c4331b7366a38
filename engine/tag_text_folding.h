#pragma once
// How the tokenizer reads the characters of a tag and of a text line: a tag's name in the
// style's case and its blanks folded outside its quoted values, a text's blanks folded, a cell of
// tags alone read as one line. Hot helpers of the tokenizer's run, inlined into it; included only
// by the tokenizer's own sources (tokenizer_run.h).

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/byte_scan.h"
#include "engine/engine_data.h"
#include "engine/line_list.h"
#include "engine/tag_reading.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"

namespace engine {

namespace {

// A character in the style's tag case: 1 upper (a-z only), 2 lower (LowerCaseChar).
constexpr std::array<std::array<char, 256>, 3> kTagCaseTables = [] {
    std::array<std::array<char, 256>, 3> t{};
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<char>(c);
        t[0][static_cast<std::size_t>(c)] = ch;
        t[1][static_cast<std::size_t>(c)] = AsciiUpper(ch);
        t[2][static_cast<std::size_t>(c)] = LowerCaseChar(ch);
    }
    return t;
}();

bool IsSourceBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Whether the tag begins with the keyword "<!DOCTYPE" (any case) followed by whitespace or ">".
bool IsDoctype(std::string_view raw) {
    constexpr std::string_view kKeyword = "<!DOCTYPE";
    if (raw.size() <= kKeyword.size()) return false;
    for (std::size_t k = 2; k < kKeyword.size(); ++k) {
        if ((raw[k] & ~0x20) != kKeyword[k]) return false;
    }
    const char after = raw[kKeyword.size()];
    return after == '>' || IsSourceBlank(after) || after == '\r' || after == '\f';
}

// A processing instruction ("<?xml ...?>") and a declaration keep their case in every page; only
// the keyword of "<!DOCTYPE html>" takes the tag case (the name read stops at its blank).
int TagCaseFor(std::string_view raw, int tagCase) {
    if (raw.size() < 2 || (raw[1] != '?' && raw[1] != '!')) return tagCase;
    return raw[1] == '!' && IsDoctype(raw) ? tagCase : 3;
}

// Whether a tag read with blanks folded needs no TidyTagText for its brackets (its blanks being
// folded already).
bool IsTidy(const char* s, std::size_t n) {
    return n >= 3 && s[0] == '<' && s[1] != '<' && s[1] != ' ' && s[n - 1] == '>' &&
           s[n - 2] != '>' && s[n - 2] != ' ';
}

// Whether the tag holds no TAB, no LF and no two blanks in a row: then reading it changes nothing
// but the case of its name, whatever its quotes.
// The characters of x that make a tag need folding: TABs, LFs and blanks after a blank (before
// x's first character when blankBefore is 1). blankBefore becomes 1 when x ends in a blank.
std::uint32_t FoldMarks(const Bytes16& x, std::uint32_t& blankBefore) {
    const std::uint32_t blanks = x.Equal(' ');
    const std::uint32_t marks =
        (x.Is('\t') | x.Is('\n')).Bits() | (blanks & ((blanks << 1) | blankBefore));
    blankBefore = blanks >> 15;
    return marks;
}

bool HoldsNothingToFold(std::string_view raw) {
    const char* const s = raw.data();
    const std::size_t n = raw.size();
    std::size_t i = 0;
    std::uint32_t blankBefore = 0;
    for (; i + 16 <= n; i += 16) {
        if (FoldMarks(Bytes16::Load(s + i), blankBefore) != 0) return false;
    }
    for (; i < n; ++i) {
        if (s[i] == '\t' || s[i] == '\n' || (s[i] == ' ' && blankBefore != 0)) return false;
        blankBefore = s[i] == ' ' ? 1 : 0;
    }
    return true;
}

// ReadSourceTag for a tag already copied to s (n characters); nothingToFold as
// HoldsNothingToFold answers for it.
bool ReadCopiedTag(char* const s, const std::size_t n, int tagCase, bool nothingToFold) {
    tagCase = TagCaseFor(std::string_view(s, n), tagCase);
    const std::array<char, 256>& cased =
        kTagCaseTables[static_cast<std::size_t>(tagCase == 1 || tagCase == 2 ? tagCase : 0)];
    if (nothingToFold) {
        // As nearly every tag: only its name changes, into the style's case.
        for (std::size_t i = 0; i < n && !EndsTagName(s, i); ++i)
            s[i] = cased[static_cast<unsigned char>(s[i])];
        return IsTidy(s, n);
    }
    // The name: up to the first blank, double quote, ">", "/" or value in single quotes; it
    // holds no blank, so no double blank can start in it.
    std::size_t i = 0;
    TagReading reading;
    for (; i < n; ++i) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '>' || c == '\'' || c == '/') {
            if (c == '\n' || c == '\t') s[i] = ' ';
            if (c == ' ' || c == '\n' || c == '\t' || EndsTagName(s, i)) break;
        }
        s[i] = cased[static_cast<unsigned char>(c)];
        if (i > 0) reading.Read(c);
    }
    bool untidy = false;
    bool blankBefore = false;
    char quote = 0;
    for (; i < n; ++i) {
        if (quote != 0) {
            // The rest of a quoted value at once: up to its closing quote, eight characters at
            // a time while they hold neither the quote nor a line break.
            while (i + 8 <= n) {
                const std::uint64_t x = LoadWord(s + i);
                if (HasByte(x, quote) || HasByte(x, '\n')) break;
                i += 8;
            }
            while (i < n && s[i] != quote) {
                untidy |= s[i] == '\n';
                ++i;
            }
            if (i < n) {
                quote = 0;
                reading.CloseValue();
            }
            continue;
        }
        // Characters that are no blank, control character, "/", "=" or quote read alike: they
        // are passed over eight at a time, up to the next other one.
        while (i + 8 <= n) {
            const std::uint64_t x = LoadWord(s + i);
            const std::uint64_t others = BytesInRange(x, 0, ' ') | BytesEqual(x, '"') |
                                         BytesEqual(x, '\'') | BytesEqual(x, '/') |
                                         BytesEqual(x, '=');
            const std::size_t plain =
                others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
            if (plain > 0) {
                blankBefore = false;
                reading.ReadOthers();
                i += plain;
            }
            if (plain < 8) break;
        }
        if (i >= n) break;
        const char c = s[i];
        if (static_cast<unsigned char>(c) > ' ') {
            blankBefore = false;
            if (reading.OpensValue(c)) {
                quote = c;
            } else {
                reading.Read(c);
            }
            continue;
        }
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank) s[i] = ' ';
        reading.Read(c);
        untidy |= blank && blankBefore;
        blankBefore = blank;
    }
    return !untidy && IsTidy(s, n);
}

// Reads a tag from the source into s (room for raw.size() characters): TAB and LF outside quoted
// attribute values read as blanks, the tag name in the style's case. True when its blanks and
// brackets need no normalising (as for nearly every tag); a line break inside a quoted value
// always needs TidyTagText.
bool ReadSourceTag(std::string_view raw, int tagCase, char* const s) {
    if (!raw.empty()) std::memcpy(s, raw.data(), raw.size());
    return ReadCopiedTag(s, raw.size(), tagCase, HoldsNothingToFold(raw));
}

// A comment in a tag-only cell stays as written, as it does anywhere else in the page (its
// line breaks as the page's line end).
void AppendComment(std::string_view comment, std::string& out) {
    for (const char c : comment) {
        if (c == '\n') {
            out += Data().PageLineEnd;
        } else {
            out += c;
        }
    }
}

// The text of a tag or a tag-only cell with TAB and LF read as blanks and every run of blanks
// made one, outside quoted attribute values and comments; a quoted value keeps its blanks, TABs
// and line breaks as written (a line break as the page's line end, like every line end of the
// output). Answers
// where a value left open at the end begins (npos when none is).
std::size_t FoldOutsideValues(std::string_view s, std::string& out, bool cell = false) {
    out.clear();
    out.reserve(s.size() + 8);
    char quote = 0;
    bool inTag = false;
    TagReading reading;
    std::size_t openAt = std::string::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (cell && quote == 0 && !inTag && c == '<' && RawPartEnd(s, i) != 0) {
            const std::size_t end = std::min(RawPartEnd(s, i), s.size());
            AppendComment(s.substr(i, end - i), out);
            inTag = false;
            i = end - 1;
            continue;
        }
        if (quote != 0) {
            if (c == '\n') {
                out += Data().PageLineEnd;
                continue;
            }
            out += c;
            if (c == quote) {
                quote = 0;
                reading.CloseValue();
            }
            continue;
        }
        if (!inTag || c == '>') {
            // Between tags (in a cell, whitespace alone) nothing opens a value.
            inTag = c == '<';
            reading = TagReading();
        } else if (reading.OpensValue(c)) {
            quote = c;
            openAt = out.size();
        } else {
            reading.Read(c);
        }
        if (IsSourceBlank(c)) {
            if (out.empty() || out.back() != ' ') out += ' ';
            continue;
        }
        out += c;
    }
    return quote != 0 ? openAt : std::string::npos;
}

// TidyTagText on the tag at the end of the list's text from position at (rare: kept out of the
// callers).
[[gnu::noinline]] void TidyTagAt(LineList& list, std::size_t at) {
    const std::string tidied = TidyTagText(list.Text().substr(at));
    list.CutText(at);
    list.Append(tidied);
}

// The tag at the end of the list's text from position at: blanks folded and the brackets
// normalised unless the tag is tidy, with one blank behind when the source had whitespace after
// the tag.
inline void TidyTag(LineList& list, std::size_t at, bool tidy, bool blankAfter) {
    if (!tidy) TidyTagAt(list, at);
    if (blankAfter) list.Append(' ');
}

// How far FoldText got: the characters it read and the characters it wrote.
struct Folded {
    std::size_t read;
    std::size_t written;
};

// The folding of a piece of a text line at in into out: TAB and LF read as blanks, every run of
// blanks made one, and a blank dropped when blankBefore says one went before (as at the start of
// a line); other control characters stay. Every TAB of the piece becomes a blank in place as
// well. The piece is the n characters at in, up to the first "<" that starts a tag (the source
// has available characters from in on, for the character after that "<"; with firstIsText the
// first character is text whatever it is). out has room for n characters. blankBefore tells
// afterwards whether the piece ended in a blank. Sixteen (near the end eight) characters that
// hold no "<", no control character and no blank next to a blank are copied as they stand, as
// nearly all of a text line is; from any other character on, the next ones are looked at.
// Inlined where it is used (the text of a page, the text of a title), so the page's text is
// folded in the tokenizer's loop itself.
[[gnu::always_inline]] inline Folded FoldText(char* const in, const std::size_t n,
                                              std::size_t available, char* const out,
                                              bool& blankBefore, bool firstIsText = false) {
    std::size_t used = 0;
    const auto one = [&](std::size_t at) {
        const char c = in[at];
        if (static_cast<unsigned char>(c) > ' ') {
            out[used++] = c;
            blankBefore = false;
            return;
        }
        if (c == '\t') in[at] = ' ';
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && blankBefore) return;
        out[used++] = blank ? ' ' : c;
        blankBefore = blank;
    };
    const auto tagAt = [&](std::size_t at) {
        return in[at] == '<' && at + 1 < available && StartsTagWith(in[at + 1]);
    };
    std::size_t i = 0;
    if (firstIsText && n > 0) one(i++);
    // Sixteen characters at a time, then eight, as long as that many are left. The characters
    // before the first special one go as they stand (all of them when there is none).
    while (i + 16 <= n) {
        const Bytes16 x = Bytes16::Load(in + i);
        const std::uint32_t blanks = x.Equal(' ');
        const std::uint32_t special =
            x.In(0, ' ' - 1).Bits() | x.Equal('<') | (blanks & ((blanks << 1) | blankBefore));
        x.Store(out + used);
        if (special == 0) {
            used += 16;
            blankBefore = (blanks >> 15) != 0;
            i += 16;
            continue;
        }
        const auto k = static_cast<std::size_t>(std::countr_zero(special));
        if (k > 0) {
            used += k;
            blankBefore = ((blanks >> (k - 1)) & 1) != 0;
            i += k;
        }
        if (tagAt(i)) return {i, used};
        one(i++);
    }
    while (i + 8 <= n) {
        const std::uint64_t x = LoadWord(in + i);
        const std::uint64_t blanks = BytesEqual(x, ' ');
        const std::uint64_t before = blankBefore ? 0x80u : 0u;
        const std::uint64_t special =
            BytesInRange(x, 0, ' ' - 1) | BytesEqual(x, '<') | (blanks & ((blanks << 8) | before));
        std::memcpy(out + used, &x, 8);
        if (special == 0) {
            used += 8;
            blankBefore = (blanks >> 63) != 0;
            i += 8;
            continue;
        }
        const auto k = static_cast<std::size_t>(std::countr_zero(special)) / 8;
        if (k > 0) {
            used += k;
            blankBefore = ((blanks >> (8 * k - 1)) & 1) != 0;
            i += k;
        }
        if (tagAt(i)) return {i, used};
        one(i++);
    }
    for (; i < n; ++i) {
        if (tagAt(i)) return {i, used};
        one(i);
    }
    return {n, used};
}

// Every tag name of a tag-only cell in the style's case; the rest of each tag (which runs to
// its first ">"), quoted values, comments and processing instructions stay as written.
void CaseTagNames(std::string& cell, int tagCase) {
    char quote = 0;
    bool inTag = false;
    TagReading reading;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (quote == 0 && !inTag && c == '<' && RawPartEnd(cell, i) != 0) {
            const std::size_t end = RawPartEnd(cell, i);
            if (end == std::string::npos) return;
            i = end - 1;
            continue;
        }
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
                reading.CloseValue();
            }
            continue;
        }
        if (c == '<' && !inTag) {
            inTag = true;
            reading = TagReading();
            // ApplyTagCase stops at the first blank, quote, "/" after the name's start or ">".
            if (i + 1 < cell.size() && cell[i + 1] != '?' && cell[i + 1] != '!')
                ApplyTagCase(cell, i + 1, tagCase);
        } else if (c == '>') {
            inTag = false;
        } else if (inTag && reading.OpensValue(c)) {
            quote = c;
        } else if (inTag) {
            reading.Read(c);
        }
    }
}

}  // namespace

}  // namespace engine
