/*
 * Builds and sizes the table model. Cells, rows and the table read their spans, widths, colours
 * and spacing from attribute lists. While rows are read, AddCell and AddRow track the columns
 * taken by cells reaching down from rows above, and drop the whole table once a row would exceed
 * kMaxTableColumns. BuildGrid must run before any measuring, and MeasureWidths calls it first. It
 * turns row and column spans into null filler entries so that every row lines up by column.
 * SimpleMinMax or PercentMinMax then fill the shared colMin_, colMax_, ColumnPercents and totals,
 * from which ChooseColumnWidths sets ColumnWidths for a given width; percentages are held in
 * tenths, so 100% is 1000.
 */
#include "htmldoc/table_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "htmldoc/attributes.h"
#include "htmldoc/symbols.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

// True only when the text ends in '%'; empty text counts as a pixel value.
bool GivenInPercent(const TAttribute& a) {
    return !a.Text.empty() && a.Text.back() == '%';
}

// Negative values become 0 and anything above kMaxTableDimension becomes that limit.
int ClampDimension(int value) {
    return std::clamp(value, 0, kMaxTableDimension);
}

// BGCOLOR into a has-background flag and a colour.
void ReadBackground(const TAttribute& a, bool& has, Color& color) {
    // The colour is written only when parsing succeeds, so a bad value keeps the old colour, but
    // the flag is still overwritten with false.
    Color c = 0;
    has = ColorFromString(a.Text, c);
    if (has) color = c;
}

// Throws EProcessError; used both for rows found too wide and for tables dropped while reading.
[[noreturn]] void TooManyColumns() {
    throw EProcessError("Table has too many Columns");
}

// a * b / c, or 0 when c is 0 (MulDiv answers -1 there); held to the largest extent.
int Share(int a, int b, int c) {
    return ScaledExtent(a, b, c);
}

}  // namespace

// ---- cells and rows

TCellObj::TCellObj(TSectionList& root, const TAttributeList* attributes, int vAlign)
    : VAlign(vAlign), Cell(&root) {
    // Without attributes the cell keeps its default spans, sizes and background.
    if (!attributes) return;
    for (const TAttribute& a : *attributes) {
        switch (a.Code) {
            case saColSpan:
                // Spans of 1, 0 or below keep the default; a later duplicate attribute overrides
                // an earlier one.
                if (a.Number > 1) ColSpan = a.Number;
                break;
            case saRowSpan:
                if (a.Number > 1) RowSpan = a.Number;
                break;
            case saWidth:
                // Pixel widths of 0 or less are ignored; a valid one clears the percent flag that
                // an earlier percent width may have set.
                if (!GivenInPercent(a)) {
                    if (a.Number > 0) {
                        GivenWidth = ClampDimension(a.Number);
                        WidthInPercent = false;
                    }
                } else if (a.Number >= 1 && a.Number <= 100) {
                    // Percent widths are stored in tenths: "25%" becomes 250; values outside
                    // 1..100 leave the width unchanged.
                    GivenWidth = a.Number * 10;
                    WidthInPercent = true;
                }
                break;
            case saHeight:
                // Unlike the width, the height is taken even when 0 or negative, which clamps to
                // 0.
                GivenHeight = ClampDimension(a.Number);
                break;
            case saBgColor:
                ReadBackground(a, Cell.HasBackground, Cell.BackgroundColor);
                break;
            default:
                break;
        }
    }
}

TCellObj::TCellObj(TSectionList& root, const TCellObj& source)
    : ColSpan(source.ColSpan),
      RowSpan(source.RowSpan),
      SpanWidth(source.SpanWidth),
      SpanHeight(source.SpanHeight),
      MeasuredHeight(source.MeasuredHeight),
      GivenHeight(source.GivenHeight),
      ContentOffset(source.ContentOffset),
      VAlign(source.VAlign),
      GivenWidth(source.GivenWidth),
      WidthInPercent(source.WidthInPercent),
      Cell(root, source.Cell) {
    // Whatever the copied TCell carried, the clone starts with its background flag cleared;
    // BackgroundColor keeps the copied value.
    Cell.HasBackground = false;
}

// Null entries of the source (fillers left by BuildGrid) stay null in the copy.
TCellList::TCellList(TSectionList& root, const TCellList& source)
    : RowHeight(source.RowHeight), TallestSpan(source.TallestSpan) {
    reserve(source.size());
    for (const auto& cell : source)
        Add(cell ? std::make_unique<TCellObj>(root, *cell) : nullptr);
}

void TCellList::ApplyRowAttributes(const TAttributeList& attributes) {
    if (const TAttribute* a = attributes.Find(saBgColor))
        ReadBackground(*a, HasBackground, BackgroundColor);
}

// Fillers and cells with their own BGCOLOR are skipped, so a cell's colour beats its row's.
void TCellList::InheritRowColor() {
    if (!HasBackground) return;
    for (const auto& cell : *this) {
        if (!cell || cell->Cell.HasBackground) continue;
        cell->Cell.HasBackground = true;
        cell->Cell.BackgroundColor = BackgroundColor;
    }
}

