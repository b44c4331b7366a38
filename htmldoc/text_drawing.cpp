// Drawing of text sections, list markers, the selection, the placing of form controls while
// painting, page breaks while printing, and every text hit test, the search and the selection
// copy.

#include <algorithm>
#include <string>

#include "htmldoc/form_controls.h"
#include "htmldoc/image_map.h"
#include "htmldoc/text_layout.h"
#include "htmldoc/text_section.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

// Stands for "no selection boundary ahead" in DrawLineText. It is large enough that it never wins
// the std::min that sizes a text piece.
constexpr int kNoChange = 32000;

// Writes one 'x' per ten, then the ones digit from the table. For example, 14 gives "x" + "iv" =
// "xiv" and 20 gives "xx". ListMarkerText passes at most 20.
std::string RomanNumeral(int n) {
    static const char* const kOnes[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    std::string s(static_cast<std::size_t>(n / 10), 'x');
    return s + kOnes[n % 10];
}

// True on the backgrounds the coloured bullets are made for (button face, white, silver, or
// the window colour while that is white).
bool PlainBackground(const Canvas& canvas, Color background) {
    // The RGB test against the two fixed colours applies only to colours that are not system
    // colours. The window colour counts only when the canvas resolves it to that same RGB value.
    const Color rgb = background & 0x00FFFFFFu;
    if (background == SysColor(SystemColor::ButtonFace)) return true;
    if (!IsSystemColor(background) && (rgb == 0xFFFFFFu || rgb == 0xC0C0C0u)) return true;
    return background == SysColor(SystemColor::Window) &&
           (canvas.resolveColor(background) & 0x00FFFFFFu) == 0xFFFFFFu;
}

}  // namespace

// The text of an ordered item's marker: letters, Roman numerals or decimal, then ".".
std::string ListMarkerText(int number, char style) {
    // Letter styles clamp to the 26th letter: 'a' with 3 gives "c.", and 30 gives "z.". Roman
    // styles clamp to 20. A number below 1, or any other style, falls to decimal.
    std::string s;
    if ((style == 'A' || style == 'a') && number >= 1) {
        s = static_cast<char>((style == 'A' ? 'A' : 'a') + std::min(number - 1, 25));
    } else if ((style == 'I' || style == 'i') && number >= 1) {
        s = RomanNumeral(std::min(number, 20));
        if (style == 'I') s = UpperCase1252(s);
    } else {
        s = std::to_string(number);
    }
    s += '.';
    // The marker is cut to 7 characters, so 12345678 becomes "1234567" and loses its dot.
    return s.substr(0, 7);
}

// ---- drawing

void TSection::DrawListMarker(Canvas& canvas, const LineRec& line, int x, int textBottom) {
    TSectionList& root = *RootList;
    // An ordered marker is right-aligned so it ends 5 pixels left of the text start. Its y is the
    // line's baseline moved into view coordinates by ViewTop.
    if (const TMyFont* font = SectionFont(); ListKind == lkOrdered && font) {
        const std::string marker = ListMarkerText(ListNumber(), NumberingStyle());
        const FontMeasure& m = root.Measures().For(canvas, font->Desc());
        const int w = m.Sum(marker);
        canvas.drawText(m.Id, {LineLeftX + x - 5 - w, textBottom - line.LineDescent - root.ViewTop},
                        marker, font->FontColor());
    } else if (ListKind == lkBullet && !Unmarked()) {
        // A bullet is a 5 by 5 ellipse centred 8 pixels left of the text start and halfway up the
        // text height.
        const int cx = LineLeftX + x - 8;
        const int cy = textBottom - line.TextHeight / 2 - root.ViewTop;
        const Rect box{cx - 2, cy - 2, cx + 3, cy + 3};
        if (PlainBackground(canvas, root.BackgroundColor)) {
            // Levels 0 to 5 cycle through the three filled colours by ListLevel % 3, and deeper
            // levels use the default text colour. Backgrounds that fail PlainBackground get an
            // unfilled ring instead.
            static const Color kLevelColors[] = {0x0000FFu, 0x800000u, 0x000080u};
            const Color c =
                ListLevel <= 5 ? kLevelColors[ListLevel % 3] : root.Defaults.DefaultTextColor;
            canvas.drawEllipse(box, Pen{c, 1, true}, Brush::Solid(c));
        } else {
            canvas.drawEllipse(box, Pen{root.Defaults.DefaultTextColor, 1, true}, Brush::None());
        }
    }
}

