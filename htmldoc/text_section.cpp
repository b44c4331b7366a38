/*
 * Builds and lays out one section of running text, where each picture or form control stands in
 * the text as a single placeholder character backed by an object at that position. Construction
 * appends text with AppendText and AddText, opens font and link runs with SwitchFont and
 * SwitchLink, and inserts placeholders with InsertImage and InsertFormControl. LayOutLines builds
 * a Layout, then repeatedly asks Fit how many characters fit between the indent edges at y, moves
 * the cut back to a break character, and lets CloseLine record a LineRec with its heights, x and
 * floats. MeasureWidths gives the one-line and the widest-word widths, and LineAt and LineAtY map
 * characters and heights back to lines.
 */
#include "htmldoc/text_section.h"

#include "htmldoc/text_layout.h"

#include <algorithm>
#include <optional>

#include "htmldoc/attributes.h"
#include "htmldoc/form_controls.h"
#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

// Placeholders take their width from their picture or control object, not from the run's font.
bool IsPlaceholder(char c) {
    return c == kImageChar || c == kControlChar;
}

// The points where a line may be cut: a blank or any placeholder.
bool IsBreakChar(char c) {
    return c == ' ' || IsPlaceholder(c);
}

}  // namespace

// ---- construction and text

TSection::TSection(int level, const TMyFont& font, const TUrlTarget* link, int alignment,
                   TextStyleState& style, Canvas& screen, bool withSectionFont) {
    // SubSupState is reset, so the first run of a new section is never sized as a sub- or
    // superscript.
    style.SubSupState = 0;
    // A copy only when the style flags change the font.
    std::optional<TMyFont> held;
    // A copy is made only when the style flags add a style the font lacks; otherwise the caller's
    // font is used as it is.
    if ((font.Style() | style.StyleFlags) != font.Style())
        held.emplace(font).SetStyle(font.Style() | style.StyleFlags);
    const TMyFont& styled = held ? *held : font;
    // The first run starts at 0, so every position of the text has a run.
    FontRuns.emplace_back(styled, 0, screen, link);
    if (withSectionFont) MakeExtras().Font = std::make_unique<TMyFont>(styled);
    ListLevel = level;
    Alignment = static_cast<std::uint8_t>(alignment);
}

// The image list is rebuilt against the new root, and the section font is copied deeply; the
// control vector copies its pointers, so both sections point to the same control objects.
TSection::TSection(const TSection& source, TSectionList& root)
    : TSectionBase(source),
      ListLevel(source.ListLevel),
      TextBuffer(source.TextBuffer),
      FontRuns(source.FontRuns),
      ListKind(source.ListKind),
      Alignment(source.Alignment),
      ClearMode(source.ClearMode) {
    CharCount = source.CharCount;
    if (const Extras* extras = source.extras_.get()) {
        extras_ = std::make_unique<Extras>(Extras{
            TImageObjList(extras->Images, root), extras->Controls,
            extras->Font ? std::make_unique<TMyFont>(*extras->Font) : nullptr, extras->Number});
    }
}

const TImageObjList TSection::kNoImages;
const std::vector<TFormControlObj*> TSection::kNoControls;

TSection::~TSection() = default;

std::unique_ptr<TSectionBase> TSection::CreateClone(TSectionList& root) const {
    return std::unique_ptr<TSectionBase>(new TSection(*this, root));
}

// Once Length() is past kMaxSectionText, further text is ignored; one append may still cross the
// limit. A leading blank is dropped after an empty buffer, a trailing blank, or nothing but
// floating pictures. For example, "ab" then " c" gives "ab c", but "ab " then " c" gives "ab c"
// with a single blank.
void TSection::AppendText(std::string_view text) {
    if (text.empty() || Length() > kMaxSectionText) return;
    if (text.front() == ' ') {
        bool drop = TextBuffer.empty() || TextBuffer.back() == ' ';
        if (!drop) {
            // A section of nothing but floating pictures takes no leading blank either.
            drop = true;
            // drop stays true only while every character so far is a picture placeholder whose
            // picture floats; any text, control or inline picture ends the loop with false.
            for (int i = 0; i < Length() && drop; ++i) {
                const TImageObj* image = TextBuffer[static_cast<std::size_t>(i)] == kImageChar
                                             ? ImageObjects().FindImage(i)
                                             : nullptr;
                drop = image && image->Floats();
            }
        }
        if (drop) text.remove_prefix(1);
    }
    AddText(text);
}

