#pragma once
// The single-byte character set of document text (Windows-1252): conversion to Unicode for the
// screen and the case mapping used by search and the tokenizer. Our own tables, independent of
// any locale.

#include <string>
#include <string_view>

namespace htmldoc {

// The Unicode code point of one byte. Bytes without a character of their own (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control code of the same number.
char16_t Windows1252ToUnicode(unsigned char byte);
std::u16string Windows1252ToUtf16(std::string_view bytes);

// Upper and lower case of one byte: ASCII letters, the accented letters 0xC0-0xDE / 0xE0-0xFE
// (without the multiplication and division signs), and the pairs S/s, Z/z and OE/oe with caron
// or ligature in 0x8A-0x9F, and Y with diaeresis. Every other byte stays.
unsigned char UpperCase1252(unsigned char byte);
unsigned char LowerCase1252(unsigned char byte);
inline char UpperCase1252(char c) {
    return static_cast<char>(UpperCase1252(static_cast<unsigned char>(c)));
}
inline char LowerCase1252(char c) {
    return static_cast<char>(LowerCase1252(static_cast<unsigned char>(c)));
}
std::string UpperCase1252(std::string_view text);
std::string LowerCase1252(std::string_view text);

}  // namespace htmldoc
