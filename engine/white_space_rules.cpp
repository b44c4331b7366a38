#include "engine/white_space_rules.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/page_reads.h"
#include "engine/raw_blocks.h"
#include "engine/text_routines.h"
#include "platform/directory.h"
#include "platform/file_system.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kMaxName = 128;      // longer names are compared by their start
constexpr std::size_t kMaxNames = 20000;   // more: every element is kept
constexpr std::size_t kMaxRuleDepth = 64;  // blocks nested deeper count for every element
constexpr std::size_t kMaxDisplayValue = 64;
// What is read of a page from a "display" on: the word, blanks up to its ":" and its value.
constexpr std::size_t kDisplayWindow = 512;

std::string LowerText(std::string_view s) {
    std::string lower(s.substr(0, kMaxName));
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

bool IsCssSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsCssLineEnd(char c) {
    return c == '\n' || c == '\r' || c == '\f';
}

// For a CSS comment at i of css: the position after it (css's size when it is not closed); i
// when none starts there.
std::size_t CssCommentEnd(std::string_view css, std::size_t i) {
    if (css.compare(i, 2, "/*") != 0) return i;
    const std::size_t close = css.find("*/", i + 2);
    return close == std::string_view::npos ? css.size() : close + 2;
}

// For a CSS comment or string at i of css: the position after it; i when none starts there. A
// string ends after its closing quote or before a line end (CR, LF or form feed), where a
// browser drops it as unfinished; a backslash takes the character after it into the string.
std::size_t CssCommentOrStringEnd(std::string_view css, std::size_t i) {
    const char quote = i < css.size() ? css[i] : '\0';
    if (quote != '"' && quote != '\'') return CssCommentEnd(css, i);
    while (++i < css.size() && css[i] != quote && !IsCssLineEnd(css[i]))
        i += css[i] == '\\' ? 1 : 0;
    return i < css.size() && css[i] == quote ? i + 1 : std::min(i, css.size());
}

// A character of a CSS name or an HTML tag or attribute name (non-ASCII included).
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsCssSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsCssSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The first place at or after from where needle (lower case) stands, any case in hay; kNone
// when nowhere. Sixteen places at a time are sifted by the needle's first and last characters.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0) {
    const std::size_t m = needle.size();
    if (m == 0 || hay.size() < m) return kNone;
    const char first = needle.front();
    const char last = needle.back();
    const auto matches = [&](std::size_t at) {
        for (std::size_t k = 1; k + 1 < m; ++k) {
            if (AsciiLower(hay[at + k]) != needle[k]) return false;
        }
        return true;
    };
    std::size_t i = from;
    for (; i + m - 1 + 16 <= hay.size(); i += 16) {
        const Bytes16 x = Bytes16::Load(hay.data() + i);
        const Bytes16 y = Bytes16::Load(hay.data() + i + m - 1);
        std::uint32_t hits = (x.Equal(first) | x.Equal(AsciiUpper(first))) &
                             (y.Equal(last) | y.Equal(AsciiUpper(last)));
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
            if (matches(at)) return at;
        }
    }
    for (; i + m <= hay.size(); ++i) {
        if (AsciiLower(hay[i]) == first && AsciiLower(hay[i + m - 1]) == last && matches(i))
            return i;
    }
    return kNone;
}

bool IsContentless(std::string_view lowerName) {
    static constexpr std::array<std::string_view, 19> kVoid{
        "area",  "base",    "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr", "img",
        "input", "isindex", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};
    return std::find(kVoid.begin(), kVoid.end(), lowerName) != kVoid.end();
}

// The attributes of a tag, read as HTML reads them: name, then "=" and a value in quotes or
// without.
class AttributeReader {
  public:
    explicit AttributeReader(std::string_view raw) : s_(raw) {
        i_ = 1;
        while (i_ < s_.size() && !IsTagNameEnd(s_[i_]))
            ++i_;
    }