void TSection::AddText(std::string_view text) {
    // When the append would reallocate, a pooled buffer from the root list is used if it has more
    // capacity. Whichever of the two buffers is not kept goes back to the pool.
    if (TextBuffer.size() + text.size() > TextBuffer.capacity() && RootList) {
        std::string buffer = RootList->TakeTextBuffer();
        if (buffer.capacity() > TextBuffer.capacity()) {
            buffer.assign(TextBuffer);
            TextBuffer.swap(buffer);
        }
        RootList->GiveBackTextBuffer(std::move(buffer));
    }
    TextBuffer.append(text);
    // CharCount is kept equal to the text's length after every append.
    CharCount = Length();
}

// A roomy pooled buffer is returned to the pool for a fresh copy of the text. For example, size 80
// with capacity 200 is copied (200 > 90), while capacity 88 is kept.
void TSection::PrepareForCell() {
    // Text held in the string itself, or with little room to spare, stays where it is.
    if (!RootList || TextBuffer.capacity() <= std::string().capacity() ||
        TextBuffer.capacity() <= TextBuffer.size() + TextBuffer.size() / 8)
        return;
    std::string own(TextBuffer);
    TextBuffer.swap(own);
    RootList->GiveBackTextBuffer(std::move(own));
}

int TSection::PrepareBreak() {
    // The blank is written over an "X" because AppendText drops a leading blank into an empty
    // buffer. The one character gives the section a line, and so a height.
    if (TextBuffer.empty()) {
        AppendText("X");
        TextBuffer.back() = ' ';
    }
    return Alignment;
}

void TSection::ApplyClear(const TAttributeList& attributes) {
    const TAttribute* clear = attributes.Find(saClear);
    if (!clear) return;
    // Only the first 15 characters are lowercased and compared. "left" gives 1 and "right" gives
    // 2; any other value gives 3, which clears both sides. 0 means no clearing.
    const std::string v = LowerCase1252(std::string_view(clear->Text).substr(0, 15));
    ClearMode = v == "left" ? 1 : v == "right" ? 2 : 3;
}

namespace {

// The builder's font with its style and sub/superscript size: font itself when they change
// nothing (mostly), else a copy made in held.
const TMyFont& StyledFont(const TSectionList& root, const TMyFont& font,
                          const TextStyleState& style, std::optional<TMyFont>& held) {
    // Only states 1 and 2 are scripts; any other value leaves the size alone.
    const bool script = style.SubSupState == 1 || style.SubSupState == 2;
    // The returned reference may point into held, so held must outlive its use by the caller.
    if (!script && (font.Style() | style.StyleFlags) == font.Style()) return font;
    TMyFont& styled = held.emplace(font);
    styled.SetStyle(styled.Style() | style.StyleFlags);
    if (script) styled.SetHtmlSize(root.Defaults, SubSuperscriptSize(styled.HtmlSize));
    return styled;
}

}  // namespace

// A last run that holds no characters yet is restyled in place instead of leaving an empty run.
// Otherwise a new run opens at the end of the text, built from the previous run.
void TSection::SwitchFont(TSectionList& root, const TMyFont& font, const TextStyleState& style) {
    std::optional<TMyFont> held;
    const TMyFont& styled = StyledFont(root, font, style, held);
    TFontObj* run = &FontRuns.back();
    if (run->RunStart == Length())
        run->SetFont(styled);
    else
        run = &FontRuns.emplace_back(styled, Length(), root.ScreenCanvas(), FontRuns.back());
    // The script state goes on whichever run now ends the section.
    run->Script = static_cast<std::uint8_t>(style.SubSupState);
}

void TSection::SwitchLink(int kind, TSectionList& root, const TUrlTarget* link, const TMyFont& font,
                          const TextStyleState& style) {
    // The font and the link are set at once: the run never takes the style in between.
    std::optional<TMyFont> held;
    const TMyFont& styled = StyledFont(root, font, style, held);
    // Only an href sets a link; any other kind opens a run with no link target.
    const TUrlTarget* target = kind == saHref ? link : nullptr;
    TFontObj* run = &FontRuns.back();
    if (run->RunStart == Length())
        run->SetFontAndLink(styled, target);
    else
        run = &FontRuns.emplace_back(styled, Length(), root.ScreenCanvas(), target);
    run->Script = static_cast<std::uint8_t>(style.SubSupState);
}

