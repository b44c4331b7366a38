/*
 * Maps names read from a document to codes: tag and attribute names to Symbol numbers, entity
 * names to character codes, colour names or hexadecimal digits to a Color, and point sizes back to
 * FONT sizes. Tag, attribute and entity names go through NameIndex, a fixed open-addressed hash
 * table. Each table is filled once, on first use, by a function-local static and only read
 * afterwards. For tags the table stores the row in kTags, so one lookup yields either the start or
 * the end code. Colour names are few and are scanned in order.
 */
#include "htmldoc/symbols.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

struct TagEntry {
    std::string_view name;
    int start;
    int end;  // syUnknownTag for tags without an end tag
};

// The index stores a row number of this table, so the order matters only for duplicates (the first
// wins). Rows from LI onward give syUnknownTag as their end code.
constexpr TagEntry kTags[] = {
    {"HTML", syHtml, syHtmlEnd},
    {"TITLE", syTitle, syTitleEnd},
    {"BODY", syBody, syBodyEnd},
    {"HEAD", syHead, syHeadEnd},
    {"B", syB, syBEnd},
    {"I", syI, syIEnd},
    {"H", syH, syHEnd},
    {"EM", syEm, syEmEnd},
    {"STRONG", syStrong, syStrongEnd},
    {"U", syU, syUEnd},
    {"CITE", syCite, syCiteEnd},
    {"VAR", syVar, syVarEnd},
    {"TT", syTt, syTtEnd},
    {"CODE", syCode, syCodeEnd},
    {"KBD", syKbd, syKbdEnd},
    {"SAMP", sySamp, sySampEnd},
    {"OL", syOl, syOlEnd},
    {"UL", syUl, syUlEnd},
    {"DIR", syDir, syDirEnd},
    {"MENU", syMenu, syMenuEnd},
    {"DL", syDl, syDlEnd},
    {"A", syA, syAEnd},
    {"ADDRESS", syAddress, syAddressEnd},
    {"BLOCKQUOTE", syBlockquote, syBlockquoteEnd},
    {"PRE", syPre, syPreEnd},
    {"CENTER", syCenter, syCenterEnd},
    {"TABLE", syTable, syTableEnd},
    {"TD", syTd, syTdEnd},
    {"TH", syTh, syThEnd},
    {"CAPTION", syCaption, syCaptionEnd},
    {"FORM", syForm, syFormEnd},
    {"TEXTAREA", syTextArea, syTextAreaEnd},
    {"SELECT", sySelect, sySelectEnd},
    {"OPTION", syOption, syOptionEnd},
    {"FONT", syFont, syFontEnd},
    {"SUB", sySub, sySubEnd},
    {"SUP", sySup, sySupEnd},
    {"BIG", syBig, syBigEnd},
    {"SMALL", sySmall, sySmallEnd},
    {"P", syP, syPEnd},
    {"MAP", syMap, syMapEnd},
    {"FRAMESET", syFrameset, syFramesetEnd},
    {"NOFRAMES", syNoFrames, syNoFramesEnd},
    {"SCRIPT", syScript, syScriptEnd},
    {"DIV", syDiv, syDivEnd},
    {"S", syS, sySEnd},
    {"STRIKE", syStrike, syStrikeEnd},
    {"TR", syTr, syTrEnd},
    {"LI", syLi, syUnknownTag},
    {"BR", syBr, syUnknownTag},
    {"HR", syHr, syUnknownTag},
    {"DD", syDd, syUnknownTag},
    {"DT", syDt, syUnknownTag},
    {"IMG", syImg, syUnknownTag},
    {"BASE", syBase, syUnknownTag},
    {"BUTTON", syButton, syUnknownTag},
    {"INPUT", syInput, syUnknownTag},
    {"SELECTED", sySelected, syUnknownTag},
    {"BASEFONT", syBaseFont, syUnknownTag},
    {"AREA", syArea, syUnknownTag},
    {"FRAME", syFrame, syUnknownTag},
    {"PAGE", syPage, syUnknownTag},
    {"BGSOUND", syBgSound, syUnknownTag},
    {"WRAP", syWrap, syUnknownTag},
    {"META", syMeta, syUnknownTag},
};

struct NamedCode {
    std::string_view name;
    int code;
};

