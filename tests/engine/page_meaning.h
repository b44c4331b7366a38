#pragma once
// What a page means to its reader, read without the engine and by the rules a browser reads HTML
// by: the text each block shows (blanks folded as a browser folds them), every attribute value
// byte for byte, and the raw text a browser takes as written (scripts, styles, text areas,
// preformatted text, declarations; a title with its blanks folded, as it is shown). Two pages with
// equal meanings look and act alike, whatever whitespace sits between their blocks and whatever
// case their tag names have. Used by the tests and the fuzz target to see what formatting,
// compressing and trimming must keep.

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/engine/quoted_values.h"

namespace engine::testing {

struct PageMeaning {
    std::vector<std::string> Blocks;   // the text each block shows; a control reads as '\x1f'
    std::vector<std::string> Values;   // "tag name=value" for every attribute
    std::vector<std::string> RawText;  // "tag:" and the text, line ends as LF
    // Something runs on to the page's end unclosed (a comment, value, tag, raw-text or
    // preformatted block): where it ends is a guess of every reader.
    bool LeftOpen = false;
};

namespace meaning_detail {

inline bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// A name's letters in lower case. A name with a Latin-1 umlaut names no element that HTML
// knows: "<tÄ>" and "<tä>" are read alike (the tag case writes the umlaut capitals in lower
// case too).
inline char Lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    const bool umlaut = u == 196 || u == 214 || u == 220;
    return (c >= 'A' && c <= 'Z') || umlaut ? static_cast<char>(u + 32) : c;
}

inline bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements a browser lays out as blocks (or line breaks, or hides in the head): whitespace
// beside them shows nowhere.
inline bool BreaksBlock(std::string_view tag) {
    return IsOneOf(
        tag, {"address", "article", "aside",   "base",     "blockquote", "body",       "br",
              "caption", "center",  "col",     "colgroup", "dd",         "details",    "dialog",
              "dir",     "div",     "dl",      "dt",       "fieldset",   "figcaption", "figure",
              "footer",  "form",    "frame",   "frameset", "h1",         "h2",         "h3",
              "h4",      "h5",      "h6",      "head",     "header",     "hgroup",     "hr",
              "html",    "legend",  "li",      "link",     "listing",    "main",       "menu",
              "meta",    "nav",     "ol",      "optgroup", "option",     "p",          "plaintext",
              "pre",     "section", "summary", "table",    "tbody",      "td",         "tfoot",
              "th",      "thead",   "title",   "tr",       "ul",         "xmp"});
}

// Elements shown as a box within the text, like one wide letter.
inline bool IsInlineBox(std::string_view tag) {
    return IsOneOf(tag, {"img", "input", "select", "textarea", "button", "object", "iframe",
                         "applet", "embed"});
}

inline std::string LowerText(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return lower;
}

// Whether a declaration of the property (lower case; for "white-space" also
// "white-space-collapse") has a word in its value that test takes.
template <typename Test>
bool DeclaresValueWord(std::string_view declarations, std::string_view property, Test test) {
    for (std::size_t at = declarations.find(property); at != std::string_view::npos;
         at = declarations.find(property, at + 1)) {
        std::size_t k = at + property.size();
        if (property == "white-space" && declarations.substr(k, 9) == "-collapse") k += 9;
        while (k < declarations.size() && IsHtmlSpace(declarations[k]))
            ++k;
        if (k >= declarations.size() || declarations[k] != ':') continue;
        const std::string_view value =
            declarations.substr(k + 1, declarations.find_first_of(";}", k) - k - 1);
        std::istringstream words{std::string(value)};
        for (std::string word; words >> word;) {
            if (test(word.substr(0, word.find('!')))) return true;
        }
    }
    return false;
}

// Whether declarations (lower case) set white-space (or white-space-collapse) to a value that
// keeps blanks or line breaks.
inline bool KeepsWhiteSpace(std::string_view declarations) {
    return DeclaresValueWord(declarations, "white-space", [](const std::string& word) {
        return IsOneOf(word, {"pre", "pre-wrap", "pre-line", "break-spaces", "preserve",
                              "preserve-breaks", "preserve-spaces"});
    });
}

// Whether declarations (lower case) set display to a value that lays the element out inline, as
// a navigation bar's LI: inline, inline-block, inline-flex, inline-table ..., contents, run-in.
inline bool LaysOutInline(std::string_view declarations) {
    return DeclaresValueWord(declarations, "display", [](const std::string& word) {
        return word.find("inline") != std::string::npos || word == "contents" || word == "run-in";
    });
}

// The content of an element whose `white-space` the page's stylesheets (STYLE blocks, linked
// local sheets, its style attribute) set to keep blanks or line breaks counts as raw text too.
// The elements whose whitespace the page's stylesheets keep, by the last compound of each
// selector of a rule that keeps it: a class it names ("div.line" names every element of class
// line), else an id, else a tag name; "*" and the like name every element. Read with another
// test of the declarations (LaysOutInline), the same names the elements laid out inline.
class KeptElements {
  public:
    using Declares = bool (*)(std::string_view);
    explicit KeptElements(Declares declares = KeepsWhiteSpace) : declares_(declares) {}