TImageObj& TSection::InsertImage(const TAttributeList& attributes, TCell* cell) {
    // The image's position is taken before its placeholder is appended, so Pos indexes that
    // placeholder. Positions only grow as text is appended.
    auto image = std::make_unique<TImageObj>(Length(), attributes);
    image->HoldingCell = cell;
    TImageObj* added = MakeExtras().Images.Add(std::move(image));
    AppendText(std::string_view(&kImageChar, 1));
    return *added;
}

TFormControlObj& TSection::InsertFormControl(int symbol, TSectionList& root, ThtmlForm& form,
                                             const TAttributeList& attributes, TCell* cell) {
    // Image-kind controls become pictures that point back at the control. Hidden controls get no
    // placeholder and take no width. Others get a placeholder only while the text is within the
    // limit. The control is returned in every case.
    const FormControlKind kind = ControlKindFor(symbol, attributes);
    TFormControlObj& control = MakeFormControl(kind, root, form, attributes, Length());
    control.OwnerCell = cell;
    if (kind == FormControlKind::Image) {
        InsertImage(attributes, cell).ImageControl = &control;
    } else if (kind != FormControlKind::Hidden && Length() <= kMaxSectionText) {
        MakeExtras().Controls.push_back(&control);
        AppendText(std::string_view(&kControlChar, 1));
    }
    return control;
}

// ---- lookups

const TFontObj& TSection::RunAtChar(int position) const {
    // The run index that RunAt fills is not used here.
    int index = 0;
    return *FontRuns.RunAt(position, index);
}

// Binary search by TextPos, which depends on the controls being in text order; returns null when
// no control sits at that position.
TFormControlObj* TSection::ControlAt(int position) const {
    const auto& controls = Controls();
    auto it = std::lower_bound(controls.begin(), controls.end(), position,
                               [](const TFormControlObj* c, int p) { return c->TextPos < p; });
    return it != controls.end() && (*it)->TextPos == position ? *it : nullptr;
}

// 9999 when no control lies ahead, so the min in Fit picks another bound. For example, with
// controls at 5 and 12 and position 7, the result is 5.
int TSection::DistanceToNextControl(int position) const {
    const auto& controls = Controls();
    auto it = std::lower_bound(controls.begin(), controls.end(), position,
                               [](const TFormControlObj* c, int p) { return c->TextPos < p; });
    return it == controls.end() ? 9999 : (*it)->TextPos - position;
}

int TSection::LineAt(int charIndex) const {
    auto it = std::upper_bound(LineRecords.begin(), LineRecords.end(), charIndex,
                               [](int i, const LineRec& l) { return i < l.LineStart; });
    if (it == LineRecords.begin()) return -1;
    --it;
    // Empty lines (a BR CLEAR clearance) hold nothing.
    while (it->LineChars == 0) {
        if (it == LineRecords.begin()) return -1;
        --it;
    }
    if (charIndex >= it->LineStart + it->LineChars) return -1;
    return static_cast<int>(it - LineRecords.begin());
}

int TSection::LineAtY(int y) const {
    // y is measured from the section's top. A non-empty record list starts at Top 0, so for y >= 0
    // upper_bound never returns begin, and the decrement below stays valid.
    if (LineRecords.empty() || y < 0) return -1;
    auto it = std::upper_bound(LineRecords.begin(), LineRecords.end(), y,
                               [](int v, const LineRec& l) { return v < l.Top; });
    --it;
    // A y below the last line's full height is outside every line.
    if (y >= it->Top + it->FullHeight()) return -1;
    return static_cast<int>(it - LineRecords.begin());
}

// ---- measuring

// The characters left in the run at position p from there; runIndex is the run at or before
// an earlier position and moves on to the run at p (the walks of a line only go forward, so
// the runs are not searched again for every piece).
int TSection::RunLengthFrom(int p, int& runIndex) const {
    // For example, with runs at 0, 5 and 9 and length 12, p 6 moves runIndex from 0 to 1 and
    // returns 3, and p 10 moves it to 2 and returns 2.
    const int runs = static_cast<int>(FontRuns.size());
    while (runIndex + 1 < runs && FontRuns[static_cast<std::size_t>(runIndex + 1)].RunStart <= p)
        ++runIndex;
    return runIndex + 1 < runs ? FontRuns[static_cast<std::size_t>(runIndex + 1)].RunStart - p
                               : Length() - p;
}

