#pragma once
// Fonts and font runs of section text. A font keeps its size relative to the document's default
// size (HtmlSize, points at a default size of 12), so a change of the viewer's default font,
// size, colours or character set re-applies to the whole document without parsing it again.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "htmldoc/canvas.h"
#include "htmldoc/color.h"
#include "htmldoc/url_target.h"

namespace htmldoc {

// The document-wide font settings the fonts follow (held by the document root).
struct FontDefaults {
    int BaseFontSize = 12;
    std::string DefaultFontName = "Times New Roman";
    std::string DefaultFixedFontName = "Courier New";
    std::uint8_t DefaultCharset = 0;
    Color DefaultTextColor = 0;            // black
    Color DefaultLinkColor = 0x00FF0000u;  // blue
};

// The HtmlSize of a subscript or superscript run: three quarters of the size, rounded.
int SubSuperscriptSize(int htmlSize);

enum FontStyleFlags : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

class TMyFont {
  public:
    TMyFont() = default;
    TMyFont(const TMyFont&) = default;  // everything, as Assign
    TMyFont& operator=(const TMyFont&) = default;
    TMyFont(TMyFont&&) noexcept = default;
    TMyFont& operator=(TMyFont&&) noexcept = default;

    int HtmlSize = 12;            // points at a default size of 12
    bool UsesFixedPitch = false;  // follows the fixed-pitch default font

    const std::string& Name() const { return spec_.family; }
    int Size() const { return spec_.pointSize; }
    unsigned Style() const {
        return (spec_.bold ? fsBold : 0u) | (spec_.italic ? fsItalic : 0u) |
               (spec_.underline ? fsUnderline : 0u) | (spec_.strikeOut ? fsStrikeOut : 0u);
    }
    Color FontColor() const { return color_; }
    std::uint8_t Charset() const { return spec_.charset; }
    const FontSpec& Desc() const { return spec_; }

    void SetName(std::string name);
    void SetSize(int points);
    void SetStyle(unsigned style) {
        spec_.bold = (style & fsBold) != 0;
        spec_.italic = (style & fsItalic) != 0;
        spec_.underline = (style & fsUnderline) != 0;
        spec_.strikeOut = (style & fsStrikeOut) != 0;
    }
    void SetColor(Color c);
    void SetCharset(std::uint8_t charset);

    // HtmlSize := size; point size := BaseFontSize x size / 12, rounded.
    void SetHtmlSize(const FontDefaults& root, int size);
    // Name, character set and size from the document defaults; colour := colour, palette-relative.
    void ApplyDefaults(const FontDefaults& root, Color color);
    // Everything of other, HtmlSize and UsesFixedPitch included.
    void Assign(const TMyFont& other) { *this = other; }
    bool SameAs(const TMyFont& other) const {
        return HtmlSize == other.HtmlSize && UsesFixedPitch == other.UsesFixedPitch &&
               color_ == other.color_ && spec_.pointSize == other.spec_.pointSize &&
               spec_.bold == other.spec_.bold && spec_.italic == other.spec_.italic &&
               spec_ == other.spec_;
    }

  private:
    FontSpec spec_{"Times New Roman", 12};
    Color color_ = 0;
};

// The font and link of font runs, with the screen canvas their metrics are read on. Runs in the
// same font and link share one (a document has a run or more per paragraph and few fonts).
struct RunStyle {
    TMyFont Font;
    std::shared_ptr<const TUrlTarget> Link;  // none without a link
    Canvas* Screen = nullptr;                // none in a print copy
    FontMetrics Kept;                        // a print copy's metrics, read once
    mutable std::uint32_t References = 0;    // kept by StyleRef
};

// A counted reference to a run style: eight bytes, and no atomic counting (a document lives on
// one thread).
class StyleRef {
  public:
    StyleRef() = default;
    explicit StyleRef(RunStyle style) : style_(new RunStyle(std::move(style))) {
        style_->References = 1;
    }
    StyleRef(const StyleRef& other) : style_(other.style_) {
        if (style_) ++style_->References;
    }
    StyleRef(StyleRef&& other) noexcept : style_(std::exchange(other.style_, nullptr)) {}
    StyleRef& operator=(StyleRef other) noexcept {
        std::swap(style_, other.style_);
        return *this;
    }
    ~StyleRef() {
        if (style_ && --style_->References == 0) delete style_;
    }
    const RunStyle* operator->() const { return style_; }
    const RunStyle* get() const { return style_; }

  private:
    RunStyle* style_ = nullptr;
};

// One font run: from RunStart on, the text of a section is in RunFont and belongs to LinkTarget.
// Its metrics are those of its font on the screen canvas, read when asked for (a document
// changes its fonts many times while it is read and asks for their metrics rarely: the layout
// measures on its own canvas). A font or link is never changed in place: the run takes another
// style, so that the runs of a document share their few fonts.
class TFontObj {
  public:
    TFontObj(const TMyFont& font, int start, Canvas& screen);
    // The same, belonging to link (none when null or empty).
    TFontObj(const TMyFont& font, int start, Canvas& screen, const TUrlTarget* link);
    // A run that follows before: in font, and in before's link when that has a URL.
    TFontObj(const TMyFont& font, int start, Canvas& screen, const TFontObj& before);
    // A print copy: same start, script, font and link; metrics read once, not followed.
    TFontObj(const TFontObj& source);
    TFontObj& operator=(const TFontObj&) = delete;
    // Runs live in their section's list by value (no allocation of their own).
    TFontObj(TFontObj&&) noexcept = default;
    TFontObj& operator=(TFontObj&&) noexcept = default;