    void AddSheet(std::string_view css) {
        const std::string sheet = LowerText(css);
        // Comments left out, strings (to their quote or the line's end) made blanks.
        std::string clean;
        for (std::size_t i = 0; i < sheet.size(); ++i) {
            if (sheet.compare(i, 2, "/*") == 0) {
                const std::size_t end = sheet.find("*/", i + 2);
                i = end == std::string::npos ? sheet.size() : end + 1;
                continue;
            }
            if (sheet[i] == '"' || sheet[i] == '\'') {
                const char quote = sheet[i];
                clean += ' ';
                // A line end (CR, LF or form feed) ends it too, as CSS reads a string.
                while (++i < sheet.size() && sheet[i] != quote && sheet[i] != '\n' &&
                       sheet[i] != '\r' && sheet[i] != '\f') {
                    if (sheet[i] == '\\') ++i;
                    clean += ' ';
                }
                if (i < sheet.size() && sheet[i] != quote) clean += '\n';
                continue;
            }
            clean += sheet[i];
        }
        struct Block {
            std::size_t selectors;  // where the text before its "{" begins
            std::size_t brace;
            bool keeps;
        };
        std::vector<Block> open;
        std::size_t start = 0;  // of the declaration or selectors in hand
        for (std::size_t i = 0; i <= clean.size(); ++i) {
            const char c = i < clean.size() ? clean[i] : '}';
            if ((c == ';' || c == '}') && !open.empty() &&
                declares_(std::string_view(clean).substr(start, i - start)))
                open.back().keeps = true;
            if (c == '{') open.push_back({start, i, false});
            if (c == '}' && !open.empty()) {
                if (open.back().keeps)
                    AddSelectors(std::string_view(clean).substr(
                        open.back().selectors, open.back().brace - open.back().selectors));
                open.pop_back();
            }
            if (c == '{' || c == '}' || c == ';') start = i + 1;
        }
    }

    // Whether the element keeps its content; values are its "tag name=value" entries.
    bool Keeps(const std::string& tag, const std::vector<std::string>& values) const {
        if (IsOneOf(tag, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame",
                          "hr", "img", "input", "isindex", "keygen", "link", "meta", "param",
                          "source", "track", "wbr"}))
            return false;
        if (all_ || names_.contains("t" + tag)) return true;
        for (const std::string& entry : values) {
            const std::string_view attribute = std::string_view(entry).substr(tag.size() + 1);
            const auto value = [&](std::string_view name) -> std::optional<std::string_view> {
                if (!attribute.starts_with(name) || attribute.substr(name.size(), 1) != "=")
                    return std::nullopt;
                return attribute.substr(name.size() + 1);
            };
            if (const auto classes = value("class")) {
                std::istringstream words{LowerText(*classes)};
                for (std::string word; words >> word;) {
                    if (names_.contains("." + word)) return true;
                }
            }
            if (const auto id = value("id"); id && names_.contains("#" + LowerText(*id)))
                return true;
            if (const auto style = value("style"); style && declares_(LowerText(*style)))
                return true;
        }
        return false;
    }