// The section's bottom y is always returned, drawn or not, so the caller can place the next
// section. The whole section is skipped when its painted height lies outside the clip.
int TSection::DrawSection(Canvas& canvas, const Rect& clip, IndentManager& indents, int x, int y) {
    TSectionList& root = *RootList;
    const int bottom = ExtentSum(y, ContentHeight);
    if (ExtentSum(y - root.ViewTop, PaintHeight) < clip.top || y - root.ViewTop >= clip.bottom)
        return bottom;
    // Relative to this section: a selection that began in an earlier one starts below 0.
    // An empty range (start = end) means nothing is selected here.
    int selStart = root.SelectionStart - FirstPos;
    int selEnd = root.SelectionEnd - FirstPos;
    if (root.PrintMode || root.SelectionStart >= root.SelectionEnd) selStart = selEnd = 0;

    for (std::size_t i = 0; i < LineRecords.size(); ++i) {
        LineRec& line = LineRecords[i];
        // The screen skip test uses the taller of the band and the line's full height, so a line
        // is not skipped while any part of it may still show in the clip.
        const int band = std::max(line.BandHeight, line.FullHeight());
        if (root.PrintMode) {
            // When printing, a line that ends by ClipBottom is drawn unless it lies wholly above
            // the clip top in document coordinates (clip.top + ViewTop).
            if (y + line.BandHeight <= root.ClipBottom) {
                if (y + line.BandHeight <= clip.top + root.ViewTop) {
                    y = ExtentSum(y, line.FullHeight());
                    continue;
                }
            } else if (line.BandHeight < clip.height()) {
                // The next page starts at this line.
                if (y < root.ClipBottom) root.ClipBottom = y;
                break;
            }
        } else if (y - root.ViewTop + band < clip.top) {
            y = ExtentSum(y, line.FullHeight());
            continue;
        } else if (y - root.ViewTop >= clip.bottom) {
            break;
        }
        // y is moved to the line's text bottom before drawing. The marker and the text both
        // measure from that value.
        y += line.SpaceAbove + line.TextHeight;
        // The marker goes on the second line when the first line holds no characters.
        if (i == 0 || (i == 1 && LineRecords[0].LineChars == 0)) DrawListMarker(canvas, line, x, y);
        DrawLineText(canvas, line, indents, x, y, selStart, selEnd);
        y += line.SpaceBelow;
    }
    return bottom;
}