void TCellList::RefreshFonts() {
    for (const auto& cell : *this)
        if (cell) cell->RefreshFonts();
}

// ---- the table

ThtmlTable::ThtmlTable(TSectionList& root, const TAttributeList& attributes, int alignment,
                       TCell* ownerCell, int listLevel)
    : Caption(std::make_unique<TCellObj>(root, nullptr, 0)),
      TableAlignment(alignment),
      ListLevel(listLevel),
      OwnerCell(ownerCell) {
    RootList = &root;
    for (const TAttribute& a : attributes) {
        switch (a.Code) {
            // Only "center", "left" and "right" change the alignment passed in; left and right
            // also make the table float.
            case saAlign: {
                const std::string value = LowerCase1252(a.Text);
                if (value == "center") {
                    TableAlignment = 2;
                } else if (value == "left") {
                    TableAlignment = 1;
                    IsFloating = true;
                } else if (value == "right") {
                    TableAlignment = 3;
                    IsFloating = true;
                }
                break;
            }
            case saBgColor:
                ReadBackground(a, HasBackground, BackgroundColor);
                break;
            case saBorder:
                // Only whether the number is positive is kept; the width of the border is not.
                Border = a.Number > 0;
                break;
            case saCellPadding:
                // Negative padding is ignored and larger values are capped at 50; spacing below is
                // capped at 40.
                if (a.Number >= 0) CellPadding = std::min(a.Number, 50);
                break;
            case saCellSpacing:
                if (a.Number >= 0) CellSpacing = std::min(a.Number, 40);
                break;
            case saWidth:
                // A pixel width is clamped, so a negative value gives 0.
                if (!GivenInPercent(a)) {
                    GivenWidth = ClampDimension(a.Number);
                } else {
                    // The percent flag is set even for values outside 1..100, in which case
                    // GivenWidth keeps its earlier value.
                    WidthInPercent = true;
                    if (a.Number >= 1 && a.Number <= 100) GivenWidth = a.Number * 10;
                }
                break;
            case saBorderColor:
                ReadBackground(a, HasBorderColor, BorderColor);
                break;
            case saHSpace:
                // The absolute value is taken in 64 bits, so -7 gives 7 and any value beyond 20 in
                // either sign gives 20.
                HSpace = static_cast<int>(std::min<std::int64_t>(20, std::llabs(a.Number)));
                break;
            default:
                break;
        }
    }
    // Applied after the cap, so with a border the spacing can reach 42.
    if (Border) CellSpacing += 2;
}

// Copies layout state and rows into root. Members not listed here, among them reaching_,
// reachEnds_ and the measured column minima and maxima, are not taken over.
ThtmlTable::ThtmlTable(const ThtmlTable& source, TSectionList& root)
    : TSectionBase(source),
      Caption(std::make_unique<TCellObj>(root, *source.Caption)),
      GridBuilt(source.GridBuilt),
      Border(source.Border),
      CaptionAbove(source.CaptionAbove),
      RowsOffset(source.RowsOffset),
      CaptionOffset(source.CaptionOffset),
      TableAlignment(source.TableAlignment),
      IsFloating(source.IsFloating),
      ColumnCount(source.ColumnCount),
      TableWidth(source.TableWidth),
      TotalWidth(source.TotalWidth),
      GivenWidth(source.GivenWidth),
      WidthInPercent(source.WidthInPercent),
      HasPixelCellWidths(source.HasPixelCellWidths),
      CaptionHeight(source.CaptionHeight),
      TableHeight(source.TableHeight),
      CellPadding(source.CellPadding),
      CellSpacing(source.CellSpacing),
      CaptionMinWidth(source.CaptionMinWidth),
      ColumnWidths(source.ColumnWidths),
      ColumnPercents(source.ColumnPercents),
      HSpace(source.HSpace),
      ListLevel(source.ListLevel),
      gridFailed_(source.gridFailed_) {
    // Each row is copied through TCellList's copy, so the grid's fillers stay null and GridBuilt
    // stays valid for the clone.
    Rows.reserve(source.Rows.size());
    for (const auto& row : source.Rows)
        Rows.Add(std::make_unique<TCellList>(root, *row));
}

ThtmlTable::~ThtmlTable() = default;

std::unique_ptr<TSectionBase> ThtmlTable::CreateClone(TSectionList& root) const {
    return std::unique_ptr<TSectionBase>(new ThtmlTable(*this, root));
}

void ThtmlTable::RefreshFonts() {
    for (const auto& row : Rows)
        row->RefreshFonts();
    Caption->RefreshFonts();
}

// ---- reading

namespace {

// The columns a cell takes in its own row.
std::int64_t ColumnsOf(const TCellObj& cell) {
    // A cell with ColSpan below 1 still takes one column; the 64-bit result keeps the sums in
    // AddCell and BuildGrid from overflowing.
    return std::max(1, cell.ColSpan);
}

}  // namespace