  private:
    void AddSelectors(std::string_view selectors) {
        if (selectors.find('@') != std::string_view::npos) return;
        // The selectors split at the commas outside brackets and parentheses; a group left open
        // makes the last of them no selector.
        std::vector<std::string> list;
        int depth = 0;
        std::size_t from = 0;
        for (std::size_t i = 0; i < selectors.size(); ++i) {
            const char c = selectors[i];
            if (c == '(' || c == '[') ++depth;
            if ((c == ')' || c == ']') && depth > 0) --depth;
            if (c == ',' && depth == 0) {
                list.emplace_back(selectors.substr(from, i - from));
                from = i + 1;
            }
        }
        if (depth == 0) list.emplace_back(selectors.substr(from));
        for (std::string selector : list) {
            while (!selector.empty() && IsHtmlSpace(selector.back()))
                selector.pop_back();
            while (!selector.empty() && IsHtmlSpace(selector.front()))
                selector.erase(0, 1);
            if (selector.empty()) continue;  // no selector: a browser drops the rule
            const std::size_t cut = selector.find_last_of(" \t\n\r\f>+~");
            const std::string last = cut == std::string::npos ? selector : selector.substr(cut + 1);
            // What ":before", ":after" or "::marker" adds keeps its blanks, not the element.
            if (last.find(":before") != std::string::npos ||
                last.find(":after") != std::string::npos ||
                last.find("::marker") != std::string::npos)
                continue;
            const auto nameAt = [&last](std::size_t k) {
                std::size_t e = k;
                // As CSS reads a name: an escape or a character past ASCII goes on with it.
                while (e < last.size() &&
                       (IsAsciiLetter(last[e]) || (last[e] >= '0' && last[e] <= '9') ||
                        last[e] == '-' || last[e] == '_' || last[e] == '\\' ||
                        static_cast<unsigned char>(last[e]) >= 0x80))
                    ++e;
                return last.substr(k, e - k);
            };
            // A "." or "#" with no name after it makes the selector none: a browser drops it.
            bool nameless = false;
            for (std::size_t k = last.find_first_of(".#"); k != std::string::npos;
                 k = last.find_first_of(".#", k + 1))
                nameless |= nameAt(k + 1).empty();
            if (nameless) continue;
            const std::size_t dot = last.find('.');
            const std::size_t hash = last.find('#');
            if (dot != std::string::npos && !nameAt(dot + 1).empty()) {
                names_.insert("." + nameAt(dot + 1));
            } else if (hash != std::string::npos && !nameAt(hash + 1).empty()) {
                names_.insert("#" + nameAt(hash + 1));
            } else if (!nameAt(0).empty()) {
                names_.insert("t" + nameAt(0));
            } else {
                all_ = true;
            }
        }
    }

    Declares declares_;
    std::set<std::string> names_;
    bool all_ = false;
};

// The page's STYLE elements (sheets: their text, found as the page is read) and the local
// stylesheets its LINK elements name, relative to pagePath (none read when it is empty).
inline KeptElements ReadKeptElements(std::string_view page, const std::vector<std::string>& sheets,
                                     const std::string& pagePath,
                                     KeptElements::Declares declares = KeepsWhiteSpace) {
    KeptElements kept(declares);
    for (const std::string& sheet : sheets)
        kept.AddSheet(sheet);
    const std::string lower = LowerText(page);
    const std::size_t slash = pagePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : pagePath.substr(0, slash + 1);
    for (std::size_t at = lower.find("<link"); at != std::string::npos && !pagePath.empty();
         at = lower.find("<link", at + 1)) {
        const std::string tag = lower.substr(at, lower.find('>', at) - at);
        // An attribute's value, in quotes or not, as the page writes it.
        const auto value = [&](const std::string& name) -> std::string {
            const std::size_t k = tag.find(" " + name + "=");
            if (k == std::string::npos) return "";
            std::size_t from = k + name.size() + 2;
            const char quote = tag[from] == '"' || tag[from] == '\'' ? tag[from++] : ' ';
            const std::size_t to = std::min(tag.find(quote, from), tag.size());
            return std::string(page.substr(at + from, to - from));
        };
        if (LowerText(value("rel")).find("stylesheet") == std::string::npos) continue;
        const std::string href = value("href");
        const std::string address = href.substr(0, href.find_first_of("?#"));
        if (address.empty() || address[0] == '/' || address.find(':') != std::string::npos)
            continue;
        std::ifstream in(folder + address, std::ios::binary);
        std::ostringstream sheet;
        sheet << in.rdbuf();
        kept.AddSheet(sheet.str());
    }
    return kept;
}

