/*
 * Sections that sit between paragraphs. A page break, when printing, pulls the page's end
 * (ClipBottom) up to where it stands. Paragraph spaces, heading spaces and horizontal rules take a
 * height that scales with the document's base font size, and each adds an empty line to copied
 * text. A preformatted section never wraps and reports its whole width. Every CreateClone goes
 * through the class's non-public copy constructor; the text sections also pass the target section
 * list. RecalcSpacing sets ContentHeight, and the rule's DrawSection reads that height back to
 * centre the line.
 */
#include "htmldoc/simple_sections.h"

#include <algorithm>

#include "htmldoc/attributes.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

// Without a root list the base size is taken as 12, the size at which the spacing numbers below
// are unscaled.
int BaseSize(const TSectionBase& s) {
    return s.RootList ? s.RootList->Defaults.BaseFontSize : 12;
}

// Used while copying a selection: it writes an empty line to the root's text sink, and does
// nothing when there is no root or no sink.
void AddLineEnd(TSectionList* root) {
    if (root && root->TextSink) AddLine(*root->TextSink, "");
}

}  // namespace

// ---- page break

std::unique_ptr<TSectionBase> TPage::CreateClone(TSectionList&) const {
    return std::unique_ptr<TSectionBase>(new TPage(*this));
}

// The base section draws first and its result is returned unchanged; only the printed page's end
// may move.
int TPage::DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x, int y) {
    const int bottom = TSectionBase::DrawSection(canvas, clip, indents, x, y);
    TSectionList& root = *RootList;
    const int onPage = y - root.ViewTop;
    // A break within 5 pixels of the clip top is ignored, so a page never ends right where it
    // starts. ClipBottom only ever moves up, never down.
    if (root.PrintMode && onPage > clip.top + 5 && onPage < clip.bottom && y < root.ClipBottom)
        root.ClipBottom = y;
    return bottom;
}

// ---- spaces

std::unique_ptr<TSectionBase> TParagraphSpace::CreateClone(TSectionList&) const {
    return std::unique_ptr<TSectionBase>(new TParagraphSpace(*this));
}

void TParagraphSpace::CopySelectionText() {
    AddLineEnd(RootList);
}

void TParagraphSpace::RecalcSpacing() {
    // 14 pixels at base size 12, scaled by base/12: a base size of 24 gives 28.
    ContentHeight = MulDiv(14, BaseSize(*this), 12);
}

std::unique_ptr<TSectionBase> THeadingSpace::CreateClone(TSectionList&) const {
    return std::unique_ptr<TSectionBase>(new THeadingSpace(*this));
}

void THeadingSpace::CopySelectionText() {
    AddLineEnd(RootList);
}

void THeadingSpace::RecalcSpacing() {
    // Indexed by Level. A level outside 0..6 gets 8, the same as level 0. Level 2 at base size 24
    // gives 12 * 24 / 12 = 24.
    static const int kSpace[] = {8, 16, 12, 10, 8, 6, 4};
    const int n = Level >= 0 && Level <= 6 ? kSpace[Level] : 8;
    ContentHeight = MulDiv(n, BaseSize(*this), 12);
}

// ---- horizontal rule

THorzLine::THorzLine(const TAttributeList& attributes) {
    // Later attributes overwrite earlier ones. An attribute that fails its check leaves the
    // field's default (centred, no width, thickness 2), except COLOR, whose failed parse clears
    // HasColor.
    for (const TAttribute& a : attributes) {
        switch (a.Code) {
            case saAlign: {
                const std::string v = LowerCase1252(a.Text);
                // Only "left" and "right" change the alignment; any other value keeps centre (2).
                if (v == "left")
                    Align = 1;
                else if (v == "right")
                    Align = 3;
                break;
            }
            case saWidth:
                if (a.Number > 0) {
                    // Without '%' the number is in pixels, capped at 32767. With '%' a value over
                    // 100 sets Percent but leaves Width at -1, so no width applies.
                    if (a.Text.find('%') == std::string::npos) {
                        Width = std::min(a.Number, 32767);
                    } else {
                        Percent = true;
                        if (a.Number <= 100) Width = a.Number;
                    }
                }
                break;
            case saSize:
                if (a.Number >= 1 && a.Number <= 20) Thickness = a.Number;
                break;
            case saColor:
                // HasColor takes the parse result, so an unreadable colour draws the shaded rule.
                HasColor = ColorFromString(a.Text, RuleColor);
                break;
            case saNoShade:
                NoShade = true;
                break;
            default:
                break;
        }
    }
}