// Every cell that spans rows puts a filler into each row it reaches, so a row needs at least
// the columns of its own cells and of the cells above that reach into it.
void ThtmlTable::AddCell(TCellList& row, std::unique_ptr<TCellObj> cell) {
    // Once the table has failed, further cells are discarded.
    if (gridFailed_) return;
    // reaching_ holds the columns of cells from earlier rows that still reach into this row. With
    // a COLSPAN=3 ROWSPAN=2 cell above, a second one-column cell gives 3 + 1 + 1 = 5.
    std::int64_t columns = reaching_ + ColumnsOf(*cell);
    for (const auto& c : row)
        columns += ColumnsOf(*c);
    // The whole table is dropped, including rows already read, and the reach bookkeeping is reset;
    // BuildGrid then throws on every call.
    if (columns > kMaxTableColumns) {
        // Dropped by the layout: nothing more of it is kept.
        gridFailed_ = true;
        Rows.FreeAll();
        reachEnds_.clear();
        return;
    }
    row.Add(std::move(cell));
}

void ThtmlTable::AddRow(std::unique_ptr<TCellList> row) {
    if (gridFailed_) return;
    // The index this row gets once added; it is taken before Rows grows.
    const auto index = static_cast<std::int64_t>(Rows.size());
    for (const auto& cell : *row)
        if (cell->RowSpan > 1) {
            reaching_ += ColumnsOf(*cell);
            reachEnds_[index + cell->RowSpan] += ColumnsOf(*cell);
        }
    Rows.Add(std::move(row));
    // reachEnds_ is read from its smallest key. Entries ending at the next row's index or earlier
    // stop counting: the key-3 entry above is removed after row 2, so it counts while rows 1 and 2
    // are read.
    while (!reachEnds_.empty() && reachEnds_.begin()->first <= index + 1) {
        reaching_ -= reachEnds_.begin()->second;
        reachEnds_.erase(reachEnds_.begin());
    }
}

// ---- the grid

void ThtmlTable::FailTooWide() {
    // The flag is set before throwing, so every later BuildGrid call throws at once.
    gridFailed_ = true;
    TooManyColumns();
}

void ThtmlTable::BuildGrid() {
    // Runs on every call, even when the grid is already built. Outside print mode, a table without
    // its own colour takes the colour of the cell that holds it.
    if (RootList && !RootList->PrintMode && !HasBackground && OwnerCell &&
        OwnerCell->HasBackground) {
        HasBackground = true;
        BackgroundColor = OwnerCell->BackgroundColor;
    }
    if (gridFailed_) TooManyColumns();
    // The grid is built once; clones copy GridBuilt and their null fillers along with it.
    if (GridBuilt) return;
    ColumnCount = 0;
    HasPixelCellWidths = false;
    // The grid is laid out in slots first; fillers become null entries of the rows at the end.
    Grid grid;
    grid.reserve(Rows.size());
    for (const auto& row : Rows) {
        // The columns the row asks for are counted first, so that a huge COLSPAN is refused
        // before any filler is made.
        std::int64_t wanted = 0;
        for (const auto& cell : *row)
            wanted += ColumnsOf(*cell);
        if (wanted > kMaxTableColumns) FailTooWide();
        // The row colour goes in first, so the table colour below reaches only cells that neither
        // they nor their row coloured.
        row->InheritRowColor();
        std::vector<GridSlot>& slots = grid.emplace_back();
        slots.reserve(static_cast<std::size_t>(wanted));
        for (const auto& cellPtr : *row) {
            TCellObj& cell = *cellPtr;
            // Any single pixel-wide cell makes MeasureWidths and ChooseColumnWidths take the
            // simple path when the table has no width of its own.
            if (cell.GivenWidth > 0 && !cell.WidthInPercent) HasPixelCellWidths = true;
            if (HasBackground && !cell.Cell.HasBackground) {
                cell.Cell.HasBackground = true;
                cell.Cell.BackgroundColor = BackgroundColor;
            }
            // Fillers right of a cell that spans columns reach down as far as the cell.
            slots.push_back({&cell, cell.RowSpan});
            for (int n = 1; n < cell.ColSpan; ++n)
                slots.push_back({nullptr, cell.RowSpan});
        }
        // This is a provisional width that bounds the column walk in RowSpanFillers.
        ColumnCount = std::max(ColumnCount, static_cast<int>(slots.size()));
    }
    RowSpanFillers(grid);
    // The owned cells are moved out, and the row is resized to the grid width with nulls. The
    // cells go back, in order, into the non-null slots. This works because slots were built in row
    // order and RowSpanFillers inserts only null slots.
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        TCellList& row = *Rows[r];
        std::vector<std::unique_ptr<TCellObj>> cells;
        cells.swap(row);
        row.resize(grid[r].size());
        auto next = cells.begin();
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            const GridSlot& slot = grid[r][c];
            if (!slot.Cell) continue;
            // The cell's RowSpan is replaced by the span that RowSpanFillers cut to the rows that
            // exist.
            slot.Cell->RowSpan = slot.RowSpan;
            row[c] = std::move(*next++);
        }
    }
    // Recomputed from the final grid, so it is the exact width of the widest row.
    ColumnCount = 0;
    for (const auto& slots : grid)
        ColumnCount = std::max(ColumnCount, static_cast<int>(slots.size()));
    GridBuilt = true;
}

