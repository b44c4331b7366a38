#pragma once
// Looking at eight characters at a time (which bytes of a 64-bit word equal a character), or at
// sixteen with the machine's vector instructions.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

// Sixteen characters and masks of their positions (bit k for character k).
class Bytes16 {
  public:
    static Bytes16 Load(const char* s) {
        return Bytes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    }
    void Store(char* s) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(s), v_); }
    // The first eight characters as one word (the first in the lowest byte).
    std::uint64_t Low() const { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v_)); }

    std::uint32_t Equal(char c) const { return Mask(_mm_cmpeq_epi8(v_, _mm_set1_epi8(c))); }
    // The characters in lo..hi (as unsigned bytes).
    std::uint32_t InRange(unsigned char lo, unsigned char hi) const {
        const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(lo)));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(hi - lo));
        return Mask(_mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted));
    }
    // The characters from 128 up.
    std::uint32_t High() const { return Mask(v_); }
    // The letters a..z made capitals, or the capitals A..Z made small letters.
    Bytes16 Upper() const { return Flip(Bytes16(v_).InRangeBytes('a', 'z')); }
    Bytes16 Lower() const { return Flip(Bytes16(v_).InRangeBytes('A', 'Z')); }
    // Every character with the 0x20 bit set.
    Bytes16 WithCaseBit() const { return Bytes16(_mm_or_si128(v_, _mm_set1_epi8(0x20))); }

  private:
    explicit Bytes16(__m128i v) : v_(v) {}
    static std::uint32_t Mask(__m128i m) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
    }
    __m128i InRangeBytes(unsigned char lo, unsigned char hi) const {
        const __m128i shifted = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(lo)));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(hi - lo));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted);
    }
    Bytes16 Flip(__m128i where) const {
        return Bytes16(_mm_xor_si128(v_, _mm_and_si128(where, _mm_set1_epi8(0x20))));
    }

    __m128i v_;
};

#else

// Sixteen characters and masks of their positions (bit k for character k), one at a time.
class Bytes16 {
  public:
    static Bytes16 Load(const char* s) {
        Bytes16 b;
        std::memcpy(b.c_, s, 16);
        return b;
    }
    void Store(char* s) const { std::memcpy(s, c_, 16); }
    std::uint64_t Low() const {
        std::uint64_t w;
        std::memcpy(&w, c_, 8);
        return w;
    }

    std::uint32_t Equal(char c) const {
        return Where([c](unsigned char x) { return x == static_cast<unsigned char>(c); });
    }
    std::uint32_t InRange(unsigned char lo, unsigned char hi) const {
        return Where([lo, hi](unsigned char x) { return x >= lo && x <= hi; });
    }
    std::uint32_t High() const {
        return Where([](unsigned char x) { return x >= 128; });
    }
    Bytes16 Upper() const { return Flip('a', 'z'); }
    Bytes16 Lower() const { return Flip('A', 'Z'); }
    Bytes16 WithCaseBit() const {
        Bytes16 b = *this;
        for (unsigned char& x : b.c_)
            x |= 0x20;
        return b;
    }

  private:
    template <typename Test>
    std::uint32_t Where(Test test) const {
        std::uint32_t m = 0;
        for (int k = 0; k < 16; ++k)
            m |= test(c_[k]) ? 1u << k : 0u;
        return m;
    }
    Bytes16 Flip(unsigned char lo, unsigned char hi) const {
        Bytes16 b = *this;
        for (unsigned char& x : b.c_)
            x ^= x >= lo && x <= hi ? 0x20 : 0;
        return b;
    }

    unsigned char c_[16];
};

#endif

}  // namespace engine
