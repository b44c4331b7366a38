#pragma once
// The single-byte character set of document text (Windows-1252): conversion to Unicode for the
// screen and the case mapping used by search and the tokenizer. Our own tables, independent of
// any locale.

#include <array>
#include <string>
#include <string_view>

namespace htmldoc {

namespace detail {
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};
constexpr CaseTables MakeCaseTables() {
    CaseTables t;
    for (int i = 0; i < 256; ++i)
        t.upper[i] = t.lower[i] = static_cast<unsigned char>(i);
    auto pair = [&t](int up, int low) {
        t.upper[low] = static_cast<unsigned char>(up);
        t.lower[up] = static_cast<unsigned char>(low);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);  // S caron
    pair(0x8C, 0x9C);  // OE
    pair(0x8E, 0x9E);  // Z caron
    pair(0x9F, 0xFF);  // Y diaeresis
    return t;
}
inline constexpr CaseTables kCaseTables = MakeCaseTables();
}  // namespace detail

// The Unicode code point of one byte. Bytes without a character of their own (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control code of the same number.
char16_t Windows1252ToUnicode(unsigned char byte);
// The byte of a Unicode character, "?" for a character the set lacks.
char UnicodeToWindows1252(char16_t c);
std::u16string Windows1252ToUtf16(std::string_view bytes);

// Upper and lower case of one byte: ASCII letters, the accented letters 0xC0-0xDE / 0xE0-0xFE
// (without the multiplication and division signs), and the pairs S/s, Z/z and OE/oe with caron
// or ligature in 0x8A-0x9F, and Y with diaeresis. Every other byte stays.
inline unsigned char UpperCase1252(unsigned char byte) {
    return detail::kCaseTables.upper[byte];
}
inline unsigned char LowerCase1252(unsigned char byte) {
    return detail::kCaseTables.lower[byte];
}
inline char UpperCase1252(char c) {
    return static_cast<char>(UpperCase1252(static_cast<unsigned char>(c)));
}
inline char LowerCase1252(char c) {
    return static_cast<char>(LowerCase1252(static_cast<unsigned char>(c)));
}
std::string UpperCase1252(std::string_view text);
std::string LowerCase1252(std::string_view text);

}  // namespace htmldoc
