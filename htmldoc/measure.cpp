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

const FontMeasure& MeasureCache::For(Canvas& canvas, const FontSpec& spec) {
    if (&canvas != canvas_) {
        fonts_.clear();
        canvas_ = &canvas;
    }
    auto it = fonts_.find(spec);
    if (it != fonts_.end()) return *it->second;
    auto m = std::make_unique<FontMeasure>();
    m->Id = canvas.createFont(spec);
    m->Metrics = canvas.metrics(m->Id);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        m->Advances[static_cast<std::size_t>(b)] =
            canvas.textWidth(m->Id, std::string_view(&c, 1)) - m->Metrics.overhang;
    }
    return *fonts_.emplace(spec, std::move(m)).first->second;
}

void MeasureCache::Clear() {
    fonts_.clear();
    canvas_ = nullptr;
}

}  // namespace htmldoc
