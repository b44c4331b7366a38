#include "htmldoc/measure.h"

#include <algorithm>
#include <functional>

namespace htmldoc {

std::size_t MeasureCache::SpecHash::operator()(const FontSpec& s) const {
    std::size_t h = std::hash<std::string>()(s.family);
    const unsigned flags = (s.bold ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.underline ? 4u : 0u) |
                           (s.strikeOut ? 8u : 0u);
    h ^= (static_cast<std::size_t>(s.pointSize) * 1000003u) ^ (flags << 20) ^
         (static_cast<std::size_t>(s.charset) << 24);
    return h;
}

const FontMeasure& MeasureCache::Remember(const FontSpec& spec, const FontMeasure& measure) {
    std::move_backward(recent_.begin(), recent_.end() - 1, recent_.end());
    recent_[0] = Recent{&spec, &measure};
    return measure;
}

const FontMeasure& MeasureCache::For(Canvas& canvas, const FontSpec& desc) {
    if (&canvas != canvas_) {
        Clear();
        canvas_ = &canvas;
    }
    for (std::size_t i = 0; i < recent_.size() && recent_[i].spec; ++i) {
        if (!(*recent_[i].spec == desc)) continue;
        const Recent hit = recent_[i];
        std::move_backward(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i),
                           recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        recent_[0] = hit;
        return *hit.measure;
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
    canvas_ = nullptr;
}

}  // namespace htmldoc
