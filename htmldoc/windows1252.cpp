/*
 * Converts between Windows-1252 bytes and UTF-16 through one 32-entry table for bytes 0x80-0x9F;
 * every other byte equals its code point. The string functions apply the header's per-byte case
 * mappings.
 */
#include "htmldoc/windows1252.h"

#include <array>

namespace htmldoc {
namespace {

// Indexed by byte - 0x80.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

char16_t Windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

char UnicodeToWindows1252(char16_t c) {
    // 0x00-0x7F and 0xA0-0xFF stand for themselves; the rest, if any, is one of the 32 above.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // A linear search of the 32 entries; a code point in 0x80-0x9F comes back as itself only if
    // the table holds it, else "?".
    for (std::size_t b = 0; b < kHighControls.size(); ++b) {
        if (kHighControls[b] == c) return static_cast<char>(0x80 + b);
    }
    return '?';
}

std::u16string Windows1252ToUtf16(std::string_view bytes) {
    // One UTF-16 unit per byte, as every mapped value fits in a char16_t.
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = Windows1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string UpperCase1252(std::string_view text) {
    // A copy mapped byte by byte, so its length is unchanged.
    std::string out(text);
    for (char& c : out)
        c = UpperCase1252(c);
    return out;
}

std::string LowerCase1252(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerCase1252(c);
    return out;
}

}  // namespace htmldoc