int TSection::CountFitting(Canvas& canvas, int width, int start, int max) {
    // No prefix sums and no indents here: widths come from each run's Sum, and floating pictures
    // are neither placed nor deferred.
    Layout l(*this, canvas, false);
    int floatHeight = 0;
    std::vector<TImageObj*> deferred;
    return Fit(l, width, start, max, nullptr, 0, floatHeight, deferred);
}

int TSection::Fit(Layout& l, int width, int start, int max, IndentManager* indents, int y,
                  int& floatHeight, std::vector<TImageObj*>& deferred) {
    // Counts the characters from start that fit in width, piece by piece: a picture, a control, or
    // text up to the nearest run end, picture or control. It returns max once max characters are
    // taken.
    if (TextOnly() && !l.prefix.empty()) {
        // Text only, its widths summed: the characters that fit, in one search.
        if (start >= Length()) return 0;
        // A max of 0 or below comes back unchanged.
        if (max <= 0) return max;
        return std::min(max, l.Fit(*this, start, std::min(max, Length() - start), width, 0));
    }
    int w = 0;
    int c = 0;
    bool firstOnLine = true;
    const int len = Length();
    int runIndex = 0;
    // Positions runIndex at the run of start, so RunLengthFrom only has to walk forward.
    FontRuns.RunAt(start, runIndex);
    while (true) {
        const int p = start + c;
        if (p >= len) return c;
        const int r = RunLengthFrom(p, runIndex);
        const int i = ImageObjects().DistanceToNextImage(p);
        const int k = DistanceToNextControl(p);
        int step = 1;
        bool text = false;
        int m = 0;
        if (i == 0) {
            TImageObj* image = ImageObjects().FindImage(p);
            // An inline picture adds its width. A float met first on the line is placed at y and
            // counted with HSpace. A later float is deferred to CloseLine, so it goes below the
            // line once the line's height is known. With no indents, floats take no width.
            if (!image->Floats()) {
                w += image->TakenWidth;
                firstOnLine = false;
            } else if (indents && firstOnLine) {
                // A float that did not fit at the end of the previous line was placed there.
                if (l.Place(*indents, y, image)) {
                    w += image->TakenWidth + image->HSpace;
                    floatHeight = std::max(floatHeight, image->TakenHeight);
                }
            } else if (indents) {
                deferred.push_back(image);
            }
            // A picture or control that overflows ends the line before itself; LayOutLines still
            // takes at least one character.
            if (w > width) return c;
        } else if (k == 0) {
            w += ControlAt(p)->Width();
            firstOnLine = false;
            if (w > width) return c;
        } else {
            text = true;
            // Text runs up to the nearest run end, picture or control, and Fit finds how many of
            // those characters fit in the room left.
            m = std::min({r, i, k});
            step = l.Fit(*this, p, m, width - w, runIndex);
        }
        if (c + step >= max) return max;
        c += step;
        if (text) {
            // A partly fitting text piece means the line is full; a whole piece adds its width and
            // the walk goes on.
            if (step < m) return c;
            w += l.Text(*this, p, m, runIndex);
            firstOnLine = false;
        }
    }
}

int TSection::RunWidth(Canvas& canvas, int start, int n, bool dropTrailingBlanks) {
    Layout l(*this, canvas, false);
    return RunWidthIn(l, start, n, dropTrailingBlanks);
}

int TSection::RunWidthIn(const Layout& l, int start, int n, bool dropTrailingBlanks) const {
    // Trailing blanks are dropped, but one character always stays. For example, "ab  " with n 4
    // measures 2 characters.
    if (dropTrailingBlanks)
        while (n > 1 && TextBuffer[static_cast<std::size_t>(start + n - 1)] == ' ')
            --n;
    const int end = std::min(start + n, Length());
    if (TextOnly() && !l.prefix.empty())  // text only, its widths summed
        return start < end ? l.Text(*this, start, end - start, 0) : 0;
    int w = 0;
    int runIndex = 0;
    FontRuns.RunAt(start, runIndex);
    for (int p = start; p < end;) {
        const int i = ImageObjects().DistanceToNextImage(p);
        const int k = DistanceToNextControl(p);
        if (i == 0) {
            const TImageObj* image = ImageObjects().FindImage(p);
            // Floating pictures add no width to the run; inline ones do.
            if (!image->Floats()) w += image->TakenWidth;
            ++p;
        } else if (k == 0) {
            w += ControlAt(p)->Width();
            ++p;
        } else {
            // Each text piece stops at the next picture, control, run end or range end, so it is
            // measured in one font.
            const int m = std::min({i, k, RunLengthFrom(p, runIndex), end - p});
            w += l.Text(*this, p, m, runIndex);
            p += m;
        }
    }
    return w;
}

