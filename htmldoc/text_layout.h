#pragma once
// The measuring state of one layout, drawing or hit test of a text section (shared by the
// layout and the drawing code of text sections only).

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "htmldoc/measure.h"
#include "htmldoc/text_section.h"

namespace htmldoc {

// What one layout (or one hit test) needs at hand: the canvas, the measure of every font run
// on it, and the widths of the text so far as prefix sums.
struct TSection::Layout {
    Canvas& canvas;
    TSectionList& root;
    std::vector<const FontMeasure*> runs;
    // prefix[i]: width of characters 0..i-1 (placeholders 0), for i up to the text's length
    std::vector<int> prefix;
    // Floating pictures placed in this layout: each gets its box once.
    std::unordered_set<const TImageObj*> placed;

    // The run at position (as TFontList::RunAt) for positions that only grow: the lines of one
    // layout, walked forward from the run of the line before.
    std::size_t runCursor = 0;
    int RunOfLine(const TSection& s, int position) {
        const TFontList& r = s.FontRuns;
        const std::size_t n = r.size();
        while (runCursor + 1 < n && r[runCursor + 1].RunStart < position)
            ++runCursor;
        // A run starting at position itself is the one (the first of equal starts).
        if (runCursor + 1 < n && r[runCursor].RunStart < position &&
            r[runCursor + 1].RunStart == position)
            return static_cast<int>(runCursor + 1);
        return static_cast<int>(runCursor);
    }

    bool Place(IndentManager& indents, int y, TImageObj* image) {
        if (!placed.insert(image).second) return false;
        indents.PlaceFloatImage(y, image);
        return true;
    }

    Layout(TSection& s, Canvas& c, bool withPrefix)
        : canvas(c), root(*s.RootList), runs(root.Measures().TakeRunBuffer()) {
        runs.reserve(s.FontRuns.size());
        // Runs in one style (the same font object) have the same measure.
        const TMyFont* last = nullptr;
        const unsigned layout = root.LayingOut() ? root.LayoutGeneration : 0;
        for (const auto& run : s.FontRuns) {
            if (&run.RunFont() != last) {
                last = &run.RunFont();
                runs.push_back(&root.Measures().ForRunFont(c, last->Desc(), layout));
            } else {
                runs.push_back(runs.back());
            }
        }
        if (!withPrefix) return;
        const std::string& t = s.TextBuffer;
        prefix = root.Measures().TakeBuffer();
        // (Never shortened: entries past the text are not read, and need no clearing.)
        if (prefix.size() < t.size() + 1) prefix.resize(t.size() + 1);
        int* out = prefix.data();
        const auto* text = reinterpret_cast<const unsigned char*>(t.data());
        out[0] = 0;
        int sum = 0;
        std::size_t i = 0;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            const std::size_t end =
                run + 1 < runs.size()
                    ? std::min<std::size_t>(t.size(),
                                            static_cast<std::size_t>(s.FontRuns[run + 1].RunStart))
                    : t.size();
            if (end <= i) continue;
            sum = runs[run]->PrefixSums(text, i, end, sum, out);
            i = end;
        }
    }

    ~Layout() {
        if (!prefix.empty()) root.Measures().GiveBack(std::move(prefix));
        root.Measures().GiveBack(std::move(runs));
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Width of count characters from start, all in run (without the overhang).
    int Text(const TSection& s, int start, int count, int run) const {
        if (!prefix.empty())
            return prefix[static_cast<std::size_t>(start + count)] -
                   prefix[static_cast<std::size_t>(start)];
        return runs[static_cast<std::size_t>(run)]->Sum(
            std::string_view(s.TextBuffer)
                .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
    }

    // How many of count characters from start fit in room (binary search over the widths).
    int Fit(const TSection& s, int start, int count, int room, int run) const {
        if (room < 0) return 0;
        if (!prefix.empty()) {
            const int limit = prefix[static_cast<std::size_t>(start)] + room;
            auto first = prefix.begin() + start + 1;
            auto last = prefix.begin() + start + count + 1;
            return static_cast<int>(std::upper_bound(first, last, limit) - first);
        }
        int lo = 0;
        int hi = count - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (Text(s, start, mid + 1, run) > room)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return lo;
    }
};

}  // namespace htmldoc
