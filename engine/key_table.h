#pragma once
// A lookup table from tag keys ("<TD>", "</B>") to values, cheaper than a general hash map for
// the short keys that a style knows. It grows with its keys, so every lookup takes constant
// time; the engine fills it from the style alone and only looks the source's tags up in it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/tag_rules.h"
#include "platform/seeded_hash.h"

namespace engine {

// Keys are hashed with the process's random seed (platform/seeded_hash.h).
inline std::uint64_t KeyHash(std::string_view key) {
    return platform::SeededHash(key);
}

// TagKey computed without allocating for the short keys that nearly every tag has. The key's
// hash is computed only when it is asked for; a key of at most eight characters is also at
// hand as one word, for KeyLookup's memory of recent keys.
class KeyBuffer {
  public:
    std::string_view KeyOf(std::string_view text) {
        hashed_ = false;
        if (text.size() > 1 && (text[1] == '!' || text[1] == '%') &&
            (text.starts_with("<!--") || text.starts_with("<%"))) {
            return Long(text);
        }
        if (text.size() >= 8) {
            if (const std::size_t n = ShortKeyOfWord(LoadWord(text.data())); n != 0) {
                key_ = std::string_view(chars_.data(), n);
                return key_;
            }
        }
        return KeyOfChars(text);
    }

    // KeyOf for a text of at least sixteen characters whose first sixteen are x: a key of
    // fewer than sixteen characters before its ">" is read from x at once.
    std::string_view KeyOfBlock(const Bytes16& x, std::string_view text) {
        const Mask16 small = x.In('a', 'z');
        const Mask16 keyChars =
            small | x.In('A', 'Z') | x.In('0', '9') | x.Is('<') | x.Is('/') | x.Is('%');
        return KeyOfBlock(x.FlipCase(small), keyChars.Bits(), text);
    }
    // The same with x's letters a..z made capitals (upper) and the positions of the characters
    // that can be part of a key (letters, digits, "<", "/" and "%") at hand.
    std::string_view KeyOfBlock(const Bytes16& upper, std::uint32_t keyChars,
                                std::string_view text) {
        const std::uint32_t others = ~keyChars & 0xFFFFu;
        if (others == 0 || text[1] == '!' || text[1] == '%') return KeyOf(text);
        hashed_ = false;
        const auto n = static_cast<std::size_t>(std::countr_zero(others));
        upper.Store(chars_.data());
        chars_[n] = '>';
        key_ = std::string_view(chars_.data(), n + 1);
        // The word is made from the register, not read back from chars_ right after the
        // stores (which would stall).
        word_ = 0;
        if (n < 8) {
            const std::uint64_t inKey = (std::uint64_t{1} << (8 * n)) - 1;
            word_ = (upper.Low() & inKey) | (std::uint64_t{'>'} << (8 * n));
        }
        return key_;
    }

    // KeyHash of the key last returned.
    std::uint64_t Hash() const {
        if (!hashed_) {
            hash_ = KeyHash(key_);
            hashed_ = true;
        }
        return hash_;
    }
    // The key last returned as one word (its characters from the lowest byte up), 0 when it
    // is longer than eight characters.
    std::uint64_t Word() const { return word_; }
    std::string_view Key() const { return key_; }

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

    // The key of a text that goes on after it and whose first eight characters are x, when
    // the key has fewer than eight characters before its ">": its characters upper-cased into
    // chars_ and word_. Answers its length, 0 when the key is longer.
    std::size_t ShortKeyOfWord(std::uint64_t x) {
        const std::uint64_t letters = BytesInRange(x | (kEachByte * 0x20), 'a', 'z');
        const std::uint64_t keyChars = letters | BytesInRange(x, '0', '9') | BytesEqual(x, '<') |
                                       BytesEqual(x, '/') | BytesEqual(x, '%');
        const std::uint64_t others = ~keyChars & kHighBits;
        if (others == 0) return 0;
        const auto n = static_cast<std::size_t>(std::countr_zero(others)) / 8;
        const std::uint64_t upper = x & ~(letters >> 2);
        const std::uint64_t inKey = (std::uint64_t{1} << (8 * n)) - 1;
        const std::uint64_t word = (upper & inKey) | (std::uint64_t{'>'} << (8 * n));
        std::memcpy(chars_.data(), &word, 8);
        word_ = word;
        return n + 1;
    }

