/*
 * Finds the FontMeasure of a font on the current canvas: a four-entry list of recent fonts is
 * checked first, then a hash map keyed by the whole FontSpec that owns each measure. A different
 * canvas empties the map, the recent list and the run-font memo, since every measure was taken on
 * the old canvas.
 */
#include "htmldoc/measure.h"

#include <algorithm>
#include <functional>

namespace htmldoc {

std::size_t MeasureCache::SpecHash::operator()(const FontSpec& s) const {
    std::size_t h = std::hash<std::string>()(s.family);
    const unsigned flags = (s.bold ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.underline ? 4u : 0u) |
                           (s.strikeOut ? 8u : 0u);
    // pointSize is spread by a large odd multiplier, and the style flags and the charset are
    // shifted apart so they mix into different bits of the family's hash.
    h ^= (static_cast<std::size_t>(s.pointSize) * 1000003u) ^ (flags << 20) ^
         (static_cast<std::size_t>(s.charset) << 24);
    return h;
}

namespace {

// The same font, the cheap fields compared before the family name.
bool SameFont(const FontSpec& a, const FontSpec& b) {
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charset == b.charset &&
           a.family == b.family;
}

}  // namespace

const FontMeasure& MeasureCache::Remember(const FontSpec& font, const FontMeasure& measure) {
    // The oldest of the four drops out; the stored pointers stay valid because an unordered_map
    // does not move its elements when it rehashes.
    recent_[3] = recent_[2];
    recent_[2] = recent_[1];
    recent_[1] = recent_[0];
    recent_[0] = Recent{&font, &measure};
    return measure;
}

const FontMeasure& MeasureCache::For(Canvas& canvas, const FontSpec& desc) {
    if (&canvas != canvas_) {
        Clear();
        canvas_ = &canvas;
    }
    if (recent_[0].font && SameFont(*recent_[0].font, desc)) return *recent_[0].measure;
    for (std::size_t i = 1; i < recent_.size() && recent_[i].font; ++i) {
        if (!SameFont(*recent_[i].font, desc)) continue;
        std::swap(recent_[0], recent_[i]);  // the font asked for comes first
        return *recent_[0].measure;
    }
    auto it = fonts_.find(desc);
    if (it == fonts_.end())
        it = fonts_.emplace(desc, std::make_unique<FontMeasure>(canvas, canvas.createFont(desc)))
                 .first;
    return Remember(it->first, *it->second);
}

void MeasureCache::Clear() {
    fonts_.clear();
    recent_ = {};
    ForgetRunFonts();
    canvas_ = nullptr;
}

}  // namespace htmldoc