    // The next attribute; false at the tag's end.
    bool Next(std::string_view& name, std::string_view& value) {
        while (i_ < s_.size() && (IsCssSpace(s_[i_]) || s_[i_] == '/'))
            ++i_;
        if (i_ >= s_.size() || s_[i_] == '>') return false;
        const std::size_t start = i_++;
        while (i_ < s_.size() && !IsCssSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>' &&
               s_[i_] != '=')
            ++i_;
        name = s_.substr(start, i_ - start);
        value = {};
        std::size_t k = i_;
        while (k < s_.size() && IsCssSpace(s_[k]))
            ++k;
        if (k >= s_.size() || s_[k] != '=') return true;
        k = k + 1;
        while (k < s_.size() && IsCssSpace(s_[k]))
            ++k;
        if (k < s_.size() && (s_[k] == '"' || s_[k] == '\'')) {
            const std::size_t close = s_.find(s_[k], k + 1);
            const std::size_t end = close == kNone ? s_.size() : close;
            value = s_.substr(k + 1, end - k - 1);
            i_ = close == kNone ? s_.size() : close + 1;
        } else {
            i_ = k;
            while (i_ < s_.size() && !IsCssSpace(s_[i_]) && s_[i_] != '>')
                ++i_;
            value = s_.substr(k, i_ - k);
        }
        return true;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// The last compound of one selector ("div.a > p.b:hover" gives "p.b:hover").
std::string_view LastCompound(std::string_view selector) {
    selector = Trimmed(selector);
    int depth = 0;
    for (std::size_t i = selector.size(); i > 0; --i) {
        const char c = selector[i - 1];
        if (c == ')' || c == ']') ++depth;
        if ((c == '(' || c == '[') && depth > 0) --depth;
        if (depth == 0 && (IsCssSpace(c) || c == '>' || c == '+' || c == '~'))
            return selector.substr(i);
    }
    return selector;
}

// Where the name that begins at i of s ends.
std::size_t NameEnd(std::string_view s, std::size_t i) {
    while (i < s.size() && IsNameChar(s[i]))
        i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
    return i;
}

// Past the bracket or parenthesis group that opens at i (nested ones included).
std::size_t GroupEnd(std::string_view s, std::size_t i) {
    int depth = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '(' || s[i] == '[') ++depth;
        if ((s[i] == ')' || s[i] == ']') && --depth == 0) return i + 1;
    }
    return s.size();
}

// Whether a value keeps blanks or line breaks: one of its words is such a keyword.
bool KeepsWhiteSpaceValue(std::string_view value) {
    static constexpr std::array<std::string_view, 7> kKeeping{
        "pre",      "pre-wrap",        "pre-line",       "break-spaces",
        "preserve", "preserve-breaks", "preserve-spaces"};
    for (std::size_t i = 0; i < value.size();) {
        while (i < value.size() && !IsNameChar(value[i]))
            ++i;
        const std::size_t end = NameEnd(value, i);
        const std::string_view word = value.substr(i, end - i);
        for (const std::string_view keyword : kKeeping) {
            if (EqualsNoCase(word, keyword)) return true;
        }
        i = end;
    }
    return false;
}

}  // namespace

bool DeclarationKeepsWhiteSpace(std::string_view text, std::size_t at) {
    // The property's name: "white-space" or "white-space-collapse" (a name that ends so counts
    // too: more kept, never less), then blanks and comments up to the ":".
    std::size_t k = at + 11;
    if (FindNoCase(text.substr(k, 9), "-collapse") == 0) k += 9;
    while (k < text.size() && (IsCssSpace(text[k]) || CssCommentEnd(text, k) != k))
        k = IsCssSpace(text[k]) ? k + 1 : CssCommentEnd(text, k);
    if (k >= text.size() || text[k] != ':') return false;
    const std::size_t end = text.find_first_of(";}", k);
    return KeepsWhiteSpaceValue(text.substr(k + 1, end == kNone ? kNone : end - k - 1));
}

bool DeclaresSignificantWhiteSpace(std::string_view declarations) {
    // Each declaration is read up to the next "white-space" at most (as the page's own scan reads
    // them), so the text is read once however many there are.
    std::size_t at = FindNoCase(declarations, "white-space");
    while (at != kNone) {
        const std::size_t next = FindNoCase(declarations, "white-space", at + 1);
        if (DeclarationKeepsWhiteSpace(declarations.substr(at, next == kNone ? kNone : next - at),
                                       0))
            return true;
        at = next;
    }
    return false;
}