// Below a cell that spans rows every row it reaches gets a filler in its column. Cells pushed
// right by such fillers are handled too (the walk goes on to the widest row), and at the end
// every row span is cut to the rows that exist.
void ThtmlTable::RowSpanFillers(Grid& grid) {
    // The loop re-reads ColumnCount, which grows as fillers push slots right, so a pushed cell is
    // visited again at its new column.
    const int rows = static_cast<int>(grid.size());
    for (int c = 0; c < ColumnCount; ++c) {
        for (int r = 0; r < rows; ++r) {
            std::vector<GridSlot>& row = grid[static_cast<std::size_t>(r)];
            // Rows shorter than column c have nothing there.
            if (c >= static_cast<int>(row.size())) continue;
            int& span = row[static_cast<std::size_t>(c)].RowSpan;
            // The span is cut to the remaining rows: with 4 rows, a span of 5 at row 2 becomes 2.
            span = std::min(span, rows - r);
            for (int below = r + 1; below < r + span; ++below) {
                std::vector<GridSlot>& next = grid[static_cast<std::size_t>(below)];
                // A shorter row below is padded with null slots, so the filler lands exactly at
                // column c.
                while (static_cast<int>(next.size()) < c)
                    next.push_back({nullptr, 0});
                // Fillers get span 0, so they never spread further down themselves.
                next.insert(next.begin() + c, GridSlot{nullptr, 0});
                // Checked after each insertion, since fillers can widen a row beyond what its own
                // cells asked for.
                if (next.size() > kMaxTableColumns) FailTooWide();
                ColumnCount = std::max(ColumnCount, static_cast<int>(next.size()));
            }
        }
    }
    // Clamps every slot's span once more to the rows below it.
    for (int r = 0; r < rows; ++r)
        for (GridSlot& slot : grid[static_cast<std::size_t>(r)])
            slot.RowSpan = std::min(slot.RowSpan, rows - r);
}

// ---- minimum and maximum widths

struct ThtmlTable::SpanPass {
    // A cell together with its column index in the filled row.
    struct Entry {
        TCellObj* Cell;
        int Column;
    };
    std::vector<Entry> Cells;
};

// Cells are grouped by ColSpan with index 0 left empty, so measuring handles single columns first
// and wider spans later. Fillers and spans outside 1..kMaxTableColumns are left out.
std::vector<ThtmlTable::SpanPass> ThtmlTable::CellsBySpan() const {
    std::vector<SpanPass> passes(kMaxTableColumns + 1);
    for (const auto& row : Rows)
        for (std::size_t c = 0; c < row->size(); ++c) {
            TCellObj* cell = (*row)[c].get();
            if (cell && cell->ColSpan >= 1 && cell->ColSpan <= kMaxTableColumns)
                passes[static_cast<std::size_t>(cell->ColSpan)].Cells.push_back(
                    {cell, static_cast<int>(c)});
        }
    return passes;
}

void ThtmlTable::MeasureCell(Canvas& canvas, TCellObj& cell, int& cellMin, int& cellMax) {
    cell.Cell.MeasureWidths(canvas, cellMin, cellMax);
    // Both measures include one CellSpacing and padding on both sides: spacing 2 and padding 3 add
    // 8.
    const int extra = CellSpacing + 2 * CellPadding;
    cellMin = ExtentSum(cellMin, extra);
    cellMax = ExtentSum(cellMax, extra);
}

void ThtmlTable::SumTotals() {
    totalMin_ = 0;
    totalMax_ = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        totalMin_ = ExtentSum(totalMin_, colMin_[static_cast<std::size_t>(c)]);
        totalMax_ = ExtentSum(totalMax_, colMax_[static_cast<std::size_t>(c)]);
    }
}

namespace {

// Spreads excess over columns [first, first + count) in proportion to their values, or
// evenly when they are all 0.
void Spread(std::array<int, kMaxTableColumns + 1>& values, int first, int count, int excess,
            int sum) {
    // For example, values 10 and 30 with excess 20 and sum 40 become 15 and 45. With a zero sum,
    // 10 over 3 columns adds 3 each and drops the remainder.
    for (int c = first; c < first + count; ++c) {
        int& v = values[static_cast<std::size_t>(c)];
        v = ExtentSum(v, sum == 0 ? excess / count : Share(v, excess, sum));
    }
}

int SumOf(const std::array<int, kMaxTableColumns + 1>& values, int first, int count) {
    int s = 0;
    for (int c = first; c < first + count; ++c)
        s = ExtentSum(s, values[static_cast<std::size_t>(c)]);
    return s;
}

}  // namespace

