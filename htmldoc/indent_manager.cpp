/*
 * Keeps the left and right boxes that narrow the lines and answers edge and clearance questions
 * through an index built lazily. Each query first calls Sync, which takes the boxes added since
 * the last call into byX, byBottom, openLevels, clear and stairs. Layout asks at a growing y, so
 * boxes whose bottom that y has passed are settled out, and an edge comes from the first covering
 * live box by x. A y above the settled one falls back to a scan of every box. ChangeListLevel
 * opens levels as boxes with LevelId set and closes them by cutting their bottom in place.
 */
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

// A box that no longer changes joins the stairs: dropped when an entry at or right of its x
// reaches as low, and dropping the entries left of it that reach no lower.
void IndentManagerBasic::AddStair(SideIndex& side, int x, int bottom) {
    // lower_bound gives the entry at or right of x, which holds the largest bottom right of x
    // because bottoms fall as x grows; if it already reaches as low, the new entry adds nothing.
    // Example: stairs {10:50, 20:30} and AddStair(15, 40) add 15:40 and drop nothing, since 50 >
    // 40.
    auto it = side.stairs.lower_bound(x);
    if (it != side.stairs.end() && it->second >= bottom) return;
    it = side.stairs.insert_or_assign(it, x, bottom);
    while (it != side.stairs.begin()) {
        auto before = std::prev(it);
        if (before->second > bottom) break;
        side.stairs.erase(before);
    }
}

void IndentManagerBasic::SyncSide(const TFreeList<IndentRec>& boxes, SideIndex& side) {
    // New boxes start not live; seen marks where the last sync stopped, so each box is indexed
    // once.
    side.live.resize(boxes.size(), 0);
    for (; side.seen < boxes.size(); ++side.seen) {
        const std::size_t i = side.seen;
        const IndentRec& box = *boxes[i];
        const bool open = box.LevelId != 0;
        // Only floats and closed levels count for clearance; an open level moves clear only when
        // it closes.
        if (!open) side.clear = std::max(side.clear, box.BoxBottom + 1);
        if (box.BoxBottom <= box.BoxTop) {
            // Covers no y: only the maxima see it.
            AddStair(side, box.BoxX, box.BoxBottom + 1);
            continue;
        }
        side.live[i] = 1;
        side.byX.emplace(box.BoxX, i);
        side.byBottom.emplace(box.BoxBottom, i);
        if (open)
            side.openLevels.push_back(i);
        else
            AddStair(side, box.BoxX, box.BoxBottom + 1);
    }
}

IndentManagerBasic::Index* IndentManagerBasic::SyncLists() const {
    // With no boxes the index is dropped, so cells without floats or lists never build one.
    if (LeftBoxes.empty() && RightBoxes.empty()) {
        index_.reset();
        return nullptr;
    }
    // Lists emptied from outside are indexed anew.
    if (!index_ || LeftBoxes.size() < index_->left.seen || RightBoxes.size() < index_->right.seen)
        index_ = std::make_unique<Index>();
    SyncSide(LeftBoxes, index_->left);
    SyncSide(RightBoxes, index_->right);
    return index_.get();
}

// Takes the boxes that end at or above y out of the live index (an entry whose box has
// closed since is stale: the box came again with its new bottom).
void IndentManagerBasic::SettleSide(const TFreeList<IndentRec>& boxes, SideIndex& side, int y) {
    while (!side.byBottom.empty() && side.byBottom.top().first <= y) {
        const auto [bottom, i] = side.byBottom.top();
        side.byBottom.pop();
        const IndentRec& box = *boxes[i];
        if (!side.live[i] || box.BoxBottom != bottom) continue;
        side.live[i] = 0;
        side.byX.erase({box.BoxX, i});
        if (box.LevelId != 0) {
            // A level still open this far down stays as it is.
            std::erase(side.openLevels, i);
            // A float got its stair at sync; an open level gets one only now, with the bottom it
            // had when settled.
            AddStair(side, box.BoxX, box.BoxBottom + 1);
        }
    }
}

void IndentManagerBasic::Settle(Index& index, int y) const {
    // settledY never falls, so a smaller y settles nothing new.
    index.settledY = std::max(index.settledY, y);
    SettleSide(LeftBoxes, index.left, index.settledY);
    SettleSide(RightBoxes, index.right, index.settledY);
}

void IndentManagerBasic::DropAll() {
    LeftBoxes.FreeAll();
    RightBoxes.FreeAll();
    index_.reset();
}

void IndentManagerBasic::SetEdges(int left, int right) {
    LeftEdge = left;
    RightEdge = right;
    ListLevelNow = 0;
}

// The offset the boxes covering y give one side: the largest BoxX on the left, the smallest on
// the right, 0 without boxes.
int IndentManagerBasic::SideOffset(int y, bool left) const {
    Index* index = Sync();
    if (!index) return 0;
    const TFreeList<IndentRec>& boxes = left ? LeftBoxes : RightBoxes;
    // Above the settled y some boxes covering y may already be out of byX, so every box is
    // checked; m starts at 0, so the left offset is never below 0 and the right one never above 0.
    if (y < index->settledY) {
        int m = 0;
        for (const auto& box : boxes)
            if (Covers(*box, y)) m = left ? std::max(m, box->BoxX) : std::min(m, box->BoxX);
        return m;
    }
    // After settling, byX holds only boxes whose bottom lies below y, but a box's top may also lie
    // below y, hence the Covers test.
    Settle(*index, y);
    const SideIndex& side = left ? index->left : index->right;
    auto firstCovering = [&](auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
            // Keys past 0 cannot beat the default 0, so the walk stops there.
            if (left ? it->first <= 0 : it->first >= 0) break;
            if (Covers(*boxes[it->second], y)) return it->first;
        }
        return 0;
    };
    return left ? firstCovering(side.byX.rbegin(), side.byX.rend())
                : firstCovering(side.byX.begin(), side.byX.end());
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
    return LeftEdge + SideOffset(y, true);
}