namespace {

// Whether a display value lays its element out inline: a word of it that holds "inline"
// ("inline-block", "inline flow-root", "-webkit-inline-box"), or "contents" or "run-in".
bool InlineDisplayValue(std::string_view value) {
    for (std::size_t i = 0; i < value.size();) {
        while (i < value.size() && !IsNameChar(value[i]))
            ++i;
        const std::size_t end = NameEnd(value, i);
        const std::string_view word = value.substr(i, end - i);
        if (FindNoCase(word, "inline") != kNone || EqualsNoCase(word, "contents") ||
            EqualsNoCase(word, "run-in"))
            return true;
        i = end;
    }
    return false;
}

}  // namespace

bool DeclaresInlineDisplay(std::string_view declarations) {
    for (std::size_t at = FindNoCase(declarations, "display"); at != kNone;
         at = FindNoCase(declarations, "display", at + 1)) {
        std::size_t k = at + 7;
        while (k < declarations.size() && IsCssSpace(declarations[k]))
            ++k;
        if (k >= declarations.size() || declarations[k] != ':') continue;
        // A value is a few words: its first kMaxDisplayValue characters tell (so a page of
        // unended declarations is read once).
        const std::string_view value = declarations.substr(k + 1, kMaxDisplayValue);
        if (InlineDisplayValue(value.substr(0, value.find_first_of(";}")))) return true;
    }
    return false;
}

namespace {

// The key of a name in the rules: its kind ("t", ".", "#") and the name in lower case, cut to
// kMaxName characters; a backslash takes the character after it as it stands ("md\\:flex"
// names the class "md:flex").
std::string NameKey(char kind, std::string_view name) {
    std::string key(1, kind);
    for (std::size_t i = 0; i < name.size() && key.size() <= kMaxName; ++i) {
        if (name[i] == '\\' && i + 1 < name.size() && kind != 't') ++i;
        key += AsciiLower(name[i]);
    }
    return key;
}

}  // namespace

void WhiteSpaceRules::AddName(char kind, std::string_view name, bool display) {
    std::unordered_set<std::string>& names = display ? inlineNames_ : names_;
    if (names.size() >= kMaxNames) {
        (display ? inlineUniversal_ : universal_) = true;
        return;
    }
    names.insert(NameKey(kind, name));
}

bool WhiteSpaceRules::Named(char kind, std::string_view name, bool display) const {
    const std::unordered_set<std::string>& names = display ? inlineNames_ : names_;
    return !names.empty() && names.contains(NameKey(kind, name));
}

bool WhiteSpaceRules::KeepsWholePage() const {
    return universal_ || Named('t', "html") || Named('t', "body");
}

namespace {

// The names of from into names; past kMaxNames, universal instead.
void MergeNames(const std::unordered_set<std::string>& from, std::unordered_set<std::string>& names,
                bool& universal) {
    for (const std::string& name : from) {
        if (names.size() >= kMaxNames) {
            universal = true;
            break;
        }
        names.insert(name);
    }
}

}  // namespace

void WhiteSpaceRules::Merge(const WhiteSpaceRules& other) {
    universal_ |= other.universal_;
    styleAttributes_ |= other.styleAttributes_;
    MergeNames(other.names_, names_, universal_);
    inlineUniversal_ |= other.inlineUniversal_;
    inlineAttributes_ |= other.inlineAttributes_;
    MergeNames(other.inlineNames_, inlineNames_, inlineUniversal_);
}

namespace {

// The text with its comments and strings made blanks, each string ending at its quote or a line
// end as CSS reads it (as AddStylesheet passes over them).
std::string WithoutStringsAndComments(std::string_view css) {
    std::string plain(css);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::size_t end = CssCommentOrStringEnd(css, i);
        if (end == i) continue;
        std::fill(plain.begin() + static_cast<std::ptrdiff_t>(i),
                  plain.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        i = end - 1;
    }
    return plain;
}

}  // namespace

void WhiteSpaceRules::AddSelectors(std::string_view text, bool display) {
    // A "(" or "," in a comment or string opens no group and parts no selectors.
    const std::string plain = WithoutStringsAndComments(text);
    std::string_view selectors = Trimmed(plain);
    if (selectors.empty() || selectors.front() == '@') return;  // "@font-face", "@page"
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= selectors.size(); ++i) {
        const char c = i < selectors.size() ? selectors[i] : ',';
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (c != ',' || depth > 0) continue;
        AddCompound(LastCompound(selectors.substr(from, i - from)), display);
        from = i + 1;
    }
}