// ---- layout

int TSection::ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                            int& pos) {
    return LayOutLines(canvas, y, indents, maxWidth, pos, nullptr);
}

int TSection::LayOutLines(Canvas& canvas, int y, IndentManager& indents, int& maxWidth, int& pos,
                          int* textWidth) {
    // All line state is rebuilt from scratch. The result is ContentHeight, and pos moves past the
    // section's characters.
    TopY = y;
    FirstPos = pos;
    CharCount = Length();
    ContentHeight = 0;
    LineRecords.clear();
    // The list level is applied at y before any edge is read.
    indents.ChangeListLevel(y, ListLevel);

    int clearance = 0;
    if (ClearMode != 0) {
        int left = 0;
        int right = 0;
        indents.ClearancePoints(left, right);
        // For example, a left point of 150 at y 100 gives a clearance of 49. Mode 3 takes the
        // larger of the two sides.
        const int l = std::max(0, left - y - 1);
        const int r = std::max(0, right - y - 1);
        clearance = ClearMode == 1 ? l : ClearMode == 2 ? r : std::max(l, r);
    }
    // An empty section records no lines; its height is only the clearance.
    if (TextBuffer.empty()) {
        PaintHeight = ContentHeight = clearance;
        maxWidth = 0;
        if (textWidth) *textWidth = 0;
        return clearance;
    }

    // Prefix sums are built once, here, and serve every line and width below.
    Layout l(*this, canvas, true);
    LineLeftX = indents.LeftEdgeAt(y);
    maxWidth = indents.CellWidth;
    const int available = indents.RightEdgeAt(y) - LineLeftX;
    // Every picture is sized against the width available at y. maxWidth starts at the cell width
    // and grows to the widest picture or control plus the level indent.
    for (const auto& image : ImageObjects()) {
        image->SizeFor(*RootList, canvas, available, RunAtChar(image->Pos));
        maxWidth = std::max(maxWidth, image->TakenWidth + LevelIndent());
    }
    for (const TFormControlObj* control : Controls())
        if (control->Width() > 0) maxWidth = std::max(maxWidth, control->Width() + LevelIndent());

    // The clearance is recorded as a line with no characters at Top 0, so LineAtY can land on it
    // and LineAt skips it.
    if (clearance > 0) {
        LineRec empty;
        empty.LineStart = 0;
        empty.TextHeight = clearance;
        empty.BandHeight = clearance;
        empty.Top = 0;
        LineRecords.push_back(empty);
        ContentHeight = ExtentSum(ContentHeight, clearance);
        y = ExtentSum(y, clearance);
    }

    const int last = Length() - 1;
    int start = 0;
    std::vector<TImageObj*> deferred;
    while (last - start + 1 > 0) {
        const int remaining = last - start + 1;
        const int left = indents.LeftEdgeAt(y);
        const int right = indents.RightEdgeAt(y);
        const int width = LineWidth(left, right);
        int floatHeight = 0;
        deferred.clear();
        // At least one character per line, so the loop always moves on, even when nothing fits.
        int n = std::max(1, Fit(l, width, start, remaining, &indents, y, floatHeight, deferred));
        auto at = [this](int i) { return TextBuffer[static_cast<std::size_t>(i)]; };
        if (n < remaining) {
            const int lastFit = start + n - 1;
            // After a blank, the blanks that follow join this line, so the next line starts at a
            // non-blank.
            if (at(lastFit) == ' ') {
                while (start + n <= last && at(start + n) == ' ')
                    ++n;
            } else if (!IsPlaceholder(at(start + n))) {
                int j = lastFit;
                while (j > start && !IsBreakChar(at(j)))
                    --j;
                if (j > start) {
                    n = j - start + 1;
                } else {
                    // A word wider than the line stays whole and overflows.
                    while (start + n <= last && !IsBreakChar(at(start + n)))
                        ++n;
                    while (start + n <= last && at(start + n) == ' ')
                        ++n;
                }
            }
        }
        // Only floating pictures placed at y move its edges.
        if (ImageObjects().empty())
            CloseLine(l, start, n, y, indents, floatHeight, deferred, left, right);
        else
            CloseLine(l, start, n, y, indents, floatHeight, deferred, indents.LeftEdgeAt(y),
                      indents.RightEdgeAt(y));
        start += n;
    }
    pos = FirstPos + Length();
    if (textWidth) *textWidth = RunWidthIn(l, 0, Length(), false);

    // A listed section grows to cover nested floats, and PaintHeight also covers floats that hang
    // below the text.
    if (ListLevel > 0) ContentHeight = std::max(ContentHeight, indents.NestedFloatBottom() - TopY);
    PaintHeight = std::max(indents.LowestFloatBottom() - TopY, ContentHeight);
    return ContentHeight;
}

