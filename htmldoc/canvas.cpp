/*
 * Gives each distinct font description one id, numbered in first-seen order.
 */
#include "htmldoc/canvas.h"

#include <functional>

namespace htmldoc {

std::size_t FontSpecHash::operator()(const FontSpec& s) const noexcept {
    std::size_t h = std::hash<std::string>{}(s.family);
    const unsigned flags = (s.bold ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.underline ? 4u : 0u) |
                           (s.strikeOut ? 8u : 0u);
    // Size and charset are shifted apart from the four style bits.
    h ^= (static_cast<std::size_t>(s.pointSize) << 12) ^
         (static_cast<std::size_t>(s.charset) << 4) ^ flags;
    return h;
}

std::pair<FontId, bool> FontRegistry::intern(const FontSpec& desc) {
    // An equal spec gets its old id and false; a new one gets the next index.
    const auto [it, added] = ids_.try_emplace(desc, static_cast<int>(specs_.size()));
    if (added) specs_.push_back(desc);
    return {FontId{it->second}, added};
}

}  // namespace htmldoc