void WhiteSpaceRules::AddCompound(std::string_view compound, bool display) {
    // A class decides when there is one, else an id, else the tag name.
    std::string_view tag, id, klass;
    std::size_t k = 0;
    if (k < compound.size() && IsNameChar(compound[k])) {
        k = NameEnd(compound, k);
        tag = compound.substr(0, k);
    }
    while (k < compound.size()) {
        const char m = compound[k];
        if (m == '.' || m == '#') {
            const std::size_t end = NameEnd(compound, k + 1);
            const std::string_view name = compound.substr(k + 1, end - k - 1);
            if (m == '.' && klass.empty()) klass = name;
            if (m == '#' && id.empty()) id = name;
            k = std::max(end, k + 1);
        } else if (m == '[' || m == '(') {
            k = GroupEnd(compound, k);
        } else if (m == ':') {
            const std::size_t name = k + 1 + (k + 1 < compound.size() && compound[k + 1] == ':');
            k = NameEnd(compound, name);
            // The content that "::before", "::after" or "::marker" adds keeps its blanks, not
            // the element's own.
            const std::string_view pseudo = compound.substr(name, k - name);
            if (EqualsNoCase(pseudo, "before") || EqualsNoCase(pseudo, "after") ||
                EqualsNoCase(pseudo, "marker"))
                return;
        } else {
            ++k;  // "*", "&"
        }
    }
    if (!klass.empty()) {
        AddName('.', klass, display);
    } else if (!id.empty()) {
        AddName('#', id, display);
    } else if (!tag.empty() && tag.front() != '-' && !(tag.front() >= '0' && tag.front() <= '9')) {
        AddName('t', tag, display);
    } else {
        (display ? inlineUniversal_ : universal_) = true;
    }
}

void WhiteSpaceRules::AddStylesheet(std::string_view css) {
    // Each block's selectors (the text before its "{") count when the declarations written
    // directly in it make whitespace significant; blocks of at-rules hold rules of their own.
    struct Block {
        std::size_t prelude;  // where the text before its "{" begins
        std::size_t preludeEnd;
        bool keeps = false;
        bool inlines = false;  // its declarations lay elements out inline
    };
    std::vector<Block> open;
    std::size_t depth = 0;      // blocks open, those beyond kMaxRuleDepth included
    std::size_t textStart = 0;  // after the last "{", "}" or ";"
    std::string declarations;   // the declaration in hand, comments left out
    const auto endDeclaration = [&](std::size_t at) {
        const std::string_view text = css.substr(textStart, at - textStart);
        // A block nested too deep counts for every element.
        const auto mark = [&](bool Block::*what, bool& universal) {
            (depth > open.size() ? universal : open.back().*what) = true;
        };
        if (depth > 0 && DeclaresSignificantWhiteSpace(text)) mark(&Block::keeps, universal_);
        if (depth > 0 && DeclaresInlineDisplay(text)) mark(&Block::inlines, inlineUniversal_);
    };
    const auto addBlock = [&](const Block& block) {
        const std::string_view selectors =
            css.substr(block.prelude, block.preludeEnd - block.prelude);
        if (block.keeps) AddSelectors(selectors);
        if (block.inlines) AddSelectors(selectors, true);
    };
    for (std::size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (const std::size_t end = CssCommentOrStringEnd(css, i); end != i) {
            i = end - 1;
        } else if (c == '{') {
            if (depth < kMaxRuleDepth) open.push_back({textStart, i});
            ++depth;
            textStart = i + 1;
        } else if (c == '}') {
            endDeclaration(i);
            if (depth > 0) {
                if (depth <= open.size()) {
                    const Block block = open.back();
                    open.pop_back();
                    addBlock(block);
                }
                --depth;
            }
            textStart = i + 1;
        } else if (c == ';') {
            endDeclaration(i);
            textStart = i + 1;
        }
    }
    // A block left open at the sheet's end ends there, as a browser ends it.
    endDeclaration(css.size());
    while (!open.empty()) {
        addBlock(open.back());
        open.pop_back();
    }
}

bool WhiteSpaceRules::KeepsElement(std::string_view raw) const {
    return !Empty() && NamesElement(raw, false);
}

bool WhiteSpaceRules::ShowsInline(std::string_view raw) const {
    return LaysOutInline() && NamesElement(raw, true);
}