void ThtmlTable::SimpleMinMax(Canvas& canvas) {
    colMin_.fill(0);
    colMax_.fill(0);
    const std::vector<SpanPass> passes = CellsBySpan();
    for (int p = 1; p <= kMaxTableColumns; ++p) {
        for (const SpanPass::Entry& e : passes[static_cast<std::size_t>(p)].Cells) {
            int cellMin = 0;
            int cellMax = 0;
            MeasureCell(canvas, *e.Cell, cellMin, cellMax);
            // A single-column cell with a pixel width fixes its column at the larger of its
            // content and its given width plus spacing and padding. Content 120 against given 100
            // plus 8 gives 120 for both measures; percent widths are ignored on this path.
            if (p == 1) {
                if (e.Cell->GivenWidth > 0 && !e.Cell->WidthInPercent) {
                    cellMin = std::max(cellMin, e.Cell->GivenWidth + CellSpacing + 2 * CellPadding);
                    cellMax = cellMin;
                }
                auto c = static_cast<std::size_t>(e.Column);
                colMin_[c] = std::max(colMin_[c], cellMin);
                colMax_[c] = std::max(colMax_[c], cellMax);
                continue;
            }
            // A spanning cell adds only what exceeds the columns it covers, spread in proportion
            // to them.
            const int sMin = SumOf(colMin_, e.Column, p);
            if (cellMin > sMin) Spread(colMin_, e.Column, p, cellMin - sMin, sMin);
            const int sMax = SumOf(colMax_, e.Column, p);
            if (cellMax > sMax) Spread(colMax_, e.Column, p, cellMax - sMax, sMax);
        }
        // After each pass no maximum stays below its minimum, so later passes spread over
        // consistent columns.
        for (int c = 0; c < ColumnCount; ++c)
            colMax_[static_cast<std::size_t>(c)] = std::max(colMax_[static_cast<std::size_t>(c)],
                                                            colMin_[static_cast<std::size_t>(c)]);
    }
    SumTotals();
}

