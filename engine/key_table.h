#pragma once
// A small lookup table from tag keys ("<TD>", "</B>") to values, cheaper than a general hash
// map for the few dozen short keys that a style knows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tag_rules.h"

namespace engine {

// FNV-1a, one character at a time: keys that differ in one inner letter ("</TD>", "</TR>")
// land in different buckets.
constexpr std::uint32_t kKeyHashStart = 2166136261u;
constexpr std::uint32_t KeyHashStep(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
inline std::uint32_t KeyHash(std::string_view key) {
    std::uint32_t h = kKeyHashStart;
    for (const char c : key)
        h = KeyHashStep(h, c);
    return h;
}

// TagKey computed without allocating for the short keys that nearly every tag has.
class KeyBuffer {
  public:
    std::string_view KeyOf(std::string_view text) {
        if (text.size() > 1 && (text[1] == '!' || text[1] == '%') &&
            (text.starts_with("<!--") || text.starts_with("<%"))) {
            return Long(text);
        }
        std::size_t n = 0;
        std::uint32_t h = kKeyHashStart;
        while (n < text.size()) {
            const char k = kKeyChars[static_cast<unsigned char>(text[n])];
            if (k == 0) break;
            if (n == kShort - 1) return Long(text);
            chars_[n++] = k;
            h = KeyHashStep(h, k);
        }
        if (n < text.size()) {
            chars_[n++] = '>';
            h = KeyHashStep(h, '>');
        }
        hash_ = h;
        return std::string_view(chars_.data(), n);
    }

    // KeyHash of the key last returned.
    std::uint32_t Hash() const { return hash_; }

  private:
    // The characters of a key (letters upper-cased); 0 for the others.
    static constexpr std::array<char, 256> kKeyChars = [] {
        std::array<char, 256> t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<char>(c);
        for (int c = 'a'; c <= 'z'; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<char>(c - 32);
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<char>(c);
        for (char c : {'<', '/', '%'})
            t[static_cast<unsigned char>(c)] = c;
        return t;
    }();

    std::string_view Long(std::string_view text) {
        long_ = TagKey(text);
        hash_ = KeyHash(long_);
        return long_;
    }

    static constexpr std::size_t kShort = 32;
    std::array<char, kShort> chars_{};
    std::string long_;
    std::uint32_t hash_ = kKeyHashStart;
};

template <typename Value>
class KeyTable {
  public:
    // The value stored under key, created empty when missing.
    Value& operator[](std::string_view key) {
        const std::uint32_t hash = KeyHash(key);
        auto& bucket = buckets_[hash & (kBuckets - 1)];
        for (Entry& e : bucket)
            if (e.hash == hash && Same(e.key, key)) return e.value;
        bucket.push_back(Entry{hash, std::string(key), Value{}});
        return bucket.back().value;
    }

    // The value stored under key, or nullptr.
    const Value* Find(std::string_view key) const { return Find(key, KeyHash(key)); }
    // The same with KeyHash(key) at hand.
    const Value* Find(std::string_view key, std::uint32_t hash) const {
        for (const Entry& e : buckets_[hash & (kBuckets - 1)])
            if (e.hash == hash && Same(e.key, key)) return &e.value;
        return nullptr;
    }

  private:
    struct Entry {
        std::uint32_t hash;
        std::string key;
        Value value;
    };

    // Keys are a few characters long: they are compared in two overlapping words (the first
    // and the last 2, 4 or 8 characters) rather than character by character.
    static bool Same(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8 && n <= 16) return SameEnds<std::uint64_t>(p, q, n);
        if (n >= 4 && n < 8) return SameEnds<std::uint32_t>(p, q, n);
        if (n >= 2 && n < 4) return SameEnds<std::uint16_t>(p, q, n);
        return a == b;
    }

    template <typename Word>
    static bool SameEnds(const char* p, const char* q, std::size_t n) {
        Word p1, q1, p2, q2;
        std::memcpy(&p1, p, sizeof(Word));
        std::memcpy(&q1, q, sizeof(Word));
        std::memcpy(&p2, p + n - sizeof(Word), sizeof(Word));
        std::memcpy(&q2, q + n - sizeof(Word), sizeof(Word));
        return ((p1 ^ q1) | (p2 ^ q2)) == 0;
    }

    static constexpr std::size_t kBuckets = 256;
    std::array<std::vector<Entry>, kBuckets> buckets_{};
};

}  // namespace engine
