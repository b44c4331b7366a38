#pragma once
// Looking at eight characters at a time: which bytes of a 64-bit word equal a character.

#include <cstdint>
#include <cstring>

namespace engine {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The eight characters at s as one word (the first in the lowest byte).
inline std::uint64_t LoadWord(const char* s) {
    std::uint64_t x;
    std::memcpy(&x, s, 8);
    return x;
}

// The high bit of every byte of x that equals c, and no other bit.
constexpr std::uint64_t BytesEqual(std::uint64_t x, char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t y = x ^ (kEachByte * static_cast<unsigned char>(c));  // 0 where c is
    return ~(((y & kLow7) + kLow7) | y | kLow7);
}

// Whether one of the bytes of x is c.
constexpr bool HasByte(std::uint64_t x, char c) {
    const std::uint64_t y = x ^ (kEachByte * static_cast<unsigned char>(c));
    return ((y - kEachByte) & ~y & kHighBits) != 0;
}

// The high bit of every byte of x that lies in lo..hi (hi below 128), and no other bit.
constexpr std::uint64_t BytesInRange(std::uint64_t x, unsigned char lo, unsigned char hi) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t low = x & kLow7;  // the sums below stay inside their bytes
    const std::uint64_t atLeastLo = low + kEachByte * static_cast<unsigned char>(128 - lo);
    const std::uint64_t aboveHi = low + kEachByte * static_cast<unsigned char>(127 - hi);
    return atLeastLo & ~aboveHi & ~x & kHighBits;
}

// Whether one of the bytes of x is below limit (limit at most 128).
constexpr bool HasByteBelow(std::uint64_t x, unsigned char limit) {
    return ((x - kEachByte * limit) & ~x & kHighBits) != 0;
}

}  // namespace engine
