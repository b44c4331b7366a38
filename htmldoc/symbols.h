#pragma once
// The symbol numbering shared by the tokenizer, the builders and the viewer: one range 0..175
// for tags and attributes, plus the codes for unknown tags and attributes, text, other
// characters, end of input and line end. Also the colour names, the character entities and the
// FONT size tables.

#include <array>
#include <cstdint>
#include <string_view>

#include "htmldoc/color.h"

namespace htmldoc {

// Tag codes (start / end), attribute codes (sa...) and the special symbols. A few numbers are
// both a tag and an attribute (SELECTED 114, WRAP 167) or an attribute and a symbol (TEXT and
// text, 70); they never meet in one context.
enum Symbol : int {
    syHtml = 0,
    syHtmlEnd = 10,
    syTitle = 1,
    syTitleEnd = 11,
    syBody = 2,
    syBodyEnd = 12,
    syHead = 3,
    syHeadEnd = 13,
    syP = 4,
    syPEnd = 5,
    syB = 6,
    syBEnd = 7,
    syI = 8,
    syIEnd = 9,
    syBr = 14,
    syH = 15,
    syHEnd = 16,
    syEm = 17,
    syEmEnd = 18,
    syStrong = 19,
    syStrongEnd = 20,
    syU = 21,
    syUEnd = 22,
    syHr = 23,
    syCite = 24,
    syCiteEnd = 26,
    syVar = 25,
    syVarEnd = 27,
    syBase = 28,
    syTt = 29,
    syTtEnd = 33,
    syCode = 30,
    syCodeEnd = 34,
    syKbd = 31,
    syKbdEnd = 35,
    sySamp = 32,
    sySampEnd = 36,
    syOl = 37,
    syOlEnd = 38,
    syLi = 39,
    syUl = 40,
    syUlEnd = 41,
    syDir = 42,
    syDirEnd = 43,
    syMenu = 44,
    syMenuEnd = 45,
    syDl = 46,
    syDlEnd = 47,
    syDd = 48,
    syDt = 49,
    syAddress = 50,
    syAddressEnd = 51,
    syBlockquote = 52,
    syBlockquoteEnd = 53,
    syPre = 54,
    syPreEnd = 55,
    syImg = 56,
    syCenter = 57,
    syCenterEnd = 58,
    syUnknownAttribute = 59,
    syA = 60,
    syAEnd = 61,
    saHref = 62,
    saName = 63,
    saSrc = 64,
    saAlt = 65,
    saAlign = 66,
    syOtherChar = 67,
    syUnknownTag = 69,
    syText = 70,
    saText = 70,
    saLink = 72,
    saBgColor = 73,
    saBackground = 74,
    syTable = 75,
    syTableEnd = 76,
    syTd = 77,
    syTdEnd = 78,
    syTr = 79,
    syTrEnd = 80,
    syTh = 81,
    syThEnd = 82,
    saColSpan = 83,
    saRowSpan = 84,
    saBorder = 85,
    saCellPadding = 86,
    saCellSpacing = 87,
    saVAlign = 88,
    saWidth = 89,
    syCaption = 90,
    syCaptionEnd = 91,
    saStart = 92,
    syButton = 93,
    syInput = 94,
    saValue = 95,
    saType = 96,
    saCheckbox = 97,
    saRadio = 98,
    syForm = 99,
    syFormEnd = 100,
    saMethod = 101,
    saAction = 102,
    saChecked = 103,
    saSize = 104,
    saMaxLength = 105,
    syTextArea = 106,
    syTextAreaEnd = 107,
    saCols = 108,
    saRows = 109,
    sySelect = 110,
    sySelectEnd = 111,
    syOption = 112,
    syOptionEnd = 113,
    sySelected = 114,
    saSelected = 114,
    saMultiple = 115,
    syFont = 116,
    syFontEnd = 117,
    saColor = 118,
    saFace = 119,
    syBaseFont = 120,
    saTransp = 121,
    sySub = 122,
    sySubEnd = 123,
    sySup = 124,
    sySupEnd = 125,
    saClear = 126,
    saIsMap = 127,
    syBig = 128,
    syBigEnd = 129,
    sySmall = 130,
    sySmallEnd = 131,
    saBorderColor = 132,
    syMap = 133,
    syMapEnd = 134,
    syArea = 135,
    saShape = 136,
    saCoords = 137,
    saNoHref = 138,
    saUseMap = 139,
    saHeight = 140,
    saPlain = 141,
    syFrameset = 142,
    syFramesetEnd = 143,
    syFrame = 144,
    saTarget = 145,
    syNoFrames = 146,
    syNoFramesEnd = 147,
    saNoResize = 148,
    saScrolling = 149,
    syPage = 150,
    saHSpace = 151,
    syScript = 152,
    syScriptEnd = 153,
    saLanguage = 154,
    syDiv = 155,
    syDivEnd = 156,
    syS = 157,
    sySEnd = 158,
    syStrike = 159,
    syStrikeEnd = 160,
    saFrameBorder = 161,
    saMarginWidth = 162,
    saMarginHeight = 163,
    syBgSound = 164,
    saLoop = 165,
    saOnClick = 166,
    syWrap = 167,
    saWrap = 167,
    saNoShade = 168,
    syMeta = 169,
    saHttpEquiv = 170,
    saContent = 171,
    saEncType = 172,
    syLineEnd = 173,
    syEndOfInput = 71,
};

// The symbol of a tag name (upper case): the start code, or for an end tag the end code; an
// unknown name, and the end tag of a tag without one, give syUnknownTag.
int LookupTag(std::string_view upperName, bool endTag);
// The same for a name of ASCII letters only, in either case.
int LookupTagLetters(std::string_view letters, bool endTag);
// The code of an attribute name (upper case), or syUnknownAttribute.
int LookupAttribute(std::string_view upperName);
namespace detail {
inline constexpr std::array<bool, 256> kTakesAttributes = [] {
    std::array<bool, 256> takes{};
    for (int s :
         {syBody,     syP,        syBr,     syH,      syHr,      syBase,     syOl,      syUl,
          syImg,      syA,        syTable,  syTd,     syTr,      syTh,       syCaption, syInput,
          syForm,     syTextArea, sySelect, syOption, syFont,    syBaseFont, syMap,     syArea,
          syFrameset, syFrame,    syScript, syDiv,    syBgSound, syWrap,     syMeta})
        takes[static_cast<std::size_t>(s)] = true;
    return takes;
}();
}  // namespace detail

// Whether the tag keeps the attributes it is read with.
inline bool TakesAttributes(int symbol) {
    return symbol >= 0 && symbol < 256 &&
           detail::kTakesAttributes[static_cast<std::size_t>(symbol)];
}
// The character of a named entity (names are case-sensitive), or -1.
int LookupEntity(std::string_view name);

// A colour from a document: one of the 16 colour names, or hexadecimal RRGGBB with or without
// "#". Fails on an empty string, on anything that is not 1 to 8 hexadecimal digits, and keeps
// only 24 colour bits; the result is 0x00BBGGRR without flags.
bool ColorFromString(std::string_view text, Color& color);

// FONT sizes 1..7 as unscaled point sizes (points at a default size of 12).
inline constexpr std::array<int, 7> kProportionalFontSizes = {8, 10, 12, 14, 18, 24, 36};
inline constexpr std::array<int, 7> kFixedFontSizes = {7, 8, 10, 12, 15, 20, 30};
// The HTML size (1..7) whose table entry is size: the proportional table, or when isFixed
// either table at the same index; -1 when none is.
int FontSizeIndex(bool isFixed, int size);

}  // namespace htmldoc
