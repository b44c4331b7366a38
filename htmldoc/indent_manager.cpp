#include "htmldoc/indent_manager.h"

#include <algorithm>
#include <memory>

namespace htmldoc {
namespace {

bool Covers(const IndentRec& box, int y) {
    return box.BoxTop <= y && y < box.BoxBottom;
}

std::unique_ptr<IndentRec> MakeBox(int x, int top, int bottom, int level = 0) {
    return std::make_unique<IndentRec>(IndentRec{x, top, bottom, level});
}

// 1 + the lowest bottom of the floats on one side; 0 when there is none.
int SideClearance(const TFreeList<IndentRec>& boxes) {
    int point = 0;
    for (const auto& box : boxes)
        if (box->LevelId == 0) point = std::max(point, box->BoxBottom + 1);
    return point;
}

}  // namespace

void IndentManagerBasic::DropAll() {
    LeftBoxes.FreeAll();
    RightBoxes.FreeAll();
}

void IndentManagerBasic::SetEdges(int left, int right) {
    LeftEdge = left;
    RightEdge = right;
    ListLevelNow = 0;
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
    int m = 0;
    for (const auto& box : LeftBoxes)
        if (Covers(*box, y)) m = std::max(m, box->BoxX);
    return LeftEdge + m;
}

int IndentManagerBasic::RightEdgeAt(int y) const {
    int m = 0;
    for (const auto& box : RightBoxes)
        if (Covers(*box, y)) m = std::min(m, box->BoxX);
    return RightEdge + m;
}

void IndentManagerBasic::AddFloatBox(int y, int width, int side, int height) {
    if (side == kFloatLeft)
        LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + width, y, y + height));
    else if (side == kFloatRight)
        RightBoxes.Add(MakeBox(RightEdgeAt(y) - RightEdge - width, y, y + height));
}

int IndentManagerBasic::LowestFloatBottom() const {
    int lowest = 0;
    for (const auto* side : {&LeftBoxes, &RightBoxes})
        for (const auto& box : *side)
            if (box->LevelId == 0) lowest = std::max(lowest, box->BoxBottom);
    return lowest;
}

void IndentManagerBasic::ClearancePoints(int& left, int& right) const {
    left = SideClearance(LeftBoxes);
    right = SideClearance(RightBoxes);
}

int IndentManagerBasic::NestedFloatBottom() const {
    int x0 = 0;
    for (auto it = LeftBoxes.rbegin(); it != LeftBoxes.rend(); ++it)
        if ((*it)->LevelId == ListLevelNow) {
            x0 = (*it)->BoxX;
            break;
        }
    int bottom = 1;
    for (const auto& box : LeftBoxes)
        if (box->BoxX > x0) bottom = std::max(bottom, box->BoxBottom + 1);
    return bottom;
}

void IndentManagerBasic::ChangeListLevel(int y, int level) {
    if (level > ListLevelNow) {
        for (int d = ListLevelNow + 1; d <= level; ++d)
            LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + kListIndent, y, kOpenBoxBottom, d));
    } else if (level < ListLevelNow && ListLevelNow > 0) {
        for (const auto& box : LeftBoxes)
            if (box->LevelId > level) {
                box->LevelId = 0;
                box->BoxBottom = y - 1;
            }
    }
    ListLevelNow = level;
}

void IndentManager::PlaceFloatImage(int y, FloatingImageBox* image) {
    if (!image) return;
    const int w = image->TakenWidth + image->HSpace;
    const int h = image->TakenHeight;
    if (image->Placement == kPlaceFloatLeft) {
        const int x0 = LeftEdgeAt(y) - LeftEdge;
        image->FloatOffset = x0;
        LeftBoxes.Add(MakeBox(x0 + w, y, y + h));
    } else if (image->Placement == kPlaceFloatRight) {
        const int boxX = RightEdgeAt(y) - RightEdge - w;
        RightBoxes.Add(MakeBox(boxX, y, y + h));
        image->FloatOffset = RightEdge + boxX + image->HSpace;
    }
}

}  // namespace htmldoc
