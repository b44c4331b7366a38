// Layout, drawing and hit tests of tables: the caption, the rows and the cells placed for the
// column widths; backgrounds, 3-D borders and the border colour; tables moved to the next
// printed page; points and positions forwarded to the cell that holds them.

#include <algorithm>
#include <tuple>

#include "htmldoc/table_model.h"
#include "htmldoc/viewer_utils.h"

namespace htmldoc {

// ---- layout

std::vector<int> ThtmlTable::RowHeights(Canvas& canvas, int top, int pos) {
    const std::size_t rows = Rows.size();
    std::vector<int> heights(rows, 0);
    // The vertical room a cell takes beyond its content: padding on both sides plus one spacing.
    // Padding 4 and spacing 2 give 10.
    const int frame = 2 * CellPadding + CellSpacing;
    // Each cell is laid out once, in the pass of its row span; the spans above 1 are handled
    // in increasing order, each cell only once, so a huge span costs no more than a small one.
    // A cell's height does not depend on where it stands, so it is measured where it will
    // most likely be placed (the top of its row as far as known, with its real first
    // position): placing it there later finds the layout done (see TCell::ComputeLayout).
    std::vector<std::tuple<int, std::size_t, int>> spanning;  // span, row, height it needs
    for (std::size_t r = 0; r < rows; ++r) {
        int tallest = 0;
        for (const auto& cellPtr : *Rows[r]) {
            if (!cellPtr) continue;
            TCellObj& cell = *cellPtr;
            int width = 0;
            // Laid out at the span's width less the frame, never below 0.
            cell.MeasuredHeight =
                cell.Cell.ComputeLayout(canvas, top + CellSpacing + CellPadding,
                                        std::max(0, cell.SpanWidth - frame), width, pos);
            // A given height includes the padding: a height of 50 with padding 4 asks for 42 of
            // content.
            const int need = std::max(cell.MeasuredHeight, cell.GivenHeight - 2 * CellPadding);
            // Cells with a row span of 0 or less affect no height.
            if (cell.RowSpan == 1)
                tallest = std::max(tallest, need);
            else if (cell.RowSpan > 1)
                spanning.emplace_back(cell.RowSpan, r, need);
        }
        // A row with no single-row cells still takes the frame's height.
        heights[r] = ExtentSum(tallest, frame);
        top = ExtentSum(top, heights[r]);
    }
    // Sorting by span, then row, then need puts smaller spans first and groups the cells sharing a
    // start row and span next to each other.
    std::sort(spanning.begin(), spanning.end());
    for (std::size_t i = 0; i < spanning.size();) {
        const auto [span, row, need] = spanning[i];
        int tallest = need;
        for (++i; i < spanning.size() && std::get<0>(spanning[i]) == span &&
                  std::get<1>(spanning[i]) == row;
             ++i)
            tallest = std::max(tallest, std::get<2>(spanning[i]));
        const int h = ExtentSum(tallest, frame);
        int sum = 0;
        for (std::size_t r = row; r < row + static_cast<std::size_t>(span); ++r)
            sum = ExtentSum(sum, heights[r]);
        // The rows already cover the span, so nothing grows.
        if (h <= sum) continue;
        const int extra = h - sum;
        for (std::size_t r = row; r < row + static_cast<std::size_t>(span); ++r)
            heights[r] = ExtentSum(heights[r], extra / span);
        int& last = heights[row + static_cast<std::size_t>(span) - 1];
        last = ExtentSum(last, extra % span);
    }
    return heights;
}

// Lays out the table in order: column widths, caption above, row heights (kept between layouts),
// cell placement with vertical alignment, caption below, then horizontal offsets and float
// registration.
int ThtmlTable::ComputeLayout(Canvas& canvas, int y, IndentManager& indents, int& maxWidth,
                              int& pos) {
    // TopY and FirstPos are kept for the caption below and for the position queries.
    TopY = y;
    FirstPos = pos;
    indents.ChangeListLevel(y, ListLevel);
    const int room = indents.RightEdgeAt(y) - indents.LeftEdgeAt(y);
    const bool specified = GivenWidth > 0;
    // A percentage width is read as thousandths of the room: 800 of room with GivenWidth 500 gives
    // 400.
    const int given = WidthInPercent ? MulDiv(room, GivenWidth, 1000) : GivenWidth;
    const int columnsRoom = std::max((specified ? given : room) - CellSpacing, 20);

    BuildGrid();
    // The column widths and row heights are reused only when the layout generation, the canvas and
    // the room are all unchanged.
    const bool remembered = memo_.Generation == RootList->LayoutGeneration &&
                            memo_.OnCanvas == &canvas && memo_.Room == columnsRoom;
    if (remembered)
        ColumnWidths = memo_.Widths;
    else
        ChooseColumnWidths(canvas, columnsRoom, specified);
    // The table width is one spacing plus the sum of all column widths.
    TableWidth = CellSpacing;
    for (int c = 0; c < ColumnCount; ++c)
        TableWidth = ExtentSum(TableWidth, ColumnWidths[static_cast<std::size_t>(c)]);
    int captionMax = 0;
    Caption->Cell.MeasureWidths(canvas, CaptionMinWidth, captionMax);
    // A caption wider than the rows widens the whole table.
    TotalWidth = std::max(TableWidth, CaptionMinWidth);

    for (const auto& row : Rows)
        for (std::size_t c = 0; c < row->size(); ++c) {
            if (!(*row)[c]) continue;
            TCellObj& cell = *(*row)[c];
            cell.SpanWidth = 0;
            // A cell's width is the sum of the columns it spans.
            for (std::size_t k = c; k < c + static_cast<std::size_t>(cell.ColSpan); ++k)
                cell.SpanWidth = ExtentSum(cell.SpanWidth, ColumnWidths[k]);
        }
    int unused = 0;
    ContentHeight = 0;
    // A caption above is laid out first and pushes the rows down by its height.
    if (CaptionAbove) {
        CaptionHeight = Caption->Cell.ComputeLayout(canvas, y, TotalWidth, unused, pos);
        ContentHeight = CaptionHeight;
        y = ExtentSum(y, CaptionHeight);
    }
    if (!remembered) {
        // Row heights are measured only on a miss and stored with the key that validates them.
        memo_.Heights = RowHeights(canvas, y, pos);
        memo_.Generation = RootList->LayoutGeneration;
        memo_.OnCanvas = &canvas;
        memo_.Room = columnsRoom;
        memo_.Widths = ColumnWidths;
    }
    const std::vector<int>& heights = memo_.Heights;

    TableHeight = CellSpacing;
    const int frame = 2 * CellPadding + CellSpacing;
    // Rebuilt on every layout. Each band holds a row's top relative to the first row and the
    // lowest bottom reached by any span so far.
    rowBands_.clear();
    rowBands_.reserve(Rows.size());
    int rowTop = 0;
    int reach = 0;
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        TCellList& row = *Rows[r];
        row.RowHeight = heights[r];
        row.TallestSpan = 0;
        for (const auto& cellPtr : row) {
            if (!cellPtr) continue;
            TCellObj& cell = *cellPtr;
            cell.SpanHeight = 0;
            for (std::size_t k = r; k < r + static_cast<std::size_t>(cell.RowSpan); ++k)
                cell.SpanHeight = ExtentSum(cell.SpanHeight, heights[k]);
            row.TallestSpan = std::max(row.TallestSpan, cell.SpanHeight);
        }
        // Reach never decreases from row to row, which is what FirstRowReaching's binary search
        // needs. Example: a first row of height 20 holding a 3-row span of 60 gives reach 60 for
        // rows 0 to 2.
        reach = std::max(reach, ExtentSum(rowTop, row.TallestSpan));
        rowBands_.push_back({rowTop, reach});
        rowTop = ExtentSum(rowTop, row.RowHeight);
        for (const auto& cellPtr : row) {
            // Empty cells are not laid out.
            if (!cellPtr || cellPtr->Cell.empty()) continue;
            TCellObj& cell = *cellPtr;
            const int spare = cell.SpanHeight - cell.MeasuredHeight - frame;
            // Example: span height 50, content 20 and frame 10 leave 20 spare. VAlign 1 moves the
            // content down 10, VAlign 2 moves it down 20, and any other value leaves it at the
            // top.
            cell.ContentOffset = cell.VAlign == 1 ? spare / 2 : cell.VAlign == 2 ? spare : 0;
            cell.Cell.ComputeLayout(canvas,
                                    ExtentSum(y, CellSpacing + CellPadding + cell.ContentOffset),
                                    std::max(0, cell.SpanWidth - frame), unused, pos);
        }
        y = ExtentSum(y, row.RowHeight);
        ContentHeight = ExtentSum(ContentHeight, row.RowHeight);
        TableHeight = ExtentSum(TableHeight, row.RowHeight);
    }
    // The spacing below the last row.
    ContentHeight = ExtentSum(ContentHeight, CellSpacing);
    if (!CaptionAbove) {
        // The caption below starts after the rows, whose height already includes the spacing.
        CaptionHeight = Caption->Cell.ComputeLayout(canvas, ExtentSum(TopY, TableHeight),
                                                    TotalWidth, unused, pos);
        ContentHeight = ExtentSum(ContentHeight, CaptionHeight);
    }

