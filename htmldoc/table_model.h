#pragma once
// Tables: a TABLE is one section (ThtmlTable) holding rows (TCellList) of cells (TCellObj), each
// cell holding its own TCell of sections, so tables nest. The parsed rows are turned into a
// regular grid once (the places spans cover become empty slots); column widths are worked out for
// every layout from the cells' minimum and maximum widths, the cells' WIDTH (pixels or per mille)
// and the table's WIDTH. Layout, drawing and hit tests are in table_layout.cpp.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "htmldoc/section_model.h"

namespace htmldoc {

class TAttributeList;

inline constexpr int kMaxTableColumns = 30;
// Pixel sizes taken from a page are held below this, so sums over rows and columns never
// overflow.
inline constexpr int kMaxTableDimension = 32000;

class TCellObj {
  public:
    // A cell for root with its COLSPAN, ROWSPAN, WIDTH, HEIGHT and BGCOLOR (none for a filler);
    // vAlign 0 top, 1 middle, 2 bottom.
    TCellObj(TSectionList& root, const TAttributeList* attributes, int vAlign);
    // A print copy: spans, sizes and content cloned for root, no background.
    TCellObj(TSectionList& root, const TCellObj& source);

    int ColSpan = 1;
    int RowSpan = 1;
    int SpanWidth = 0;
    int SpanHeight = 0;
    int MeasuredHeight = 0;
    int GivenHeight = 0;
    int ContentOffset = 0;
    int VAlign = 0;
    int GivenWidth = 0;  // pixels, or per mille with WidthInPercent
    bool WidthInPercent = false;
    TCell Cell;

    void RefreshFonts() { Cell.RefreshFonts(); }
};

// One row of a table. Once the grid is built, a place that a cell left of it or above it spans
// (a filler) holds no cell: a null entry.
class TCellList : public TFreeList<TCellObj> {
  public:
    // Room for four cells at once (a row mostly holds a few).
    TCellList() { reserve(4); }
    TCellList(TSectionList& root, const TCellList& source);

    int RowHeight = 0;
    int TallestSpan = 0;
    bool HasBackground = false;
    Color BackgroundColor = 0;

    // BGCOLOR of a TR.
    void ApplyRowAttributes(const TAttributeList& attributes);
    // Cells without their own background take the row's.
    void InheritRowColor();
    void RefreshFonts();
};

class ThtmlTable : public TSectionBase {
  public:
    // alignment: the builder's current alignment (1 left, 2 centre, 3 right); ownerCell: the
    // cell the table stands in; listLevel: the list level it stands at.
    ThtmlTable(TSectionList& root, const TAttributeList& attributes, int alignment,
               TCell* ownerCell, int listLevel);
    ~ThtmlTable() override;

    TFreeList<TCellList> Rows;
    std::unique_ptr<TCellObj> Caption;
    bool GridBuilt = false;
    bool Border = false;
    bool CaptionAbove = true;
    int RowsOffset = 0;
    int CaptionOffset = 0;
    int TableAlignment = 1;
    bool IsFloating = false;
    int ColumnCount = 0;
    int TableWidth = 0;
    int TotalWidth = 0;
    int GivenWidth = 0;
    bool WidthInPercent = false;
    bool HasPixelCellWidths = false;
    int CaptionHeight = 0;
    int TableHeight = 0;
    int CellPadding = 1;
    int CellSpacing = 2;
    int CaptionMinWidth = 0;
    std::array<int, kMaxTableColumns + 1> ColumnWidths{};
    std::array<int, kMaxTableColumns + 1> ColumnPercents{};
    int HSpace = 5;
    int ListLevel = 0;
    int DrawnLeft = 0;
    int DrawnTop = 0;
    bool HasBackground = false;
    bool HasBorderColor = false;
    Color BackgroundColor = 0;
    Color BorderColor = 0;
    TCell* OwnerCell = nullptr;

