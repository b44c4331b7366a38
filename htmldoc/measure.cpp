#include "htmldoc/measure.h"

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

const FontMeasure& MeasureCache::For(Canvas& canvas, const FontSpec& desc) {
    if (&canvas != canvas_) {
        fonts_.clear();
        last_ = nullptr;
        canvas_ = &canvas;
    }
    if (last_ && *lastSpec_ == desc) return *last_;
    auto it = fonts_.find(desc);
    if (it != fonts_.end()) {
        lastSpec_ = &it->first;
        last_ = it->second.get();
        return *last_;
    }
    auto m = std::make_unique<FontMeasure>(canvas, canvas.createFont(desc));
    auto added = fonts_.emplace(desc, std::move(m)).first;
    lastSpec_ = &added->first;
    last_ = added->second.get();
    return *last_;
}

void MeasureCache::Clear() {
    fonts_.clear();
    last_ = nullptr;
    canvas_ = nullptr;
}

}  // namespace htmldoc
