// MulDiv, colours and the Windows-1252 tables.
#include <gtest/gtest.h>

#include "htmldoc/color.h"
#include "htmldoc/geometry.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

// MulDiv gives a*b/c rounded half away from zero, as 3*1/2 = 1.5 gives 2, -3/2 gives -2 and 2/3
// gives 1, and -1 for a zero divisor or a result outside int: 65536*65536/2 = 2^31 fails, /4 gives
// 2^30. The product itself may pass int: 100000*100000/100000 gives 100000.
TEST(MulDivTest, RoundsHalvesAwayFromZeroAndFlagsFailures) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 12, 12, 10},
        {10, 18, 12, 15},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {5, 1, -2, -3},
        {-5, -1, 2, 3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {7, 0, 5, 0},
        {1, 1, 0, -1},
        {0, 0, 0, -1},
        {65536, 65536, 2, -1},
        {65536, 65536, 4, 1073741824},
        {2147483647, 2, 2, 2147483647},
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {-2147483647 - 1, -1, 1, -1},
        {20, 14, 12, 23},
        {100000, 100000, 100000, 100000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// A value with kSystemColorFlag is looked up in the table, and an index past it (200) gives 0;
// 0x020000FF drops its flag. Rgb puts red in the low byte.
TEST(ColorTest, SystemColoursResolveThroughTheTableAndFlagsAreStripped) {
    SystemColorTable table = SystemColorTable::Classic();
    EXPECT_EQ(table.resolve(SysColor(SystemColor::ButtonShadow)), 0x808080u);
    EXPECT_EQ(table.resolve(SysColor(SystemColor::Window)), 0xFFFFFFu);
    EXPECT_EQ(table.resolve(0x020000FFu), 0x0000FFu);  // palette-relative red
    EXPECT_EQ(table.resolve(kSystemColorFlag | 200), 0u);
    table.set(SystemColor::Window, 0x123456);
    EXPECT_EQ(table.resolve(SysColor(SystemColor::Window) | kPaletteRelativeFlag), 0x123456u);
    EXPECT_EQ(Rgb(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(RedOf(0x563412), 0x12);
    EXPECT_EQ(BlueOf(0x563412), 0x56);
}

// Only the low 24 bits stay, with 0x02000000 set, so a value with a high bit set cannot turn into
// a system colour.
TEST(ColorTest, DocumentColoursKeepOnlyTheirColourBits) {
    EXPECT_EQ(DocumentColor(0x0000FF), 0x020000FFu);
    EXPECT_EQ(DocumentColor(0x80000005u), 0x02000005u);  // never a system colour
    EXPECT_EQ(DocumentColor(0xFF123456u), 0x02123456u);
}

// Most bytes keep their value as a code point (0x81, 0xA0, 0xFF); among the others, 0x80 and 0x93
// map elsewhere.
TEST(Windows1252Test, ConvertsBytesToUnicode) {
    EXPECT_EQ(Windows1252ToUnicode('A'), u'A');
    EXPECT_EQ(Windows1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Windows1252ToUnicode(0x93), u'\u201C');
    EXPECT_EQ(Windows1252ToUnicode(0x81), u'\u0081');
    EXPECT_EQ(Windows1252ToUnicode(0xA0), u'\u00A0');
    EXPECT_EQ(Windows1252ToUnicode(0xFF), u'\u00FF');
    EXPECT_EQ(Windows1252ToUtf16("a\xE9\x99"), u"a\u00E9\u2122");
}

// Only letters change case, as in the pairs 0xFF/0x9F, 0x9A/0x8A and 0x9C/0x8C; 0xF7, 0xD7, 0xDF,
// digits and signs stay.
TEST(Windows1252Test, MapsCaseOfLettersOnly) {
    EXPECT_EQ(UpperCase1252("abc\xE9\xFF\x9A\x9C\xF7\xDF 1!"), "ABC\xC9\x9F\x8A\x8C\xF7\xDF 1!");
    EXPECT_EQ(LowerCase1252("ABC\xC9\x9F\x8A\x8C\xD7"), "abc\xE9\xFF\x9A\x9C\xD7");
    // For each of the 256 bytes, uppercasing the lowercase of an uppercased byte gives it back.
    for (int c = 0; c < 256; ++c) {
        const auto u = UpperCase1252(static_cast<unsigned char>(c));
        EXPECT_EQ(UpperCase1252(LowerCase1252(u)), u) << c;
    }
}

}  // namespace
}  // namespace htmldoc