// The line is drawn in pieces. Each image and each form control takes one character position. Text
// pieces end at the first of: a font run end, the next image, the next control, a selection
// boundary or the ink end.
void TSection::DrawLineText(Canvas& canvas, LineRec& line, IndentManager& indents, int drawX, int y,
                            int selStart, int selEnd) {
    TSectionList& root = *RootList;
    Layout l(*this, canvas, false);
    const DeviceInfo device = canvas.deviceInfo();
    int x = drawX + line.LineX;
    // PaintX is kept for the hit tests, which measure from it.
    line.PaintX = x;
    const int lineTop = y - line.TextHeight - line.SpaceAbove;
    const int baseline = y - line.LineDescent;
    bool firstOnLine = true;
    const int end = line.LineStart + line.LineChars;
    // The blanks a line ends in are not drawn unless selected (an underlined link broken
    // after a blank would otherwise be underlined past its last word).
    int inkEnd = end;
    while (inkEnd > line.LineStart && TextBuffer[static_cast<std::size_t>(inkEnd - 1)] == ' ')
        --inkEnd;
    for (int p = line.LineStart; p < end;) {
        const int i = ImageObjects().DistanceToNextImage(p);
        const int k = DistanceToNextControl(p);
        if (i == 0) {
            TImageObj& image = *ImageObjects().FindImage(p);
            const TFontObj& run = RunAtChar(p);
            // A floating image is drawn at the left edge plus its float offset and does not move
            // x. It takes the line top only if nothing was drawn before it on the line.
            if (image.Floats()) {
                image.Draw(canvas, indents.LeftEdge + image.FloatOffset, run, baseline,
                           firstOnLine ? lineTop : y);
            } else {
                image.Draw(canvas, x, run, baseline, lineTop);
                x += image.TakenWidth;
                firstOnLine = false;
            }
            ++p;
            continue;
        }
        if (k == 0) {
            TFormControlObj& control = *ControlAt(p);
            // A control is marked Drawn even when it has no width.
            control.Drawn = true;
            if (control.Width() > 0) {
                // A baseline-aligned control sits on the baseline; any other control's bottom sits
                // at the text bottom.
                const int top = control.BaselineAligned
                                    ? y - control.Height() - line.LineDescent - root.ViewTop
                                    : y - control.Height() - root.ViewTop;
                if (root.PrintMode)
                    control.DrawOnCanvas(canvas, x, top);
                else
                    control.PlaceWidget(x, top);
                x += control.Width();
            }
            firstOnLine = false;
            ++p;
            continue;
        }
        int runIndex = 0;
        const TFontObj& run = *FontRuns.RunAt(p, runIndex);
        // sel is the distance to the next selection boundary. For example, with a selection from 5
        // to 9, p = 2 gives 3 and p = 5 gives 4.
        int sel = kNoChange;
        if (selStart < selEnd) {
            if (p >= selStart && p < selEnd)
                sel = selEnd - p;
            else if (p < selStart)
                sel = selStart - p;
        }
        // The last term ends a piece at inkEnd, so trailing blanks form their own piece. For
        // example, with a line of 10 characters and inkEnd 8, the pieces are 8 characters and then
        // 2. Each piece is at least 1 character, so the loop always advances.
        const int count = std::max(1, std::min({FontRuns.RunLengthAt(p, Length()), i, k, sel,
                                                p < inkEnd ? inkEnd - p : end - p}));
        const bool selected = p >= selStart && p < selEnd;
        // Unselected trailing blanks only advance x.
        if (p >= inkEnd && !selected) {
            x += l.Text(*this, p, count, runIndex);
            p += count;
            continue;
        }
        const FontMeasure& m = *l.runs[static_cast<std::size_t>(runIndex)];
        Color color = run.RunFont().FontColor();
        TextOptions options;
        // Selected text swaps colours: its colour becomes the background, and the glyphs take the
        // page background colour.
        if (selected) {
            options.background = color;
            color = root.BackgroundColor;
        }
        // When printing, monochrome devices get colour 0. A colour whose resolved value has every
        // bit of 0xE0E0 set is replaced by 0x02A0A0A0.
        if (root.PrintMode) {
            if (device.monochrome)
                color = 0;
            else if ((canvas.resolveColor(color) & 0xE0E0u) == 0xE0E0u)
                color = 0x02A0A0A0u;
        }
        // Script 2 raises the glyphs by a third of the font height. Script 1 lowers them by half
        // the descent plus 1.
        int shift = 0;
        if (run.Script == 2)
            shift = -(m.Metrics.height / 3);
        else if (run.Script == 1)
            shift = m.Metrics.descent / 2 + 1;
        if (ClipsText())
            options.clip = Rect{drawX, lineTop - root.ViewTop, drawX + indents.PaintClipWidth,
                                y - root.ViewTop};
        const std::string_view text =
            std::string_view(TextBuffer)
                .substr(static_cast<std::size_t>(p), static_cast<std::size_t>(count));
        // The text is drawn half its overhang to the left. x then advances by the Layout width,
        // the same measure the hit tests use.
        canvas.drawText(m.Id, {x - m.Metrics.overhang / 2, baseline - root.ViewTop + shift}, text,
                        color, options);
        x += l.Text(*this, p, count, runIndex);
        firstOnLine = false;
        p += count;
    }
}