    CaptionOffset = 0;
    // Alignment 2 centres and 3 right-aligns; any other value, or a table at least as wide as the
    // room, stays at the left edge.
    if (TotalWidth < room) {
        if (TableAlignment == 2)
            CaptionOffset = (room - TotalWidth) / 2;
        else if (TableAlignment == 3)
            CaptionOffset = room - TotalWidth;
    }
    CaptionOffset += indents.LeftEdgeAt(TopY);
    // The rows are centred inside TotalWidth: a total of 300 with rows 200 wide puts them 50 past
    // the caption's left.
    RowsOffset = (TotalWidth - TableWidth) / 2 + CaptionOffset;
    // The character count covers the caption and every cell, laid out between FirstPos and pos.
    CharCount = pos - FirstPos;
    maxWidth = TotalWidth;

    PaintHeight = ContentHeight;
    if (IsFloating) {
        // A floating table is registered as a float box with its horizontal space and returns
        // height 0, so the following content flows beside it. PaintHeight keeps its real height
        // for drawing and hit tests.
        indents.AddFloatBox(TopY, ExtentSum(TotalWidth, HSpace + 1), TableAlignment, ContentHeight);
        ContentHeight = 0;
    }
    return ContentHeight;
}

// ---- drawing

int ThtmlTable::DrawSection(Canvas& canvas, const Rect& clip, IndentManager&, int x, int y) {
    TSectionList& root = *RootList;
    const int ys = y - root.ViewTop;
    const int below = ExtentSum(y, ContentHeight);
    // When printing, a table that starts in the lower half of the page, runs past its end and
    // would fit on one page draws nothing here. The page ends at its top instead.
    if (root.PrintMode && ys > (clip.top + clip.bottom) / 2 && root.ClipBottom < below &&
        ContentHeight < clip.bottom - clip.top) {
        // Moved to the next page as a whole.
        root.ClipBottom = std::min(root.ClipBottom, ys);
        return below;
    }
    // Whether drawn or not, the return value is always the table's bottom.
    if (ys + PaintHeight < clip.top || ys >= clip.bottom ||
        (root.PrintMode && y >= root.ClipBottom))
        return below;

    const int left = x + RowsOffset;
    // Kept for the hit tests, which measure x from DrawnLeft.
    DrawnLeft = left;
    DrawnTop = y;
    int rowsTop = y;
    if (CaptionAbove)
        rowsTop = Caption->Cell.DrawContents(canvas, clip, TotalWidth, x + CaptionOffset, y);

    std::optional<Region> region;
    // The region covers the rows' area within the clip. Each drawn cell adds a hole, so the fill
    // below reaches only the gaps between cells.
    if (HasBorderColor) {
        region = Region{{left, std::max(clip.top - 1, rowsTop - root.ViewTop), left + TableWidth,
                         std::min(clip.bottom, rowsTop + TableHeight - root.ViewTop)},
                        {}};
    }
    // Rows wholly above the clip or starting below it draw nothing and leave a printed
    // page's end where it is: only those between are visited.
    const std::int64_t clipTop = std::int64_t{clip.top} + root.ViewTop - rowsTop;
    const std::size_t first = FirstRowReaching(clipTop);
    int rowY = first < rowBands_.size() ? ExtentSum(rowsTop, rowBands_[first].Top) : rowsTop;
    // Stops at the first row starting at or below the clip's bottom.
    for (std::size_t r = first; r < Rows.size() && rowY - root.ViewTop < clip.bottom; ++r) {
        DrawRow(canvas, clip, r, rowY, left, region ? &*region : nullptr);
        rowY = ExtentSum(rowY, Rows[r]->RowHeight);
    }
    // Filled after all rows are drawn, so every hole is known.
    if (region && !region->bounds.isEmpty())
        canvas.fillRegion(*region, BorderColor | kPaletteRelativeFlag);
    if (Border)
        DrawBorder3D(canvas, root.PrintMode, root.BackgroundColor, left, rowsTop - root.ViewTop,
                     left + TableWidth - 1, ExtentSum(rowsTop, TableHeight) - root.ViewTop - 1,
                     true);
    if (!CaptionAbove)
        Caption->Cell.DrawContents(canvas, clip, TotalWidth, x + CaptionOffset,
                                   rowsTop + TableHeight);
    return below;
}