class MeaningReader {
  public:
    // kept: the elements the page's stylesheets keep as written, inlined those they lay out
    // inline (none on the reading that finds the page's STYLE elements, Sheets).
    MeaningReader(std::string_view page, KeptElements kept,
                  KeptElements inlined = KeptElements(LaysOutInline))
        : text_(WithLfLineEnds(page)),
          s_(text_),
          kept_(std::move(kept)),
          inlined_(std::move(inlined)) {
        // Blanks at the page's very end show nowhere, even in a block left open there.
        while (!s_.empty() && IsHtmlSpace(s_.back()))
            s_.remove_suffix(1);
    }

    // The text of each STYLE element read, wherever it stands (in a PRE too): not a "<style>"
    // in a comment, a declaration, a value or the raw text of another element.
    const std::vector<std::string>& Sheets() const { return sheets_; }

    PageMeaning Read() {
        while (i_ < s_.size()) {
            if (s_[i_] == '<' && ReadMarkup()) continue;
            if (preDepth_ == 0) AddShown(s_[i_]);
            ++i_;
        }
        if (preDepth_ > 0) {
            meaning_.RawText.push_back((keptName_.empty() ? "pre" : "kept " + keptName_) + ":" +
                                       std::string(s_.substr(preStart_)));
            meaning_.LeftOpen = true;
        }
        EndBlock();
        return std::move(meaning_);
    }

  private:
    void AddShown(char c) {
        // A browser shows a <wbr> as a character of no width, and whitespace that holds a line
        // end beside such a character as nothing.
        if (IsHtmlSpace(c)) {
            lineEndInBlank_ |= c == '\n';
        } else {
            if (afterWordBreak_ && lineEndInBlank_) blank_ = false;
            afterWordBreak_ = lineEndInBlank_ = false;
        }
        AppendFolded(block_, blank_, c);
    }
    // A <wbr> in the text: the whitespace before it shows as a blank unless it holds a line end.
    void AddWordBreak() {
        if (blank_ && !lineEndInBlank_) block_ += ' ';
        blank_ = lineEndInBlank_ = false;
        afterWordBreak_ = true;
    }
    // A shown character onto the text: whitespace as one blank between words (blank tells
    // that one is due).
    static void AppendFolded(std::string& text, bool& blank, char c) {
        if (IsHtmlSpace(c)) {
            blank = !text.empty();
            return;
        }
        if (blank) text += ' ';
        blank = false;
        text += c;
    }
    void EndBlock() {
        if (!block_.empty()) meaning_.Blocks.push_back(block_);
        block_.clear();
        blank_ = afterWordBreak_ = lineEndInBlank_ = false;
    }

    // Reads the markup at a "<"; false when the "<" is text.
    bool ReadMarkup() {
        // Whitespace beside a <wbr> counts where no other markup stands between them.
        if (!NameAt(i_ + 1, "wbr")) afterWordBreak_ = lineEndInBlank_ = false;
        const std::string_view rest = s_.substr(i_);
        if (rest.substr(0, 4) == "<!--") return SkipComment();
        if (rest.substr(0, 9) == "<![CDATA[") return KeepUpTo("]]>", "cdata:");
        if (rest.substr(0, 2) == "<!") return KeepDeclaration();
        if (rest.substr(0, 2) == "<?") return SkipPast(">");
        if (rest.substr(0, 2) == "<%") return SkipPast("%>");
        if (rest.substr(0, 3) == "</>") return SkipPast(">");
        if (rest.size() >= 2 && rest[1] == '/' && !(rest.size() > 2 && IsAsciiLetter(rest[2])))
            return rest.size() > 2 && SkipPast(">");
        const bool end = rest.size() > 1 && rest[1] == '/';
        if (rest.size() <= (end ? 2u : 1u) || !IsAsciiLetter(rest[end ? 2 : 1])) return false;
        ReadTag(end);
        return true;
    }