    // Reading: the builder hands over each cell of the row it reads, then the row. A row that
    // will need more than 30 columns (its cells' spans and the cells above that reach down
    // into it) is seen here; the table then keeps nothing more, and BuildGrid raises the error.
    void AddCell(TCellList& row, std::unique_ptr<TCellObj> cell);
    void AddRow(std::unique_ptr<TCellList> row);

    // Turns the rows into a regular grid (once); raises EProcessError "Table has too many
    // Columns" when a row needs more than 30 columns, then and on every later call.
    void BuildGrid();
    // Column minima and maxima with pixel cell widths kept as they are.
    void SimpleMinMax(Canvas& canvas);
    // Column minima, maxima and percentages; pixel cell widths count as a share of reference
    // (none when it is 0).
    void PercentMinMax(Canvas& canvas, int reference);
    void FitSimpleWidths(Canvas& canvas, int width);
    void FitSpecifiedWidth(int width);
    // ColumnWidths for the room width (the columns' part of the table's room).
    void ChooseColumnWidths(Canvas& canvas, int width, bool specified);

    // The minima and maxima of the last min/max pass, per column and summed.
    const std::array<int, kMaxTableColumns + 1>& ColumnMinima() const { return colMin_; }
    const std::array<int, kMaxTableColumns + 1>& ColumnMaxima() const { return colMax_; }
    int TotalMinimum() const { return totalMin_; }
    int TotalMaximum() const { return totalMax_; }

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

  private:
    ThtmlTable(const ThtmlTable& source, TSectionList& root);

    struct SpanPass;
    // The cells grouped by their column span, with their first column.
    std::vector<SpanPass> CellsBySpan() const;
    void MeasureCell(Canvas& canvas, TCellObj& cell, int& cellMin, int& cellMax);
    void SumTotals();
    // A place of the grid being built: a cell, or a filler (null), with its row span.
    struct GridSlot {
        TCellObj* Cell;
        int RowSpan;
    };
    using Grid = std::vector<std::vector<GridSlot>>;
    void RowSpanFillers(Grid& grid);
    [[noreturn]] void FailTooWide();
    // Row heights for the column widths (each cell laid out once, the rows from top with the
    // first position pos).
    std::vector<int> RowHeights(Canvas& canvas, int top, int pos);
    void DrawRow(Canvas& canvas, const Rect& clip, std::size_t index, int y, int x, Region* region);
    // The cell under the point (y relative to the rows' top) and the row's top.
    TCellObj* CellAt(int x, int y, int& rowTop);
    bool InRows(int x) const { return x >= DrawnLeft && x <= DrawnLeft + TableWidth; }
    bool InCaption(int x) const;
    // The caption's or a cell's content under the point (y relative to the table's top), and
    // the y offset of that content.
    TCell* ContentAt(int x, int y, int& offset);
    // Asks the caption and the cells in document order until one answers true.
    template <class F>
    bool AnyContent(F&& ask);

    // What the last layout worked out, kept for a second layout at the same room on the same
    // canvas within one layout of the document.
    struct LayoutMemo {
        unsigned Generation = 0;
        const Canvas* OnCanvas = nullptr;
        int Room = -1;
        std::array<int, kMaxTableColumns + 1> Widths{};
        std::vector<int> Heights;
    } memo_;
    bool gridFailed_ = false;
    // While reading: the columns the cells of the rows read so far take in the next row, and
    // the row at which each such reach ends.
    std::int64_t reaching_ = 0;
    std::map<std::int64_t, std::int64_t> reachEnds_;
    // Per row, from the last layout: its top relative to the rows' top and the running
    // maximum of the rows' reach (top + TallestSpan), so drawing finds its first row by a
    // binary search.
    struct RowBand {
        int Top = 0;
        int Reach = 0;
    };
    std::vector<RowBand> rowBands_;
    // The first row that may reach the rows-relative y (0 without a layout).
    std::size_t FirstRowReaching(std::int64_t y) const;
    std::array<int, kMaxTableColumns + 1> colMin_{};
    std::array<int, kMaxTableColumns + 1> colMax_{};
    int totalMin_ = 0;
    int totalMax_ = 0;
};

}  // namespace htmldoc