// Returns the first row whose reach is at least y. Example: reaches 20, 60, 60, 80 and y 61 give
// row 3. Bands that do not match the rows give 0, so every row is visited.
std::size_t ThtmlTable::FirstRowReaching(std::int64_t y) const {
    if (rowBands_.size() != Rows.size()) return 0;
    return static_cast<std::size_t>(
        std::upper_bound(rowBands_.begin(), rowBands_.end(), y - 1,
                         [](std::int64_t v, const RowBand& band) { return v < band.Reach; }) -
        rowBands_.begin());
}

void ThtmlTable::DrawRow(Canvas& canvas, const Rect& clip, std::size_t index, int y, int x,
                         Region* region) {
    TSectionList& root = *RootList;
    TCellList& row = *Rows[index];
    const int ys = y - root.ViewTop;
    // The printed-page rule of DrawSection, applied per row. A moved row ends the page at its top,
    // plus half a spacing below any row but the first.
    if (root.PrintMode && ys > (clip.top + clip.bottom) / 2 &&
        ys + row.TallestSpan > root.ClipBottom && row.TallestSpan < clip.bottom - clip.top) {
        root.ClipBottom = std::min(root.ClipBottom, ys + (index > 0 ? CellSpacing / 2 : 0));
        return;
    }
    if (ys + row.TallestSpan < clip.top || ys >= clip.bottom ||
        (root.PrintMode && root.ClipBottom <= y))
        return;
    int cellX = x;
    for (std::size_t c = 0; c < row.size(); ++c) {
        const int columnX = cellX;
        // x advances one column per grid slot, including slots that are empty or covered by a
        // span. The index is capped at kMaxTableColumns.
        cellX = ExtentSum(cellX, ColumnWidths[std::min<std::size_t>(c, kMaxTableColumns)]);
        if (!row[c] || row[c]->Cell.empty()) continue;
        TCellObj& cell = *row[c];
        const int right = columnX + cell.SpanWidth;
        const int bottom = ys + cell.SpanHeight;
        // The background fills the span inside the leading spacing, up to the span's right and
        // bottom.
        if (cell.Cell.HasBackground)
            canvas.fillRect({columnX + CellSpacing, ys + CellSpacing, right, bottom},
                            cell.Cell.BackgroundColor | kPaletteRelativeFlag);
        cell.Cell.DrawContents(canvas, clip, cell.SpanWidth - 2 * CellPadding - CellSpacing,
                               columnX + CellSpacing + CellPadding,
                               y + CellSpacing + CellPadding + cell.ContentOffset);
        if (Border)
            DrawBorder3D(canvas, root.PrintMode, root.BackgroundColor, columnX + CellSpacing - 1,
                         ys + CellSpacing - 1, right, bottom, false);
        if (region) {
            // With a border the hole grows by a pixel on each side, so the border colour does not
            // paint over the cell border.
            region->holes.push_back(
                Border
                    ? Rect{columnX + CellSpacing - 1, ys + CellSpacing - 1, right + 1, bottom + 1}
                    : Rect{columnX + CellSpacing, ys + CellSpacing, right, bottom});
        }
    }
}