    bool SkipComment() {
        std::size_t from = i_ + 4;
        if (s_.substr(from, 1) == ">") return Skip(from + 1);
        if (s_.substr(from, 2) == "->") return Skip(from + 2);
        for (std::size_t k = s_.find("--", from); k != std::string_view::npos;
             k = s_.find("--", k + 1)) {
            if (s_.substr(k + 2, 1) == ">") return Skip(k + 3);
            if (s_.substr(k + 2, 2) == "!>") return Skip(k + 4);
        }
        return SkipToTheEnd();
    }
    bool SkipToTheEnd() {
        meaning_.LeftOpen = true;
        return Skip(s_.size());
    }
    bool Skip(std::size_t to) {
        i_ = to;
        return true;
    }
    bool SkipPast(std::string_view end) {
        const std::size_t k = s_.find(end, i_ + 2);
        return k == std::string_view::npos ? SkipToTheEnd() : Skip(k + end.size());
    }
    bool KeepUpTo(std::string_view end, const char* kind) {
        const std::size_t k = s_.find(end, i_);
        meaning_.LeftOpen |= k == std::string_view::npos;
        const std::size_t to = k == std::string_view::npos ? s_.size() : k + end.size();
        meaning_.RawText.push_back(kind + std::string(s_.substr(i_, to - i_)));
        return Skip(to);
    }

    // A declaration ("<!DOCTYPE html>") runs to its first ">"; a browser reads the blanks
    // between its words alike, however many, and none after "<!" or before the ">", and the
    // keyword DOCTYPE in any case.
    bool KeepDeclaration() {
        const std::size_t k = s_.find('>', i_);
        meaning_.LeftOpen |= k == std::string_view::npos;
        const std::size_t to = k == std::string_view::npos ? s_.size() : k + 1;
        std::string declaration = "declaration:<!";
        for (std::size_t j = i_ + 2; j < to; ++j) {
            if (!IsHtmlSpace(s_[j])) {
                if (s_[j] == '>' && declaration.back() == ' ') declaration.pop_back();
                declaration += s_[j];
            } else if (declaration.back() != ' ' && declaration.back() != '!') {
                declaration += ' ';
            }
        }
        constexpr std::string_view kDoctype = "declaration:<!doctype";
        if (declaration.size() > kDoctype.size() &&
            (declaration[kDoctype.size()] == ' ' || declaration[kDoctype.size()] == '>')) {
            std::string keyword = declaration.substr(0, kDoctype.size());
            for (char& c : keyword)
                c = Lower(c);
            if (keyword == kDoctype) declaration.replace(0, kDoctype.size(), kDoctype);
        }
        meaning_.RawText.push_back(std::move(declaration));
        return Skip(to);
    }

    void ReadTag(bool end) {
        const std::size_t start = i_;
        i_ += end ? 2 : 1;
        std::string name;
        while (i_ < s_.size() && !IsHtmlSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>')
            name += Lower(s_[i_++]);
        std::vector<std::string> values;
        if (!ReadAttributes(name, values)) {  // left open at the end: a browser drops it
            meaning_.LeftOpen = true;
            return;
        }
        const bool kept = !end && preDepth_ == 0 && kept_.Keeps(name, values);
        const bool shownInline =
            preDepth_ == 0 && BreaksBlock(name) && ShownInline(name, end, values);
        if (!end) {
            for (std::string& v : values)
                meaning_.Values.push_back(std::move(v));
        }
        OnTag(name, end, start, kept, shownInline);
    }

    // Whether the block element of the tag is laid out inline by the page's stylesheets: an
    // opening tag's element by its names, a closing tag's as the element of its name that it
    // closes (the latest open).
    bool ShownInline(const std::string& name, bool end, const std::vector<std::string>& values) {
        std::vector<bool>& open = openBlocks_[name];
        if (!end) {
            open.push_back(inlined_.Keeps(name, values));
            return open.back();
        }
        if (open.empty()) return false;
        const bool shown = open.back();
        open.pop_back();
        return shown;
    }

    // Reads up to and past the tag's ">", taking its attributes; false at the page's end.
    bool ReadAttributes(const std::string& tag, std::vector<std::string>& values) {
        for (;;) {
            while (i_ < s_.size() && (IsHtmlSpace(s_[i_]) || s_[i_] == '/'))
                ++i_;
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '>') {
                ++i_;
                return true;
            }
            std::string name(1, Lower(s_[i_++]));
            while (i_ < s_.size() && !IsHtmlSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>' &&
                   s_[i_] != '=')
                name += Lower(s_[i_++]);
            while (i_ < s_.size() && IsHtmlSpace(s_[i_]))
                ++i_;
            std::string entry = tag + " " + name;
            if (i_ < s_.size() && s_[i_] == '=') {
                ++i_;
                while (i_ < s_.size() && IsHtmlSpace(s_[i_]))
                    ++i_;
                if (i_ >= s_.size()) return false;
                entry += '=';
                if (s_[i_] == '"' || s_[i_] == '\'') {
                    const std::size_t close = s_.find(s_[i_], i_ + 1);
                    if (close == std::string_view::npos) return false;
                    entry += s_.substr(i_ + 1, close - i_ - 1);
                    i_ = close + 1;
                } else {
                    while (i_ < s_.size() && !IsHtmlSpace(s_[i_]) && s_[i_] != '>')
                        entry += s_[i_++];
                }
            }
            values.push_back(std::move(entry));
        }
    }

