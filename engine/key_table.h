#pragma once
// A small lookup table from tag keys ("<TD>", "</B>") to values, cheaper than a general hash
// map for the few dozen short keys that a style knows.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tag_rules.h"

namespace engine {

// TagKey computed without allocating for the short keys that nearly every tag has.
class KeyBuffer {
  public:
    std::string_view KeyOf(std::string_view text) {
        if (text.starts_with("<!--") || text.starts_with("<%")) return Long(text);
        std::size_t n = 0;
        while (n < text.size() && IsKeyChar(text[n])) {
            if (n == kShort - 1) return Long(text);
            const char c = text[n];
            chars_[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        if (n < text.size()) chars_[n++] = '>';
        return std::string_view(chars_.data(), n);
    }

  private:
    static bool IsKeyChar(char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '<' || c == '/' || c == '%';
    }
    std::string_view Long(std::string_view text) {
        long_ = TagKey(text);
        return long_;
    }

    static constexpr std::size_t kShort = 32;
    std::array<char, kShort> chars_{};
    std::string long_;
};

template <typename Value>
class KeyTable {
  public:
    // The value stored under key, created empty when missing.
    Value& operator[](std::string_view key) {
        auto& bucket = buckets_[Slot(key)];
        for (auto& [k, v] : bucket)
            if (k == key) return v;
        bucket.emplace_back(std::string(key), Value{});
        return bucket.back().second;
    }

    // The value stored under key, or nullptr.
    const Value* Find(std::string_view key) const {
        for (const auto& [k, v] : buckets_[Slot(key)])
            if (k == key) return &v;
        return nullptr;
    }

  private:
    static std::size_t Slot(std::string_view key) {
        if (key.empty()) return 0;
        const auto c = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
        const std::size_t n = key.size();
        return (n * 31 + c(n / 2) * 7 + c(n - 1) + c(n > 1 ? 1 : 0) * 131) & (kBuckets - 1);
    }

    static constexpr std::size_t kBuckets = 256;
    std::array<std::vector<std::pair<std::string, Value>>, kBuckets> buckets_{};
};

}  // namespace engine