std::unique_ptr<TSectionBase> THorzLine::CreateClone(TSectionList&) const {
    return std::unique_ptr<TSectionBase>(new THorzLine(*this));
}

void THorzLine::CopySelectionText() {
    AddLineEnd(RootList);
}

void THorzLine::RecalcSpacing() {
    // The rule's thickness is added above its default of 2: at base size 12, thickness 2 gives 20
    // and thickness 10 gives 28.
    ContentHeight = MulDiv(20, BaseSize(*this), 12) + Thickness - 2;
}

int THorzLine::DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x, int y) {
    const int bottom = TSectionBase::DrawSection(canvas, clip, indents, x, y);
    TSectionList& root = *RootList;
    // Nothing is drawn when the rule lies wholly outside the clip, or, when printing, at or below
    // the page's end.
    if (y - root.ViewTop + ContentHeight < clip.top || y - root.ViewTop >= clip.bottom ||
        (root.PrintMode && y >= root.ClipBottom))
        return bottom;
    // Centres the line in its height: ContentHeight 20 and thickness 2 put it 9 pixels down.
    const int top = y + (ContentHeight - Thickness) / 2 - root.ViewTop;
    const int left = indents.LeftEdgeAt(y);
    const int right = indents.RightEdgeAt(y);
    // With no width the rule spans the indents less 10 pixels on each side.
    int x1 = left + 10;
    int x2 = right - 10;
    if (Width > 0) {
        const int w = Percent ? MulDiv(right - left, Width, 100) : Width;
        // Example: between edges 600 apart, a width of 50% gives 300. Centred, it starts at left +
        // 150.
        x1 = Align == 1 ? left : Align == 3 ? right - w : left + (right - left - w) / 2;
        x2 = x1 + w;
    }
    if (HasColor) {
        canvas.fillRect({x1, top, x2, top + Thickness}, RuleColor | kPaletteRelativeFlag);
        return bottom;
    }
    Color shadow = SysColor(SystemColor::ButtonShadow);
    Color light = LightEdgeColor(canvas, root.PrintMode, root.BackgroundColor);
    // Both colours become 0 for NOSHADE, or when printing to a monochrome device, so the edges
    // draw flat.
    if (NoShade || (root.PrintMode && canvas.deviceInfo().monochrome)) shadow = light = 0;
    DrawEdges(canvas, x1, top, x2 - 1, top + Thickness - 1, shadow, light, 1);
    return bottom;
}

// ---- preformatted text

std::unique_ptr<TSectionBase> TPreFormated::CreateClone(TSectionList& root) const {
    return std::unique_ptr<TSectionBase>(new TPreFormated(*this, root));
}

void TPreFormated::AppendText(std::string_view text) {
    // The limit is checked before adding, so the last append can carry the text past
    // kMaxSectionText; after that, text is dropped.
    if (Length() > kMaxSectionText) return;
    AddText(text);
}

void TPreFormated::PrepareForCell() {
    // An empty buffer gets one space, so TSection::PrepareForCell never sees empty text.
    if (TextBuffer.empty()) AppendText(" ");
    TSection::PrepareForCell();
}

int TPreFormated::ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                                int& pos) {
    // The widest line is the text's width (MeasureWidths), summed while laying it out.
    int width = 0;
    // maxWidth is overwritten below with the widest laid-out line plus the level indent, whatever
    // LayOutLines left in it.
    const int h = LayOutLines(canvas, y, indents, maxWidth, pos, &width);
    maxWidth = width + LevelIndent();
    return h;
}

void TPreFormated::MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) {
    // A preformatted line is never broken, so it needs its whole width, its pictures (sized
    // first, as the layout sizes them) and controls included: a cell holding it grows to show
    // it.
    int widest = 0;
    const int floatSum = SizePicturesForWidths(canvas, widest);
    maxWidth = ExtentSum(ExtentSum(floatSum, RunWidth(canvas, 0, Length(), false)), LevelIndent());
    // The text cannot break, so its narrowest width is its full width.
    minWidth = maxWidth;
}

// ---- list items

std::unique_ptr<TSectionBase> TUListItem::CreateClone(TSectionList& root) const {
    // The list items are copied with their section state through the constructor that takes the
    // target list.
    return std::unique_ptr<TSectionBase>(new TUListItem(*this, root));
}

std::unique_ptr<TSectionBase> TDListItem::CreateClone(TSectionList& root) const {
    return std::unique_ptr<TSectionBase>(new TDListItem(*this, root));
}

std::unique_ptr<TSectionBase> TOListItem::CreateClone(TSectionList& root) const {
    return std::unique_ptr<TSectionBase>(new TOListItem(*this, root));
}

}  // namespace htmldoc