constexpr NamedCode kAttributes[] = {
    {"HREF", saHref},
    {"NAME", saName},
    {"SRC", saSrc},
    {"ALT", saAlt},
    {"ALIGN", saAlign},
    {"TEXT", saText},
    {"BGCOLOR", saBgColor},
    {"LINK", saLink},
    {"BACKGROUND", saBackground},
    {"COLSPAN", saColSpan},
    {"ROWSPAN", saRowSpan},
    {"BORDER", saBorder},
    {"CELLPADDING", saCellPadding},
    {"CELLSPACING", saCellSpacing},
    {"VALIGN", saVAlign},
    {"WIDTH", saWidth},
    {"START", saStart},
    {"VALUE", saValue},
    {"TYPE", saType},
    {"CHECKBOX", saCheckbox},
    {"RADIO", saRadio},
    {"METHOD", saMethod},
    {"ACTION", saAction},
    {"CHECKED", saChecked},
    {"SIZE", saSize},
    {"MAXLENGTH", saMaxLength},
    {"COLS", saCols},
    {"ROWS", saRows},
    {"MULTIPLE", saMultiple},
    {"SELECTED", saSelected},
    {"FACE", saFace},
    {"COLOR", saColor},
    {"TRANSP", saTransp},
    {"CLEAR", saClear},
    {"ISMAP", saIsMap},
    {"BORDERCOLOR", saBorderColor},
    {"USEMAP", saUseMap},
    {"SHAPE", saShape},
    {"COORDS", saCoords},
    {"NOHREF", saNoHref},
    {"HEIGHT", saHeight},
    {"PLAIN", saPlain},
    {"TARGET", saTarget},
    {"NORESIZE", saNoResize},
    {"SCROLLING", saScrolling},
    {"HSPACE", saHSpace},
    {"LANGUAGE", saLanguage},
    {"FRAMEBORDER", saFrameBorder},
    {"MARGINWIDTH", saMarginWidth},
    {"MARGINHEIGHT", saMarginHeight},
    {"LOOP", saLoop},
    {"ONCLICK", saOnClick},
    {"WRAP", saWrap},
    {"NOSHADE", saNoShade},
    {"HTTP-EQUIV", saHttpEquiv},
    {"CONTENT", saContent},
    {"ENCTYPE", saEncType},
};

// Entities giving 160..255 in order.
constexpr std::string_view kLatin1Entities[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// 96 names cover 160..255 exactly, so row n is character 160 + n.
static_assert(std::size(kLatin1Entities) == 96);

// Values are in the 0x00BBGGRR layout that ColorFromString returns, so RED is 0x0000FF and BLUE
// 0xFF0000.
constexpr NamedCode kColorNames[] = {
    {"BLACK", 0x000000},  {"MAROON", 0x000080},  {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000},   {"PURPLE", 0x800080},  {"TEAL", 0x808000},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF},     {"LIME", 0x00FF00},  {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},   {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},  {"WHITE", 0xFFFFFF},
};

template <class Word>
Word LoadWord(const char* bytes) {
    Word w;
    // memcpy reads the bytes whatever their alignment. The word uses the machine's byte order,
    // which is the same for Add and Find.
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// Names of up to 16 bytes packed into two words and their length, kept in a small open hash
// table of kSlots (a power of two, at least twice the names), so that a lookup compares a few
// integers. The first entry of a name wins.
template <std::size_t kSlots>
class NameIndex {
  public:
    void Add(std::string_view name, int value) {
        Key k;
        // Empty names, names over 16 bytes and names already present are not stored.
        if (!Pack(name, k) || Find(name) >= 0) return;
        std::size_t at = Slot(k);
        // Linear probing: the next free slot after the hashed one, wrapping at kSlots.
        while (slots_[at].value >= 0)
            at = (at + 1) % kSlots;
        slots_[at] = {k, value};
    }
    // With foldLetters the name is of ASCII letters only, in either case (the entries are upper
    // case).
    int Find(std::string_view name, bool foldLetters = false) const {
        Key k;
        if (!Pack(name, k)) return -1;
        if (foldLetters) {
            // Clears bit 0x20 of each byte, which turns ASCII lower-case letters into upper case,
            // so "tD" finds "TD". It also changes non-letters such as digits or '-', hence the
            // letters-only rule.
            k.lo &= 0xDFDFDFDFDFDFDFDFull;
            k.hi &= 0xDFDFDFDFDFDFDFDFull;
        }
        // The probe stops at the matching key or at an empty slot, so it ends as long as the table
        // holds fewer names than slots.
        for (std::size_t at = Slot(k);; at = (at + 1) % kSlots) {
            const Entry& e = slots_[at];
            // An empty slot holds value -1, which is returned as "not found".
            if (e.value < 0 || (e.key.lo == k.lo && e.key.hi == k.hi && e.key.size == k.size))
                return e.value;
        }
    }

  private:
    struct Key {
        std::uint64_t lo = 0, hi = 0;
        std::uint32_t size = 0;
    };
    struct Entry {
        Key key;
        // -1 marks an empty slot; stored values must be 0 or more.
        int value = -1;
    };
    // Words read from the name's own bytes (overlapping where it is short): with the length
    // they tell every name apart.
    static bool Pack(std::string_view name, Key& k) {
        const std::size_t n = name.size();
        if (n == 0 || n > 16) return false;
        const char* d = name.data();
        k.size = static_cast<std::uint32_t>(n);
        // Example: "BLOCKQUOTE" (10 bytes) gives lo from "BLOCKQUO" and hi from "OCKQUOTE"; the
        // two overlap, and the size tells apart names that share both ends.
        if (n >= 8) {
            k.lo = LoadWord<std::uint64_t>(d);
            k.hi = LoadWord<std::uint64_t>(d + n - 8);
        } else if (n >= 4) {
            k.lo = LoadWord<std::uint32_t>(d) | std::uint64_t{LoadWord<std::uint32_t>(d + n - 4)}
                                                    << 32;
        } else {
            const auto byte = [d](std::size_t i) {
                return std::uint64_t{static_cast<unsigned char>(d[i])};
            };
            // For 1..3 bytes the first, middle and last bytes cover every byte of the name.
            k.lo = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
        }
        return true;
    }
    static std::size_t Slot(const Key& k) {
        const std::uint64_t h =
            (k.lo ^ (k.hi * 0x9E3779B97F4A7C15ull) ^ k.size) * 0xFF51AFD7ED558CCDull;
        // The high half of the mixed product picks the slot.
        return static_cast<std::size_t>(h >> 32) % kSlots;
    }
    std::array<Entry, kSlots> slots_{};
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // -1 for any character that is not a hexadecimal digit.
    return -1;
}

using TagNameIndex = NameIndex<128>;

// Shared by LookupTag and LookupTagLetters, which differ only in case folding.
const TagNameIndex& TagIndex() {
    static const TagNameIndex index = [] {
        TagNameIndex i;
        for (std::size_t n = 0; n < std::size(kTags); ++n)
            i.Add(kTags[n].name, static_cast<int>(n));
        return i;
    }();
    return index;
}

int TagSymbol(int entry, bool endTag) {
    // A failed lookup (-1) becomes syUnknownTag before kTags is indexed.
    if (entry < 0) return syUnknownTag;
    return endTag ? kTags[entry].end : kTags[entry].start;
}

}  // namespace

