#pragma once
// The measuring layer of the layout. Both canvases give every byte a whole-pixel advance and a
// text's width is the sum of its bytes' advances plus the font's overhang once, so each font
// is measured once per canvas: its metrics, and each byte's advance (overhang taken off) the
// first time the byte is met. Line
// breaking, run widths, drawing and hit tests add table entries and never call the canvas's
// textWidth again. The cache belongs to one canvas at a time and starts afresh when another
// canvas asks (the print canvas, or the screen again after printing).

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "htmldoc/canvas.h"

namespace htmldoc {

struct FontMeasure {
    FontId Id;
    FontMetrics Metrics;

    // The advance of a byte without the overhang, asked of the canvas the first time (a page
    // uses few of the 256; every advance the canvas works out costs it a glyph).
    int Advance(unsigned char b) const {
        const int a = advances_[b];
        return a != kUnknown ? a : Measure(b);
    }
    // Width of the bytes without the overhang (what the layout rules call extent - overhang),
    // at most the largest extent (an ALT text of a page may be hundreds of megabytes).
    int Sum(std::string_view bytes) const {
        std::int64_t w = 0;
        for (char c : bytes)
            w += Advance(static_cast<unsigned char>(c));
        return static_cast<int>(std::min<std::int64_t>(w, kMaxExtent));
    }

    // Adds the advances of text[from..to) to sum one by one, writing each running sum to
    // out[i + 1]; gives the last sum. (One loop over the bytes of a run: the table is looked
    // up once per run, not once per byte. A byte not measured yet leaves the loop, so that
    // the loop itself calls nothing and keeps its pointers in registers.)
    int PrefixSums(const unsigned char* text, std::size_t from, std::size_t to, int sum,
                   int* out) const {
        std::size_t i = from;
        while (true) {
            i = KnownSums(advances_.data(), text, i, to, sum, out);
            if (i == to) return sum;
            Measure(text[i]);  // the loop goes on at the same byte, now known
        }
    }

    FontMeasure(Canvas& canvas, FontId id) : Id(id), Metrics(canvas.metrics(id)), canvas_(&canvas) {
        advances_.fill(kUnknown);
    }

  private:
    static constexpr std::int32_t kUnknown = INT32_MIN;
    // PrefixSums up to the first byte not measured yet; gives its index (to when none).
    static std::size_t KnownSums(const std::int32_t* advances, const unsigned char* text,
                                 std::size_t i, std::size_t to, int& sum, int* out) {
        int s = sum;
        for (; i < to; ++i) {
            const std::int32_t a = advances[text[i]];
            if (a == kUnknown) [[unlikely]]
                break;
            s += a;
            out[i + 1] = s;
        }
        sum = s;
        return i;
    }
    int Measure(unsigned char b) const {
        const char c = static_cast<char>(b);
        return advances_[b] = canvas_->textWidth(Id, std::string_view(&c, 1)) - Metrics.overhang;
    }
    Canvas* canvas_;
    mutable std::array<std::int32_t, 256> advances_;
};

class MeasureCache {
  public:
    // The measure of the font on the canvas; made on first use.
    const FontMeasure& For(Canvas& canvas, const FontSpec& desc);
    // For, for the font of a run style while the document is laid out (layout: the root's
    // LayoutGeneration then, 0 at any other time). Runs in one style share its font object,
    // and no style is made or freed while a document is laid out, so within one layout the
    // font's address finds its measure without comparing fonts; every layout and every
    // change of canvas starts that memo afresh.
    const FontMeasure& ForRunFont(Canvas& canvas, const FontSpec& desc, unsigned layout) {
        if (layout == 0 || &canvas != canvas_) return For(canvas, desc);
        if (layout != memoLayout_) {
            memo_ = {};
            memoLayout_ = layout;
        }
        const auto key = reinterpret_cast<std::uintptr_t>(&desc);
        Memo& m = memo_[((key >> 4) ^ (key >> 10)) % memo_.size()];
        if (m.font != &desc) m = Memo{&desc, &For(canvas, desc)};
        return *m.measure;
    }
    void Clear();
    // Empties the memo of ForRunFont (at the start and end of each layout of the document).
    void ForgetRunFonts() {
        memo_ = {};
        memoLayout_ = 0;
    }

    // A buffer for the width sums of one layout, kept between layouts so that laying out
    // thousands of sections does not allocate for each.
    std::vector<int> TakeBuffer() { return std::move(buffer_); }
    void GiveBack(std::vector<int>&& buffer) {
        if (buffer.capacity() > buffer_.capacity()) buffer_ = std::move(buffer);
    }
    // The same for the list of a section's font measures.
    std::vector<const FontMeasure*> TakeRunBuffer() {
        std::vector<const FontMeasure*> b = std::move(runBuffer_);
        b.clear();
        return b;
    }
    void GiveBack(std::vector<const FontMeasure*>&& buffer) {
        if (buffer.capacity() > runBuffer_.capacity()) runBuffer_ = std::move(buffer);
    }

  private:
    struct SpecHash {
        std::size_t operator()(const FontSpec& s) const;
    };
    struct Recent {
        const FontSpec* font = nullptr;
        const FontMeasure* measure = nullptr;
    };
    const FontMeasure& Remember(const FontSpec& font, const FontMeasure& measure);
    struct Memo {
        const FontSpec* font = nullptr;
        const FontMeasure* measure = nullptr;
    };

    Canvas* canvas_ = nullptr;
    // The fonts asked for last, newest first: a page switches among a few fonts (text, code,
    // bold, a link), so most questions end here without hashing the family name.
    std::array<Recent, 4> recent_{};
    std::array<Memo, 64> memo_{};
    unsigned memoLayout_ = 0;
    std::vector<int> buffer_;
    std::vector<const FontMeasure*> runBuffer_;
    std::unordered_map<FontSpec, std::unique_ptr<FontMeasure>, SpecHash> fonts_;
};

}  // namespace htmldoc