bool WhiteSpaceRules::NamesElement(std::string_view raw, bool display) const {
    if (raw.size() < 2) return false;
    const std::string_view name = TagNameOf(raw);
    if (name.empty() || IsContentless(LowerText(name))) return false;
    if ((display ? inlineUniversal_ : universal_) || Named('t', name, display)) return true;
    const bool styles = display ? inlineAttributes_ : styleAttributes_;
    AttributeReader attributes(raw);
    std::string_view attribute, value;
    while (attributes.Next(attribute, value)) {
        if (EqualsNoCase(attribute, "class")) {
            for (std::size_t i = 0; i < value.size();) {
                while (i < value.size() && IsCssSpace(value[i]))
                    ++i;
                std::size_t end = i;
                while (end < value.size() && !IsCssSpace(value[end]))
                    ++end;
                if (end > i && Named('.', value.substr(i, end - i), display)) return true;
                i = end;
            }
        } else if (EqualsNoCase(attribute, "id")) {
            if (Named('#', value, display)) return true;
        } else if (styles && EqualsNoCase(attribute, "style")) {
            if (display ? DeclaresInlineDisplay(value) : DeclaresSignificantWhiteSpace(value))
                return true;
        }
    }
    return false;
}

namespace {

// The local file that a stylesheet link's address names, relative to the page's folder; empty
// for a remote address ("https:", "//host", "data:") or one from the site's root, and for any
// address of a page that is no file (a sample or an unsaved text has no folder to resolve in).
std::string LocalSheetPath(std::string_view href, const std::string& pageFile) {
    if (pageFile.empty()) return {};
    href = Trimmed(href);
    href = href.substr(0, href.find_first_of("?#"));
    if (href.empty() || href.front() == '/' || href.front() == '\\') return {};
    const std::size_t colon = href.find(':');
    if (colon != kNone && href.find('/') > colon) return {};  // a scheme
    std::string path;
    for (std::size_t i = 0; i < href.size(); ++i) {
        const auto hex = [](char h) {
            return h >= '0' && h <= '9'                     ? h - '0'
                   : (h | 0x20) >= 'a' && (h | 0x20) <= 'f' ? (h | 0x20) - 'a' + 10
                                                            : -1;
        };
        if (href[i] == '%' && i + 2 < href.size() && hex(href[i + 1]) >= 0 &&
            hex(href[i + 2]) >= 0) {
            path += static_cast<char>(hex(href[i + 1]) * 16 + hex(href[i + 2]));
            i += 2;
        } else {
            path += href[i];
        }
    }
    const std::size_t slash = pageFile.rfind('/');
    return (slash == std::string::npos ? std::string() : pageFile.substr(0, slash + 1)) + path;
}

// Whether a rel attribute's words include "stylesheet".
bool NamesStylesheet(std::string_view rel) {
    for (std::size_t at = FindNoCase(rel, "stylesheet"); at != kNone;
         at = FindNoCase(rel, "stylesheet", at + 1)) {
        const bool alone = (at == 0 || IsCssSpace(rel[at - 1])) &&
                           (at + 10 == rel.size() || IsCssSpace(rel[at + 10]));
        if (alone) return true;
    }
    return false;
}

// The rules of the sheet at path: from the cache while the file is the same, else read through
// a descriptor that is checked (a regular file of stored data, not waited for), so that a FIFO,
// a device or a file of /proc or /sys put in its place is never read; null when it cannot be read
// so. At most budget bytes are read (never more than kMaxStylesheetBytes): a sheet larger than
// kMaxStylesheetBytes counts as missing, one that only the budget leaves unread sets overBudget.
const StylesheetCache::Sheet* SheetAt(const std::string& path, StylesheetCache& cache,
                                      std::size_t budget, bool& overBudget) {
    const std::string identity = PageIdentity(path);
    if (identity.empty()) return nullptr;
    if (const auto found = cache.sheets.find(path);
        found != cache.sheets.end() && found->second.identity == identity)
        return &found->second;
    std::string bytes;
    if (!platform::ReadRegularFile(path, bytes, std::min(budget, kMaxStylesheetBytes))) {
        // (A size that cannot be told counts as within the cap: more kept, never less.)
        overBudget = errno == EFBIG && budget < kMaxStylesheetBytes &&
                     static_cast<std::uint64_t>(QueryFileSize(path)) <= kMaxStylesheetBytes;
        return nullptr;
    }
    if (cache.sheets.size() >= kMaxCachedSheets) cache.sheets.clear();
    StylesheetCache::Sheet& sheet = cache.sheets[path];
    // A file that changed while it was read is read again next time.
    sheet.identity = PageIdentity(path) == identity ? identity : std::string();
    sheet.bytes = bytes.size();
    sheet.rules = WhiteSpaceRules();
    sheet.rules.AddStylesheet(bytes);
    return &sheet;
}

}  // namespace