// ---- hit tests

bool TSection::LinkOfRun(int charIndex, int imageX, int imageY, bool isMap, LinkHit& hit) const {
    const TFontObj& run = RunAtChar(charIndex);
    if (run.LinkTarget().Url.empty()) return false;
    TUrlTarget target = run.LinkTarget();
    // For an IsMap image the click point is appended, so a hit at 12, 7 adds "?12,7" to the URL.
    if (isMap) target.Url += "?" + std::to_string(imageX) + "," + std::to_string(imageY);
    hit.Target = std::move(target);
    return true;
}

bool TSection::UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit) {
    ImageLinkHit image;
    // Images are tested first, with y moved into document coordinates by adding TopY. An image's
    // control, then its client map, then the link of its run each decide the answer. A miss on the
    // map returns false with no fallback to the text.
    if (ImageObjects().LinkAtPoint(x, y + TopY, *RootList, image)) {
        if (image.Image->ImageControl) {
            hit.Control = image.Image->ImageControl;
            hit.Control->SetPendingPoint(image.ImageX, image.ImageY);
            return true;
        }
        if (image.Map) {
            TUrlTarget target;
            if (!image.Map->HitTest(image.ImageX, image.ImageY, target)) return false;
            hit.Target = std::move(target);
            return true;
        }
        return LinkOfRun(image.Image->Pos, image.ImageX, image.ImageY, image.Image->IsMap, hit);
    }
    const int index = LineAtY(y);
    if (index < 0) return false;
    const LineRec& line = LineRecords[static_cast<std::size_t>(index)];
    if (x < line.PaintX) return false;
    // Counts the characters that fit left of x. A count at or past the line's length means the
    // point lies beyond the text.
    const int n = CountFitting(canvas, x - line.PaintX, line.LineStart, line.LineChars);
    if (n >= line.LineChars) return false;
    return LinkOfRun(line.LineStart + n, 0, 0, false, hit);
}

bool TSection::ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY) {
    return ImageObjects().ImageAtPoint(x, y + TopY, imageX, imageY, image);
}

int TSection::PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit) {
    const int index = LineAtY(y);
    if (index < 0) return -1;
    const LineRec& line = LineRecords[static_cast<std::size_t>(index)];
    hit.InText = true;
    hit.LineHeight = line.TextHeight;
    hit.LineTop = line.Top + line.SpaceAbove;
    if (x < line.PaintX) {
        hit.CaretX = line.PaintX;
        hit.InText = false;
        return FirstPos + line.LineStart;
    }
    Layout l(*this, canvas, false);
    int floatHeight = 0;
    std::vector<TImageObj*> none;
    // Fit gives the characters wholly left of the point. The next character is then added when the
    // point lies past its midpoint. For example, with w = 40 and a next character 10 wide, an
    // offset of 46 puts the caret at 50, while an offset of 44 keeps it at 40.
    int n = Fit(l, x - line.PaintX, line.LineStart, line.LineChars, nullptr, 0, floatHeight, none);
    int w = RunWidthIn(l, line.LineStart, n, false);
    if (n < line.LineChars) {
        const int next = RunWidthIn(l, line.LineStart + n, 1, false);
        if (w + next / 2 < x - line.PaintX) {
            ++n;
            w += next;
        }
    }
    hit.CaretX = line.PaintX + w;
    if (n >= line.LineChars) hit.InText = false;
    return FirstPos + line.LineStart + n;
}

