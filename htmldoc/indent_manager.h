#pragma once
// Where a line may begin and end at a given y of a cell: floating images, floating tables and
// list levels (35 pixels each) narrow the lines. Each is a box on the left or right side over a
// range of y. Boxes are stored relative to the cell's edges, so the same boxes answer in layout
// coordinates (edges 0 and the width) and in drawing coordinates (edges moved by SetEdges).

#include <map>
#include <vector>

#include "htmldoc/free_list.h"

namespace htmldoc {

struct IndentRec {
    int BoxX = 0;       // left: x where text may start, from LeftEdge; right: offset (<= 0)
                        // from RightEdge where text must end
    int BoxTop = 0;     // first y covered
    int BoxBottom = 0;  // first y no longer covered
    int LevelId = 0;    // list level of an open list-level box; 0 for floats and closed levels
};

inline constexpr int kListIndent = 35;
inline constexpr int kOpenBoxBottom = 9999999;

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
    // Boxes are added at the end and, once added, only open list levels change (they close
    // at the y the layout has reached). A box whose bottom lies at or above that y can never
    // cover a later y, so each side keeps the boxes that still may (live) and the maxima of
    // those that cannot (settled); queries from that y on look only at the live ones, which
    // keeps a long page's layout linear. Queries above it (drawing) look at every box.
    struct SideIndex {
        std::size_t seen = 0;           // boxes taken into the index
        std::vector<std::size_t> live;  // indices of boxes that may cover y >= settledY
        int settledClear = 0;           // max bottom + 1 of settled floats (0: none)
        std::map<int, int> settledByX;  // BoxX -> max bottom + 1 of settled boxes
    };
    // Takes boxes added (or the emptying of the lists) since the last call into the index.
    void Sync() const {
        if (LeftBoxes.size() != left_.seen || RightBoxes.size() != right_.seen) SyncLists();
    }
    void SyncLists() const;
    void Settle(int y);
    template <class Pick>
    int SideOffset(const TFreeList<IndentRec>& boxes, const SideIndex& side, int y,
                   Pick pick) const;
    static void SyncSide(const TFreeList<IndentRec>& boxes, SideIndex& side);
    mutable SideIndex left_;
    mutable SideIndex right_;
    mutable int settledY_ = kNoSettledY;
    static constexpr int kNoSettledY = -2147483647;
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