// ---- hit tests

bool ThtmlTable::InCaption(int x) const {
    // DrawnLeft includes RowsOffset; removing it and adding CaptionOffset gives the caption's
    // left. Both edges count as inside.
    const int left = DrawnLeft + CaptionOffset - RowsOffset;
    return x >= left && x <= left + TotalWidth;
}

// y is relative to the top of the rows; x is in the same coordinates as DrawnLeft. rowTop is set
// only when a cell is found.
TCellObj* ThtmlTable::CellAt(int x, int y, int& rowTop) {
    // No row before the first that reaches below y can hold it.
    const std::size_t first = FirstRowReaching(std::int64_t{y} + 1);
    int top = first < rowBands_.size() ? rowBands_[first].Top : 0;
    for (std::size_t r = first; r < Rows.size(); ++r) {
        const TCellList* row = Rows[r].get();
        // The row's tallest span must cover y, and the cell itself must cover x and reach below y.
        if (y >= top && y < top + row->TallestSpan) {
            int columnX = DrawnLeft;
            for (std::size_t c = 0; c < row->size(); ++c) {
                TCellObj* cell = (*row)[c].get();
                if (cell && x >= columnX && x < columnX + cell->SpanWidth &&
                    y < top + cell->SpanHeight) {
                    rowTop = top;
                    return cell;
                }
                columnX =
                    ExtentSum(columnX, ColumnWidths[std::min<std::size_t>(c, kMaxTableColumns)]);
            }
        }
        top = ExtentSum(top, row->RowHeight);
        if (top > y) break;  // later rows start below the point
    }
    return nullptr;
}

