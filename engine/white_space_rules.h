#pragma once
// The elements whose whitespace a page's own stylesheets make significant: a `white-space` of
// pre, pre-wrap, pre-line or break-spaces (or a `white-space-collapse` that keeps blanks or line
// breaks) in a rule of its STYLE blocks or of the local stylesheets its LINK elements name, or
// in an element's style attribute. The tokenizer and the trimmer keep such an element whole, as
// they keep a PRE.
//
// A rule's selector counts by its last compound alone (".line" for "div.fragment div.line"),
// and by one of its parts: a class when it has one, else an id, else its tag name; a compound of
// none of them ("*", "[lang]") names every element. So more elements may be kept than a browser
// shows as preformatted, never fewer; the cascade is not looked at.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/raw_blocks.h"

namespace engine {

class WhiteSpaceRules final : public KeptElementRules {
  public:
    // Nothing on the page can name an element: no element is ever kept.
    bool Empty() const { return !universal_ && !styleAttributes_ && names_.empty(); }

    // Takes the rules of a stylesheet's text.
    void AddStylesheet(std::string_view css);
    // Elements' style attributes are read (the page holds the text "white-space" somewhere).
    void ReadStyleAttributes() { styleAttributes_ = true; }
    // Every element with content is kept (a sheet that may name any was not read).
    void KeepEveryElement() { universal_ = true; }
    // Whether the rules keep the whole page as written: every element, or its HTML or BODY.
    bool KeepsWholePage() const;
    void Merge(const WhiteSpaceRules& other);

    // Whether the element that the opening tag raw ("<div class=line>") starts keeps its
    // content as written. Elements without content (BR, IMG, ...) never do.
    bool KeepsElement(std::string_view raw) const override;

    // The elements that the same sheets, selectors and style attributes lay out inline: a
    // `display` of inline, inline-block, inline-flex, inline-grid, inline-table, contents or
    // run-in (a list LI or a row TD that a navigation bar shows in a line). Read as the
    // white-space rules are, so more elements may be named than a browser shows inline.
    bool LaysOutInline() const {
        return inlineUniversal_ || inlineAttributes_ || !inlineNames_.empty();
    }
    // Elements' style attributes are read for their display.
    void ReadDisplayAttributes() { inlineAttributes_ = true; }
    // Whether the element that the opening tag raw starts is laid out inline by the page.
    bool ShowsInline(std::string_view raw) const;

  private:
    void AddSelectors(std::string_view selectors, bool display = false);
    void AddCompound(std::string_view compound, bool display);
    void AddName(char kind, std::string_view name, bool display);
    bool Named(char kind, std::string_view name, bool display = false) const;
    // Whether raw's tag name, class, id or style attribute is named (display: by the display
    // rules, else by the white-space rules).
    bool NamesElement(std::string_view raw, bool display) const;

    // "t" + tag name, "." + class, "#" + id; names in lower case, cut to kMaxName characters.
    std::unordered_set<std::string> names_;
    bool universal_ = false;
    bool styleAttributes_ = false;
    // The same for the elements laid out inline.
    std::unordered_set<std::string> inlineNames_;
    bool inlineUniversal_ = false;
    bool inlineAttributes_ = false;
};

// Whether a declaration block's text (or a style attribute's) makes whitespace significant.
bool DeclaresSignificantWhiteSpace(std::string_view declarations);
// Whether the declaration whose "white-space" stands at position at of text does.
bool DeclarationKeepsWhiteSpace(std::string_view text, std::size_t at);
// Whether a declaration block's text (or a style attribute's) lays its element out inline.
bool DeclaresInlineDisplay(std::string_view declarations);

// The rules of the stylesheets read so far, by path, with the file identity they were read at:
// a tree job reads each sheet once however many pages link it.
struct StylesheetCache {
    struct Sheet {
        std::string identity;
        std::size_t bytes = 0;  // the sheet's size
        WhiteSpaceRules rules;
    };
    std::map<std::string, Sheet> sheets;
};

// The rules of a page: its STYLE elements, its style attributes and the local stylesheets its
// LINK elements name (relative to pageFile's folder; regular files of stored data only, of at
// most kMaxStylesheetBytes, a missing or refused one read as no sheet; remote addresses are
// passed over). Past kMaxLinkedSheets local sheets, or past kMaxLinkedSheetBytes of them in
// all, the sheets left unread count as keeping every element.
WhiteSpaceRules ReadPageWhiteSpace(std::string_view page, const std::string& pageFile,
                                   StylesheetCache& cache);

inline constexpr std::size_t kMaxStylesheetBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxLinkedSheets = 64;                       // per page
inline constexpr std::size_t kMaxLinkedSheetBytes = kMaxStylesheetBytes;  // per page, in all
inline constexpr std::size_t kMaxCachedSheets = 256;

}  // namespace engine