// What a page holds that may name kept elements: a declaration "white-space: pre" (or another
// value that keeps blanks) in a STYLE block or a style attribute, and the starts of its "<link"
// tags (any case).
struct PageMarks {
    std::vector<std::size_t> whiteSpaces;  // where "white-space" stands (any case)
    std::vector<std::size_t> links;        // where "<link" stands
    std::vector<std::size_t> displays;     // where "display" stands (any case)

    // The candidate at position at, sifted by two of its characters: checked whole.
    void Check(std::string_view page, std::size_t at) {
        if ((page[at] | 0x20) == 'd') {
            if (page.size() - at >= 7 && EqualsNoCase(page.substr(at, 7), "display"))
                displays.push_back(at);
        } else if (page[at] == '<') {
            if (page.size() - at >= 5 && EqualsNoCase(page.substr(at, 5), "<link"))
                links.push_back(at);
        } else if (at >= 5 && page.size() - at >= 6 &&
                   EqualsNoCase(page.substr(at - 5, 11), "white-space")) {
            whiteSpaces.push_back(at - 5);
        }
    }

    // Whether one of the declarations keeps blanks, each read up to the next (so the page is
    // read once however many there are).
    bool KeepsWhiteSpace(std::string_view page) const {
        for (std::size_t k = 0; k < whiteSpaces.size(); ++k) {
            const std::size_t end = k + 1 < whiteSpaces.size() ? whiteSpaces[k + 1] : page.size();
            if (DeclarationKeepsWhiteSpace(page.substr(whiteSpaces[k], end - whiteSpaces[k]), 0))
                return true;
        }
        return false;
    }

    // Whether one of the "display" declarations lays its element out inline.
    bool LaysOutInline(std::string_view page) const {
        for (const std::size_t at : displays) {
            if (DeclaresInlineDisplay(page.substr(at, kDisplayWindow))) return true;
        }
        return false;
    }
};

// The candidates among sixteen places from s: a "<" with a "k" or "K" four places on ("<link"),
// a "-" with a "c" or "C" four places on ("white-space" at its "-"), or a "d" or "D" with an
// "l" or "L" four places on ("display"). Every page goes through
// this once per run, so it reads the page as fast as the machine can: one pass, up to two
// hundred and fifty-six places at a time where the processor has the instructions for it
// (ScanWide).
#if defined(__SSE2__)
inline std::uint32_t Candidates16(const char* s) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4)), _mm_set1_epi8(0x20));
    const __m128i link =
        _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('<')), _mm_cmpeq_epi8(b, _mm_set1_epi8('k')));
    const __m128i dash =
        _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('-')), _mm_cmpeq_epi8(b, _mm_set1_epi8('c')));
    const __m128i display =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8('d')),
                      _mm_cmpeq_epi8(b, _mm_set1_epi8('l')));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(link, dash), display)));
}

// Thirty-two places from s with at least Candidates16's candidates, sifted with one compare: the
// character four places on tells by its last four bits which character a candidate starts with
// ("k" and "K", ...B: a "<"; "c" and "C", ...3: a "-"; "l" and "L", ...C: a "d"), and the place
// is one where s holds it in lower case. So a few places more come through (a "<" with a "+" or
// "{" four places on, a "-" with an "s" or "3", a CR before those, a "d" with a "," four places
// on, a NUL or 0xFF byte before some characters): they are checked whole as every candidate
// is, and passed over.
__attribute__((target("avx2"))) inline __m256i Candidates32(const char* s, __m256i starts) {
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4));
    // In any case: "<" and "-" have the bit of the lower case already.
    const __m256i at = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                                       _mm256_set1_epi8(0x20));
    return _mm256_cmpeq_epi8(at, _mm256_shuffle_epi8(starts, after));
}

// Sixty-four places from s (and four more) whose candidates (Candidates32) are bits.
struct CandidateBlock {
    std::size_t at;
    std::uint64_t bits;
};