TCell* ThtmlTable::ContentAt(int x, int y, int& offset) {
    // y is relative to the table's top: a caption above takes [0, CaptionHeight), and a caption
    // below starts at TableHeight.
    const int rowsTop = CaptionAbove ? CaptionHeight : 0;
    const bool inCaption = CaptionAbove ? y < CaptionHeight : y >= TableHeight;
    if (inCaption) {
        if (!InCaption(x)) return nullptr;
        offset = CaptionAbove ? 0 : TableHeight;
        return &Caption->Cell;
    }
    if (!InRows(x)) return nullptr;
    int rowTop = 0;
    TCellObj* found = CellAt(x, y - rowsTop, rowTop);
    if (!found) return nullptr;
    // The offset is the content's top within the table, so callers subtract it from y to get
    // coordinates inside the cell.
    offset = rowsTop + rowTop + CellSpacing + CellPadding + found->ContentOffset;
    return &found->Cell;
}

bool ThtmlTable::UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit) {
    int offset = 0;
    // Points below the painted height belong to no cell.
    TCell* cell = y > PaintHeight ? nullptr : ContentAt(x, y, offset);
    return cell && cell->UrlAtPoint(canvas, x, y - offset, hit);
}

bool ThtmlTable::ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY) {
    int offset = 0;
    TCell* cell = y > PaintHeight ? nullptr : ContentAt(x, y, offset);
    return cell && cell->ImageAtPoint(x, y - offset, image, imageX, imageY);
}

int ThtmlTable::PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit) {
    int offset = 0;
    TCell* cell = y > ContentHeight ? nullptr : ContentAt(x, y, offset);
    if (!cell) return -1;
    const int pos = cell->PositionAtPoint(canvas, x, y - offset, hit);
    // The hit's line top is moved back into the table's coordinates.
    hit.LineTop += offset;
    return pos;
}

// ---- queries by position and text, in document order

template <class F>
bool ThtmlTable::AnyContent(F&& ask) {
    // Visits the contents in document order (caption above, rows left to right, caption below) and
    // stops at the first that answers true.
    if (CaptionAbove && ask(Caption->Cell)) return true;
    for (const auto& row : Rows)
        for (const auto& cell : *row)
            if (cell && ask(cell->Cell)) return true;
    return !CaptionAbove && ask(Caption->Cell);
}

int ThtmlTable::SearchFrom(int position, std::string_view text, bool matchCase) {
    int found = -1;
    AnyContent([&](TCell& cell) {
        // found holds the last cell's answer, -1 when no cell matched.
        found = cell.SearchFrom(position, text, matchCase);
        return found >= 0;
    });
    return found;
}

bool ThtmlTable::PointOfPosition(Canvas& canvas, int position, int& x, int& y) {
    // Positions past the table's last character, or any position in a table without characters,
    // give false at once.
    if (CharCount == 0 || position > FirstPos + CharCount) return false;
    return AnyContent([&](TCell& cell) { return cell.PointOfPosition(canvas, position, x, y); });
}

bool ThtmlTable::CharAtPosition(int position, char& ch, TSectionBase*& section) {
    if (CharCount == 0 || position < FirstPos || position > FirstPos + CharCount) return false;
    // The caption is asked first wherever it stands.
    if (Caption->Cell.CharAtPosition(position, ch, section)) return true;
    for (const auto& row : Rows)
        for (const auto& cell : *row)
            if (cell && cell->Cell.CharAtPosition(position, ch, section)) return true;
    return false;
}

void ThtmlTable::CopySelectionText() {
    AnyContent([](TCell& cell) {
        cell.CopySelection();
        // Returns false so that every cell copies its selection, in document order.
        return false;
    });
}

}  // namespace htmldoc