int IndentManagerBasic::RightEdgeAt(int y) const {
    return RightEdge + SideOffset(y, false);
}

void IndentManagerBasic::AddFloatBox(int y, int width, int side, int height) {
    // BoxX is the current offset plus the width, so a float beside an earlier one stacks further
    // in: a left offset of 40 and width 100 give BoxX 140; on the right an offset of -40 gives
    // -140.
    if (side == kFloatLeft)
        LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + width, y, y + height));
    else if (side == kFloatRight)
        RightBoxes.Add(MakeBox(RightEdgeAt(y) - RightEdge - width, y, y + height));
}

int IndentManagerBasic::LowestFloatBottom() const {
    int left = 0;
    int right = 0;
    ClearancePoints(left, right);
    // clear holds bottom + 1, so the - 1 gives the lowest bottom itself, or 0 with no floats:
    // clear points 51 and 0 give 50.
    return std::max(0, std::max(left, right) - 1);
}

void IndentManagerBasic::ClearancePoints(int& left, int& right) const {
    const Index* index = Sync();
    left = index ? index->left.clear : 0;
    right = index ? index->right.clear : 0;
}

int IndentManagerBasic::NestedFloatBottom() const {
    const Index* index = Sync();
    if (!index) return 1;
    const SideIndex& side = index->left;
    int x0 = 0;
    bool found = false;
    for (auto it = side.openLevels.rbegin(); it != side.openLevels.rend() && !found; ++it)
        if (LeftBoxes[*it]->LevelId == ListLevelNow) {
            x0 = LeftBoxes[*it]->BoxX;
            found = true;
        }
    if (!found) {
        // Not an open level (level 0, or one settled while open): look at every box.
        for (auto it = LeftBoxes.rbegin(); it != LeftBoxes.rend(); ++it)
            if ((*it)->LevelId == ListLevelNow) {
                x0 = (*it)->BoxX;
                break;
            }
    }
    // The result is at least 1, raised to the bottom + 1 of open levels and of settled boxes right
    // of x0, the x of the current level's box (0 when none is found).
    int bottom = 1;
    for (std::size_t i : side.openLevels)
        if (LeftBoxes[i]->BoxX > x0) bottom = std::max(bottom, LeftBoxes[i]->BoxBottom + 1);
    // upper_bound gives the first stair right of x0, whose bottom by the stairs rule is the
    // largest of all entries right of it.
    if (auto it = side.stairs.upper_bound(x0); it != side.stairs.end())
        bottom = std::max(bottom, it->second);
    return bottom;
}

void IndentManagerBasic::ChangeListLevel(int y, int level) {
    if (level > ListLevelNow) {
        // Each new level is indented kListIndent from the edge at y, and the box just added
        // already covers y, so going from level 0 to 2 with no floats gives boxes at BoxX 35 and
        // 70.
        for (int d = ListLevelNow + 1; d <= level; ++d)
            LeftBoxes.Add(MakeBox(LeftEdgeAt(y) - LeftEdge + kListIndent, y, kOpenBoxBottom, d));
    } else if (Index* index = Sync(); index && level < ListLevelNow && ListLevelNow > 0) {
        SideIndex& side = index->left;
        // Closing a level cuts its bottom to y - 1 in place, so it no longer covers y; the new
        // bottom is pushed to byBottom, and the older entry no longer matches and is skipped as
        // stale.
        std::erase_if(side.openLevels, [&](std::size_t i) {
            IndentRec& box = *LeftBoxes[i];
            if (box.LevelId <= level) return false;
            box.LevelId = 0;
            box.BoxBottom = y - 1;
            side.clear = std::max(side.clear, box.BoxBottom + 1);
            AddStair(side, box.BoxX, box.BoxBottom + 1);
            side.byBottom.emplace(box.BoxBottom, i);
            return true;
        });
    }
    ListLevelNow = level;
    // Takes the levels just closed out of the live index.
    if (Index* index = Sync()) Settle(*index, y - 1);
}

void IndentManager::PlaceFloatImage(int y, FloatingImageBox* image) {
    if (!image) return;
    // HSpace is added once to the width the float takes.
    const int w = image->TakenWidth + image->HSpace;
    const int h = image->TakenHeight;
    if (image->Placement == kPlaceFloatLeft) {
        const int x0 = LeftEdgeAt(y) - LeftEdge;
        // On the left FloatOffset is the offset from LeftEdge where the picture starts.
        image->FloatOffset = x0;
        LeftBoxes.Add(MakeBox(x0 + w, y, y + h));
    } else if (image->Placement == kPlaceFloatRight) {
        // RightEdge 500, no other boxes, TakenWidth 100 and HSpace 5 give boxX -105 and
        // FloatOffset 400.
        const int boxX = RightEdgeAt(y) - RightEdge - w;
        RightBoxes.Add(MakeBox(boxX, y, y + h));
        image->FloatOffset = RightEdge + boxX + image->HSpace;
    }
}

}  // namespace htmldoc