// reference is the table's pixel width, used to turn pixel cell widths into tenths of a percent; 0
// leaves pixel widths without a percentage.
void ThtmlTable::PercentMinMax(Canvas& canvas, int reference) {
    colMin_.fill(0);
    colMax_.fill(0);
    ColumnPercents.fill(0);
    auto& pct = ColumnPercents;
    const std::vector<SpanPass> passes = CellsBySpan();
    for (int p = 1; p <= kMaxTableColumns; ++p) {
        for (const SpanPass::Entry& e : passes[static_cast<std::size_t>(p)].Cells) {
            const TCellObj& cell = *e.Cell;
            int cellMin = 0;
            int cellMax = 0;
            MeasureCell(canvas, *e.Cell, cellMin, cellMax);
            int cellPct = 0;
            // A pixel width of 150 against a reference of 600 gives 250, which is 25%; results are
            // capped at 1000.
            if (cell.GivenWidth > 0) {
                if (cell.WidthInPercent)
                    cellPct = cell.GivenWidth;
                else if (reference > 0)
                    cellPct = std::min(1000, MulDiv(cell.GivenWidth, 1000, reference));
            }
            const int first = e.Column;
            const int last = e.Column + p;  // one past
            if (p == 1) {
                auto c = static_cast<std::size_t>(first);
                colMin_[c] = std::max(colMin_[c], cellMin);
                colMax_[c] = std::max(colMax_[c], cellMax);
                pct[c] = std::max(pct[c], cellPct);
                continue;
            }
            const int sMin = SumOf(colMin_, first, p);
            const int sMax = SumOf(colMax_, first, p);
            int sPct = 0;
            int free = 0;
            std::array<bool, kMaxTableColumns + 1> wasFree{};
            // sPct sums the covered columns' percentages; free counts those without one, and
            // wasFree remembers them before the shares below fill them.
            for (int c = first; c < last; ++c) {
                const int v = pct[static_cast<std::size_t>(c)];
                if (v > 0) sPct += v;
                if (v == 0) {
                    ++free;
                    wasFree[static_cast<std::size_t>(c)] = true;
                }
            }
            const int dMin = cellMin - sMin;
            const int dMax = cellMax - sMax;
            if (cellPct > 0 || sPct > 0) {
                // The part of the cell's percentage not yet covered is split over the free
                // columns: 600 against 200 with 2 free gives 200 each.
                const int share = free > 0 ? std::max(0, (cellPct - sPct) / free) : 0;
                // With no free column, the percentages are scaled up to the cell's: 100 and 200
                // with 600 asked become 200 and 400.
                if (free == 0 && cellPct > sPct) {
                    for (int c = first; c < last; ++c)
                        pct[static_cast<std::size_t>(c)] =
                            Share(pct[static_cast<std::size_t>(c)], cellPct, sPct);
                } else if (share > 0) {
                    for (int c = first; c < last; ++c)
                        if (pct[static_cast<std::size_t>(c)] == 0)
                            pct[static_cast<std::size_t>(c)] = share;
                }
                const int total = std::max(sPct, cellPct);
                // The columns that take the growth: those still without a percentage, or,
                // when the shares took them all, those that were free before.
                std::array<bool, kMaxTableColumns + 1> grows{};
                int growing = 0;
                for (int c = first; c < last; ++c)
                    if (pct[static_cast<std::size_t>(c)] == 0) {
                        grows[static_cast<std::size_t>(c)] = true;
                        ++growing;
                    }
                // When the shares filled every free column, the growth still goes to those that
                // were free.
                if (growing == 0 && free > 0) {
                    grows = wasFree;
                    growing = free;
                }
                if (dMin > 0) {
                    // The missing minimum goes to the growing columns in proportion to their
                    // maxima, or evenly when those are all 0.
                    if (free > 0) {
                        int m = 0;
                        for (int c = first; c < last; ++c)
                            if (grows[static_cast<std::size_t>(c)])
                                m = ExtentSum(m, colMax_[static_cast<std::size_t>(c)]);
                        for (int c = first; c < last; ++c)
                            if (grows[static_cast<std::size_t>(c)])
                                colMin_[static_cast<std::size_t>(c)] = ExtentSum(
                                    colMin_[static_cast<std::size_t>(c)],
                                    m == 0 ? dMin / growing
                                           : Share(dMin, colMax_[static_cast<std::size_t>(c)], m));
                    } else {
                        // Otherwise each column takes at least its percentage's part of the cell
                        // minimum: 300 over 200 and 400 of 600 gives 100 and 200.
                        for (int c = first; c < last; ++c) {
                            int& v = colMin_[static_cast<std::size_t>(c)];
                            v = std::max(v,
                                         Share(cellMin, pct[static_cast<std::size_t>(c)], total));
                        }
                    }
                }
                if (dMax > 0) {
                    if (free > 0) {
                        // Each growing column gets dMax divided by the count of free columns.
                        for (int c = first; c < last; ++c)
                            if (grows[static_cast<std::size_t>(c)])
                                colMax_[static_cast<std::size_t>(c)] =
                                    ExtentSum(colMax_[static_cast<std::size_t>(c)], dMax / free);
                    } else {
                        for (int c = first; c < last; ++c) {
                            int& v = colMax_[static_cast<std::size_t>(c)];
                            v = std::max(v,
                                         Share(cellMax, pct[static_cast<std::size_t>(c)], total));
                        }
                    }
                }
            } else {
                // Without percentages the values are replaced, not added to, so their sum becomes
                // the cell's measure: 20 and 60 against 120 become 30 and 90.
                if (dMin > 0)
                    for (int c = first; c < last; ++c) {
                        int& v = colMin_[static_cast<std::size_t>(c)];
                        v = sMin == 0 ? cellMin / p : Share(cellMin, v, sMin);
                    }
                if (dMax > 0)
                    for (int c = first; c < last; ++c) {
                        int& v = colMax_[static_cast<std::size_t>(c)];
                        v = sMax == 0 ? cellMax / p : Share(cellMax, v, sMax);
                    }
            }
        }
        for (int c = 0; c < ColumnCount; ++c)
            colMax_[static_cast<std::size_t>(c)] = std::max(colMax_[static_cast<std::size_t>(c)],
                                                            colMin_[static_cast<std::size_t>(c)]);
    }
    SumTotals();
}

// Counts the table, the capacities of its vectors and every cell; fillers count only as a row's
// pointer slot.
std::size_t ThtmlTable::HeldBytes() const {
    const auto cellBytes = [](const TCellObj& cell) {
        // sizeof(TCell) is taken off so that the embedded cell is counted only through
        // Cell.HeldBytes().
        return sizeof(TCellObj) - sizeof(TCell) + cell.Cell.HeldBytes();
    };
    std::size_t bytes = sizeof(ThtmlTable) + Rows.capacity() * sizeof(Rows[0]) +
                        rowBands_.capacity() * sizeof(RowBand);
    if (Caption) bytes += cellBytes(*Caption);
    for (const auto& row : Rows) {
        bytes += sizeof(TCellList) + row->capacity() * sizeof((*row)[0]);
        for (const auto& cell : *row)
            if (cell) bytes += cellBytes(*cell);
    }
    return bytes;
}

std::size_t ThtmlTable::KeptTextBytes() const {
    std::size_t bytes = Caption ? Caption->Cell.KeptTextBytes() : 0;
    for (const auto& row : Rows)
        for (const auto& cell : *row)
            if (cell) bytes += cell->Cell.KeptTextBytes();
    return bytes;
}

void ThtmlTable::MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) {
    // It may throw for a table that is too wide.
    BuildGrid();
    // The simple path is taken only when a cell has a pixel width and the table gives none; a
    // percent table passes reference 0.
    if (HasPixelCellWidths && GivenWidth == 0)
        SimpleMinMax(canvas);
    else
        PercentMinMax(canvas, WidthInPercent ? 0 : GivenWidth);
    // Each column already holds one CellSpacing, so one more is added: 3 columns give 4 spacings.
    minWidth = ExtentSum(totalMin_, CellSpacing);
    maxWidth = ExtentSum(totalMax_, CellSpacing);
    // A pixel table width is a floor for both measures.
    if (!WidthInPercent) {
        minWidth = std::max(minWidth, GivenWidth);
        maxWidth = std::max(maxWidth, GivenWidth);
    }
    int captionMax = 0;
    // The caption's minimum is kept in CaptionMinWidth and widens both table measures.
    Caption->Cell.MeasureWidths(canvas, CaptionMinWidth, captionMax);
    minWidth = std::max(CaptionMinWidth, minWidth);
    maxWidth = std::max(CaptionMinWidth, maxWidth);
}