// Records one line: its height from the runs it touches, extra room for pictures and controls, its
// x from the alignment, and the deferred floats below it. y advances past the line.
void TSection::CloseLine(Layout& l, int start, int n, int& y, IndentManager& indents,
                         int floatHeight, std::vector<TImageObj*>& deferred, int x0, int right) {
    LineRec line;
    line.LineStart = start;
    line.LineChars = n;
    line.Top = ContentHeight;
    const int end = start + n;
    bool allPlaceholders = true;
    // A line of nothing but placeholders takes no font height, so its height comes from its
    // objects alone.
    for (int i = start; i < end && allPlaceholders; ++i)
        allPlaceholders = IsPlaceholder(TextBuffer[static_cast<std::size_t>(i)]);
    int d = 0;
    if (!allPlaceholders) {
        // The runs on the line are the run at start and each later run that starts before end. d
        // ends as the descent of the last of these runs.
        const int runIndex = l.RunOfLine(*this, start);
        for (std::size_t r = static_cast<std::size_t>(runIndex);
             r < FontRuns.size() &&
             (r == static_cast<std::size_t>(runIndex) || FontRuns[r].RunStart < end);
             ++r) {
            const FontMetrics& m = l.runs[r]->Metrics;
            line.TextHeight = std::max(line.TextHeight, m.height + m.externalLeading);
            line.LineDescent = std::max(line.LineDescent, m.descent);
            d = m.descent;
        }
    }
    const int th = line.TextHeight;
    int above = 0;
    int below = 0;
    const TImageObjList& images = ImageObjects();
    auto it = std::lower_bound(images.begin(), images.end(), start,
                               [](const auto& image, int p) { return image->Pos < p; });
    for (; it != images.end() && (*it)->Pos < end; ++it) {
        const TImageObj& image = **it;
        const int h = image.TakenHeight;
        // Top places the picture from the line's top, so the overflow goes below. Middle splits
        // it: h 30 and th 16 give 7 below and 7 above. Bottom rests on the baseline: with d 4 that
        // gives 30 - 12 = 18 above. Other placements add nothing.
        switch (image.Placement) {
            case ipTop:
                below = std::max(below, h - th);
                break;
            case ipMiddle: {
                const int t = (h - th) / 2;
                below = std::max(below, t);
                above = std::max(above, h - th - t);
                break;
            }
            case ipBottom:
                above = std::max(above, h - (th - d));
                break;
            default:
                break;
        }
    }
    const auto& controls = Controls();
    auto ct = std::lower_bound(controls.begin(), controls.end(), start,
                               [](const TFormControlObj* c, int p) { return c->TextPos < p; });
    for (; ct != controls.end() && (*ct)->TextPos < end; ++ct) {
        TFormControlObj& control = **ct;
        const int h = control.Height();
        // Baseline-aligned controls sit on the baseline; others sit on the line's bottom. DocY is
        // the line's y before it advances.
        above = std::max(above, control.BaselineAligned ? h - (th - d) : h - th);
        control.DocY = y;
    }

    // Aligns the width without trailing blanks. With x0 10, right 210 and w 100, centering (2)
    // gives 60 and right alignment (3) gives 109. The result is never left of x0.
    const int w = RunWidthIn(l, start, n, true);
    if (Alignment == 2)
        line.LineX = std::max(x0, (right + x0 - w) / 2);
    else if (Alignment == 3)
        line.LineX = std::max(x0, right - w - 1);
    else
        line.LineX = x0;

    line.SpaceAbove = above;
    line.SpaceBelow = below;
    const int full = above + th + below;
    ContentHeight = ExtentSum(ContentHeight, full);
    y = ExtentSum(y, full);
    // The band also covers the floats placed at the start of the line.
    line.BandHeight = std::max(full, floatHeight);
    for (TImageObj* image : deferred) {
        // A picture after the line's end comes again on the next line; only those on this
        // line are placed, so each float gets one box per layout.
        if (image->Pos >= end || !l.Place(indents, y, image)) continue;
        line.BandHeight = std::max(line.BandHeight, image->TakenHeight + full);
    }
    deferred.clear();
    LineRecords.push_back(line);
}

