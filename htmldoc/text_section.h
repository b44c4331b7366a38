#pragma once
// The paragraph: a run of text with font changes, links, inline and floating pictures and form
// controls, broken into lines for a width. Pictures and controls stand in the text as one
// placeholder character each (code 4 and code 2). Lines are output of the layout: every
// layout builds them again, and drawing and hit tests find them by binary search.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/fonts.h"
#include "htmldoc/image_object.h"
#include "htmldoc/section_model.h"

namespace htmldoc {

class TAttributeList;
class TFormControlObj;
class ThtmlForm;

// The builder's current text style, read when a section starts or changes its font.
struct TextStyleState {
    unsigned StyleFlags = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut
    int SubSupState = 0;      // 0 none, 1 subscript, 2 superscript
};

// A paragraph has a line or more of these (40 bytes; the first is held in the section).
struct LineRec {
    int LineStart = 0;  // index of the first character in the section's text
    int SpaceAbove = 0;
    int SpaceBelow = 0;
    int TextHeight = 0;  // tallest font (height + external leading); 0 for objects only
    int BandHeight = 0;  // with the floating pictures started on the line
    int LineChars = 0;
    int LineDescent = 0;
    int LineX = 0;   // x of the first character from the cell's left edge at layout
    int PaintX = 0;  // x of the first character at the last paint
    int Top = 0;     // top of the line's band, relative to the section's top
    int FullHeight() const { return SpaceAbove + TextHeight + SpaceBelow; }
};

// The lines of a section: the first held in the list itself (most paragraphs have one line),
// more in a vector (kept, with its room, for the next layouts). Contiguous in both cases.
class LineList {
  public:
    LineList() : one_() {}
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;
    ~LineList() {
        if (inVector_) std::destroy_at(&many_);
    }

    std::size_t size() const { return inVector_ ? many_.size() : oneCount_; }
    // Lines the list has room for (one when held in the list itself).
    std::size_t capacity() const { return inVector_ ? many_.capacity() : 1; }
    bool empty() const { return size() == 0; }
    LineRec* begin() { return inVector_ ? many_.data() : &one_; }
    LineRec* end() { return begin() + size(); }
    const LineRec* begin() const { return inVector_ ? many_.data() : &one_; }
    const LineRec* end() const { return begin() + size(); }
    LineRec& operator[](std::size_t i) { return begin()[i]; }
    const LineRec& operator[](std::size_t i) const { return begin()[i]; }
    LineRec& back() { return end()[-1]; }

    void clear() {
        if (inVector_)
            many_.clear();
        else
            oneCount_ = 0;
    }
    void push_back(const LineRec& line) {
        if (inVector_) {
            many_.push_back(line);
        } else if (oneCount_ == 0) {
            one_ = line;
            oneCount_ = 1;
        } else {
            const LineRec first = one_;
            const LineRec second = line;  // (line may be the first)
            std::construct_at(&many_);
            inVector_ = true;
            many_.reserve(4);
            many_.push_back(first);
            many_.push_back(second);
        }
    }

  private:
    union {
        LineRec one_;                // while not inVector_
        std::vector<LineRec> many_;  // else
    };
    std::uint8_t oneCount_ = 0;
    bool inVector_ = false;
};

// Section kinds the builder makes (ListKind).
enum ListKinds : int { lkNone = 0, lkOrdered = 1, lkBullet = 2, lkDefinition = 3 };

inline constexpr int kMaxSectionText = 20000;

// The marker of an ordered list item: "C.", "iv.", "12." (at most 7 characters).
std::string ListMarkerText(int number, char style);

class TSection : public TSectionBase {
  public:
    // An empty paragraph at list level, in a copy of font with style's flags, belonging to
    // link when given; alignment 1 left, 2 centre, 3 right. withSectionFont keeps a copy of
    // that font as SectionFont (the numbers of ordered list items are drawn in it; other
    // sections keep none, which saves a font per paragraph).
    TSection(int level, const TMyFont& font, const TUrlTarget* link, int alignment,
             TextStyleState& style, Canvas& screen, bool withSectionFont = false);
    ~TSection() override;

    // (A document holds a section per paragraph, so the fields are packed: the first fills the
    // room the base leaves at its end, the small codes are bytes, and what few paragraphs have
    // is held apart.)
    int ListLevel = 0;
    std::string TextBuffer;  // the characters (no terminating zero is kept)
    TFontList FontRuns;
    LineList LineRecords;
    int LineLeftX = 0;
    std::uint8_t ListKind = lkNone;
    std::uint8_t Alignment = 1;
    std::uint8_t ClearMode = 0;

    int Length() const { return static_cast<int>(TextBuffer.size()); }
    int LevelIndent() const { return ListLevel * kListIndent; }
    // The pictures (in position order), the form controls placed in the text (not owned, in
    // position order), and for ordered list items the number and the font it is drawn in.
    const TImageObjList& ImageObjects() const { return extras_ ? extras_->Images : kNoImages; }
    const std::vector<TFormControlObj*>& Controls() const {
        return extras_ ? extras_->Controls : kNoControls;
    }
    const TMyFont* SectionFont() const { return extras_ ? extras_->Font.get() : nullptr; }
    int ListNumber() const { return extras_ ? extras_->Number : 0; }