// ---- column widths for a width

namespace {

using Columns = std::array<int, kMaxTableColumns + 1>;

// Each width between its minimum and maximum, by the share of the room above the minima.
void Interpolate(Columns& widths, const Columns& mins, const Columns& maxs, int count, int width,
                 int totalMin, int totalMax) {
    // Min 50 and max 150 with totals 200 and 400 at width 300 give 50 + 100 × 100 / 200 = 100. The
    // callers reach this only when totalMax exceeds totalMin.
    for (int c = 0; c < count; ++c) {
        auto i = static_cast<std::size_t>(c);
        widths[i] =
            ExtentSum(mins[i], Share(maxs[i] - mins[i], width - totalMin, totalMax - totalMin));
    }
}

}  // namespace

void ThtmlTable::FitSimpleWidths(Canvas& canvas, int width) {
    SimpleMinMax(canvas);
    ColumnWidths.fill(0);
    // Below the minima every column takes its minimum; at or above the maxima every column takes
    // its maximum.
    if (totalMin_ >= width)
        ColumnWidths = colMin_;
    else if (totalMax_ <= width)
        ColumnWidths = colMax_;
    else
        Interpolate(ColumnWidths, colMin_, colMax_, ColumnCount, width, totalMin_, totalMax_);
}

void ThtmlTable::FitSpecifiedWidth(int width) {
    const int n = ColumnCount;
    std::array<bool, kMaxTableColumns + 1> fixed{};
    std::array<bool, kMaxTableColumns + 1> freeColumn{};
    int pTotal = 0;
    int slack = 0;
    int freeCount = 0;
    ColumnWidths.fill(0);
    // A percent column whose share of width beats its minimum takes that share and counts in
    // pTotal; otherwise it is fixed at its minimum. Columns without a percentage start at their
    // minimum, and slack sums their room up to their maxima.
    for (int c = 0; c < n; ++c) {
        auto i = static_cast<std::size_t>(c);
        if (ColumnPercents[i] > 0) {
            // Width 800 at 250 gives 200.
            const int w = Share(width, ColumnPercents[i], 1000);
            if (w > colMin_[i]) {
                ColumnWidths[i] = w;
                pTotal += ColumnPercents[i];
            } else {
                ColumnWidths[i] = colMin_[i];
                fixed[i] = true;
            }
        } else {
            ColumnWidths[i] = colMin_[i];
            freeColumn[i] = true;
            ++freeCount;
            slack = ExtentSum(slack, colMax_[i] - colMin_[i]);
        }
    }
    auto unfixedPercent = [&](std::size_t i) { return !fixed[i] && !freeColumn[i]; };
    int excess = SumOf(ColumnWidths, 0, n) - width;
    // Spare room goes to the free columns, in proportion to their slack or evenly. Unfixed percent
    // columns grow only when no free column exists, and fixed ones never grow.
    if (excess < 0) {
        const int room = -excess;
        for (int c = 0; c < n; ++c) {
            auto i = static_cast<std::size_t>(c);
            if (freeCount > 0) {
                if (freeColumn[i])
                    ColumnWidths[i] = ExtentSum(
                        ColumnWidths[i], slack == 0 ? room / freeCount
                                                    : Share(room, colMax_[i] - colMin_[i], slack));
            } else if (unfixedPercent(i)) {
                ColumnWidths[i] =
                    ExtentSum(ColumnWidths[i], Share(room, ColumnPercents[i], pTotal));
            }
        }
    } else if (excess > 0) {
        // A percent column whose cut would fall below its minimum is pinned there. Its room comes
        // off excess and its percentage off pTotal, which changes the others' shares, so up to
        // four passes run.
        for (int pass = 0; pass < 4; ++pass) {
            bool fixedOne = false;
            for (int c = 0; c < n; ++c) {
                auto i = static_cast<std::size_t>(c);
                if (!unfixedPercent(i)) continue;
                if (ColumnWidths[i] - Share(excess, ColumnPercents[i], pTotal) < colMin_[i]) {
                    excess -= ColumnWidths[i] - colMin_[i];
                    pTotal -= ColumnPercents[i];
                    ColumnWidths[i] = colMin_[i];
                    fixed[i] = true;
                    fixedOne = true;
                }
            }
            if (!fixedOne) break;
        }
        // Whatever excess remains is cut from the unfixed percent columns by their share.
        for (int c = 0; c < n; ++c) {
            auto i = static_cast<std::size_t>(c);
            if (unfixedPercent(i)) ColumnWidths[i] -= Share(excess, ColumnPercents[i], pTotal);
        }
    }
    // Rounding: a shortfall goes to the first column; an excess comes off the columns that
    // are not fixed, the first first, none below its minimum (a column of width 0 cannot
    // give up the excess, and no width may become negative).
    int difference = SumOf(ColumnWidths, 0, n) - width;
    for (int c = 0; c < n && difference > 0; ++c) {
        auto i = static_cast<std::size_t>(c);
        if (fixed[i]) continue;
        // A column gives at most its room above its minimum.
        const int give = std::min(difference, ColumnWidths[i] - colMin_[i]);
        if (give <= 0) continue;
        ColumnWidths[i] -= give;
        difference -= give;
    }
    if (difference < 0 && n > 0) ColumnWidths[0] -= difference;
}

