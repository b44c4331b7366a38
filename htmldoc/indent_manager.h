#pragma once
// Where a line may begin and end at a given y of a cell: floating images, floating tables and
// list levels (35 pixels each) narrow the lines. Each is a box on the left or right side over a
// range of y. Boxes are stored relative to the cell's edges, so the same boxes answer in layout
// coordinates (edges 0 and the width) and in drawing coordinates (edges moved by SetEdges).

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "htmldoc/free_list.h"
#include "htmldoc/geometry.h"

namespace htmldoc {

struct IndentRec {
    int BoxX = 0;       // left: x where text may start, from LeftEdge; right: offset (<= 0)
                        // from RightEdge where text must end
    int BoxTop = 0;     // first y covered
    int BoxBottom = 0;  // first y no longer covered
    int LevelId = 0;    // list level of an open list-level box; 0 for floats and closed levels
};

inline constexpr int kListIndent = 35;
// An open list level covers the whole document, however tall (up to kMaxExtent).
inline constexpr int kOpenBoxBottom = kMaxExtent;

// Float sides as AddFloatBox takes them.
inline constexpr int kFloatLeft = 1;
inline constexpr int kFloatRight = 3;

class IndentManagerBasic {
  public:
    int CellWidth = 0;
    int PaintClipWidth = 0;
    TFreeList<IndentRec> LeftBoxes;
    TFreeList<IndentRec> RightBoxes;
    int ListLevelNow = 0;
    int LeftEdge = 0;
    int RightEdge = 0;

    void DropAll();
    void SetEdges(int left, int right);
    int LeftEdgeAt(int y) const;
    int RightEdgeAt(int y) const;
    // Side kFloatLeft or kFloatRight; any other side adds nothing.
    void AddFloatBox(int y, int width, int side, int height);
    int LowestFloatBottom() const;
    void ClearancePoints(int& left, int& right) const;
    int NestedFloatBottom() const;
    void ChangeListLevel(int y, int level);

  private:
    // Boxes are added at the end and, once added, only open list levels change (they close at
    // the y the layout has reached). Layout asks for the edges at a y that only grows, so a box
    // whose bottom lies at or above the last y asked for can never cover a later y: it is
    // settled. Each side indexes the boxes that still may cover (live) by their x, best first,
    // and by their bottom, to settle them as the y passes; the maxima the clearance and the
    // list items need are kept as the boxes come. An edge at a y from the last one on is the
    // first live box by x that covers it, so a layout costs a logarithm per query however
    // many floats stand beside one another. Queries above that y (drawing) look at every box.
    struct SideIndex {
        std::size_t seen = 0;                       // boxes taken into the index
        std::vector<char> live;                     // per box: still in byX and byBottom
        std::set<std::pair<int, std::size_t>> byX;  // live boxes by BoxX
        std::priority_queue<std::pair<int, std::size_t>, std::vector<std::pair<int, std::size_t>>,
                            std::greater<>>
            byBottom;                         // live boxes by BoxBottom, lowest first
        std::vector<std::size_t> openLevels;  // live boxes of open list levels, in order
        int clear = 0;                        // max bottom + 1 of boxes with LevelId 0 (0: none)
        // BoxX -> max bottom + 1 of the boxes that no longer change (floats and closed or
        // settled levels), keeping only entries no other entry beats in both: bottoms fall
        // as x grows, so the largest bottom right of an x is the first entry right of it.
        std::map<int, int> stairs;
    };
    static constexpr int kNoSettledY = -2147483647;
    struct Index {
        SideIndex left;
        SideIndex right;
        int settledY = kNoSettledY;  // the last y asked for in layout
    };
    // Takes boxes added (or the emptying of the lists) since the last call into the index,
    // which is made at the first box (most cells have none); null without boxes.
    Index* Sync() const {
        const bool current = index_ ? LeftBoxes.size() == index_->left.seen &&
                                          RightBoxes.size() == index_->right.seen
                                    : LeftBoxes.empty() && RightBoxes.empty();
        return current ? index_.get() : SyncLists();
    }
    Index* SyncLists() const;
    void Settle(Index& index, int y) const;
    int SideOffset(int y, bool left) const;
    static void SyncSide(const TFreeList<IndentRec>& boxes, SideIndex& side);
    static void SettleSide(const TFreeList<IndentRec>& boxes, SideIndex& side, int y);
    static void AddStair(SideIndex& side, int x, int bottom);
    mutable std::unique_ptr<Index> index_;
};

// What the indent manager reads of a picture it floats, and the x it gives back. Image objects
// derive from it; the field names are theirs.
struct FloatingImageBox {
    int Placement = 2;  // 3 floats left, 4 floats right; anything else does not float
    int TakenWidth = 0;
    int TakenHeight = 0;
    int HSpace = 0;
    int FloatOffset = 0;  // x where the picture goes, set by PlaceFloatImage
};

inline constexpr int kPlaceFloatLeft = 3;
inline constexpr int kPlaceFloatRight = 4;

class IndentManager : public IndentManagerBasic {
  public:
    // Places a floating picture at y and narrows the lines beside it; nothing for null or a
    // picture that does not float.
    void PlaceFloatImage(int y, FloatingImageBox* image);
};

}  // namespace htmldoc