    virtual void AppendText(std::string_view text);
    // Ends the text: a section read with the root's text buffer keeps a copy of its own size.
    void PrepareForCell() override;
    // Gives an empty section one blank; returns the alignment (used at BR).
    int PrepareBreak();
    void ApplyClear(const TAttributeList& attributes);
    // Continues the text in a copy of font (with the builder's style and sub/superscript).
    void SwitchFont(TSectionList& root, const TMyFont& font, const TextStyleState& style);
    // SwitchFont, then the link of the last run: link (kind syA) or none (kind syAEnd).
    void SwitchLink(int kind, TSectionList& root, const TUrlTarget* link, const TMyFont& font,
                    const TextStyleState& style);
    TImageObj& InsertImage(const TAttributeList& attributes, TCell* cell);
    // The control for INPUT, SELECT or TEXTAREA (symbol), joined to form; hidden controls are
    // not placed in the text.
    TFormControlObj& InsertFormControl(int symbol, TSectionList& root, ThtmlForm& form,
                                       const TAttributeList& attributes, TCell* cell);

    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    void CopySelectionText() override;
    int ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                      int& pos) override;
    int DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x,
                    int y) override;
    bool UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit) override;
    bool ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY) override;
    int PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit) override;
    int SearchFrom(int position, std::string_view text, bool matchCase) override;
    bool PointOfPosition(Canvas& canvas, int position, int& x, int& y) override;
    bool CharAtPosition(int position, char& ch, TSectionBase*& section) override;
    void RefreshFonts() override;
    void MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) override;
    std::size_t HeldBytes() const override;
    std::size_t KeptTextBytes() const override;

    // Characters from start (at most max) that fit in width (pictures and controls counted,
    // floating pictures not).
    int CountFitting(Canvas& canvas, int width, int start, int max);
    // Width of n characters from start (trailing blanks dropped on request).
    int RunWidth(Canvas& canvas, int start, int n, bool dropTrailingBlanks);
    // The line holding section character index, or -1.
    int LineAt(int charIndex) const;
    // The line whose band holds y (relative to the section's top), or -1.
    int LineAtY(int y) const;

    // List items and preformatted text answer these.
    virtual char NumberingStyle() const { return '1'; }
    virtual bool Unmarked() const { return false; }
    virtual bool ClipsText() const { return false; }

  protected:
    TSection(const TSection& source, TSectionList& root);
    // Appends text; a text that outgrows its string moves to the root's text buffer.
    void AddText(std::string_view text);
    void SetListNumber(int number) { MakeExtras().Number = number; }
    // ComputeLayout; textWidth, when given, receives the width of the whole text (RunWidth
    // of all of it), summed with the layout's own widths.
    int LayOutLines(Canvas& canvas, int y, IndentManager& indents, int& maxWidth, int& pos,
                    int* textWidth);
    // The available width a line is laid out in (preformatted text: 32000).
    virtual int LineWidth(int left, int right) const { return right - left; }
    void DrawListMarker(Canvas& canvas, const LineRec& line, int x, int baseline);
    // Sizes the pictures as a measure of widths does (for a width of 0): answers the room the
    // floating ones take beside the text, and sets widest to the widest of the others. Pictures
    // sized in percent count for neither.
    int SizePicturesForWidths(Canvas& canvas, int& widest);

  private:
    struct Extras {
        TImageObjList Images;
        std::vector<TFormControlObj*> Controls;
        std::unique_ptr<TMyFont> Font;
        int Number = 0;
    };
    static const TImageObjList kNoImages;
    static const std::vector<TFormControlObj*> kNoControls;
    Extras& MakeExtras() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }

    std::unique_ptr<Extras> extras_;
    // No pictures and no controls stand in the text.
    bool TextOnly() const {
        return !extras_ || (extras_->Images.empty() && extras_->Controls.empty());
    }

    struct Layout;
    // Characters from start that fit in width; with indents, floating pictures met first on
    // the line are placed at y and later ones deferred to the line's end.
    int Fit(Layout& l, int width, int start, int max, IndentManager* indents, int y,
            int& floatHeight, std::vector<TImageObj*>& deferred);
    int RunWidthIn(const Layout& l, int start, int n, bool dropTrailingBlanks) const;
    int RunLengthFrom(int p, int& runIndex) const;
    // Ends the line of n characters from start at y, between the edges x0 and right at y.
    void CloseLine(Layout& l, int start, int n, int& y, IndentManager& indents, int floatHeight,
                   std::vector<TImageObj*>& deferred, int x0, int right);
    void DrawLineText(Canvas& canvas, LineRec& line, IndentManager& indents, int x, int y,
                      int selStart, int selEnd);
    TFormControlObj* ControlAt(int position) const;
    int DistanceToNextControl(int position) const;
    const TFontObj& RunAtChar(int position) const;
    bool LinkOfRun(int charIndex, int imageX, int imageY, bool isMap, LinkHit& hit) const;
};

}  // namespace htmldoc