__attribute__((target("avx2"))) inline std::uint64_t CandidateBits(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
            << 32);
}

// From i on, the first sixty-four places of the page (and four more) that hold a candidate;
// none (no bits) when no such block does, at the first place with fewer than sixty-eight before
// the page's end. Two hundred and fifty-six places are sifted at a time while they fit; kept
// apart from the checks, so that the loop's constants and position stay in registers.
__attribute__((target("avx2"), noinline)) CandidateBlock NextCandidates(std::string_view page,
                                                                        std::size_t i) {
    // By the last four bits of the character four places on, the one a candidate starts with
    // (0xFF for none: a shuffle answers 0 for a character with its high bit set).
    constexpr char kNo = '\xFF';
    const __m256i starts = _mm256_setr_epi8(
        kNo, kNo, kNo, '-', kNo, kNo, kNo, kNo, kNo, kNo, kNo, '<', 'd', kNo, kNo, kNo,  //
        kNo, kNo, kNo, '-', kNo, kNo, kNo, kNo, kNo, kNo, kNo, '<', 'd', kNo, kNo, kNo);
    const char* const s = page.data();
    const std::size_t n = page.size();
    constexpr std::size_t kWide = 256;
    if (n >= kWide + 4) {
        for (const std::size_t last = n - kWide - 4; i <= last; i += kWide) {
            constexpr std::size_t kBlocks = kWide / 32;
            __m256i found[kBlocks];  // (a std::array of them would lose the type's attributes)
            __m256i any = _mm256_setzero_si256();
            for (std::size_t k = 0; k < kBlocks; ++k) {
                found[k] = Candidates32(s + i + 32 * k, starts);
                any = _mm256_or_si256(any, found[k]);
            }
            if (_mm256_testz_si256(any, any)) continue;
            for (std::size_t k = 0; k < kBlocks; k += 2) {
                if (const std::uint64_t bits = CandidateBits(found[k], found[k + 1]); bits != 0)
                    return {i + 32 * k, bits};
            }
        }
    }
    for (; i + 64 + 4 <= n; i += 64) {
        const __m256i a = Candidates32(s + i, starts);
        const __m256i b = Candidates32(s + i + 32, starts);
        if (const std::uint64_t bits = CandidateBits(a, b); bits != 0) return {i, bits};
    }
    return {i, 0};
}

// Sixty-four places at a time, looked at one by one only where a candidate is among them.
std::size_t ScanWide(std::string_view page, PageMarks& marks) {
    CandidateBlock block = NextCandidates(page, 0);
    for (; block.bits != 0; block = NextCandidates(page, block.at + 64)) {
        for (std::uint64_t b = block.bits; b != 0; b &= b - 1)
            marks.Check(page, block.at + static_cast<std::size_t>(__builtin_ctzll(b)));
    }
    return block.at;
}
#endif