    // kept: the element opened keeps its content as written (its stylesheets say so); inside
    // it the elements of its name are counted to find its end, as in a PRE.
    void OnTag(const std::string& name, bool end, std::size_t tagStart, bool kept,
               bool shownInline) {
        const bool pre = keptName_.empty() ? name == "pre" || name == "listing" : name == keptName_;
        if (pre && end && preDepth_ > 0 && --preDepth_ == 0) {
            meaning_.RawText.push_back((keptName_.empty() ? "pre" : "kept " + keptName_) + ":" +
                                       std::string(s_.substr(preStart_, tagStart - preStart_)));
            keptName_.clear();
        }
        if (preDepth_ > 0) {
            if (pre && !end) ++preDepth_;
            if (!end && name == "script") i_ = ScriptEnd();  // kept whole with the block
            if (!end && IsOneOf(name, {"style", "xmp", "textarea", "title"})) {
                const std::size_t rawEnd = RawTextEnd(name, i_);
                if (name == "style") sheets_.emplace_back(s_.substr(i_, rawEnd - i_));
                i_ = rawEnd;
            }
            if (!end && name == "plaintext") i_ = s_.size();  // the rest is its text
            return;
        }
        if (BreaksBlock(name) && !shownInline) EndBlock();
        if (IsInlineBox(name) && !(end && name != "button")) AddShown('\x1f');
        if (name == "wbr" && !end) AddWordBreak();
        if (end) return;
        if (pre || kept) {
            preDepth_ = 1;
            preStart_ = i_;
            if (!pre) keptName_ = name;
        } else if (name == "plaintext") {
            meaning_.RawText.push_back("plaintext:" + std::string(s_.substr(i_)));
            i_ = s_.size();
        } else if (name == "script") {
            TakeRawText(name, ScriptEnd());
        } else if (IsOneOf(name, {"style", "xmp", "textarea", "title"})) {
            TakeRawText(name, RawTextEnd(name, i_));
        }
    }

    void TakeRawText(const std::string& name, std::size_t end) {
        meaning_.LeftOpen |= end == s_.size();
        const std::string_view text = s_.substr(i_, end - i_);
        if (name == "style") sheets_.emplace_back(text);
        meaning_.RawText.push_back(name + ":" +
                                   (name == "title" ? ShownTitle(text) : std::string(text)));
        i_ = end;  // the end tag is read as any other
    }

    // A browser shows a title with its blanks folded and none at its ends.
    static std::string ShownTitle(std::string_view text) {
        std::string shown;
        bool blank = false;
        for (const char c : text)
            AppendFolded(shown, blank, c);
        return shown;
    }