    // KeyOf for the keys that ShortKeyOfWord leaves, character by character (kept out of
    // KeyOf, so that the usual short key takes few instructions).
    [[gnu::noinline]] std::string_view KeyOfChars(std::string_view text) {
        std::size_t n = 0;
        // The word is built in a register: each character comes in at the top, so that the
        // first one ends in the lowest byte after the final shift.
        std::uint64_t word = 0;
        const auto take = [&](char k) {
            chars_[n++] = k;
            word = (word >> 8) | (static_cast<std::uint64_t>(static_cast<unsigned char>(k)) << 56);
        };
        while (n < text.size()) {
            const char k = kKeyChars[static_cast<unsigned char>(text[n])];
            if (k == 0) break;
            if (n == kShort - 1) return Long(text);
            take(k);
        }
        if (n < text.size()) take('>');
        key_ = std::string_view(chars_.data(), n);
        word_ = n == 0 || n > 8 ? 0 : word >> (8 * (8 - n));
        return key_;
    }

    std::string_view Long(std::string_view text) {
        long_ = TagKey(text);
        key_ = long_;
        word_ = 0;
        return key_;
    }

    static constexpr std::size_t kShort = 32;
    std::array<char, kShort> chars_{};
    std::string long_;
    std::string_view key_;
    std::uint64_t word_ = 0;
    mutable std::uint64_t hash_ = 0;
    mutable bool hashed_ = false;
};

template <typename Value>
class KeyTable {
  public:
    // The value stored under key, created empty when missing.
    Value& operator[](std::string_view key) {
        const std::uint64_t hash = KeyHash(key);
        const std::size_t known = IndexOf(key, hash);
        if (known != kMissing) return entries_[known].value;
        if (2 * (entries_.size() + 1) > slots_.size()) Grow();
        entries_.push_back(Entry{hash, std::string(key), Value{}});
        Place(entries_.size() - 1);
        return entries_.back().value;
    }

    // The value stored under key, or nullptr.
    const Value* Find(std::string_view key) const { return Find(key, KeyHash(key)); }
    // The same with KeyHash(key) at hand.
    const Value* Find(std::string_view key, std::uint64_t hash) const {
        const std::size_t known = IndexOf(key, hash);
        return known != kMissing ? &entries_[known].value : nullptr;
    }

    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::uint64_t hash;
        std::string key;
        Value value;
    };

    // Open addressing over slots_ (entry number + 1, 0 for a free slot), at most half full.
    static constexpr std::size_t kMissing = ~std::size_t{0};

    // Entry number of the key, kMissing when it is not stored.
    std::size_t IndexOf(std::string_view key, std::uint64_t hash) const {
        if (slots_.empty()) return kMissing;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) return kMissing;
            const Entry& e = entries_[slot - 1];
            if (e.hash == hash && Same(e.key, key)) return slot - 1;
        }
    }

    void Place(std::size_t entry) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = entries_[entry].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(entry + 1);
    }

    void Grow() {
        slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
        for (std::size_t e = 0; e < entries_.size(); ++e)
            Place(e);
    }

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

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
};

// A small memory of recent lookups in front of a KeyTable that no longer changes: a key of at
// most eight characters met again is found with one multiply and one compare instead of the
// seeded hash and the table. Any other key, or one whose place was taken, is looked up in the
// table as before, so no input makes a lookup slower than the table's own.
template <typename Value>
class KeyLookup {
  public:
    explicit KeyLookup(const KeyTable<Value>& table) : table_(table) {}

    // The value of the key the buffer read last, nullptr when the table has none. A
    // remembered key's value is kept beside it (valid until the next Find), so that finding
    // it takes no further load.
    [[gnu::always_inline]] const Value* Find(const KeyBuffer& key) {
        const std::uint64_t word = key.Word();
        if (word == 0) return table_.Find(key.Key(), key.Hash());
        Remembered& place = places_[(word * 0x9E3779B97F4A7C15u) >> 56];
        if (place.word != word) {
            const Value* value = table_.Find(key.Key(), key.Hash());
            place = {word, value != nullptr, value != nullptr ? *value : Value{}};
        }
        return place.found ? &place.value : nullptr;
    }

  private:
    struct Remembered {
        std::uint64_t word = 0;
        bool found = false;
        Value value{};
    };
    const KeyTable<Value>& table_;
    std::array<Remembered, 256> places_{};
};

}  // namespace engine