std::size_t TSection::HeldBytes() const {
    // An estimate: each heap block counts its size plus kBlock. Text held in the string itself and
    // line vectors of capacity 0 or 1 add nothing.
    constexpr std::size_t kBlock = 32;  // what the heap adds to a block, on average
    std::size_t bytes = sizeof(TSection) + kBlock + FontRuns.size() * sizeof(TFontObj) + kBlock;
    if (TextBuffer.capacity() > std::string().capacity()) bytes += TextBuffer.capacity() + kBlock;
    if (LineRecords.capacity() > 1) bytes += LineRecords.capacity() * sizeof(LineRec) + kBlock;
    if (extras_)
        bytes += sizeof(Extras) + extras_->Images.size() * (sizeof(TImageObj) + kBlock) +
                 extras_->Controls.capacity() * sizeof(TFormControlObj*) + kBlock;
    return bytes;
}

// Bytes of the strings held by pictures and links. Runs next to each other that share one link
// object count it once; the same link met again after a different one is counted again.
std::size_t TSection::KeptTextBytes() const {
    std::size_t bytes = 0;
    for (const auto& image : ImageObjects())
        bytes += HeldStringBytes(image->Source) + HeldStringBytes(image->Alt) +
                 HeldStringBytes(image->MapName);
    // The runs of one link share its URL and target; each link of the section holds its own.
    const TUrlTarget* counted = nullptr;
    for (const TFontObj& run : FontRuns) {
        const TUrlTarget& link = run.LinkTarget();
        if (&link == counted) continue;
        counted = &link;
        bytes += HeldStringBytes(link.Url) + HeldStringBytes(link.Target);
    }
    return bytes;
}

int TSection::SizePicturesForWidths(Canvas& canvas, int& widest) {
    // Pictures are sized with no width available, and percentage-wide ones are skipped. Floats add
    // up with their HSpace, while widest gets the widest inline picture.
    int floatSum = 0;
    widest = 0;
    for (const auto& image : ImageObjects()) {
        image->SizeFor(*RootList, canvas, 0, RunAtChar(image->Pos));
        if (image->WidthInPercent) continue;
        if (image->Floats())
            floatSum = ExtentSum(floatSum, image->TakenWidth + image->HSpace);
        else
            widest = std::max(widest, image->TakenWidth);
    }
    return floatSum;
}

// maxWidth is the whole text on one line plus the floats and the level indent. minWidth is the
// widest word or inline picture plus the same. Words split at blanks and picture placeholders
// only, so a control stays part of its word.
void TSection::MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) {
    minWidth = 0;
    maxWidth = 0;
    if (TextBuffer.empty()) return;
    const int floatSum = SizePicturesForWidths(canvas, minWidth);
    const Layout l(*this, canvas, true);
    maxWidth = ExtentSum(ExtentSum(floatSum, RunWidthIn(l, 0, Length(), false)), LevelIndent());
    const int len = Length();
    int p = 0;
    while (p < len) {
        while (p < len && (TextBuffer[static_cast<std::size_t>(p)] == ' ' ||
                           TextBuffer[static_cast<std::size_t>(p)] == kImageChar))
            ++p;
        const int wordStart = p;
        while (p < len && TextBuffer[static_cast<std::size_t>(p)] != ' ' &&
               TextBuffer[static_cast<std::size_t>(p)] != kImageChar)
            ++p;
        if (p > wordStart)
            minWidth = std::max(minWidth, RunWidthIn(l, wordStart, p - wordStart, false));
    }
    minWidth = ExtentSum(minWidth, ExtentSum(floatSum, LevelIndent()));
}

void TSection::RefreshFonts() {
    // Defaults are reapplied only when the section has a root list; the spacing is recalculated in
    // every case.
    if (RootList) {
        FontRuns.ApplyDefaults(RootList->Defaults);
        if (extras_ && extras_->Font)
            extras_->Font->ApplyDefaults(RootList->Defaults, RootList->Defaults.DefaultTextColor);
    }
    RecalcSpacing();
}

}  // namespace htmldoc