    int RunStart = 0;
    std::uint8_t Script = 0;  // 0 normal, 1 subscript, 2 superscript

    const TMyFont& RunFont() const { return style_->Font; }
    void SetFont(const TMyFont& font);

    // The URL and target of the link the run belongs to (an empty Url: no link). Runs without
    // a link hold nothing, and the runs of one link share it.
    const TUrlTarget& LinkTarget() const;
    void SetLinkTarget(const TUrlTarget& link);
    // SetFont and SetLinkTarget at once (link null: none).
    void SetFontAndLink(const TMyFont& font, const TUrlTarget* link);

    int LineHeight() const {
        const FontMetrics m = Metrics();
        return m.height + m.externalLeading;
    }
    int CellHeight() const { return Metrics().height; }  // font height
    // Subtracted from measured widths, half of it from the drawing x.
    int ItalicOverhang() const { return Metrics().overhang; }
    int FontDescent() const { return Metrics().descent; }

    // LineHeight, with descent := FontDescent.
    int LineMetrics(int& descent) const {
        descent = FontDescent();
        return LineHeight();
    }
    int Overhang() const { return ItalicOverhang(); }
    // The link colour for link text, the text colour for everything else.
    void ApplyDefaults(const FontDefaults& root);
    // The run's font on a canvas.
    FontId FontOn(Canvas& canvas) const { return canvas.createFont(RunFont().Desc()); }

  private:
    FontMetrics Metrics() const;
    void Restyle(const TMyFont& font, std::shared_ptr<const TUrlTarget> link, bool newLink = false);
    // A new shared link of link, or none for a null or empty one.
    static std::shared_ptr<const TUrlTarget> NewLink(const TUrlTarget* link);

    StyleRef style_;
};

// The runs of one section, in increasing RunStart, the first at 0. Most sections have one run:
// it is held in the list itself, and only more runs take memory of their own.
class TFontList {
  public:
    TFontList() : many_(nullptr) {}
    TFontList(const TFontList& source);  // a print copy of every run
    TFontList& operator=(const TFontList&) = delete;
    TFontList(TFontList&& other) noexcept : many_(nullptr) { TakeFrom(other); }
    TFontList& operator=(TFontList&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    ~TFontList() { Release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TFontObj* begin() { return Data(); }
    TFontObj* end() { return Data() + size_; }
    const TFontObj* begin() const { return Data(); }
    const TFontObj* end() const { return Data() + size_; }
    TFontObj& operator[](std::size_t i) { return Data()[i]; }
    const TFontObj& operator[](std::size_t i) const { return Data()[i]; }
    TFontObj& front() { return Data()[0]; }
    const TFontObj& front() const { return Data()[0]; }
    TFontObj& back() { return Data()[size_ - 1]; }
    const TFontObj& back() const { return Data()[size_ - 1]; }

    template <class... Args>
    TFontObj& emplace_back(Args&&... args) {
        if (size_ < capacity_)
            return *std::construct_at(Data() + size_++, std::forward<Args>(args)...);
        // The new run is made first: args may refer to a run of the list. A list that needs
        // room for a second run mostly gets more: room for four at once.
        const std::uint32_t capacity = capacity_ == 1 ? 4 : capacity_ * 2;
        TFontObj* fresh = std::allocator<TFontObj>().allocate(capacity);
        try {
            std::construct_at(fresh + size_, std::forward<Args>(args)...);
        } catch (...) {
            std::allocator<TFontObj>().deallocate(fresh, capacity);
            throw;
        }
        MoveTo(fresh, capacity);
        return fresh[size_++];
    }
    TFontObj& Add(TFontObj run) { return emplace_back(std::move(run)); }

    void ApplyDefaults(const FontDefaults& root);
    // The font of the run with the greatest start not above position, and its overhang.
    const TMyFont* FontAt(int position, int& overhang) const;
    // The same run and its index.
    const TFontObj* RunAt(int position, int& index) const;
    // Characters from position to the start of the next run beginning after it; length -
    // position when none does.
    int RunLengthAt(int position, int length) const;

  private:
    TFontObj* Data() { return capacity_ == 1 ? &one_ : many_; }
    const TFontObj* Data() const { return capacity_ == 1 ? &one_ : many_; }
    // Moves the runs to fresh memory for capacity runs.
    void MoveTo(TFontObj* fresh, std::uint32_t capacity);
    void TakeFrom(TFontList& other) noexcept;
    void Release() noexcept;

    union {
        TFontObj one_;    // while capacity_ is 1
        TFontObj* many_;  // else
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

}  // namespace htmldoc