PageMarks ScanPage(std::string_view page) {
    PageMarks marks;
    std::size_t i = 0;
#if defined(__SSE2__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = ScanWide(page, marks);
    for (; i + 16 + 4 <= page.size(); i += 16) {
        for (std::uint32_t bits = Candidates16(page.data() + i); bits != 0; bits &= bits - 1)
            marks.Check(page, i + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
#endif
    for (; i < page.size(); ++i) {
        if (page[i] == '<' || page[i] == '-' || (page[i] | 0x20) == 'd') marks.Check(page, i);
    }
    return marks;
}

namespace {

// Where the markup that starts at the "<" at i ends, read as the tokenizer reads it: past a
// comment or CDATA section, server code ("<%" to "%>"), the raw text of a SCRIPT, TEXTAREA,
// TITLE or XMP and its end tag, or any other tag (a declaration, a processing instruction);
// npos when it runs to the end. A PRE or LISTING ends at its tag: HTML reads the tags in it.
std::size_t MarkupEnd(std::string_view page, std::size_t i) {
    if (page[i + 1] == '%') {
        const std::size_t close = page.find("%>", i + 2);
        return close == kNone ? kNone : close + 2;
    }
    if (!NamedTagAt(page, i, "<PRE") && !NamedTagAt(page, i, "<LISTING")) {
        bool unclosedPre = false;
        const std::size_t end = RawBlockEnd(page, i, kNone, unclosedPre);
        if (end != 0) return end < page.size() ? end : kNone;
    }
    const std::size_t gt = TagEndAt(page, i);
    return gt == kNone ? kNone : gt + 1;
}

// The stylesheets that a page's LINK elements name, read into its rules: local sheets only, each
// counted against the page's cap (kMaxLinkedSheets) and byte budget (kMaxLinkedSheetBytes, the
// sizes of the sheets read, those a tree job has read for an earlier page included). A sheet that
// the cap or the budget leaves unread may keep whitespace anywhere: once either is spent, every
// element is kept.
class LinkedSheets {
  public:
    LinkedSheets(const std::string& pageFile, StylesheetCache& cache)
        : pageFile_(pageFile), cache_(cache) {}

    // Reads the sheet that the LINK tag raw names, when it names one.
    void Add(std::string_view raw, WhiteSpaceRules& rules) {
        if (spent_) return;
        AttributeReader attributes(raw);
        std::string_view name, value, rel, href;
        while (attributes.Next(name, value)) {
            if (EqualsNoCase(name, "rel")) rel = value;
            if (EqualsNoCase(name, "href")) href = value;
        }
        if (!NamesStylesheet(rel)) return;
        const std::string path = LocalSheetPath(href, pageFile_);
        if (path.empty()) return;
        if (++linked_ > kMaxLinkedSheets) return Spend(rules);
        bool overBudget = false;
        const StylesheetCache::Sheet* sheet =
            SheetAt(path, cache_, kMaxLinkedSheetBytes - bytes_, overBudget);
        if (overBudget || (sheet != nullptr && sheet->bytes > kMaxLinkedSheetBytes - bytes_))
            return Spend(rules);
        if (sheet == nullptr) return;
        bytes_ += sheet->bytes;
        rules.Merge(sheet->rules);
    }

  private:
    void Spend(WhiteSpaceRules& rules) {
        spent_ = true;
        rules.KeepEveryElement();
    }

    const std::string& pageFile_;
    StylesheetCache& cache_;
    std::size_t linked_ = 0;
    std::size_t bytes_ = 0;
    bool spent_ = false;
};

// The rules of the page's STYLE elements (with styles) and of the sheets its LINK elements name
// (with links), found as HTML (and the tokenizer) reads the page: a "<style>" or "<link>" in a
// comment, a declaration, a processing instruction, another tag's value or the raw text of
// another element is text, not a sheet. One pass up to the last markup that may start at last
// (the page's last "<link" when no STYLE element is wanted): each tag is read once, and an
// unclosed one ends the walk, as it runs to the page's end.
void AddPageSheets(std::string_view page, bool styles, LinkedSheets* links, std::size_t last,
                   WhiteSpaceRules& rules) {
    for (std::size_t i = page.find('<'); i != kNone && i <= last; i = page.find('<', i)) {
        if (!StartsTagAt(page, i)) {
            ++i;
            continue;
        }
        if (links != nullptr && NamedTagAt(page, i, "<LINK")) {
            const std::size_t end = TagEndAt(page, i);
            if (end == kNone) break;
            links->Add(page.substr(i, end - i + 1), rules);
            i = end + 1;
            continue;
        }
        if (!styles || !NamedTagAt(page, i, "<STYLE")) {
            i = MarkupEnd(page, i);
            continue;
        }
        const std::size_t open = TagEndAt(page, i);
        if (open == kNone) break;
        const std::size_t close = NextNamedTag(page, "</STYLE", open + 1);
        rules.AddStylesheet(page.substr(open + 1, close == kNone ? kNone : close - open - 1));
        i = close;
    }
}

}  // namespace

WhiteSpaceRules ReadPageWhiteSpace(std::string_view page, const std::string& pageFile,
                                   StylesheetCache& cache) {
    WhiteSpaceRules rules;
    const PageMarks marks = ScanPage(page);
    const bool keeps = marks.KeepsWhiteSpace(page);
    const bool inlines = marks.LaysOutInline(page);
    if (keeps) rules.ReadStyleAttributes();
    if (inlines) rules.ReadDisplayAttributes();
    const bool styles = keeps || inlines;
    LinkedSheets links(pageFile, cache);
    if (styles || !marks.links.empty()) {
        const std::size_t last = styles ? page.size() : marks.links.back();
        AddPageSheets(page, styles, marks.links.empty() ? nullptr : &links, last, rules);
    }
    return rules;
}

}  // namespace engine
