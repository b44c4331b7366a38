/*
 * Declarations of the between-paragraph sections. Each overrides only the hooks it needs: cloning,
 * spacing, drawing and selection copy, plus layout and width measurement for the text-bearing
 * ones. Copy constructors are private or protected, so copies are made only through CreateClone,
 * and the TSection-based copies also take the target TSectionList. List items set ListKind in
 * their constructors, TOListItem also sets its starting number, and each answers its marker query
 * from its own field.
 */
#pragma once
// The small sections between paragraphs: page break, paragraph and heading spaces, the
// horizontal rule, preformatted lines and the list items.

#include <memory>

#include "htmldoc/text_section.h"

namespace htmldoc {

class TAttributeList;

// Ends the printed page where it stands.
class TPage : public TSectionBase {
  public:
    // Has no fields of its own; only its position matters when printing.
    TPage() = default;
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    int DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x,
                    int y) override;

  private:
    TPage(const TPage& source) = default;
};

// A blank gap after a paragraph, 14 pixels at base size 12 and scaled with the base size.
class TParagraphSpace : public TSectionBase {
  public:
    TParagraphSpace() = default;
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    void CopySelectionText() override;
    void RecalcSpacing() override;

  private:
    TParagraphSpace(const TParagraphSpace& source) = default;
};

// The gap around a heading, taken from a per-level table scaled with the base size.
class THeadingSpace : public TSectionBase {
  public:
    explicit THeadingSpace(int level) : Level(level) {}
    // A level outside 0..6 falls back to the gap of level 0.
    int Level;  // 0..6
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    void CopySelectionText() override;
    void RecalcSpacing() override;

  private:
    THeadingSpace(const THeadingSpace& source) = default;
};

// A horizontal rule configured from HR attributes, whose constructor reads ALIGN, WIDTH, SIZE,
// COLOR and NOSHADE.
class THorzLine : public TSectionBase {
  public:
    explicit THorzLine(const TAttributeList& attributes);
    // SIZE values 1..20 replace this default; others are ignored.
    int Thickness = 2;
    int Width = -1;  // -1: none given; pixels, or percent with Percent
    bool Percent = false;
    int Align = 2;  // 1 left, 2 centre, 3 right
    bool NoShade = false;
    // Set by the COLOR parse; when true the rule is filled flat with RuleColor and NOSHADE has no
    // effect.
    bool HasColor = false;
    Color RuleColor = 0;

    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    void CopySelectionText() override;
    void RecalcSpacing() override;
    int DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x,
                    int y) override;

  private:
    THorzLine(const THorzLine& source) = default;
};

// One line of preformatted text: never broken, its text kept as written.
class TPreFormated : public TSection {
  public:
    TPreFormated(int level, const TMyFont& font, TextStyleState& style, Canvas& screen)
        : TSection(level, font, nullptr, 1, style, screen) {}
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    void AppendText(std::string_view text) override;
    int ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                      int& pos) override;
    void MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) override;
    void PrepareForCell() override;
    // Always reports true for preformatted text.
    bool ClipsText() const override { return true; }

  protected:
    // A limit no line reaches in practice, so preformatted lines are never broken.
    int LineWidth(int, int) const override { return 32000; }
    TPreFormated(const TPreFormated& source, TSectionList& root) : TSection(source, root) {}
};

// A bulleted list item; its constructor sets the bullet kind.
class TUListItem : public TSection {
  public:
    TUListItem(int level, const TMyFont& font, const TUrlTarget* link, TextStyleState& style,
               Canvas& screen)
        : TSection(level, font, link, 1, style, screen) {
        ListKind = lkBullet;
    }
    bool Plain = false;  // UL PLAIN: no bullet
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    // True for PLAIN lists, whose items show no bullet.
    bool Unmarked() const override { return Plain; }

  protected:
    TUListItem(const TUListItem& source, TSectionList& root)
        : TSection(source, root), Plain(source.Plain) {}
};

// A definition-list item: it reuses the bulleted item, including Plain, and only changes ListKind.
class TDListItem : public TUListItem {
  public:
    TDListItem(int level, const TMyFont& font, const TUrlTarget* link, TextStyleState& style,
               Canvas& screen)
        : TUListItem(level, font, link, style, screen) {
        ListKind = lkDefinition;
    }
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;

  private:
    TDListItem(const TDListItem& source, TSectionList& root) : TUListItem(source, root) {}
};

class TOListItem : public TSection {
  public:
    TOListItem(int level, int number, char numbering, const TMyFont& font, const TUrlTarget* link,
               TextStyleState& style, Canvas& screen)
        : TSection(level, font, link, 1, style, screen, true), Numbering(numbering) {
        ListKind = lkOrdered;
        // The item's number is set at construction; copies keep it through the TSection copy.
        SetListNumber(number);
    }
    char Numbering;  // "1", "a", "A", "i", "I" or another
    std::unique_ptr<TSectionBase> CreateClone(TSectionList& root) const override;
    // Returns the numbering character as given, without checking it against the listed styles.
    char NumberingStyle() const override { return Numbering; }

  private:
    TOListItem(const TOListItem& source, TSectionList& root)
        : TSection(source, root), Numbering(source.Numbering) {}
};

}  // namespace htmldoc