    // Where "</name" followed by a blank, "/" or ">" stands first from `from`; the page's end
    // when nowhere.
    std::size_t RawTextEnd(std::string_view name, std::size_t from) const {
        for (std::size_t k = s_.find("</", from); k != std::string_view::npos;
             k = s_.find("</", k + 1)) {
            if (IsEndTagOf(name, k)) return k;
        }
        return s_.size();
    }
    bool IsEndTagOf(std::string_view name, std::size_t k) const {
        return s_[k] == '<' && s_.substr(k + 1, 1) == "/" && NameAt(k + 2, name);
    }
    // Whether `name` (lower case) stands at k, followed by a blank, "/" or ">".
    bool NameAt(std::size_t k, std::string_view name) const {
        if (k + name.size() >= s_.size()) return false;
        for (std::size_t j = 0; j < name.size(); ++j) {
            if (Lower(s_[k + j]) != name[j]) return false;
        }
        const char after = s_[k + name.size()];
        return IsHtmlSpace(after) || after == '/' || after == '>';
    }

    // The end of a script's text: its "</script", except inside the part a "<!--" escapes,
    // where a "<script" opens a nested one whose "</script" does not end the text.
    std::size_t ScriptEnd() const {
        enum { kData, kEscaped, kDoubleEscaped } state = kData;
        for (std::size_t k = i_; k < s_.size(); ++k) {
            const std::string_view at = s_.substr(k);
            if (state == kData) {
                if (at.substr(0, 4) == "<!--") {
                    state = kEscaped;
                    k += 3;
                } else if (IsEndTagOf("script", k)) {
                    return k;
                }
            } else if (at.substr(0, 3) == "-->") {
                state = kData;
                k += 2;
            } else if (state == kEscaped) {
                if (IsEndTagOf("script", k)) return k;
                if (s_[k] == '<' && NameAt(k + 1, "script")) state = kDoubleEscaped;
            } else if (IsEndTagOf("script", k)) {
                state = kEscaped;
            }
        }
        return s_.size();
    }

    std::string text_;
    std::string_view s_;
    std::size_t i_ = 0;
    PageMeaning meaning_;
    std::string block_;
    bool blank_ = false;
    bool lineEndInBlank_ = false;  // the whitespace since the last shown character holds one
    bool afterWordBreak_ = false;  // a <wbr> came since the last shown character
    int preDepth_ = 0;
    std::size_t preStart_ = 0;
    KeptElements kept_;
    KeptElements inlined_;
    std::map<std::string, std::vector<bool>> openBlocks_;  // by name: laid out inline or not
    std::string keptName_;  // of the element kept as written, when it is no PRE
    std::vector<std::string> sheets_;
};

}  // namespace meaning_detail

// pagePath: where the page lies, for the stylesheets it links (none are read when empty).
inline PageMeaning ReadPageMeaning(std::string_view page, const std::string& pagePath = {}) {
    using meaning_detail::MeaningReader;
    // The page read once for its STYLE elements, then with the elements they keep.
    MeaningReader sheetReader(page, meaning_detail::KeptElements());
    sheetReader.Read();
    const std::string lfPage = WithLfLineEnds(page);
    return MeaningReader(page,
                         meaning_detail::ReadKeptElements(lfPage, sheetReader.Sheets(), pagePath),
                         meaning_detail::ReadKeptElements(lfPage, sheetReader.Sheets(), pagePath,
                                                          meaning_detail::LaysOutInline))
        .Read();
}

// The first place where two meanings differ, or "" where they are equal.
inline std::string MeaningDifference(const PageMeaning& before, const PageMeaning& after) {
    const auto compare = [](const char* what, const std::vector<std::string>& a,
                            const std::vector<std::string>& b) -> std::string {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i])
                return std::string(what) + " " + std::to_string(i) + ": [" + a[i] + "] became [" +
                       b[i] + "]";
        }
        if (a.size() == b.size()) return "";
        const std::vector<std::string>& longer = a.size() > b.size() ? a : b;
        const std::size_t common = std::min(a.size(), b.size());
        return std::string(what) + ": " + std::to_string(a.size()) + " became " +
               std::to_string(b.size()) + ", first unmatched [" + longer[common] + "]";
    };
    std::string difference = compare("shown text of block", before.Blocks, after.Blocks);
    if (difference.empty()) difference = compare("attribute", before.Values, after.Values);
    if (difference.empty()) difference = compare("raw text", before.RawText, after.RawText);
    return difference;
}

inline std::string MeaningDifference(std::string_view before, std::string_view after,
                                     const std::string& pagePath = {}) {
    return MeaningDifference(ReadPageMeaning(before, pagePath), ReadPageMeaning(after, pagePath));
}

}  // namespace engine::testing