bool TSection::PointOfPosition(Canvas& canvas, int position, int& x, int& y) {
    // A position equal to the section's end is accepted, so a caret can sit after the last
    // character. The x returned is from LineX, not PaintX, and y is the line's top.
    if (TextBuffer.empty() || position > FirstPos + CharCount || position < FirstPos) return false;
    const int index = LineAt(position - FirstPos);
    if (index < 0) return false;
    const LineRec& line = LineRecords[static_cast<std::size_t>(index)];
    y = TopY + line.Top;
    x = line.LineX + RunWidth(canvas, line.LineStart, position - FirstPos - line.LineStart, false);
    return true;
}

bool TSection::CharAtPosition(int position, char& ch, TSectionBase*& section) {
    // Unlike PointOfPosition, this requires a character at the position, so the end position
    // fails.
    if (position < FirstPos || position >= FirstPos + CharCount || position - FirstPos >= Length())
        return false;
    ch = TextBuffer[static_cast<std::size_t>(position - FirstPos)];
    section = this;
    return true;
}

int TSection::SearchFrom(int position, std::string_view text, bool matchCase) {
    if (text.empty() || TextBuffer.empty() || position >= FirstPos + CharCount) return -1;
    // A start before this section searches from the buffer's beginning.
    const std::size_t from = static_cast<std::size_t>(std::max(0, position - FirstPos));
    const std::string_view buffer(TextBuffer);
    if (matchCase) {
        const std::size_t at = buffer.find(text, from);
        return at == std::string_view::npos ? -1 : FirstPos + static_cast<int>(at);
    }
    // Without case matching, at most the first 255 characters of text are compared, with the rest
    // folded through UpperCase1252. a and b are refreshed only once the scan has passed them.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    const char lower = LowerCase1252(text[0]);
    const char upper = UpperCase1252(text[0]);
    // The next occurrence of each case of the first character, each found once per step.
    std::size_t a = buffer.find(lower, from);
    std::size_t b = buffer.find(upper, from);
    for (std::size_t at = from; at + n <= buffer.size();) {
        if (a != std::string_view::npos && a < at) a = buffer.find(lower, at);
        if (b != std::string_view::npos && b < at) b = buffer.find(upper, at);
        const std::size_t candidate = std::min(a, b);
        // A candidate with too little text left after it ends the search, since no later candidate
        // can have more room.
        if (candidate == std::string_view::npos || candidate + n > buffer.size()) return -1;
        std::size_t j = 1;
        while (j < n && UpperCase1252(buffer[candidate + j]) == UpperCase1252(text[j]))
            ++j;
        if (j == n) return FirstPos + static_cast<int>(candidate);
        at = candidate + 1;
    }
    return -1;
}

// ---- selection copy

void TSection::CopySelectionText() {
    TSectionList& root = *RootList;
    if (!root.TextSink || LineRecords.empty()) return;
    const int start = root.SelectionStart - FirstPos;
    const int end = root.SelectionEnd - FirstPos;
    for (const LineRec& line : LineRecords) {
        const int lineEnd = line.LineStart + line.LineChars;
        // Lines with no characters are skipped, and the loop stops at the first line starting at
        // or after the selection's end.
        if (line.LineChars == 0 || lineEnd <= start) continue;
        if (line.LineStart >= end) break;
        const int from = std::max(start, line.LineStart);
        const int to = std::min(end, lineEnd);
        // A piece that starts at its line's start is indented by 3 spaces per full 35 pixels of
        // LineX. For example, LineX 80 gives 6 spaces.
        if (from == line.LineStart)
            root.TextSink->AddChars(
                std::string(static_cast<std::size_t>(line.LineX / 35 * 3), ' '));
        root.TextSink->AddChars(
            std::string_view(TextBuffer)
                .substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
        // The line break is added only when the piece reaches the line's end, so a selection
        // ending mid-line gets none.
        if (to == lineEnd) root.TextSink->AddChars("\r\n");
    }
}

}  // namespace htmldoc