int LookupTag(std::string_view upperName, bool endTag) {
    return TagSymbol(TagIndex().Find(upperName), endTag);
}

int LookupTagLetters(std::string_view letters, bool endTag) {
    return TagSymbol(TagIndex().Find(letters, true), endTag);
}

int LookupAttribute(std::string_view upperName) {
    static const NameIndex<128> index = [] {
        NameIndex<128> i;
        for (const NamedCode& a : kAttributes)
            i.Add(a.name, a.code);
        return i;
    }();
    const int code = index.Find(upperName);
    // Missing names come back as -1 from Find and are mapped to syUnknownAttribute.
    return code < 0 ? syUnknownAttribute : code;
}

int LookupEntity(std::string_view name) {
    static const NameIndex<256> index = [] {
        NameIndex<256> i;
        i.Add("amp", '&');
        i.Add("lt", '<');
        i.Add("gt", '>');
        i.Add("quot", '"');
        for (std::size_t n = 0; n < std::size(kLatin1Entities); ++n)
            i.Add(kLatin1Entities[n], 160 + static_cast<int>(n));
        return i;
    }();
    return index.Find(name);
}

bool ColorFromString(std::string_view text, Color& color) {
    if (text.empty()) return false;
    // Only the first 10 characters are upper-cased and compared, so "red" and "Red" both match
    // RED.
    const std::string upper = UpperCase1252(text.substr(0, 10));
    for (const NamedCode& c : kColorNames)
        if (c.name == upper) {
            color = static_cast<Color>(c.code);
            return true;
        }
    std::string digits(text);
    // Only the first '#' is removed, wherever it stands; a second one fails as a non-digit.
    if (auto hash = digits.find('#'); hash != std::string::npos) digits.erase(hash, 1);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        // Each digit shifts in four bits: "FF8000" gives 0xFF8000.
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    // Red, green and blue are taken from the value shifted by 16, 8 and 0 bits, so with six digits
    // the first two digits are red.
    color =
        Rgb(static_cast<int>(value >> 16), static_cast<int>(value >> 8), static_cast<int>(value));
    return true;
}

int FontSizeIndex(bool isFixed, int size) {
    // Each index checks the proportional table first. With isFixed, size 7 matches the fixed table
    // at index 0 and gives 1, while size 8 matches the proportional entry at index 0 first and
    // also gives 1.
    for (int i = 0; i < 7; ++i)
        if (kProportionalFontSizes[i] == size || (isFixed && kFixedFontSizes[i] == size))
            return i + 1;
    return -1;
}

}  // namespace htmldoc
