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

}  // namespace

void IndentManagerBasic::SyncSide(const TFreeList<IndentRec>& boxes, SideIndex& side) {
    if (boxes.size() < side.seen) side = SideIndex{};  // emptied from outside
    for (; side.seen < boxes.size(); ++side.seen)
        side.live.push_back(side.seen);
}

void IndentManagerBasic::SyncLists() const {
    if (LeftBoxes.size() < left_.seen || RightBoxes.size() < right_.seen) {
        left_ = SideIndex{};
        right_ = SideIndex{};
        settledY_ = kNoSettledY;
    }
    SyncSide(LeftBoxes, left_);
    SyncSide(RightBoxes, right_);
}

// Moves the boxes that end at or above y out of the live lists.
void IndentManagerBasic::Settle(int y) {
    Sync();
    if (y <= settledY_) return;
    settledY_ = y;
    if (left_.live.empty() && right_.live.empty()) return;
    for (auto [boxes, side] : {std::pair{&LeftBoxes, &left_}, std::pair{&RightBoxes, &right_}}) {
        std::erase_if(side->live, [&, side = side, boxes = boxes](std::size_t i) {
            const IndentRec& box = *(*boxes)[i];
            if (box.BoxBottom > y) return false;
            if (box.LevelId == 0)
                side->settledClear = std::max(side->settledClear, box.BoxBottom + 1);
            int& byX = side->settledByX[box.BoxX];
            byX = std::max(byX, box.BoxBottom + 1);
            return true;
        });
    }
}

void IndentManagerBasic::DropAll() {
    LeftBoxes.FreeAll();
    RightBoxes.FreeAll();
    left_ = SideIndex{};
    right_ = SideIndex{};
    settledY_ = kNoSettledY;
}

void IndentManagerBasic::SetEdges(int left, int right) {
    LeftEdge = left;
    RightEdge = right;
    ListLevelNow = 0;
}

// The offset the boxes covering y give one side: the largest BoxX on the left, the smallest on
// the right (pick), 0 without boxes.
template <class Pick>
int IndentManagerBasic::SideOffset(const TFreeList<IndentRec>& boxes, const SideIndex& side, int y,
                                   Pick pick) const {
    Sync();
    int m = 0;
    if (y >= settledY_) {
        if (side.live.empty()) return 0;
        for (std::size_t i : side.live)
            if (Covers(*boxes[i], y)) m = pick(m, boxes[i]->BoxX);
    } else {
        for (const auto& box : boxes)
            if (Covers(*box, y)) m = pick(m, box->BoxX);
    }
    return m;
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
    return LeftEdge + SideOffset(LeftBoxes, left_, y, [](int a, int b) { return std::max(a, b); });
}

int IndentManagerBasic::RightEdgeAt(int y) const {
    return RightEdge +
           SideOffset(RightBoxes, right_, y, [](int a, int b) { return std::min(a, b); });
}

void IndentManagerBasic::AddFloatBox(int y, int width, int side, int height) {
    if (side == kFloatLeft)
        LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + width, y, y + height));
    else if (side == kFloatRight)
        RightBoxes.Add(MakeBox(RightEdgeAt(y) - RightEdge - width, y, y + height));
}

int IndentManagerBasic::LowestFloatBottom() const {
    int left = 0;
    int right = 0;
    ClearancePoints(left, right);
    return std::max(0, std::max(left, right) - 1);
}

void IndentManagerBasic::ClearancePoints(int& left, int& right) const {
    Sync();
    left = left_.settledClear;
    for (std::size_t i : left_.live)
        if (LeftBoxes[i]->LevelId == 0) left = std::max(left, LeftBoxes[i]->BoxBottom + 1);
    right = right_.settledClear;
    for (std::size_t i : right_.live)
        if (RightBoxes[i]->LevelId == 0) right = std::max(right, RightBoxes[i]->BoxBottom + 1);
}

int IndentManagerBasic::NestedFloatBottom() const {
    Sync();
    int x0 = 0;
    bool found = false;
    for (auto it = left_.live.rbegin(); it != left_.live.rend() && !found; ++it)
        if (LeftBoxes[*it]->LevelId == ListLevelNow) {
            x0 = LeftBoxes[*it]->BoxX;
            found = true;
        }
    if (!found) {
        // The box of the level is settled (only level 0 can be): look at every box.
        for (auto it = LeftBoxes.rbegin(); it != LeftBoxes.rend(); ++it)
            if ((*it)->LevelId == ListLevelNow) {
                x0 = (*it)->BoxX;
                break;
            }
    }
    int bottom = 1;
    for (std::size_t i : left_.live)
        if (LeftBoxes[i]->BoxX > x0) bottom = std::max(bottom, LeftBoxes[i]->BoxBottom + 1);
    for (auto it = left_.settledByX.upper_bound(x0); it != left_.settledByX.end(); ++it)
        bottom = std::max(bottom, it->second);
    return bottom;
}

void IndentManagerBasic::ChangeListLevel(int y, int level) {
    Sync();
    if (level > ListLevelNow) {
        for (int d = ListLevelNow + 1; d <= level; ++d)
            LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + kListIndent, y, kOpenBoxBottom, d));
    } else if (level < ListLevelNow && ListLevelNow > 0) {
        Sync();
        for (std::size_t i : left_.live) {
            IndentRec& box = *LeftBoxes[i];
            if (box.LevelId > level) {
                box.LevelId = 0;
                box.BoxBottom = y - 1;
            }
        }
    }
    ListLevelNow = level;
    Settle(y - 1);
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