void ThtmlTable::ChooseColumnWidths(Canvas& canvas, int width, bool specified) {
    // Pixel cell widths decide only when the caller's width is not a specified one.
    if (HasPixelCellWidths && !specified) {
        FitSimpleWidths(canvas, width);
        return;
    }
    // The chosen width is the reference that turns pixel cell widths into percentages.
    PercentMinMax(canvas, width);
    ColumnWidths.fill(0);
    const int n = ColumnCount;
    if (width <= totalMin_) {
        ColumnWidths = colMin_;
        return;
    }
    // A table with its own width is fitted by FitSpecifiedWidth.
    if (GivenWidth > 0) {
        FitSpecifiedWidth(width);
        return;
    }
    auto& pct = ColumnPercents;
    const int pSum = SumOf(pct, 0, n);
    // This path runs only when the percentages add up to at most 100%.
    if (pSum > 0 && pSum <= 1000) {
        int natural = 0;
        int freeMax = 0;
        for (int c = 0; c < n; ++c) {
            auto i = static_cast<std::size_t>(c);
            // natural is the smallest width at which every percent column reaches its maximum: max
            // 200 at 250 needs 800. Free columns need their maxima within the rest: 300 with pSum
            // 700 needs 1000.
            if (pct[i] > 0)
                natural = std::max(natural, Share(colMax_[i], 1000, pct[i]));
            else
                freeMax = ExtentSum(freeMax, colMax_[i]);
        }
        natural = std::max(natural, pSum < 1000   ? Share(freeMax, 1000, 1000 - pSum)
                                    : freeMax > 0 ? 30000
                                                  : 0);
        // Columns are laid out for natural rather than width: percent columns take their share of
        // it, and free ones split the rest by their maxima.
        if (width >= natural) {
            const int freeRoom = Share(natural, 1000 - pSum, 1000);
            for (int c = 0; c < n; ++c) {
                auto i = static_cast<std::size_t>(c);
                ColumnWidths[i] = pct[i] > 0 ? Share(natural, pct[i], 1000)
                                             : Share(colMax_[i], freeRoom, freeMax);
            }
            return;
        }
        for (;;) {
            std::int64_t targets = 0;
            int fix = 0;
            bool anyLeft = false;
            for (int c = 0; c < n; ++c) {
                auto i = static_cast<std::size_t>(c);
                // A percentage whose target, its share of width minus 1, falls below the column
                // minimum is dropped, leaving that column to its minimum in fix.
                if (pct[i] > 0 && colMin_[i] > Share(width, pct[i], 1000) - 1) pct[i] = 0;
                if (pct[i] > 0) {
                    targets += Share(width, pct[i], 1000) - 1;
                    anyLeft = true;
                } else {
                    fix = ExtentSum(fix, colMin_[i]);
                }
            }
            if (!anyLeft) break;
            // When the targets and the fixed minima fit, each remaining percent column is pinned
            // to its exact share, and the totals are summed again.
            if (width >= targets + fix) {
                for (int c = 0; c < n; ++c) {
                    auto i = static_cast<std::size_t>(c);
                    if (pct[i] > 0) colMin_[i] = colMax_[i] = Share(width, pct[i], 1000);
                }
                SumTotals();
                break;
            }
            if (targets <= 0) {
                // Nothing is left to shrink the percentages by: the columns keep their
                // minima and maxima.
                break;
            }
            // Otherwise the percentages shrink by (width - fix) / targets in 64 bits, and the loop
            // tries again: width 1000, fix 400 and targets 800 turn 500 into 375.
            for (int c = 0; c < n; ++c) {
                auto i = static_cast<std::size_t>(c);
                if (pct[i] > 0)
                    pct[i] = static_cast<int>(std::max<std::int64_t>(
                        0, pct[i] * static_cast<std::int64_t>(width - fix) / targets));
            }
        }
    }
    // Equal totals take the maxima, which keeps Interpolate from dividing by a zero range.
    if (width >= totalMax_ || totalMax_ == totalMin_)
        ColumnWidths = colMax_;
    else
        Interpolate(ColumnWidths, colMin_, colMax_, n, width, totalMin_, totalMax_);
}

}  // namespace htmldoc
